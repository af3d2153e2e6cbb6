/*
 * Hands the choice of starting input device across threads through one atomic flag; the swap runs
 * on the polling thread.
 */
#include "modules/DefaultInputChoice.h"

#include <atomic>

#include "app/input/InputServices.h"
#include "app/input/ZL_InputDeviceSwitcher.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"

namespace {
std::atomic<bool> g_defaultInputChoiceRequested{false};
}  // namespace

bool GetDefaultInputIsPad() {
  bool pad = true;
  if (IsOfficialQAMode(true) && !QASettingsIni.GetBool("CONFIG", "DEFAULT_INPUT_IS_PAD", pad)) pad = true;
  if (!pad) return false;
  const KIV::CInputManager* input = GetAppInputManager();
  if (input != nullptr && input->IsDeviceConnected(KIV::kInputDeviceKindPad, 0)) {
    CZL_InputDeviceSwitcher::GetInstance()->SwapTo(0);
  }
  // Reports the setting, not the swap: still true with no pad connected.
  return true;
}

void RequestDefaultInputChoice() { g_defaultInputChoiceRequested.store(true); }

bool ApplyRequestedDefaultInputChoice() {
  // Reads and clears in one step: requests made before it merge into one, a later one waits for
  // the next call.
  if (!g_defaultInputChoiceRequested.exchange(false)) return false;
  GetDefaultInputIsPad();
  return true;
}
