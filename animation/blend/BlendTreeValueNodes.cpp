/*
 * Three nodes turn float inputs into one float on their own output port. Update brings the
 * incoming nodes up to date and then computes, while Output lets the sources write their values
 * and computes again; a flag per pass on the instance stops a second run. Direction and remapper
 * results depend only on ports and attributes. Smoothing also keeps a time step and a current
 * value per instance, which UpdateUniqueData creates, Rewind seeds and Step advances.
 */
#include "animation/blend/BlendTreeValueNodes.h"

#include <cmath>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNodeConnection.h"

namespace AnimKit {
using namespace MCore;

namespace {

// Default bounds for ValueSetting, so an attribute without limits of its own spans the whole
// finite float range.
constexpr float kValueFloatMax = 3.4028235e38f;

// The fallback serves only an index past the stored values. A stored value that is not finite
// reads as 0 instead, so an infinite interpolation speed becomes 0 and not 0.75.
float ValueAttribute(const BlendSetupObject* o, uint32_t index, float fallback) {
  const float v = index < o->GetNumAttributeValues() ? BlendSetupObject::GetAttributeAsFloat(o->GetAttribute(index)) : fallback;
  return std::isfinite(v) ? v : 0.0f;
}

// Inputs that are not finite numbers read as 0, so no NaN reaches the weights they feed.
float ValueInput(const BlendSetupNode* node, uint32_t port) {
  const float v = node->GetInputNumberAsFloat(port);
  return std::isfinite(v) ? v : 0.0f;
}

// A port that is out of range, empty or not of float type is skipped silently. The type check is
// what makes the cast below valid.
void WriteResult(BlendSetupNode* node, uint32_t port, float v) {
  Attribute* a = port < node->GetNumOutputPorts() ? node->GetOutputPort(port).value : nullptr;
  if (a && a->GetType() == AttributeFloat::TYPE_ID_VALUE) {
    static_cast<AttributeFloat*>(a)->SetValue(v);
  }
}

// Call this in the order of the node's ATTRIB_ constants, because values are later read back by
// index.
void ValueSetting(BlendSetupObject* o, const char* display, const char* internal, const char* description, float value,
                  uint32_t interfaceType = 0, float minValue = -kValueFloatMax, float maxValue = kValueFloatMax) {
  AttributeSettings* s = o->RegisterAttribute(display, internal, description, interfaceType);
  s->SetDefaultValue(CreateAttributeFloat(value));
  s->SetMinValue(CreateAttributeFloat(minValue));
  s->SetMaxValue(CreateAttributeFloat(maxValue));
}

}  // namespace

// --- Direction To Weight -----------------------------------------------------------------------

BlendTreeDirectionToWeightNode::BlendTreeDirectionToWeightNode(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(2);
  SetInputPort("Direction X", INPUTPORT_X, AttributeFloat::TYPE_ID_VALUE, INPUTPORT_X);
  SetInputPort("Direction Y", INPUTPORT_Y, AttributeFloat::TYPE_ID_VALUE, INPUTPORT_Y);
  SetNumOutputPorts(1);
  SetOutputPort("Weight", OUTPUTPORT_WEIGHT, AttributeFloat::TYPE_ID_VALUE, OUTPUTPORT_WEIGHT);
}

// Values are created as a separate step after construction, so the caller receives a node whose
// attributes can be read at once.
BlendSetupObject* BlendTreeDirectionToWeightNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeDirectionToWeightNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

// An arc cosine covers only half a turn, so the sign of x and y picks the quadrant and its offset.
// For (-1, -1) the last branch gives acos(0.7071) + 3.1416 = 3.927, and dividing by a full turn
// yields 0.625. The result can reach exactly 1 just below +X: (1, -0.0000001) gives 6.2831855 - 0.
float BlendTreeDirectionToWeightNode::CalcWeight(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    return 0.0f;
  }
  // A zero vector has no length to divide by: n would be infinite and x * n a NaN. Both components
  // must be tiny, so (0, 0.5) still goes through the normal path.
  if (std::fabs(x) <= 0.000001f && std::fabs(y) <= 0.000001f) {
    x = 1.0f;
    y = 0.0f;
  }
  const float n = 1.0f / std::sqrt(x * x + y * y);
  // Rounding may push a cosine just past 1.
  auto arc = [](float c) { return std::acos(c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c)); };
  float a = 0.0f;
  if (x >= 0.0f) {
    // The cosine of x is the same above and below the axis, so the lower half is mirrored: (0, -1)
    // gives 6.2832 - 1.5708, which is 0.75 of a turn.
    a = y >= 0.0f ? arc(x * n) : 6.2831855f - arc(x * n);
  } else {
    // Each arc starts at the quadrant's first axis: from +Y for the upper left, from -X for the
    // lower left.
    a = y >= 0.0f ? arc(y * n) + 1.5707964f : arc(-x * n) + 3.1415927f;
  }
  return a / 6.2831855f;
}

// With a missing connection or a disabled node the weight is written as 0, so no earlier result
// lingers, and the sources are not asked for output.
void BlendTreeDirectionToWeightNode::Compute(BlendSetupInstance* instance) {
  if (GetNumConnections() < 2 || GetIsDisabled()) {
    WriteResult(this, OUTPUTPORT_WEIGHT, 0.0f);
    return;
  }
  // Must come before the inputs are read, since the sources fill the values seen at the ports.
  OutputAllIncomingNodes(instance);
  WriteResult(this, OUTPUTPORT_WEIGHT, CalcWeight(ValueInput(this, INPUTPORT_X), ValueInput(this, INPUTPORT_Y)));
}

void BlendTreeDirectionToWeightNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  UpdateAllIncomingNodes(instance, timeDelta);
  Compute(instance);
}

void BlendTreeDirectionToWeightNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  Compute(instance);
}

// --- Range Remapper ----------------------------------------------------------------------------

BlendTreeRangeRemapperNode::BlendTreeRangeRemapperNode(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(1);
  SetInputPortAsNumber("x", INPUTPORT_X, INPUTPORT_X);
  SetNumOutputPorts(1);
  // The port sits at index 0 but carries the ID 1, so index and ID are not interchangeable here.
  SetOutputPort("Result", OUTPUTPORT_RESULT, AttributeFloat::TYPE_ID_VALUE, PORTID_OUTPUT_RESULT);
}

void BlendTreeRangeRemapperNode::RegisterAttributes() {
  ValueSetting(this, "Input Min", "inputMin", "The minimum incoming value. Values below the minimum will be clipped.", 0.0f);
  ValueSetting(this, "Input Max", "inputMax", "The maximum incoming value. Values above the maximum will be clipped.", 1.0f);
  ValueSetting(this, "Output Min", "outputMin", "The minimum outgoing value.", 0.0f);
  ValueSetting(this, "Output Max", "outputMax", "The maximum outgoing value.", 1.0f);
}

BlendSetupObject* BlendTreeRangeRemapperNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeRangeRemapperNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

// Clips to the input range, then maps linearly. With input 0 to 10 and output 1 to 3, 2.5 gives
// 0.25 * 2 + 1 = 1.5, and 12 is clipped to 10 and gives 3. An Output Min above Output Max simply
// reverses the slope.
float BlendTreeRangeRemapperNode::Remap(float v) const {
  const float inMin = ValueAttribute(this, ATTRIB_INPUTMIN, 0.0f);
  const float inMax = ValueAttribute(this, ATTRIB_INPUTMAX, 1.0f);
  const float outMin = ValueAttribute(this, ATTRIB_OUTPUTMIN, 0.0f);
  const float outMax = ValueAttribute(this, ATTRIB_OUTPUTMAX, 1.0f);
  v = std::isfinite(v) ? v : 0.0f;
  v = v < inMin ? inMin : v;
  v = v > inMax ? inMax : v;
  // An input range of almost no width would divide by zero; every value then maps to Output Min.
  if (std::fabs(inMax - inMin) > 0.000001f) {
    return (v - inMin) / (inMax - inMin) * (outMax - outMin) + outMin;
  }
  return outMin;
}

// Without a connection nothing is written and the output port keeps what it held. A disabled node
// passes its input on unmapped.
void BlendTreeRangeRemapperNode::Compute(BlendSetupInstance* instance) {
  const BlendSetupNodeConnection* c = FindConnectionAtInputPort(INPUTPORT_X);
  if (!c) {
    return;
  }
  c->GetSourceNode()->Output(instance);
  const float v = ValueInput(this, INPUTPORT_X);
  WriteResult(this, OUTPUTPORT_RESULT, GetIsDisabled() ? v : Remap(v));
}

void BlendTreeRangeRemapperNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  UpdateAllIncomingNodes(instance, timeDelta);
  Compute(instance);
}

void BlendTreeRangeRemapperNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  Compute(instance);
}

// --- Smoothing ---------------------------------------------------------------------------------

void SmoothingUniqueData::WriteFields(UniqueDataWriter& out) const {
  // ReadFields must read the same fields in this order: base fields, time step, current value.
  NodeUniqueData::WriteFields(out);
  out.WriteFloat(timeStep);
  out.WriteFloat(currentValue);
}

void SmoothingUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  const float step = in.ReadFloat();
  const float value = in.ReadFloat();
  // Without a buffer the values just read are dropped and the fields stay as they were. Stored
  // data is cleaned on the way in: a step that is negative or not finite becomes 0, which makes
  // the next Step hold its value.
  if (in.HasBuffer()) {
    timeStep = std::isfinite(step) && step > 0.0f ? step : 0.0f;
    currentValue = std::isfinite(value) ? value : 0.0f;
  }
}

BlendTreeSmoothingNode::BlendTreeSmoothingNode(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(1);
  SetInputPortAsNumber("Dest", INPUTPORT_DEST, INPUTPORT_DEST);
  SetNumOutputPorts(1);
  SetOutputPort("Result", OUTPUTPORT_RESULT, AttributeFloat::TYPE_ID_VALUE, OUTPUTPORT_RESULT);
}

void BlendTreeSmoothingNode::RegisterAttributes() {
  ValueSetting(this, "Interpolation Speed", "interpolationSpeed", "The interpolation speed where 1.0 means it will "
                                                                  "directly jump to the destination value.",
               0.75f, 1, 0.0f, 1.0f);
  // Registered directly because ValueSetting creates only float defaults.
  RegisterAttribute("Use Start Value", "useStartValue",
                    "Enable this to use the start value, otherwise the first input value will be used as start value.", 5)
      ->SetDefaultValue(CreateAttributeBool(true));
  ValueSetting(this, "Start Value", "startValue", "The initial value, when the node gets activated.", 0.0f);
}

BlendSetupObject* BlendTreeSmoothingNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeSmoothingNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

SmoothingUniqueData* BlendTreeSmoothingNode::Data(BlendSetupInstance* instance) const {
  return static_cast<SmoothingUniqueData*>(instance->GetUniqueData(this));
}

// Creates the data on first use, and only once the node has an object index. An unconnected node
// is reset to 0, matching the 0 that Step outputs for it.
void BlendTreeSmoothingNode::UpdateUniqueData(BlendSetupInstance* instance) {
  SmoothingUniqueData* d = Data(instance);
  if (!d && GetObjectIndex() >= 0) {
    instance->SetUniqueData(new SmoothingUniqueData(this));
    d = Data(instance);
  }
  if (d && !HasConnectionAtInputPort(INPUTPORT_DEST)) {
    d->currentValue = 0.0f;
  }
}

bool BlendTreeSmoothingNode::Step(BlendSetupInstance* instance) {
  const BlendSetupNodeConnection* c = FindConnectionAtInputPort(INPUTPORT_DEST);
  if (!c) {
    WriteResult(this, OUTPUTPORT_RESULT, 0.0f);
    return false;
  }
  const float v = ValueInput(this, INPUTPORT_DEST);
  SmoothingUniqueData* d = Data(instance);
  // A disabled node passes the input straight through and leaves currentValue alone, so smoothing
  // later resumes from the old value.
  if (GetIsDisabled() || !d) {
    WriteResult(this, OUTPUTPORT_RESULT, v);
    return false;
  }
  // The blend factor grows with elapsed time. Speed 0.75 and a step of 1/60 s give k = 0.125, so
  // from 0 towards 8 the value goes to 1, then to 1.875. A fresh time step of 0 gives k = 0 and
  // holds the value.
  const float k = ValueAttribute(this, ATTRIB_SPEED, 0.75f) * d->timeStep * 10.0f;
  // From about 1 upwards k would overshoot the target, so the value jumps to it instead. At speed
  // 0.75 that happens from steps of about 0.133 s.
  d->currentValue = k < 0.99999f ? (1.0f - k) * d->currentValue + k * v : v;
  WriteResult(this, OUTPUTPORT_RESULT, d->currentValue);
  return true;
}

void BlendTreeSmoothingNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  UpdateAllIncomingNodes(instance, timeDelta);
  if (Step(instance)) {
    // Stored after the step, so the step above used the previous time step and a following Output
    // uses this one. Step returned true only after finding the data, so the pointer is not null.
    Data(instance)->timeStep = std::isfinite(timeDelta) && timeDelta > 0.0f ? timeDelta : 0.0f;
  }
}

void BlendTreeSmoothingNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  OutputAllIncomingNodes(instance);
  Step(instance);
}

void BlendTreeSmoothingNode::Rewind(BlendSetupInstance* instance) {
  BlendSetupNode::Rewind(instance);
  SmoothingUniqueData* d = Data(instance);
  if (!d) {
    return;
  }
  // The bool is read as a float, and a missing attribute counts as true.
  if (ValueAttribute(this, ATTRIB_USESTARTVALUE, 1.0f) != 0.0f) {
    d->currentValue = ValueAttribute(this, ATTRIB_STARTVALUE, 0.0f);
  } else if (const BlendSetupNodeConnection* c = FindConnectionAtInputPort(INPUTPORT_DEST)) {
    // The source has to write its value before the port is read as the starting point. With
    // neither a start value nor a connection, currentValue is left unchanged.
    c->GetSourceNode()->Output(instance);
    d->currentValue = ValueInput(this, INPUTPORT_DEST);
  }
}

}  // namespace AnimKit
