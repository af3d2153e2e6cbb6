#pragma once
// The camera target of a race vehicle: turns the vehicle's body, wheels and rider into the frames,
// speed and velocity the cameras follow, and publishes the vehicle's state variables by name.
#include "cameralib/BaseTarget.h"
#include "cameralib/HalvingTimeFilter.h"
#include "genericlib/events/EventRegistry.h"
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

  static constexpr const char* kObstacleEvent = "Camera/TargetCollision/Obstacle";
  static constexpr const char* kVehicleEvent = "Camera/TargetCollision/Vehicle";

  // Receives the vehicle's collisions for its target.
  class CollisionListener : public Physics::VehicleCollisionsObserver {
   public:
    explicit CollisionListener(CZL_HvrCameraTarget& owner) : m_owner(owner), m_subscription(this) {}
    void OnCollision(const Physics::CollisionInfo& collision) override { m_owner.OnCollision(collision); }
    SubscriberHelper<Physics::VehicleCollisionsObserver>& GetSubscription() { return m_subscription; }

   private:
    CZL_HvrCameraTarget& m_owner;
    SubscriberHelper<Physics::VehicleCollisionsObserver> m_subscription;
  };

  // Whether the third-person camera tuning page is open: set by "3thPersonTuning/Enter", cleared by
  // "3thPersonTuning/Exit" and "Race/LifeTime/Destroy". One instance for the process.
  class CameraTuningPageListener {
   public:
    static CameraTuningPageListener& Get();
    // Subscribes the three events (again after the registry was cleared); harmless when repeated.
    void Listen();
    bool IsPageOpen() const { return m_bPageOpen; }
    void SetPageOpen(bool open) { m_bPageOpen = open; }

   private:
    class Handler : public EventRegistry::AbstractHandler {
     public:
      Handler(CameraTuningPageListener& owner, bool open) : m_owner(owner), m_bOpen(open) {}
      void OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void*) override {
        m_owner.SetPageOpen(m_bOpen);
      }

     private:
      CameraTuningPageListener& m_owner;
      bool m_bOpen;
    };
    CameraTuningPageListener();
    bool m_bPageOpen = false;
    Handler m_enter, m_exit, m_destroy;
  };

  // Index 0: the body frame; 1..8: the parts rebuilt by UpdateParts; others: the body frame.
  const KIV::GMatrix& GetMatrix(int index) const override;
  float GetSpeed() const override;
  KIV::GVector3 GetVelocity() const override;
  void UpdateParts(SZL_CameraData& context) override;
  // The copy of the vehicle's joint matrix; null while none was ever found.
  const KIV::GMatrix* GetJointMatrix() const override { return m_bHasJoint ? &m_jointMatrix : nullptr; }
  // The joint queries again (kept copies stay when they find nothing).
  void RefreshJointMatrix() override;
  // The damper steps with the context's time step; the ground value restarts at the wheels' average;
  // the next collision's impulse is taken as it is.
  void Bind(SZL_CameraData& context) override;
  float GetGroundValue() const override { return m_groundValue.GetValue(); }
  bool GetBoundsCentre(KIV::GVector3& point) const override;
  // Along the play component's track follower: the middle between the borders, the direction and
  // the side at its sample; the base answers without a follower.
  KIV::GVector3 GetTrackCentre() const override;
  KIV::GVector3 GetTrackDirection() const override;
  KIV::GVector3 GetTrackSide() const override;
  const CZL_CurveFollower* GetTrackFollower() const override;
  bool FollowsGuidanceSpline() const override;
  bool GetTrackFrame(KIV::GMatrix& out) const override;
  // A copy of the play component's track follower brought to where the body is this frame (the play
  // component steps its own follower itself; in a replay it trails the bike by tens of metres). False,
  // and out untouched, without a follower on a spline.
  bool GetFollowerAtBody(CZL_CurveFollower& out) const;

  // One collision of the vehicle (ignored in the respawn window): the intensity, then the event of
  // its kind with the second velocity scaled by impulse / mass as the payload.
  void OnCollision(const Physics::CollisionInfo& collision);
  float GetCollisionIntensity() const { return m_fCollisionIntensity; }
  // The payload of the last collision event raised.
  const KIV::GVector3& GetLastCollisionPayload() const { return m_lastPayload; }

  // Physics::VehicleRespawnObserver: collisions are ignored for a moment after a respawn.
  void OnRespawn() override { m_fRespawnCountdown = kRespawnGrace; }
  float GetRespawnCountdown() const { return m_fRespawnCountdown; }

  CZL_BaseVehicle* GetVehicle() const { return m_pVehicle; }
  // The vehicle's physics component now (a vehicle may be given another one).
  CZL_PhysicsComponent* GetPhysics() const;
  // The values of "Velocity" (km/h) and "Fall".
  float GetVelocityKmh() const;
  float GetFall() const;
  // The values of the other published variables.
  float GetAcceleration() const;
  float GetAccelerationY() const;
  float GetDeceleration() const { return -GetAcceleration(); }
  float GetZero() const { return 0.0f; }
  float GetMinusOne() const { return -1.0f; }
  float GetRacePause() const;
  float GetTuckedIn() const;
  float GetRiderMovement() const;
  float GetRiderWeight() const;

 protected:
  // Publishes a variable the target owns (deleted with it); false when it could not be kept.
  bool AddOwnedStateVar(BaseStateVar* variable);

 private:
  class MemberStateVar;
  void RebuildBodyMatrix() const;
  void QueryJoints();

  CZL_BaseVehicle* m_pVehicle;     // not owned
  mutable KIV::GMatrix m_part0;
  KIV::GMatrix m_parts[kPartCount];
  CollisionListener m_collisionListener;
  HalvingTimeDamper m_collisionDamper;
  float m_fCollisionIntensity = 0.0f;
  bool m_bResetIntensity = false;
  HalvingTimeFilter m_groundValue;
  EventRegistry::EventNode* m_pObstacleEvent = nullptr;
  EventRegistry::EventNode* m_pVehicleEvent = nullptr;
  KIV::GVector3 m_lastPayload;
  // Copies of the rider animation's joint matrices: the published records may go at any time.
  KIV::GMatrix m_jointMatrix = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_secondJointMatrix = KIV::GMatrix::IDENTITY;
  bool m_bHasJoint = false;
  bool m_bHasSecondJoint = false;
  // Where the joint queries found the records, with the registry's change count and the slot they
  // were asked with (count 0: never asked; the registry's starts at 1).
  const KIV::GMatrix* m_pJointSources[2] = {nullptr, nullptr};
  KIV::uint64 m_jointSourcesStamp = 0;
  int m_jointSourcesSlot = -1;
  float m_fRespawnCountdown = -1.0f;
  SubscriberHelper<Physics::VehicleRespawnObserver> m_respawnSubscription;
  KIV::CGrowableArray<BaseStateVar*> m_ownedVars;
};

}  // namespace cameralib
