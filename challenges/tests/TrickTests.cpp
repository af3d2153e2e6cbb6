// Trick races: the trick set read from its file, recognition of button sequences during a jump, the
// bike's "TRICKS" element opening and closing sessions, and the scoring of jumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenges/Trick.h"
#include "challenges/TrickPlayElement.h"
#include "challenges/TrickRaceElement.h"
#include "challenges/TrickVehicleElement.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/raceelements/RaceController.h"
#include "gamelib/raceelements/VehicleAnimationAccess.h"
#include "gamelib/tests/PlayElementTestSupport.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelibs/tests/InputTestSupport.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/pilot/Rider.h"
#include "physics/wheels/Wheel.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace tricktest {

// Keys A, B and C post the trick events (presses only: a release the trick does not expect fails
// it, so the tests hold keys); UP is the control button. The window accepts any attitude.
constexpr const char* kTricks = R"(<?xml version="1.0"?>
<TrickContainer TrickDuration="%DURATION%" VehicleAnimName="Bike" HandleAnimName="Bar">
  <InputButton Name="A" ActionMap="Keys" CommandName="A" EnableRepetition="false"/>
  <InputButton Name="B" ActionMap="Keys" CommandName="B" EnableRepetition="false"/>
  <InputButton Name="C" ActionMap="Keys" CommandName="C" EnableRepetition="false"/>
  <TrickControlButton ActionMap="Keys" CommandName="UP"/>
  <JumpConditions MinPitchDeg="-90" MaxPitchDeg="90" MinLeanDeg="-90" MaxLeanDeg="90"/>
  <PointConfig ComboLengthPoints="7"/>
  %TRICKS%
</TrickContainer>)";

// Writes one Down event for each character of keys, so "ABC" becomes a trick of three presses in
// that order. The delay applies to every event, and the animation length is in seconds.
std::string TrickXml(const char* name, const char* keys, int points = 100, float animation = 0.5f,
                     float maxDelay = 1.0f) {
  std::string xml = std::string("<Automa ClassID=\"Trick\" Name=\"") + name + "\" DifficultyPoints=\"" +
                    std::to_string(points) + "\" AnimationLength=\"" + std::to_string(animation) + "\">";
  for (const char* key = keys; *key != '\0'; ++key) {
    xml += std::string("<InputEvents CommandName=\"") + *key + "\" Type=\"Down\" MaxDelay=\"" +
           std::to_string(maxDelay) + "\"/>";
  }
  return xml + "</Automa>";
}

// Replaces the first occurrence only. The text must contain it: otherwise find returns npos and
// replace throws out_of_range.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  text.replace(text.find(what), what.size(), with);
  return text;
}

// The trick's name among those the tests use (identifiers keep no text).
std::string NameOf(const Trick* trick) {
  // A test that uses a new trick name has to add it here, or its trick shows up as "?".
  for (const char* name : {"Three", "Two", "First", "Second", "Pair", "Slow"}) {
    if (trick != nullptr && trick->m_Name.EqualsName(name)) return name;
  }
  return "?";
}

std::vector<std::string> Names(const KIV::CGrowableArray<Trick*>& tricks) {
  std::vector<std::string> names;
  for (const Trick* trick : tricks) names.push_back(NameOf(trick));
  return names;
}

using Strings = std::vector<std::string>;

// A trick race element over a trick file written for the test; frames of 0.1 s press the keys
// named.
class TrickSetTest : public xmltest::XmlFolderTest {
 protected:
  // Writes the trick file, initialises the element from it and returns the new container, or null
  // when none was made. Several tests load more than once on the same element, so they take the
  // pointer anew each time.
  TrickContainer* Load(const std::string& tricks, float duration = 1.0f, RaceElement::Settings* settings = nullptr) {
    std::string text = Replace(kTricks, "%DURATION%", std::to_string(duration));
    MakeImage("Tricks.xml", Replace(text, "%TRICKS%", tricks));
    m_config.ConfigFileName = "Tricks.xml";
    m_element.Init(&m_config, settings, nullptr);
    // There is no bike here to judge the attitude, so the window is opened by hand; recognition
    // does not run while it is closed.
    if (m_element.GetContainer() != nullptr) m_element.GetContainer()->SetJumpConditionsMet(true);
    return m_element.GetContainer();
  }
  void TearDown() override {
    // Release withdraws the published "race.Tricks" entry, so the next test does not find this
    // one's container.
    m_element.Release(nullptr);
    XmlFolderTest::TearDown();
  }
  // One frame with the keys in `held` down and the others up.
  void Frame(const std::string& held, float dt = 0.1f) {
    // Keys are looked up as substrings, so "AB UP" holds A, B and the control button. A key held
    // over two frames is one press; it must be left out of a frame before it can be pressed again.
    for (const char* key : {"A", "B", "C", "UP"}) m_keys.Set(key, held.find(key) != std::string::npos ? 128 : 0);
    m_element.GetContainer()->Update(m_keys.Frame(dt));
  }
  void Frames(std::initializer_list<const char*> held) {
    for (const char* keys : held) Frame(keys);
  }

  inputtest::KeyboardInput m_keys;
  TrickRaceElement::Config m_config;
  TrickRaceElement m_element;
};

// Records what the container tells its listeners.
struct ListenerLog : TrickContainer::Listener {
  // Subscribes on construction, so a log has to be made before StartSession to see "start". As a
  // local of the test it goes away before TearDown releases the container.
  explicit ListenerLog(TrickContainer& container) : subscription(this) { subscription.Subscribe(&container.GetListeners()); }
  void OnSessionStarted() override { events.push_back("start"); }
  void OnTrickAdded(const TrickContainer::Notification& n) override {
    // The combo already contains the new trick, as its last entry.
    events.push_back("added " + Names(*n.m_pCombo).back());
  }
  void OnTrickEnded(const TrickContainer::Notification&) override { events.push_back("ended"); }
  void OnSessionEnded(const TrickContainer::Notification& n) override {
    // The combo is still filled while listeners are told, and is empty once EndSession returns;
    // this is the place to read its size.
    events.push_back("session " + std::to_string(n.m_pCombo->Count()));
  }
  void OnFall() override {}
  Strings events;
  SubscriberHelper<TrickContainer::Listener> subscription;
};

}  // namespace tricktest

using namespace tricktest;

TEST_F(TrickSetTest, TheFileIsReadTheSettingsEnableTricksAndTheSetIsPublished) {
  TrickRaceElementSettings settings;
  // A settings list enables just the tricks it names: Two is on, and Three, though it is in the
  // file, is off.
  settings.m_EnabledTricks.PushBack(CObjectId("Two"));
  TrickContainer* container = Load(TrickXml("Three", "ABC", 300) + TrickXml("Two", "BC", 200), 1.0f, &settings);
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->GetTrickCount(), 2);
  EXPECT_FALSE(container->GetTrick(0)->Enabled);
  EXPECT_TRUE(container->GetTrick(1)->Enabled);
  EXPECT_EQ(container->GetTrick(0)->DifficultyPoints, 300u);
  EXPECT_EQ(container->GetTrick(0)->m_InputEvents.Count(), 3);
  EXPECT_EQ(container->GetTrick(1)->m_pContainer, container);
  EXPECT_EQ(container->m_PointConfig.ComboLengthPoints, 7);
  // The file sets no variety points, so this is the default of the record.
  EXPECT_EQ(container->m_PointConfig.VarietyTrickPoints, 3);
  EXPECT_EQ(container->m_JumpConditions.MinPitchDeg, -90.0f);
  EXPECT_EQ(container->m_VehicleAnimName, "Bike");
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("race.Tricks");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, container);

  // TearDown calls Release once more, so Release has to cope with an element that has no container
  // left.
  m_element.Release(nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("race.Tricks"), nullptr);
  EXPECT_EQ(m_element.GetContainer(), nullptr);
}

TEST_F(TrickSetTest, AMissingFileLeavesTheRaceWithoutTricks) {
  // Init is called directly, since Load would write the file first.
  m_config.ConfigFileName = "NoSuchTricks.xml";
  m_element.Init(&m_config, nullptr, nullptr);
  EXPECT_EQ(m_element.GetContainer(), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("race.Tricks"), nullptr);
  m_element.Update(nullptr);  // no vehicle, no container: nothing happens
}

// The second frame presses B and C at once, so AB and ABC both complete in it. Three wins in
// either file order because it has more events; with equal lengths the trick listed first stays
// the candidate.
TEST_F(TrickSetTest, OfTwoTricksCompletingTogetherTheLongerOneIsTakenAndATieKeepsTheFirst) {
  struct Case {
    std::string tricks;
    Strings combo;
  } cases[] = {
      {TrickXml("Two", "AB") + TrickXml("Three", "ABC"), {"Three"}},
      {TrickXml("Three", "ABC") + TrickXml("Two", "AB"), {"Three"}},
      {TrickXml("First", "AB") + TrickXml("Second", "AB"), {"First"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tricks);
    TrickContainer* container = Load(c.tricks);
    ASSERT_NE(container, nullptr);
    container->StartSession();
    // Every automaton is finished after this frame, so the commit happens in it, without waiting
    // for the time-out of 1 s.
    Frames({"A", "ABC"});  // B and C in one frame: both tricks complete in it
    EXPECT_EQ(Names(container->GetCombo()), c.combo);
    ASSERT_NE(container->GetTrickInProgress(), nullptr);
    EXPECT_EQ(NameOf(container->GetTrickInProgress()), c.combo[0]);
  }
}

// After A, Pair waits for B and Slow for C. The press of C fails Pair and advances Slow, and the
// press of B then completes Slow. A failed automaton counts as finished, so nothing is left to
// wait for and Slow is committed in that frame.
TEST_F(TrickSetTest, AWrongButtonFailsThatTrickUntilTheNextReset) {
  TrickContainer* container = Load(TrickXml("Pair", "AB") + TrickXml("Slow", "ACB"));
  ASSERT_NE(container, nullptr);
  ListenerLog log(*container);
  container->StartSession();
  Frames({"A", "AC"});  // C is wrong for Pair: it fails; Slow goes on
  EXPECT_TRUE(container->GetTrick(0)->IsFailed());
  // Slow still lacks its B, so no trick is complete yet.
  EXPECT_EQ(container->GetCandidate(), nullptr);
  Frame("ABC");  // completes Slow; Pair stays failed, so every automaton is finished
  EXPECT_EQ(log.events, (Strings{"start", "added Slow"}));
  // The commit re-armed both.
  EXPECT_FALSE(container->GetTrick(0)->IsFailed());
  EXPECT_EQ(container->GetTrick(0)->GetStep(), 0u);
}

TEST_F(TrickSetTest, WithoutATimeOutOnlyTheControlButtonOrEveryAutomatonFinishingCommits) {
  // A duration of 0 turns the time-out off. Three's delay of 5 s matters: with a short one it
  // would give up during the wait, every automaton would be finished, and Pair would be committed
  // in both cases.
  for (float duration : {0.0f, 1.0f}) {
    SCOPED_TRACE(duration);
    // Pair completes while Three still waits (within its 5 s) for its C.
    TrickContainer* container = Load(TrickXml("Pair", "AB") + TrickXml("Three", "ABC", 100, 0.5f, 5.0f), duration);
    ASSERT_NE(container, nullptr);
    container->StartSession();
    Frames({"A", "AB"});
    ASSERT_NE(container->GetCandidate(), nullptr);
    // Eight frames are 0.8 s, still short of the 1 s time-out; the four after them bring it to 1.2
    // s, clear of rounding.
    for (int i = 0; i < 8; ++i) Frame("AB");
    EXPECT_TRUE(container->GetCombo().IsEmpty());
    // 1.0 s after the completion the time-out has committed; without it the candidate waits.
    for (int i = 0; i < 4; ++i) Frame("AB");
    EXPECT_EQ(container->GetCombo().Count(), duration > 0.0f ? 1 : 0);
    // With the time-out Pair is already committed, so the control button has nothing left to
    // commit.
    if (duration > 0.0f) continue;
    Frame("AB UP");
    EXPECT_TRUE(container->GetCombo().IsEmpty());  // the press does nothing
    // UP is let go in this frame, and the release is what commits the candidate.
    Frame("AB");
    EXPECT_EQ(Names(container->GetCombo()), Strings{"Pair"});
  }
}

// The commit falls in the second frame and the animation lasts 0.5 s, five frames. The first four
// carry B and C, which would complete Two if the keys were read; two more end the trick, and the
// same keys then do give Two.
TEST_F(TrickSetTest, ATrickPlaysForItsAnimationLengthThenRecognitionResumes) {
  TrickContainer* container = Load(TrickXml("Pair", "AB", 100, 0.5f) + TrickXml("Two", "BC", 100, 0.5f));
  ASSERT_NE(container, nullptr);
  ListenerLog log(*container);
  container->StartSession();
  Frames({"A", "AB"});  // Pair completes; Two has failed on A, so Pair is committed
  ASSERT_NE(container->GetTrickInProgress(), nullptr);
  // The closing empty frame lets B and C go, so that pressing them later counts as new presses.
  Frames({"", "B", "BC", ""});  // ignored while Pair plays
  EXPECT_EQ(log.events, (Strings{"start", "added Pair"}));
  Frames({"", ""});  // 0.5 s after the commit (and one frame of rounding)
  EXPECT_EQ(log.events.back(), "ended");
  EXPECT_EQ(container->GetTrickInProgress(), nullptr);
  // B fails Pair, which waits for A, so both automata are finished when C completes Two and it is
  // committed at once.
  Frames({"B", "BC"});
  EXPECT_EQ(Names(container->GetCombo()), (Strings{"Pair", "Two"}));
  container->EndSession(false);
  EXPECT_EQ(log.events.back(), "session 2");
  EXPECT_TRUE(container->GetCombo().IsEmpty());
}

// The race controller takes the set of the race's "Tricks" element at each change of the race's
// state.
TEST_F(TrickSetTest, TheRaceControllerTakesTheSetOfTheRacesTricksElement) {
  MakeImage("RaceTricks.xml", Replace(Replace(kTricks, "%DURATION%", "1"), "%TRICKS%", TrickXml("Pair", "AB")));
  TrickRaceElement::Config tricksConfig;
  tricksConfig.Name = CObjectId("Tricks");
  tricksConfig.ConfigFileName = "RaceTricks.xml";
  RaceFsm::Config fsmConfig;
  // The list holds the address of a local. Both configurations are declared before the race, so
  // they outlive it.
  fsmConfig.Element.PushBack(&tricksConfig);
  racetest::TestRace race;
  {
    // The inner block ends the controller while the race still exists.
    RaceController controller;
    race.Notify(228, ERaceState_RaceFinished);
    EXPECT_EQ(controller.GetTricks(), nullptr) << "the race has no elements yet";
    // The elements are made here, after the first notification, so the controller can find the set
    // no earlier than the next change of state.
    race.BareFsm().Init(&fsmConfig, &race);
    auto* element = dynamic_cast<TrickRaceElement*>(race.GetRaceFsm()->GetElements().FindElement(CObjectId("Tricks")));
    ASSERT_NE(element, nullptr);
    TrickContainer* set = element->GetContainer();
    ASSERT_NE(set, nullptr);
    race.Notify(203, 0);
    EXPECT_EQ(controller.GetTricks(), nullptr) << "only a change of state looks";
    race.Notify(228, ERaceState_InBox);
    EXPECT_EQ(controller.GetTricks(), set);
    race.Notify(228, ERaceState_RaceFinished);
    EXPECT_EQ(controller.GetTricks(), set) << "the finish looks too";
  }
}

TEST_F(TrickSetTest, OutsideTheJumpWindowNothingIsRecognised) {
  TrickContainer* container = Load(TrickXml("Pair", "AB"));
  ASSERT_NE(container, nullptr);
  container->StartSession();
  container->SetJumpConditionsMet(false);
  // The last frame lets the keys go; otherwise the A and B further down would not be new presses,
  // and the check without a session would prove nothing.
  Frames({"A", "AB", ""});
  EXPECT_EQ(container->GetCandidate(), nullptr);
  EXPECT_TRUE(container->GetCombo().IsEmpty());
  // Without a session nothing runs either.
  container->EndSession(false);
  container->SetJumpConditionsMet(true);
  Frames({"A", "AB"});
  EXPECT_TRUE(container->GetCombo().IsEmpty());
}

// --- the bike's "TRICKS" element

namespace tricktest {

// A bike with the rider, its input handler and a "TRICKS" element over a trick set of one trick,
// "Pair" (A, B); two wheels on the ground.
class TrickBikeTest : public TrickSetTest {
 protected:
  // The wheels come first because SetAir needs two of them. The rider and the input handler are in
  // the vehicle's elements before the tricks element is created and reset, and the bike starts on
  // the ground with no session open.
  void SetUp() override {
    TrickSetTest::SetUp();
    Physics::Vehicle& v = *m_rider.bike.physics;
    m_rider.AddWheels();
    m_riderRecord.id = CObjectId("Rider");
    m_handlerRecord.id = CObjectId("InputHandler");
    m_props.id = CObjectId("TRICKS");
    m_pilot = MemNew<Physics::Rider>();
    m_pilot->Attach(&v, &m_riderRecord);
    v.m_elements.PushBack(m_pilot);
    m_rider.bike.physics->Rider = m_pilot;
    m_handler = MemNew<Physics::BikeInputHandler>();
    m_handler->Attach(&v, &m_handlerRecord);
    v.m_elements.PushBack(m_handler);
    m_handler->Reset();
    m_tricks = static_cast<TrickVehicleElement*>(m_props.CreateElement(&v));
    v.m_elements.PushBack(m_tricks);
    m_tricks->Reset();
    SetAir(false);
  }
  void TearDown() override {
    m_rider.bike.physics->Rider = nullptr;
    TrickSetTest::TearDown();
  }
  // Loads a trick set and gives it to the bike's element with the keyboard as its input. The jump
  // window comes from the container's own record, so the limits in the file apply. A failed load
  // passes null for both.
  TrickContainer* Hand(const std::string& tricks) {
    TrickContainer* container = Load(tricks);
    TrickVehicleElement::Properties properties;
    properties.id = m_props.id;
    properties.JumpConditions = container != nullptr ? &container->m_JumpConditions : nullptr;
    m_tricks->SetContainer(&m_keys.m_input, container);
    m_tricks->SetProperties(properties);
    return container;
  }
  // Moves both wheels together. The element notices a take-off or a landing in its next Update, so
  // tests call Step after this.
  void SetAir(bool air) {
    for (KIV::uint32 i = 0; i < 2; ++i) m_rider.bike.physics->GetWheel(i)->m_bOnGround = !air;
  }
  // The element's frames (its own step time) with the keys held.
  void Step(const std::string& held = "", int n = 1) {
    for (int i = 0; i < n; ++i) {
      for (const char* key : {"A", "B", "C", "UP"}) m_keys.Set(key, held.find(key) != std::string::npos ? 128 : 0);
      // The input frame has to be advanced before the element updates, or the element would read
      // the keys of the step before.
      m_keys.Frame(1.0f / 60.0f);
      m_tricks->Update();
    }
  }

  elementtest::ElementRider<CZL_MotoXPlayComponent> m_rider;
  Physics::Rider::Properties m_riderRecord;
  Physics::BikeInputHandler::Properties m_handlerRecord;
  TrickVehicleElement::Properties m_props;
  Physics::Rider* m_pilot = nullptr;
  Physics::BikeInputHandler* m_handler = nullptr;
  TrickVehicleElement* m_tricks = nullptr;
};

}  // namespace tricktest

using namespace tricktest;

// The trick plays for 0.5 s, 30 steps. Landing 10 steps after the commit interrupts it and the
// rider falls; after 60 steps it is over and the landing is clean. Either way the session ends and
// reports a combo of one.
TEST_F(TrickBikeTest, LandingWhileATrickPlaysMakesTheRiderFallAndEndsTheSession) {
  struct Case {
    int framesAfterTrick;  // 1/60 s frames between the trick's commit and the landing
    bool falls;
  } cases[] = {{10, true}, {60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.framesAfterTrick);
    TrickContainer* container = Hand(TrickXml("Pair", "AB", 100, 0.5f));
    ASSERT_NE(container, nullptr);
    // The first case leaves the request set, which would make the second one fail.
    m_pilot->m_fallRequested = false;
    ListenerLog log(*container);
    SetAir(true);
    // The first step in the air opens the session and checks the window, so the presses start one
    // step later.
    Step();
    EXPECT_TRUE(container->IsSessionActive());
    EXPECT_TRUE(container->AreJumpConditionsMet());
    Step("A");
    Step("AB");
    ASSERT_NE(container->GetTrickInProgress(), nullptr);
    Step("", c.framesAfterTrick);
    SetAir(false);
    Step();
    EXPECT_EQ(m_pilot->m_fallRequested, c.falls);
    EXPECT_FALSE(container->IsSessionActive());
    EXPECT_EQ(container->GetTrickInProgress(), nullptr);
    EXPECT_EQ(log.events.back(), "session 1");
  }
}

TEST_F(TrickBikeTest, TheDefaultWindowNeverHoldsAndTheLeanIsCheckedInDegrees) {
  TrickContainer* container = Hand(TrickXml("Pair", "AB"));
  ASSERT_NE(container, nullptr);
  SetAir(true);
  Step();
  EXPECT_TRUE(container->AreJumpConditionsMet());  // level bike, no lean, the file's wide window
  TrickContainer::JumpConditions defaults;
  TrickVehicleElement::Properties properties;
  properties.JumpConditions = &defaults;
  m_tricks->SetProperties(properties);
  Step();
  // Even a level bike without lean is outside the default limits, so a trick file without jump
  // conditions recognises nothing.
  EXPECT_FALSE(container->AreJumpConditionsMet());
  // The pitch stays wide open and the lean has to lie between 35 and 45 degrees, so the lean alone
  // decides the two checks below.
  defaults = {-90.0f, 90.0f, 35.0f, 45.0f};
  m_tricks->SetProperties(properties);
  // The handler's lean is in radians: 40 degrees are about 0.698. Compared with 35 unconverted, it
  // would fail the window that it has to pass here.
  m_handler->m_currentLean = 40.0f * 0.017453292f;
  Step();
  EXPECT_TRUE(container->AreJumpConditionsMet());
  m_handler->m_currentLean = 50.0f * 0.017453292f;
  Step();
  EXPECT_FALSE(container->AreJumpConditionsMet());
}

TEST_F(TrickBikeTest, ACollisionDuringATrickMakesTheRiderFall) {
  // The long animation keeps the trick playing when the second collision comes.
  TrickContainer* container = Hand(TrickXml("Pair", "AB", 100, 5.0f));
  ASSERT_NE(container, nullptr);
  Physics::CollisionInfo hit{};
  SetAir(true);
  Step();
  m_tricks->OnCollision(hit);  // no trick yet
  EXPECT_FALSE(m_pilot->m_fallRequested);
  Step("A");
  Step("AB");
  ASSERT_NE(container->GetTrickInProgress(), nullptr);
  // The fall and the end of the session come from the call itself; no Update runs between it and
  // the checks.
  m_tricks->OnCollision(hit);
  EXPECT_TRUE(m_pilot->m_fallRequested);
  EXPECT_FALSE(container->IsSessionActive());
  EXPECT_EQ(container->GetTrickInProgress(), nullptr);
}

// --- scoring

namespace tricktest {

// The bike's trick scoring over a container of tricks "Pair", "Two" and "Three"; jumps are flown
// through the container's own session calls, each trick committed as recognition commits it.
class TrickScoringTest : public TrickBikeTest {
 protected:
  struct Handler : TrickPlayElement::NotificationHandler {
    Handler(Strings& log, const char* name) : log(log), name(name) {}
    void Call(const KIV::Metadata::Class*, const TrickPlayElement::PointsUpdateParams* record) override {
      // A record adds its session points to the entry. The start of a session passes none, so it
      // logs the bare name.
      log.push_back(std::string(name) + (record != nullptr ? " " + std::to_string(record->m_uSessionPoints) : ""));
      // A copy, so tests can read the values after the call has returned.
      if (record != nullptr) last = *record;
    }
    Strings& log;
    const char* name;
    TrickPlayElement::PointsUpdateParams last;
  };

  // Builds the scoring over three tricks worth 100 each. Without multipliers a repeated trick
  // keeps its full value, and without streaks no bonus is paid, so a test sees just the effect it
  // passes in.
  TrickPlayElement& Score(std::vector<float> multipliers, std::vector<KIV::uint32> streaks = {},
                          float decrement = 1.0f) {
    m_container = Load(TrickXml("Pair", "AB", 100) + TrickXml("Two", "BC", 100) + TrickXml("Three", "ABC", 100));
    for (float m : multipliers) m_params.RepetitionMultipliers.PushBack(m);
    for (KIV::uint32 b : streaks) m_params.BonusStreaks.PushBack(b);
    m_params.RepetitionSteadyDecrement = decrement;
    m_scoring = m_rider.Make<TrickPlayElement>(m_params);
    // The bike's element was not given this container, so the scoring is attached to it directly.
    m_scoring->Listen(*m_container);
    m_scoring->SetPointConfig(&m_container->m_PointConfig);
    m_scoring->SessionStarted.Add(&m_started);
    m_scoring->TrickScored.Add(&m_scored);
    m_scoring->PointsAssigned.Add(&m_assigned);
    return *m_scoring;
  }
  // One jump with the tricks at those indexes, landed cleanly; its points assigned after the delay
  // when `wait`.
  void Jump(std::initializer_list<int> tricks, bool wait = true) {
    // Follows the order of a real jump: offer and commit each trick, end it, then close the
    // session. Offering bypasses the buttons, so any trick can follow any other.
    m_container->StartSession();
    for (int index : tricks) {
      m_container->OfferCandidate(m_container->GetTrick(index));
      m_container->CommitCandidate();
      // Ends the trick before the next one and before the landing, as if its animation had run
      // out.
      m_container->ClearTrickInProgress();
    }
    m_container->EndSession(false);
    // Points are assigned 0.3 s after the landing, so 0.4 s is enough with one step to spare.
    if (wait) Wait(0.4f);
  }
  void Wait(float seconds) {
    for (float t = 0.0f; t < seconds; t += 0.1f) m_scoring->Update(0.1f, nullptr, 0);
  }
  KIV::uint32 Total() const { return m_scoring->GetTotalPoints(); }

  TrickContainer* m_container = nullptr;
  TrickPlayElement::Params m_params;
  TrickPlayElement* m_scoring = nullptr;
  // Declared before the handlers, which keep a reference to it.
  Strings m_log;
  Handler m_started{m_log, "started"};
  Handler m_scored{m_log, "scored"};
  Handler m_assigned{m_log, "assigned"};
};

}  // namespace tricktest

// The first three performances take 1, 0.5 and 0.25 of the 100 points. The fourth has no
// multiplier of its own and uses the last again, so the jumps give 100, 50, 25 and 25, together
// 200.
TEST_F(TrickScoringTest, RepetitionsScaleTheDifficultyAndTheLastMultiplierRepeats) {
  Score({1.0f, 0.5f, 0.25f});
  std::vector<KIV::uint32> jumps;
  for (int i = 0; i < 4; ++i) {
    const KIV::uint32 before = Total();
    Jump({0});
    jumps.push_back(Total() - before);
  }
  EXPECT_EQ(jumps, (std::vector<KIV::uint32>{100, 50, 25, 25}));
  ASSERT_NE(m_scoring->GetResults(), nullptr);
  EXPECT_EQ(m_scoring->GetResults()->TrickPoints, 200);
  // A count that drifted to 1.9999 is counted as 3 once the trick is performed again.
  m_container->GetTrick(0)->RepetionCount = 1.9999f;
  const KIV::uint32 before = Total();
  Jump({0});
  EXPECT_EQ(Total() - before, 25u);
}

// The places count 1, 2 and 3, so the base of 100 gives 100, 200 and 300. The scored event carries
// the points of the latest trick, the assigned event the total of 600.
TEST_F(TrickScoringTest, EachTrickOfAComboScoresItsPlaceTimesItsBase) {
  Score({});
  Jump({0, 1, 2});
  EXPECT_EQ(Total(), 100u + 200u + 300u);
  EXPECT_EQ(m_scored.last.m_uCurrTrickPoints, 300u);
  EXPECT_EQ(m_scored.last.m_uSizeCombo, 3u);
  EXPECT_EQ(m_assigned.last.m_uSizeCombo, 3u);
  EXPECT_EQ(m_assigned.last.m_uTotalPoints, 600u);
}

// The streak picks the bonus by its length: the first clean jump earns 0, the second 50, the third
// 100, and longer streaks keep the last entry. Four jumps of 100 plus 250 in bonuses make 650.
TEST_F(TrickScoringTest, CleanJumpsInARowEarnTheStreakBonus) {
  Score({}, {0, 50, 100});
  std::vector<KIV::uint32> bonuses;
  for (int i = 0; i < 4; ++i) {
    Jump({0});
    bonuses.push_back(m_assigned.last.m_uBonusPoints);
  }
  EXPECT_EQ(bonuses, (std::vector<KIV::uint32>{0, 50, 100, 100}));
  EXPECT_EQ(m_scoring->GetConsecutiveGoodJumps(), 4u);
  EXPECT_EQ(Total(), 400u + 250u);
}

TEST_F(TrickScoringTest, ATakeOffWithinTheDelayAssignsThePreviousJumpFirst) {
  Score({});
  Jump({0}, false);
  Wait(0.1f);
  EXPECT_EQ(Total(), 0u);  // 0.3 s have not passed
  // The take-off settles the waiting points before the new session is announced, which is why
  // "assigned 100" stands before the second "started" in the log.
  m_container->StartSession();
  EXPECT_EQ(Total(), 100u);
  EXPECT_EQ(m_log, (Strings{"started", "scored 100", "assigned 100", "started"}));
  Wait(1.0f);
  EXPECT_EQ(Total(), 100u);  // assigned once
}

// The second jump waits with 100 points and a streak bonus of 50 when the rider falls. The fall
// cancels the countdown, takes back the repetition counted at the commit and breaks the streak, so
// the total stays at the first jump's 100.
TEST_F(TrickScoringTest, AFallDuringTheDelayLosesTheJumpAndTheRepetition) {
  Score({}, {0, 50});
  Jump({1});  // a clean jump first: 100, the streak at 1
  Jump({0}, false);
  EXPECT_EQ(m_container->GetTrick(0)->RepetionCount, 1.0f);
  m_pilot->m_fallRequested = true;
  Wait(0.1f);
  // -1 means that no countdown is running.
  EXPECT_EQ(m_scoring->GetCountdown(), -1.0f);
  EXPECT_EQ(Total(), 100u);  // the fallen jump's 100 and its bonus are lost
  EXPECT_EQ(m_container->GetTrick(0)->RepetionCount, 0.0f);
  Wait(1.0f);
  EXPECT_EQ(Total(), 100u);
  // The streak broke: the next clean jump earns the first bonus again.
  m_pilot->m_fallRequested = false;
  Jump({2});
  EXPECT_EQ(m_assigned.last.m_uBonusPoints, 0u);
  EXPECT_EQ(Total(), 200u);
}

TEST_F(TrickScoringTest, UnusedTricksDriftBackAndResetClearsEverything) {
  Score({}, {}, 1.0f);
  Jump({0});
  Jump({0});
  EXPECT_EQ(m_container->GetTrick(0)->RepetionCount, 2.0f);
  // A jump without Pair lowers its count by the decrement of 1, from 2 to 1, while Two rises to 1.
  // Three, unused so far, stays at 0.
  Jump({1});
  EXPECT_EQ(m_container->GetTrick(0)->RepetionCount, 1.0f);
  EXPECT_EQ(m_container->GetTrick(1)->RepetionCount, 1.0f);
  EXPECT_EQ(m_container->GetTrick(2)->RepetionCount, 0.0f);  // never below 0
  m_scoring->Reset();
  EXPECT_EQ(Total(), 0u);
  EXPECT_EQ(m_scoring->GetResults()->TrickPoints, 0);
  // The counts live on the container's tricks, so Reset has to reach them there as well as clear
  // its own totals.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m_container->GetTrick(i)->RepetionCount, 0.0f);
}

TEST_F(TrickScoringTest, TheScoringFindsTheContainerThroughTheBikesTricksElement) {
  m_container = Hand(TrickXml("Pair", "AB", 100));
  ASSERT_NE(m_container, nullptr);
  m_scoring = m_rider.Make<TrickPlayElement>(m_params);
  m_scoring->SetPointConfig(&m_container->m_PointConfig);
  // Listen is not called here: the first Update finds the bike's element. It has to run before the
  // take-off, so that the scoring is there when the session starts.
  m_scoring->Update(0.1f, nullptr, 0);
  EXPECT_EQ(m_scoring->m_pTrickVehicleElement, m_tricks);
  SetAir(true);
  Step();
  Step("A");
  Step("AB");
  // 40 steps outlast the 30 of the animation, so the landing interrupts nothing, the rider stays
  // up and the 100 points are assigned after the delay.
  Step("", 40);  // the trick ends in the air (0.5 s)
  SetAir(false);
  Step();
  Wait(0.4f);
  EXPECT_EQ(Total(), 100u);
  EXPECT_FALSE(m_pilot->m_fallRequested);
}

TEST_F(TrickBikeTest, TheTrickAnimatorSeesTheContainerAndTheTrickInProgress) {
  ITrickElementAccess* access = GetTrickElementAccess();
  ASSERT_NE(access, nullptr);
  TrickContainerView view;
  EXPECT_FALSE(access->GetContainer(*m_tricks, view));  // no container handed yet
  // An animation of 5 s keeps Pair in progress and unfinished for the last checks.
  TrickContainer* container = Hand(TrickXml("Pair", "AB", 100, 5.0f));
  ASSERT_NE(container, nullptr);
  ASSERT_TRUE(access->GetContainer(*m_tricks, view));
  EXPECT_STREQ(view.VehicleAnimName, "Bike");
  EXPECT_STREQ(view.HandleAnimName, "Bar");
  EXPECT_FALSE(view.HasCurrentTrick);
  SetAir(true);
  Step();
  Step("A");
  Step("AB");
  // The view is filled in by each call, so it is fetched again to see the trick that has started
  // since.
  ASSERT_TRUE(access->GetContainer(*m_tricks, view));
  EXPECT_TRUE(view.HasCurrentTrick);
  EXPECT_FALSE(view.CurrentTrickFinished);
}
