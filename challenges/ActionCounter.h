#pragma once
// ActionCounter: turns a sustained action into points. While the action lasts, time accumulates and
// climbs a ladder of phases, each with its own scoring and draining speed; earned points wait as the
// potential until the owner banks them, rounded down to whole points. Banked amounts and phase changes
// are published to linked handlers (MethodEventHandler members of the owners).
// All arithmetic runs in double precision; every result is kept as a float.
#include "genericlib/CObjectId.h"
#include "genericlib/events/MethodEventHandler.h"
#include "genericlib/math/GColor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace NET {
class BitStream;
}
class ActionCounterSettings;

class ActionCounter {
 public:
  class Phase {
   public:
    Phase() = default;
    Phase(float trigger, float scoreSpeed, float drainSpeed)
        : TriggerValue(trigger), ScoreSpeed(scoreSpeed), DrainSpeed(drainSpeed) {}
    virtual const CObjectId& GetClassID() const;
    virtual ~Phase() = default;
    Phase(const Phase&) = default;
    Phase& operator=(const Phase&) = default;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float TriggerValue = 0.0f;
    float ScoreSpeed = 0.0f;
    float DrainSpeed = 1.0f;
    KIV::GColor Color{255, 255, 255, 255};
  };

  // A (threshold, value) row of the manoeuvres' step tables.
  class Threshold {
   public:
    Threshold() = default;
    Threshold(float threshold, float value) : m_fThreshold(threshold), Value(value) {}
    virtual const CObjectId& GetClassID() const;
    virtual ~Threshold() = default;
    Threshold(const Threshold&) = default;
    Threshold& operator=(const Threshold&) = default;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float m_fThreshold = 0.0f;  // "Threshold"
    float Value = 0.0f;
  };

  struct PointsUpdateParams {
    float DeltaPoints = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct PhaseUpdateParams {
    KIV::int32 CurrentPhase = 0;
    static KIV::Metadata::Class* GetMetadata();
  };

  using PointsHandler = AbstractEventHandler;
  using PhaseHandler = AbstractEventHandler;

  ActionCounter();
  virtual const CObjectId& GetClassID() const;
  // Detaches every linked handler.
  virtual ~ActionCounter() = default;
  ActionCounter(const ActionCounter&) = delete;
  ActionCounter& operator=(const ActionCounter&) = delete;

  // Replaces the phase ladder; a current phase past the new ladder becomes its last phase.
  void SetSettings(const ActionCounterSettings& settings);
  void Update(bool scoring, float dt, float factor, bool commitOnStop);
  // Banks floor(x); a non-zero amount is published.
  void AddPoints(float x);
  void AddPhasePoints(float x, bool scaleByPhase);
  float CommitPotential(float multiplier);
  void AddPointsAndAccumulate(float points, float accumulation);
  void AddPotentialAndAccumulate(float potential, float accumulation);
  void Reset();
  // Drops the unfinished action; banked points stay.
  void ResetStreak();

  float GetScore() const { return m_fScore; }
  float GetPotentialIncrement() const { return m_fPotentialIncrement; }
  void SetPotentialIncrement(float potential) { m_fPotentialIncrement = potential; }
  void SetMultiplier(float multiplier) { m_fMultiplier = multiplier; }
  float GetMultiplier() const { return m_fMultiplier; }
  KIV::uint32 GetCurrentPhase() const { return m_uiCurrentPhase; }
  float GetAccumulator() const { return m_fCurrentAccumulator; }
  float GetFullness() const { return m_fFullness; }
  float GetLastIncrement() const { return m_fLastIncrement; }
  const KIV::CGrowableArray<Phase>& GetPhases() const { return m_phases; }

  // The snapshot's seven 32-bit words: score, phase, accumulator, potential, fullness, last
  // increment, spare.
  struct State {
    float score = 0.0f;
    KIV::uint32 phase = 0;
    float accumulator = 0.0f;
    float potential = 0.0f;
    float fullness = 0.0f;
    float lastIncrement = 0.0f;
    float spare = 0.0f;
  };
  void WriteState(NET::BitStream& stream) const;
  // Nothing changes when the stream runs short; a phase outside the ladder selects its last phase
  // and marks the stream failed. False in both cases.
  bool ReadState(NET::BitStream& stream);
  // The two halves of ReadState, for owners that apply their snapshot only when it was read whole:
  // false when the stream ran short.
  static bool ReadStateWords(NET::BitStream& stream, State& state);
  bool ApplyState(const State& state, NET::BitStream& stream);

  // Handlers (MethodEventHandler<Owner, PointsUpdateParams> / <Owner, PhaseUpdateParams>) are linked
  // at the head of the list and leave it when destroyed.
  void SubscribePoints(AbstractEventHandler* handler) { m_pointsPublisher.Add(handler); }
  void SubscribePhase(AbstractEventHandler* handler) { m_phasePublisher.Add(handler); }
  const KIV::Metadata::Class* GetPointsParamsClass() const { return m_pPointsParamsClass; }
  const KIV::Metadata::Class* GetPhaseParamsClass() const { return m_pPhaseParamsClass; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  void Accumulate(float accumulation);
  void SelectPhase(KIV::uint32 phase);
  void UpdateFullness();

  float m_fScore = 0.0f;
  KIV::uint32 m_uiCurrentPhase = 0;
  float m_fCurrentAccumulator = 0.0f;
  float m_fPotentialIncrement = 0.0f;
  KIV::CGrowableArray<Phase> m_phases;
  float m_fFullness = 0.0f;
  float m_fLastIncrement = 0.0f;
  float m_fSpare = 0.0f;
  float m_fMultiplier = 1.0f;
  const KIV::Metadata::Class* m_pPointsParamsClass = nullptr;
  EventList m_pointsPublisher;
  const KIV::Metadata::Class* m_pPhaseParamsClass = nullptr;
  EventList m_phasePublisher;
};

class ActionCounterSettings {
 public:
  ActionCounterSettings() = default;
  virtual const CObjectId& GetClassID() const;
  virtual ~ActionCounterSettings() = default;
  ActionCounterSettings(const ActionCounterSettings&) = default;
  ActionCounterSettings& operator=(const ActionCounterSettings&) = default;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<ActionCounter::Phase> Phase;
};

// Step lookup over rows sorted by rising threshold: a row applies from its threshold to the next
// row's, the first row also below it. An empty table answers 1, the neutral factor.
float LookupThresholdValue(const KIV::CGrowableArray<ActionCounter::Threshold>& table, float x);
