#pragma once
// Respawn: the play element that puts a rider back on the track: on the respawn button, after a fall,
// upside down, outside the track or its respawn borders, behind the start, on touching a respawn
// trigger or a border. Human riders are handed to the AI's respawn (its waiting state places them);
// others are re-placed at once. After a respawn the vehicle can be kept from hitting other vehicles
// until the space around it is free.
//
// OutOfTrackMessage: tells the race when a rider is stuck outside the track (the HUD's message).
#include "gamelib/play/PlayElement.h"
#include "genericlib/events/Subscriber.h"
#include "physics/reflection/VehicleObservers.h"

class CAbsRaceSettings;
class CZL_AIComponent;

class Respawn : public PlayElement, public Physics::VehicleCollisionsObserver, public Physics::VehicleRespawnObserver {
 public:
  // Race notification codes (value 0).
  static constexpr int kNotifyOutOfTrack = 235;
  static constexpr int kNotifyManualRespawn = 239;
  static constexpr int kNotifyReleasedAfterCountdown = 243;
  static constexpr int kNotifyCountdownStarted = 244;
  // The forbidden zone always respawns this many samples ahead.
  static constexpr int kForbiddenZoneDisplacement = 5;

  class Params : public PlayElement::Params {
   public:
    Params() { Id = CObjectId("Respawn"); }
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    PlayElement* CreateElement() const override;
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool RespawnFromStartPosition = false;
    bool EnableManualRespawn = false;
    bool EnableAutoRespawn = false;
    bool EnableFallRespawn = false;
    bool EnableUpsideDownRespawn = false;
    bool EnableRespawnOnBorderCollision = false;
    float MinTimeInForbiddenZone = 0.5f;
    bool EnableAfterRespawnCheck = false;
    bool EnableRespawnBorders = false;
    float PressingTime = 0.0f;
    float SpeedMax = 0.0f;
    float RespawnForbiddenZone = 0.0f;
    float RespawnDamageMultiplier = 0.0f;
    float RespawnUpsideDown = 0.0f;
    float RespawnWaitTime = 1.0f;
    float RespawnWaitTimeAI = 1.0f;
    float CollisionCheckTime = 0.0f;
    float CollisionCheckDistance = 0.0f;
    float CollisionSplineRange = 0.0f;
    float RespawnBordersDelta = 0.0f;
    KIV::int32 RespawnDisplacement = 0;
  };

  Respawn();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~Respawn() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void WriteFields(NET::BitRun& run) const override;
  // A stream that runs out changes nothing.
  void ReadState(NET::BitStream& stream) override;

  // ---- observers ----
  void OnCollision(const Physics::CollisionInfo& collision) override;
  void OnBorderCollision(const Physics::Wheel& wheel) override;
  void OnRespawn() override;

  bool IsFastForwardUsed() const { return m_bFastForwardUsed; }
  // A held button is moving the bike along the track (the fast-forward has begun and not ended).
  bool IsFastForwardUnderWay() const { return m_bFastForwardNotified; }
  bool IsAfterRespawnCheckRunning() const { return m_bAfterRespawnCheck; }
  int GetAfterRespawnCheckSteps() const { return m_iAfterRespawnCheckSteps; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  // The QA switch "ENABLE_FAST_FORWARD" is read once per run; tests read it again.
  static void ForgetFastForwardSwitchForTests();

  // ---- reflected ----
  bool RespawnPressed_PrevFrame = false;
  float RespawnPressedTime = -1.0f;
  bool FastForward = false;
  bool m_bRespawnCollision = false;
  KIV::int32 m_iAfterFallStepCounter = 0;
  float m_fTimeInForbiddenZone = 0.0f;

 private:
  const Params& Config() const { return ParamsAs<Params>(); }
  // Human-driven: the AI's respawn request; anyone else is re-placed at once.
  void RespawnByRider(const Params& config);
  void RequestRespawn(int displacement);
  void Notify(int code) const;
  bool AllowVehicleCollision() const;
  bool IsBlackFlagRaised() const;
  void UpdateManual(const Params& config);
  void UpdateAutomatic(const Params& config, float dt);
  void UpdateFall(const Params& config, const CZL_AIComponent* ai);
  void UpdateUpsideDown(const Params& config, CZL_AIComponent* ai);
  void UpdateAfterRespawnCheck(const Params& config, const CZL_AIComponent* ai, CZL_BaseVehicle* const* vehicles, int count);
  // Another colliding vehicle within the check distance whose body is about to touch this one's.
  bool IsAnyBodyNear(const Params& config, CZL_BaseVehicle* const* vehicles, int count) const;
  void UpdateRespawnBorders(const Params& config);

  float m_fSlowSinceTime = -1.0f;
  bool m_bFastForwardNotified = false;
  bool m_bFastForwardUsed = false;
  bool m_bFastForwardFirst = true;
  KIV::int32 m_iAfterRespawnCheckSteps = 0;
  bool m_bAfterRespawnCheck = false;
  bool m_bSeveralFinishLines = false;
  const CAbsRaceSettings* m_pRaceSettings = nullptr;
  // For the log line of a re-placement: the rule that asked for it (null: the rider's own AI) and
  // where the rider was, how fast, at his last update before the move. Not part of the state.
  const char* m_pPendingCause = nullptr;
  KIV::GVector3 m_vLastPosition;
  float m_fLastSpeed = 0.0f;
  float m_fLastFromFinish = 0.0f;
  float m_fLastRaceTime = 0.0f;
  void MarkCause(const char* cause) {
    if (m_pPendingCause == nullptr) m_pPendingCause = cause;
  }
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_CollisionSubscription;
  SubscriberHelper<Physics::VehicleRespawnObserver> m_RespawnSubscription;
};

class OutOfTrackMessage : public PlayElement {
 public:
  class Params : public PlayElement::Params {
   public:
    Params() { Id = CObjectId("OutOfTrackMessage"); }
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    PlayElement* CreateElement() const override;
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool m_bNotUsed = false;
    // The configuration's wait, copied to the element at Init.
    float RespawnWaitTime = 0.0f;
  };

  OutOfTrackMessage() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float RespawnWaitTime = 0.0f;
};
