// The profile modules: experience earned by an event's condition actions, unlocks and their marks,
// the custom rider's notifications, and the profile-change module's pause and target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/save/ObjectIdSerializer.h"
#include "db/tests/DbTestSupport.h"
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/states/RaceStates.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/meta/GVariant.h"
#include "modules/profile/MyZEProfileModule.h"
#include "modules/profile/ProfileChangeModule.h"
#include "savesystem/stream/Serializer.h"

namespace profile_modules_tests {

// Gives a test a small database in its own folder. Each test calls LoadDatabase before it creates
// its MyZEProfileData, because the profile data takes its unlockable items from the loaded tables.
class ProfileDatabaseTest : public dbtest::DbFolderTest {
 protected:
  // Writes the tables first and loads afterwards. It returns void because the ASSERT macros can
  // only be used in a function without a return value.
  void LoadDatabase() {
    WriteTable("Data/DB/MyZE/DB_XPConditionActions.xml", R"(
        <Set Key="XP_FINISH"><Item><Action Modifier="Add" Value="100"/></Item></Set>
        <Set Key="XP_POSITION"><Item><Action Modifier="Mul" Value="0.55"/></Item></Set>
        <Set Key="XP_BEATEN"><Item><Action Modifier="Div" Value="3"/></Item></Set>)");
    WriteTable("Data/DB/MyZE/DB_XPConditionActionContexts.xml", R"(<Context Key="CTX_RACE">
        <ConditionAction Key="XP_FINISH"/><ConditionAction Key="XP_POSITION"/><ConditionAction Key="XP_BEATEN"/>
        </Context>)");
    // Level 2 starts at 150 points, so the first test's 40 + 188 = 228 crosses it, while the 50
    // points of the next test do not.
    WriteTable("Data/DB/MyZE/DB_XPLevels.xml", R"(<XPLevel><Level>1</Level><XP>0</XP></XPLevel>
        <XPLevel><Level>2</Level><XP>150</XP></XPLevel>)");
    WriteTable("Data/DB/MyZE/DB_UnlockableHelmets.xml", R"(<Item Key="HELMET_FREE"><Type>Helmet</Type></Item>)");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
};

// Counts how often a registry event is raised. On takes nothing and returns nothing, to fit
// RegistryMethodHandler<EventCount, void>.
struct EventCount {
  int count = 0;
  void On() { ++count; }
};

TEST_F(ProfileDatabaseTest, AnEventsExperienceComesFromItsContextsActionsOnTheFirstResult) {
  LoadDatabase();
  GameData::MyZEProfileData data;
  // A start other than zero keeps three numbers apart: 40 before the award, 188 earned and 228
  // afterwards.
  data.ExperiencePoints = 40;
  MyZEProfileModule profile(&data);
  EventCount earned;
  // Declared after the counter it is bound to, so it is destroyed before the counter it points at.
  RegistryMethodHandler<EventCount, void> handler;
  handler.Bind(&earned, &EventCount::On);
  handler.Subscribe("MyZE/XPEarned");

  profile.AwardExperience(CObjectId("CTX_RACE"));
  EXPECT_EQ(*profile.GetContextId(), CObjectId("CTX_RACE"));
  ASSERT_NE(profile.GetXPEarned(CObjectId("XP_FINISH")), nullptr);
  EXPECT_EQ(*profile.GetXPEarned(CObjectId("XP_FINISH")), 100);
  // Both further actions work on the first one's 100: floor(55.0) and floor(33.33).
  EXPECT_EQ(*profile.GetXPEarned(CObjectId("XP_POSITION")), 55);
  EXPECT_EQ(*profile.GetXPEarned(CObjectId("XP_BEATEN")), 33);
  // The sum runs over the entries of the last award: 100 + 55 + 33 = 188.
  EXPECT_EQ(profile.SumXPEarned(), 188);
  EXPECT_EQ(profile.GetExperienceBeforeAward(), 40);
  EXPECT_EQ(profile.GetExperiencePoints(), 228);
  EXPECT_EQ(profile.GetLevel(), 2);
  // The event is raised once for the whole award, not once for each of its three entries.
  EXPECT_EQ(earned.count, 1);

  // An unknown context earns nothing and changes nothing else.
  profile.AwardExperience(CObjectId("CTX_NONE"));
  // Each award replaces the earned entries, so the sum falls from 188 to 0 while the total already
  // credited stays at 228.
  EXPECT_EQ(profile.SumXPEarned(), 0);
  EXPECT_EQ(profile.GetExperiencePoints(), 228);
}

TEST_F(ProfileDatabaseTest, AddedExperienceIsTheOnlyEarnedEntryAndUnlocksWhatHolds) {
  LoadDatabase();
  GameData::MyZEProfileData data;  // holds the database's one helmet
  MyZEProfileModule profile(&data);
  // The mark is set before the item is unlocked, so that the checks below show the unlock taking
  // it back. Without this line they would also pass if unlocking never touched the mark.
  profile.SetItemUnlockNotified(CObjectId("HELMET_FREE"), true);
  profile.AddExperience(50);
  const KIV::int32* base = profile.GetXPEarned(CObjectId(MyZEProfileModule::kBaseModifier));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(*base, 50);
  EXPECT_EQ(profile.SumXPEarned(), 50);
  // Here the value already includes the added points: 0 + 50 gives 50. After AwardExperience it is
  // the total from before the award, 40 of 228 in the test above.
  EXPECT_EQ(profile.GetExperienceBeforeAward(), 50);
  // The helmet has no condition: unlocked, new and not yet notified.
  EXPECT_TRUE(profile.IsItemUnlocked(CObjectId("HELMET_FREE")));
  EXPECT_TRUE(profile.IsItemNew(CObjectId("HELMET_FREE")));
  KIV::CGrowableArray<CObjectId> unnotified;
  profile.CollectUnnotifiedUnlocks(unnotified);
  ASSERT_EQ(unnotified.Count(), 1);
  EXPECT_EQ(unnotified[0], CObjectId("HELMET_FREE"));
  profile.MarkUnlockedNotified();
  // The array still holds the helmet from the first call. A count of 0 shows that collecting
  // empties the array before it fills it.
  profile.CollectUnnotifiedUnlocks(unnotified);
  EXPECT_EQ(unnotified.Count(), 0);
  // An item the profile does not hold counts as unlocked and not new.
  EXPECT_TRUE(profile.IsItemUnlocked(CObjectId("NOT_HELD")));
  EXPECT_FALSE(profile.IsItemNew(CObjectId("NOT_HELD")));
}

// Stands in for the state machine a state reports to. Posted and processed labels go into one
// list, so a test sees what the state sent without depending on which of the two calls it used.
class Labels : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { labels.push_back(label); }
  void ProcessLabel(const char* label) override { labels.push_back(label); }
  void SendAction(const char*) override {}
  std::vector<std::string> labels;
};

// The experience state runs the profile's steps it is given, and a session earns its experience
// once whether the state or the race's end awards it first.
TEST_F(ProfileDatabaseTest, TheExperienceStateAwardsASessionOnceAndUnlocksWhatHolds) {
  LoadDatabase();
  GameData::MyZEProfileData data;
  MyZEProfileModule profile(&data);
  CMacroController controller(nullptr);
  // The state is given only the controller and finds the profile among its modules. The profile is
  // a local object, so it is taken out again by hand at the end.
  ASSERT_TRUE(controller.AddModule(&profile));
  // Runs one pass through a new state and a new machine. Only the profile and the controller last
  // from pass to pass, so whatever stops a second award must be kept in the profile, not in the
  // state.
  auto enter = [&](bool retrieve, bool calculate, bool unlock) {
    Labels machine;
    CalculateXPState state(&machine, "CalculateXP", &controller);
    state.SetContext(CObjectId("CTX_RACE"));
    state.SetEnableRetrieveData(retrieve);
    state.SetEnableCalculateXP(calculate);
    state.SetEnableUnlock(unlock);
    state.Enter();
    state.Tick();
    // One Enter and one Tick must give exactly one PROCEED whichever steps are switched on, or the
    // flow would stall or move on twice.
    EXPECT_EQ(machine.labels, std::vector<std::string>{"PROCEED"});
  };
  // Retrieving alone collects the session's outcome: no points, no unlock, and the session's award
  // is still open for a later pass.
  enter(true, false, false);
  EXPECT_EQ(profile.GetExperiencePoints(), 0) << "the outcome only";
  EXPECT_FALSE(profile.IsItemUnlocked(CObjectId("HELMET_FREE")));
  EXPECT_TRUE(profile.IsSessionAwardOpen());

  enter(true, true, true);
  EXPECT_EQ(profile.GetExperiencePoints(), 188);
  EXPECT_EQ(*profile.GetContextId(), CObjectId("CTX_RACE"));
  EXPECT_TRUE(profile.IsItemUnlocked(CObjectId("HELMET_FREE")));
  EXPECT_FALSE(profile.IsSessionAwardOpen());

  // The same three steps again. The award was closed by the pass before, so the total stays at 188
  // instead of rising to 376.
  enter(true, true, true);
  EXPECT_EQ(profile.GetExperiencePoints(), 188) << "the session was awarded";
  EXPECT_EQ(profile.SumXPEarned(), 188) << "the award's lines stay for the level-up page";

  profile.OpenSessionAward();  // the next race starts
  enter(true, true, false);
  // Opening the award again lets the same context pay a second time: 188 + 188 = 376.
  EXPECT_EQ(profile.GetExperiencePoints(), 376);
  controller.RemoveModule(&profile);

  CMacroController bare(nullptr);
  Labels machine;
  CalculateXPState alone(&machine, "CalculateXP", &bare);
  // Neither a context nor a step is set on this state, and its controller has no modules.
  alone.Enter();
  alone.Tick();
  EXPECT_EQ(machine.labels, std::vector<std::string>{"PROCEED"}) << "without a profile it only proceeds";
}

// Records what the profile tells its listeners, in order. Of the value it keeps only whether one
// was passed, so nothing here holds the pointer after the call.
class Listener : public IRiderCustomListener {
 public:
  void OnRiderValue(const CObjectId& key, const KIV::GVariant* value) override {
    keys.push_back(key.ToUInt64());
    withValue.push_back(value != nullptr);
  }
  std::vector<KIV::uint64> keys;
  std::vector<bool> withValue;
};

TEST(MyZEProfileModuleTest, TheSameHelmetTwiceRaisesTheChangeOnceAndTellsTheListenersTwice) {
  GameData::MyZEProfileData data;
  MyZEProfileModule profile(&data);
  Listener listener;
  profile.AddListener(&listener);
  EventCount changed;
  RegistryMethodHandler<EventCount, void> handler;
  handler.Bind(&changed, &EventCount::On);
  handler.Subscribe("MyZE/RiderCustomChangedHelmet");
  profile.SetRiderHelmet(CObjectId("HELMET_GOLD"), false);
  profile.SetRiderHelmet(CObjectId("HELMET_GOLD"), false);
  // The event follows a change of the stored helmet, so the second call with the same identifier
  // does not raise it, although the listeners hear both calls.
  EXPECT_EQ(changed.count, 1);
  // Round brackets make two copies of the key; braces would make a list of the number 2 and the
  // key.
  EXPECT_EQ(listener.keys, (std::vector<KIV::uint64>(2, CObjectId("HELMET").ToUInt64())));
  EXPECT_EQ(profile.GetRiderHelmet(), CObjectId("HELMET_GOLD"));
  // A preview leaves the rider as it is and is still heard, without the change event.
  profile.SetRiderHelmet(CObjectId("HELMET_RED"), true);
  EXPECT_EQ(profile.GetRiderHelmet(), CObjectId("HELMET_GOLD"));
  EXPECT_EQ(changed.count, 1);
  // Two calls that stored the helmet and one preview: the listeners hear all three.
  EXPECT_EQ(listener.keys.size(), 3u);
}

TEST(MyZEProfileModuleTest, EachRiderSetterWritesAndTellsItsKeyWithTheValueWhereOneIsPassed) {
  GameData::MyZEProfileData data;
  MyZEProfileModule profile(&data);
  Listener listener;
  profile.AddListener(&listener);
  profile.SetRiderNumber(77, true);
  // A preview must not be stored. The check is only for "not 77", so it does not depend on the
  // number a new profile starts with.
  EXPECT_NE(profile.GetRiderNumber(), 77);
  profile.SetRiderNumber(77, false);
  profile.SetRiderAge(30);
  profile.SetRiderNickname(u"Fox");
  profile.SetRiderColor(CObjectId("COL_RED"), false);
  profile.SetRiderEngineer(CObjectId("ENG_1"));
  profile.NotifyAll();
  EXPECT_EQ(profile.GetRiderNumber(), 77);
  EXPECT_EQ(profile.GetRiderAge(), 30);
  EXPECT_EQ(std::u16string(profile.GetRiderNickname()), u"Fox");
  EXPECT_EQ(profile.GetRiderColor(), CObjectId("COL_RED"));
  EXPECT_EQ(profile.GetRiderEngineer(), CObjectId("ENG_1"));
  // The keys stand in the order of the calls above. NUMBER comes twice because the preview is told
  // as well, and ALL comes last, from NotifyAll.
  const std::vector<KIV::uint64> keys{CObjectId("NUMBER").ToUInt64(),   CObjectId("NUMBER").ToUInt64(),
                                      CObjectId("AGE").ToUInt64(),      CObjectId("NICKNAME").ToUInt64(),
                                      CObjectId("COLOR").ToUInt64(),    CObjectId("ENGINEER").ToUInt64(),
                                      CObjectId("ALL").ToUInt64()};
  EXPECT_EQ(listener.keys, keys);
  // Both number calls, the nickname and the colour pass a value; the age, the engineer and ALL
  // pass null, so a listener must test the pointer before it reads it.
  EXPECT_EQ(listener.withValue, (std::vector<bool>{true, true, false, true, true, false, false}));
  profile.RemoveListener(&listener);
  profile.SetRiderAge(31);
  EXPECT_EQ(listener.keys.size(), keys.size());
}

TEST(MyZEProfileModuleTest, TheSlotsKeepTheirIdentifiersAndOthersAnswerTheNullId) {
  // The slots belong to the module and not to the profile data, so they work with a null data
  // pointer.
  MyZEProfileModule profile(nullptr);
  profile.SetSlotId(0, CObjectId("A"));
  profile.SetSlotId(2, CObjectId("C"));
  profile.SetSlotId(3, CObjectId("D"));
  EXPECT_EQ(profile.GetSlotId(0), CObjectId("A"));
  EXPECT_TRUE(profile.GetSlotId(1).IsEmpty());
  EXPECT_EQ(profile.GetSlotId(2), CObjectId("C"));
  // The valid slots are 0 to 2. Writing slot 3 above was ignored, and reading 3 or -1 gives the
  // same empty identifier as slot 1, which was never set.
  EXPECT_TRUE(profile.GetSlotId(3).IsEmpty());
  EXPECT_TRUE(profile.GetSlotId(-1).IsEmpty());
}

TEST(MyZEProfileModuleTest, WithoutProfileDataEveryOperationAnswersNothing) {
  MyZEProfileModule profile(nullptr);
  profile.AddExperience(50);
  profile.AwardExperience(CObjectId("CTX_RACE"));
  profile.SetRiderHelmet(CObjectId("HELMET_GOLD"), false);
  Listener listener;
  profile.AddListener(&listener);
  profile.SetRiderAge(30);
  EXPECT_TRUE(listener.keys.empty()) << "without data a setter tells nobody";
  EXPECT_EQ(profile.GetXPStats(), nullptr);
  EXPECT_EQ(profile.GetExperiencePoints(), 0);
  // Null and not 0: the 50 points added above left no entry behind at all.
  EXPECT_EQ(profile.GetXPEarned(CObjectId(MyZEProfileModule::kBaseModifier)), nullptr);
  EXPECT_TRUE(profile.GetRiderHelmet().IsEmpty());
  EXPECT_FALSE(profile.GetNeedCareerReset());
}

// The earned experience saves its own number of entries and reads them back; a saved count no save
// can hold is refused rather than allocated.
TEST(MyZEProfileModuleTest, AProfileWithEarnedExperienceIsReadBackWhole) {
  // The context looks up serializers in this registry, so the ones for the object identifiers and
  // for XPEarned are registered before the first size is calculated.
  SaveSystem::SerializerRegistry serializers;
  DB::ObjectIdSerializer::Register(serializers);
  GameData::XPEarned::RegisterSerializer(serializers);
  SaveSystem::SerializerContext context;
  context.registry = &serializers;
  const KIV::Metadata::Class* cls = GameData::XPEarned::GetMetadata();
  GameData::XPEarned earned;
  earned.EarnedXP.InsertOrAssign(CObjectId("XP_B"), 20);
  earned.EarnedXP.InsertOrAssign(CObjectId("XP_A"), 10);
  earned.PreviousXP = 300;
  // The buffer gets exactly the calculated size, so CalculateSize and Serialize must agree on the
  // number of bytes. Serialize and Deserialize return 0 on success.
  std::vector<KIV::uint8> bytes(static_cast<size_t>(context.CalculateSize(cls, &earned)));
  ASSERT_EQ(context.Serialize(cls, &earned, bytes.data(), static_cast<KIV::uint32>(bytes.size())), 0);
  GameData::XPEarned loaded;
  // The save target checks the stored layout against the live profile first: a profile with more or
  // fewer entries passes, and the check leaves it as it is.
  loaded.EarnedXP.InsertOrAssign(CObjectId("XP_C"), 5);
  EXPECT_TRUE(context.Verify(cls, &loaded, bytes.data(), static_cast<KIV::uint32>(bytes.size())));
  EXPECT_EQ(loaded.EarnedXP.Count(), 1);
  // The live object now has no entry against the two saved, after one against two above. Clearing
  // it also means that the two entries counted after the load come from the save alone.
  loaded.EarnedXP.Clear();
  EXPECT_TRUE(context.Verify(cls, &loaded, bytes.data(), static_cast<KIV::uint32>(bytes.size())));
  ASSERT_EQ(context.Deserialize(cls, &loaded, bytes.data(), static_cast<KIV::uint32>(bytes.size())), 0);
  ASSERT_EQ(loaded.EarnedXP.Count(), 2);
  ASSERT_NE(loaded.EarnedXP.Find(CObjectId("XP_A")), nullptr);
  EXPECT_EQ(*loaded.EarnedXP.Find(CObjectId("XP_A")), 10);
  EXPECT_EQ(*loaded.EarnedXP.Find(CObjectId("XP_B")), 20);
  EXPECT_EQ(loaded.PreviousXP, 300);
  // Every four-byte window of the save set to a huge count: an error, never a crash or a huge list.
  for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
    // Each round damages a new copy at one offset. The window moves by a single byte, so it covers
    // the saved count wherever that lies, and the test need not know the layout.
    std::vector<KIV::uint8> broken = bytes;
    // Read as a little-endian 32-bit number, the four bytes are 0x7FFFFFFF, or 2147483647, the
    // largest positive value.
    broken[at] = 0xFF;
    broken[at + 1] = 0xFF;
    broken[at + 2] = 0xFF;
    broken[at + 3] = 0x7F;
    GameData::XPEarned target;
    // Neither result is checked, because a window that falls on an entry's value may still load.
    // What must hold after each round is the limit on the number of entries.
    context.Verify(cls, &target, broken.data(), static_cast<KIV::uint32>(broken.size()));
    context.Deserialize(cls, &target, broken.data(), static_cast<KIV::uint32>(broken.size()));
    EXPECT_LE(target.EarnedXP.Count(), GameData::XPEarned::kMaxSavedEntries) << at;
  }
}

// A controller that counts the profile change requests it receives, so a test can tell a request
// that was delivered from one still waiting.
class ProfileTarget : public CMacroController {
 public:
  ProfileTarget() : CMacroController(nullptr) {}
  void OnProfileChangeRequest() override { ++requests; }
  int requests = 0;
};

TEST(ProfileChangeModuleTest, ASignOutWhilePausedIsActedOnAtResume) {
  ProfileChangeModule module;
  ProfileTarget target;
  // A new module starts paused, so nothing reaches a target before the first Resume.
  EXPECT_TRUE(module.IsPaused());
  module.SetTarget(&target);
  module.GetListener().OnProfileEvent(ProfileAccess::kEventSignedOut, 0);
  EXPECT_TRUE(module.IsSignOutPending());
  EXPECT_EQ(target.requests, 0);
  // Resuming delivers the waiting sign-out once and clears the pending mark, so a later Resume has
  // nothing left to repeat.
  module.Resume();
  EXPECT_EQ(target.requests, 1);
  EXPECT_FALSE(module.IsSignOutPending());
  // Running: a sign-out is acted on at once; any other profile event asks nothing of the target.
  module.GetListener().OnProfileEvent(0x1, 0);
  EXPECT_EQ(target.requests, 1);
  EXPECT_FALSE(module.IsOtherChangePending());
  module.GetListener().OnProfileEvent(ProfileAccess::kEventSignedOut, 0);
  EXPECT_EQ(target.requests, 2);
}

TEST(ProfileChangeModuleTest, ABlockedModuleIgnoresEventsAndTheTargetIsClearedOnlyByItself) {
  ProfileChangeModule module;
  ProfileTarget target;
  ProfileTarget other;
  module.Resume();
  // The false is not a refusal: the sign-out sent below is ignored, so the module is blocked from
  // here on.
  EXPECT_FALSE(module.Block());
  module.SetTarget(&target);
  module.GetListener().OnProfileEvent(ProfileAccess::kEventSignedOut, 0);
  // A block drops the event where a pause keeps it, so nothing is left for Unblock to deliver.
  EXPECT_FALSE(module.IsSignOutPending());
  EXPECT_EQ(target.requests, 0);
  module.Unblock();
  // ClearTarget returns the target held before the call and clears it only when the argument is
  // that same target. An owner going away late therefore cannot remove its successor.
  EXPECT_EQ(module.ClearTarget(&other), &target);
  EXPECT_EQ(module.GetTarget(), &target);
  EXPECT_EQ(module.ClearTarget(&target), &target);
  EXPECT_EQ(module.GetTarget(), nullptr);
  // No target: a sign-out waits for one.
  module.GetListener().OnProfileEvent(ProfileAccess::kEventSignedOut, 0);
  EXPECT_TRUE(module.IsSignOutPending());
  module.SetTarget(&other);
  // The module is running, so setting a target is enough to deliver the waiting sign-out; no
  // Resume is needed.
  EXPECT_EQ(other.requests, 1);
}

}  // namespace profile_modules_tests
