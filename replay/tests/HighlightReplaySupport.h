#pragma once
// Test support of the highlights: a real replay mode whose full replay keeps highlights. Its one
// element is a highlight element over a pose recordable (the pose names the frame it was recorded at)
// that samples frames 1, n + 1, 2n + 1 ... into its history; a marker is the newest sample at or
// before the frame after the one asked. While recording, the replay's current frame is the next frame
// to record: a marker asked at the current frame is kept at the frame before (every-frame sampling).
#include <algorithm>
#include <memory>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "replay/HighlightReplayElement.h"
#include "replay/RecordingPolicy.h"
#include "replay/ReplayController.h"
#include "replay/ReplayModeLogic.h"
#include "replay/ReplaySettings.h"
#include "replay/StateBuffer.h"
#include "replay/tests/ReplayTestSupport.h"

namespace replaytest {

// Settings of a full replay of one highlight element (history of `history` samples taken every
// `interval` frames, room for `markers` kept states, never overwritten) and the forward interpolation
// controller the replay mode needs.
inline Replay::ReplaySettings* MakeHighlightSettings(int interval, int history, int markers) {
  auto controller = [](Replay::ControllerPropertiesMode mode, Replay::ReplayElementProperties* element) {
    auto* c = MemNew<Replay::ReplayControllerProperties>();
    c->Mode = mode;
    c->FrameRate = 60;
    c->MaxSlotCount = 20;
    c->ReplayElementMaxLength = 600;
    c->MaxReplayElements = 1;
    c->KeyFrameInterval = 30;
    c->ReplayElementProperties.PushBack(element);
    return c;
  };
  auto* highlight = MemNew<Replay::HighlightReplayElementProperties>();
  highlight->MaxStateCount = markers;
  highlight->HystoryBufferSize = history;
  highlight->KeepInMemory = true;
  auto* policy = MemNew<Replay::ConstantFrameRatePolicy>();
  policy->FrameInterval = static_cast<KIV::uint32>(interval);
  highlight->RecordingPolicy = policy;
  highlight->RecordableObject = MemNew<PoseReplay>(40 * std::max(history, markers), 32);

  auto* interpolation = MemNew<Replay::ConstantFrameRateElementProperties>();
  interpolation->FrameInterval = 1;
  interpolation->MaxStateCount = 2;
  interpolation->Overwritable = true;
  interpolation->RecordableObject = MemNew<PoseReplay>(80, 32);

  auto* settings = MemNew<Replay::ReplaySettings>();
  settings->ReplayControllerProperties.PushBack(controller(Replay::FullReplay, highlight));
  settings->ReplayControllerProperties.PushBack(controller(Replay::ForwardInterpolation, interpolation));
  return settings;
}

// The replay mode of those settings over the race (which must outlive it). The race's play manager,
// when it has one, takes it as its highlights' replay source.
class HighlightReplay {
 public:
  explicit HighlightReplay(CAbsRace* race, int interval = 1, int history = 1024, int markers = 32)
      : m_settings(MakeHighlightSettings(interval, history, markers)),
        m_mode(std::make_unique<ReplayModeLogic>(race, &m_word, *m_settings)) {}
  ~HighlightReplay() {
    m_mode.reset();
    Replay::DeleteReplaySettings(m_settings);
  }
  HighlightReplay(const HighlightReplay&) = delete;
  HighlightReplay& operator=(const HighlightReplay&) = delete;

  ReplayModeLogic& Mode() { return *m_mode; }

  void StartRecording() {
    m_mode->StartRecording();
    m_mode->BeginRecording();
  }
  // Records on, the pose showing each frame's number, until the current frame (the next one to
  // record) is `frame`; recording starts first when it is not running.
  void RecordUntil(KIV::uint32 frame) {
    if (!m_mode->IsRecording()) StartRecording();
    for (int i = 0; i < (1 << 20) && m_mode->GetCurrentFrame() < frame; ++i) {
      Pose().ShowFrame(m_mode->GetCurrentFrame());
      m_mode->Step();
    }
  }
  void Record(KIV::uint32 frames) { RecordUntil(m_mode->GetCurrentFrame() + frames); }
  void StartPlayback() {
    m_mode->StartPlayback();
    m_mode->BeginPlayback();
  }
  // One game frame of the replay: a recorded or played frame.
  void Step() { m_mode->Step(); }
  KIV::uint32 CurrentFrame() { return m_mode->GetCurrentFrame(); }

  Replay::HighlightReplayElement& Element() {
    return *static_cast<Replay::HighlightReplayElement*>(m_mode->GetMainController()->GetElements()[0]);
  }
  PoseReplay& Pose() { return *static_cast<PoseReplay*>(Element().GetRecordable()); }
  // The frames of the states the replay keeps for highlights, in frame order.
  std::vector<int> Markers() {
    std::vector<int> frames;
    const Replay::StateBuffer* buffer = Element().GetStateBuffer();
    const KIV::uint32 slots = buffer != nullptr ? buffer->GetSlotCount() : 0;
    for (KIV::uint32 slot = 0; slot < slots; ++slot) {
      if (Element().GetMainFrame(slot) != 0) frames.push_back(static_cast<int>(Element().GetMainFrame(slot)));
    }
    std::sort(frames.begin(), frames.end());
    return frames;
  }

 private:
  KIV::uint32 m_word = 0;
  Replay::ReplaySettings* m_settings;
  std::unique_ptr<ReplayModeLogic> m_mode;
};

}  // namespace replaytest
