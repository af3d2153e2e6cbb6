// The challenge play element and the plain mechanic: mechanics made from their records and bound to
// their manoeuvres, the results, the life-time events and the start and finish gates.
#include <gtest/gtest.h>

#include <vector>

#include "challenges/ChallengePlayElement.h"
#include "challenges/tests/ChallengeTestSupport.h"

namespace {

using challengetest::MakeParams;
using challengetest::MakeSettings;
using challengetest::Raise;

// A mechanic that scores a fixed amount every update.
class ScoringMechanic : public ChallengeMechanic {
 public:
  // The step is added once per call whatever the frame time, which lets a test work out the score
  // from the number of updates alone.
  void Update(float dt) override {
    ChallengeMechanic::Update(dt);
    m_fScore += step;
  }
  float step = 0.0f;
};
class ScoringParams : public ChallengeMechanic::Params {
 public:
  // The record is the factory of its mechanic. The step is copied when the mechanic is made, so a
  // test has to set it on the record before the element is built.
  ChallengeMechanic* CreateMechanic() const override {
    auto* mechanic = MemNew<ScoringMechanic>();
    if (mechanic != nullptr) mechanic->step = step;
    return mechanic;
  }
  float step = 0.0f;
};

// The id pairs this record with the settings record of the same id, and the second name is the
// manoeuvre that the mechanic looks up in the tracker.
template <class P>
P* MechanicParams(const char* id, const char* manouver = "") {
  P* params = MemNew<P>();
  params->Id = CObjectId(id);
  params->ManouverID = CObjectId(manouver);
  return params;
}
ChallengeMechanic::Settings* MechanicSettings(const char* id) {
  auto* settings = MemNew<ChallengeMechanic::Settings>();
  settings->Id = CObjectId(id);
  return settings;
}

// What the particle events carry.
struct ParticleEvents {
  // The handlers hear the events through the registry by name, so they catch the gates of any
  // vehicle in the test. This object has to exist before the first event that a test wants to
  // count.
  ParticleEvents() {
    start.Bind(this, &ParticleEvents::OnStart);
    stop.Bind(this, &ParticleEvents::OnStop);
    start.Subscribe("Race/Challenge/StartParticles", StartParticleEffectParams::GetMetadata());
    stop.Subscribe("Race/Challenge/StopParticles", UpdateParticleEffectParams::GetMetadata());
  }
  // The event's parameters arrive by reference, so they are copied to be looked at after the call.
  void OnStart(StartParticleEffectParams& p) { starts.push_back(p); }
  void OnStop(UpdateParticleEffectParams& p) { stops.push_back(p); }
  RegistryMethodHandler<ParticleEvents, StartParticleEffectParams> start;
  RegistryMethodHandler<ParticleEvents, UpdateParticleEffectParams> stop;
  std::vector<StartParticleEffectParams> starts;
  std::vector<UpdateParticleEffectParams> stops;
};

// A vehicle on a closed loop of 1000 samples and 1000 units, with a manoeuvre tracker and a challenge
// element added to its play component.
struct ChallengeVehicle {
  // The list of splines holds a pointer to this object's own spline, and the play component is
  // given pointers to other members in Build, so the object must not be copied or moved.
  explicit ChallengeVehicle(int index = 0, int startSample = 0) : tracked(index) {
    playtest::BuildSpline(spline, playtest::LoopPoints(1000, 1000.0f), true, "AIGuidanceSpline");
    splines.PushBack(&spline);
    // The grid places the start before the splines are bound.
    tracked.vehicle.play->StartingPosition = spline.Sample[startSample].Point;
    // The start sample is passed here as well as in the starting position, so both agree on where
    // the vehicle stands on the loop.
    tracked.vehicle.play->SetupSplines(splines, nullptr, 1, spline.Sample[startSample].Point, nullptr);
    trackerParams = &tracked.params;
    trackerParams->Id = CObjectId("Tracker");
    // The manoeuvre's parameters and its settings carry the same name, as the two are matched by
    // id.
    trackerParams->Manouvers.PushBack(MakeParams("Speedy"));
    tracked.settings.ManouverSettings.PushBack(MakeSettings("Speedy"));
    params.Id = CObjectId("Challenge");
    // The challenge element finds its tracker among the play elements by this id, so it has to
    // equal the tracker's id above.
    params.ManouverTrackerID = CObjectId("Tracker");
  }
  // Call this after filling params and settings, since the mechanics are made while the element is
  // added. The tracker goes in first, so that it is already there when the challenge element looks
  // for it and binds the manoeuvres.
  ChallengePlayElement& Build() {
    CZL_PlayComponent& play = *tracked.vehicle.play;
    play.AddPlayElement(trackerParams->CreateElement(), &tracked.settings, trackerParams);
    play.AddPlayElement(params.CreateElement(), &settings, &params);
    return *dynamic_cast<ChallengePlayElement*>(play.FindPlayElement(CObjectId("Challenge")));
  }
  // The elements were given pointers to the parameters and settings in this object. The
  // destructor's body runs before the members are destroyed, so the elements are gone before the
  // records they point to.
  ~ChallengeVehicle() { tracked.vehicle.play->DeletePlayElements(); }

  challengetest::TrackedVehicle tracked;
  CZL_SampledSpline spline;
  KIV::CGrowableArray<CZL_SampledSpline*> splines;
  ManouverTracker::Params* trackerParams = nullptr;
  ChallengePlayElement::Params params;
  ChallengePlayElementSettings settings;
};

TEST(ChallengePlayElementTest, MechanicsAreMadeForTheirSettingsAndTheirScoresSumIntoThePoints) {
  ChallengeVehicle v;
  auto* first = MechanicParams<ScoringParams>("First", "Speedy");
  first->step = 1.5f;
  auto* second = MechanicParams<ScoringParams>("Second");
  second->step = 2.0f;
  v.params.Mechanics.PushBack(first);
  // This record has no settings of the same id, so no mechanic is made for it. It stands between
  // the other two to show that the made ones close up: Second is at index 1.
  v.params.Mechanics.PushBack(MechanicParams<ChallengeMechanic::Params>("NoSettings"));
  v.params.Mechanics.PushBack(second);
  v.settings.Mechanic.PushBack(MechanicSettings("First"));
  v.settings.Mechanic.PushBack(MechanicSettings("Second"));
  v.settings.ScoreToBeat = 500.0f;
  v.settings.TimeToBeat = 90.0f;
  ChallengePlayElement& element = v.Build();
  ASSERT_EQ(element.GetMechanics().Count(), 2);
  EXPECT_EQ(element.GetTracker(), v.tracked.vehicle.play->FindPlayElement(CObjectId("Tracker")));
  EXPECT_EQ(element.GetMechanics()[0]->GetManouver(), element.GetTracker()->FindManouver(CObjectId("Speedy")));
  // Second names no manoeuvre, so it has none and scores on its own.
  EXPECT_EQ(element.GetMechanics()[1]->GetManouver(), nullptr);
  EXPECT_EQ(element.GetScoreToBeat(), 500.0f);
  EXPECT_EQ(element.GetTimeToBeat(), 90.0f);

  v.tracked.vehicle.results.fRaceTime = 12.5f;
  element.Update(0.1f, nullptr, 0);
  element.Update(0.1f, nullptr, 0);
  ASSERT_NE(element.GetResults(), nullptr);
  // After two updates the mechanics hold 3 and 4. The sum replaces the points at each update;
  // adding it to the earlier 3.5 would give 10.5 instead of 7.
  EXPECT_EQ(element.GetResults()->Points, 7.0f);
  // The time is taken over from the vehicle's race time and is not summed from the frame times,
  // which would give 0.2.
  EXPECT_EQ(element.GetResults()->Time, 12.5f);
}

TEST(ChallengePlayElementTest, WithoutSettingsNoMechanicIsMadeAndTheValuesToBeatStay) {
  ChallengeVehicle v;
  v.params.Mechanics.PushBack(MechanicParams<ChallengeMechanic::Params>("M"));
  CZL_PlayComponent& play = *v.tracked.vehicle.play;
  // The element is added by hand instead of through Build, so there are neither settings nor a
  // tracker. The mechanic's record is then left unused, and the score to beat keeps its default.
  play.AddPlayElement(v.params.CreateElement(), nullptr, &v.params);
  auto& element = *dynamic_cast<ChallengePlayElement*>(play.FindPlayElement(CObjectId("Challenge")));
  EXPECT_EQ(element.GetMechanics().Count(), 0);
  EXPECT_EQ(element.GetScoreToBeat(), 1000.0f);
  EXPECT_EQ(element.GetTracker(), nullptr);
  v.tracked.vehicle.results.fRaceTime = 3.0f;
  // The results still work without mechanics: the sum is 0 and the race time is still copied.
  element.Update(0.1f, nullptr, 0);
  EXPECT_EQ(element.GetResults()->Points, 0.0f);
  EXPECT_EQ(element.GetResults()->Time, 3.0f);
}

TEST(ChallengePlayElementTest, ARestartReusesTheVehiclesResultsRecordReset) {
  ChallengeVehicle v;
  // The record is in the vehicle's list before the element is built, with values other than 0, so
  // that the element has something to find by its id and to reset.
  auto* existing = MemNew<ChallengeResults>(ChallengeResults::StaticResultsId(), 40.0f, 60.0f);
  v.tracked.vehicle.results.m_CustomResults.PushBack(existing);
  ChallengePlayElement& element = v.Build();
  EXPECT_EQ(element.GetResults(), existing);
  EXPECT_EQ(existing->Points, 0.0f);
  EXPECT_EQ(existing->Time, 0.0f);
  int count = 0;
  // A second record under the same id would make it unclear which one holds the result, so the
  // element must not add its own when one is there.
  for (CustomVehicleResults* r : v.tracked.vehicle.results.m_CustomResults) {
    count += r->GetId() == ChallengeResults::StaticResultsId() ? 1 : 0;
  }
  EXPECT_EQ(count, 1);
}

TEST(ChallengePlayElementTest, TheLifeTimeEventsReachTheMechanicsAndThenTheTracker) {
  ChallengeVehicle v;
  v.params.Mechanics.PushBack(MechanicParams<ChallengeMechanic::Params>("M"));
  v.settings.Mechanic.PushBack(MechanicSettings("M"));
  ChallengePlayElement& element = v.Build();
  ChallengeMechanic& mechanic = *element.GetMechanics()[0];
  Manouver& manouver = *element.GetTracker()->GetManouvers()[0];
  // The potential is set before the start event, so the score checked at the end also shows that
  // starting does not clear it.
  manouver.GetCounter().SetPotentialIncrement(3.0f);
  // The event is raised by name and not called on the element. The mechanic, the tracker and its
  // manoeuvre are reached through the element's subscription.
  Raise("Race/LifeTime/Start");
  EXPECT_TRUE(mechanic.HasStarted());
  EXPECT_TRUE(element.GetTracker()->HasStarted());
  EXPECT_TRUE(manouver.HasStarted());
  Raise("Race/LifeTime/End");
  EXPECT_TRUE(mechanic.HasEnded());
  EXPECT_TRUE(manouver.HasEnded());
  EXPECT_EQ(manouver.GetCounter().GetScore(), 3.0f);  // committed at the end
}

TEST(ChallengeMechanicTest, TheStartGateStandsOnBothBordersAtTheOffsetWrappedOnTheLoop) {
  const struct {
    int startSample;
    float offset;
    bool wraps;
  } cases[] = {
      {500, 100.0f, false},  // start about 500 from the end
      {950, 100.0f, true},   // start about 50 from the end: one lap further
  };
  // Each case needs its own vehicle, because the start sample is fixed when the splines are bound.
  // The flag that a start gate is shown is shared by the mechanics, so it has to be clear again
  // before each case starts.
  for (const auto& c : cases) {
    ParticleEvents events;
    ChallengeVehicle v(0, c.startSample);
    v.params.StartParticleOffset = c.offset;
    v.params.Mechanics.PushBack(MechanicParams<ChallengeMechanic::Params>("M"));
    v.settings.Mechanic.PushBack(MechanicSettings("M"));
    ChallengePlayElement& element = v.Build();
    element.OnLifeTimeStart();
    ASSERT_EQ(events.starts.size(), 2u) << c.startSample;
    // Distances count down to the end of the loop, and the offset moves the gate forward. From
    // sample 500 it lands at about 500 - 100 = 400; from sample 950 at about 50 - 100 = -50, which
    // becomes 950 when the length of 1000 is added.
    float at = v.spline.Sample[c.startSample].EndDistance - c.offset;
    EXPECT_EQ(at < 0.0f, c.wraps);
    if (at < 0.0f) at += v.spline.Length;
    const CZL_SplineInfo* gate = v.spline.GetSample(v.spline.GetSampleIndexAtDistance(at));
    ASSERT_NE(gate, nullptr);
    const KIV::GVector3 left = gate->GetLeftPoint(v.spline);
    const KIV::GVector3 right = gate->GetRightPoint(v.spline);
    EXPECT_EQ(events.starts[0].m_oType, ChallengeStartParticles);
    // The two borders share the effect type and differ in the identifier: the type's value plus 1
    // is the left one and plus 2 the right one. Stopping an effect later relies on the same
    // numbers.
    EXPECT_EQ(events.starts[0].m_oIdentifier, ChallengeStartParticles.ToUInt64() + 1);
    EXPECT_EQ(events.starts[1].m_oIdentifier, ChallengeStartParticles.ToUInt64() + 2);
    // Elements 12 and 14 of the transformation hold the x and z of the position.
    EXPECT_FLOAT_EQ(events.starts[0].m_fTransformation[12], left.x) << c.startSample;
    EXPECT_FLOAT_EQ(events.starts[0].m_fTransformation[14], left.z) << c.startSample;
    EXPECT_FLOAT_EQ(events.starts[1].m_fTransformation[12], right.x) << c.startSample;
    EXPECT_EQ(events.starts[0].m_fIntesity, 1.0f);
    EXPECT_TRUE(ChallengeMechanic::IsStartGateShown());
  }
}

TEST(ChallengeMechanicTest, WithTwoChallengeVehiclesOneStartGateShows) {
  ParticleEvents events;
  ChallengeVehicle a(0), b(1);
  for (ChallengeVehicle* v : {&a, &b}) {
    v->params.Mechanics.PushBack(MechanicParams<ChallengeMechanic::Params>("M"));
    v->settings.Mechanic.PushBack(MechanicSettings("M"));
    v->Build();
  }
  Raise("Race/LifeTime/Start");
  // Both vehicles hear the one event. The first to handle it shows the gate and the other finds it
  // shown, so there are two effects, left and right, and not four.
  EXPECT_EQ(events.starts.size(), 2u);
}

TEST(ChallengeMechanicTest, TheFinishGateShowsOnceBelowTheTriggerAndAgainAfterAReset) {
  ParticleEvents events;
  ChallengeVehicle v;
  v.params.FinishLineParticleTriggerOffset = 50.0f;
  v.params.FinishLineParticleOffset = 20.0f;
  v.params.Mechanics.PushBack(MechanicParams<ChallengeMechanic::Params>("M"));
  v.settings.Mechanic.PushBack(MechanicSettings("M"));
  ChallengePlayElement& element = v.Build();
  CZL_PlayComponent& play = *v.tracked.vehicle.play;
  // These two are set by hand in place of a driven lap: where the finish line lies, and how far
  // the vehicle still is from it. At 60 it is outside the trigger of 50, at 49 inside.
  play.FinishLineDistanceFromEnd = 990.0f;
  play.DistanceFromFinishLine = 60.0f;
  element.Update(0.1f, nullptr, 0);
  EXPECT_TRUE(events.starts.empty());
  play.DistanceFromFinishLine = 49.0f;
  element.Update(0.1f, nullptr, 0);
  element.Update(0.1f, nullptr, 0);
  // Two updates ran below the trigger, but the gate is started once: one effect for each border.
  ASSERT_EQ(events.starts.size(), 2u);
  EXPECT_EQ(events.starts[0].m_oType, ChallengeFinishParticles);
  EXPECT_EQ(events.starts[1].m_oIdentifier, ChallengeFinishParticles.ToUInt64() + 2);
  // 990 + 20 wraps to about 10 from the end.
  const CZL_SplineInfo* gate = v.spline.GetSample(v.spline.GetSampleIndexAtDistance(1010.0f - v.spline.Length));
  EXPECT_FLOAT_EQ(events.starts[0].m_fTransformation[12], gate->GetLeftPoint(v.spline).x);

  element.Reset();
  // The reset stops both gates, the start gate first, although no start gate was shown in this
  // test. A stop is sent with intensity 0 and finds its effect by the identifier.
  ASSERT_EQ(events.stops.size(), 4u);
  const KIV::uint64 expected[] = {ChallengeStartParticles.ToUInt64() + 1, ChallengeStartParticles.ToUInt64() + 2,
                                  ChallengeFinishParticles.ToUInt64() + 1, ChallengeFinishParticles.ToUInt64() + 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(events.stops[i].m_oIdentifier, expected[i]);
    EXPECT_EQ(events.stops[i].m_fIntesity, 0.0f);
  }
  element.Update(0.1f, nullptr, 0);
  // The vehicle is still at 49, below the trigger, so the first update after the reset shows the
  // finish gate again: 2 + 2 effects.
  EXPECT_EQ(events.starts.size(), 4u);
}

TEST(ChallengeMechanicTest, WithoutAMainSplineNoStartGateShows) {
  ParticleEvents events;
  challengetest::TrackedVehicle tracked;
  ChallengePlayElement::Params params;
  params.Mechanics.PushBack(MechanicParams<ChallengeMechanic::Params>("M"));
  ChallengePlayElementSettings settings;
  settings.Mechanic.PushBack(MechanicSettings("M"));
  ChallengePlayElement element;
  // The element is set up directly on a vehicle that was never given splines. With nothing to
  // place the gate on, no effect is started, and the shared flag must stay false as well, or it
  // would keep a later vehicle from showing its gate.
  element.Init(tracked.vehicle.play.get(), tracked.vehicle.physics, nullptr, &settings, &params);
  element.OnLifeTimeStart();
  EXPECT_TRUE(events.starts.empty());
  EXPECT_FALSE(ChallengeMechanic::IsStartGateShown());
}

}  // namespace
