// The kit's memory pool and start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/Node.h"
#include "animation/kit/AnimKitManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gclib/rideranimation/AnimKitCallbacks.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "animation/mcore/String.h"
#include "animation/motion/MotionEventTrack.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataQuery.h"

namespace {

TEST(AnimationPool, WithoutRoomEveryRequestComesFromTheEngineAndANonZeroOneMarksItExhausted) {
  GCLib::AnimationPool pool(0);
  // The pointer for 0 bytes is only handed back, not checked, so either null or a real block would
  // pass. What counts is that the flag stays clear, which makes the 64-byte request below the one
  // that sets it.
  void* none = pool.Allocate(0);
  EXPECT_FALSE(pool.IsExhausted()) << "a request of 0 bytes leaves the flag alone";
  pool.Free(none);
  void* block = pool.Allocate(64);
  ASSERT_NE(block, nullptr);
  EXPECT_FALSE(pool.Owns(block));
  EXPECT_TRUE(pool.IsExhausted());
  // Writing all 64 bytes shows that the fallback block is usable memory and not merely a non-null
  // pointer.
  std::memset(block, 0x5A, 64);
  pool.Free(block);
  EXPECT_EQ(pool.GetNameId(), KIV::Hash64("AnimKit"));
}

TEST(AnimationPool, ServesFromItsBlockUntilFull) {
  GCLib::AnimationPool pool(64 * 1024);
  void* small = pool.Allocate(256);
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(pool.Owns(small));
  EXPECT_FALSE(pool.IsExhausted());
  // 1 MiB is sixteen times the 64 KiB pool, so this request cannot fit however the pool arranges
  // its block.
  void* big = pool.Allocate(1024 * 1024);
  ASSERT_NE(big, nullptr);
  EXPECT_FALSE(pool.Owns(big));
  EXPECT_TRUE(pool.IsExhausted());
  // Both blocks go back through the same Free although only one came from the pool: the caller
  // does not have to remember which allocator served a pointer.
  pool.Free(big);
  pool.Free(small);
}

TEST(AnimationPool, ABlockGrownBeyondThePoolMovesToAnEngineBlockWithItsContents) {
  GCLib::AnimationPool pool(16 * 1024);
  unsigned char* block = static_cast<unsigned char*>(pool.Allocate(100));
  ASSERT_TRUE(pool.Owns(block));
  // Each byte holds its own index, 0 to 99, so a copy that is shifted or cut short shows up at the
  // first wrong byte.
  for (int i = 0; i < 100; ++i) block[i] = static_cast<unsigned char>(i);
  // 200 KiB can never fit in 16 KiB, so the block has to move out of the pool. From here on only
  // the returned pointer may be used.
  unsigned char* grown = static_cast<unsigned char*>(pool.Reallocate(block, 200 * 1024));
  ASSERT_NE(grown, nullptr);
  EXPECT_FALSE(pool.Owns(grown));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(grown[i], i) << "byte " << i;
  EXPECT_TRUE(pool.IsExhausted());
  // The pool block went back: the pool serves half its size again.
  void* again = pool.Allocate(8 * 1024);
  // The flag was set above, yet this request is served from the pool: exhaustion records that a
  // request once fell through and does not stop later ones that fit.
  EXPECT_TRUE(pool.Owns(again));
  pool.Free(again);
  // A block outside the pool is grown by the engine allocator.
  unsigned char* more = static_cast<unsigned char*>(pool.Reallocate(grown, 300 * 1024));
  ASSERT_NE(more, nullptr);
  // Byte 99 is the last of the original 100, so it proves that the contents came through both
  // reallocations in full.
  EXPECT_EQ(more[99], 99);
  pool.Free(more);
}

TEST(AnimationPool, ABlockGrownInsideThePoolKeepsItsContents) {
  GCLib::AnimationPool pool(64 * 1024);
  char* block = static_cast<char*>(pool.Allocate(32));
  std::strcpy(block, "pelvis");
  // Growing from 32 to 4096 bytes fits in the 64 KiB pool even if the old block stays in place
  // while its contents are copied.
  char* grown = static_cast<char*>(pool.Reallocate(block, 4096));
  ASSERT_TRUE(pool.Owns(grown));
  EXPECT_STREQ(grown, "pelvis");
  EXPECT_FALSE(pool.IsExhausted());
  // A new size of 0 gives null back, and the test frees nothing afterwards: the block counts as
  // released by this call, so the old pointer must not be used again.
  EXPECT_EQ(pool.Reallocate(grown, 0), nullptr);
}

TEST(AnimationKitStart, StartsOnceWithOnePoolAndTheGameCallback) {
  // The kit is started once per process and other tests here start it too, with the same size, so
  // this call may be the first or a repeated one. It has to return true in both cases.
  ASSERT_TRUE(GCLib::InitAnimationKit(1024 * 1024));
  GCLib::AnimationPool* pool = GCLib::GetAnimationPool();
  ASSERT_NE(pool, nullptr);
  EXPECT_TRUE(GCLib::IsAnimationKitStarted());
  ASSERT_NE(AnimKit::GetActorManager(), nullptr);
  // The cast yields null for a callback of another type, so this checks that the game's own
  // callback is installed and not just that there is one.
  EXPECT_NE(dynamic_cast<GCLib::ActorManagerMainCallBack*>(AnimKit::GetActorManager()->GetCallBack()), nullptr);
  EXPECT_STREQ(AnimKit::GetAnimKitManager()->GetMediaRootFolder(), "");
  // A size of 0 would give a pool without room if it were applied. On a kit that already runs, the
  // call succeeds and the size has no effect.
  EXPECT_TRUE(GCLib::InitAnimationKit(0));
  EXPECT_EQ(GCLib::GetAnimationPool(), pool) << "a second start makes no second pool";
}

}  // namespace

namespace {

// Records the steps the kit hands to an instance's own callback.
struct StepRecorder : AnimKit::ActorUpdateCallBack {
  // One entry per OnUpdate call, in call order. It is cleared before each case, so its size is the
  // number of updates made by that one step.
  std::vector<float> steps;
  void OnUpdateVisibilityFlags(AnimKit::ActorInstance*, float) override {}
  void OnUpdate(AnimKit::ActorInstance*, float timeDelta) override { steps.push_back(timeDelta); }
  void OnRender(AnimKit::ActorInstance*, float) override {}
};

TEST(AnimKitModuleStep, ClockJumpsAdvanceNothingAndSmallBackStepsTheirMagnitude) {
  ASSERT_TRUE(GCLib::InitAnimationKit(1024 * 1024));
  // The class has to be registered first, because the registry creates the module from its class
  // id alone.
  GraphicModule::AnimKitModule::Register();
  std::unique_ptr<GraphicModule::IGraphicModule> module(
      GraphicModule::ModuleRegistry::Instance().Create(GraphicModule::AnimKitModule::kClassId));
  ASSERT_NE(module, nullptr);
  auto* kit = static_cast<GraphicModule::AnimKitModule*>(module.get());
  EXPECT_FALSE(kit->IsReady());
  // Any address serves as the world here, since the test asks only for readiness and time steps.
  // The module reports ready once it has been told of a world.
  int world = 0;
  kit->OnNotify(GraphicModule::NotifyParams<GraphicModule::kWorldSet>(nullptr, reinterpret_cast<std::uintptr_t>(&world)));
  EXPECT_TRUE(kit->IsReady());

  AnimKit::Actor* actor = new AnimKit::Actor("Stepped");
  AnimKit::Node* root = new AnimKit::Node("Root", actor);
  // A parent index of -1 marks a node without parent. The node is complete and added before
  // PostCreateInit runs on the actor, and only then is the actor registered and given an instance.
  root->SetParentIndex(-1);
  actor->AddNode(root);
  actor->PostCreateInit(true, false, false);
  AnimKit::GetActorManager()->RegisterActor(actor, 0);
  AnimKit::ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(actor, 0, false);
  ASSERT_NE(instance, nullptr);
  StepRecorder recorder;
  instance->SetIsEnabled(true);
  instance->SetCustomCallBack(&recorder);
  // Each pair is the time passed in and the step expected. A jump back by 3 gives 0, while jumps
  // back by 1.5 and 2 give 1.5 and 2, so the limit lies somewhere from 2 up to below 3 and the
  // value 2 itself still counts.
  const std::pair<float, float> cases[] = {{-3.0f, 0.0f}, {-1.5f, 1.5f}, {0.25f, 0.25f}, {-2.0f, 2.0f}};
  for (const auto& c : cases) {
    recorder.steps.clear();
    kit->Step(c.first);
    EXPECT_FLOAT_EQ(kit->GetTimeStep(), c.second) << c.first;
    // The count is 1 for the -3 case as well: a dropped jump still reaches the callback, with a
    // time of 0.
    ASSERT_EQ(recorder.steps.size(), 1u) << "the main callback forwards to the instance's own";
    EXPECT_FLOAT_EQ(recorder.steps[0], c.second) << c.first;
  }
  // The recorder lives on the stack, so the instance gives up its pointer before the teardown.
  // After that the instance goes before the actor it was made from, and each is unregistered
  // before it is deleted.
  instance->SetCustomCallBack(nullptr);
  AnimKit::GetActorManager()->UnregisterActorInstance(instance);
  delete instance;
  AnimKit::GetActorManager()->UnregisterActor(actor);
  delete actor;
}

// The matrices a module keeps for vehicle slot k, read through the registry the way cameras do.
std::vector<void*> QueryJoints(const char* text) {
  KIV::MetadataQuery query(text, nullptr);
  KIV::MetadataQueryResult result;
  std::vector<void*> found;
  // A failed query gives an empty list, so callers check the size before they index the result.
  if (!query.Execute(result)) return found;
  for (int i = 0; i < result.GetNumOfResults(); ++i) found.push_back(result.GetResult(i));
  return found;
}

TEST(AnimKitModuleMetadata, TheModuleIsPublishedWithItsJointMatricesOnlyWhileItLives) {
  // The name has to be free at the start, so a module left alive by an earlier test would fail
  // here.
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry(GraphicModule::AnimKitModule::kRegistryName), nullptr);
  {
    GraphicModule::AnimKitModule module;
    const auto* entry = KIV::MetadataRegistry::GetEntry("GraphicsManager.Modules.AnimKit");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_pObject, &module);
    // A path without an index yields one result per slot, in slot order, which the checks of
    // entries 0 and 21 confirm. With [3] at the end it yields that slot alone.
    const std::vector<void*> joints = QueryJoints("GraphicsManager.Modules.AnimKit/JointWorldMatrix");
    ASSERT_EQ(joints.size(), static_cast<size_t>(GraphicModule::AnimKitModule::kVehicleSlots));
    EXPECT_GE(joints.size(), static_cast<size_t>(CAbsRace::kMaxVehicles)) << "one per vehicle of the largest field";
    EXPECT_EQ(joints[0], &module.JointWorldMatrix[0]);
    EXPECT_EQ(joints[21], &module.JointWorldMatrix[21]);
    const std::vector<void*> second = QueryJoints("GraphicsManager.Modules.AnimKit/SecondJointWorldMatrix[3]");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], &module.SecondJointWorldMatrix[3]);
    // With a tolerance of 0 the matrix has to equal the identity exactly.
    EXPECT_TRUE(module.JointWorldMatrix[7].IsNear(MCore::Matrix(), 0.0f)) << "identity at construction";
  }
  // A later module takes the name over; the earlier one's end leaves the later one published.
  auto* first = new GraphicModule::AnimKitModule();
  auto* later = new GraphicModule::AnimKitModule();
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("GraphicsManager.Modules.AnimKit")->m_pObject, later);
  // The older module goes first on purpose. Its destructor may withdraw the name only if the entry
  // still points to itself; removing the entry by name alone would unpublish the later module.
  delete first;
  ASSERT_NE(KIV::MetadataRegistry::GetEntry("GraphicsManager.Modules.AnimKit"), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("GraphicsManager.Modules.AnimKit")->m_pObject, later);
  delete later;
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("GraphicsManager.Modules.AnimKit"), nullptr);
}

}  // namespace

namespace {

struct FireCounter {
  int fired = 0;
  void OnFired() { ++fired; }
};

TEST(AnimKitEvents, AMotionEventFiresItsPathAndTheAncestorsOncePerHandler) {
  FireCounter leaf, ancestor, other;
  // Three handlers separate the cases: the event's full path, the path above it, and a sibling
  // below the same ancestor that must stay silent.
  RegistryMethodHandler<FireCounter, void> onLeaf, onAncestor, onOther;
  onLeaf.Subscribe("Rider/Animation/FootDown");
  onLeaf.Bind(&leaf, &FireCounter::OnFired);
  onAncestor.Subscribe("Rider/Animation");
  onAncestor.Bind(&ancestor, &FireCounter::OnFired);
  onOther.Subscribe("Rider/Animation/Jump");
  onOther.Bind(&other, &FireCounter::OnFired);

  const MCore::String parameter("Rider/Animation/FootDown");
  AnimKit::EventInfo info;
  // The event info holds only a pointer, so the string has to outlive the calls that use it.
  info.parameter = &parameter;
  GCLib::AnimKitEventHandler first, second;
  first.OnEvent(info);
  // Inside the kit's advance nothing fires: the game's events fire when the advance is handed over.
  EXPECT_EQ(leaf.fired, 0);
  // Run delivers what the handlers have queued since the last hand-over.
  GCLib::AnimationHandOver::Run();
  EXPECT_EQ(leaf.fired, 1);
  EXPECT_EQ(ancestor.fired, 1);
  EXPECT_EQ(other.fired, 0);
  second.OnEvent(info);  // a second live instance's handler
  GCLib::AnimationHandOver::Run();
  // The count goes from 1 to 2 and not to 3, so the first hand-over emptied the queue and the
  // earlier event is not delivered again.
  EXPECT_EQ(leaf.fired, 2);
  EXPECT_EQ(ancestor.fired, 2);
  AnimKit::EventInfo empty;  // an event without parameter fires the root path only
  first.OnEvent(empty);
  GCLib::AnimationHandOver::Run();
  EXPECT_EQ(leaf.fired, 2);
  {
    // A handler that goes before the hand-over fires nothing.
    GCLib::AnimKitEventHandler gone;
    // The event is queued, and then the handler is destroyed at the end of the block, before Run.
    // Its destructor therefore has to withdraw what is pending, or Run would reach a dead handler.
    gone.OnEvent(info);
  }
  GCLib::AnimationHandOver::Run();
  EXPECT_EQ(leaf.fired, 2);
}

}  // namespace
