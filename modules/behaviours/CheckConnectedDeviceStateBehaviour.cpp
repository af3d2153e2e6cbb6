/*
 * Looks up the input device of one player when the state is entered and signals its kind as the
 * state's result.
 */
#include "modules/behaviours/CheckConnectedDeviceStateBehaviour.h"

#include "app/input/InputServices.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/input/InputManager.h"
#include "modules/behaviours/StateBehaviourParams.h"

const ClassID CheckConnectedDeviceStateBehaviour::s_ClassID("CheckConnectedDeviceStateBehaviour",
                                                            &StateBehaviour::s_ClassID);

StateBehaviour* CheckConnectedDeviceStateBehaviour::Create() { return MemNew<CheckConnectedDeviceStateBehaviour>(); }

void CheckConnectedDeviceStateBehaviour::OnEnter() {
  // Set before the read, so player 0 is the starting value.
  KIV::int32 player = 0;
  (void)StateBehaviourParams::GetParamInt(*this, "PlayerIndex", player);
  StateBehaviourParams::Text64 map;
  (void)StateBehaviourParams::GetParamText64(*this, "ActionMapId", map);
  const KIV::CInputManager* input = GetAppInputManager();
  // Without an input manager the answer falls to "DEFAULT", so a result is signalled on each
  // entry.
  const bool wheel = input != nullptr && input->IsPadWheel(map.c_str(), player);
  SignalResult(wheel ? "WHEEL" : "DEFAULT");
}
