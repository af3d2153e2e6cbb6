#pragma once
// The two rankings: each installs its order in the race session and sorts the results when its kind
// of session needs it. The best-lap ranking orders practice and qualifying; the race-time ranking
// orders a race by laps and time, with a live order by distance while the race runs.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "genericlib/events/RegistryMethodHandler.h"

class BestLapRankingRaceElement : public RankingRaceElement {
 public:
  class Config : public RankingRaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy2 = false;
  };

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Setup(CAbsRace* race) override;
  void Activate(void* context) override;
  int Deactivate(void* context) override;

  // True when a stands before b.
  static bool Compare(const CAbsVehicleData* a, const CAbsVehicleData* b);

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy2 = false;

 private:
  void OnSessionEndLap(CAbsRace::EndLapEventParams& params);

  RegistryMethodHandler<BestLapRankingRaceElement, CAbsRace::EndLapEventParams> m_EndLapHandler;
};

class RaceTimeRankingRaceElement : public RankingRaceElement {
 public:
  class Config : public RankingRaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy2 = false;
  };

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Setup(CAbsRace* race) override;
  void Activate(void* context) override;
  // While the race runs: the live order.
  int Update(const StepInfo* step) override;
  int Deactivate(void* context) override;

  // The final order (laps, finish, completion, time) and the live one (distance for riders on track).
  static bool CompareFinal(const CAbsVehicleData* a, const CAbsVehicleData* b);
  static bool CompareLive(const CAbsVehicleData* a, const CAbsVehicleData* b);

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy2 = false;

 private:
  void OnSessionEndLap(CAbsRace::EndLapEventParams&) {}
  void OnSessionEnd(CAbsRace::RaceEventParams& params);

  RegistryMethodHandler<RaceTimeRankingRaceElement, CAbsRace::EndLapEventParams> m_EndLapHandler;
  RegistryMethodHandler<RaceTimeRankingRaceElement, CAbsRace::RaceEventParams> m_EndHandler;
};
