// The replay stream file (windows, cutting back, the end mark, a damaged file) and the replay
// controller (frame counters, full buffers, cutting back, lending buffers, and a whole recording
// streamed to a file and played back).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "replay/ConstantFrameRateElement.h"
#include "replay/HighlightReplayElement.h"
#include "replay/RecordableState.h"
#include "replay/RecordingPolicy.h"
#include "replay/ReplayController.h"
#include "replay/ReplayStreamFile.h"
#include "replay/RunLengthReplayElement.h"
#include "replay/StateBuffer.h"
#include "replay/VariableFrameRateElement.h"
#include "net/BitStream.h"
#include "replay/tests/ReplayTestSupport.h"
#include "xmllib/tests/XmlTestSupport.h"

using Replay::ConstantFrameRateElement;
using Replay::ReplayController;
using Replay::ReplayElement;
using Replay::ReplayStreamFile;
using replaytest::PoseReplay;

namespace {

ConstantFrameRateElement* EveryFrame(PoseReplay& recordable, KIV::uint32 capacity) {
  return ConstantFrameRateElement::Create(&recordable, capacity, true, 1);
}

// A controller without stream file.
ReplayController* MemoryController() {
  return MemNew<ReplayController>(4u, 30u, 4u, 90u, "v", "g", "m", "", 0u, false);
}

struct ControllerDeleter {
  void operator()(ReplayController* controller) const { MemDelete(controller); }
};
using ControllerPtr = std::unique_ptr<ReplayController, ControllerDeleter>;

class OddFramesPolicy : public Replay::RecordingPolicy {
 public:
  void Update(const FrameRecord& record) override { m_on = record.frame % 2 == 1; }
  bool ShouldRecord() override { return m_on; }
  void Reset() override { m_on = false; }
  bool m_on = false;
};

// The counters of an element's stored states, oldest first.
std::vector<KIV::uint32> Counters(const ReplayElement& element, PoseReplay& recordable) {
  std::vector<KIV::uint32> counters;
  const Replay::StateBuffer* buffer = element.GetStateBuffer();
  for (KIV::uint32 i = 0; buffer != nullptr && i < buffer->GetCount(); ++i) {
    recordable.LoadState(*buffer->GetState(buffer->GetOldest() + i), false);
    counters.push_back(recordable.m_live.counter);
  }
  return counters;
}

// The lap board over the line: its state grows and shrinks with the frame (16 to 24 bytes of
// payload), so a buffer's arena fills after a varying number of states.
class LapBoardReplay : public PoseReplay {
 public:
  LapBoardReplay(KIV::int32 totalSize, KIV::int32 maxSizePerState) : PoseReplay(totalSize, maxSizePerState) {}
  void WriteRaw(NET::BitStream& stream) override {
    PoseReplay::WriteRaw(stream);
    for (KIV::uint32 i = 0; i < m_live.counter % 9; ++i) stream.WriteUIntBits(m_live.counter & 0xFF, 8);
  }
  void ReadRaw(NET::BitStream& stream, bool sequential) override {
    PoseReplay::ReadRaw(stream, sequential);
    for (KIV::uint32 i = 0; i < m_live.counter % 9; ++i) {
      if (stream.ReadUIntBits(8) != (m_live.counter & 0xFF)) ++m_badBytes;
    }
  }
  int m_badBytes = 0;
};

}  // namespace

TEST(ReplayControllerTest, ANewControllerPlaysNothing) {
  ControllerPtr controller(MemoryController());
  EXPECT_TRUE(controller->IsReady());
  EXPECT_FALSE(controller->PlayFrame());
  EXPECT_FALSE(controller->StepBack());
  EXPECT_EQ(controller->ExtractHighlight(10), 0u);
  EXPECT_FALSE(controller->RemoveHighlight(10));
}

TEST(ReplayControllerTest, RecordedFramesPlayBackToTheLast) {
  PoseReplay recordable(8000, 64);
  ControllerPtr controller(MemoryController());
  controller->AddElement(EveryFrame(recordable, 20), false);
  controller->Restart();
  for (KIV::uint32 frame = 1; frame <= 10; ++frame) {
    recordable.ShowFrame(frame);
    controller->RecordFrame();
  }
  EXPECT_EQ(controller->GetFirstFrame(), 1u);
  EXPECT_EQ(controller->GetLastFrame(), 10u);
  EXPECT_EQ(controller->GetCurrentFrame(), 11u);
  controller->Seek(1);
  for (int i = 1; i < 10; ++i) EXPECT_TRUE(controller->PlayFrame()) << i;
  EXPECT_FALSE(controller->PlayFrame());
  EXPECT_EQ(recordable.m_live.counter, 10u);
  controller->Seek(10);
  for (int i = 1; i < 10; ++i) EXPECT_TRUE(controller->StepBack()) << i;
  EXPECT_FALSE(controller->StepBack());
  EXPECT_EQ(recordable.m_live.counter, 1u);
}

TEST(ReplayControllerTest, FullBuffersThatCannotOverwriteStopTheLastFrame) {
  PoseReplay recordable(8000, 64);
  ControllerPtr controller(MemoryController());
  controller->AddElement(EveryFrame(recordable, 5), false);
  controller->Restart();
  for (KIV::uint32 frame = 1; frame <= 9; ++frame) controller->RecordFrame();
  // The buffer fills at frame 5.
  EXPECT_EQ(controller->GetLastFrame(), 4u);
  EXPECT_EQ(controller->GetCurrentFrame(), 10u);
  EXPECT_TRUE(controller->IsAnyBufferFull());

  // Overwriting elements: the first frame follows the elements' own.
  ControllerPtr wrapping(MemoryController());
  ConstantFrameRateElement* element = EveryFrame(recordable, 5);
  element->SetOverwritable(true);
  wrapping->AddElement(element, false);
  wrapping->Restart();
  for (KIV::uint32 frame = 1; frame <= 9; ++frame) wrapping->RecordFrame();
  EXPECT_EQ(wrapping->GetLastFrame(), 9u);
  EXPECT_EQ(wrapping->GetFirstFrame(), 5u);
}

TEST(ReplayControllerTest, SetRecordFrameRecordsThatFrameNext) {
  PoseReplay recordable(8000, 64);
  ControllerPtr controller(MemoryController());
  ConstantFrameRateElement* element = EveryFrame(recordable, 20);
  controller->AddElement(element, false);
  controller->Restart();
  for (KIV::uint32 frame = 1; frame <= 10; ++frame) {
    recordable.ShowFrame(frame);
    controller->RecordFrame();
  }
  controller->SetRecordFrame(6);
  EXPECT_EQ(controller->GetLastFrame(), 5u);
  recordable.ShowFrame(60);
  controller->RecordFrame();
  EXPECT_EQ(Counters(*element, recordable), (std::vector<KIV::uint32>{1, 2, 3, 4, 5, 60}));
  EXPECT_EQ(controller->GetLastFrame(), 6u);
}

TEST(ReplayControllerTest, TakeOverRecordingsLendsTheBuffers) {
  PoseReplay recordable(8000, 64);
  ControllerPtr lender(MemoryController());
  lender->AddElement(EveryFrame(recordable, 8), false);
  ControllerPtr borrower(MemoryController());
  borrower->AddElement(ConstantFrameRateElement::Create(&recordable, 8, false, 1), false);
  EXPECT_FALSE(borrower->IsReady());

  ControllerPtr alone(MemoryController());
  alone->AddElement(ConstantFrameRateElement::Create(&recordable, 8, false, 1), false);
  alone->TakeOverRecordings(nullptr);
  EXPECT_TRUE(alone->IsReady());

  borrower->TakeOverRecordings(lender.get());
  EXPECT_TRUE(borrower->IsReady());
  EXPECT_FALSE(lender->IsReady());
  EXPECT_TRUE(borrower->GetElements()[0]->HasStateBuffer());
  EXPECT_FALSE(lender->GetElements()[0]->HasStateBuffer());
  EXPECT_EQ(lender->EndRecording(), -2);
}

TEST(ReplayControllerTest, HighlightsGoToTheHighlightElementOnly) {
  PoseReplay recordable(8000, 64);
  OddFramesPolicy policy;
  ControllerPtr controller(MemoryController());
  controller->AddElement(EveryFrame(recordable, 20), false);
  auto* highlight = MemNew<Replay::HighlightReplayElement>(&recordable, 4u, true, 8u, &policy, nullptr);
  controller->AddElement(highlight, true);
  controller->Restart();
  for (KIV::uint32 frame = 1; frame <= 10; ++frame) {
    recordable.ShowFrame(frame);
    controller->RecordFrame();
  }
  EXPECT_EQ(controller->ExtractHighlight(5), 5u);
  EXPECT_TRUE(controller->RemoveHighlight(5));

  // A highlight element added past the reserved element count gets nothing.
  ControllerPtr small(MemNew<ReplayController>(1u, 30u, 4u, 90u, "", "", "", "", 0u, false));
  small->AddElement(EveryFrame(recordable, 20), false);
  small->AddElement(MemNew<Replay::HighlightReplayElement>(&recordable, 4u, true, 8u, &policy, nullptr), true);
  small->Restart();
  for (KIV::uint32 frame = 1; frame <= 10; ++frame) small->RecordFrame();
  EXPECT_EQ(small->ExtractHighlight(6), 0u);
}

namespace {

// A source controller whose elements the test adds, and the highlights of two controllers that
// sample every frame: `main` offered the source's samples, `reference` never offered any.
class HighlightOfferTest : public ::testing::Test {
 protected:
  HighlightOfferTest()
      : source(MemoryController()), main(MemoryController()), reference(MemoryController()) {
    main->AddElement(MemNew<Replay::HighlightReplayElement>(&offered, 16u, true, 16u, &policy, nullptr), true);
    reference->AddElement(MemNew<Replay::HighlightReplayElement>(&alone, 16u, true, 16u, &policy, nullptr), true);
  }

  // Restarts the three controllers and records `frames` frames, showing each frame's pose to every
  // recordable; `offerAt` runs after the source recorded and says whether main is offered its samples.
  template <typename OfferAt>
  void RunFrames(KIV::uint32 frames, OfferAt offerAt) {
    for (ReplayController* controller : {source.get(), main.get(), reference.get()}) controller->Restart();
    for (KIV::uint32 frame = 1; frame <= frames; ++frame) {
      for (PoseReplay* recordable : {static_cast<PoseReplay*>(&other), static_cast<PoseReplay*>(&rewind),
                                     static_cast<PoseReplay*>(&offered), static_cast<PoseReplay*>(&alone)}) {
        recordable->ShowFrame(frame);
      }
      source->RecordFrame();
      if (offerAt(frame)) main->OfferSamples(source.get());
      main->RecordFrame();
      reference->RecordFrame();
    }
  }
  void RunFrames(KIV::uint32 frames) {
    RunFrames(frames, [](KIV::uint32) { return true; });
  }

  // The kept highlights of main and reference hold the same bytes at each of the first `frames`.
  void ExpectSameHighlights(KIV::uint32 frames) {
    for (KIV::uint32 frame = 1; frame <= frames; ++frame) {
      SCOPED_TRACE(frame);
      // A highlight asked at a frame is the sample of the frame after it.
      ASSERT_EQ(main->ExtractHighlight(frame - 1), frame);
      ASSERT_EQ(reference->ExtractHighlight(frame - 1), frame);
      const auto* a = main->GetElements()[0]->GetLastState()->AsRawData();
      const auto* b = reference->GetElements()[0]->GetLastState()->AsRawData();
      ASSERT_EQ(a->GetSize(), b->GetSize());
      EXPECT_EQ(std::memcmp(a->GetData(), b->GetData(), b->GetSize()), 0);
    }
  }

  replaytest::TwinPoseReplay other{8000, 64}, rewind{8000, 64}, offered{8000, 64}, alone{8000, 64};
  replaytest::AlwaysPolicy policy;
  ControllerPtr source, main, reference;
};

TEST_F(HighlightOfferTest, AHighlightCopiesTheSampleTheOfferedControllerStoredThisFrame) {
  // The source stores every second frame. The offered highlight writes its own record only where the
  // source stored nothing of that frame or no offer came.
  source->AddElement(ConstantFrameRateElement::Create(&rewind, 20, true, 2), false);
  int expectedWrites = 0;
  int sourceWrites = 0;
  RunFrames(12, [&](KIV::uint32 frame) {
    const bool stored = rewind.m_writes > sourceWrites;
    sourceWrites = rewind.m_writes;
    const bool offer = frame != 5;
    expectedWrites += stored && offer ? 0 : 1;
    return offer;
  });
  EXPECT_EQ(offered.m_writes, expectedWrites);
  EXPECT_EQ(expectedWrites, 7) << "six frames the source skipped and one without an offer";
  ExpectSameHighlights(12);
}

TEST_F(HighlightOfferTest, AHighlightIsNotOfferedACandidateTakenInAnEarlierFrame) {
  // A variable rate element whose extraction never fires keeps the candidate of frame 1: every later
  // Record wants a sample and answers true, yet its recordable saves nothing of the live pose. The
  // offered highlight must write its own record each frame.
  class NeverPolicy : public Replay::RecordingPolicy {
   public:
    void Update(const FrameRecord&) override {}
    bool ShouldRecord() override { return false; }
    void Reset() override {}
  };
  NeverPolicy never;
  source->AddElement(MemNew<Replay::VariableFrameRateElement>(&rewind, 20u, true, &policy, &never), false);
  RunFrames(6);
  EXPECT_EQ(rewind.m_writes, 1) << "the source took its only sample at frame 1";
  EXPECT_EQ(offered.m_writes, 5) << "copied at frame 1 only";
  ExpectSameHighlights(6);
}

TEST_F(HighlightOfferTest, AHighlightCopiesTheStoredSampleThatStandsInEvenWhenAnotherComesFirst) {
  // The source stores two samples of the recordable's class each frame: the first of a recordable that
  // writes another record, then one of the same record. The highlight copies the second every frame.
  other.twinned = false;
  source->AddElement(ConstantFrameRateElement::Create(&other, 20, true, 1), false);
  source->AddElement(ConstantFrameRateElement::Create(&rewind, 20, true, 1), false);
  RunFrames(4);
  ASSERT_EQ(rewind.m_writes, 4);
  EXPECT_EQ(offered.m_writes, 0);
  ExpectSameHighlights(4);
}

}  // namespace

TEST(ReplayControllerTest, AConstantRateElementCopiesTheSampleTheOfferedControllerStoredThisFrame) {
  // As the replay's front buffer after the interpolation recorded the frame shown: `main` is offered the
  // source's samples (except at frame 5), `reference` writes its own. A counter of 5 bits leaves a
  // record of 101 bits, so the last byte's rest matters, and a ring of 4 slots is overwritten.
  struct Case {
    const char* what;
    KIV::uint32 sourceInterval;  // the source stores every n-th frame
    bool twinned;                // the source writes the same record
    int expectedWrites;          // main's own records of the 12 frames
  };
  const Case cases[] = {{"the same record every frame", 1, true, 1},
                        {"the same record every second frame", 2, true, 7},
                        {"another record", 1, false, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    replaytest::TwinPoseReplay source(8000, 64, 5), offered(8000, 64, 5), alone(8000, 64, 5);
    source.twinned = c.twinned;
    ControllerPtr from(MemoryController());
    from->AddElement(ConstantFrameRateElement::Create(&source, 20, true, c.sourceInterval), false);
    ControllerPtr main(MemoryController());
    ControllerPtr reference(MemoryController());
    for (auto [controller, recordable] : {std::pair{main.get(), &offered}, std::pair{reference.get(), &alone}}) {
      ConstantFrameRateElement* ring = ConstantFrameRateElement::Create(recordable, 4, true, 1);
      ring->SetOverwritable(true);
      controller->AddElement(ring, false);
    }
    for (ReplayController* controller : {from.get(), main.get(), reference.get()}) controller->Restart();
    for (KIV::uint32 frame = 1; frame <= 12; ++frame) {
      SCOPED_TRACE(frame);
      for (PoseReplay* recordable : {static_cast<PoseReplay*>(&source), static_cast<PoseReplay*>(&offered),
                                     static_cast<PoseReplay*>(&alone)}) {
        recordable->ShowFrame(frame);
      }
      from->RecordFrame();
      if (frame != 5) main->OfferSamples(from.get());
      main->RecordFrame();
      reference->RecordFrame();
      const auto* a = main->GetElements()[0]->GetLastState()->AsRawData();
      const auto* b = reference->GetElements()[0]->GetLastState()->AsRawData();
      ASSERT_EQ(a->GetSize(), b->GetSize());
      ASSERT_EQ(std::memcmp(a->GetData(), b->GetData(), b->GetSize()), 0);
    }
    EXPECT_EQ(offered.m_writes, c.expectedWrites);
    EXPECT_EQ(main->GetLastFrame(), reference->GetLastFrame());
    // Played back, each kept frame shows the same pose.
    main->Seek(main->GetFirstFrame());
    reference->Seek(reference->GetFirstFrame());
    for (bool more = true; more;) {
      offered.ShowFrame(0);
      alone.ShowFrame(0);
      more = main->PlayFrame();
      EXPECT_EQ(reference->PlayFrame(), more);
      EXPECT_NE(offered.m_live.counter, 0u);
      EXPECT_EQ(offered.m_live.counter, alone.m_live.counter);
    }
  }
}

TEST(ReplayControllerTest, ARestartedControllerOffersNothingItStoredBefore) {
  // The source stores frame 1, is restarted, and the highlight then records a pose the source never
  // saw: it must write its own record.
  struct Case {
    const char* what;
    void (*restart)(ReplayController&);
  };
  const Case cases[] = {{"Restart", [](ReplayController& c) { c.Restart(); }},
                        {"TakeOverRecordings", [](ReplayController& c) { c.TakeOverRecordings(nullptr); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    replaytest::TwinPoseReplay rewind(8000, 64), offered(8000, 64);
    replaytest::AlwaysPolicy policy;
    ControllerPtr source(MemoryController());
    source->AddElement(ConstantFrameRateElement::Create(&rewind, 20, true, 1), false);
    ControllerPtr main(MemoryController());
    main->AddElement(MemNew<Replay::HighlightReplayElement>(&offered, 16u, true, 16u, &policy, nullptr), true);
    source->Restart();
    main->Restart();
    rewind.ShowFrame(1);
    source->RecordFrame();
    ASSERT_EQ(rewind.m_writes, 1);
    c.restart(*source);
    offered.ShowFrame(2);
    main->OfferSamples(source.get());
    main->RecordFrame();
    EXPECT_EQ(offered.m_writes, 1);
  }
}

class ReplayStreamTest : public xmltest::XmlFolderTest {};

TEST_F(ReplayStreamTest, CountsOfZeroMakeNoStreamFileAndTheControllerIsNotReady) {
  for (KIV::uint32 bad = 0; bad < 3; ++bad) {
    ControllerPtr controller(MemNew<ReplayController>(4u, bad == 0 ? 0u : 30u, bad == 1 ? 0u : 4u, bad == 2 ? 0u : 90u,
                                                      "", "", "", "replay.bin", 0u, false));
    EXPECT_FALSE(controller->HasStreamFile());
    controller->Restart();
    EXPECT_FALSE(controller->IsReady());
  }
}

TEST_F(ReplayStreamTest, WindowsOfThirtyFramesAndCuttingBack) {
  PoseReplay recordable(8000, 64);
  ReplayStreamFile file("replay.bin", 0, 4, 30, 90);
  ASSERT_TRUE(file.IsUsable());
  file.OpenForWriting();
  ASSERT_TRUE(file.HasWriter());
  ConstantFrameRateElement* element = EveryFrame(recordable, 100);
  element->SetOverwritable(true);
  ConstantFrameRateElement* kept = EveryFrame(recordable, 100);
  kept->SetKeepInMemory(true);
  KIV::uint32 total = 0;
  for (KIV::uint32 frame = 1; frame <= 40; ++frame) {
    recordable.ShowFrame(frame);
    ASSERT_TRUE(element->Record(frame));
    kept->Record(frame);
    file.WriteElementFrame(frame, *element);
    file.WriteElementFrame(frame, *kept);
    if (frame <= 30) total += element->GetLastState()->GetSize() + 4;
    file.AdvanceFrame(frame);
  }
  EXPECT_EQ(file.GetWindowEnd(0), total);
  EXPECT_EQ(file.GetFrameEnd(30), total);
  EXPECT_EQ(file.GetCurrentWindow(), 1u);
  // Cutting back to frame 31: window 1 starts empty where frame 30 ended.
  file.SeekWriteFrame(31);
  EXPECT_EQ(file.GetCurrentWindow(), 1u);
  EXPECT_EQ(file.GetWindowEnd(1), total);
  // Beyond the capacity nothing moves.
  file.SeekWriteFrame(121);
  EXPECT_EQ(file.GetWindowEnd(1), total);
  // The kept-in-memory element wrote nothing: the file holds the other's records only.
  file.WriteEndMark();
  file.CloseWriter();
  // The end mark lands where frame 30 ended; the file is written in place, so older bytes stay behind.
  const std::string bytes = ReadHost("replay.bin");
  ASSERT_GE(bytes.size(), static_cast<size_t>(total + 4));
  EXPECT_EQ(bytes.substr(total, 4), std::string(4, '\xFF'));

  // Reading from frame 45 starts at window 0's end.
  KIV::CGrowableArray<ReplayElement*> elements;
  elements.PushBack(element);
  element->Clear();
  file.OpenForReading();
  ASSERT_TRUE(file.HasReader());
  file.SeekReadFrame(45, elements);
  EXPECT_EQ(file.GetReadFirst(), 31u);
  EXPECT_TRUE(file.IsReadEnded());  // the end mark follows frame 30
  EXPECT_EQ(element->GetStateBuffer()->GetCount(), 0u);
  file.CloseReader();
  elements.Free();
  MemDelete(element);
  MemDelete(kept);
}

TEST_F(ReplayStreamTest, ARecordingOfExactlyTheCapacityStreamsAllButTheLastFrame) {
  PoseReplay recordable(8000, 64);
  // 2 windows of 5 frames: a capacity of 10 frames.
  ControllerPtr controller(MemNew<ReplayController>(2u, 5u, 2u, 20u, "", "", "", "replay.bin", 0u, false));
  ConstantFrameRateElement* element = EveryFrame(recordable, 40);
  controller->AddElement(element, false);
  controller->Restart();
  for (KIV::uint32 frame = 1; frame <= 10; ++frame) {
    recordable.ShowFrame(frame);
    controller->RecordFrame();
  }
  const KIV::uint32 record = element->GetLastState()->GetSize() + 4;
  EXPECT_EQ(controller->GetStreamFile()->GetWindowEnd(1), 9 * record);
  EXPECT_EQ(controller->GetStreamFile()->GetFrameEnd(9), 9 * record);
  EXPECT_EQ(controller->GetLastFrame(), 10u);

  // A seek that every element holds in memory leaves the file alone.
  ASSERT_EQ(controller->EndRecording(), 0);
  ASSERT_EQ(controller->BeginStreamPlayback(1), 0);
  const KIV::uint32 window = controller->GetStreamFile()->GetCurrentWindow();
  const KIV::uint32 readFirst = controller->GetStreamFile()->GetReadFirst();
  EXPECT_EQ(element->GetLast(), 9u);
  controller->Seek(4);
  EXPECT_EQ(controller->GetStreamFile()->GetCurrentWindow(), window);
  EXPECT_EQ(controller->GetStreamFile()->GetReadFirst(), readFirst);
  EXPECT_EQ(recordable.m_live.counter, 10u);  // not cumulative: the seek applies nothing by itself
  controller->PlayFrame();
  EXPECT_EQ(recordable.m_live.counter, 4u);
}

TEST_F(ReplayStreamTest, ARecordingStreamsToTheFileAndPlaysBackByteForByte) {
  PoseReplay riders(8000, 64);
  PoseReplay race(8000, 64);
  OddFramesPolicy odd;
  ControllerPtr controller(MemNew<ReplayController>(4u, 30u, 4u, 90u, "v", "g", "m", "replay.bin", 0u, false));
  ASSERT_TRUE(controller->HasStreamFile());
  // Buffers of three windows (15 samples each): the file holds what they overwrite. Reading stops at
  // the end of the window in which a buffer fills, so a whole number of windows fits exactly.
  controller->AddElement(ConstantFrameRateElement::Create(&riders, 45, true, 2), false);
  controller->AddElement(MemNew<Replay::VariableFrameRateElement>(&race, 45u, true, &odd, nullptr), false);
  controller->AddElement(MemNew<Replay::RunLengthReplayElement>(&race, 45u, true, nullptr), false);
  controller->Restart();
  ASSERT_TRUE(controller->IsReady());
  std::vector<std::vector<KIV::uint32>> recorded(3);
  for (KIV::uint32 frame = 1; frame <= 100; ++frame) {
    riders.ShowFrame(frame);
    race.ShowFrame(frame / 7);
    controller->RecordFrame();
  }
  EXPECT_EQ(controller->GetLastFrame(), 100u);
  EXPECT_GT(controller->GetFirstFrame(), 1u);  // the buffers wrapped
  ASSERT_EQ(controller->EndRecording(), 0);
  ASSERT_EQ(controller->BeginStreamPlayback(1), 0);
  ASSERT_TRUE(controller->IsReady());
  const KIV::CGrowableArray<ReplayElement*>& elements = controller->GetElements();
  // The first window came back from the file: frames 1 to 30 and on.
  EXPECT_EQ(elements[0]->GetFirst(), 1u);
  std::vector<KIV::uint32> riderStates = Counters(*elements[0], riders);
  ASSERT_FALSE(riderStates.empty());
  EXPECT_EQ(riderStates[0], 1u);
  EXPECT_EQ(riderStates.size() > 1 ? riderStates[1] : 0u, 3u);
  std::vector<KIV::uint32> raceStates = Counters(*elements[1], race);
  ASSERT_FALSE(raceStates.empty());
  EXPECT_EQ(raceStates[0], 0u);

  // Played through, the riders show every recorded frame in order, read ahead from the file.
  controller->Seek(1);
  std::vector<KIV::uint32> shown;
  riders.SetInterpolate(false);
  for (int i = 0; i < 100; ++i) {
    const KIV::uint32 frame = controller->GetCurrentFrame();
    const bool more = controller->PlayFrame();
    if (frame % 2 == 1) shown.push_back(riders.m_live.counter);
    if (!more) break;
  }
  std::vector<KIV::uint32> expected;
  for (KIV::uint32 f = 1; f < 100; f += 2) expected.push_back(f);
  EXPECT_EQ(shown, expected);
}

// A race recorded through the stream file at buffer sizes that hold no whole number of read-ahead
// windows, then played back from the start and again from a jump back: every rider shows its
// recorded place on every frame (blended between samples), and the lap board every frame's laps.
TEST_F(ReplayStreamTest, EveryBufferSizePlaysEveryRecordedFrameFromTheFile) {
  struct Case {
    const char* name;
    KIV::uint32 window;       // FrameRate
    KIV::uint32 riderStates;  // constant rate, every frame
    KIV::uint32 chaserStates; // constant rate, every third frame
    KIV::uint32 oddStates;    // variable rate, odd frames
    KIV::uint32 runStates;    // run length, a new state every 7 frames
    KIV::int32 boardBytes;    // the lap board's arena (every frame, 20 to 28 bytes a state)
    // Whether every buffer spans the 3 frames up to a partner sample: with one state of the rider
    // read ahead, the chaser and the odd element show their samples but hold them in between (the
    // settings refuse such buffers for a blending constant-rate element).
    bool blends;
  };
  const Case cases[] = {
      {"45 states, 30-frame windows", 30, 45, 45, 45, 45, 8000, true},
      {"a window and one state", 30, 31, 11, 16, 5, 8000, true},
      {"the smallest buffers", 30, 1, 1, 2, 2, 8000, false},
      {"odd sizes, 7-frame windows", 7, 10, 4, 3, 3, 8000, true},
      {"a lap board whose arena holds a few states", 30, 45, 45, 45, 45, 160, true},
  };
  constexpr KIV::uint32 kFrames = 150;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoseReplay rider(8000, 64);
    PoseReplay chaser(8000, 64);
    PoseReplay odd(8000, 64);
    PoseReplay race(8000, 64);
    LapBoardReplay board(c.boardBytes, 64);
    chaser.SetInterpolate(true);
    odd.SetInterpolate(true);
    race.SetInterpolate(false);
    OddFramesPolicy oddFrames;
    ControllerPtr controller(
        MemNew<ReplayController>(5u, c.window, 400u / c.window, 90u, "v", "g", "m", "replay.bin", 0u, false));
    ASSERT_TRUE(controller->HasStreamFile());
    controller->AddElement(EveryFrame(rider, c.riderStates), false);
    controller->AddElement(ConstantFrameRateElement::Create(&chaser, c.chaserStates, true, 3), false);
    controller->AddElement(MemNew<Replay::VariableFrameRateElement>(&odd, c.oddStates, true, &oddFrames, nullptr),
                           false);
    controller->AddElement(MemNew<Replay::RunLengthReplayElement>(&race, c.runStates, true, nullptr), false);
    controller->AddElement(EveryFrame(board, 40), false);
    controller->Restart();
    ASSERT_TRUE(controller->IsReady());
    for (KIV::uint32 frame = 1; frame <= kFrames; ++frame) {
      rider.ShowFrame(frame);
      chaser.ShowFrame(frame);
      odd.ShowFrame(frame);
      race.ShowFrame(frame / 7);
      board.ShowFrame(frame);
      controller->RecordFrame();
    }
    ASSERT_EQ(controller->EndRecording(), 0);
    ASSERT_EQ(controller->BeginStreamPlayback(1), 0);

    // The frames each shows: every frame up to its last sample (the chaser's 148, the odd 149).
    const auto playFrom = [&](KIV::uint32 from, KIV::uint32 to) {
      controller->Seek(from);
      std::vector<KIV::uint32> missing[4];
      for (KIV::uint32 frame = from; frame <= to; ++frame) {
        ASSERT_EQ(controller->GetCurrentFrame(), frame);
        // Whatever a frame does not apply shows as frame 0.
        for (PoseReplay* pose : {&rider, &chaser, &odd, static_cast<PoseReplay*>(&board)}) pose->ShowFrame(0);
        const bool more = controller->PlayFrame();
        const float f = static_cast<float>(frame);
        if (rider.m_live.x != f) missing[0].push_back(frame);
        const bool chaserSample = frame % 3 == 1;
        const bool oddSample = frame % 2 == 1;
        if (frame <= 148 && (c.blends || chaserSample) && std::abs(chaser.m_live.x - f) > 1e-3f) {
          missing[1].push_back(frame);
        }
        if (frame <= 149 && (c.blends || oddSample) && std::abs(odd.m_live.x - f) > 1e-3f) missing[2].push_back(frame);
        if (board.m_live.counter != frame) missing[3].push_back(frame);
        // After a jump the run-length kind places its first state at the start of the window read.
        if (from == 1) {
          EXPECT_EQ(race.m_live.counter, frame / 7) << "laps at frame " << frame;
        }
        if (frame < to) {
          ASSERT_TRUE(more) << "playing stopped at frame " << frame;
        }
      }
      const char* names[4] = {"rider", "chaser", "odd", "lap board"};
      for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(missing[i].empty()) << names[i] << " misses " << missing[i].size() << " frames, the first "
                                        << missing[i][0];
      }
    };
    playFrom(1, kFrames - 1);
    // A jump back reloads every buffer from the file.
    playFrom(20, 90);
    EXPECT_EQ(board.m_badBytes, 0);
  }
}

// A race left before its stop condition (a retire) never ends its recording itself; its replay
// starts all the same. The file, written in place, still holds past the recording what was there
// before: an earlier, longer race's records, or the zeros it was sized with. The replay shows this
// race's frames only, its end marked where its last frame ends, and a jump back reloads the file.
TEST_F(ReplayStreamTest, AReplayOfARaceLeftBeforeItsEndReadsNothingPastItsLastFrame) {
  struct Case {
    const char* name;
    KIV::uint32 oldFrames;  // an earlier recording into the file, ended; 0: the file's zeros only
  };
  const Case cases[] = {{"an earlier, longer recording", 150}, {"the zeros of the sized file", 0}};
  constexpr KIV::uint32 kFrames = 40;
  constexpr KIV::uint32 kEarlier = 1000;  // added to the earlier race's counters
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("replay.bin", std::string(65536, '\0'));
    PoseReplay rider(8000, 64);
    rider.SetInterpolate(false);
    // Buffers of 15 states over windows of 10 frames: playing reads on from the file.
    ControllerPtr controller(MemNew<ReplayController>(2u, 10u, 40u, 90u, "v", "g", "m", "replay.bin", 0u, false));
    ConstantFrameRateElement* element = EveryFrame(rider, 15);
    controller->AddElement(element, false);
    if (c.oldFrames != 0) {
      controller->Restart();
      for (KIV::uint32 frame = 1; frame <= c.oldFrames; ++frame) {
        rider.ShowFrame(kEarlier + frame);
        controller->RecordFrame();
      }
      ASSERT_EQ(controller->EndRecording(), 0);
    }
    controller->Restart();
    for (KIV::uint32 frame = 1; frame <= kFrames; ++frame) {
      rider.ShowFrame(frame);
      controller->RecordFrame();
    }
    const KIV::uint32 end = controller->GetStreamFile()->GetFrameEnd(kFrames);
    ASSERT_EQ(controller->BeginStreamPlayback(1), 0);
    ASSERT_TRUE(controller->IsReady());
    EXPECT_EQ(ReadHost("replay.bin").substr(end, 4), std::string(4, '\xFF'));

    const auto playFrom = [&](KIV::uint32 from) {
      controller->Seek(from);
      std::vector<KIV::uint32> wrong;
      for (KIV::uint32 frame = from; frame <= kFrames; ++frame) {
        rider.ShowFrame(0);
        const bool more = controller->PlayFrame();
        if (rider.m_live.counter != frame) wrong.push_back(frame);
        EXPECT_EQ(more, frame < kFrames) << "frame " << frame;
        for (KIV::uint32 counter : Counters(*element, rider)) {
          ASSERT_LE(counter, kFrames) << "a state read past the recording, at frame " << frame;
        }
      }
      EXPECT_TRUE(wrong.empty()) << wrong.size() << " frames show another state, the first " << wrong[0];
    };
    playFrom(1);
    EXPECT_TRUE(controller->GetStreamFile()->IsReadEnded());
    EXPECT_EQ(element->GetLast(), kFrames);
    playFrom(5);
  }
}

TEST_F(ReplayStreamTest, ADamagedFileEndsTheReadingWithoutTouchingAnElement) {
  PoseReplay recordable(8000, 64);
  ConstantFrameRateElement* element = EveryFrame(recordable, 10);
  element->SetOverwritable(true);
  KIV::CGrowableArray<ReplayElement*> elements;
  elements.PushBack(element);
  struct Case {
    const char* name;
    std::vector<KIV::uint8> bytes;
    KIV::uint32 states;
  };
  const std::vector<Case> cases = {
      {"only the end mark", {0xFF, 0xFF, 0xFF, 0xFF}, 0},
      {"an element that does not exist", {5, 0, 0, 0, 8, 0, 0, 0, 1, 2, 3, 4}, 0},
      {"a state beyond its block", {0, 0, 0, 0, 0xFF, 0, 0, 0, 1, 2, 3, 4}, 0},
      {"a file that ends early", {0, 0, 0, 0, 8, 0, 0, 0, 1, 2}, 0},
      {"one state, then the end", {0, 0, 0, 0, 8, 0, 0, 0, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("damaged.bin", std::string(c.bytes.begin(), c.bytes.end()));
    element->Clear();
    ReplayStreamFile file("damaged.bin", 0, 4, 30, 90);
    file.OpenForReading();
    ASSERT_TRUE(file.HasReader());
    file.SeekReadFrame(1, elements);
    EXPECT_TRUE(file.IsReadEnded());
    // A state refused halfway stays in the ring as an empty sample, never as a wrong one.
    const Replay::StateBuffer* buffer = element->GetStateBuffer();
    KIV::uint32 full = 0;
    for (KIV::uint32 i = 0; i < buffer->GetCount(); ++i) {
      if (buffer->GetState(buffer->GetOldest() + i)->GetSize() > 4) ++full;
    }
    EXPECT_EQ(full, c.states);
    file.ReadFrame(40, elements);
    file.CloseReader();
  }
  MemDelete(element);
  elements.Free();
}
