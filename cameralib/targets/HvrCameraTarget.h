#pragma once
// The camera target of a race vehicle: turns the vehicle's body, wheels and rider into the frames,
// speed and velocity the cameras follow, and publishes the vehicle's state variables by name.
#include "cameralib/BaseTarget.h"
#include "genericlib/events/Subscriber.h"
#include "physics/reflection/VehicleObservers.h"

class CZL_BaseVehicle;
class CZL_PhysicsComponent;

namespace cameralib {

class CZL_HvrCameraTarget : public CZL_BaseTarget, public Physics::VehicleRespawnObserver {
 public:
  static constexpr int kPartCount = 8;  // parts 1..8 of GetMatrix
  static constexpr float kRespawnGrace = 0.5f;

  explicit CZL_HvrCameraTarget(CZL_BaseVehicle* vehicle);
  ~CZL_HvrCameraTarget() override;

  // Index 0: the body frame; 1..8: the parts rebuilt by UpdateParts; others: the body frame.
  const KIV::GMatrix& GetMatrix(int index) const override;
  float GetSpeed() const override;
  KIV::GVector3 GetVelocity() const override;
  void UpdateParts(SZL_CameraData& context) override;

  // Physics::VehicleRespawnObserver: collisions are ignored for a moment after a respawn.
  void OnRespawn() override { m_fRespawnCountdown = kRespawnGrace; }
  float GetRespawnCountdown() const { return m_fRespawnCountdown; }

  CZL_BaseVehicle* GetVehicle() const { return m_pVehicle; }
  // The vehicle's physics component now (a vehicle may be given another one).
  CZL_PhysicsComponent* GetPhysics() const;
  // The values of "Velocity" (km/h) and "Fall".
  float GetVelocityKmh() const;
  float GetFall() const;

 protected:
  // Publishes a variable the target owns (deleted with it); false when it could not be kept.
  bool AddOwnedStateVar(BaseStateVar* variable);

 private:
  class MemberStateVar;
  void RebuildBodyMatrix() const;

  CZL_BaseVehicle* m_pVehicle;     // not owned
  mutable KIV::GMatrix m_part0;
  KIV::GMatrix m_parts[kPartCount];
  float m_fRespawnCountdown = -1.0f;
  SubscriberHelper<Physics::VehicleRespawnObserver> m_respawnSubscription;
  KIV::CGrowableArray<BaseStateVar*> m_ownedVars;
};

}  // namespace cameralib
