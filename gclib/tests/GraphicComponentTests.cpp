// The graphic component: creation by class, behaviours (adding, attaching, groups and updates), 3D
// objects and items, the low-quality level, textures and material parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/tests/support/BufferLockProbe.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"

namespace component_tests {

using GCLib::GraphicBehaviourInterface;
using GCLib::GraphicComponent;

// The registry finds behaviours by these numbers. LoggingBehaviour below uses 0x7E570004, so a new
// test behaviour needs a value apart from all four.
constexpr KIV::uint32 kCounting = 0x7E570001u, kOther = 0x7E570002u, kStoring = 0x7E570003u;
// Uses the same hash the component derives from a name, so Id("Wheels") finds the behaviour that
// was added as "Wheels".
KIV::uint64 Id(const char* name) { return KIV::Hash64(name); }

// Counts its updates and refuses to attach when its "Refuse" parameter says so.
class CountingBehaviour : public GraphicBehaviourInterface {
 public:
  // The flags are cleared so that the behaviour also runs when Update gets a null input; a test
  // that wants the input condition sets it itself. The class id is a parameter so that one type
  // can stand for two registered classes.
  explicit CountingBehaviour(KIV::uint32 classId = kCounting) : m_classId(classId) { m_uiExecutionFlags = 0; }
  KIV::uint32 GetClassId() const override { return m_classId; }
  bool Attach(GCLib::GraphicComponentInterface* component) override {
    // The parameters given to AddBehaviour are already readable here. Returning false before the
    // base class is called leaves the behaviour unattached, and AttachBehaviours then removes it.
    if (GetParameter(Id("Refuse")) == "yes") return false;
    return GraphicBehaviourInterface::Attach(component);
  }
  void Update(GCLib::BehaviourInput* input) override {
    ++updates;
    lastInput = input;
  }
  int updates = 0;
  GCLib::BehaviourInput* lastInput = nullptr;

 private:
  KIV::uint32 m_classId;
};

using gclibtest::BufferLockFreeElsewhere;

// Stores its object's matrix through its own BufferLock, then asks whether another thread could
// take the lock, as the synchronisation would between two behaviours.
class StoringBehaviour : public GraphicBehaviourInterface {
 public:
  KIV::uint32 GetClassId() const override { return kStoring; }
  void Update(GCLib::BehaviourInput*) override {
    KIV::GMatrix matrix = KIV::GMatrix::IDENTITY;
    // The running count goes into m[3][0], which is element 12 of the flat matrix, so the object's
    // matrix tells which update wrote it last: 1 after the first, 2 after the second.
    matrix.m[3][0] = static_cast<float>(++updates);
    GCLib::StoreMatrix(controller, matrix);
    freeAfterStore = BufferLockFreeElsewhere();
  }
  GCLib::BufferController* controller = nullptr;
  int updates = 0;
  // Starts as true so that a behaviour that was never updated fails the test, which expects false.
  bool freeAfterStore = true;
};

class ComponentTest : public ::testing::Test {
 protected:
  // Runs once for each suite, so the derived ComponentMaterialTest registers the same three
  // classes again under the same numbers.
  static void SetUpTestSuite() {
    GCLib::GraphicBehaviourRegistry::Instance().Register(kCounting, [] () -> GraphicBehaviourInterface* { return new CountingBehaviour(); });
    GCLib::GraphicBehaviourRegistry::Instance().Register(kOther, [] () -> GraphicBehaviourInterface* { return new CountingBehaviour(kOther); });
    GCLib::GraphicBehaviourRegistry::Instance().Register(kStoring, [] () -> GraphicBehaviourInterface* { return new StoringBehaviour(); });
  }
  void SetUp() override { component.reset(static_cast<GraphicComponent*>(GCLib::CreateGraphicComponent(GraphicComponent::kClassId, 0))); }
  void TearDown() override {
    // The component goes first, which ends its references to the objects before the fixture gives
    // up its own.
    component.reset();
    for (KIV::CObject3d* object : objects) object->Release();
    // The controllers manager is shared by the tests, so it is synchronised here and not left with
    // this test's stored matrices for the next one.
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
  }
  // The cast holds for kCounting and kOther, which both create a CountingBehaviour; the other
  // registered classes must be added through the component directly. A refused add comes back as
  // null.
  CountingBehaviour* Add(const char* name, KIV::uint32 classId = kCounting, const char* refuse = "no") {
    const KIV::uint64 ids[] = {Id("Refuse")};
    const char* values[] = {refuse};
    return static_cast<CountingBehaviour*>(component->AddBehaviour(classId, name, ids, values, 1));
  }
  // The fixture keeps the reference that NewObject gives and releases it in TearDown, so a test
  // must not release the object itself.
  KIV::CObject3d* Object(const char* name) {
    objects.push_back(KIV::NewObject<KIV::CObject3d>(name));
    return objects.back();
  }

  std::unique_ptr<GraphicComponent> component;
  std::vector<KIV::CObject3d*> objects;
};

TEST_F(ComponentTest, ComponentsAreCreatedByClassWithTheirInputClass) {
  std::unique_ptr<GCLib::GraphicComponentInterface> animated(
      GCLib::CreateGraphicComponent(GCLib::GraphicComponentAnimated::kClassId, 0x4EB9F4EBE2DFD795ull));
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(animated->GetClassId(), GCLib::GraphicComponentAnimated::kClassId);
  EXPECT_EQ(animated->GetInputClassId(), 0x4EB9F4EBE2DFD795ull);
  EXPECT_EQ(animated->GetUpdateState(), 2);
  EXPECT_EQ(animated->GetOwnerId(), GCLib::kEmptyNameId);
  // A class id that nobody registered gives null and no default component.
  EXPECT_EQ(GCLib::CreateGraphicComponent(0x12345678u, 0), nullptr);
  EXPECT_FALSE(component->IsKindOf(GraphicComponent::kClassId));
  EXPECT_EQ(component->GetLowQualityLod(), 0);
}

TEST_F(ComponentTest, ABehaviourNameHoldsOneBehaviourOfOneClass) {
  CountingBehaviour* first = Add("Wheels");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "Wheels");
  EXPECT_EQ(first->GetId(), Id("Wheels"));
  EXPECT_EQ(first->GetParameter(Id("Refuse")), "no");
  // Adding the same name with the same class hands back the behaviour that is there. With another
  // class the add fails, and the first behaviour stays as it was.
  EXPECT_EQ(Add("Wheels"), first);
  EXPECT_EQ(Add("Wheels", kOther), nullptr);
  EXPECT_EQ(component->GetBehaviourCount(), 1);
  EXPECT_EQ(component->AddBehaviour(0xDEADu, "Unknown", nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(component->GetBehaviourCount(), 1);
}

TEST_F(ComponentTest, BehavioursThatRefuseToAttachAreRemovedFromMapAndGroups) {
  // Identifier order decides the walk; two refusing ones in a row must both go.
  const char* names[] = {"a", "b", "c", "d", "e"};
  std::vector<std::pair<KIV::uint64, const char*>> byId;
  for (const char* name : names) byId.push_back({Id(name), name});
  std::sort(byId.begin(), byId.end());
  component->AddGroup("Race");
  for (size_t i = 0; i < byId.size(); ++i) {
    // Places 1 and 2 are neighbours in identifier order. A walk that steps on after removing the
    // first of them would skip the second, and leave it in the map unattached.
    const bool refuse = i == 1 || i == 2;
    Add(byId[i].second, kCounting, refuse ? "yes" : "no");
    component->AddBehaviourToGroup(byId[i].first, Id("Race"), 1);
  }
  // Refusals do not make the call fail: it returns true with two of the five behaviours gone.
  ASSERT_TRUE(component->AttachBehaviours());
  EXPECT_TRUE(component->AreBehavioursAttached());
  EXPECT_EQ(component->GetBehaviourCount(), 3);
  EXPECT_EQ(component->FindBehaviour(byId[1].first), nullptr);
  EXPECT_EQ(component->FindBehaviour(byId[2].first), nullptr);
  for (size_t i : {0u, 3u, 4u}) EXPECT_TRUE(component->FindBehaviour(byId[i].first)->IsAttached());
  // The groups refer to behaviours too, so a removal must also clear the group entries; otherwise
  // an update would reach a behaviour that no longer exists.
  EXPECT_EQ(component->FindGroup(Id("Race"))->behaviours.Count(), 3);
}

TEST_F(ComponentTest, GroupModesActivateOneOrAllGroups) {
  for (const char* name : {"Race", "Pause", "Replay"}) component->AddGroup(name);
  // A repeated name adds nothing, and the result is the number of groups, still 3.
  EXPECT_EQ(component->AddGroup("Race"), 3);
  // Mode 0 switches groups on. After it all three are active, and mode 2 on Pause then leaves
  // Pause as the only active one, which the count of 1 checks.
  ASSERT_TRUE(component->SetAllGroupsActive(0));
  ASSERT_TRUE(component->SetGroupActive(Id("Pause"), 2));
  int active = 0;
  for (int i = 0; i < component->GetGroupCount(); ++i) active += component->GetGroup(i)->active ? 1 : 0;
  EXPECT_EQ(active, 1);
  EXPECT_TRUE(component->FindGroup(Id("Pause"))->active);
  // Mode 2 singles out one group, so it has no meaning for all of them: the call is refused and
  // the flags stay as they were.
  EXPECT_FALSE(component->SetAllGroupsActive(2));
  EXPECT_TRUE(component->FindGroup(Id("Pause"))->active);
  // A mode outside the known ones is accepted for a single group and switches it off.
  EXPECT_TRUE(component->SetGroupActive(Id("Pause"), 7));
  EXPECT_FALSE(component->FindGroup(Id("Pause"))->active);
  EXPECT_FALSE(component->SetGroupActive(Id("Missing"), 0));
  EXPECT_TRUE(component->RemoveGroup(Id("Replay")));
  EXPECT_FALSE(component->RemoveGroup(Id("Replay")));
  EXPECT_EQ(component->GetGroupCount(), 2);
}

TEST_F(ComponentTest, UpdateRunsEnabledBehavioursOfActiveGroupsOnly) {
  CountingBehaviour* shared = Add("Shared");
  CountingBehaviour* disabled = Add("Disabled");
  CountingBehaviour* needsInput = Add("NeedsInput");
  CountingBehaviour* loose = Add("Loose");
  // With this flag the behaviour is skipped while the input is null, and runs as soon as one is
  // passed.
  needsInput->SetExecutionFlags(GraphicBehaviourInterface::IF_BEHAVIOUR_INPUT_EXISTS);
  component->AddGroup("Race");
  component->AddGroup("Effects");
  component->AddGroup("Off");
  component->AddBehaviourToGroup(shared->GetId(), Id("Race"), 1);
  // The second add to the same group makes no second entry. If it did, the first update below
  // would run the behaviour three times, not twice.
  component->AddBehaviourToGroup(shared->GetId(), Id("Race"), 1);
  component->AddBehaviourToGroup(shared->GetId(), Id("Effects"), 1);
  // The last argument is the enabled byte of this entry. It belongs to the pair of group and
  // behaviour, so one behaviour can be enabled in one group and disabled in another.
  component->AddBehaviourToGroup(disabled->GetId(), Id("Race"), 0);
  component->AddBehaviourToGroup(needsInput->GetId(), Id("Race"), 1);
  // The group "Off" is never activated, and a new group starts inactive, so this behaviour must
  // not run.
  component->AddBehaviourToGroup(loose->GetId(), Id("Off"), 1);
  component->SetGroupActive(Id("Race"), 0);
  component->SetGroupActive(Id("Effects"), 0);
  component->AttachBehaviours();

  component->Update(nullptr);
  EXPECT_EQ(shared->updates, 2) << "two active groups hold it";
  EXPECT_EQ(disabled->updates, 0);
  EXPECT_EQ(needsInput->updates, 0);
  EXPECT_EQ(loose->updates, 0);

  GCLib::BehaviourInput input(1);
  component->Update(&input);
  EXPECT_EQ(needsInput->updates, 1);
  EXPECT_EQ(needsInput->lastInput, &input);
  EXPECT_TRUE(component->SetBehaviourEnabledInGroup(Id("Race"), disabled->GetId(), true));
  EXPECT_TRUE(component->IsBehaviourEnabledInGroup(Id("Race"), disabled->GetId()));
  // The behaviour is not a member of "Off", so there is no entry to enable and the call reports
  // false.
  EXPECT_FALSE(component->SetBehaviourEnabledInGroup(Id("Off"), disabled->GetId(), true));
  shared->SetActive(false);
  component->SetUpdateState(1);
  component->Update(&input);
  EXPECT_EQ(disabled->updates, 0) << "update state 1 updates nothing";
  component->SetUpdateState(2);
  component->Update(&input);
  EXPECT_EQ(disabled->updates, 1);
  // Two updates from the pass without input and two from the pass with it; after SetActive(false)
  // the later passes add none.
  EXPECT_EQ(shared->updates, 4);
  // A removed behaviour leaves its groups.
  EXPECT_TRUE(component->RemoveBehaviour(shared->GetId()));
  // A behaviour that is not found gives the number of entries, not -1. Race held three, the
  // removal leaves two, so 2 means absent.
  EXPECT_EQ(component->FindGroup(Id("Race"))->FindBehaviourPosition(Id("Shared")), 2);
  EXPECT_EQ(component->FindGroup(Id("Effects"))->behaviours.Count(), 0);
}

// What an update runs follows the active flag and the enabled bytes whichever changes, and whenever:
// before the behaviour joins a group, between its groups' entries (enabled in one, not in the other),
// and through a removal of one of its neighbours.
TEST_F(ComponentTest, UpdateRunsWhatTheActiveFlagsAndEnabledBytesSayAfterEveryChange) {
  CountingBehaviour* early = Add("Early");
  CountingBehaviour* shared = Add("Shared");
  CountingBehaviour* neighbour = Add("Neighbour");
  early->SetActive(false);  // switched off before it joins a group
  component->AddGroup("Race");
  component->AddGroup("Effects");
  // The neighbour joins first, so its later removal shifts the entries of the other two, and any
  // state kept by position has to move with them.
  component->AddBehaviourToGroup(neighbour->GetId(), Id("Race"), 1);
  component->AddBehaviourToGroup(early->GetId(), Id("Race"), 1);
  component->AddBehaviourToGroup(shared->GetId(), Id("Race"), 1);
  component->AddBehaviourToGroup(shared->GetId(), Id("Effects"), 0);
  component->SetAllGroupsActive(0);
  component->AttachBehaviours();
  struct Case {
    const char* change;
    std::function<void()> apply;
    int early, shared, neighbour;  // updates of one pass after the change
  };
  // The cases run in order on the same component, and each builds on the state the earlier ones
  // left. A case inserted or moved changes the numbers expected after it. For example, the shared
  // behaviour gives 1 from Race alone, then 2 once its Effects entry is enabled, then 0 when it is
  // switched off, and 1 from Effects after its Race entry was disabled meanwhile.
  const Case cases[] = {
      {"none", [] {}, 0, 1, 1},
      {"the early one switched on", [&] { early->SetActive(true); }, 1, 1, 1},
      {"the shared one's second entry enabled", [&] { component->SetBehaviourEnabledInGroup(Id("Effects"), shared->GetId(), true); }, 1, 2, 1},
      {"the shared one switched off", [&] { shared->SetActive(false); }, 1, 0, 1},
      {"its first entry disabled while off", [&] { component->SetBehaviourEnabledInGroup(Id("Race"), shared->GetId(), false); }, 1, 0, 1},
      {"it switched on again", [&] { shared->SetActive(true); }, 1, 1, 1},
      {"switched on twice", [&] { shared->SetActive(true); early->SetActive(true); }, 1, 1, 1},
      {"the early one switched off", [&] { early->SetActive(false); }, 0, 1, 1},
      {"the neighbour before them removed", [&] { component->RemoveBehaviour(neighbour->GetId()); neighbour = nullptr; }, 0, 1, 0},
      {"the early one on after the removal", [&] { early->SetActive(true); }, 1, 1, 0},
      {"the first entry enabled again", [&] { component->SetBehaviourEnabledInGroup(Id("Race"), shared->GetId(), true); }, 1, 2, 0},
  };
  GCLib::BehaviourInput input(1);
  for (const Case& c : cases) {
    c.apply();
    // The counters are never reset, so each case compares against the values from just before its
    // pass. The neighbour is no longer read once its removal has set the pointer to null.
    const int before[] = {early->updates, shared->updates, neighbour != nullptr ? neighbour->updates : 0};
    component->Update(&input);
    EXPECT_EQ(early->updates - before[0], c.early) << c.change;
    EXPECT_EQ(shared->updates - before[1], c.shared) << c.change;
    EXPECT_EQ(neighbour != nullptr ? neighbour->updates - before[2] : 0, c.neighbour) << c.change;
  }
}

// Writes its name into a shared log when it runs, and may switch another behaviour on or off then.
class LoggingBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x7E570004u;
  LoggingBehaviour() { m_uiExecutionFlags = 0; }
  KIV::uint32 GetClassId() const override { return kClassId; }
  void Update(GCLib::BehaviourInput*) override {
    log->push_back(GetName().c_str());
    // The switch comes after the log entry and in the middle of the pass, so it affects behaviours
    // whose turn is still to come as well as later passes.
    if (target != nullptr) target->SetActive(targetActive);
  }
  std::vector<std::string>* log = nullptr;
  GraphicBehaviourInterface* target = nullptr;
  bool targetActive = false;
};

TEST_F(ComponentTest, UpdateRunsGroupsInOrderAndSeesActivityChangedDuringThePass) {
  GCLib::GraphicBehaviourRegistry::Instance().Register(LoggingBehaviour::kClassId,
                                                       [] () -> GraphicBehaviourInterface* { return new LoggingBehaviour(); });
  std::vector<std::string> log;
  auto add = [&](const char* name) {
    auto* behaviour = static_cast<LoggingBehaviour*>(component->AddBehaviour(LoggingBehaviour::kClassId, name, nullptr, nullptr, 0));
    // Update writes through this pointer without a check, so it must be set before the component
    // is updated.
    behaviour->log = &log;
    return behaviour;
  };
  // More behaviours in a group than are asked for ahead, and groups of one and of none.
  const char* names[] = {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "off", "late", "waker", "sleeper"};
  std::vector<LoggingBehaviour*> made;
  for (const char* name : names) made.push_back(add(name));
  for (const char* group : {"First", "Empty", "Second", "Idle"}) component->AddGroup(group);
  // Added backwards so that the expected order, b6 down to b0, can only come from the order of
  // joining the group, not from the order of creation.
  for (int i = 6; i >= 0; --i) component->AddBehaviourToGroup(made[i]->GetId(), Id("First"), 1);
  component->AddBehaviourToGroup(made[7]->GetId(), Id("First"), 1);  // "off": switched off by b0
  component->AddBehaviourToGroup(made[9]->GetId(), Id("Second"), 1);  // "waker": wakes "sleeper"
  component->AddBehaviourToGroup(made[10]->GetId(), Id("Second"), 1);
  component->AddBehaviourToGroup(made[8]->GetId(), Id("Second"), 0);  // "late": disabled
  // b3 belongs to two active groups and is therefore logged twice in a pass, once at its place in
  // each.
  component->AddBehaviourToGroup(made[3]->GetId(), Id("Second"), 1);
  // "Idle" is left out of the activation below, so b1 is logged only through "First".
  component->AddBehaviourToGroup(made[1]->GetId(), Id("Idle"), 1);
  for (const char* group : {"First", "Empty", "Second"}) component->SetGroupActive(Id(group), 0);
  component->AttachBehaviours();
  made[6]->target = made[7];  // b6 runs first and puts "off" to sleep before its turn
  made[9]->target = made[10];
  made[9]->targetActive = true;
  // Inactive when the pass begins, but "waker" stands before it in the group, so it is awake again
  // by the time its turn comes and must run in that same pass.
  made[10]->SetActive(false);
  made[10]->target = made[0];  // "sleeper", once woken, puts b0 to sleep for the next pass

  GCLib::BehaviourInput input(1);
  component->Update(&input);
  // "off" is missing because b6 switched it off earlier in the pass, "late" because its entry is
  // disabled. b0 still runs: "sleeper" switches it off only after it has had its turn.
  const std::vector<std::string> first = {"b6", "b5", "b4", "b3", "b2", "b1", "b0", "waker", "sleeper", "b3"};
  EXPECT_EQ(log, first);
  log.clear();
  // The manager's look-ahead asks a component for its links before its update: that changes nothing.
  for (int stage = 0; stage <= 4; ++stage) component->PrefetchUpdate(stage);
  component->Update(&input);
  // The same order without b0, which has been inactive since the first pass.
  const std::vector<std::string> second = {"b6", "b5", "b4", "b3", "b2", "b1", "waker", "sleeper", "b3"};
  EXPECT_EQ(log, second);
}

TEST_F(ComponentTest, ObjectsAreKeptOncePerKeyAndLeaveTheItemsWhenRemoved) {
  KIV::CObject3d* wheel = Object("Wheel");
  KIV::CObject3d* body = Object("Body");
  // The result is the number of objects held. With no key the object is filed under its own name,
  // so adding it again still gives 1 and takes no second reference; a null object gives 0.
  EXPECT_EQ(component->AddObject3d(wheel, nullptr), 1);
  EXPECT_EQ(component->AddObject3d(wheel, nullptr), 1);
  EXPECT_EQ(component->AddObject3d(body, "Body"), 2);
  EXPECT_EQ(component->AddObject3d(nullptr, "x"), 0);
  // One reference belongs to the fixture and one to the component, in spite of the two adds.
  EXPECT_EQ(wheel->GetRefCount(), 2);
  // The second text is a list split at commas, each part an identifier by which the item finds the
  // object. "Missing" names no object of the component, so it is skipped and the item is still
  // created with the wheel alone.
  const GCLib::GraphicItemObjectDesc descs[] = {{"Wheel", "RIM,TYRE", nullptr, 0}, {"Missing", "", nullptr, 0}};
  EXPECT_EQ(component->CreateGraphicItem("FrontWheel", descs, 2, "WHEEL", GCLib::GraphicItem::kClassId), 1);
  // The name is taken, so the first item stays and the tag OTHER is not added to it. The next call
  // names an unknown item class and adds nothing either; both return the unchanged count of 1.
  EXPECT_EQ(component->CreateGraphicItem("FrontWheel", nullptr, 0, "OTHER", GCLib::GraphicItem::kClassId), 1);
  EXPECT_EQ(component->CreateGraphicItem("Nothing", nullptr, 0, "", 0xBADu), 1);
  GCLib::GraphicItem* item = component->FindGraphicItem(Id("FrontWheel"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->HasTag(Id("OTHER")));
  EXPECT_EQ(component->CountWheelItems(), 1);
  EXPECT_EQ(item->FindObject3dById(Id("TYRE")), wheel);
  // Becoming part of an item gives the object a buffer controller; just adding it to the component
  // does not.
  EXPECT_NE(GCLib::GetBufferController(wheel), nullptr);
  EXPECT_EQ(component->GetGraphicItem(1), nullptr);
  EXPECT_EQ(component->GetGraphicItemAt(-1), nullptr);

  EXPECT_TRUE(component->RemoveObject3d(wheel->GetNameId()));
  EXPECT_FALSE(component->RemoveObject3d(wheel->GetNameId()));
  // Removing the object from the component also takes it out of the items that use it, along with
  // its identifiers, so no item keeps a pointer to it.
  EXPECT_EQ(item->GetObjectCount(), 0);
  EXPECT_EQ(item->FindObject3dById(Id("TYRE")), nullptr);
  // Only the fixture's reference is left.
  EXPECT_EQ(wheel->GetRefCount(), 1);
  EXPECT_EQ(component->FindObject3d(Id("Body")), body);
}

TEST_F(ComponentTest, LowQualityLevelIsWrittenAsALetterIntoEveryObject) {
  KIV::CObject3d* a = Object("A");
  KIV::CObject3d* b = Object("B");
  component->AddObject3d(a, nullptr);
  component->AddObject3d(b, nullptr);
  // Object B already carries user data of its own, so the level has to be added to that collection
  // and must not replace it.
  auto* existing = static_cast<KIV::PropertyCollection*>(KIV::CUserDataRegistry::Create(KIV::PropertyCollection::kClassId));
  KIV::GVariant kept;
  kept.SetString("yes");
  existing->Insert("Kept", kept);
  b->SetUserData(existing);
  // Gives up the creator's reference; the object now keeps the collection alive, and the pointer
  // stays usable for the comparison at the end.
  existing->Release();
  component->SetLowQualityLod(2);
  EXPECT_EQ(component->GetLowQualityLod(), 2);
  for (KIV::CObject3d* object : {a, b}) {
    const KIV::GVariant* value = object->FindUserProperty(KIV::Hash64("LowQualityLOD"));
    ASSERT_NE(value, nullptr);
    // The level is stored as a letter counted from A, so level 2 reads "C".
    EXPECT_STREQ(value->GetString().c_str(), "C");
  }
  EXPECT_NE(b->FindUserProperty(KIV::Hash64("Kept")), nullptr);
  EXPECT_EQ(b->GetUserData(), existing);
}

TEST_F(ComponentTest, LocalMatricesAreReappliedThroughTheBufferControllers) {
  KIV::CObject3d* plain = Object("Plain");
  KIV::CObject3d* buffered = Object("Buffered");
  const float start[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
  plain->SetLocalMatrix(start);
  buffered->SetLocalMatrix(start);
  // The component remembers the local matrix an object has when it is added. The moves to 9 come
  // later, so applying the local matrices brings back the 3 in element 12.
  component->AddObject3d(plain, nullptr);
  component->AddObject3d(buffered, nullptr);
  // Only this object gets a controller, which is what separates the two paths: without one the
  // matrix is written at once, with one it waits for Synchronise.
  GCLib::CreateBufferController(buffered);
  const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 0, 0, 1};
  plain->SetLocalMatrix(moved);
  buffered->SetLocalMatrix(moved);
  component->ApplyLocalMatrices();
  EXPECT_FLOAT_EQ(plain->GetLocalMatrix()[12], 3.0f);
  EXPECT_FLOAT_EQ(buffered->GetLocalMatrix()[12], 9.0f) << "deferred to the synchronisation";
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  EXPECT_FLOAT_EQ(buffered->GetLocalMatrix()[12], 3.0f);
}

TEST_F(ComponentTest, AnUpdateHoldsTheBufferLockAcrossAllItsBehavioursAndGivesItBackAfter) {
  component->AddGroup("Race");
  StoringBehaviour* stores[2] = {};
  const char* names[2] = {"First", "Second"};
  for (int i = 0; i < 2; ++i) {
    stores[i] = static_cast<StoringBehaviour*>(component->AddBehaviour(kStoring, names[i], nullptr, nullptr, 0));
    ASSERT_NE(stores[i], nullptr);
    stores[i]->controller = GCLib::GetOrCreateBufferController(Object(names[i]));
    component->AddBehaviourToGroup(Id(names[i]), Id("Race"), 1);
  }
  component->SetGroupActive(Id("Race"), 0);
  component->AttachBehaviours();
  // Checks the starting point: if the lock were already held, the expectations inside the update
  // would pass for the wrong reason.
  ASSERT_TRUE(BufferLockFreeElsewhere());

  GCLib::BehaviourInput input(1);
  for (int frame = 1; frame <= 2; ++frame) {
    component->Update(&input);
    for (StoringBehaviour* store : stores) {
      EXPECT_EQ(store->updates, frame);
      EXPECT_FALSE(store->freeAfterStore) << "a behaviour's own hold must not give back the update's";
    }
    EXPECT_TRUE(BufferLockFreeElsewhere()) << "the update must give the lock back";
    // Nothing synchronises between the two frames, so the second frame stores again for the same
    // two controllers. The count stays at 2, not 4, because a newer matrix replaces the waiting
    // one.
    EXPECT_EQ(GCLib::BufferControllersManager::GetInstance()->GetPendingMatrixCount(), 2);
  }
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  // The matrix from the second frame is the one applied, as the count written into it shows.
  EXPECT_FLOAT_EQ(stores[1]->controller->GetOwner()->GetLocalMatrix()[12], 2.0f);
}

TEST_F(ComponentTest, ASynchronisationUnderAHeldBufferLockGivesTheLockBackWithThatHold) {
  {
    // Held until the end of the block. Synchronise takes the same lock again on this thread, so
    // the holds are counted, and only the last one to end frees the lock for other threads.
    const GCLib::BufferLock held;
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    EXPECT_FALSE(BufferLockFreeElsewhere()) << "the synchronisation must not give back the outer hold";
    EXPECT_EQ(GCLib::buffer_lock_detail::t_holds, 1);
  }
  EXPECT_EQ(GCLib::buffer_lock_detail::t_holds, 0);
  EXPECT_TRUE(BufferLockFreeElsewhere());
}

// Materials and textures reach the render side through the synchroniser.
class ComponentMaterialTest : public ComponentTest {
 protected:
  void SetUp() override {
    // The base set-up creates the component that the body is added to further down, so it has to
    // run first.
    ComponentTest::SetUp();
    // The synchroniser is tied to the fixture's own thread manager, so changes waiting for the
    // render side are carried out when a test calls RunSyncPoint on it.
    ASSERT_TRUE(GCLib::MaterialSynchronizerController::GetInstance()->Attach(&threads));
    KIV::MaterialParamsRegistry::Instance()->RegisterParam(kTint, KIV::MaterialParamsRegistry::kTypeFloat4);
    KIV::MaterialParamsRegistry::Instance()->RegisterParam(kShine, KIV::MaterialParamsRegistry::kTypeFloat);
    KIV::MaterialParamsRegistry::Instance()->RegisterParam(kDecal, KIV::MaterialParamsRegistry::kTypeFirstResource);
    material = KIV::NewObject<KIV::Material>("Paint");
    material->DeclareParam(kTint, 16);
    // Declared by the other route, as an unknown parameter, so that the tests cover the lookup of
    // both kinds.
    material->DeclareUnknownParam(kShine, 4);
    const float tint[4] = {1, 0, 0, 1};
    material->SetParamRaw(kTint, tint, sizeof tint);
    KIV::CMesh* mesh = KIV::CMeshManager::Create("Body");
    mesh->AddMaterial(material);
    KIV::CObject3d* body = Object("Body");
    body->SetMesh(mesh);
    // The object holds the mesh from here on, so the creator's reference can go.
    mesh->Release();
    component->AddObject3d(body, nullptr);
  }
  void TearDown() override {
    // The order matters here: the component and objects go first, then the synchroniser, then one
    // last synchronisation point runs, and the fixture's reference to the material is given up
    // only after that.
    ComponentTest::TearDown();
    GCLib::MaterialSynchronizerController::DestroyInstance();
    threads.RunSyncPoint();
    material->Release();
  }
  // kUnregistered is left out of the registration in SetUp on purpose, so that acquiring it has to
  // fail.
  static constexpr KIV::uint32 kTint = 0x0BADF00Du, kShine = 0x0BADF00Eu, kDecal = 0x0BADF00Fu, kUnregistered = 0x0BADF010u;
  KIV::CThreadManager threads;
  KIV::Material* material = nullptr;
};

TEST_F(ComponentMaterialTest, ParametersAreCachedPerMaterialAndResubmitted) {
  const KIV::int32 index = component->FindMaterialIndexByName("Paint");
  ASSERT_EQ(index, 0);
  EXPECT_EQ(component->FindMaterialIndex(KIV::Hash64("Other")), -1);
  const GCLib::MaterialParamHandle tint = component->AcquireMaterialParam(index, kTint, nullptr);
  ASSERT_TRUE(tint.IsValid());
  // A second request for the same parameter gives an equal handle: the cached record is reused,
  // and no other one is created.
  EXPECT_EQ(component->AcquireMaterialParam(index, kTint, nullptr), tint);
  EXPECT_FALSE(component->AcquireMaterialParam(index, kUnregistered, nullptr).IsValid());
  EXPECT_FALSE(component->AcquireMaterialParam(-1, kTint, nullptr).IsValid());
  GCLib::MaterialParamValue* value = component->GetMaterialParamRecord(tint);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->kind, GCLib::kValueFloat4);
  // The record starts out with the material's present value, here the 1 of the red tint, so
  // resubmitting it unchanged would not alter the material.
  EXPECT_FLOAT_EQ(value->floats[0], 1.0f);
  // The unknown parameter is found too.
  const GCLib::MaterialParamHandle shine = component->AcquireMaterialParam(index, kShine, nullptr);
  ASSERT_TRUE(shine.IsValid());
  EXPECT_EQ(component->GetMaterialParamRecord(shine)->kind, GCLib::kValueFloat);
  // A handle whose second number lies beyond the cached parameters of the material gives null.
  EXPECT_EQ(component->GetMaterialParamRecord({index, 9}), nullptr);

  // A changed cached value reaches the material only when resubmitted and synchronised.
  value->floats[1] = 0.5f;
  component->ResubmitMaterialParams();
  // Offset 4 is the second float of the tint, the one changed to 0.5 in the record. It is still 0
  // because resubmitting only queues the value.
  EXPECT_FLOAT_EQ((*reinterpret_cast<const float*>(material->GetParamRaw(kTint)->data() + 4)), 0.0f);
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ((*reinterpret_cast<const float*>(material->GetParamRaw(kTint)->data() + 4)), 0.5f);
}

TEST_F(ComponentMaterialTest, TexturesSwapAtOnceOrAtTheSynchronisationPoint) {
  const int resource = material->DeclareResource(kDecal);
  // Ties the name "Decal" to one resource slot of one material; SetTexture with a name that has no
  // such use returns false.
  ASSERT_TRUE(component->AddTextureSlotUse(Id("Decal"), material, resource));
  auto* first = KIV::NewObject<KIV::ITexture2d>("first", 2, 2, 1, 0);
  auto* second = KIV::NewObject<KIV::ITexture2d>("second", 2, 2, 1, 0);
  EXPECT_FALSE(component->SetTexture(Id("Missing"), first));
  ASSERT_TRUE(component->SetTexture(Id("Decal"), first));
  EXPECT_EQ(material->GetResourceByIndex(resource), first);
  const KIV::uint64 ids[] = {Id("Decal")};
  KIV::ITexture* const textures[] = {second};
  // The result is the number of textures applied. Unlike SetTexture, the list leaves the material
  // alone until the synchronisation point.
  EXPECT_EQ(component->ApplyTextureList(ids, textures, 1), 1);
  // The component already reports the new texture while the material still shows the old one, so
  // between the two steps the answers differ.
  EXPECT_EQ(component->GetTexture(Id("Decal")), second);
  EXPECT_EQ(material->GetResourceByIndex(resource), first);
  threads.RunSyncPoint();
  EXPECT_EQ(material->GetResourceByIndex(resource), second);
  // The resource reads back through the table.
  KIV::Object* read = nullptr;
  component->GetMaterialResource(0, kDecal, read);
  EXPECT_EQ(read, second);
  // Empties the slot before the test drops its references, so the material, which lives until
  // TearDown, does not go on pointing at either texture.
  material->SetResourceByIndex(resource, nullptr);
  first->Release();
  second->Release();
}

}  // namespace component_tests
