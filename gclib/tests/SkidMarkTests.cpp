// Tyre tracks: when a wheel's rolling track and sliding mark start, grow and end; the skid sets'
// rings of point times; the skid module's sets per participant and surface, the vehicles' binding and
// the strips brought up to date at the synchronisation point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/OverlayObj.h"
#include "gamelib/world/SkidTrail.h"
#include "gamelib/world/VertexLayout.h"
#include "gclib/behaviours/EffectBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/modules/SkidModule.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/tests/RaceFrameBehaviour.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Behaviour.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/world/Base3dWorld.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace skidmark_tests {

using GCLib::EffectBehaviour;
using GCLib::TrailEdges;
using GCLib::TrailEffect;
using GraphicModule::SkidModule;
using GraphicModule::SkidSet;

// What the behaviour asks of a trail effect, in order.
class RecordingEffect : public TrailEffect {
 public:
  // One recorded request. Weight, distance and x are 0 for the kinds that carry none, and the
  // wheel is -1 for a refresh or a reset, which concern the effect as a whole.
  struct Call {
    char kind;  // 'C' cap, 'S' segment, 'E' end, 'R' refresh, 'X' reset
    int wheel;
    float weight;
    float distance;
    float x;
  };
  // Sets the base class's own fields. The slide flag decides whether the behaviour lays a rolling
  // track or a sliding mark on this surface, and the length factor scales the distances it passes
  // back.
  RecordingEffect(KIV::uint64 surface, bool slide, float width = 1.0f, float length = 1.0f) {
    m_uiSurfaceId = surface;
    m_bSlide = slide;
    m_fWidthFactor = width;
    m_fLengthFactor = length;
  }
  // A cap comes without a weight, so 0 is recorded. Of the edges just the centre's x is kept,
  // enough for wheels that ride along x.
  void EmitCap(int wheel, const TrailEdges& e, float distance, float) override {
    calls.push_back({'C', wheel, 0.0f, distance, e.m_Centre[0]});
  }
  void AddSegment(int wheel, const TrailEdges& e, float weight, float distance, float) override {
    calls.push_back({'S', wheel, weight, distance, e.m_Centre[0]});
  }
  void EndWheel(int wheel) override { calls.push_back({'E', wheel, 0, 0, 0}); }
  void Refresh(float) override { calls.push_back({'R', -1, 0, 0, 0}); }
  void Reset() override { calls.push_back({'X', -1, 0, 0, 0}); }
  int Count(char kind) const {
    int n = 0;
    for (const Call& c : calls) n += c.kind == kind ? 1 : 0;
    return n;
  }
  std::vector<Call> calls;
};

const KIV::uint64 kMud = KIV::Hash64("Mud");
const KIV::uint64 kSand = KIV::Hash64("Sand");

// A one-wheel bike moving along x; the wheel's contact at (x, 0, 0), its hub 0.3 above.
class EffectBehaviourTest : public ::testing::Test {
 protected:
  // The table holds the addresses of the two fixture effects, and the behaviour in turn keeps the
  // table's address, so both have to stay in place while steps are run. The second argument is the
  // number of strips, here one.
  void SetUp() override {
    table.PushBack(&mud);
    table.PushBack(&sand);
    behaviour.BindEffects(&table, 1);
    input.m_Wheels.PushBack(GCLib::VehicleWheelInput());
    input.m_Wheels[0].m_Direction[0] = 1.0f;  // the bike rides along x
    input.m_Wheels[0].m_Direction[2] = 0.0f;
    // At 5 m/s a step of 1/60 s covers about 0.083 m, and the slip threshold at that speed is
    // about 0.63.
    input.m_fTimeStep = 1.0f / 60.0f;
    input.m_fSpeed = 5.0f;
  }
  void TearDown() override {
    table.Free();
    input.m_Wheels.Free();
  }
  // Runs one frame with the wheel at (x, 0, z). The empty surface name stands for a wheel in the
  // air, since the ground flag is derived from it. The steps are absolute positions, so the
  // distance covered is the difference between two calls.
  void Step(float x, KIV::uint64 surface, float slip = 0.0f, float z = 0.0f) {
    GCLib::VehicleWheelInput& w = input.m_Wheels[0];
    w.m_bOnGround = surface != KIV::kEmptyNameHash64;
    w.m_uiSurfaceId = surface;
    w.m_fSlipRatio = slip;
    const float contact[3] = {x, 0.0f, z}, hub[3] = {x, 0.3f, z};
    std::memcpy(w.m_ContactPosition, contact, sizeof contact);
    std::memcpy(w.m_Position, hub, sizeof hub);
    // The clock moves before the update, so the first frame is seen at 1/60 s. With a time step of
    // 0 the clock stands still, which is how a test makes a paused frame.
    input.m_fTime += input.m_fTimeStep;
    behaviour.Update(&input);
  }
  // Mud takes rolling tracks and has a length factor of 2, so its distances are twice the metres
  // covered. Sand takes sliding marks and keeps both factors at 1. Both are declared ahead of the
  // behaviour and therefore destroyed after it.
  RecordingEffect mud{kMud, false, 1.0f, 2.0f};
  RecordingEffect sand{kSand, true};
  GCLib::TrailEffectTable table;
  EffectBehaviour behaviour;
  GCLib::BehaviourInputVehicle input{1};
};

TEST(EffectBehaviourEdges, TheCentreLiesAThirdOfTheWayToTheHubAndTheEdgesAcrossTheWheel) {
  GCLib::VehicleWheelInput w;
  // The hub is off to the side in x and z as well as higher up, so each axis of the centre can be
  // told apart in the results.
  const float contact[3] = {1, 2, 3}, hub[3] = {3, 2.5f, 5}, forward[3] = {0, 0, 1}, up[3] = {0, 1, 0};
  std::memcpy(w.m_ContactPosition, contact, sizeof contact);
  std::memcpy(w.m_Position, hub, sizeof hub);
  std::memcpy(w.m_Direction, forward, sizeof forward);
  std::memcpy(w.m_Up, up, sizeof up);
  TrailEdges e;
  GCLib::WheelContactEdges(w, e, 2.0f);
  // The share of the way to the hub is 0.35: 1 + 0.35 * (3 - 1) = 1.7, and likewise 3 + 0.35 * (5
  // - 3) = 3.7 for z.
  EXPECT_FLOAT_EQ(e.m_Centre[0], 1.7f);
  // The height does not follow the hub, which would give 2.175. It is the contact's own height of
  // 2 raised by 0.01.
  EXPECT_FLOAT_EQ(e.m_Centre[1], 2.01f);
  EXPECT_FLOAT_EQ(e.m_Centre[2], 3.7f);
  // Mark width 0.1 times the factor 2, along forward x up = (-1, 0, 0).
  EXPECT_FLOAT_EQ(e.m_Left[0], 1.5f);
  // The 0.2 is laid off to each side of the centre, 1.7 + 0.2 here, so the two edges end up 0.4
  // apart.
  EXPECT_FLOAT_EQ(e.m_Right[0], 1.9f);
  // The sideways vector has no z part, so the edge keeps the centre's z.
  EXPECT_FLOAT_EQ(e.m_Left[2], 3.7f);
}

TEST(EffectBehaviourSlip, TheSlipNeededFallsFromPointSevenStandingToPointThreeAtThirty) {
  // The values fit a straight line, 0.7 - 0.4 * speed / 30: at 15 that is 0.7 - 0.2 = 0.5. From 30
  // on it is held at 0.3, where the line would have reached -0.1 at 60.
  const struct {
    float speed, threshold;
  } cases[] = {{0, 0.7f}, {15, 0.5f}, {30, 0.3f}, {60, 0.3f}};
  for (const auto& c : cases) EXPECT_NEAR(EffectBehaviour::SlipThreshold(c.speed), c.threshold, 1e-6f) << c.speed;
}

TEST_F(EffectBehaviourTest, ARollingTrackStartsWithACapAndGrowsOnlyPastTwentyCentimetresOrATurn) {
  // The first frame on the ground has no earlier point to join to, so it lays a cap and no
  // segment. The single recorded call also shows that a running frame sends no refresh.
  Step(0.0f, kMud);
  ASSERT_EQ(mud.calls.size(), 1u);
  EXPECT_EQ(mud.calls[0].kind, 'C');
  EXPECT_EQ(behaviour.GetBlock(0).m_Roll.m_iActive, 1);
  // The gap is measured from the last point laid, at 0, and not from the previous frame. These two
  // frames reach 0.1 and 0.15, both short of 0.2, and leave that point where it is.
  Step(0.1f, kMud);
  Step(0.15f, kMud);
  EXPECT_EQ(mud.Count('S'), 0) << "straight on, under 0.2 from the last point";
  // Now the gap is 0.3 - 0 = 0.3. It is past 0.2, so the weight is the full 1 and does not grow
  // with the longer gap.
  Step(0.3f, kMud);
  ASSERT_EQ(mud.Count('S'), 1);
  EXPECT_FLOAT_EQ(mud.calls.back().weight, 1.0f);
  EXPECT_NEAR(mud.calls.back().distance, 0.3f * 2.0f, 1e-5f) << "the gap times the length factor";
  // A sharp turn lays a point before 0.2, weighted by how far it came.
  Step(0.3f, kMud, 0.0f, 0.1f);
  // The wheel went 0.1 m straight to the side, at right angles to the track. The turn lays the
  // point early, and its weight is the share of the usual spacing covered: 0.1 / 0.2 = 0.5.
  ASSERT_EQ(mud.Count('S'), 2);
  EXPECT_NEAR(mud.calls.back().weight, 0.5f, 1e-5f);
  EXPECT_EQ(sand.calls.size(), 0u) << "a rolling surface draws no sliding mark";
}

TEST_F(EffectBehaviourTest, TheRunningDistanceStepsBackByFiveHundredPastSixHundred) {
  Step(0.0f, kMud);
  // The distance is set by hand to get near the limit without laying hundreds of metres. The step
  // to 0.25 then adds 0.25 * 2 = 0.5 and reaches 650.
  behaviour.GetBlock(0).m_Roll.m_fDistance = 649.5f;
  Step(0.25f, kMud);
  EXPECT_NEAR(mud.calls.back().distance, 650.0f, 1e-3f) << "the segment carries the distance reached";
  // The step back comes after the segment has been passed on: the effect sees 650, while the block
  // keeps 650 - 500 = 150 for the segments to come.
  EXPECT_NEAR(behaviour.GetBlock(0).m_Roll.m_fDistance, 150.0f, 1e-3f);
}

TEST_F(EffectBehaviourTest, ASlidingSurfaceMarksOnlyPastTheSlipThresholdAndClosesTheMarkAfter) {
  // At 5 m/s the threshold is 0.7 - 0.4 * 5 / 30 = 0.633, so a slip of 0.6 leaves the sliding
  // surface without a call.
  Step(0.0f, kSand, 0.6f);
  EXPECT_TRUE(sand.calls.empty()) << "0.6 under the threshold of 0.63 at 5 m/s";
  // The wheel has not moved since the last step. Slip alone opens the mark, with a cap and no
  // segment.
  Step(0.0f, kSand, 0.9f);
  ASSERT_EQ(sand.calls.size(), 1u);
  EXPECT_EQ(sand.calls[0].kind, 'C');
  EXPECT_EQ(behaviour.GetBlock(0).m_Slide.m_iActive, 1);
  Step(0.5f, kSand, 0.9f);
  EXPECT_EQ(sand.Count('S'), 1);
  // The slip drops under the threshold and the mark closes with a cap followed by an end, in that
  // order, which is why the cap is looked for one before the last call.
  Step(0.55f, kSand, 0.1f);
  EXPECT_EQ(behaviour.GetBlock(0).m_Slide.m_iActive, 0);
  ASSERT_GE(sand.calls.size(), 2u);
  EXPECT_EQ(sand.calls[sand.calls.size() - 2].kind, 'C');
  // The first 0.5 is the distance reached by the segment, the second is half a length at sand's
  // factor of 1. The 0.05 m moved in this frame is not added.
  EXPECT_NEAR(sand.calls[sand.calls.size() - 2].distance, 0.5f + 0.5f, 1e-5f) << "end cap half a length on";
  EXPECT_EQ(sand.calls.back().kind, 'E');
  // The count is taken after the closing calls, so one more frame of low slip must add nothing to
  // it, neither a cap nor an end.
  const size_t before = sand.calls.size();
  Step(0.6f, kSand, 0.1f);
  EXPECT_EQ(sand.calls.size(), before) << "a closed mark is not closed again";
  // The stats keep the slip together with what it needed. Here 0.9 stood 0.267 over the 0.633
  // needed, while the 0.6 and the 0.1 stayed below it.
  const EffectBehaviour::TrackStats& stats = behaviour.GetStats();
  EXPECT_EQ(stats.m_iSlidesStarted, 1);
  EXPECT_FLOAT_EQ(stats.m_fMostSlip, 0.9f) << "the slip furthest past what it needed";
  EXPECT_NEAR(stats.m_fSlipNeeded, EffectBehaviour::SlipThreshold(5.0f), 1e-6f);
}

TEST_F(EffectBehaviourTest, APausedFramesSurfaceChangeEndsTheTrackAndStartsNoneAndRefreshesTheEffects) {
  Step(0.0f, kMud);
  Step(0.3f, kMud);
  // A time step of 0 marks the frame as paused. The surface changes at the same moment, so one
  // update has to close the old track and hold back the new mark.
  input.m_fTimeStep = 0.0f;
  // A slip of 0.9 on sand would open a mark in a running frame, so the pause is what keeps the
  // sand effect without a cap.
  Step(0.3f, kSand, 0.9f);
  // The paused frame adds three calls to mud, in the order cap, end, refresh, so they are read
  // from the back. The refresh goes to both effects of the table, also to sand, which has no mark
  // open.
  EXPECT_EQ(mud.calls[mud.calls.size() - 3].kind, 'C') << "the rolling track closes";
  EXPECT_EQ(mud.calls[mud.calls.size() - 2].kind, 'E');
  EXPECT_EQ(mud.calls.back().kind, 'R');
  EXPECT_EQ(sand.Count('C'), 0) << "nothing starts in a paused frame";
  EXPECT_EQ(sand.Count('R'), 1);
  EXPECT_EQ(behaviour.GetBlock(0).m_Roll.m_iActive, 0);
  EXPECT_EQ(behaviour.GetBlock(0).m_Slide.m_iActive, 0);
}

TEST_F(EffectBehaviourTest, AWheelLandingFurtherThanTheBikeTravelsEndsItsTrack) {
  // The 0.4 spans two time steps: 12 / 60 is 0.2 m, doubled. The step to 0.3 stays within it and
  // is laid as a segment.
  input.m_fSpeed = 12.0f;  // travel 0.4 per frame
  Step(0.0f, kMud);
  Step(0.3f, kMud);
  EXPECT_EQ(mud.Count('S'), 1);
  // The gap is 1.5 - 0.3 = 1.2. The track is ended instead of being drawn across the jump, and
  // that same frame starts no new one.
  Step(1.5f, kMud);
  EXPECT_EQ(mud.Count('E'), 1) << "1.2 from the last point: the wheel jumped";
  EXPECT_EQ(behaviour.GetBlock(0).m_Roll.m_iActive, 0);
  Step(1.6f, kMud);
  EXPECT_EQ(behaviour.GetBlock(0).m_Roll.m_iActive, 1) << "the next frame starts a new track";
  // The two counters keep the causes apart: the wheel had ground under it throughout, so this end
  // counts as a landing and not as a lift-off.
  EXPECT_EQ(behaviour.GetStats().m_iEndedByLanding, 1);
  EXPECT_EQ(behaviour.GetStats().m_iEndedInAir, 0);
}

TEST_F(EffectBehaviourTest, AContactRunningAheadOfTheBodysSpeedKeepsOneTrack) {
  // The body reads 7 m/s (0.23 m of travel a frame) while the contact runs 0.14 m a frame: the last
  // laid point, two frames back, is 0.28 m behind, further than the travel but no jump.
  input.m_fSpeed = 7.0f;
  // With 0.14 m a frame a point is due at each second frame, when the gap is 0.28. Frames 2, 4 and
  // so on up to 38 give the 19 segments expected below, and frame 39 is again just 0.14 on.
  for (int frame = 0; frame < 40; ++frame) Step(0.14f * static_cast<float>(frame), kMud);
  EXPECT_EQ(mud.Count('E'), 0) << "a continuous roll is no jump";
  // A single cap means the track was neither closed nor started again, as either would have laid
  // another.
  EXPECT_EQ(mud.Count('C'), 1);
  EXPECT_GE(mud.Count('S'), 19);
  EXPECT_EQ(behaviour.GetStats().m_iEndedByLanding, 0);
}

TEST_F(EffectBehaviourTest, AWheelLeavingTheGroundEndsItsTrackOnceAndLandingStartsANewOne) {
  Step(0.0f, kMud);
  Step(0.3f, kMud);
  // Three frames in the air, of which the first alone finds a track to end. The wheel keeps moving
  // meanwhile, so a track left open would show as further calls.
  for (float x : {0.4f, 0.5f, 0.6f}) Step(x, KIV::kEmptyNameHash64);
  EXPECT_EQ(mud.Count('E'), 1) << "the track ends as the wheel lifts, not again every frame in the air";
  EXPECT_EQ(behaviour.GetStats().m_iEndedInAir, 1);
  EXPECT_EQ(behaviour.GetStats().m_iEndedByLanding, 0) << "the lift-off is not counted twice";
  // The landing is 0.4 from the last laid point at 0.3. The track was closed at lift-off, so the
  // wheel starts afresh and does not count as having jumped.
  Step(0.7f, kMud);
  EXPECT_EQ(behaviour.GetBlock(0).m_Roll.m_iActive, 1);
  EXPECT_EQ(mud.Count('C'), 3) << "start, end and the new start";
}

TEST_F(EffectBehaviourTest, ResetEndsEveryEffectsRibbonsAndBindingPreparesWheelBlocksUpToFourStrips) {
  Step(0.0f, kMud);
  // Reset passes on to both effects, though sand was never marked, and clears the wheel's own
  // state as well. Otherwise the block would go on with a track whose points the effect has
  // dropped.
  behaviour.Reset();
  EXPECT_EQ(mud.calls.back().kind, 'X');
  EXPECT_EQ(sand.calls.back().kind, 'X');
  EXPECT_EQ(behaviour.GetBlock(0).m_Roll.m_iActive, 0);
  // Opens a track again, so that the next two bindings have something to keep or to clear.
  Step(0.0f, kMud);
  behaviour.BindEffects(&table, 5);
  EXPECT_EQ(behaviour.GetBlock(0).m_Roll.m_iActive, 1) << "five strips: the blocks stay as they were";
  // Two strips are within the four that wheel blocks are prepared for, so the open track is
  // forgotten even though the table is the same one.
  behaviour.BindEffects(&table, 2);
  EXPECT_EQ(behaviour.GetBlock(0).m_Roll.m_iActive, 0);
  // Taking the table away has to leave the behaviour able to run: the step after it still calls
  // Update with a wheel on the ground.
  behaviour.BindEffects(nullptr, 0);
  const size_t before = mud.calls.size();
  Step(0.5f, kMud);
  EXPECT_EQ(mud.calls.size(), before) << "without a table nothing is laid";
}

// ---- skid sets and the module -------------------------------------------------------------------

class TestSource : public DeviceResourceSource {
 public:
  TestSource() : DeviceResourceSource(&device) {}
  // Makes a new 4 by 4 texture for each call, with the path as its name. Two requests for one path
  // therefore give two objects, which lets a test tell a shared texture from one loaded twice.
  KIV::ITexture* LoadTexture(const char* path, const char*) override {
    return KIV::NewObject<KIV::ITexture2d>(path, 4, 4, 1, 0);
  }
  // Builds the effect from text, with the one technique that the strips' materials are expected to
  // use.
  KIV::EffectWrapper* LoadEffect(const char*) override {
    KIV::EffectWrapper* effect = KIV::NewObject<KIV::EffectWrapper>();
    effect->Parse("technique TexturedVertexColor 1\n");
    return effect;
  }
  KIV::CRenderDevice device;
};

// The key names the surface a furrow belongs to. The type tells a furrow from a skid, which is
// what IsFurrow of the set built from it reports.
GraphicModule::Furrow MakeFurrow(const char* key, const char* type, float width = 1.0f) {
  GraphicModule::Furrow f;
  f.Key = CObjectId(key);
  f.Type = CObjectId(type);
  f.WidthMultiplier = width;
  std::strcpy(f.DefaultTexture, "Furrow");
  return f;
}

class SkidSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* trail = new SkidTrail();
    SkidTrail::Config config;
    // The count is two vertices per segment and four more: 2 * 2 + 4 = 8. The time ring has one
    // slot per vertex.
    config.segments = 2;  // 8 vertices, 8 time slots
    ASSERT_TRUE(trail->Setup(&source, nullptr, config));
    set.AddStrip(trail);
  }
  // Adds four points at the origin without colour. Just their time, in milliseconds, matters to
  // the ring.
  void Quad(KIV::int32 ms) {
    static const float p[4][3] = {};
    static const float c[4][4] = {};
    set.AddQuad(0, p, c, ms);
  }
  TestSource source;
  SkidSet set{MakeFurrow("Mud", "Skid")};
};

TEST_F(SkidSetTest, AQuadOlderThanTheNewestKeepsNoTimeAndRewindingTakesBackTheNewerPoints) {
  // Before the first point the ring already has its full size, with the empty marker in each slot.
  ASSERT_EQ(set.GetStrip(0).times.size(), 8u);
  for (KIV::int32 t : set.GetStrip(0).times) EXPECT_EQ(t, SkidSet::kEmptyTime);
  // Four times go in per quad, so the write position is 4 after this one. The quad at 50 ms is
  // older than the 100 already there and leaves the ring alone.
  Quad(100);
  Quad(50);
  EXPECT_EQ(set.GetStrip(0).write, 4) << "the older quad's time is not stored";
  TrailEdges e;
  // A segment takes its time in seconds, where a quad takes milliseconds. 0.2 s is stored as 200
  // ms, twice, once for each of the segment's two points.
  set.AddSegment(0, e, 1.0f, 0.0f, 0.2f);
  EXPECT_EQ(set.GetStrip(0).write, 6);
  // The rewind walks back over entries later than 150: the two at 200 are emptied and the write
  // position falls from 6 to 4. The four at 100 are older and stay.
  set.RewindTo(0, 150);
  EXPECT_EQ(set.GetStrip(0).write, 4);
  EXPECT_EQ(set.GetStrip(0).times[4], SkidSet::kEmptyTime);
  EXPECT_EQ(set.GetStrip(0).times[3], 100);
  EXPECT_FALSE(set.IsFurrow());
}

TEST_F(SkidSetTest, RewindingBeforeEveryEntryResetsTheStrip) {
  // Two quads of four points fill all eight slots with 100 and 101. The rewind to 10 then meets no
  // older entry to stop at, and has to end by itself after going once round the ring.
  for (int i = 0; i < 2; ++i) Quad(100 + i);
  set.RewindTo(0, 10);
  EXPECT_EQ(set.GetStrip(0).write, 0);
  for (KIV::int32 t : set.GetStrip(0).times) EXPECT_EQ(t, SkidSet::kEmptyTime);
  set.RewindTo(0, 10);  // an empty ring stays as it is
  EXPECT_EQ(set.GetStrip(0).write, 0);
}

class SkidModuleTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    SkidModule::Register();
  }
  // The manager and the module go first, because a module keeps pointers to the behaviours of the
  // bikes bound to it. The bikes were made with MemNew and so are given back with MemDelete.
  void TearDown() override {
    manager.reset();
    module.reset();
    composites.clear();
    for (CZL_BaseVehicle* v : vehicles) MemDelete(v);
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    xmltest::XmlFolderTest::TearDown();
  }
  // Writes a manager file around the given module and has a new manager read it. The manager owns
  // the module returned, so a pointer from an earlier call is dead after the next one. The result
  // is null when the manager holds no such module, which callers check first.
  SkidModule* LoadModules(const char* moduleXml) {
    Write("Data/GraphicManager.xml", (std::string("<GraphicManager>") + moduleXml + "</GraphicManager>").c_str());
    manager = std::make_unique<CZL_GraphicsManager>(1);
    return static_cast<SkidModule*>(manager->FindByClassId(SkidModule::kClassId));
  }
  // A bike whose "Vehicle" model carries an "FXBehaviour".
  CZL_BaseVehicle* Bike(const char* participant, bool withBehaviour = true) {
    auto composite = std::make_unique<GCLib::GraphicComponentComposite>();
    auto* sub = static_cast<GCLib::GraphicComponentVehicle*>(GCLib::CreateGraphicComponent(
        GCLib::GraphicComponentVehicle::kClassId, GCLib::BehaviourInputVehicle::kClassId));
    // Leaving the behaviour out gives a bike that joins like any other but offers the module
    // nothing to bind.
    if (withBehaviour) sub->AddBehaviour(EffectBehaviour::kClassId, "FXBehaviour", nullptr, nullptr, 0);
    composite->AddChild(sub, KIV::Hash64("Vehicle"));
    // The component carries the participant's hash as its owner and the vehicle carries the
    // participant's id. Joining is told with the vehicle, leaving with the component alone, so
    // both have to name the same participant.
    composite->SetOwnerId(KIV::Hash64(participant));
    CZL_BaseVehicle* v = MemNew<CZL_BaseVehicle>();
    v->InitComponentSlots();
    v->ParticipantId = ParticipantId(CObjectId(participant));
    // Puts the composite in the vehicle's first slot, where Fx finds it again. The vehicle gets a
    // plain pointer, and the fixture's list keeps the composite alive.
    v->SetGraphicComponent(composite.get());
    composites.push_back(std::move(composite));
    vehicles.push_back(v);
    return v;
  }
  // Follows the same path by role and name that Bike built. The result is null for a bike without
  // the behaviour, so callers check it before use.
  static EffectBehaviour* Fx(CZL_BaseVehicle* v) {
    auto* sub = v->GetComponentSlot0()->FindChildByRole(KIV::Hash64("Vehicle"));
    return static_cast<EffectBehaviour*>(sub->FindBehaviour(KIV::Hash64("FXBehaviour")));
  }
  // Gives the module the two furrow types and builds the marks of both entries on tarmac.
  void BuildTarmacMarks() {
    // The caller creates the module beforehand. A failed ASSERT in here leaves just this helper,
    // so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    CZL_XmlDoc* doc = Parse("skid.xml", kTwoTypes);
    ASSERT_NE(doc, nullptr);
    module->LoadConfig(doc->GetRoot());
    // One surface, two entries and two strips in each set make four strips. There is no world
    // here, so they are reached through the module alone.
    module->BuildSkidMarks({KIV::Hash64("Tarmac")}, Entries(), &source, nullptr, nullptr, true);
  }
  // P1 is the local player and gets the high quad count, P2 the low one. The order matters:
  // participant 0 and 1 of the module are these two.
  static std::vector<SkidModule::ParticipantEntry> Entries() {
    std::vector<SkidModule::ParticipantEntry> e(2);
    e[0].participant = ParticipantId(CObjectId("P1"));
    e[0].localPlayer = true;
    e[1].participant = ParticipantId(CObjectId("P2"));
    return e;
  }

  // Three records of two types. Mud comes twice, and the 9s of the second record would show in a
  // set's width if a build took that one.
  static constexpr const char* kTwoTypes =
      "<Module ClassId=\"0xD02F7EC0CCFAD20B\" Name=\"SkidModule\">"
      "<Furrows Key=\"Mud\" Type=\"Furrow\" WidthMultiplier=\"1.5\" VTile=\"0.5\" DefaultTexture=\"MudFurrow\"/>"
      "<Furrows Key=\"Mud\" Type=\"Skid\" WidthMultiplier=\"9\" VTile=\"9\" DefaultTexture=\"Other\"/>"
      "<Furrows Key=\"Tarmac\" Type=\"Skid\" WidthMultiplier=\"1\" VTile=\"1\" DefaultTexture=\"Skid\"/>"
      "</Module>";

  TestSource source;
  // Owns the modules made by LoadModules. Tests that need a thread manager, or call the
  // synchronisation by hand, use the module member below instead.
  std::unique_ptr<CZL_GraphicsManager> manager;
  std::unique_ptr<SkidModule> module;
  std::vector<std::unique_ptr<GCLib::GraphicComponentComposite>> composites;
  std::vector<CZL_BaseVehicle*> vehicles;
};

TEST_F(SkidModuleTest, TheManagerReadsTheFurrowsAndQuadCountsAQuadCountOutOfRangeIsBroughtIn) {
  SkidModule* skid = LoadModules(kTwoTypes);
  ASSERT_NE(skid, nullptr);
  // Both Mud records are kept when the file is read. The choice of the first one is made later, at
  // the build.
  ASSERT_EQ(skid->GetFurrows().Count(), 3);
  EXPECT_EQ(skid->GetFurrows()[0].Key, CObjectId("Mud"));
  EXPECT_EQ(skid->GetFurrows()[0].Type, CObjectId("Furrow"));
  EXPECT_FLOAT_EQ(skid->GetFurrows()[0].WidthMultiplier, 1.5f);
  EXPECT_STREQ(skid->GetFurrows()[0].DefaultTexture, "MudFurrow");
  // The file gives no quad counts, so these are the defaults, 128 for the local player and 16 for
  // the others.
  EXPECT_EQ(skid->GetHighQuads(), 128);
  EXPECT_EQ(skid->GetLowQuads(), 16);
  // Zero and a negative count are both raised to 1, so a strip has at least one quad to write to.
  skid = LoadModules("<Module ClassId=\"0xD02F7EC0CCFAD20B\" Name=\"SkidModule\" m_MaxQuadHigh=\"0\" m_MaxQuadLow=\"-3\"/>");
  ASSERT_NE(skid, nullptr);
  EXPECT_EQ(skid->GetHighQuads(), 1);
  EXPECT_EQ(skid->GetLowQuads(), 1);
  // This is the largest signed 32-bit number. Two vertices per quad and four more would be
  // 4294967298, which no longer fits even an unsigned 32-bit count.
  skid = LoadModules("<Module ClassId=\"0xD02F7EC0CCFAD20B\" Name=\"SkidModule\" m_MaxQuadHigh=\"2147483647\"/>");
  ASSERT_NE(skid, nullptr);
  EXPECT_EQ(skid->GetHighQuads(), SkidModule::kMaxQuads) << "no strip of two thousand million quads";
}

TEST_F(SkidModuleTest, EachSurfaceBuildsTheFirstFurrowOfItsKeyForEveryParticipantWithQuadsByPlayer) {
  SkidModule* skid = LoadModules(kTwoTypes);
  ASSERT_NE(skid, nullptr);
  KIV::CWorld world;
  // The list has four surfaces of which two count: the empty name and Ice, which has no furrow
  // record, are passed over. Mud is not merged with its repeat, so each participant gets two sets.
  const std::vector<KIV::uint64> surfaces = {KIV::Hash64("Mud"), KIV::kEmptyNameHash64, KIV::Hash64("Ice"),
                                             KIV::Hash64("Mud")};
  skid->BuildSkidMarks(surfaces, Entries(), &source, nullptr, &world, true);
  ASSERT_EQ(skid->GetParticipantCount(), 2);
  for (int p = 0; p < 2; ++p) {
    SkidModule::SkidParticipant& participant = skid->GetParticipant(p);
    ASSERT_EQ(participant.sets.size(), 2u) << "Mud twice, the empty and unknown surfaces nothing";
    for (const auto& set : participant.sets) {
      EXPECT_TRUE(set->IsFurrow()) << "the first Mud record";
      EXPECT_FLOAT_EQ(set->m_fWidthFactor, 1.5f);
      ASSERT_EQ(set->GetStripCount(), 2);
      const KIV::uint32 quads = p == 0 ? 128u : 16u;
      EXPECT_EQ(set->GetTrail(0)->GetSegmentCount(), quads);
      // For P1 that is 2 * 128 + 4 = 260 slots, for P2 2 * 16 + 4 = 36.
      EXPECT_EQ(set->GetStrip(0).times.size(), 2 * quads + 4);
    }
  }
  // Two participants with two sets of two strips each make 8. They reach the world together, in a
  // single transfer.
  EXPECT_EQ(skid->GetSyncCommand()->GetStripCount(), 8);
  EXPECT_EQ(world.GetTransferCount(), 1);
  EXPECT_EQ(skid->GetObjectList()->GetSize(), 8);
}

TEST_F(SkidModuleTest, ABuildAgainTakesTheLastBuildsStripsOutOfTheWorld) {
  SkidModule* skid = LoadModules(kTwoTypes);
  ASSERT_NE(skid, nullptr);
  KIV::CWorld world;
  skid->BuildSkidMarks({KIV::Hash64("Mud")}, Entries(), &source, nullptr, &world, true);
  // One surface for two participants with two strips each: 1 * 2 * 2 = 4.
  ASSERT_EQ(world.GetObjects().GetCount(), 4);
  skid->BuildSkidMarks({KIV::Hash64("Mud")}, Entries(), &source, nullptr, &world, true);
  // The old strips leave in one removal, as a list and not one by one.
  EXPECT_EQ(world.GetRemoveCount(), 1);
  ASSERT_EQ(world.GetObjects().GetCount(), 4) << "the old strips are not drawn beside the new ones";
  // The count of 4 alone would also fit a world still holding the old strips, so each object is
  // looked up in the module's current list.
  for (int i = 0; i < world.GetObjects().GetCount(); ++i) {
    EXPECT_TRUE(skid->GetObjectList()->ContainsObject(world.GetObjects().GetObjectAt(i))) << i;
  }
  // A build of no strips still takes the last ones out.
  skid->BuildSkidMarks({}, Entries(), &source, nullptr, &world, true);
  EXPECT_EQ(world.GetObjects().GetCount(), 0);
}

// The race's own path: a queued world moves the strips at its synchronisation point. A rebuild takes
// out the last build's strips, a released bike's too (its marks stayed until then); a build into
// another world asks that world to remove nothing of its own and leaves the first one as it was.
TEST_F(SkidModuleTest, AQueuedWorldDropsTheLastBuildsStripsAtTheSynchronisationAndAnotherWorldLosesNothing) {
  SkidModule* skid = LoadModules(kTwoTypes);
  ASSERT_NE(skid, nullptr);
  RenderLib::Base3dWorld* first = KIV::NewObject<RenderLib::Base3dWorld>("First");
  RenderLib::Base3dWorld* second = KIV::NewObject<RenderLib::Base3dWorld>("Second");
  for (RenderLib::Base3dWorld* world : {first, second}) {
    // The first synchronisation is run ahead of the builds, so that what the worlds do from here
    // on comes from the builds alone.
    world->Attach(nullptr, nullptr);
    world->SyncRenderState();
  }
  // Whether the world holds exactly the strips the module lists now.
  const auto holdsTheList = [skid](RenderLib::Base3dWorld* world) {
    const KIV::CManagerBase& held = world->GetObjects(0);
    if (held.GetCount() != skid->GetObjectList()->GetCount()) return false;
    for (int i = 0; i < held.GetCount(); ++i) {
      if (!skid->GetObjectList()->ContainsObject(held.GetObjectAt(i))) return false;
    }
    return true;
  };
  skid->BuildSkidMarks({KIV::Hash64("Mud")}, Entries(), &source, nullptr, first, false);
  EXPECT_EQ(first->GetObjects(0).GetCount(), 0) << "nothing moves before the synchronisation point";
  // Carries out the queued transfer: P1's two strips and P2's two appear together.
  first->SyncRenderState();
  ASSERT_EQ(first->GetObjects(0).GetCount(), 4);

  // P1's bike leaves: its two strips go from the module, their marks stay in the world.
  CZL_BaseVehicle* bike = Bike("P1");
  // The vehicle travels as an integer in the notification. This joins the bike to P1, and the
  // release by key that follows takes the participant away, from two down to one.
  skid->OnNotify(GraphicModule::NotifyParams<0>(nullptr, reinterpret_cast<std::uintptr_t>(bike)));
  skid->ReleaseKey(KIV::Hash64("P1"));
  ASSERT_EQ(skid->GetParticipantCount(), 1);
  // The module now lists two strips while the world still holds four, so the next removal cannot
  // go by the module's current list.
  EXPECT_EQ(first->GetObjects(0).GetCount(), 4);

  skid->BuildSkidMarks({KIV::Hash64("Mud")}, Entries(), &source, nullptr, first, false);
  first->SyncRenderState();
  // One removal covers the four old strips, the two that the module had already let go included.
  EXPECT_EQ(first->GetRemoveCount(), 1);
  EXPECT_TRUE(holdsTheList(first)) << "no old strip, the released bike's neither, is drawn beside the new ones";
  // Notes the very objects the first world holds, since an unchanged count would not show strips
  // that were swapped for others.
  KIV::TManager<KIV::CObject3d> kept;
  for (int i = 0; i < first->GetObjects(0).GetCount(); ++i) kept.AddObject(first->GetObjects(0).GetObjectAt(i));

  // From here on the module's list describes the second world's strips, which is why the first
  // world is checked against the noted objects and not against the list.
  skid->BuildSkidMarks({KIV::Hash64("Mud")}, Entries(), &source, nullptr, second, false);
  second->SyncRenderState();
  EXPECT_TRUE(holdsTheList(second));
  EXPECT_EQ(second->GetRemoveCount(), 0) << "the strips it never had are no removal of its own";
  EXPECT_EQ(first->GetRemoveCount(), 1);
  ASSERT_EQ(first->GetObjects(0).GetCount(), 4);
  for (int i = 0; i < kept.GetCount(); ++i) EXPECT_TRUE(first->GetObjects(0).ContainsObject(kept.GetObjectAt(i))) << i;

  // The asynchronous moves report done at the next point; then the worlds go before the module.
  for (RenderLib::Base3dWorld* world : {first, second}) {
    world->SyncRenderState();
    // Gives up the test's own reference from NewObject.
    world->Release();
  }
}

// Loads counted by path; normal maps are missing.
class CountingSource : public TestSource {
 public:
  // The request is counted before a normal map is turned away, so asking again for a missing file
  // would show as a 2.
  KIV::ITexture* LoadTexture(const char* path, const char* group) override {
    ++loads[path];
    if (std::strstr(path, "_n.dds") != nullptr) return nullptr;
    return TestSource::LoadTexture(path, group);
  }
  std::map<std::string, int> loads;
};

TEST_F(SkidModuleTest, ABuildLoadsEachTextureFileOnceAndEveryStripOfItsFurrowHoldsThatTexture) {
  SkidModule* skid = LoadModules(kTwoTypes);
  ASSERT_NE(skid, nullptr);
  const KIV::uint32 diffuse = KIV::Hash32("DiffuseMap");
  const KIV::uint32 normal = KIV::Hash32("NormalMap");
  // Reads through the mesh of list 0 to its first material. Sets stand in the order of the
  // surfaces given to the build: 0 is Mud, 1 is Tarmac.
  auto textureOf = [&](int participant, int set, int strip, KIV::uint32 slot) {
    SkidTrail* trail = skid->GetParticipant(participant).sets[static_cast<size_t>(set)]->GetTrail(strip);
    return trail->GetOverlay()->GetFirstMesh(0)->GetMaterialAt(0)->GetTexture(slot);
  };
  for (int build = 0; build < 2; ++build) {
    // A second build asks its own source again: nothing is kept from the first.
    CountingSource counting;
    skid->BuildSkidMarks({KIV::Hash64("Mud"), KIV::Hash64("Tarmac")}, Entries(), &counting, nullptr, nullptr, true);
    // Eight strips would ask sixteen times if each loaded its own pair. The build asks four times,
    // for a diffuse and a normal map per furrow, with names made from DefaultTexture.
    const std::map<std::string, int> once = {{"Gfx\\Pictures\\MudFurrow.dds", 1},
                                             {"Gfx\\Pictures\\MudFurrow_n.dds", 1},
                                             {"Gfx\\Pictures\\Skid.dds", 1},
                                             {"Gfx\\Pictures\\Skid_n.dds", 1}};
    EXPECT_EQ(counting.loads, once) << "build " << build << ": a missing file is not asked for again either";
    KIV::ITexture* mud = textureOf(0, 0, 0, diffuse);
    KIV::ITexture* skidTexture = textureOf(0, 1, 0, diffuse);
    ASSERT_NE(mud, nullptr);
    ASSERT_NE(skidTexture, nullptr);
    EXPECT_STREQ(mud->GetName(), "Gfx\\Pictures\\MudFurrow.dds");
    EXPECT_STREQ(skidTexture->GetName(), "Gfx\\Pictures\\Skid.dds");
    // The source makes a new object per load, so equal pointers across participants and strips
    // prove that one texture is shared.
    for (int p = 0; p < 2; ++p) {
      for (int strip = 0; strip < 2; ++strip) {
        EXPECT_EQ(textureOf(p, 0, strip, diffuse), mud);
        EXPECT_EQ(textureOf(p, 1, strip, diffuse), skidTexture);
        // A missing normal map leaves the slot empty and does not keep the strip from being built.
        EXPECT_EQ(textureOf(p, 0, strip, normal), nullptr);
      }
    }
    // Two participants with two Mud strips each give 4. A fifth reference would be one the build
    // had not given back.
    EXPECT_EQ(mud->GetRefCount(), 4) << "one reference per strip's material, none left to the build";
  }
}

// Effect loads counted by name.
class EffectCountingSource : public TestSource {
 public:
  // The text declares two parameters more than the plain source does. A copy has to carry them
  // along, and g_Tint is the one used to tell the copies apart.
  KIV::EffectWrapper* LoadEffect(const char* name) override {
    ++loads[name];
    KIV::EffectWrapper* effect = KIV::NewObject<KIV::EffectWrapper>();
    effect->Parse("technique TexturedVertexColor 1\nparam NormalMap2\nparam g_Tint\n");
    return effect;
  }
  std::map<std::string, int> loads;
};

TEST_F(SkidModuleTest, ABuildReadsTheEffectOnceAndEveryStripsMaterialHasItsOwnCopy) {
  SkidModule* skid = LoadModules(kTwoTypes);
  ASSERT_NE(skid, nullptr);
  for (int build = 0; build < 2; ++build) {
    EffectCountingSource counting;
    skid->BuildSkidMarks({KIV::Hash64("Mud"), KIV::Hash64("Tarmac")}, Entries(), &counting, nullptr, nullptr, true);
    // One load serves eight strips, so the materials' effects must be copies made from it.
    EXPECT_EQ(counting.loads, (std::map<std::string, int>{{"Generic", 1}})) << "build " << build;
    // Plain pointers with no reference of their own, so that the counts checked below stay as the
    // build left them. They hold until the next build replaces the strips.
    std::vector<KIV::EffectWrapper*> effects;
    for (int p = 0; p < 2; ++p) {
      for (int set = 0; set < 2; ++set) {
        for (int strip = 0; strip < 2; ++strip) {
          SkidTrail* trail = skid->GetParticipant(p).sets[static_cast<size_t>(set)]->GetTrail(strip);
          KIV::Material* material = trail->GetOverlay()->GetFirstMesh(0)->GetMaterialAt(0);
          KIV::EffectWrapper* effect = material->GetEffect();
          ASSERT_NE(effect, nullptr);
          EXPECT_EQ(material->GetTechniqueName(), "TexturedVertexColor");
          EXPECT_TRUE(effect->HasParam("NormalMap2"));
          EXPECT_EQ(effect->GetRefCount(), 1) << "held by its material alone once the build is over";
          // The effect is looked up before it is added, so a match could just come from an earlier
          // strip.
          EXPECT_EQ(std::count(effects.begin(), effects.end(), effect), 0) << "every material has its own";
          effects.push_back(effect);
        }
      }
    }
    const float tint[4] = {1, 0, 0, 1};
    // The parameter exists in the second effect too, so reading it succeeds, but with no values,
    // because none were set there. A shared effect would give back the four numbers of the tint.
    ASSERT_TRUE(effects[0]->SetFloats("g_Tint", tint, 4));
    std::vector<float> values;
    ASSERT_TRUE(effects[1]->GetFloats("g_Tint", values));
    EXPECT_TRUE(values.empty()) << "a value set on one strip's effect stays its own";
  }
}

TEST_F(SkidModuleTest, AJoiningBikesBehaviourLaysItsTrackIntoTheStripsAtTheSynchronisationPoint) {
  // Declared ahead of the work because the module registers its command here. The module is reset
  // before the end of the test, while the thread manager is still alive.
  KIV::CThreadManager threads;
  module = std::make_unique<SkidModule>(&threads);
  ASSERT_NO_FATAL_FAILURE(BuildTarmacMarks());
  EXPECT_TRUE(threads.Contains(module->GetSyncCommand()));
  CZL_BaseVehicle* bike = Bike("P2");
  module->OnNotify(GraphicModule::NotifyParams<0>(nullptr, reinterpret_cast<std::uintptr_t>(bike)));
  EffectBehaviour* fx = Fx(bike);
  ASSERT_NE(fx, nullptr);
  // Binding goes by participant id: P2 is the second entry, so the behaviour gets the address of
  // participant 1's table. Participant 0 has no bike yet and stays unbound.
  ASSERT_EQ(fx->GetEffects(), &module->GetParticipant(1).table);
  EXPECT_EQ(module->GetParticipant(0).behaviour, nullptr);

  GCLib::BehaviourInputVehicle input(1);
  input.m_Wheels.PushBack(GCLib::VehicleWheelInput());
  input.m_Wheels[0].m_Direction[0] = 1.0f;  // along x: the left edge at +z
  input.m_Wheels[0].m_Direction[2] = 0.0f;
  input.m_fTimeStep = 1.0f / 60.0f;
  // Standing still, a mark needs a slip of 0.7, which the 0.9 set in each frame passes.
  input.m_fSpeed = 0.0f;
  SkidTrail* strip = module->GetParticipant(1).sets[0]->GetTrail(0);
  // The strip has two lists with a buffer each. The one that is current now is taken before the
  // first frame, as later synchronisations swap them.
  KIV::IVertexBuffer* buffer = strip->GetOverlay()->GetFirstMesh(strip->GetCurrentList())->GetVertexBufferAt(0);
  const VertexLayout layout(buffer);
  for (int frame = 0; frame < 6; ++frame) {
    GCLib::VehicleWheelInput& w = input.m_Wheels[0];
    w.m_bOnGround = true;
    w.m_uiSurfaceId = KIV::Hash64("Tarmac");
    w.m_fSlipRatio = 0.9f;
    w.m_ContactPosition[0] = w.m_Position[0] = 0.5f * static_cast<float>(frame);
    input.m_fTime += input.m_fTimeStep;
    fx->Update(&input);
    // Points laid by the update are just staged. They reach the vertex buffer here, one list at a
    // time.
    threads.RunSyncPoint();
  }
  EXPECT_EQ(strip->GetOverlay()->GetFlags() & SkidTrail::kFlagHidden, 0u) << "the strip shows";
  float p[3];
  // Two vertices make a pair, so offset 2 skips the pair laid in frame 0 at x = 0 and reads the
  // left edge of the one from frame 1, at 0.5.
  layout.GetPosition(buffer->GetData() + 2 * layout.GetStride(), p);
  EXPECT_NEAR(p[0], 0.5f, 1e-5f) << "the second pair of points lies where the wheel was in the second frame";
  // Forward along x crossed with up along y points to +z, and the mark width of 0.1 is taken at
  // Tarmac's factor of 1.
  EXPECT_NEAR(p[2], 0.1f, 1e-5f);

  // The bike's component leaves: its participant and strips go.
  module->OnNotify(GraphicModule::NotifyParams<3>(nullptr, reinterpret_cast<std::uintptr_t>(bike->GetComponentSlot0())));
  // The module goes back from two participants to one and takes the table away from the behaviour,
  // which would otherwise point into a participant that is gone. Of the four strips P1's two
  // remain.
  EXPECT_EQ(module->GetParticipantCount(), 1);
  EXPECT_EQ(fx->GetEffects(), nullptr);
  EXPECT_EQ(module->GetSyncCommand()->GetStripCount(), 2);
  input.m_Wheels.Free();
  module.reset();
  // A module that is destroyed takes its command out of the thread manager, so no later
  // synchronisation point can reach it.
  EXPECT_EQ(threads.GetSyncCount(), 0);
}

// A request made of a strip that has nothing staged is still carried out by the next synchronisation
// points: a rewind swaps the lists and takes the newer points back from the list written next, a
// reset empties both lists, a bounds refit gives the overlay the points' sphere again.
TEST_F(SkidModuleTest, ARequestOfAStripWithNothingStagedIsDoneAtTheSynchronisation) {
  enum class Request { kRetraction, kReset, kBoundsRefit };
  for (const Request request : {Request::kRetraction, Request::kReset, Request::kBoundsRefit}) {
    SCOPED_TRACE(static_cast<int>(request));
    // No thread manager is given, so the synchronisation is run by hand. Each request gets a new
    // module and starts from the same state.
    module = std::make_unique<SkidModule>();
    ASSERT_NO_FATAL_FAILURE(BuildTarmacMarks());
    SkidSet& set = *module->GetParticipant(0).sets[0];
    SkidTrail* strip = set.GetTrail(0);
    for (int i = 1; i <= 3; ++i) {
      GCLib::TrailEdges edges;  // a metre on at each segment, so the points' sphere has a size
      edges.m_Left[0] = edges.m_Right[0] = static_cast<float>(i);
      set.AddSegment(0, edges, 1.0f, 0.0f, 0.1f * static_cast<float>(i));  // at 100, 200, 300 ms
    }
    // A synchronisation writes one of the two lists, so it takes two to bring both up to the six
    // vertices of three segments and to leave nothing staged. That is the state the requests are
    // tested from.
    module->Synchronise();
    module->Synchronise();
    ASSERT_EQ(strip->GetVertexHead(0), 6u);
    ASSERT_EQ(strip->GetVertexHead(1), 6u);
    ASSERT_EQ(strip->GetStagedCount(0) + strip->GetStagedCount(1), 0u);
    const int current = strip->GetCurrentList();

    switch (request) {
      case Request::kRetraction:
        // 0.15 s is 150 ms: the segments at 200 and 300 ms go, two points each, and the one at 100
        // ms stays. So 6 - 4 = 2 vertices are left.
        set.Refresh(0.15f);  // the four points laid after 150 ms go
        module->Synchronise();
        EXPECT_EQ(strip->GetCurrentList(), 1 - current) << "the lists swap";
        module->Synchronise();
        EXPECT_EQ(strip->GetVertexHead(0), 2u) << "the list written next is rewound";
        EXPECT_EQ(strip->GetRewindCount(1), 4u) << "the other list rewinds at its next turn";
        break;
      case Request::kReset:
        // Unlike the rewind, a reset does not wait for the lists' turns: one synchronisation
        // empties both and drops any rewind still owed.
        set.Reset();
        module->Synchronise();
        for (int list = 0; list < 2; ++list) {
          EXPECT_EQ(strip->GetVertexHead(list), 0u) << list;
          EXPECT_EQ(strip->GetRewindCount(list), 0u) << list;
        }
        break;
      case Request::kBoundsRefit: {
        // A sphere far from the points, so that the values found afterwards can only come from the
        // refit.
        strip->GetOverlay()->SetLocalBoundingSphere(-9.0f, -9.0f, -9.0f, 0.5f);
        strip->RequestBoundsRefit();
        module->Synchronise();
        const KIV::CBoundingSphere& points = strip->GetPointRing().GetSphere();
        // Guards the comparison: with a radius of 0 the points would have no extent and the match
        // would say little.
        ASSERT_GT(points.radius, 0.0f);
        const float* sphere = strip->GetOverlay()->GetLocalBoundingSphere();
        for (int k = 0; k < 3; ++k) EXPECT_EQ(sphere[k], points.centre[k]) << k;
        EXPECT_EQ(sphere[3], points.radius);
        EXPECT_EQ(strip->GetCurrentList(), current) << "no points to swap the lists for";
        break;
      }
    }
    module.reset();
  }
}

// The synchronisation visits the strips that were given points or requests: a strip idle for many
// points and then given a pair writes it, as does one strip of each participant in turn; strips
// whose participant left, or whose command the thread manager destroyed, take points safely.
TEST_F(SkidModuleTest, StripsGivenPointsAfterIdlePointsAreWrittenAtTheNextSynchronisation) {
  auto threads = std::make_unique<KIV::CThreadManager>();
  module = std::make_unique<SkidModule>(threads.get());
  ASSERT_NO_FATAL_FAILURE(BuildTarmacMarks());
  // The same number serves as position and as time in seconds, so later rounds lay newer points as
  // well as more distant ones.
  const auto lay = [](SkidSet& set, int wheel, float x) {
    GCLib::TrailEdges edges;
    edges.m_Left[0] = edges.m_Right[0] = x;
    set.AddSegment(wheel, edges, 1.0f, 0.0f, x);
  };
  // Leaves the strips idle first, so that the command has to take them up again when points
  // arrive.
  for (int i = 0; i < 5; ++i) threads->RunSyncPoint();
  for (int round = 0; round < 3; ++round) {
    for (int p = 0; p < module->GetParticipantCount(); ++p) {
      SkidSet& set = *module->GetParticipant(p).sets[0];
      // The rounds use wheel strips 0, 1 and 0 again, so one strip is written, left idle and then
      // written a second time.
      SkidTrail* strip = set.GetTrail(round % set.GetStripCount());
      // The head and the list are noted before the points are laid, because the synchronisation
      // swaps the lists and the current one is then the other.
      const KIV::uint32 head = strip->GetVertexHead(strip->GetCurrentList());
      const int list = strip->GetCurrentList();
      lay(set, round % set.GetStripCount(), static_cast<float>(round + 1));
      threads->RunSyncPoint();
      EXPECT_EQ(strip->GetVertexHead(list), head + 2) << "round " << round << ", participant " << p;
      threads->RunSyncPoint();
      EXPECT_EQ(strip->GetVertexHead(1 - list), head + 2) << "the other list at its turn";
      EXPECT_EQ(strip->GetStagedCount(0) + strip->GetStagedCount(1), 0u);
      for (int i = 0; i < 3; ++i) threads->RunSyncPoint();
    }
  }
  const KIV::uint64 written = module->GetSyncCommand()->GetWrittenPoints();
  // 3 rounds * 2 participants * 2 lists * 2 points = 24. The idle synchronisations in between add
  // nothing.
  EXPECT_EQ(written, 24u) << "a pair into each of both lists, three rounds of two participants";
  // A participant that leaves after laying points leaves no strip behind in the command.
  CZL_BaseVehicle* bike = Bike("P2");
  module->OnNotify(GraphicModule::NotifyParams<0>(nullptr, reinterpret_cast<std::uintptr_t>(bike)));
  // These points are staged but not yet written when the participant leaves, so the command must
  // forget a strip that was waiting for it.
  lay(*module->GetParticipant(1).sets[0], 0, 9.0f);
  module->OnNotify(GraphicModule::NotifyParams<3>(nullptr, reinterpret_cast<std::uintptr_t>(bike->GetComponentSlot0())));
  threads->RunSyncPoint();
  // The count has not moved from 24: the staged pair went with its strip.
  EXPECT_EQ(module->GetSyncCommand()->GetWrittenPoints(), written);
  // The thread manager goes first: the strips stay and take points with no command to tell.
  threads.reset();
  // The thread manager destroys the command, and the module's pointer to it is cleared at the same
  // time, so the strips can see that there is none.
  ASSERT_EQ(module->GetSyncCommand(), nullptr);
  SkidSet& left = *module->GetParticipant(0).sets[0];
  lay(left, 0, 10.0f);
  left.Reset();
  // The pair is still staged after the reset, since a reset is a request carried out at a
  // synchronisation and none comes any more.
  EXPECT_EQ(left.GetTrail(0)->GetStagedCount(0), 2u);
}

TEST_F(SkidModuleTest, ABikeWithoutTheBehaviourIsNotBoundAndTheThreadManagerMayGoFirst) {
  auto threads = std::make_unique<KIV::CThreadManager>();
  module = std::make_unique<SkidModule>(threads.get());
  // Without surfaces the participants are still created, each with no sets, so a bike can be
  // matched to one.
  module->BuildSkidMarks({}, Entries(), &source, nullptr, nullptr, true);
  CZL_BaseVehicle* bike = Bike("P1", false);
  module->OnNotify(GraphicModule::NotifyParams<0>(nullptr, reinterpret_cast<std::uintptr_t>(bike)));
  EXPECT_EQ(module->GetParticipant(0).behaviour, nullptr);
  // A component of no joined participant releases nothing.
  GCLib::GraphicComponentComposite stranger;
  // This component was given no owner, so it matches no participant, and the module must not
  // release one in its place.
  module->OnNotify(GraphicModule::NotifyParams<3>(nullptr, reinterpret_cast<std::uintptr_t>(&stranger)));
  EXPECT_EQ(module->GetParticipantCount(), 2);
  threads.reset();
  EXPECT_EQ(module->GetSyncCommand(), nullptr);
}

namespace {

// A world whose render notes what the render finds.
class SkidRenderWorld : public KIV::CWorld {
 public:
  // Calls the hook in the middle of a render and reports success. With a render thread the hook
  // runs there, so it may read the strips but must not lay points.
  int Render(KIV::CRenderDevice*, void*, float) override {
    if (onRender) onRender();
    return 1;
  }
  std::function<void()> onRender;
};

}  // namespace

// The strips' synchronisation runs with the held render, on the render thread alongside the next
// step: every render finds the strips as the one-thread order leaves them, with the points of its
// own frame and none of those laid before the next step (the set lets the held render finish first).
TEST_F(SkidModuleTest, EveryHeldRenderFindsTheStripsAsTheOneThreadOrderLeavesThem) {
  constexpr KIV::uint32 kFrames = 5;
  constexpr KIV::uint32 kEarlyFrame = 3;  // lays before its step too
  // Adds a pair to P1's first strip through the set, the same way a bike's track would come in.
  const auto lay = [this](float x) {
    GCLib::TrailEdges edges;
    edges.m_Left[0] = edges.m_Right[0] = x;
    module->GetParticipant(0).sets[0]->AddSegment(0, edges, 1.0f, 0.0f, x);
  };
  // Puts the current list, both heads, both staged counts and the hidden flag into one vector, so
  // that a whole frame is compared at once and a swap too early or too late shows up.
  const auto state = [this] {
    const SkidTrail* strip = module->GetParticipant(0).sets[0]->GetTrail(0);
    return std::vector<KIV::uint32>{static_cast<KIV::uint32>(strip->GetCurrentList()), strip->GetVertexHead(0),
                                    strip->GetVertexHead(1), strip->GetStagedCount(0), strip->GetStagedCount(1),
                                    strip->GetOverlay()->GetFlags() & SkidTrail::kFlagHidden};
  };

  // The one-thread order: each frame's points, then its synchronisation point and its render.
  std::vector<std::vector<KIV::uint32>> expected;
  {
    KIV::CThreadManager threads;
    module = std::make_unique<SkidModule>(&threads);
    ASSERT_NO_FATAL_FAILURE(BuildTarmacMarks());
    for (KIV::uint32 frame = 1; frame <= kFrames; ++frame) {
      // The early points belong to frame 3 here, laid after frame 2 was synchronised and noted.
      if (frame == kEarlyFrame) lay(100.0f);
      lay(static_cast<float>(frame));
      threads.RunSyncPoint();
      // Taken right after the synchronisation point, which is where a render would look.
      expected.push_back(state());
    }
    // The module goes while the thread manager of this block still exists.
    module.reset();
  }

  // Both engine modes are held against the one list of states, so they must also agree with each
  // other.
  for (const bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "render thread" : "one thread");
    KIV::CEngine engine;
    ASSERT_EQ(kivtest::InitRaceEngine(engine, kFrames, threaded), 1);
    module = std::make_unique<SkidModule>(engine.GetThreadManager());
    ASSERT_NO_FATAL_FAILURE(BuildTarmacMarks());
    std::vector<std::vector<KIV::uint32>> rendered;
    // The hook is set before the engine gets the world. After AddWorld the engine keeps it alive
    // and the test drops its own reference.
    auto* world = KIV::NewObject<SkidRenderWorld>();
    world->onRender = [&] { rendered.push_back(state()); };
    ASSERT_TRUE(engine.AddWorld(world));
    world->Release();
    auto* frames = new kivtest::RaceFrameBehaviour();
    // Runs before the step of frame 3, when the held render of frame 2 may still be at work. Were
    // these points to get in too soon, frame 2's recorded state would differ from the expected
    // one.
    frames->beforeStep = [&](KIV::uint32 frame) {
      if (frame == kEarlyFrame) lay(100.0f);
    };
    // The frame's own points are laid at its present, ahead of the synchronisation that goes with
    // its held render.
    frames->present = [&](KIV::uint32 frame) { lay(static_cast<float>(frame)); };
    ASSERT_TRUE(engine.GetEntityManager()->AddBehaviour(frames, "Frames"));
    frames->Release();
    ASSERT_EQ(engine.Run(), 1);
    // Compares the number of renders as well: five frames must give five states, in order.
    EXPECT_EQ(rendered, expected);
    // Destroyed while the engine is alive, because the module's command sits in the engine's
    // thread manager.
    module.reset();
  }
}

}  // namespace skidmark_tests
