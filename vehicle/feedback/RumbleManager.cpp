/*
 * Mixes a gamepad's running rumble effects and its base motor levels into one value per motor and
 * passes them to the input manager. PlayEffect claims a free channel on the pad, and Mix advances
 * the channels by the time step, samples their named tables and sums the results. The sign of a
 * channel's phase tells its kind: 1 to 2 for a timed effect, -1 to -2 for an endless one. Mix uses
 * up the base levels, so SetBaseMotorLevels has to be called again before each Mix that should
 * include them.
 */
#include "vehicle/feedback/RumbleManager.h"

#include <algorithm>
#include <cstddef>

#include "gamelib/config/NamedFloatTables.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"

namespace {

// The assertion channel: silent unless its context is switched on.
const KIV::LogContext& RumbleLog() {
  static const KIV::LogContext log("/ASSERT/RUMBLE");
  return log;
}

}  // namespace

CRumbleManager::CRumbleManager() { m_padEnabled.fill(true); }

CRumbleManager::~CRumbleManager() {
  for (auto& levels : m_baseLevels) levels.Free();
  m_motorValues.Free();
}

const CObjectId& CRumbleManager::GetStaticClassID() {
  static const CObjectId s_id("RumbleManager");
  return s_id;
}

const CObjectId& CRumbleManager::GetClassID() const { return GetStaticClassID(); }

// Samples evenly spaced points over x from 0 to 1. With the table 0, 1, 0.5 and x 0.75, the
// position is 1.5, halfway between the last two points, giving 0.75.
float CRumbleManager::lineval(float x, const float* table, int count) {
  if (table == nullptr || count <= 0) {
    RumbleLog().Error("Nessun valore specificato");
    return 0.0f;
  }
  if (count == 1) return table[0];
  const float position = std::clamp(x, 0.0f, 1.0f) * static_cast<float>(count - 1);
  const int i = static_cast<int>(position);
  // At x 1 the position lands on the last point; returning here keeps table[i + 1] inside the
  // table.
  if (i >= count - 1) return table[count - 1];
  const float f = position - static_cast<float>(i);
  return table[i] * (1.0f - f) + table[i + 1] * f;
}

void CRumbleManager::SetPadEnabled(int pad, bool enabled) {
  // The flag is consulted when an effect starts, not in Mix, so effects already running on the pad
  // play on.
  if (IsPad(pad)) m_padEnabled[static_cast<size_t>(pad)] = enabled;
}

bool CRumbleManager::IsPadEnabled(int pad) const { return IsPad(pad) && m_padEnabled[static_cast<size_t>(pad)]; }

const CRumbleManager::Channel* CRumbleManager::GetChannel(int pad, int channel) const {
  if (!IsPad(pad) || channel < 0 || channel >= kChannelCount) return nullptr;
  return &m_channels[static_cast<size_t>(pad)][static_cast<size_t>(channel)];
}

float CRumbleManager::GetBaseMotorLevel(int pad, int motor) const {
  if (!IsPad(pad)) return 0.0f;
  const KIV::CGrowableArray<float>& levels = m_baseLevels[static_cast<size_t>(pad)];
  // A motor that has had no base level set reads as 0.
  return motor >= 0 && motor < levels.Count() ? levels[motor] : 0.0f;
}

// Answers 1 for a timed effect, -1 for an endless one (negative length) and 0 when nothing was
// started.
float CRumbleManager::PlayEffect(int pad, const CObjectId& effect, float multiplier, float length) {
  if (effect.IsEmpty() || !m_bRumbleEnabled) return 0.0f;
  if (!IsPad(pad)) {
    RumbleLog().Error("Rumble effect error: only four gamepad allowed");
    return 0.0f;
  }
  if (!m_padEnabled[static_cast<size_t>(pad)]) return 0.0f;
  if (multiplier < 0.0f) RumbleLog().Error("Rumble effect error: negative multiplier");
  if (!AreNamedFloatTablesLoaded() || FindNamedFloatTable(effect) == nullptr || length == 0.0f) return 0.0f;
  // Takes the first idle channel. When all are busy the new effect is dropped and those playing
  // are left undisturbed.
  for (Channel& channel : m_channels[static_cast<size_t>(pad)]) {
    if (channel.m_bActive) continue;
    channel.m_bActive = true;
    channel.m_table = effect;
    channel.m_fStrength = multiplier;
    channel.m_fRemaining = length;
    // The zero length was turned away above, so the division is defined. Remaining time times this
    // gain falls from 1 to 0: with length 2 and 0.5 left, it is 0.25.
    channel.m_fGain = 1.0f / length;
    channel.m_fPhase = length > 0.0f ? 1.0f : -1.0f;
    return channel.m_fPhase;
  }
  return 0.0f;
}

void CRumbleManager::Mix(KIV::CInputManager* input, int pad, float dt) {
  if (!IsPad(pad) || !AreNamedFloatTablesLoaded()) return;
  const int motors = std::max(GetNamedFloatTablesMaxRows(), 0);
  // One value per row of the largest loaded table; they are zeroed next because the effects below
  // add to them.
  if (!m_motorValues.Resize(motors)) return;
  for (int i = 0; i < motors; ++i) m_motorValues[i] = 0.0f;
  // While effects are paused, or with no time passed, channels keep their phase and remaining
  // time, and just the base levels reach the motors.
  if (!m_bRumbleEffectsPaused && dt > 0.0f) {
    for (Channel& channel : m_channels[static_cast<size_t>(pad)]) {
      if (!channel.m_bActive) continue;
      float position = 0.0f;
      if (channel.m_fPhase <= -1.0f) {
        // An endless effect loops over one second of its table.
        channel.m_fPhase -= dt;
        // Position is the distance from -1, so -1.25 samples at 0.25. Passing -2 restarts the
        // table from its beginning, and the overshoot is discarded.
        if (channel.m_fPhase < -2.0f) channel.m_fPhase = -1.0f;
        position = -channel.m_fPhase - 1.0f;
      } else if (channel.m_fPhase >= 1.0f) {
        // A timed effect also runs through its table once a second, so one lasting 3 seconds
        // repeats the curve about three times while it fades.
        channel.m_fPhase += dt;
        if (channel.m_fPhase > 2.0f) channel.m_fPhase = 1.0f;
        position = channel.m_fPhase - 1.0f;
        channel.m_fRemaining -= dt;
        // An effect that has outlived its length is reset at once and adds nothing in this step.
        if (channel.m_fRemaining < 0.0f) {
          channel = Channel();
          continue;
        }
      }
      if (!(position > 0.0f)) continue;
      // Timed effects fade linearly with the time left. An endless one has a negative remaining
      // time, which selects its full strength.
      const float intensity =
          channel.m_fRemaining >= 0.0f ? channel.m_fStrength * channel.m_fRemaining * channel.m_fGain : channel.m_fStrength;
      const NamedFloatTable* table = FindNamedFloatTable(channel.m_table);
      if (table == nullptr) continue;
      // Keeps the row index within m_motorValues.
      const int rows = std::min(static_cast<int>(table->size()), motors);
      for (int i = 0; i < rows; ++i) {
        const std::vector<float>& values = (*table)[static_cast<size_t>(i)].m_Values;
        if (values.empty()) continue;
        // Effects playing together add up; no upper limit is applied here.
        m_motorValues[i] += intensity * lineval(position, values.data(), static_cast<int>(values.size()));
      }
    }
  }
  KIV::CGrowableArray<float>& levels = m_baseLevels[static_cast<size_t>(pad)];
  for (int i = 0; i < levels.Count(); ++i) {
    if (i < motors) m_motorValues[i] += levels[i];
    // Cleared once used, even for motors beyond the current count, so a level does not carry over
    // to the next Mix.
    levels[i] = 0.0f;
  }
  // The step is converted from seconds to whole milliseconds: 0.25 becomes 250.
  if (input != nullptr) input->SetMotors(pad, motors, m_motorValues.Data(), static_cast<KIV::uint32>(dt * 1000.0f));
}

void CRumbleManager::SetBaseMotorLevels(int pad, const CObjectId& table, float strength) {
  if (!IsPad(pad)) return;
  const NamedFloatTable* rows = FindOrAddNamedFloatTable(table);
  if (rows == nullptr) return;
  KIV::CGrowableArray<float>& levels = m_baseLevels[static_cast<size_t>(pad)];
  // The array only grows. After a larger table, a smaller one writes its own rows and leaves the
  // remaining levels untouched.
  if (levels.Count() < static_cast<int>(rows->size()) && !levels.Resize(static_cast<int>(rows->size()))) return;
  for (size_t i = 0; i < rows->size(); ++i) {
    const std::vector<float>& values = (*rows)[i].m_Values;
    // Only the first value of each row is used, as a steady level; an empty row gives 0.
    levels[static_cast<int>(i)] = strength * (values.empty() ? 0.0f : values[0]);
  }
}

KIV::Metadata::Class* CRumbleManager::GetMetadata() {
  return DescribeClass<CRumbleManager, 1, kNotCreatable>({"RumbleManager"}, [](ClassProperties& p) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    p.Add<GBool>("m_bRumbleEffectsPaused", offsetof(CRumbleManager, m_bRumbleEffectsPaused), sizeof(bool));
#pragma GCC diagnostic pop
  });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedRumbleManagerClasses[];
// Evaluated during static initialisation, so GetMetadata must keep working without any
// CRumbleManager instance.
const KIV::Metadata::Class* const g_forcedRumbleManagerClasses[] = {
    CRumbleManager::GetMetadata()};
