/*
 * Drives replay playback, highlight playback and the in-race rewind through the step controller
 * each module is given. The ReplayPlayback helpers hold what they share: speed and frame
 * arithmetic, camera lookup, action lists and the sound switch. ReplayModule and HighlightsModule
 * act at once on a call, setting sound, direction, time scale and race pause together.
 * RewindModule works in two stages: SetRewindActive and SetRewindSpeed set the mode and the wanted
 * speed, and Update, called repeatedly, eases towards that speed and applies it.
 */
#include "modules/replay/ReplayModules.h"

#include <algorithm>
#include <cmath>

#include "cameralib/CameraMng.h"
#include "challenges/PhysicsSimulation.h"
#include "cameralib/race/RaceViewManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/RaceStepController.h"
#include "gamelib/play/HighlightsManager.h"
#include "gamelibs/input/InputItem.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "modules/replay/ZazirSfxHelper.h"
#include "replay/ReplayController.h"
#include "replay/ReplayModeLogic.h"
#include "replay/RewindModeLogic.h"
#include "sound/game/ZL_SoundManager.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

const ClassID ReplayModule::s_ClassID("ReplayModule", &IReplayModule::s_ClassID);
const ClassID HighlightsModule::s_ClassID("HighlightsModule", &IHighlightsModule::s_ClassID);
const ClassID RewindModule::s_ClassID("RewindModule", &IRewindModule::s_ClassID);

namespace {

const KIV::LogContext& ReplayModulesLog() {
  static const KIV::LogContext log("/GAME/MODULES/REPLAY");
  return log;
}

}  // namespace

// ---- playback arithmetic --------------------------------------------------------------------------

namespace ReplayPlayback {

namespace {
// A null parent gives null, so lookups can be nested without checks in between. IsSet guards the
// static_cast, since a camera found by name need not be a set.
cameralib::CZL_CameraSet* ChildSet(cameralib::CZL_CameraSet* parent, const CObjectId& name) {
  cameralib::CZL_Camera* child = parent != nullptr ? parent->FindChildById(name) : nullptr;
  return child != nullptr && child->IsSet() ? static_cast<cameralib::CZL_CameraSet*>(child) : nullptr;
}
const CObjectId kRaceCameraSetId("Cameras");
const CObjectId kReplayCameraSetId("Replay");
}  // namespace

cameralib::CZL_CameraSet* FindReplayCameraSet(CAbsRace* race) {
  cameralib::CZL_CameraMng* manager = race != nullptr ? race->GetRaceCameraManager() : nullptr;
  return ChildSet(ChildSet(manager, kRaceCameraSetId), kReplayCameraSetId);
}

cameralib::CZL_Camera* GetCurrentReplayCamera(CAbsRace* race) {
  cameralib::CZL_CameraSet* replay = FindReplayCameraSet(race);
  return replay != nullptr ? replay->GetCurrentChild() : nullptr;
}

void SelectNextReplayCamera(CAbsRace* race) {
  // The replay set can only be found through the manager and the race set, so the one null test on
  // it below covers all three pointers.
  cameralib::CZL_CameraMng* manager = race != nullptr ? race->GetRaceCameraManager() : nullptr;
  cameralib::CZL_CameraSet* cameras = ChildSet(manager, kRaceCameraSetId);
  cameralib::CZL_CameraSet* replay = ChildSet(cameras, kReplayCameraSetId);
  // Only while the page shows the replay cameras.
  if (replay == nullptr || cameras->GetCurrentChild() != replay) return;
  // A camera an event pushed over them (the crash camera) ends with the player's choice: otherwise
  // the press would change nothing he sees for as long as the event camera stays.
  cameralib::CZL_Camera* shown = manager->GetCurrentChild();
  if (shown != cameras) {
    // When the pop is refused, the race set is named as the next camera instead.
    if (!manager->PopCamera(shown)) manager->SetNextCamera(cameras);
    ReplayModulesLog().Info("replay cameras: the next camera ends the event camera pushed over them");
  }
  replay->SelectNextChild();
}

// A quadratic through three points: 0 gives 0, 0.5 gives 1 and 1 gives kMaxSpeed. At 0.5 the two
// terms are 2 - kMaxSpeed / 2 and kMaxSpeed / 2 - 1, which add up to 1 whatever kMaxSpeed is. The
// result has no direction: callers with a signed speed pass its size and choose forward or
// backward themselves.
float SpeedOfSetting(float setting) {
  // NaN and infinity are replaced before the clamp, because a NaN would pass through it.
  const float d = std::clamp(std::isfinite(setting) ? setting : 0.0f, 0.0f, 1.0f);
  return (4.0f - kMaxSpeed) * d + (2.0f * kMaxSpeed - 4.0f) * d * d;
}

KIV::uint32 FramesOfSeconds(float seconds, float stepTime) {
  // The comparisons are negated so that a NaN fails them too and gives 0 frames.
  if (!(stepTime > 0.0f) || !(seconds > 0.0f) || !std::isfinite(seconds)) return 0;
  // A float step of 1/60 s gives 59.99999 steps a second: a second is still 60 of them.
  const double perSecond = std::floor(1.0 / static_cast<double>(stepTime) + 1e-4);
  // At 60 steps a second, 2.5 seconds are 150 frames; a part of a frame is cut off.
  const double frames = static_cast<double>(seconds) * perSecond;
  // The cap keeps the value within 32 bits, as converting a larger double would be undefined.
  return frames >= 4.0e9 ? 4000000000u : static_cast<KIV::uint32>(frames);
}

// Targets lie one past a key frame: 1, 61, 121 for an interval of 60. From frame 200, 60 frames
// back, c is 140, e is 120 and the target is 121. With current at 0 it returns false and leaves
// target untouched.
bool StepBackTarget(KIV::uint32 current, KIV::uint32 frames, KIV::uint32 keyInterval, KIV::uint32& target) {
  if (current == 0) return false;
  // Compared before subtracting, because the unsigned difference would wrap when the step reaches
  // past the start.
  const KIV::uint32 c = frames >= current ? 0 : current - frames;
  if (c < 2 || keyInterval == 0) {
    target = 1;
    return true;
  }
  const KIV::uint32 e = keyInterval * (c / keyInterval);
  // From frame 190, 60 frames back, c is 130: only 9 past 121, less than a quarter interval (15),
  // so the target drops to 61. When c is itself a key frame, target is c + 1, and the c >= target
  // test keeps the unsigned difference from wrapping. The e > 0 test keeps target from going below
  // frame 1.
  target = e + 1;
  // Just past a key frame: one more interval back, so that repeated steps keep going back.
  if (e > 0 && c >= target && c - target < keyInterval / 4) target -= keyInterval;
  return true;
}

// Aims one past the next key frame after the wanted position: from frame 100, 60 frames on, with
// an interval of 60 and 600 frames, c is 160 and the target is 181. Without a key interval the
// position stays as it is.
KIV::uint32 StepForwardTarget(KIV::uint32 current, KIV::uint32 frames, KIV::uint32 frameCount, KIV::uint32 keyInterval) {
  if (keyInterval == 0) return current;
  // Summed in 64 bits, since FramesOfSeconds can return 4000000000 and the sum could wrap in 32.
  KIV::uint64 c = static_cast<KIV::uint64>(current) + frames;
  // Holds c one interval before the end. With 600 frames and an interval of 60 the limit is 540,
  // which leads to 601, and the return cuts that to 600. A recording no longer than one interval
  // gets a limit of 0.
  const KIV::uint64 limit = frameCount > keyInterval ? frameCount - keyInterval : 0;
  if (c > limit) c = limit;
  // A recording that ends on a key frame would put the frame after it past the end.
  const KIV::uint64 target = (c / keyInterval + 1) * keyInterval + 1;
  return static_cast<KIV::uint32>(target > frameCount ? frameCount : target);
}

// The caller owns the result and gives it back through FreeActions. Null after a failed read is a
// normal state that the modules simply store.
Input::InputItemContainer* ReadActions(const char* path) {
  XmlMetadataReader reader;
  auto* actions =
      static_cast<Input::InputItemContainer*>(reader.ReadFile(path, nullptr, Input::InputItemContainer::GetMetadata()));
  if (actions == nullptr) ReplayModulesLog().Warning("\"%s\" could not be read: the page has no actions", path);
  return actions;
}

// Destroys through the instancer of the metadata the list was read with, and clears the caller's
// pointer so that a second call does nothing.
void FreeActions(Input::InputItemContainer*& actions) {
  if (actions != nullptr) Input::InputItemContainer::GetMetadata()->GetInstancer()->Destroy(actions);
  actions = nullptr;
}

// Sound and rumble change together. Switching off raises the race's flag and also ends rumble
// already running; without a race the game sounds are still switched.
void SetPlaybackSound(CAbsRace* race, bool on) {
  if (CZL_SoundManager* sounds = CZL_SoundManager::FindInstance()) sounds->EnableGameSounds(on);
  if (race != nullptr) {
    race->StopRumble = !on;
    if (!on) race->StopAllRumble();
  }
}

}  // namespace ReplayPlayback

// ---- ReplayModule ------------------------------------------------------------------------------------

ReplayModule::ReplayModule(VCRStepController* controller) : m_pController(controller) {
  m_pActions = ReplayPlayback::ReadActions(kActionsFile);
}

ReplayModule::~ReplayModule() { ReplayPlayback::FreeActions(m_pActions); }

CAbsRace* ReplayModule::Race() const { return m_pController != nullptr ? m_pController->GetRace() : nullptr; }

// Unlike PlayForward, this turns the sound on, resets the time scale and sets m_bPlaying, which
// Pause leaves set.
void ReplayModule::Play() {
  if (m_pController == nullptr) return;
  m_bPlaying = true;
  ReplayPlayback::SetPlaybackSound(Race(), true);
  m_pController->ResetTimeScale();
  m_pController->PlayForward();
  if (CAbsRace* race = Race()) race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
}

void ReplayModule::Restart() {
  if (m_pController == nullptr) return;
  if (!m_pController->IsPlayingBackFlag() && !m_pController->HasReplayEnded()) {
    // Straight from the race (no "Rec" before): the step controller enters its replay, which
    // starts at the recording's first frame. A seek alone would leave the race recording on.
    m_pController->StartReplay(0, false);
  } else if (ReplayModeLogic* replay = m_pController->GetReplayMode()) {
    // Frame 1 is the start of the recording here, as in StepBackTarget.
    replay->Seek(1);
  }
  // Needed on both paths: it releases a pause and resets a time scale left by earlier winding.
  Play();
}

// Holds playback through the race's pause; direction and time scale stay as they were.
void ReplayModule::Pause() {
  CAbsRace* race = Race();
  if (m_pController == nullptr || race == nullptr) return;
  ReplayPlayback::SetPlaybackSound(race, false);
  race->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
}

void ReplayModule::Stop() {
  if (m_pController == nullptr) return;
  m_bPlaying = false;
  ReplayPlayback::SetPlaybackSound(Race(), false);
  m_pController->StopPlayback();
}

// Winds back without sound; a setting of 0.5 gives a time scale of 1. The race's pause is released
// as well, since a step or Pause may have left it held.
void ReplayModule::PlayBackward(float setting) {
  if (m_pController == nullptr) return;
  ReplayPlayback::SetPlaybackSound(Race(), false);
  m_pController->PlayBackward();
  m_pController->SetTimeScale(ReplayPlayback::SpeedOfSetting(setting));
  if (CAbsRace* race = Race()) race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
}

void ReplayModule::PlayForward(float setting) {
  if (m_pController == nullptr) return;
  ReplayPlayback::SetPlaybackSound(Race(), false);
  m_pController->PlayForward();
  m_pController->SetTimeScale(ReplayPlayback::SpeedOfSetting(setting));
  if (CAbsRace* race = Race()) race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
}

void ReplayModule::Seek(KIV::uint32 frame) {
  ReplayModeLogic* replay = m_pController != nullptr ? m_pController->GetReplayMode() : nullptr;
  if (replay != nullptr) replay->Seek(frame);
}

void ReplayModule::StepBack(float seconds) {
  if (m_pController == nullptr) return;
  const KIV::uint32 frames = ReplayPlayback::FramesOfSeconds(seconds, GetSchedulerTimes().timeStep);
  KIV::uint32 target = 0;
  if (!ReplayPlayback::StepBackTarget(m_pController->GetCurrentFrame(), frames, m_pController->GetKeyFrameInterval(),
                                      target)) {
    return;
  }
  // Pausing keeps playback from running on from the frame sought; it stays held until one of the
  // play calls releases the race.
  Pause();
  Seek(target);
}

void ReplayModule::StepForward(float seconds) {
  if (m_pController == nullptr) return;
  const KIV::uint32 frames = ReplayPlayback::FramesOfSeconds(seconds, GetSchedulerTimes().timeStep);
  const KIV::uint32 target = ReplayPlayback::StepForwardTarget(m_pController->GetCurrentFrame(), frames,
                                                               m_pController->GetLastFrame(),
                                                               m_pController->GetKeyFrameInterval());
  // Without a key interval the target is the current frame, so the step only pauses there.
  Pause();
  Seek(target);
}

void ReplayModule::EnterReplay() {
  // Cleared even when the checks below stop the replay from starting.
  m_bPlaying = false;
  // A recording that was not kept (its stream file refused) has nothing to play back.
  if (m_pController == nullptr || m_pController->IsPlayingBack() || !IsReady()) return;
  // The race's own recording, from its start, without looping.
  m_pController->StartReplay(0, false);
}

// Either sign is enough: the controller reports the end, or the replay mode has no more frames.
bool ReplayModule::IsAtEnd() const {
  if (m_pController == nullptr) return false;
  ReplayModeLogic* replay = m_pController->GetReplayMode();
  return m_pController->HasReplayEnded() || (replay != nullptr && !replay->HasMoreFrames());
}

bool ReplayModule::IsPaused() const {
  CAbsRace* race = Race();
  return race != nullptr && race->IsPaused();
}

// The frames counted while recording are a replay only when its controller holds them.
KIV::uint32 ReplayModule::GetFrameCount() const { return IsReady() ? m_pController->GetLastFrame() : 0; }
KIV::uint32 ReplayModule::GetCurrentFrame() const {
  return m_pController != nullptr ? m_pController->GetCurrentFrame() : 0;
}

bool ReplayModule::IsInReplay() const { return m_pController != nullptr && m_pController->IsPlayingBack(); }

// True implies a controller, which is why GetFrameCount can use the pointer without a check of its
// own.
bool ReplayModule::IsReady() const {
  ReplayModeLogic* replay = m_pController != nullptr ? m_pController->GetReplayMode() : nullptr;
  Replay::ReplayController* main = replay != nullptr ? replay->GetMainController() : nullptr;
  return main != nullptr && main->IsReady();
}

// ---- HighlightsModule --------------------------------------------------------------------------------

HighlightsModule::HighlightsModule(VCRStepController* controller, HighlightsManager* highlights)
    : m_pController(controller), m_pHighlights(highlights) {}

// The speed goes to the controller as a plain time scale, not through SpeedOfSetting: 0.5 is half
// speed here, while ReplayModule::PlayForward turns 0.5 into 1.
bool HighlightsModule::PlayHighlights(float speed) {
  if (m_pController == nullptr) return false;
  ReplayPlayback::SetPlaybackSound(m_pController->GetRace(), true);
  m_pController->SetTimeScale(speed);
  m_pController->PlayForward();
  if (CAbsRace* race = m_pController->GetRace()) race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
  return true;
}

bool HighlightsModule::PauseHighlights() {
  CAbsRace* race = m_pController != nullptr ? m_pController->GetRace() : nullptr;
  if (race == nullptr) return false;
  ReplayPlayback::SetPlaybackSound(race, false);
  race->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  return true;
}

int HighlightsModule::CurrentIndex() const {
  // The race's newest detected highlight; none without the race's list.
  return m_pHighlights != nullptr ? m_pHighlights->GetEventCount() - 1 : -1;
}

// With three events the index is 2; once that is taken, this answers false until a fourth arrives.
bool HighlightsModule::HasNewHighlight() const {
  const int current = CurrentIndex();
  return current >= 0 && current != m_iLastTaken;
}

// Hands out the newest event only: if two arrive between calls, the older one is passed over.
// Calling again with no new event returns the same index's event.
const HighlightEvent* HighlightsModule::TakeCurrentHighlight() {
  const int current = CurrentIndex();
  if (current < 0) return nullptr;
  m_iLastTaken = current;
  return m_pHighlights->GetEvent(static_cast<unsigned>(current));
}

bool HighlightsModule::IsReady() const {
  ReplayModeLogic* replay = m_pController != nullptr ? m_pController->GetReplayMode() : nullptr;
  Replay::ReplayController* main = replay != nullptr ? replay->GetMainController() : nullptr;
  return main != nullptr && main->IsReady();
}

// ---- RewindModule ------------------------------------------------------------------------------------

RewindModule::RewindModule(VCRStepController* controller)
    : m_pController(controller), m_pLogic(controller != nullptr ? controller->GetRewindMode() : nullptr) {
  m_pActions = ReplayPlayback::ReadActions(kActionsFile);
  m_pSfx = ZazirSfxHelper::Create(VCRStepController::kMinTimeScale, 1.0f, VCRStepController::kMaxTimeScale);
}

RewindModule::~RewindModule() {
  MemDelete(m_pSfx);
  m_pSfx = nullptr;
  ReplayPlayback::FreeActions(m_pActions);
}

CAbsRace* RewindModule::Race() const { return m_pController != nullptr ? m_pController->GetRace() : nullptr; }

PhysicsSimulation* RewindModule::RacePhysics() const {
  CAbsRace* race = Race();
  CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
  return vehicles != nullptr ? vehicles->GetPhysicsSimulation() : nullptr;
}

void RewindModule::SetRewindActive(bool on) {
  CAbsRace* race = Race();
  if (m_pLogic == nullptr || race == nullptr) return;
  if (on) {
    // Notes that the stability flag must be taken back later. Update does that, not the else
    // branch below, because the speed may still be easing after the rewind is switched off.
    m_bRewindNotEnded = true;
    m_pLogic->RequestRewind();
    if (PhysicsSimulation* physics = RacePhysics()) physics->SetStabilityFlag(true);
    if (m_pSfx != nullptr) m_pSfx->Subscribe();
  } else {
    m_pLogic->RequestResume();
    if (m_pSfx != nullptr) m_pSfx->Unsubscribe();
  }
  race->SetRewinding(on);
  // The race cameras follow the rewind; the rider has no control while it lasts.
  if (CZL_RaceViewManger* views = race->GetRaceViews()) views->SetRewinding(on);
  m_bActive = on;
  // Easing starts from standstill on every switch. The target is kept, so after a rewind Update
  // raises the time scale from 0 towards the speed last asked for.
  m_fCurrentSpeed = 0.0f;
  CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
  if (CZL_BaseVehicle* first = vehicles != nullptr ? vehicles->FindFirstLocalVehicle() : nullptr) first->SetInputEnabled(!on);
}

bool RewindModule::CanRewind() const {
  Replay::ReplayController* controller = m_pLogic != nullptr ? m_pLogic->GetController() : nullptr;
  // A rewind taken up at the start of its span leaves no frame before the race's: nothing to wind
  // back until the race has recorded again.
  return controller != nullptr && controller->IsReady() && controller->GetLastFrame() > controller->GetFirstFrame();
}

int RewindModule::GetRewindsUsed() const {
  return m_pLogic != nullptr ? static_cast<int>(m_pLogic->GetRewindCount()) : 0;
}

void RewindModule::CountRewind() {
  if (m_pLogic != nullptr) m_pLogic->CountRewind();
}

void RewindModule::RestartRecording() {
  if (m_pLogic != nullptr) m_pLogic->Restart();
}

// The sign of target is the direction and its size a setting for SpeedOfSetting. Smoothing is the
// share of the remaining gap closed by each Update: with target -1 and smoothing 0.25, the speed
// goes from 0 to -0.25 and then -0.4375. At 1 it jumps straight there and at 0 it stays put. A
// target that is not finite becomes 0, while such a smoothing keeps the previous value.
void RewindModule::SetRewindSpeed(float target, float smoothing) {
  m_fTargetSpeed = std::isfinite(target) ? target : 0.0f;
  m_fSmoothing = std::isfinite(smoothing) ? std::clamp(smoothing, 0.0f, 1.0f) : m_fSmoothing;
}

// Only sets the goal; Update pauses the race once an active rewind has slowed down. From speed 1
// with smoothing 0.5, that takes seven updates (1/128 is below 0.01).
void RewindModule::StopRewind(float smoothing) { SetRewindSpeed(0.0f, smoothing); }

// Easing by shares may never meet the target exactly, so a gap of up to 0.01 counts as arrived.
bool RewindModule::IsSpeedChanging() const { return std::fabs(m_fTargetSpeed - m_fCurrentSpeed) > 0.01f; }

KIV::uint32 RewindModule::GetRecordedFrames() const {
  const KIV::uint32 frames = m_pLogic != nullptr ? m_pLogic->GetBufferedFrames() : 0;
  // Never 0, so a position can be divided by it even with nothing recorded.
  return frames == 0 ? 1 : frames;
}

KIV::uint32 RewindModule::GetRewindableFrames() const {
  // Where the rewind stands, not the span: the rewind page's cursor follows it back and forth.
  return m_pLogic != nullptr ? m_pLogic->GetRewindPosition() : 0;
}

// Call once per step: the easing advances by call, and frameTime only goes to the sound helper.
void RewindModule::Update(float /*time*/, float frameTime) {
  CAbsRace* race = Race();
  if (m_pController == nullptr || race == nullptr) return;
  // SetRewindActive sets m_bActive only after checking m_pLogic, so this branch uses the logic
  // without a test.
  if (m_bActive) {
    m_fCurrentSpeed += (m_fTargetSpeed - m_fCurrentSpeed) * m_fSmoothing;
    // The target must be 0 too: a speed crossing zero on its way from backward to forward must not
    // pause the race.
    if (m_fTargetSpeed == 0.0f && std::fabs(m_fCurrentSpeed) < 0.01f) {
      m_fCurrentSpeed = m_fTargetSpeed = 0.0f;
      m_pController->SetTimeScale(0.0f);
      race->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
      if (m_pSfx != nullptr) {
        m_pSfx->StopMoves();
        m_pSfx->Update(VCRStepController::kMinTimeScale, frameTime);
      }
    } else {
      // The size sets the pace and the sign, below, the direction: -0.5 plays backward at a time
      // scale of 1.
      const float speed = ReplayPlayback::SpeedOfSetting(std::fabs(m_fCurrentSpeed));
      m_pController->SetTimeScale(speed);
      // The helper gets the scale as the controller reports it after the change.
      if (m_pSfx != nullptr) m_pSfx->Update(m_pController->GetTimeScale(), frameTime);
      if (m_fCurrentSpeed < 0.0f) {
        m_pLogic->PlayBackward();
      } else {
        m_pLogic->PlayForward();
      }
      race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
      if (m_pSfx != nullptr) m_pSfx->PlayMove(m_fCurrentSpeed > 0.0f);
    }
  } else if (IsSpeedChanging()) {
    // After the rewind the race runs again while its time scale is still easing towards the
    // target.
    race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
    m_fCurrentSpeed += (m_fTargetSpeed - m_fCurrentSpeed) * m_fSmoothing;
    // Snapped before the scale is set, so the last scale applied is exactly the target's and this
    // branch then stops running.
    if (std::fabs(m_fTargetSpeed - m_fCurrentSpeed) < 0.01f) m_fCurrentSpeed = m_fTargetSpeed;
    m_pController->SetTimeScale(ReplayPlayback::SpeedOfSetting(std::fabs(m_fCurrentSpeed)));
  }
  // m_bRewindNotEnded makes this run once per rewind. If a new rewind starts while the speed is
  // still easing, m_bActive holds it back and the stability flag stays on.
  if (!m_bActive && !IsSpeedChanging() && m_bRewindNotEnded) {
    // The rewind is over (once it has slowed down to its target).
    if (PhysicsSimulation* physics = RacePhysics()) physics->SetStabilityFlag(false);
    m_bRewindNotEnded = false;
  }
}
