// The run-length element (runs of unchanged states, forced copies, stepping back through runs, cutting
// a run) and the highlight element (history sampling, extraction and removal).
#include <gtest/gtest.h>

#include <vector>

#include "replay/HighlightReplayElement.h"
#include "replay/RecordableState.h"
#include "replay/RecordingPolicy.h"
#include "replay/RunLengthReplayElement.h"
#include "replay/StateBuffer.h"
#include "replay/tests/ReplayTestSupport.h"

using Replay::HighlightReplayElement;
using Replay::RunLengthReplayElement;
using replaytest::MemoryInput;
using replaytest::MemoryOutput;
using replaytest::PoseReplay;

namespace {

// Yes at the frames listed.
class FramesPolicy : public Replay::RecordingPolicy {
 public:
  explicit FramesPolicy(std::vector<KIV::uint32> frames) : m_frames(std::move(frames)) {}
  // The answer is worked out afresh for each frame: clearing m_on first keeps a yes for frame 50
  // from lasting into frame 51. An empty list leaves it at no, and the order or repetition of the
  // listed frames makes no difference.
  void Update(const FrameRecord& record) override {
    m_on = false;
    for (KIV::uint32 f : m_frames) m_on = m_on || f == record.frame;
  }
  bool ShouldRecord() override { return m_on; }
  void Reset() override { m_on = false; }
  std::vector<KIV::uint32> m_frames;
  bool m_on = false;
};

class EveryTenthPolicy : public Replay::RecordingPolicy {
 public:
  // Yes at frames 1, 11, 21, 31 and so on, so the highlight tests that record 40 frames have
  // exactly four samples to choose from.
  void Update(const FrameRecord& record) override { m_on = record.frame % 10 == 1; }
  bool ShouldRecord() override { return m_on; }
  void Reset() override { m_on = false; }
  bool m_on = false;
};

// The recordable shows `value` as its whole pose.
void Show(PoseReplay& recordable, KIV::uint32 value) {
  // The three reals stay fixed, so two calls with the same value give an identical record and only
  // a new value counts as a change. PoseReplay::ShowFrame would differ on every frame and no run
  // could grow.
  recordable.m_live = {1.0f, 2.0f, 3.0f, value};
}

// (counter, run) of the stored states, oldest first.
std::vector<std::pair<KIV::uint32, int>> Runs(const RunLengthReplayElement& element, PoseReplay& recordable) {
  // Walks the ring from its oldest slot. Each state is loaded into the recordable to read its
  // counter, so the live pose is overwritten and ends as the newest stored state; a test that
  // records afterwards must show its pose again first.
  std::vector<std::pair<KIV::uint32, int>> runs;
  const Replay::StateBuffer* buffer = element.GetStateBuffer();
  for (KIV::uint32 i = 0; i < buffer->GetCount(); ++i) {
    // The ring's oldest slot need not be slot 0, so the position is wrapped. GetRun takes this
    // slot too, not the state's place in age order.
    const KIV::uint32 slot = buffer->Wrap(buffer->GetOldest() + i);
    recordable.LoadState(*buffer->GetState(slot), false);
    runs.push_back({recordable.m_live.counter, element.GetRun(slot)});
  }
  return runs;
}

}  // namespace

TEST(RunLengthElementTest, AnUnchangedStateRunsTo255AndIsStoredAgain) {
  PoseReplay recordable(8000, 64);
  RunLengthReplayElement element(&recordable, 8, true, nullptr);
  Show(recordable, 7);
  std::vector<KIV::uint32> stored;
  // Frame 1 stores the state and frames 2 to 255 only lengthen its run to 255. Frame 256 cannot
  // lengthen it further, so the same pose is stored a second time with a run of 1.
  for (KIV::uint32 frame = 1; frame <= 256; ++frame) {
    if (element.Record(frame)) stored.push_back(frame);
  }
  EXPECT_EQ(stored, (std::vector<KIV::uint32>{1, 256}));
  EXPECT_EQ(Runs(element, recordable), (std::vector<std::pair<KIV::uint32, int>>{{7, 255}, {7, 1}}));
  EXPECT_EQ(element.GetFirst(), 1u);
  EXPECT_EQ(element.GetLast(), 256u);
}

TEST(RunLengthElementTest, AChangeEndsTheRunAndItsRecordCarriesTheRun) {
  PoseReplay recordable(8000, 64);
  RunLengthReplayElement element(&recordable, 8, true, nullptr);
  element.SetIndex(1);
  for (KIV::uint32 frame = 1; frame <= 12; ++frame) {
    Show(recordable, frame < 10 ? 1 : 2);
    const bool stored = element.Record(frame);
    EXPECT_EQ(stored, frame == 1 || frame == 10);
    if (frame == 10) {
      MemoryOutput out;
      // Written while frame 10's state is the newest. Its record is five bytes longer than the
      // state: four for the element index and one for the run of the state before it, here 9 for
      // frames 1 to 9. A state's own run is still growing when it is written, so only the next
      // record can carry it.
      const KIV::uint32 size = element.WriteFrame(&out, *element.GetLastState(), frame);
      EXPECT_EQ(size, element.GetLastState()->GetSize() + 5);
      ASSERT_EQ(out.m_bytes.size(), size);
      EXPECT_EQ(out.m_bytes[0], 1);  // the index
      EXPECT_EQ(out.m_bytes[4], 9);  // the run of the state before
    }
  }
  EXPECT_EQ(Runs(element, recordable), (std::vector<std::pair<KIV::uint32, int>>{{1, 9}, {2, 3}}));
}

TEST(RunLengthElementTest, AForcePolicyStoresAnUnchangedState) {
  PoseReplay recordable(8000, 64);
  // The pose never changes here, so the copy at frame 50 comes from the policy alone. It ends the
  // first run at 49 frames, and the second covers 50 to 60, which is 11.
  FramesPolicy force({50});
  RunLengthReplayElement element(&recordable, 8, true, &force);
  Show(recordable, 4);
  std::vector<KIV::uint32> stored;
  for (KIV::uint32 frame = 1; frame <= 60; ++frame) {
    if (element.Record(frame)) stored.push_back(frame);
  }
  EXPECT_EQ(stored, (std::vector<KIV::uint32>{1, 50}));
  EXPECT_EQ(Runs(element, recordable), (std::vector<std::pair<KIV::uint32, int>>{{4, 49}, {4, 11}}));
}

TEST(RunLengthElementTest, PlaybackHoldsEachRunAndStepBackWalksRunsBackwards) {
  PoseReplay recordable(8000, 64);
  RunLengthReplayElement element(&recordable, 8, true, nullptr);
  // Runs: 1 for frames 1-5, 2 for 6-8, 3 for 9-10.
  for (KIV::uint32 frame = 1; frame <= 10; ++frame) {
    Show(recordable, frame <= 5 ? 1 : frame <= 8 ? 2 : 3);
    element.Record(frame);
  }
  // Recording left the element at its newest state, so playback is placed on the first frame
  // before stepping forward.
  element.Seek(1);
  std::vector<KIV::uint32> shown;
  for (KIV::uint32 frame = 1; frame <= 10; ++frame) {
    element.PlayFrame(frame);
    shown.push_back(recordable.m_live.counter);
  }
  EXPECT_EQ(shown, (std::vector<KIV::uint32>{1, 1, 1, 1, 1, 2, 2, 2, 3, 3}));

  element.Seek(6);
  shown.clear();
  for (KIV::uint32 frame = 6; frame >= 4; --frame) {
    element.StepBack(frame);
    shown.push_back(recordable.m_live.counter);
  }
  // Frame 6 is the first of its run and shows it; frame 5 the previous run.
  EXPECT_EQ(shown, (std::vector<KIV::uint32>{2, 1, 1}));
}

TEST(RunLengthElementTest, SetRecordFrameCutsTheRunHoldingTheFrame) {
  PoseReplay recordable(8000, 64);
  RunLengthReplayElement element(&recordable, 8, true, nullptr);
  for (KIV::uint32 frame = 1; frame <= 10; ++frame) {
    Show(recordable, frame <= 5 ? 1 : frame <= 8 ? 2 : 3);
    element.Record(frame);
  }
  // Inside an older run: it ends at frame 6, the later state goes.
  element.SetRecordFrame(7);
  // Frame 7 is the next to be recorded, so the run of frames 6 to 8 keeps only frame 6 and the
  // state of frames 9 and 10 is dropped.
  EXPECT_EQ(Runs(element, recordable), (std::vector<std::pair<KIV::uint32, int>>{{1, 5}, {2, 1}}));
  Show(recordable, 2);
  // The pose equals the state whose run was cut, so that run grows from 1 to 2 and no new state is
  // stored.
  element.Record(7);
  EXPECT_EQ(Runs(element, recordable), (std::vector<std::pair<KIV::uint32, int>>{{1, 5}, {2, 2}}));
  // Inside the newest run: it is cut the same way.
  Show(recordable, 2);
  element.Record(8);
  element.SetRecordFrame(8);
  EXPECT_EQ(Runs(element, recordable), (std::vector<std::pair<KIV::uint32, int>>{{1, 5}, {2, 2}}));
  // On the first frame of a run: the run goes entirely.
  element.SetRecordFrame(6);
  // Cutting at frame 6 would leave its run with no frames, so the state itself is removed and the
  // run of frames 1 to 5 stays whole.
  EXPECT_EQ(Runs(element, recordable), (std::vector<std::pair<KIV::uint32, int>>{{1, 5}}));
}

TEST(RunLengthElementTest, StreamRecordsRebuildTheRuns) {
  PoseReplay recordable(8000, 64);
  RunLengthReplayElement writer(&recordable, 8, true, nullptr);
  MemoryOutput stream;
  for (KIV::uint32 frame = 1; frame <= 12; ++frame) {
    Show(recordable, frame < 4 ? 1 : frame < 10 ? 2 : 3);
    // Only frames that store a state are written: 1, 4 and 10, which gives the three records read
    // back below.
    if (writer.Record(frame)) writer.WriteFrame(&stream, *writer.GetLastState(), frame);
  }
  PoseReplay target(8000, 64);
  RunLengthReplayElement reader(&target, 8, true, nullptr);
  reader.SetOverwritable(true);
  MemoryInput input(stream.m_bytes);
  KIV::uint8 index[4];
  for (int i = 0; i < 3; ++i) {
    // The index leads each record and ReadFrame does not consume it, so it must be read off first
    // or the record would be parsed four bytes early.
    ASSERT_TRUE(input.Read(index, 4));
    EXPECT_GT(reader.ReadFrame(input, 1), 0u);
  }
  // The records of frames 4 and 10 bring the runs 3 and 6 of the states before them. No record
  // follows the last state, so its run stays 1 although the writer held it for frames 10 to 12.
  EXPECT_EQ(Runs(reader, target), (std::vector<std::pair<KIV::uint32, int>>{{1, 3}, {2, 6}, {3, 1}}));
  EXPECT_EQ(reader.GetFirst(), 1u);
  EXPECT_EQ(reader.GetLast(), 10u);  // playback from a file ends at the newest state's first frame
}

TEST(RunLengthElementTest, ASnapshotKeepsTheRuns) {
  PoseReplay recordable(8000, 64);
  RunLengthReplayElement source(&recordable, 8, true, nullptr);
  for (KIV::uint32 frame = 1; frame <= 20; ++frame) {
    // Integer division gives counters 0, 1, 2 and 3 with runs of 5, 6, 6 and 3 frames.
    Show(recordable, frame / 6);
    source.Record(frame);
  }
  MemoryOutput out;
  const KIV::uint32 saved = source.Save(out);
  RunLengthReplayElement copy(&recordable, 8, true, nullptr);
  MemoryInput in(out.m_bytes);
  EXPECT_EQ(copy.Load(in), saved);
  EXPECT_EQ(Runs(copy, recordable), Runs(source, recordable));
  // Unlike the frame records, a snapshot also keeps the length of the newest run, so the copy ends
  // at frame 20 and not at 18, where that run starts.
  EXPECT_EQ(copy.GetLast(), 20u);
}

TEST(HighlightElementTest, ExtractCopiesTheNearestEarlierSampleOnce) {
  PoseReplay recordable(8000, 64);
  EveryTenthPolicy policy;
  HighlightReplayElement element(&recordable, 4, true, 8, &policy, nullptr);
  EXPECT_EQ(element.ExtractHighlight(25), 0u);  // nothing sampled yet
  for (KIV::uint32 frame = 1; frame <= 40; ++frame) {
    recordable.ShowFrame(frame);
    // Samples go to the history buffer, so Record reports nothing stored and the element's own
    // state buffer stays empty until a highlight is extracted.
    EXPECT_FALSE(element.Record(frame));
  }
  EXPECT_TRUE(element.GetStateBuffer()->IsEmpty());
  EXPECT_EQ(element.ExtractHighlight(25), 21u);
  // Asking again finds sample 21 already extracted: the same frame is returned and no second copy
  // is added.
  EXPECT_EQ(element.ExtractHighlight(25), 21u);
  EXPECT_EQ(element.GetStateBuffer()->GetCount(), 1u);
  EXPECT_EQ(element.ExtractHighlight(31), 31u);
  EXPECT_EQ(element.GetFirst(), 21u);
  EXPECT_EQ(element.GetLast(), 31u);
  // The extracted sample is the one of frame 21.
  recordable.LoadState(*element.GetStateBuffer()->GetState(element.GetStateBuffer()->GetOldest()), false);
  EXPECT_EQ(recordable.m_live.counter, 21u);
}

TEST(HighlightElementTest, RemovingHighlightsMovesTheCounters) {
  PoseReplay recordable(8000, 64);
  EveryTenthPolicy policy;
  HighlightReplayElement element(&recordable, 4, true, 8, &policy, nullptr);
  for (KIV::uint32 frame = 1; frame <= 40; ++frame) {
    recordable.ShowFrame(frame);
    element.Record(frame);
  }
  // Frame 21 is in the history, but removal looks only at extracted states.
  EXPECT_FALSE(element.RemoveHighlight(21));  // never extracted
  element.ExtractHighlight(11);
  element.ExtractHighlight(21);
  element.ExtractHighlight(31);
  // Removal needs the exact frame of an extracted state; ExtractHighlight(25) would have settled
  // for 21.
  EXPECT_FALSE(element.RemoveHighlight(25));
  EXPECT_TRUE(element.RemoveHighlight(11));
  EXPECT_EQ(element.GetFirst(), 21u);
  EXPECT_TRUE(element.RemoveHighlight(31));
  EXPECT_EQ(element.GetLast(), 21u);
  // With the last highlight gone, the first and last frames and both totals return to 0.
  EXPECT_TRUE(element.RemoveHighlight(21));
  EXPECT_TRUE(element.GetStateBuffer()->IsEmpty());
  EXPECT_EQ(element.GetFirst(), 0u);
  EXPECT_EQ(element.GetLast(), 0u);
  EXPECT_EQ(element.GetTotalFirst(), 0u);
  EXPECT_EQ(element.GetTotalLast(), 0u);
}

TEST(HighlightElementTest, AHistoryOfThreeKeepsTheThreeNewestSamples) {
  PoseReplay recordable(8000, 64);
  EveryTenthPolicy policy;
  HighlightReplayElement element(&recordable, 4, true, 3, &policy, nullptr);
  for (KIV::uint32 frame = 1; frame <= 60; ++frame) {
    recordable.ShowFrame(frame);
    element.Record(frame);
  }
  // Samples 1 .. 51 were taken; 31, 41, 51 remain, so earlier frames find the oldest of them.
  EXPECT_EQ(element.ExtractHighlight(15), 31u);
  // With 31, 41 and 51 left, the rule of the nearest earlier sample holds again: 45 finds 41 and
  // 59 finds 51.
  EXPECT_EQ(element.ExtractHighlight(45), 41u);
  EXPECT_EQ(element.ExtractHighlight(59), 51u);
}

TEST(HighlightElementTest, PlaybackAndACutOfTheHistory) {
  PoseReplay recordable(8000, 64);
  recordable.SetInterpolate(true);
  EveryTenthPolicy policy;
  HighlightReplayElement element(&recordable, 4, true, 8, &policy, nullptr);
  for (KIV::uint32 frame = 1; frame <= 40; ++frame) {
    recordable.ShowFrame(frame);
    element.Record(frame);
  }
  element.ExtractHighlight(11);
  element.ExtractHighlight(21);
  element.Seek(11);
  element.PlayFrame(16);
  // Frame 16 lies halfway between the highlights at 11 and 21, and x equals the frame number, so
  // the blend gives 11 + 10 * 0.5 = 16. Either sample alone would show 11 or 21.
  EXPECT_FLOAT_EQ(recordable.m_live.x, 16.0f);
  // Cutting at 25 drops the history samples from 31 on.
  element.SetRecordFrame(25);
  // Samples 1, 11 and 21 remain, so frame 39 finds 21 where it would have found 31 before the cut.
  EXPECT_EQ(element.ExtractHighlight(39), 21u);
  EXPECT_EQ(element.GetHistoryBuffer()->GetCount(), 3u);
}
