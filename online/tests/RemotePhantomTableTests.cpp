// The remote phantoms: a rider placed between the poses received for the local frame, held on the
// newest when nothing newer came, smoothed towards jumps rather than snapped, stopped a second after
// his finish, hidden for a respawn; the buffer's merging of received batches; and the phantom
// records as they come off the wire, refused when no sender could have made them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "online/race/RemotePhantomTable.h"
#include "online/sync/StateCodec.h"
#include "online/sync/SyncPhantom.h"
#include "vehicle/VehicleCfg.h"

namespace {

using ONLINE::NetPhantomState;
using ONLINE::RemotePhantomTable;

constexpr float kStep = 1.0f / 60.0f;

NetPhantomState Pose(KIV::uint32 frame, float x, float scalar) {
  NetPhantomState state;
  state.Frame = frame;
  state.Position = {x, 2.0f, -x};
  state.Scalar = scalar;
  return state;
}

class PhantomTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config = MemNew<CVehicleCfg>();
    results = MemNew<CAbsVehicleResults>();
    results->fRealDistanceFromEnd = 5000.0f;
    table.Setup(3, nullptr);
    ASSERT_TRUE(table.AddRider(1, 0x77, 0, config, results, 5000.0f));
    table.PlaceOnGrid(5000.0f);
    table.EnablePhantom(1, true);
  }
  void TearDown() override {
    table.Clear();
    MemDelete(results);
    MemDelete(config);
  }
  RemotePhantomTable::Slot& Slot() { return *table.GetSlot(1); }
  std::vector<KIV::uint32> Frames() {
    std::vector<KIV::uint32> frames;
    for (const NetPhantomState& s : Slot().m_Buffer) frames.push_back(s.Frame);
    return frames;
  }
  KIV::GVector3 Shown() {
    KIV::GVector3 at;
    EXPECT_TRUE(table.GetPosition(1, at));
    return at;
  }

  CVehicleCfg* config = nullptr;
  CAbsVehicleResults* results = nullptr;
  RemotePhantomTable table;
};

TEST_F(PhantomTableTest, OnlyPhantomSlotsHaveARider) {
  KIV::GVector3 at;
  EXPECT_FALSE(table.GetPosition(0, at));
  EXPECT_FALSE(table.GetPosition(7, at));
  EXPECT_EQ(at.x, 0.0f);
  EXPECT_FALSE(table.AddRider(5, 1, 0, config, results, 0.0f));
  // The grid placement fills the buffer with consecutive frames at the initial distance.
  EXPECT_EQ(Frames(), (std::vector<KIV::uint32>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(Slot().m_pRider->IsEnabled);
  table.UpdateAll(10, kStep);  // slots without rider are skipped
}

TEST_F(PhantomTableTest, ThePoseAtTheLocalFrame) {
  struct Case {
    const char* name;
    KIV::uint32 frame;
    float x;
    float scalar;
    KIV::uint32 heldFrame;
  };
  const Case cases[] = {
      {"half-way", 105, 15.0f, 490.0f, 105},
      {"on the first state", 100, 10.0f, 500.0f, 100},
      {"past the newest: held, at the race's distance", 130, 20.0f, 5000.0f, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.PlaceOnGrid(5000.0f);
    table.StoreReceived(1, {Pose(100, 10.0f, 500.0f), Pose(110, 20.0f, 480.0f)}, 99);
    NetPhantomState target;
    ASSERT_TRUE(table.Evaluate(Slot(), c.frame, target));
    EXPECT_FLOAT_EQ(target.Position.x, c.x);
    EXPECT_FLOAT_EQ(target.Position.z, -c.x);
    EXPECT_FLOAT_EQ(target.Scalar, c.scalar);
    EXPECT_EQ(target.Frame, c.heldFrame);
  }
  // A state left behind is dropped one per frame: frames 100, 110, 120 at 115 keep 110 and 120.
  table.PlaceOnGrid(5000.0f);
  table.StoreReceived(1, {Pose(100, 10.0f, 500.0f), Pose(110, 20.0f, 480.0f), Pose(120, 30.0f, 460.0f)}, 99);
  NetPhantomState target;
  ASSERT_TRUE(table.Evaluate(Slot(), 115, target));
  EXPECT_EQ(Frames(), (std::vector<KIV::uint32>{110, 120}));
  EXPECT_FLOAT_EQ(target.Position.x, 25.0f);
}

TEST_F(PhantomTableTest, ReceivedBatchesMergeIntoTheBuffer) {
  // A batch beyond the buffer's newest state replaces it.
  table.StoreReceived(1, {Pose(20, 0, 0), Pose(30, 0, 0)}, 10);
  EXPECT_EQ(Frames(), (std::vector<KIV::uint32>{20, 30}));
  // One whose own frame is past its last state says nothing new.
  table.StoreReceived(1, {Pose(22, 0, 0), Pose(25, 0, 0)}, 26);
  EXPECT_EQ(Frames(), (std::vector<KIV::uint32>{20, 30}));
  // An overlapping one: the pair around its own frame stays, the newer states follow.
  table.StoreReceived(1, {Pose(28, 0, 0), Pose(38, 0, 0), Pose(48, 0, 0)}, 25);
  EXPECT_EQ(Frames(), (std::vector<KIV::uint32>{20, 30, 38, 48}));
  // Buffered states after the batch's own frame give way to the batch's.
  table.StoreReceived(1, {Pose(20, 0, 0), Pose(30, 0, 0), Pose(40, 0, 0)}, 10);
  table.StoreReceived(1, {Pose(32, 0, 0), Pose(42, 0, 0), Pose(52, 0, 0)}, 30);
  EXPECT_EQ(Frames(), (std::vector<KIV::uint32>{20, 30, 32, 42, 52}));
  // A full buffer receiving four newer states keeps eight, dropping from its end first.
  std::vector<NetPhantomState> eight;
  for (KIV::uint32 f = 100; f < 180; f += 10) eight.push_back(Pose(f, 0, 0));
  table.StoreReceived(1, eight, 90);
  table.StoreReceived(1, {Pose(200, 0, 0), Pose(210, 0, 0), Pose(220, 0, 0), Pose(230, 0, 0)}, 150);
  EXPECT_EQ(Frames(), (std::vector<KIV::uint32>{100, 110, 120, 130, 200, 210, 220, 230}));
  table.StoreReceived(1, {}, 500);
  EXPECT_EQ(Frames().size(), 8u);
}

TEST_F(PhantomTableTest, AJumpIsSmoothedAndTheRiderSettlesOnTheStream) {
  // The rider rides at 12 m/s along x; at frame 60 the stream jumps 6 m ahead.
  const auto stream = [](KIV::uint32 f) { return 12.0f * kStep * static_cast<float>(f) + (f >= 60 ? 6.0f : 0.0f); };
  float previousX = Shown().x;
  float largestMove = 0.0f;
  for (KIV::uint32 f = 8; f < 300; ++f) {
    if (f % 12 == 0) {
      std::vector<NetPhantomState> batch;
      for (KIV::uint32 k = 0; k < 4; ++k) batch.push_back(Pose(f + 10 * k, stream(f + 10 * k), 900.0f - 0.2f * static_cast<float>(f + 10 * k)));
      table.StoreReceived(1, batch, f);
    }
    table.UpdateAll(f, kStep);
    const float x = Shown().x;
    if (f > 60) largestMove = std::max(largestMove, x - previousX);
    previousX = x;
    ASSERT_TRUE(std::isfinite(x));
  }
  // No snap: per frame the rider moves far less than the 6 m of the jump, and he ends on the stream.
  EXPECT_LT(largestMove, 1.0f);
  EXPECT_NEAR(Shown().x, stream(299), 0.5f);
  // His distance to the finish follows the stream into the results.
  EXPECT_NEAR(results->fRealDistanceFromEnd, 900.0f - 0.2f * 299.0f, 2.0f);
}

TEST_F(PhantomTableTest, AFinishedRiderStopsASecondLater) {
  for (KIV::uint32 f = 8; f < 200; ++f) {
    if (f == 100) results->bFinish = true;
    table.StoreReceived(1, {Pose(f, static_cast<float>(f), 0), Pose(f + 10, static_cast<float>(f + 10), 0)}, f);
    table.UpdateAll(f, kStep);
    if (f == 150) {
      EXPECT_GT(Shown().x, 140.0f);  // still moving half a second on
    }
  }
  const float stopped = Shown().x;
  EXPECT_LT(stopped, 170.0f);
  table.UpdateAll(201, kStep);
  EXPECT_EQ(Shown().x, stopped);
}

TEST_F(PhantomTableTest, ARespawnHidesTheRiderForTwoSeconds) {
  table.HideForRespawn(1);
  EXPECT_FALSE(Slot().m_pRider->IsEnabled);
  for (KIV::uint32 f = 0; f < 119; ++f) table.UpdateAll(f, kStep);
  EXPECT_FALSE(Slot().m_pRider->IsEnabled);
  table.UpdateAll(119, kStep);
  table.UpdateAll(120, kStep);
  EXPECT_TRUE(Slot().m_pRider->IsEnabled);
  // Not shown again when the participant was disabled meanwhile.
  table.HideForRespawn(1);
  table.EnablePhantom(1, false);
  for (KIV::uint32 f = 0; f < 200; ++f) table.UpdateAll(f, kStep);
  EXPECT_FALSE(Slot().m_pRider->IsEnabled);
}

// ---------------------------------------------------------------------------------------------------
// The phantom record on the wire

std::vector<KIV::uint8> PhantomRecord(const std::vector<PredictedState>& states, KIV::uint32 count) {
  NET::BitStream out;
  out.WriteUIntBits(count, 3);
  PredictedState model;
  for (size_t i = 0; i < states.size(); ++i) {
    if (i == 0) {
      StateCodec::WriteFull(out, states[0], false);
      model = StateCodec::QuantiseFull(states[0], false);
    } else {
      StateCodec::WriteDelta(out, states[i], model, false);
      model = StateCodec::QuantiseDelta(states[i], model, false, 10);
    }
  }
  return std::vector<KIV::uint8>(out.GetData(), out.GetData() + out.GetByteLength());
}

PredictedState WireState(KIV::uint32 frame, float x) {
  PredictedState s;
  s.m_Position = {x, 1.0f, 2.0f};
  s.SetOrientation({0.0f, 0.0f, 0.0f, 1.0f});
  s.m_Frame = frame;
  s.SetScalar(700.0f - x);
  return s;
}

TEST_F(PhantomTableTest, PhantomRecordsReachTheTableOrAreRefused) {
  SyncPhantom phantom(SynchronizableKey{0x77, 0}, 0x77, nullptr, nullptr, &table, 1);
  struct Case {
    const char* name;
    std::vector<PredictedState> states;
    KIV::uint32 count;
    bool cut;
    bool taken;
  };
  PredictedState nanAxis = WireState(500, 40.0f);
  nanAxis.m_Rotation[0] = 0x7E00;
  const Case cases[] = {
      {"four states", {WireState(300, 10), WireState(310, 12), WireState(320, 14), WireState(330, 16)}, 4, false, true},
      {"more than four", {WireState(400, 10)}, 5, false, false},
      {"cut short", {WireState(400, 10), WireState(410, 12)}, 2, true, false},
      {"a NaN axis", {nanAxis}, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.PlaceOnGrid(5000.0f);
    const std::vector<KIV::uint32> before = Frames();
    std::vector<KIV::uint8> bytes = PhantomRecord(c.states, c.count);
    if (c.cut) bytes.resize(bytes.size() - 4);
    NET::BitStream in;
    in.SetBuffer(bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    EXPECT_EQ(phantom.Read(in, 290), c.taken);
    if (c.taken) {
      EXPECT_EQ(Frames(), (std::vector<KIV::uint32>{300, 310, 320, 330}));
      NetPhantomState target;
      ASSERT_TRUE(table.Evaluate(Slot(), 325, target));
      EXPECT_NEAR(target.Position.x, 15.0f, 0.02f);
      EXPECT_NEAR(target.Scalar, 685.0f, 0.5f);
    } else {
      EXPECT_EQ(Frames(), before);
      EXPECT_TRUE(in.HasFailed());
    }
  }
}

}  // namespace
