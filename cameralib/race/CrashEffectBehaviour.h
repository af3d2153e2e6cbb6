#pragma once
// CrashEffectBehaviour: cuts to a crash camera when the followed bike decelerates hard, spins fast or
// hits something hard, and glides back to the camera it left once the bike stops spinning.
#include "cameralib/Behaviour.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"
#include "physics/reflection/VehicleObservers.h"

namespace cameralib {

class CZL_Camera;

class CrashEffectBehaviour : public CZL_Behaviour, public Physics::VehicleCollisionsObserver {
 public:
  // "CrashEffectBehaviour".
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    float m_ActivationDeceleration = 130.0f;
    float m_ActivationCollisionStrenght = 1000.0f;
    float m_ActivationAngularVelocity = 180.0f;    // degrees per second
    float m_DeactivationAngularVelocity = 80.0f;   // degrees per second
    float m_TransitionSpeedFactor = 0.5f;
    float m_TransitionSpeedConstFactor = 0.01f;
    float m_TransitionStartSpeed = 0.0f;  // slope of the glide back at its start (0 to 1)
    int m_iTargetPartIndex = 0;
    KIV::GString m_CrashCamera;  // path below the root manager; empty: none
  };

  // What set the crash camera off (for the log and the tests).
  enum class Trigger { None, Deceleration, AngularVelocity, Collision };

  static const CObjectId& TypeId();

  CrashEffectBehaviour();
  ~CrashEffectBehaviour() override;

  // Progress -1, not switched, no collision; listens to the followed bike's collisions; the crash
  // camera found once.
  void Activate(SZL_CameraData& context) override;
  // The previous camera back, and no more listening.
  void Deactivate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;
  // The strongest hit while the crash camera is not shown.
  void OnCollision(const Physics::CollisionInfo& collision) override;

  // Pops the crash camera when this behaviour pushed it; not switched afterwards in every case.
  void RestoreCamera(SZL_CameraData& context);
  // The eased step of the glide back at progress p (1 down to 0) with the record's start speed.
  static float BlendFactor(float progress, float startSpeed);

  bool IsSwitched() const { return m_bSwitched; }
  float GetProgress() const { return m_fProgress; }
  float GetCollisionStrength() const { return m_fCollisionStrength; }
  CZL_Camera* GetCrashCamera() const { return m_pCrashCamera; }
  Trigger GetLastTrigger() const { return m_eLastTrigger; }
  int GetResolveCount() const { return m_iResolves; }

 private:
  const SZL_Params* Record() const { return static_cast<const SZL_Params*>(m_pParams); }
  void SwitchToCrashCamera(SZL_CameraData& context);

  bool m_bSwitched = false;
  float m_fCollisionStrength = 0.0f;
  float m_fProgress = -1.0f;
  KIV::GVector3 m_vEyeOffset{1.0f, 1.0f, 1.0f};
  KIV::GVector3 m_vInterestOffset{0.0f, 0.0f, 1.0f};
  KIV::GVector3 m_vUp{0.0f, 1.0f, 0.0f};
  float m_fFov = 0.0f;
  CZL_Camera* m_pCrashCamera = nullptr;
  bool m_bResolved = false;
  int m_iResolves = 0;
  Trigger m_eLastTrigger = Trigger::None;
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_Subscription;
};

}  // namespace cameralib
