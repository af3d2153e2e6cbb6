#pragma once
// GCLib::LightBehaviour: a vehicle's light items. Stop lights ("LIGHT_STOP") follow the front brake,
// backup lights ("LIGHT_BACKUP") the gearbox's reversing bit; the corner lights ("FRONT"/"REAR" with
// "LEFT"/"RIGHT"/"CENTER") take the input's headlight switch in the views that show the vehicle and
// go out when the damage model breaks their corner, until the damage is reset. In a view that hides
// the vehicle the stop, backup and other lights ("LIGHT") are switched off.
#include "genericlib/events/Subscriber.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "kiv/core/GrowableArray.h"
#include "vehicle/damage/DamageComponent.h"

namespace Physics {
class Vehicle;
}

namespace GCLib {

class LightBehaviour : public GraphicBehaviourInterface, public DamageObserver {
 public:
  static constexpr KIV::uint32 kClassId = 0x37391895u;
  enum { kFront = 0, kRear = 1, kLeft = 0, kRight = 1 };
  // The reversing bit of the gearbox state byte.
  static constexpr KIV::uint8 kReversingBit = 0x80u;

  LightBehaviour();
  ~LightBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override;
  void Update(BehaviourInput* input) override;

  // The vehicle whose front brake and gearbox state byte are read (null clears both).
  void SetVehicle(const Physics::Vehicle* vehicle);
  // Watches the damage model's light breakages (null detaches).
  void BindEvents(DamageComponent* damage);
  // Every item to the reset marks and then off.
  void ResetItems();
  void UpdateViews(const BehaviourInput& input);

  int GetStopLightCount() const { return m_StopLights.Count(); }
  int GetBackupLightCount() const { return m_BackupLights.Count(); }
  int GetCornerCount(int side, int position) const { return m_Corners[side][position].Count(); }

  // ---- DamageObserver: a broken light's code names its corner; a change of the damage (a repair,
  // a restored or replayed state) repairs every corner the damage model no longer has broken.
  void OnGlassBroken(const int&) override {}
  void OnLightBroken(const int& light) override;
  void OnDamage() override {}
  void OnScratch() override {}
  void OnDamageChanged() override { Repair(); }
  void OnWreck() override {}

 private:
  void Repair();
  static bool CornerOfLight(int light, int& side, int& position);
  static void SwitchAll(const KIV::CGrowableArray<GraphicItem*>& items, int state);

  KIV::CGrowableArray<GraphicItem*> m_StopLights, m_BackupLights, m_Lights;
  KIV::CGrowableArray<GraphicItem*> m_Corners[2][2];
  const Physics::Vehicle* m_pVehicle = nullptr;
  const KIV::uint8* m_pGearboxState = nullptr;
  int m_iVehicle = -1;
  // The log notes the stop lights' changes, read back from the item.
  int m_iLoggedStop = -1;
  bool m_bReadBack = false;
  const DamageComponent* m_pDamage = nullptr;
  SubscriberHelper<DamageObserver> m_Subscription;
};

}  // namespace GCLib
