// The vehicle's network and backup states: a full write read into a twin bike gives back the same
// state bit for bit, the compact form's quantisation and wrapping, and reads of bad streams that are
// refused with the vehicle left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "net/BitStream.h"
#include "physics/tests/BikeTestSupport.h"

namespace vehicle_sync_tests {

using namespace Physics;

std::vector<KIV::uint8> Bytes(const NET::BitStream& stream) {
  return std::vector<KIV::uint8>(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

class VehicleSyncTest : public biketest::BikeTest {
 protected:
  // The bike ridden for a second, leaning into a turn with the throttle open.
  void Ride(bool rigidBodies) {
    Build(rigidBodies);
    m_rig->SetInitialSpeed(8.0f);
    Physics::Vehicle::Input input{};
    input.cThrottle = 90;
    input.cSteer = 50;
    for (int i = 0; i < 60; ++i) Step(input);
  }
  // A second bike of the same tuning in the same world, standing elsewhere.
  std::unique_ptr<vehiclerig::VehicleRig> Twin() {
    auto twin = std::make_unique<vehiclerig::VehicleRig>(CObjectId("MX250"), m_tuning, m_front, m_rear, m_world,
                                                         m_ground.get());
    twin->GetVehicle().m_uiFlags |= Vehicle::kFlagStandardTuning;
    twin->Place(100.0f, 150.0f);
    return twin;
  }
  static std::vector<KIV::uint8> FullState(Vehicle& vehicle) {
    NET::BitStream stream = NET::BitStream::BitStreamSized(16384);
    EXPECT_TRUE(vehicle.WriteFullSyncState(stream));
    return Bytes(stream);
  }
};

TEST_F(VehicleSyncTest, AFullWriteReadIntoATwinGivesTheSameStateBitForBit) {
  for (bool rigid : {false, true}) {
    Ride(rigid);
    Rider()->StartFall();  // the rider's fallen state travels too
    auto twin = Twin();
    NET::BitStream stream = NET::BitStream::BitStreamSized(16384);
    ASSERT_TRUE(Bike().WriteFullSyncState(stream)) << rigid;
    const std::vector<KIV::uint8> sent = Bytes(stream);
    stream.SetPosition(0);
    Vehicle& copy = twin->GetVehicle();
    ASSERT_TRUE(copy.ReadFullSyncState(stream)) << rigid;
    EXPECT_EQ(stream.GetRemainingBits(), 0u) << "the reader takes exactly what the writer wrote";
    // The read re-derives the ground contacts from the pose read; the backed-up values and the body
    // (the first 72 bytes) come back as sent, and a source put through the same read is the twin.
    const std::vector<KIV::uint8> got = FullState(copy);
    ASSERT_EQ(got.size(), sent.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 72, sent.begin())) << rigid;
    stream.SetPosition(0);
    ASSERT_TRUE(Bike().ReadFullSyncState(stream));
    EXPECT_EQ(FullState(Bike()), got) << rigid;
    const CIReference& a = Bike().m_reference;
    const CIReference& b = copy.m_reference;
    EXPECT_EQ(std::memcmp(&a.m_position, &b.m_position, sizeof a.m_position), 0);
    EXPECT_EQ(std::memcmp(&a.m_orientation, &b.m_orientation, sizeof a.m_orientation), 0);
    EXPECT_EQ(copy.GetEngine().m_sData.fRps, Bike().GetEngine().m_sData.fRps);
    EXPECT_EQ(copy.GetWheel(1)->m_sData.fRotSpeed, Bike().GetWheel(1)->m_sData.fRotSpeed);
    EXPECT_EQ(copy.GetSuspension(0)->m_backupable.m_compression, Bike().GetSuspension(0)->m_backupable.m_compression);
    EXPECT_TRUE(copy.IsRiderFallen());
    EXPECT_EQ(b.m_force.x, 0.0f);
    if (rigid) {
      KIV::GVector3 p;
      KIV::GQuaternion q;
      ASSERT_NE(copy.GetPhysicsObject(), nullptr);
      copy.GetPhysicsObject()->GetTransform(p, q);
      EXPECT_NEAR(p.x, b.m_position.x, 1e-3f) << "the physics object takes the body state read";
      EXPECT_NEAR(p.z, b.m_position.z, 1e-3f);
    }
    // A snapshot and its restore: the full form is the vehicle's backup.
    for (int i = 0; i < 30; ++i) Step();
    stream.SetPosition(0);
    ASSERT_TRUE(Bike().ReadFullSyncState(stream));
    EXPECT_EQ(FullState(Bike()), got);
    twin.reset();
  }
}

// The full state after a few bits of other data, in a stream with room to spare, with just room
// (the last fields then too near the end to be gathered) and with a byte too few: the same bits
// as at the start of a stream, moved down by those bits, or a refused write.
TEST_F(VehicleSyncTest, AFullStateAfterOtherBitsOrAtTheEndOfTheRoomIsTheSameBits) {
  Ride(false);
  NET::BitStream aligned = NET::BitStream::BitStreamSized(16384);
  ASSERT_TRUE(Bike().WriteFullSyncState(aligned));
  const std::vector<KIV::uint8> state = Bytes(aligned);
  for (KIV::uint32 lead : {0u, 1u, 5u, 11u}) {
    const auto writeLead = [lead](NET::BitStream& stream) {
      if (lead != 0) stream.WriteUIntBits(0x5A5u & ((1u << lead) - 1), lead);
    };
    NET::BitStream expected = NET::BitStream::BitStreamSized(16384);
    writeLead(expected);
    ASSERT_TRUE(expected.WriteBits(state.data(), aligned.GetLength()));
    const KIV::uint32 exact = expected.GetByteLength();
    for (KIV::uint32 room : {16384u, exact, exact - 1}) {
      NET::BitStream stream = NET::BitStream::BitStreamSized(room);
      writeLead(stream);
      const bool written = Bike().WriteFullSyncState(stream);
      EXPECT_EQ(written, room != exact - 1) << lead << " " << room;
      if (!written) continue;
      EXPECT_EQ(stream.GetLength(), expected.GetLength()) << lead << " " << room;
      EXPECT_EQ(Bytes(stream), Bytes(expected)) << lead << " " << room;
    }
  }
}

TEST_F(VehicleSyncTest, TheCompactFormQuantisesClampsAndWraps) {
  Ride(false);
  Vehicle& bike = Bike();
  bike.m_sData.fBrakeEfficiency = 1.0f;
  bike.m_sData.steerDamage = 0.0f;
  bike.m_reference.m_position.x = 25000.0f;
  bike.m_reference.Refresh();
  bike.GetEngine().m_sData.iGear = -1;
  bike.GetWheel(0)->m_sData.fAngle = 7.0f;
  bike.GetWheel(1)->m_sData.fAngle = -7.0f;
  NET::BitStream stream = NET::BitStream::BitStreamSized(4096);
  ASSERT_TRUE(bike.WriteSyncState(stream));
  stream.SetPosition(0);
  EXPECT_FALSE(stream.ReadBit()) << "no damage: the damaged bit is clear";
  EXPECT_EQ(stream.ReadUIntBits(24), (1u << 24) - 1) << "the body's x follows at once, all ones from 20000";

  auto twin = Twin();
  Vehicle& copy = twin->GetVehicle();
  copy.m_sData.steerDamage = 0.25f;  // kept: the stream says nothing of damage
  stream.SetPosition(0);
  ASSERT_TRUE(copy.ReadSyncState(stream));
  EXPECT_EQ(copy.m_reference.m_position.x, 20000.0f);
  EXPECT_EQ(copy.GetEngine().GetGear(), -1);
  const float quantum = 20.0f / 255.0f;
  EXPECT_NEAR(copy.GetWheel(0)->m_sData.fAngle, 7.0f - 6.2831853f, quantum);
  EXPECT_NEAR(copy.GetWheel(1)->m_sData.fAngle, -7.0f + 6.2831853f, quantum);
  EXPECT_EQ(copy.m_sData.steerDamage, 0.25f);
  EXPECT_NEAR(copy.m_reference.m_linearVelocity.z, bike.m_reference.m_linearVelocity.z, 2000.0f / 16777215.0f);

  // Damage: the bit and both values.
  bike.m_sData.fBrakeEfficiency = 0.5f;
  bike.m_sData.steerDamage = -0.5f;
  stream.Reset();
  ASSERT_TRUE(bike.WriteSyncState(stream));
  stream.SetPosition(0);
  ASSERT_TRUE(copy.ReadSyncState(stream));
  EXPECT_NEAR(copy.m_sData.fBrakeEfficiency, 0.5f, 1.0f / 65535.0f);
  EXPECT_NEAR(copy.m_sData.steerDamage, -0.5f, 2.0f / 65535.0f);
}

TEST_F(VehicleSyncTest, BadStatesAreRefusedAndLeaveTheVehicleAsItWas) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    bool compact;
    std::function<void(Vehicle&, ZERider&)> spoil;
  };
  const Case cases[] = {
      {"gear beyond the gearbox", false, [](Vehicle& v, ZERider&) { v.GetEngine().m_sData.iGear = 9; }},
      {"gear below reverse", true, [](Vehicle& v, ZERider&) { v.GetEngine().m_sData.iGear = -2; }},
      {"unknown torque curve", false, [](Vehicle& v, ZERider&) { v.GetEngine().m_sData.currentMapping = 3; }},
      {"unknown fall kind", false,
       [](Vehicle&, ZERider& r) {
         r.m_isFallen = true;
         r.m_fallKind = 9;
       }},
      {"unknown lean-reduction kind", false, [](Vehicle&, ZERider& r) { r.m_leanReductionKind = 1; }},
      {"body position not finite", false, [nan](Vehicle& v, ZERider&) { v.m_reference.m_position.y = nan; }},
      {"brake efficiency not finite", true,
       [nan](Vehicle& v, ZERider&) { v.GetWheel(1)->m_brake.m_sData.brakeEfficiency = nan; }},
      {"orientation far from a rotation", true,
       [](Vehicle& v, ZERider&) { v.m_reference.m_orientation = KIV::GQuaternion{0.0f, 0.0f, 0.0f, 0.0f}; }},
      {"wheel spin not finite", false, [nan](Vehicle& v, ZERider&) { v.GetWheel(0)->m_sData.fRotSpeed = nan; }},
  };
  for (const Case& c : cases) {
    Ride(false);
    auto twin = Twin();
    Vehicle& copy = twin->GetVehicle();
    const std::vector<KIV::uint8> before = FullState(copy);
    c.spoil(Bike(), *Rider());
    NET::BitStream stream = NET::BitStream::BitStreamSized(16384);
    c.compact ? Bike().WriteSyncState(stream) : Bike().WriteFullSyncState(stream);
    stream.SetPosition(0);
    EXPECT_FALSE(c.compact ? copy.ReadSyncState(stream) : copy.ReadFullSyncState(stream)) << c.what;
    EXPECT_EQ(FullState(copy), before) << c.what;
    EXPECT_FALSE(copy.IsRiderFallen()) << c.what;
    twin.reset();
  }
}

TEST_F(VehicleSyncTest, AShortStreamIsRefusedInBothForms) {
  Ride(false);
  auto twin = Twin();
  Vehicle& copy = twin->GetVehicle();
  const std::vector<KIV::uint8> before = FullState(copy);
  for (bool compact : {false, true}) {
    NET::BitStream stream = NET::BitStream::BitStreamSized(16384);
    compact ? Bike().WriteSyncState(stream) : Bike().WriteFullSyncState(stream);
    const std::vector<KIV::uint8> bytes = Bytes(stream);
    for (KIV::uint32 cut : {0u, 10u, KIV::uint32(bytes.size() / 2), KIV::uint32(bytes.size() - 1)}) {
      NET::BitStream shortStream = NET::BitStream::BitStreamOnBuffer(bytes.data(), cut);
      EXPECT_FALSE(compact ? copy.ReadSyncState(shortStream) : copy.ReadFullSyncState(shortStream)) << cut;
      EXPECT_EQ(FullState(copy), before) << compact << " " << cut;
    }
  }
}

}  // namespace vehicle_sync_tests
