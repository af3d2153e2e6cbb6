// The weather: the race fraction by laps, the status between the category's two ends, dynamic rain,
// the racing line on the wheels, the renderer's levels, the clouds, category choice and snapshots.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/raceelements/WeatherRaceElement.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "gamelib/world/GameWorld.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/meta/MetadataRegistry.h"
#include "net/BitStream.h"
#include "renderlib/passes/SkyPasses.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace weather_tests {

using elementtest::kAI;
using elementtest::kHuman;

// Wind is derived as twice the cloudiness and SplineWet copies the track's wetness, so tests can
// work out both: cloudiness 0.2 means wind 0.4. The temperatures are the same in every status made
// here and stay constant between two of them.
WeatherStatus MakeStatus(float cloudiness, float rainfall, float asphaltWet, float trackWet, float rubber) {
  WeatherStatus s;
  s.Cloudiness = cloudiness;
  s.Wind = cloudiness * 2.0f;
  s.Rainfall = rainfall;
  s.AsphaltWet = asphaltWet;
  s.TrackWet = trackWet;
  s.SplineWet = trackWet;
  s.AsphaltRubber = rubber;
  s.AirTemperature = 20.0f;
  s.AsphaltTemperature = 30.0f;
  return s;
}

WeatherRaceElement::WeatherCategory Category(const char* id, bool dynamic, const WeatherStatus& from,
                                             const WeatherStatus& to) {
  WeatherRaceElement::WeatherCategory c;
  c.WheatherId = CObjectId(id);
  c.DynamicRain = dynamic;
  c.InitialStatus = from;
  c.FinalStatus = to;
  return c;
}

void ExpectStatus(const WeatherStatus& a, const WeatherStatus& b, const char* what) {
  // The status is walked as nine floats in a row from Cloudiness, which relies on that field being
  // first and the rest following it. A field added to WeatherStatus needs the count here changed
  // too.
  const float* x = &a.Cloudiness;
  const float* y = &b.Cloudiness;
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(x[i], y[i]) << what << " value " << i;
}

// Two sessions of categories; the race: a human on a 1000 m loop, 3 laps (3000 m to the finish).
class WeatherTest : public elementtest::ElementRaceTest {
 protected:
  void SetUp() override {
    Make({{kHuman, 0}, {kAI}});
    playtest::BuildSpline(m_spline, playtest::LinePoints(1001, 1.0f), false, "Main");
    m_play = std::make_unique<CZL_PlayComponent>();
    m_play->SetOwner(&V(0));
    m_play->GetFollower().Attach(&m_spline, nullptr, {0.0f, 0.0f, 10.0f});
    V(0).m_poPlayComponent = m_play.get();
    // Distances to go in the tests are measured against these 3000 m.
    m_session.m_fLengthFromStartToFinishLine = 3000.0f;
    m_race->SetSessionElement(&m_session);
    m_race->RaceStarted = true;

    // Tests that need another value change m_file before they call Build, because Build copies it.
    m_file.RainWetningSpeed = 0.01f;
    WeatherRaceElement::SessionConfig race1;
    race1.SessionId = CObjectId("RACE1");
    race1.WeatherCategories.PushBack(Category("Clear", false, m_clearFrom, m_clearTo));
    race1.WeatherCategories.PushBack(Category("Rain", true, m_rainFrom, m_rainTo));
    WeatherRaceElement::SessionConfig practice;
    practice.SessionId = CObjectId("FP");
    practice.WeatherCategories.PushBack(Category("Clear", false, m_rainTo, m_clearTo));
    // The practice session is added first, so it has index 0 in the file and RACE1 index 1.
    // CategoryChoice depends on this order.
    m_file.Sessions.PushBack(practice);
    m_file.Sessions.PushBack(race1);
    m_settings->Weather = CObjectId("Clear");
    m_weatherSettings.SessionId = CObjectId("RACE1");
    // With this setting the fraction stays at 0 until 2000 m are left and then rises evenly to 1
    // at the finish.
    m_weatherSettings.LapsToEnd = 1;
  }
  void TearDown() override {
    // The play component and the session belong to the fixture, so the race and its vehicle are
    // made to let go of them before Clear.
    V(0).m_poPlayComponent = nullptr;
    m_race->SetSessionElement(nullptr);
    RaceServices::SetRacePresentationAccess(nullptr);
    Clear();
  }

  // The element on a copy of the weather file, initialised and set up.
  WeatherRaceElement& Build() {
    auto* element = static_cast<WeatherRaceElement*>(m_config.CreateElement());
    // The configuration is put in by hand before Init, so no file has to be read. It is a copy
    // made at each call, so later changes to m_file reach only elements built afterwards.
    element->GlobalConfig = MemNew<WeatherRaceElement::GlobalWeatherConfig>(m_file);
    element->Init(&m_config, &m_weatherSettings, m_race.get());
    element->Setup(m_race.get());
    element->Activate(nullptr);
    // Kept in the fixture's list; the tests that call Build do not delete the element.
    m_elements.push_back(element);
    return *element;
  }
  // Each call is a full simulation step that also writes the race's weather status, so repeated
  // calls build on one another, as the rain test needs.
  float ToGo(WeatherRaceElement& element, float distance, float dt = 0.5f) {
    m_play->RealDistanceFromFinishLine = distance;
    RaceElement::StepInfo step;
    step.fDeltaTime = dt;
    element.Update(&step);
    return element.CurrentFractionOfRace;
  }
  WeatherStatus& Status() { return m_race->GetWeatherStatus(); }

  WeatherStatus m_clearFrom = MakeStatus(0.2f, 0.0f, 0.1f, 0.0f, 0.0f);
  WeatherStatus m_clearTo = MakeStatus(0.6f, 0.0f, 0.5f, 0.2f, 1.0f);
  WeatherStatus m_rainFrom = MakeStatus(0.5f, 0.0f, 0.2f, 0.1f, 0.0f);
  // Both rain statuses have a track wetness of 0.1, so any rise of it in the rain test comes from
  // the rainfall and not from moving between the two ends. The asphalt does differ, from 0.2 to
  // 0.6.
  WeatherStatus m_rainTo = MakeStatus(1.0f, 1.0f, 0.6f, 0.1f, 0.0f);
  CZL_SampledSpline m_spline;
  std::unique_ptr<CZL_PlayComponent> m_play;
  LapSessionRaceElement m_session;
  WeatherRaceElement::GlobalWeatherConfig m_file;
  WeatherRaceElement::Config m_config;
  WeatherSettings m_weatherSettings;
};

TEST_F(WeatherTest, LapsFractionStartsOneLapBeforeTheEndAndNeverFalls) {
  WeatherRaceElement& element = Build();
  // The element also has to be found under its registry name, and the entry has to point at this
  // very object.
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Race.EvolvingTrack")->m_pObject, &element);
  ASSERT_NE(element.CurrCategory, nullptr);
  EXPECT_EQ(element.CurrCategory->WheatherId, CObjectId("Clear"));
  ExpectStatus(Status(), m_clearFrom, "set up");
  // The expected value is 1 - toGo / 2000, held at 0 above 2000 m: 1500 m to go gives 1 - 0.75 =
  // 0.25.
  struct Case {
    float toGo;
    float fraction;
  } cases[] = {{2500.0f, 0.0f}, {2000.0f, 0.0f}, {1500.0f, 0.25f}, {1000.0f, 0.5f},
               {1500.0f, 0.5f},  // a rider who drops back does not bring the weather back
               {0.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ToGo(element, c.toGo), c.fraction) << c.toGo << " m to go";
  // At fraction 1 the cloudiness is the final status's 0.6.
  EXPECT_FLOAT_EQ(Status().Cloudiness, 0.6f);

  m_race->RaceStarted = false;
  // By distance 500 m would give 0.75, and the step before had reached 1. A race that has not
  // started overrides both the distance and the rule that the fraction never falls.
  EXPECT_EQ(ToGo(element, 500.0f), 0.0f) << "nothing before the start";
  ExpectStatus(Status(), m_clearFrom, "before the start");
  m_race->RaceStarted = true;
  m_race->EndRace = true;
  // By distance 2500 m would give 0, so the 1 comes from the end of the race alone.
  EXPECT_EQ(ToGo(element, 2500.0f), 1.0f);
  ExpectStatus(Status(), m_clearTo, "after the end");

  // The reset is expected from the event itself, with no update in between and with EndRace still
  // set.
  EventRegistry::GetInstance()->RaiseEvent("Race/LifeTime/Restart", nullptr, nullptr);
  EXPECT_EQ(element.CurrentFractionOfRace, 0.0f);
  ExpectStatus(Status(), m_clearFrom, "restart");
}

TEST_F(WeatherTest, DynamicRainWetsTheTrackAtTheWettingSpeedOnly) {
  m_settings->Weather = CObjectId("Rain");
  for (float speed : {0.0f, 0.01f}) {
    // Set before Build, which copies m_file into the element.
    m_file.RainWetningSpeed = speed;
    WeatherRaceElement& element = Build();
    ASSERT_TRUE(element.CurrCategory->DynamicRain);
    float lastTrack = Status().TrackWet;
    float f0 = 0.0f, asphalt = Status().AsphaltWet;
    bool rained = false;
    // 41 steps of 50 m, each raising the fraction by 0.025. The steps last 1 s, so the rain adds
    // exactly Rainfall * speed per step.
    for (float toGo = 2000.0f; toGo >= 0.0f; toGo -= 50.0f) {
      const float f = ToGo(element, toGo, 1.0f);
      // Dynamic rain follows the element's own curve and not a blend of the two statuses. The cast
      // is there because the getter hands out a const curve and GetValue is not const.
      EXPECT_FLOAT_EQ(Status().Rainfall, const_cast<EvolvingVariable&>(element.GetRainCurve()).GetValue(f));
      rained = rained || Status().Rainfall > 0.0f;
      const float expectedTrack = std::min(lastTrack + Status().Rainfall * speed, 1.0f);
      EXPECT_FLOAT_EQ(Status().TrackWet, expectedTrack) << "speed " << speed;
      EXPECT_GE(Status().TrackWet, lastTrack) << "the track only gets wetter";
      // Two parts add up here: the rain of this step and the category's own change of 0.4 over the
      // whole race, which is 0.4 * 0.025 = 0.01 per step. The running value is clamped at every
      // step, as the sum of all steps could pass 1.
      asphalt = std::clamp(asphalt + Status().Rainfall * speed + (0.6f - 0.2f) * (f - f0), 0.0f, 1.0f);
      EXPECT_NEAR(Status().AsphaltWet, asphalt, 1e-5f);
      lastTrack = Status().TrackWet;
      f0 = f;
    }
    // Guards against a curve that stays at 0, with which the wetness checks above would pass
    // without testing anything.
    EXPECT_TRUE(rained);
    if (speed == 0.0f) {
      EXPECT_FLOAT_EQ(Status().TrackWet, 0.1f) << "no wetting at speed 0";
    } else {
      EXPECT_GT(Status().TrackWet, 0.1f);
    }
    Clear();
    SetUp();
    // SetUp has just selected Clear again, so Rain has to be chosen after it.
    m_settings->Weather = CObjectId("Rain");
  }
}

TEST_F(WeatherTest, CategoryChoice) {
  struct Case {
    const char* weather;
    const char* session;
    int sessionIndex;  // in the file
    int category;      // -1: none
  } cases[] = {
      {"Rain", "RACE1", 1, 1},  {"Clear", "RACE1", 1, 0}, {"Snow", "RACE1", 1, 0},  // the session's first
      {"Rain", "Nowhere", 0, 0},                                                  // the first session
      {"Clear", "FP", 0, 0},
  };
  // An unknown weather falls back to the session's first category and an unknown session to the
  // file's first one. Rain in Nowhere therefore ends at practice, whose only category is Clear.
  for (const Case& c : cases) {
    m_settings->Weather = CObjectId(c.weather);
    m_weatherSettings.SessionId = CObjectId(c.session);
    WeatherRaceElement& element = Build();
    EXPECT_EQ(element.CurrCategory, &element.GlobalConfig->Sessions[c.sessionIndex].WeatherCategories[c.category])
        << c.weather << " in " << c.session;
  }
  // Two categories of one weather: the last one wins.
  m_file.Sessions[1].WeatherCategories.PushBack(Category("Rain", false, m_clearTo, m_clearTo));
  m_settings->Weather = CObjectId("Rain");
  m_weatherSettings.SessionId = CObjectId("RACE1");
  // The Rain of the set-up is dynamic and the added one is not, so this flag tells which of the
  // two was taken.
  EXPECT_EQ(Build().CurrCategory->DynamicRain, false);
}

TEST_F(WeatherTest, WithoutSessionsOrCategoriesTheStatusIsAllZero) {
  for (bool keepSession : {false, true}) {
    m_file.Sessions.Clear();
    if (keepSession) m_file.Sessions.PushBack(WeatherRaceElement::SessionConfig());
    // The status is filled with other values first, so the zeros at the end must have been written
    // and are not just left from the start.
    Status() = m_rainTo;
    WeatherRaceElement& element = Build();
    EXPECT_EQ(element.CurrCategory, nullptr);
    ToGo(element, 1000.0f);
    ExpectStatus(Status(), WeatherStatus(), keepSession ? "session without categories" : "no sessions");
  }
}

TEST_F(WeatherTest, SessionModeWithoutATimedSessionKeepsTheFraction) {
  m_config.EvolvingKind = WeatherRaceElement::kSession;
  WeatherRaceElement& element = Build();
  // A value other than 0 is set by hand, so that keeping the fraction can be told from resetting
  // it.
  element.CurrentFractionOfRace = 0.4f;
  EXPECT_FLOAT_EQ(ToGo(element, 0.0f), 0.4f) << "a lap session has no session progress";
  // The race may also have no session element at all, and the update has to cope with that in the
  // same way.
  m_race->SetSessionElement(nullptr);
  EXPECT_FLOAT_EQ(ToGo(element, 0.0f), 0.4f);
}

TEST_F(WeatherTest, SessionModeFollowsTheTimedSessionsClockAndNeverFalls) {
  TimedSessionRaceElement::Config timedConfig;
  TimedSessionRaceElement::Settings timedSettings;
  timedSettings.SessionTime = 600.0f;
  TimedSessionRaceElement timed;
  timed.Init(&timedConfig, &timedSettings, m_race.get());
  m_race->SetSessionElement(&timed);
  m_config.EvolvingKind = WeatherRaceElement::kSession;
  WeatherRaceElement& element = Build();
  struct Case {
    float raceTime, fraction;
  } cases[] = {{0.0f, 0.0f}, {150.0f, 0.25f}, {450.0f, 0.75f}, {300.0f, 0.75f}, {900.0f, 1.0f}};
  for (const Case& c : cases) {
    m_race->RaceTime = c.raceTime;
    RaceElement::StepInfo step;
    // The session is stepped before the weather, which reads the progress the session has just
    // worked out.
    timed.Update(&step);
    // By laps 2500 m to go would give 0, so the values show that the distance plays no part in
    // this mode.
    EXPECT_FLOAT_EQ(ToGo(element, 2500.0f), c.fraction) << c.raceTime << " s";
  }
  EXPECT_FLOAT_EQ(Status().Cloudiness, m_clearTo.Cloudiness);
  // The timed session is a local of this test, so the race gets the fixture's session back before
  // the local one is released and goes out of scope.
  m_race->SetSessionElement(&m_session);
  timed.Release(m_race.get());
}

TEST(RacingLine, WheelsOnTheLineAreDrierAndCarryTheRubber) {
  struct Case {
    float d, asphaltWet, rubber, wetness, wheelRubber;
  } cases[] = {
      {2.0f, 0.5f, 1.0f, 0.36f, 0.64f}, {-2.0f, 0.5f, 1.0f, 0.36f, 0.64f}, {0.0f, 0.5f, 0.8f, 0.0f, 0.8f},
      {0.0f, 0.9f, 1.0f, 0.8f, 1.0f},   {5.0f, 0.3f, 1.0f, 0.6f, 0.0f},    {4.5f, 0.7f, 1.0f, 1.0f, 0.0f},
  };
  // The expected wetness fits twice the asphalt's wetness less the line's factor, held between 0
  // and 1. At 2 m the factor is 0.64, so 2 * 0.5 - 0.64 = 0.36; at 5 m it is 0, so 0.3 gives 0.6.
  // The rubber is multiplied by the same factor, and the side of the line does not matter.
  for (const Case& c : cases) {
    EXPECT_NEAR(RacingLineWetness(c.asphaltWet, c.d), c.wetness, 1e-6f) << c.d;
    EXPECT_NEAR(RacingLineRubber(c.rubber, c.d), c.wheelRubber, 1e-6f) << c.d;
  }
  EXPECT_EQ(RacingLineFactor(1.0f, 4.5f), 0.0f);
  EXPECT_NEAR(RacingLineFactor(1.0f, 4.47f), 0.0f, 1e-4f) << "smooth at the edge";
}

// A race world whose cloud passes the test places itself (the race's are made from the world XML).
struct CloudWeatherWorld : CGameWorld {
  RenderLib::CloudRenderSection* AddClouds(float levelMultiplier, float windMultiplier) {
    auto* clouds = MemNew<RenderLib::CloudRenderSection>();
    RenderLib::SceneEnvSettings env;
    env.DynamicSky.CloudLevelMultiplier = levelMultiplier;
    env.DynamicSky.WindSpeedMultiplier = windMultiplier;
    // The multipliers are applied before any weather arrives, so the levels from the element's
    // set-up are already scaled by them.
    clouds->ApplySky(env, nullptr);
    InsertSection(clouds);
    return clouds;
  }
};

TEST_F(WeatherTest, RendererLevelsTakeTheGammasAndCloudsScale) {
  auto* world = KIV::NewObject<CloudWeatherWorld>();
  RenderLib::CloudRenderSection* plain = world->AddClouds(1.0f, 1.0f);
  RenderLib::CloudRenderSection* scaled = world->AddClouds(2.0f, 0.5f);
  // The world is attached before Build because the set-up already hands the initial weather to its
  // clouds.
  m_race->SetWorld(world);
  m_file.GfxWetLevelGamma = 2.0f;
  m_file.GfxRubberLevelGamma = 0.5f;
  WeatherRaceElement& element = Build();
  // The initial status (cloudiness 0.2, wind 0.4) from the set-up, times each pass's multipliers.
  EXPECT_FLOAT_EQ(plain->GetRuntime().CloudLevel, 0.2f);
  EXPECT_FLOAT_EQ(plain->GetWindSpeed(), 0.4f);
  EXPECT_FLOAT_EQ(scaled->GetRuntime().CloudLevel, 0.4f);
  EXPECT_FLOAT_EQ(scaled->GetWindSpeed(), 0.2f);
  ToGo(element, 1000.0f);  // half way: track wet 0.1, asphalt 0.3, rubber 0.5, cloudiness 0.4
  // The step leaves the render objects alone, as the world may be synchronising with the render
  // meanwhile: the frame's presentation hands them the step's weather.
  EXPECT_FLOAT_EQ(plain->GetRuntime().CloudLevel, 0.2f);
  EXPECT_FLOAT_EQ(plain->GetWindSpeed(), 0.4f);
  element.FrameUpdate(0.5f);
  // Each level is the value raised to its gamma: track 0.1 squared is 0.01, asphalt 0.3 squared is
  // 0.09, and rubber 0.5 with gamma 0.5 is its square root.
  EXPECT_FLOAT_EQ(world->GetEvolvingTrackAmount(0), 0.01f);
  EXPECT_FLOAT_EQ(world->GetEvolvingTrackAmount(1), 0.09f);
  EXPECT_FLOAT_EQ(world->GetEvolvingTrackAmount(2), std::sqrt(0.5f));
  // Half way the cloudiness is 0.4 and the wind 0.8. The scaled pass doubles the first to 0.8 and
  // halves the second to 0.4.
  EXPECT_FLOAT_EQ(plain->GetRuntime().CloudLevel, 0.4f);
  EXPECT_FLOAT_EQ(scaled->GetRuntime().CloudLevel, 0.8f);
  EXPECT_FLOAT_EQ(scaled->GetWindSpeed(), 0.4f);
  m_race->EndRace = true;
  // With both set, not having started wins over having ended, so the initial status comes back and
  // not the final one.
  m_race->RaceStarted = false;
  ToGo(element, 1000.0f);  // initial status: track wet 0 gives level 0
  element.FrameUpdate(0.5f);
  EXPECT_EQ(world->GetEvolvingTrackAmount(0), 0.0f);
  EXPECT_FLOAT_EQ(scaled->GetRuntime().CloudLevel, 0.4f);
  // The race lets go of the world before the test gives up its own reference.
  m_race->SetWorld(nullptr);
  world->Release();
}

TEST_F(WeatherTest, SnapshotRefusesNonFiniteValuesAndClampsTheOthers) {
  WeatherRaceElement& element = Build();
  // A snapshot is three floats in this order: asphalt wetness, track wetness, race fraction. They
  // are written as raw bits, so NaN and infinity reach ReadState unchanged.
  auto read = [&](float a, float b, float c) {
    NET::BitStream stream;
    for (float v : {a, b, c}) stream.WriteUInt32(std::bit_cast<KIV::uint32>(v));
    stream.SetPosition(0);
    element.ReadState(stream);
  };
  read(0.3f, 0.4f, 0.5f);
  EXPECT_EQ(Status().AsphaltWet, 0.3f);
  EXPECT_EQ(Status().TrackWet, 0.4f);
  EXPECT_EQ(element.CurrentFractionOfRace, 0.5f);
  // The bad value stands in each of the three places in turn. The finite 0.1 values beside it must
  // not be applied either: a snapshot is taken whole or not at all.
  read(std::nanf(""), 0.1f, 0.1f);
  read(0.1f, std::numeric_limits<float>::infinity(), 0.1f);
  read(0.1f, 0.1f, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(Status().AsphaltWet, 0.3f);
  EXPECT_EQ(element.CurrentFractionOfRace, 0.5f);
  // Finite values outside 0 to 1 are accepted and clamped: -2 becomes 0, while 7 and 1.5 become 1.
  read(-2.0f, 7.0f, 1.5f);
  EXPECT_EQ(Status().AsphaltWet, 0.0f);
  EXPECT_EQ(Status().TrackWet, 1.0f);
  EXPECT_EQ(element.CurrentFractionOfRace, 1.0f);

  NET::BitStream cut;
  cut.WriteUInt32(std::bit_cast<KIV::uint32>(0.7f));
  cut.SetPosition(0);
  // The first float, 0.7, can be read, but nothing may be stored until all three have been, so the
  // 0 from the clamped snapshot stays.
  element.ReadState(cut);
  EXPECT_EQ(Status().AsphaltWet, 0.0f) << "a cut snapshot applies nothing";

  NET::BitStream written;
  element.WriteState(written);
  written.SetPosition(0);
  // WriteState has to use the order ReadState expects; the values are the clamped ones from above.
  EXPECT_EQ(written.ReadFloat(), 0.0f);
  EXPECT_EQ(written.ReadFloat(), 1.0f);
  EXPECT_EQ(written.ReadFloat(), 1.0f);
}

}  // namespace weather_tests

// The weather file as the element reads it: a number that is not finite refuses the file, as one that
// does not read, and the race has no weather category (the status stays zero) rather than a NaN wind
// or wetness.
class WeatherFileTest : public xmltest::XmlFolderTest {};

TEST_F(WeatherFileTest, ANumberThatIsNotFiniteRefusesTheFile) {
  const struct {
    const char* status;  // attributes of the category's initial status
    bool refused;
  } cases[] = {
      {"Wind=\"0.2\" SplineWet=\"0\"", false},
      {"Wind=\"nan\" SplineWet=\"0\"", true},
      {"Wind=\"0.2\" SplineWet=\"inf\"", true},
      {"Wind=\"0.2\" SplineWet=\"1e30\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    ASSERT_TRUE(MakeImage("Weather.xml", std::string("<WeatherConfig RainWetningSpeed=\"0.01\"><Sessions "
                                                     "SessionId=\"RACE1\"><WeatherCategories WheatherId=\"Clear\">"
                                                     "<InitialStatus ") +
                                             c.status + "/></WeatherCategories></Sessions></WeatherConfig>"));
    WeatherRaceElement::Config config;
    config.ConfigFileName = "Weather.xml";
    auto* element = static_cast<WeatherRaceElement*>(config.CreateElement());
    ASSERT_NE(element, nullptr);
    // Here the element reads the file itself, as GlobalConfig has not been set by hand. With no
    // settings given, an accepted file still yields its category.
    element->Init(&config, nullptr, nullptr);
    ASSERT_NE(element->GlobalConfig, nullptr);
    // A refused file leaves a configuration object without sessions, not a null pointer, and so no
    // category to choose.
    EXPECT_EQ(element->GlobalConfig->Sessions.Count(), c.refused ? 0 : 1);
    EXPECT_EQ(element->CurrCategory == nullptr, c.refused);
    // This element is in no fixture list, so the test deletes it itself.
    MemDelete(element);
  }
}
