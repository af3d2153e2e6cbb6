/*
 * Runs the race's rewind as a state machine over bits of the shared replay state word. Requests
 * set bits and flags, and Step acts on them in a fixed order: begin a rewind, realign after a
 * change of direction, play one frame either way, end the rewind, and otherwise record the live
 * race. Interpolate shows positions between two frames. Key frames are numbered 1 plus a multiple
 * of the key frame interval, and where a rewind begins and ends is worked out from them.
 */
#include "replay/RewindModeLogic.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/play/PlayManager.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "replay/ReplayController.h"
#include "replay/ReplayModeLogic.h"
#include "replay/ReplaySettings.h"

namespace {

const KIV::LogContext& RewindModeLog() {
  static const KIV::LogContext log("/LIBS/replayPlay");
  return log;
}

constexpr int kMaxRewindSteps = 100000;

}  // namespace

// The race and the state word are borrowed; the destructor frees the controller alone. Without a
// controller, Step returns false at once and the queries answer with fixed values.
RewindModeLogic::RewindModeLogic(CAbsRace* race, KIV::uint32* state, const Replay::ReplaySettings& settings)
    : m_pRace(race), m_pState(state) {
  m_pController = BuildReplayController(settings, settings.GetControllerProperties(Replay::RaceRewind), race, "", 0,
                                        true, false, nullptr);
  if (m_pController == nullptr) RewindModeLog().Error("%s: the replay settings hold no race rewind controller", __func__);
}

RewindModeLogic::~RewindModeLogic() { MemDelete(m_pController); }

// Never 0, because the callers divide by it.
KIV::uint32 RewindModeLogic::K() const {
  const KIV::uint32 k = m_pController != nullptr ? m_pController->GetKeyFrameInterval() : 1;
  return k != 0 ? k : 1;
}

// ---- requests -------------------------------------------------------------------------------------

void RewindModeLogic::RequestRewindBy(KIV::uint32 frames) {
  if (IsRewinding()) return;
  m_bAutoRewind = true;
  m_bRewindFromEnd = false;
  // Rounding down to whole intervals keeps the start on a key frame: with an interval of 10, 37
  // frames become 30 and 7 become 0.
  m_uRewindOffset = K() * (frames / K());
  SetBits(kRewindRequested);
}

void RewindModeLogic::RequestRewind() {
  if (IsRewinding()) return;
  m_uRewindOffset = 0;
  // An automatic rewind leaves its flag set when it ends, and Step records nothing while the flag
  // is set, so the buffer falls behind the live frame. The manual rewind that follows therefore
  // starts at the buffer's last frame.
  if (m_bAutoRewind) {
    m_bAutoRewind = false;
    m_bRewindFromEnd = true;
  }
  SetBits(kRewindRequested);
}

void RewindModeLogic::RequestResume() {
  if (IsRewinding()) SetBits(kRewindResumeRequested);
}

void RewindModeLogic::PlayForward() {
  if (!IsRewinding()) return;
  if ((Word() & kRewindPlayingBackward) != 0) m_bDirectionChanged = true;
  ClearBits(kRewindPlayingBackward);
  SetBits(kRewindPlayingForward);
}

void RewindModeLogic::PlayBackward() {
  if (!IsRewinding()) return;
  if ((Word() & kRewindPlayingForward) != 0) m_bDirectionChanged = true;
  ClearBits(kRewindPlayingForward);
  SetBits(kRewindPlayingBackward);
}

KIV::uint32 RewindModeLogic::GetBufferedFrames() {
  if (m_pController == nullptr) return 1;
  const KIV::uint32 first = m_pController->GetFirstFrame();
  const KIV::uint32 last = m_pController->GetLastFrame();
  // The distance from first to last frame, 20 for frames 5 to 25, and at least 1 even when nothing
  // is buffered.
  return last > first ? last - first : 1;
}

KIV::uint32 RewindModeLogic::GetRewindPosition() {
  if (m_pController == nullptr || GetBufferedFrames() == 1) return 0;
  // Stepping back past the buffer's first frame leaves the frame one below it: that is position 0,
  // not a difference wrapped around.
  const KIV::uint32 current = m_pController->GetCurrentFrame();
  const KIV::uint32 first = m_pController->GetFirstFrame();
  return current > first ? current - first : 0;
}

bool RewindModeLogic::IsBufferFull() { return m_pController != nullptr && m_pController->IsAnyBufferFull(); }

void RewindModeLogic::CountRewind() {
  if (!m_bAutoRewind) ++m_uRewindCount;
}

void RewindModeLogic::Reset() {
  if (m_pController != nullptr) m_pController->Restart();
}

void RewindModeLogic::Restart() {
  if (m_pController != nullptr) m_pController->Restart();
  m_bDirectionChanged = m_bResumed = m_bAutoRewind = m_bRewindFromEnd = false;
  m_uRewindCount = 0;
  m_bRecorded = false;
  // kReplayRecording is not among the cleared bits; Step does nothing without it.
  ClearBits(kRewindRequested | kRewinding | kRewindPlayingForward | kRewindPlayingBackward | kRewindResumeRequested);
}

void RewindModeLogic::TakeOverRecordings(ReplayModeLogic* replayMode) {
  if (m_pController == nullptr || m_pController->IsReady() || replayMode == nullptr) return;
  Replay::ReplayController* source = replayMode->GetRewindSource();
  if (source != nullptr) m_pController->TakeOverRecordings(source);
}

KIV::uint32 RewindModeLogic::GetCurrentFrame() const {
  return m_pController != nullptr ? m_pController->GetCurrentFrame() : 0;
}

// ---- the per-frame work ---------------------------------------------------------------------------

bool RewindModeLogic::Step(KIV::uint32 frame) {
  m_bRecorded = false;
  if ((Word() & kReplayRecording) == 0 || m_pController == nullptr) return false;
  Replay::ReplayController& c = *m_pController;
  if ((Word() & kRewindRequested) != 0) BeginRewind(frame);
  if (m_bDirectionChanged) {
    Realign();
    m_bDirectionChanged = false;
  }
  if ((Word() & kRewindPlayingForward) != 0) {
    // The current frame is the next one to play, so the end is reached once it passes the last
    // frame. The resume requested here is carried out further down in this same Step.
    if (c.GetLastFrame() >= c.GetCurrentFrame()) {
      c.PlayFrame();
    } else if (m_bAutoRewind) {
      RequestResume();
    }
  } else if ((Word() & kRewindPlayingBackward) != 0) {
    if (c.GetCurrentFrame() >= c.GetFirstFrame()) c.StepBack();
  }
  if ((Word() & kRewindResumeRequested) != 0) EndRewind();
  if (IsRewinding()) return true;
  if (m_bAutoRewind) return false;
  if (m_pRace != nullptr && m_pRace->IsInStartSequence()) return false;
  // After a manual resume the controller stands at the cut frame, which may lie behind the
  // caller's count. Moving it to the caller's frame would undo the cut, so this is skipped until
  // ClearResumed is called.
  if (!m_bResumed && c.GetCurrentFrame() != frame) c.SetRecordFrame(frame);
  c.RecordFrame();
  m_bRecorded = true;
  return false;
}

void RewindModeLogic::BeginRewind(KIV::uint32 frame) {
  Replay::ReplayController& c = *m_pController;
  if (m_pRace != nullptr) m_pRace->SetRewinding(true);
  ClearBits(kRewindRequested);
  SetBits(kRewinding);
  PlayForward();
  // The last key frame before the frame, moved back by the offset; never before the buffer.
  const KIV::int64 k = K();
  const KIV::int64 f = frame;
  // With an interval of 10, frame 57 gives 10 * 5 + 1 = 51, and an offset of 30 makes that 21;
  // frame 51 gives 41, not itself. Signed 64-bit arithmetic lets a large offset go below zero and
  // still be caught by the clamp.
  KIV::int64 start = k * ((f - 2) >= 0 ? (f - 2) / k : -1) + 1 - static_cast<KIV::int64>(m_uRewindOffset);
  if (start < static_cast<KIV::int64>(c.GetFirstFrame())) start = c.GetFirstFrame();
  if (m_bRewindFromEnd) {
    m_bRewindFromEnd = false;
    start = c.GetLastFrame();
  }
  c.Seek(static_cast<KIV::uint32>(start));
}

void RewindModeLogic::Realign() {
  Replay::ReplayController& c = *m_pController;
  const KIV::int64 k = K();
  const KIV::int64 a = c.GetCurrentFrame();
  // Playing forward leaves the current frame one past the frame shown, playing backward one below
  // it. With 39 shown going forward the current frame is 40, so turning round has to continue at
  // 38.
  const KIV::int64 d = (Word() & kRewindPlayingForward) != 0 ? a + 2 : a - 2;
  const KIV::int64 first = c.GetFirstFrame();
  const KIV::int64 last = c.GetLastFrame();
  // The limits are the first and last key frames inside the buffer: with an interval of 10, frames
  // 12 to 57 give 21 and 51.
  const KIV::int64 lo = first >= 2 ? k * ((first - 2) / k + 1) + 1 : 1;
  const KIV::int64 hi = k * ((last > 0 ? last - 1 : 0) / k) + 1;
  KIV::int64 target = d;
  if (d < lo) {
    target = lo;
  } else if (d > hi) {
    target = hi;
  }
  c.Seek(static_cast<KIV::uint32>(target > 0 ? target : 1));
}

void RewindModeLogic::EndRewind() {
  Replay::ReplayController& c = *m_pController;
  const KIV::uint32 k = K();
  // With an interval of 10 and current frame 37, r is 31. Backward, one step reaches 30 and r
  // becomes 31 again; forward, playing 31 reaches 32 and r also returns to 31.
  KIV::uint32 r = k * (c.GetCurrentFrame() / k) + 1;
  c.Seek(r);
  if ((Word() & kRewindPlayingBackward) != 0) {
    for (int i = 0; i < kMaxRewindSteps && r % k != 0; ++i) {
      c.StepBack();
      if (c.GetCurrentFrame() == r) break;  // the buffer's first frame: nothing earlier
      r = c.GetCurrentFrame();
    }
    r = r + 1;
  } else {
    for (int i = 0; i < kMaxRewindSteps && (r - 2) % k != 0; ++i) {
      c.PlayFrame();
      if (c.GetCurrentFrame() == r) break;
      r = c.GetCurrentFrame();
    }
    r = r - 1;
  }
  if (!m_bAutoRewind) {
    // The buffered frames from r on are dropped: the race goes on from the state shown.
    c.SetRecordFrame(r);
    const UpdateScheduler* scheduler = GetUpdateScheduler();
    // The race is still marked as rewinding during these steps; the limit ends the loop if phase 0
    // is never reached.
    for (int i = 0; i < kMaxRewindSteps && m_pRace != nullptr && scheduler != nullptr && scheduler->GetFramePhase(m_pRace) != 0;
         ++i) {
      m_pRace->StepFrame();
    }
    m_bResumed = true;
  }
  ClearBits(kRewindRequested | kRewindResumeRequested | kRewinding | kRewindPlayingBackward | kRewindPlayingForward);
  if (m_pRace != nullptr) {
    if (CZL_PlayManager* play = CZL_PlayManager::OfRace(*m_pRace)) {
      play->GetHighlights().DropEventsAfterFrame(static_cast<KIV::int32>(c.GetCurrentFrame()));
    }
    m_pRace->SetRewinding(false);
  }
}

void RewindModeLogic::Interpolate(float fraction) {
  // Until Realign has run, the offsets of one below would name the wrong frame for the new
  // direction.
  if (m_bDirectionChanged || m_pController == nullptr) return;
  Replay::ReplayController& c = *m_pController;
  if ((Word() & kRewindPlayingForward) != 0) {
    c.PlayAt(c.GetCurrentFrame() - 1, fraction);
    if (m_pRace != nullptr) m_pRace->UpdateSimulationView();
  } else if ((Word() & kRewindPlayingBackward) != 0) {
    c.StepBackAt(c.GetCurrentFrame() + 1, fraction);
    if (m_pRace != nullptr) m_pRace->UpdateSimulationView();
  }
}
