/*
 * Switches between seven buttons, one per state, by turning the current one off and the next one
 * on. The constructor creates the buttons and the per-state flags; SetButtonName then gives them
 * their clip names and registers them with the plug-in's interface. SetState, GetPlacedObj and
 * QueryInput share m_state, so the clip that answers for the control follows the last state
 * accepted.
 */
#include "widgets/controls/MultiStateTextButton.h"

#include <string>

CZL_ZOMultiStateTextButton::CZL_ZOMultiStateTextButton() {
  MarkInterfaceUnused();
  for (int i = 0; i < kStateCount; ++i) {
    m_buttons[i] = std::make_unique<Widgets::OldButton>();
    m_passesInput[i] = i == DEFAULT;
    m_activateOnEntry[i] = true;
    m_selectable[i] = true;
  }
  m_buttons[NOT_SELECTED]->SetCanHaveFocus(false);
}

CZL_ZOMultiStateTextButton::~CZL_ZOMultiStateTextButton() {
  // The interface was given raw pointers, so they are withdrawn before m_buttons destroys the
  // buttons.
  for (auto& button : m_buttons) GetInterface().RemoveSubInterface(button.get());
}

const char* CZL_ZOMultiStateTextButton::StateSuffix(int state) {
  static const char* const kSuffixes[kStateCount] = {"", "_DIS", "_SEL", "_NSEL", "_LOCK", "_HGL", "_HID"};
  return state >= 0 && state < kStateCount ? kSuffixes[state] : "";
}

void CZL_ZOMultiStateTextButton::SetButtonName(const char* base) {
  const std::string prefix = base != nullptr ? base : "";
  for (int i = 0; i < kStateCount; ++i) {
    m_buttons[i]->Rename((prefix + StateSuffix(i)).c_str());
    if (!m_named) GetInterface().AddSubInterface(m_buttons[i].get());
  }
  m_named = true;
  // Buttons are created active, so the six that are not current have to be switched off here.
  for (int i = 0; i < kStateCount; ++i) {
    if (i != m_state) m_buttons[i]->Deactivate();
  }
  m_buttons[m_state]->Activate();
}

void CZL_ZOMultiStateTextButton::SetLabelName(const char* name) {
  for (auto& button : m_buttons) button->GetLabel().Rename(name);
}

void CZL_ZOMultiStateTextButton::SetTextKey(const char* key, KIV::uint16 row, int index) {
  for (int i = 0; i < kStateCount; ++i) {
    if (index == kAllStates || index == i) m_buttons[i]->GetLabel().SetTextKey(key, row);
  }
}

void CZL_ZOMultiStateTextButton::SetState(int index) {
  if (index == m_state || index < 0 || index >= kStateCount || !m_selectable[index]) return;
  m_buttons[m_state]->Deactivate();
  m_state = index;
  if (m_activateOnEntry[index]) m_buttons[index]->Activate();
}

CZL_ZPlacedObj* CZL_ZOMultiStateTextButton::GetPlacedObj() { return m_buttons[m_state]->GetPlacedObject(); }

int CZL_ZOMultiStateTextButton::QueryInput(const CZL_ZPlacedObj* target) {
  const CZL_ZPlacedObj* clip = m_buttons[m_state]->GetPlacedObject();
  // Without the null test, a null target would match a current button that has no clip yet.
  if (target != nullptr && target == clip && !m_passesInput[m_state]) return 0;
  return -1;
}
