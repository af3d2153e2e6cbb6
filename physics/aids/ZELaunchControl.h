#pragma once
// Physics::ZELaunchControl: the bike's start device. The lock event holds the fork compressed by
// overriding its preload (the preload it had is saved); the unlock event gives the saved preload
// back. The two event paths come from the tuning; the race raises them. Its lock state travels as
// one bit.
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "physics/vehicle/VehicleElement.h"

namespace Physics {

class Suspension;

class ZELaunchControl : public VehicleElement {
 public:
  class Properties : public VehicleElement::Properties {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    VehicleElement* CreateElement(Vehicle* vehicle) override;
    VehicleElement::Properties* Clone() const override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::GString LockEventName;
    KIV::GString UnlockEventName;
    float LockCompression = 0.0f;  // preload compression while locked; negative leaves the preload alone
    float ReleaseTime = 0.0f;      // s, stored only
  };

  ZELaunchControl();
  ~ZELaunchControl() override;
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Binds the vehicle's first suspension and subscribes to the two events (an empty name
  // subscribes to nothing).
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;

  void OnLockEvent();
  void OnUnlockEvent();
  void SetLocked(bool locked);
  bool IsLocked() const { return m_locked; }
  Suspension* GetSuspension() const { return m_suspension; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Suspension* m_suspension = nullptr;   // not owned
  float m_preloadCompression = 0.0f;    // "PreloadCompression": saved at the lock
  bool m_locked = false;

 private:
  RegistryMethodHandler<ZELaunchControl, void> m_lockHandler;
  RegistryMethodHandler<ZELaunchControl, void> m_unlockHandler;
};

}  // namespace Physics
