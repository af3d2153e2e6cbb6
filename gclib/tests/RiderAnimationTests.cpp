// The rider animation: its shared tuning file, the mapping of a rider's input to blend-setup
// parameters, and the behaviour on the sample rider.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <filesystem>
#include <memory>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Node.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendTreeMotionNode.h"
#include "animation/mcore/Core.h"
#include "animation/motion/MotionInstance.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/Resource.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/AnimKitResource.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "gclib/rideranimation/RagdollController.h"
#include "gclib/rideranimation/RiderAnimationParams.h"
#include "gclib/rideranimation/RiderAnimationsBehaviour.h"
#include "gclib/tests/support/RiderKitFiles.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Controller.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Skeleton.h"
#include "kiv/tests/LogCapture.h"
#include "physics/pilot/Rider.h"
#include "physics/terrain/Terrain.h"
#include "physics/world/World.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "xmllib/tests/XmlTestSupport.h"

using GCLib::RiderAnimationsBehaviour;
using GCLib::RiderBehaviourInput;
using GCLib::rideranim::AnimationParams;

namespace {

class RiderAnimationParamsFile : public xmltest::XmlFolderTest {};

TEST_F(RiderAnimationParamsFile, WithoutTheFileEveryDefaultHolds) {
  AnimationParams params;
  params.LoadFrom("Data\\AnimationParams.xml");
  EXPECT_TRUE(params.m_bLoaded);
  EXPECT_EQ(params.Player.Lean_Anim_Damper, 5);
  EXPECT_EQ(params.Player.Bike_Lean_Anim_Damper, 1);
  EXPECT_EQ(params.AKIT_MaxLodIndexWithSkinning, 3);
  EXPECT_EQ(params.AKIT_MaxLodIndexWithIK, 1);
  EXPECT_FLOAT_EQ(params.TuckInPressSpeed, 10000.0f);
  EXPECT_FLOAT_EQ(params.RiderBikeDecoupleAngleLimit, 1.0f) << "the cosine of the default 0";
  EXPECT_EQ(AnimationParams::LookupAnimType(params.AKIT_Fallypes, KIV::Hash64("ZL_FORCE_HI_SIDE"), -7), -7);
}

TEST_F(RiderAnimationParamsFile, TheFileSetsRecordsAnglesAndFallKindsWhoseFirstEntryWins) {
  ASSERT_TRUE(MakeImage("Data/AnimationParams.xml",
                        "<AnimationParams Skid_Limit_Angle=\"90\" RiderBikeDecoupleAngleLimit=\"90\" TuckInPressTime=\"0.2\">"
                        "<Player Lean_Anim_Damper=\"7\" ChangeGear_Damper=\"3\"/>"
                        "<AKIT_Fallypes name=\"ZL_FORCE_LO_SIDE\" value=\"3\"/>"
                        "<AKIT_Fallypes name=\"ZL_FORCE_LO_SIDE\" value=\"9\"/>"
                        "<AKIT_Fallypes name=\"ZL_FORCE_WHEELIE\" value=\"4\"/>"
                        "</AnimationParams>"));
  AnimationParams params;
  params.LoadFrom("Data\\AnimationParams.xml");
  EXPECT_NEAR(params.Skid_Limit_Angle, 1.5707964f, 1e-5f) << "degrees in the file";
  EXPECT_NEAR(params.RiderBikeDecoupleAngleLimit, 0.0f, 1e-6f) << "the cosine of a right angle";
  EXPECT_FLOAT_EQ(params.TuckInPressTime, 0.2f);
  EXPECT_EQ(params.Player.Lean_Anim_Damper, 7);
  EXPECT_FLOAT_EQ(params.Player.ChangeGear_Damper, 3.0f);
  EXPECT_EQ(params.Player.Bike_Lean_Anim_Damper, 1) << "a key missing from the file keeps its default";
  EXPECT_EQ(params.AI.Lean_Anim_Damper, 5);
  EXPECT_EQ(AnimationParams::LookupAnimType(params.AKIT_Fallypes, KIV::Hash64("ZL_FORCE_LO_SIDE"), 0), 3);
  EXPECT_EQ(AnimationParams::LookupAnimType(params.AKIT_Fallypes, KIV::Hash64("ZL_FORCE_WHEELIE"), 0), 4);
  EXPECT_EQ(AnimationParams::LookupAnimType(params.AKIT_Fallypes, KIV::Hash64("ZL_FORCE_STOPPIE"), 0), 0);
  // A second load does nothing.
  params.Player.Lean_Anim_Damper = 2;
  params.Load();
  EXPECT_EQ(params.Player.Lean_Anim_Damper, 2);
}

#if defined(ZEPH_DATA_DIR)
TEST_F(RiderAnimationParamsFile, TheSampleFileGivesEachFallKindItsAnimation) {
  ASSERT_TRUE(MakeImage("Data/AnimationParams.xml", ReadHost(std::string(ZEPH_DATA_DIR) + "/Data/AnimationParams.xml")));
  AnimationParams params;
  params.LoadFrom("Data\\AnimationParams.xml");
  const char* kinds[] = {"ZL_FORCE_HI_SIDE", "ZL_FORCE_COLLISION", "ZL_FORCE_LO_SIDE", "ZL_FORCE_WHEELIE", "ZL_FORCE_STOPPIE"};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(AnimationParams::LookupAnimType(params.AKIT_Fallypes, KIV::Hash64(kinds[k]), 0), k + 1) << kinds[k];
  EXPECT_EQ(params.Player.Lean_Anim_Damper, 5);
  EXPECT_GT(params.Skid_Limit_Angle, 0.5f);
}
#endif

// The shared tuning set for one test and put back afterwards.
class SharedParams {
 public:
  SharedParams() : m_saved(Copy(AnimationParams::Get())) { AnimationParams::Get().m_bLoaded = true; }
  ~SharedParams() { Restore(AnimationParams::Get(), m_saved); }
  AnimationParams& operator*() { return AnimationParams::Get(); }
  AnimationParams* operator->() { return &AnimationParams::Get(); }
  // The tuning's fall kinds become this one alone (the test clears them when it is done).
  void OnlyFallKind(const char* name, int value) {
    AnimationParams::Get().AKIT_Fallypes.Clear();
    GCLib::rideranim::AKITAnimType entry;
    entry.name = CObjectId(name);
    entry.value = value;
    AnimationParams::Get().AKIT_Fallypes.PushBack(entry);
  }

 private:
  struct Values {
    bool loaded;
    float skid, pressTime, releaseTime, pressSpeed, releaseSpeed;
    GCLib::rideranim::AnimRiderParams ai, player;
    int lodIK, lodSkin;
  };
  static Values Copy(const AnimationParams& p) {
    return {p.m_bLoaded, p.Skid_Limit_Angle, p.TuckInPressTime, p.TuckInReleaseTime, p.TuckInPressSpeed,
            p.TuckInReleaseSpeed, p.AI, p.Player, p.AKIT_MaxLodIndexWithIK, p.AKIT_MaxLodIndexWithSkinning};
  }
  static void Restore(AnimationParams& p, const Values& v) {
    p.m_bLoaded = v.loaded;
    p.Skid_Limit_Angle = v.skid;
    p.TuckInPressTime = v.pressTime;
    p.TuckInReleaseTime = v.releaseTime;
    p.TuckInPressSpeed = v.pressSpeed;
    p.TuckInReleaseSpeed = v.releaseSpeed;
    p.AI = v.ai;
    p.Player = v.player;
    p.AKIT_MaxLodIndexWithIK = v.lodIK;
    p.AKIT_MaxLodIndexWithSkinning = v.lodSkin;
  }
  Values m_saved;
};

void Moving(RiderBehaviourInput& input, float step) {
  input.m_fTimeStep = step;
  input.m_fBikeSpeed = 10.0f;
  input.m_Velocity[2] = 10.0f;
}

TEST(RiderInputMapping, APlayersLeanIsAveragedOverItsWindowAndOtherRidersTakeItRaw) {
  SharedParams params;
  params->Player.Lean_Anim_Damper = 5;
  params->Player.Bike_Lean_Anim_Damper = 0;  // no averaging
  RiderAnimationsBehaviour player;
  player.SetPlayer(true);
  RiderAnimationsBehaviour other;
  RiderBehaviourInput input(1);
  Moving(input, 0.1f);
  const float leans[] = {1, 1, 1, 1, 0};
  for (float lean : leans) {
    input.m_fSteerInput = lean;
    input.m_fLean = lean;
    player.MapInputs(input);
    other.MapInputs(input);
  }
  EXPECT_FLOAT_EQ(player.GetInputRecord().Lean, 0.8f);
  EXPECT_FLOAT_EQ(other.GetInputRecord().Lean, 0.0f);
  // The bike lean maps -1..1 onto AngleMin..AngleMax (0..1 by default).
  EXPECT_FLOAT_EQ(player.GetInputRecord().BikeLean, 0.5f);
  EXPECT_NEAR(player.GetInputRecord().Speed, 10.0f * 3.6f * 0.015f, 1e-5f);
  EXPECT_FLOAT_EQ(player.GetInputRecord().BikeSpeed, 36.0f);
}

TEST(RiderInputMapping, APlayersSlideBeyondTheSkidLimitSkidsFullyToItsSide) {
  SharedParams params;
  params->Skid_Limit_Angle = 0.5f;
  RiderAnimationsBehaviour player;
  player.SetPlayer(true);
  RiderBehaviourInput input(1);
  Moving(input, 0.1f);
  const struct {
    float slide, bikeSpeed, left, right;
  } cases[] = {{-0.7f, 10.0f, 1.0f, 0.0f}, {0.25f, 10.0f, 0.0f, 0.5f}, {-0.7f, 0.5f, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    input.m_fSlideAngle = c.slide;
    input.m_fBikeSpeed = c.bikeSpeed;
    player.MapInputs(input);
    EXPECT_FLOAT_EQ(player.GetInputRecord().SkidLeft, c.left) << c.slide << " at " << c.bikeSpeed;
    EXPECT_FLOAT_EQ(player.GetInputRecord().SkidRight, c.right) << c.slide << " at " << c.bikeSpeed;
  }
  RiderAnimationsBehaviour other;
  input.m_fBikeSpeed = 10.0f;
  other.MapInputs(input);
  EXPECT_FLOAT_EQ(other.GetInputRecord().SkidLeft, 0.0f) << "only the player skids";
}

TEST(RiderInputMapping, TheTuckWaitsItsPressTimeThenRisesAtItsSpeed) {
  SharedParams params;
  params->TuckInPressTime = 0.2f;
  params->TuckInPressSpeed = 2.0f;
  RiderAnimationsBehaviour rider;
  RiderBehaviourInput input(1);
  Moving(input, 0.1f);
  input.m_fTuck = 1.0f;
  const float expected[] = {0.0f, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
  for (float e : expected) {
    rider.MapInputs(input);
    EXPECT_NEAR(rider.GetInputRecord().TuckedIn, e, 1e-5f);
  }
}

TEST(RiderInputMapping, AFallenRiderTakesTheFallAnimationOfItsKind) {
  SharedParams params;
  params.OnlyFallKind("ZL_FORCE_LO_SIDE", 3);
  RiderAnimationsBehaviour rider;
  RiderBehaviourInput input(1);
  Moving(input, 0.1f);
  input.m_bFallen = true;
  input.m_uiFallKind = KIV::Hash64("ZL_FORCE_LO_SIDE");
  input.m_fFallTime = 0.4f;
  rider.MapInputs(input);
  EXPECT_EQ(rider.GetInputRecord().TypeAnimFall, 3);
  EXPECT_FLOAT_EQ(rider.GetInputRecord().EstimateFallImpactTime, 0.4f);
  params->AKIT_Fallypes.Clear();
}

#if defined(ZEPH_AKITMAKE) && defined(ZEPH_DATA_DIR)

// A physics world whose one ragdoll has every body of the sample skeleton, counting its entries into
// the world.
class CountingRagdollWorld : public Physics::World {
 public:
  CountingRagdollWorld() : World(nullptr, nullptr, 0) {}
  int CreateRagdoll() override { return 0; }
  int FindRagdollBody(int, const char* name) const override { return std::strcmp(name, "Base HumanPelvis") == 0 ? 0 : -1; }
  void GetRagdollBodyMatrix(int, int, KIV::GMatrix& out) const override { out = pelvis; }
  void GetRagdollVelocity(int, int, KIV::GVector3& out) const override { out = velocity; }
  void AddRagdollBodies(int) override { ++added; }
  void RemoveRagdollBodies(int) override { ++removed; }
  KIV::GMatrix pelvis = KIV::GMatrix::IDENTITY;
  KIV::GVector3 velocity;
  int added = 0, removed = 0;
};

// The sample rider's project as the animation resource of a resource manager, and a rider model
// whose skeleton carries the actor's joints (blanks as underscores).
class RiderBehaviourOnSample : public xmltest::XmlFolderTest {
 protected:
  static void SetUpTestSuite() {
    std::string name = "/tmp/zeph_riderb_XXXXXX";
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
    ASSERT_TRUE(MakeImage("Data/ResourceDescriptors.xml",
                          "<Resources MaxFilesNumber=\"40\"><Resource Type=\"AnimKitResource\" CommandId=\"AnimKitInit\">"
                          "<Attribute Name=\"MemoryPoolSize\" Value=\"4194304\"/>"
                          "<File Path=\"Data\\Animation\\Rider\\Rider.akp\" Label=\"Rider\">"
                          "<Attribute Name=\"MasterActors\" Value=\"Rider.xac\"/></File></Resource></Resources>"));
    static KIV::CEngine* engine = new KIV::CEngine();
    m_manager = std::make_unique<ResourceManagement::GraphicResourceManagerBase>();
    ASSERT_TRUE(m_manager->Init("Data\\ResourceDescriptors.xml", engine));
    GCLib::RegisterAnimKitResources(m_manager.get());
    m_resource = m_manager->CreateResourceOfType(CObjectId("AnimKitResource"), CObjectId("AnimKitResource"),
                                                 ResourceManagement::ResourceParam());
    ASSERT_NE(m_resource, nullptr);
    RiderAnimationsBehaviour::SetResourceManager(m_manager.get());
    AnimationParams::Get().m_bLoaded = true;  // the defaults

    m_component.reset(static_cast<GCLib::GraphicComponent*>(GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0)));
    m_model = KIV::NewObject<KIV::CObject3d>("RiderModel");
    auto* skin = static_cast<KIV::SkinController*>(KIV::ControllerManager::Create(KIV::SkinController::kClassId));
    const char* joints[] = {"Base_HumanPelvis", "Base_HumanSpine", "Base_HumanHead", "Base_HumanLHand"};
    const float rest[12] = {};
    skin->SetSkeleton(0, rest, 4);
    KIV::CSkeleton* skeleton = skin->GetSkeleton(0);
    for (int j = 0; j < 4; ++j) skeleton->SetJointNameId(j, KIV::Hash64(joints[j]));
    const float bind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.5f, 0, 1};
    skeleton->SetBindMatrix(2, bind);
    m_model->SetController(skin);
    skin->Release();
    m_component->AddObject3d(m_model, "RiderModel");
    const GCLib::GraphicItemObjectDesc desc[] = {{"RiderModel", "RIDER", nullptr, 0}};
    m_component->CreateGraphicItem("Rider", desc, 1, "", GCLib::GraphicItem::kClassId);
  }
  void TearDown() override {
    m_riders.clear();
    m_component.reset();
    KIV::SafeRelease(m_model);
    RiderAnimationsBehaviour::SetResourceManager(nullptr);
    if (m_resource != nullptr) {
      // The test's own reference first, so that the manager's is the last and the resource goes.
      const CObjectId id = m_resource->GetId();
      m_resource->Release();
      m_resource = nullptr;
      m_manager->ReleaseResource(id);
    }
    m_manager.reset();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    xmltest::XmlFolderTest::TearDown();
  }

  RiderAnimationsBehaviour* Rider(bool ragdoll) {
    m_riders.push_back(std::make_unique<RiderAnimationsBehaviour>());
    RiderAnimationsBehaviour* rider = m_riders.back().get();
    const std::pair<const char*, const char*> params[] = {
        {"AnimKitResourceType", "AnimKitResource"},
        {"AnimKitFileLabel", "Rider"},
        {"RagdollSupported", ragdoll ? "TRUE" : "false"},
        {"BBoxes", "Base HumanHead,Base HumanPelvis"},
        {"JointWorldMatrixName", "Base HumanHead"},
        {"JointMetadataPath", "GraphicsManager.Modules.AnimKit/JointWorldMatrix"},
    };
    for (const auto& p : params) rider->AddParameter(KIV::Hash64(p.first), p.second);
    rider->AddGraphicItem(m_component->FindGraphicItem(KIV::Hash64("Rider")));
    return rider;
  }
  // A bike whose chassis stands at 'chassis', with the handlebar, grips, foot rests and rider
  // position of the sample: its objects in 'objects' (the caller releases them after the bike).
  struct BikeNode {
    const char* name;
    int parent;  // index in kBikeNodes, -1 for the chassis
    float x, y, z;
  };
  static constexpr BikeNode kBikeNodes[] = {{"CHASSIS", -1, 0, 0, 0},           {"FRONT_HANDLE", 0, 0, 1.0f, 0.55f},
                                            {"BONE_HANDLE", 1, 0, 0.12f, -0.05f}, {"LeftHandlePos", 2, 0.38f, 0.02f, -0.06f},
                                            {"RightHandlePos", 2, -0.38f, 0.02f, -0.06f}, {"LeftFootPos", 0, 0.2f, 0.38f, -0.12f},
                                            {"RightFootPos", 0, -0.2f, 0.38f, -0.12f},  {"RIDERPOS", 0, 0, 0, 0}};
  static std::unique_ptr<GCLib::GraphicComponent> Bike(const float chassis[16], std::vector<KIV::CObject3d*>& objects) {
    std::unique_ptr<GCLib::GraphicComponent> bike(
        static_cast<GCLib::GraphicComponent*>(GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0)));
    for (const BikeNode& node : kBikeNodes) {
      KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(node.name);
      float local[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, node.x, node.y, node.z, 1};
      object->SetLocalMatrix(node.parent < 0 ? chassis : local);
      if (node.parent >= 0) objects[size_t(node.parent)]->AddChild(object);
      bike->AddObject3d(object, node.name);
      objects.push_back(object);
    }
    return bike;
  }
  static std::string State(RiderAnimationsBehaviour& rider) {
    AnimKit::BlendSetupInstance* blend = rider.GetActorObject().GetBlendSetupInstance();
    auto* machine = static_cast<AnimKit::BlendSetupStateMachine*>(blend->GetBlendSetup()->GetRootStateMachine());
    const AnimKit::BlendSetupNode* state = machine->GetCurrentState(blend);
    return state != nullptr ? state->GetName() : "";
  }
  static float Parameter(RiderAnimationsBehaviour& rider, const char* name) {
    auto* value = static_cast<MCore::AttributeFloat*>(rider.GetActorObject().GetBlendSetupInstance()->FindParameterValue(name));
    return value != nullptr ? value->GetValue() : -999.0f;
  }
  static void Seen(RiderBehaviourInput& input, float step) {
    Moving(input, step);
    input.m_iViewCount = 1;
    input.m_bInView[0] = true;
    input.m_bHide[0] = false;
  }

  static inline std::string s_staged;
  std::unique_ptr<ResourceManagement::GraphicResourceManagerBase> m_manager;
  ResourceManagement::Resource* m_resource = nullptr;
  std::unique_ptr<GCLib::GraphicComponent> m_component;
  KIV::CObject3d* m_model = nullptr;
  std::vector<std::unique_ptr<RiderAnimationsBehaviour>> m_riders;
};

TEST_F(RiderBehaviourOnSample, AnUnknownProjectLeavesTheRiderUnanimated) {
  RiderAnimationsBehaviour* rider = Rider(false);
  rider->AddParameter(KIV::Hash64("AnimKitFileLabel"), "Nobody");  // the first value of a name counts
  RiderAnimationsBehaviour lost;
  lost.AddParameter(KIV::Hash64("AnimKitResourceType"), "AnimKitResource");
  lost.AddParameter(KIV::Hash64("AnimKitFileLabel"), "Nobody");
  EXPECT_FALSE(lost.Attach(m_component.get()));
  EXPECT_EQ(lost.GetActorObject().GetActorInstance(), nullptr);
  EXPECT_TRUE(rider->Attach(m_component.get()));
}

TEST_F(RiderBehaviourOnSample, TheRiderFollowsItsInputIntoRideAndWritesItsPaletteAndHeadMatrix) {
  RiderAnimationsBehaviour* rider = Rider(false);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  EXPECT_EQ(rider->GetRiderModel(), m_model);
  ASSERT_NE(rider->GetActorObject().GetActorInstance(), nullptr);
  EXPECT_EQ(rider->GetActorObject().GetActorInstance()->GetCustomCallBack(), &rider->GetCallBack());
  EXPECT_GE(rider->GetInputBinding().GetPairCount(), 7) << "every parameter of the sample setup has its member";
  EXPECT_EQ(State(*rider), "Start");
  auto* skin = static_cast<KIV::SkinController*>(m_model->GetController(KIV::SkinController::kClassId));
  EXPECT_NE(skin->GetBoundingVolumeReference(), nullptr);
  EXPECT_FALSE(skin->CompilesPaletteAtRender());

  GraphicModule::AnimKitModule module;
  CZL_BaseVehicle vehicle;
  vehicle.SetIndex(3);
  rider->SetGameObject(&vehicle);
  EXPECT_EQ(rider->GetJointDestination(0), &module.JointWorldMatrix[3]);
  EXPECT_EQ(rider->GetJointIndex(0), 2);
  EXPECT_EQ(rider->GetJointDestination(1), &rider->GetDummyMatrix()) << "no second path";

  RiderBehaviourInput input(1);
  Seen(input, 1.0f / 30.0f);
  input.m_fLean = 0.6f;
  std::vector<float> heads;
  for (int frame = 0; frame < 30; ++frame) {
    rider->Update(&input);
    module.Step(input.m_fTimeStep);
    EXPECT_NEAR(Parameter(*rider, "Speed"), rider->GetInputRecord().Speed, 1e-6f) << "the binding feeds the setup";
    heads.push_back(module.JointWorldMatrix[3].m[3][1]);
  }
  EXPECT_TRUE(rider->IsAnimatedThisFrame());
  EXPECT_EQ(State(*rider), "Ride");
  EXPECT_NEAR(Parameter(*rider, "BikeLean"), 0.8f, 1e-5f);
  // The head's slot is the head joint's world matrix: inverse bind x palette x the model's world.
  const int head = 2;
  int node = -1;
  ASSERT_TRUE(rider->GetActorObject().FindNodeByName("Base HumanHead", &node));
  MCore::Matrix expected = rider->GetActorObject().GetNodeMatrix(node, false);
  KIV::GMatrix modelWorld = GCLib::GetObjectWorldMatrix(m_model);
  MCore::Matrix world;
  std::memcpy(world.m, modelWorld.m, sizeof world.m);
  expected = expected * world;
  MCore::Matrix slot;
  std::memcpy(slot.m, module.JointWorldMatrix[3].m, sizeof slot.m);
  EXPECT_TRUE(slot.IsNear(expected, 1e-4f)) << "joint " << head;
  EXPECT_NE(heads.front(), heads.back()) << "the head moved with the pose";

  // Gate selection: no owner, no advance.
  EventRegistry::GetInstance()->RaiseEvent("/Race/StartSequence/GateSelection/Begin", nullptr, nullptr);
  EXPECT_EQ(rider->GetCallBack().GetOwner(), nullptr);
  EventRegistry::GetInstance()->RaiseEvent("/Race/StartSequence/GateSelection/End", nullptr, nullptr);
  EXPECT_EQ(rider->GetCallBack().GetOwner(), rider);
  rider->ClearGameObject();
  EXPECT_EQ(rider->GetJointDestination(0), &rider->GetDummyMatrix());
}

// Every vehicle a race can hold has its slot (the 22-rider field's last riders among them, whose
// helmet view needs the head); beyond them the dummy is written.
TEST_F(RiderBehaviourOnSample, VehiclesBeyondTheRacesSlotsWriteTheDummy) {
  RiderAnimationsBehaviour* rider = Rider(false);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  GraphicModule::AnimKitModule module;
  CZL_BaseVehicle vehicle;
  for (int index : {15, 16, 21, CAbsRace::kMaxVehicles - 1, CAbsRace::kMaxVehicles, 40}) {
    vehicle.SetIndex(index);
    rider->SetGameObject(&vehicle);
    if (index < CAbsRace::kMaxVehicles) {
      EXPECT_EQ(rider->GetJointDestination(0), &module.JointWorldMatrix[index]);
    } else {
      EXPECT_EQ(rider->GetJointDestination(0), &rider->GetDummyMatrix()) << index;
    }
  }
}

// The race hands a behaviour its vehicle before the first update attaches it: the head joint is
// still found on the model, not left at the first joint.
TEST_F(RiderBehaviourOnSample, AVehicleHandedOverBeforeTheAttachStillFindsTheHeadJoint) {
  RiderAnimationsBehaviour* rider = Rider(false);
  GraphicModule::AnimKitModule module;
  CZL_BaseVehicle vehicle;
  vehicle.SetIndex(2);
  rider->SetGameObject(&vehicle);
  EXPECT_EQ(rider->GetJointIndex(0), 0) << "no model yet";
  ASSERT_TRUE(rider->Attach(m_component.get()));
  EXPECT_EQ(rider->GetJointIndex(0), 2);
  EXPECT_EQ(rider->GetJointDestination(0), &module.JointWorldMatrix[2]);
}

// So does the ragdoll of a rider whose vehicle came first.
TEST_F(RiderBehaviourOnSample, AVehicleHandedOverBeforeTheAttachGivesTheActorItsRagdoll) {
  RiderAnimationsBehaviour* rider = Rider(true);
  CountingRagdollWorld world;
  CZL_BaseVehicle vehicle;
  vehicle.InitComponentSlots();
  auto* physics = MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false);
  vehicle.SetPhysicsComponent(physics);
  physics->SetWorld(&world, nullptr);
  rider->SetGameObject(&vehicle);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  EXPECT_NE(rider->GetActorObject().GetRagdollController(), nullptr);
  rider->ClearGameObject();
  EXPECT_EQ(rider->GetActorObject().GetRagdollController(), nullptr);
  physics->SetWorld(nullptr, nullptr);
}

// The rider reaches for his bike's grips and foot rests where they are on the bike, wherever the
// bike stands on the track and however it is turned.
TEST_F(RiderBehaviourOnSample, TheReachTargetsAreTheBikesGripsAndFootRestsInTheBikesOwnFrame) {
  struct Placement {
    const char* name;
    float chassis[16];
  };
  const Placement placements[] = {
      {"at the origin", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"on the track, turned a right angle", {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 100, 2, -68, 1}},
  };
  const auto& nodes = kBikeNodes;
  KIV::GVector3 firstRotation{0, 0, 0};
  auto local0 = [](const BikeNode& node) {
    return std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, node.x, node.y, node.z, 1};
  };
  for (const Placement& placement : placements) {
    SCOPED_TRACE(placement.name);
    std::vector<KIV::CObject3d*> objects;
    std::unique_ptr<GCLib::GraphicComponent> bike = Bike(placement.chassis, objects);
    RiderAnimationsBehaviour* rider = Rider(false);
    ASSERT_TRUE(rider->Attach(m_component.get()));
    rider->LinkBike(bike.get());
    RiderBehaviourInput input(1);
    Seen(input, 1.0f / 30.0f);
    rider->Update(&input);
    ASSERT_TRUE(rider->IsAnimatedThisFrame());
    const auto& ik = rider->GetIKRecord();
    auto near = [](const KIV::GVector3& v, float x, float y, float z) {
      return std::fabs(v.x - x) < 1e-5f && std::fabs(v.y - y) < 1e-5f && std::fabs(v.z - z) < 1e-5f;
    };
    EXPECT_TRUE(near(ik.LeftHandlePosition, 0.38f, 1.14f, 0.44f))
        << ik.LeftHandlePosition.x << ", " << ik.LeftHandlePosition.y << ", " << ik.LeftHandlePosition.z;
    EXPECT_TRUE(near(ik.RightHandlePosition, -0.38f, 1.14f, 0.44f))
        << ik.RightHandlePosition.x << ", " << ik.RightHandlePosition.y << ", " << ik.RightHandlePosition.z;
    EXPECT_TRUE(near(ik.LeftFootPosition, 0.2f, 0.38f, -0.12f));
    EXPECT_TRUE(near(ik.RightFootPosition, -0.2f, 0.38f, -0.12f));
    // The grips' turn is the handlebar's within the bike, the same on the track as at the origin.
    if (&placement == &placements[0]) firstRotation = ik.LeftHandleRotation;
    EXPECT_TRUE(near(ik.LeftHandleRotation, firstRotation.x, firstRotation.y, firstRotation.z));
    // The aims follow each frame's grips and handlebar; a grip left alone keeps its bits.
    const KIV::GVector3 right = ik.RightHandlePosition;
    const float grip[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.30f, 0.02f, -0.06f, 1};
    objects[3]->SetLocalMatrix(grip);
    rider->Update(&input);
    EXPECT_TRUE(near(ik.LeftHandlePosition, 0.30f, 1.14f, 0.44f)) << ik.LeftHandlePosition.x;
    EXPECT_EQ(std::memcmp(&ik.RightHandlePosition, &right, sizeof right), 0);
    const float raised[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.22f, -0.05f, 1};
    objects[2]->SetLocalMatrix(raised);
    rider->Update(&input);
    EXPECT_TRUE(near(ik.LeftHandlePosition, 0.30f, 1.24f, 0.44f)) << ik.LeftHandlePosition.y;
    EXPECT_TRUE(near(ik.RightHandlePosition, -0.38f, 1.24f, 0.44f)) << ik.RightHandlePosition.y;
    objects[2]->SetLocalMatrix(local0(nodes[2]).data());
    objects[3]->SetLocalMatrix(local0(nodes[3]).data());
    rider->Update(&input);
    EXPECT_TRUE(near(ik.LeftHandlePosition, 0.38f, 1.14f, 0.44f));
    EXPECT_TRUE(near(rider->GetIKRecord().LeftHandleRotation, firstRotation.x, firstRotation.y, firstRotation.z));
    rider->LinkBike(nullptr);
    bike.reset();
    for (KIV::CObject3d* object : objects) KIV::SafeRelease(object);
  }
}

// The sample setup reads the grips' places but not their turns: a turn is made when the record is
// asked for, from the aim of the last frame, so it follows the grip as it turns and comes back.
TEST_F(RiderBehaviourOnSample, AGripsTurnNoParameterReadsFollowsTheGrip) {
  const float origin[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<KIV::CObject3d*> objects;
  std::unique_ptr<GCLib::GraphicComponent> bike = Bike(origin, objects);
  RiderAnimationsBehaviour* rider = Rider(false);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  EXPECT_TRUE(rider->GetInputBinding().Reads(&rider->GetInputRecord().Speed));
  EXPECT_FALSE(rider->GetInputBinding().Reads(&rider->GetInputRecord().SkidLeft));
  EXPECT_TRUE(rider->GetIKBinding().Reads(&rider->GetIKRecord().LeftHandlePosition));
  EXPECT_FALSE(rider->GetIKBinding().Reads(&rider->GetIKRecord().LeftHandleRotation));
  EXPECT_FALSE(rider->GetIKBinding().Reads(&rider->GetIKRecord().RightHandleRotation));
  rider->LinkBike(bike.get());
  RiderBehaviourInput input(1);
  Seen(input, 1.0f / 30.0f);
  rider->Update(&input);
  ASSERT_TRUE(rider->IsAnimatedThisFrame());
  const KIV::GVector3 left = rider->GetIKRecord().LeftHandleRotation;
  const KIV::GVector3 right = rider->GetIKRecord().RightHandleRotation;
  const BikeNode& grip = kBikeNodes[3];
  const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, grip.x, grip.y, grip.z, 1};
  objects[3]->SetLocalMatrix(turned);
  rider->Update(&input);
  const KIV::GVector3 quarter = rider->GetIKRecord().LeftHandleRotation;
  const float moved = std::fabs(quarter.x - left.x) + std::fabs(quarter.y - left.y) + std::fabs(quarter.z - left.z);
  EXPECT_GT(moved, 45.0f) << quarter.x << ", " << quarter.y << ", " << quarter.z;
  EXPECT_EQ(std::memcmp(&rider->GetIKRecord().RightHandleRotation, &right, sizeof right), 0);
  const float back[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, grip.x, grip.y, grip.z, 1};
  objects[3]->SetLocalMatrix(back);
  rider->Update(&input);
  EXPECT_EQ(std::memcmp(&rider->GetIKRecord().LeftHandleRotation, &left, sizeof left), 0);
  rider->LinkBike(nullptr);
  bike.reset();
  for (KIV::CObject3d* object : objects) KIV::SafeRelease(object);
}

// A rider whose aim was kept under a setup that reads no turn, attached again without a bike to a
// setup that reads the left turn, hands that parameter the last aim's turn, not an older one; once
// he rides again the parameter gets each frame's turn.
TEST_F(RiderBehaviourOnSample, ASetupThatReadsTheTurnGetsTheLastAimsTurnOnAttach) {
  const float origin[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<KIV::CObject3d*> objects;
  std::unique_ptr<GCLib::GraphicComponent> bike = Bike(origin, objects);
  RiderBehaviourInput input(1);
  Seen(input, 1.0f / 30.0f);
  // The turn each frame would have made, from a rider that asks for it at once.
  RiderAnimationsBehaviour* reference = Rider(false);
  ASSERT_TRUE(reference->Attach(m_component.get()));
  reference->LinkBike(bike.get());
  reference->Update(&input);
  const KIV::GVector3 expected = reference->GetIKRecord().LeftHandleRotation;
  ASSERT_GT(std::fabs(expected.x) + std::fabs(expected.y) + std::fabs(expected.z), 1.0f) << "a turn unlike the record's first";
  const BikeNode& grip = kBikeNodes[3];
  const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, grip.x, grip.y, grip.z, 1};
  const float straight[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, grip.x, grip.y, grip.z, 1};
  objects[3]->SetLocalMatrix(turned);
  reference->Update(&input);
  const KIV::GVector3 quarter = reference->GetIKRecord().LeftHandleRotation;
  const KIV::GVector3 quarterPlace = reference->GetIKRecord().LeftHandlePosition;
  ASSERT_GT(std::fabs(quarter.x - expected.x) + std::fabs(quarter.y - expected.y) + std::fabs(quarter.z - expected.z), 45.0f);
  objects[3]->SetLocalMatrix(straight);
  reference->LinkBike(nullptr);

  RiderAnimationsBehaviour* rider = Rider(false);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  rider->LinkBike(bike.get());
  rider->Update(&input);
  rider->LinkBike(nullptr);
  AnimKit::BlendSetup* setup = rider->GetActorObject().GetBlendSetupInstance()->GetBlendSetup();
  rider->GetActorObject().DestroyInstance();  // as when the kit starts again
  auto* turn = new MCore::AttributeSettings("LeftHandleRotation");
  turn->SetDefaultValue(new MCore::AttributeVector3());
  setup->AddParameter(turn);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  ASSERT_TRUE(rider->GetIKBinding().Reads(&rider->GetIKRecord().LeftHandleRotation));
  EXPECT_FALSE(rider->GetIKBinding().Reads(&rider->GetIKRecord().RightHandleRotation));
  auto value = [&] {
    auto* v = static_cast<MCore::AttributeVector3*>(rider->GetActorObject().GetBlendSetupInstance()->FindParameterValue("LeftHandleRotation"));
    return v != nullptr ? v->GetValue() : MCore::Vector3(-999.0f, -999.0f, -999.0f);
  };
  MCore::Vector3 got = value();
  EXPECT_EQ(got.x, expected.x);
  EXPECT_EQ(got.y, expected.y);
  EXPECT_EQ(got.z, expected.z);
  rider->LinkBike(bike.get());
  objects[3]->SetLocalMatrix(turned);
  rider->Update(&input);
  got = value();
  EXPECT_EQ(got.x, quarter.x);
  EXPECT_EQ(got.y, quarter.y);
  EXPECT_EQ(got.z, quarter.z);
  // Its place now comes from the whole aim: the bits the kept aim's translation row gave.
  const KIV::GVector3 place = rider->GetIKRecord().LeftHandlePosition;
  EXPECT_EQ(std::memcmp(&place, &quarterPlace, sizeof place), 0)
      << place.x << ", " << place.y << ", " << place.z << " against " << quarterPlace.x << ", " << quarterPlace.y << ", " << quarterPlace.z;
  rider->LinkBike(nullptr);
  rider->GetActorObject().DestroyInstance();
  setup->RemoveParameter("LeftHandleRotation", true);
  bike.reset();
  for (KIV::CObject3d* object : objects) KIV::SafeRelease(object);
}

// The kit's advance started ahead on the module's thread, the frame's update waiting for it (or, where
// the thread has not taken it up yet, making it itself), poses the rider as the update stepping it
// inline does: the same head joint, body box and state frame by frame from the same random draws,
// and the same reach report, printed by the game's thread. Every other frame leaves the thread time
// to take the advance up; the others mostly update before it could.
TEST_F(RiderBehaviourOnSample, AnAdvanceStartedAheadPosesTheRiderAsTheInlineStepDoes) {
  const float origin[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4.0f, 0.5f, -2.0f, 1};
  struct Frame {
    MCore::Matrix head;
    KIV::CAABoundingBox box;
    std::string state;
  };
  auto ride = [&](bool ahead, std::vector<Frame>& frames, std::string& report) {
    std::vector<KIV::CObject3d*> objects;
    std::unique_ptr<GCLib::GraphicComponent> bike = Bike(origin, objects);
    CZL_BaseVehicle vehicle;
    vehicle.SetIndex(3);
    GraphicModule::AnimKitModule module;
    MCore::SeedRandom(20270103u);
    RiderAnimationsBehaviour* rider = Rider(false);
    ASSERT_TRUE(rider->Attach(m_component.get()));
    rider->LinkBike(bike.get());
    rider->SetGameObject(&vehicle);
    RiderBehaviourInput input(1);
    Seen(input, 1.0f / 30.0f);
    {
      kivtest::LogCapture log("/GAME3D/ANIMATION/RIDER");
      for (int frame = 0; frame < 340; ++frame) {
        input.m_fLean = 0.8f * std::sin(0.05f * static_cast<float>(frame));
        rider->Update(&input);
        if (ahead) {
          EXPECT_TRUE(module.StartAhead(input.m_fTimeStep)) << frame;
          if (frame % 2 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        module.Update(0.0f, input.m_fTimeStep);
        frames.push_back({module.JointWorldMatrix[3], rider->GetBox(), State(*rider)});
      }
      report = log.Take();
    }
    EXPECT_FALSE(module.IsAhead());
    EXPECT_EQ(module.GetAheadMismatches(), 0);
    rider->LinkBike(nullptr);
    m_riders.clear();
    bike.reset();
    for (KIV::CObject3d* object : objects) KIV::SafeRelease(object);
  };
  std::vector<Frame> inlined, ahead;
  std::string inlineReport, aheadReport;
  ride(false, inlined, inlineReport);
  ride(true, ahead, aheadReport);
  ASSERT_EQ(inlined.size(), ahead.size());
  for (size_t i = 0; i < inlined.size(); ++i) {
    EXPECT_EQ(std::memcmp(&inlined[i].head, &ahead[i].head, sizeof(MCore::Matrix)), 0) << "frame " << i;
    EXPECT_EQ(std::memcmp(&inlined[i].box, &ahead[i].box, sizeof(KIV::CAABoundingBox)), 0) << "frame " << i;
    EXPECT_EQ(inlined[i].state, ahead[i].state) << "frame " << i;
  }
  EXPECT_EQ(inlined.back().state, "Ride");
  EXPECT_NE(inlined.back().head.m[3][1], inlined.front().head.m[3][1]) << "the head moved";
  EXPECT_NE(inlineReport.find("rode 300 frame(s)"), std::string::npos) << inlineReport;
  EXPECT_EQ(aheadReport, inlineReport);
}

// An update whose step is not the one the advance was started with still waits for it, and says so.
TEST_F(RiderBehaviourOnSample, AnUpdateWithAnotherStepThanTheAdvanceStartedAheadIsCountedAndLogged) {
  RiderAnimationsBehaviour* rider = Rider(false);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  GraphicModule::AnimKitModule module;
  RiderBehaviourInput input(1);
  Seen(input, 1.0f / 30.0f);
  rider->Update(&input);
  ASSERT_TRUE(module.StartAhead(1.0f / 30.0f));
  EXPECT_FALSE(module.StartAhead(1.0f / 30.0f)) << "one advance at a time";
  std::string printed;
  {
    kivtest::LogCapture log("/GRAPHICS/ANIMKIT");
    module.Update(0.0f, 1.0f / 60.0f);
    printed = log.Take();
  }
  EXPECT_FALSE(module.IsAhead());
  EXPECT_EQ(module.GetAheadMismatches(), 1);
  EXPECT_NE(printed.find("advanced ahead by 0.0333"), std::string::npos) << printed;
  module.Update(0.0f, 1.0f / 60.0f);  // inline again
  EXPECT_EQ(module.GetAheadMismatches(), 1);
}

namespace {
std::vector<std::string>* g_handedOver = nullptr;
void NoteHandOver(void* owner, const char* text) {
  g_handedOver->push_back(std::string(static_cast<const char*>(owner)) + ":" + text);
}
}  // namespace

// What the kit's advance left runs once, in the order it was left, without what an owner that went
// away left.
TEST(AnimationHandOver, RunsWhatTheAdvanceLeftInOrderLessWhatAGoneOwnerLeft) {
  std::vector<std::string> ran;
  g_handedOver = &ran;
  static const char a[] = "a", b[] = "b";
  GCLib::AnimationHandOver::Defer(&NoteHandOver, const_cast<char*>(a), "one");
  GCLib::AnimationHandOver::Defer(&NoteHandOver, const_cast<char*>(b), "two");
  GCLib::AnimationHandOver::Defer(&NoteHandOver, const_cast<char*>(a), nullptr);
  GCLib::AnimationHandOver::Defer(&NoteHandOver, const_cast<char*>(b), "four");
  GCLib::AnimationHandOver::Forget(b);
  GCLib::AnimationHandOver::Run();
  EXPECT_EQ(ran, (std::vector<std::string>{"a:one", "a:"}));
  GCLib::AnimationHandOver::Run();
  EXPECT_EQ(ran.size(), 2u) << "run once";
  g_handedOver = nullptr;
}

// The reach is watched only while the rider holds the riding state: the frames before it, in the
// starting state, do not count, so the report of five seconds ridden comes once he rode them.
TEST_F(RiderBehaviourOnSample, OnlyTheFramesInTheRidingStateCountTowardsTheReachReport) {
  const float origin[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<KIV::CObject3d*> objects;
  std::unique_ptr<GCLib::GraphicComponent> bike = Bike(origin, objects);
  RiderAnimationsBehaviour* rider = Rider(false);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  rider->LinkBike(bike.get());
  GraphicModule::AnimKitModule module;
  RiderBehaviourInput input(1);
  Seen(input, 1.0f / 30.0f);
  int starting = 0;  // frames that ended in the starting state
  int reportedAt = -1;
  {
    const kivtest::LogFilter log("/GAME3D/ANIMATION/RIDER");
    for (int frame = 0; frame < 400 && reportedAt < 0; ++frame) {
      testing::internal::CaptureStderr();
      rider->Update(&input);
      module.Step(input.m_fTimeStep);
      if (testing::internal::GetCapturedStderr().find("rode 300 frame(s)") != std::string::npos) reportedAt = frame;
      starting += State(*rider) == "Start" ? 1 : 0;
    }
  }
  EXPECT_GT(starting, 0);
  EXPECT_EQ(reportedAt, starting + 299) << "every frame ridden, and only those, counts";
  rider->LinkBike(nullptr);
  bike.reset();
  for (KIV::CObject3d* object : objects) KIV::SafeRelease(object);
}

// Every rider is posed in full whatever level he is drawn at: the race takes his body's box and the
// replay his pose. The level only says whether his drawn body gets the pose (its skin palette).
TEST_F(RiderBehaviourOnSample, EveryRiderIsPosedInFullAndHisLevelOnlyChoosesWhetherHisBodyIsSkinned) {
  struct Case {
    const char* name;
    KIV::int32 level;
    bool inView;
    bool hidden;
    bool animated;
    bool skinned;
    bool player = false;
  };
  // Hidden or not, seen or not, every rider is posed.
  const Case cases[] = {
      {"in view at level 0", 0, true, false, true, true},
      {"in view at level 1", 1, true, false, true, true},
      {"in view at level 2, no IK of his own", 2, true, false, true, true},
      {"in view at the last skinned level, riding", 3, true, false, true, false},
      {"in view beyond the skinned levels", 4, true, false, true, false},
      {"out of view at level 0", 0, false, false, true, false},
      {"hidden", 0, true, true, true, false},
      {"the player's own, out of view (the camera rides with him)", 0, false, false, true, true, true},
  };
  // A bike with grips and foot rests, so that the pose reaches for them.
  struct Node {
    const char* name;
    int parent;
    float x, y, z;
  };
  const Node nodes[] = {{"CHASSIS", -1, 0, 0, 0},         {"BONE_HANDLE", 0, 0, 1.12f, 0.5f}, {"LeftHandlePos", 1, 0.38f, 0.02f, -0.06f},
                        {"RightHandlePos", 1, -0.38f, 0.02f, -0.06f}, {"LeftFootPos", 0, 0.2f, 0.38f, -0.12f},
                        {"RightFootPos", 0, -0.2f, 0.38f, -0.12f}, {"RIDERPOS", 0, 0, 0, 0}};
  std::unique_ptr<GCLib::GraphicComponent> bike(
      static_cast<GCLib::GraphicComponent*>(GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0)));
  std::vector<KIV::CObject3d*> objects;
  for (const Node& node : nodes) {
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(node.name);
    const float local[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, node.x, node.y, node.z, 1};
    object->SetLocalMatrix(local);
    if (node.parent >= 0) objects[size_t(node.parent)]->AddChild(object);
    bike->AddObject3d(object, node.name);
    objects.push_back(object);
  }
  auto* skin = static_cast<KIV::SkinController*>(m_model->GetController(KIV::SkinController::kClassId));
  GraphicModule::AnimKitModule module;
  bool haveFull = false;
  MCore::Matrix fullHand;
  KIV::GVector3 fullGrip{0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_riders.clear();
    RiderAnimationsBehaviour* rider = Rider(false);
    m_component->SetCustomFlag(c.player);  // the local player's component
    ASSERT_TRUE(rider->Attach(m_component.get()));
    rider->LinkBike(bike.get());
    RiderBehaviourInput input(1);
    Seen(input, 1.0f / 30.0f);
    input.m_fLean = 0.4f;
    input.m_iLod = c.level;
    input.m_bInView[0] = c.inView;
    input.m_bHide[0] = c.hidden;
    int paletteUpdates = 0;
    for (int frame = 0; frame < 20; ++frame) {
      // Counted once he rides: standing still, a rider at the last skinned level is skinned too.
      if (frame == 5) paletteUpdates = skin->GetPaletteUpdates();
      rider->Update(&input);
      module.Step(input.m_fTimeStep);
      GCLib::BufferControllersManager::GetInstance()->Synchronise();
    }
    EXPECT_EQ(rider->IsAnimatedThisFrame(), c.animated);
    EXPECT_EQ(rider->IsSkinnedThisFrame(), c.skinned);
    EXPECT_EQ(rider->GetDrawnLevel(), c.level);
    EXPECT_EQ(skin->GetPaletteUpdates() > paletteUpdates, c.skinned) << "the drawn body takes the pose only when skinned";
    if (!c.animated || c.player) continue;  // the player's lean is his own (averaged)
    // The same pose, hands and reach targets whatever the level and the view.
    int hand = -1;
    ASSERT_TRUE(rider->GetActorObject().FindNodeByName("Base HumanLHand", &hand));
    const MCore::Matrix posed = rider->GetActorObject().GetNodeMatrix(hand, false);
    if (!haveFull) {
      haveFull = true;
      fullHand = posed;
      fullGrip = rider->GetIKRecord().LeftHandlePosition;
      EXPECT_GT(std::fabs(fullGrip.x) + std::fabs(fullGrip.y) + std::fabs(fullGrip.z), 0.1f) << "the pose reaches for the grip";
    }
    EXPECT_TRUE(posed.IsNear(fullHand, 1e-6f));
    EXPECT_EQ(rider->GetIKRecord().LeftHandlePosition.x, fullGrip.x);
    EXPECT_EQ(rider->GetIKRecord().LeftHandlePosition.y, fullGrip.y);
    EXPECT_EQ(rider->GetIKRecord().LeftHandlePosition.z, fullGrip.z);
    EXPECT_EQ(rider->GetInputRecord().LOD, 0) << "the blend setup is fed the full level";
  }
  m_riders.clear();
  m_component->SetCustomFlag(false);
  bike.reset();
  for (KIV::CObject3d* object : objects) KIV::SafeRelease(object);
}

TEST_F(RiderBehaviourOnSample, AFallenRiderWithoutRagdollKeepsTheActorHomeWhileTheModelFollowsThePhysics) {
  RiderAnimationsBehaviour* rider = Rider(false);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  RiderBehaviourInput input(1);
  Seen(input, 1.0f / 30.0f);
  input.m_bFallen = true;
  KIV::GMatrix fallen = KIV::GMatrix::IDENTITY;
  fallen.m[3][0] = 12.0f;
  fallen.m[3][1] = 0.4f;
  fallen.m[3][2] = -3.0f;
  input.m_PhysicsMatrix = fallen;
  rider->Update(&input);
  const AnimKit::ActorInstance* instance = rider->GetActorObject().GetActorInstance();
  EXPECT_FLOAT_EQ(instance->GetLocalPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(instance->GetLocalPosition().z, 0.0f);
  EXPECT_FLOAT_EQ(rider->GetPlacement().m[3][0], 12.0f);
  const KIV::GMatrix shown = GCLib::GetObjectWorldMatrix(m_model);
  EXPECT_FLOAT_EQ(shown.m[3][0], 12.0f) << "the model follows the physics rider";
  EXPECT_FLOAT_EQ(shown.m[3][2], -3.0f);
  EXPECT_EQ(rider->GetActorObject().GetRagdollController(), nullptr);
}

// Ground under a fallen rider at a fixed height (no terrain behind it).
class FixedHeightGround : public CollisionLib::TerrainFollower {
 public:
  bool MoveTo(const KIV::GVector3&) override { return false; }
  bool Locate(const KIV::GVector3&) override { return false; }
  void WriteState(NET::BitStream&) const override {}
  void ReadState(const NET::BitStream&) override {}
  void WriteCompressed(NET::BitStream&) const override {}
  void ReadCompressed(const NET::BitStream&) override {}
  CollisionLib::TerrainFollowerState& SaveState(CollisionLib::TerrainFollowerState& state) const override { return state; }
  void LoadState(const CollisionLib::TerrainFollowerState&) override {}
  void CopyFrom(const CollisionLib::TerrainFollower&) override {}
  bool IsOnTerrain() const override { return true; }
  void Reset() override {}
  void Initalize(const KIV::GVector3&, int) override {}
  int GetTriangleIndex() const override { return 0; }
  void MoveTowardsTriangleCentre() override {}
};

// The fall poses, like the riding one, stand on the actor's origin: the fallen rider's origin goes on
// the ground under him, not at his body's height, and where he rode and where he lies the drawn pose
// stays within the standard-pose offset's horizontal part (before, it sprang up by the whole offset).
// Fallen in the air, he is drawn where he rode and comes down with his body.
TEST_F(RiderBehaviourOnSample, AFallenRiderIsDrawnWhereHeRodeAndOnTheGroundOnceHisBodyIsDown) {
  RiderAnimationsBehaviour* rider = Rider(false);
  rider->AddParameter(KIV::Hash64("StandardPoseOffset"), "0,1,0.15");  // the sample rider's
  CZL_BaseVehicle vehicle;
  vehicle.InitComponentSlots();
  auto* physics = MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false);
  vehicle.SetPhysicsComponent(physics);
  Physics::Rider body;
  FixedHeightGround ground;
  body.m_terrainFollower = &ground;
  body.m_followerHeight = 0.25f;
  physics->Rider = &body;
  rider->SetGameObject(&vehicle);
  ASSERT_TRUE(rider->Attach(m_component.get()));

  // Riding: the body's matrix 1 m above the ground plus the offset's height; the pose's origin is drawn
  // at the matrix less the offset.
  RiderBehaviourInput input(1);
  Seen(input, 1.0f / 30.0f);
  KIV::GMatrix riding = KIV::GMatrix::IDENTITY;
  riding.m[3][0] = 12.0f;
  riding.m[3][1] = 1.25f;
  riding.m[3][2] = -3.0f;
  body.m_transformation = riding;
  body.m_position = {12.0f, 1.25f, -3.0f};
  input.m_PhysicsMatrix = riding;
  rider->Update(&input);
  const AnimKit::ActorInstance* instance = rider->GetActorObject().GetActorInstance();
  const float ridingOrigin = instance->GetLocalPosition().y + GCLib::GetObjectWorldMatrix(m_model).m[3][1];

  // Down, the body still where it left the bike.
  body.m_isFallen = true;
  input.m_bFallen = true;
  rider->Update(&input);
  const KIV::GMatrix shown = GCLib::GetObjectWorldMatrix(m_model);
  EXPECT_FLOAT_EQ(instance->GetLocalPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(shown.m[3][1], 0.25f) << "on the ground under him";
  EXPECT_FLOAT_EQ(shown.m[3][0], 12.0f);
  EXPECT_NEAR(shown.m[3][1], ridingOrigin, 0.01f) << "no spring up as he falls (riding origin " << ridingOrigin << ")";

  // Turned over (on his back, tumbling off a jump: the body's up axis downwards), he is drawn upright
  // on the ground, turned half a turn about his length, not hanging from it into the ground.
  KIV::GMatrix onHisBack = riding;
  onHisBack.m[0][0] = -1.0f;
  onHisBack.m[1][1] = -1.0f;
  input.m_PhysicsMatrix = onHisBack;
  rider->Update(&input);
  const KIV::GMatrix upright = GCLib::GetObjectWorldMatrix(m_model);
  EXPECT_FLOAT_EQ(upright.m[1][1], 1.0f) << "drawn upright";
  EXPECT_FLOAT_EQ(upright.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(upright.m[2][2], 1.0f) << "facing along his length as before";
  EXPECT_FLOAT_EQ(upright.m[3][1], 0.25f) << "on the ground under him";
  EXPECT_FLOAT_EQ(upright.m[3][0], 12.0f);

  // Off a jump: back on his bike, riding 1.3 m above the ground, and down. He is drawn where he
  // rode (set on the ground at once, he dropped 1.3 m), his pose comes down with his body, and it
  // stands on the ground once his body is down.
  body.m_isFallen = false;
  input.m_bFallen = false;
  KIV::GMatrix flying = riding;
  flying.m[3][1] = riding.m[3][1] + 1.3f;
  body.m_transformation = flying;
  input.m_PhysicsMatrix = flying;
  rider->Update(&input);
  const float flyingOrigin = instance->GetLocalPosition().y + GCLib::GetObjectWorldMatrix(m_model).m[3][1];
  ASSERT_NEAR(flyingOrigin, ridingOrigin + 1.3f, 0.01f);
  body.m_isFallen = true;
  input.m_bFallen = true;
  struct Step {
    float bodyDrop;  // how far his body has come down since he fell
    float drawnAt;   // where the pose's origin is drawn
    const char* what;
  };
  const Step steps[] = {{0.0f, flyingOrigin, "where he rode as he falls"},
                        {0.5f, flyingOrigin - 0.5f, "coming down with his body"},
                        {1.3f, 0.25f, "on the ground as his body reaches it"},
                        {1.6f, 0.25f, "on the ground, not under it, as his body goes lower"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    KIV::GMatrix falling = flying;
    falling.m[3][1] -= step.bodyDrop;
    input.m_PhysicsMatrix = falling;
    rider->Update(&input);
    EXPECT_FLOAT_EQ(instance->GetLocalPosition().y, 0.0f);
    EXPECT_NEAR(GCLib::GetObjectWorldMatrix(m_model).m[3][1], step.drawnAt, 0.01f);
  }
  // A rider first seen already down in the air (no riding frame before) is drawn the upright
  // body's height under his body, not at it.
  RiderAnimationsBehaviour* seenDown = Rider(false);
  seenDown->AddParameter(KIV::Hash64("StandardPoseOffset"), "0,1,0.15");
  seenDown->SetGameObject(&vehicle);
  ASSERT_TRUE(seenDown->Attach(m_component.get()));
  input.m_PhysicsMatrix = flying;
  seenDown->Update(&input);
  EXPECT_NEAR(GCLib::GetObjectWorldMatrix(m_model).m[3][1], flyingOrigin, 0.01f);
  seenDown->ClearGameObject();

  body.m_terrainFollower = nullptr;  // the body would delete it
  rider->ClearGameObject();
  physics->Rider = nullptr;
}

// A rider who falls plays the fall of the sample project (its motion is in the set the riders are
// given) and, put back on his bike, stands up and rides again instead of keeping the fall's pose.
TEST_F(RiderBehaviourOnSample, AFallenRiderPlaysTheFallAndRidesAgainOncePutBack) {
  SharedParams params;
  params.OnlyFallKind("ZL_FORCE_LO_SIDE", 3);
  RiderAnimationsBehaviour* rider = Rider(false);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  GraphicModule::AnimKitModule module;
  RiderBehaviourInput input(1);
  Seen(input, 1.0f / 30.0f);
  auto frames = [&](int n) {
    for (int frame = 0; frame < n; ++frame) {
      rider->Update(&input);
      module.Step(input.m_fTimeStep);
    }
  };
  frames(30);
  ASSERT_EQ(State(*rider), "Ride");

  input.m_bFallen = true;
  input.m_bFallOver = true;
  input.m_uiFallKind = KIV::Hash64("ZL_FORCE_LO_SIDE");
  frames(15);
  EXPECT_EQ(State(*rider), "Fall");
  AnimKit::BlendSetupInstance* blend = rider->GetActorObject().GetBlendSetupInstance();
  // "Fall" is a state machine of its own: its entry state plays the fall's motion.
  const auto* fall = dynamic_cast<const AnimKit::BlendTreeMotionNode*>(blend->GetBlendSetup()->FindNodeByName("Falling"));
  ASSERT_NE(fall, nullptr);
  const AnimKit::MotionInstance* playing = fall->GetMotionInstance(blend);
  ASSERT_NE(playing, nullptr) << "the fall's motion is found and plays";
  EXPECT_GT(playing->GetCurrentTime(), 0.0f);

  input.m_bFallen = false;
  input.m_bFallOver = false;
  input.m_uiFallKind = KIV::kEmptyNameHash64;
  frames(30);
  EXPECT_EQ(State(*rider), "Ride") << "back on the bike";
  params->AKIT_Fallypes.Clear();
}

TEST_F(RiderBehaviourOnSample, TheRagdollStartsOnceAfterTheReleaseAndStopsWhenTheRiderIsBackOn) {
  RiderAnimationsBehaviour* rider = Rider(true);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  CountingRagdollWorld world;
  world.pelvis.m[3][0] = 7.0f;
  rider->GetActorObject().SetRagdoll(&world);
  GCLib::RagdollController* ragdoll = rider->GetActorObject().GetRagdollController();
  ASSERT_NE(ragdoll, nullptr);
  RiderBehaviourInput input(1);
  Seen(input, 1.0f / 30.0f);
  input.m_bFallen = true;
  input.m_bFallOver = true;  // the activation delay runs
  for (int frame = 0; frame < 5; ++frame) rider->Update(&input);
  EXPECT_EQ(world.added, 0) << "no start while the release flag is set";
  input.m_bFallOver = false;
  for (int frame = 0; frame < 5; ++frame) rider->Update(&input);
  EXPECT_EQ(world.added, 1) << "one start, not one per frame";
  EXPECT_TRUE(ragdoll->IsActive());
  EXPECT_FLOAT_EQ(rider->GetPlacement().m[3][0], 7.0f) << "the pelvis body places the model";
  input.m_bFallen = false;
  rider->Update(&input);
  EXPECT_FALSE(ragdoll->IsActive());
  EXPECT_EQ(world.removed, 1);
}

// The running ragdoll hands its pelvis back: the input's matrix (which the rider filler copies into
// the physics rider) and the physics rider's position and speed; back on the bike it lets go.
TEST_F(RiderBehaviourOnSample, WhileTheRagdollRunsThePhysicsRiderIsWhereItsPelvisIs) {
  RiderAnimationsBehaviour* rider = Rider(true);
  CountingRagdollWorld world;
  world.pelvis.m[0][0] = world.pelvis.m[2][2] = 0.0f;  // turned a quarter about the vertical
  world.pelvis.m[0][2] = -1.0f;
  world.pelvis.m[2][0] = 1.0f;
  world.pelvis.m[3][0] = 7.0f;
  world.pelvis.m[3][1] = 0.3f;
  world.pelvis.m[3][2] = -2.0f;
  world.velocity = {1.0f, -2.0f, 0.5f};
  CZL_BaseVehicle vehicle;
  vehicle.InitComponentSlots();
  auto* physics = MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false);
  vehicle.SetPhysicsComponent(physics);
  physics->SetWorld(&world, nullptr);
  Physics::Rider body;
  body.m_isFallen = true;
  physics->Rider = &body;
  rider->SetGameObject(&vehicle);
  ASSERT_TRUE(rider->Attach(m_component.get()));
  ASSERT_NE(rider->GetActorObject().GetRagdollController(), nullptr);

  RiderBehaviourInput input(1);
  Seen(input, 1.0f / 30.0f);
  input.m_bFallen = true;
  input.m_bFallOver = false;
  rider->Update(&input);
  EXPECT_TRUE(body.m_ragdollDriven);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(input.m_PhysicsMatrix.m[r][c], world.pelvis.m[r][c]) << r << "," << c;
  }
  EXPECT_FLOAT_EQ(rider->GetPlacement().m[2][0], 1.0f) << "the pelvis body's turn places the rider too";
  EXPECT_FLOAT_EQ(body.m_transformation.m[3][0], 7.0f);
  EXPECT_FLOAT_EQ(body.m_position.z, -2.0f);
  EXPECT_FLOAT_EQ(body.m_speed.y, -2.0f);
  const KIV::GMatrix shown = GCLib::GetObjectWorldMatrix(m_model);
  EXPECT_FLOAT_EQ(shown.m[3][0], 7.0f) << "the model goes with the pelvis";
  EXPECT_FLOAT_EQ(shown.m[0][0], 1.0f) << "unturned: its bones carry the bodies' turns";

  world.pelvis.m[3][2] = -1.0f;  // the body slides on: the rider follows every frame
  rider->Update(&input);
  EXPECT_FLOAT_EQ(body.m_position.z, -1.0f);

  input.m_bFallen = false;  // put back on the bike
  body.m_isFallen = false;
  body.m_position = {0.0f, 1.0f, 0.0f};
  KIV::GMatrix riding = KIV::GMatrix::IDENTITY;
  riding.m[3][1] = 1.0f;
  input.m_PhysicsMatrix = riding;
  rider->Update(&input);
  EXPECT_FALSE(body.m_ragdollDriven);
  EXPECT_FLOAT_EQ(body.m_position.z, 0.0f);
  EXPECT_FLOAT_EQ(input.m_PhysicsMatrix.m[3][1], 1.0f) << "riding, the input keeps the physics rider's matrix";

  rider->ClearGameObject();
  physics->Rider = nullptr;
  physics->SetWorld(nullptr, nullptr);
}

#endif

}  // namespace
