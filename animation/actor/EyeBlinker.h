#pragma once
// Blinking: drives chosen morph targets of an actor instance between open and closed at random
// intervals. The instance owns it and advances it with its time step.
#include <cstdint>

#include "animation/mcore/Array.h"

namespace AnimKit {

class ActorInstance;

class EyeBlinker {
 public:
  struct BlinkEntry {
    uint32_t weightIndex = 0;  // the entry in the instance's morph weights
    float phaseDuration = 0.0f;
    float phaseElapsed = 0.0f;
    float timer = 0.0f;
    bool active = false;
    bool closing = true;
  };

  explicit EyeBlinker(ActorInstance* instance);
  EyeBlinker(const EyeBlinker&) = delete;
  EyeBlinker& operator=(const EyeBlinker&) = delete;

  // The target of that name (letter case ignored) in the first level's morph setup; its weight goes
  // into manual mode.
  bool AddMorphTarget(const char* name);
  void RemoveMorphTarget(const char* name);
  void RemoveAllMorphTargets() { m_entries.Free(); }
  void Update(float timeStep);

  // Sine ease in over [0, a), linear to b, sine ease out; 0 at t = 0 and 1 at t = 1.
  static float Ease(float t, float a, float b);

  uint32_t GetNumEntries() const { return m_entries.GetLength(); }
  const BlinkEntry& GetEntry(uint32_t i) const { return m_entries[i]; }
  float GetCurrentInterval() const { return m_currentInterval; }
  float GetCurrentHold() const { return m_currentHold; }
  float GetCurrentBlinkTime() const { return m_currentBlinkTime; }
  void SetCurrentInterval(float v) { m_currentInterval = v; }
  void SetCurrentHold(float v) { m_currentHold = v; }
  void SetCurrentBlinkTime(float v) { m_currentBlinkTime = v; }

  float minWeight = 0.0f;
  float maxWeight = 1.0f;
  float maxInterval = 5.0f;
  float minInterval = 1.0f;
  float maxHold = 0.1f;
  float minHold = 0.05f;
  float minBlinkTime = 0.1f;
  float maxBlinkTime = 0.2f;

 private:
  int32_t FindEntry(const char* name) const;

  MCore::Array<BlinkEntry> m_entries{1};
  ActorInstance* m_actorInstance;
  float m_currentInterval = 0.0f;
  float m_currentHold = 0.0f;
  float m_currentBlinkTime = 0.0f;
};

}  // namespace AnimKit
