#include "flow/automation/AutomationInputAction.h"

#include "flow/automation/AutomationConsistency.h"
#include "flow/automation/AutomationManager.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/input/InputManager.h"

const ClassID AutomationInputAction::s_ClassID("AutomationInputAction", &AutomationAction::s_ClassID);
const ClassID AutomationActionCreateMemoryContext::s_ClassID("AutomationActionCreateMemoryContext",
                                                             &AutomationAction::s_ClassID);

AutomationInputAction::AutomationInputAction(const char* name) : AutomationAction(name) {}

void AutomationInputAction::Execute() {
  AutomationAction::Execute();
  m_bHolding = true;
  m_fHoldingTime = 0.0f;
  m_eLastOutcome = CheckTrigger();
  TriggerOnce();
  if (m_bActionRandom) PickAlternative();
  if (m_bActionPressTimeRandom) {
    m_fActionPressTime = AutomationText::DrawValue(m_szActionPressTimeText.c_str(), m_iRandomState);
  }
}

AutomationInputAction::TriggerOutcome AutomationInputAction::CheckTrigger() const {
  const KIV::CInputManager* input = AutomationManager::GetInstance() != nullptr
                                        ? AutomationManager::GetInstance()->GetInputManager()
                                        : nullptr;
  if (input == nullptr) return TriggerOutcome::kNoInputManager;
  const int map = input->FindActionMap(m_szActionMap.c_str(), m_iDevice);
  if (map < 0) return TriggerOutcome::kNoMap;
  if (!input->ActionExist(map, m_oActionId.ToUInt64())) return TriggerOutcome::kNoAction;
  if (!input->IsActionMapEnabled(map)) return TriggerOutcome::kMapDisabled;
  return TriggerOutcome::kTaken;
}

void AutomationInputAction::LogExecution() const {
  static const char* const kOutcomes[] = {"", " (no input manager)", " (no such map)", " (the map is off: not taken)",
                                          " (the map has no such action)"};
  AutomationLog().Info("action \"%s\": input \"%s\" on \"%s\" of device %d%s", GetName(), m_szAction.c_str(),
                       m_szActionMap.c_str(), m_iDevice, kOutcomes[static_cast<int>(m_eLastOutcome)]);
}

void AutomationInputAction::Update(float dt) {
  AutomationAction::Update(dt);
  if (!m_bHolding) return;
  m_fHoldingTime += dt;
  if (m_fActionPressTime > m_fHoldingTime) {
    TriggerOnce();
  } else {
    m_bHolding = false;
  }
}

bool AutomationInputAction::IsDone() const { return !m_bRunning && !m_bHolding; }

void AutomationInputAction::Validate(IAutomationConsistency* checker) {
  if (checker == nullptr || !checker->HasActionMap(m_szActionMap.c_str(), m_iDevice)) return;
  if (!m_bActionRandom) return;
  for (const KIV::TString<char>& alternative : m_Alternatives) {
    checker->HasAction(m_szActionMap.c_str(), m_iDevice, alternative.c_str());
  }
}

void AutomationInputAction::TriggerOnce() {
  KIV::CInputManager* input = AutomationManager::GetInstance() != nullptr
                                  ? AutomationManager::GetInstance()->GetInputManager()
                                  : nullptr;
  const int map = input != nullptr ? input->FindActionMap(m_szActionMap.c_str(), m_iDevice) : -1;
  TriggerAction(map);
}

void AutomationInputAction::TriggerAction(int mapIndex) {
  KIV::CInputManager* input = AutomationManager::GetInstance() != nullptr
                                  ? AutomationManager::GetInstance()->GetInputManager()
                                  : nullptr;
  if (input == nullptr || mapIndex < 0) return;
  input->TriggerActionByName(mapIndex, m_oActionId.ToUInt64(), m_iDevice);
}

void AutomationInputAction::SetAction(const KIV::TString<char>& text) {
  m_szActionText = text;
  m_bActionRandom = AutomationText::IsRandom(text.c_str());
  m_Alternatives.Clear();
  if (!m_bActionRandom) {
    m_szAction = text;
    m_oActionId = CObjectId(m_szAction.c_str());
    return;
  }
  const int open = text.Find('(');
  const int close = text.Find(')', open + 1);
  KIV::TString<char> inner = text.Mid(open + 1, close < 0 ? -1 : close - open - 1);
  inner.trim();
  KIV::CGrowableArray<KIV::TString<char>> pieces;
  inner.Split(",", pieces);
  // A blank around a comma is no part of a name.
  for (KIV::TString<char>& piece : pieces) {
    piece.trim();
    if (!piece.IsEmpty()) m_Alternatives.PushBack(piece);
  }
  PickAlternative();
}

void AutomationInputAction::PickAlternative() {
  const int count = m_Alternatives.Count();
  const float u = Ran0Random::NextFloatBelowOne(m_iRandomState);
  const int index = static_cast<int>(u * static_cast<float>(count));
  if (index < count) {
    m_szAction = m_Alternatives[index];
    m_oActionId = CObjectId(m_szAction.c_str());
  }
}

void AutomationInputAction::SetActionPressTime(const KIV::TString<char>& text) {
  m_szActionPressTimeText = text;
  m_bActionPressTimeRandom = AutomationText::IsRandom(text.c_str());
  m_fActionPressTime = m_bActionPressTimeRandom
                           ? AutomationText::DrawValue(text.c_str(), m_iRandomState)
                           : static_cast<float>(AutomationText::ParseNumber(text.c_str()));
}
