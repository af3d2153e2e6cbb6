// The flag zones for the trackside flags: yellow and green zones of falls, blue zones of lapped riders,
// chequered zones over the last stretch, and the end events of a reset or a deactivation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamelib/play/flags/WarningFlags.h"
#include "gamelib/raceelements/FlagsNotifierRaceElement.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "genericlib/events/EventRegistry.h"

namespace flag_zone_tests {

using elementtest::kAI;
using elementtest::kHuman;

// Every zone event, in order: kind letter, id, start, end, activation.
class ZoneLog {
 public:
  // Handlers and paths are paired by index: slot 0 serves yellow, slot 3 chequered. Another kind
  // of zone needs a Bind, a path, a larger array and a higher loop bound together.
  ZoneLog() {
    m_handlers[0].Bind(this, &ZoneLog::OnYellow);
    m_handlers[1].Bind(this, &ZoneLog::OnGreen);
    m_handlers[2].Bind(this, &ZoneLog::OnBlue);
    m_handlers[3].Bind(this, &ZoneLog::OnChequered);
    const char* paths[] = {"Race/YellowFlag", "Race/GreenFlag", "Race/BlueFlag", "Race/Chequered"};
    for (int i = 0; i < 4; ++i) m_handlers[i].Subscribe(paths[i], FlagZoneDescriptor::GetMetadata());
  }
  // The descriptor is held by value, so a logged zone keeps the numbers it was raised with while
  // the notifier goes on counting its own zone down.
  struct Event {
    char kind;
    FlagZoneDescriptor zone;
  };
  void OnYellow(FlagZoneDescriptor& z) { events.push_back({'Y', z}); }
  void OnGreen(FlagZoneDescriptor& z) { events.push_back({'G', z}); }
  void OnBlue(FlagZoneDescriptor& z) { events.push_back({'B', z}); }
  void OnChequered(FlagZoneDescriptor& z) { events.push_back({'C', z}); }
  // "Y+ G+ Y- ...": each event's kind and whether it starts (+) or ends (-) its zone.
  std::string Kinds() const {
    // Sorts by the sign of the time: a start carries its remaining seconds, an end carries 0
    // (expired yellow) or -1 (green), and both of those print "-". Each entry ends in a space, so
    // expected strings need the trailing space too.
    std::string out;
    for (const Event& e : events) out += std::string(1, e.kind) + (e.zone.ActivationTime > 0.0f ? "+ " : "- ");
    return out;
  }
  std::vector<Event> events;

 private:
  RegistryMethodHandler<ZoneLog, FlagZoneDescriptor> m_handlers[4];
};

// Three riders on a closed 1000 m loop, each with a play component carrying a yellow and a blue flag.
class FlagZonesTest : public elementtest::ElementRaceTest {
 protected:
  // Must equal the number of vehicles handed to Make in SetUp, since the loops reach V(i) and
  // m_results[i] up to it.
  static constexpr int kRiders = 3;

  // May run again after Clear within one test. It writes the whole zone configuration, so a test
  // changes m_config after SetUp and before Build.
  void SetUp() override {
    Make({{kHuman, 0}, {kAI}, {kAI}});
    // The race's length and the loop's length agree, so a distance to the finish line converts
    // directly to a spline point: 200 m before the end is 800.
    elementtest::RacePlay::SetMainLength(*m_race, 1000.0f);
    playtest::BuildSpline(m_loop, playtest::LoopPoints(1000, 1000.0f), true, "Main");
    // Without this a second SetUp would list the loop twice.
    m_splines.Clear();
    m_splines.PushBack(&m_loop);
    m_yellowParams.Id = CObjectId("YellowFlag");
    // With these values a fall at 100 gives a yellow zone from 80 to 150 that lasts two default
    // steps of 0.5 s.
    m_yellowParams.YellowFlagDuration = 1.0f;
    m_yellowParams.YellowFlagDistanceFront = 50.0f;
    m_yellowParams.YellowFlagDistanceBack = 20.0f;
    m_blueParams.Id = CObjectId("BlueFlag");
    for (int i = 0; i < kRiders; ++i) {
      auto play = std::make_unique<CZL_PlayComponent>();
      CZL_PhysicsComponent* physics = V(i).GetPhysicsComponent();
      ASSERT_NE(physics, nullptr);
      physics->Index = i;
      // The vehicle gets a plain pointer while m_plays owns the component, which is why Clear has
      // to null it before the components go.
      V(i).m_poPlayComponent = play.get();
      play->SetOwner(&V(i));
      play->Init(&V(i), &m_results[i], physics);
      play->SetupSplines(m_splines, nullptr, kRiders, m_loop.Sample[0].Point, nullptr);
      // The casts give both entries one pointer type; a braced list of two different pointer types
      // would not compile here.
      for (const PlayElement::Params* params : {static_cast<const PlayElement::Params*>(&m_yellowParams),
                                                static_cast<const PlayElement::Params*>(&m_blueParams)}) {
        // With the default of -1 no rider matches and everyone gets both flags.
        if (params == &m_blueParams && i == m_riderWithoutBlue) continue;
        PlayElement* flag = params->CreateElement();
        flag->Init(play.get(), physics, nullptr, nullptr, params);
        play->PlayElements.PushBack(flag);
      }
      // Called once the list is complete, so both flags are present when the component is told
      // about them.
      play->OnPlayElementsCreated();
      // Moving the unique_ptr leaves the component at its address, so the pointer stored in the
      // vehicle stays valid.
      m_plays.push_back(std::move(play));
      m_physics.push_back(physics);
    }
    m_race->RaceStarted = true;
    m_config.YellowZonePriority = 5;
    m_config.GreenZonePriority = 3;
    m_config.BlueZonePriority = 2;
    m_config.GreenZoneExtent = 50.0f;
    m_config.BlueZoneExtent = 40.0f;
    m_config.ChequeredZonePriority = 1;
    m_config.ChequeredStartDistance = 200.0f;
  }
  void TearDown() override { Clear(); }
  // The element first, then the riders' components.
  void Clear() {
    // The race is tested before V(i) is used, so Clear can also run when no race exists. The
    // vehicles let go of their components here, ahead of the destruction below.
    for (int i = 0; m_race != nullptr && i < kRiders; ++i) {
      V(i).m_poPlayComponent = nullptr;
    }
    // The base class tears down while m_plays still holds the components, so nothing that goes
    // here can meet a destroyed one.
    ElementRaceTest::Clear();
    m_plays.clear();
    m_physics.clear();
  }

  // Setup comes before Activate, and the riders must have their flags by then: whether a notifier
  // becomes active depends on them and on m_config.
  FlagsNotifierRaceElement& Build() {
    auto& element = Add<FlagsNotifierRaceElement>(m_config, nullptr);
    element.Setup(m_race.get());
    element.Activate(nullptr);
    return element;
  }
  // The rider at that track position.
  void Place(int v, float position) {
    // Takes the metre as the sample number and wraps at the lap, so 1000 lands on sample 0. The
    // position must not be negative, as the remainder would then be a negative index. Tests read
    // GetTrackPosition back instead of relying on the number passed in.
    const int sample = static_cast<int>(position) % 1000;
    m_plays[v]->GetFollower().Attach(&m_loop, nullptr, m_loop.Sample[sample].Point);
  }
  // Goes through the event registry as a real fall would, with no check of v, so tests can also
  // send indexes that belong to no rider.
  void Fall(int v) {
    CAbsRace::VehicleEventParams params(v, CObjectId());
    EventRegistry::GetInstance()->RaiseEvent("PhysicsComponent/Fall", CAbsRace::VehicleEventParams::GetMetadata(),
                                             &params);
  }
  // The default step is half the yellow duration set in SetUp; 0.5 is exact in binary, so
  // remaining times can be compared with EXPECT_EQ.
  void Step(FlagsNotifierRaceElement& element, float dt = 0.5f) {
    RaceElement::StepInfo step;
    step.fDeltaTime = dt;
    element.Update(&step);
  }
  // The rider must have a blue flag, because the result of the search is dereferenced at once.
  VehicleFlag& Blue(int v) { return *m_plays[v]->FindPlayElement(CObjectId("BlueFlag"))->AsVehicleFlag(); }

  CZL_SampledSpline m_loop;
  KIV::CGrowableArray<CZL_SampledSpline*> m_splines;
  YellowFlag::Params m_yellowParams;
  BlueFlag::Params m_blueParams;
  int m_riderWithoutBlue = -1;
  CAbsVehicleResults m_results[kRiders];
  std::vector<std::unique_ptr<CZL_PlayComponent>> m_plays;
  std::vector<CZL_PhysicsComponent*> m_physics;  // the race's
  FlagsNotifierRaceElement::Config m_config;
  ZoneLog m_log;
};

TEST_F(FlagZonesTest, TwoFallsInOneStepMakeTwoYellowAndGreenPairsThatEndTogether) {
  // Keeps chequered zones out of the log, so the expected strings hold yellow and green alone.
  m_config.ChequeredStartDistance = 0.0f;
  FlagsNotifierRaceElement& element = Build();
  Place(1, 100.0f);
  Place(2, 300.0f);
  const float p1 = m_plays[1]->GetTrackPosition();
  const float p2 = m_plays[2]->GetTrackPosition();
  Fall(1);
  Fall(2);
  ASSERT_EQ(m_log.Kinds(), "Y+ G+ Y+ G+ ");
  // The first id is read from the log, not assumed; the rest are checked relative to it. Yellow
  // and green share one sequence: n, n+1 for rider 1 and n+2, n+3 for rider 2.
  const int n = m_log.events[0].zone.Id;
  // These references point into the log's vector, so they are taken after the last Fall, when it
  // no longer grows, and are not used after the clear below.
  const FlagZoneDescriptor& y1 = m_log.events[0].zone;
  const FlagZoneDescriptor& g1 = m_log.events[1].zone;
  EXPECT_EQ(g1.Id, n + 1);
  EXPECT_EQ(m_log.events[2].zone.Id, n + 2);
  EXPECT_EQ(m_log.events[3].zone.Id, n + 3);
  EXPECT_FLOAT_EQ(y1.StartSplinePoint, p1 - 20.0f);
  EXPECT_FLOAT_EQ(y1.EndSplinePoint, p1 + 50.0f);
  EXPECT_EQ(y1.Priority, 5);
  EXPECT_EQ(y1.ActivationTime, 1.0f);
  // Green begins where yellow ends and runs for GreenZoneExtent: for a fall at 100, yellow is 80
  // to 150 and green 150 to 200.
  EXPECT_FLOAT_EQ(g1.StartSplinePoint, p1 + 50.0f);
  EXPECT_FLOAT_EQ(g1.EndSplinePoint, p1 + 100.0f);
  EXPECT_EQ(g1.Priority, 3);
  EXPECT_FLOAT_EQ(m_log.events[2].zone.StartSplinePoint, p2 - 20.0f);

  m_log.events.clear();
  // The time runs 1.0, 0.5, 0.0 over two steps. Reaching 0 does not end the zone; the third update
  // does.
  Step(element);
  EXPECT_EQ(element.m_YellowZoneNotifier.YellowZoneActive[0].ActivationTime, 0.5f);
  Step(element);
  EXPECT_EQ(element.m_YellowZoneNotifier.YellowZoneActive[1].ActivationTime, 0.0f);
  EXPECT_TRUE(m_log.events.empty()) << "still up at 0 until the next update";
  Step(element);
  ASSERT_EQ(m_log.Kinds(), "G- Y- G- Y- ") << "both expire in the same update, each green before its yellow";
  EXPECT_EQ(m_log.events[0].zone.Id, n + 1);
  // A green zone ends with -1, unlike its yellow partner, which ends with the 0 it had counted
  // down to.
  EXPECT_EQ(m_log.events[0].zone.ActivationTime, -1.0f);
  EXPECT_EQ(m_log.events[1].zone.Id, n);
  EXPECT_EQ(m_log.events[1].zone.ActivationTime, 0.0f) << "an expired yellow zone keeps its time";
  EXPECT_EQ(m_log.events[2].zone.Id, n + 3);
  EXPECT_EQ(m_log.events[3].zone.Id, n + 2);
  EXPECT_TRUE(element.m_YellowZoneNotifier.YellowZoneActive.IsEmpty());
  EXPECT_TRUE(element.m_YellowZoneNotifier.GreenZoneActive.IsEmpty());
}

TEST_F(FlagZonesTest, FallsOfRemoteOrRetiredRidersOrOfNoRiderMakeNoZone) {
  Build();
  // Each bit is set alone, which shows that any one of the three is enough to suppress the zones.
  for (KIV::uint16 bit : {KIV::uint16(0x08), KIV::uint16(0x40), KIV::uint16(0x2000)}) {
    m_physics[1]->m_uiFlags = bit;
    Fall(1);
  }
  // Index 3 is the first one past the last rider; -1 and 1000 cover both sides further out.
  Fall(kRiders);
  Fall(-1);
  Fall(1000);
  EXPECT_EQ(m_log.Kinds(), "");
}

TEST_F(FlagZonesTest, ALappedRiderInsideHisBlueZoneRaisesNothingAndPastItGetsANewZone) {
  FlagsNotifierRaceElement& element = Build();
  m_race->RaceStarted = false;  // no chequered zones in the way
  Place(1, 100.0f);
  Blue(1).Raised = true;
  Step(element);
  ASSERT_EQ(m_log.Kinds(), "B+ ");
  // Copied, not referenced: later steps append to the vector and may move its elements.
  const FlagZoneDescriptor first = m_log.events[0].zone;
  const float p = m_plays[1]->GetTrackPosition();
  EXPECT_FLOAT_EQ(first.StartSplinePoint, p);
  EXPECT_FLOAT_EQ(first.EndSplinePoint, p + 40.0f);
  EXPECT_EQ(first.Priority, 2);
  // The zone covers 100 to 140, so 130 is still inside and 150 is past its end.
  Place(1, 130.0f);
  Step(element);
  EXPECT_EQ(m_log.Kinds(), "B+ ") << "inside the zone";
  Place(1, 150.0f);
  Step(element);
  // The old zone ends before the new one starts, so the rider has one blue zone at a time. The new
  // one starts at his present position, about 150 to 190.
  ASSERT_EQ(m_log.Kinds(), "B+ B- B+ ");
  EXPECT_EQ(m_log.events[1].zone.Id, first.Id);
  EXPECT_NE(m_log.events[2].zone.Id, first.Id);
  EXPECT_EQ(m_log.events[2].zone.Priority, 2);
  EXPECT_FLOAT_EQ(m_log.events[2].zone.StartSplinePoint, m_plays[1]->GetTrackPosition());
  Blue(1).Raised = false;
  // The second step shows that the end event is not repeated while the flag stays down.
  Step(element);
  Step(element);
  EXPECT_EQ(m_log.Kinds(), "B+ B- B+ B- ") << "lowered: one end event";
}

TEST_F(FlagZonesTest, ChequeredZoneFromTheStartDistanceToTheRidersFinish) {
  FlagsNotifierRaceElement& element = Build();
  CZL_PlayComponent& rider = *m_plays[0];
  // Far beyond the 200 m start distance, so the other two riders add no chequered zones to the
  // log.
  for (int i = 1; i < kRiders; ++i) m_plays[i]->RealDistanceFromFinishLine = 900.0f;
  rider.RealDistanceFromFinishLine = 250.0f;
  Step(element);
  EXPECT_EQ(m_log.Kinds(), "");
  // 250 is outside the 200 m stretch and 150 inside it. Two steps follow, yet one zone is raised.
  rider.RealDistanceFromFinishLine = 150.0f;
  Step(element);
  Step(element);
  ASSERT_EQ(m_log.Kinds(), "C+ ");
  // The zone is fixed to the track, 1000 - 200 = 800 up to the line, not to the rider, who is at
  // 850 by his distance.
  EXPECT_FLOAT_EQ(m_log.events[0].zone.StartSplinePoint, 800.0f);
  EXPECT_FLOAT_EQ(m_log.events[0].zone.EndSplinePoint, 1000.0f);
  EXPECT_EQ(m_log.events[0].zone.Priority, 1);
  CAbsRace::VehicleEventParams finished(0, CObjectId());
  EventRegistry::GetInstance()->RaiseEvent("Race/Vehicle/Finished", CAbsRace::VehicleEventParams::GetMetadata(),
                                           &finished);
  // The finish event ends the zone directly, with no step in between.
  ASSERT_EQ(m_log.Kinds(), "C+ C- ");
  // The rider's distance is still 150, so this flag alone keeps a new zone from starting.
  m_physics[0]->m_uiFlags = 0x100;
  Step(element);
  EXPECT_EQ(m_log.Kinds(), "C+ C- ") << "a frozen finisher gets no new zone";
  // With the flag gone the same distance raises a zone again under a new id: having finished once
  // does not block it.
  m_physics[0]->m_uiFlags = 0;
  Step(element);
  ASSERT_EQ(m_log.Kinds(), "C+ C- C+ ");
  EXPECT_NE(m_log.events[2].zone.Id, m_log.events[0].zone.Id);
  CAbsRace::VehicleEventParams nobody(17, CObjectId());
  EventRegistry::GetInstance()->RaiseEvent("Race/Vehicle/Finished", CAbsRace::VehicleEventParams::GetMetadata(),
                                           &nobody);
  EXPECT_EQ(m_log.events.size(), 3u);
}

TEST_F(FlagZonesTest, ResetEndsEveryZoneOnceAndKeepsTheNotifiersDeactivateStopsThem) {
  FlagsNotifierRaceElement& element = Build();
  m_plays[0]->RealDistanceFromFinishLine = 100.0f;
  for (int i = 1; i < kRiders; ++i) m_plays[i]->RealDistanceFromFinishLine = 900.0f;
  Blue(2).Raised = true;
  Step(element);
  // The fall raises its pair immediately, after the step has logged the chequered and blue zones.
  Fall(1);
  ASSERT_EQ(m_log.Kinds(), "C+ B+ Y+ G+ ") << "vehicle by vehicle: rider 0 before rider 2";
  m_log.events.clear();
  element.Reset();
  // Reset ends yellow before green, the reverse of the order in which an expired pair ends.
  EXPECT_EQ(m_log.Kinds(), "B- Y- G- C- ");
  element.Reset();
  EXPECT_EQ(m_log.events.size(), 4u) << "ended once";
  EXPECT_TRUE(element.m_YellowZoneNotifier.Active && element.m_BlueZoneNotifier.Active &&
              element.m_ChequeredZoneNotifier.Active);
  m_log.events.clear();
  // The fall after two resets still makes zones, so Reset leaves the notifiers listening. No step
  // runs before Deactivate, so the blue flag that is still raised adds nothing to the log.
  Fall(1);
  element.Deactivate(nullptr);
  EXPECT_EQ(m_log.Kinds(), "Y+ G+ Y- G- ");
  // Tries both ways in, the fall event and the update, and neither may log anything more.
  Fall(1);
  Step(element);
  EXPECT_EQ(m_log.events.size(), 4u) << "inactive after deactivation";
}

TEST_F(FlagZonesTest, MissingFlagsOrStartDistanceSwitchTheirZonesOff) {
  m_config.ChequeredStartDistance = 0.0f;
  // The flags are created in SetUp, so the riders have to be rebuilt for m_riderWithoutBlue to
  // take effect.
  Clear();
  m_riderWithoutBlue = 2;
  SetUp();
  // Set after SetUp, which would put 200 back.
  m_config.ChequeredStartDistance = -5.0f;
  FlagsNotifierRaceElement& element = Build();
  EXPECT_TRUE(element.m_YellowZoneNotifier.Active);
  EXPECT_FALSE(element.m_BlueZoneNotifier.Active) << "one rider without a blue flag";
  EXPECT_FALSE(element.m_ChequeredZoneNotifier.Active);
  // Both conditions that would raise a zone are met, a raised flag and a rider 1 m from the line,
  // so the empty log comes from the notifiers being off.
  Blue(1).Raised = true;
  m_plays[0]->RealDistanceFromFinishLine = 1.0f;
  Step(element);
  EXPECT_EQ(m_log.Kinds(), "");
}

}  // namespace flag_zone_tests
