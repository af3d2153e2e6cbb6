/*
 * Turns stored notifications, summed collision impulses and per-frame race checks into entries of
 * the co-driver voice input. The observer callbacks just store what arrives; Update does the
 * speaking, first passing a common waiting interval and then serving the enabled kinds in
 * ascending order. A message goes out through Claim, which takes the kind's slot before the
 * serving case writes its fields. A message whose slot is busy is kept for a later frame by some
 * kinds and dropped by others. Start resets the timers, the sent marks and the subscriptions.
 */
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "vehicle/sound/CodriverVoiceInputProvider.h"

#include <cmath>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "physics/pilot/CollisionInfo.h"
#include "sound/game/CodriverVoiceInput.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "vehicle/sound/VehicleSoundServices.h"

CodriverVoiceInputProvider::CodriverVoiceInputProvider(CZL_BaseVehicle* vehicle)
    : m_vehicle(vehicle), m_listenerSubscription(this), m_collisionSubscription(this) {
  // A virtual call made in a constructor runs this class's own Start. The members are all built by
  // now, so both subscriptions can be used.
  Start();
}

CodriverVoiceInputProvider::~CodriverVoiceInputProvider() {
  // The destructor body runs before members are destroyed, so the callbacks are cut off while the
  // notes and counters they write still exist.
  m_listenerSubscription.UnsubscribeAll();
  m_collisionSubscription.UnsubscribeAll();
}

// Can run again on the same object. The co-driver state and the two stage arrival values are left
// alone, so what the race flow set earlier survives a restart.
void CodriverVoiceInputProvider::Start() {
  m_sent6 = m_sent7 = m_sent9 = false;
  // A delay left at -1 imposes no wait, because an elapsed time of 0 is already past it.
  m_standstillDelay = m_collisionThreshold = m_voiceInterval = -1.0f;
  m_accumulatedImpulse = 0.0f;
  m_standstillElapsed = 0.0f;
  m_flagElapsed = m_flagRepeatElapsed = 0.0f;
  m_flagDelay = m_flagRepeat = -1.0f;
  m_flagVoiceStarted = false;
  VehicleSoundServices::ISoundAccess* sound = VehicleSoundServices::GetSoundAccess();
  const bool hasSound = m_vehicle != nullptr && sound != nullptr && sound->HasSoundComponent(*m_vehicle);
  if (hasSound) {
    float timing[5];
    if (sound->GetCodriverVoiceTiming(*m_vehicle, timing)) {
      m_standstillDelay = timing[0];
      m_collisionThreshold = timing[1];
      m_voiceInterval = timing[2];
      m_flagDelay = timing[3];
      m_flagRepeat = timing[4];
    }
  }
  if (m_vehicle != nullptr) {
    if (VehicleSoundServices::ICodriverAccess* codriver = VehicleSoundServices::GetCodriverAccess()) {
      // Dropping the old subscription first keeps a restart from registering this listener twice.
      m_listenerSubscription.UnsubscribeAll();
      codriver->SubscribeListener(*m_vehicle, m_listenerSubscription);
    }
    CZL_PhysicsComponent* physics = m_vehicle->GetPhysicsComponent();
    // Collisions are observed just for vehicles whose crash voice is enabled at this point; for
    // others the impulse sum stays at 0.
    if (hasSound && physics != nullptr && sound->IsVoiceKindEnabled(*m_vehicle, CodriverVoiceInput::kCrash)) {
      m_collisionSubscription.UnsubscribeAll();
      physics->SubscribeCollisionsObserver(m_collisionSubscription);
    }
  }
  m_voiceElapsed = m_collisionThreshold;
  m_damageNote.Clear();
  m_pacenotes.Clear();
  m_splitTime = CodriverSplitTimeNotification();
  m_splitTime.SetPending(false);
  m_raceNote = CodriverRaceNotification();
  m_raceNote.SetPending(false);
}

// The kind decides the downcast, so a notification must report the kind of its real type. A newer
// note overwrites an unspoken one of the same kind, so there is no queue.
void CodriverVoiceInputProvider::OnNotification(const CodriverNotification& notification) {
  switch (notification.GetKind()) {
    case CodriverNotification::kDamage:
      m_damageNote = static_cast<const CodriverDamagesNotification&>(notification);
      break;
    case CodriverNotification::kPacenotes:
      m_pacenotes = static_cast<const CodriverPacenotesNotification&>(notification);
      break;
    case CodriverNotification::kSplitTime:
      m_splitTime = static_cast<const CodriverSplitTimeNotification&>(notification);
      break;
    case CodriverNotification::kRace:
      m_raceNote = static_cast<const CodriverRaceNotification&>(notification);
      break;
    default:
      break;
  }
}

void CodriverVoiceInputProvider::OnCollision(const Physics::CollisionInfo& collision) {
  // Impulses add up between updates, so small hits can cross the threshold together: 3, 4 and 5
  // give 12 against a threshold of 10.
  m_accumulatedImpulse += collision.impulse;
}

// Dereferences m_vehicle unchecked, relying on the null test at the top of Update. Call it last,
// once a message is ready to be written: nothing in this class gives a taken slot back.
CodriverVoiceInput* CodriverVoiceInputProvider::Claim(int kind) {
  VehicleSoundServices::ISoundAccess* sound = VehicleSoundServices::GetSoundAccess();
  CodriverVoiceInput* input = sound != nullptr ? sound->GetCodriverVoiceInput(*m_vehicle) : nullptr;
  if (input == nullptr || !input->IsIdle(kind)) return nullptr;
  input->Take(kind);
  return input;
}

bool CodriverVoiceInputProvider::RaceRunning() const {
  const CAbsRace* race = GetCurrentRace();
  return race != nullptr && race->RaceStarted && !race->EndRace && !race->EndRaceInBox;
}

// A missing race, vehicle entry or result counts as not finished.
bool CodriverVoiceInputProvider::FirstVehicleFinished() const {
  const CAbsRace* race = GetCurrentRace();
  const CAbsVehicleData* data = race != nullptr ? race->GetVehicleData(0) : nullptr;
  return data != nullptr && data->Results != nullptr && data->Results->bFinish;
}

void CodriverVoiceInputProvider::Update(float dt) {
  VehicleSoundServices::ISoundAccess* sound = VehicleSoundServices::GetSoundAccess();
  if (m_vehicle == nullptr || sound == nullptr || !sound->HasSoundComponent(*m_vehicle)) return;
  const CAbsRace* race = GetCurrentRace();
  // Refreshed before the interval test below, so the replay and pause states stay current while
  // the voice is waiting.
  if (CodriverVoiceInput* input = sound->GetCodriverVoiceInput(*m_vehicle)) {
    input->replay = race != nullptr && race->Replay;
    input->paused = race != nullptr && race->IsPaused();
  }
  // The timer stops growing once it is past twice the interval: with an interval of 5 it halts
  // just above 10, which still passes the test below.
  if (m_voiceElapsed <= 2.0f * m_voiceInterval) m_voiceElapsed += dt;
  if (!(m_voiceElapsed >= m_voiceInterval)) {
    // Pacenotes and impulses that arrive during the wait are discarded, so they are not spoken
    // late. The other notes stay stored.
    m_pacenotes.Clear();
    m_accumulatedImpulse = 0.0f;
    return;
  }
  for (int kind = 0; kind < kVoiceKinds; ++kind) {
    if (sound->IsVoiceKindEnabled(*m_vehicle, kind)) ServeKind(kind, dt);
  }
}

void CodriverVoiceInputProvider::ServeKind(int kind, float dt) {
  CZL_PhysicsComponent* physics = m_vehicle->GetPhysicsComponent();
  const float speed = physics != nullptr ? std::fabs(physics->m_fSpeed) : 0.0f;
  const CAbsRace* race = GetCurrentRace();
  switch (kind) {
    case CodriverVoiceInput::kCrash: {
      CObjectId message;
      bool speaks = false;
      // A hard hit takes precedence over flying off; the height is checked just when the impulse
      // sum is below the threshold.
      if (m_accumulatedImpulse >= m_collisionThreshold) {
        message = CObjectId("GenericCrash");
        speaks = true;
      } else if (physics != nullptr && physics->CountWheelsOnGround() == 0) {
        // The track under the rider: the play component's current sample.
        const CZL_PlayComponent* play = CZL_PlayComponent::Of(*m_vehicle);
        const CZL_SplineInfo* sample = play != nullptr ? play->GetFollower().GetCurrentSample() : nullptr;
        // With the track sample at height 10, a vehicle with no wheel on the ground screams at 8.5
        // but not at 9.2, as the limit is 9.
        if (sample != nullptr && physics->m_reference.m_position.y < sample->Point.y - 1.0f) {
          message = CObjectId("FlyingOutScream");
          speaks = true;
        }
      }
      if (speaks) {
        if (CodriverVoiceInput* input = Claim(kind)) {
          input->crashTriggered = true;
          input->crashEvent = message;
          // Restarts the common wait. It is tested at the top of Update, so kinds served later in
          // this same frame can still speak.
          m_voiceElapsed = 0.0f;
        }
      }
      // Busy or not, the collisions counted so far are spent.
      m_accumulatedImpulse = 0.0f;
      break;
    }
    case CodriverVoiceInput::kDamage:
      // The note is cleared after a successful claim, so a busy slot delays the damage message
      // instead of losing it.
      if (m_damageNote.IsValid()) {
        if (CodriverVoiceInput* input = Claim(kind)) {
          CodriverDamageVoiceRecord record;
          m_damageNote.GetData(record);
          input->damageValue = m_damageNote.GetLevel();
          input->damagePart = record.zone;
          // The code 255 is passed on as -1; other codes go through unchanged.
          input->damageSeverity = record.levelCode == 255 ? -1 : record.levelCode;
          input->damageGeneric = record.average;
          m_damageNote.Clear();
        }
      }
      break;
    case CodriverVoiceInput::kPacenote: {
      const CZL_PlayComponent* play = CZL_PlayComponent::Of(*m_vehicle);
      const bool muted = play != nullptr && play->ArePaceNotesMuted();
      // Notes held back by muting, a race that is not running or a busy slot remain stored, and
      // can still be spoken unless they are replaced or the interval wait clears them.
      if (RaceRunning() && !muted && m_pacenotes.GetCount() > 0) {
        if (CodriverVoiceInput* input = Claim(kind)) {
          CodriverPacenoteVoiceRecord record;
          m_pacenotes.InitPacenoteRecord(record);
          m_pacenotes.GetData(record);
          input->pacenoteCount = record.count;
          for (int i = 0; i < record.count; ++i) input->pacenotes[i] = record.notes[i];
          m_pacenotes.Clear();
        }
      }
      break;
    }
    case CodriverVoiceInput::kRallyChampionship:
      if (m_raceNote.IsPending() && m_codriverState >= 2 && m_codriverState <= 5) {
        if (CodriverVoiceInput* input = Claim(kind)) {
          input->rallyChampionship = true;
          input->rallyChampionshipEvent = m_raceNote.GetMessage();
        }
      }
      // Cleared whether or not it was spoken: a race note gets a single chance, and is lost if the
      // state is outside 2 to 5 or the slot is busy.
      m_raceNote.SetPending(false);
      break;
    case CodriverVoiceInput::kSplitTime:
      if (m_splitTime.IsPending() && m_codriverState != 7 && m_codriverState != 8) {
        if (CodriverVoiceInput* input = Claim(kind)) {
          input->splitTime = true;
          input->splitTimeEvent = m_splitTime.GetMessage();
        }
      }
      // Dropped after one attempt as well, so an old split time is not announced later.
      m_splitTime.SetPending(false);
      break;
    case CodriverVoiceInput::kStageArrival:
      // The mark is set after a successful claim, so a busy slot is retried each frame until the
      // message has gone out once since Start.
      if (!m_sent6 && m_codriverState != 7) {
        if (CodriverVoiceInput* input = Claim(kind)) {
          input->stageArrival[0] = m_stageArrival[0];
          input->stageArrival[1] = m_stageArrival[1];
          m_sent6 = true;
        }
      }
      break;
    case CodriverVoiceInput::kStageFinish:
      if (!m_sent7 && m_codriverState != 7 && m_codriverState != 8) {
        if (CodriverVoiceInput* input = Claim(kind)) {
          for (int i = 0; i < 3; ++i) input->stageFinish[i] = m_stageFinish[i];
          m_sent7 = true;
        }
      }
      break;
    case CodriverVoiceInput::kStandingCar:
      // Without physics the speed reads 0 and counts as standing. A slow vehicle outside a running
      // race matches neither branch, so its timer is frozen, not reset.
      if (RaceRunning() && !FirstVehicleFinished() && speed <= kStandstillSpeed) {
        if (m_standstillElapsed <= 2.0f * m_standstillDelay) m_standstillElapsed += dt;
        if (m_standstillElapsed >= m_standstillDelay) {
          // Reset before the claim, so a busy slot costs a full new delay.
          m_standstillElapsed = 0.0f;
          if (CodriverVoiceInput* input = Claim(kind)) input->standingCar = true;
        }
      } else if (speed > kStandstillSpeed) {
        m_standstillElapsed = 0.0f;
      }
      break;
    case CodriverVoiceInput::kStart:
      if (!m_sent9 && race != nullptr && race->RaceStarted) {
        if (CodriverVoiceInput* input = Claim(kind)) {
          input->start = true;
          m_sent9 = true;
        }
      }
      break;
    case CodriverVoiceInput::kWrongWay: {
      const CZL_PlayComponent* play = CZL_PlayComponent::Of(*m_vehicle);
      const VehicleFlag* flag = play != nullptr ? play->GetWrongWayFlag() : nullptr;
      const bool hasFlag = flag != nullptr;
      const bool raised = hasFlag && flag->IsRaised();
      const bool inGear = physics == nullptr || physics->GetEngine().GetGear() != -1;
      if (race != nullptr && race->RaceStarted && hasFlag && raised && speed >= kFlagMinSpeed && inGear) {
        // The first warning waits m_flagDelay and later ones m_flagRepeat: with 2 and 5, warnings
        // come after 2 and then every further 5 while the conditions hold. The reference makes the
        // code below advance whichever timer applies.
        float& timer = m_flagVoiceStarted ? m_flagRepeatElapsed : m_flagElapsed;
        const float limit = m_flagVoiceStarted ? m_flagRepeat : m_flagDelay;
        if (timer <= 2.0f * limit) timer += dt;
        if (timer >= limit) {
          if (CodriverVoiceInput* input = Claim(kind)) {
            input->wrongWay = true;
            m_flagVoiceStarted = true;
            // Reset just on success, so with a busy slot the timer stays past its limit and the
            // claim is tried again next frame.
            m_flagElapsed = m_flagRepeatElapsed = 0.0f;
          }
        }
      } else {
        // One frame without the conditions ends the sequence, and the next warning waits the first
        // delay again.
        m_flagElapsed = m_flagRepeatElapsed = 0.0f;
        m_flagVoiceStarted = false;
      }
      break;
    }
    default:
      break;
  }
}
