/*
 * Turns engine input actions into smoothed values, press events and reflected calls. A container's
 * Update runs its items in list order with one shared parameter block; an item first binds itself
 * to its action map and then reads its actions by hash. Analogue items combine two actions into a
 * value and end in OnValue, while impulsive items step a small state machine that ends in OnDown
 * or OnUp. Events carry a copy of the update parameters, so a context given to the container
 * reaches the handlers. The classes are described to reflection during static initialisation.
 */
#include "gamelibs/input/InputItem.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/queries/MetadataActions.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"

void InitSmoothingParams(HalvingTimeFilter& filter) { filter = HalvingTimeFilter(); }

namespace Input {

const KIV::LogContext& InputLog() {
  static const KIV::LogContext log("/GAME/INPUT");
  return log;
}

namespace {

// An item's map by name: the active device's slot 0 first, then the other slots (maps of a fixed
// device, such as the keyboard's debug keys, live in the slot of their device).
int FindMapOfName(const KIV::CInputManager& manager, const char* name) {
  for (int device = 0; device < KIV::kInputDeviceCount; ++device) {
    const int map = manager.FindActionMap(name, device);
    if (map >= 0) return map;
  }
  return -1;
}

// Scales an action value by 128, so 64 gives 0.5; a missing action counts as not pressed.
float StateOf(const KIV::SInputAction* action) {
  return action != nullptr ? static_cast<float>(action->m_iValue) / 128.0f : 0.0f;
}

}  // namespace

// --- InputItem

const CObjectId& InputItem::StaticClassID() {
  static const CObjectId s_id("InputItem");
  return s_id;
}
const CObjectId& InputItem::GetClassID() const { return StaticClassID(); }
InputItem::~InputItem() = default;

void InputItem::Bind(KIV::CInputManager* manager) {
  m_pInputManager = manager;
  // Both Update methods bind first, so a changed map name or manager takes effect at the next
  // update. An empty name skips the search and gives -1, which makes FindAction return null.
  m_iActionMap = manager != nullptr && !m_ActionMap.IsEmpty() ? FindMapOfName(*manager, m_ActionMap.c_str()) : -1;
}

const KIV::SInputAction* InputItem::FindAction(const CObjectId& command) const {
  if (m_pInputManager == nullptr || m_iActionMap < 0) return nullptr;
  return m_pInputManager->GetActionByHash(m_iActionMap, command.ToUInt64());
}

// --- AnalogicInputItem

AnalogicInputItem::AnalogicInputItem() { InitSmoothingParams(m_Filter); }

const CObjectId& AnalogicInputItem::StaticClassID() {
  static const CObjectId s_id("AnalogicInputItem");
  return s_id;
}
const CObjectId& AnalogicInputItem::GetClassID() const { return StaticClassID(); }

void AnalogicInputItem::Bind(KIV::CInputManager* manager) {
  InputItem::Bind(manager);
  // The cached action pointers may belong to another map or manager after a bind, so Update must
  // look them up again before reading them.
  m_bRebind = true;
}

void AnalogicInputItem::ResetBindings() {
  m_bRebind = true;
  m_pPositiveAction = nullptr;
  m_pNegativeAction = nullptr;
}

void AnalogicInputItem::ResetToInitialValue() {
  // Before the first update no initial value has been recorded, so the current value is kept.
  if (m_bInitialised) m_fValue = m_fInitialValue;
  m_Filter.RequestReinit();
  // A zero time step feeds the value in without advancing time, so that the output below can be
  // read at once.
  m_Filter.Update(0.0f, m_fValue);
  m_fOutput = m_fFilterHalvingTime >= 0.0f ? m_Filter.GetValue() : m_fValue;
}

void AnalogicInputItem::Update(const InputUpdateParams* params) {
  Bind(params->m_pInputManager);
  if (m_pInputManager == nullptr) return;
  // The starting value is recorded before any input changes it, because ResetToInitialValue
  // returns to it. The filter also receives its halving time here; later updates only test the
  // sign of m_fFilterHalvingTime.
  if (!m_bInitialised) {
    m_fInitialValue = m_fValue;
    m_bInitialised = true;
    m_Filter.Reset(m_fFilterHalvingTime, m_fValue);
  }
  if (m_bRebind) {
    m_pPositiveAction = FindAction(m_PositiveCmd);
    m_pNegativeAction = FindAction(m_NegativeCmd);
    m_bRebind = false;
  }
  // The two commands cancel out: 128 on one and 64 on the other give 0.5 or -0.5, and equal values
  // give 0.
  const float input = StateOf(m_pPositiveAction) - StateOf(m_pNegativeAction);
  // An incremental item adds one step per update: value 2, speed 0.5 and input 1 give 2.5.
  // Otherwise the input replaces the value and the speed plays no part.
  m_fValue = m_bIncremental ? m_fValue + m_fSpeed * input : input;
  // A maximum below the minimum means no limits, which is the default (-1 and 1). The clamped
  // value is stored back, so an incremental item does not build up an excess beyond its limits.
  if (m_fMax >= m_fMin) {
    if (m_fValue < m_fMin) m_fValue = m_fMin;
    if (m_fValue > m_fMax) m_fValue = m_fMax;
  }
  // A negative halving time, the default, bypasses the filter; zero still goes through it.
  if (m_fFilterHalvingTime >= 0.0f) {
    m_Filter.Update(params->m_fFrameTime, m_fValue);
    m_fOutput = m_Filter.GetValue();
  } else {
    m_fOutput = m_fValue;
  }
  AnalogicEventParams event;
  // Assigning through the base reference copies the shared parameters and leaves the event's own
  // fields to be set below.
  static_cast<InputUpdateParams&>(event) = *params;
  event.m_fValue = m_fOutput;
  event.m_fInput = input;
  OnValue(&event);
}

// --- ImpulsiveInputItem

void InputEventSubscribers::Call(const ImpulsiveEventParams* params) const {
  // A functor may subscribe or leave while called: walk by index over the list as it stands.
  for (int i = 0; i < m_Functors.Count(); ++i) {
    // Empty slots are skipped. The functor gets the list's own context; the one of the update
    // travels inside params.
    if (InputEventFunctor* functor = m_Functors[i]) (*functor)(m_pContext, params);
  }
}

const CObjectId& ImpulsiveInputItem::StaticClassID() {
  static const CObjectId s_id("ImpulsiveInputItem");
  return s_id;
}
const CObjectId& ImpulsiveInputItem::GetClassID() const { return StaticClassID(); }

void ImpulsiveInputItem::OnDown(const ImpulsiveEventParams* params) { m_DownEvent.Call(params); }
void ImpulsiveInputItem::OnUp(const ImpulsiveEventParams* params) { m_UpEvent.Call(params); }

// Steps from idle to pressed to repeating while the value stays above the threshold, and back to
// idle when it does not. With the default timings a held command sends OnDown at once, again after
// 0.5 s, and then about every 0.1 s, on the update in which the timer reaches zero.
void ImpulsiveInputItem::Update(const InputUpdateParams* params) {
  Bind(params->m_pInputManager);
  if (m_pInputManager == nullptr) return;
  const KIV::SInputAction* action = FindAction(m_CommandName);
  // Without an action no event is sent, and the state and timers stay as they were.
  if (action == nullptr) return;
  ImpulsiveEventParams event;
  static_cast<InputUpdateParams&>(event) = *params;
  const float dt = params->m_fFrameTime;
  // The comparison is strict: with the default threshold of 64, a value of 64 is a release and 65
  // a press.
  if (action->m_iValue > m_iThereshold) {
    m_bPressed = true;
    // Timers stop at zero and drop the remainder: 0.02 s left and a frame of 0.05 s give 0, not
    // -0.03.
    if (m_fRepetitionTimer > 0.0f) m_fRepetitionTimer = m_fRepetitionTimer - dt > 0.0f ? m_fRepetitionTimer - dt : 0.0f;
    if (m_fFirstDelayTimer > 0.0f) m_fFirstDelayTimer = m_fFirstDelayTimer - dt > 0.0f ? m_fFirstDelayTimer - dt : 0.0f;
    if (m_iState == kIdle) {
      if (m_fFirstDelayTimer <= 0.0f) {
        // State and timers are set before OnDown, so a handler that asks for the state already
        // sees kPressed.
        m_iState = kPressed;
        m_fFirstDelayTimer = m_fFirstDelay;
        m_fRepetitionTimer = m_fFirstRepetitionDelay;
        event.m_bRepeat = false;
        OnDown(&event);
      }
    } else if (m_fRepetitionTimer <= 0.0f && m_bEnableRepetition) {
      // With repetition disabled the state stays kPressed until release, which limits a held
      // command to one OnDown.
      m_iState = kRepeating;
      m_fRepetitionTimer = m_fNthRepetitionDelay;
      event.m_bRepeat = true;
      OnDown(&event);
    }
    return;
  }
  // m_bPressed is cleared after the call, so a release is reported once and later idle updates
  // send nothing.
  if (m_bPressed) OnUp(&event);
  m_iState = kIdle;
  m_bPressed = false;
  m_fRepetitionTimer = 0.0f;
}

// --- MetaActionInputItem

const CObjectId& MetaActionInputItem::StaticClassID() {
  static const CObjectId s_id("MetaActionInputItem");
  return s_id;
}
const CObjectId& MetaActionInputItem::GetClassID() const { return StaticClassID(); }

// Replaces the base handler without calling it, so functors in the down list are not told. Repeats
// arrive here too, and a held command runs the action again at each one unless repetition is off.
void MetaActionInputItem::OnDown(const ImpulsiveEventParams* params) {
  if (!m_bDoActionOnUp) RunAction(params);
}

void MetaActionInputItem::OnUp(const ImpulsiveEventParams* params) {
  if (m_bDoActionOnUp) RunAction(params);
}

void MetaActionInputItem::RunAction(const ImpulsiveEventParams* params) const {
  // A context with its class takes precedence over the objects query. If that class lacks the
  // action, nothing runs and the query is not tried.
  if (params->m_pContext != nullptr && params->m_pContextClass != nullptr) {
    if (const KIV::Metadata::Action* action = params->m_pContextClass->GetAction(m_ActionName.c_str())) {
      action->Invoke(params->m_pContext);
    }
    return;
  }
  if (InvokeMetadataAction(m_ObjectsQuery.c_str(), m_ActionName.c_str())) {
    InputLog().Info("action \"%s\" of \"%s\" run", m_ActionName.c_str(), m_ObjectsQuery.c_str());
  } else {
    InputLog().Warning("no action \"%s\" of \"%s\" to run", m_ActionName.c_str(), m_ObjectsQuery.c_str());
  }
}

// --- InputItemContainer

void DestroyInputItem(InputItem* item) {
  if (item == nullptr) return;
  // The memory goes back to the engine allocator, so the destructor is called by hand instead of
  // using delete; being virtual, it runs the derived class's destructor as well.
  item->~InputItem();
  KIV::IAllocator::Instance()->Free(item, "", 0, "", KIV::kAllocObject);
}

InputItemContainer::~InputItemContainer() {
  // The container owns its items, so a pointer in the list must not be destroyed elsewhere or
  // listed twice.
  for (InputItem* item : m_InputItems) DestroyInputItem(item);
}

void InputItemContainer::Update(const InputUpdateParams* params) {
  // The count is read again at each step, so items appended by a handler are updated in the same
  // pass.
  for (int i = 0; i < m_InputItems.Count(); ++i) {
    if (InputItem* item = m_InputItems[i]) item->Update(params);
  }
}

// --- reflection

// The items are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* InputItem::GetMetadata() {
  return DescribeClass<InputItem, 2, kNotCreatable>(
      {"InputItem", nullptr, StaticClassID().ToUInt64(), "ClassID"}, [](ClassProperties& p) {
        // The getter is virtual, so reading ClassID through a base pointer gives the id of the
        // item's actual class.
        p.AddGetter<GUInt64, InputItem>("ClassID", &InputItem::GetClassID);
        p.Add<GString>("ActionMap", offsetof(InputItem, m_ActionMap), sizeof(GString));
      });
}

KIV::Metadata::Class* AnalogicInputItem::GetMetadata() {
  using R = AnalogicInputItem;
  return DescribeClass<R, 9>({"AnalogicInputItem", InputItem::GetMetadata(), StaticClassID().ToUInt64()},
                             [](ClassProperties& p) {
                               p.Add<CObjectId>("PositiveCmd", offsetof(R, m_PositiveCmd), sizeof(CObjectId));
                               p.Add<CObjectId>("NegativeCmd", offsetof(R, m_NegativeCmd), sizeof(CObjectId));
                               p.Add<GReal>("Speed", offsetof(R, m_fSpeed), sizeof(GReal));
                               p.Add<GReal>("Max", offsetof(R, m_fMax), sizeof(GReal));
                               p.Add<GReal>("Min", offsetof(R, m_fMin), sizeof(GReal));
                               p.Add<GReal>("Value", offsetof(R, m_fValue), sizeof(GReal));
                               p.Add<GReal>("FilterHalvingTime", offsetof(R, m_fFilterHalvingTime), sizeof(GReal));
                               p.Add<GBool>("Incremental", offsetof(R, m_bIncremental), sizeof(bool));
                               p.Add<CObjectId>("CommandName", offsetof(R, m_CommandName), sizeof(CObjectId));
                             });
}

KIV::Metadata::Class* ImpulsiveInputItem::GetMetadata() {
  using R = ImpulsiveInputItem;
  return DescribeClass<R, 6>({"ImpulsiveInputItem", InputItem::GetMetadata(), StaticClassID().ToUInt64()},
                             [](ClassProperties& p) {
                               p.Add<CObjectId>("CommandName", offsetof(R, m_CommandName), sizeof(CObjectId));
                               p.Add<GInt>("Thereshold", offsetof(R, m_iThereshold), sizeof(GInt));
                               p.Add<GBool>("EnableRepetition", offsetof(R, m_bEnableRepetition), sizeof(bool));
                               p.Add<GReal>("FirstRepetitionDelay", offsetof(R, m_fFirstRepetitionDelay), sizeof(GReal));
                               p.Add<GReal>("NthRepetitionDelay", offsetof(R, m_fNthRepetitionDelay), sizeof(GReal));
                               p.Add<GReal>("FirstDelay", offsetof(R, m_fFirstDelay), sizeof(GReal));
                             });
}

KIV::Metadata::Class* MetaActionInputItem::GetMetadata() {
  using R = MetaActionInputItem;
  return DescribeClass<R, 3>({"MetaActionInputItem", ImpulsiveInputItem::GetMetadata(), StaticClassID().ToUInt64()},
                             [](ClassProperties& p) {
                               p.Add<GBool>("DoActionOnUp", offsetof(R, m_bDoActionOnUp), sizeof(bool));
                               p.Add<GString>("ObjectsQuery", offsetof(R, m_ObjectsQuery), sizeof(GString));
                               p.Add<GString>("ActionName", offsetof(R, m_ActionName), sizeof(GString));
                             });
}

KIV::Metadata::Class* InputItemContainer::GetMetadata() {
  using R = InputItemContainer;
  return DescribeClass<R, 1>({"InputItemContainer"}, [](ClassProperties& p) {
    // The owned flag agrees with the destructor, which destroys the listed items.
    p.AddArray<InputItem*>("InputItems", offsetof(R, m_InputItems), sizeof(KIV::CGrowableArray<InputItem*>))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

#pragma GCC diagnostic pop

}  // namespace Input

// Start-up objects: the item classes are known by name before any data is read.
KIV::Metadata::Class* g_pInputItemMetadata = Input::InputItem::GetMetadata();
// The derived classes' GetMetadata calls fetch the parent's description themselves, so they do not
// depend on the order of these globals.
KIV::Metadata::Class* g_pAnalogicInputItemMetadata = Input::AnalogicInputItem::GetMetadata();
KIV::Metadata::Class* g_pImpulsiveInputItemMetadata = Input::ImpulsiveInputItem::GetMetadata();
KIV::Metadata::Class* g_pMetaActionInputItemMetadata = Input::MetaActionInputItem::GetMetadata();
KIV::Metadata::Class* g_pInputItemContainerMetadata = Input::InputItemContainer::GetMetadata();
