#pragma once
// ResultGenerator: lap times that were not driven. AI riders get generated end-of-lap times when the
// configuration asks for them, the AI asks for single laps in qualifying, and when a race ends before
// its session is over every AI rider still out is simulated to the end. Each generated lap is written
// into the rider's results as a driven one would be and announced with
// "Race/ResultGenerator/LapTimeGenerated". The times come from the installed IResultGenerator.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"

class CAbsVehicleResults;
class IResultGenerator;
class SessionRaceElement;

class ResultGenerator : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool SimulateSessionEndResults = false;  // the rest of the session for AI riders still out
    bool GenerateAITimesOnEndLap = false;    // every valid AI lap replaced by a generated one
  };

  class Settings : public RaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  ResultGenerator() = default;
  ~ResultGenerator() override;

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Setup(CAbsRace* race) override;
  void Activate(void* context) override;
  int Deactivate(void* context) override;

  // Not owned; without one nothing is generated.
  void SetGenerator(IResultGenerator* generator) { m_pGenerator = generator; }
  IResultGenerator* GetGenerator() const { return m_pGenerator; }

  // One generated lap; with advanceLap it is added to the race time and the lap count.
  void GenerateLap(CZL_BaseVehicle* vehicle, bool advanceLap);
  // Ends the lap in progress at the generated pace.
  void CompleteCurrentLap(CZL_BaseVehicle* vehicle);

  void OnSessionEndLap(CAbsRace::EndLapEventParams& params);
  void OnRacePreEnd(CAbsRace::RaceEventParams& params);

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy = false;

 private:
  const Config* GetGeneratorConfig() const { return static_cast<const Config*>(m_pConfig); }
  // The three splits kept to three decimals; false (nothing generated) without a generator or when a
  // split is negative or not a number.
  bool DrawSplits(CZL_BaseVehicle& vehicle, float splits[3]) const;
  // The lap counter one further; "iLap" follows the highest lap.
  void AdvanceLapCounters(CZL_BaseVehicle& vehicle, CAbsVehicleResults& results) const;
  void Announce(CAbsVehicleData& data, float lapTime, bool improved);
  void SimulateRider(CZL_BaseVehicle& vehicle);

  IResultGenerator* m_pGenerator = nullptr;
  SessionRaceElement* m_pSession = nullptr;
  RegistryMethodHandler<ResultGenerator, CAbsRace::RaceEventParams> m_PreEndHandler;
  RegistryMethodHandler<ResultGenerator, CAbsRace::EndLapEventParams> m_EndLapHandler;
  EventRegistry::EventNode* m_pLapTimeNode = nullptr;
};
