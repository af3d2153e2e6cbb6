#pragma once
// CodriverVoiceInputProvider: decides when the co-driver speaks. It keeps the latest co-driver
// notification of each kind and the vehicle's collision impulses, watches the race for a crash, a
// rider flying off, a stop and a raised flag, and hands each message to the co-driver voice input of
// the vehicle's sound component when that kind's slot is free.
#include "challenges/CodriverListener.h"
#include "genericlib/events/Subscriber.h"
#include "physics/reflection/VehicleObservers.h"
#include "vehicle/codriver/CodriverNotifications.h"
#include "vehicle/sound/ISoundInputProvider.h"

class CZL_BaseVehicle;
class CodriverVoiceInput;

class CodriverVoiceInputProvider : public ISoundInputProvider,
                                   public CodriverListener,
                                   public Physics::VehicleCollisionsObserver {
 public:
  static constexpr int kVoiceKinds = 11;
  // Speeds (m/s) of a stop and of a moving vehicle under a flag.
  static constexpr float kStandstillSpeed = 3.0f;
  static constexpr float kFlagMinSpeed = 0.1f;

  explicit CodriverVoiceInputProvider(CZL_BaseVehicle* vehicle);
  ~CodriverVoiceInputProvider() override;
  CodriverVoiceInputProvider(const CodriverVoiceInputProvider&) = delete;
  CodriverVoiceInputProvider& operator=(const CodriverVoiceInputProvider&) = delete;

  void Start() override;
  void Update(float elapsed) override;
  void OnNotification(const CodriverNotification& notification) override;
  void OnCollision(const Physics::CollisionInfo& collision) override;

  // Set by the race flow; the provider only reads them.
  void SetCodriverState(int state) { m_codriverState = state; }
  void SetStageArrival(KIV::int32 a, KIV::int32 b) {
    m_stageArrival[0] = a;
    m_stageArrival[1] = b;
  }

  float GetAccumulatedImpulse() const { return m_accumulatedImpulse; }
  float GetVoiceElapsed() const { return m_voiceElapsed; }
  const CodriverPacenotesNotification& GetPacenotes() const { return m_pacenotes; }
  const CodriverDamagesNotification& GetDamageNote() const { return m_damageNote; }

 private:
  // The voice input when the kind's slot is free (and the kind is taken), else null.
  CodriverVoiceInput* Claim(int kind);
  bool RaceRunning() const;
  bool FirstVehicleFinished() const;
  void ServeKind(int kind, float dt);

  CZL_BaseVehicle* m_vehicle;
  SubscriberHelper<CodriverListener> m_listenerSubscription;
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_collisionSubscription;
  CodriverDamagesNotification m_damageNote;
  CodriverPacenotesNotification m_pacenotes;
  CodriverSplitTimeNotification m_splitTime;
  CodriverRaceNotification m_raceNote;
  KIV::int32 m_stageArrival[2] = {0, -1};
  KIV::int32 m_stageFinish[3] = {0, -1, -1};
  bool m_sent6 = false;
  bool m_sent7 = false;
  bool m_sent9 = false;
  float m_standstillDelay = -1.0f;
  float m_standstillElapsed = 0.0f;
  float m_collisionThreshold = -1.0f;
  float m_accumulatedImpulse = 0.0f;
  float m_voiceInterval = -1.0f;
  float m_voiceElapsed = 0.0f;
  float m_flagDelay = -1.0f;
  float m_flagRepeat = -1.0f;
  float m_flagElapsed = 0.0f;
  float m_flagRepeatElapsed = 0.0f;
  bool m_flagVoiceStarted = false;
  int m_codriverState = -1;
};
