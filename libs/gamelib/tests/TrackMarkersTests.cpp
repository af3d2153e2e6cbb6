// The checkpoints file with its gate offsets and gate placement, and the markers file with the
// markers' frames and section look-up.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/track/Checkpoints.h"
#include "gamelib/track/Markers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/splines/SampledSpline.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace track_tests {

// Reads small XML texts into Checkpoints and Markers and checks the entries, the gate offsets and
// the frames that result. GateTest fills its Checkpoints in code instead and registers a FakeGates
// as the race's checkpoint service. RePositionGates then asks the fake for the checkpoint count
// and the gate objects, and hands it the transforms, which the tests read back along with the
// number of writes.
class TrackFileTest : public xmltest::XmlFolderTest {
 protected:
  CZL_XmlElement* Root(const std::string& text) {
    CZL_XmlDoc* doc = Parse("File.xml", text);
    return doc != nullptr ? doc->GetRoot() : nullptr;
  }
};

// Copied into a vector so that one comparison covers the length, the order and the values.
std::vector<float> Values(const KIV::CGrowableArray<float>& list) { return std::vector<float>(list.begin(), list.end()); }

TEST_F(TrackFileTest, CheckpointsFileTracksAndSegments) {
  Checkpoints checkpoints;
  checkpoints.Load(Root(R"(<Checkpoints>
      <Track key="A" Segment1="S1" Segment2="S2"/>
      <TRACK key="B" Segment1="S1"/>
      <track key="C" Segment1="Missing"/>
      <Track key="A" Segment1="S1" Segment2="S3"/>
      <!-- a comment -->
      <Other key="A"/>
      <Segment key="S1">
        <Checkpoint GfxDeltaLeft="1" GfxDeltaRight="2">100</Checkpoint>
        <Gate GfxDeltaLeft="3">250</Gate>
        <Checkpoint/>
      </Segment>
      <segment key="S3"><Checkpoint GfxDeltaLeft="5" GfxDeltaRight="6">900.5</Checkpoint>
        <Checkpoint GfxDeltaRight="8">950</Checkpoint></segment>
    </Checkpoints>)"));
  // Track names match in any letter case, and the Other element is ignored. The two tracks with
  // key A share one entry, which leaves A, B and C.
  ASSERT_EQ(checkpoints.TrackEntries.Count(), 3);
  EXPECT_EQ(checkpoints.TrackEntries.Find(CObjectId("A"))->Segment2, CObjectId("S3"));  // the second A
  EXPECT_EQ(checkpoints.TrackEntries.Find(CObjectId("B"))->Segment2, CObjectId());
  const Checkpoints::Segment* s1 = checkpoints.Segments.Find(CObjectId("S1"));
  ASSERT_NE(s1, nullptr);
  // Each child element of a segment counts, whatever its name, so offsets stay in step with the
  // gates. The Gate element keeps its offsets but gets no distance.
  ASSERT_EQ(s1->Checkpoints.Count(), 3);
  EXPECT_FLOAT_EQ(s1->Checkpoints[0].Distance, 100.0f);
  EXPECT_EQ(s1->Checkpoints[1].Distance, 0.0f);  // not named "Checkpoint"
  EXPECT_FLOAT_EQ(s1->Checkpoints[1].GfxDeltaLeft, 3.0f);
  EXPECT_EQ(s1->Checkpoints[2].GfxDeltaRight, 0.0f);

  struct Case {
    const char* layout;
    bool found;
    std::vector<float> right;
    std::vector<float> left;
  };
  // S3 holds (left 5, right 6) and then (left 0, right 8). Read backwards with the sides
  // exchanged, it adds 0 and 5 to the right list and 8 and 6 to the left one.
  const Case cases[] = {
      // S1 in order, then S3 reversed with the sides exchanged.
      {"A", true, {9.0f, 2.0f, 0.0f, 0.0f, 0.0f, 5.0f}, {9.0f, 1.0f, 3.0f, 0.0f, 8.0f, 6.0f}},
      {"B", true, {9.0f, 2.0f, 0.0f, 0.0f}, {9.0f, 1.0f, 3.0f, 0.0f}},
      {"C", false, {9.0f}, {9.0f}},
      {"Nowhere", false, {9.0f}, {9.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    KIV::CGrowableArray<float> right;
    KIV::CGrowableArray<float> left;
    // The 9 put in beforehand shows that offsets are appended to what the lists hold, and that a
    // failed look-up leaves them as they were.
    right.PushBack(9.0f);
    left.PushBack(9.0f);
    EXPECT_EQ(checkpoints.GetGfxDeltas(CObjectId(c.layout), right, left), c.found);
    EXPECT_EQ(Values(right), c.right);
    EXPECT_EQ(Values(left), c.left);
  }
}

TEST_F(TrackFileTest, CheckpointsArePublishedWhileTheyLive) {
  {
    Checkpoints checkpoints;
    const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("Race.Checkpoints");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_pObject, &checkpoints);
    const KIV::Metadata::ActionContainerBase* actions = Checkpoints::GetMetadata()->GetActionContainer();
    ASSERT_NE(actions, nullptr);
    EXPECT_NE(actions->FindAction("RePosition Checkpoints"), nullptr);
  }
  // The inner block has ended the object's life, and the entry must go with it; otherwise the
  // registry would point at a destroyed object.
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Race.Checkpoints"), nullptr);
}

// The play manager's checkpoints and a gate set of objects numbered from 1.
class FakeGates : public RaceServices::IRaceCheckpointsAccess {
 public:
  void RefreshCheckpoints() override { ++refreshes; }
  int GetCheckpointCount() override { return count; }
  const CZL_SplineInfo* GetCheckpointSample(int c) override { return c < count ? &sample : nullptr; }
  const CZL_SampledSpline* GetMainSpline() override { return nullptr; }
  // Gate g, counted from 0, owns the entries 2g + 1 (left) and 2g + 2 (right). Null past the last
  // object is how the placement learns that a gate is incomplete.
  void* FindGateObject(void*, int entry) override {
    if (entry < 1 || entry > objects) return nullptr;
    return &transforms[entry];
  }
  void SetGateTransform(void* object, const KIV::GMatrix& transform) override {
    *static_cast<KIV::GMatrix*>(object) = transform;
    // Each object handed out is an element of transforms, so the pointer difference gives back its
    // entry number.
    ++sets[static_cast<KIV::GMatrix*>(object) - transforms];
  }
  int count = 0;
  int objects = 0;
  int refreshes = 0;
  CZL_SplineInfo sample;
  KIV::GMatrix transforms[40];
  int sets[40] = {};
};

class GateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RaceServices::SetRaceCheckpointsAccess(&m_gates);
    m_settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}});
    m_settings->Track = CObjectId("A");
    m_race = std::make_unique<racetest::TestRace>();
    m_race->Init(m_settings, nullptr);
    Checkpoints::Segment segment;
    // The braces hold the distance, the right offset 2 and the left offset 1; the two sides differ
    // so that an exchange would show.
    for (int i = 0; i < 3; ++i) segment.Checkpoints.PushBack({100.0f * i, 2.0f, 1.0f});
    m_checkpoints.Segments.InsertOrAssign(CObjectId("S1"), segment);
    // The second segment id is left empty, so the track's offsets come from the three checkpoints
    // of S1 alone.
    m_checkpoints.TrackEntries.InsertOrAssign(CObjectId("A"), {CObjectId("S1"), CObjectId()});
    // Any non-null pointer will do as the gate set, because the fake's FindGateObject ignores it.
    m_checkpoints.SetGateSet(&m_gates);
  }
  void TearDown() override {
    RaceServices::SetRaceCheckpointsAccess(nullptr);
    // The race was initialised with the settings pointer, so it goes before the settings are
    // deleted.
    m_race.reset();
    racetest::DeleteSettings(m_settings);
  }
  // A hidden gate is moved far down along y with its axes left unscaled, so a merely zeroed matrix
  // doesn't pass as hidden.
  static bool Hidden(const KIV::GMatrix& m) { return m.m[3][1] == -10000.0f && m.m[0][0] == 1.0f; }

  FakeGates m_gates;
  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<racetest::TestRace> m_race;
  Checkpoints m_checkpoints;
};

TEST_F(GateTest, NoCheckpointsHideTheFirstFourGates) {
  m_gates.objects = 20;
  m_checkpoints.RePositionGates();
  // Four gates of two objects each are entries 1 to 8; entry 9, the left object of the fifth gate,
  // must not be touched.
  for (int entry = 1; entry <= 8; ++entry) EXPECT_TRUE(Hidden(m_gates.transforms[entry])) << entry;
  EXPECT_EQ(m_gates.sets[9], 0);
  EXPECT_TRUE(m_checkpoints.GetLeftDeltas().IsEmpty());
}

TEST_F(GateTest, GatesFromTheEleventhAreHiddenAndMissingOffsetsAreZero) {
  m_gates.count = 12;
  m_gates.objects = 40;
  m_checkpoints.RePositionGates();
  EXPECT_EQ(m_gates.refreshes, 1);
  // Three checkpoints give offsets; the other gates use 0 and never read past the lists.
  EXPECT_EQ(Values(m_checkpoints.GetLeftDeltas()), (std::vector<float>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(Values(m_checkpoints.GetRightDeltas()), (std::vector<float>{2.0f, 2.0f, 2.0f}));
  // One write for each left object, so no gate is placed first and then hidden again. Gates 0 to 2
  // have offsets, 3 to 9 are placed with 0, and 10 and 11 are hidden.
  for (int gate = 0; gate < 12; ++gate) {
    EXPECT_EQ(m_gates.sets[2 * gate + 1], 1) << gate;
    // Not on an adjacency terrain: the placed gates get identity frames.
    EXPECT_EQ(Hidden(m_gates.transforms[2 * gate + 2]), gate >= 10) << gate;
  }
}

TEST_F(GateTest, AMissingObjectStopsThePlacementAndNoSetDoesNothing) {
  m_gates.count = 5;
  m_gates.objects = 5;  // gates 0 and 1 complete, gate 2 has only its left object
  m_checkpoints.RePositionGates();
  EXPECT_EQ(m_gates.sets[4], 1);
  // Entry 5 exists but its partner 6 doesn't. Both objects are looked up before either is moved,
  // so the left one stays where it is.
  EXPECT_EQ(m_gates.sets[5], 0);
  m_checkpoints.HideGate(2);  // one object missing: nothing moves
  EXPECT_EQ(m_gates.sets[5], 0);
  m_checkpoints.SetGateSet(nullptr);
  m_checkpoints.RePositionGates();
  // Still the one refresh from the first call: without a gate set the method returns before it
  // asks for the checkpoints.
  EXPECT_EQ(m_gates.refreshes, 1);
}

TEST_F(TrackFileTest, MarkersFileSectionsAndFrames) {
  ASSERT_TRUE(MakeImage("File.xml", R"(<Markers>
      <Section ID="Grid">
        <Point Position="1,2,3" Direction="0.2,0,0.2" Transformation="2,0,0,0,0,2,0,0,0,0,2,0,9,9,9,1"/>
        <Point Position="0,0,0" Direction="0.3,0,0.3" CustomParam="pole"/>
        <Point Position="0,0,0" Direction="0,5,0"/>
      </Section>
      <Section ID="Grid"><Point Position="7,7,7"/></Section>
      <Section ID="Empty"/>
    </Markers>)"));
  XmlMetadataReader reader;
  Markers markers;
  ASSERT_NE(reader.ReadFile("File.xml", &markers, Markers::GetMetadata()), nullptr);
  // Has to follow the read, since it computes the frames from the positions and directions and
  // replaces whatever Transformation the file gave.
  markers.ComputeTransformations();
  // Sections with the same ID are not merged: both Grid sections are kept, and the look-up returns
  // the first.
  ASSERT_EQ(markers.Section.Count(), 3);
  const MarkerSection* grid = markers.FindSection(CObjectId("Grid"));
  ASSERT_EQ(grid, &markers.Section[0]);  // the first of two
  ASSERT_EQ(grid->Point.Count(), 3);
  EXPECT_EQ(markers.FindSection(CObjectId("None")), nullptr);
  EXPECT_STREQ(grid->Point[1].CustomParam.c_str(), "pole");

  // Row 2 of a frame is its forward axis, row 3 its position.
  const KIV::GMatrix& a = grid->Point[0].Transformation;
  // The direction (0.2, 0, 0.2) is about 0.28 long and counts as too short, while (0.3, 0, 0.3) in
  // the next point, about 0.42 long, is used and normalised to 0.7071 on both axes.
  EXPECT_NEAR(a.m[2][0], 0.0f, 1e-6f);
  EXPECT_NEAR(a.m[2][2], 1.0f, 1e-6f);  // too short a direction faces +Z
  EXPECT_FLOAT_EQ(a.m[3][0], 1.0f);
  EXPECT_FLOAT_EQ(a.m[3][2], 3.0f);
  EXPECT_NEAR(a.m[0][0] * a.m[0][0] + a.m[0][1] * a.m[0][1] + a.m[0][2] * a.m[0][2], 1.0f, 1e-5f);  // file's scale replaced
  const KIV::GMatrix& b = grid->Point[1].Transformation;
  EXPECT_NEAR(b.m[2][0], 0.70710677f, 1e-5f);
  EXPECT_NEAR(b.m[2][2], 0.70710677f, 1e-5f);
  EXPECT_NEAR(b.m[1][1], 1.0f, 1e-5f);
  // Straight up has no frame with an upright up vector: it faces +Z, never NaN.
  const KIV::GMatrix& c = grid->Point[2].Transformation;
  // The direction (0, 5, 0) is long enough but parallel to the up vector. Their cross product is
  // zero and can't be normalised, hence the fallback.
  EXPECT_NEAR(c.m[2][2], 1.0f, 1e-6f);
}

}  // namespace track_tests
