#pragma once
// CRumbleManager ("RumbleManager"): the rumble effects of up to 16 pads. An effect is a named float
// table (one row per motor) played over a length of time in one of a pad's three channels; once per
// frame the pad's channels are mixed with its base motor levels into the motor values that go to the
// engine's input manager.
#include <array>

#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
class CInputManager;
namespace Metadata {
class Class;
}
}  // namespace KIV

class CRumbleManager {
 public:
  static constexpr int kPadCount = 16;
  static constexpr int kChannelCount = 3;

  struct Channel {
    float m_fPhase = 0.0f;
    float m_fRemaining = 0.0f;  // s; negative: endless
    float m_fGain = 0.0f;       // 1 / length
    float m_fStrength = 0.0f;
    bool m_bActive = false;
    CObjectId m_table;
  };

  CRumbleManager();
  virtual ~CRumbleManager();
  CRumbleManager(const CRumbleManager&) = delete;
  CRumbleManager& operator=(const CRumbleManager&) = delete;
  virtual const CObjectId& GetClassID() const;

  // Starts the effect of that table in the pad's first free channel: its phase (+1 or -1 for an
  // endless effect of negative length), or 0 when nothing starts.
  float PlayEffect(int pad, const CObjectId& effect, float multiplier, float length);
  // Advances the pad's channels by dt, adds their motor curves and the base levels, and sends the
  // motor values to the input manager for dt.
  void Mix(KIV::CInputManager* input, int pad, float dt);
  // The pad's base level of motor i becomes strength x the first value of row i of the table.
  void SetBaseMotorLevels(int pad, const CObjectId& table, float strength);

  void SetPadEnabled(int pad, bool enabled);
  bool IsPadEnabled(int pad) const;
  void SetRumbleEnabled(bool enabled) { m_bRumbleEnabled = enabled; }
  bool IsRumbleEnabled() const { return m_bRumbleEnabled; }
  void SetPaused(bool paused) { m_bRumbleEffectsPaused = paused; }
  bool IsPaused() const { return m_bRumbleEffectsPaused; }

  // Null outside 0 to 15 or the channels.
  const Channel* GetChannel(int pad, int channel) const;
  float GetBaseMotorLevel(int pad, int motor) const;
  // The last mixed motor values.
  const KIV::CGrowableArray<float>& GetMotorValues() const { return m_motorValues; }

  // Piecewise-linear value of an evenly spaced table at x in [0, 1]; 0 for an empty table.
  static float lineval(float x, const float* table, int count);

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool m_bRumbleEffectsPaused = false;  // "m_bRumbleEffectsPaused"

 private:
  static bool IsPad(int pad) { return pad >= 0 && pad < kPadCount; }

  std::array<std::array<Channel, kChannelCount>, kPadCount> m_channels{};
  std::array<KIV::CGrowableArray<float>, kPadCount> m_baseLevels;
  std::array<bool, kPadCount> m_padEnabled{};
  bool m_bRumbleEnabled = true;
  KIV::CGrowableArray<float> m_motorValues;
};
