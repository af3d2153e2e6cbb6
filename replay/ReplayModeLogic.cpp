/*
 * Drives the replay from the shared state word: the Begin, Play and Stop calls switch its bits,
 * and Step reads them once a frame to record, play forward or step backward. The main controller
 * is the source of the recording; the interpolation controller holds a full state for blending;
 * the front and back controllers hold neighbouring stretches of frames and swap roles when play
 * crosses from one to the other. Key frames lie at K*n + 1, hence the repeated K * (x / K) + 1. A
 * controller's current frame is the next one to handle, so the frame on show is one before it in
 * forward play. Recording and forward play begin at scheduler phase 0, and re-simulation lifts a
 * pause and brings the race there first.
 */
#include "replay/ReplayModeLogic.h"

#include <utility>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/play/PlayManager.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "replay/ReplayController.h"
#include "replay/ReplayElement.h"
#include "replay/ReplaySettings.h"
#include "replay/RewindModeLogic.h"

namespace {

const KIV::LogContext& PlaybackLog() {
  static const KIV::LogContext log("/LIBS/replayPlay");
  return log;
}

// A loop that steps the race or a controller until a condition holds stops after this many rounds:
// a race whose frame count no longer moves must not hang the game.
constexpr int kMaxSteps = 100000;

// The key-frame interval as a divisor: a null controller or an interval of 0 gives 1, so the
// divisions and remainders below cannot divide by zero.
KIV::uint32 K(const Replay::ReplayController* c) {
  const KIV::uint32 k = c != nullptr ? c->GetKeyFrameInterval() : 1;
  return k != 0 ? k : 1;
}

}  // namespace

// Null element records are skipped, and an element that cannot be made is logged and left out, so
// the controller may hold fewer elements than the record lists. anyHighlight is set to true but
// not cleared here: the caller initialises it.
Replay::ReplayController* BuildReplayController(const Replay::ReplaySettings& settings,
                                                const Replay::ReplayControllerProperties* properties, CAbsRace* race,
                                                const char* streamFileName, KIV::uint32 streamFileSize,
                                                bool createBuffers, bool highlights, bool* anyHighlight) {
  if (properties == nullptr) return nullptr;
  auto* controller = MemNew<Replay::ReplayController>(
      static_cast<KIV::uint32>(properties->MaxReplayElements), static_cast<KIV::uint32>(properties->FrameRate),
      static_cast<KIV::uint32>(properties->MaxSlotCount), static_cast<KIV::uint32>(properties->ReplayElementMaxLength),
      settings.GetVersionString(), settings.GetGameName(), settings.GetMagicString(), streamFileName, streamFileSize,
      properties->LogEnabled);
  if (controller == nullptr) return nullptr;
  for (Replay::ReplayElementProperties* element : properties->ReplayElementProperties) {
    if (element == nullptr) continue;
    Replay::ReplayElement* made = element->CreateElement(race, createBuffers);
    if (made == nullptr) {
      PlaybackLog().Error("%s: an element of the controller of mode %d could not be made", __func__,
                            static_cast<int>(properties->Mode));
      continue;
    }
    const bool highlight = highlights && element->UseForHighlight;
    if (highlight && anyHighlight != nullptr) *anyHighlight = true;
    controller->AddElement(made, highlight);
  }
  controller->SetKeyFrameInterval(static_cast<KIV::uint32>(properties->KeyFrameInterval));
  return controller;
}

ReplayModeLogic::ReplayModeLogic(CAbsRace* race, KIV::uint32* state, const Replay::ReplaySettings& settings)
    : m_pRace(race), m_pState(state) {
  m_bUseHdd = settings.GetUseHDD();
  const char* streamName = m_bUseHdd ? kStreamFileName : "";
  bool anyHighlight = false;
  m_pMain = BuildReplayController(settings, settings.GetControllerProperties(Replay::FullReplay), race, streamName,
                                  static_cast<KIV::uint32>(settings.GetStreamFileSize()), true, true, &anyHighlight);
  m_pInterpolation = BuildReplayController(settings, settings.GetControllerProperties(Replay::ForwardInterpolation),
                                           race, "", 0, true, false, nullptr);
  if (m_pMain == nullptr || m_pInterpolation == nullptr) {
    PlaybackLog().Error("%s: the replay settings hold no full replay or forward interpolation controller", __func__);
  }
  if (anyHighlight && race != nullptr) {
    if (CZL_PlayManager* play = CZL_PlayManager::OfRace(*race)) play->GetHighlights().SetReplaySource(this);
  }
  const Replay::ReplayControllerProperties* rewind = settings.GetControllerProperties(Replay::ReplayRewind);
  if (rewind != nullptr) {
    // With streaming, neither rewind controller gets buffers here; in memory mode the front one
    // does. TakeOverRecordings later supplies the one left without.
    m_pFront = BuildReplayController(settings, rewind, race, "", 0, !m_bUseHdd, false, nullptr);
    m_pBack = BuildReplayController(settings, rewind, race, "", 0, false, false, nullptr);
    // The rewind pair exists whole or not at all, so code that finds a front controller may use
    // the back one as well.
    if (m_pFront == nullptr || m_pBack == nullptr) {
      MemDelete(m_pFront);
      MemDelete(m_pBack);
      m_pFront = m_pBack = nullptr;
    }
  }
}

ReplayModeLogic::~ReplayModeLogic() {
  // A race torn down first took its play manager with it.
  if (m_pRace != nullptr && GetCurrentRace() == m_pRace) {
    if (CZL_PlayManager* play = CZL_PlayManager::OfRace(*m_pRace)) {
      if (play->GetHighlights().GetReplaySource() == this) play->GetHighlights().SetReplaySource(nullptr);
    }
  }
  MemDelete(m_pMain);
  MemDelete(m_pInterpolation);
  MemDelete(m_pFront);
  MemDelete(m_pBack);
}

// ---- state word -----------------------------------------------------------------------------------

void ReplayModeLogic::Switch(KIV::uint32 from, KIV::uint32 to) {
  // Does nothing when the from bit is clear, and leaves the other bits alone, the rewind mode's
  // included. PlayBackward turns 0x28 into 0x30 (0x20 stays), but a recording word of 0x4 remains
  // 0x4.
  const KIV::uint32 w = Word();
  if ((w & from) != 0) SetWord((w & ~from) | to);
}

void ReplayModeLogic::BeginRecording() { Switch(kReplayRecordPending, kReplayRecording); }
void ReplayModeLogic::BeginPlayback() { Switch(kReplayPlayPending, kReplayPlayingForward); }
void ReplayModeLogic::PlayForward() { Switch(kReplayPlayingBackward, kReplayPlayingForward); }
void ReplayModeLogic::PlayBackward() { Switch(kReplayPlayingForward, kReplayPlayingBackward); }
void ReplayModeLogic::StopPlayback() { SetWord(Word() & ~static_cast<KIV::uint32>(kReplayPlayingForward)); }

// Counts pending playback as playing, so it is true from StartPlayback on, before BeginPlayback;
// it is false while stepping backward.
bool ReplayModeLogic::IsPlaying() { return (Word() & (kReplayPlayPending | kReplayPlayingForward)) != 0; }
bool ReplayModeLogic::IsPlayingBackward() { return (Word() & kReplayPlayingBackward) != 0; }
bool ReplayModeLogic::IsRecording() { return (Word() & (kReplayRecordPending | kReplayRecording)) != 0; }

KIV::uint32 ReplayModeLogic::GetLastFrame() { return m_pMain != nullptr ? m_pMain->GetLastFrame() : 0; }
KIV::uint32 ReplayModeLogic::GetKeyFrameInterval() { return m_pMain != nullptr ? m_pMain->GetKeyFrameInterval() : 0; }

KIV::uint32 ReplayModeLogic::GetCurrentFrame() {
  // Stepping back moves the front controller, while the main one may be sent elsewhere to refill
  // the back buffer, so the front one tells the position during play.
  if (m_pFront != nullptr && (IsPlaying() || IsPlayingBackward())) return m_pFront->GetCurrentFrame();
  return m_pMain != nullptr ? m_pMain->GetCurrentFrame() : 0;
}

// -2 means there is no main controller; other results come from the controller itself.
int ReplayModeLogic::SaveStreamState() { return m_pMain != nullptr ? m_pMain->EndRecording() : -2; }
int ReplayModeLogic::RestoreStreamState() { return m_pMain != nullptr ? m_pMain->BeginStreamPlayback(1) : -2; }

// ---- highlights -----------------------------------------------------------------------------------

KIV::uint32 ReplayModeLogic::StoreHighlight(KIV::uint32 frame) {
  if ((Word() & kReplayRecording) == 0 || m_pMain == nullptr) return 0;
  return m_pMain->ExtractHighlight(frame);
}

bool ReplayModeLogic::ReleaseHighlight(KIV::uint32 frame) {
  if ((Word() & kReplayRecording) == 0 || m_pMain == nullptr) return false;
  return m_pMain->RemoveHighlight(frame);
}

KIV::int32 ReplayModeLogic::AddHighlightMarker(KIV::int32 frame) {
  // The sign is tested before the cast, since -1 would become frame 4294967295.
  return frame > 0 ? static_cast<KIV::int32>(StoreHighlight(static_cast<KIV::uint32>(frame))) : 0;
}

bool ReplayModeLogic::RemoveHighlightMarker(KIV::int32 frame) {
  return frame > 0 && ReleaseHighlight(static_cast<KIV::uint32>(frame));
}

void ReplayModeLogic::JumpToFrame(KIV::int32 frame) { Seek(frame > 1 ? static_cast<KIV::uint32>(frame) : 1u); }

// ---- the race -------------------------------------------------------------------------------------

KIV::uint32 ReplayModeLogic::Phase() const {
  // Without a scheduler or a race the phase counts as 0, so the alignment check passes and the
  // stepping loops end at once.
  const UpdateScheduler* scheduler = GetUpdateScheduler();
  return scheduler != nullptr && m_pRace != nullptr ? scheduler->GetFramePhase(m_pRace) : 0;
}

void ReplayModeLogic::StepRaceToPhaseZero() {
  if (m_pRace == nullptr) return;
  for (int i = 0; i < kMaxSteps && Phase() != 0; ++i) m_pRace->StepFrame();
}

void ReplayModeLogic::NoteRecordedClock(KIV::uint32 frame) {
  // Step calls this before RecordFrame, while the current frame is still the one about to be
  // recorded; frame 1 therefore sets the anchor for the whole recording.
  if (m_pRace == nullptr || frame != 1) return;
  m_fFirstFrameRaceTime = m_pRace->RaceTime;
  m_bHasClockAnchor = true;
}

void ReplayModeLogic::ShowReplayedClock(KIV::uint32 frame) {
  if (m_pRace == nullptr || !m_bHasClockAnchor || frame == 0) return;
  // Computed from the anchor in double rather than added up frame by frame, so rounding errors do
  // not pile up. With an anchor of 5.0 and a time step of 0.01, frame 201 shows 5.0 + 200 * 0.01 =
  // 7.0.
  const double step = static_cast<double>(GetSchedulerTimes().timeStep);
  m_pRace->RaceTime =
      static_cast<float>(static_cast<double>(m_fFirstFrameRaceTime) + static_cast<double>(frame - 1) * step);
}

// Lifts the pause so that StepFrame can run the race, and returns whether there was one; the
// caller hands that to Repause when its re-simulation is done.
bool ReplayModeLogic::Unpause() {
  if (m_pRace == nullptr) return false;
  const bool paused = m_pRace->IsPaused();
  m_pRace->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
  return paused;
}

void ReplayModeLogic::Repause(bool wasPaused) {
  if (m_pRace != nullptr && wasPaused) m_pRace->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
}

// ---- recording and playback -----------------------------------------------------------------------

void ReplayModeLogic::StartRecording() {
  if (m_pMain != nullptr) m_pMain->Restart();
  if (m_pInterpolation != nullptr) m_pInterpolation->Restart();
  if (m_pFront != nullptr && m_pBack != nullptr) {
    if (m_pFront->IsReady()) m_pFront->Restart();
    if (m_pBack->IsReady()) m_pBack->Restart();
  }
  // Overwrites the whole word, rewind bits included. Step records nothing until BeginRecording
  // turns the pending bit into the recording one, and then waits for phase 0 because the alignment
  // is cleared here.
  SetWord(kReplayRecordPending);
  m_bAligned = false;
  m_bHasClockAnchor = false;
}

void ReplayModeLogic::StartPlayback() {
  if (m_pMain != nullptr) {
    // A streamed recording that does not stand at frame 1 is first switched to stream playback,
    // and then sought to the start like one in memory.
    if (m_pMain->HasStreamFile() && m_pMain->GetCurrentFrame() != 1) RestoreStreamState();
    m_pMain->Seek(1);
  }
  if (m_pInterpolation != nullptr) m_pInterpolation->RestartAt(1);
  if (m_pFront != nullptr && m_pBack != nullptr) {
    if (m_pFront->IsReady()) m_pFront->Restart();
    if (m_pBack->IsReady()) m_pBack->Restart();
  }
  // Set ahead of the first step, so that HasMoreFrames does not report the end before anything has
  // played.
  m_bHasMore = true;
  SetWord(kReplayPlayPending);
  m_bAligned = false;
}

void ReplayModeLogic::SetRecordFrame(KIV::uint32 frame) {
  if (m_pMain != nullptr) m_pMain->SetRecordFrame(frame);
}

void ReplayModeLogic::RecordInterpolationFrame() {
  if ((Word() & kReplayPlayingForward) != 0 && m_pInterpolation != nullptr) m_pInterpolation->RecordFrame();
}

bool ReplayModeLogic::CheckAligned() {
  // Latches: once phase 0 has been seen the answer stays true until StartRecording or
  // StartPlayback clears it.
  if (!m_bAligned) m_bAligned = Phase() == 0;
  return m_bAligned;
}

// Recording takes precedence over backward play, and that over forward play; with pending bits
// alone nothing happens.
bool ReplayModeLogic::Step(const Replay::ReplayController* fresh) {
  if (m_pMain == nullptr || m_pInterpolation == nullptr) return false;
  const KIV::uint32 w = Word();
  if ((w & kReplayRecording) != 0) {
    if (!CheckAligned()) return false;
    NoteRecordedClock(m_pMain->GetCurrentFrame());
    // Offered before RecordFrame, which is the call that can copy the samples.
    m_pMain->OfferSamples(fresh);
    m_pMain->RecordFrame();
    return false;
  }
  if ((w & kReplayPlayingBackward) != 0) {
    if (m_bUseHdd) {
      StreamedBackwardStep();
    } else {
      MemoryBackwardStep();
    }
    return true;
  }
  if ((w & kReplayPlayingForward) != 0) {
    if (m_bUseHdd) {
      StreamedForwardStep();
    } else {
      MemoryForwardStep();
    }
  }
  return false;
}

void ReplayModeLogic::MemoryForwardStep() {
  Replay::ReplayController& main = *m_pMain;
  Replay::ReplayController& interpolation = *m_pInterpolation;
  if (m_bBackward && m_pFront != nullptr) {
    // Leaving backward play: the main controller and the front one resume past the frame shown.
    const KIV::uint32 a = m_pFront->GetCurrentFrame();
    m_bBackward = false;
    main.Seek(m_pFront->GetFirstFrame());
    main.PlayFrame();
    // The last key frame not after a + 2. With an interval of 50, a = 120 gives 50 * (121 / 50) +
    // 1 = 101, and a = 99 gives 101 as well.
    const KIV::uint32 b = K(m_pFront) * ((a + 1) / K(m_pFront)) + 1;
    m_pFront->Seek(b);
    for (int i = 0; i < kMaxSteps && m_pFront->GetCurrentFrame() <= b; ++i) m_pFront->PlayFrame();
    // The front controller goes on recording behind the frames it already holds; the test at the
    // end of this method keeps it idle until the main controller reaches that frame.
    m_pFront->SetRecordFrame(m_pFront->GetLastFrame() + 1);
    main.Seek(b);
  }
  if (!CheckAligned()) {
    // Waiting for phase 0 is not the end of the recording, so the caller is told that more
    // follows.
    m_bHasMore = true;
    return;
  }
  const KIV::uint32 f = main.GetCurrentFrame();
  // The interpolation controller already holds this frame's full state: it is played first, so
  // that what the main controller plays afterwards has the last word.
  if (interpolation.GetLastFrame() == f) {
    interpolation.Seek(f);
    interpolation.PlayFrame();
  }
  // Has to precede PlayFrame, or the computed time would overwrite a recorded one.
  ShowReplayedClock(f);
  m_bHasMore = main.PlayFrame();
  bool interpolationRecorded = false;
  if (interpolation.GetLastFrame() != f) {
    interpolation.RestartAt(f);
    interpolation.RecordFrame();
    interpolationRecorded = true;
  }
  // Full means K + 1 frames: with K = 50, frames 101 to 151 give 151 - 101 = 50. A last frame of 0
  // marks an empty buffer and is tested first, as the unsigned subtraction could wrap and look
  // full.
  if (m_pFront != nullptr && m_pFront->GetLastFrame() != 0 && m_pFront->GetLastFrame() < main.GetCurrentFrame() &&
      m_pFront->GetLastFrame() - m_pFront->GetFirstFrame() >= K(m_pMain)) {
    // The front buffer is full of K frames: it becomes the back one and the front starts again.
    std::swap(m_pFront, m_pBack);
    const KIV::uint32 r = m_pBack->GetLastFrame();
    // The new front buffer starts at the frame the back one ends with (151 above), so the two
    // overlap by one frame. That frame has to be played again before it can be recorded.
    m_pFront->RestartAt(r);
    const bool paused = Unpause();
    StepRaceToPhaseZero();
    main.Seek(r);
    main.PlayFrame();
    m_pFront->RecordFrame();
    interpolation.RecordFrame();
    if (m_pRace != nullptr) m_pRace->StepFrame();
    Repause(paused);
    // The replayed frame and the race step have changed the live state, so the samples recorded
    // above no longer match it and must not be offered.
    interpolationRecorded = false;
  }
  if (m_pFront != nullptr && m_pFront->GetCurrentFrame() == f) {
    // Nothing ran since the interpolation recorded the frame shown: the front may copy its samples.
    if (interpolationRecorded) m_pFront->OfferSamples(&interpolation);
    m_pFront->RecordFrame();
  }
}

void ReplayModeLogic::StreamedForwardStep() {
  Replay::ReplayController& main = *m_pMain;
  Replay::ReplayController& interpolation = *m_pInterpolation;
  if (m_bBackward && m_pFront != nullptr) {
    const KIV::uint32 a = m_pFront->GetCurrentFrame();
    m_bBackward = false;
    // The front buffer resumes two frames past its backward position and supplies the frames up to
    // b, where the stream takes over.
    if (a + 2 <= m_pFront->GetLastFrame()) m_pFront->Seek(a + 2);
    const KIV::uint32 last = m_pFront->GetLastFrame();
    // The key frame at or before the front buffer's last frame: with K = 50 and a last frame of
    // 180, 50 * (179 / 50) + 1 = 151. An empty buffer gives 1.
    const KIV::uint32 b = K(m_pMain) * ((last > 0 ? last - 1 : 0) / K(m_pMain)) + 1;
    main.Seek(b);
    interpolation.RestartAt(b);
  }
  if (!CheckAligned()) {
    m_bHasMore = true;
    return;
  }
  const KIV::uint32 f = main.GetCurrentFrame();
  if (m_pFront != nullptr && m_pFront->GetCurrentFrame() < f) {
    // Catching up with the frames stepped back over, from the front buffer.
    m_bHasMore = m_pFront->PlayFrame();
    return;
  }
  if (interpolation.GetLastFrame() == f) {
    interpolation.Seek(f);
    interpolation.PlayFrame();
  }
  ShowReplayedClock(f);
  m_bHasMore = main.PlayFrame();
  bool interpolationRecorded = false;
  if (interpolation.GetLastFrame() != f) {
    interpolation.RestartAt(f);
    interpolation.RecordFrame();
    interpolationRecorded = true;
  }
  if (m_pFront != nullptr && m_pFront->GetCurrentFrame() == f) {
    // The front buffer still holds later frames from before play turned backward; recording is set
    // back to f so that they are replaced from here on.
    if (m_pFront->GetLastFrame() > f) m_pFront->SetRecordFrame(f);
    // Nothing ran since the interpolation recorded the frame shown: the front may copy its samples.
    if (interpolationRecorded) m_pFront->OfferSamples(&interpolation);
    m_pFront->RecordFrame();
  }
}

void ReplayModeLogic::MemoryBackwardStep() {
  if (m_pFront == nullptr || m_pBack == nullptr) return;
  const KIV::uint32 kMain = K(m_pMain);
  const KIV::uint32 mainCurrent = m_pMain->GetCurrentFrame();
  // When play turns round, the main controller's current frame is the next one and the frame
  // before it is on show, so the step back starts two before: 120 gives 118. Values up to 2 give 1
  // instead of wrapping.
  const KIV::uint32 s = m_bBackward ? m_pFront->GetCurrentFrame() : (mainCurrent > 2 ? mainCurrent - 2 : 1);
  // True when the front buffer ends within the first K + 1 frames: there is no earlier stretch to
  // swap in.
  const bool frontReachesStart = m_pFront->GetLastFrame() != 0 && kMain + 1 >= m_pFront->GetLastFrame();
  if (s < m_pFront->GetFirstFrame() && !frontReachesStart) {
    std::swap(m_pFront, m_pBack);
    m_pFront->Seek(m_pBack->GetCurrentFrame());
    const KIV::uint32 first = m_pFront->GetFirstFrame();
    // The new back buffer starts one key-frame stretch before the new front one. With K = 50, a
    // front buffer from 101 gives 50 * (99 / 50) + 1 = 51, and one from 51 gives 1.
    m_pBack->RestartAt(kMain * ((first >= 2 ? first - 2 : 0) / kMain) + 1);
  }
  if (!m_bBackward) {
    m_pFront->Seek(s);
    m_bBackward = true;
  }
  const KIV::uint32 frontFirst = m_pFront->GetFirstFrame();
  const KIV::uint32 backFirst = m_pBack->GetFirstFrame();
  const KIV::uint32 backLast = m_pBack->GetLastFrame();
  const bool backHoldsK = backLast != 0 && backLast - backFirst >= kMain;
  // Spreads the refill over the backward steps, so that the back buffer fills as the front one
  // runs out. With K = 50, front from 101 and back from 51, front position 140 calls for back
  // position 51 + 50 - 39 = 62, and 139 calls for 63.
  if (frontFirst >= kMain && !backHoldsK &&
      (backLast == 0 ||
       m_pBack->GetCurrentFrame() == backFirst + kMain - (m_pFront->GetCurrentFrame() - frontFirst))) {
    RefillBack();
  }
  m_bHasEarlier = m_pFront->StepBack();
  // When the front buffer is used up, the frame before s may still lie in the back one; the next
  // step then swaps the two.
  if (!m_bHasEarlier) m_bHasEarlier = s - 1 >= m_pBack->GetFirstFrame() && s - 1 < m_pBack->GetLastFrame();
}

void ReplayModeLogic::RefillBack() {
  Replay::ReplayController& main = *m_pMain;
  Replay::ReplayController& back = *m_pBack;
  const KIV::uint32 kMain = K(m_pMain);
  if (m_pFront->GetLastFrame() == kMain) return;
  const KIV::uint32 n = back.GetCurrentFrame();
  // The back buffer has been started and is continued by one frame a call, until it reaches K
  // frames past its first.
  if (n > back.GetFirstFrame()) {
    if (n > back.GetFirstFrame() + kMain) return;
    const KIV::uint32 kBack = K(m_pBack);
    // A frame at the back controller's own key-frame position gets a fresh simulation of the
    // interval before it. With an interval of 10 and n = 71, frames 61 to 70 are played with a
    // race step after each, and then 71 is recorded.
    if ((n - 1) % kBack == 0) {
      const bool paused = Unpause();
      StepRaceToPhaseZero();
      const KIV::uint32 d = n > kBack ? n - kBack : 1;
      back.Seek(d);
      if (main.GetCurrentFrame() != d) {
        // The main controller first plays the back buffer's first frame and then jumps to d, so
        // the run does not start from whatever state the race was left in.
        main.Seek(back.GetFirstFrame());
        main.PlayFrame();
        main.Seek(d);
      }
      for (KIV::uint32 i = 0; i < kBack; ++i) {
        back.PlayFrame();
        main.PlayFrame();
        if (m_pRace != nullptr) m_pRace->StepFrame();
      }
      Repause(paused);
    }
    back.SetRecordFrame(n);
    back.RecordFrame();
    return;
  }
  // First fill: the back buffer gets its first two frames straight from the main recording,
  // without a race step.
  main.Seek(n);
  main.PlayFrame();
  back.RecordFrame();
  main.PlayFrame();
  back.RecordFrame();
  main.Seek(n);
  // Playing those frames replaced the state on show; stepping the front controller back again from
  // one frame later restores it and its position.
  m_pFront->Seek(m_pFront->GetCurrentFrame() + 1);
  m_pFront->StepBack();
}

void ReplayModeLogic::StreamedBackwardStep() {
  if (m_pFront == nullptr) return;
  const KIV::uint32 mainCurrent = m_pMain->GetCurrentFrame();
  // Same starting frame as in memory mode, but without a back buffer to refill: backward play ends
  // where the front buffer's frames do.
  const KIV::uint32 s = m_bBackward ? m_pFront->GetCurrentFrame() : (mainCurrent >= 3 ? mainCurrent - 2 : 1);
  if (!m_bBackward) {
    m_pFront->Seek(s);
    m_bBackward = true;
  }
  m_bHasEarlier = m_pFront->StepBack();
}

void ReplayModeLogic::Interpolate(float fraction) {
  if (m_pMain == nullptr || m_pInterpolation == nullptr) return;
  const KIV::uint32 w = Word();
  bool ran = false;
  // GetLastFrame is a frame number and not a count, so the threshold is passed once playback is
  // beyond frame 300, however few frames the restarted controller holds.
  if ((w & kReplayPlayingForward) != 0 && !m_bBackward && m_bAligned &&
      m_pInterpolation->GetLastFrame() > kInterpolationStartFrames) {
    m_pInterpolation->PlayAt(m_pMain->GetCurrentFrame() - 1, fraction);
    ran = true;
  } else if ((w & kReplayPlayingBackward) != 0 && m_bBackward && m_pFront != nullptr) {
    // StepBack has already moved the position one frame down, so the frame on show is the current
    // one plus 1.
    m_pFront->StepBackAt(m_pFront->GetCurrentFrame() + 1, fraction);
    ran = true;
  }
  if (ran && fraction > 0.0f && m_pRace != nullptr) m_pRace->UpdateSimulationView();
}

// ---- seeking --------------------------------------------------------------------------------------

void ReplayModeLogic::Seek(KIV::uint32 frame) {
  if (m_pMain == nullptr || m_pInterpolation == nullptr) return;
  if (frame == 0) frame = 1;
  m_bBackward = false;
  m_pInterpolation->RestartAt(frame);
  if (m_pFront != nullptr && m_pBack != nullptr) {
    m_pFront->RestartAt(frame);
    // Fills the back buffer with the frames leading up to the target, so that backward play has
    // something to step into. This moves the main controller, which is why its own seek comes
    // after.
    if (m_pBack->IsReady()) Resimulate(m_pBack, frame);
  }
  m_pMain->Seek(frame);
  if (m_pRace == nullptr || !m_pRace->IsPaused()) return;
  // A paused replay shows the frame sought: the race runs up to it once.
  m_pRace->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
  StepRaceToPhaseZero();
  // Runs at least one step and on to the next phase 0, which the forward step below needs to pass
  // its alignment check. The main controller has advanced by then and is sought again.
  for (int i = 0; i < kMaxSteps; ++i) {
    m_pMain->PlayFrame();
    m_pRace->StepFrame();
    if (Phase() == 0) break;
  }
  m_pMain->Seek(frame);
  if (m_bUseHdd) {
    StreamedForwardStep();
  } else {
    MemoryForwardStep();
  }
  m_pRace->Update(0.0f, 0.0f, 0.0f);
  m_pRace->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
}

void ReplayModeLogic::SeekToKeyFrame(KIV::uint32 frame) {
  const KIV::uint32 k = K(m_pMain);
  // Rounds down to a key frame: with an interval of 50, frame 120 gives 101, 101 stays 101, and 0
  // gives 1.
  Seek(k * ((frame > 0 ? frame - 1 : 0) / k) + 1);
}

KIV::uint32 ReplayModeLogic::Resimulate(Replay::ReplayController* controller, KIV::uint32 end) {
  if (controller == nullptr || m_pMain == nullptr) return 0;
  const bool paused = Unpause();
  StepRaceToPhaseZero();
  const KIV::uint32 kMain = K(m_pMain);
  // Frame 1 has no key frame before it: the run starts there.
  const KIV::uint32 start = end >= 2 ? kMain * ((end - 2) / kMain) + 1 : 1;
  m_pMain->Seek(start);
  controller->RestartAt(start);
  const KIV::uint32 kc = K(controller);
  if (end == 0) end = 1;
  // Rounds end up to a key frame of the recording controller: with an interval of 10, 120 becomes
  // (119 / 10 + 1) * 10 + 1 = 121. The start was chosen from the end asked for.
  if ((end - 1) % kc != 0) end = ((end - 1) / kc + 1) * kc + 1;
  for (KIV::uint32 i = start; i <= end; ++i) {
    m_pMain->PlayFrame();
    controller->RecordFrame();
    // No race step follows the last frame, so the race is left at the frame recorded last.
    if (i != end && m_pRace != nullptr) m_pRace->StepFrame();
  }
  Repause(paused);
  controller->Seek(end);
  return start;
}

// ---- the rewind mode's buffers --------------------------------------------------------------------

void ReplayModeLogic::TakeOverRecordings(RewindModeLogic* rewindMode) {
  if (m_pBack == nullptr || m_pFront == nullptr || rewindMode == nullptr) return;
  Replay::ReplayController* source = rewindMode->GetController();
  if (source == nullptr) return;
  // In memory mode the back controller receives the rewind mode's recordings first; with
  // streaming, or once the back one is ready, the front one does, unless it is ready too.
  // GetRewindSource picks by the same storage mode.
  if (m_bUseHdd || m_pBack->IsReady()) {
    if (!m_pFront->IsReady()) m_pFront->TakeOverRecordings(source);
  } else {
    m_pBack->TakeOverRecordings(source);
  }
}

Replay::ReplayController* ReplayModeLogic::GetRewindSource() const { return m_bUseHdd ? m_pFront : m_pBack; }
