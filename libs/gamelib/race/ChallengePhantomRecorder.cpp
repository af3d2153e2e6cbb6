/*
 * Keeps two replays, the run being recorded and the best one so far, and lets them trade places
 * when a race ends with a faster run. During a race each step advances both: the best run poses
 * the ghost while the current run records the vehicle. The ghost's IsEnabled flag links the
 * callbacks, since OnRaceEnd sets it once a run is kept and OnRaceStart reads it to decide whether
 * to play the best run.
 */
#include "gamelib/race/ChallengePhantomRecorder.h"

#include "challenges/ChallengeRaceSide.h"
#include "challenges/PhantomsRegister.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"

ChallengePhantomRecorder::ChallengePhantomRecorder(CZL_BaseVehicle* vehicle, CVehicleCfg* ghostParticipant, void* track,
                                                   Publisher<RaceLifeCycleEventsObserver>* publisher,
                                                   PhantomsRegister* phantoms)
    : m_Subscription(this), m_pPhantoms(phantoms), m_pTrack(track) {
  m_pPhantom = CreatePhantom(ghostParticipant, SinglePlayerGhostStateFactory());
  if (m_pPhantom != nullptr) {
    m_pTrajectoryBuilder = ChallengeRaceSide::Current().CreateTrajectoryBuilder(*m_pPhantom);
    if (m_pPhantoms != nullptr) m_pPhantoms->Add(m_pPhantom);
  }
  // Both runs get the same capacity because OnRaceEnd swaps them.
  m_CurrentRun.SetCapacity(kGhostReplayCapacity);
  m_BestRun.SetCapacity(kGhostReplayCapacity);
  const CVehicleCfg* config = vehicle != nullptr ? vehicle->GetConfig() : nullptr;
  // A null vehicle or a vehicle without a config binds no results.
  m_CurrentRun.Bind(vehicle, config != nullptr ? &config->Results : nullptr);
  m_Subscription.Subscribe(publisher);
}

ChallengePhantomRecorder::~ChallengePhantomRecorder() {
  // Removal needs the ghost's id, so it comes before the delete.
  if (m_pPhantom != nullptr && m_pPhantoms != nullptr) m_pPhantoms->Remove(m_pPhantom->GetParticipantObjId());
  DeletePhantom(m_pPhantom);
  m_pPhantom = nullptr;
  if (m_pTrajectoryBuilder != nullptr) ChallengeRaceSide::Current().DestroyTrajectoryBuilder(m_pTrajectoryBuilder);
  m_pTrajectoryBuilder = nullptr;
  m_Subscription.UnsubscribeAll();
}

void ChallengePhantomRecorder::OnRaceStart() {
  m_CurrentRun.StartRecording(kGhostFramesPerSecond, true);
  if (m_pPhantom != nullptr && m_pPhantom->IsEnabled) m_BestRun.StartPlayback(true);
}

void ChallengePhantomRecorder::OnRaceStep() {
  if (m_BestRun.IsPlaying()) {
    const SinglePlayerGhostState* frame = m_BestRun.GetCurrentFrame();
    if (frame != nullptr && m_pPhantom != nullptr) {
      m_pPhantom->GetState()->Position = frame->Position;
      m_pPhantom->GetState()->Orientation = frame->Orientation;
    }
    m_BestRun.Step();
  }
  // Recording does not depend on the best run: it goes on after a shorter best run has played out.
  if (m_CurrentRun.IsRecording()) m_CurrentRun.Step();
}

void ChallengePhantomRecorder::OnRaceEnd() {
  // Both runs are halted before they are compared and swapped.
  m_CurrentRun.StopRecording();
  m_BestRun.StopPlayback();
  // A run without frames (a race that ended before it started) would stand as a best run of
  // duration 0 that no later run could beat: it is not kept.
  if (m_CurrentRun.GetFrameCount() == 0) return;
  const bool haveBest = m_pPhantom != nullptr && m_pPhantom->IsEnabled;
  // A tie keeps the older run: with a best of 62.0, another 62.0 returns here and 61.5 goes on to
  // be saved.
  if (haveBest && !(m_BestRun.GetDuration() > m_CurrentRun.GetDuration())) return;
  // A file that cannot be written loses only the file: the run is still kept.
  SaveGhostFile(kBestGhostFileName, m_CurrentRun);
  // Saving comes before the swap, as afterwards m_CurrentRun holds the previous best. The record
  // and trajectory below are taken from m_BestRun and so need the swap done first.
  m_BestRun.Swap(m_CurrentRun);
  if (m_pPhantom == nullptr) return;
  m_pPhantom->SetResults(m_BestRun.GetRecord());
  m_pPhantom->IsEnabled = true;
  if (m_pTrajectoryBuilder != nullptr) {
    ChallengeRaceSide& side = ChallengeRaceSide::Current();
    side.BuildTrajectory(m_pTrajectoryBuilder, m_BestRun, m_pTrack);
    side.SetTrajectory(*m_pPhantom, m_pTrajectoryBuilder);
  }
}
