#pragma once
// GCLib::DirtBehaviour: the dirt on a vehicle's body. The four rims' dirt ("RimFrontLeft",
// "RimRearLeft", "RimFrontRight", "RimRearRight") spreads over the six sectors of the behaviour's
// sector-based items by each rim's sector weights (the dirt properties' influence lists); every update
// writes each sector's (coarse, fine) sum into the items' sector rows. "FineDirtParam" and
// "CoarseDirtParam" ("ColorRef=..|AlphaRef=..") give the colours; the coarse one is the items' first
// channel colour and alpha. The front, rear and median control zones clip the items as they do for the
// damage paint.
#include "genericlib/events/Subscriber.h"
#include "gclib/behaviours/DirtWheelBehaviour.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/vehiclebehaviours/ControlZones.h"

class DirtComponent;

namespace GCLib {

class SectorBasedItem;

class DirtBehaviour : public GraphicBehaviourInterface, public ControlZoneObserver {
 public:
  static constexpr KIV::uint32 kClassId = 0xBC46F180u;
  static constexpr int kRims = 4;
  static constexpr int kSectors = 6;
  static const char* const kRimNames[kRims];

  struct Rim {
    // The rim's slot in the bound dirt parts (-1: none). The part is fetched by slot at each update:
    // the race may make the vehicle's parts again.
    int slot = -1;
    float weights[kSectors] = {0, 0, 0, 0, 0, 0};
  };

  DirtBehaviour();
  ~DirtBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override;
  void Update(BehaviourInput* input) override;

  // True for the names the behaviour knows.
  bool ReadParameter(const BehaviourParameter& parameter);
  // The rims' parts and weights and the "Fine" and "Coarse" types of the vehicle's dirt; null forgets
  // the rims (the types stay).
  void Bind(DirtComponent* dirt);
  void BindZones(ControlZonesSettings* zones);
  // The six sectors' sums of the bound rims' dirt, each rim's amount times its weight (0 unbound).
  void ComputeSectorDirt(float coarse[kSectors], float fine[kSectors]) const;
  void ZoneStep();

  int GetSectorItemCount() const { return m_Items.Count(); }
  const Rim& GetRim(int i) const { return m_Rims[i]; }
  const DirtParameterSet& GetFine() const { return m_Fine; }
  const DirtParameterSet& GetCoarse() const { return m_Coarse; }
  int GetFineType() const { return m_iFine; }
  int GetCoarseType() const { return m_iCoarse; }

  // ---- ControlZoneObserver
  void OnControlZonesPlaced() override { ZoneStep(); }

 private:
  KIV::CGrowableArray<SectorBasedItem*> m_Items;
  Rim m_Rims[kRims];
  DirtParameterSet m_Fine, m_Coarse;
  int m_iFine = -1, m_iCoarse = -1;  // the dirt types' level indices in the bound parts
  DirtComponent* m_pDirt = nullptr;
  bool m_bBound = false;
  ControlZonesSettings* m_pZones = nullptr;
  SubscriberHelper<ControlZoneObserver> m_ZoneSubscription;
  int m_iVehicle = -1;
  // The log follows the dirtiest sector in tenths.
  int m_iLoggedTenth = 0;
  // The last update's sums, which is what the materials hold while this update computes (for the log).
  float m_LastCoarse[kSectors] = {0, 0, 0, 0, 0, 0};
  float m_LastFine[kSectors] = {0, 0, 0, 0, 0, 0};
};

}  // namespace GCLib
