#pragma once
// ReplayModeLogic: the race's replay recorder and player. While the race runs it records every game
// frame into its main controller (in memory, or streamed to "cache:\\replay.bin"); after the race it
// plays the recording forward and backward, seeks, and lets the display blend between samples. Its
// interpolation controller keeps the full state of the frame played last, and its two replay-rewind
// controllers hold the latest frames at full rate for stepping backward, refilled by re-simulating the
// race from a key frame.
//
// The VCR step controller creates it with the race, its replay state word (shared with the rewind
// mode) and the replay settings, and calls it once per game frame and once per displayed frame. Main
// thread only.
#include "kiv/core/Types.h"

class CAbsRace;

namespace Replay {
class ReplayController;
class ReplayControllerProperties;
class ReplaySettings;
}  // namespace Replay

class RewindModeLogic;

// The bits of the replay state word.
enum ReplayStateBits : KIV::uint32 {
  kReplayPlayPending = 0x1,
  kReplayRecordPending = 0x2,
  kReplayRecording = 0x4,
  kReplayPlayingForward = 0x8,
  kReplayPlayingBackward = 0x10,
  kRewindRequested = 0x20,
  kRewinding = 0x40,
  kRewindPlayingForward = 0x80,
  kRewindPlayingBackward = 0x100,
  kRewindResumeRequested = 0x200,
};

class ReplayModeInterface {
 public:
  virtual ~ReplayModeInterface() = default;
  virtual void BeginRecording() = 0;
  virtual void BeginPlayback() = 0;
  virtual void PlayForward() = 0;
  virtual void PlayBackward() = 0;
  virtual void SeekToKeyFrame(KIV::uint32 frame) = 0;
  virtual void Seek(KIV::uint32 frame) = 0;
  virtual void StopPlayback() = 0;
  virtual KIV::uint32 GetLastFrame() = 0;
  virtual KIV::uint32 GetCurrentFrame() = 0;
  virtual KIV::uint32 GetKeyFrameInterval() = 0;
  virtual bool QueryFlag() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsPlayingBackward() = 0;
  virtual bool IsRecording() = 0;
  virtual int SaveStreamState() = 0;
  virtual int RestoreStreamState() = 0;
};

// Builds a controller from its properties record: the elements of every element record, created
// with createBuffers and added in order (highlights: whether their UseForHighlight counts), then the
// key-frame interval. Null without a record.
Replay::ReplayController* BuildReplayController(const Replay::ReplaySettings& settings,
                                                const Replay::ReplayControllerProperties* properties, CAbsRace* race,
                                                const char* streamFileName, KIV::uint32 streamFileSize,
                                                bool createBuffers, bool highlights, bool* anyHighlight);

class ReplayModeLogic : public ReplayModeInterface {
 public:
  static constexpr const char* kStreamFileName = "cache:\\replay.bin";
  // The interpolation controller blends only once it holds more than this many frames.
  static constexpr KIV::uint32 kInterpolationStartFrames = 300;

  // The settings must hold FullReplay and ForwardInterpolation controller records; without them the
  // controllers are missing and the mode records and plays nothing.
  ReplayModeLogic(CAbsRace* race, KIV::uint32* state, const Replay::ReplaySettings& settings);
  ~ReplayModeLogic() override;
  ReplayModeLogic(const ReplayModeLogic&) = delete;
  ReplayModeLogic& operator=(const ReplayModeLogic&) = delete;

  // ---- ReplayModeInterface ----
  void BeginRecording() override;
  void BeginPlayback() override;
  void PlayForward() override;
  void PlayBackward() override;
  void SeekToKeyFrame(KIV::uint32 frame) override;
  void Seek(KIV::uint32 frame) override;
  void StopPlayback() override;
  KIV::uint32 GetLastFrame() override;
  KIV::uint32 GetCurrentFrame() override;
  KIV::uint32 GetKeyFrameInterval() override;
  bool QueryFlag() override { return false; }
  bool IsPlaying() override;
  bool IsPlayingBackward() override;
  bool IsRecording() override;
  int SaveStreamState() override;
  int RestoreStreamState() override;

  // ---- what the race's highlights manager asks ----
  // Keeps a full state for a highlight at the frame (the newest sample of the highlight element at or
  // before the frame after it); the frame kept, 0 when nothing was kept (not recording, no sample, no
  // room). While recording the current frame is the next one to record, so a marker asked at the
  // current frame is kept at the one before.
  KIV::int32 AddHighlightMarker(KIV::int32 frame);
  // Drops the state kept for exactly that frame; whether there was one.
  bool RemoveHighlightMarker(KIV::int32 frame);
  // Continues the replay from the frame (a seek).
  void JumpToFrame(KIV::int32 frame);

  void StartRecording();
  void StartPlayback();
  // The per-frame work; true while stepping backward. `fresh`: a controller that recorded the live
  // state as it stands in its last RecordFrame, whose samples the main recording may copy (see
  // ReplayController::OfferSamples).
  bool Step(const Replay::ReplayController* fresh = nullptr);
  void Interpolate(float fraction);
  void SetRecordFrame(KIV::uint32 frame);
  bool HasMoreFrames() const { return m_bHasMore; }
  bool HasEarlierFrames() const { return m_bHasEarlier; }
  void RecordInterpolationFrame();
  KIV::uint32 StoreHighlight(KIV::uint32 frame);
  bool ReleaseHighlight(KIV::uint32 frame);
  void TakeOverRecordings(RewindModeLogic* rewindMode);
  Replay::ReplayController* GetRewindSource() const;
  // Re-runs the race from the key frame before end while the controller records every frame; the
  // key frame it started at.
  KIV::uint32 Resimulate(Replay::ReplayController* controller, KIV::uint32 end);

  Replay::ReplayController* GetMainController() const { return m_pMain; }
  Replay::ReplayController* GetInterpolationController() const { return m_pInterpolation; }
  Replay::ReplayController* GetFrontRewindController() const { return m_pFront; }
  Replay::ReplayController* GetBackRewindController() const { return m_pBack; }
  bool IsAligned() const { return m_bAligned; }
  bool UsesHdd() const { return m_bUseHdd; }

 private:
  KIV::uint32 Word() const { return m_pState != nullptr ? *m_pState : 0; }
  void SetWord(KIV::uint32 word) {
    if (m_pState != nullptr) *m_pState = word;
  }
  // Replaces the bit from by the bit to when from is set.
  void Switch(KIV::uint32 from, KIV::uint32 to);
  KIV::uint32 Phase() const;
  // Recording and playback start at the first step of a scheduler cycle: true from then on.
  bool CheckAligned();
  void StepRaceToPhaseZero();
  // While recording: the race clock at the recording's first frame. While playing forward: the race
  // clock shows the replayed time of the frame about to play (the first frame's time plus one base
  // step a frame), so that it runs on with the replay where no full sample sets it; a full sample
  // read or blended then gives the recorded time itself.
  void NoteRecordedClock(KIV::uint32 frame);
  void ShowReplayedClock(KIV::uint32 frame);
  bool Unpause();
  void Repause(bool wasPaused);
  void MemoryForwardStep();
  void StreamedForwardStep();
  void MemoryBackwardStep();
  void StreamedBackwardStep();
  void RefillBack();

  CAbsRace* m_pRace;
  KIV::uint32* m_pState;
  Replay::ReplayController* m_pMain = nullptr;           // owned
  Replay::ReplayController* m_pInterpolation = nullptr;  // owned
  Replay::ReplayController* m_pFront = nullptr;          // owned
  Replay::ReplayController* m_pBack = nullptr;           // owned
  bool m_bBackward = false;
  bool m_bHasMore = false;
  bool m_bHasEarlier = false;
  bool m_bAligned = false;
  bool m_bUseHdd = false;
  bool m_bHasClockAnchor = false;
  float m_fFirstFrameRaceTime = 0.0f;  // the race clock at the recording's frame 1
};
