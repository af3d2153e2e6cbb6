// The race's recordables on a race of bare bikes: the riders' position-only records (their sizes, the
// quantisation, loading, blending and the respawn jump), the full records a rewind resumes from, the
// controller input byte packing, the race state, the realism settings' sequential load, and the
// dynamics record that writes no vehicles when no track object moved. A sample that ends early
// changes nothing.
#include <gtest/gtest.h>

#include <limits>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ai/AIComponent.h"
#include "challenges/PhysicsSimulation.h"
#include "collidables/DeformableSkeletonVehicleElement.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/setup/BoxSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/pilot/Rider.h"
#include "replay/ConstantFrameRateElement.h"
#include "replay/RaceRecordables.h"
#include "replay/RecordableState.h"
#include "replay/StateBuffer.h"
#include "replay/VehicleReplay.h"
#include "replay/tests/ReplayTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace recordables_tests {

using V3 = KIV::GVector3;

// Only the m_bRespawning flag of this component matters to the tests. The overrides have empty
// bodies and a steer of 0, so none of them moves a bike or asks for a respawn behind a test's
// back.
class QuietAI : public CZL_AIComponent {
 public:
  void SetHumanControlled() override {}
  void StartAIDriving() override {}
  void SetRemoteGhost() override {}
  KIV::int8 ComputeSteer(const CZL_SplineInfo*, float) override { return 0; }
  void RequestRespawn(const CZL_SplineInfo*, int) override {}
  void BuildStateMachine() override {}
};

// A race of `count` bare bikes, each with an AI component (for its waiting-to-respawn flag) and,
// when asked, a rider element.
class RecordablesTest : public ::testing::Test {
 protected:
  // Needs a count of at least 1, because entry 0 is always rewritten as the human rider. An ASSERT
  // that fails in here returns from Build alone and the calling test runs on, so a missing physics
  // component shows up as the first failure of several.
  void Build(int count, bool riders) {
    std::vector<racetest::Rider> list(count, racetest::Rider{CVehicleCfg::kFlagAI});
    list[0] = {CVehicleCfg::kFlagHuman, 0};
    m_settings = racetest::MakeSettings(list);
    m_race = std::make_unique<racetest::TestRace>();
    m_race->Init(m_settings, nullptr);
    m_riderProperties.id = CObjectId("Rider");
    for (int i = 0; i < count; ++i) {
      // Each Parts has its own heap block, so the address of its AI component, given to the
      // vehicle below, stays valid when m_parts grows and moves its pointers.
      auto parts = std::make_unique<Parts>();
      CZL_BaseVehicle& vehicle = V(i);
      parts->physics = vehicle.GetPhysicsComponent();
      ASSERT_NE(parts->physics, nullptr);
      if (riders) {
        auto* rider = MemNew<Physics::Rider>();
        rider->Attach(parts->physics, &m_riderProperties);
        parts->physics->m_elements.PushBack(rider);
      }
      parts->ai.SetOwner(&vehicle);
      vehicle.SetAIComponent(&parts->ai);
      m_parts.push_back(std::move(parts));
    }
    m_replay.BindManager(m_race->GetVehicleManager());
    // The same size as the buffer that Sample writes into.
    m_replay.MaxSizePerState = 8192;
  }
  // The order matters. The vehicles let go of their AI components while both still exist, then the
  // components go, then the race, and last the settings the race was initialised from. A call in
  // the middle of a test must be followed by Build, which gives m_settings a new record before the
  // next TearDown deletes it.
  void TearDown() override {
    for (int i = 0; i < static_cast<int>(m_parts.size()); ++i) {
      V(i).SetAIComponent(nullptr);
    }
    m_parts.clear();
    m_race.reset();
    racetest::DeleteSettings(m_settings);
  }

  CZL_BaseVehicle& V(int i) { return *m_race->VehicleData[i]->Vehicle; }
  CZL_PhysicsComponent& Bike(int i) { return *m_parts[i]->physics; }
  CIReference& Body(int i) { return Bike(i).m_reference; }
  // Orientation and angular velocity are left alone, so a test that needs them sets them itself.
  // Refresh comes last, once the new position and velocity are both in the body.
  void Place(int i, const V3& p, const V3& velocity) {
    Body(i).m_position = p;
    Body(i).m_linearVelocity = velocity;
    Body(i).Refresh();
  }

  // The recordable's sample, in a buffer of its own.
  std::vector<KIV::uint8> Sample(Replay::RawDataReplay& recordable, KIV::uint32* bits = nullptr) {
    std::vector<KIV::uint8> bytes(8192);
    NET::BitStream stream;
    stream.SetBuffer(bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    recordable.WriteRaw(stream);
    if (bits != nullptr) *bits = stream.GetPosition();
    // The bit count is rounded up to whole bytes: three compressed riders of 210 bits make 630
    // bits, so 79 bytes are kept and the last one is partly padding.
    bytes.resize((stream.GetPosition() + 7) / 8);
    return bytes;
  }
  // A keep below the sample's size makes the stream shorter than the record, which is how the
  // tests imitate a sample that ends early. The default keeps everything. The outcome of the read
  // is not returned, so callers judge it by what changed in the race.
  static void Load(Replay::RawDataReplay& recordable, const std::vector<KIV::uint8>& bytes, size_t keep = ~size_t(0)) {
    NET::BitStream stream =
        NET::BitStream::BitStreamOnBuffer(bytes.data(), static_cast<KIV::uint32>(keep < bytes.size() ? keep : bytes.size()));
    recordable.ReadRaw(stream, false);
  }
  // The samples are read side by side through a stream each. A t of 0 stands for a and 1 for b,
  // and values outside that range are passed on unclamped.
  static void Blend(Replay::RawDataReplay& recordable, const std::vector<KIV::uint8>& a, const std::vector<KIV::uint8>& b,
                    float t) {
    NET::BitStream sa = NET::BitStream::BitStreamOnBuffer(a.data(), static_cast<KIV::uint32>(a.size()));
    NET::BitStream sb = NET::BitStream::BitStreamOnBuffer(b.data(), static_cast<KIV::uint32>(b.size()));
    recordable.InterpolateRaw(sa, sb, t, true);
  }

  // The physics component is borrowed from the race, while the AI component lives here and the
  // vehicle only points to it. That is why the vehicles are detached before the parts are
  // destroyed.
  struct Parts {
    CZL_PhysicsComponent* physics = nullptr;  // the race's
    QuietAI ai;
  };
  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<racetest::TestRace> m_race;
  std::vector<std::unique_ptr<Parts>> m_parts;
  Physics::Rider::Properties m_riderProperties;
  Replay::BaseVehicleManagerReplay m_replay;
};

TEST_F(RecordablesTest, APositionOnlyRiderTakesTheBitsOfItsForm) {
  struct Case {
    bool compressed, rider;
    KIV::uint32 bits;
  };
  // Bits per rider, without a header for the sample as a whole. The rider fields add 49 bits to
  // the compressed form (210 to 259) and 97 to the raw one (418 to 515), so three bikes give 630,
  // 777, 1254 and 1545 bits.
  const Case cases[] = {{true, false, 210}, {true, true, 259}, {false, false, 418}, {false, true, 515}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "compressed " << c.compressed << " rider " << c.rider);
    TearDown();
    m_parts.clear();
    // The rider elements are built in every case, so that IncludeRider alone decides whether their
    // fields are written. Build also binds the recordable to the new race's vehicle manager.
    Build(3, true);
    m_replay.PositionOnly = true;
    m_replay.UseCompression = c.compressed;
    m_replay.IncludeRider = c.rider;
    KIV::uint32 bits = 0;
    Sample(m_replay, &bits);
    EXPECT_EQ(bits, 3 * c.bits);
  }
}

TEST_F(RecordablesTest, ARiderElementIsWhatTheRiderFieldsNeed) {
  Build(2, false);
  m_replay.PositionOnly = true;
  // The option is on but the bikes carry no rider element, so the size has to stay that of the
  // bare raw form.
  m_replay.IncludeRider = true;
  KIV::uint32 bits = 0;
  Sample(m_replay, &bits);
  EXPECT_EQ(bits, 2 * Replay::BaseVehicleManagerReplay::kRawBits) << "no rider element, no rider fields";
}

TEST_F(RecordablesTest, CompressedPositionsAreQuantisedAndClampedToTheTrackRange) {
  Build(3, false);
  m_replay.PositionOnly = true;
  m_replay.UseCompression = true;
  Place(0, {0.0f, 0.0f, 0.0f}, {});
  // The x position sits exactly on the upper limit, while the other two coordinates and the speed
  // lie beyond theirs: 600 must come back as 500, -9000 as -4000 and 150 as 100.
  Place(1, {4000.0f, 600.0f, -9000.0f}, {150.0f, 0.0f, 0.0f});
  Place(2, {123.25f, 10.5f, -77.0f}, {12.0f, -3.0f, 0.5f});
  const std::vector<KIV::uint8> sample = Sample(m_replay);
  // Moves the bikes off their sampled places, so that the values checked below can only come from
  // the load.
  for (int i = 0; i < 3; ++i) Place(i, {1.0f, 1.0f, 1.0f}, {});
  Load(m_replay, sample);
  // Zero has no code of its own. The range of 8000 is cut into 65535 steps, zero falls at 32767.5,
  // and the code 32767 reads back as about -0.061.
  EXPECT_NEAR(Body(0).m_position.x, -4000.0f + 32767.0f * 8000.0f / 65535.0f, 1e-3f);
  EXPECT_NEAR(Body(0).m_position.x, -0.061f, 1e-3f);
  EXPECT_EQ(Body(1).m_position.x, 4000.0f);
  EXPECT_EQ(Body(1).m_position.y, 500.0f);
  EXPECT_EQ(Body(1).m_position.z, -4000.0f);
  EXPECT_EQ(Body(1).m_linearVelocity.x, 100.0f);
  // The tolerance is one quantisation step: about 0.122 for x, 0.015 for y, whose range is 1000
  // wide, and 0.003 for a velocity component.
  EXPECT_NEAR(Body(2).m_position.x, 123.25f, 8000.0f / 65535.0f);
  EXPECT_NEAR(Body(2).m_position.y, 10.5f, 1000.0f / 65535.0f);
  EXPECT_NEAR(Body(2).m_linearVelocity.y, -3.0f, 200.0f / 65535.0f);
  EXPECT_NEAR(Body(2).m_orientation.w, 1.0f, 1e-4f);
  EXPECT_EQ(Body(2).m_pose.m[3][0], Body(2).m_position.x) << "the pose follows the loaded position";
}

TEST_F(RecordablesTest, RawPositionsLoadExactlyAndTheActiveBitTogglesTheVehicle) {
  Build(2, true);
  m_replay.PositionOnly = true;
  m_replay.IncludeRider = true;
  Place(0, {1.1f, 2.2f, 3.3f}, {4.4f, 5.5f, 6.6f});
  Body(0).SetAngularVelocity({0.1f, 0.2f, 0.3f});
  // Sampled as inactive and switched on again before the load, so the load itself has to turn the
  // vehicle off.
  V(1).IsActive = false;
  const std::vector<KIV::uint8> sample = Sample(m_replay);
  Place(0, {}, {});
  Body(0).SetAngularVelocity({});
  V(1).IsActive = true;
  Load(m_replay, sample);
  // Exact comparison is right here although 1.1 has no exact float form: the raw form must return
  // the very same float, with no quantisation in between.
  EXPECT_EQ(Body(0).m_position.x, 1.1f);
  EXPECT_EQ(Body(0).m_position.z, 3.3f);
  EXPECT_EQ(Body(0).m_linearVelocity.y, 5.5f);
  EXPECT_EQ(Body(0).m_angularVelocity.z, 0.3f);
  EXPECT_FALSE(V(1).IsActive);
}

TEST_F(RecordablesTest, ASampleThatEndsEarlyMovesNoRider) {
  Build(3, false);
  m_replay.PositionOnly = true;
  Place(0, {10.0f, 0.0f, 0.0f}, {});
  Place(2, {30.0f, 0.0f, 0.0f}, {});
  const std::vector<KIV::uint8> sample = Sample(m_replay);
  Place(0, {-1.0f, 0.0f, 0.0f}, {});
  Place(2, {-3.0f, 0.0f, 0.0f}, {});
  // The cut falls in the last rider's record. Of 157 bytes 153 remain, or 1224 bits, and the first
  // two riders need only 836. Rider 0 must stay put all the same, so the sample has to be found
  // complete before any of it is applied.
  Load(m_replay, sample, sample.size() - 4);
  EXPECT_EQ(Body(0).m_position.x, -1.0f);
  EXPECT_EQ(Body(2).m_position.x, -3.0f);
}

TEST_F(RecordablesTest, PositionSamplesBlendExceptAcrossARespawn) {
  Build(2, false);
  m_replay.PositionOnly = true;
  Place(0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f});
  Place(1, {0.0f, 0.0f, 0.0f}, {});
  const std::vector<KIV::uint8> a = Sample(m_replay);
  Place(0, {0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 30.0f});
  Place(1, {500.0f, 0.0f, 0.0f}, {});
  // The flag is up only while b is written and down again before the blend, so the refusal must
  // come from what the sample recorded and not from the live component.
  m_parts[1]->ai.m_bRespawning = true;
  const std::vector<KIV::uint8> b = Sample(m_replay);
  m_parts[1]->ai.m_bRespawning = false;
  // A position outside the span from 0 to 500 of the two samples. A blend at 0.25 would have put
  // the bike at 125.
  Place(1, {-7.0f, 0.0f, 0.0f}, {});
  Blend(m_replay, a, b, 0.25f);
  // A quarter of the way from 0 to 20 is 5, and from 10 to 30 is 15 for the velocity.
  EXPECT_FLOAT_EQ(Body(0).m_position.z, 5.0f);
  EXPECT_FLOAT_EQ(Body(0).m_linearVelocity.z, 15.0f);
  EXPECT_EQ(Body(1).m_position.x, -7.0f) << "a rider waiting to respawn is never blended";
}

TEST_F(RecordablesTest, AFullSampleGivesBackTheWholeRaceOfTheFrame) {
  Build(3, true);
  Place(0, {5.0f, 1.0f, 2.0f}, {0.0f, 0.0f, 12.0f});
  Place(2, {-5.0f, 1.0f, 40.0f}, {1.0f, 0.0f, 8.0f});
  // Both ends are equal, so the interpolation simply sets the manager's clock to 12.5.
  m_race->GetVehicleManager()->InterpolateAccumulatedTime(12.5f, 12.5f, 0.0f);
  m_race->RaceTime = 6.0f;
  V(1).IsActive = false;
  const std::vector<KIV::uint8> a = Sample(m_replay);
  Place(0, {5.0f, 1.0f, 22.0f}, {0.0f, 0.0f, 16.0f});
  Place(2, {-5.0f, 1.0f, 60.0f}, {1.0f, 0.0f, 8.0f});
  m_race->GetVehicleManager()->InterpolateAccumulatedTime(13.5f, 13.5f, 0.0f);
  m_race->RaceTime = 15.0f;
  V(1).IsActive = true;
  const std::vector<KIV::uint8> b = Sample(m_replay);

  Load(m_replay, a);
  EXPECT_EQ(Body(0).m_position.z, 2.0f);
  EXPECT_EQ(Body(2).m_position.z, 40.0f);
  EXPECT_FALSE(V(1).IsActive);
  EXPECT_EQ(m_race->GetVehicleManager()->GetAccumulatedTime(), 12.5f);
  EXPECT_EQ(m_race->RaceTime, 6.0f);

  // Halfway between the samples: 2 and 22 give 12, the speeds 12 and 16 give 14, the manager's
  // clock runs from 12.5 to 13 and the race clock from 6 to 10.5.
  Blend(m_replay, a, b, 0.5f);
  EXPECT_FLOAT_EQ(Body(0).m_position.z, 12.0f);
  EXPECT_FLOAT_EQ(Body(0).m_linearVelocity.z, 14.0f);
  EXPECT_FLOAT_EQ(Body(2).m_position.z, 50.0f);
  EXPECT_FLOAT_EQ(m_race->GetVehicleManager()->GetAccumulatedTime(), 13.0f);
  EXPECT_FLOAT_EQ(m_race->RaceTime, 10.5f) << "the race clock runs between the samples with the manager's";
  // Vehicle 1 is active in b but not in a, and it was last set by loading a.
  EXPECT_FALSE(V(1).IsActive) << "blending never toggles a vehicle";
  // Equal sample frames give an unbounded blend factor: the race clock keeps a sample's time.
  for (const float t : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 3.0f}) {
    Blend(m_replay, a, b, t);
    // Any factor beyond 1 ends at b's time of 15 and minus infinity at a's 6, so the race clock
    // never leaves the span of the two samples.
    EXPECT_EQ(m_race->RaceTime, t > 0.0f ? 15.0f : 6.0f) << t;
  }
  // Puts the bikes back at known finite places after the unbounded factors. The check below relies
  // on rider 0 being at 12, where a complete load of b would put it at 22.
  Blend(m_replay, a, b, 0.5f);

  Load(m_replay, b, b.size() / 2);
  EXPECT_FLOAT_EQ(Body(0).m_position.z, 12.0f) << "a full sample that ends early changes nothing";
}

TEST_F(RecordablesTest, OnlyAFullSampleOfTheSameRidersStandsInForAnother) {
  Build(3, true);
  Place(1, {5.0f, 1.0f, 2.0f}, {0.0f, 0.0f, 12.0f});
  V(2).IsActive = false;
  // Each source has saved a sample: only the riders it is bound to refuse it.
  CZL_BaseVehicleManager otherRiders;
  Replay::BaseVehicleManagerReplay rewind, highlight, unbound, unboundCopier, elsewhere;
  for (Replay::BaseVehicleManagerReplay* recordable : {&rewind, &highlight, &unbound, &unboundCopier, &elsewhere}) {
    recordable->TotalSize = 65536;
    recordable->MaxSizePerState = 8192;
  }
  rewind.BindManager(m_race->GetVehicleManager());
  highlight.BindManager(m_race->GetVehicleManager());
  elsewhere.BindManager(&otherRiders);
  // The owners are declared after the recordables, so the buffers are released first. The unbound
  // copier gets no buffer, as it is only asked to write into a state of the highlight's buffer.
  const replaytest::BufferOwner rewindOwner(rewind.CreateStateBuffer(2));
  const replaytest::BufferOwner highlightOwner(highlight.CreateStateBuffer(2));
  const replaytest::BufferOwner unboundOwner(unbound.CreateStateBuffer(2));
  const replaytest::BufferOwner elsewhereOwner(elsewhere.CreateStateBuffer(2));
  Replay::StateBuffer* highlightBuffer = highlightOwner.buffer;
  ASSERT_NE(highlightBuffer, nullptr);
  for (const auto& [recordable, owner] : {std::pair{&rewind, &rewindOwner}, std::pair{&unbound, &unboundOwner},
                                          std::pair{&elsewhere, &elsewhereOwner}}) {
    ASSERT_NE(owner->buffer, nullptr);
    recordable->SaveState(*replaytest::Take(*owner->buffer));
  }
  // One state serves all the refused cases in turn and must still be empty after each, so the
  // successful copy further down starts from an untouched state.
  Replay::RecordableState* state = replaytest::Take(*highlightBuffer);

  struct Case {
    const char* what;
    bool highlightPositions, rewindPositions;
    Replay::BaseVehicleManagerReplay* copier;
    const Replay::BaseVehicleManagerReplay* source;
  };
  // Each row breaks one condition of the copy. In the last row copier and source agree, both
  // having no manager, so comparing the two managers for equality would not be enough to refuse
  // it.
  const Case refused[] = {{"a position-only copier", true, false, &highlight, &rewind},
                          {"a position-only source", false, true, &highlight, &rewind},
                          {"a source bound to no riders", false, false, &highlight, &unbound},
                          {"a source bound to other riders", false, false, &highlight, &elsewhere},
                          {"a copier and a source bound to no riders", false, false, &unboundCopier, &unbound}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    highlight.PositionOnly = c.highlightPositions;
    rewind.PositionOnly = c.rewindPositions;
    EXPECT_FALSE(c.copier->SaveStateFrom(*state, *c.source));
    EXPECT_TRUE(state->AsRawData()->IsEmpty()) << "the state is left as it was";
  }
  highlight.PositionOnly = rewind.PositionOnly = false;
  ASSERT_TRUE(highlight.SaveStateFrom(*state, rewind));
  // The race has not changed since the rewind saved its state, so a fresh sample by the highlight
  // gives the bytes the copy must hold.
  const std::vector<KIV::uint8> written = Sample(highlight);
  const Replay::RawDataState& copied = *state->AsRawData();
  // The state's size counts the size word in front of the payload as well as the payload.
  ASSERT_EQ(copied.GetSize(), Replay::RawDataState::kSizeWordBytes + written.size());
  EXPECT_EQ(std::vector<KIV::uint8>(copied.GetPayload(), copied.GetPayload() + written.size()), written);
}

TEST_F(RecordablesTest, TheControllerInputPacksFlagsIntoItsBytes) {
  Build(1, false);
  Replay::ControllerInputReplay input;
  input.Bind(m_race.get());
  ASSERT_EQ(input.GetInput(), &Bike(0).m_sInput);
  Physics::Vehicle::Input& in = Bike(0).m_sInput;
  std::memset(&in, 0, sizeof(in));
  in.cThrottle = 127;
  in.bShiftUp = 1;
  in.cFrontBrake = 200;  // above 127: the top bit is the flag's
  in.cSteer = -100;
  in.cWeight = 33;
  in.bRespawn = 7;
  in.bAssisted = 1;
  KIV::uint32 bits = 0;
  const std::vector<KIV::uint8> a = Sample(input, &bits);
  EXPECT_EQ(bits, Replay::ControllerInputReplay::kRecordBits);
  // Throttle 127 fills the low seven bits and the shift-up flag adds the top one: 127 + 128 = 255.
  EXPECT_EQ(a[0], 255);
  std::memset(&in, 0, sizeof(in));
  in.cThrottle = 1;
  const std::vector<KIV::uint8> b = Sample(input);

  // Fills the input with a pattern that is neither zero nor a recorded value, so a field the load
  // fails to write is noticed.
  std::memset(&in, 0x55, sizeof(in));
  Load(input, a);
  EXPECT_EQ(in.cThrottle, 127);
  EXPECT_EQ(in.bShiftUp, 1);
  // 200 loses its top bit and reads back as 72. That bit must not leak into the neighbouring flag,
  // which is why bShiftDown is checked to be 0.
  EXPECT_EQ(in.cFrontBrake, 200 & 0x7F);
  EXPECT_EQ(in.bShiftDown, 0);
  EXPECT_EQ(in.cSteer, -100);
  EXPECT_EQ(in.cWeight, 33);
  // A flag is stored as a single bit, so the 7 written above comes back as 1.
  EXPECT_EQ(in.bRespawn, 1);
  EXPECT_EQ(in.bAssisted, 1);
  EXPECT_EQ(in.cClutch, 0) << "the 11th byte is cleared";

  input.SetInterpolate(true);
  // Inputs are switched, not mixed: at 0.999 the throttle is still 127 and not a value near 1.
  Blend(input, a, b, 0.999f);
  EXPECT_EQ(in.cThrottle, 127) << "below 1 the first sample";
  Blend(input, a, b, 1.0f);
  EXPECT_EQ(in.cThrottle, 1);
  std::memset(&in, 0, sizeof(in));
  // The five bytes kept include the throttle's, which is byte 0, yet it is not applied without the
  // rest of the record.
  Load(input, a, 5);
  EXPECT_EQ(in.cThrottle, 0) << "a short sample changes nothing";
}

TEST_F(RecordablesTest, TheRaceStateNamesItsStateAndEndFlag) {
  Build(1, false);
  RaceFsm& fsm = m_race->BareFsm();
  (void)fsm;
  Replay::RaceStateReplay state;
  state.Bind(m_race.get());
  m_race->EndRaceInBox = true;
  KIV::uint32 bits = 0;
  std::vector<KIV::uint8> sample = Sample(state, &bits);
  EXPECT_EQ(bits, Replay::RaceStateReplay::kRecordBits);
  m_race->EndRaceInBox = false;
  m_race->EndRace = false;
  // An identifier of no state: the machine stays, the flag is still read.
  NET::BitStream unknown;
  // The record is built by hand in the order it is read: the end flag as one bit, then the 64-bit
  // identifier of the state.
  unknown.WriteBit(true);
  unknown.WriteUInt64(CObjectId("NoSuchState").ToUInt64());
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(unknown.GetData(), unknown.GetByteLength());
  RaceState* before = m_race->GetCurrentRaceState();
  state.ReadRaw(in, false);
  // The bit is read into EndRace, and EndRaceInBox keeps the value it had.
  EXPECT_TRUE(m_race->EndRace);
  EXPECT_FALSE(m_race->EndRaceInBox);
  EXPECT_EQ(m_race->GetCurrentRaceState(), before);
  m_race->EndRace = false;
  // Four bytes hold the flag bit but not the whole identifier, so the flag must not be applied on
  // its own.
  Load(state, sample, 4);
  EXPECT_FALSE(m_race->EndRace) << "a short sample changes nothing";
}

TEST_F(RecordablesTest, RealismSettingsApplyOnceAfterASequentialLoad) {
  Build(1, false);
  BoxSettings::Setting::Properties backupable, plain;
  backupable.id = CObjectId("Gear");
  backupable.numValues = 5;
  backupable.backupable = true;
  // This setting is not marked backupable, so it must take no room in the sample: the size check
  // below expects 8 bits and not 16.
  plain.id = CObjectId("Spring");
  plain.numValues = 9;
  BoxSettings::Properties group;
  group.m_Settings.PushBack(&backupable);
  group.m_Settings.PushBack(&plain);
  BoxSettings box(&group);
  BoxSettings empty;
  Replay::RealismSettingsReplay realism;
  realism.BindVehicle(&Bike(0), &box, &empty, nullptr);
  realism.TotalSize = 4096;
  realism.MaxSizePerState = 32;
  auto* element = Replay::ConstantFrameRateElement::Create(&realism, 6, true, 1);
  ASSERT_NE(element, nullptr);
  for (KIV::uint32 frame = 1; frame <= 3; ++frame) {
    box.GetSetting(0)->SetValue(static_cast<KIV::int32>(frame));
    box.GetSetting(1)->SetValue(7);
    KIV::uint32 bits = 0;
    Sample(realism, &bits);
    EXPECT_EQ(bits, 8u) << "one byte per backupable setting";
    element->Record(frame);
  }
  // Moves the setting away from the recorded 3, so that the value found after the seek is the
  // loaded one.
  box.GetSetting(0)->SetValue(0);
  const int applied = realism.GetApplyCount();
  element->Seek(3);
  // Three frames were recorded, but going to the third may apply the settings only once.
  EXPECT_EQ(realism.GetApplyCount(), applied + 1);
  EXPECT_EQ(box.GetSetting(0)->GetValue(), 3);
  // The element was created over the local recordable, so it is deleted while that still exists.
  MemDelete(element);
  // The list holds pointers to two local objects, so it is emptied before the group is destroyed.
  group.m_Settings.Clear();
}

TEST_F(RecordablesTest, DynamicsWithNoMovedObjectWriteNoVehicle) {
  Build(2, false);
  Replay::DynamicsReplay dynamics;
  dynamics.Bind(m_race.get());
  KIV::uint32 bits = 0;
  m_race->GetVehicleManager()->SetPhysicsSimulation(nullptr);  // the race's simulation goes
  Sample(dynamics, &bits);
  EXPECT_EQ(bits, 0u) << "without a simulation nothing";
  auto* simulation = MemNew<PhysicsSimulation>(4);
  m_race->GetVehicleManager()->SetPhysicsSimulation(simulation);
  std::vector<KIV::uint8> sample = Sample(dynamics, &bits);
  EXPECT_EQ(bits, 16u) << "the pool record and no dynamic object: no vehicle record";
  // The bike is moved after sampling. As the sample holds no vehicle record, loading it must leave
  // the bike at 3.
  Place(0, {3.0f, 0.0f, 0.0f}, {});
  Load(dynamics, sample);
  EXPECT_EQ(Body(0).m_position.x, 3.0f);
}

TEST_F(RecordablesTest, OnlyVehiclesWithASkeletonElementWriteSkeletons) {
  Build(3, false);
  Replay::CarSkeletonReplay skeletons;
  skeletons.Bind(m_race.get());
  KIV::uint32 bits = 0;
  Sample(skeletons, &bits);
  EXPECT_EQ(bits, 0u);
  auto* element = MemNew<PhysicsAnimators::DeformableSkeletonVehicleElement>();
  Bike(1).m_elements.PushBack(element);
  const std::vector<KIV::uint8> sample = Sample(skeletons, &bits);
  // The 8 bits are the total for three bikes, so the two without the element add nothing, not even
  // an empty count.
  EXPECT_EQ(bits, 8u) << "an undented skeleton: its count of displaced points only";
  // A record that announces a displaced point it does not hold is refused whole.
  NET::BitStream cut;
  cut.WriteUInt8(1);
  // One byte follows the count of 1, too little for a displaced point, so the stream runs out and
  // the skeleton must keep its empty list.
  cut.WriteUInt8(0);
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(cut.GetData(), cut.GetByteLength());
  skeletons.ReadRaw(in, false);
  EXPECT_TRUE(in.HasFailed());
  EXPECT_TRUE(element->GetSkeleton().ReplayPoints.IsEmpty());
}

}  // namespace recordables_tests
