#pragma once
// The event-driven highlight detectors: each listens to one race event path named in its record,
// scores the vehicle concerned, fills a HighlightEvent and reports it to its owning race element
// (HighlightsDetectorRaceElement), which stores it. The vehicle detector handles per-vehicle events
// ("Race/Vehicle/Crash"); the race detector race-wide events, given to the first local human.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/HighlightEvent.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CAbsVehicleResults;
class CZL_BaseVehicle;
class HighlightsDetectorRaceElement;

class HighlightBaseEventDetector {
 public:
  class Params {
   public:
    class HighlightCameraParams {
     public:
      static KIV::Metadata::Class* GetMetadata();
      CObjectId CameraName;
      float ChancePercentage = 1.0f;
    };

    Params() = default;
    virtual const CObjectId& GetClassID() const { return StaticClassID(); }
    virtual ~Params() = default;
    // A new detector bound to this record (engine allocator); null for the base record.
    virtual HighlightBaseEventDetector* CreateDetector() const { return nullptr; }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::TString<char> EventName;
    CObjectId EventTypeID;
    float HighlightDuration = 6.0f;
    float TimeOffset = 0.0f;
    KIV::int32 EventBaseScore = 0;
    KIV::int32 LapBonus = 0;
    KIV::int32 HumanBonus = 0;
    KIV::int32 PodiumBonus[4] = {0, 0, 0, 0};
    KIV::int32 PositionBonus[4] = {0, 0, 0, 0};
    bool HumanOnly = false;
    KIV::CGrowableArray<HighlightCameraParams> Cameras;
    float FadeTime = 0.0f;
    float InactivityTime = -1.0f;
  };

  explicit HighlightBaseEventDetector(const Params* params);
  virtual const CObjectId& GetClassID() const { return StaticClassID(); }
  virtual ~HighlightBaseEventDetector() = default;
  HighlightBaseEventDetector(const HighlightBaseEventDetector&) = delete;
  HighlightBaseEventDetector& operator=(const HighlightBaseEventDetector&) = delete;
  virtual void SetOwner(HighlightsDetectorRaceElement* owner) { m_pOwner = owner; }
  virtual void SetRace(CAbsRace* race) { m_pRace = race; }
  virtual void Subscribe() {}
  // (iLap + 1) x LapBonus + PositionBonus[iPos / 4, at most 3] + PodiumBonus[iPos, at most 3] +
  // EventBaseScore, and HumanBonus for a human-driven vehicle; 0 without a vehicle or results.
  virtual KIV::int32 ComputeScore(int vehicleIndex) const;

  // The vehicle of the race's entry at the index, or null (also before the race was given).
  CZL_BaseVehicle* GetVehicle(int vehicleIndex) const;
  // The event of the vehicle at the index with score; left as given without a vehicle.
  void FillEvent(HighlightEvent& event, int vehicleIndex, KIV::int32 score);
  // To the owner, unless detected no later than "InactivityTime".
  void Report(const HighlightEvent& event) const;

  const Params* GetConfiguration() const { return m_pParams; }
  CAbsRace* GetRace() const { return m_pRace; }
  KIV::int32& RandomState() { return m_iRandom; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 protected:
  // The vehicle's results record, or null.
  const CAbsVehicleResults* ResultsOf(int vehicleIndex) const;
  // Scores, fills and reports the event of the vehicle at the index.
  void Handle(int vehicleIndex);

  const Params* m_pParams;
  CAbsRace* m_pRace = nullptr;
  HighlightsDetectorRaceElement* m_pOwner = nullptr;
  KIV::int32 m_iRandom;
};

class HighlightRaceEventDetector : public HighlightBaseEventDetector {
 public:
  class Params : public HighlightBaseEventDetector::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    HighlightBaseEventDetector* CreateDetector() const override;
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    float Dummy = 0.0f;
  };

  explicit HighlightRaceEventDetector(const Params* params);
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~HighlightRaceEventDetector() override;
  void Subscribe() override;
  void OnEvent(CAbsRace::RaceEventParams& params);

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  float Dummy = 0.0f;

 private:
  RegistryMethodHandler<HighlightRaceEventDetector, CAbsRace::RaceEventParams> m_Handler;
};

class HighlightVehicleEventDetector : public HighlightBaseEventDetector {
 public:
  class Params : public HighlightBaseEventDetector::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    HighlightBaseEventDetector* CreateDetector() const override;
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    bool EnableAfterFinishLine = false;
  };

  explicit HighlightVehicleEventDetector(const Params* params);
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~HighlightVehicleEventDetector() override;
  void Subscribe() override;
  void OnEvent(CAbsRace::VehicleEventParams& params);

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  float Dummy = 0.0f;

 private:
  // The path comes from data: a record of another class raised on it is not a vehicle's and is
  // ignored rather than read past its end.
  void OnAnyEvent(EventRegistry::EventNode* node, const KIV::Metadata::Class* paramClass, void* params);

  const Params* m_pVehicleParams;
  RegistryUntypedHandler<HighlightVehicleEventDetector> m_Handler;
};
