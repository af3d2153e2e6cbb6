/*
 * Steps an index in answer to input and keeps the label and arrow clips in line with it. An
 * accepted input goes from OnInputPressed through Press, which checks the arrow's clip, to the
 * virtual Next or Previous; these redraw only when the index really moved. The same two refresh
 * calls run when the label's clip is bound and when a text list is set.
 */
#include "widgets/controls/LabelSwitch.h"

#include <cstring>

#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"

namespace {

// The direction code of an input record: its second byte.
int SwitchInputCode(KIV::int32 input) { return static_cast<int>((static_cast<KIV::uint32>(input) >> 8) & 0xFFu); }

// The zero-filled buffer is one char longer than the copy limit, so a name cut at the limit still
// ends in a terminator. Null gives an empty name.
void SwitchClipName(CZL_ZMovieInterface& arrow, const char* name) {
  char clipped[CZL_ZCallbackInterface::kMaxNameLength + 1] = {};
  if (name != nullptr) std::strncpy(clipped, name, CZL_ZCallbackInterface::kMaxNameLength);
  arrow.SetName(clipped);
}

}  // namespace

CVEK_ZOLabelSwitch::CVEK_ZOLabelSwitch() : m_Label("", nullptr) { MarkInterfaceUnused(); }

CVEK_ZOLabelSwitch::~CVEK_ZOLabelSwitch() = default;

void CVEK_ZOLabelSwitch::Update(float dt) { m_fElapsed += dt; }

bool CVEK_ZOLabelSwitch::OfferPlacedObj(CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  if (m_PreviousArrow.LinkPlacedObj(object) || m_NextArrow.LinkPlacedObj(object)) {
    if (CZL_ZNavigationObj* navigation = object->AsNavigationObj()) navigation->SetNavFlag(0);
    return true;
  }
  // The label's clip may be bound after the index was set, so its text and the arrows are brought
  // up to date here.
  if (m_Label.LinkPlacedObj(object)) {
    RefreshLabel();
    RefreshArrows();
    return true;
  }
  return CZL_ZPlugin::OfferPlacedObj(object);
}

int CVEK_ZOLabelSwitch::OnPlacedObjRemoved(CZL_ZPlacedObj* object) {
  if (object != nullptr && (object == m_PreviousArrow.GetPlacedObj() || object == m_NextArrow.GetPlacedObj())) return 0;
  return -1;
}

// The result is inverted: true leaves the input unhandled, so Press succeeding returns false. A
// chained placed object blocks the switch unless pass-through is on.
bool CVEK_ZOLabelSwitch::OnInputPressed(KIV::int32 input) {
  if (!IsInputEnabled() || !IsInputAccepted()) return true;
  if (!m_bPassThrough && GetChainPlacedObj() != nullptr) return true;
  switch (SwitchInputCode(input)) {
    case 2:
    case 8:
      return !Press(m_PreviousArrow, false);
    case 3:
    case 9:
      return !Press(m_NextArrow, true);
    default:
      return true;
  }
}

bool CVEK_ZOLabelSwitch::Press(CZL_ZMovieInterface& arrow, bool forward) {
  CZL_ZPlacedObj* clip = arrow.GetPlacedObj();
  // Both bits must be set; an arrow that is merely enabled or merely visible refuses the step.
  constexpr KIV::uint8 kUsable = CZL_ZPlacedObj::kOwnEnable | CZL_ZPlacedObj::kOwnVisible;
  if (clip == nullptr || (clip->GetFlags3() & kUsable) != kUsable) return false;
  if (CZL_ZNavigationObj* navigation = clip->AsNavigationObj()) navigation->ChangeState(kPressedState);
  if (forward) {
    Next();
  } else {
    Previous();
  }
  // The elapsed time restarts on every accepted press, even one that left the index at its limit.
  m_fElapsed = 0.0f;
  return true;
}

void CVEK_ZOLabelSwitch::SetClipNames(const char* nextArrow, const char* previousArrow, const char* label) {
  m_Label.Rename(label != nullptr ? label : "");
  SwitchClipName(m_NextArrow, nextArrow);
  SwitchClipName(m_PreviousArrow, previousArrow);
}

// Only the pointer is kept, so the caller's list must outlive its use here. Five entries give the
// range 0 to 4.
void CVEK_ZOLabelSwitch::SetTextList(const TextLib::TextEntry* list, int count, int index, bool wrap) {
  m_pTextList = list;
  m_iMin = 0;
  m_iMax = count - 1;
  m_iIndex = index;
  m_iStep = 1;
  m_bWrap = wrap;
  RefreshLabel();
  RefreshArrows();
}

// Wrapping lands on the minimum and drops the overshoot: with range 0 to 4, step 2 and index 4,
// the sum 6 becomes 0, not 1. Capped, it becomes 4 again and nothing is redrawn or marked changed.
void CVEK_ZOLabelSwitch::Next() {
  const int before = m_iIndex;
  m_iIndex += m_iStep;
  if (!m_bWrap) {
    if (m_iIndex > m_iMax) m_iIndex = m_iMax;
  } else if (m_iIndex > m_iMax) {
    m_iIndex = m_iMin;
  }
  if (m_iIndex == before) return;
  m_bChanged = true;
  RefreshLabel();
  RefreshArrows();
}

void CVEK_ZOLabelSwitch::Previous() {
  const int before = m_iIndex;
  m_iIndex -= m_iStep;
  if (!m_bWrap) {
    if (m_iIndex < m_iMin) m_iIndex = m_iMin;
  } else if (m_iIndex < m_iMin) {
    m_iIndex = m_iMax;
  }
  if (m_iIndex == before) return;
  m_bChanged = true;
  RefreshLabel();
  RefreshArrows();
}

// A text key takes precedence over a list, and the plain number is the fallback when neither is
// set.
void CVEK_ZOLabelSwitch::RefreshLabel() {
  if (m_pTextKeyName != nullptr) {
    m_Label.SetTextKey(m_pTextKeyName, static_cast<KIV::uint16>(m_iIndex));
  } else if (m_pTextList != nullptr) {
    // The list holds max - min + 1 entries; an index outside it shows nothing new.
    if (m_iIndex >= 0 && m_iIndex <= m_iMax) m_Label.SetTextEntry(m_pTextList[m_iIndex]);
  } else {
    m_Label.GetText().SetInt(m_iIndex, 0);
    m_Label.Refresh();
  }
}

void CVEK_ZOLabelSwitch::RefreshArrows() {
  if (m_bWrap) {
    const bool both = m_iMin != m_iMax;
    m_NextArrow.SetVisible(both);
    m_PreviousArrow.SetVisible(both);
  } else {
    m_NextArrow.SetVisible(m_iIndex < m_iMax);
    m_PreviousArrow.SetVisible(m_iMin < m_iIndex);
  }
}
