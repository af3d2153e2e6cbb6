#pragma once
// RewindModeLogic: winds the running race back. It records the race every frame into its own
// controller (the race-rewind record of the replay settings); a requested rewind freezes recording,
// moves back to a key frame and lets the player scrub both ways through the buffered frames; on resume
// the recording is cut at the frame shown and the race goes on from the state loaded there. An
// automatic rewind by a number of frames plays forward back to the present and resumes by itself.
//
// Created by the VCR step controller next to the replay mode, with the race, the shared replay state
// word and the settings. Main thread only.
#include "kiv/core/Types.h"

class CAbsRace;
class ReplayModeLogic;

namespace Replay {
class ReplayController;
class ReplaySettings;
}  // namespace Replay

class RewindModeInterface {
 public:
  virtual ~RewindModeInterface() = default;
  virtual void RequestRewindBy(KIV::uint32 frames) = 0;
  virtual void RequestRewind() = 0;
  virtual void RequestResume() = 0;
  virtual void PlayForward() = 0;
  virtual void PlayBackward() = 0;
  virtual KIV::uint32 GetRewindPosition() = 0;
  virtual KIV::uint32 GetBufferedFrames() = 0;
  virtual bool IsBufferFull() = 0;
  virtual KIV::uint32 GetRewindCount() = 0;
  virtual void CountRewind() = 0;
  virtual void Reset() = 0;
};

class RewindModeLogic : public RewindModeInterface {
 public:
  // The settings must hold a RaceRewind controller record; without one the mode records nothing.
  RewindModeLogic(CAbsRace* race, KIV::uint32* state, const Replay::ReplaySettings& settings);
  ~RewindModeLogic() override;
  RewindModeLogic(const RewindModeLogic&) = delete;
  RewindModeLogic& operator=(const RewindModeLogic&) = delete;

  // ---- RewindModeInterface ----
  // Ignored while a rewind is in progress, as RequestRewind.
  void RequestRewindBy(KIV::uint32 frames) override;
  void RequestRewind() override;
  void RequestResume() override;
  void PlayForward() override;
  void PlayBackward() override;
  KIV::uint32 GetRewindPosition() override;
  KIV::uint32 GetBufferedFrames() override;
  bool IsBufferFull() override;
  KIV::uint32 GetRewindCount() override { return m_uRewindCount; }
  void CountRewind() override;
  void Reset() override;

  // The per-frame work with the replay mode's current frame; true while a rewind is in progress.
  bool Step(KIV::uint32 frame);
  bool Update(KIV::uint32 frame) { return Step(frame); }
  void Interpolate(float fraction);
  void Restart();
  // Takes its buffers back from the replay mode when they are lent (they come back empty).
  void TakeOverRecordings(ReplayModeLogic* replayMode);

  KIV::uint32 GetCurrentFrame() const;
  bool IsRewinding() const { return (Word() & 0x40) != 0; }
  bool IsPlayingBackward() const { return (Word() & 0x100) != 0; }
  bool IsResumed() const { return m_bResumed; }
  // The controller when the last Step recorded a frame of the live state, else null.
  const Replay::ReplayController* GetRecordedThisStep() const { return m_bRecorded ? m_pController : nullptr; }
  void ClearResumed() { m_bResumed = false; }
  Replay::ReplayController* GetController() const { return m_pController; }
  KIV::uint32 GetRewindOffset() const { return m_uRewindOffset; }
  bool IsAutoRewind() const { return m_bAutoRewind; }

 private:
  KIV::uint32 Word() const { return m_pState != nullptr ? *m_pState : 0; }
  void SetBits(KIV::uint32 bits) {
    if (m_pState != nullptr) *m_pState |= bits;
  }
  void ClearBits(KIV::uint32 bits) {
    if (m_pState != nullptr) *m_pState &= ~bits;
  }
  KIV::uint32 K() const;
  void BeginRewind(KIV::uint32 frame);
  void Realign();
  void EndRewind();

  CAbsRace* m_pRace;
  KIV::uint32* m_pState;
  Replay::ReplayController* m_pController = nullptr;  // owned
  bool m_bDirectionChanged = false;
  bool m_bResumed = false;
  bool m_bRecorded = false;  // the last Step recorded
  KIV::uint32 m_uRewindCount = 0;
  bool m_bAutoRewind = false;
  bool m_bRewindFromEnd = false;
  KIV::uint32 m_uRewindOffset = 0;
};
