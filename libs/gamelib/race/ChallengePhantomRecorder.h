#pragma once
// ChallengePhantomRecorder: records the player's run of a challenge once per running logic step and,
// when the race ends, keeps it as the best run when it is faster than the best one kept until then
// (the first finished run always), writes it to "BestGhost.bin" and shows it as the ghost of the
// next attempt. The best run starts empty for each recorder; an existing file is never read.
#include "gamelib/AbsRace/RaceLifeCycleEventsObserver.h"
#include "gamelib/replay/GhostReplay.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"

class PhantomsRegister;

class ChallengePhantomRecorder : public RaceLifeCycleEventsObserver {
 public:
  // Makes and registers the ghost for its participant entry, sizes both runs, binds the current run
  // to the vehicle and subscribes to the race's life-cycle publisher.
  ChallengePhantomRecorder(CZL_BaseVehicle* vehicle, CVehicleCfg* ghostParticipant, void* track,
                           Publisher<RaceLifeCycleEventsObserver>* publisher, PhantomsRegister* phantoms);
  // Unregisters and deletes the ghost and its trajectory builder, then leaves the publisher.
  ~ChallengePhantomRecorder() override;
  ChallengePhantomRecorder(const ChallengePhantomRecorder&) = delete;
  ChallengePhantomRecorder& operator=(const ChallengePhantomRecorder&) = delete;

  void OnSemaphoreStart() override {}
  void OnRaceStart() override;
  void OnRaceStep() override;
  void OnRaceFrame() override {}
  void OnRaceEnd() override;
  void OnRaceRestart() override {}

  const GhostReplay& GetCurrentRun() const { return m_CurrentRun; }
  const GhostReplay& GetBestRun() const { return m_BestRun; }
  Phantom* GetPhantom() const { return m_pPhantom; }

 private:
  GhostReplay m_CurrentRun;
  GhostReplay m_BestRun;
  SubscriberHelper<RaceLifeCycleEventsObserver> m_Subscription;
  PhantomsRegister* m_pPhantoms = nullptr;
  Phantom* m_pPhantom = nullptr;
  void* m_pTrajectoryBuilder = nullptr;
  void* m_pTrack = nullptr;
};
