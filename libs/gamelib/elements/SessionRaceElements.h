#pragma once
// The three sessions a race configuration names as its "RaceSession": a race over a number of laps,
// a practice or qualifying session against a clock, and the motocross format of a time phase
// followed by a number of laps counted from the leader's.
#include "gamelib/elements/SessionRaceElement.h"

class LapSessionRaceElement : public SessionRaceElement {
 public:
  class Config : public SessionRaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  class Settings : public SessionRaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::int32 Laps = 1;  // laps to finish
  };

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  // Then the race's finish lap is the settings' lap count.
  void Setup(CAbsRace* race) override;
  void OnVehicleEndLap(CAbsRace::EndLapEventParams& params) override;
  void ComputeDistanceToFinish() override;

  const Settings* GetLapSettings() const { return dynamic_cast<const Settings*>(m_pSettings); }

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy = false;
};

class TimedSessionRaceElement : public SessionRaceElement {
 public:
  class Config : public SessionRaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool AllowPlayerToFinishLap = true;  // after the clock the player completes his lap
    bool InfiniteTime = false;           // the clock never expires
  };

  class Settings : public SessionRaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float SessionTime = 3600.0f;  // seconds
  };

  TimedSessionRaceElement() = default;
  ~TimedSessionRaceElement() override;

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) override;
  void Activate(void* context) override;
  int Update(const StepInfo* step) override;
  // Never more than the time left (unless the time is infinite), never negative.
  void SkipTime(float dt) override;
  void OnVehicleEndLap(CAbsRace::EndLapEventParams& params) override;
  void OnRaceRestarted() override;
  void ComputeDistanceToFinish() override;

  // The time the race screens show: the time left, or 999999 with an infinite time.
  float GetRemainingTime() const;
  float GetRemainingSessionTime() const { return RemainingSessionTime; }
  float GetSessionProgress() const { return m_fSessionProgress; }
  bool IsTimeExpired() const { return m_bTimeExpired; }
  bool IsInfiniteTime() const;

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float RemainingSessionTime = 3600.0f;

 private:
  const Config* GetTimedConfig() const { return dynamic_cast<const Config*>(m_pConfig); }
  const Settings* GetTimedSettings() const { return dynamic_cast<const Settings*>(m_pSettings); }
  void CheckClock();

  EventRegistry::EventNode* m_pExpiredNode = nullptr;
  bool m_bTimeExpired = false;
  float m_fSessionProgress = -1.0f;
};

class MotoXSessionRaceElement : public SessionRaceElement {
 public:
  class Config : public SessionRaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float dummy = 0.0f;
  };

  class Settings : public SessionRaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::int32 Laps = 1;                         // laps after the time phase
    bool bUseTime = true;                        // carried, not consulted
    float fRaceTimeBeforeCountingLaps = 60.0f;  // the time phase, seconds
  };

  MotoXSessionRaceElement() = default;
  ~MotoXSessionRaceElement() override;

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Activate(void* context) override;
  int Update(const StepInfo* step) override;
  void OnVehicleEndLap(CAbsRace::EndLapEventParams& params) override;
  void OnRaceRestarted() override;
  void ComputeDistanceToFinish() override;

  // Whether the finish of the vehicle was handled (the race may go on).
  bool TryFinish(CAbsVehicleData* data);

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_RemainingTimeBeforeCountingLaps = -1.0f;
  bool m_bTimeExpired = false;

 private:
  const Settings* GetMotoXSettings() const { return dynamic_cast<const Settings*>(m_pSettings); }
  void UpdateTimePhase();

  EventRegistry::EventNode* m_pExpiredNode = nullptr;
};
