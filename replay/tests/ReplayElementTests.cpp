// Replay elements: which frames the constant and variable kinds store, how playback blends and steps
// back, seeking and cutting a recording, stream records, buffer swaps and snapshots.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kiv/core/Allocator.h"
#include "replay/ConstantFrameRateElement.h"
#include "replay/RecordableState.h"
#include "replay/RecordingPolicy.h"
#include "replay/StateBuffer.h"
#include "replay/VariableFrameRateElement.h"
#include "replay/tests/ReplayTestSupport.h"

using Replay::ConstantFrameRateElement;
using Replay::ReplayElement;
using Replay::VariableFrameRateElement;
using replaytest::MemoryInput;
using replaytest::MemoryOutput;
using replaytest::PoseReplay;

namespace {

// Elements made by Create are released with MemDelete, not plain delete, so the pointer type
// carries the deleter with it. unique_ptr skips the deleter for a null pointer, so a refused
// creation could be held here too.
struct ElementDeleter {
  void operator()(ReplayElement* element) const { MemDelete(element); }
};
using ElementPtr = std::unique_ptr<ReplayElement, ElementDeleter>;

// The element drives the recordable through the raw pointer given here, since PlayFrame and Seek
// take none. The tests declare the recordable first, so that it is destroyed after the element.
ElementPtr MakeConstant(PoseReplay& recordable, KIV::uint32 capacity, KIV::uint32 interval) {
  return ElementPtr(ConstantFrameRateElement::Create(&recordable, capacity, true, interval));
}

// Records frames first..last, the recordable showing each frame.
void RecordFrames(ReplayElement& element, PoseReplay& recordable, KIV::uint32 first, KIV::uint32 last) {
  // Both ends are included: 7 to 7 records one frame, and a first above last records none.
  // Record's result is dropped, because some tests run on past a full buffer and then check the
  // counters.
  for (KIV::uint32 frame = first; frame <= last; ++frame) {
    recordable.ShowFrame(frame);
    element.Record(frame);
  }
}

// The counters of the stored states, oldest first.
std::vector<KIV::uint32> StoredFrames(const ReplayElement& element, PoseReplay& recordable) {
  std::vector<KIV::uint32> frames;
  const Replay::StateBuffer* buffer = element.GetStateBuffer();
  for (KIV::uint32 i = 0; i < buffer->GetCount(); ++i) {
    // Loading overwrites the recordable's live values. A test that checks playback afterwards
    // first calls ShowFrame, or it could mistake what this loop left behind for a played state.
    // The index is not wrapped, so GetState has to accept one that runs past the end of the ring.
    recordable.LoadState(*buffer->GetState(buffer->GetOldest() + i), false);
    frames.push_back(recordable.m_live.counter);
  }
  return frames;
}

// A policy whose answer the test sets frame by frame.
class SwitchPolicy : public Replay::RecordingPolicy {
 public:
  void Update(const FrameRecord& record) override { m_seen.push_back(record.frame); }
  // Asking does not change the answer, and Update only notes the frame. The answer therefore holds
  // until the test sets m_on again, which it must do before the Record call it is meant for.
  bool ShouldRecord() override { return m_on; }
  void Reset() override {}
  bool m_on = false;
  std::vector<KIV::uint32> m_seen;
};

}  // namespace

TEST(ConstantElementTest, IntervalFourStoresFramesOneFiveNineAndBlendsBetweenThem) {
  PoseReplay recordable(4000, 64);
  recordable.SetInterpolate(true);
  ElementPtr element = MakeConstant(recordable, 10, 4);
  ASSERT_TRUE(element->HasStateBuffer());
  // Samples fall on 1, 1 + 4 and 1 + 8. The three states stay well below the capacity of 10, so
  // nothing is overwritten or refused.
  RecordFrames(*element, recordable, 1, 9);
  EXPECT_EQ(StoredFrames(*element, recordable), (std::vector<KIV::uint32>{1, 5, 9}));
  EXPECT_EQ(element->GetFirst(), 1u);
  EXPECT_EQ(element->GetLast(), 9u);

  // StoredFrames left the state of frame 9 in the recordable. Frame 0 matches no sample, so what
  // is checked next can only come from playback.
  recordable.ShowFrame(0);
  EXPECT_TRUE(element->PlayFrame(3));
  // Frame 3 lies halfway from 1 to 5: (3 - 1) / (5 - 1) = 0.5, and x becomes 1 + 0.5 * 4 = 3.
  EXPECT_FLOAT_EQ(recordable.m_lastT, 0.5f);
  EXPECT_EQ(recordable.m_blendFrom, 1u);
  EXPECT_EQ(recordable.m_blendTo, 5u);
  EXPECT_FLOAT_EQ(recordable.m_live.x, 3.0f);

  // Backwards, a frame on a sample uses the interval below it, the later sample first.
  recordable.m_blends = 0;
  EXPECT_TRUE(element->StepBack(5));
  EXPECT_EQ(recordable.m_blends, 0);
  EXPECT_EQ(recordable.m_live.counter, 5u);
  // Going back, the fraction is measured down from the later sample: (5 - 3) / (5 - 1) = 0.5. It
  // equals the forward value only because 3 is the midpoint, so the swapped ends and the direction
  // flag are checked as well.
  EXPECT_TRUE(element->StepBack(3));
  EXPECT_EQ(recordable.m_blendFrom, 5u);
  EXPECT_EQ(recordable.m_blendTo, 1u);
  EXPECT_FLOAT_EQ(recordable.m_lastT, 0.5f);
  EXPECT_FALSE(recordable.m_lastForward);

  // The ends: no more to play at the last frame, none to step back at the first.
  EXPECT_FALSE(element->PlayFrame(9));
  // False tells the caller that the end is reached, not that nothing was applied: the sample on
  // that frame is still loaded, here and at frame 1 below.
  EXPECT_EQ(recordable.m_live.counter, 9u);
  EXPECT_FALSE(element->StepBack(1));
  EXPECT_EQ(recordable.m_live.counter, 1u);
}

TEST(ConstantElementTest, FractionalPlaybackAndAnElementThatDoesNotBlend) {
  PoseReplay recordable(4000, 64);
  ElementPtr element = MakeConstant(recordable, 10, 4);
  RecordFrames(*element, recordable, 1, 9);
  // Without "Interpolate" a frame between samples applies nothing.
  recordable.ShowFrame(0);
  element->PlayFrame(3);
  EXPECT_EQ(recordable.m_live.counter, 0u);
  // Frame 5 is itself a sample, so its state is loaded whole and no blending is needed.
  element->PlayFrame(5);
  EXPECT_EQ(recordable.m_live.counter, 5u);

  recordable.SetInterpolate(true);
  // The fraction is added going forwards: (2.5 - 1) / 4 = 0.375.
  element->PlayAt(2, 0.5f);  // 2.5 between 1 and 5
  EXPECT_FLOAT_EQ(recordable.m_lastT, 0.375f);
  // Going back, the fraction is subtracted from the frame, 8 - 0.5 = 7.5, and the distance is
  // taken from the later sample: (9 - 7.5) / 4 = 0.375.
  element->StepBackAt(8, 0.5f);  // 7.5 between 9 and 5
  EXPECT_FLOAT_EQ(recordable.m_lastT, 0.375f);
  EXPECT_EQ(recordable.m_blendFrom, 9u);
}

TEST(ConstantElementTest, OverwritingKeepsTheNewestAndTheWholeRecordingsFirstFrame) {
  PoseReplay recordable(4000, 64);
  ElementPtr element = MakeConstant(recordable, 3, 1);
  element->SetOverwritable(true);
  // Five states go into three slots, so 4 and 5 push out 1 and 2. The first frame in memory moves
  // up to 3, while the total first stays at 1 because it describes everything that was recorded.
  RecordFrames(*element, recordable, 1, 5);
  EXPECT_EQ(element->GetFirst(), 3u);
  EXPECT_EQ(element->GetLast(), 5u);
  EXPECT_EQ(element->GetTotalFirst(), 1u);
  EXPECT_EQ(StoredFrames(*element, recordable), (std::vector<KIV::uint32>{3, 4, 5}));
  // k = 1 loads the sample on the frame.
  element->PlayFrame(4);
  EXPECT_EQ(recordable.m_live.counter, 4u);

  // Not overwritable: the fourth state is refused and the counters stay.
  ElementPtr refusing = MakeConstant(recordable, 3, 1);
  RecordFrames(*refusing, recordable, 1, 5);
  EXPECT_EQ(refusing->GetFirst(), 1u);
  EXPECT_EQ(refusing->GetLast(), 3u);
}

TEST(ConstantElementTest, AnIntervalOfZeroIsRefusedAtCreation) {
  PoseReplay recordable(4000, 64);
  // Refusal here means a null result, so there is nothing to release. It differs from an element
  // that is created but has no buffer, as in the next test.
  EXPECT_EQ(ConstantFrameRateElement::Create(&recordable, 4, true, 0), nullptr);
}

TEST(ConstantElementTest, AnArenaTooSmallLeavesTheElementWithoutBuffer) {
  PoseReplay recordable(10, 64);
  ElementPtr element = MakeConstant(recordable, 2, 1);
  // Failing to get a buffer does not fail the creation. Callers have to ask HasStateBuffer, and
  // Record and PlayFrame answer false instead of using a buffer that is not there.
  ASSERT_NE(element, nullptr);
  EXPECT_FALSE(element->HasStateBuffer());
  EXPECT_FALSE(element->Record(1));
  EXPECT_FALSE(element->PlayFrame(1));
}

TEST(ConstantElementTest, StreamRecordsLandOnTheFramesTheIntervalSamples) {
  PoseReplay source(4000, 64);
  ElementPtr writer = MakeConstant(source, 10, 4);
  writer->SetIndex(3);
  RecordFrames(*writer, source, 1, 9);
  // Stream records of the three samples: index, then the state.
  MemoryOutput stream;
  const Replay::StateBuffer* buffer = writer->GetStateBuffer();
  for (KIV::uint32 i = 0; i < buffer->GetCount(); ++i) {
    const Replay::RecordableState& state = *buffer->GetState(buffer->GetOldest() + i);
    // With a null stream WriteFrame only reports the size, and it must agree with the real write.
    // The four extra bytes are the index; the constant kind stores no frame number, so the reader
    // has to be told the frame.
    EXPECT_EQ(writer->WriteFrame(nullptr, state, 0), state.GetSize() + 4);
    EXPECT_EQ(writer->WriteFrame(&stream, state, 0), state.GetSize() + 4);
  }
  ASSERT_GE(stream.m_bytes.size(), 4u);
  // The index is written low byte first, so 3 shows up in byte 0.
  EXPECT_EQ(stream.m_bytes[0], 3);

  PoseReplay target(4000, 64);
  ElementPtr reader = MakeConstant(target, 10, 4);
  reader->SetOverwritable(true);
  MemoryInput input(stream.m_bytes);
  KIV::uint8 index[4];
  // ReadFrame starts at the state, so the caller must take the four index bytes off the stream
  // before each record.
  ASSERT_TRUE(input.Read(index, 4));
  // The samples lie on 1, 5, 9 and 13. Frame 6 is between two of them and the state lands on the
  // next one, 9; frame 13 below is on a sample and stays there. The returned size leaves out the
  // index.
  const KIV::uint32 size = reader->ReadFrame(input, 6);
  EXPECT_EQ(size, buffer->GetState(buffer->GetOldest())->GetSize());
  EXPECT_EQ(reader->GetFirst(), 9u);
  EXPECT_EQ(reader->GetLast(), 9u);
  ASSERT_TRUE(input.Read(index, 4));
  EXPECT_GT(reader->ReadFrame(input, 13), 0u);
  EXPECT_EQ(reader->GetLast(), 13u);
  // A record that breaks off is reported.
  MemoryInput broken(stream.m_bytes.data() + 4, 6);
  EXPECT_EQ(reader->ReadFrame(broken, 17), 0u);
}

TEST(ConstantElementTest, SeekRestoresTheStatesFromTheOldestForACumulativeRecordable) {
  PoseReplay recordable(4000, 64);
  ElementPtr element = MakeConstant(recordable, 10, 2);
  RecordFrames(*element, recordable, 1, 9);
  element->Seek(6);  // samples 1 3 5 7 9: the target is 5
  EXPECT_TRUE(recordable.m_sequence.empty());  // not cumulative: nothing applied

  // When states build on each other, loading 5 alone would miss what 1 and 3 contributed, so the
  // seek has to apply them in order from the oldest.
  recordable.m_cumulative = true;
  element->Seek(6);
  EXPECT_EQ(recordable.m_sequence, (std::vector<KIV::uint32>{1, 3, 5}));
  // The play index is a slot in the ring, not a distance from the oldest state. It therefore has
  // to be compared with a wrapped value: 5 is two places after 1.
  EXPECT_EQ(element->GetPlayIndex(), element->GetStateBuffer()->Wrap(element->GetStateBuffer()->GetOldest() + 2));
  // Beyond the recording the seek stops at the newest sample.
  element->Seek(100);
  // One pass from 1 is expected, not the earlier 1, 3, 5 followed by more: each seek starts again
  // from the oldest state instead of going on from the previous target.
  EXPECT_EQ(recordable.m_sequence, (std::vector<KIV::uint32>{1, 3, 5, 7, 9}));

  // Cutting at 6 keeps the samples before it.
  element->SetRecordFrame(6);
  EXPECT_EQ(StoredFrames(*element, recordable), (std::vector<KIV::uint32>{1, 3, 5}));
  // After the cut the newest sample is 5, so the next one is due at 5 + 2 = 7 and recording goes
  // on without a gap in the interval.
  RecordFrames(*element, recordable, 7, 7);
  EXPECT_EQ(StoredFrames(*element, recordable), (std::vector<KIV::uint32>{1, 3, 5, 7}));
}

TEST(ReplayElementTest, ApplySamplesWithEqualFramesAppliesThatOneStateThroughTheThresholds) {
  PoseReplay recordable(4000, 64);
  recordable.SetInterpolate(true);
  ElementPtr element = MakeConstant(recordable, 10, 4);
  RecordFrames(*element, recordable, 1, 5);
  // Playing past the newest sample (its slot used twice) on an element whose last frame was moved.
  element->SetTotalLast(7);
  // The using-declaration makes the protected name accessible through Probe, but the member
  // pointer taken from it keeps the type of the class that declares the function. That is why it
  // can be applied to an object that is no Probe.
  struct Probe : ConstantFrameRateElement {
    using ConstantFrameRateElement::ApplySamples;
  };
  const Replay::StateBuffer* buffer = element->GetStateBuffer();
  const Replay::RecordableState* newest = buffer->GetState(buffer->GetNewest());
  recordable.ShowFrame(0);
  // The protected operation is reached through a member pointer named in Probe: the element is a
  // ConstantFrameRateElement, not a Probe, so it is not cast to one.
  const auto apply = &Probe::ApplySamples;
  auto* constant = static_cast<ConstantFrameRateElement*>(element.get());
  // Between equal frames the fraction would be (7 - 5) / (5 - 5), a division by zero. The state
  // has to be applied without working it out, which the blend count of 0 confirms.
  EXPECT_TRUE((constant->*apply)(newest, 5, newest, 5, 7));
  EXPECT_EQ(recordable.m_live.counter, 5u);
  EXPECT_EQ(recordable.m_blends, 0);
}

TEST(VariableElementTest, EveryFrameWithoutExtractionStoresEachFrame) {
  PoseReplay recordable(4000, 64);
  replaytest::AlwaysPolicy always;
  VariableFrameRateElement element(&recordable, 8, true, &always, nullptr);
  RecordFrames(element, recordable, 1, 5);
  EXPECT_EQ(StoredFrames(element, recordable), (std::vector<KIV::uint32>{1, 2, 3, 4, 5}));
  const Replay::StateBuffer* buffer = element.GetStateBuffer();
  // The frame table is indexed by slot, so the position counted from the oldest state must be
  // wrapped before the lookup.
  for (KIV::uint32 i = 0; i < 5; ++i) EXPECT_EQ(element.GetSlotFrame(buffer->Wrap(buffer->GetOldest() + i)), i + 1);
  EXPECT_EQ(element.GetFirst(), 1u);
  EXPECT_EQ(element.GetLast(), 5u);
}

TEST(VariableElementTest, ACandidateCapturedAtTenAndCommittedAtFourteenIsStoredWithTen) {
  PoseReplay recordable(4000, 64);
  SwitchPolicy commit, extract;
  VariableFrameRateElement element(&recordable, 8, true, &commit, &extract);
  for (KIV::uint32 frame = 1; frame <= 16; ++frame) {
    recordable.ShowFrame(frame);
    // Two policies share the work: extraction captures a candidate and commit stores it. At frame
    // 1 commit is on with no candidate yet, so frame 1 itself is stored. At 14 the candidate from
    // 10 is stored in place of the live state.
    extract.m_on = frame == 10;
    commit.m_on = frame == 1 || frame == 14;
    element.Record(frame);
  }
  EXPECT_EQ(StoredFrames(element, recordable), (std::vector<KIV::uint32>{1, 10}));
  const Replay::StateBuffer* buffer = element.GetStateBuffer();
  EXPECT_EQ(element.GetSlotFrame(buffer->GetNewest()), 10u);
  EXPECT_EQ(element.GetFirst(), 1u);
  // The last frame follows the frames passed to Record, not the samples, so it reaches 16 although
  // the newest state belongs to 10.
  EXPECT_EQ(element.GetLast(), 16u);
  EXPECT_EQ(element.GetTotalLast(), 16u);
  // The stream record carries the frame stored with the state.
  MemoryOutput out;
  // The eight extra bytes are the index and then the frame, which puts the low byte of the frame
  // at byte 4. It reads 10 even though 14 is passed in.
  EXPECT_EQ(element.WriteFrame(&out, *element.GetLastState(), 14), element.GetLastState()->GetSize() + 8);
  ASSERT_GE(out.m_bytes.size(), 8u);
  EXPECT_EQ(out.m_bytes[4], 10);
}

TEST(VariableElementTest, AFullBufferRefusesAndStepsLastBack) {
  PoseReplay recordable(4000, 64);
  replaytest::AlwaysPolicy always;
  VariableFrameRateElement element(&recordable, 2, true, &always, nullptr);
  RecordFrames(element, recordable, 1, 2);
  recordable.ShowFrame(3);
  // For this kind the last frame also moves on frames that store nothing. A refused state must
  // take that step back, or the recording would claim a frame 3 that it does not hold.
  EXPECT_FALSE(element.Record(3));
  EXPECT_EQ(element.GetLast(), 2u);
  EXPECT_EQ(element.GetTotalLast(), 2u);
  EXPECT_EQ(StoredFrames(element, recordable), (std::vector<KIV::uint32>{1, 2}));
}

TEST(VariableElementTest, PlaybackWalksTheSlotsBothWays) {
  PoseReplay recordable(4000, 64);
  recordable.SetInterpolate(true);
  SwitchPolicy policy;
  VariableFrameRateElement element(&recordable, 8, true, &policy, nullptr);
  for (KIV::uint32 frame = 1; frame <= 9; ++frame) {
    recordable.ShowFrame(frame);
    // The gaps are uneven, two frames and then six, so the fraction has to come from the stored
    // frames. At frame 6 it is (6 - 3) / (9 - 3) = 0.5, which gives x = 3 + 0.5 * 6 = 6.
    policy.m_on = frame == 1 || frame == 3 || frame == 9;
    element.Record(frame);
  }
  // Recording leaves no play position to rely on, so each direction begins with a seek to its own
  // end.
  element.Seek(1);
  std::vector<float> shown;
  for (KIV::uint32 frame = 1; frame <= 9; ++frame) {
    element.PlayFrame(frame);
    shown.push_back(recordable.m_live.x);
  }
  // The vectors are compared exactly, without the tolerance of EXPECT_FLOAT_EQ, so fractions such
  // as 1/6 must still blend to whole numbers.
  EXPECT_EQ(shown, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  shown.clear();
  element.Seek(9);
  // The counter is unsigned: stopping at 1 lets it fall to 0 and end the loop, whereas a test for
  // >= 0 would hold forever.
  for (KIV::uint32 frame = 9; frame >= 1; --frame) {
    element.StepBack(frame);
    shown.push_back(recordable.m_live.x);
  }
  EXPECT_EQ(shown, (std::vector<float>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(VariableElementTest, SetRecordFrameBetweenTwoSamplesKeepsTheEarlier) {
  PoseReplay recordable(4000, 64);
  SwitchPolicy policy;
  VariableFrameRateElement element(&recordable, 8, true, &policy, nullptr);
  for (KIV::uint32 frame = 1; frame <= 9; ++frame) {
    recordable.ShowFrame(frame);
    policy.m_on = frame % 4 == 1;
    element.Record(frame);
  }
  ASSERT_EQ(StoredFrames(element, recordable), (std::vector<KIV::uint32>{1, 5, 9}));
  // The slot of frame 9 is noted before the cut, because afterwards GetNewest gives the slot of 5.
  // The cut must also zero the table entry of the slot it gives up.
  const KIV::uint32 cut = element.GetStateBuffer()->GetNewest();
  element.SetRecordFrame(7);
  EXPECT_EQ(StoredFrames(element, recordable), (std::vector<KIV::uint32>{1, 5}));
  EXPECT_EQ(element.GetSlotFrame(cut), 0u);
  recordable.LoadState(*element.GetLastState(), false);
  EXPECT_EQ(recordable.m_live.counter, 5u);
  // On a sample's own frame that sample goes too.
  element.SetRecordFrame(5);
  EXPECT_EQ(StoredFrames(element, recordable), (std::vector<KIV::uint32>{1}));
}

TEST(VariableElementTest, FindSlotByFrameAfterTheRingWrapped) {
  PoseReplay recordable(4000, 64);
  SwitchPolicy policy;
  policy.m_on = true;
  VariableFrameRateElement element(&recordable, 4, true, &policy, nullptr);
  element.SetOverwritable(true);
  // Seven states go into four slots, so 10, 20 and 30 are overwritten and the newest state sits in
  // a lower slot than the oldest. Slot order is then no longer frame order, and the search has to
  // follow the ring from the oldest.
  for (KIV::uint32 frame = 10; frame <= 70; frame += 10) {
    recordable.ShowFrame(frame);
    element.Record(frame);
  }
  const Replay::StateBuffer& buffer = *element.GetStateBuffer();
  ASSERT_EQ(StoredFrames(element, recordable), (std::vector<KIV::uint32>{40, 50, 60, 70}));
  ASSERT_GT(buffer.GetOldest(), buffer.GetNewest());  // wrapped
  struct Case {
    KIV::uint32 frame;
    KIV::uint32 found;
  };
  // The slot found is that of the newest frame at or below the one asked for: 59 gives 50, and 60
  // gives 60. Frame 5 lies before every stored frame and falls back to the oldest, 40, while 99
  // stops at the newest, 70.
  for (const Case& c : {Case{5, 40}, Case{40, 40}, Case{45, 40}, Case{50, 50}, Case{59, 50}, Case{60, 60},
                        Case{69, 60}, Case{70, 70}, Case{99, 70}}) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(element.GetSlotFrame(ReplayElement::FindSlotByFrame(c.frame, element.GetFrames(), buffer)), c.found);
  }
}

TEST(VariableElementTest, SwapStateBufferSizesTheFrameTable) {
  PoseReplay recordable(4000, 64);
  replaytest::AlwaysPolicy always;
  VariableFrameRateElement owner(&recordable, 6, true, &always, nullptr);
  VariableFrameRateElement borrower(&recordable, 0, false, &always, nullptr);
  EXPECT_FALSE(borrower.HasStateBuffer());
  EXPECT_TRUE(borrower.GetFrames().IsEmpty());
  EXPECT_FALSE(borrower.Record(1));
  borrower.SwapStateBuffer(owner);
  EXPECT_FALSE(owner.HasStateBuffer());
  // The table must follow the buffer that was taken over. It was empty before and now has seven
  // entries, one more than the capacity of 6. Without that, recording could not note a frame for
  // each slot.
  EXPECT_EQ(borrower.GetFrames().Count(), 7);
  RecordFrames(borrower, recordable, 1, 3);
  EXPECT_EQ(StoredFrames(borrower, recordable), (std::vector<KIV::uint32>{1, 2, 3}));
}

TEST(ReplayElementTest, ClearAndResetMemoryWindowKeepWhatTheyShould) {
  PoseReplay recordable(4000, 64);
  ElementPtr element = MakeConstant(recordable, 10, 1);
  element->SetIndex(2);
  element->SetOverwritable(true);
  RecordFrames(*element, recordable, 1, 4);
  element->SetStreamOffset(77);
  // Only the window held in memory is reset. The totals and the stream offset describe the whole
  // recording, so they have to outlive it.
  element->ResetMemoryWindow();
  EXPECT_EQ(element->GetFirst(), 0u);
  EXPECT_EQ(element->GetLast(), 0u);
  EXPECT_EQ(element->GetTotalFirst(), 1u);
  EXPECT_EQ(element->GetTotalLast(), 4u);
  EXPECT_EQ(element->GetStreamOffset(), 77u);
  // Clear drops the recording itself, totals and offset included, but leaves the settings: the
  // index and the overwrite flag stay.
  element->Clear();
  EXPECT_EQ(element->GetTotalLast(), 0u);
  EXPECT_EQ(element->GetStreamOffset(), 0u);
  EXPECT_EQ(element->GetLastState(), nullptr);
  EXPECT_EQ(element->GetIndex(), 2u);
  EXPECT_TRUE(element->IsOverwritable());
  // Keeping everything in memory and overwriting old states exclude each other. Setting the first
  // switches the second off, and a later SetOverwritable(true) has no effect.
  element->SetKeepInMemory(true);
  EXPECT_FALSE(element->IsOverwritable());
  element->SetOverwritable(true);
  EXPECT_FALSE(element->IsOverwritable());
}

TEST(ReplayElementTest, ASnapshotLoadsBackIntoAnEmptyElement) {
  PoseReplay recordable(4000, 64);
  SwitchPolicy policy;
  VariableFrameRateElement variable(&recordable, 6, true, &policy, nullptr);
  variable.SetOverwritable(true);
  for (KIV::uint32 frame = 1; frame <= 30; ++frame) {
    recordable.ShowFrame(frame);
    // Every third frame gives ten samples, 3 to 30, for six slots. Only 15 to 30 remain, so the
    // snapshot is taken from a ring that has already overwritten states.
    policy.m_on = frame % 3 == 0;
    variable.Record(frame);
  }
  ElementPtr constant = MakeConstant(recordable, 5, 3);
  RecordFrames(*constant, recordable, 1, 12);

  struct Pair {
    ReplayElement* source;
    ReplayElement* target;
  };
  VariableFrameRateElement variableCopy(&recordable, 6, true, &policy, nullptr);
  // The interval differs from the source's 3 on purpose, so that the check after the loop shows it
  // was taken from the snapshot.
  ElementPtr constantCopy = MakeConstant(recordable, 5, 1);
  for (const Pair& pair : {Pair{&variable, &variableCopy}, Pair{constant.get(), constantCopy.get()}}) {
    MemoryOutput out;
    const KIV::uint32 saved = pair.source->Save(out);
    EXPECT_EQ(saved, out.m_bytes.size());
    MemoryInput in(out.m_bytes);
    // Load returns the bytes it consumed, which must match what Save reported.
    EXPECT_EQ(pair.target->Load(in), saved);
    EXPECT_EQ(pair.target->GetFirst(), pair.source->GetFirst());
    EXPECT_EQ(pair.target->GetLast(), pair.source->GetLast());
    EXPECT_EQ(pair.target->GetTotalFirst(), pair.source->GetTotalFirst());
    EXPECT_EQ(pair.target->GetTotalLast(), pair.source->GetTotalLast());
    EXPECT_EQ(StoredFrames(*pair.target, recordable), StoredFrames(*pair.source, recordable));
    // Saved again, the copy gives the same bytes.
    MemoryOutput again;
    pair.target->Save(again);
    EXPECT_EQ(again.m_bytes, out.m_bytes);
  }
  EXPECT_EQ(static_cast<ConstantFrameRateElement*>(constantCopy.get())->GetFrameInterval(), 3u);
  EXPECT_EQ(variableCopy.GetFrames().Count(), variable.GetFrames().Count());
  // Slots are compared by their distance from the oldest state, so the test does not demand that
  // the copy uses the same slot numbers as the source.
  for (KIV::uint32 i = 0; i < variable.GetStateBuffer()->GetCount(); ++i) {
    EXPECT_EQ(variableCopy.GetSlotFrame(variableCopy.GetStateBuffer()->Wrap(variableCopy.GetStateBuffer()->GetOldest() + i)),
              variable.GetSlotFrame(variable.GetStateBuffer()->Wrap(variable.GetStateBuffer()->GetOldest() + i)));
  }
}

TEST(ReplayElementTest, ASnapshotThatDoesNotFitIsRefusedAndLeavesTheElementCleared) {
  PoseReplay recordable(4000, 64);
  ElementPtr source = MakeConstant(recordable, 8, 2);
  // With interval 2 the samples are 1, 3, 5, 7, 9 and 11. These six states fit the eight slots
  // here but not the four of the first case below.
  RecordFrames(*source, recordable, 1, 12);
  MemoryOutput out;
  ASSERT_GT(source->Save(out), 0u);
  const std::vector<KIV::uint8> good = out.m_bytes;

  struct Case {
    const char* name;
    std::vector<KIV::uint8> bytes;
    KIV::uint32 capacity;
  };
  std::vector<Case> cases;
  cases.push_back({"fewer slots than states", good, 4});
  cases.push_back({"cut in the states", std::vector<KIV::uint8>(good.begin(), good.begin() + 40), 8});
  cases.push_back({"cut in the kind data", std::vector<KIV::uint8>(good.begin(), good.end() - 2), 8});
  std::vector<KIV::uint8> zeroInterval = good;
  // The interval is the last four bytes, low byte first. Its value 2 fits the lowest byte, so
  // clearing that one byte makes it 0.
  zeroInterval[zeroInterval.size() - 4] = 0;
  cases.push_back({"interval 0", zeroInterval, 8});
  std::vector<KIV::uint8> bigCount = good;
  // The state count sits in bytes 20 to 23. Six becomes 0x7F0000FF, over two billion, so it has to
  // be checked against the buffer before it is used.
  bigCount[20] = 0xFF;
  bigCount[23] = 0x7F;
  cases.push_back({"count beyond the buffer", bigCount, 8});
  std::vector<KIV::uint8> bigState = good;
  bigState[24] = 200;  // the first state's size word
  cases.push_back({"state beyond its block", bigState, 8});
  // The header's first and last frames (bytes 0 and 4), then the totals (8 and 12), made to run
  // backwards: the last frame before the first.
  for (const size_t at : {size_t(4), size_t(12)}) {
    std::vector<KIV::uint8> backwards = good;
    // The number is put together low byte first. The top byte is widened to unsigned before the
    // shift, because as an int a value of 128 or more would be shifted into the sign bit.
    const KIV::uint32 firstFrame = backwards[at - 4] | (backwards[at - 3] << 8) | (backwards[at - 2] << 16) |
                                   (static_cast<KIV::uint32>(backwards[at - 1]) << 24);
    // From a first frame of 0, subtracting one would wrap to the largest value, and the frames
    // would no longer run backwards.
    ASSERT_GT(firstFrame, 0u);
    const KIV::uint32 lastFrame = firstFrame - 1;
    for (int b = 0; b < 4; ++b) backwards[at + b] = static_cast<KIV::uint8>(lastFrame >> (8 * b));
    cases.push_back({at == 4 ? "last frame before the first" : "total last before the total first", backwards, 8});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementPtr target = MakeConstant(recordable, c.capacity, 5);
    // The target holds a state before loading, so the empty buffer checked below shows that a
    // refused load also clears what was there.
    RecordFrames(*target, recordable, 1, 3);
    MemoryInput in(c.bytes);
    EXPECT_EQ(target->Load(in), 0u);
    EXPECT_TRUE(target->GetStateBuffer()->IsEmpty());
    EXPECT_EQ(target->GetFirst(), 0u);
    EXPECT_EQ(target->GetLast(), 0u);
    // The interval keeps its own value even when the damage lies elsewhere in the bytes: a refused
    // snapshot must not leave its 2 behind.
    EXPECT_EQ(static_cast<ConstantFrameRateElement*>(target.get())->GetFrameInterval(), 5u);
  }
}

TEST(ReplayElementTest, RecordingAndPlayingAThousandFramesAllocatesNothing) {
  PoseReplay recordable(2000, 64);
  recordable.SetInterpolate(true);
  ElementPtr constant = MakeConstant(recordable, 40, 2);
  constant->SetOverwritable(true);
  replaytest::AlwaysPolicy always;
  VariableFrameRateElement variable(&recordable, 40, true, &always, nullptr);
  variable.SetOverwritable(true);
  KIV::MemStatistics before, after;
  // The count is taken after both elements exist, so their buffers and tables are left out of it
  // and only recording, playback, seeking, cutting and clearing are measured.
  KIV::IAllocator::Instance()->GetMemStatistics(&before, 0);
  for (KIV::uint32 frame = 1; frame <= 1000; ++frame) {
    recordable.ShowFrame(frame);
    constant->Record(frame);
    variable.Record(frame);
    // On the first pass this asks for frame 0, before anything recorded, so that case is covered
    // by the count as well.
    constant->PlayFrame(frame - 1);
    variable.PlayFrame(frame);
  }
  // With 40 slots the constant element still holds samples from 921 to 999 and the variable one
  // holds 961 to 1000. Both 990 and the cut at 995 therefore fall inside the stored range.
  constant->Seek(990);
  variable.Seek(990);
  constant->SetRecordFrame(995);
  variable.SetRecordFrame(995);
  constant->Clear();
  variable.Clear();
  KIV::IAllocator::Instance()->GetMemStatistics(&after, 0);
  EXPECT_EQ(after.totalAllocations, before.totalAllocations);
}
