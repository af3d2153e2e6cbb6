// Value nodes of blend trees: bool logic, float switch and condition, the parameters node, and
// the direction, remapping and smoothing nodes, read through their output ports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupParameterNode.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeLogicNodes.h"
#include "animation/blend/BlendTreeValueNodes.h"
#include "animation/motion/EventManager.h"
#include "support/SampleActors.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::KitScope;
using AnimKitSamples::TestNode;

namespace {

// Fixture for one value node inside a blend tree. Make creates the node through the factory,
// Source feeds an input port, Run updates the node directly, and Float or Bool read the result
// from its output ports. Nothing is evaluated and no actor is needed.
struct ValueScope {
  KitScope kit;
  BlendSetup* setup = new BlendSetup("values");
  BlendTree* tree = nullptr;
  BlendSetupInstance* instance = nullptr;

  ValueScope() {
    // The member tree is still null while this call runs, so Make does not try to add the tree to
    // itself.
    tree = Make<BlendTree>("BlendTree");
    setup->SetRootStateMachine(tree);
  }
  ~ValueScope() {
    // The instance refers to the setup and goes first. It may still be null if Run was never
    // called, and deleting null does nothing.
    delete instance;
    delete setup;
  }
  template <typename T>
  T* Make(const char* type) {
    // The cast is unchecked: the type string has to name T itself.
    auto* n = static_cast<T*>(GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(setup, type));
    if (tree) {
      tree->AddChildNode(n);
    }
    return n;
  }
  // A source of a number (its output port 0).
  TestNode* Source(BlendSetupNode* into, uint32_t port, float value) {
    auto* n = new TestNode(setup, nullptr);
    tree->AddChildNode(n);
    into->AddConnection(n, 0, port);
    Set(n, value);
    return n;
  }
  static void Set(TestNode* n, float v) { static_cast<MCore::AttributeFloat*>(n->GetOutputPort(0).value)->SetValue(v); }
  // Runs one frame of a single node. The instance is made on the first call, after the test has
  // added its nodes and parameters, so s.instance is null until then unless a test creates it
  // itself.
  void Run(BlendSetupNode* node, float dt = 0.1f) {
    if (!instance) {
      instance = BlendSetupInstance::Create(setup, nullptr, nullptr);
    }
    // The node is updated without going through the instance's own Update, so the flags of the
    // previous run are cleared here to make each call a new frame.
    instance->ResetAllFlags();
    node->Update(instance, dt);
  }
  // The port is an index into the output ports, not a port id: the remapper's output has index 0
  // but id 1. The attribute at that index must be a float, as the cast does not check.
  static float Float(BlendSetupNode* n, uint32_t port) {
    return static_cast<MCore::AttributeFloat*>(n->GetOutputPort(port).value)->GetValue();
  }
  static bool Bool(BlendSetupNode* n, uint32_t port) {
    return static_cast<MCore::AttributeBool*>(n->GetOutputPort(port).value)->GetValue();
  }
  // Lets tests write any simple setting as a float. An integer attribute gets the truncated value,
  // a bool is true for anything but 0, and every other type is taken to be a float, so it must not
  // be used on an attribute such as a parameter mask.
  static void SetAttr(BlendSetupObject* o, uint32_t i, float v) {
    MCore::Attribute* a = o->GetAttribute(i);
    if (a->GetType() == MCore::AttributeInt32::TYPE_ID_VALUE) {
      static_cast<MCore::AttributeInt32*>(a)->SetValue(static_cast<int32_t>(v));
    } else if (a->GetType() == MCore::AttributeBool::TYPE_ID_VALUE) {
      static_cast<MCore::AttributeBool*>(a)->SetValue(v != 0.0f);
    } else {
      static_cast<MCore::AttributeFloat*>(a)->SetValue(v);
    }
  }
};

}  // namespace

// Input y has no connection, so the static value 1 stands in for it. With x = 1 the XOR is false
// and gives the false result -2; with x = 0 it is true and gives 7.
TEST(BlendValueNodes, BoolLogicUsesTheStaticValueForAMissingInput) {
  ValueScope s;
  auto* n = s.Make<BlendTreeBoolLogicNode>("BlendTreeBoolLogicNode");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->GetType(), 17u);
  ValueScope::SetAttr(n, BlendTreeBoolLogicNode::ATTRIB_FUNCTION, 2);  // XOR
  ValueScope::SetAttr(n, BlendTreeBoolLogicNode::ATTRIB_STATICVALUE, 1);
  ValueScope::SetAttr(n, BlendTreeBoolLogicNode::ATTRIB_TRUERESULT, 7.0f);
  ValueScope::SetAttr(n, BlendTreeBoolLogicNode::ATTRIB_FALSERESULT, -2.0f);
  TestNode* x = s.Source(n, BlendTreeBoolLogicNode::INPUTPORT_X, 1.0f);
  s.Run(n);
  EXPECT_FALSE(ValueScope::Bool(n, BlendTreeBoolLogicNode::OUTPUTPORT_BOOL));
  EXPECT_FLOAT_EQ(ValueScope::Float(n, BlendTreeBoolLogicNode::OUTPUTPORT_VALUE), -2.0f);
  EXPECT_STREQ(n->GetInfo().AsChar(), "x XOR y");
  ValueScope::Set(x, 0.0f);
  s.Run(n);
  EXPECT_TRUE(ValueScope::Bool(n, BlendTreeBoolLogicNode::OUTPUTPORT_BOOL));
  EXPECT_FLOAT_EQ(ValueScope::Float(n, BlendTreeBoolLogicNode::OUTPUTPORT_VALUE), 7.0f);
  // A function outside the table keeps the last one.
  ValueScope::SetAttr(n, BlendTreeBoolLogicNode::ATTRIB_FUNCTION, 9);
  s.Run(n);
  EXPECT_EQ(n->GetFunction(), 2);
}

// Attributes 0 to 4 hold the static results 100 to 104 and are used for cases without a
// connection. 2.9 truncates to case 2, which is connected and gives 22, while 1 gives the static
// 101. Finite decisions are clamped to the range, -3 to case 0 and 7 to case 4, but infinity goes
// to case 0 like NaN and not to the last case.
TEST(BlendValueNodes, FloatSwitchPicksTheCaseByTheTruncatedDecision) {
  ValueScope s;
  auto* n = s.Make<BlendTreeFloatSwitchNode>("BlendTreeFloatSwitchNode");
  ASSERT_NE(n, nullptr);
  for (uint32_t i = 0; i < 5; ++i) {
    ValueScope::SetAttr(n, i, 100.0f + static_cast<float>(i));
  }
  s.Source(n, 2, 22.0f);  // case 2 is connected
  TestNode* decision = s.Source(n, BlendTreeFloatSwitchNode::INPUTPORT_DECISION, 0.0f);
  struct Case {
    float d, result;
  };
  for (const Case c : {Case{2.9f, 22.0f}, Case{-3.0f, 100.0f}, Case{7.0f, 104.0f}, Case{1.0f, 101.0f},
                       Case{std::numeric_limits<float>::quiet_NaN(), 100.0f},
                       Case{std::numeric_limits<float>::infinity(), 100.0f}}) {
    ValueScope::Set(decision, c.d);
    s.Run(n);
    EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), c.result) << c.d;
  }
}

// The node starts out comparing for equality with a tolerance; the inputs differ by about 5e-7.
// The later part crosses the return modes, true giving y and false giving x, so the output has to
// be an operand: 3 > 2 returns 2, and 1 > 2 fails and returns 1.
TEST(BlendValueNodes, FloatConditionComparesAndReturnsByMode) {
  ValueScope s;
  auto* n = s.Make<BlendTreeFloatConditionNode>("BlendTreeFloatConditionNode");
  ASSERT_NE(n, nullptr);
  TestNode* x = s.Source(n, BlendTreeFloatConditionNode::INPUTPORT_X, 1.0f);
  TestNode* y = s.Source(n, BlendTreeFloatConditionNode::INPUTPORT_Y, 1.0000005f);
  s.Run(n);
  EXPECT_TRUE(ValueScope::Bool(n, BlendTreeFloatConditionNode::OUTPUTPORT_BOOL));  // within 1e-6
  EXPECT_FLOAT_EQ(ValueScope::Float(n, BlendTreeFloatConditionNode::OUTPUTPORT_VALUE), 1.0f);
  ValueScope::SetAttr(n, BlendTreeFloatConditionNode::ATTRIB_FUNCTION, 1);  // x > y
  ValueScope::SetAttr(n, BlendTreeFloatConditionNode::ATTRIB_TRUEMODE, 2);  // return y
  ValueScope::SetAttr(n, BlendTreeFloatConditionNode::ATTRIB_FALSEMODE, 1);  // return x
  ValueScope::Set(x, 3.0f);
  ValueScope::Set(y, 2.0f);
  s.Run(n);
  EXPECT_TRUE(ValueScope::Bool(n, 1));
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 2.0f);
  ValueScope::Set(x, 1.0f);
  s.Run(n);
  EXPECT_FALSE(ValueScope::Bool(n, 1));
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 1.0f);
  EXPECT_STREQ(n->GetInfo().AsChar(), "x > y");
}

TEST(BlendValueNodes, TheParametersNodeHasAPortPerParameterOrPerMaskName) {
  ValueScope s;
  const char* names[] = {"Speed", "Lean", "IsFlying"};
  for (const char* name : names) {
    auto* p = new MCore::AttributeSettings();
    p->SetName(name);
    p->SetInternalName(name);
    // Comparing pointers works because name is copied from the same array. The type of the default
    // value decides the type of the parameter's output port, so the third port is a bool and the
    // others are floats.
    p->SetDefaultValue(name == names[2] ? static_cast<MCore::Attribute*>(MCore::CreateAttributeBool(false))
                                         : MCore::CreateAttributeFloat(0.5f));
    // The parameters have to be in the setup before InitAfterLoading, which makes one port for
    // each of them.
    s.setup->AddParameter(p);
  }
  auto* n = s.Make<BlendSetupParameterNode>("BlendSetupParameterNode");
  ASSERT_NE(n, nullptr);
  n->InitAfterLoading(s.setup);
  n->InitAfterLoading(s.setup);  // made again: the old ports' ids are not in the way
  EXPECT_EQ(s.kit.CountContaining("already a port"), 0u);
  ASSERT_EQ(n->GetNumOutputPorts(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(BlendSetupNode::GetPortName(n->GetOutputPort(i)), names[i]);
  }
  EXPECT_EQ(n->GetOutputPort(2).value->GetType(), MCore::AttributeBool::TYPE_ID_VALUE);
  // This run creates the instance, which the next line needs to reach the parameter values.
  s.Run(n);
  static_cast<MCore::AttributeFloat*>(s.instance->GetParameterValue(1))->SetValue(-0.75f);
  s.Run(n);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 1), -0.75f);
  // A value of another type than its port's leaves the port as it was.
  s.instance->SwapParameterValues(1, 2);
  s.Run(n);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 1), -0.75f);
  EXPECT_FALSE(ValueScope::Bool(n, 2));
  // Swapped back so that the mask checks below find a float for Lean again.
  s.instance->SwapParameterValues(1, 2);

  // A mask keeps its names in its order; an unknown name is left out.
  auto* mask = static_cast<AttributeParameterMask*>(n->GetAttribute(BlendSetupParameterNode::ATTRIB_MASK));
  mask->AddParameter("IsFlying");
  mask->AddParameter("Nothing");
  mask->AddParameter("Lean");
  // Rebuilds the ports from the mask. Port 0 is now parameter 2 and port 1 is parameter 1, so port
  // and parameter indexes no longer agree, and parameter 0 has no port, which FindPortIndex
  // reports as -1.
  n->OnParametersChanged();
  ASSERT_EQ(n->GetNumOutputPorts(), 2u);
  EXPECT_STREQ(BlendSetupNode::GetPortName(n->GetOutputPort(0)), "IsFlying");
  EXPECT_EQ(n->GetParameterIndex(1), 1);
  EXPECT_EQ(n->FindPortIndex(0), -1);
  s.Run(n);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 1), -0.75f);

  // Changing the mask at run time is reported and not applied.
  struct Heard : EventHandler {
    int* count;
    void OnParameterMaskChanged(BlendSetupNode*) override { ++*count; }
  };
  int heard = 0;
  auto* h = new Heard();
  h->count = &heard;
  GetEventManager()->AddEventHandler(h);
  n->OnUpdateAttributes();
  EXPECT_EQ(heard, 0);  // unchanged
  // The mask now differs from the one the ports were made from. One event and one log message
  // follow, and the node keeps its two ports.
  mask->AddParameter("Speed");
  n->OnUpdateAttributes();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(s.kit.Count("Please do not adjust the parameter mask at runtime! Only adjust the parameter mask inside "
                        "AnimKit Studio."),
            1u);
  EXPECT_EQ(n->GetNumOutputPorts(), 2u);
}

// A parameters node asked again in the pass of its update keeps the values it copied in the
// update only while no handler ran since; a handler writing a value in between, or an evaluation on
// its own, shows the value written.
TEST(BlendValueNodes, TheParametersNodeShowsValuesWrittenBetweenUpdateAndEvaluation) {
  enum Write { kDirectlyThenAlone, kFromAHandler };
  // Stays idle until the test gives it a value to write, so it can be registered early without
  // affecting the first pass.
  struct Writer : EventHandler {
    MCore::AttributeFloat* value = nullptr;
    float next = 0.0f;
    void OnUpdate(float) override {
      if (value != nullptr) value->SetValue(next);
    }
  };
  for (const Write write : {kDirectlyThenAlone, kFromAHandler}) {
    ValueScope s;
    auto* p = new MCore::AttributeSettings();
    p->SetName("Lean");
    p->SetInternalName("Lean");
    p->SetDefaultValue(MCore::CreateAttributeFloat(0.5f));
    s.setup->AddParameter(p);
    auto* n = s.Make<BlendSetupParameterNode>("BlendSetupParameterNode");
    ASSERT_NE(n, nullptr);
    n->InitAfterLoading(s.setup);
    // Update and evaluation of the instance start at the root, so making the node the root puts it
    // in each pass without a tree around it.
    s.setup->SetRootStateMachine(n);  // the pass starts at the node
    s.instance = BlendSetupInstance::Create(s.setup, nullptr, nullptr);
    auto* value = static_cast<MCore::AttributeFloat*>(s.instance->GetParameterValue(0));
    auto* writer = new Writer();
    GetEventManager()->AddEventHandler(writer);

    // Baseline: with nothing written in between, the update and the evaluation after it both show
    // the default 0.5.
    s.instance->Update(0.1f);
    EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 0.5f) << write;
    s.instance->EvaluateAfterUpdate();
    EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 0.5f) << write;

    switch (write) {
      case kDirectlyThenAlone:
        s.instance->Update(0.1f);
        // Written after the update and without a handler. Evaluate is a pass of its own and so has
        // to read the parameter again.
        value->SetValue(-0.25f);
        s.instance->Evaluate();
        break;
      case kFromAHandler:
        s.instance->Update(0.1f);
        // The writer is armed after the update, so the update still copies 0.5. The handler then
        // writes -0.25, and the following EvaluateAfterUpdate must notice that a handler ran and
        // not reuse the copy.
        writer->value = value;
        writer->next = -0.25f;
        GetEventManager()->OnUpdate(0.1f);
        s.instance->EvaluateAfterUpdate();
        break;
    }
    EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), -0.25f) << write;
    EXPECT_FALSE(s.instance->ParametersUnchangedSinceUpdate()) << "only inside a pass";
    // The writer points into the instance's parameter values, so it is removed before the scope
    // deletes the instance at the end of the iteration.
    GetEventManager()->RemoveEventHandler(writer, true);
    s.setup->SetRootStateMachine(s.tree);  // the setup deletes its root's nodes, the node among them
  }
}

// The weight is the angle from +X towards +Y divided by a full turn, in the range from 0 up to 1:
// (1, 1) is 45 of 360 degrees, so 0.125, and (0, -1) is 270 degrees, so 0.75. A zero vector or a
// NaN gives 0.
TEST(BlendValueNodes, DirectionToWeightIsTheFractionOfAFullTurn) {
  struct Case {
    float x, y, w;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case c : {Case{1, 0, 0.0f}, Case{0, 1, 0.25f}, Case{-1, 0, 0.5f}, Case{0, -1, 0.75f}, Case{0, 0, 0.0f},
                       Case{1, 1, 0.125f}, Case{nan, 1, 0.0f}}) {
    EXPECT_NEAR(BlendTreeDirectionToWeightNode::CalcWeight(c.x, c.y), c.w, 1e-6f) << c.x << " " << c.y;
  }
  // Just below -X: on the far side of a half turn (in float steps, a half turn itself).
  EXPECT_GE(BlendTreeDirectionToWeightNode::CalcWeight(-1.0f, -1e-7f), 0.5f);
  EXPECT_LT(BlendTreeDirectionToWeightNode::CalcWeight(-1.0f, -1e-7f), 0.5001f);
  ValueScope s;
  auto* n = s.Make<BlendTreeDirectionToWeightNode>("BlendTreeDirectionToWeightNode");
  s.Source(n, 0, 0.0f);
  s.Run(n);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 0.0f);  // one connection only
  // Completes the direction (0, -1). With x alone connected the node gave 0 instead of using a
  // partial direction.
  s.Source(n, 1, -1.0f);
  s.Run(n);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 0.75f);
}

// Attributes 0 and 1 are the input range 2 to 4, attributes 2 and 3 the output range 10 to 20. An
// input of 3 lies halfway and gives 15; 1 and 9 are clipped to the ends first and give 10 and 20.
TEST(BlendValueNodes, TheRemapperClipsAndMapsOntoTheOutputRange) {
  ValueScope s;
  auto* n = s.Make<BlendTreeRangeRemapperNode>("BlendTreeRangeRemapperNode");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->GetOutputPort(0).portId, 1u);
  ValueScope::SetAttr(n, 0, 2.0f);
  ValueScope::SetAttr(n, 1, 4.0f);
  ValueScope::SetAttr(n, 2, 10.0f);
  ValueScope::SetAttr(n, 3, 20.0f);
  TestNode* x = s.Source(n, 0, 0.0f);
  for (const float v : {1.0f, 3.0f, 9.0f}) {
    ValueScope::Set(x, v);
    s.Run(n);
    EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), v == 1.0f ? 10.0f : (v == 3.0f ? 15.0f : 20.0f)) << v;
  }
  ValueScope::Set(x, std::numeric_limits<float>::quiet_NaN());
  s.Run(n);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 10.0f);  // read as 0, clipped to 2
  // Minimum and maximum are equal now, so the usual division by the width of the range would be by
  // zero. The node returns the output minimum.
  ValueScope::SetAttr(n, 1, 2.0f);  // an empty input range
  ValueScope::Set(x, 3.0f);
  s.Run(n);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 10.0f);
}

// The runs build on each other: every expected value starts from the one left by the run before. A
// step moves the value by k of the distance to the input, so from 10 towards 20 with k = 0.5 it
// reaches 15.
TEST(BlendValueNodes, SmoothingFollowsItsInputByTheStoredStep) {
  ValueScope s;
  auto* n = s.Make<BlendTreeSmoothingNode>("BlendTreeSmoothingNode");
  ASSERT_NE(n, nullptr);
  TestNode* dest = s.Source(n, 0, 10.0f);
  ValueScope::SetAttr(n, BlendTreeSmoothingNode::ATTRIB_SPEED, 1.0f);
  s.Run(n, 0.1f);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 0.0f);  // no step stored before the first update
  s.Run(n, 0.1f);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 10.0f);  // k = 1: jumps
  ValueScope::SetAttr(n, BlendTreeSmoothingNode::ATTRIB_SPEED, 0.5f);
  ValueScope::Set(dest, 20.0f);
  s.Run(n, 0.1f);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 15.0f);  // k = 0.5
  ValueScope::SetAttr(n, BlendTreeSmoothingNode::ATTRIB_SPEED, 0.0f);
  s.Run(n, 0.1f);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 15.0f);  // speed 0 stays
  // Rewinding starts from the start value, or from the input.
  ValueScope::SetAttr(n, BlendTreeSmoothingNode::ATTRIB_STARTVALUE, 3.0f);
  // The speed is still 0 here, so the next run shows the restart value itself, without a step
  // towards the input of 20.
  n->Rewind(s.instance);
  s.Run(n, 0.1f);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 3.0f);
  ValueScope::SetAttr(n, BlendTreeSmoothingNode::ATTRIB_USESTARTVALUE, 0.0f);
  n->Rewind(s.instance);
  s.Run(n, 0.1f);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 20.0f);
  // A non-finite input does not poison the value.
  ValueScope::SetAttr(n, BlendTreeSmoothingNode::ATTRIB_SPEED, 0.5f);
  // The NaN counts as 0, so the value goes from 20 halfway to 0 and ends at 10. Taken as it is, it
  // would stay in the stored value for all later frames.
  ValueScope::Set(dest, std::numeric_limits<float>::quiet_NaN());
  s.Run(n, 0.1f);
  EXPECT_FLOAT_EQ(ValueScope::Float(n, 0), 10.0f);
}
