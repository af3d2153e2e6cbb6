// The drawn ghost trajectory: texture columns from the flags, chunks and their vertices, visibility
// around the current chunk, clearing, and the scheduler's commands at the synchronisation points.
#include <gtest/gtest.h>

#include <vector>

#include "challenges/PhantomTrajectory.h"
#include "gamelib/drawables/DrawablePhantomSpline.h"
#include "gamelib/replay/GhostReplay.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/VertexLayout.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"

namespace phantomspline_tests {

using Spline = DrawablePhantomSpline;

// Places a sample by writing the translation into the fourth row of the matrix, which is where
// this layout keeps it; rows 0 to 2 stay the identity's axes and the height m[3][1] stays 0.
KIV::GMatrix At(float x, float z) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[3][0] = x;
  m.m[3][2] = z;
  return m;
}

// The cases fix the order in which the flag bits are weighed. Bit 0x2 wins over 0x1 (0x3 gives
// column 0), 0x1 wins over 0x4 (0x5 gives column 2) and 0x8 wins over 0x1 (0x9 gives column 4).
// Bits 0x10 and up are ignored, so 0xF0 falls to column 1 just as 0x0 does.
TEST(DrawablePhantomSplineColumns, FlagBitsChooseTheColumn) {
  struct Case {
    KIV::uint8 flags;
    int column;
  };
  const Case cases[] = {{0x9, 4}, {0x0, 1}, {0x2, 0}, {0x3, 0}, {0x1, 2}, {0x5, 2}, {0x4, 3}, {0xF0, 1}};
  for (const Case& c : cases) EXPECT_EQ(Spline::ColumnOfFlags(c.flags), c.column) << int(c.flags);
  // The texture is split into five columns of width 0.2, so column c runs from c / 5 to (c + 1) /
  // 5. Corner 0 takes the right edge and corners 2 and 3 the left one: column 4 gives 1.0 and 0.8,
  // column 1 gives 0.4 and 0.2.
  const Spline::Sample fourth = Spline::MakeSample(KIV::GMatrix::IDENTITY, 0x9);
  EXPECT_FLOAT_EQ(fourth.uv[0][0], 1.0f);
  EXPECT_FLOAT_EQ(fourth.uv[2][0], 0.8f);
  const Spline::Sample first = Spline::MakeSample(KIV::GMatrix::IDENTITY, 0x0);
  EXPECT_FLOAT_EQ(first.uv[0][0], 0.4f);
  EXPECT_FLOAT_EQ(first.uv[1][1], 1.0f);
  EXPECT_FLOAT_EQ(first.uv[3][0], 0.2f);
}

// Each test gets a fresh world and a spline limited to 4 samples a chunk and 3 chunks, with ten
// samples at x = 0 to 9 already set but nothing built yet. Tests that need chunks have to call
// Build themselves.
class DrawablePhantomSplineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
    spline = new Spline(&source, world, 4, 3);
    std::vector<Spline::Sample> samples;
    for (int i = 0; i < 10; ++i) samples.push_back(Spline::MakeSample(At(static_cast<float>(i), 0.0f), 0));
    spline->SetSamples(samples.data(), static_cast<int>(samples.size()));
  }
  void TearDown() override {
    // The spline goes before the world it was given. A test that has already deleted it sets the
    // pointer to null, which makes this delete do nothing.
    delete spline;
    world->Release();
  }
  // Reads the flag from the chunk's own model, which can also be asked for chunks beyond the
  // current count, as after a rebuild with fewer samples.
  bool Hidden(int chunk) { return (spline->GetChunkModel(chunk)->GetFlags() & KIV::CObject3d::kFlagHidden) != 0; }
  // Declared before the source, which keeps its address: members are destroyed in reverse order,
  // so the source goes first.
  KIV::CRenderDevice device;
  DeviceResourceSource source{&device};
  KIV::CWorld* world = nullptr;
  Spline* spline = nullptr;
};

TEST_F(DrawablePhantomSplineTest, ChunksHoldSixVerticesPerSampleAndRepeatTheLastOne) {
  ASSERT_TRUE(spline->Build(nullptr, 2.0f));
  EXPECT_TRUE(spline->IsBuilt());
  EXPECT_EQ(spline->GetChunkCount(), 3);  // ceil(10 / 4)
  EXPECT_EQ(spline->GetModels().GetSize(), 3);
  KIV::IVertexBuffer* last = spline->GetChunkBuffer(2);
  // The last chunk has just samples 8 and 9, yet its buffer has the full size of 4 samples times 6
  // vertices. The two spare places must therefore be filled with something that draws no stray
  // geometry.
  ASSERT_EQ(last->GetNumElements(), 24u);
  const VertexLayout layout(last);
  float p[3];
  // Sample 8's first corner (-1, 0, 1) moved to x = 8; places 10 and 11 repeat sample 9.
  layout.GetPosition(last->GetData(), p);
  EXPECT_FLOAT_EQ(p[0], 7.0f);
  EXPECT_FLOAT_EQ(p[2], 1.0f);
  // Vertex 22 is the fifth corner of the chunk's fourth place. That place repeats sample 9, so the
  // corner lies at x = 9 + 1 = 10. The index is multiplied by the stride because GetData is
  // addressed in bytes.
  layout.GetPosition(last->GetData() + static_cast<size_t>(3 * 6 + 4) * layout.GetStride(), p);
  EXPECT_FLOAT_EQ(p[0], 10.0f);
  EXPECT_FLOAT_EQ(p[2], -1.0f);
}

TEST_F(DrawablePhantomSplineTest, ChunkCountIsCappedAndVisibilityFollowsTheCurrentChunk) {
  // Twenty samples would need five chunks of 4; the limit of 3 leaves room for the first 12.
  std::vector<Spline::Sample> samples(20, Spline::MakeSample(KIV::GMatrix::IDENTITY, 0));
  spline->SetSamples(samples.data(), 20);
  ASSERT_TRUE(spline->Build(nullptr, 1.0f));
  EXPECT_EQ(spline->GetChunkCount(), 3);
  // Until a current chunk is chosen, every built chunk is shown.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Hidden(i));
  // The current chunk and its neighbour stay visible. Chunk 2 is two steps away and is hidden.
  spline->SetCurrentChunk(0);
  EXPECT_FALSE(Hidden(0));
  EXPECT_FALSE(Hidden(1));
  EXPECT_TRUE(Hidden(2));
  spline->SetShowAll(true);
  EXPECT_FALSE(Hidden(2));
  // Showing everything does not forget the current chunk: switching it off hides chunk 2 again
  // without another SetCurrentChunk.
  spline->SetShowAll(false);
  EXPECT_TRUE(Hidden(2));
  // A rebuild with fewer samples hides the chunks it no longer uses.
  spline->SetSamples(samples.data(), 3);
  ASSERT_TRUE(spline->Build(nullptr, 1.0f));
  EXPECT_EQ(spline->GetChunkCount(), 1);
  // Chunk 1 was visible before the rebuild as the neighbour of chunk 0, so the flag found here was
  // set by the rebuild.
  EXPECT_TRUE(Hidden(1));
}

TEST_F(DrawablePhantomSplineTest, ClearEmptiesTheModelListAndDetachesTheMeshes) {
  ASSERT_TRUE(spline->Build(nullptr, 2.0f));
  // With false, the models leave the list and lose their meshes but the spline still counts as
  // built; with true it does not. The model objects outlive both, which is why chunk 0 can still
  // be asked for its mesh.
  spline->Clear(false);
  EXPECT_EQ(spline->GetModels().GetSize(), 0);
  EXPECT_EQ(spline->GetChunkModel(0)->GetMesh(), nullptr);
  EXPECT_TRUE(spline->IsBuilt());
  spline->Clear(true);
  EXPECT_FALSE(spline->IsBuilt());
  // Reset goes further than Clear and also drops the samples and the material, so a later Build
  // would need new samples.
  spline->Reset();
  EXPECT_EQ(spline->GetSampleCount(), 0);
  EXPECT_EQ(spline->GetMaterial(), nullptr);
}

TEST_F(DrawablePhantomSplineTest, RestartAddsThenRefreshesAtLeastOneSynchronisationLater) {
  ASSERT_TRUE(spline->Build(nullptr, 2.0f));
  KIV::CThreadManager manager;
  ASSERT_NE(spline->CreateScheduler(&manager), nullptr);
  // Restart just queues commands. The world and the material change later, while the manager runs
  // its synchronisation points.
  spline->Restart();
  // -1 means not seen yet; each variable keeps the first synchronisation at which its effect
  // showed.
  int added = -1, refreshed = -1;
  for (int sync = 1; sync <= 6; ++sync) {
    manager.RunSyncPoint();
    if (added < 0 && world->GetTransferCount() > 0) added = sync;
    float values[4] = {0, 0, 0, 0};
    // The refresh is recognised by the first component of material parameter 1 becoming 1. The
    // array is zeroed on each pass so that an old value cannot be mistaken for it.
    if (refreshed < 0 && spline->GetMaterial()->GetParameter(1, values) && values[0] == 1.0f) refreshed = sync;
  }
  EXPECT_EQ(world->GetObjects().GetSize(), 3);
  ASSERT_GT(added, 0);
  ASSERT_GT(refreshed, 0);
  // A gap of two leaves one whole synchronisation between adding and refreshing: models added at 1
  // may be refreshed at 3 at the earliest.
  EXPECT_GE(refreshed, added + 2);
  // Removal through the queue; a stop lets the thread manager drop the scheduler.
  spline->GetScheduler()->Queue(Spline::kRemoveFromWorld);
  for (int sync = 0; sync < 3; ++sync) manager.RunSyncPoint();
  EXPECT_EQ(world->GetObjects().GetSize(), 0);
  spline->GetScheduler()->RequestStop();
  // The stop is just a request. At the next synchronisation the manager drops the scheduler and
  // the spline's own pointer to it becomes null.
  manager.RunSyncPoint();
  EXPECT_EQ(manager.GetSyncCount(), 0);
  EXPECT_EQ(spline->GetScheduler(), nullptr);
}

TEST_F(DrawablePhantomSplineTest, DestroyingTheDrawableTakesItsSchedulerOff) {
  KIV::CThreadManager manager;
  ASSERT_NE(spline->CreateScheduler(&manager), nullptr);
  spline->GetScheduler()->Clear();
  EXPECT_EQ(spline->GetScheduler()->GetWaitCounter(), 1);
  // The scheduler is still registered here. The destructor has to take it off at once, because no
  // synchronisation runs before the count is checked.
  delete spline;
  spline = nullptr;
  EXPECT_EQ(manager.GetSyncCount(), 0);
  // A further synchronisation would reach into freed memory if the manager still held the
  // scheduler.
  manager.RunSyncPoint();
}

// A recorded ghost 2 s long along x at 6 m/s, throttle open, the front brake from 1 s on: its
// trajectory has a sample every 3 m.
PhantomTrajectory GhostTrajectory() {
  GhostReplay run;
  // 121 frames at 60 a second span 120 intervals, which is 2 s. At 0.1 m a frame the run ends at
  // 12 m, so samples every 3 m fall at 0, 3, 6, 9 and 12.
  run.SetCapacity(121);
  run.SetFramesPerSecond(60);
  for (int i = 0; i < 121; ++i) {
    SinglePlayerGhostState* frame = run.GetBuffer()->Append();
    frame->Position = {0.1f * float(i), 0.0f, 0.0f};
    frame->m_bThrottle = true;
    frame->m_bFrontBrake = i >= 60;
  }
  PhantomTrajectory trajectory(PhantomSplineConfiguration{});
  trajectory.Build(run, nullptr);
  // The run ends with this function, while the tests go on reading the samples of the returned
  // trajectory.
  return trajectory;
}

TEST_F(DrawablePhantomSplineTest, StartDrawsTheTrajectoryRaisedByTheHeightAndStopTakesItAwayOnce) {
  const PhantomTrajectory trajectory = GhostTrajectory();
  ASSERT_EQ(trajectory.GetSamples().Count(), 5);
  KIV::CThreadManager manager;
  // The manager has to be known before Start, which creates the scheduler and registers it there.
  spline->SetThreadManager(&manager);
  const float offset[3] = {10.0f, 99.0f, -4.0f};  // the height comes from Start
  spline->SetOffset(offset, false);
  spline->Start(&trajectory, 2.0f, 0.5f);
  ASSERT_TRUE(spline->IsRunning());
  EXPECT_EQ(spline->GetTrajectory(), &trajectory);
  ASSERT_NE(spline->GetScheduler(), nullptr);
  EXPECT_EQ(manager.GetSyncCount(), 1);
  // One point a sample: axes kept, position moved by the offset, the column of the rider's input.
  ASSERT_EQ(spline->GetSampleCount(), 5);
  const Spline::Sample& third = spline->GetSamples()[2];
  const KIV::GMatrix& pose = trajectory.GetSamples()[2].pose;
  // Rows 0 to 2 hold the axes and must match exactly; the position in row 3 is checked separately
  // with the offset added.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(third.transform.m[r][c], pose.m[r][c]) << r << c;
  }
  EXPECT_FLOAT_EQ(third.transform.m[3][0], pose.m[3][0] + 10.0f);
  EXPECT_FLOAT_EQ(third.transform.m[3][1], pose.m[3][1] + 0.5f);
  EXPECT_FLOAT_EQ(third.transform.m[3][2], pose.m[3][2] - 4.0f);
  EXPECT_FLOAT_EQ(spline->GetSamples()[0].uv[3][0], 0.4f);  // throttle: column 2
  // The throttle is open here too, but the brake wins, just as flags 0x3 give column 0. Corner 3
  // sits on the column's left edge, c / 5.
  EXPECT_FLOAT_EQ(spline->GetSamples()[4].uv[3][0], 0.0f);  // front brake: column 0
  // The ribbon (4 points a piece) is built; a second Start changes nothing.
  EXPECT_TRUE(spline->IsBuilt());
  // Five points at 4 a piece need a second piece for the last one.
  EXPECT_EQ(spline->GetChunkCount(), 2);
  const PhantomTrajectory other = PhantomTrajectory(PhantomSplineConfiguration{});
  // A running spline keeps its first trajectory and registers no second scheduler.
  spline->Start(&other, 1.0f, 0.0f);
  EXPECT_EQ(spline->GetTrajectory(), &trajectory);
  EXPECT_EQ(manager.GetSyncCount(), 1);

  // Shown through the scheduler, hidden on request.
  spline->Restart();
  for (int sync = 0; sync < 4; ++sync) manager.RunSyncPoint();
  EXPECT_EQ(world->GetObjects().GetSize(), 2);
  spline->SetHidden(true);
  EXPECT_TRUE(Hidden(0));
  EXPECT_TRUE(Hidden(1));
  spline->SetHidden(false);
  EXPECT_FALSE(Hidden(1));

  // Stop: out of the world at once, the ribbon cleared, the scheduler dropped at the next sync.
  spline->Restart();  // pending commands are dropped
  spline->Stop();
  // Stop does not wait for a synchronisation: the spline has let go of its scheduler and emptied
  // the world when it returns. The manager's own entry lasts until its next pass.
  EXPECT_FALSE(spline->IsRunning());
  EXPECT_EQ(spline->GetTrajectory(), nullptr);
  EXPECT_EQ(spline->GetScheduler(), nullptr);
  EXPECT_EQ(world->GetObjects().GetSize(), 0);
  EXPECT_FALSE(spline->IsBuilt());
  EXPECT_EQ(spline->GetModels().GetSize(), 0);
  manager.RunSyncPoint();
  EXPECT_EQ(manager.GetSyncCount(), 0);
  // An add still queued by the Restart above would have put the pieces back into the world at this
  // synchronisation.
  EXPECT_EQ(world->GetObjects().GetSize(), 0);
  spline->Stop();  // not running: nothing

  // Started again with a trajectory: a new scheduler, the points rebuilt.
  spline->Start(&trajectory, 2.0f, 1.0f);
  EXPECT_TRUE(spline->IsRunning());
  EXPECT_EQ(manager.GetSyncCount(), 1);
  // The new height replaces the earlier 0.5 rather than adding to it.
  EXPECT_FLOAT_EQ(spline->GetSamples()[2].transform.m[3][1], pose.m[3][1] + 1.0f);
}

// Three switches decide what a piece shows, and hidden is the strongest: it beats both the current
// piece and showing all. Once it is lifted, showing all brings back piece 2 although the current
// piece is still 0.
TEST_F(DrawablePhantomSplineTest, TheRibbonsClearCountsItsMeshesAndHiddenWinsOverTheCurrentPiece) {
  ASSERT_TRUE(spline->Build(nullptr, 2.0f));
  SplineRibbonMesh& ribbon = spline->GetRibbon();
  ribbon.SetCurrentPiece(0);
  EXPECT_TRUE(Hidden(2));
  ribbon.SetHidden(true);
  EXPECT_TRUE(Hidden(0));
  ribbon.SetShowAll(true);
  EXPECT_TRUE(Hidden(0));
  ribbon.SetHidden(false);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Hidden(i));
  // Clear returns how many meshes it let go, so a second call on the empty ribbon gives 0.
  EXPECT_EQ(ribbon.Clear(), 3);
  EXPECT_FALSE(ribbon.IsBuilt());
  EXPECT_EQ(ribbon.Clear(), 0);
}

}  // namespace phantomspline_tests
