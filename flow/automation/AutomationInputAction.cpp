/*
 * Plays one scripted press of an input as if the player had made it, by one of two routes. Without
 * a keyboard or pad type, the press is an action of an input map, triggered in Execute and again
 * from Update while the hold lasts. With one, Execute sets a key or pad input down, and LetGo sets
 * it back up when the hold ends, on Abort or on destruction. Both routes share m_bHolding and
 * m_fHoldingTime, which keep IsDone false until the press time is over. Random names and press
 * times are drawn from m_iRandomState, again after each press.
 */
#include "flow/automation/AutomationInputAction.h"

#include "flow/automation/AutomationConsistency.h"
#include "flow/automation/AutomationManager.h"
#include "genericlib/math/Ran0Random.h"
#include <strings.h>

#include <cstring>

#include "kiv/input/InputManager.h"
#include "kiv/input/Keyboard.h"

const ClassID AutomationInputAction::s_ClassID("AutomationInputAction", &AutomationAction::s_ClassID);
const ClassID AutomationActionCreateMemoryContext::s_ClassID("AutomationActionCreateMemoryContext",
                                                             &AutomationAction::s_ClassID);

namespace {

// A key held down or let go as a player's would be: on the keyboard the text entry polls and on the
// engine's keyboard device, which what reads the device's inputs (a key being bound) polls.
void AutomationHoldKeyboardKey(int key, bool down) {
  // The text keyboard is set even without an input manager; the device needs one, and also a key
  // whose input code is not negative.
  KIV::CKeyboard::Get().SetKeyDown(key, down);
  KIV::CInputManager* input = AutomationManager::GetInstance() != nullptr ? AutomationManager::GetInstance()->GetInputManager() : nullptr;
  const int code = KIV::CKeyboard::InputCodeOf(key);
  if (input != nullptr && code >= 0) input->SetInputState(KIV::kInputKeyboardDevice, code, down ? KIV::kInputFullValue : 0);
}

// A pad input (by its engine name) held down or let go on a pad of the engine, as a player's thumb
// would: what polls the pad's inputs (a button being bound) sees it.
void AutomationHoldPadInput(int device, int code, bool down) {
  KIV::CInputManager* input = AutomationManager::GetInstance() != nullptr ? AutomationManager::GetInstance()->GetInputManager() : nullptr;
  if (input != nullptr && code >= 0) input->SetInputState(device, code, down ? KIV::kInputFullValue : 0);
}

}  // namespace

AutomationInputAction::AutomationInputAction(const char* name) : AutomationAction(name) {}

AutomationInputAction::~AutomationInputAction() { LetGo(); }

// Case does not matter. A type that is neither KEYBOARD nor PAD takes the action-map route.
bool AutomationInputAction::IsKeyboardInput() const {
  return strcasecmp(m_szInputType.c_str(), "KEYBOARD") == 0;
}

bool AutomationInputAction::IsPadInput() const { return strcasecmp(m_szInputType.c_str(), "PAD") == 0; }

int AutomationInputAction::PadInputOfName(const char* name) {
  if (name == nullptr) return -1;
  const KIV::SInputData* input = KIV::FindInputDataByName(name, KIV::kInputDeviceTypePad);
  return input != nullptr ? input->m_iCode : -1;
}

// The held codes go back to -1, so a second call does nothing. They, not m_szAction, say what to
// release, because a random action may have drawn its next name while the first key is still down.
// A pad input is released on the current m_iDevice, so the device must not change during a hold.
void AutomationInputAction::LetGo() {
  if (m_iHeldKey >= 0) AutomationHoldKeyboardKey(m_iHeldKey, false);
  if (m_iHeldPadInput >= 0) AutomationHoldPadInput(m_iDevice, m_iHeldPadInput, false);
  m_iHeldKey = -1;
  m_iHeldPadInput = -1;
}

int AutomationInputAction::KeyOfName(const char* name) {
  // The match is case-sensitive: "KEY_A" gives 65, the character's own code, while "KEY_a" and a
  // bare "KEY_" give -1.
  if (name == nullptr || std::strncmp(name, "KEY_", 4) != 0) return -1;
  const char* key = name + 4;
  if (key[0] != '\0' && key[1] == '\0') {
    if (key[0] >= 'A' && key[0] <= 'Z') return key[0];
    if (key[0] >= '0' && key[0] <= '9') return key[0];
    return -1;
  }
  if (std::strcmp(key, "SPACE") == 0) return KIV::CKeyboard::kKeySpace;
  if (std::strcmp(key, "BACK") == 0) return KIV::CKeyboard::kKeyBackspace;
  if (std::strcmp(key, "RETURN") == 0) return KIV::CKeyboard::kKeyReturn;
  return -1;
}

void AutomationInputAction::Execute() {
  AutomationAction::Execute();
  // Set even when the name or the map turns out to be unknown: the action still lasts its press
  // time before IsDone can be true.
  m_bHolding = true;
  m_fHoldingTime = 0.0f;
  if (IsKeyboardInput() || IsPadInput()) {
    // An input held from an earlier execution is let go first, so that the new press is seen.
    LetGo();
    if (IsKeyboardInput()) {
      m_iHeldKey = KeyOfName(m_szAction.c_str());
      if (m_iHeldKey >= 0) AutomationHoldKeyboardKey(m_iHeldKey, true);
    } else {
      // An out-of-range device and an unknown name both end as -1, and both are recorded as kNoKey
      // below.
      m_iHeldPadInput = m_iDevice >= 0 && m_iDevice < KIV::kInputPadSlotCount ? PadInputOfName(m_szAction.c_str()) : -1;
      if (m_iHeldPadInput >= 0) AutomationHoldPadInput(m_iDevice, m_iHeldPadInput, true);
    }
    m_eLastOutcome = m_iHeldKey >= 0 || m_iHeldPadInput >= 0 ? TriggerOutcome::kTaken : TriggerOutcome::kNoKey;
    if (m_bActionRandom) PickAlternative();
    if (m_bActionPressTimeRandom) {
      // The time drawn here already counts for the hold that has just begun, since Update compares
      // against m_fActionPressTime.
      m_fActionPressTime = AutomationText::DrawValue(m_szActionPressTimeText.c_str(), m_iRandomState);
    }
    return;
  }
  // The check only records an outcome for the log; TriggerOnce runs whatever it finds.
  m_eLastOutcome = CheckTrigger();
  TriggerOnce();
  if (m_bActionRandom) PickAlternative();
  if (m_bActionPressTimeRandom) {
    m_fActionPressTime = AutomationText::DrawValue(m_szActionPressTimeText.c_str(), m_iRandomState);
  }
}

// The first failure is the one kept, and the action is tested before the map's state: an unknown
// action on a disabled map gives kNoAction, not kMapDisabled.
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
  // Indexed by the value of TriggerOutcome, so the texts must stay in the enum's order:
  // kMapDisabled is 3 and picks the fourth one.
  static const char* const kOutcomes[] = {"",
                                          " (no input manager)",
                                          " (no such map)",
                                          " (the map is off: not taken)",
                                          " (the map has no such action)",
                                          " (no such key)"};
  if (IsKeyboardInput()) {
    AutomationLog().Info("action \"%s\": key \"%s\" of the keyboard%s", GetName(), m_szAction.c_str(),
                         kOutcomes[static_cast<int>(m_eLastOutcome)]);
    return;
  }
  if (IsPadInput()) {
    AutomationLog().Info("action \"%s\": button \"%s\" of pad %d%s", GetName(), m_szAction.c_str(), m_iDevice,
                         kOutcomes[static_cast<int>(m_eLastOutcome)]);
    return;
  }
  AutomationLog().Info("action \"%s\": input \"%s\" on \"%s\" of device %d%s", GetName(), m_szAction.c_str(),
                       m_szActionMap.c_str(), m_iDevice, kOutcomes[static_cast<int>(m_eLastOutcome)]);
}

void AutomationInputAction::Update(float dt) {
  AutomationAction::Update(dt);
  if (!m_bHolding) return;
  m_fHoldingTime += dt;
  // With a press time of 0.05 and frames of 0.02, the held time runs 0.02, 0.04, 0.06: two more
  // triggers, then the hold ends. A key or pad input needs no repeat, as it stays down until
  // LetGo.
  if (m_fActionPressTime > m_fHoldingTime) {
    if (!IsKeyboardInput() && !IsPadInput()) TriggerOnce();
  } else {
    m_bHolding = false;
    LetGo();
  }
}

bool AutomationInputAction::IsDone() const { return !m_bRunning && !m_bHolding; }

void AutomationInputAction::Abort() {
  AutomationAction::Abort();
  m_bHolding = false;
  m_fHoldingTime = 0.0f;
  LetGo();
}

void AutomationInputAction::Validate(IAutomationConsistency* checker) {
  // Key and pad names belong to no action map, so there is nothing to look up for them.
  if (IsKeyboardInput() || IsPadInput()) return;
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
  // The index is not kept between triggers, so a map that appears or goes during a hold is noticed
  // at the next one.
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
  // For "Random(BACK,PROCEED)" open is 6 and close is 19, so the 12 characters "BACK,PROCEED" are
  // cut out and split into two names.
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

// With two names, a draw of 0.7 gives 1.4 and so index 1. An empty list gives index 0, which fails
// the test below and leaves the current action and its identifier as they were; a product rounded
// up to the count is refused in the same way.
void AutomationInputAction::PickAlternative() {
  const int count = m_Alternatives.Count();
  const float u = Ran0Random::NextFloatBelowOne(m_iRandomState);
  const int index = static_cast<int>(u * static_cast<float>(count));
  if (index < count) {
    m_szAction = m_Alternatives[index];
    m_oActionId = CObjectId(m_szAction.c_str());
  }
}

// The text is kept because Execute draws from it again; a fixed time is parsed once, here.
void AutomationInputAction::SetActionPressTime(const KIV::TString<char>& text) {
  m_szActionPressTimeText = text;
  m_bActionPressTimeRandom = AutomationText::IsRandom(text.c_str());
  m_fActionPressTime = m_bActionPressTimeRandom
                           ? AutomationText::DrawValue(text.c_str(), m_iRandomState)
                           : static_cast<float>(AutomationText::ParseNumber(text.c_str()));
}
