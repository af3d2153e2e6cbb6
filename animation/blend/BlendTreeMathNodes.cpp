/*
 * Computes one function of one or two floats or vectors per node and writes the result to the
 * node's output ports. Update and Output take the same path: a flag lets the first call through,
 * the incoming nodes run, and Compute re-reads the function attribute, gathers the inputs and
 * hands them to a static Calculate. Both phases compute, so a random function draws again in
 * Output and replaces the number from Update. The selected function is a plain index held by the
 * node, not by the instance, so table rows, combo values and switch cases must keep the same
 * order.
 */
#include "animation/blend/BlendTreeMathNodes.h"

#include <cmath>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendNodeValues.h"
#include "animation/mcore/Core.h"

namespace AnimKit {
using namespace MCore;
using namespace NodeValues;

namespace {

// The largest finite float, used with both signs as the range of the static values, which leaves
// them practically unlimited.
constexpr float kMathMax = 3.4028235e38f;
// Brings a draw into 0..1: a draw of 16384 becomes about 0.5 and one of 32767 becomes about 1.
constexpr float kRandomScale = 3.0518509e-05f;  // 1 / 32767

// Takes a new number from the generator on each call, so the number and order of calls decide
// which value goes where.
float Draw() { return static_cast<float>(GetRandom()); }

// The row number is the case number in BlendTreeFloatMath1Node::Calculate: row 4, "Square Root",
// is case 4. Inserting a row in the middle would shift the meaning of the stored attribute values
// after it; a new row at the end needs a new case and a larger NUM_FUNCTIONS.
const MathFunctionInfo kFloatMath1[BlendTreeFloatMath1Node::NUM_FUNCTIONS] = {
    {"Sine", "Sin"},
    {"Cosine", "Cos"},
    {"Tan", "Tan"},
    {"Square", "Square"},
    {"Square Root", "Sqrt"},
    {"Absolute", "Abs"},
    {"Floor", "Floor"},
    {"Ceil", "Ceil"},
    {"One Over X", "1/x"},
    {"Inverse Square Root", "1.0/sqrt(x)"},
    {"Natural Log", "Log"},
    {"Log Base 10", "Log10"},
    {"Exponent", "Exponent"},
    {"Fraction", "Fraction"},
    {"Sign", "Sign"},
    {"Is Positive", "Is Positive"},
    {"Is Negative", "Is Negative"},
    {"Is Near Zero", "Is Near Zero"},
    {"Random Float", "Random Float"},
    {"Radians to Degrees", "RadToDeg"},
    {"Degrees to Radians", "DegToRad"},
    {"Smooth Step [0..1]", "SmoothStep"},
    {"Arc Cosine", "Arc Cos"},
    {"Arc Sine", "Arc Sin"},
    {"Arc Tan", "Arc Tan"},
};

// Rows are read left to right across the lines, and that position is the case number in
// BlendTreeFloatMath2Node::Calculate: "Mod" is row 6 and case 6.
const MathFunctionInfo kFloatMath2[BlendTreeFloatMath2Node::NUM_FUNCTIONS] = {
    {"Add", "x + y"},           {"Subtract", "x - y"}, {"Multiply", "x * y"},    {"Divide", "x / y"},
    {"Average", "Average"},     {"Random Float", "Random[x..y]"},                  {"Mod", "x MOD y"},
    {"Minimum", "Min(x, y)"},   {"Maximum", "Max(x, y)"},                          {"Power", "Pow(x, y)"},
};

// Row order matches the cases of BlendTreeVector3Math1Node::Calculate. Rows 0 and 1 give a float,
// the others a vector.
const MathFunctionInfo kVector3Math1[BlendTreeVector3Math1Node::NUM_FUNCTIONS] = {
    {"Length", "Length"},
    {"Square Length", "Square Length"},
    {"Normalize", "Normalize"},
    {"Zero", "Zero"},
    {"Floor", "Floor"},
    {"Ceil", "Ceil"},
    {"Abs", "Abs"},
    {"Random Vector [0..1]", "Random[0..1]"},
    {"Random Vector [-1..1]", "Random[-1..1]"},
    {"Random Direction", "RandomDirection"},
    {"Negate", "Negate"},
};

// Row order matches the cases of BlendTreeVector3Math2Node::Calculate. Rows 0 and 6 give a float,
// the others a vector.
const MathFunctionInfo kVector3Math2[BlendTreeVector3Math2Node::NUM_FUNCTIONS] = {
    {"Dot Product", "dot(x, y)"}, {"Cross Product", "cross(x, y)"}, {"Add", "x + y"}, {"Subtract", "x - y"},
    {"Multiply", "x * y"},        {"Divide", "x / y"},              {"AngleDegrees", "Angle Degr."},
};

void RegisterFunctionCombo(BlendSetupObject* o, const MathFunctionInfo* table, uint32_t count) {
  AttributeSettings* s = o->RegisterAttribute("Math Function", "mathFunction", "The math function to use.", 4);
  // Combo entries are added in table order, so the chosen position can be used directly as the
  // function index.
  for (uint32_t i = 0; i < count; ++i) {
    s->AddComboValue(table[i].comboText);
  }
  // Entry 0 agrees with the initial m_function and with the info text that the constructors set.
  s->SetDefaultValue(CreateAttributeInt32(0));
}

// The shared SetFunction rule: the same index changes nothing; an index outside the table keeps
// the previous function and info text.
void SelectFunction(BlendSetupNode* node, int32_t& current, int32_t& function, int32_t index, const MathFunctionInfo* table,
                    uint32_t count) {
  // A new node already has current at 0, so selecting 0 first returns here without setting the
  // info text. That is why the constructors call SetInfo themselves.
  if (index == current) {
    return;
  }
  // The request is remembered even when it is out of range, so a bad value is dealt with once and
  // not on every Compute. With function 4 in use, index 99 leaves current at 99 and function at 4;
  // a later 5 then sets both to 5.
  current = index;
  // The sign is tested before the cast, since a negative index would turn into a large unsigned
  // number.
  if (index >= 0 && static_cast<uint32_t>(index) < count) {
    function = index;
    node->SetInfo(table[index].infoText);
  }
}

template <typename Node>
BlendSetupObject* MakeMathNode(BlendSetup* blendSetup) {
  // The node starts without a name and is handed to the caller as a raw pointer; nothing here
  // deletes it.
  auto* node = new Node(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

}  // namespace

// --- Float Math1 -------------------------------------------------------------------------------

BlendTreeFloatMath1Node::BlendTreeFloatMath1Node(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(1);
  SetInputPortAsNumber("x", INPUTPORT_X, INPUTPORT_X);
  SetNumOutputPorts(1);
  SetOutputPort("Result", OUTPUTPORT_RESULT, AttributeFloat::TYPE_ID_VALUE, PORTID_OUTPUT_RESULT);
  SetInfo(kFloatMath1[0].infoText);
}

const MathFunctionInfo& BlendTreeFloatMath1Node::GetFunctionInfo(uint32_t index) {
  // An index past the end gives row 0, so the returned reference is valid for any argument. A
  // negative number converted to uint32_t is also past the end.
  return kFloatMath1[index < NUM_FUNCTIONS ? index : 0];
}

void BlendTreeFloatMath1Node::RegisterAttributes() { RegisterFunctionCombo(this, kFloatMath1, NUM_FUNCTIONS); }

BlendSetupObject* BlendTreeFloatMath1Node::CreateNew(BlendSetup* blendSetup) {
  return MakeMathNode<BlendTreeFloatMath1Node>(blendSetup);
}

void BlendTreeFloatMath1Node::SetFunction(int32_t index) {
  SelectFunction(this, m_currentFunction, m_function, index, kFloatMath1, NUM_FUNCTIONS);
}

void BlendTreeFloatMath1Node::OnUpdateAttributes() { SetFunction(IntAttribute(this, ATTRIB_FUNCTION)); }

// Works on its arguments alone, except for case 18, which also advances the random generator.
// Input and result both pass through Finite, so a case may produce NaN or infinity without
// guarding against it.
float BlendTreeFloatMath1Node::Calculate(int32_t index, float x) {
  x = Finite(x);
  float r = 0.0f;
  switch (index) {
    case 0: r = std::sin(x); break;
    case 1: r = std::cos(x); break;
    case 2: r = std::tan(x); break;
    case 3: r = x * x; break;
    // Values up to 0.000001 give 0, which keeps the root of a negative number from becoming NaN.
    // The inverse root and both logarithms use the same threshold, which also keeps them away from
    // infinity at zero.
    case 4: r = x > 0.000001f ? std::sqrt(x) : 0.0f; break;
    case 5: r = std::fabs(x); break;
    case 6: r = std::floor(x); break;
    case 7: r = std::ceil(x); break;
    case 8: r = x > 0.000001f ? 1.0f / x : 0.0f; break;
    case 9: r = x > 0.000001f ? 1.0f / std::sqrt(x) : 0.0f; break;
    case 10: r = x > 0.000001f ? std::log(x) : 0.0f; break;
    case 11: r = x > 0.000001f ? std::log10(x) : 0.0f; break;
    // Overflows float from about x = 89; the infinity then becomes 0 at the end rather than a very
    // large number.
    case 12: r = std::exp(x); break;
    // The fraction keeps the sign of x: 1.25 gives 0.25 and -1.25 gives -0.25.
    case 13: r = std::fmod(x, 1.0f); break;
    case 14: r = x < 0.0f ? -1.0f : (x > 0.0f ? 1.0f : 0.0f); break;
    // Zero counts as positive here and not as negative in the next case, so exactly one of the two
    // is 1 for a given x.
    case 15: r = x >= 0.0f ? 1.0f : 0.0f; break;
    case 16: r = x < 0.0f ? 1.0f : 0.0f; break;
    case 17: r = x > -0.000001f && x < 0.000001f ? 1.0f : 0.0f; break;
    // x is the far end of the range, not a seed: with x = 10, a draw of 16384 gives about 5. A
    // negative x gives values from x up to 0.
    case 18: r = Draw() * x * kRandomScale; break;
    case 19: r = x * 57.29577951308232f; break;
    case 20: r = x * 0.017453292519943295f; break;
    // A half cosine wave from 0 to 1, flat at both ends. x = 0.25 gives (1 - 0.7071) * 0.5, about
    // 0.146, and x = 0.5 gives 0.5; inputs outside 0..1 are held at the ends.
    case 21: r = (1.0f - std::cos(Clamp01(x) * 3.1415927f)) * 0.5f; break;
    // Outside -1..1 the arc cosine and arc sine are NaN, so x = 2 ends up as 0. Angles are in
    // radians.
    case 22: r = std::acos(x); break;
    case 23: r = std::asin(x); break;
    // With a second argument of 1 this equals the plain arc tangent, between -pi/2 and pi/2.
    case 24: r = std::atan2(x, 1.0f); break;
    default: break;
  }
  return Finite(r);
}

void BlendTreeFloatMath1Node::Compute() {
  // The attribute is read again on each pass, so a changed value takes effect even if
  // OnUpdateAttributes has not run. An unchanged index costs one comparison.
  SetFunction(IntAttribute(this, ATTRIB_FUNCTION));
  // Without an input nothing is written, and the output port keeps the value it had.
  if (!HasConnectionAtInputPort(INPUTPORT_X)) {
    return;
  }
  const float x = Number(this, INPUTPORT_X);
  // A disabled node passes x on without applying the function, so nodes behind it still receive a
  // number.
  if (GetIsDisabled()) {
    WriteFloat(this, OUTPUTPORT_RESULT, x);
    return;
  }
  WriteFloat(this, OUTPUTPORT_RESULT, Calculate(m_function, x));
}

void BlendTreeFloatMath1Node::Update(BlendSetupInstance* instance, float timeDelta) {
  // When several nodes read this one, only the first call in the phase does the work; the others
  // return while the flag is set.
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  // The incoming nodes must run first, because Compute reads what they have written to their
  // ports.
  UpdateAllIncomingNodes(instance, timeDelta);
  Compute();
}

void BlendTreeFloatMath1Node::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  // The inputs are refreshed for this phase too, so the result is computed again from their
  // current values.
  OutputAllIncomingNodes(instance);
  Compute();
}

// --- Float Math2 -------------------------------------------------------------------------------

BlendTreeFloatMath2Node::BlendTreeFloatMath2Node(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(2);
  SetInputPortAsNumber("x", INPUTPORT_X, INPUTPORT_X);
  SetInputPortAsNumber("y", INPUTPORT_Y, INPUTPORT_Y);
  SetNumOutputPorts(1);
  SetOutputPort("Result", OUTPUTPORT_RESULT, AttributeFloat::TYPE_ID_VALUE, 0);
  SetInfo(kFloatMath2[0].infoText);
}

const MathFunctionInfo& BlendTreeFloatMath2Node::GetFunctionInfo(uint32_t index) {
  return kFloatMath2[index < NUM_FUNCTIONS ? index : 0];
}

void BlendTreeFloatMath2Node::RegisterAttributes() {
  RegisterFunctionCombo(this, kFloatMath2, NUM_FUNCTIONS);
  AttributeSettings* s =
      RegisterAttribute("Static Value", "staticValue", "Value used for x or y when the input port has no connection.", 0);
  // Registered after the function combo, in line with ATTRIB_STATICVALUE being 1 and
  // ATTRIB_FUNCTION 0.
  s->SetDefaultValue(CreateAttributeFloat(0.0f));
  s->SetMinValue(CreateAttributeFloat(-kMathMax));
  s->SetMaxValue(CreateAttributeFloat(kMathMax));
}

BlendSetupObject* BlendTreeFloatMath2Node::CreateNew(BlendSetup* blendSetup) {
  return MakeMathNode<BlendTreeFloatMath2Node>(blendSetup);
}

void BlendTreeFloatMath2Node::SetFunction(int32_t index) {
  SelectFunction(this, m_currentFunction, m_function, index, kFloatMath2, NUM_FUNCTIONS);
}

void BlendTreeFloatMath2Node::OnUpdateAttributes() { SetFunction(IntAttribute(this, ATTRIB_FUNCTION)); }

float BlendTreeFloatMath2Node::Calculate(int32_t index, float x, float y) {
  x = Finite(x);
  y = Finite(y);
  float r = 0.0f;
  switch (index) {
    case 0: r = x + y; break;
    case 1: r = x - y; break;
    case 2: r = x * y; break;
    // A divisor within 0.000001 of zero gives 0 instead of a huge or infinite quotient. The modulo
    // below has the same guard.
    case 3: r = std::fabs(y) <= 0.000001f ? 0.0f : x / y; break;
    case 4: r = (x + y) * 0.5f; break;
    // Interpolates from x to y by the draw: x = 2, y = 6 and a draw of 16384 give about 4. y may
    // be smaller than x.
    case 5: r = x + Draw() * (y - x) * kRandomScale; break;
    // The remainder takes the sign of x: -7 and 3 give -1, not 2.
    case 6: r = std::fabs(y) <= 0.000001f ? 0.0f : std::fmod(x, y); break;
    case 7: r = x < y ? x : y; break;
    case 8: r = x > y ? x : y; break;
    // Zero to a negative power would be infinite, so it is caught first. A negative x with a
    // fractional y, such as -8 and 0.5, gives NaN and so 0 on return.
    case 9: r = std::fabs(x) <= 0.000001f && y < 0.0f ? 0.0f : std::pow(x, y); break;
    default: break;
  }
  return Finite(r);
}

void BlendTreeFloatMath2Node::Compute() {
  SetFunction(IntAttribute(this, ATTRIB_FUNCTION));
  const bool hasX = HasConnectionAtInputPort(INPUTPORT_X);
  const bool hasY = HasConnectionAtInputPort(INPUTPORT_Y);
  // With neither port connected the old output stays. The static value stands in for one missing
  // operand and is not a result on its own.
  if (!hasX && !hasY) {
    return;
  }
  const float fallback = FloatAttribute(this, ATTRIB_STATICVALUE);
  // The fallback takes the place of whichever operand is missing, which matters for functions that
  // depend on order. With Subtract and a static value of 2, an input of 3 at x gives 3 - 2 = 1,
  // while at y it gives 2 - 3 = -1.
  const float x = hasX ? Number(this, INPUTPORT_X) : fallback;
  const float y = hasY ? Number(this, INPUTPORT_Y) : fallback;
  WriteFloat(this, OUTPUTPORT_RESULT, Calculate(m_function, x, y));
}

void BlendTreeFloatMath2Node::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  UpdateAllIncomingNodes(instance, timeDelta);
  Compute();
}

void BlendTreeFloatMath2Node::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  OutputAllIncomingNodes(instance);
  Compute();
}

// --- Vector3 Math1 -----------------------------------------------------------------------------

namespace {

// Shared by both vector nodes. The literal port numbers must agree with the INPUTPORT and
// OUTPUTPORT constants of both classes: vector result at 0, float result at 1.
void SetVectorPorts(BlendSetupNode* node, uint32_t numInputs) {
  node->SetNumInputPorts(numInputs);
  node->SetInputPort("x", 0, AttributeVector3::TYPE_ID_VALUE, 0);
  if (numInputs > 1) {
    node->SetInputPort("y", 1, AttributeVector3::TYPE_ID_VALUE, 1);
  }
  node->SetNumOutputPorts(2);
  node->SetOutputPort("Vector3 Result", 0, AttributeVector3::TYPE_ID_VALUE, 0);
  node->SetOutputPort("Float Result", 1, AttributeFloat::TYPE_ID_VALUE, 1);
}

}  // namespace

BlendTreeVector3Math1Node::BlendTreeVector3Math1Node(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetVectorPorts(this, 1);
  SetInfo(kVector3Math1[0].infoText);
}

const MathFunctionInfo& BlendTreeVector3Math1Node::GetFunctionInfo(uint32_t index) {
  return kVector3Math1[index < NUM_FUNCTIONS ? index : 0];
}

void BlendTreeVector3Math1Node::RegisterAttributes() { RegisterFunctionCombo(this, kVector3Math1, NUM_FUNCTIONS); }

BlendSetupObject* BlendTreeVector3Math1Node::CreateNew(BlendSetup* blendSetup) {
  return MakeMathNode<BlendTreeVector3Math1Node>(blendSetup);
}

void BlendTreeVector3Math1Node::SetFunction(int32_t index) {
  SelectFunction(this, m_currentFunction, m_function, index, kVector3Math1, NUM_FUNCTIONS);
}

void BlendTreeVector3Math1Node::OnUpdateAttributes() { SetFunction(IntAttribute(this, ATTRIB_FUNCTION)); }

void BlendTreeVector3Math1Node::Calculate(int32_t index, const Vector3& in, Vector3& v, float& f) {
  // The input is copied before the results are cleared, so a caller may pass the same vector as
  // input and output.
  const Vector3 x = Finite(in);
  v = Vector3(0.0f, 0.0f, 0.0f);
  f = 0.0f;
  switch (index) {
    case 0: {
      const float s = x.Dot(x);
      // The threshold applies to the squared length, so vectors shorter than about 0.001 report 0.
      // Square Length below has no such cut.
      f = s > 0.000001f ? std::sqrt(s) : 0.0f;
      break;
    }
    case 1: f = x.Dot(x); break;
    case 2: {
      const float s = x.Dot(x);
      // A zero vector stays zero, which avoids dividing by its length.
      v = s > 0.0f ? x * (1.0f / std::sqrt(s)) : Vector3(0.0f, 0.0f, 0.0f);
      break;
    }
    // The cleared results are already the answer.
    case 3: break;
    case 4: v = Vector3(std::floor(x.x), std::floor(x.y), std::floor(x.z)); break;
    case 5: v = Vector3(std::ceil(x.x), std::ceil(x.y), std::ceil(x.z)); break;
    case 6: v = Vector3(std::fabs(x.x), std::fabs(x.y), std::fabs(x.z)); break;
    case 7:
    case 8: {
      // Three draws in a row, given to z, y and x in that order.
      const float rz = Draw();
      const float ry = Draw();
      const float rx = Draw();
      // The draws are kept in locals because C++ does not fix the order in which constructor
      // arguments are evaluated. Case 7 maps a draw to 0..1; case 8 doubles that and subtracts 1,
      // so a draw of 0 becomes -1.
      if (index == 7) {
        v = Vector3(rx * kRandomScale, ry * kRandomScale, rz * kRandomScale);
      } else {
        v = Vector3(rx * 2.0f * kRandomScale - 1.0f, ry * 2.0f * kRandomScale - 1.0f, rz * 2.0f * kRandomScale - 1.0f);
      }
      break;
    }
    case 9: {
      const float r1 = Draw();
      const float r2 = Draw();
      // An even height z in -1..1 and an even angle around the z axis spread the directions evenly
      // over the unit sphere. Three independent components scaled to length 1 would crowd towards
      // the corners of a cube.
      const float z = r1 * 2.0f * kRandomScale - 1.0f;
      const float phi = r2 * 6.2831855f * kRandomScale;
      const float dd = 1.0f - z * z;
      // d is the radius of the circle at height z, which gives the vector length 1: z = 0.6 gives
      // d = 0.8. The test keeps a slightly negative dd, caused by rounding near the poles, away
      // from the root.
      const float d = dd > 0.0f ? std::sqrt(dd) : 0.0f;
      v = Vector3(d * std::cos(phi), d * std::sin(phi), z);
      break;
    }
    case 10: v = -x; break;
    default: break;
  }
  v = Finite(v);
  f = Finite(f);
}

void BlendTreeVector3Math1Node::Compute() {
  SetFunction(IntAttribute(this, ATTRIB_FUNCTION));
  // Unlike the other math nodes, this one computes without a connection, taking x as zero. The
  // random functions ignore x, so they work with nothing plugged in.
  const Vector3 x = HasConnectionAtInputPort(INPUTPORT_X) ? Vector(this, INPUTPORT_X) : Vector3(0.0f, 0.0f, 0.0f);
  Vector3 v;
  float f = 0.0f;
  Calculate(m_function, x, v, f);
  // Both ports are written on each pass, so the one the function does not use holds zero rather
  // than a result from an earlier function.
  WriteVector(this, OUTPUTPORT_VECTOR, v);
  WriteFloat(this, OUTPUTPORT_FLOAT, f);
}

void BlendTreeVector3Math1Node::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  UpdateAllIncomingNodes(instance, timeDelta);
  Compute();
}

void BlendTreeVector3Math1Node::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  OutputAllIncomingNodes(instance);
  Compute();
}

// --- Vector3 Math2 -----------------------------------------------------------------------------

BlendTreeVector3Math2Node::BlendTreeVector3Math2Node(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetVectorPorts(this, 2);
  SetInfo(kVector3Math2[0].infoText);
}

const MathFunctionInfo& BlendTreeVector3Math2Node::GetFunctionInfo(uint32_t index) {
  return kVector3Math2[index < NUM_FUNCTIONS ? index : 0];
}

void BlendTreeVector3Math2Node::RegisterAttributes() {
  RegisterFunctionCombo(this, kVector3Math2, NUM_FUNCTIONS);
  AttributeSettings* s = RegisterAttribute("Static Value", "staticValue",
                                           "The static value for x or y when one of them has no incomming connection.", 7);
  // Zero by default: with one port unconnected, Add passes the other operand through, while
  // Multiply and Divide give a zero vector.
  s->SetDefaultValue(CreateAttributeVector3(0.0f, 0.0f, 0.0f));
  s->SetMinValue(CreateAttributeVector3(-kMathMax, -kMathMax, -kMathMax));
  s->SetMaxValue(CreateAttributeVector3(kMathMax, kMathMax, kMathMax));
}

BlendSetupObject* BlendTreeVector3Math2Node::CreateNew(BlendSetup* blendSetup) {
  return MakeMathNode<BlendTreeVector3Math2Node>(blendSetup);
}

void BlendTreeVector3Math2Node::SetFunction(int32_t index) {
  SelectFunction(this, m_currentFunction, m_function, index, kVector3Math2, NUM_FUNCTIONS);
}

void BlendTreeVector3Math2Node::OnUpdateAttributes() { SetFunction(IntAttribute(this, ATTRIB_FUNCTION)); }

void BlendTreeVector3Math2Node::Calculate(int32_t index, const Vector3& inX, const Vector3& inY, Vector3& v, float& f) {
  const Vector3 x = Finite(inX);
  const Vector3 y = Finite(inY);
  v = Vector3(0.0f, 0.0f, 0.0f);
  f = 0.0f;
  // Used per component, so one zero divisor clears only its own component: (6, 1, 4) by (2, 0, 8)
  // gives (3, 0, 0.5).
  auto divide = [](float a, float b) { return std::fabs(b) <= 0.000001f ? 0.0f : a / b; };
  switch (index) {
    case 0: f = x.Dot(y); break;
    case 1: v = x.Cross(y); break;
    case 2: v = x + y; break;
    case 3: v = x - y; break;
    case 4: v = Vector3(x.x * y.x, x.y * y.y, x.z * y.z); break;
    case 5: v = Vector3(divide(x.x, y.x), divide(x.y, y.y), divide(x.z, y.z)); break;
    case 6: {
      // The dot product is not clamped: rounding past 1 gives NaN, which is written as 0.
      const Vector3 a = x.SquareLength() > 0.0f ? x * (1.0f / x.Length()) : x;
      // A zero vector is left as it is. The dot product is then 0, and the angle comes out as 90
      // degrees.
      const Vector3 b = y.SquareLength() > 0.0f ? y * (1.0f / y.Length()) : y;
      f = std::acos(a.Dot(b)) * 57.29577951308232f;
      break;
    }
    default: break;
  }
  v = Finite(v);
  f = Finite(f);
}

void BlendTreeVector3Math2Node::Compute() {
  SetFunction(IntAttribute(this, ATTRIB_FUNCTION));
  const bool hasX = HasConnectionAtInputPort(INPUTPORT_X);
  const bool hasY = HasConnectionAtInputPort(INPUTPORT_Y);
  // With no operand connected, both output ports keep their earlier values.
  if (!hasX && !hasY) {
    return;
  }
  const Vector3 fallback = VectorAttribute(this, ATTRIB_STATICVALUE);
  // The static vector replaces only the missing side, so its place in Subtract, Divide or Cross
  // Product depends on which port is connected.
  const Vector3 x = hasX ? Vector(this, INPUTPORT_X) : fallback;
  const Vector3 y = hasY ? Vector(this, INPUTPORT_Y) : fallback;
  Vector3 v;
  float f = 0.0f;
  Calculate(m_function, x, y, v, f);
  WriteVector(this, OUTPUTPORT_VECTOR, v);
  WriteFloat(this, OUTPUTPORT_FLOAT, f);
}

void BlendTreeVector3Math2Node::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  UpdateAllIncomingNodes(instance, timeDelta);
  Compute();
}

void BlendTreeVector3Math2Node::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  OutputAllIncomingNodes(instance);
  Compute();
}

}  // namespace AnimKit
