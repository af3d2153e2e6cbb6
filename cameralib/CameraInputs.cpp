/*
 * Turns actions of the engine's input manager into control values for cameras. A bound input finds
 * its actions by map handle and command-name hash and yields one signed value; the extended input
 * sends that value through dead zone, response curve, optional integration and filter, then maps
 * it to its record's range; the toggle compares one raw action with a threshold and reports rising
 * edges. Binding comes before reading, since an unbound input reads as 0 or false. Reading has
 * side effects: values raise the peak and restart the idle time in the shared camera data, and an
 * extended or toggle input also advances its own state, so a second read in a frame counts as
 * another step.
 */
#include "cameralib/CameraInputs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/TypeHandlers.h"

namespace cameralib {

namespace {

// The hash of a command name; 0 (finds nothing) for none.
KIV::uint64 CommandId(const char* name) { return name != nullptr && name[0] != '\0' ? KIV::Hash64(name) : 0; }

int ViewIndexOf(const SZL_CameraData& context) {
  return context.m_pManager != nullptr ? context.m_pManager->GetViewportIndex() : 0;
}

// Action values are integers in 1/128 of full input, so 64 reads as 0.5. Identifier 0 stands for
// no command and ends here without a lookup.
float ActionValue(const KIV::CInputManager* input, int map, KIV::uint64 id) {
  if (input == nullptr || id == 0) return 0.0f;
  const KIV::SInputAction* action = input->GetActionByHash(map, id);
  return action != nullptr ? static_cast<float>(action->m_iValue) / 128.0f : 0.0f;
}

}  // namespace

// ---- CZL_Input -------------------------------------------------------------------------------------

CZL_Input::CZL_Input() {
  // The handler is bound to this object's address, so the object has to stay in place while
  // subscribed; the destructor leaves the event before the members go.
  m_SwapHandler.Subscribe(kActionMapSwapEvent);
  m_SwapHandler.Bind(this, &CZL_Input::Rebind);
}

CZL_Input::~CZL_Input() { m_SwapHandler.Leave(); }

void CZL_Input::SetParams(SZL_CameraData& context, const SZL_Params& record) {
  // Set before Bind, whose map lookup uses it. A direct call of Bind keeps the index from the last
  // SetParams.
  m_iViewIndex = ViewIndexOf(context);
  Bind(context, record.m_szActionMap.c_str(), record.m_szPositiveCmdName.c_str(), record.m_szNegativeCmdName.c_str());
}

void CZL_Input::Bind(SZL_CameraData& context, const char* actionMap, const char* positive, const char* negative) {
  m_ActionMap = actionMap != nullptr ? actionMap : "";
  m_pInput = context.m_pInputManager;
  if (m_pInput == nullptr || m_ActionMap.IsEmpty()) {
    m_iActionMap = 0;
    m_uPositive = 0;
    m_uNegative = 0;
    return;
  }
  // Needs the map name and manager stored above. Only the handle depends on the device; the
  // identifiers are hashes of names and stay valid when an action-map swap calls Rebind alone.
  Rebind();
  m_uPositive = CommandId(positive);
  m_uNegative = CommandId(negative);
  // Exchanging the identifiers flips the sign of the value. The flag is read only here, so a
  // change through SetSwap shows at the next Bind.
  if (m_bSwap) std::swap(m_uPositive, m_uNegative);
}

void CZL_Input::Rebind() {
  if (m_pInput != nullptr) m_iActionMap = m_pInput->FindActionMap(m_ActionMap.c_str(), m_iViewIndex);
}

// Asks the map itself instead of trusting the identifiers, so the answer can change after a swap
// to a map that lacks the commands.
bool CZL_Input::IsBound() const {
  if (m_iActionMap == 0 && m_uPositive == 0 && m_uNegative == 0) return false;
  if (m_pInput == nullptr) return false;
  if (m_uPositive != 0 && m_pInput->GetActionByHash(m_iActionMap, m_uPositive) != nullptr) return true;
  return m_uNegative != 0 && m_pInput->GetActionByHash(m_iActionMap, m_uNegative) != nullptr;
}

float CZL_Input::GetValue(SZL_CameraData& context) const {
  if (!context.m_bInputEnabled) return 0.0f;
  float value = 0.0f;
  if (m_pInput != nullptr) {
    // Opposite commands held together cancel: raw values 128 and 32 give 1 - 0.25 = 0.75.
    value = ActionValue(m_pInput, m_iActionMap, m_uPositive) - ActionValue(m_pInput, m_iActionMap, m_uNegative);
  }
  // The peak collects the strongest value over the inputs read in a frame; the manager takes it
  // after the cameras have run and sets it back to 0.
  context.m_fPeakInputMagnitude = std::max(context.m_fPeakInputMagnitude, std::fabs(value));
  if (std::fabs(value) > 0.0001f) context.m_fIdleTime = 0.0f;
  return value;
}

// ---- CZL_ExtendedInput -----------------------------------------------------------------------------

CZL_ExtendedInput::CZL_ExtendedInput() { m_Filter.Reset(0.0f, 0.0f); }

void CZL_ExtendedInput::SetParams(SZL_CameraData& context, const SZL_Params* record) {
  // Only the pointer is kept, so the record must outlive its use here. With null the inner input
  // keeps its old binding, but GetValue returns 0 before reading it.
  m_pParams = record;
  if (record != nullptr) m_Input.SetParams(context, *record);
  m_Filter.Reset(record != nullptr ? record->m_fFilterHalvingTime : 0.0f, 0.0f);
  m_fAccumulated = 0.0f;
}

void CZL_ExtendedInput::SetParams(SZL_CameraData& context, const SZL_Params* record, float initialValue) {
  SetParams(context, record);
  if (record == nullptr) return;
  // Inverts the cumulative mapping of GetValue. With a range of 10 to 30 and an initial value of
  // 25, f is 15 / 20 = 0.75 and the start is 0.5, which maps back to 25.
  float f = initialValue - record->m_fMinValue;
  const float range = record->m_fMaxValue - record->m_fMinValue;
  // Limits that nearly coincide skip the division, which would blow the quotient up.
  if (std::fabs(range) >= 1e-9f) f /= range;
  const float start = std::isfinite(f) ? 2.0f * f - 1.0f : 0.0f;
  m_Filter.Reset(record->m_fFilterHalvingTime, start);
  m_fAccumulated = start;
}

float CZL_ExtendedInput::GetTimeStep(const SZL_CameraData& context) const {
  if (m_pParams == nullptr) return 0.0f;
  return m_pParams->m_bUseGameTime ? context.m_fTimeStep : context.m_fRealTimeStep;
}

float CZL_ExtendedInput::GetValue(SZL_CameraData& context) {
  const SZL_Params* p = m_pParams;
  if (p == nullptr) return 0.0f;
  const float a = m_Input.GetValue(context);
  const float d = p->m_fDeathZone;
  // A dead zone of full input or more leaves nothing to respond to (and would divide by zero).
  float r = 0.0f;
  if (1.0f - d > 1e-6f) {
    if (a >= 0.0f) {
      // The part beyond the dead zone is stretched back to the full range before the exponent.
      // With d = 0.2, a = 0.6 and exponent 2 this gives (0.4 / 0.8) squared = 0.25.
      r = std::pow(std::clamp(a - d, 0.0f, 1.0f) / (1.0f - d), p->m_fSensibility);
    } else {
      // The sign is taken off before the power and put back after it, because a negative base with
      // a fractional exponent gives NaN.
      r = -std::pow(-std::clamp(a + d, -1.0f, 0.0f) / (1.0f - d), p->m_fSensibility);
    }
    // A negative exponent turns an input at rest into infinity, which counts as no input.
    if (!std::isfinite(r)) r = 0.0f;
  }
  const float dt = GetTimeStep(context);
  // In cumulative mode r changes from a speed to a position: full input at speed 0.5 over 0.1 s
  // adds 0.05.
  if (p->m_bCumulative) r = dt * (p->m_fSpeed * r) + m_fAccumulated;
  if (!std::isfinite(r)) r = m_fAccumulated;
  // Clamping before the value is stored keeps the sum from running past an end, so a reversed
  // input takes effect at once.
  r = std::clamp(r, -1.0f, 1.0f);
  m_fAccumulated = r;
  m_Filter.Update(dt, r);
  const float v = m_Filter.GetValue();
  // Here -1 to 1 spans the range in one straight line and the default value plays no part.
  if (p->m_bCumulative) return p->m_fMinValue + (v + 1.0f) * 0.5f * (p->m_fMaxValue - p->m_fMinValue);
  // Two straight pieces meet at the default, so rest gives exactly that value. With minimum -10,
  // default 0 and maximum 30, v = 0.5 gives 15 and v = -0.5 gives -5.
  if (v >= 0.0f) return p->m_fDefaultValue + (p->m_fMaxValue - p->m_fDefaultValue) * v;
  return p->m_fDefaultValue + (p->m_fMinValue - p->m_fDefaultValue) * -v;
}

// ---- CZL_ToogleInput -------------------------------------------------------------------------------

CZL_ToogleInput::SZL_Params::~SZL_Params() {
  // The record owns both texts, and a copy would free them twice; hence its deleted copy
  // operations.
  KIV::Metadata::FreeText(m_szActionMap);
  KIV::Metadata::FreeText(m_szCommandName);
}

void CZL_ToogleInput::Bind(SZL_CameraData& context, const char* actionMap, const char* command, float threshold) {
  m_pInput = context.m_pInputManager;
  // Rounds to about the nearest unit: 0.5 gives 64.48 and so 64.
  const float units = threshold * 128.0f + 0.48f;
  // The clamp comes before the cast because converting a float outside the range of int is
  // undefined.
  m_iThreshold = std::isfinite(units) ? static_cast<int>(std::clamp(units, -1.0e9f, 1.0e9f)) : 0;
  // A command already held while binding therefore fires on the first query.
  m_bLastState = false;
  m_iActionMap = 0;
  m_uCommand = 0;
  if (m_pInput == nullptr || actionMap == nullptr || actionMap[0] == '\0') return;
  m_iActionMap = m_pInput->FindActionMap(actionMap, ViewIndexOf(context));
  m_uCommand = CommandId(command);
}

void CZL_ToogleInput::SetParams(SZL_CameraData& context, const SZL_Params& record) {
  Bind(context, record.m_szActionMap, record.m_szCommandName, record.m_fThereshold);
}

bool CZL_ToogleInput::WasTriggered(SZL_CameraData& context) {
  // Leaves the last state untouched, so a button held from before input was disabled until after
  // does not fire again.
  if (!context.m_bInputEnabled || m_pInput == nullptr || m_uCommand == 0) return false;
  const KIV::SInputAction* action = m_pInput->GetActionByHash(m_iActionMap, m_uCommand);
  // A command the map lacks counts as value 0, which is released for a positive threshold.
  const bool pressed = (action != nullptr ? action->m_iValue : 0) >= m_iThreshold;
  const bool fired = pressed && !m_bLastState;
  m_bLastState = pressed;
  return fired;
}

// ---- records ---------------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_Input::SZL_Params::GetMetadata() {
  using P = CZL_Input::SZL_Params;
  // The number in the template arguments matches the properties added, so both change together.
  return DescribeClass<P, 3>({"cameralib::CZL_Input::SZL_Params"}, [](ClassProperties& p) {
    p.Add<GString>("m_szActionMap", offsetof(P, m_szActionMap), sizeof(GString));
    p.Add<GString>("m_szPositiveCmdName", offsetof(P, m_szPositiveCmdName), sizeof(GString));
    p.Add<GString>("m_szNegativeCmdName", offsetof(P, m_szNegativeCmdName), sizeof(GString));
  });
}

KIV::Metadata::Class* CZL_ExtendedInput::SZL_Params::GetMetadata() {
  using P = CZL_ExtendedInput::SZL_Params;
  // Asking for the parent's class here creates it first, whatever the start-up order. The 9 counts
  // only this record's own properties.
  return DescribeClass<P, 9>({"cameralib::CZL_ExtendedInput::SZL_Params", CZL_Input::SZL_Params::GetMetadata()},
                             [](ClassProperties& p) {
    p.Add<GBool>("m_bCumulative", offsetof(P, m_bCumulative), sizeof(GBool));
    p.Add<GBool>("m_bUseGameTime", offsetof(P, m_bUseGameTime), sizeof(GBool));
    p.Add<GReal>("m_fSpeed", offsetof(P, m_fSpeed), sizeof(GReal));
    p.Add<GReal>("m_fSensibility", offsetof(P, m_fSensibility), sizeof(GReal));
    p.Add<GReal>("m_fDeathZone", offsetof(P, m_fDeathZone), sizeof(GReal));
    p.Add<GReal>("m_fFilterHalvingTime", offsetof(P, m_fFilterHalvingTime), sizeof(GReal));
    p.Add<GReal>("m_fMinValue", offsetof(P, m_fMinValue), sizeof(GReal));
    p.Add<GReal>("m_fMaxValue", offsetof(P, m_fMaxValue), sizeof(GReal));
    p.Add<GReal>("m_fDefaultValue", offsetof(P, m_fDefaultValue), sizeof(GReal));
  });
}

KIV::Metadata::Class* CZL_ToogleInput::SZL_Params::GetMetadata() {
  using P = CZL_ToogleInput::SZL_Params;
  return DescribeClass<P, 3>({"cameralib::CZL_ToogleInput::SZL_Params"}, [](ClassProperties& p) {
    // These are plain pointers to owned text, unlike the GString names of the other input record.
    p.Add<GChar*>("m_szActionMap", offsetof(P, m_szActionMap), sizeof(GChar*));
    p.Add<GChar*>("m_szCommandName", offsetof(P, m_szCommandName), sizeof(GChar*));
    p.Add<GReal>("m_fThereshold", offsetof(P, m_fThereshold), sizeof(GReal));
  });
}

#pragma GCC diagnostic pop

}  // namespace cameralib

// The input records' classes exist before the first camera file is read.
KIV::Metadata::Class* g_pCameraInputParamsMetadata = cameralib::CZL_Input::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pCameraExtendedInputParamsMetadata = cameralib::CZL_ExtendedInput::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pCameraToggleInputParamsMetadata = cameralib::CZL_ToogleInput::SZL_Params::GetMetadata();
