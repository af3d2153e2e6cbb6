// The racing-line markers: colours and heights by excess speed, size and fade by distance, the
// sections of the track, two screens, replays and the cases that would divide by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gamelib/raceelements/SplineHelperRaceElement.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "gamelib/tests/RaceElementFakes.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "kiv/meta/MetadataRegistry.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace spline_helper_tests {

// Puts the racing-line markers through a three-vehicle race on a straight line of 1001 samples and
// checks the values the element writes for drawing. The fixture lays down speeds, ideal-speed
// profiles and rider positions; Build creates the element, Step runs one update from that state,
// and Marker reads the result back per screen. Build has to come before Step, Marker and
// ExpectColour, because they go through the element it stores. The fixture holds one element at a
// time, and TearDown releases it while the race still exists.
float RowLength(const KIV::GMatrix& m, int row) {
  return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

// Screen 0: rider 0; screen 1: rider 2; each on a 1000 m line of 1001 samples.
class SplineHelperTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    m_settings = racetest::MakeSettings({{elementtest::kHuman, 0}, {elementtest::kAI}, {elementtest::kHuman, 1}});
    m_settings->SplitScreenPlayers = 2;
    m_race = std::make_unique<racetest::TestRace>();
    m_race->Init(m_settings, nullptr);
    // The AI's ideal speeds: 20 m/s on every sample of the shown spline; the factor 1 (0.5 wet), rider
    // 2's 2 in any weather.
    m_ai.Attach(*m_race);
    // Each vehicle gets the same 20 m/s profile, so a difference in ideal speed between riders
    // comes from the factors alone: 20 x 1 = 20 for rider 0 and 20 x 2 = 40 for rider 2.
    for (int v = 0; v < 3; ++v) {
      m_ai[v].currentSpline = CObjectId("AIIdealSpline");
      m_ai[v].profile.assign(1001, 20.0f);
      m_ai[v].UseProfile(CObjectId("AIIdealSpline"));
      AI_Parameters& params = m_params[v];
      params.SpeedReduction = v == 2 ? 2.0f : 1.0f;
      params.SpeedReductionWet = v == 2 ? -1.0f : 0.5f;
      params.PlayerBrakeHelp.IdealSpeedMultiplier = 1.0f;
      params.AIBrakeHelp.IdealSpeedMultiplier = 1.0f;
      // The AI keeps a pointer into m_params, so the parameters have to be fixture members and not
      // locals of the loop.
      m_ai[v].m_poAIParams = &params;
    }
    playtest::BuildSpline(m_line, playtest::LinePoints(1001, 1.0f), false, "Line");
    for (int v = 0; v < 3; ++v) {
      m_physics[v] = Vehicle(v).GetPhysicsComponent();
      ASSERT_NE(m_physics[v], nullptr);
      m_play[v] = std::make_unique<CZL_PlayComponent>();
      // The vehicle only borrows the component: m_play owns it, and TearDown clears this pointer
      // again.
      Vehicle(v).m_poPlayComponent = m_play[v].get();
      m_play[v]->SetOwner(&Vehicle(v));
      // Starting at sample 100 leaves room on both sides: 40 markers two samples apart reach up to
      // sample 178, well inside the 1001.
      At(v, 100);
    }
  }
  // The order matters. The element's Release needs the live race, the vehicles must let go of the
  // play components the fixture owns, and the AI detaches before the race it was attached to is
  // destroyed. The settings go last because the race was initialised with them.
  void TearDown() override {
    if (m_element != nullptr) {
      m_element->Release(m_race.get());
      MemDelete(m_element);
    }
    for (int v = 0; v < 3; ++v) {
      Vehicle(v).m_poPlayComponent = nullptr;
    }
    m_ai.Detach();
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    xmltest::XmlFolderTest::TearDown();
  }
  CZL_BaseVehicle& Vehicle(int v) { return *m_race->VehicleData[v]->Vehicle; }
  void At(int v, int sample) { m_play[v]->GetFollower().Attach(&m_line, nullptr, m_line.Sample[sample].Point); }
  // Stores the new element over the old pointer, so a test that builds twice must release and
  // delete the first one itself. The settings are read again at later updates, so the caller's
  // object has to stay alive as long as Step is called.
  SplineHelperRaceElement& Build(SplineHelperRaceElement::Settings* settings = nullptr) {
    m_element = static_cast<SplineHelperRaceElement*>(m_config.CreateElement());
    m_element->Init(&m_config, settings, m_race.get());
    m_element->ResetScreens();
    return *m_element;
  }
  void Step() {
    RaceElement::StepInfo step;
    m_element->Update(&step);
  }
  // With the default sample offset, marker k stands 2k samples ahead of the rider after a reset:
  // from sample 100, marker 30 is on sample 160.
  const SplineHelperRaceElement::SplineData& Marker(int screen, int k) { return m_element->HelperList[screen].Datas[k]; }
  // Leaves out the fourth component, which depends on distance and not on speed.
  void ExpectColour(const SplineHelperRaceElement::SplineData& marker, float r, float g, float b, const char* what) {
    EXPECT_NEAR(marker.Color[0], r, 1e-5f) << what;
    EXPECT_NEAR(marker.Color[1], g, 1e-5f) << what;
    EXPECT_NEAR(marker.Color[2], b, 1e-5f) << what;
  }

  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<racetest::TestRace> m_race;
  elementtest::RaceAI m_ai;
  AI_Parameters m_params[3];
  CZL_SampledSpline m_line;
  CZL_PhysicsComponent* m_physics[3] = {};  // the race's
  std::unique_ptr<CZL_PlayComponent> m_play[3];
  SplineHelperRaceElement::Config m_config;
  SplineHelperRaceElement* m_element = nullptr;
};

TEST_F(SplineHelperTest, ColourAndHeightFollowTheExcessOverTheIdealSpeed) {
  SplineHelperRaceElement::Settings settings;
  settings.Active[0].AllTrack = settings.Active[1].AllTrack = true;
  SplineHelperRaceElement& element = Build(&settings);
  ASSERT_EQ(Vehicle(0).GetConfig()->PlayerIndex, 0);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Race.SplineHelperRaceElement")->m_pObject, &element);
  ASSERT_EQ(element.HelperList.Count(), 2);
  ASSERT_EQ(element.HelperList[0].Datas.Count(), 40);
  struct Case {
    float speed;
    float r, g, b;
    // Equals 1.5 x (excess / 50) squared: 5 over gives 1.5 x 0.01 = 0.015, 40 over gives 1.5 x
    // 0.64 = 0.96.
    float heightTimesH;  // the height times the marker's vertical scale
  } cases[] = {
      {10.0f, 0.0f, 1.0f, 0.0f, 0.0f},      // below the ideal speed: StartColor
      {25.0f, 0.5f, 1.0f, 0.0f, 0.015f},    // half way to GreenDeltaSpeed
      {30.0f, 1.0f, 1.0f, 0.0f, 0.06f},     // 10 over: exactly MediumColor
      {60.0f, 1.0f, 0.5f, 0.0f, 0.96f},     // 40 over: half way to EndColor
      {80.0f, 1.0f, 0.0f, 0.0f, 1.5f},      // 60 over counts as 50: EndColor, full height
  };
  for (const Case& c : cases) {
    m_physics[0]->m_fSpeed = c.speed;
    Step();
    const auto& far = Marker(0, 30);
    ExpectColour(far, c.r, c.g, c.b, "speed");
    // Height is stored relative to the marker's vertical scale, which grows with distance.
    // Multiplying the two gives a value that can be compared without knowing how far away the
    // marker is.
    EXPECT_NEAR(far.Height * RowLength(far.Matrix, 1), c.heightTimesH, 1e-4f) << c.speed;
  }
}

TEST_F(SplineHelperTest, MarkersGrowAndFadeInWithDistance) {
  SplineHelperRaceElement::Settings settings;
  settings.Active[0].AllTrack = true;
  Build(&settings);
  m_physics[0]->m_fSpeed = 30.0f;
  Step();
  const float spacing = 1000.0f / 1001.0f;
  const auto& atVehicle = Marker(0, 0);
  EXPECT_EQ(atVehicle.Color[3], 0.0f) << "transparent at the vehicle";
  EXPECT_NEAR(RowLength(atVehicle.Matrix, 0), 1.0f, 1e-4f) << "minimum width";
  EXPECT_NEAR(RowLength(atVehicle.Matrix, 1), 0.1f, 1e-4f) << "minimum height";
  EXPECT_NEAR(RowLength(atVehicle.Matrix, 2), 1.0f, 1e-4f);
  EXPECT_NEAR(atVehicle.Matrix.m[3][2], m_line.Sample[100].Point.z, 1e-3f);
  const auto& ahead = Marker(0, 26);  // 52 samples ahead
  // The measured distance is two spacings short of the 52 samples: 52 - 1.998 = 50.002. That gives
  // an opacity of about 0.5 x 128 / 255 = 0.251 and a width of about 1.5.
  const float dist = 52.0f - 2.0f * spacing;
  EXPECT_NEAR(ahead.Color[3], (dist / 100.0f) * 128.0f / 255.0f, 1e-3f);
  EXPECT_NEAR(RowLength(ahead.Matrix, 0), dist / 200.0f * 2.0f + 1.0f, 1e-3f);
  // The next update keeps the strip's phase as the rider moves on by one sample.
  At(0, 101);
  Step();
  // The markers stay on the even samples they had before: marker 1 is still on sample 100, so
  // marker 0 is on 98, behind the rider at 101.
  EXPECT_NEAR(Marker(0, 1).Matrix.m[3][2], m_line.Sample[100].Point.z, 1e-3f)
      << "the strip starts about one step behind";
}

TEST_F(SplineHelperTest, SectionsShowOnlyTheirSamples) {
  ASSERT_TRUE(MakeImage("Sections.xml", "<Sections><Section Start=\"300\" End=\"100\"/></Sections>"));
  ASSERT_TRUE(MakeImage("Other.xml", "<Sections><Section Start=\"100\" End=\"300\"/></Sections>"));
  SplineHelperRaceElement& element = Build();
  EXPECT_FALSE(element.ReadSections("Missing.xml", &m_line));
  EXPECT_FALSE(element.AreSectionsLoaded());
  m_physics[0]->m_fSpeed = 30.0f;
  At(0, 280);
  struct Case {
    const char* file;
    // A start beyond the end is a section that runs through the end of the line: 300 to 100 covers
    // 300 up to the last sample and then 0 to 100.
    int first, last;
    bool shownBefore300, shownAfter300;
  } cases[] = {{"Sections.xml", 300, 100, false, true}, {"Other.xml", 100, 300, true, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(element.ReadSections(c.file, &m_line));
    ASSERT_EQ(element.GetSectionRanges().Count(), 1);
    EXPECT_EQ(element.GetSectionRanges()[0].first, c.first);
    EXPECT_EQ(element.GetSectionRanges()[0].second, c.last);
    // Restarting the strip puts marker 0 on the rider's sample 280 again, which is what makes
    // markers 5 and 15 fall on 290 and 310.
    element.ResetScreens();
    Step();
    EXPECT_EQ(Marker(0, 5).Color[3] > 0.0f, c.shownBefore300) << c.file << " sample 290";
    EXPECT_EQ(Marker(0, 15).Color[3] > 0.0f, c.shownAfter300) << c.file << " sample 310";
  }
  // Reading the file still succeeds; only the conversion to sample indexes needs the spline.
  ASSERT_TRUE(element.ReadSections("Sections.xml", nullptr));
  EXPECT_TRUE(element.GetSectionRanges().IsEmpty()) << "no spline, no ranges";
}

TEST_F(SplineHelperTest, EachScreenTakesItsOwnRiderAndFactorAndAReplayChangesNothing) {
  SplineHelperRaceElement::Settings settings;
  settings.Active[0].AllTrack = settings.Active[1].AllTrack = true;
  Build(&settings);
  m_physics[0]->m_fSpeed = 30.0f;  // ideal 20
  m_physics[2]->m_fSpeed = 50.0f;  // ideal 40 with its factor 2
  Step();
  ExpectColour(Marker(0, 30), 1.0f, 1.0f, 0.0f, "screen 0");
  ExpectColour(Marker(1, 30), 1.0f, 1.0f, 0.0f, "screen 1");
  m_race->Replay = true;
  m_physics[0]->m_fSpeed = 0.0f;
  Step();
  ExpectColour(Marker(0, 30), 1.0f, 1.0f, 0.0f, "replay");
  m_race->Replay = false;
  // Rider 0's speed is still 0 here, so a recalculated marker would turn green. Yellow shows that
  // an empty profile leaves the old values in place.
  for (int v = 0; v < 3; ++v) {
    m_ai[v].profile.clear();
    m_ai[v].UseProfile(CObjectId("AIIdealSpline"));
  }
  Step();
  ExpectColour(Marker(0, 30), 1.0f, 1.0f, 0.0f, "no ideal speeds: the markers keep their values");
  settings.Active[1].Active = false;
  Step();
  EXPECT_EQ(Marker(1, 30).Color[0], 0.0f) << "a switched-off screen is zeroed";
}

TEST_F(SplineHelperTest, FlatMarkersAndNoExcessWithANegativePowerHaveNoHeight) {
  SplineHelperRaceElement::Settings settings;
  settings.Active[0].AllTrack = true;
  m_config.MinHelperHeight = 0.0f;
  // With no excess the power would be 0 to the -2, a division by zero; the height has to come out
  // as 0. The zero minimum height does the same to the vertical scale at the vehicle.
  m_config.HeightPower = -2;
  m_config.SampleOffset = 0;  // counts as 1
  Build(&settings);
  m_physics[0]->m_fSpeed = 20.0f;  // no excess
  Step();
  for (int k : {0, 10, 39}) {
    EXPECT_EQ(Marker(0, k).Height, 0.0f) << k;
    EXPECT_TRUE(std::isfinite(Marker(0, k).Color[3]));
  }
  m_physics[0]->m_fSpeed = 45.0f;  // half the maximum: (1/2)^-2 = 4
  Step();
  EXPECT_EQ(Marker(0, 0).Height, 0.0f) << "height 0 at the vehicle";
  // Four times the full height of 1.5 is 6: a negative power makes the marker taller as the excess
  // shrinks.
  EXPECT_NEAR(Marker(0, 20).Height * RowLength(Marker(0, 20).Matrix, 1), 6.0f, 1e-3f);
}

TEST_F(SplineHelperTest, AtMostTwoScreens) {
  m_settings->SplitScreenPlayers = 5;
  EXPECT_EQ(Build().GetScreenCount(), 2);
  // The first element is released by hand because the next Build overwrites the pointer TearDown
  // would use.
  m_element->Release(m_race.get());
  MemDelete(m_element);
  m_settings->SplitScreenPlayers = -1;
  EXPECT_EQ(Build().GetScreenCount(), 0);
}

}  // namespace spline_helper_tests
