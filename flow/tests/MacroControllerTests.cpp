// Macro controllers: the chain of live controllers, updates and notifications along it, context
// identifiers, the controller's modules, its menu machine's labels and parameters, exit transitions
// written into data packages, and polled tasks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/MacroController.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"

namespace macro_controller_tests {

using Log = std::vector<std::string>;

// A controller with a name that writes what reaches it into a shared log.
class NamedController : public CMacroController {
 public:
  NamedController(const char* name, Log* log) : CMacroController(nullptr), m_name(name), m_log(log) {}

  // Does not forward anything: UpdateChain does the walking, and this only records its turn. The
  // time is printed with six decimals, so 0.5 becomes "0.500000".
  void Update(float elapsed) override { m_log->push_back(m_name + " " + std::to_string(elapsed)); }
  // A non-zero answer ends the walk here. With 0 the base is called, and that call is what carries
  // the notification to the next controller; without it the walk would stop at the first one.
  int PassAlongChain(const FSMText32Notification& name, bool towardsOlder) override {
    m_log->push_back(m_name + " " + name.c_str());
    if (answer != 0) return answer;
    return CMacroController::PassAlongChain(name, towardsOlder);
  }
  // A null context means the controller has none: the answer is false and the output stays as it
  // was.
  bool GetMenuContext(CObjectId& out) const override {
    if (context == nullptr) return false;
    out = CObjectId(context);
    return true;
  }

  const char* context = nullptr;
  int answer = 0;

 private:
  std::string m_name;
  Log* m_log;
};

// A controller whose class identifier is not a macro controller's.
const ClassID kForeignControllerClass("ForeignController", nullptr);
class ForeignController : public NamedController {
 public:
  using NamedController::NamedController;
  // Returning an identifier without a parent is what makes this controller foreign, although in
  // C++ it is still derived from CMacroController.
  const ClassID& GetClassID() const override { return kForeignControllerClass; }
};

TEST(MacroControllerChainTests, ControllersStackNewestFirstAndUnstackOnDestruction) {
  Log log;
  // The head of the chain is shared by the whole process, so a controller left alive by another
  // test would break the expectations that follow.
  ASSERT_EQ(CMacroController::GetChainHead(), nullptr);
  NamedController mainMenu("main", &log);
  EXPECT_EQ(CMacroController::GetChainHead(), &mainMenu);
  EXPECT_EQ(mainMenu.GetOlder(), nullptr);
  {
    // A new controller puts itself at the head and is linked in both directions with the previous
    // one; the end of this scope undoes that.
    NamedController gameMode("mode", &log);
    EXPECT_EQ(CMacroController::GetChainHead(), &gameMode);
    EXPECT_EQ(gameMode.GetOlder(), &mainMenu);
    EXPECT_EQ(mainMenu.GetNewer(), &gameMode);
    EXPECT_EQ(gameMode.GetNewer(), nullptr);
  }
  EXPECT_EQ(CMacroController::GetChainHead(), &mainMenu);
  EXPECT_EQ(mainMenu.GetNewer(), nullptr);

  // One that goes out of turn does not leave a dangling link behind.
  auto* middle = new NamedController("middle", &log);
  NamedController race("race", &log);
  delete middle;
  // Deleting the middle one joins its two neighbours in both directions and leaves the head alone,
  // because the deleted controller was not the head.
  EXPECT_EQ(race.GetOlder(), &mainMenu);
  EXPECT_EQ(mainMenu.GetNewer(), &race);
  EXPECT_EQ(CMacroController::GetChainHead(), &race);
}

TEST(MacroControllerChainTests, UpdateRunsEveryOlderControllerNewestFirstWithTheSameTime) {
  Log log;
  NamedController oldest("main", &log);
  NamedController middle("mode", &log);
  NamedController newest("race", &log);

  // The walk begins with the controller it is called on and goes towards the older ones, so
  // starting in the middle leaves the newest out.
  newest.UpdateChain(0.5f);
  EXPECT_EQ(log, Log({"race 0.500000", "mode 0.500000", "main 0.500000"}));
  log.clear();
  middle.UpdateChain(0.25f);
  EXPECT_EQ(log, Log({"mode 0.250000", "main 0.250000"})) << "never the newer ones";
}

TEST(MacroControllerChainTests, PassAlongChainTravelsOneWayToTheEnd) {
  Log log;
  NamedController oldest("main", &log);
  NamedController middle("mode", &log);
  NamedController newest("race", &log);
  const FSMText32Notification retired("RetiredFromWeekend");

  // When no controller answers for itself, the result is the direction: 1 after a walk to the
  // oldest, 0 after a walk to the newest.
  EXPECT_EQ(newest.PassAlongChain(retired, true), 1) << "the oldest answers its direction";
  EXPECT_EQ(log, Log({"race RetiredFromWeekend", "mode RetiredFromWeekend", "main RetiredFromWeekend"}));
  log.clear();
  EXPECT_EQ(oldest.PassAlongChain(retired, false), 0);
  EXPECT_EQ(log, Log({"main RetiredFromWeekend", "mode RetiredFromWeekend", "race RetiredFromWeekend"}));
  log.clear();

  // A controller that answers for itself ends the walk with its answer.
  middle.answer = 7;
  EXPECT_EQ(newest.PassAlongChain(retired, true), 7);
  EXPECT_EQ(log, Log({"race RetiredFromWeekend", "mode RetiredFromWeekend"}));
}

TEST(MacroControllerChainTests, ContextIdsAreCollectedNewestFirstUpToTheFirstForeignController) {
  Log log;
  // Created first, so it is the oldest and ends the walks that start at the newer controllers.
  ForeignController foreign("foreign", &log);
  foreign.context = "CONTEXT_FOREIGN";
  NamedController mainMenu("main", &log);
  mainMenu.context = "CONTEXT_MENU";
  NamedController gameMode("mode", &log);
  NamedController career("career", &log);
  career.context = "CONTEXT_CAREER";

  KIV::CGrowableArray<CObjectId> ids;
  ids.PushBack(CObjectId("LEFT_OVER"));
  career.CollectMenuContexts(ids);
  // The walk goes career, mode, main and then stops at the foreign one. Career and main give a
  // context and mode does not, which leaves two.
  ASSERT_EQ(ids.Count(), 2) << "the list is emptied first; a controller without a context adds none";
  EXPECT_EQ(ids[0], CObjectId("CONTEXT_CAREER"));
  EXPECT_EQ(ids[1], CObjectId("CONTEXT_MENU"));

  // The foreign controller's own identifier counts when the walk starts at it.
  foreign.CollectMenuContexts(ids);
  ASSERT_EQ(ids.Count(), 1);
  EXPECT_EQ(ids[0], CObjectId("CONTEXT_FOREIGN"));

  CMacroController plain(nullptr);
  plain.CollectMenuContexts(ids);
  // The plain controller is now the newest. It adds nothing itself, but the walk continues past it
  // and finds the same two as before.
  ASSERT_EQ(ids.Count(), 2) << "the base has no context of its own";
  EXPECT_EQ(ids[0], CObjectId("CONTEXT_CAREER"));
}

// ---- modules --------------------------------------------------------------------------------------

class IMacroTestOptionsModule : public IModule {
 public:
  static const ClassID s_ClassID;
};
const ClassID IMacroTestOptionsModule::s_ClassID("IMacroTestOptionsModule", &IModule::s_ClassID);

class IMacroTestRecordsModule : public IModule {
 public:
  static const ClassID s_ClassID;
};
const ClassID IMacroTestRecordsModule::s_ClassID("IMacroTestRecordsModule", &IModule::s_ClassID);

// Two parents give a module of this class two entries in a controller's map, one for each
// interface.
const ClassID kMacroTestBothModule("MacroTestBothModule", &IMacroTestOptionsModule::s_ClassID,
                                   &IMacroTestRecordsModule::s_ClassID);
const ClassID kMacroTestOptionsModule("MacroTestOptionsModule", &IMacroTestOptionsModule::s_ClassID);
// Without a parent the class does not lead back to IModule, and this is the reason AddModule
// refuses it.
const ClassID kMacroTestNotAModule("MacroTestNotAModule", nullptr);

class MacroTestModule : public IModule {
 public:
  // The class is chosen by identifier, so one C++ type can play a module of one interface, of two
  // or of none. Only a reference is kept; the identifiers passed in are namespace constants that
  // outlive the modules.
  explicit MacroTestModule(const ClassID& id) : m_id(id) {}
  const ClassID& GetClassID() const override { return m_id; }

 private:
  const ClassID& m_id;
};

TEST(MacroControllerModuleTests, AModuleOfTwoInterfacesIsFoundUnderBothAndRemovedOneEntryAtATime) {
  CMacroController controller(nullptr);
  MacroTestModule both(kMacroTestBothModule);
  EXPECT_TRUE(controller.AddModule(&both));
  EXPECT_EQ(both.handler, &controller);
  EXPECT_EQ(controller.FindModule(IMacroTestOptionsModule::s_ClassID), &both);
  // The lookup takes either the class identifier or the object identifier inside it.
  EXPECT_EQ(controller.FindModule(IMacroTestRecordsModule::s_ClassID.GetId()), &both);
  EXPECT_EQ(controller.FindModule(kMacroTestBothModule), nullptr) << "never under its own class";

  // The first entry in identifier order goes, the other stays.
  const CObjectIdLess less;
  // Which of the two interfaces sorts first is computed rather than assumed, because it depends on
  // the identifiers' values; the test then expects the other one to remain.
  const bool optionsFirst = less(IMacroTestOptionsModule::s_ClassID.GetId(), IMacroTestRecordsModule::s_ClassID.GetId());
  const ClassID& kept = optionsFirst ? IMacroTestRecordsModule::s_ClassID : IMacroTestOptionsModule::s_ClassID;
  EXPECT_TRUE(controller.RemoveModule(&both));
  EXPECT_EQ(controller.GetModules().Count(), 1);
  EXPECT_EQ(controller.FindModule(kept), &both);
  EXPECT_TRUE(controller.RemoveModule(&both));
  // Two entries take two removals; the third finds none and answers false.
  EXPECT_FALSE(controller.RemoveModule(&both)) << "nothing left that holds it";

  EXPECT_TRUE(controller.AddModule(&both));
  // Unlike RemoveModule, one call by class clears both entries. The module was added again just
  // before, which also shows that a fully removed module can return.
  EXPECT_TRUE(controller.RemoveModulesOfClass(kMacroTestBothModule));
  EXPECT_EQ(controller.GetModules().Count(), 0) << "every interface of the class";

  // A destroyed module leaves no entry behind under any of its interfaces.
  {
    MacroTestModule gone(kMacroTestBothModule);
    EXPECT_TRUE(controller.AddModule(&gone));
    EXPECT_EQ(controller.GetModules().Count(), 2);
  }
  EXPECT_EQ(controller.GetModules().Count(), 0);
  EXPECT_EQ(controller.FindModule(IMacroTestOptionsModule::s_ClassID), nullptr);
  EXPECT_EQ(controller.FindModule(IMacroTestRecordsModule::s_ClassID), nullptr);
}

TEST(MacroControllerModuleTests, ModulesLeaveTheMapWhenDestroyedAndNonModulesAreRefused) {
  // Held by pointer so that the controller can be destroyed in the middle of the test, before the
  // last module.
  auto controller = std::make_unique<CMacroController>(nullptr);
  EXPECT_FALSE(controller->AddModule(nullptr));
  MacroTestModule notAModule(kMacroTestNotAModule);
  // The refusal comes after the handler was stored: the answer is false and the map stays empty,
  // yet the module points to the controller.
  EXPECT_FALSE(controller->AddModule(&notAModule));
  EXPECT_EQ(controller->GetModules().Count(), 0);
  EXPECT_EQ(notAModule.handler, controller.get()) << "only the handler is stored";
  // This module has no entry in the map and outlives the controller, so the test takes the pointer
  // back itself before the controller is reset.
  notAModule.handler = nullptr;

  {
    MacroTestModule options(kMacroTestOptionsModule);
    controller->AddModule(&options);
    EXPECT_EQ(controller->FindModule(IMacroTestOptionsModule::s_ClassID), &options);
  }
  EXPECT_EQ(controller->FindModule(IMacroTestOptionsModule::s_ClassID), nullptr) << "the destroyed module left";
  EXPECT_EQ(controller->GetModules().Count(), 0);

  // A module that outlives its controller forgets it instead of reaching it later.
  MacroTestModule survivor(kMacroTestBothModule);
  controller->AddModule(&survivor);
  // The controller goes first here. It clears the handler of the module it still holds, so the
  // module's own destructor later has no controller to leave.
  controller.reset();
  EXPECT_EQ(survivor.handler, nullptr);
}

// ---- the menu machine -----------------------------------------------------------------------------

class RecordingMenu : public IFSMLabelHandler, public IFSMParameterHandler {
 public:
  // Jumps and posts are logged under different words, because the difference between acting at
  // once and waiting for an update is what the test checks.
  void JumpToLabel(const char* label) override { calls.push_back(std::string("jump ") + label); }
  void PostJumpLabel(const char* label) override { calls.push_back(std::string("post ") + label); }
  void SetParameter(const char* name, bool value) override {
    calls.push_back(std::string("set ") + name + (value ? " true" : " false"));
  }
  FSMParameterList& GetParameters() override { return parameters; }

  Log calls;
  FSMParameterList parameters;
};

TEST(MacroControllerMenuTests, LabelsAndParametersReachTheAttachedMachineOnly) {
  CMacroController controller(nullptr);
  // Without a machine nothing happens and nothing fails.
  controller.SendLabel("START");
  // The answer tells whether a machine received the parameter: 0 without one, 1 with one.
  EXPECT_EQ(controller.SetFSMParameter("IsGPLastRace", 1), 0);
  controller.OnProfileChange();
  controller.OnInvite();
  controller.OnProfileChangeRequest();
  controller.OnInviteRequest();

  RecordingMenu menu;
  controller.SetLabelHandler(&menu);
  // The two roles are attached separately, although one object fills both here.
  controller.SetParameterHandler(&menu);
  controller.SendLabel("START");
  // The integer is turned into a flag before it reaches the machine: 2 arrives as true and 0 as
  // false.
  EXPECT_EQ(controller.SetFSMParameter("IsGPLastRace", 2), 1);
  EXPECT_EQ(controller.SetFSMParameter("IsPlayerRetired", 0), 1);
  controller.OnProfileChange();
  controller.OnInvite();
  controller.OnProfileChangeRequest();
  controller.OnInviteRequest();
  // The change and invite calls jump to their label immediately, while their request variants post
  // the same labels for later.
  EXPECT_EQ(menu.calls, Log({"jump START", "set IsGPLastRace true", "set IsPlayerRetired false",
                             "jump ProfileChangeLabel", "jump InviteRequestLabel", "post ProfileChangeLabel",
                             "post InviteRequestLabel"}));
}

// ---- exit transitions -----------------------------------------------------------------------------

class RecordingDecorator : public IPackageDecorator {
 public:
  // Records the address alone, which is enough to tell which packages were decorated and how
  // often.
  void DecoratePackage(DynamicMetadataClass* package) override { packages.push_back(package); }
  std::vector<DynamicMetadataClass*> packages;
};

// Reads the property back by its name. "(none)" stands for a missing property or record and must
// stay distinct from "", which is a stored empty transition.
std::string StoredExitTransition(DynamicMetadataClass& package) {
  KIV::MetadataQueryResult found;
  if (!KIV::MetadataQuery::GetData(package.Update(), package.GetInstance(), "ExitTransition", found) ||
      found.Count() != 1) {
    return "(none)";
  }
  return static_cast<const char*>(found.GetResult(0));
}

TEST(MacroControllerExitTests, TheExitTransitionIsSetClearedAndStoredInThePackage) {
  CMacroController controller(nullptr);
  // Starts with other text so that the comparison proves the label was written over it.
  FSMText64 out("stale");
  EXPECT_TRUE(controller.HandleMenuLabel("EXIT_BACK", out));
  EXPECT_STREQ(out.c_str(), "EXIT_BACK");
  EXPECT_STREQ(controller.GetExitTransition().c_str(), "EXIT_BACK");

  DynamicMetadataClass package("InformationsPackage");
  controller.DeclareExitTransitionProperty(&package);
  controller.DeclareExitTransitionProperty(&package);
  ASSERT_EQ(package.GetPropertyCount(), 1) << "declared once, so an allocated record stays big enough";
  // The properties have to be declared before this call, since the record is allocated for those
  // known at that moment.
  ASSERT_TRUE(package.Allocate());

  RecordingDecorator decorator;
  controller.StoreExitTransition(&package, &decorator);
  EXPECT_EQ(StoredExitTransition(package), "EXIT_BACK");
  EXPECT_EQ(decorator.packages, std::vector<DynamicMetadataClass*>({&package}));

  // The label passed in is accepted but not remembered: afterwards the transition is empty, not
  // "QUICKRACE".
  EXPECT_TRUE(controller.ClearExitTransition("QUICKRACE"));
  EXPECT_TRUE(controller.GetExitTransition().IsEmpty());
  // The decorator is optional; the text is stored without one.
  controller.StoreExitTransition(&package, nullptr);
  EXPECT_EQ(StoredExitTransition(package), "") << "an empty exit transition empties the text";

  // The longest exit transition fits the package whole.
  const std::string longest(FSMText64::MaxLength(), 'X');
  controller.HandleMenuLabel(longest.c_str(), out);
  controller.StoreExitTransition(&package, nullptr);
  EXPECT_EQ(StoredExitTransition(package), longest);
}

TEST(MacroControllerExitTests, StoringWithoutAPackageOrItsPropertyIsHarmless) {
  CMacroController controller(nullptr);
  FSMText64 out;
  controller.HandleMenuLabel("EXIT_TO_RACE", out);
  RecordingDecorator decorator;
  controller.StoreExitTransition(nullptr, &decorator);
  controller.DeclareExitTransitionProperty(nullptr);
  EXPECT_TRUE(decorator.packages.empty()) << "nothing to decorate";

  DynamicMetadataClass undeclared("Undeclared");
  // Here the package lacks the property, and below it has the property but no record. Nothing is
  // stored in either case, but decorating does not depend on storing.
  controller.StoreExitTransition(&undeclared, &decorator);
  DynamicMetadataClass unallocated("Unallocated");
  controller.DeclareExitTransitionProperty(&unallocated);
  controller.StoreExitTransition(&unallocated, &decorator);
  // Storing does not allocate a record on the caller's behalf.
  EXPECT_EQ(unallocated.GetInstance(), nullptr);
  EXPECT_EQ(decorator.packages.size(), 2u) << "the decorator still hears of each package";
}

// ---- tasks ----------------------------------------------------------------------------------------

class FlagTask : public IMacroControllerTask {
 public:
  // Counts the questions as well as answering them, so a test can see which task was asked.
  void GetState(KIV::GVariant& state) override {
    ++polls;
    state.SetBool(done);
  }
  bool done = false;
  int polls = 0;
};

TEST(MacroControllerTaskTests, PollTaskAnswersTheDoneFlagOfTheTaskUnderTheKey) {
  CMacroController controller(nullptr);
  FlagTask low, high, highest, replacement;
  // Keys above 0x7FFFFFFF sort after the others (unsigned order).
  ASSERT_TRUE(controller.AddTask(0xFFFFFFF0u, &highest));
  ASSERT_TRUE(controller.AddTask(7, &low));
  ASSERT_TRUE(controller.AddTask(0x80000000u, &high));

  EXPECT_FALSE(controller.PollTask(7));
  low.done = true;
  EXPECT_TRUE(controller.PollTask(7));
  highest.done = true;
  EXPECT_TRUE(controller.PollTask(0xFFFFFFF0u));
  EXPECT_FALSE(controller.PollTask(0x80000000u));
  // Task 7 was polled twice and the other two once each: a poll asks the task under its key and
  // leaves the others alone.
  EXPECT_EQ(low.polls, 2);
  EXPECT_EQ(high.polls, 1);
  EXPECT_EQ(highest.polls, 1);

  // 8 falls between two existing keys and 0xFFFFFFFF lies beyond the last one, so the search is
  // tried in a gap and at the end.
  EXPECT_FALSE(controller.PollTask(8)) << "an unknown key is not done";
  EXPECT_FALSE(controller.PollTask(0xFFFFFFFFu));

  // Adding under a used key succeeds and replaces the task. The old task is done, so the false
  // answer below can only come from the new one.
  ASSERT_TRUE(controller.AddTask(7, &replacement));
  EXPECT_FALSE(controller.PollTask(7)) << "the key now names the new task";
  EXPECT_EQ(replacement.polls, 1);
  EXPECT_EQ(low.polls, 2);
}

}  // namespace macro_controller_tests
