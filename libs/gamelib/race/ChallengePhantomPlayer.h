#pragma once
// ChallengePhantomPlayer: loads the ghost file the challenge names and plays it back once per
// running logic step, the ghost active until its frames run out. It follows the ghost's laps on the
// main track spline and keeps the gap: the spline's length minus the ghost's distance along it
// minus 100, taken only when it moves by less than 4 in one step. It is the ghost's clock: the time
// of the frame it plays.
#include "challenges/Phantom.h"
#include "gamelib/AbsRace/RaceLifeCycleEventsObserver.h"
#include "gamelib/replay/GhostReplay.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"

class CZL_SampledSpline;
class PhantomsRegister;

class ChallengePhantomPlayer : public RaceLifeCycleEventsObserver, public PhantomClock {
 public:
  // Makes and registers the ghost, loads the file (a file that is missing or refused leaves the
  // replay empty), gives the ghost the run's race record, enables it, builds its trajectory and
  // subscribes to the race's life-cycle publisher.
  ChallengePhantomPlayer(Publisher<RaceLifeCycleEventsObserver>* publisher, PhantomsRegister* phantoms,
                         CVehicleCfg* ghostParticipant, const char* path, void* track,
                         const CZL_SampledSpline* mainSpline);
  ~ChallengePhantomPlayer() override;
  ChallengePhantomPlayer(const ChallengePhantomPlayer&) = delete;
  ChallengePhantomPlayer& operator=(const ChallengePhantomPlayer&) = delete;

  void OnSemaphoreStart() override {}
  void OnRaceStart() override;
  void OnRaceStep() override;
  void OnRaceFrame() override {}
  void OnRaceEnd() override;
  void OnRaceRestart() override;

  const GhostReplay& GetReplay() const { return m_Replay; }
  Phantom* GetPhantom() const { return m_pPhantom; }
  float GetGap() const { return m_fGap; }
  // Seconds into the ghost's run: the played frame over the recording's rate (0 at a rate of 0).
  float GetPhantomTime() const override;
  bool IsLoaded() const { return m_bLoaded; }

 private:
  void CopyFrameToGhost();
  // The gap now, or the current one when it cannot be computed.
  float ComputeGap() const;

  GhostReplay m_Replay;
  SubscriberHelper<RaceLifeCycleEventsObserver> m_Subscription;
  PhantomsRegister* m_pPhantoms = nullptr;
  Phantom* m_pPhantom = nullptr;
  void* m_pTrajectoryBuilder = nullptr;
  const CZL_SampledSpline* m_pMainSpline = nullptr;
  void* m_pTrack = nullptr;
  float m_fGap = 0.0f;
  bool m_bLoaded = false;
};
