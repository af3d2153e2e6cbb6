#include "gamelib/elements/RaceStepController.h"

#include <cmath>
#include <cstring>
#include <string>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/TString.h"
#include "kiv/meta/MetadataQuery.h"
#include "replay/ReplayModeLogic.h"
#include "replay/ReplaySettings.h"
#include "replay/RewindModeLogic.h"
#include "sound/game/ZL_SoundManager.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"
#include "net/BitStream.h"
#include "online/race/CRaceOnline.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

const KIV::LogContext& VcrLog() {
  static const KIV::LogContext log("/LIBS/replayPlay");
  return log;
}

// The length of one controller step: 1 / the scheduler's frequency.
float RaceBaseStep() { return GetSchedulerTimes().timeStep; }

bool IsUsableFrameTime(float t) { return std::isfinite(t) && t >= 0.0f; }

// The race machine raises its one state-change path with the state names in its record, so a stop
// condition is heard only as nothing (every change) or as a filter on that record ("[newState=X]").
bool IsHeardStopCondition(const char* condition) {
  const size_t length = condition != nullptr ? std::strlen(condition) : 0;
  if (length == 0) return true;
  if (condition[0] != '[' || condition[length - 1] != ']' || length < 3) return false;
  const std::string filter(condition + 1, length - 2);
  const KIV::MetadataQuery::Condition test(RaceFsm::RaceFsmEventParams::GetMetadata(), filter.c_str());
  return test.IsValid();
}

// Whole steps while the accumulator holds one (5 % short still counts) or the last step asks for
// another; the accumulator loses each step and a dust below 10 us. Answers the time stepped.
template <class DoStep>
float RunAccumulatedSteps(float& accumulator, float step, DoStep doStep) {
  bool complete = true;
  float stepped = 0.0f;
  const double threshold = static_cast<double>(step) * 0.95;
  while (static_cast<double>(accumulator) >= threshold || !complete) {
    doStep(&complete);
    const float before = accumulator;
    accumulator -= step;
    stepped += step;
    // A frame time so long that a step no longer lowers the accumulator would never end the loop.
    if (!(accumulator < before)) accumulator = 0.0f;
  }
  if (accumulator < 0.00001f) accumulator = 0.0f;
  return stepped;
}

// One base step of the race: at the first step of a scheduler cycle the local players' input and a
// pending restart, then one scheduler step.
bool RunRaceBaseStep(CAbsRace* race) {
  if (race == nullptr) return true;
  const UpdateScheduler* scheduler = GetUpdateScheduler();
  const KIV::uint32 phase = scheduler != nullptr ? scheduler->GetFramePhase(race) : 0;
  if (phase == 0) {
    race->UpdateInputs();
    race->ApplyPendingRestart();
  }
  return race->RunScheduledFrame();
}

// Sets or clears the replayed flag of every vehicle of the race.
void MarkVehiclesReplayed(CAbsRace* race, bool replayed) {
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (manager == nullptr) return;
  for (CZL_BaseVehicle* vehicle : manager->GetVehicles()) {
    CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
    if (physics == nullptr) continue;
    if (replayed) {
      physics->m_uiFlags |= CZL_PhysicsComponent::kFlagReplayed;
    } else {
      physics->m_uiFlags &= static_cast<KIV::uint16>(~CZL_PhysicsComponent::kFlagReplayed);
    }
  }
}

DamageComponent* DamageOf(CZL_BaseVehicle* vehicle) {
  return vehicle != nullptr ? dynamic_cast<DamageComponent*>(vehicle->GetDamageComponent()) : nullptr;
}

// While the race plays its recording back every bike is placed by its record: the contacts the race
// had between bikes are in the records already, and two placed bodies that touch make a new one the
// race may never have had (a bike put back on the track rode through the others untouchable, and
// the replay threw the two into each other). The race's own switches are kept for when it goes on.
void SuspendCollisionsBetweenVehicles(CAbsRace* race, bool suspended) {
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (manager == nullptr) return;
  for (CZL_BaseVehicle* vehicle : manager->GetVehicles()) {
    CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
    if (physics != nullptr) physics->SuspendCollisionsBetweenVehicles(suspended);
  }
}

}  // namespace

// ---- fixed

void FixedStepController::AccumulateTime(float frameTime) {
  if (m_pRace == nullptr) return;
  float t = m_pRace->FilterTimeStep(frameTime);
  if (!IsUsableFrameTime(t)) return;
  if (!m_pRace->IsPaused()) {
    if (!(m_bKeepFastTime && m_fTimeScale > 1.0f)) t *= m_fTimeScale;
    m_fAccumulator += t;
  }
  if (m_pRace->Replay && m_fAccumulator >= 0.5f) m_fAccumulator = 2.0f * RaceBaseStep();
}

void FixedStepController::Advance(float time, float frameTime) {
  AccumulateTime(frameTime);
  Step(time, frameTime);
}

void FixedStepController::Present(float time, float frameTime) {
  FrameUpdate(time, frameTime);
  AfterPresent();
}

void FixedStepController::Step(float, float) {
  const float step = RaceBaseStep();
  m_fStepped = 0.0f;
  if (m_pRace == nullptr || m_pRace->IsPaused() || !(step > 0.0f)) return;
  m_fStepped = RunAccumulatedSteps(m_fAccumulator, step, [this, step](bool* complete) {
    // The frame's graphics update follows the step that leaves the accumulator under the loop's
    // threshold: the animation may advance beside that step (a slowed race interpolates after it).
    const float after = m_fAccumulator - step;
    CZL_GraphicsManager::AllowAnimationAhead(m_fTimeScale >= 1.0f && static_cast<double>(after) < static_cast<double>(step) * 0.95);
    DoStep(complete);
    CZL_GraphicsManager::AllowAnimationAhead(false);
  });
  if (m_fTimeScale < 1.0f) Interpolate(m_fAccumulator / step, m_fStepped > 0.0f);
}

void FixedStepController::FrameUpdate(float time, float frameTime) {
  if (m_pRace != nullptr) m_pRace->Update(time, frameTime, m_fStepped + m_fAccumulator);
}

void FixedStepController::DoStep(bool* complete) {
  const bool done = RunRaceBaseStep(m_pRace);
  if (complete != nullptr) *complete = done;
}

// ---- online

void OnlineStepController::Advance(float time, float frameTime) {
  CRaceOnline* online = dynamic_cast<CRaceOnline*>(m_pRace);
  float t = frameTime;
  if (m_pRace != nullptr) {
    if (online != nullptr) t = online->ComputeFrameTime(frameTime);
    if (IsUsableFrameTime(t)) m_fAccumulator += t;
    if (online != nullptr && !online->CanProceed()) m_fAccumulator = 0.0f;
  }
  Step(time, frameTime);
  if (online != nullptr) online->PostStep(t);
}

void OnlineStepController::Present(float time, float frameTime) {
  FrameUpdate(time, frameTime);
  AfterPresent();
}

void OnlineStepController::Step(float, float) {
  const float step = RaceBaseStep();
  m_fStepped = 0.0f;
  if (m_pRace == nullptr || !(step > 0.0f)) return;
  m_fStepped = RunAccumulatedSteps(m_fAccumulator, step, [this](bool* complete) { DoStep(complete); });
}

void OnlineStepController::FrameUpdate(float time, float frameTime) {
  if (m_pRace != nullptr) m_pRace->Update(time, frameTime, m_fStepped);
}

void OnlineStepController::DoStep(bool* complete) {
  const bool done = RunRaceBaseStep(m_pRace);
  if (complete != nullptr) *complete = done;
}

// ---- VCR

VCRStepController::VCRStepController(CAbsRace* race) : FixedStepController(race) {
  if (race != nullptr) m_Subscription.Subscribe(&race->GetLifeCyclePublisher());
  Init();
}

VCRStepController::~VCRStepController() {
  MemDelete(m_pRewind);
  MemDelete(m_pReplay);
  Replay::DeleteReplaySettings(m_pSettings);
  m_Subscription.UnsubscribeAll();
}

void VCRStepController::Init() {
  m_pSettings = LoadReplaySettingsRecord(kReplaySettingsFile);
  if (m_pSettings == nullptr) {
    VcrLog().Warning("%s: no replay settings in \"%s\": the race is not recorded", __func__, kReplaySettingsFile);
    return;
  }
  m_bFinishStreamOnStop = m_pSettings->GetUseHDD();
  if (!IsHeardStopCondition(m_pSettings->GetStopRecordingCondition())) {
    VcrLog().Warning("%s: \"%s\", StopRecordingCondition \"%s\": no change of the race's state matches it; the race "
                     "is recorded until its replay starts",
                     __func__, kReplaySettingsFile, m_pSettings->GetStopRecordingCondition());
  }
  KIV::TString<char> path("Race/FSM/StateChanged");
  path += m_pSettings->GetStopRecordingCondition();
  m_StopHandler.Bind(this, &VCRStepController::OnStopRecordingCondition);
  m_StopHandler.Subscribe(path.c_str());
  m_pReplay = MemNew<ReplayModeLogic>(m_pRace, &m_uModeWord, *m_pSettings);
  m_pRewind = MemNew<RewindModeLogic>(m_pRace, &m_uModeWord, *m_pSettings);
}

void VCRStepController::SetTimeScale(float scale) {
  if (!(scale >= kMinTimeScale)) scale = kMinTimeScale;  // a NaN scale is the smallest too
  if (scale > kMaxTimeScale) scale = kMaxTimeScale;
  m_fTimeScale = scale;
}

void VCRStepController::OnStopRecordingCondition() {
  if ((m_uModeWord & kReplayRecording) == 0) return;
  if (m_bFinishStreamOnStop && m_pReplay != nullptr) m_pReplay->SaveStreamState();
  m_uModeWord &= ~static_cast<KIV::uint32>(kReplayRecording);
  VcrLog().Info("the race's recording ends at its stop condition: %u frame(s) recorded",
                static_cast<unsigned>(m_pReplay != nullptr ? m_pReplay->GetLastFrame() : 0));
}

void VCRStepController::StartRecording() {
  if (m_pReplay == nullptr || m_pRewind == nullptr) return;
  // A race that starts over after a replay goes on with the bikes it had, not the replayed ones; its
  // clock and laps start over with it.
  RestoreLiveDamage();
  m_LiveRaceState.clear();
  m_bLiveRaceStateKept = false;
  m_pRewind->TakeOverRecordings(m_pReplay);
  const KIV::uint32 recorded = m_pReplay->GetLastFrame();
  m_pReplay->StartRecording();
  m_pRewind->Restart();
  m_pReplay->BeginRecording();
  m_bPlayingBack = false;
  m_bReplayEnded = false;
  m_fPlaybackTime = 0.0f;
  if (m_pRace != nullptr) m_pRace->Replay = false;
  MarkVehiclesReplayed(m_pRace, false);
  SuspendCollisionsBetweenVehicles(m_pRace, false);
  VcrLog().Info("the race's recording starts from its first frame (%u frame(s) of an earlier recording dropped)",
                static_cast<unsigned>(recorded));
}

void VCRStepController::KeepLiveDamage() {
  m_LiveDamage.clear();
  CZL_BaseVehicleManager* manager = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  if (manager == nullptr) return;
  int damaged = 0;
  for (CZL_BaseVehicle* vehicle : manager->GetVehicles()) {
    const DamageComponent* damage = DamageOf(vehicle);
    std::vector<KIV::uint8> state;
    // A state too large to keep (past a few megabytes) stays empty: that bike keeps the replayed one.
    if (damage != nullptr) damage->WriteStateBytes(state, 1u << 22);
    m_LiveDamage.push_back(std::move(state));
    if (damage != nullptr && damage->IsDamaged(0.0f)) ++damaged;
  }
  m_bLiveDamageKept = true;
  VcrLog().Info("the replay starts: the live damage of %d vehicle(s) is kept, %d of them damaged",
                static_cast<int>(m_LiveDamage.size()), damaged);
}

void VCRStepController::RestoreLiveDamage() {
  if (!m_bLiveDamageKept) return;
  m_bLiveDamageKept = false;
  CZL_BaseVehicleManager* manager = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  int damaged = 0, restored = 0;
  if (manager != nullptr) {
    size_t index = 0;
    for (CZL_BaseVehicle* vehicle : manager->GetVehicles()) {
      const size_t at = index++;
      DamageComponent* damage = DamageOf(vehicle);
      if (damage == nullptr || at >= m_LiveDamage.size() || m_LiveDamage[at].empty()) continue;
      std::vector<KIV::uint8>& state = m_LiveDamage[at];
      NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(state.data(), static_cast<KIV::uint32>(state.size()));
      damage->ReadState(stream);
      ++restored;
      if (damage->IsDamaged(0.0f)) ++damaged;
    }
  }
  m_LiveDamage.clear();
  VcrLog().Info("back from the replay: %d vehicle(s) take their live damage back, %d of them damaged", restored,
                damaged);
}

void VCRStepController::KeepLiveRaceState() {
  m_LiveRaceState.clear();
  m_bLiveRaceStateKept = false;
  if (m_pRace == nullptr) return;
  NET::BitStream stream;
  if (!m_pRace->WriteSyncState(stream)) {
    VcrLog().Warning("the replay starts: the race's state could not be kept, it comes back from the replay as shown");
    return;
  }
  m_LiveRaceState.assign(stream.GetData(), stream.GetData() + stream.GetByteLength());
  m_bLiveRaceStateKept = true;
}

void VCRStepController::RestoreLiveRaceState() {
  if (!m_bLiveRaceStateKept) return;
  m_bLiveRaceStateKept = false;
  if (m_pRace != nullptr) {
    NET::BitStream stream =
        NET::BitStream::BitStreamOnBuffer(m_LiveRaceState.data(), static_cast<KIV::uint32>(m_LiveRaceState.size()));
    const bool read = m_pRace->ReadSyncState(stream);
    VcrLog().Info("back from the replay: the race's clock and laps %s", read ? "are as it left them" : "could not be read back");
  }
  m_LiveRaceState.clear();
}

void VCRStepController::LeaveReplay() {
  if (m_pReplay == nullptr || (!m_bPlayingBack && !m_bLiveDamageKept)) return;
  StopStepping();
  m_bReplayEnded = true;
  m_bPlayingBack = false;
  m_bLoop = false;
  if (m_pRace != nullptr) m_pRace->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  SuspendCollisionsBetweenVehicles(m_pRace, false);
  RestoreLiveDamage();
  RestoreLiveRaceState();
}

void VCRStepController::StartReplay(int kind, bool loop) {
  if (m_pReplay == nullptr || m_pRewind == nullptr) return;
  // Only the first start from the race keeps its damage: a looping or restarted replay shows the
  // recorded one over it.
  if (!m_bLiveDamageKept) {
    KeepLiveDamage();
    KeepLiveRaceState();
  }
  StopStepping();
  m_bReplayEnded = false;
  m_fPlaybackTime = 0.0f;
  m_pReplay->StartPlayback();
  if (m_pRace != nullptr) m_pRace->Replay = true;
  m_pReplay->TakeOverRecordings(m_pRewind);
  m_iReplayKind = kind;
  m_bLoop = loop;
  m_bPlayingBack = true;
  m_bStepping = true;
  MarkVehiclesReplayed(m_pRace, true);
  SuspendCollisionsBetweenVehicles(m_pRace, true);
  m_pReplay->BeginPlayback();
  if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) sound->EnableGameSounds(true);
}

void VCRStepController::EndReplay() {
  m_bReplayEnded = true;
  m_fPlaybackTime = 0.0f;
  if (m_bLoop) {
    StartReplay(m_iReplayKind != 0 ? m_iReplayKind : 1, true);
    return;
  }
  m_bStepping = false;
  m_bPlayingBack = false;
  if (m_pRace != nullptr) m_pRace->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
}

bool VCRStepController::CanSeek(KIV::uint32 frame) {
  if (m_bReplayEnded || m_pReplay == nullptr) return false;
  m_pReplay->Seek(frame);
  return true;
}

void VCRStepController::StopStepping() {
  m_bStepping = false;
  m_fPlaybackTime = 0.0f;
  if (m_pReplay != nullptr) m_pReplay->StopPlayback();
}

void VCRStepController::ResetStepping() {
  m_fPlaybackTime = 0.0f;
  m_bStepping = false;
  m_bReplayEnded = false;
}

void VCRStepController::DoStep(bool* complete) {
  if (m_pReplay == nullptr || m_pRewind == nullptr || m_pRace == nullptr) {
    FixedStepController::DoStep(complete);
    return;
  }
  if (complete != nullptr) *complete = true;
  const UpdateScheduler* scheduler = GetUpdateScheduler();
  if (scheduler == nullptr || scheduler->GetFramePhase(m_pRace) == 0) {
    m_pRace->UpdateInputs();
    m_pRace->ApplyPendingRestart();
  }
  if (m_pRewind->Step(m_pReplay->GetCurrentFrame())) {
    // Rewinding: the race only shows the frame the rewind loaded.
    m_pRace->UpdateSimulationView();
    return;
  }
  if (m_pRewind->IsResumed()) {
    m_pReplay->SetRecordFrame(m_pRewind->GetCurrentFrame() - 1);
    m_pRewind->ClearResumed();
  }
  if (!m_bReplayEnded) {
    // Nothing ran since the rewind recorded: the replay may copy its samples of the same state.
    if (m_pReplay->Step(m_pRewind->GetRecordedThisStep())) {
      // Stepping backward: the frame shown is the one loaded; the race does not run.
      m_pRace->UpdateSimulationView();
      if (!m_pReplay->HasEarlierFrames()) {
        m_pReplay->PlayForward();
        m_pRace->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
      }
      return;
    }
    if (m_pReplay->IsPlaying() && !m_pReplay->HasMoreFrames()) m_bReplayEnded = true;
  }
  if (m_bReplayEnded && m_bPlayingBack) {
    m_fPlaybackTime += RaceBaseStep();
    if (!(m_pSettings->GetWaitAfterReplayEnd() > m_fPlaybackTime)) {
      EndReplay();
      return;
    }
  }
  // A replay's playback and a rewind pose the riders in their steps: the animation waits for them.
  if (m_pReplay->IsPlaying() || m_pRewind->IsRewinding() || m_pRewind->IsPlayingBackward()) {
    CZL_GraphicsManager::AllowAnimationAhead(false);
  }
  const bool done = m_pRace->RunScheduledFrame();
  if (complete != nullptr) *complete = done;
  if (!m_bReplayEnded) m_pReplay->RecordInterpolationFrame();
}

void VCRStepController::Interpolate(float fraction, bool) {
  if (m_pReplay == nullptr || m_pRewind == nullptr) return;
  m_pReplay->Interpolate(fraction);
  if (fraction > 0.0f) m_pRewind->Interpolate(fraction);
}

bool VCRStepController::IsPlayingBack() const {
  if (m_pReplay == nullptr || m_bReplayEnded) return false;
  return m_pReplay->IsPlaying();
}

void VCRStepController::BeginRecording() {
  if (m_pReplay != nullptr) m_pReplay->BeginRecording();
}
void VCRStepController::PlayForward() {
  if (m_pReplay != nullptr) m_pReplay->PlayForward();
}
void VCRStepController::PlayBackward() {
  if (m_pReplay != nullptr) m_pReplay->PlayBackward();
}
void VCRStepController::StopPlayback() {
  if (m_pReplay != nullptr) m_pReplay->StopPlayback();
}
KIV::uint32 VCRStepController::GetLastFrame() const { return m_pReplay != nullptr ? m_pReplay->GetLastFrame() : 0; }
KIV::uint32 VCRStepController::GetCurrentFrame() const {
  return m_pReplay != nullptr ? m_pReplay->GetCurrentFrame() : 0;
}
KIV::uint32 VCRStepController::GetKeyFrameInterval() const {
  return m_pReplay != nullptr ? m_pReplay->GetKeyFrameInterval() : 0;
}
bool VCRStepController::IsPlaying() const { return m_pReplay != nullptr && m_pReplay->IsPlaying(); }
bool VCRStepController::IsRecording() const { return m_pReplay != nullptr && m_pReplay->IsRecording(); }

// ---- choice

RaceStepController* CreateRaceStepController(CAbsRace* race) {
  const CAbsRaceSettings* settings = race != nullptr ? race->GetSettings() : nullptr;
  if (settings == nullptr) return MemNew<FixedStepController>(race);
  if ((settings->RaceType & EOnlineRace) != 0) return MemNew<OnlineStepController>(race);
  return MemNew<VCRStepController>(race);
}
