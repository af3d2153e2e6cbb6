// The chequered flag: raised by the leader's remaining distance once the race runs, or at once when
// the session's time expires; confirmed from streams like the vehicle flags.
#include <gtest/gtest.h>

#include "PlayTestSupport.h"
#include "RaceTestSupport.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/raceelements/RaceFlag.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "net/BitStream.h"

namespace {

// A session whose results list the test fills.
class ListSession : public SessionRaceElement {
 public:
  void Lead(CAbsVehicleData* data) { m_Results.PushBack(data); }
};

// The paths of the flag's events in the order they came.
class ChequeredLog {
 public:
  ChequeredLog() {
    m_handler.Bind(this, &ChequeredLog::OnEvent);
    m_race.Bind(this, &ChequeredLog::OnEvent);
    m_handler.Subscribe("Race/Flags");
    m_race.Subscribe("Race/Vehicle/ChequeredFlag");
  }
  void OnEvent(EventRegistry::EventNode* node) {
    for (const char* name : {"Race/Flags/ChequeredFlagRaised", "Race/Flags/ChequeredFlagLowered",
                             "Race/Vehicle/ChequeredFlag"}) {
      if (node->PathId == CObjectId(name)) events.push_back(name);
    }
  }
  std::vector<std::string> events;

 private:
  RegistryMethodHandlerMultiple<ChequeredLog> m_handler;
  RegistryMethodHandlerMultiple<ChequeredLog> m_race;
};

struct Chequered {
  explicit Chequered(float distance) : leader(0, CZL_PhysicsComponent::kFlagAI) {
    config.ChequeredFlagDistance = distance;
    data.Vehicle = leader.vehicle.get();
    data.Results = &leader.results;
    session.Lead(&data);
    race.SetSessionElement(&session);
    flag.Init(&config, nullptr, &race);
  }
  ~Chequered() { race.SetSessionElement(nullptr); }
  void Step(float remaining) {
    leader.play->RealDistanceFromFinishLine = remaining;
    RaceElement::StepInfo step;
    step.pRace = &race;
    flag.Update(&step);
  }
  racetest::TestRace race;
  playtest::PlayVehicle<> leader;
  CAbsVehicleData data;
  ListSession session;
  ChequeredFlag::Config config;
  ChequeredFlag flag;
};

TEST(ChequeredFlag, RisesWhenTheLeaderReachesTheThresholdOnlyOnceTheRaceRuns) {
  struct Case {
    float distance;
    float remaining;
    bool raised;
  } cases[] = {{-5.0f, 0.0f, true}, {-5.0f, 0.5f, false}, {10.0f, 10.0f, true}, {10.0f, 10.5f, false}};
  for (const Case& c : cases) {
    Chequered field(c.distance);
    field.race.RaceStarted = false;
    field.Step(c.remaining);
    EXPECT_FALSE(field.flag.IsRaised()) << "before the start";
    field.race.RaceStarted = true;
    field.Step(c.remaining);
    EXPECT_EQ(field.flag.IsRaised(), c.raised) << c.distance << " " << c.remaining;
  }
}

TEST(ChequeredFlag, TheLeaderEventComesFirstAndTheRuleNeverLowers) {
  Chequered field(0.0f);
  field.race.RaceStarted = true;
  ChequeredLog log;
  field.Step(0.0f);
  field.Step(100.0f);
  EXPECT_TRUE(field.flag.IsRaised());
  EXPECT_EQ(log.events, (std::vector<std::string>{"Race/Vehicle/ChequeredFlag", "Race/Flags/ChequeredFlagRaised"}));
}

TEST(ChequeredFlag, TimeExpiredRaisesItAtOnceAndOnlyOnce) {
  Chequered field(0.0f);
  field.race.RaceStarted = false;
  ChequeredLog log;
  EventRegistry::GetInstance()->RaiseEvent("Race/Session/TimeExpired", nullptr, nullptr);
  EXPECT_TRUE(field.flag.IsRaised()) << "also before the start";
  EventRegistry::GetInstance()->RaiseEvent("Race/Session/TimeExpired", nullptr, nullptr);
  EXPECT_EQ(log.events.size(), 2u) << "the second expiry fires nothing";
}

TEST(ChequeredFlag, StreamsConfirmTwoRaisedBitsAndLowerAtTheFirstClearOne) {
  Chequered field(0.0f);
  ChequeredLog log;
  NET::BitStream stream;
  for (bool bit : {true, true, false}) stream.WriteBit(bit);
  stream.SetPosition(0);
  field.flag.ReadState(stream);
  EXPECT_FALSE(field.flag.IsRaised());
  field.flag.ReadState(stream);
  EXPECT_TRUE(field.flag.IsRaised());
  field.flag.ReadState(stream);
  EXPECT_FALSE(field.flag.IsRaised());
  EXPECT_EQ(log.events.back(), "Race/Flags/ChequeredFlagLowered");
  field.flag.Reset();
  EXPECT_FALSE(field.flag.IsRaised());
}

}  // namespace
