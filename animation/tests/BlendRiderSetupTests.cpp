// The rider's blend setup built in code through the object factory, played on the sample rider's
// skeleton and motion files (written by the kit file tool below a media root): a weight ramp leans
// the rider from "RideLeft" through "RideCenter" to "RideRight", and a transition blends into the fall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/MorphSetup.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupDefaultTransition.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupReferenceNode.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeBlendNNode.h"
#include "animation/blend/BlendTreeFinalNode.h"
#include "animation/blend/BlendTreeMotionNode.h"
#include "animation/importer/Importer.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mesh/Mesh.h"
#include "animation/motion/Motion.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/MotionSet.h"
#include "kiv/files/FileSystem.h"
#include "support/SampleActors.h"
#include "support/TestBlendObject.h"

#if defined(ZEPH_AKITMAKE) && defined(ZEPH_DATA_DIR)

using namespace AnimKit;

namespace {

std::string RunTool(const std::string& args, const std::string& scratch) {
  const std::string out = scratch + "akitmake_out.txt";
  const std::string cmd = std::string("\"") + ZEPH_AKITMAKE + "\" " + args + " > \"" + out + "\" 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  std::remove(out.c_str());
  return rc == 0 ? s.str() : "failed: " + s.str();
}

// The files are written once for the suite.
class RiderSetup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = ::testing::TempDir() + std::to_string(getpid()) + "_blendsetup/";
    const std::string folder = root + "Data/Animation/Rider/";
    std::filesystem::create_directories(folder);
    const std::string source = std::string(ZEPH_DATA_DIR) + "/Data/Animation/Rider/";
    made = true;
    for (const char* m : {"Stand", "RideLeft", "RideCenter", "RideRight", "Tuck", "Air", "Fall"}) {
      made = made && RunTool("\"" + source + m + ".xsm.akit\" \"" + folder + m + ".xsm\"", root).empty();
    }
    made = made && RunTool("\"" + source + "Rider.mos.akit\" \"" + folder + "Rider.mos\"", root).empty();
    made = made && RunTool("\"" + source + "Rider.akit\" \"" + folder + "Rider.xac\"", root).empty();
    made = made && RunTool("\"" + source + "Rider.xbs.akit\" \"" + folder + "Rider.xbs\"", root).empty();
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(root); }

  void SetUp() override {
    ASSERT_TRUE(made) << "the kit file tool failed on the sample rider";
    ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
    const std::string folder = root + "Data/Animation/Rider/";
    kit = std::make_unique<AnimKitSamples::KitScope>();
    GetAnimKitManager()->SetMediaRootFolder(folder.c_str());
    rider = GetImporter()->LoadActorFromFile((folder + "Rider.xac").c_str());
    ASSERT_NE(rider, nullptr);
    GetActorManager()->RegisterActor(rider, 0);
    actor = GetActorManager()->CreateInstance(rider, 25, true);
    MotionSet* riding = GetImporter()->LoadMotionSetFromFile((folder + "Rider.mos").c_str());
    ASSERT_NE(riding, nullptr);
    ASSERT_EQ(riding->GetNumChildSets(), 0u);
    motions = riding;  // the set the riders are given: the project's first
    Build();
    instance = BlendSetupInstance::Create(setup, actor, motions);
    ASSERT_NE(instance, nullptr);
  }
  void TearDown() override {
    delete instance;
    delete actor;
    delete setup;
    delete rider;
    kit.reset();
  }

  template <typename T>
  T* Make(const char* type) {
    return static_cast<T*>(GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(setup, type));
  }
  BlendTreeMotionNode* MotionNode(BlendSetupNode* parent, const char* name, const char* motionId) {
    auto* n = Make<BlendTreeMotionNode>("BlendTreeMotionNode");
    n->SetName(name);
    static_cast<MCore::AttributeString*>(n->GetAttribute(BlendTreeMotionNode::ATTRIB_MOTION))->SetValue(motionId);
    parent->AddChildNode(n);
    return n;
  }
  BlendSetupDefaultTransition* Transition(BlendSetupNode* from, BlendSetupNode* to, float blendTime) {
    auto* t = Make<BlendSetupDefaultTransition>("BlendSetupDefaultTransition");
    t->SetSourceState(from);
    t->SetWildcard(from == nullptr);
    t->SetTargetState(to);
    static_cast<MCore::AttributeFloat*>(t->GetAttribute(BlendSetupDefaultTransition::ATTRIB_BLENDTIME))->SetValue(blendTime);
    machine->AddTransition(t);
    return t;
  }

  // Root machine: Start (entry), Stand, Ride (Blend N of the three ride motions by a value node),
  // Fall; Start and Stand lead to Ride, Ride back to Stand, and any state to Fall.
  void Build() {
    setup = new BlendSetup("Rider");
    machine = Make<BlendSetupStateMachine>("BlendSetupStateMachine");
    machine->SetName("Root");
    setup->SetRootStateMachine(machine);
    BlendTreeMotionNode* start = MotionNode(machine, "Start", "Stand");
    BlendTreeMotionNode* stand = MotionNode(machine, "Stand", "Stand");
    ride = Make<BlendTree>("BlendTree");
    ride->SetName("Ride");
    machine->AddChildNode(ride);
    auto* final = Make<BlendTreeFinalNode>("BlendTreeFinalNode");
    ride->AddChildNode(final);
    ride->SetFinalNode(final);
    auto* blend = Make<BlendTreeBlendNNode>("BlendTreeBlendNNode");
    ride->AddChildNode(blend);
    final->AddConnection(blend, BlendTreeBlendNNode::OUTPUTPORT_POSE, BlendTreeFinalNode::PORTID_INPUT_POSE);
    const char* rides[] = {"RideLeft", "RideCenter", "RideRight"};
    for (uint32_t i = 0; i < 3; ++i) {
      leans[i] = MotionNode(ride, rides[i], rides[i]);
      blend->AddConnection(leans[i], BlendTreeMotionNode::OUTPUTPORT_POSE, i);
    }
    lean = new AnimKitSamples::TestNode(setup, "LeanValue");
    ride->AddChildNode(lean);
    blend->AddConnection(lean, 0, BlendTreeBlendNNode::INPUTPORT_WEIGHT);
    fall = MotionNode(machine, "Fall", "Fall");
    static_cast<MCore::AttributeBool*>(fall->GetAttribute(BlendTreeMotionNode::ATTRIB_LOOP))->SetValue(false);
    machine->SetEntryState(start);
    Transition(start, ride, 0.3f);
    Transition(stand, ride, 0.3f);
    Transition(ride, stand, 0.5f);
    toFall = Transition(nullptr, fall, 0.5f);
  }

  void Frame(float lean01, float dt = 1.0f / 30.0f) {
    static_cast<MCore::AttributeFloat*>(lean->GetOutputPort(0).value)->SetValue(lean01);
    instance->Update(dt);
    instance->Evaluate();
  }
  // A motion node's pose at its motion instance's current time.
  Transform Sampled(BlendTreeMotionNode* node, uint32_t n) {
    Transform t;
    MotionInstance* mi = node->GetMotionInstance(instance);
    EXPECT_NE(mi, nullptr) << node->GetName();
    if (mi) {
      mi->GetMotion()->CalcNodeTransform(mi, t, rider, n, mi->GetCurrentTime(), false);
    }
    return t;
  }
  void ExpectShown(const Transform& expected, uint32_t n, const char* what) {
    const Transform& shown = instance->GetOutputPose().GetTransform(n);
    EXPECT_NEAR(shown.position.y, expected.position.y, 1e-4f) << what << " node " << n;
    EXPECT_NEAR(shown.rotation.z, expected.rotation.z, 1e-4f) << what << " node " << n;
    EXPECT_NEAR(shown.rotation.w, expected.rotation.w, 1e-4f) << what << " node " << n;
  }
  uint32_t Node(const char* name) {
    const int32_t i = rider->FindNodeIndexByName(name);
    EXPECT_GE(i, 0) << name;
    return static_cast<uint32_t>(i < 0 ? 0 : i);
  }

  static inline std::string root;
  static inline bool made = false;
  std::unique_ptr<AnimKitSamples::KitScope> kit;
  Actor* rider = nullptr;
  ActorInstance* actor = nullptr;
  MotionSet* motions = nullptr;
  BlendSetup* setup = nullptr;
  BlendSetupStateMachine* machine = nullptr;
  BlendTree* ride = nullptr;
  BlendTreeMotionNode* leans[3] = {nullptr, nullptr, nullptr};
  BlendTreeMotionNode* fall = nullptr;
  AnimKitSamples::TestNode* lean = nullptr;
  BlendSetupDefaultTransition* toFall = nullptr;
  BlendSetupInstance* instance = nullptr;
};

TEST_F(RiderSetup, TheLeanWeightMovesTheRiderAcrossTheThreeRideMotions) {
  EXPECT_STREQ(machine->GetCurrentState(instance)->GetName(), "Start");
  ASSERT_TRUE(instance->ActivateState("Ride"));
  EXPECT_EQ(machine->GetCurrentState(instance), ride);
  const uint32_t pelvis = Node("Base HumanPelvis");
  const uint32_t spine = Node("Base HumanSpine");
  // The ends show one motion alone, the middle the centre one, a quarter half of left and centre.
  struct Step {
    float weight;
    int from, to;
    float mix;
  };
  for (const Step& s : {Step{0.0f, 0, 0, 0.0f}, Step{0.25f, 0, 1, 0.5f}, Step{0.5f, 1, 1, 0.0f},
                        Step{0.75f, 1, 2, 0.5f}, Step{1.0f, 2, 2, 0.0f}}) {
    SCOPED_TRACE(s.weight);
    Frame(s.weight);
    for (const uint32_t n : {pelvis, spine}) {
      Transform expected = Sampled(leans[s.from], n);
      if (s.to != s.from) {
        expected.Blend(Sampled(leans[s.to], n), s.mix);
      }
      ExpectShown(expected, n, leans[s.from]->GetName());
    }
  }
  // The left and right leans differ on the spine, so the ramp really moved the pose.
  const MCore::Quaternion left = Sampled(leans[0], spine).rotation, right = Sampled(leans[2], spine).rotation;
  EXPECT_LT(std::abs(left.x * right.x + left.y * right.y + left.z * right.z + left.w * right.w), 0.9995f);
}

TEST_F(RiderSetup, AskingForTheFallBlendsIntoItOverTheTransitionTime) {
  ASSERT_TRUE(instance->ActivateState("Ride"));
  Frame(0.0f);
  ASSERT_TRUE(instance->TransitionToState("Fall"));
  EXPECT_EQ(machine->GetActiveTransition(instance), toFall);
  const uint32_t pelvis = Node("Base HumanPelvis");
  // 0.25 s into a 0.5 s blend: halfway from the left lean to the fall.
  Frame(0.0f, 0.25f);
  Transform expected = Sampled(leans[0], pelvis);
  expected.Blend(Sampled(fall, pelvis), 0.5f);
  ExpectShown(expected, pelvis, "half way");
  EXPECT_NE(instance->GetOutputPose().GetTransform(pelvis).position.y, Sampled(fall, pelvis).position.y);
  Frame(0.0f, 0.25f);
  Frame(0.0f, 0.25f);
  EXPECT_EQ(machine->GetCurrentState(instance), ride);  // done, handed over at the next update
  Frame(0.0f, 0.25f);
  EXPECT_EQ(machine->GetCurrentState(instance), fall);
  ExpectShown(Sampled(fall, pelvis), pelvis, "fallen");
}

TEST_F(RiderSetup, TheSampleBlendSetupFileWalksItsStatesAsTheParametersChange) {
  BlendSetup* file = GetImporter()->LoadBlendSetupFromFile((root + "Data/Animation/Rider/Rider.xbs").c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetNumParameters(), 11u);
  BlendSetupInstance* rider = BlendSetupInstance::Create(file, actor, motions);
  ASSERT_NE(rider, nullptr);
  auto* machine = static_cast<BlendSetupStateMachine*>(file->GetRootStateMachine());
  auto state = [&]() { return std::string(machine->GetCurrentState(rider)->GetName()); };
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      rider->Update(1.0f / 30.0f);
      rider->Evaluate();
    }
  };
  EXPECT_EQ(state(), "Start");
  frames(3);
  EXPECT_EQ(state(), "Start");  // standing still
  {
    // "Start" shows "Stand" through a nested instance of its own: the standing motion's pose.
    auto* start = static_cast<BlendSetupReferenceNode*>(file->FindNodeByName("Start"));
    auto* stand = static_cast<BlendTreeMotionNode*>(file->FindNodeByName("Stand"));
    ASSERT_EQ(start->GetType(), BlendSetupReferenceNode::TYPE_ID);
    BlendSetupInstance* nested = start->GetNestedInstance(rider);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetStartNode(), stand);
    MotionInstance* standing = stand->GetMotionInstance(nested);
    ASSERT_NE(standing, nullptr);
    EXPECT_NEAR(standing->GetCurrentTime(), 3.0f / 30.0f, 1e-5f) << "played in step with the rider";
    const uint32_t pelvis = Node("Base HumanPelvis");
    Transform sampled;
    standing->GetMotion()->CalcNodeTransform(standing, sampled, this->rider, pelvis, standing->GetCurrentTime(), false);
    const Transform& shown = rider->GetOutputPose().GetTransform(pelvis);
    EXPECT_NEAR(shown.position.y, sampled.position.y, 1e-5f);
    EXPECT_NEAR(shown.rotation.x, sampled.rotation.x, 1e-5f);
  }
  static_cast<MCore::AttributeFloat*>(rider->FindParameterValue("Speed"))->SetValue(5.0f);
  frames(15);
  ASSERT_EQ(state(), "Ride");

  // Lean -1 shows the left lean alone, +1 the right one (Tuck is not blended in).
  const uint32_t spine = Node("Base HumanSpine");
  auto* left = static_cast<BlendTreeMotionNode*>(file->FindNodeByName("RideLeft"));
  auto* right = static_cast<BlendTreeMotionNode*>(file->FindNodeByName("RideRight"));
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  auto sampled = [&](BlendTreeMotionNode* n) {
    Transform t;
    MotionInstance* mi = n->GetMotionInstance(rider);
    mi->GetMotion()->CalcNodeTransform(mi, t, this->rider, spine, mi->GetCurrentTime(), false);
    return t;
  };
  auto* lean = static_cast<MCore::AttributeFloat*>(rider->FindParameterValue("Lean"));
  lean->SetValue(-1.0f);
  frames(2);
  EXPECT_NEAR(rider->GetOutputPose().GetTransform(spine).rotation.z, sampled(left).rotation.z, 1e-4f);
  lean->SetValue(1.0f);
  frames(2);
  EXPECT_NEAR(rider->GetOutputPose().GetTransform(spine).rotation.z, sampled(right).rotation.z, 1e-4f);

  // The hands on the grips: both targets within reach are met at once (the IK takes no weight).
  auto world = [&](const char* name) {
    MCore::Array<uint32_t> chain;
    this->rider->CollectParentChain(Node(name), chain);
    MCore::Array<MCore::Matrix> locals, globals;
    actor->UpdateGlobalMatricesForNodes(rider->GetOutputPose(), locals, globals, chain, true);
    return globals[Node(name)].GetTranslation();
  };
  const MCore::Vector3 leftGrip = world("Base HumanLUpperArm") + MCore::Vector3(0.15f, -0.3f, 0.3f);
  const MCore::Vector3 rightGrip = world("Base HumanRUpperArm") + MCore::Vector3(-0.15f, -0.3f, 0.3f);
  static_cast<MCore::AttributeVector3*>(rider->FindParameterValue("LeftHandlePosition"))->SetValue(leftGrip);
  static_cast<MCore::AttributeVector3*>(rider->FindParameterValue("RightHandlePosition"))->SetValue(rightGrip);
  frames(1);
  for (const auto& [hand, grip] : {std::pair{"Base HumanLHand", leftGrip}, std::pair{"Base HumanRHand", rightGrip}}) {
    const MCore::Vector3 at = world(hand);
    EXPECT_NEAR(at.x, grip.x, 1e-4f) << hand;
    EXPECT_NEAR(at.y, grip.y, 1e-4f) << hand;
    EXPECT_NEAR(at.z, grip.z, 1e-4f) << hand;
  }
  // The ride motions play at the bike's absolute speed.
  BlendSetupNode* speed = file->FindNodeByName("RideSpeed");
  ASSERT_NE(speed, nullptr);
  EXPECT_FLOAT_EQ(static_cast<MCore::AttributeFloat*>(speed->GetOutputPort(0).value)->GetValue(), 5.0f);
  ASSERT_TRUE(left->HasConnectionAtInputPort(0));

  // Off the ground, then falling from the air (a state of the group the fall is allowed from).
  static_cast<MCore::AttributeBool*>(rider->FindParameterValue("IsFlying"))->SetValue(true);
  frames(10);
  EXPECT_EQ(state(), "Air");
  static_cast<MCore::AttributeInt32*>(rider->FindParameterValue("TypeAnimFall"))->SetValue(2);
  frames(12);
  EXPECT_EQ(state(), "Fall");
  auto* fall = static_cast<BlendTreeMotionNode*>(file->FindNodeByName("Falling"));
  MotionInstance* mi = fall->GetMotionInstance(rider);
  ASSERT_NE(mi, nullptr);
  Transform fallen;
  const uint32_t pelvis = Node("Base HumanPelvis");
  mi->GetMotion()->CalcNodeTransform(mi, fallen, this->rider, pelvis, mi->GetCurrentTime(), false);
  EXPECT_NEAR(rider->GetOutputPose().GetTransform(pelvis).position.y, fallen.position.y, 1e-4f);

  // Put back on the bike (the fall cleared), he stands up and, still moving, rides off again.
  static_cast<MCore::AttributeInt32*>(rider->FindParameterValue("TypeAnimFall"))->SetValue(0);
  static_cast<MCore::AttributeBool*>(rider->FindParameterValue("IsFlying"))->SetValue(false);
  frames(2);
  EXPECT_EQ(state(), "Fall") << "the stand blends in first";
  // The fall's exit reaches the root two frames after the put-back; the stand takes 0.3 s.
  frames(12);
  EXPECT_NE(state(), "Fall");
  frames(20);
  EXPECT_EQ(state(), "Ride");
  delete rider;
  delete file;
}

// The fall is a state machine of its own: it plays the fall, holds its last frame as "Down" when
// played to its end, and leaves through its exit when he is put back (the exit keeps showing the
// pose it was entered from); the root stands him up once the fall's exit is reached.
TEST_F(RiderSetup, AFallPlayedToItsEndLeavesHimDownInItsLastFrameUntilHeIsPutBack) {
  BlendSetup* file = GetImporter()->LoadBlendSetupFromFile((root + "Data/Animation/Rider/Rider.xbs").c_str());
  ASSERT_NE(file, nullptr);
  auto* fallNode = static_cast<BlendTreeMotionNode*>(file->FindNodeByName("Falling"));
  auto* fallMachine = static_cast<BlendSetupStateMachine*>(file->FindNodeByName("Fall"));
  BlendSetupNode* down = file->FindNodeByName("Down");
  BlendSetupNode* getUp = file->FindNodeByName("GetUp");
  ASSERT_TRUE(fallNode && fallMachine && down && getUp);
  ASSERT_EQ(fallMachine->GetType(), BlendSetupStateMachine::TYPE_ID);
  const uint32_t pelvis = Node("Base HumanPelvis");
  struct Case {
    int fallenFrames;   // at 30 frames a second; the fall lasts 1.5 s
    const char* before;  // the fall's own state just before he is put back
  };
  for (const Case& c : {Case{15, "Falling"}, Case{75, "Down"}}) {
    SCOPED_TRACE(c.before);
    BlendSetupInstance* rider = BlendSetupInstance::Create(file, actor, motions);
    ASSERT_NE(rider, nullptr);
    auto* machine = static_cast<BlendSetupStateMachine*>(file->GetRootStateMachine());
    auto state = [&]() { return std::string(machine->GetCurrentState(rider)->GetName()); };
    auto inner = [&]() { return std::string(fallMachine->GetCurrentState(rider)->GetName()); };
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        rider->Update(1.0f / 30.0f);
        rider->Evaluate();
      }
    };
    auto pelvisOf = [&](BlendSetupNode* node) {
      Pose pose;
      node->CopyOutputPose(pose);
      return pose.GetTransform(pelvis);
    };
    auto* fall = static_cast<MCore::AttributeInt32*>(rider->FindParameterValue("TypeAnimFall"));
    static_cast<MCore::AttributeFloat*>(rider->FindParameterValue("Speed"))->SetValue(5.0f);
    frames(15);
    ASSERT_EQ(state(), "Ride");
    fall->SetValue(2);
    frames(c.fallenFrames);
    EXPECT_EQ(state(), "Fall");
    EXPECT_EQ(inner(), c.before);
    if (std::string(c.before) == "Down") {
      // Held in the fall's last frame, frame after frame.
      MotionInstance* mi = fallNode->GetMotionInstance(rider);
      ASSERT_NE(mi, nullptr);
      Transform last;
      mi->GetMotion()->CalcNodeTransform(mi, last, this->rider, pelvis, mi->GetMotion()->GetMaxTime(), false);
      frames(30);
      EXPECT_EQ(inner(), "Down");
      const Transform& shown = rider->GetOutputPose().GetTransform(pelvis);
      EXPECT_NEAR(shown.position.y, last.position.y, 1e-4f);
      // The same turn (a quaternion and its negation are one rotation).
      const float dot = shown.rotation.x * last.rotation.x + shown.rotation.y * last.rotation.y +
                        shown.rotation.z * last.rotation.z + shown.rotation.w * last.rotation.w;
      EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
    }
    // However long he lies there, only the put-back ends the fall.
    EXPECT_FALSE(fallMachine->HasReachedExitState(rider));
    // (A state not evaluated yet has an empty pose.)
    const Transform lying = c.before == std::string("Down") ? pelvisOf(down) : Transform();
    fall->SetValue(0);
    frames(2);
    // Put back: the fall leaves through its exit, which still shows where he lay; the root, which
    // looks at its states before they move, starts the stand from it a frame later.
    EXPECT_TRUE(fallMachine->HasReachedExitState(rider));
    EXPECT_EQ(inner(), "GetUp");
    EXPECT_FALSE(machine->IsTransitioning(rider));
    frames(1);
    ASSERT_TRUE(machine->IsTransitioning(rider)) << "the exit starts the stand";
    BlendSetupNode* source = c.before == std::string("Down") ? down : static_cast<BlendSetupNode*>(fallNode);
    const Transform left = pelvisOf(getUp);
    EXPECT_EQ(left.position.y, pelvisOf(source).position.y);
    EXPECT_EQ(left.rotation.x, pelvisOf(source).rotation.x);
    if (source == down) {
      EXPECT_NEAR(left.position.y, lying.position.y, 1e-4f) << "where he lay";
    }
    frames(12);
    EXPECT_EQ(state(), "Stand") << "the put back stands him up";
    frames(20);
    EXPECT_EQ(state(), "Ride");
    // A second fall plays the fall from its start again, not the exit.
    fall->SetValue(2);
    frames(9);
    EXPECT_EQ(state(), "Fall");
    EXPECT_EQ(inner(), "Falling");
    EXPECT_FALSE(fallMachine->HasReachedExitState(rider));
    delete rider;
  }
  delete file;
}

// The sample rider's kit files: a far geometry level, the face's blink target on the near one, and
// the jumps' motion wavelet-compressed, close to its keys.
TEST_F(RiderSetup, TheSampleRiderHasAFarLevelABlinkTargetAndAWaveletJump) {
  ASSERT_EQ(rider->GetNumLODLevels(), 2u);
  const uint32_t pelvis = Node("Base HumanPelvis");
  const Mesh* nearMesh = rider->GetNode(pelvis)->GetLOD(0).mesh.Get<Mesh>();
  const Mesh* farMesh = rider->GetNode(pelvis)->GetLOD(1).mesh.Get<Mesh>();
  ASSERT_NE(nearMesh, nullptr);
  ASSERT_NE(farMesh, nullptr);
  EXPECT_LT(farMesh->GetNumVertices(), nearMesh->GetNumVertices());
  ASSERT_NE(rider->GetMorphSetup(0), nullptr);
  EXPECT_NE(rider->GetMorphSetup(0)->FindMorphTargetByName("blink"), nullptr);

  Motion* air = motions->FindMotionByID("Air", true);
  ASSERT_NE(air, nullptr);
  EXPECT_STREQ(air->GetTypeString(), "WaveletSkeletalMotion");
  // The shipped setup plays it off the ground; the pelvis rises 2 cm at half a second, and the
  // compressed motion keeps that within 2 mm.
  BlendSetup* file = GetImporter()->LoadBlendSetupFromFile((root + "Data/Animation/Rider/Rider.xbs").c_str());
  ASSERT_NE(file, nullptr);
  BlendSetupInstance* jumping = BlendSetupInstance::Create(file, actor, motions);
  ASSERT_NE(jumping, nullptr);
  static_cast<MCore::AttributeFloat*>(jumping->FindParameterValue("Speed"))->SetValue(5.0f);
  static_cast<MCore::AttributeBool*>(jumping->FindParameterValue("IsFlying"))->SetValue(true);
  for (int i = 0; i < 30; ++i) {
    jumping->Update(1.0f / 30.0f);
    jumping->Evaluate();
  }
  auto* machine = static_cast<BlendSetupStateMachine*>(file->GetRootStateMachine());
  EXPECT_STREQ(machine->GetCurrentState(jumping)->GetName(), "Air");
  auto* node = static_cast<BlendTreeMotionNode*>(file->FindNodeByName("Air"));
  ASSERT_NE(node, nullptr);
  MotionInstance* mi = node->GetMotionInstance(jumping);
  ASSERT_NE(mi, nullptr);
  EXPECT_EQ(mi->GetMotion(), air);
  for (const auto& [time, height] : {std::pair{0.0f, 1.0f}, std::pair{0.5f, 1.02f}, std::pair{1.0f, 1.0f}}) {
    Transform t;
    air->CalcNodeTransform(mi, t, rider, pelvis, time, false);
    EXPECT_NEAR(t.position.y, height, 0.002f) << "at " << time << " s";
    EXPECT_NEAR(t.position.x, 0.0f, 0.002f) << "at " << time << " s";
  }
  delete jumping;
  delete file;
}

}  // namespace

#endif
