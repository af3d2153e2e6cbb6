/*
 * Replays a loaded ghost run against the race and tracks how far the ghost still has to go. The
 * constructor loads the file and readies the ghost. From then on the race's life-cycle callbacks
 * drive it: start, step, end and restart move one shared replay, and the ghost's pose, lap
 * tracking, gap and clock all follow from that replay's position. Lap tracking must be initialised
 * at a start or restart before steps update it.
 */
#include "gamelib/race/ChallengePhantomPlayer.h"

#include <cmath>

#include "challenges/ChallengeRaceSide.h"
#include "challenges/PhantomsRegister.h"
#include "physics/splines/SampledSpline.h"

namespace {
constexpr float kGhostGapOffset = 100.0f;
// Strict limit: a change of exactly 4 is rejected.
constexpr float kGhostGapMaxChange = 4.0f;
}  // namespace

ChallengePhantomPlayer::ChallengePhantomPlayer(Publisher<RaceLifeCycleEventsObserver>* publisher,
                                               PhantomsRegister* phantoms, CVehicleCfg* ghostParticipant,
                                               const char* path, void* track, const CZL_SampledSpline* mainSpline)
    : m_Subscription(this), m_pPhantoms(phantoms), m_pMainSpline(mainSpline), m_pTrack(track) {
  ChallengeRaceSide& side = ChallengeRaceSide::Current();
  m_pPhantom = CreatePhantom(ghostParticipant, SinglePlayerGhostStateFactory());
  if (m_pPhantom != nullptr) {
    m_pTrajectoryBuilder = side.CreateTrajectoryBuilder(*m_pPhantom);
    if (m_pPhantoms != nullptr) m_pPhantoms->Add(m_pPhantom);
  }
  m_Replay.SetCapacity(kGhostReplayCapacity);
  m_bLoaded = path != nullptr && path[0] != '\0' && LoadGhostFile(path, m_Replay);
  if (m_pPhantom != nullptr) {
    // The record comes from m_Replay, so this has to follow LoadGhostFile.
    m_pPhantom->SetResults(m_Replay.GetRecord());
    m_pPhantom->IsEnabled = true;
    m_pPhantom->SetClock(this);
    if (m_pTrajectoryBuilder != nullptr) {
      side.BuildTrajectory(m_pTrajectoryBuilder, m_Replay, m_pTrack);
      side.SetTrajectory(*m_pPhantom, m_pTrajectoryBuilder);
    }
  }
  m_Subscription.Subscribe(publisher);
  m_fGap = 0.0f;
}

ChallengePhantomPlayer::~ChallengePhantomPlayer() {
  // The register is asked to remove by the ghost's id, which must be read before the ghost is
  // deleted.
  if (m_pPhantom != nullptr && m_pPhantoms != nullptr) m_pPhantoms->Remove(m_pPhantom->GetParticipantObjId());
  DeletePhantom(m_pPhantom);
  m_pPhantom = nullptr;
  if (m_pTrajectoryBuilder != nullptr) ChallengeRaceSide::Current().DestroyTrajectoryBuilder(m_pTrajectoryBuilder);
  m_pTrajectoryBuilder = nullptr;
  m_Subscription.UnsubscribeAll();
}

void ChallengePhantomPlayer::CopyFrameToGhost() {
  const SinglePlayerGhostState* frame = m_Replay.GetCurrentFrame();
  // With no frame to show, the ghost keeps its last pose.
  if (frame == nullptr || m_pPhantom == nullptr) return;
  m_pPhantom->GetState()->Position = frame->Position;
  m_pPhantom->GetState()->Orientation = frame->Orientation;
}

float ChallengePhantomPlayer::GetPhantomTime() const {
  const KIV::uint32 rate = m_Replay.GetFramesPerSecond();
  // Both sides are cast so the division keeps fractions: position 45 at 30 frames per second gives
  // 1.5.
  return rate != 0 ? static_cast<float>(m_Replay.GetPosition()) / static_cast<float>(rate) : 0.0f;
}

float ChallengePhantomPlayer::ComputeGap() const {
  if (m_pMainSpline == nullptr || m_pPhantom == nullptr) return m_fGap;
  // With a length of 1500 and the ghost at 400, the gap is 1500 - 400 - 100 = 1000.
  return m_pMainSpline->Length - ChallengeRaceSide::Current().GetLapTrackingDistance(*m_pPhantom) - kGhostGapOffset;
}

void ChallengePhantomPlayer::OnRaceStart() {
  m_Replay.StartPlayback(true);
  if (m_pPhantom == nullptr) return;
  m_pPhantom->IsEnabled = true;
  if (m_pMainSpline != nullptr) {
    const SinglePlayerGhostState* frame = m_Replay.GetCurrentFrame();
    ChallengeRaceSide::Current().InitLapTracking(*m_pPhantom, *m_pMainSpline, frame != nullptr ? frame->Position : KIV::GVector3{});
  }
  // Set directly, because the step's change limit would reject a jump from the previous attempt's
  // value.
  m_fGap = ComputeGap();
}

void ChallengePhantomPlayer::OnRaceStep() {
  if (m_pPhantom == nullptr) return;
  if (!m_Replay.IsPlaying()) {
    m_pPhantom->IsEnabled = false;
    return;
  }
  // The pose is copied before the replay steps, so the first frame is shown too, and lap tracking
  // then sees the new pose before the gap is computed.
  CopyFrameToGhost();
  m_Replay.Step();
  if (m_pMainSpline != nullptr) ChallengeRaceSide::Current().UpdateLapTracking(*m_pPhantom);
  const float gap = ComputeGap();
  // From 1000, a computed 998.5 is taken but 1004 is not. The comparison uses the last accepted
  // gap, so after a jump the old value stands until a computed gap comes within 4 of it.
  if (std::fabs(gap - m_fGap) < kGhostGapMaxChange) m_fGap = gap;
}

void ChallengePhantomPlayer::OnRaceEnd() { m_Replay.StopPlayback(); }

void ChallengePhantomPlayer::OnRaceRestart() {
  const bool wasPlaying = m_Replay.IsPlaying();
  // A stopped replay is started just for the rewind and stopped again below, so its playing state
  // ends as it was found. IsEnabled is left alone here; OnRaceStart sets it.
  if (!wasPlaying) m_Replay.StartPlayback(true);
  m_Replay.Seek(0);
  CopyFrameToGhost();
  m_Replay.Step();
  if (m_pMainSpline != nullptr && m_pPhantom != nullptr) {
    ChallengeRaceSide& side = ChallengeRaceSide::Current();
    // Frame 0 is asked for by index because the replay has already been stepped.
    const SinglePlayerGhostState* first = m_Replay.GetFrame(0);
    side.InitLapTracking(*m_pPhantom, *m_pMainSpline, first != nullptr ? first->Position : KIV::GVector3{});
    side.UpdateLapTracking(*m_pPhantom);
  }
  m_fGap = ComputeGap();
  if (!wasPlaying) m_Replay.StopPlayback();
}
