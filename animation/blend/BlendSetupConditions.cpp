/*
 * Implements transition conditions on play time, elapsed time, state events, motion progress and
 * parameter values. Their settings are attributes, and OnUpdateAttributes turns the names stored
 * there into node pointers or a parameter index, so it has to run again when those names change.
 * What differs between instances lives in a record that the Data methods create on demand. For
 * state and motion conditions an event handler, registered by TestCondition, writes into that
 * record. A flag set there lasts until Reset or, for a ranged motion event, until the event ends.
 */
#include "animation/blend/BlendSetupConditions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendTreeMotionNode.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/Motion.h"
#include "animation/motion/PlayBackInfo.h"

namespace AnimKit {
using namespace MCore;

namespace {

// The largest finite float, used as the bound of settings that have no practical limit.
constexpr float kConditionFloatMax = 3.4028235e38f;

// Text for a missing or non-string attribute is empty rather than null, because callers hand the
// result straight to strcmp or read its first character.
const char* ConditionText(const BlendSetupObject* o, uint32_t index) {
  const Attribute* a = index < o->GetNumAttributeValues() ? o->GetAttribute(index) : nullptr;
  return a && a->GetType() == AttributeString::TYPE_ID_VALUE ? static_cast<const AttributeString*>(a)->GetValue().AsChar()
                                                             : "";
}

// Read by the parameter test of every transition in every update, so kept in its callers.
[[gnu::always_inline]] inline float ConditionFloat(const BlendSetupObject* o, uint32_t index) {
  const float v = index < o->GetNumAttributeValues() ? BlendSetupObject::GetAttributeAsFloat(o->GetAttribute(index)) : 0.0f;
  // NaN would make every ordered comparison in the tests false, and an infinite target would not
  // be reached, so both count as 0.
  return std::isfinite(v) ? v : 0.0f;
}

[[gnu::always_inline]] inline int32_t ConditionInt(const BlendSetupObject* o, uint32_t index) {
  const Attribute* a = index < o->GetNumAttributeValues() ? o->GetAttribute(index) : nullptr;
  if (a && a->GetType() == AttributeInt32::TYPE_ID_VALUE) {
    return static_cast<const AttributeInt32*>(a)->GetValue();
  }
  const float v = ConditionFloat(o, index);
  // The range is checked before the cast, as converting an out-of-range float to int32_t is
  // undefined: 2.9 gives 2 and 3e9 gives 0.
  return v >= -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : 0;
}

void SetConditionText(BlendSetupObject* o, uint32_t index, const char* text) {
  Attribute* a = index < o->GetNumAttributeValues() ? o->GetAttribute(index) : nullptr;
  if (a && a->GetType() == AttributeString::TYPE_ID_VALUE) {
    static_cast<AttributeString*>(a)->SetValue(text);
  }
}

// Stored node names follow renames and are emptied when their node goes.
void RenameStoredNode(BlendSetupObject* o, uint32_t index, const BlendSetupNode* node, const char* oldName) {
  // The text is replaced only when it equals the old name, so a condition watching another node
  // keeps its own. The node must already carry its new name here: for a rename from Idle to Rest,
  // the stored Idle becomes Rest.
  if (node && oldName && std::strcmp(ConditionText(o, index), oldName) == 0) {
    SetConditionText(o, index, node->GetName());
  }
}

void ForgetStoredNode(BlendSetupObject* o, uint32_t index, const BlendSetupNode* node) {
  if (node && node->GetNameId() >= 0 && std::strcmp(ConditionText(o, index), node->GetName()) == 0) {
    SetConditionText(o, index, "");
  }
}

AttributeSettings* FloatSetting(BlendSetupObject* o, const char* display, const char* internal, const char* description,
                                float value, float minValue, float maxValue) {
  AttributeSettings* s = o->RegisterAttribute(display, internal, description, 0);
  s->SetDefaultValue(CreateAttributeFloat(value));
  s->SetMinValue(CreateAttributeFloat(minValue));
  s->SetMaxValue(CreateAttributeFloat(maxValue));
  return s;
}

// The stored value is a position in the choices, and ComboText shows the entry at that same
// position. The tests compare the number with their constants, so reordering the choices would
// change the label without changing what the condition does.
AttributeSettings* ComboSetting(BlendSetupObject* o, const char* display, const char* internal, const char* description,
                                int32_t value, std::initializer_list<const char*> choices) {
  AttributeSettings* s = o->RegisterAttribute(display, internal, description, 4);
  for (const char* c : choices) {
    s->AddComboValue(c);
  }
  s->SetDefaultValue(CreateAttributeInt32(value));
  return s;
}

const char* ComboText(const BlendSetupObject* o, uint32_t index) {
  const AttributeSettings* s = o->GetAttributeSettings(index);
  const int32_t v = ConditionInt(o, index);
  return s && v >= 0 && static_cast<uint32_t>(v) < s->GetNumComboValues() ? s->GetComboValue(static_cast<uint32_t>(v)) : "";
}

// The editor's tooltip: a two-column HTML table, bold labels; names are escaped so a '<' in a
// node name does not break the table.
class Tooltip {
 public:
  explicit Tooltip(const BlendSetupObject* o) {
    m_text = "<table border=\"0\">";
    Row("Condition Type: ", o->GetTypeString());
  }
  // The value must not be null, since it is read up to its terminator. Only the value is escaped;
  // labels go in as they are. The tooltip itself is returned so that rows can be chained.
  Tooltip& Row(const char* label, const char* value) {
    m_text.Append("<tr><td><b>").Append(label).Append("</b></td><td>");
    for (const char* c = value; *c; ++c) {
      switch (*c) {
        case '<': m_text.Append("&lt;"); break;
        case '>': m_text.Append("&gt;"); break;
        case '&': m_text.Append("&amp;"); break;
        default: m_text.Append(*c); break;
      }
    }
    m_text.Append("</td></tr>");
    return *this;
  }
  Tooltip& Seconds(const char* label, float seconds) {
    String v;
    v.Format("%.2f secs", static_cast<double>(seconds));
    return Row(label, v.AsChar());
  }
  Tooltip& Value(const char* label, float value) {
    String v;
    v.Format("%.3f", static_cast<double>(value));
    return Row(label, v.AsChar());
  }
  // Closes the table in the stored text, so it is called once, after the last row.
  String Done() {
    m_text.Append("</table>");
    return m_text;
  }

 private:
  String m_text;
};

// Creating the attribute values is a separate step after construction. The conditions read their
// settings through these values, and the readers above answer 0 or empty text for an index that
// has none. The caller receives the new object.
template <typename T>
T* MakeCondition(BlendSetup* blendSetup) {
  auto* c = new T(blendSetup);
  c->CreateAttributeValues();
  return c;
}

}  // namespace

// --- Play time ---------------------------------------------------------------------------------

void BlendSetupPlayTimeCondition::RegisterAttributes() {
  RegisterAttribute("Node", "nodeID", "The node to use the play time from.", 24)->SetDefaultValue(CreateAttributeString(""));
  FloatSetting(this, "Play Time In Seconds", "countDownTime", "The play time in seconds.", 1.0f, 0.0f, kConditionFloatMax);
  ComboSetting(this, "Mode", "mode", "The way how to check the play time.", 0,
               {"Reached Play Time X", "Reached End", "Less Than X Seconds Left"});
}

BlendSetupObject* BlendSetupPlayTimeCondition::CreateNew(BlendSetup* blendSetup) {
  return MakeCondition<BlendSetupPlayTimeCondition>(blendSetup);
}

String BlendSetupPlayTimeCondition::GetSummary() const {
  String s;
  s.Format("%s: NodeName='%s', Play Time=%.2f secs, Mode='%s'", GetTypeString(), ConditionText(this, ATTRIB_NODE),
           static_cast<double>(ConditionFloat(this, ATTRIB_PLAYTIME)), ComboText(this, ATTRIB_MODE));
  return s;
}

String BlendSetupPlayTimeCondition::GetTooltip() const {
  return Tooltip(this)
      .Row("Node: ", ConditionText(this, ATTRIB_NODE))
      .Seconds("Play Time: ", ConditionFloat(this, ATTRIB_PLAYTIME))
      .Row("Mode: ", ComboText(this, ATTRIB_MODE))
      .Done();
}

void BlendSetupPlayTimeCondition::OnUpdateAttributes() {
  // Looked up here so that a test in each update need not search the tree. The pointer is null
  // when no node has the name, and the test is then false.
  m_node = m_blendSetup ? m_blendSetup->FindNodeByName(ConditionText(this, ATTRIB_NODE)) : nullptr;
}

void BlendSetupPlayTimeCondition::OnRenamedNode(BlendSetup*, BlendSetupNode* node, const char* oldName) {
  RenameStoredNode(this, ATTRIB_NODE, node, oldName);
}

void BlendSetupPlayTimeCondition::OnRemoveNode(BlendSetup*, BlendSetupNode* node) {
  ForgetStoredNode(this, ATTRIB_NODE, node);
  // The pointer is dropped along with the name, since a test after the removal would otherwise use
  // a node that is gone.
  if (node == m_node) {
    m_node = nullptr;
  }
}

bool BlendSetupPlayTimeCondition::TestCondition(BlendSetupInstance* instance) {
  if (!m_node) {
    return false;
  }
  const float t = m_node->GetCurrentPlayTime(instance);
  const NodeUniqueData* d = m_node->FindUniqueNodeData(instance);
  const float duration = d ? d->GetDuration() : 0.0f;
  const float x = ConditionFloat(this, ATTRIB_PLAYTIME);
  // With a duration of 2 seconds and a play time setting of 0.5, the first mode holds from 0.5 on,
  // the second from just under 2 and the third from about 1.5. The small tolerance absorbs
  // rounding in the time. A mode outside the three is false.
  switch (ConditionInt(this, ATTRIB_MODE)) {
    case MODE_REACHEDTIME:
      return t >= x;
    case MODE_REACHEDEND:
      return t >= duration - 0.000001f;
    case MODE_TIMELEFT:
      return x + 0.000001f >= duration - t;
    default:
      return false;
  }
}

// --- Time --------------------------------------------------------------------------------------

void TimeConditionUniqueData::WriteFields(UniqueDataWriter& out) const {
  BlendSetupUniqueData::WriteFields(out);
  out.WriteFloat(elapsedTime);
  out.WriteFloat(countDownTime);
}

void TimeConditionUniqueData::ReadFields(UniqueDataReader& in) {
  BlendSetupUniqueData::ReadFields(in);
  // Values are read in the order WriteFields writes them, base fields first; changing one side
  // alone would misread the rest. Both are read before HasBuffer is asked, and without a buffer
  // the record keeps what it had. A non-finite value becomes 0.
  const float elapsed = in.ReadFloat();
  const float target = in.ReadFloat();
  if (in.HasBuffer()) {
    elapsedTime = std::isfinite(elapsed) ? elapsed : 0.0f;
    countDownTime = std::isfinite(target) ? target : 0.0f;
  }
}

void BlendSetupTimeCondition::RegisterAttributes() {
  FloatSetting(this, "Count Down Time In Seconds", "countDownTime",
               "The amount of seconds the condition will count down until the condition will trigger.", 1.0f, 0.0f,
               kConditionFloatMax);
  RegisterAttribute("Use Randomization", "randomization",
                    "When randomization is enabled the count down time will be a random one between the min and max "
                    "random time.",
                    5)
      ->SetDefaultValue(CreateAttributeBool(false));
  FloatSetting(this, "Min Random Time In Seconds", "minRandomTime", "The minimum randomized count down time.", 0.0f, 0.0f,
               kConditionFloatMax);
  FloatSetting(this, "Max Random Time In Seconds", "maxRandomTime", "The maximum randomized count down time.", 1.0f, 0.0f,
               kConditionFloatMax);
}

BlendSetupObject* BlendSetupTimeCondition::CreateNew(BlendSetup* blendSetup) {
  return MakeCondition<BlendSetupTimeCondition>(blendSetup);
}

String BlendSetupTimeCondition::GetSummary() const {
  String s;
  s.Format("%s: Count Down=%.2f secs, RandomizationUsed=%d, Random Count Down Range=(%.2f secs, %.2f secs)",
           GetTypeString(), static_cast<double>(ConditionFloat(this, ATTRIB_COUNTDOWN)),
           ConditionInt(this, ATTRIB_RANDOMIZATION), static_cast<double>(ConditionFloat(this, ATTRIB_MINRANDOM)),
           static_cast<double>(ConditionFloat(this, ATTRIB_MAXRANDOM)));
  return s;
}

String BlendSetupTimeCondition::GetTooltip() const {
  String range;
  range.Format("%.2f secs - %.2f secs", static_cast<double>(ConditionFloat(this, ATTRIB_MINRANDOM)),
               static_cast<double>(ConditionFloat(this, ATTRIB_MAXRANDOM)));
  return Tooltip(this)
      .Seconds("Count Down: ", ConditionFloat(this, ATTRIB_COUNTDOWN))
      .Row("Randomization Used: ", ConditionInt(this, ATTRIB_RANDOMIZATION) != 0 ? "Yes" : "No")
      .Row("Random Count Down Range: ", range.AsChar())
      .Done();
}

// Creates the record on first use. The result can still be null for a condition without an object
// index, so callers check it.
TimeConditionUniqueData* BlendSetupTimeCondition::Data(BlendSetupInstance* instance) {
  UpdateUniqueData(instance);
  return static_cast<TimeConditionUniqueData*>(instance->GetUniqueData(this));
}

void BlendSetupTimeCondition::UpdateUniqueData(BlendSetupInstance* instance) {
  // An object index below 0 means the condition has no place in the setup and so no slot for a
  // record.
  if (!instance->GetUniqueData(this) && GetObjectIndex() >= 0) {
    instance->SetUniqueData(new TimeConditionUniqueData(this));
  }
}

void BlendSetupTimeCondition::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TimeConditionUniqueData* d = Data(instance)) {
    // A non-finite step adds nothing; one NaN would stay in the sum and keep the comparison false
    // until the next Reset.
    d->elapsedTime += std::isfinite(timeDelta) ? timeDelta : 0.0f;
  }
}

// Restarts the clock and fixes the target in the record. TestCondition reads the target from
// there, so a changed setting takes effect at the next Reset, and a random target stays the same
// while the time runs.
void BlendSetupTimeCondition::Reset(BlendSetupInstance* instance) {
  TimeConditionUniqueData* d = Data(instance);
  if (!d) {
    return;
  }
  d->elapsedTime = 0.0f;
  if (ConditionInt(this, ATTRIB_RANDOMIZATION) != 0) {
    const float minTime = ConditionFloat(this, ATTRIB_MINRANDOM);
    const float maxTime = ConditionFloat(this, ATTRIB_MAXRANDOM);
    // A whole number from 0 to 32767 is scaled by about 1/32767, so both ends of the range can
    // occur. With a range of 2 to 4 seconds, 0 gives 2, 16384 gives about 3 and 32767 gives about
    // 4.
    const float r = static_cast<float>(std::rand() % 32768);
    d->countDownTime = r * (maxTime - minTime) * 3.0518509e-05f + minTime;
  } else {
    d->countDownTime = ConditionFloat(this, ATTRIB_COUNTDOWN);
  }
}

bool BlendSetupTimeCondition::TestCondition(BlendSetupInstance* instance) {
  const TimeConditionUniqueData* d = Data(instance);
  return d && d->elapsedTime >= d->countDownTime;
}

// --- State -------------------------------------------------------------------------------------

StateConditionUniqueData::~StateConditionUniqueData() { Release(); }

// Ends the link between record, handler and instance. The handler is removed from the instance
// only if still listed there, with false so that the delete below is the one that frees it. Both
// pointers end up null, so a second call does nothing. It serves the destructor and also
// TestCondition, before a new handler is bound.
void StateConditionUniqueData::Release() {
  if (handler) {
    handler->Detach();
    if (boundInstance && boundInstance->FindEventHandlerIndex(handler) >= 0) {
      boundInstance->RemoveEventHandler(handler, false);
    }
    delete handler;
  }
  handler = nullptr;
  boundInstance = nullptr;
}

void StateConditionUniqueData::WriteFields(UniqueDataWriter& out) const {
  BlendSetupUniqueData::WriteFields(out);
  out.WriteInt32(lastEvent);
  out.WriteByte(triggered ? 1 : 0);
}

void StateConditionUniqueData::ReadFields(UniqueDataReader& in) {
  BlendSetupUniqueData::ReadFields(in);
  const int32_t event = in.ReadInt32();
  const bool isTriggered = in.ReadByte() != 0;
  if (in.HasBuffer()) {
    // Only 1 to 4 can be an event; a stored 7, for example, reads as no event.
    lastEvent = event >= 1 && event <= 4 ? event : EVENT_NONE;
    triggered = isTriggered;
  }
}

StateConditionEventHandler::~StateConditionEventHandler() {
  // Deleted by its instance (which forgets it first): the record must not refer to it any more.
  if (m_record && m_record->handler == this) {
    m_record->handler = nullptr;
    m_record->boundInstance = nullptr;
  }
}

// One event is kept at a time: a later match overwrites an earlier one that no test has consumed
// yet. States the condition does not watch leave the record alone.
void StateConditionEventHandler::Note(BlendSetupInstance* instance, BlendSetupObject* state, int32_t event) {
  if (instance && state && m_record && m_condition->Matches(state)) {
    m_record->lastEvent = event;
  }
}

void StateConditionEventHandler::OnStateEntered(BlendSetupInstance* instance, BlendSetupObject* state) {
  Note(instance, state, BlendSetupStateCondition::FUNCTION_ENTER);
}

void StateConditionEventHandler::OnStateEntering(BlendSetupInstance* instance, BlendSetupObject* state) {
  // Entering is noted only when it is the event asked for. Otherwise it could replace an event
  // still waiting for the test, such as the end of another state.
  if (m_condition->GetTestFunction() == BlendSetupStateCondition::FUNCTION_ENTERING) {
    Note(instance, state, BlendSetupStateCondition::FUNCTION_ENTERING);
  }
}

void StateConditionEventHandler::OnStateExiting(BlendSetupInstance* instance, BlendSetupObject* state) {
  Note(instance, state, BlendSetupStateCondition::FUNCTION_EXIT);
}

void StateConditionEventHandler::OnStateExited(BlendSetupInstance* instance, BlendSetupObject* state) {
  Note(instance, state, BlendSetupStateCondition::FUNCTION_END);
}

void BlendSetupStateCondition::RegisterAttributes() {
  RegisterAttribute("State", "stateID", "The state to watch.", 22)->SetDefaultValue(CreateAttributeString(""));
  ComboSetting(this, "Test Function", "testFunction", "The type of test function or condition.", 0,
               {"Trigger When Exit State Reached", "Started Transitioning Into State", "State Fully Blended In",
                "Leaving State, Transitioning Out", "State Fully Blended Out", "Has Reached Specified Playtime"});
  FloatSetting(this, "Play Time", "playtime", "The play time in seconds.", 0.0f, 0.0f, kConditionFloatMax);
}

BlendSetupObject* BlendSetupStateCondition::CreateNew(BlendSetup* blendSetup) {
  return MakeCondition<BlendSetupStateCondition>(blendSetup);
}

String BlendSetupStateCondition::GetSummary() const {
  String s;
  s.Format("%s: State='%s', Test Function='%s'", GetTypeString(), ConditionText(this, ATTRIB_STATE),
           ComboText(this, ATTRIB_TESTFUNCTION));
  return s;
}

String BlendSetupStateCondition::GetTooltip() const {
  return Tooltip(this)
      .Row("State Name: ", ConditionText(this, ATTRIB_STATE))
      .Row("Test Function: ", ComboText(this, ATTRIB_TESTFUNCTION))
      .Done();
}

int32_t BlendSetupStateCondition::GetTestFunction() const { return ConditionInt(this, ATTRIB_TESTFUNCTION); }

bool BlendSetupStateCondition::Matches(const BlendSetupObject* state) const {
  const char* watched = ConditionText(this, ATTRIB_STATE);
  // An empty name watches every state. Otherwise only nodes are compared, because the cast that
  // reads the name is valid for that base type alone; a state that is not a node does not match.
  if (watched[0] == '\0') {
    return true;
  }
  return state->GetBaseType() == BASETYPE_NODE &&
         std::strcmp(static_cast<const BlendSetupNode*>(state)->GetName(), watched) == 0;
}

void BlendSetupStateCondition::OnUpdateAttributes() {
  BlendSetupNode* node = m_blendSetup ? m_blendSetup->FindNodeByName(ConditionText(this, ATTRIB_STATE)) : nullptr;
  // Kept only when the node can be a state. The pointer serves the exit-state and play-time tests;
  // the event tests go by name through Matches and work without it.
  m_state = node && node->CanActAsState() ? node : nullptr;
}

void BlendSetupStateCondition::OnRenamedNode(BlendSetup*, BlendSetupNode* node, const char* oldName) {
  RenameStoredNode(this, ATTRIB_STATE, node, oldName);
}

void BlendSetupStateCondition::OnRemoveNode(BlendSetup*, BlendSetupNode* node) {
  ForgetStoredNode(this, ATTRIB_STATE, node);
  if (node == m_state) {
    m_state = nullptr;
  }
}

void BlendSetupStateCondition::UpdateUniqueData(BlendSetupInstance* instance) {
  if (!instance->GetUniqueData(this) && GetObjectIndex() >= 0) {
    instance->SetUniqueData(new StateConditionUniqueData(this));
  }
}

StateConditionUniqueData* BlendSetupStateCondition::Data(BlendSetupInstance* instance) {
  UpdateUniqueData(instance);
  return static_cast<StateConditionUniqueData*>(instance->GetUniqueData(this));
}

bool BlendSetupStateCondition::TestCondition(BlendSetupInstance* instance) {
  StateConditionUniqueData* d = Data(instance);
  if (!d) {
    return false;
  }
  // Once an event has fired, the condition stays true until Reset, and nothing further is checked.
  if (d->triggered) {
    return true;
  }
  // Binds a handler on the first test, when the record was bound to another instance, or when the
  // instance no longer lists the handler. Events before the first test are therefore not seen.
  if (d->boundInstance != instance || !d->handler || instance->FindEventHandlerIndex(d->handler) < 0) {
    // The handler held before is taken back from its old instance first, so it cannot outlive
    // the record it writes to.
    d->Release();
    d->handler = new StateConditionEventHandler(this, d);
    d->boundInstance = instance;
    instance->AddEventHandler(d->handler);
  }
  const int32_t function = GetTestFunction();
  if (function == FUNCTION_EXITSTATES) {
    return m_state && m_state->GetType() == BlendSetupStateMachine::TYPE_ID &&
           static_cast<BlendSetupStateMachine*>(m_state)->HasReachedExitState(instance);
  }
  if (function == FUNCTION_PLAYTIME) {
    return m_state && m_state->GetCurrentPlayTime(instance) > ConditionFloat(this, ATTRIB_PLAYTIME);
  }
  // The event is consumed and turned into the lasting flag. If a state was entered and the
  // condition asks for that, this call clears the event and returns true, and later calls return
  // true from the flag.
  if (function >= FUNCTION_ENTERING && function <= FUNCTION_END && d->lastEvent == function) {
    d->lastEvent = StateConditionUniqueData::EVENT_NONE;
    d->triggered = true;
    return true;
  }
  return false;
}

void BlendSetupStateCondition::Reset(BlendSetupInstance* instance) {
  if (StateConditionUniqueData* d = Data(instance)) {
    // The handler stays bound, so events after the reset are still noted; one noted before it no
    // longer counts.
    d->triggered = false;
    d->lastEvent = StateConditionUniqueData::EVENT_NONE;
  }
}

// --- Motion ------------------------------------------------------------------------------------

MotionConditionUniqueData::~MotionConditionUniqueData() { Release(); }

// Follows the same steps as the state record, with a motion instance in place of the blend setup
// instance. The listing check matters because the motion instance may have dropped the handler on
// its own.
void MotionConditionUniqueData::Release() {
  if (handler) {
    handler->Detach();
    if (boundMotionInstance && boundMotionInstance->FindEventHandlerIndex(handler) >= 0) {
      boundMotionInstance->RemoveEventHandler(handler, false);
    }
    delete handler;
  }
  handler = nullptr;
  boundMotionInstance = nullptr;
}

void MotionConditionUniqueData::WriteFields(UniqueDataWriter& out) const {
  BlendSetupUniqueData::WriteFields(out);
  out.WriteByte(triggered ? 1 : 0);
}

void MotionConditionUniqueData::ReadFields(UniqueDataReader& in) {
  BlendSetupUniqueData::ReadFields(in);
  // The flag is the one value stored after the base fields. The handler is not stored;
  // TestCondition binds a new one when needed.
  const bool isTriggered = in.ReadByte() != 0;
  if (in.HasBuffer()) {
    triggered = isTriggered;
  }
}

MotionConditionEventHandler::~MotionConditionEventHandler() {
  if (m_record && m_record->handler == this) {
    m_record->handler = nullptr;
    m_record->boundMotionInstance = nullptr;
  }
}

void MotionConditionEventHandler::OnEvent(const EventInfo& event) {
  if (m_record && m_condition->GetTestFunction() == BlendSetupMotionCondition::FUNCTION_EVENT &&
      m_condition->EventMatches(event)) {
    // A ranged event holds the condition from its start to its end.
    m_record->triggered = event.isEventStart;
  }
}

// Sets the flag for the has-ended test when a loop is reported or, through OnFrozenAtEnd, when
// playback freezes at the end. A motion whose maximum loop count is 0xFFFFFFFF gets no time check
// in TestCondition, so this callback is its way to count as ended.
void MotionConditionEventHandler::OnLooped() {
  if (m_record && m_condition->GetTestFunction() == BlendSetupMotionCondition::FUNCTION_HASENDED) {
    m_record->triggered = true;
  }
}

void MotionConditionEventHandler::OnFrozenAtEnd() { OnLooped(); }

void BlendSetupMotionCondition::RegisterAttributes() {
  RegisterAttribute("Motion", "motionID", "The motion node to watch.", 15)->SetDefaultValue(CreateAttributeString(""));
  ComboSetting(this, "Test Function", "testFunction", "The type of test function or condition.", 1,
               {"Motion Event", "Has Ended", "Has Reached Max Num Loops", "Has Reached Specified Play Time",
                "Has Less Play Time Left"});
  AttributeSettings* loops = RegisterAttribute("Num Loops", "numLoops", "The number of loops.", 2);
  loops->SetDefaultValue(CreateAttributeInt32(1));
  loops->SetMinValue(CreateAttributeInt32(1));
  loops->SetMaxValue(CreateAttributeInt32(2147483647));
  FloatSetting(this, "Time Value", "playtime", "The play time in seconds.", 0.0f, 0.0f, kConditionFloatMax);
  RegisterAttribute("Event Type", "eventType", "The event type to catch.", 11)->SetDefaultValue(CreateAttributeString(""));
  RegisterAttribute("Event Parameter", "eventParam", "The event parameter to catch.", 11)
      ->SetDefaultValue(CreateAttributeString(""));
}

BlendSetupObject* BlendSetupMotionCondition::CreateNew(BlendSetup* blendSetup) {
  return MakeCondition<BlendSetupMotionCondition>(blendSetup);
}

String BlendSetupMotionCondition::GetSummary() const {
  String s;
  s.Format("%s: Motion Node Name='%s', Test Function='%s'", GetTypeString(), ConditionText(this, ATTRIB_MOTION),
           ComboText(this, ATTRIB_TESTFUNCTION));
  return s;
}

String BlendSetupMotionCondition::GetTooltip() const {
  return Tooltip(this)
      .Row("Motion Node Name: ", ConditionText(this, ATTRIB_MOTION))
      .Row("Test Function: ", ComboText(this, ATTRIB_TESTFUNCTION))
      .Done();
}

int32_t BlendSetupMotionCondition::GetTestFunction() const { return ConditionInt(this, ATTRIB_TESTFUNCTION); }

// Both filters must pass, and an empty one accepts anything. With a parameter filter, an event
// that has no parameter fails. With a type filter, the event's id is turned into its registered
// name through the event manager, so an unknown id or an absent manager also fails.
bool BlendSetupMotionCondition::EventMatches(const EventInfo& event) const {
  const char* param = ConditionText(this, ATTRIB_EVENTPARAM);
  if (param[0] != '\0' && (!event.parameter || std::strcmp(event.parameter->AsChar(), param) != 0)) {
    return false;
  }
  const char* type = ConditionText(this, ATTRIB_EVENTTYPE);
  if (type[0] != '\0') {
    const EventManager* events = GetEventManager();
    const int32_t index = events ? events->FindEventTypeIndex(event.eventTypeId) : -1;
    if (index < 0 || std::strcmp(events->GetEventTypeString(static_cast<uint32_t>(index)), type) != 0) {
      return false;
    }
  }
  return true;
}

void BlendSetupMotionCondition::OnUpdateAttributes() {
  BlendSetupNode* node = m_blendSetup ? m_blendSetup->FindNodeByName(ConditionText(this, ATTRIB_MOTION)) : nullptr;
  // The type check is what allows TestCondition to cast the pointer to a motion node.
  m_motionNode = node && node->GetType() == BlendTreeMotionNode::TYPE_ID ? node : nullptr;
}

void BlendSetupMotionCondition::OnRenamedNode(BlendSetup*, BlendSetupNode* node, const char* oldName) {
  RenameStoredNode(this, ATTRIB_MOTION, node, oldName);
}

void BlendSetupMotionCondition::OnRemoveNode(BlendSetup*, BlendSetupNode* node) {
  ForgetStoredNode(this, ATTRIB_MOTION, node);
  if (node == m_motionNode) {
    m_motionNode = nullptr;
  }
}

void BlendSetupMotionCondition::UpdateUniqueData(BlendSetupInstance* instance) {
  if (!instance->GetUniqueData(this) && GetObjectIndex() >= 0) {
    instance->SetUniqueData(new MotionConditionUniqueData(this));
  }
}

MotionConditionUniqueData* BlendSetupMotionCondition::Data(BlendSetupInstance* instance) {
  UpdateUniqueData(instance);
  return static_cast<MotionConditionUniqueData*>(instance->GetUniqueData(this));
}

bool BlendSetupMotionCondition::TestCondition(BlendSetupInstance* instance) {
  if (!m_motionNode) {
    return false;
  }
  MotionInstance* mi = static_cast<BlendTreeMotionNode*>(m_motionNode)->GetMotionInstance(instance);
  // The record is fetched only when the node has a motion instance, so nothing is created or bound
  // before that.
  MotionConditionUniqueData* d = mi ? Data(instance) : nullptr;
  if (!d) {
    return false;
  }
  // The node may hand out a different motion instance later, and the handler must move with it or
  // it would report on the old one.
  if (d->boundMotionInstance != mi || !d->handler || mi->FindEventHandlerIndex(d->handler) < 0) {
    // The old handler leaves its motion instance first (a deleted motion instance took it along
    // and cleared the record already).
    d->Release();
    d->handler = new MotionConditionEventHandler(this, d);
    d->boundMotionInstance = mi;
    mi->AddEventHandler(d->handler);
  }
  // A flag set by the handler decides before any time is looked at. It stays until Reset, except
  // that the end of a ranged event clears it.
  if (d->triggered) {
    return true;
  }
  const float duration = mi->GetMotion() ? mi->GetMotion()->GetMaxTime() : 0.0f;
  const float time = mi->GetCurrentTime();
  switch (GetTestFunction()) {
    case FUNCTION_HASENDED:
      if (mi->GetMaxLoops() == 0xFFFFFFFFu) {
        return false;
      }
      // Playing backward ends at 0, forward at the duration; for a 2 second motion these are about
      // 0 and about 2. The result is worked out anew on each test and does not set the flag.
      return mi->GetPlayMode() == PlayBackInfo::PLAYMODE_BACKWARD ? time <= 0.000001f : time >= duration - 0.000001f;
    case FUNCTION_HASREACHEDMAXNUMLOOPS:
      // Widening to 64 bits keeps the comparison signed, so a negative setting stays negative
      // instead of becoming a huge unsigned number.
      return static_cast<int64_t>(mi->GetNumLoops()) >= ConditionInt(this, ATTRIB_NUMLOOPS);
    case FUNCTION_PLAYTIME:
      return time > ConditionFloat(this, ATTRIB_PLAYTIME);
    case FUNCTION_PLAYTIMELEFT:
      // With 0.5 set and a duration of 2, this holds from 1.5 on. Without a motion the duration
      // counts as 0.
      return ConditionFloat(this, ATTRIB_PLAYTIME) >= duration - time;
    default:
      return false;
  }
}

void BlendSetupMotionCondition::Reset(BlendSetupInstance* instance) {
  // Takes the record directly instead of through Data, so a reset creates none; a missing record
  // has no flag to clear.
  if (MotionConditionUniqueData* d = static_cast<MotionConditionUniqueData*>(instance->GetUniqueData(this))) {
    d->triggered = false;
  }
}

// --- Parameter ---------------------------------------------------------------------------------

void BlendSetupParameterCondition::RegisterAttributes() {
  RegisterAttribute("Parameter", "parameter", "The parameter name to apply the condition on.", 14)
      ->SetDefaultValue(CreateAttributeString(""));
  FloatSetting(this, "Test Value", "testValue", "The float value to test against the parameter value.", 0.0f,
               -kConditionFloatMax, kConditionFloatMax);
  FloatSetting(this, "Range Value", "rangeValue", "The range high or low bound value, only used when the function is "
                                                  "set to 'In Range' or 'Not in Range'.",
               0.0f, -kConditionFloatMax, kConditionFloatMax);
  ComboSetting(this, "Test Function", "testFunction", "The type of test function or condition.", 0,
               {"param > testValue", "param >= testValue", "param < testValue", "param <= testValue",
                "param != testValue", "param == testValue", "param INRANGE [testValue..rangeValue]",
                "param NOT INRANGE [testValue..rangeValue]"});
  RegisterAttribute("Test String", "testString", "The string to test against the parameter value.", 11)
      ->SetDefaultValue(CreateAttributeString(""));
  ComboSetting(this, "String Test Function", "stringTestFunction", "The type of the string comparison operation.", 0,
               {"Is Equal (case-sensitive)", "Is Not Equal (case-sensitive)"});
}

BlendSetupObject* BlendSetupParameterCondition::CreateNew(BlendSetup* blendSetup) {
  return MakeCondition<BlendSetupParameterCondition>(blendSetup);
}

String BlendSetupParameterCondition::GetSummary() const {
  String s;
  s.Format("%s: Parameter Name='%s', Test Function='%s', Test Value=%.2f, String Test Function='%s', String Test "
           "Value='%s'",
           GetTypeString(), ConditionText(this, ATTRIB_PARAMETER), ComboText(this, ATTRIB_TESTFUNCTION),
           static_cast<double>(ConditionFloat(this, ATTRIB_TESTVALUE)), ComboText(this, ATTRIB_STRINGTESTFUNCTION),
           ConditionText(this, ATTRIB_TESTSTRING));
  return s;
}

String BlendSetupParameterCondition::GetTooltip() const {
  Tooltip tip(this);
  tip.Row("Parameter Name: ", ConditionText(this, ATTRIB_PARAMETER));
  // The index is checked against the present parameter count, since the list may have shrunk after
  // the index was found. The type of the parameter's default value decides whether the string rows
  // or the number rows are shown, the same choice TestCondition makes.
  const AttributeSettings* settings =
      m_blendSetup && m_parameterIndex >= 0 && static_cast<uint32_t>(m_parameterIndex) < m_blendSetup->GetNumParameters()
          ? m_blendSetup->GetParameter(static_cast<uint32_t>(m_parameterIndex))
          : nullptr;
  const Attribute* def = settings ? settings->GetDefaultValue() : nullptr;
  if (def && def->GetType() == AttributeString::TYPE_ID_VALUE) {
    return tip.Row("Test String: ", ConditionText(this, ATTRIB_TESTSTRING))
        .Row("String Test Function: ", ComboText(this, ATTRIB_STRINGTESTFUNCTION))
        .Done();
  }
  return tip.Value("Test Value: ", ConditionFloat(this, ATTRIB_TESTVALUE))
      .Value("Range Value: ", ConditionFloat(this, ATTRIB_RANGEVALUE))
      .Row("Test Function: ", ComboText(this, ATTRIB_TESTFUNCTION))
      .Done();
}

void BlendSetupParameterCondition::OnUpdateAttributes() {
  const int32_t function = ConditionInt(this, ATTRIB_TESTFUNCTION);
  // A number outside 0 to 7 leaves the previous test function in force.
  if (function >= 0 && function <= 7) {
    m_testFunction = function;
  }
  m_stringTestFunction = ConditionInt(this, ATTRIB_STRINGTESTFUNCTION);
  // The index is a position in the setup's list, so it has to be found again after parameters are
  // removed or swapped. It stays -1 when no name matches, which makes the test false; with
  // duplicate names the first is used.
  m_parameterIndex = -1;
  const char* name = ConditionText(this, ATTRIB_PARAMETER);
  for (uint32_t i = 0; m_blendSetup && i < m_blendSetup->GetNumParameters(); ++i) {
    if (std::strcmp(m_blendSetup->GetParameter(i)->GetName(), name) == 0) {
      m_parameterIndex = static_cast<int32_t>(i);
      break;
    }
  }
}

namespace {

// The comparison of TestValue, kept in the per-update test; the range is worked out only for the
// two range tests.
[[gnu::always_inline]] inline bool CompareParameterValue(int32_t function, float value, float testValue,
                                                         float rangeValue) {
  // The bounds may come in either order, and both count as inside: with test value 5 and range
  // value 2, the values 2, 3 and 5 are in range and 6 is not.
  const auto inRange = [&] {
    return testValue <= rangeValue ? (value >= testValue && value <= rangeValue)
                                   : (value >= rangeValue && value <= testValue);
  };
  switch (function) {
    case 0: return value > testValue;
    case 1: return value >= testValue;
    case 2: return value < testValue;
    case 3: return value <= testValue;
    // Equality allows a difference of 0.000001. From 16 upward neighbouring floats lie further
    // apart than that, so larger values must match exactly.
    case 4: return std::fabs(value - testValue) > 0.000001f;
    case 5: return std::fabs(value - testValue) <= 0.000001f;
    case BlendSetupParameterCondition::TEST_INRANGE: return inRange();
    case BlendSetupParameterCondition::TEST_NOTINRANGE: return !inRange();
    default: return false;
  }
}

}  // namespace

// Shares its comparison with TestCondition, so both answer alike for the same four inputs.
bool BlendSetupParameterCondition::TestValue(int32_t function, float value, float testValue, float rangeValue) {
  return CompareParameterValue(function, value, testValue, rangeValue);
}

bool BlendSetupParameterCondition::TestCondition(BlendSetupInstance* instance) {
  // The index must fit both the setup's parameters and the instance's values, as the two counts
  // can differ. A parameter that was not found gives false too.
  if (m_parameterIndex < 0 || !m_blendSetup || static_cast<uint32_t>(m_parameterIndex) >= m_blendSetup->GetNumParameters() ||
      static_cast<uint32_t>(m_parameterIndex) >= instance->GetNumParameterValues()) {
    return false;
  }
  const AttributeSettings* settings = m_blendSetup->GetParameter(static_cast<uint32_t>(m_parameterIndex));
  const Attribute* value = instance->GetParameterValue(static_cast<uint32_t>(m_parameterIndex));
  const Attribute* def = settings ? settings->GetDefaultValue() : nullptr;
  // The type of the default value picks string or number comparison. An instance value that is not
  // a string is then compared as empty text. Any string test function other than 1 means equal.
  if (def && def->GetType() == AttributeString::TYPE_ID_VALUE) {
    const char* text = value && value->GetType() == AttributeString::TYPE_ID_VALUE
                           ? static_cast<const AttributeString*>(value)->GetValue().AsChar()
                           : "";
    const bool equal = std::strcmp(text, ConditionText(this, ATTRIB_TESTSTRING)) == 0;
    return m_stringTestFunction == 1 ? !equal : equal;
  }
  // The selection follows the attribute when it changed to another valid number.
  const int32_t function = ConditionInt(this, ATTRIB_TESTFUNCTION);
  if (function != m_testFunction && function >= 0 && function <= 7) {
    m_testFunction = function;
  }
  float v = GetAttributeAsFloat(value);
  // A non-finite parameter is tested as 0, so a NaN passes a test for less than 1.
  if (!std::isfinite(v)) {
    v = 0.0f;
  }
  // Only the two range tests read the range value.
  const bool range = m_testFunction == TEST_INRANGE || m_testFunction == TEST_NOTINRANGE;
  return CompareParameterValue(m_testFunction, v, ConditionFloat(this, ATTRIB_TESTVALUE),
                               range ? ConditionFloat(this, ATTRIB_RANGEVALUE) : 0.0f);
}

}  // namespace AnimKit
