#pragma once
// The start lights: a race state that counts down a configured sequence of phases, each of a fixed
// or random duration, announcing each phase on "Race/Semaphore/Phases" and the start phase on
// "Race/Semaphore/End". Random durations come from a generator seeded with the first local human
// vehicle's random seed, which the peers of an online race share, so every peer draws the same.
#include "gamelib/elements/RaceFsm.h"
#include "kiv/meta/BasicTypes.h"

// What the AI riders, the semaphore camera and the HUD read of any start lights.
class AbsSemaphoreRaceState : public RaceState {
 public:
  // The durations of the phases from the initial phase up to, not including, the start phase (the
  // array resized to that count); returns the count.
  virtual int GetCountedDurations(KIV::CGrowableArray<float>& durations) const = 0;
  // The current phase is the start phase.
  virtual bool IsAtStartPhase() const = 0;

  float GetPhaseElapsed() const { return m_fPhaseElapsed; }
  float GetPhaseDuration() const { return m_fPhaseDuration; }
  int GetPhaseOrdinal() const { return m_iPhaseOrdinal; }
  int GetCountedPhases() const { return m_iCountedPhases; }

 protected:
  float m_fPhaseElapsed = 0.0f;
  float m_fPhaseDuration = 0.0f;
  int m_iPhaseOrdinal = 0;
  int m_iCountedPhases = 0;
};

class SemaphoreRaceState : public AbsSemaphoreRaceState {
 public:
  struct SZL_SemaphoreSubState {
    KIV::GChar key[260] = {};
    bool FakeState = false;
    float Duration = 0.0f;
    float MinRandomDuration = 0.0f;
    // Above 0 the duration is drawn between the two bounds.
    float MaxRandomDuration = 0.0f;
    KIV::GChar GoToLabel[260] = {};
    KIV::GString CameraName;
    static KIV::Metadata::Class* GetMetadata();
  };

  // Raised with "Race/Semaphore/Phases": the phase just begun.
  struct SemaphoreEventParams {
    KIV::int32 m_iSemaphorePhase = 0;
    static KIV::Metadata::Class* GetMetadata();
  };

  class Config : public RaceState::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::CGrowableArray<SZL_SemaphoreSubState> State;
    KIV::int32 InitialState = 0;
    KIV::int32 StartRaceState = 0;
  };

  SemaphoreRaceState();
  ~SemaphoreRaceState() override;

  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  // The elements; every duration drawn, the start clock set, the first phase begun; the race's
  // observers told that the lights begin.
  void Activate(void* context) override;
  // The elements, then the lights by one simulation step.
  int Update(const StepInfo* step) override;

  int GetCountedDurations(KIV::CGrowableArray<float>& durations) const override;
  bool IsAtStartPhase() const override { return m_iCurrentPhase == m_iStartPhase; }

  // The duration of a phase: "Duration", or a draw between the random bounds (0 outside the list).
  float GetStartDelay(int phase) const;
  // The remaining time, the current phase and the start clock in seconds, for the peers.
  void WriteSync(float& remaining, int& phase, int& clockSeconds) const;
  // A peer's lights: enters "SemaphoreCounting" and takes over the phase, the clock and the remaining
  // time, then steps once. A phase outside the list or past the start phase counts as the start
  // phase, a remaining time that is not finite as 0; clock seconds outside one day are refused
  // (false, the lights stay as they were).
  bool ApplySync(float remaining, int phase, int clockSeconds);

  int GetCurrentPhase() const { return m_iCurrentPhase; }
  int GetStartPhase() const { return m_iStartPhase; }
  int GetPhaseCount() const { return m_iPhaseCount; }
  float GetRemaining() const { return m_fRemaining; }
  bool IsFinished() const { return m_bFinished; }
  bool IsOnline() const { return m_bOnline; }
  int GetClockHours() const { return m_iClockHours; }
  int GetClockMinutes() const { return m_iClockMinutes; }
  int GetClockSeconds() const { return m_iClockSeconds; }
  const KIV::CGrowableArray<float>& GetDurations() const { return m_durations; }
  // The configured phases (the online start reads their durations), or null.
  const Config* GetSemaphoreConfig() const;

 protected:
  bool m_bOnline = false;

 private:
  // The initial and the start phase lie in the list, the initial one not after the start one.
  bool HasUsablePhases() const;
  void SetPhase(int ordinal, int counted, float duration);
  void DrawDurations();
  float DurationOf(int phase) const;
  void StepPhases(float step);
  void AdvancePhase();
  void SwitchCamera(int phase);

  int m_iCurrentPhase = 0;
  int m_iStartPhase = 0;
  int m_iClockHours = 0;
  int m_iClockMinutes = 0;
  int m_iClockSeconds = 0;
  float m_fRemaining = 0.0f;
  int m_iPhaseCount = 0;
  bool m_bFinished = false;
  KIV::CGrowableArray<float> m_durations;
  EventRegistry::EventNode* m_pEndNode = nullptr;
  EventRegistry::EventNode* m_pPhasesNode = nullptr;
};

class OLSemaphoreRaceState : public SemaphoreRaceState {
 public:
  class Config : public SemaphoreRaceState::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::int8 OLNeededForMetaData = 0;
  };

  OLSemaphoreRaceState() { m_bOnline = true; }
};
