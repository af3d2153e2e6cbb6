/*
 * Evaluates three kinds of value node and writes their results into output port attributes. Update
 * and Output both leave early when their flag is already set for the instance; otherwise they
 * bring source nodes up to date first and then run Compute, which depends on those fresh inputs.
 * The small helpers at the top turn attributes and inputs into finite, in-range numbers, so the
 * comparisons and casts below need no checks of their own. When a node has no connection that it
 * can decide on, Compute returns early and the outputs keep their last values.
 */
#include "animation/blend/BlendTreeLogicNodes.h"

#include <cmath>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNodeConnection.h"

namespace AnimKit {
using namespace MCore;

namespace {

// The largest finite float. LogicValue uses it with both signs, so its attributes accept the whole
// finite range.
constexpr float kLogicFloatMax = 3.4028235e38f;

// An index past the created attribute values reads as 0, and so does an infinity or NaN. Callers
// can therefore use the result in arithmetic without testing it.
float LogicFloat(const BlendSetupObject* o, uint32_t index) {
  const float v = index < o->GetNumAttributeValues() ? BlendSetupObject::GetAttributeAsFloat(o->GetAttribute(index)) : 0.0f;
  return std::isfinite(v) ? v : 0.0f;
}

// Reads through LogicFloat and truncates toward zero, so 2.7 gives 2. The range test must come
// before the cast, because converting a float that does not fit in an int32_t is undefined
// behaviour. Both bounds are exclusive: 2147483648.0 gives 0, and so does -2147483648.0.
int32_t LogicInt(const BlendSetupObject* o, uint32_t index) {
  const float v = LogicFloat(o, index);
  return v > -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : 0;
}

// A number read from an input: not a finite number reads as 0.
float LogicInput(const BlendSetupNode* node, uint32_t port) {
  const float v = node->GetInputNumberAsFloat(port);
  return std::isfinite(v) ? v : 0.0f;
}

// Writes only if the port exists, holds a value and that value is an AttributeFloat. The type test
// is what makes the static_cast valid; in the other cases the call does nothing.
void SetFloatOutput(BlendSetupNode* node, uint32_t port, float v) {
  Attribute* a = port < node->GetNumOutputPorts() ? node->GetOutputPort(port).value : nullptr;
  if (a && a->GetType() == AttributeFloat::TYPE_ID_VALUE) {
    static_cast<AttributeFloat*>(a)->SetValue(v);
  }
}

// The same guards as SetFloatOutput, for an AttributeBool.
void SetBoolOutput(BlendSetupNode* node, uint32_t port, bool v) {
  Attribute* a = port < node->GetNumOutputPorts() ? node->GetOutputPort(port).value : nullptr;
  if (a && a->GetType() == AttributeBool::TYPE_ID_VALUE) {
    static_cast<AttributeBool*>(a)->SetValue(v);
  }
}

// Registers a choice attribute whose stored value is the position in the list, with the first
// choice as default. Reordering the choices changes the meaning of stored values and of the switch
// cases that read them.
void LogicCombo(BlendSetupObject* o, const char* display, const char* internal, const char* description,
                std::initializer_list<const char*> choices) {
  AttributeSettings* s = o->RegisterAttribute(display, internal, description, 4);
  for (const char* c : choices) {
    s->AddComboValue(c);
  }
  s->SetDefaultValue(CreateAttributeInt32(0));
}

void LogicValue(BlendSetupObject* o, const char* display, const char* internal, const char* description, float value) {
  AttributeSettings* s = o->RegisterAttribute(display, internal, description, 0);
  s->SetDefaultValue(CreateAttributeFloat(value));
  s->SetMinValue(CreateAttributeFloat(-kLogicFloatMax));
  s->SetMaxValue(CreateAttributeFloat(kLogicFloatMax));
}

// Indexed by m_currentFunction. The order must match the combo choices in RegisterAttributes and
// the cases in Compute.
const char* const kBoolLogicInfo[] = {"x AND y", "x OR y", "x XOR y"};
const char* const kFloatConditionInfo[] = {"x == y", "x > y", "x < y", "x >= y", "x <= y"};

}  // namespace

// --- Bool Logic --------------------------------------------------------------------------------

BlendTreeBoolLogicNode::BlendTreeBoolLogicNode(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {
  // The port counts are set before the ports themselves. Each port constant is passed both as
  // index and as port id, so the two numbers agree in this node.
  SetNumInputPorts(2);
  SetInputPortAsNumber("x", INPUTPORT_X, INPUTPORT_X);
  SetInputPortAsNumber("y", INPUTPORT_Y, INPUTPORT_Y);
  SetNumOutputPorts(2);
  SetOutputPort("Float Result", OUTPUTPORT_VALUE, AttributeFloat::TYPE_ID_VALUE, OUTPUTPORT_VALUE);
  SetOutputPort("Bool Result", OUTPUTPORT_BOOL, AttributeBool::TYPE_ID_VALUE, OUTPUTPORT_BOOL);
  // SetFunction ignores an index equal to the current one, so the text for the initial function 0
  // has to be set here.
  SetInfo(kBoolLogicInfo[0]);
}

// The order of registration gives the attribute indices, so it must follow the ATTRIB_ constants
// in the header.
void BlendTreeBoolLogicNode::RegisterAttributes() {
  LogicCombo(this, "Logic Function", "logicFunction", "The logic function to use.", {"AND", "OR", "XOR"});
  LogicCombo(this, "Static Value", "staticValue", "Value used for x or y when the input port has no connection.",
             {"False", "True"});
  LogicValue(this, "Float Result when True", "trueResult", "The float value returned when the expression is true.", 1.0f);
  LogicValue(this, "Float Result when False", "falseResult", "The float value returned when the expression is false.",
             0.0f);
}

BlendSetupObject* BlendTreeBoolLogicNode::CreateNew(BlendSetup* blendSetup) {
  // The constructor sets up ports only. The attribute values are created here, and without them
  // LogicFloat would read 0 for each attribute, even for the true result, whose default is 1.
  auto* node = new BlendTreeBoolLogicNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

void BlendTreeBoolLogicNode::SetFunction(int32_t index) {
  // The range check protects the table lookup below: an index of 3 would read past the three
  // texts.
  if (index == m_currentFunction || index < 0 || index > 2) {
    return;
  }
  m_currentFunction = index;
  SetInfo(kBoolLogicInfo[index]);
}

void BlendTreeBoolLogicNode::OnUpdateAttributes() { SetFunction(LogicInt(this, ATTRIB_FUNCTION)); }

void BlendTreeBoolLogicNode::Compute() {
  // Read again on each evaluation, so a changed attribute takes effect even if OnUpdateAttributes
  // has not run.
  SetFunction(LogicInt(this, ATTRIB_FUNCTION));
  const bool hasX = HasConnectionAtInputPort(INPUTPORT_X);
  const bool hasY = HasConnectionAtInputPort(INPUTPORT_Y);
  if (!hasX && !hasY) {
    return;
  }
  // Only the low byte counts and it must be exactly 1: a stored 2 reads as false, while 257 reads
  // as true.
  const bool fallback = (LogicInt(this, ATTRIB_STATICVALUE) & 0xFF) == 1;
  const bool x = hasX ? GetInputNumberAsBool(INPUTPORT_X) : fallback;
  const bool y = hasY ? GetInputNumberAsBool(INPUTPORT_Y) : fallback;
  // Example: x is connected and true, y is unconnected with static value False, and the function
  // is XOR (2). The result is true, so the bool port gets true and the float port gets the
  // "trueResult" value, 1.0 by default.
  bool result = false;
  switch (m_currentFunction) {
    case 0: result = x && y; break;
    case 1: result = x || y; break;
    default: result = x != y; break;
  }
  SetBoolOutput(this, OUTPUTPORT_BOOL, result);
  SetFloatOutput(this, OUTPUTPORT_VALUE, LogicFloat(this, result ? ATTRIB_TRUERESULT : ATTRIB_FALSERESULT));
}

void BlendTreeBoolLogicNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  // Sources go first, because Compute reads the values they leave at the input ports.
  UpdateAllIncomingNodes(instance, timeDelta);
  Compute();
}

void BlendTreeBoolLogicNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  OutputAllIncomingNodes(instance);
  // Computed again after the sources' Output, since their values may differ from those seen in
  // Update.
  Compute();
}

// --- Float Switch ------------------------------------------------------------------------------

BlendTreeFloatSwitchNode::BlendTreeFloatSwitchNode(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(6);
  const char* cases[] = {"Case 0", "Case 1", "Case 2", "Case 3", "Case 4"};
  // Case ports take indices 0 to 4, the same numbers as the static case attributes. Compute relies
  // on this when it uses one number for both.
  for (uint32_t i = 0; i < 5; ++i) {
    SetInputPortAsNumber(cases[i], i, i);
  }
  SetInputPortAsNumber("Decision Value", INPUTPORT_DECISION, INPUTPORT_DECISION);
  SetNumOutputPorts(1);
  SetOutputPort("Result", OUTPUTPORT_RESULT, AttributeFloat::TYPE_ID_VALUE, OUTPUTPORT_RESULT);
}

void BlendTreeFloatSwitchNode::RegisterAttributes() {
  const char* display[] = {"Static Case 0", "Static Case 1", "Static Case 2", "Static Case 3", "Static Case 4"};
  const char* internal[] = {"case0Value", "case1Value", "case2Value", "case3Value", "case4Value"};
  const char* description[] = {"Value used for case 0, when it has no input.", "Value used for case 1, when it has no input.",
                               "Value used for case 2, when it has no input.", "Value used for case 3, when it has no input.",
                               "Value used for case 4, when it has no input."};
  for (uint32_t i = 0; i < 5; ++i) {
    LogicValue(this, display[i], internal[i], description[i], 0.0f);
  }
}

BlendSetupObject* BlendTreeFloatSwitchNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeFloatSwitchNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

uint32_t BlendTreeFloatSwitchNode::PickCase(float decision) {
  // NaN, both infinities, negative numbers and fractions below 1 go to case 0. Testing this first
  // keeps the cast below within range.
  if (!std::isfinite(decision) || decision < 1.0f) {
    return 0;
  }
  // Examples: 2.9 picks case 2, 4.0 and 250.0 pick case 4.
  return decision >= 4.0f ? 4u : static_cast<uint32_t>(decision);
}

void BlendTreeFloatSwitchNode::Compute(BlendSetupInstance* instance) {
  const BlendSetupNodeConnection* decision = FindConnectionAtInputPort(INPUTPORT_DECISION);
  // The static cases do not apply without a decision: the result port keeps its last value.
  if (!decision) {
    return;
  }
  // The decision source must be output before its number is read. After that only the picked
  // case's source is output here, so the other case branches are not evaluated by this method.
  decision->GetSourceNode()->Output(instance);
  const uint32_t d = PickCase(GetInputNumberAsFloat(INPUTPORT_DECISION));
  if (const BlendSetupNodeConnection* c = FindConnectionAtInputPort(d)) {
    c->GetSourceNode()->Output(instance);
    SetFloatOutput(this, OUTPUTPORT_RESULT, LogicInput(this, d));
  } else {
    // The picked port has no connection, so the static attribute with the same index supplies the
    // result. With decision 3.5 that is "case3Value".
    SetFloatOutput(this, OUTPUTPORT_RESULT, LogicFloat(this, d));
  }
}

void BlendTreeFloatSwitchNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  UpdateAllIncomingNodes(instance, timeDelta);
  Compute(instance);
}

void BlendTreeFloatSwitchNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  // There is no OutputAllIncomingNodes here, unlike in the other two nodes: Compute outputs just
  // the sources it needs.
  Compute(instance);
}

// --- Float Condition ---------------------------------------------------------------------------

BlendTreeFloatConditionNode::BlendTreeFloatConditionNode(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(2);
  SetInputPortAsNumber("x", INPUTPORT_X, INPUTPORT_X);
  SetInputPortAsNumber("y", INPUTPORT_Y, INPUTPORT_Y);
  SetNumOutputPorts(2);
  SetOutputPort("Float Result", OUTPUTPORT_VALUE, AttributeFloat::TYPE_ID_VALUE, OUTPUTPORT_VALUE);
  SetOutputPort("Bool Result", OUTPUTPORT_BOOL, AttributeBool::TYPE_ID_VALUE, OUTPUTPORT_BOOL);
  SetInfo(kFloatConditionInfo[0]);
}

// The choices of the first combo must stay in the order of kFloatConditionInfo and the switch in
// Compute. The six registrations follow the ATTRIB_ constants.
void BlendTreeFloatConditionNode::RegisterAttributes() {
  LogicCombo(this, "Condition Function", "conditionFunction", "The condition function to use.",
             {"Is Equal", "Is Greater", "Is Less", "Is Greater Or Equal", "Is Less Or Equal"});
  LogicValue(this, "Static Value", "staticValue", "Value used for x or y when the input port has no connection.", 0.0f);
  LogicValue(this, "Result when True", "trueResult", "The value returned when the expression is true.", 1.0f);
  LogicValue(this, "Result when False", "falseResult", "The value returned when the expression is false.", 0.0f);
  LogicCombo(this, "True Return Mode", "trueMode", "What to return when the result is true.",
             {"Return True Value", "Return X", "Return Y"});
  LogicCombo(this, "False Return Mode", "falseMode", "What to return when the result is false.",
             {"Return False Value", "Return X", "Return Y"});
}

BlendSetupObject* BlendTreeFloatConditionNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeFloatConditionNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

void BlendTreeFloatConditionNode::SetFunction(int32_t index) {
  // Indices 0 to 4 are valid, matching the five texts. Others leave both the function and the info
  // text as they were.
  if (index == m_currentFunction || index < 0 || index > 4) {
    return;
  }
  m_currentFunction = index;
  SetInfo(kFloatConditionInfo[index]);
}

void BlendTreeFloatConditionNode::OnUpdateAttributes() { SetFunction(LogicInt(this, ATTRIB_FUNCTION)); }

void BlendTreeFloatConditionNode::Compute() {
  SetFunction(LogicInt(this, ATTRIB_FUNCTION));
  const bool hasX = HasConnectionAtInputPort(INPUTPORT_X);
  const bool hasY = HasConnectionAtInputPort(INPUTPORT_Y);
  if (!hasX && !hasY) {
    return;
  }
  // One static value serves whichever input lacks a connection. Both cannot use it at once,
  // because of the return above.
  const float fallback = LogicFloat(this, ATTRIB_STATICVALUE);
  const float x = hasX ? LogicInput(this, INPUTPORT_X) : fallback;
  const float y = hasY ? LogicInput(this, INPUTPORT_Y) : fallback;
  bool c = false;
  switch (m_currentFunction) {
    // Equality has an absolute tolerance of 0.000001, so 0.5 equals 0.5000005. The other
    // comparisons are exact, so x can be "equal" to y and also less than y.
    case 0: c = std::fabs(x - y) <= 0.000001f; break;
    case 1: c = x > y; break;
    case 2: c = x < y; break;
    case 3: c = x >= y; break;
    default: c = x <= y; break;
  }
  SetBoolOutput(this, OUTPUTPORT_BOOL, c);
  // The result selects which mode attribute is read. Example: x is 3, y is unconnected with static
  // value 5, and the function is "Is Less": c is true, and true mode 2 returns y, so the float
  // port gets 5.
  switch (LogicInt(this, c ? ATTRIB_TRUEMODE : ATTRIB_FALSEMODE)) {
    case 0: SetFloatOutput(this, OUTPUTPORT_VALUE, LogicFloat(this, c ? ATTRIB_TRUERESULT : ATTRIB_FALSERESULT)); break;
    case 1: SetFloatOutput(this, OUTPUTPORT_VALUE, x); break;
    case 2: SetFloatOutput(this, OUTPUTPORT_VALUE, y); break;
    // An unknown mode leaves the float port at its last value, although the bool port has already
    // been updated.
    default: break;
  }
}

void BlendTreeFloatConditionNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  UpdateAllIncomingNodes(instance, timeDelta);
  Compute();
}

void BlendTreeFloatConditionNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  OutputAllIncomingNodes(instance);
  Compute();
}

}  // namespace AnimKit
