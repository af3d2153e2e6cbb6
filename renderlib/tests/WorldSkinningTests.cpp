// The world's asynchronous resource moves, its skinning tables (pending until the synchronisation
// step, one palette per skeleton shared by its controllers), the merge of resource managers and
// the small shared operations (byte colours, exact matrix comparison), and its light-probe file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelibs/objects/LightProbeSet.h"
#include "gamelibs/resources/ThreadCommandManager.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/Camera.h"
#include "kiv/render/DirectionalLight.h"
#include "kiv/render/Controller.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Skeleton.h"
#include "renderlib/scene/Lighting.h"
#include "renderlib/world/Base3dWorld.h"
#include "renderlib/world/WorldOperations.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace world_skinning_tests {

using namespace RenderLib;

// A world with its queues and both enable bits on.
class SkinningTest : public ::testing::Test {
 protected:
  // The queues and enable bits are set before one synchronisation, so a test body starts from a
  // world that has already passed a step. Of the two bits in the 3, the higher one governs
  // rendering: the worker test turns it off by passing 1.
  void SetUp() override {
    world = KIV::NewObject<Base3dWorld>("Skin");
    world->Attach(nullptr, nullptr);
    world->Initialize(1);
    world->SetEnabledAll(3);
    world->SyncRenderState();
  }
  // Gives back only the references the test holds. Objects still in the world at this point are
  // the world's to let go when it is released last.
  void TearDown() override {
    for (KIV::CObject3d* object : objects) object->Release();
    for (KIV::CSkeleton* skeleton : skeletons) skeleton->Release();
    world->Release();
  }
  // Builds a straight chain: joint j rests at (0, 2j, 0) with joint j - 1 as its parent, and the
  // root gets -1. Three joints thus rest at heights 0, 2 and 4. The fixture keeps the reference,
  // so tests use the pointer without releasing it.
  KIV::CSkeleton* Skeleton(int joints) {
    std::vector<float> rest;
    std::vector<int> parents;
    for (int j = 0; j < joints; ++j) {
      rest.insert(rest.end(), {0.0f, 2.0f * static_cast<float>(j), 0.0f});
      parents.push_back(j - 1);
    }
    KIV::CSkeleton* skeleton = KIV::NewObject<KIV::CSkeleton>("Pole");
    skeleton->SetJoints(rest.data(), parents.data(), joints);
    skeletons.push_back(skeleton);
    return skeleton;
  }
  // An object whose skin takes its palette from the world (or is skinned on the processor).
  KIV::CObject3d* Skinned(const char* name, KIV::CSkeleton* skeleton, bool software = false) {
    // The two skinning ways exclude each other here: the software flag is the opposite of taking
    // the world's palette. The skin's creation reference is dropped once the object has it, while
    // the object's own stays in the fixture's list until TearDown.
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
    auto* skin = KIV::NewObject<KIV::SkinController>();
    skin->SetSkeleton(0, skeleton);
    skin->SetTakesWorldPalette(!software);
    skin->SetSoftwareSkinned(software);
    object->SetController(skin);
    skin->Release();
    objects.push_back(object);
    return object;
  }
  static KIV::SkinController* SkinOf(KIV::CObject3d* object) {
    // Looking the controller up by the skin's class id is what makes the static_cast valid.
    return static_cast<KIV::SkinController*>(object->GetControllerById(KIV::SkinController::kClassId));
  }
  // The synchronous move: the object is passed in the first object manager only, and the result is
  // known on return. The manager is local, so the world must take the object from it during the
  // call.
  bool Transfer(KIV::CObject3d* object) {
    KIV::TManager<KIV::CObject3d> one;
    one.Add(object);
    return world->TransferResources(&one, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  // Counterpart of Transfer(); it names the object in the same first manager, so both act on the
  // same list.
  bool Remove(KIV::CObject3d* object) {
    KIV::TManager<KIV::CObject3d> one;
    one.Add(object);
    return world->RemoveResources(&one, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  Base3dWorld* world = nullptr;
  // Owns one reference for each entry until TearDown. Tests that create objects directly must add
  // them here as well, or their references are never given back.
  std::vector<KIV::CObject3d*> objects;
  std::vector<KIV::CSkeleton*> skeletons;
};

// Having nothing to move counts as success: the calls return 1 and no command is made. A 1 from
// these functions therefore does not prove that something was queued.
TEST_F(SkinningTest, EmptyOrNullManagersQueueNoAsynchronousMove) {
  ThreadCommandManager* queue = world->GetCommandQueue(0);
  // Adds both counts, so a command would show up whether it still waits in the queue or has
  // already been adopted as persistent.
  const int before = queue->GetPersistentCount() + queue->GetQueuedCount();
  KIV::TManager<KIV::CObject3d> empty;
  KIV::TManager<KIV::Material> noMaterials;
  EXPECT_EQ(world->TransferResourcesAsync(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(world->TransferResourcesAsync(&empty, &empty, nullptr, &noMaterials, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(world->RemoveResourcesAsync(&empty, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(world->TransferObjectAsync(nullptr, 1), 1);
  world->TransferResourceSetAsync(nullptr);
  EXPECT_EQ(queue->GetPersistentCount() + queue->GetQueuedCount(), before);
}

// A queued transfer passes three points: the call only queues it, the next synchronisation adopts
// it and moves the object, and the one after that lets the command finish and leave the queue. A
// caller must not expect the object in the world right after the call.
TEST_F(SkinningTest, AnAsynchronousTransferMovesAtTheFirstPhaseAndLivesThroughThreePoints) {
  ThreadCommandManager* queue = world->GetCommandQueue(0);
  KIV::CObject3d* flagged = KIV::NewObject<KIV::CObject3d>("both");
  KIV::CObject3d* plain = KIV::NewObject<KIV::CObject3d>("first only");
  objects.push_back(flagged);
  objects.push_back(plain);
  ASSERT_EQ(world->TransferObjectAsync(flagged, 1), 1);
  ASSERT_EQ(world->TransferObjectAsync(plain, 0), 1);
  EXPECT_FALSE(world->GetObjects(0).ContainsObject(flagged)) << "nothing moves on the caller's thread";
  // Taken while the two commands still wait to be adopted, so it does not include them. That is
  // why the next synchronisation raises it by exactly two, one for each call.
  const int persistent = queue->GetPersistentCount();

  world->SyncRenderState();  // adopted at the synchronisation, moved at the first further step
  EXPECT_TRUE(world->GetObjects(0).ContainsObject(flagged));
  EXPECT_TRUE(world->GetObjects(1).ContainsObject(flagged)) << "the flag passes the object as second object too";
  EXPECT_TRUE(world->GetObjects(0).ContainsObject(plain));
  EXPECT_FALSE(world->GetObjects(1).ContainsObject(plain));
  EXPECT_EQ(queue->GetPersistentCount(), persistent + 2) << "the commands report completion at the next point";

  // Only this second step retires the commands, although their objects have been in the world
  // since the first.
  world->SyncRenderState();
  EXPECT_EQ(queue->GetPersistentCount(), persistent);

  // The removal follows the same path.
  KIV::TManager<KIV::CObject3d> both;
  both.Add(flagged);
  // The same manager is passed as first and second object list, because the flagged object was
  // entered in both. The plain object is in neither argument and must stay.
  ASSERT_EQ(world->RemoveResourcesAsync(&both, &both, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  world->SyncRenderState();
  EXPECT_FALSE(world->GetObjects(0).ContainsObject(flagged));
  EXPECT_FALSE(world->GetObjects(1).ContainsObject(flagged));
  EXPECT_TRUE(world->GetObjects(0).ContainsObject(plain));
}

// Palettes belong to skeletons, not to controllers. The live entry counts how many controllers
// share it: 2 after both transfers, 1 after the first removal, and the entry goes when the last
// one leaves.
TEST_F(SkinningTest, TwoControllersOnOneSkeletonShareOnePaletteUntilBothLeave) {
  KIV::CSkeleton* pole = Skeleton(3);
  KIV::CObject3d* left = Skinned("left", pole);
  KIV::CObject3d* right = Skinned("right", pole);
  ASSERT_TRUE(Transfer(left));
  ASSERT_TRUE(Transfer(right));
  // Two controllers were transferred, but they use the same skeleton and so share one pending
  // entry.
  EXPECT_EQ(world->GetPendingSkeletonCount(), 1);
  EXPECT_EQ(world->GetLiveSkeletonCount(), 0) << "the live tables change only at the synchronisation step";

  // Bend the top joint: the palette step hands the same compiled palette to both controllers.
  const float bend[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The matrix is a quarter turn about z, posed on joint 2, which rests at (0, 4, 0). The turn
  // sends (x, y) to (-y, x); taken about the rest point it becomes (4 - y, x + 4). The rest point
  // itself stays where it is: y = 4 gives x' = 0, and x = 0 gives y' = 4.
  pole->SetJointPose(2, bend);
  world->SyncRenderState();
  int sharing = 0;
  const float* palette = world->GetLivePalette(pole, &sharing);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(sharing, 2);
  EXPECT_EQ(world->GetLiveControllerCount(), 2);
  // Compiling once per controller would give 2 here. The single compilation is the point of the
  // sharing.
  EXPECT_EQ(pole->GetCompileCount(), 1) << "one compilation per skeleton per frame";
  for (KIV::CObject3d* object : {left, right}) {
    KIV::SkinController* skin = SkinOf(object);
    ASSERT_EQ(skin->GetPaletteSize(), 3);
    EXPECT_FLOAT_EQ(skin->GetPaletteMatrix(0)[0], 1.0f) << "joints at rest keep the identity";
    // The rotation about the top joint's rest point (0, 4, 0): x' = -y + 4, y' = x + 4.
    EXPECT_FLOAT_EQ(skin->GetPaletteMatrix(2)[1], 1.0f);
    // Elements 12 and 13 hold the translation, the two constant 4s of the formula above.
    EXPECT_FLOAT_EQ(skin->GetPaletteMatrix(2)[12], 4.0f);
    EXPECT_FLOAT_EQ(skin->GetPaletteMatrix(2)[13], 4.0f);
  }

  ASSERT_TRUE(Remove(left));
  // Removal reaches the live tables only at this step, just as a transfer does.
  world->SyncRenderState();
  ASSERT_NE(world->GetLivePalette(pole, &sharing), nullptr) << "the other controller keeps the entry";
  EXPECT_EQ(sharing, 1);
  EXPECT_FALSE(world->IsLiveController(SkinOf(left)));
  // Once out of the world's table nobody hands the controller a palette, so it must go back to
  // compiling one itself or it would be drawn with stale matrices.
  EXPECT_TRUE(SkinOf(left)->CompilesPaletteAtRender()) << "it compiles its own palette again";
  ASSERT_TRUE(Remove(right));
  world->SyncRenderState();
  EXPECT_EQ(world->GetLivePalette(pole), nullptr);
  EXPECT_EQ(world->GetLiveSkeletonCount(), 0);
  EXPECT_EQ(world->GetLiveControllerCount(), 0);
}

// Both calls happen between two steps, so the removal has to undo entries that never became live.
// The controller gets no palette at all, which the update count of 0 shows.
TEST_F(SkinningTest, RemovingBeforeTheNextStepCancelsThePendingEntries) {
  KIV::CSkeleton* pole = Skeleton(3);
  KIV::CObject3d* object = Skinned("flag", pole);
  ASSERT_TRUE(Transfer(object));
  ASSERT_TRUE(Remove(object));
  EXPECT_EQ(world->GetPendingSkeletonCount(), 0);
  world->SyncRenderState();
  EXPECT_FALSE(world->IsLiveController(SkinOf(object)));
  EXPECT_EQ(world->GetLiveSkeletonCount(), 0);
  // No removal may be left over after the step. If one stayed behind, it could strike the
  // controller again when the object is transferred a second time below.
  EXPECT_EQ(world->GetPendingRemovalCount(), 0);
  EXPECT_EQ(SkinOf(object)->GetPaletteUpdates(), 0);
  // Transferred again after that, it is live at the next step (the removal was spent).
  ASSERT_TRUE(Transfer(object));
  world->SyncRenderState();
  EXPECT_TRUE(world->IsLiveController(SkinOf(object)));
}

// Transferring an object the world already holds succeeds but changes nothing. The bindings are
// counted, so counting the object twice would leave its material bound after a single removal.
TEST_F(SkinningTest, ASecondTransferBindsNoParameterAndLeavesTheSkinningAlone) {
  KIV::CSkeleton* pole = Skeleton(2);
  KIV::CObject3d* object = Skinned("flag", pole);
  auto* material = KIV::NewObject<KIV::Material>("FlagMat");
  material->DeclareParam(0x5018EAB8u, 4);  // the reflection amount, bound to every object
  auto* mesh = KIV::NewObject<KIV::CMesh>("FlagMesh");
  mesh->AddMaterial(material);
  object->SetMesh(mesh);
  ASSERT_TRUE(Transfer(object));
  // The binding is looked up once and used to the end of the test: it remains when its material
  // list empties.
  MaterialBinding* amount = world->GetGlobalParameter(Base3dWorld::kGpReflectionAmount);
  ASSERT_NE(amount, nullptr);
  ASSERT_EQ(amount->materials.size(), 1u);
  EXPECT_EQ(amount->counts[0], 1);
  // A transfer that brings skinning raises this flag and the synchronisation clears it. It has to
  // be clear before the second transfer, or that check could not tell whether the transfer raised
  // it.
  EXPECT_TRUE(world->IsSkinningChanged());
  world->SyncRenderState();
  EXPECT_FALSE(world->IsSkinningChanged());

  ASSERT_TRUE(Transfer(object));
  EXPECT_EQ(amount->counts[0], 1) << "the world holds the object already";
  EXPECT_FALSE(world->IsSkinningChanged());
  EXPECT_EQ(world->GetPendingSkeletonCount(), 0);

  ASSERT_TRUE(Remove(object));
  // One removal is enough to empty the list because the count stayed at 1. Had the second transfer
  // added to it, the material would still be bound here.
  EXPECT_TRUE(amount->materials.empty()) << "its materials are unbound with the object";
  // Mesh and material are not in the fixture's lists, so the test gives back its own references.
  mesh->Release();
  material->Release();
}

// Software-skinned controllers take another path: they wait in their own pending list and join the
// skin controller manager at the synchronisation, whose animation step skins them at once. They
// get a palette, one matrix for each of the four joints, but no entry in the world's skeleton
// table.
TEST_F(SkinningTest, SoftwareSkinnedControllersJoinTheManagerAndAreSkinnedByTheAnimationStep) {
  KIV::CSkeleton* rig = Skeleton(4);
  KIV::CObject3d* object = Skinned("rider", rig, true);
  KIV::SkinController* skin = SkinOf(object);
  ASSERT_TRUE(Transfer(object));
  // False here as well, although the world hands this controller no shared palette: the animation
  // step supplies it instead of the render.
  EXPECT_FALSE(skin->CompilesPaletteAtRender());
  EXPECT_EQ(world->GetPendingSoftwareCount(), 1);
  EXPECT_FALSE(world->GetSkinControllers().Contains(skin));
  world->SyncRenderState();
  EXPECT_TRUE(world->GetSkinControllers().Contains(skin));
  EXPECT_EQ(world->GetPendingSoftwareCount(), 0);
  EXPECT_EQ(world->GetSkinControllers().GetSoftwareSkinningCount(), 1) << "the animation step of the same point";
  EXPECT_EQ(skin->GetPaletteSize(), 4);
  EXPECT_EQ(world->GetLiveSkeletonCount(), 0) << "a software-skinned controller takes no world palette";

  ASSERT_TRUE(Remove(object));
  world->SyncRenderState();
  EXPECT_FALSE(world->GetSkinControllers().Contains(skin));
  // The number adds up over time and does not describe the current members. It stays at 1 because
  // the step after the removal found nothing to skin; with the controller still present it would
  // have become 2.
  EXPECT_EQ(world->GetSkinControllers().GetSoftwareSkinningCount(), 1) << "nothing left to skin";
}

// With the switch on, the synchronisation starts the palette work and Render has to wait for it.
// Without that wait a frame could be drawn with the palette of the one before.
TEST_F(SkinningTest, WithTheWorkerSwitchThePaletteTaskRunsOnTheSchedulerAndRenderWaitsForIt) {
  KIV::CSkeleton* pole = Skeleton(3);
  KIV::CObject3d* object = Skinned("flag", pole);
  ASSERT_TRUE(Transfer(object));
  world->SetSkinPaletteUseWorker(true);
  KIV::CRenderDevice device;
  for (int frame = 1; frame <= 10; ++frame) {
    world->SyncRenderState();
    world->Render(&device, nullptr, 1.0f / 60.0f);
    EXPECT_FALSE(world->IsSkinPalettePending());
    // The update count equals the frame number, so each frame compiles exactly once: none is
    // skipped and none is done twice.
    EXPECT_EQ(SkinOf(object)->GetPaletteUpdates(), frame) << "compiled before the frame's render";
  }
  // Rendering off: no palette step.
  world->SetEnabledAll(1);
  // The value 1 leaves the rendering bit off, so this frame adds no palette update and the count
  // stays at the 10 reached in the loop.
  world->SyncRenderState();
  world->Render(&device, nullptr, 1.0f / 60.0f);
  EXPECT_EQ(SkinOf(object)->GetPaletteUpdates(), 10);
}

// Puts one controller in each state before the clear: live, pending and pending for software
// skinning. The clear must reach all three.
TEST_F(SkinningTest, TheClearEmptiesEveryTable) {
  KIV::CSkeleton* pole = Skeleton(3);
  ASSERT_TRUE(Transfer(Skinned("live", pole)));
  world->SyncRenderState();
  ASSERT_TRUE(Transfer(Skinned("pending", Skeleton(2))));
  ASSERT_TRUE(Transfer(Skinned("software", Skeleton(2), true)));
  world->Clear();
  // The live tables change only at a synchronisation, so their counts are checked after one more
  // step.
  world->SyncRenderState();
  EXPECT_EQ(world->GetLiveSkeletonCount(), 0);
  EXPECT_EQ(world->GetPendingSkeletonCount(), 0);
  EXPECT_EQ(world->GetLiveControllerCount(), 0);
  EXPECT_EQ(world->GetPendingSoftwareCount(), 0);
  EXPECT_EQ(world->GetSkinControllers().GetCount(), 0);
  // Two references mean that the world has let go of each skeleton: one belongs to the fixture's
  // list and one to the controller that uses it.
  for (KIV::CSkeleton* skeleton : skeletons) EXPECT_EQ(skeleton->GetRefCount(), 2) << "ours and its controller's";
}

// ---- merges and small operations -----------------------------------------------------------------

TEST(WorldOperationsTest, MergingAddsWhatTheTargetLacksInSourceOrder) {
  // The source is filled as c, a, b, so that keeping the source's order cannot be confused with
  // the order of creation. A null target gives -1, while a null or empty source is a success that
  // changes nothing.
  auto* a = KIV::NewObject<KIV::CObject3d>("a");
  auto* b = KIV::NewObject<KIV::CObject3d>("b");
  auto* c = KIV::NewObject<KIV::CObject3d>("c");
  KIV::TManager<KIV::CObject3d> source, target, empty;
  source.Add(c);
  source.Add(a);
  source.Add(b);
  EXPECT_EQ(MergeResources(nullptr, &source), -1);
  EXPECT_EQ(MergeResources(&target, nullptr), 1);
  EXPECT_EQ(MergeResources(&target, &empty), 1);
  EXPECT_TRUE(target.IsEmpty());
  // Into an empty manager: a copy.
  EXPECT_EQ(MergeResources(&target, &source), 1);
  ASSERT_EQ(target.GetSize(), 3);
  EXPECT_EQ(target.GetAt(0), c);
  EXPECT_EQ(target.GetAt(2), b);
  // Into a filled one: only what is missing, each once.
  KIV::TManager<KIV::CObject3d> partial;
  partial.Add(b);
  EXPECT_EQ(MergeResources(&partial, &source), 1);
  // The target started with b. The merge walks the source c, a, b, adds c and a and passes over b,
  // which gives b, c, a: existing elements keep their places and new ones follow.
  ASSERT_EQ(partial.GetSize(), 3);
  EXPECT_EQ(partial.GetAt(0), b);
  EXPECT_EQ(partial.GetAt(1), c);
  // Four references: the test's own and one each from source, target and partial. A manager that
  // took an element twice would raise the number.
  EXPECT_EQ(a->GetRefCount(), 4);
  // Removal.
  KIV::TManager<KIV::CObject3d> some;
  some.Add(a);
  EXPECT_EQ(RemoveMergedResources(nullptr, &some), -1);
  // Takes a out of b, c, a and leaves two. Repeating the call finds nothing to remove and still
  // reports 1.
  EXPECT_EQ(RemoveMergedResources(&partial, &some), 1);
  EXPECT_EQ(partial.GetSize(), 2);
  EXPECT_FALSE(partial.ContainsObject(a));
  EXPECT_EQ(RemoveMergedResources(&partial, &some), 1) << "absent elements are skipped";
  target.RemoveAll();
  partial.RemoveAll();
  some.RemoveAll();
  source.RemoveAll();
  a->Release();
  b->Release();
  c->Release();
}

// The value is multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, and 0.999 gives
// 254.7 and so 254. Values outside 0 to 1 are clamped, so -0.2 becomes 0 and 3.0 becomes 255
// instead of wrapping around.
TEST(WorldOperationsTest, ByteColoursTruncateAndClamp) {
  struct Case {
    float value;
    KIV::uint8 byte;
  };
  for (const Case& c : {Case{0.0f, 0}, Case{1.0f, 255}, Case{0.5f, 127}, Case{0.999f, 254}, Case{-0.2f, 0},
                        Case{3.0f, 255}}) {
    const ByteColor color = ByteColor::FromFloatColor(c.value, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(color.r, c.byte) << c.value;
  }
  const ByteColor color = ByteColor::FromFloatColor(1.0f, 0.5f, 0.0f, 1.0f);
  // From the top byte down: alpha 0xFF, blue 0x00, green 0x7F (127) and red 0xFF.
  EXPECT_EQ(color.Packed(), 0xFF007FFFu) << "red in the low byte";
}

// The comparison has no tolerance, so even 1e-7 counts as a change. The result has two parts: the
// low byte is 1 for equal and 0 for different, and the bits above it tell the direction at the
// first difference. A caller that tests the whole value for nonzero would take "a below b" for
// equal.
TEST(WorldOperationsTest, MatrixComparisonIsExactAndTellsTheFirstDifference) {
  float a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float b[16];
  std::copy(a, a + 16, b);
  EXPECT_EQ(MatrixEquals16(a, b), 1u);
  EXPECT_TRUE(MatrixEquals(a, b));
  // Only element 13 differs, 0 against 1e-7, so a is the smaller one there.
  b[13] = 1e-7f;
  EXPECT_EQ(MatrixEquals16(a, b) & 0xFFu, 0u);
  EXPECT_EQ(MatrixEquals16(a, b) >> 8, 1u) << "a below b";
  EXPECT_FALSE(MatrixEquals(a, b));
  const float p[3] = {1, 2, 3};
  const float q[3] = {1, 2, 3.5f};
  EXPECT_EQ(Vector3NotEqual(p, p), 0);
  // The sense is the reverse of the matrix functions: 1 means that the vectors differ.
  EXPECT_EQ(Vector3NotEqual(p, q), 1);
}

// ---- light probes --------------------------------------------------------------------------------

class LightProbeFileTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // Runs before each test, so registering the type again must also report success.
    ASSERT_TRUE(LightProbeSet::RegisterType());
  }
  // The string is built from the byte range, not from a terminated text, so zero bytes in the
  // archive are written too.
  static std::string Put(const char* name, const std::vector<KIV::uint8>& bytes) {
    Write(name, std::string(bytes.begin(), bytes.end()));
    return name;
  }
  // Builds an archive in memory. With probes it holds one set of three points, at z = 0, 20 and
  // 40, whose first coefficients are 0.1, 0.2 and 0.3, so a test can tell from the coefficient
  // which probe was taken. Without probes it is a well-formed archive that contains no set.
  static std::vector<KIV::uint8> Archive(bool withProbes) {
    KIV::ArchiveContent content;
    if (withProbes) {
      KIV::CGrowableArray<KIV::GVector3> points;
      KIV::CGrowableArray<KIV::SHLightProbe> probes;
      KIV::CGrowableArray<LightProbeSet::AmbientRecord> records;
      // The three arrays run in parallel: entry i of each describes the same point, so they must
      // grow together.
      for (int i = 0; i < 3; ++i) {
        points.PushBack(KIV::GVector3{0.0f, 1.0f, 20.0f * static_cast<float>(i)});
        KIV::SHLightProbe probe;
        probe.coefficients[0][0] = 0.1f * static_cast<float>(i + 1);
        probes.PushBack(probe);
        LightProbeSet::AmbientRecord record{};
        records.PushBack(record);
      }
      KIV::ArchiveTypedRecord typed;
      typed.name = "AlongTrack";
      typed.typeId = LightProbeSet::kTypeId;
      typed.version = LightProbeSet::kVersion;
      WriteLightProbeStream(points, probes, records, typed.bytes);
      content.typed.push_back(std::move(typed));
    }
    std::vector<KIV::uint8> out;
    KIV::WriteArchive(content, out);
    return out;
  }
};

TEST_F(LightProbeFileTest, TheFilesSetReplacesTheWorldsAndABadFileLeavesNone) {
  Base3dWorld world("Probes");
  const std::string good = Put("along.tsh", Archive(true));
  ASSERT_TRUE(world.LoadSHAlongTrack(good.c_str()));
  ASSERT_NE(world.GetLightProbes(), nullptr);
  EXPECT_EQ(world.GetLightProbes()->GetPointCount(), 3);
  EXPECT_EQ(world.GetSHAlongTrackPath(), good);

  struct Case {
    const char* what;
    std::string path;
  };
  std::vector<KIV::uint8> cut = Archive(true);
  // Half of a good file, so the data begins correctly and then ends too early.
  cut.resize(cut.size() / 2);
  for (const Case& c : {Case{"missing", "none.tsh"}, Case{"no set", Put("empty.tsh", Archive(false))},
                        Case{"cut short", Put("cut.tsh", cut)}, Case{"not an archive", Put("text.tsh", {'h', 'i'})}}) {
    // The good set is loaded again before each bad file. The null afterwards therefore proves that
    // the failed load dropped the earlier set, and not merely that none was there.
    ASSERT_TRUE(world.LoadLightProbes(good.c_str()));
    EXPECT_FALSE(world.LoadLightProbes(c.path.c_str())) << c.what;
    EXPECT_EQ(world.GetLightProbes(), nullptr) << c.what;
  }
}


// Goes through the sources of the ambient light in turn: the constant colour, the probes forced by
// the record, and the probes of the track at the camera's place. The device keeps its state
// between the calls, so the order of the steps matters.
TEST_F(LightProbeFileTest, TheLightingHandOverGivesTheDeviceTheRecordAndTheAmbientCube) {
  // Declared before the world that is attached to it, so the engine and its render device outlive
  // the world.
  KIV::CEngine engine;
  Base3dWorld world("Lit");
  world.Attach(&engine, nullptr);
  KIV::CRenderDevice& device = *engine.GetRenderDevice();
  KIV::CDirectionalLight* sun = world.GetMainLight();
  Lighting record;
  record.AmbientLighting.ConstantAmbient.Color = KIV::GVector4{1.0f, 0.5f, 0.0f, 1.0f};
  record.SpecularIntensity.Intensity = 0.4f;
  record.EnvironmentReflections.EnvModifier = KIV::GVector4{0.1f, 0.2f, 0.3f, 0.4f};
  record.DiffuseTextureModifier = KIV::GVector4{0.9f, 0.1f, 0.0f, 0.0f};
  // The last argument chooses the component order of the environment modifier; false hands it over
  // as it stands in the record.
  world.ApplyLighting(sun, &record, false);
  EXPECT_EQ(device.GetLightsNum(), 1);
  EXPECT_EQ(device.GetLight(0), sun);
  // The constant colour (1, 0.5, 0, 1) packed with red in the low byte; 0.5 is cut to 127 = 0x7F.
  EXPECT_EQ(device.GetGlobalAmbient(), 0xFF007FFFu);
  EXPECT_FLOAT_EQ(device.GetSpecularIntensity(), 0.4f);
  float env[4];
  device.GetEnvModifier(env);
  EXPECT_FLOAT_EQ(env[0], 0.1f);
  world.ApplyLighting(nullptr, &record, true);
  device.GetEnvModifier(env);
  EXPECT_FLOAT_EQ(env[0], 0.3f) << "swapped: the first component takes the third";
  float diffuse[4];
  device.GetDiffuseTextureModifier(diffuse);
  // The diffuse modifier is not swapped with the other one: its third component is 0, which would
  // stand here if it were.
  EXPECT_FLOAT_EQ(diffuse[0], 0.9f);

  // Forced probes: the sides, top and bottom from their multipliers and biases.
  record.AmbientLighting.ForceAmbientProbes = true;
  // A face is the constant colour times its multiplier plus its bias. For the red channel the top
  // gives 1.0 * 0.5 + 0.25 = 0.75 and the bottom 1.0 * 0.1 = 0.1. The sides are not set here, so
  // their defaults leave the 1.0 unchanged.
  record.AmbientLighting.ForcedAmbientProbes.Ambient6XMultPosY = KIV::GVector3{0.5f, 0.5f, 0.5f};
  record.AmbientLighting.ForcedAmbientProbes.Ambient6XBiasPosY = KIV::GVector3{0.25f, 0.0f, 0.0f};
  record.AmbientLighting.ForcedAmbientProbes.Ambient6XMultNegY = KIV::GVector3{0.1f, 0.1f, 0.1f};
  record.AmbientLighting.ForcedAmbientProbes.SHLightsIntensityScaleRGB = KIV::GVector3{2.0f, 2.0f, 2.0f};
  KIV::SHLightProbe sunProbe;
  sunProbe.coefficients[0][0] = 0.7f;
  // In the forced case the device's one probe light comes from here, recognisable by its 0.7.
  world.SetSunProbe(sunProbe);
  Lighting forced = record;  // another record: the forced values are taken
  world.ApplyLighting(nullptr, &forced, false);
  ASSERT_EQ(device.GetSHLighting().GetLights().size(), 1u) << "the sun's probe";
  EXPECT_FLOAT_EQ(device.GetSHLighting().GetLights()[0].coefficients[0][0], 0.7f);
  EXPECT_FLOAT_EQ(device.GetSHLighting().GetLightsIntensityScale()[0], 2.0f);
  float cube[6][4];
  device.GetAmbientLightProbeColors(cube);
  EXPECT_FLOAT_EQ(cube[2][0], 0.75f) << "top";
  EXPECT_FLOAT_EQ(cube[3][0], 0.1f) << "bottom";
  EXPECT_FLOAT_EQ(cube[0][0], 1.0f) << "side";
  EXPECT_FLOAT_EQ(cube[5][0], 1.0f) << "side";

  // From the track's probes at the camera: the probe next to it.
  ASSERT_TRUE(world.LoadLightProbes(Put("along.tsh", Archive(true)).c_str()));
  KIV::CCamera* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  // The translation is in elements 12 to 14, so the camera stands at (0, 1, 40), exactly on the
  // third point of the file. Its coefficient is 0.1 * 3 = 0.3.
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 40, 1};
  camera->SetLocalMatrix(at);
  // The world matrix has to be brought up to date after the local one is set, so that the lighting
  // finds the camera at its new place.
  camera->UpdateWorldMatrix();
  world.SetCurrentCamera(camera, 0);
  camera->Release();
  // A fresh record, without the forced probes set above, so the track's probes are used.
  Lighting probed;
  world.ApplyLighting(nullptr, &probed, false);
  // Still one light: the probe from the track replaces the sun's probe of the previous call
  // instead of being added to it.
  ASSERT_EQ(device.GetSHLighting().GetLights().size(), 1u);
  EXPECT_FLOAT_EQ(device.GetSHLighting().GetLights()[0].coefficients[0][0], 0.3f) << "the probe at z = 40";
  device.GetSHLighting().Clear();
}

}  // namespace world_skinning_tests
