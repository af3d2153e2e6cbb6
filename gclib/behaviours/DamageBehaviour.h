#pragma once
// GCLib::DamageBehaviour: paints a vehicle's damage into the materials of its sector-based items.
// Each behaviour parameter is a damage record named after a damage area of the vehicle's damage
// model ("Body", "Engine", ...): "SectorMask=0x..|Channel=R|ColorRef=..|AlphaRef=..|HardnessRef=..".
// At each update after a damage notification every channel's sectors take the strongest damage of
// their records as level and the damage-weighted mean of their colours, alpha and hardness. The
// planes of the vehicle's front, rear and median control zones are handed to the items whenever the
// zones are placed.
#include "genericlib/events/Subscriber.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/vehiclebehaviours/ControlZones.h"
#include "vehicle/damage/DamageComponent.h"

class CZL_BaseVehicle;

namespace GCLib {

class SectorBasedItem;

class DamageBehaviour : public GraphicBehaviourInterface, public DamageObserver, public ControlZoneObserver {
 public:
  static constexpr KIV::uint32 kClassId = 0x335C3CBCu;
  static constexpr int kChannels = 4;
  static constexpr int kSectors = 6;

  struct Record {
    KIV::uint64 id = 0;  // the parameter's name: the damage area it reads
    float colour[4] = {0, 0, 0, 0};
    float alpha = 0.0f;
    float hardness = 0.0f;
    KIV::uint32 channel = 0;  // 0 red, 1 green, 2 blue, 3 alpha
    KIV::uint32 sectorMask = 0;
    KIV::int32 areaIndex = -1;  // -1 while no bound damage model has the area
    KIV::TString<char> alphaRef, hardnessRef, colourRef;
  };

  DamageBehaviour();
  ~DamageBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  // The sector items among the behaviour's items, and one record per parameter.
  bool Attach(GraphicComponentInterface* component) override;
  // Every sector item reset, the damage state cleared (the next update paints again).
  void Reset() override;
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override;
  void Update(BehaviourInput* input) override;

  // Watches the damage model and the control zones given (either may be null); what SetGameObject
  // takes from the vehicle.
  void Bind(DamageComponent* damage, ControlZonesSettings* zones);

  // A "|"-separated key=value text into the record; unknown keys and fields without "=" change
  // nothing.
  static void ReadRecord(const char* text, Record& record);
  // A "KIV::GColor" the query text finds, its bytes lowest first / 255; white otherwise.
  static void ResolveColorRef(const char* text, float out[4]);
  // A "KIV::GReal" the query text finds; 1 otherwise.
  static float ResolveFloatRef(const char* text);
  // The levels forgotten; the next update paints from the damage model again.
  void ResetDamage();

  // The channel and sector values of the last damage step, as written to the items.
  void DamageStep();
  void ZoneStep();

  int GetRecordCount() const { return m_Records.Count(); }
  const Record& GetRecord(int i) const { return m_Records[i]; }
  int GetSectorItemCount() const { return m_Items.Count(); }
  bool IsDirty() const { return m_bDirty; }
  int GetDamageSteps() const { return m_iSteps; }
  // Sector s's level of channel c after the last damage step.
  float GetLevel(int sector, int channel) const { return m_Levels[sector][channel]; }

  // ---- DamageObserver: every notification marks the paint as out of date.
  void OnGlassBroken(const int&) override { m_bDirty = true; }
  void OnLightBroken(const int&) override { m_bDirty = true; }
  void OnDamage() override { m_bDirty = true; }
  void OnScratch() override {}
  void OnDamageChanged() override { m_bDirty = true; }
  void OnWreck() override {}
  // ---- ControlZoneObserver
  void OnControlZonesPlaced() override { ZoneStep(); }

 private:
  KIV::CGrowableArray<SectorBasedItem*> m_Items;
  KIV::CGrowableArray<Record> m_Records;
  // Logs the first item's first material: its sector rows and the red channel's colour.
  void LogMaterial() const;

  bool m_bDirty = false;
  bool m_bReadBack = false;
  int m_iSteps = 0;
  float m_Levels[kSectors][kChannels] = {};
  DamageComponent* m_pDamage = nullptr;
  ControlZonesSettings* m_pZones = nullptr;
  SubscriberHelper<DamageObserver> m_DamageSubscription;
  SubscriberHelper<ControlZoneObserver> m_ZoneSubscription;
};

}  // namespace GCLib
