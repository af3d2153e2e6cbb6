// Math nodes of blend trees: the function tables, the static value for a missing input, and what
// a node without connections keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeMathNodes.h"
#include "animation/mcore/Core.h"
#include "support/SampleActors.h"
#include "support/TestBlendObject.h"
#include "support/TestValueSources.h"

using namespace AnimKit;
using AnimKitSamples::KitScope;
using AnimKitSamples::TestNode;
using AnimKitSamples::VectorSource;
using MCore::Vector3;

namespace {

// A source of one vector on its output port 0.

struct MathScope {
  // Members are built in declaration order and destroyed in reverse, so the kit is up before the
  // setup is allocated and goes down only after the destructor body has deleted the instance and
  // the setup.
  KitScope kit;
  BlendSetup* setup = new BlendSetup("math");
  BlendTree* tree = nullptr;
  BlendSetupInstance* instance = nullptr;

  MathScope() {
    tree = static_cast<BlendTree*>(GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(setup, "BlendTree"));
    setup->SetRootStateMachine(tree);
  }
  // The instance is null when a test never called Run, which delete accepts. It is deleted before
  // the setup it was made from.
  ~MathScope() {
    delete instance;
    delete setup;
  }
  // The cast is unchecked, so the type string has to name the class given as T. The new node
  // becomes a child of the tree, and this scope keeps no pointer of its own to it.
  template <typename T>
  T* Make(const char* type) {
    auto* n = static_cast<T*>(GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(setup, type));
    tree->AddChildNode(n);
    return n;
  }
  // Connects a new float source to the given port. The value is written straight into the source's
  // output attribute, so it stays the same from run to run until someone writes it again.
  TestNode* Number(BlendSetupNode* into, uint32_t port, float v) {
    auto* n = new TestNode(setup, nullptr);
    tree->AddChildNode(n);
    into->AddConnection(n, 0, port);
    static_cast<MCore::AttributeFloat*>(n->GetOutputPort(0).value)->SetValue(v);
    return n;
  }
  // The source is returned so that a test can change the vector later with Set, without connecting
  // again.
  VectorSource* Vector(BlendSetupNode* into, uint32_t port, const Vector3& v) {
    auto* n = new VectorSource(setup, v);
    tree->AddChildNode(n);
    into->AddConnection(n, 0, port);
    return n;
  }
  // The instance is made on the first call and then reused, so nodes a test adds later run in an
  // instance that already exists. It gets neither an actor nor a motion set, which the math nodes
  // here do without. The flags are reset so that a second call computes again instead of keeping
  // the earlier result.
  void Run(BlendSetupNode* node) {
    if (!instance) {
      instance = BlendSetupInstance::Create(setup, nullptr, nullptr);
    }
    instance->ResetAllFlags();
    node->Output(instance);
  }
  static void SetInt(BlendSetupObject* o, uint32_t i, int32_t v) {
    static_cast<MCore::AttributeInt32*>(o->GetAttribute(i))->SetValue(v);
  }
  static float Float(BlendSetupNode* n, uint32_t port) {
    return static_cast<MCore::AttributeFloat*>(n->GetOutputPort(port).value)->GetValue();
  }
  static Vector3 Vec(BlendSetupNode* n, uint32_t port) {
    return static_cast<MCore::AttributeVector3*>(n->GetOutputPort(port).value)->GetValue();
  }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST(BlendMathNodes, FloatFunctionsFollowTheirTables) {
  struct One {
    int32_t f;
    float x, r;
  };
  // Several rows sit on an edge. Function 4 gives 0 for 5e-7 where a plain root would give about
  // 0.0007, and function 17 gives 1 for 9e-7 but 0 for 2e-6. The NaN row of function 12 expects 1,
  // which is e^0: an input that is not finite is read as 0 before the function runs.
  const One ones[] = {
      {3, -3.0f, 9.0f},     {4, 0.0000005f, 0.0f}, {4, 4.0f, 2.0f},    {5, -2.5f, 2.5f},      {8, -2.0f, 0.0f},
      {8, 4.0f, 0.25f},     {9, 4.0f, 0.5f},       {10, 0.0f, 0.0f},   {11, 100.0f, 2.0f},    {13, -1.25f, -0.25f},
      {14, -0.1f, -1.0f},   {14, 0.0f, 0.0f},      {15, 0.0f, 1.0f},   {16, -0.0001f, 1.0f},  {17, 0.0000009f, 1.0f},
      {17, 0.000002f, 0.0f}, {19, 3.1415927f, 180.0f}, {20, 180.0f, 3.1415927f}, {21, 2.0f, 1.0f}, {21, 0.5f, 0.5f},
      {21, -1.0f, 0.0f},    {22, 2.0f, 0.0f},      {24, 1.0f, 0.78539819f}, {25, 1.0f, 0.0f},  {12, kNaN, 1.0f},
      {12, 100.0f, 0.0f},  // e^100 overflows a float: written as 0
  };
  for (const One& c : ones) {
    // A NaN result fails EXPECT_NEAR, so the rows that expect 0 also show that no NaN gets out.
    EXPECT_NEAR(BlendTreeFloatMath1Node::Calculate(c.f, c.x), c.r, 1e-5f) << c.f << " of " << c.x;
  }
  struct Two {
    int32_t f;
    float x, y, r;
  };
  // Division by 0 gives 0, the remainder keeps the sign of its first operand (-7 and 3 give -1),
  // and 0 to the power -1, which would be infinite, is written as 0. In the last row the infinite
  // x becomes 0, so x - y is 0 - 1 = -1.
  const Two twos[] = {
      {3, 5.0f, 0.0f, 0.0f},  {3, 5.0f, -2.0f, -2.5f}, {4, 1.0f, 2.0f, 1.5f},   {6, -7.0f, 3.0f, -1.0f},
      {6, 7.0f, 0.0000001f, 0.0f}, {7, 1.0f, 2.0f, 1.0f}, {8, 1.0f, 2.0f, 2.0f}, {9, 0.0f, -1.0f, 0.0f},
      {9, 2.0f, 3.0f, 8.0f},  {9, -8.0f, 0.5f, 0.0f},  // NaN written as 0
      {1, kInf, 1.0f, -1.0f},                          // an infinite input reads as 0
  };
  for (const Two& c : twos) {
    EXPECT_NEAR(BlendTreeFloatMath2Node::Calculate(c.f, c.x, c.y), c.r, 1e-5f) << c.f << " of " << c.x << ", " << c.y;
  }
}

TEST(BlendMathNodes, VectorFunctionsFollowTheirTables) {
  // Both results carry over from call to call, so the 0 expected in f after function 10 means that
  // the 5 left by the length call was overwritten on the way.
  Vector3 v;
  float f = 0.0f;
  // The square is 2.5e-7, so the length comes out as exactly 0 and not as 0.0005.
  BlendTreeVector3Math1Node::Calculate(0, Vector3(0.0005f, 0.0f, 0.0f), v, f);
  EXPECT_EQ(f, 0.0f);  // its square is below 1e-6
  BlendTreeVector3Math1Node::Calculate(0, Vector3(3.0f, 4.0f, 0.0f), v, f);
  EXPECT_FLOAT_EQ(f, 5.0f);
  BlendTreeVector3Math1Node::Calculate(2, Vector3(0.0f, 0.0f, 0.0f), v, f);
  EXPECT_EQ(v, Vector3(0.0f, 0.0f, 0.0f));
  BlendTreeVector3Math1Node::Calculate(6, Vector3(-1.0f, 2.0f, -0.0f), v, f);
  EXPECT_EQ(v, Vector3(1.0f, 2.0f, 0.0f));
  // 0 and -0 compare equal, so the comparison above can't tell whether the sign was removed;
  // signbit can.
  EXPECT_FALSE(std::signbit(v.z));
  BlendTreeVector3Math1Node::Calculate(10, Vector3(1.0f, -2.0f, 0.0f), v, f);
  EXPECT_EQ(v, Vector3(-1.0f, 2.0f, -0.0f));
  EXPECT_EQ(f, 0.0f);  // a vector function leaves the float result at 0

  // Draws come from the kit's generator: z, y, x in that order.
  MCore::SeedRandom(7);
  const float r1 = static_cast<float>(MCore::GetRandom());
  const float r2 = static_cast<float>(MCore::GetRandom());
  const float r3 = static_cast<float>(MCore::GetRandom());
  // The same seed replays the three draws taken above, which ties each component to its place in
  // the sequence.
  MCore::SeedRandom(7);
  BlendTreeVector3Math1Node::Calculate(7, Vector3(), v, f);
  EXPECT_FLOAT_EQ(v.z, r1 * 3.0518509e-05f);
  EXPECT_FLOAT_EQ(v.y, r2 * 3.0518509e-05f);
  EXPECT_FLOAT_EQ(v.x, r3 * 3.0518509e-05f);
  for (int i = 0; i < 20; ++i) {
    BlendTreeVector3Math1Node::Calculate(9, Vector3(), v, f);
    EXPECT_NEAR(v.Length(), 1.0f, 1e-4f);
  }

  const Vector3 x(2.0f, 6.0f, -1.0f);
  // Divides component by component: 2 / 0 gives 0, 6 / 2 gives 3, and -1 / 5e-7 gives 0 because so
  // small a divisor counts as zero.
  BlendTreeVector3Math2Node::Calculate(5, x, Vector3(0.0f, 2.0f, 0.0000005f), v, f);
  EXPECT_EQ(v, Vector3(0.0f, 3.0f, 0.0f));
  BlendTreeVector3Math2Node::Calculate(1, Vector3(1, 0, 0), Vector3(0, 1, 0), v, f);
  EXPECT_EQ(v, Vector3(0.0f, 0.0f, 1.0f));
  BlendTreeVector3Math2Node::Calculate(0, x, Vector3(1, 1, 1), v, f);
  EXPECT_FLOAT_EQ(f, 7.0f);
  // The angle is in degrees and does not depend on length: the second vector is 3 long and the
  // result is still 90.
  BlendTreeVector3Math2Node::Calculate(6, Vector3(1, 0, 0), Vector3(0, 0, 3), v, f);
  EXPECT_NEAR(f, 90.0f, 1e-4f);
  // Unclamped: a dot product rounded past 1 would give NaN, which is written as 0.
  for (float s : {1.0f, 0.3f, 7.0f, 1e-3f}) {
    BlendTreeVector3Math2Node::Calculate(6, Vector3(0.1f, 0.7f, 0.3f) * s, Vector3(0.1f, 0.7f, 0.3f), v, f);
    EXPECT_TRUE(std::isfinite(f));
    // The tolerance is wide because acos is steep near 1: a cosine only 6e-8 below 1 already gives
    // about 0.02 degrees.
    EXPECT_NEAR(f, 0.0f, 0.1f);
  }
}

TEST(BlendMathNodes, AMissingInputTakesTheStaticValueAndNoInputKeepsTheOutputs) {
  MathScope s;
  auto* sub = s.Make<BlendTreeFloatMath2Node>("BlendTreeFloatMath2Node");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetOutputPort(0).portId, 0u);
  MathScope::SetInt(sub, BlendTreeFloatMath2Node::ATTRIB_FUNCTION, 1);  // x - y
  static_cast<MCore::AttributeFloat*>(sub->GetAttribute(BlendTreeFloatMath2Node::ATTRIB_STATICVALUE))->SetValue(3.0f);
  // Only y is connected, so x takes the static value and the result is 3 - 5 = -2.
  s.Number(sub, BlendTreeFloatMath2Node::INPUTPORT_Y, 5.0f);
  s.Run(sub);
  EXPECT_FLOAT_EQ(MathScope::Float(sub, 0), -2.0f);
  EXPECT_STREQ(sub->GetInfo().AsChar(), "x - y");

  auto* one = s.Make<BlendTreeFloatMath1Node>("BlendTreeFloatMath1Node");
  // Index and id of a port are different things: index 0 has id 1 in this node, but id 0 in the
  // two-input node above.
  EXPECT_EQ(one->GetOutputPort(0).portId, 1u);
  MathScope::SetInt(one, BlendTreeFloatMath1Node::ATTRIB_FUNCTION, 5);  // Abs
  // A marker that no computation here would produce, so finding it after Run proves that the port
  // was not written.
  static_cast<MCore::AttributeFloat*>(one->GetOutputPort(0).value)->SetValue(42.0f);
  s.Run(one);
  EXPECT_FLOAT_EQ(MathScope::Float(one, 0), 42.0f);  // no connection: nothing computed
  s.Number(one, BlendTreeFloatMath1Node::INPUTPORT_X, -4.0f);
  s.Run(one);
  EXPECT_FLOAT_EQ(MathScope::Float(one, 0), 4.0f);
  one->SetIsDisabled(true);
  s.Run(one);
  EXPECT_FLOAT_EQ(MathScope::Float(one, 0), -4.0f);  // disabled: passes its input through
  one->SetIsDisabled(false);
  // An index outside the table keeps the previous function and its info text.
  MathScope::SetInt(one, BlendTreeFloatMath1Node::ATTRIB_FUNCTION, 99);
  s.Run(one);
  // The port last held -4 from the disabled run, so 4 shows that Abs was computed again and not
  // that an old value was left in place.
  EXPECT_FLOAT_EQ(MathScope::Float(one, 0), 4.0f);
  EXPECT_STREQ(one->GetInfo().AsChar(), "Abs");

  auto* cross = s.Make<BlendTreeVector3Math2Node>("BlendTreeVector3Math2Node");
  static_cast<MCore::AttributeVector3*>(cross->GetOutputPort(0).value)->SetValue(Vector3(9, 9, 9));
  s.Run(cross);
  EXPECT_EQ(MathScope::Vec(cross, 0), Vector3(9, 9, 9));
  MathScope::SetInt(cross, BlendTreeVector3Math2Node::ATTRIB_FUNCTION, 2);  // x + y
  static_cast<MCore::AttributeVector3*>(cross->GetAttribute(BlendTreeVector3Math2Node::ATTRIB_STATICVALUE))
      ->SetValue(Vector3(1, 2, 3));
  VectorSource* x = s.Vector(cross, BlendTreeVector3Math2Node::INPUTPORT_X, Vector3(10, 0, 0));
  s.Run(cross);
  EXPECT_EQ(MathScope::Vec(cross, 0), Vector3(11, 2, 3));
  EXPECT_EQ(MathScope::Float(cross, 1), 0.0f);
  x->Set(Vector3(kNaN, kInf, 1.0f));
  s.Run(cross);
  // Each component is checked for itself: NaN and infinity become 0 while the 1 is kept, so (0, 0,
  // 1) + (1, 2, 3) = (1, 2, 4).
  EXPECT_EQ(MathScope::Vec(cross, 0), Vector3(1, 2, 4));

  auto* v1 = s.Make<BlendTreeVector3Math1Node>("BlendTreeVector3Math1Node");
  MathScope::SetInt(v1, BlendTreeVector3Math1Node::ATTRIB_FUNCTION, 1);  // square length
  // Here the marker has to disappear, unlike in the float node above, which leaves its output
  // alone when nothing is connected.
  static_cast<MCore::AttributeFloat*>(v1->GetOutputPort(1).value)->SetValue(42.0f);
  s.Run(v1);
  EXPECT_EQ(MathScope::Float(v1, 1), 0.0f);  // computes from the zero vector without connection
}
