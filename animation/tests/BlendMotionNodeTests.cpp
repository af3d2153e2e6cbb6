// The motion node in a blend tree: it plays one motion of the instance's motion set and shows its
// sampled pose, loops or stops at the end, reacts to attribute changes and a play speed input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeFinalNode.h"
#include "animation/blend/BlendTreeMotionNode.h"
#include "animation/motion/MotionManager.h"
#include "support/MotionScene.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::TestNode;

namespace {

// Plays motions through a motion node whose pose feeds the tree's final node, and checks the play
// time, the shown pose and the motion instance behind them. The constructor leaves the setup open
// to change; Start then makes the instance, and each Frame runs one update followed by one
// evaluation. Motion looks the motion instance up anew on every call, because a changed attribute
// or a removed motion can replace it or leave none. Attributes are therefore set before Start, or
// later with RecursiveUpdateUniqueData called after them.
struct MotionNodeScene {
  AnimKitSamples::MotionScene scene;
  ActorInstance* actor = nullptr;
  MotionSet* set = nullptr;
  BlendSetup* setup = new BlendSetup("motion");
  BlendTree* tree = nullptr;
  BlendTreeFinalNode* final = nullptr;
  BlendTreeMotionNode* node = nullptr;
  BlendSetupInstance* instance = nullptr;

  // The motion is named by its id in the motion set, so an empty or unknown id is accepted here
  // and gives a node that has no motion to play.
  explicit MotionNodeScene(const char* motionId = "Ride") {
    actor = scene.CreateInstance();
    set = AnimKitSamples::BuildSampleRiderMotionSet(scene.motions);
    auto* factory = GetBlendSetupManager()->GetObjectFactory();
    tree = static_cast<BlendTree*>(factory->CreateObjectByTypeString(setup, "BlendTree"));
    final = static_cast<BlendTreeFinalNode*>(factory->CreateObjectByTypeID(setup, BlendTreeFinalNode::TYPE_ID));
    node = static_cast<BlendTreeMotionNode*>(factory->CreateObjectByTypeString(setup, "BlendTreeMotionNode"));
    setup->SetRootStateMachine(tree);
    tree->AddChildNode(final);
    tree->AddChildNode(node);
    tree->SetFinalNode(final);
    final->AddConnection(node, BlendTreeMotionNode::OUTPUTPORT_POSE, BlendTreeFinalNode::PORTID_INPUT_POSE);
    SetText(BlendTreeMotionNode::ATTRIB_MOTION, motionId);
  }
  // A test that never calls Start leaves the instance null, which delete accepts. The instance
  // goes before the actor and the setup it was made from.
  ~MotionNodeScene() {
    delete instance;
    delete actor;
    delete setup;
  }
  void Start() { instance = BlendSetupInstance::Create(setup, actor, set); }
  void SetText(uint32_t index, const char* text) {
    static_cast<MCore::AttributeString*>(node->GetAttribute(index))->SetValue(text);
  }
  void SetBool(uint32_t index, bool value) {
    static_cast<MCore::AttributeBool*>(node->GetAttribute(index))->SetValue(value);
  }
  void Frame(float dt) {
    instance->Update(dt);
    instance->Evaluate();
  }
  MotionInstance* Motion() const { return node->GetMotionInstance(instance); }
};

TEST(BlendMotionNode, TheFactoryMakesItWithItsPortsAndDefaultAttributes) {
  MotionNodeScene s("");
  EXPECT_EQ(s.node->GetType(), 2u);
  EXPECT_STREQ(s.node->GetPaletteName(), "Motion");
  EXPECT_EQ(s.node->GetInputPort(0).portId, 0u);
  EXPECT_STREQ(BlendSetupNode::GetPortName(s.node->GetInputPort(0)), "Play Speed");
  EXPECT_STREQ(BlendSetupNode::GetPortName(s.node->GetOutputPort(0)), "Output Pose");
  EXPECT_STREQ(BlendSetupNode::GetPortName(s.node->GetOutputPort(1)), "Motion");
  // This pins the names, the order, the default values and the number format of the attributes all
  // at once, so adding an attribute or changing a default means updating this string.
  EXPECT_STREQ(s.node->CreateParameterString().AsChar(),
               "-motionID \"\" -loop \"1\" -retargetEnabled \"1\" -reverse \"0\" -events \"1\" -mirror \"0\" "
               "-eventTrack \"Sync\" -playSpeed \"1.00000000\"");
}

TEST(BlendMotionNode, ItShowsTheMotionSampledAtItsPlayTime) {
  MotionNodeScene s;
  s.Start();
  ASSERT_NE(s.Motion(), nullptr);
  EXPECT_EQ(s.Motion()->GetMotion(), s.scene.motions.ride);
  s.Frame(0.25f);
  s.Frame(0.25f);
  EXPECT_NEAR(s.Motion()->GetCurrentTime(), 0.5f, 1e-5f);
  const uint32_t n = s.scene.Node("Spine");
  Transform expected;
  // The expected transform is sampled straight from the motion at 0.5 s, without going through the
  // blend tree, so the node is not compared with itself.
  s.scene.motions.ride->CalcNodeTransform(s.Motion(), expected, s.scene.rider, n, 0.5f, false);
  const Transform& shown = s.instance->GetOutputPose().GetTransform(n);
  EXPECT_NEAR(shown.rotation.x, expected.rotation.x, 1e-5f);
  EXPECT_NEAR(shown.rotation.w, expected.rotation.w, 1e-5f);
  EXPECT_NEAR(shown.position.y, expected.position.y, 1e-5f);
  // A looping motion wraps: 2.25 s into a 2 s clip is 0.25 s, one loop.
  for (int i = 0; i < 7; ++i) {
    // Seven frames on top of the two above make 9 * 0.25 = 2.25 s.
    s.Frame(0.25f);
  }
  EXPECT_NEAR(s.Motion()->GetCurrentTime(), 0.25f, 1e-4f);
  EXPECT_EQ(s.Motion()->GetNumLoops(), 1u);
}

TEST(BlendMotionNode, WithoutLoopItStopsOnTheLastFrameOrTheFirstWhenReversed) {
  struct Case {
    bool reverse;
    float end;
  };
  for (const Case c : {Case{false, AnimKitSamples::kRideLength}, Case{true, 0.0f}}) {
    SCOPED_TRACE(c.reverse ? "reverse" : "forward");
    MotionNodeScene s;
    // Both attributes are set before Start, so the motion instance plays with them from its first
    // frame.
    s.SetBool(BlendTreeMotionNode::ATTRIB_LOOP, false);
    s.SetBool(BlendTreeMotionNode::ATTRIB_REVERSE, c.reverse);
    s.Start();
    // 16 * 0.25 = 4 s, twice the length of the clip, so a motion that still looped would have
    // wrapped by then.
    for (int i = 0; i < 16; ++i) {
      s.Frame(0.25f);
    }
    EXPECT_NEAR(s.Motion()->GetCurrentTime(), c.end, 1e-4f);
    EXPECT_EQ(s.Motion()->GetNumLoops(), 0u);
    if (!c.reverse) {
      EXPECT_TRUE(s.Motion()->IsFrozenAtEnd());
      // Many frames run after the end is reached, yet the event is raised once and not on every
      // frame spent frozen.
      EXPECT_EQ(s.scene.Count("Frozen"), 1u);
    }
  }
}

TEST(BlendMotionNode, MirrorMakesANewMotionInstanceButLoopDoesNot) {
  MotionNodeScene s;
  s.Start();
  s.Frame(0.5f);
  MotionInstance* first = s.Motion();
  // An attribute change reaches the instances through their records, as the editor applies it.
  s.SetBool(BlendTreeMotionNode::ATTRIB_LOOP, false);
  s.instance->RecursiveUpdateUniqueData();
  s.Frame(0.25f);
  // The same pointer and a play time of 0.5 + 0.25 = 0.75 s show that the loop change was applied
  // to the running instance, without a restart.
  EXPECT_EQ(s.Motion(), first);
  EXPECT_EQ(s.Motion()->GetMaxLoops(), 1u);
  EXPECT_NEAR(s.Motion()->GetCurrentTime(), 0.75f, 1e-5f);

  // The count is taken just before the change so that earlier deletions don't matter. Comparing
  // pointers would prove little, since a new instance may be allocated at the address of the
  // deleted one.
  const size_t deletedBefore = s.scene.Count("Delete");
  s.SetBool(BlendTreeMotionNode::ATTRIB_MIRROR, true);
  s.instance->RecursiveUpdateUniqueData();
  s.Frame(0.25f);
  ASSERT_NE(s.Motion(), nullptr);
  EXPECT_EQ(s.scene.Count("Delete"), deletedBefore + 1);
  EXPECT_TRUE(s.Motion()->IsMirrored());
  // A frame of 0.25 s has run since the change, yet the new instance still stands at 0.
  EXPECT_NEAR(s.Motion()->GetCurrentTime(), 0.0f, 1e-5f);  // the play time restarts
}

TEST(BlendMotionNode, AMissingSyncTrackBecomesSync) {
  MotionNodeScene s;
  s.SetText(BlendTreeMotionNode::ATTRIB_EVENTTRACK, "NoSuchTrack");
  s.Start();
  // The fallback is written into the node's own attribute, so the name that was asked for is gone
  // once the instance has been made.
  const auto* track = static_cast<const MCore::AttributeString*>(s.node->GetAttribute(BlendTreeMotionNode::ATTRIB_EVENTTRACK));
  EXPECT_STREQ(track->GetValue().AsChar(), "Sync");
  s.Frame(0.25f);
  const NodeUniqueData* data = s.node->FindUniqueNodeData(s.instance);
  EXPECT_EQ(data->GetSyncTrack().GetNumMarkers(), 2u);  // the two step markers
}

TEST(BlendMotionNode, APlaySpeedInputSetsTheSpeedAndBadValuesFreezeIt) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float input;
    float time;  // after 0.25 s, then 0.5 s more
  };
  // An input below zero, NaN or infinity all come to the same thing: a speed of 0, not reverse
  // play and not the default speed.
  for (const Case c : {Case{2.0f, 1.0f}, Case{-2.0f, 0.0f}, Case{std::nanf(""), 0.0f}, Case{inf, 0.0f}}) {
    SCOPED_TRACE(c.input);
    MotionNodeScene s;
    auto* speed = new TestNode(s.setup, "speed");
    s.tree->AddChildNode(speed);
    static_cast<MCore::AttributeFloat*>(speed->GetOutputPort(0).value)->SetValue(c.input);
    s.node->AddConnection(speed, 0, BlendTreeMotionNode::INPUTPORT_PLAYSPEED);
    s.Start();
    // The speed read in one frame drives the next one.
    s.Frame(0.25f);
    s.Frame(0.5f);
    // The first frame still runs at the default speed of 1 and adds 0.25 s. The second runs at the
    // input's speed: for 2 that is 0.5 * 2 = 1, so 1.25 s in total, and for the bad values nothing
    // is added.
    EXPECT_NEAR(s.Motion()->GetCurrentTime(), c.time + 0.25f, 1e-4f);
    // A NaN or infinite speed must not reach the pose through the sample time.
    EXPECT_TRUE(std::isfinite(s.instance->GetOutputPose().GetTransform(0).position.x));
  }
}

TEST(BlendMotionNode, ADisabledNodeShowsTheBindPoseWithoutEvents) {
  MotionNodeScene s;
  s.node->SetIsDisabled(true);
  s.Start();
  Pose bind;
  bind.InitFromActorInstance(s.actor);
  // Eight frames cover the whole 2 s of the clip, so its step markers would have been passed if
  // the node were playing. The buffer is checked after every frame, not only at the end.
  for (int i = 0; i < 8; ++i) {
    s.Frame(0.25f);
    EXPECT_EQ(s.node->FindUniqueNodeData(s.instance)->GetEventBuffer().GetNumEvents(), 0u);
  }
  const uint32_t n = s.scene.Node("Spine");
  EXPECT_NEAR(s.instance->GetOutputPose().GetTransform(n).rotation.x, bind.GetTransform(n).rotation.x, 1e-6f);
  EXPECT_NEAR(s.instance->GetOutputPose().GetTransform(n).rotation.w, bind.GetTransform(n).rotation.w, 1e-6f);
}

TEST(BlendMotionNode, AnUnknownMotionLeavesTheNodeWithoutAMotionInstance) {
  for (const char* id : {"", "NoSuchMotion"}) {
    SCOPED_TRACE(id);
    MotionNodeScene s(id);
    s.Start();
    s.Frame(0.25f);
    EXPECT_EQ(s.Motion(), nullptr);
    // The node's record exists even without a motion, and its times read 0, so code that uses them
    // has to cope with a duration of 0.
    const NodeUniqueData* data = s.node->FindUniqueNodeData(s.instance);
    EXPECT_EQ(data->GetDuration(), 0.0f);
    EXPECT_EQ(data->GetCurrentPlayTime(), 0.0f);
  }
}

TEST(BlendMotionNode, ASavedRecordLoadsBackWithTheMotionInstancesState) {
  MotionNodeScene s;
  s.Start();
  s.Frame(0.75f);
  // With a null buffer the call only reports how many bytes are needed; the second call writes
  // them and has to return the same number.
  const uint32_t size = s.node->SaveUniqueData(s.instance, nullptr);
  std::string saved(size, '\0');
  ASSERT_EQ(s.node->SaveUniqueData(s.instance, reinterpret_cast<uint8_t*>(&saved[0])), size);
  const float time = s.Motion()->GetCurrentTime();
  // Moves the motion on to 1.25 s, so that loading has to bring it back to 0.75 s for the check
  // below to hold.
  s.Frame(0.5f);
  EXPECT_EQ(s.node->LoadUniqueData(s.instance, reinterpret_cast<const uint8_t*>(saved.data())), size);
  EXPECT_NEAR(s.Motion()->GetCurrentTime(), time, 1e-6f);

  s.SetText(BlendTreeMotionNode::ATTRIB_MOTION, "");
  s.instance->RecursiveUpdateUniqueData();
  s.Frame(0.25f);
  ASSERT_EQ(s.Motion(), nullptr);
  // The size does not depend on whether a motion instance exists, so the layout of a saved record
  // stays the same in both cases.
  EXPECT_EQ(s.node->SaveUniqueData(s.instance, nullptr), size);  // the same size without one
}

}  // namespace

namespace {

TEST(BlendMotionNode, RemovingItsMotionReleasesTheMotionInstance) {
  MotionNodeScene s("Lean");
  s.Start();
  s.Frame(0.25f);
  ASSERT_NE(s.Motion(), nullptr);
  EXPECT_TRUE(GetMotionManager()->RemoveMotion(s.scene.motions.lean, true));
  // Checked before another frame runs: the removal itself clears the node's pointer and does not
  // wait for the next update.
  EXPECT_EQ(s.Motion(), nullptr);
  // The next frames find no motion and show the bind pose instead of a deleted one.
  s.Frame(0.25f);
  EXPECT_EQ(s.Motion(), nullptr);
  Pose bind;
  bind.InitFromActorInstance(s.actor);
  const uint32_t n = s.scene.Node("Spine");
  EXPECT_NEAR(s.instance->GetOutputPose().GetTransform(n).rotation.w, bind.GetTransform(n).rotation.w, 1e-6f);
}

}  // namespace
