#pragma once
// The race's VCR as the pause, replay and rewind screens drive it: ReplayModule (play, pause, step
// and fast playback of the recorded race), HighlightsModule (the race's highlights) and RewindModule
// (rewinding during the race with a smoothed speed and its sound effects). The race controller
// creates the three with the recording step controller of an offline race; they live until the race
// ends.
#include "modules/ModuleInterfaces.h"

class CAbsRace;
class HighlightsManager;
class PhysicsSimulation;
class RewindModeLogic;
class VCRStepController;
class ZazirSfxHelper;
namespace Input {
class InputItemContainer;
}
namespace cameralib {
class CZL_CameraSet;
}

namespace ReplayPlayback {
// The largest playback speed.
constexpr float kMaxSpeed = 1.5f;
// The speed of a setting: 0 to 1.5 with a slope of 2.5 at 0 (the setting clamped to [0, 1]).
float SpeedOfSetting(float setting);
// Frames in a number of seconds at the simulation step (s x floor(1 / step)); 0 without a step.
KIV::uint32 FramesOfSeconds(float seconds, float stepTime);
// Where a step back of `frames` from `current` seeks: the key frame after the one before the
// landing frame, one interval earlier when the landing frame lies within a quarter interval of that
// key frame. False (no seek) at frame 0.
bool StepBackTarget(KIV::uint32 current, KIV::uint32 frames, KIV::uint32 keyInterval, KIV::uint32& target);
// Where a step forward seeks: the frame after the key frame that follows the landing frame, never
// past the last key interval.
KIV::uint32 StepForwardTarget(KIV::uint32 current, KIV::uint32 frames, KIV::uint32 frameCount, KIV::uint32 keyInterval);
// The game sounds and the rumble follow a playback: off while it is paused or stepped.
void SetPlaybackSound(CAbsRace* race, bool on);
// The race's replay cameras: the set "Replay" in the set "Cameras" of the race's camera manager (null
// when any of them is missing); the camera it shows; its next camera, only while the manager shows
// "Cameras" and "Cameras" shows "Replay".
cameralib::CZL_CameraSet* FindReplayCameraSet(CAbsRace* race);
cameralib::CZL_Camera* GetCurrentReplayCamera(CAbsRace* race);
void SelectNextReplayCamera(CAbsRace* race);
// A page's actions ("Data\\ReplayActions.xml", "Data\\RewindActions.xml"), null when the file cannot be
// read; FreeActions destroys them.
Input::InputItemContainer* ReadActions(const char* path);
void FreeActions(Input::InputItemContainer*& actions);
}  // namespace ReplayPlayback

class ReplayModule : public IReplayModule {
 public:
  static const ClassID s_ClassID;  // "ReplayModule", parent "IReplayModule"
  static constexpr const char* kActionsFile = "Data\\ReplayActions.xml";

  explicit ReplayModule(VCRStepController* controller);
  ~ReplayModule() override;
  ReplayModule(const ReplayModule&) = delete;
  ReplayModule& operator=(const ReplayModule&) = delete;
  const ClassID& GetClassID() const override { return s_ClassID; }

  Input::InputItemContainer* GetActionsData() const { return m_pActions; }
  void Play() override;
  void Pause() override;
  void Stop() override;
  void PlayBackward(float setting) override;
  void PlayForward(float setting) override;
  void StepBack(float seconds) override;
  void StepForward(float seconds) override;
  void Restart() override;
  void EnterReplay() override;
  bool IsAtEnd() const override;
  bool IsPaused() const override;
  bool IsPlaying() const override { return m_bPlaying; }
  KIV::uint32 GetFrameCount() const override;
  KIV::uint32 GetCurrentFrame() const override;
  bool IsReady() const override;
  cameralib::CZL_Camera* GetCurrentCamera() override { return ReplayPlayback::GetCurrentReplayCamera(Race()); }
  void NextCamera() override { ReplayPlayback::SelectNextReplayCamera(Race()); }
  // The step controller is in replay.
  bool IsInReplay() const;

 private:
  void Seek(KIV::uint32 frame);
  CAbsRace* Race() const;

  Input::InputItemContainer* m_pActions = nullptr;  // owned
  VCRStepController* m_pController;
  bool m_bPlaying = false;
};

class HighlightsModule : public IHighlightsModule {
 public:
  static const ClassID s_ClassID;  // "HighlightsModule", parent "IHighlightsModule"

  // highlights: the race's detected highlights (null when the race has none).
  HighlightsModule(VCRStepController* controller, HighlightsManager* highlights);
  const ClassID& GetClassID() const override { return s_ClassID; }

  bool PlayHighlights(float speed) override;
  bool PauseHighlights() override;
  bool HasNewHighlight() const override;
  const HighlightEvent* TakeCurrentHighlight() override;
  bool IsReady() const override;

 private:
  int CurrentIndex() const;

  VCRStepController* m_pController;
  HighlightsManager* m_pHighlights;
  int m_iLastTaken = -1;
};

class RewindModule : public IRewindModule {
 public:
  static const ClassID s_ClassID;  // "RewindModule", parent "IRewindModule"
  static constexpr const char* kActionsFile = "Data\\RewindActions.xml";

  explicit RewindModule(VCRStepController* controller);
  ~RewindModule() override;
  RewindModule(const RewindModule&) = delete;
  RewindModule& operator=(const RewindModule&) = delete;
  const ClassID& GetClassID() const override { return s_ClassID; }

  Input::InputItemContainer* GetActionsData() const override { return m_pActions; }
  void StopRewind(float smoothing) override;
  void SetRewindActive(bool on) override;
  bool CanRewind() const override;
  int GetRewindsUsed() const override;
  void CountRewind() override;
  void RestartRecording() override;
  void SetRewindSpeed(float target, float smoothing) override;
  void Update(float time, float frameTime) override;
  bool IsSpeedChanging() const override;
  cameralib::CZL_Camera* GetCurrentCamera() override { return ReplayPlayback::GetCurrentReplayCamera(Race()); }
  void NextCamera() override { ReplayPlayback::SelectNextReplayCamera(Race()); }
  // The recorded span, 1 when empty; the frames from the start of the recording to the frame the
  // race stands at (0 when empty): the whole span while racing, less as a rewind winds back.
  KIV::uint32 GetRecordedFrames() const override;
  KIV::uint32 GetRewindableFrames() const override;

  bool IsActive() const { return m_bActive; }
  float GetTargetSpeed() const { return m_fTargetSpeed; }
  float GetCurrentSpeed() const { return m_fCurrentSpeed; }
  ZazirSfxHelper* GetSfx() const { return m_pSfx; }

 private:
  CAbsRace* Race() const;
  // The race's physics, whose stability flag is up while a rewind runs.
  PhysicsSimulation* RacePhysics() const;

  Input::InputItemContainer* m_pActions = nullptr;  // owned
  VCRStepController* m_pController;
  RewindModeLogic* m_pLogic;
  ZazirSfxHelper* m_pSfx = nullptr;  // owned, may be null
  bool m_bActive = false;
  bool m_bRewindNotEnded = false;
  float m_fTargetSpeed = 0.5f;
  float m_fCurrentSpeed = 0.5f;
  float m_fSmoothing = 0.8f;
};
