/*
 * Matches the buttons' recorded events against each automaton's ordered list of expected ones. In
 * an update the container first updates the buttons, which add events stamped with its clock, then
 * fails overdue automata, passes the events to the others and moves the clock on last. An
 * automaton's progress is its step: an index while it runs, the event count once complete, and
 * kFailedStep after a failure. Bind has to run before the first update, because a button without a
 * container records nothing.
 */
#include "gamelibs/input/Automa.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Enum.h"

namespace Input {

namespace {

// The scratch copy of an update's events, shared by every automaton (main thread only).
KIV::CGrowableArray<AutomaRecordedEvent>& Scratch() {
  static KIV::CGrowableArray<AutomaRecordedEvent>* s_scratch = [] {
    static KIV::CGrowableArray<AutomaRecordedEvent> scratch;
    scratch.Reserve(8);
    return &scratch;
  }();
  return *s_scratch;
}

// The destructor is called by hand because the memory goes back to the engine's allocator and not
// through delete.
void DestroyAutoma(Automa* automa) {
  if (automa == nullptr) return;
  automa->~Automa();
  KIV::IAllocator::Instance()->Free(automa, "", 0, "", KIV::kAllocObject);
}

}  // namespace

// --- Automa

const CObjectId& Automa::StaticClassID() {
  static const CObjectId s_id("Automa");
  return s_id;
}
const CObjectId& Automa::GetClassID() const { return StaticClassID(); }
Automa::~Automa() = default;

// kFailedStep is the largest 32-bit value, so IsFinished holds for a failed automaton. The state
// is set before OnFail runs, so an override may call Rearm without having its work undone.
void Automa::Fail() {
  m_uStep = kFailedStep;
  m_bFailed = true;
  OnFail();
}

void Automa::Rearm() {
  m_uStep = 0;
  m_fLastTime = 0.0f;
  m_bFailed = false;
}

// The first event may be waited for without limit, so step 0 is skipped here. With a last time of
// 2.0 and a delay of 0.5, a clock of 2.5 still passes and 2.75 fails.
void Automa::CheckTimeOut(float clock) {
  const KIV::uint32 count = static_cast<KIV::uint32>(m_InputEvents.Count());
  if (count == 0 || m_uStep == 0 || m_uStep >= count) return;
  if (clock - m_fLastTime > m_InputEvents[static_cast<int>(m_uStep)].m_fMaxDelay) Fail();
}

// Uses up the events of one update, one expected step at a time. While the sequence is incomplete,
// each recorded event has to match a step: with A expected and then B, the events A and X fail at
// the second step. An update without events changes nothing.
void Automa::Process(const KIV::CGrowableArray<AutomaRecordedEvent>& events) {
  if (m_InputEvents.IsEmpty() || IsFinished()) return;
  KIV::CGrowableArray<AutomaRecordedEvent>& scratch = Scratch();
  // Works on a copy, since matched events are erased and the next automaton needs the full list.
  scratch = events;
  while (!scratch.IsEmpty()) {
    // The index stays in range: finished automata return above, and reaching the last step leaves
    // the loop below.
    const InputEvent& expected = m_InputEvents[static_cast<int>(m_uStep)];
    int found = -1;
    // The whole list is searched, so order within one update does not matter: B recorded before A
    // still satisfies A then B.
    for (int i = 0; i < scratch.Count(); ++i) {
      if (scratch[i].m_Command == expected.m_CommandName && scratch[i].m_iType == expected.m_Type) {
        found = i;
        break;
      }
    }
    if (found < 0 || (m_uStep > 0 && scratch[found].m_fTime - m_fLastTime > expected.m_fMaxDelay)) {
      Fail();
      break;
    }
    ++m_uStep;
    m_fLastTime = scratch[found].m_fTime;
    // The step now equals the count, which IsFinished reads as complete. Leaving the loop after
    // OnComplete keeps the remaining events from an automaton that the callback has re-armed.
    if (m_uStep == static_cast<KIV::uint32>(m_InputEvents.Count())) {
      m_bFailed = false;
      OnComplete();
      break;
    }
    scratch.EraseAt(found);
  }
  scratch.Clear();
}

// --- AutomaContainer

const CObjectId& AutomaContainer::AutomaContainerInputItem::StaticClassID() {
  static const CObjectId s_id("AutomaContainerInputItem");
  return s_id;
}
const CObjectId& AutomaContainer::AutomaContainerInputItem::GetClassID() const { return StaticClassID(); }

// The clock moves only at the end of an update, so events recorded during the same update carry
// equal times.
void AutomaContainer::AutomaContainerInputItem::Record(KIV::int32 type) {
  if (m_pContainer == nullptr) return;
  m_pContainer->m_Events.PushBack(AutomaRecordedEvent{m_CommandName, type, m_pContainer->m_fClock});
}

void AutomaContainer::AutomaContainerInputItem::OnDown(const ImpulsiveEventParams*) { Record(Automa::Down); }
void AutomaContainer::AutomaContainerInputItem::OnUp(const ImpulsiveEventParams*) { Record(Automa::Up); }

AutomaContainer::AutomaContainer() { m_Events.Reserve(8); }

AutomaContainer::~AutomaContainer() {
  for (Automa* automa : m_Automa) DestroyAutoma(automa);
}

void AutomaContainer::Bind() {
  m_fClock = 0.0f;
  // Buttons are held by value and point back to this container, so one added after Bind has no
  // container until Bind runs again.
  for (AutomaContainerInputItem& button : m_InputButton) button.m_pContainer = this;
}

void AutomaContainer::Reset() {
  for (AutomaContainerInputItem& button : m_InputButton) button.ClearPressed();
  for (Automa* automa : m_Automa) {
    if (automa != nullptr) automa->Rearm();
  }
}

void AutomaContainer::Update(const InputUpdateParams* params) {
  for (int i = 0; i < m_InputButton.Count(); ++i) m_InputButton[i].Update(params);
  for (Automa* automa : m_Automa) {
    // Timeouts are checked before this update's events are matched, so a late event cannot rescue
    // an overdue automaton.
    if (automa != nullptr) automa->CheckTimeOut(m_fClock);
  }
  if (!m_InputButton.IsEmpty()) {
    for (Automa* automa : m_Automa) {
      if (automa != nullptr) automa->Process(m_Events);
    }
    // Cleared only after the last automaton has seen the events; otherwise they would be matched
    // again in the next update.
    m_Events.Clear();
  }
  m_fClock += params->m_fFrameTime;
}

// --- reflection

const KIV::Metadata::Enum* GetEnumMetadata(Automa::EventType) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {{"Down", 0}, {"Up", 1}, {"DownUp", 2}};
  static const KIV::Metadata::Enum s_enum("AutomaInputEventType", kItems, 3);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Automa::InputEvent::GetMetadata() {
  using R = Automa::InputEvent;
  // The 3 equals the number of properties added in the lambda, and the other descriptions here
  // keep the same match.
  return DescribeClass<R, 3>({"AutomaInputEvent"}, [](ClassProperties& p) {
    p.Add<CObjectId>("CommandName", offsetof(R, m_CommandName), sizeof(CObjectId));
    p.Add<Automa::EventType>("Type", offsetof(R, m_Type), sizeof(Automa::EventType));
    p.Add<GReal>("MaxDelay", offsetof(R, m_fMaxDelay), sizeof(GReal));
  });
}

KIV::Metadata::Class* Automa::GetMetadata() {
  return DescribeClass<Automa, 3>({"Automa", nullptr, StaticClassID().ToUInt64(), "ClassID"}, [](ClassProperties& p) {
    p.AddGetter<GUInt64, Automa>("ClassID", &Automa::GetClassID);
    p.Add<CObjectId>("Name", offsetof(Automa, m_Name), sizeof(CObjectId));
    p.AddArray<InputEvent>("InputEvents", offsetof(Automa, m_InputEvents), sizeof(KIV::CGrowableArray<InputEvent>));
  });
}

KIV::Metadata::Class* AutomaContainer::AutomaContainerInputItem::GetMetadata() {
  using R = AutomaContainer::AutomaContainerInputItem;
  return DescribeClass<R, 1>({"AutomaInputItem", ImpulsiveInputItem::GetMetadata(), StaticClassID().ToUInt64()},
                             [](ClassProperties& p) { p.Add<GString>("Name", offsetof(R, m_Name), sizeof(GString)); });
}

KIV::Metadata::Class* AutomaContainer::GetMetadata() {
  using R = AutomaContainer;
  return DescribeClass<R, 2>({"AutomaContainer"}, [](ClassProperties& p) {
    p.AddArray<AutomaContainerInputItem>("InputButton", offsetof(R, m_InputButton),
                                         sizeof(KIV::CGrowableArray<AutomaContainerInputItem>));
    p.AddArray<Automa*>("Automa", offsetof(R, m_Automa), sizeof(KIV::CGrowableArray<Automa*>))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

#pragma GCC diagnostic pop

}  // namespace Input

// These globals make the four descriptions get built during static initialisation, from top to
// bottom.
KIV::Metadata::Class* g_pAutomaInputEventMetadata = Input::Automa::InputEvent::GetMetadata();
KIV::Metadata::Class* g_pAutomaMetadata = Input::Automa::GetMetadata();
KIV::Metadata::Class* g_pAutomaInputItemMetadata = Input::AutomaContainer::AutomaContainerInputItem::GetMetadata();
KIV::Metadata::Class* g_pAutomaContainerMetadata = Input::AutomaContainer::GetMetadata();
