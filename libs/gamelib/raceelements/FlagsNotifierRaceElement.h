#pragma once
// FlagsNotifierRaceElement: turns flag situations into flag zones along the track for the trackside
// presentation. A zone is a stretch between two track positions with a priority; it is published
// when it starts (activation above 0) and when it ends (activation at or below 0):
//   "Race/YellowFlag" around a fallen rider, for the yellow flag's time;
//   "Race/GreenFlag"  just past it, ended with its yellow zone;
//   "Race/BlueFlag"   from a rider being lapped, while his blue flag is up and he is inside it;
//   "Race/Chequered"  over the last stretch of the race, from a rider's approach to his finish.
// Track positions are CZL_PlayComponent::GetTrackPosition. Zone ids come from one counter for the
// whole program, so the green zone of a fall has the yellow zone's id + 1.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"

class CZL_BaseVehicle;
class VehicleFlag;

struct FlagZoneDescriptor {
  KIV::int32 Id = 0;
  KIV::int32 Priority = 0;
  float StartSplinePoint = 0.0f;
  float EndSplinePoint = 0.0f;
  float ActivationTime = -1.0f;  // above 0 while active
  bool IsActive() const { return ActivationTime > 0.0f; }
  static KIV::Metadata::Class* GetMetadata();
};

using RaceVehicleList = KIV::CGrowableArray<CZL_BaseVehicle*>;

// The next zone id of the program.
KIV::int32 NextFlagZoneId();

// Yellow zones around falls and the green zones beside them.
class YellowZoneNotifier {
 public:
  YellowZoneNotifier();
  ~YellowZoneNotifier();
  YellowZoneNotifier(const YellowZoneNotifier&) = delete;
  YellowZoneNotifier& operator=(const YellowZoneNotifier&) = delete;

  void Setup(const RaceVehicleList* vehicles, float greenExtent, KIV::int32 yellowPriority, KIV::int32 greenPriority);
  void OnFall(CAbsRace::VehicleEventParams& params);
  void Update(float dt);
  // Every zone ended once; the lists emptied.
  void Clear();

  static KIV::Metadata::Class* GetMetadata();

  const RaceVehicleList* m_pVehicles = nullptr;
  bool Active = false;
  float YellowFlagDuration = 0.0f;
  float YellowZoneDistanceFront = 0.0f;
  float YellowZoneDistanceBack = 0.0f;
  float GreenZoneExtent = 0.0f;
  KIV::int32 m_iYellowPriority = 0;
  KIV::int32 m_iGreenPriority = 0;
  KIV::CGrowableArray<FlagZoneDescriptor> YellowZoneActive;
  KIV::CGrowableArray<FlagZoneDescriptor> GreenZoneActive;

 private:
  RegistryMethodHandler<YellowZoneNotifier, CAbsRace::VehicleEventParams> m_FallHandler;
  EventRegistry::EventNode* m_pYellowEvent = nullptr;
  EventRegistry::EventNode* m_pGreenEvent = nullptr;
};

// One blue zone per vehicle, from where its blue flag found it.
class BlueZoneNotifier {
 public:
  BlueZoneNotifier();
  ~BlueZoneNotifier();
  BlueZoneNotifier(const BlueZoneNotifier&) = delete;
  BlueZoneNotifier& operator=(const BlueZoneNotifier&) = delete;

  void Setup(const RaceVehicleList* vehicles, float extent, KIV::int32 priority);
  void UpdateVehicle(int index);
  void Clear();

  static KIV::Metadata::Class* GetMetadata();

  bool Active = false;
  float BlueZoneExtent = 0.0f;
  KIV::int32 m_iPriority = 0;
  KIV::CGrowableArray<FlagZoneDescriptor> BlueZoneActive;  // by vehicle index

 private:
  const RaceVehicleList* m_pVehicles = nullptr;
  KIV::CGrowableArray<VehicleFlag*> m_BlueFlags;
  EventRegistry::EventNode* m_pBlueEvent = nullptr;
};

// One chequered zone per vehicle over the last stretch of the main spline.
class ChequeredZoneNotifier {
 public:
  ChequeredZoneNotifier();
  ~ChequeredZoneNotifier();
  ChequeredZoneNotifier(const ChequeredZoneNotifier&) = delete;
  ChequeredZoneNotifier& operator=(const ChequeredZoneNotifier&) = delete;

  void Setup(CAbsRace* race, const RaceVehicleList* vehicles, float startDistance, KIV::int32 priority);
  void UpdateVehicle(int index);
  void OnFinished(CAbsRace::VehicleEventParams& params);
  void Clear();

  bool Active = false;
  KIV::CGrowableArray<FlagZoneDescriptor> m_Zones;  // by vehicle index

 private:
  CAbsRace* m_pRace = nullptr;
  const RaceVehicleList* m_pVehicles = nullptr;
  EventRegistry::EventNode* m_pChequeredEvent = nullptr;
  RegistryMethodHandler<ChequeredZoneNotifier, CAbsRace::VehicleEventParams> m_FinishHandler;
  float m_fStartDistance = 0.0f;
  KIV::int32 m_iPriority = 0;
};

class FlagsNotifierRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::int32 YellowZonePriority = 0;
    KIV::int32 GreenZonePriority = 0;
    KIV::int32 BlueZonePriority = 0;
    float GreenZoneExtent = 0.0f;
    float BlueZoneExtent = 0.0f;
    KIV::int32 ChequeredZonePriority = 0;
    float ChequeredStartDistance = 0.0f;  // 0 or less: no chequered zones
  };

  FlagsNotifierRaceElement() = default;
  ~FlagsNotifierRaceElement() override = default;

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Setup(CAbsRace* race) override;
  int Update(const StepInfo* step) override;
  int Deactivate(void* context) override;
  void Reset() override;

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // Destroyed last to first: chequered, yellow, blue.
  BlueZoneNotifier m_BlueZoneNotifier;
  YellowZoneNotifier m_YellowZoneNotifier;
  ChequeredZoneNotifier m_ChequeredZoneNotifier;

 private:
  const RaceVehicleList* m_pVehicles = nullptr;
};
