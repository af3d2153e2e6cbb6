#pragma once
// The race step controllers: a race simulates in fixed steps but is driven by frames of any length.
// A controller turns the frame time into whole base steps, runs them through the race's update
// scheduler, then lets the race present the frame with the simulated time reached. The fixed
// controller serves races without settings, the online one online races (no time scale; the online
// race takes the frame time from the session clock and sends its states after the steps), the VCR one
// offline races (slow motion).
#include <vector>

#include "gamelib/AbsRace/RaceLifeCycleEventsObserver.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Types.h"

class CAbsRace;
class ReplayModeLogic;
class RewindModeLogic;
namespace Replay {
class ReplaySettings;
}

class RaceStepController {
 public:
  explicit RaceStepController(CAbsRace* race) : m_pRace(race) {}
  RaceStepController(const RaceStepController&) = delete;
  RaceStepController& operator=(const RaceStepController&) = delete;
  virtual ~RaceStepController() = default;

  // Accumulates the frame time and runs the steps it holds.
  virtual void Advance(float time, float frameTime) = 0;
  // The race's frame update, then the after-present hook.
  virtual void Present(float time, float frameTime) = 0;

  CAbsRace* GetRace() const { return m_pRace; }
  float GetTimeScale() const { return m_fTimeScale; }

 protected:
  CAbsRace* m_pRace;
  float m_fTimeScale = 1.0f;
};

class FixedStepController : public RaceStepController {
 public:
  explicit FixedStepController(CAbsRace* race) : RaceStepController(race) {}

  void Advance(float time, float frameTime) override;
  void Present(float time, float frameTime) override;
  // Runs whole base steps while the accumulator holds at least 95 % of one (nothing while paused);
  // a remainder below 0.00001 s is dropped; below a time scale of 1 the steps are interpolated.
  virtual void Step(float time, float frameTime);
  virtual void FrameUpdate(float time, float frameTime);
  // One base step: at the first step of a scheduler cycle the players' input and a pending restart,
  // then one scheduler step; complete is the step's result.
  virtual void DoStep(bool* complete);
  virtual void AfterPresent() {}
  virtual void Interpolate(float fraction, bool stepped) {
    (void)fraction;
    (void)stepped;
  }
  virtual bool IsPlayingBack() const { return false; }

  float GetAccumulator() const { return m_fAccumulator; }
  float GetStepped() const { return m_fStepped; }

 protected:
  // The race's frame-time adjustment, scaled unless paused, added to the accumulator; a replay
  // holding half a second or more keeps two base steps. A frame time that is negative or not finite
  // adds nothing.
  void AccumulateTime(float frameTime);

  float m_fAccumulator = 0.0f;
  float m_fStepped = 0.0f;
  bool m_bKeepFastTime = false;
};

class OnlineStepController : public RaceStepController {
 public:
  explicit OnlineStepController(CAbsRace* race) : RaceStepController(race) {}

  void Advance(float time, float frameTime) override;
  void Present(float time, float frameTime) override;
  // The fixed loop without the pause test and the interpolation.
  virtual void Step(float time, float frameTime);
  virtual void FrameUpdate(float time, float frameTime);
  virtual void DoStep(bool* complete);
  virtual void AfterPresent() {}

  float GetAccumulator() const { return m_fAccumulator; }
  float GetStepped() const { return m_fStepped; }

 private:
  float m_fAccumulator = 0.0f;
  float m_fStepped = 0.0f;
};

// The offline races' controller: the fixed one with the slow-motion time scale, and the race's
// replay: it reads the replay settings ("data\\ReplaySettings.xml"), owns the replay mode and the
// rewind mode with the replay state word they share, records the race from its start until the
// settings' stop condition, and plays the recording back after the race.
class VCRStepController : public FixedStepController {
 public:
  static constexpr float kMaxTimeScale = 1.5f;
  static constexpr float kMinTimeScale = 0.02f;
  static constexpr const char* kReplaySettingsFile = "data\\ReplaySettings.xml";

  // Without settings (the file cannot be read) the race runs without replay.
  explicit VCRStepController(CAbsRace* race);
  ~VCRStepController() override;

  void ResetTimeScale() { m_fTimeScale = 1.0f; }
  // Clamped to [MinTimeScale, MaxTimeScale].
  void SetTimeScale(float scale);
  static float MaxTimeScale() { return kMaxTimeScale; }
  static float MinTimeScale() { return kMinTimeScale; }

  // One frame: the rewind mode first (while it rewinds the race only shows the frame), then the
  // replay mode (recording, or playing back one recorded frame), then the race's own frame.
  void DoStep(bool* complete) override;
  // The display blend of the frame in progress.
  void Interpolate(float fraction, bool stepped) override;
  // False once the replay has ended; else whether the replay mode plays.
  bool IsPlayingBack() const override;

  // The stop condition's handler: while recording, the stream is finished (streamed replays) and
  // recording stops.
  void OnStopRecordingCondition();
  // The race's start (and restart): the rewind mode takes its buffers back, both modes start over and
  // the replay records.
  void StartRecording();
  // Plays the race's recording from frame 1; loop: start again once it has ended. The bikes, placed
  // by their records, meet no other bike until the replay is left or the race starts over.
  void StartReplay(int kind, bool loop);
  // The replay ended: again when looping, else the race leaves the replay and pauses.
  void EndReplay();
  // Back from the replay to the race as it was: playback stops, the race pauses, every bike takes
  // back the damage it had before the replay and the race its clock, state and riders' laps, times
  // and finishes (the full samples carry both, so a replay that stops early would leave them as they
  // were then); the bikes meet each other again as the race's own switches say. Nothing happens
  // outside a replay.
  void LeaveReplay();
  // Whether the bikes' live damage is kept aside while a replay shows the recorded one.
  bool HoldsLiveDamage() const { return m_bLiveDamageKept; }
  // False once the replay has ended; otherwise the replay seeks to the frame.
  bool CanSeek(KIV::uint32 frame);
  void StopStepping();
  void ResetStepping();

  // The replay mode's operations, forwarded.
  void BeginRecording();
  void PlayForward();
  void PlayBackward();
  void StopPlayback();
  KIV::uint32 GetLastFrame() const;
  KIV::uint32 GetCurrentFrame() const;
  KIV::uint32 GetKeyFrameInterval() const;
  bool IsPlaying() const;
  bool IsRecording() const;

  KIV::uint32 GetModeWord() const { return m_uModeWord; }
  bool IsPlayingBackFlag() const { return m_bPlayingBack; }
  bool HasReplayEnded() const { return m_bReplayEnded; }
  ReplayModeLogic* GetReplayMode() const { return m_pReplay; }
  RewindModeLogic* GetRewindMode() const { return m_pRewind; }
  const Replay::ReplaySettings* GetReplaySettings() const { return m_pSettings; }

 protected:
  class ObserverDelegate : public RaceLifeCycleEventsObserver {
   public:
    explicit ObserverDelegate(VCRStepController& owner) : m_owner(owner) {}
    void OnSemaphoreStart() override {}
    void OnRaceStart() override { m_owner.StartRecording(); }
    void OnRaceStep() override {}
    void OnRaceFrame() override {}
    void OnRaceEnd() override {}
    void OnRaceRestart() override { m_owner.StartRecording(); }

   private:
    VCRStepController& m_owner;
  };

  void Init();
  void KeepLiveDamage();
  void RestoreLiveDamage();
  // The race's own clock, state and timing records, kept aside while a replay shows the recorded ones.
  void KeepLiveRaceState();
  void RestoreLiveRaceState();

  KIV::uint32 m_uModeWord = 0;
  bool m_bPlayingBack = false;
  bool m_bSecondModeByte = true;
  bool m_bThirdModeByte = false;
  float m_fPlaybackTime = 0.0f;  // seconds since the replay ended
  bool m_bFinishStreamOnStop = false;
  bool m_bReplayEnded = false;
  bool m_bStepping = false;
  bool m_bLoop = false;
  int m_iReplayKind = 0;
  // Each vehicle's damage state (in the vehicle manager's order) as the race left it for the replay.
  std::vector<std::vector<KIV::uint8>> m_LiveDamage;
  bool m_bLiveDamageKept = false;
  std::vector<KIV::uint8> m_LiveRaceState;  // the race's synchronised state as it left it for the replay
  bool m_bLiveRaceStateKept = false;
  Replay::ReplaySettings* m_pSettings = nullptr;  // owned
  ReplayModeLogic* m_pReplay = nullptr;           // owned
  RewindModeLogic* m_pRewind = nullptr;           // owned
  RegistryMethodHandler<VCRStepController, void> m_StopHandler;
  ObserverDelegate m_Observer{*this};
  SubscriberHelper<RaceLifeCycleEventsObserver> m_Subscription{&m_Observer};
};

// The controller of the race: fixed without settings, online when the race type has the online
// flag, VCR otherwise. Null when the allocation fails; freed with MemDeleteTagged.
RaceStepController* CreateRaceStepController(CAbsRace* race);
