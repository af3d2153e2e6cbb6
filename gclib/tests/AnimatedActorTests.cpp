// Animated actor objects on the sample rider: creation from the project, states, placement, model
// binding and palettes, the motion-event handler's lifetime, the per-instance callbacks, and the
// ragdoll controller on a recording world and on the physics world.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/Node.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/EventManager.h"
#include "gclib/rideranimation/AKITActorObject.h"
#include "gclib/rideranimation/AKITProject.h"
#include "gclib/rideranimation/ActorInstanceCallbacks.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "gclib/rideranimation/RagdollController.h"
#include "gclib/tests/support/RiderKitFiles.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/core/Hash.h"
#include "kiv/core/RowProduct.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/Skeleton.h"
#include "kiv/tests/TempFolderTest.h"
#include "xmllib/tests/XmlTestSupport.h"
#include "physics/bullet/BulletRagdoll.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/terrain/AdjMap.h"
#include "physics/tests/TerrainTestSupport.h"
#include "physics/world/World.h"

using GCLib::AKITActorObject;
using GCLib::RagdollController;

namespace {

TEST(AnimatedActorJointKeys, NodeNamesBecomeKeysOfLettersDigitsAndSafeMarks) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 Foo.Bar", "__Foo.Bar"},        // a leading digit and the blank
      {"Base HumanHead", "Base_HumanHead"},
      {"_a-b.c9", "_a-b.c9"},            // kept as it is
      {"-x", "_x"},                      // "-" may follow, not start
      {"a$b(c)", "a_b_c_"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AKITActorObject::MakeJointKey(c.first), c.second) << c.first;
}

// A physics world that records what the ragdoll controller asks of its ragdoll: bodies by name,
// their matrices and velocities, and how often they entered and left the world.
class RecordingRagdollWorld : public Physics::World {
 public:
  explicit RecordingRagdollWorld(std::vector<std::string> bodies) : World(nullptr, nullptr, 0), m_names(std::move(bodies)) {
    matrices.assign(m_names.size(), KIV::GMatrix::IDENTITY);
    velocities.assign(m_names.size(), KIV::GVector3{0, 0, 0});
  }
  int CreateRagdoll() override { return ++created, 0; }
  int FindRagdollBody(int, const char* name) const override {
    for (size_t i = 0; i < m_names.size(); ++i) {
      if (m_names[i] == name) return static_cast<int>(i);
    }
    return -1;
  }
  void GetRagdollBodyMatrix(int, int body, KIV::GMatrix& out) const override { out = matrices[static_cast<size_t>(body)]; }
  void SetRagdollBodyMatrix(int, int body, const KIV::GMatrix& m) override { matrices[static_cast<size_t>(body)] = m; }
  void SetRagdollVelocity(int, int body, const KIV::GVector3& v) override { velocities[static_cast<size_t>(body)] = v; }
  void AddRagdollBodies(int) override { ++bodiesAdded; }
  void AddRagdollJoints(int) override { ++jointsAdded; }
  void RemoveRagdollBodies(int) override { ++bodiesRemoved; }
  void RemoveRagdollJoints(int) override { ++jointsRemoved; }

  std::vector<KIV::GMatrix> matrices;
  std::vector<KIV::GVector3> velocities;
  int created = 0, bodiesAdded = 0, jointsAdded = 0, bodiesRemoved = 0, jointsRemoved = 0;

 private:
  std::vector<std::string> m_names;
};

KIV::GMatrix Translation(float x, float y, float z) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// A small actor of its own: a root with one child per name.
struct CodeActor {
  explicit CodeActor(const std::vector<const char*>& names) {
    actor = new AnimKit::Actor("CodeActor");
    for (size_t i = 0; i < names.size(); ++i) {
      auto* node = new AnimKit::Node(names[i], actor);
      node->SetParentIndex(i == 0 ? -1 : 0);
      actor->AddNode(node);
    }
    actor->PostCreateInit(true, false, false);
    AnimKit::GetActorManager()->RegisterActor(actor, 0);
    instance = AnimKit::GetActorManager()->CreateInstance(actor, 0, false);
  }
  ~CodeActor() {
    delete instance;
    AnimKit::GetActorManager()->UnregisterActor(actor);
    delete actor;
  }
  AnimKit::Actor* actor;
  AnimKit::ActorInstance* instance;
};

TEST(RagdollControllerWeight, StartsOnceAndStartAndStopAtZeroBlendAreImmediate) {
  ASSERT_TRUE(GCLib::InitAnimationKit(1024 * 1024));
  CodeActor code({"Base HumanPelvis", "Base HumanHead", "Hand"});
  ASSERT_NE(code.instance, nullptr);
  RecordingRagdollWorld world({"Base HumanPelvis", "Base HumanHead"});
  RagdollController controller(&world, code.instance);
  EXPECT_EQ(world.created, 1);
  EXPECT_EQ(controller.GetPelvisNode(), 0);
  EXPECT_EQ(controller.GetPelvisBody(), 0);
  EXPECT_EQ(controller.GetNodeBody(2), -1) << "no body of that name";

  const MCore::Matrix placement = [] {
    MCore::Matrix m;
    m.SetTranslation({10.0f, 0.0f, -4.0f});
    return m;
  }();
  controller.SetStart({0.0f, 0.0f, 7.0f}, &placement);
  controller.Start(0.0f);
  EXPECT_FLOAT_EQ(controller.GetWeight(), 1.0f);
  EXPECT_TRUE(controller.IsActive());
  EXPECT_EQ(world.bodiesAdded, 1);
  EXPECT_EQ(world.jointsAdded, 1);
  EXPECT_FLOAT_EQ(world.velocities[1].z, 7.0f);
  // The head body goes where the head is, placed by the rider's placement.
  const MCore::Vector3 head = code.instance->GetGlobalMatrix(1).GetTranslation();
  EXPECT_NEAR(world.matrices[1].m[3][0], head.x + 10.0f, 1e-5f);
  EXPECT_NEAR(world.matrices[1].m[3][2], head.z - 4.0f, 1e-5f);

  // A second start while the weight is up gives no second impulse.
  controller.SetStart({0.0f, 0.0f, 99.0f}, &placement);
  controller.Start(0.0f);
  EXPECT_EQ(world.bodiesAdded, 1);
  EXPECT_FLOAT_EQ(world.velocities[1].z, 7.0f);

  code.instance->SetLocalPosition(MCore::Vector3(3.0f, 2.0f, 1.0f));
  controller.Stop(0.0f);
  EXPECT_FLOAT_EQ(controller.GetWeight(), 0.0f);
  EXPECT_FALSE(controller.IsActive());
  EXPECT_EQ(world.bodiesRemoved, 1);
  EXPECT_EQ(world.jointsRemoved, 1);
  EXPECT_FLOAT_EQ(code.instance->GetLocalPosition().x, 0.0f);
  EXPECT_TRUE(code.instance->GetWorldMatrix().IsNear(MCore::Matrix(), 1e-6f));

  // Blended: the weight climbs over the blend time.
  controller.Start(0.5f);
  EXPECT_FLOAT_EQ(controller.GetWeight(), 0.0f);
  controller.UpdateBlend(0.25f);
  EXPECT_NEAR(controller.GetWeight(), 0.5f, 1e-5f);
}

// Riders are instances of one actor that own their local transforms and global matrices but share
// the actor's local matrices, which hold the pose of the rider updated last: a stop builds the
// stopped rider's nodes from his own pose.
TEST(RagdollControllerPose, StopPlacesTheRidersOwnPoseNotTheOneLastLeftInTheSharedLocalMatrices) {
  ASSERT_TRUE(GCLib::InitAnimationKit(1024 * 1024));
  CodeActor code({"Base HumanPelvis", "Base HumanHead"});
  constexpr uint32_t kRiderCloneFlags = 25;  // shares the actor's local matrices
  AnimKit::ActorInstance* fallen = AnimKit::GetActorManager()->CreateInstance(code.actor, kRiderCloneFlags, false);
  AnimKit::ActorInstance* other = AnimKit::GetActorManager()->CreateInstance(code.actor, kRiderCloneFlags, false);
  ASSERT_NE(fallen, nullptr);
  ASSERT_NE(other, nullptr);
  AnimKit::Transform head = fallen->GetLocalTransform(1);
  head.position = MCore::Vector3(0.0f, 1.5f, 0.0f);
  fallen->SetLocalTransform(1, head);
  head.position = MCore::Vector3(4.0f, -2.0f, 9.0f);
  other->SetLocalTransform(1, head);
  fallen->UpdateLocalAndGlobalMatrices();
  other->UpdateLocalAndGlobalMatrices();  // the shared local matrices now hold the other rider's pose

  RecordingRagdollWorld world({"Base HumanPelvis", "Base HumanHead"});
  {
    RagdollController controller(&world, fallen);
    controller.Start(0.0f);
    controller.Stop(0.0f);
  }
  EXPECT_TRUE(fallen->GetWorldMatrix().IsNear(MCore::Matrix(), 1e-6f));
  const MCore::Vector3 p = fallen->GetGlobalMatrix(1).GetTranslation();
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.5f, 1e-5f) << "the head where the fallen rider's own pose puts it";
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  delete other;
  delete fallen;
}

TEST(RagdollControllerPose, BodiesDriveTheirNodesThePelvisCarriesTheInstanceAndOthersFollowTheirParent) {
  ASSERT_TRUE(GCLib::InitAnimationKit(1024 * 1024));
  {
    // Only the exact name is the pelvis.
    CodeActor lower({"base humanpelvis", "Spine"});
    RecordingRagdollWorld world({"base humanpelvis"});
    RagdollController controller(&world, lower.instance);
    EXPECT_EQ(controller.GetPelvisNode(), -1);
    EXPECT_EQ(controller.GetNodeBody(0), 0) << "still a body";
  }
  CodeActor code({"Base HumanPelvis", "Base HumanHead", "Hand"});
  AnimKit::Transform handLocal;
  handLocal.position = {0.0f, 0.5f, 0.0f};
  code.instance->SetLocalTransform(2, handLocal);
  RecordingRagdollWorld world({"Base HumanPelvis", "Base HumanHead"});
  world.matrices[0] = Translation(5.0f, 1.0f, 2.0f);
  world.matrices[1] = Translation(5.0f, 1.8f, 2.0f);
  RagdollController controller(&world, code.instance);
  AnimKit::NodeMatrixBuffer buffer(3);
  controller.Update(buffer, 0.016f);
  EXPECT_NEAR(buffer.GetMatrix(1).GetTranslation().y, 1.8f, 1e-6f) << "the head takes its body";
  EXPECT_NEAR(buffer.GetMatrix(2).GetTranslation().x, 5.0f, 1e-6f) << "the hand follows the pelvis";
  EXPECT_NEAR(buffer.GetMatrix(2).GetTranslation().y, 1.5f, 1e-6f);
  EXPECT_NEAR(code.instance->GetLocalPosition().x, 5.0f, 1e-6f) << "the pelvis carries the instance";
  EXPECT_NEAR(code.instance->GetLocalPosition().z, 2.0f, 1e-6f);
}

#if defined(ZEPH_AKITMAKE) && defined(ZEPH_DATA_DIR)

// The sample rider's project loaded in a temporary game folder. The kit files are written once for
// the suite and copied into each test's folder.
class RiderActor : public xmltest::XmlFolderTest {
 protected:
  static void SetUpTestSuite() {
    std::string name = "/tmp/zeph_rider_XXXXXX";
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    s_staged = name;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(s_staged);
    const bool staged = gclibtest::StageRiderKitFiles();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(staged);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(s_staged, ec);
  }
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    ASSERT_TRUE(GCLib::InitAnimationKit(4 * 1024 * 1024));
    std::filesystem::create_directories("Data/Animation");
    std::filesystem::copy(s_staged + "/Data/Animation/Rider", "Data/Animation/Rider", std::filesystem::copy_options::recursive);
    m_project = std::make_unique<GCLib::AKITProject>();
    ASSERT_TRUE(m_project->ReadProjectFile("Data\\Animation\\Rider\\Rider.akp", nullptr));
    ASSERT_TRUE(m_project->Load(nullptr));
    ASSERT_EQ(m_project->GetActors().size(), 1u);
  }
  void TearDown() override {
    m_objects.clear();
    m_project.reset();
    xmltest::XmlFolderTest::TearDown();
  }

  static inline std::string s_staged;

  AKITActorObject* Make(const char* entry, bool ragdoll) {
    m_objects.push_back(std::make_unique<AKITActorObject>());
    AKITActorObject* object = m_objects.back().get();
    EXPECT_TRUE(object->CreateFromProject(*m_project, entry, ragdoll));
    return object;
  }
  static std::string RootState(const AKITActorObject& object) {
    auto* machine = static_cast<AnimKit::BlendSetupStateMachine*>(
        object.GetBlendSetupInstance()->GetBlendSetup()->GetRootStateMachine());
    const AnimKit::BlendSetupNode* state = machine->GetCurrentState(object.GetBlendSetupInstance());
    return state != nullptr ? state->GetName() : "";
  }
  int Node(const AKITActorObject& object, const char* name) {
    int index = -1;
    EXPECT_TRUE(object.FindNodeByName(name, &index)) << name;
    return index;
  }

  std::unique_ptr<GCLib::AKITProject> m_project;
  std::vector<std::unique_ptr<AKITActorObject>> m_objects;
};

TEST_F(RiderActor, AProjectWithoutActorSetOrBlendSetupMakesNothing) {
  GCLib::AKITProject empty;
  AKITActorObject object;
  const uint32_t instances = AnimKit::GetActorManager()->GetNumActorInstances();
  EXPECT_FALSE(object.CreateFromProject(empty, "Start", true));
  EXPECT_EQ(object.GetActorInstance(), nullptr);
  EXPECT_EQ(object.GetEventHandler(), nullptr);
  EXPECT_EQ(AnimKit::GetActorManager()->GetNumActorInstances(), instances);
}

TEST_F(RiderActor, StatesSwitchByNameInAnyCaseAndTheResetGoesBackToTheEntryStates) {
  AKITActorObject* rider = Make("Start", false);
  ASSERT_NE(rider->GetActorInstance(), nullptr);
  EXPECT_TRUE(rider->GetActorInstance()->GetIsEnabled());
  EXPECT_EQ(rider->GetActorInstance()->GetBlendSetupInstance(), rider->GetBlendSetupInstance());
  EXPECT_EQ(RootState(*rider), "Start");
  EXPECT_TRUE(rider->ActivateStateByName("rIDE"));
  EXPECT_EQ(RootState(*rider), "Ride");
  EXPECT_FALSE(rider->ActivateStateByName("Wheelie"));
  EXPECT_FALSE(rider->ActivateStateByName(nullptr));
  EXPECT_EQ(RootState(*rider), "Ride");
  rider->ResetToStand();
  EXPECT_EQ(RootState(*rider), "Start") << "the stand state, then the machine's entry state";
}

TEST_F(RiderActor, ResetWithoutAStandStateStillReturnsToTheEntryState) {
  // The rider's setup without "Stand": two states, the entry "Idle".
  Write("NoStand.xbs.txt",
        "blendsetup\nsetup \"NoStand\" \"-\"\nparameter Speed 0 0 100 0\n"
        "node Root BlendSetupStateMachine -\nnode Idle BlendTreeMotionNode Root entry set \"-motionID Stand\"\n"
        "node Go BlendTreeMotionNode Root set \"-motionID RideCenter\"\n");
  ASSERT_TRUE(gclibtest::MakeKitFile("NoStand.xbs.txt", "Data/Animation/Rider/NoStand.xbs")) << ReadHost("akitmake.txt");
  Write("Data/Animation/Rider/NoStand.akp",
        "[General]\nstartScript = \"ImportActor -filename \\\"$(MEDIAROOT)Rider.xac\\\"\\nLoadMotionSet -filename "
        "\\\"$(MEDIAROOT)Rider.mos\\\"\\nLoadBlendSetup -filename \\\"$(MEDIAROOT)NoStand.xbs\\\"\"\n");
  m_objects.clear();
  m_project = std::make_unique<GCLib::AKITProject>();
  ASSERT_TRUE(m_project->ReadProjectFile("Data\\Animation\\Rider\\NoStand.akp", nullptr));
  ASSERT_TRUE(m_project->Load(nullptr));
  ASSERT_EQ(m_project->GetBlendSetups().size(), 1u);
  AKITActorObject* actor = Make("Go", false);
  EXPECT_EQ(RootState(*actor), "Go");
  actor->ResetToStand();
  EXPECT_EQ(RootState(*actor), "Idle");
}

TEST_F(RiderActor, PlacementDropsTheScaleAndKeepsItsInverse) {
  AKITActorObject* rider = Make("Start", false);
  MCore::Matrix m = MCore::Matrix::FromQuatTrans(MCore::Quaternion::FromAxisAngle({0.0f, 1.0f, 0.0f}, 0.5f),
                                                 {4.0f, 1.0f, -2.0f});
  MCore::Matrix scaled = m;
  for (int r = 0; r < 3; ++r) scaled.SetRow(r, scaled.GetRow(r) * 3.0f);
  rider->Place(scaled);
  const AnimKit::ActorInstance* instance = rider->GetActorInstance();
  EXPECT_NEAR(instance->GetLocalPosition().x, 4.0f, 1e-6f);
  EXPECT_NEAR(instance->GetLocalPosition().z, -2.0f, 1e-6f);
  const MCore::Matrix rotated = MCore::Matrix::FromQuatTrans(instance->GetLocalRotation(), instance->GetLocalPosition());
  EXPECT_TRUE(rotated.IsNear(m, 1e-5f));
  EXPECT_TRUE((m * rider->GetInversePlacement()).IsNear(MCore::Matrix(), 1e-5f));
}

TEST_F(RiderActor, NodesAreFoundByPlainNameOrByTheIdOfTheUnderscoredName) {
  AKITActorObject* rider = Make(nullptr, false);
  int index = -1;
  EXPECT_TRUE(rider->FindNodeById(KIV::Hash64("Base_HumanHead"), &index));
  EXPECT_EQ(index, Node(*rider, "Base HumanHead"));
  EXPECT_FALSE(rider->FindNodeById(KIV::Hash64("Base HumanHead"), &index));
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(rider->FindNodeByName("base humanhead", &index)) << "plain names compare exactly";
  AKITActorObject unmade;
  EXPECT_FALSE(unmade.FindNodeByName("Base HumanHead", &index));
}

TEST_F(RiderActor, ABoundModelGetsThePaletteOfItsJointsTheLaterOfTwoNamesAndABoxInTheView) {
  AKITActorObject* rider = Make("Start", false);
  MCore::Matrix placement;
  placement.SetTranslation({1.0f, 0.0f, 0.0f});
  rider->Place(placement);
  // The engine model's skeleton: head, pelvis twice (the later binds) and a joint of no node.
  KIV::CSkeleton skeleton;
  const float rest[12] = {};
  skeleton.SetJoints(rest, nullptr, 4);
  const char* joints[] = {"Base_HumanHead", "Base_HumanPelvis", "Base_HumanPelvis", "Exhaust"};
  for (int j = 0; j < 4; ++j) skeleton.SetJointNameId(j, KIV::Hash64(joints[j]));
  const float bind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0, 1};
  skeleton.SetBindMatrix(0, bind);
  std::vector<float> palette(4 * 16, 0.0f);
  EXPECT_EQ(rider->GetRootNodeIndex(), -1);
  const int row = rider->BindModel(skeleton, palette.data(), {"base humanhead"});
  EXPECT_EQ(row, 0);
  EXPECT_EQ(rider->GetRootNodeIndex(), Node(*rider, "Base HumanPelvis"));
  const int head = Node(*rider, "Base HumanHead");
  const int pelvis = Node(*rider, "Base HumanPelvis");
  const std::vector<float*>& destinations = rider->GetRowDestinations(row);
  EXPECT_EQ(destinations[static_cast<size_t>(head)], palette.data());
  EXPECT_EQ(destinations[static_cast<size_t>(pelvis)], palette.data() + 2 * 16) << "the later joint of the name";
  EXPECT_EQ(destinations[static_cast<size_t>(Node(*rider, "Base HumanLHand"))], nullptr);
  ASSERT_EQ(rider->GetRowBoxNodes(row).size(), 1u);
  EXPECT_EQ(rider->GetRowBoxNodes(row)[0], head);

  GraphicModule::AnimKitModule module;
  LuaForKiv::details::ActorCallBack callback;
  rider->GetActorInstance()->SetCustomCallBack(&callback);
  module.Step(1.0f / 30.0f);
  KIV::CAABoundingBox box;
  rider->UpdateRow(row, &box, MCore::Matrix());
  const MCore::Matrix headGlobal = rider->GetNodeMatrix(head, false);
  MCore::Matrix bindMatrix;
  std::memcpy(bindMatrix.m, bind, sizeof bind);
  MCore::Matrix written;
  std::memcpy(written.m, palette.data(), sizeof written.m);
  EXPECT_TRUE(written.IsNear(bindMatrix * headGlobal, 1e-5f)) << "bind x global";
  {
    // The very bits of bind x the node's matrix made affine, product by product.
    MCore::Matrix affine = rider->GetActorInstance()->GetGlobalMatrix(static_cast<uint32_t>(head));
    affine.m[0][3] = affine.m[1][3] = affine.m[2][3] = 0.0f;
    affine.m[3][3] = 1.0f;
    float expected[16];
    KIV::RowProduct4x4(bind, &affine.m[0][0], expected);
    EXPECT_EQ(std::memcmp(palette.data(), expected, sizeof expected), 0);
  }
  EXPECT_FALSE(written.IsNear(headGlobal, 1e-3f));
  EXPECT_NEAR(palette[2 * 16 + 13], rider->GetNodeMatrix(pelvis, false).m[3][1], 1e-5f);
  const MCore::Matrix headPlaced = rider->GetNodeMatrix(head, true);
  EXPECT_NEAR(headPlaced.m[3][0], headGlobal.m[3][0] - 1.0f, 1e-5f) << "with the inverse placement";
  MCore::Matrix root;
  ASSERT_TRUE(rider->GetRootNodeMatrix(false, &root));
  EXPECT_TRUE(root.IsNear(rider->GetNodeMatrix(pelvis, false), 0.0f));
  // The head node's box (when the actor has one) lies around the head; the box is empty otherwise.
  const MCore::OBB& obb = rider->GetActorInstance()->GetActor()->GetNode(static_cast<uint32_t>(head))->GetOBB();
  // The box of the node's eight corners through the node-to-view rows, each divided by its w unless
  // that is 1, widened corner after corner (lane by lane: p < lo ? p : lo), in scalars.
  const auto cornerBox = [&](const MCore::Matrix& view, float lo[3], float hi[3]) {
    MCore::Matrix affine = rider->GetActorInstance()->GetGlobalMatrix(static_cast<uint32_t>(head));
    affine.m[0][3] = affine.m[1][3] = affine.m[2][3] = 0.0f;
    affine.m[3][3] = 1.0f;
    float toView[16];
    KIV::RowProduct4x4(&affine.m[0][0], &view.m[0][0], toView);
    for (int k = 0; k < 3; ++k) lo[k] = FLT_MAX, hi[k] = -FLT_MAX;
    const float extents[3] = {obb.extents.x, obb.extents.y, obb.extents.z};
    for (int corner = 0; corner < 8; ++corner) {
      float p[3] = {obb.center.x, obb.center.y, obb.center.z};
      for (int axis = 0; axis < 3; ++axis) {
        const float sign = (corner >> axis & 1) != 0 ? 1.0f : -1.0f;
        const MCore::Vector3 row = obb.transform.GetRow(axis);
        const float along[3] = {row.x * extents[axis] * sign, row.y * extents[axis] * sign, row.z * extents[axis] * sign};
        for (int k = 0; k < 3; ++k) p[k] = p[k] + along[k];
      }
      float v[4];
      for (int j = 0; j < 4; ++j) v[j] = p[0] * toView[j] + p[1] * toView[4 + j] + p[2] * toView[8 + j] + toView[12 + j];
      if (v[3] != 1.0f) {
        const float inverse = v[3] != 0.0f ? 1.0f / v[3] : 1.0f;
        for (float& x : v) x = x * inverse;
      }
      for (int k = 0; k < 3; ++k) {
        lo[k] = v[k] < lo[k] ? v[k] : lo[k];
        hi[k] = v[k] > hi[k] ? v[k] : hi[k];
      }
    }
  };
  if (obb.IsValid()) {
    EXPECT_FALSE(box.IsEmpty());
    float lo[3], hi[3];
    cornerBox(MCore::Matrix(), lo, hi);
    EXPECT_EQ(std::memcmp(box.GetMin(), lo, sizeof lo), 0);
    EXPECT_EQ(std::memcmp(box.GetMax(), hi, sizeof hi), 0);
    EXPECT_LE(box.GetMin()[1], headGlobal.m[3][1] + obb.center.y + 1e-4f);
    // A view that is not rigid divides each corner by its w: a w of 2 halves the whole box.
    MCore::Matrix halving;
    halving.m[3][3] = 2.0f;
    KIV::CAABoundingBox halved;
    rider->UpdateRow(row, &halved, halving);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(halved.GetMin()[k], 0.5f * box.GetMin()[k]);
      EXPECT_EQ(halved.GetMax()[k], 0.5f * box.GetMax()[k]);
    }
    cornerBox(halving, lo, hi);
    EXPECT_EQ(std::memcmp(halved.GetMin(), lo, sizeof lo), 0);
    EXPECT_EQ(std::memcmp(halved.GetMax(), hi, sizeof hi), 0);
  } else {
    EXPECT_TRUE(box.IsEmpty());
  }
  // Only the pelvis entry asked for: it gets the very bits of the whole update, the head's entry
  // keeps what it held, the box is the same; no entry asked for writes none.
  const std::vector<float> full = palette;
  std::vector<float> marked(palette.size(), 7.0f);
  palette = marked;
  const float* pelvisEntry = palette.data() + 2 * 16;
  KIV::CAABoundingBox partBox;
  rider->UpdateRowEntries(row, &partBox, MCore::Matrix(), &pelvisEntry, 1);
  EXPECT_EQ(std::memcmp(palette.data() + 2 * 16, full.data() + 2 * 16, 16 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(palette.data(), marked.data(), 16 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(partBox.GetMin(), box.GetMin(), 3 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(partBox.GetMax(), box.GetMax(), 3 * sizeof(float)), 0);
  palette = marked;
  rider->UpdateRowEntries(row, nullptr, MCore::Matrix(), &pelvisEntry, 0);
  EXPECT_EQ(palette, marked);
  // Entries asked for in turn, some again right after: each time the matrices of those entries get
  // the whole update's bits and no other is written (matrix 1 is the earlier pelvis joint, 3 has no
  // node: neither is ever written).
  const float* headEntry = palette.data();
  const float* shadowedEntry = palette.data() + 16;
  struct Ask {
    std::vector<const float*> entries;
    std::vector<int> written;
  };
  const Ask asks[] = {{{pelvisEntry}, {2}},
                      {{headEntry}, {0}},
                      {{headEntry}, {0}},
                      {{pelvisEntry, headEntry}, {0, 2}},
                      {{pelvisEntry, headEntry}, {0, 2}},
                      {{headEntry, pelvisEntry}, {0, 2}},
                      {{}, {}},
                      {{shadowedEntry}, {}},
                      {{shadowedEntry, pelvisEntry}, {2}},
                      {{pelvisEntry}, {2}}};
  for (size_t a = 0; a < std::size(asks); ++a) {
    palette = marked;
    rider->UpdateRowEntries(row, nullptr, MCore::Matrix(), asks[a].entries.data(), static_cast<int>(asks[a].entries.size()));
    for (int m = 0; m < 4; ++m) {
      const bool written = std::find(asks[a].written.begin(), asks[a].written.end(), m) != asks[a].written.end();
      const std::vector<float>& expected = written ? full : marked;
      EXPECT_EQ(std::memcmp(palette.data() + m * 16, expected.data() + m * 16, 16 * sizeof(float)), 0)
          << "ask " << a << ", matrix " << m;
    }
  }
  rider->GetActorInstance()->SetCustomCallBack(nullptr);
}

TEST_F(RiderActor, EachLiveInstanceHasOneEventHandlerWhichLeavesWithIt) {
  AnimKit::EventManager* events = AnimKit::GetEventManager();
  const uint32_t before = events->GetNumEventHandlers();
  AKITActorObject* first = Make("Start", false);
  AKITActorObject* second = Make("Start", false);
  EXPECT_EQ(events->GetNumEventHandlers(), before + 2) << "two live riders fire a path twice";
  first->DestroyInstance();
  EXPECT_EQ(first->GetActorInstance(), nullptr);
  EXPECT_EQ(first->GetBlendSetupInstance(), nullptr);
  EXPECT_EQ(events->GetNumEventHandlers(), before + 1);
  // Many races later the count has not grown.
  for (int race = 0; race < 20; ++race) {
    AKITActorObject object;
    ASSERT_TRUE(object.CreateFromProject(*m_project, "Start", false));
  }
  EXPECT_EQ(events->GetNumEventHandlers(), before + 1);
  second->DestroyInstance();
  EXPECT_EQ(events->GetNumEventHandlers(), before);
}

TEST_F(RiderActor, ARagdollReplacesTheOldControllerAndNoneIsAddedWhenNotAllowed) {
  RecordingRagdollWorld world({"Base HumanPelvis"});
  AKITActorObject* allowed = Make("Start", true);
  allowed->SetRagdoll(&world);
  ASSERT_NE(allowed->GetRagdollController(), nullptr);
  EXPECT_EQ(allowed->GetActorInstance()->GetNumWorldSpaceControllers(), 1u);
  allowed->SetRagdoll(&world);
  EXPECT_EQ(allowed->GetActorInstance()->GetNumWorldSpaceControllers(), 1u) << "the old one went";
  EXPECT_EQ(allowed->GetActorInstance()->GetWorldSpaceController(0), allowed->GetRagdollController());
  allowed->SetRagdoll(nullptr);
  EXPECT_EQ(allowed->GetRagdollController(), nullptr);
  EXPECT_EQ(allowed->GetActorInstance()->GetNumWorldSpaceControllers(), 0u);

  AKITActorObject* refused = Make("Start", false);
  refused->SetRagdoll(&world);
  EXPECT_EQ(refused->GetRagdollController(), nullptr);
  EXPECT_EQ(refused->GetActorInstance()->GetNumWorldSpaceControllers(), 0u);
}

TEST_F(RiderActor, TheModuleStepsTheRiderAndItsPoseMovesAsItRidesOff) {
  AKITActorObject* rider = Make("Start", false);
  GraphicModule::AnimKitModule module;
  LuaForKiv::details::ActorCallBack callback;
  AnimKit::ActorInstance* instance = rider->GetActorInstance();
  instance->SetCustomCallBack(&callback);
  const int hand = Node(*rider, "Base HumanLHand");
  module.Step(1.0f / 60.0f);
  const MCore::Matrix standing = rider->GetNodeMatrix(hand, false);
  static_cast<MCore::AttributeFloat*>(rider->GetBlendSetupInstance()->FindParameterValue("Speed"))->SetValue(8.0f);
  static_cast<MCore::AttributeFloat*>(rider->GetBlendSetupInstance()->FindParameterValue("Lean"))->SetValue(-1.0f);
  for (int frame = 0; frame < 120; ++frame) {
    module.Step(1.0f / 60.0f);
    EXPECT_EQ(instance->GetFlags() & AnimKit::ActorInstance::FLAG_VISIBLE, 0) << "never rendered by the kit";
  }
  EXPECT_EQ(RootState(*rider), "Ride");
  EXPECT_FALSE(rider->GetNodeMatrix(hand, false).IsNear(standing, 1e-3f)) << "the pose moved";

  // Without an owner the rider's own callback advances nothing.
  GCLib::RiderAnimCallBack riderCallback;
  EXPECT_EQ(riderCallback.GetKind(), GCLib::ActorInstanceAnimCallbackBase::kRiderCallBack);
  EXPECT_EQ(callback.GetKind(), GCLib::ActorInstanceAnimCallbackBase::kScriptActorCallBack);
  instance->SetCustomCallBack(&riderCallback);
  static_cast<MCore::AttributeFloat*>(rider->GetBlendSetupInstance()->FindParameterValue("Lean"))->SetValue(1.0f);
  const MCore::Matrix held = rider->GetNodeMatrix(hand, false);
  for (int frame = 0; frame < 10; ++frame) module.Step(1.0f / 60.0f);
  EXPECT_TRUE(rider->GetNodeMatrix(hand, false).IsNear(held, 0.0f));
  instance->SetCustomCallBack(nullptr);
}

TEST_F(RiderActor, TheTransformOnlyUpdatePosesFromTheLocalTransformsAndKeepsTheBoundsOnTheirTimer) {
  AKITActorObject* rider = Make("Start", false);
  AnimKit::ActorInstance* instance = rider->GetActorInstance();
  const int spine = Node(*rider, "Base HumanSpine");
  const int head = Node(*rider, "Base HumanHead");
  instance->SetupAutoBoundsUpdate(0.1f, AnimKit::ActorInstance::BOUNDS_NODES, 1);
  // An instance starts its timer at a random point of two seconds (instances spread their
  // recomputes): a whole interval takes it past the interval from anywhere, and back to zero.
  GCLib::UpdateActorTransformsOnly(instance, 0.1f);
  ASSERT_FLOAT_EQ(instance->GetBoundsUpdateTimer(), 0.0f);
  // The spine's place in the pelvis's frame, whose x axis runs up the body.
  AnimKit::Transform lifted = instance->GetLocalTransform(static_cast<uint32_t>(spine));
  lifted.position.x += 1.0f;
  instance->SetLocalTransform(static_cast<uint32_t>(spine), lifted);
  const MCore::Vector3 headBefore = instance->GetGlobalMatrix(static_cast<uint32_t>(head)).GetTranslation();
  GCLib::UpdateActorTransformsOnly(instance, 0.05f);
  EXPECT_NEAR((instance->GetGlobalMatrix(static_cast<uint32_t>(head)).GetTranslation() - headBefore).Length(), 1.0f, 1e-4f);
  EXPECT_NEAR(instance->GetBoundsUpdateTimer(), 0.05f, 1e-6f);
  GCLib::UpdateActorTransformsOnly(instance, 0.06f);
  EXPECT_FLOAT_EQ(instance->GetBoundsUpdateTimer(), 0.0f) << "the bounds were recomputed";
  EXPECT_TRUE(instance->GetBounds().IsValid());
  EXPECT_GE(instance->GetBounds().max.y, instance->GetGlobalMatrix(static_cast<uint32_t>(head)).m[3][1] - 1e-4f);
}

// The rider handed to the physics world's sample ragdoll: the bodies fall, the nodes follow them,
// the pelvis carries the instance, and the stop takes the bodies out and the instance home.
TEST_F(RiderActor, OnThePhysicsWorldTheRagdollTakesThePoseAndTheNodesFollowTheFallingBodies) {
  ASSERT_TRUE(MakeImage("Data/Physics/RagdollConfig.xml", ReadHost(std::string(ZEPH_DATA_DIR) + "/Data/Physics/RagdollConfig.xml")));
  Physics::BulletWorld* world = Physics::BulletWorld::Builder::Create(nullptr, 1000, 1000);
  ASSERT_NE(world, nullptr);
  {
    AKITActorObject* rider = Make("Start", true);
    AnimKit::ActorInstance* instance = rider->GetActorInstance();
    LuaForKiv::details::ActorCallBack callback;
    instance->SetCustomCallBack(&callback);
    GraphicModule::AnimKitModule module;
    module.Step(1.0f / 60.0f);
    rider->SetRagdoll(world);
    RagdollController* ragdoll = rider->GetRagdollController();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_GE(ragdoll->GetRagdoll(), 0);
    ASSERT_GE(ragdoll->GetPelvisBody(), 0) << "the sample ragdoll's bodies carry the skeleton's names";
    const int head = Node(*rider, "Base HumanHead");
    EXPECT_GE(ragdoll->GetNodeBody(static_cast<uint32_t>(head)), 0);
    MCore::Matrix placement;
    placement.SetTranslation({0.0f, 20.0f, 0.0f});
    ragdoll->SetStart({0.0f, 0.0f, 0.0f}, &placement);
    const float headStart = rider->GetNodeMatrix(head, false).m[3][1] + 20.0f;
    ragdoll->Start(0.0f);
    KIV::GMatrix body;
    world->GetRagdollBodyMatrix(ragdoll->GetRagdoll(), ragdoll->GetNodeBody(static_cast<uint32_t>(head)), body);
    EXPECT_NEAR(body.m[3][1], headStart, 1e-3f) << "the head body starts at the placed head";
    for (int frame = 0; frame < 30; ++frame) {
      world->Step(1.0f / 60.0f, false);
      module.Step(1.0f / 60.0f);
    }
    world->GetRagdollBodyMatrix(ragdoll->GetRagdoll(), ragdoll->GetNodeBody(static_cast<uint32_t>(head)), body);
    EXPECT_LT(body.m[3][1], headStart - 0.5f) << "half a second of falling";
    EXPECT_NEAR(rider->GetNodeMatrix(head, false).m[3][1], body.m[3][1], 1e-3f) << "the head follows its body";
    MCore::Vector3 pelvis;
    ASSERT_TRUE(ragdoll->GetPelvisTranslation(pelvis));
    EXPECT_NEAR(instance->GetLocalPosition().y, pelvis.y, 1e-3f) << "the pelvis carries the instance";
    // While the ragdoll lies, a palette entry is its node's world moved by minus the pelvis translation.
    KIV::CSkeleton skeleton;
    const float rest[12] = {};
    skeleton.SetJoints(rest, nullptr, 1);
    skeleton.SetJointNameId(0, KIV::Hash64("Base_HumanHead"));
    float entry[16] = {};
    const int row = rider->BindModel(skeleton, entry, {});
    rider->UpdateRow(row, nullptr, MCore::Matrix());
    const MCore::Matrix headGlobal = rider->GetNodeMatrix(head, false);
    EXPECT_FLOAT_EQ(entry[12], headGlobal.m[3][0] - pelvis.x);
    EXPECT_FLOAT_EQ(entry[13], headGlobal.m[3][1] - pelvis.y);
    EXPECT_FLOAT_EQ(entry[14], headGlobal.m[3][2] - pelvis.z);
    const int bodiesInWorld = world->GetRagdollDynamicsWorld()->getNumCollisionObjects();
    ragdoll->Stop(0.0f);
    EXPECT_EQ(world->GetRagdollDynamicsWorld()->getNumCollisionObjects(), bodiesInWorld - 11) << "the eleven bodies left the world";
    EXPECT_TRUE(instance->GetWorldMatrix().IsNear(MCore::Matrix(), 1e-6f));
    instance->SetCustomCallBack(nullptr);
    m_objects.clear();
  }
  MemDelete(world);
}

// The sample rider standing on the ground at the pose's origin, handed to the sample ragdoll: each
// capsule starts along its bone, from its node to the next node of the limb, none in the ground nor
// above it; left alone, he falls and lies on the ground, his pelvis on it and not on his own legs.
TEST_F(RiderActor, ARiderHandedOverStandingStartsOnHisBonesAndComesToRestLying) {
  ASSERT_TRUE(MakeImage("Data/Physics/RagdollConfig.xml", ReadHost(std::string(ZEPH_DATA_DIR) + "/Data/Physics/RagdollConfig.xml")));
  Physics::BulletWorld* world = Physics::BulletWorld::Builder::Create(nullptr, 1000, 1000);
  ASSERT_NE(world, nullptr);
  // Flat ground at height 0, 16 m square.
  terraintest::ResetCatalogue();
  CZL_AdjMap map;
  ASSERT_TRUE(terraintest::LoadMesh(map, terraintest::GridMesh(8, 8, 2.0f, [](float, float) { return 0.0f; })));
  world->SetTerrain(&map);
  {
    AKITActorObject* rider = Make("Start", true);
    AnimKit::ActorInstance* instance = rider->GetActorInstance();
    LuaForKiv::details::ActorCallBack callback;
    instance->SetCustomCallBack(&callback);
    GraphicModule::AnimKitModule module;
    module.Step(1.0f / 60.0f);
    rider->SetRagdoll(world);
    RagdollController* ragdoll = rider->GetRagdollController();
    ASSERT_NE(ragdoll, nullptr);
    const int r = ragdoll->GetRagdoll();
    ASSERT_GE(r, 0);
    Physics::BulletRagdoll* bodies = world->GetRagdoll(r);
    MCore::Matrix placement;  // the pose's origin on the ground, in the middle of it
    placement.SetTranslation({8.0f, 0.0f, 8.0f});
    ragdoll->SetStart({0.0f, 0.0f, 0.0f}, &placement);
    ragdoll->Start(0.0f);
    ASSERT_TRUE(ragdoll->IsActive());
    // Each body's bone: from its node to the next node along the limb (the head: up from the neck).
    const std::pair<const char*, const char*> bones[] = {
        {"Base HumanPelvis", "Base HumanSpine"},      {"Base HumanSpine", "Base HumanHead"},
        {"Base HumanHead", nullptr},                  {"Base HumanLUpperArm", "Base HumanLForearm"},
        {"Base HumanLForearm", "Base HumanLHand"},    {"Base HumanRUpperArm", "Base HumanRForearm"},
        {"Base HumanRForearm", "Base HumanRHand"},    {"Base HumanLThigh", "Base HumanLCalf"},
        {"Base HumanLCalf", "Base HumanLFoot"},       {"Base HumanRThigh", "Base HumanRCalf"},
        {"Base HumanRCalf", "Base HumanRFoot"},
    };
    auto at = [&](const char* name) { return (rider->GetNodeMatrix(Node(*rider, name), false) * placement).GetTranslation(); };
    float lowest = FLT_MAX;
    for (const auto& [name, next] : bones) {
      SCOPED_TRACE(name);
      const int body = ragdoll->GetNodeBody(static_cast<uint32_t>(Node(*rider, name)));
      ASSERT_GE(body, 0);
      const btRigidBody& rigid = *bodies->GetBody(body);
      const auto* capsule = static_cast<const btCapsuleShape*>(rigid.getCollisionShape());
      const btVector3 centre = rigid.getWorldTransform().getOrigin();
      const btVector3 axis = rigid.getWorldTransform().getBasis().getColumn(capsule->getUpAxis());
      const float half = static_cast<float>(capsule->getHalfHeight() + capsule->getRadius());
      const MCore::Vector3 near(centre.x() - axis.x() * half, centre.y() - axis.y() * half, centre.z() - axis.z() * half);
      const MCore::Vector3 far(centre.x() + axis.x() * half, centre.y() + axis.y() * half, centre.z() + axis.z() * half);
      const MCore::Vector3 from = at(name);
      EXPECT_LT((near - from).Length(), 0.03f) << "the capsule starts at its node";
      if (next != nullptr) {
        const MCore::Vector3 to = at(next);
        EXPECT_LT((far - to).Length(), 0.05f) << "and ends at the next node (" << (to - from).Length() << " m along)";
      } else {
        EXPECT_GT(far.y - near.y, 0.9f * 2.0f * half) << "the head stands up from the neck";
      }
      const float ball = static_cast<float>(capsule->getHalfHeight() * std::fabs(axis.y()));  // the end balls' centres
      lowest = std::min(lowest, static_cast<float>(centre.y()) - ball - static_cast<float>(capsule->getRadius()));
    }
    EXPECT_GT(lowest, -0.01f) << "no body starts in the ground";
    EXPECT_LT(lowest, 0.05f) << "the feet start on it";
    EXPECT_NEAR(bodies->GetStartLift(), 0.0f, 1e-4f) << "nothing to lift";

    // Left alone for three seconds, he lies on the ground.
    for (int frame = 0; frame < 180; ++frame) {
      world->Step(1.0f / 60.0f, false);
      module.Step(1.0f / 60.0f);
    }
    float highest = -FLT_MAX;
    for (int body = 0; body < bodies->GetBodyCount(); ++body) {
      highest = std::max(highest, static_cast<float>(bodies->GetBody(body)->getWorldTransform().getOrigin().y()));
    }
    const btRigidBody& pelvis = *bodies->GetBody(ragdoll->GetPelvisBody());
    const float radius = static_cast<float>(static_cast<const btCapsuleShape*>(pelvis.getCollisionShape())->getRadius());
    EXPECT_LT(pelvis.getWorldTransform().getOrigin().y(), radius + 0.08f) << "the pelvis rests near the ground";
    EXPECT_LT(highest, 0.35f) << "every body lies low";
    EXPECT_LT(pelvis.getLinearVelocity().length(), 0.2f) << "at rest";
    // The knees have bent backwards and the elbows forwards, never the other way: the next bone's x
    // axis against the forward (y) axis of the one before it.
    auto bend = [&](const char* upper, const char* lower) {
      const btRigidBody& a = *bodies->GetBody(ragdoll->GetNodeBody(static_cast<uint32_t>(Node(*rider, upper))));
      const btRigidBody& b = *bodies->GetBody(ragdoll->GetNodeBody(static_cast<uint32_t>(Node(*rider, lower))));
      return static_cast<float>(b.getWorldTransform().getBasis().getColumn(0).dot(a.getWorldTransform().getBasis().getColumn(1)));
    };
    for (const char* side : {"L", "R"}) {
      SCOPED_TRACE(side);
      const std::string human = std::string("Base Human") + side;
      EXPECT_LT(bend((human + "Thigh").c_str(), (human + "Calf").c_str()), 0.05f) << "the knee bends backwards";
      EXPECT_GT(bend((human + "UpperArm").c_str(), (human + "Forearm").c_str()), -0.05f) << "the elbow bends forwards";
    }
    ragdoll->Stop(0.0f);
    instance->SetCustomCallBack(nullptr);
    m_objects.clear();
  }
  MemDelete(world);
}

// The sample rider handed over at a tabletop's far edge, where its top (2.5 m up) gives onto the
// 8 m ramp down (17 degrees): at a standstill on his feet 1.2 m short of the edge (a fallen rider's
// body has slid to a stop by his hand-over), facing along the track, across it or back, and thrown
// off the top in the air as a rider off a jump is. Half a second on a limb is down on the ground,
// never in it; a second and a half on he lies folded on the ground, his pelvis low (a capsule of
// radius 0.1 m), nothing propping him up; three seconds on he is still. (With the bodies' default
// angular damping, which takes nearly all of their spin each second, a rider facing across knelt
// propped up on his legs, his pelvis 0.31 m up, for two seconds before he toppled over.)
TEST_F(RiderActor, ARiderHandedOverAtATabletopsEdgeFoldsOntoTheGroundAndLiesStill) {
  ASSERT_TRUE(MakeImage("Data/Physics/RagdollConfig.xml", ReadHost(std::string(ZEPH_DATA_DIR) + "/Data/Physics/RagdollConfig.xml")));
  terraintest::ResetCatalogue();
  CZL_AdjMap map;
  const float edge = 10.0f, top = 2.5f, ramp = 8.0f;
  ASSERT_TRUE(terraintest::LoadMesh(map, terraintest::GridMesh(24, 8, 1.0f, [&](float x, float) {
    return x <= edge ? top : (x >= edge + ramp ? 0.0f : top - (x - edge) * top / ramp);
  })));
  struct Case {
    const char* what;
    float x, up, yaw;   // the pose's origin along the track and over the top; its turn (degrees)
    float along, down;  // its start velocity (m/s)
  } cases[] = {
      {"at a standstill, facing along the track", edge - 1.2f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"at a standstill, facing across it", edge - 1.2f, 0.0f, 90.0f, 0.0f, 0.0f},
      {"at a standstill, facing back", edge - 1.2f, 0.0f, 180.0f, 0.0f, 0.0f},
      {"at a standstill, facing across the other way", edge - 1.2f, 0.0f, 270.0f, 0.0f, 0.0f},
      {"thrown off the top", edge - 4.0f, 1.5f, 0.0f, 11.0f, 3.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Physics::BulletWorld* world = Physics::BulletWorld::Builder::Create(nullptr, 1000, 1000);
    ASSERT_NE(world, nullptr);
    world->SetTerrain(&map);
    {
      AKITActorObject* rider = Make("Start", true);
      AnimKit::ActorInstance* instance = rider->GetActorInstance();
      LuaForKiv::details::ActorCallBack callback;
      instance->SetCustomCallBack(&callback);
      GraphicModule::AnimKitModule module;
      module.Step(1.0f / 60.0f);
      rider->SetRagdoll(world);
      RagdollController* ragdoll = rider->GetRagdollController();
      ASSERT_NE(ragdoll, nullptr);
      MCore::Matrix placement;
      const float yaw = c.yaw * 0.0174533f;
      placement.m[0][0] = std::cos(yaw);
      placement.m[0][2] = -std::sin(yaw);
      placement.m[2][0] = std::sin(yaw);
      placement.m[2][2] = std::cos(yaw);
      placement.SetTranslation({c.x, top + c.up, 4.0f});
      ragdoll->SetStart({c.along, -c.down, 0.0f}, &placement);
      ragdoll->Start(0.0f);
      ASSERT_TRUE(ragdoll->IsActive());
      auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
          world->Step(1.0f / 60.0f, false);
          module.Step(1.0f / 60.0f);
        }
      };
      float lowest = -1.0f, pelvis = -1.0f;
      MCore::Vector3 velocity, at;
      frames(30);
      ASSERT_TRUE(ragdoll->GetLowestClearance(lowest));
      EXPECT_LT(lowest, 0.2f) << "a limb is down half a second after the hand-over";
      EXPECT_GT(lowest, -0.05f);
      frames(60);
      ASSERT_TRUE(ragdoll->GetPelvisClearance(pelvis));
      ASSERT_TRUE(ragdoll->GetPelvisVelocity(velocity));
      ASSERT_TRUE(ragdoll->GetPelvisTranslation(at));
      EXPECT_GT(pelvis, 0.05f);
      EXPECT_LT(pelvis, 0.25f) << "folded onto the ground 1.5 s on, at (" << at.x << ", " << at.y << ", " << at.z << ")";
      EXPECT_LT(velocity.Length(), 0.3f);
      frames(90);
      ASSERT_TRUE(ragdoll->GetPelvisClearance(pelvis));
      ASSERT_TRUE(ragdoll->GetLowestClearance(lowest));
      ASSERT_TRUE(ragdoll->GetPelvisVelocity(velocity));
      EXPECT_GT(pelvis, 0.05f);
      EXPECT_LT(pelvis, 0.25f);
      EXPECT_LT(velocity.Length(), 0.1f) << "still 3 s on";
      EXPECT_LT(lowest, 0.1f) << "the lowest body lies on the ground";
      EXPECT_GT(lowest, -0.05f);
      ragdoll->Stop(0.0f);
      instance->SetCustomCallBack(nullptr);
      m_objects.clear();
    }
    MemDelete(world);
  }
}

#endif

}  // namespace
