// The motocross bike's animation-driven elements. The scrub and whip: the phases from the button and
// the wheels, the rating and its turbo, the penalty, the falls, the remote vehicle, the animated
// node's jump, the state stream and the race element that enables the scrub. The trick-bike
// animator with a test tricks element. The motocross camera target's variables.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PlayElementTestSupport.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/playelements/Stamina.h"
#include "gamelib/raceelements/ScrubVehicleElement.h"
#include "gamelib/raceelements/TrickBikeAnimator.h"
#include "gamelib/raceelements/ZeCameraTarget.h"
#include "gamelib/raceelements/VehicleAnimationAccess.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "net/BitStream.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/pilot/Rider.h"
#include "physics/world/Object.h"
#include "physics/pilot/CollisionInfo.h"

namespace {

using elementtest::ElementRace;
using elementtest::ElementRider;
using S = ScrubVehicleElement;

// These words are both the middle part of each event path and the name the log records, so the
// expected lists in the tests use them as they stand.
constexpr const char* kEvents[] = {"Init", "Ready", "Start", "Abort", "Fail", "Good", "Perfect"};

// Every scrub event of "Vehicle_0", by name, in order.
struct EventLog {
  // Each listener lives on the heap, because its handler is bound to its address. When the vector
  // grows it moves the pointers and the bound objects stay where they are.
  struct Listener {
    void On() { log->push_back(name); }
    // Points at the names vector inside the owning EventLog, so a log must stay at the address it
    // was built at. ScrubBike keeps it as a direct member and never moves it.
    std::vector<std::string>* log = nullptr;
    std::string name;
    RegistryMethodHandler<Listener, void> handler;
  };
  EventLog() {
    for (const char* e : kEvents) Listen(std::string("Race/Scrub/") + e + "/Vehicle_0", e);
    // Logged as "WhipStart", since "Start" already names the scrub's event and the two must stay
    // distinguishable in the expected lists.
    Listen("Race/Whip/Start/Vehicle_0", "WhipStart");
  }
  void Listen(const std::string& path, const char* name) {
    auto l = std::make_unique<Listener>();
    l->log = &names;
    l->name = name;
    l->handler.Bind(l.get(), &Listener::On);
    l->handler.Subscribe(path.c_str());
    listeners.push_back(std::move(l));
  }
  // Swapping empties the log, so each check sees just the events since the previous Take, in the
  // order they came in.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(names);
    return out;
  }
  // Declared before the listeners, so it is destroyed after them: no listener outlives the vector
  // it writes to.
  std::vector<std::string> names;
  std::vector<std::unique_ptr<Listener>> listeners;
};

using Names = std::vector<std::string>;

// A motocross bike with the rider, the input handler, the skills and a scrub element, two wheels on
// flat ground at 10 m/s. The test moves the wheels and holds the button.
struct ScrubBike {
  // Builds the bike from the bottom up: wheels and owner, modifiers, optional skills and pilot,
  // input handler, then the scrub element. Reset runs once they are all in place. The two flags
  // leave out one element each, for the tests where the scrub must refuse to be enabled.
  explicit ScrubBike(bool withSkills = true, bool withRider = true, KIV::uint8 configFlags = CVehicleCfg::kFlagHuman)
      : rider(0, CZL_PhysicsComponent::kFlagHuman, configFlags) {
    Physics::Vehicle& v = *rider.bike.physics;
    rider.AddWheels();
    rider.bike.physics->SetOwner(rider.bike.vehicle.get());
    // With a base value of 100, Modifier() reads as a percentage of the effect: a penalty of 0.5
    // is expected to show as about 50.
    rider.bike.play->GetModifiers().Add(CObjectId("Turbo"), 100);
    rider.bike.play->GetModifiers().Add(CObjectId("Penalty"), 100);
    if (withSkills) {
      skills = rider.Make<Skills>(skillsParams);
      // Skill 1 at 100 gives a perfect landing a turbo of 3 s. A test that wants the short turbo
      // overwrites the value before it enables the scrub.
      skills->SetSkill(1, 100);
    }
    riderRecord.id = CObjectId("Rider");
    handlerRecord.id = CObjectId("InputHandler");
    props.id = CObjectId("Scrub");
    // The steep case pitches the bike by 0.6 to get past this limit; the other tests leave the
    // pose set up here level.
    props.PitchLimitThreshold = 0.5f;
    props.WhipDuration = 10.0f;
    props.TurboEffectName = CObjectId("Turbo");
    props.PenaltyEffectName = CObjectId("Penalty");
    if (withRider) {
      pilot = MemNew<Physics::Rider>();
      pilot->Attach(&v, &riderRecord);
      v.m_elements.PushBack(pilot);
    }
    handler = MemNew<Physics::BikeInputHandler>();
    handler->Attach(&v, &handlerRecord);
    v.m_elements.PushBack(handler);
    scrub = static_cast<S*>(props.CreateElement(&v));
    v.m_elements.PushBack(scrub);
    scrub->Reset();
    // Speed and body velocity are separate fields and nothing here derives one from the other, so
    // both are set to the same 10 m/s. The slow case and the camera test later change m_fSpeed
    // alone.
    v.m_fSpeed = 10.0f;
    v.m_reference.m_linearVelocity = {0.0f, 0.0f, 10.0f};
    SetAir(false);
  }
  // Enabling the scrub itself sends "Abort" and "Ready", as the race element test shows. They are
  // thrown away here so that the tests start from an empty log.
  void Enable() {
    scrub->SetEnabled(true);
    events.Take();
  }
  // Moves the wheel and its ground flag together and keeps the contact height at 0, so the wheel's
  // y is also its height above the ground: 1 by default in the air, 0 when landed.
  void SetAir(bool air, float height = 1.0f) {
    for (int i = 0; i < 2; ++i) {
      Physics::Wheel* w = rider.bike.physics->GetWheel(static_cast<KIV::uint32>(i));
      w->m_vPos.y = air ? height : 0.0f;
      w->m_sContact.m_positionBump.y = 0.0f;
      w->m_bOnGround = !air;
    }
  }
  // Overwrites the whole input word, so any other bit in it is cleared as well. The state lasts
  // until the next call, which is how a test holds the button over many steps.
  void Press(bool on) { rider.bike.physics->m_sInput.uiGameData = on ? 0x100 : 0; }
  // One step is one Update, and 60 steps make a second: the penalty of 1 s is expected to be half
  // gone after 30.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) scrub->Update();
  }
  // Steps until the state leaves `state` (at most ten seconds).
  void StepWhile(S::State state) {
    // The cap of 600 steps turns a state that never ends into a failed check after the loop
    // instead of a test that hangs.
    for (int i = 0; i < 600 && scrub->GetState() == state; ++i) Step();
  }
  // The result of Find is used directly, so name has to be one of the two modifiers added in the
  // constructor, "Turbo" or "Penalty".
  float Modifier(const char* name) {
    return static_cast<float>(rider.bike.play->GetModifiers().Find(CObjectId(name))->Value);
  }
  bool FallRequested() const { return pilot != nullptr && pilot->m_fallRequested; }

  // The records and props come before the rider in this list, so they are destroyed after it and
  // after the elements on its bike that were attached to them or created from them.
  Physics::Rider::Properties riderRecord;
  Physics::BikeInputHandler::Properties handlerRecord;
  // Tests also write to this after the element has been created, for instance MinVelocityToStart
  // and EfxNodeName, always before they call Enable.
  S::Properties props;
  ElementRider<CZL_MotoXPlayComponent> rider;
  Skills::Params skillsParams;
  Skills* skills = nullptr;
  Physics::Rider* pilot = nullptr;
  Physics::BikeInputHandler* handler = nullptr;
  S* scrub = nullptr;
  EventLog events;
};

// Press on the ground, take off at once, hold the first phase, release, and stay in the air until the
// second phase has ended (the state is Succeeded).
void FlyToSucceeded(ScrubBike& b) {
  // A failed ASSERT in this helper leaves the helper and not the calling test, which then goes on
  // with its own checks. On success the last step taken is the one that entered Succeeded, so the
  // landing tests count their time in the air from there.
  b.Press(true);
  b.Step();
  b.SetAir(true);
  b.StepWhile(S::Leaning);
  ASSERT_EQ(b.scrub->GetState(), S::FirstPhaseAnim);
  b.StepWhile(S::FirstPhaseAnim);
  ASSERT_EQ(b.scrub->GetState(), S::JumpMiddle);
  b.Press(false);
  // Releasing the button is what ends JumpMiddle: a single step is enough to enter the second
  // phase.
  b.Step();
  ASSERT_EQ(b.scrub->GetState(), S::SecondPhaseAnim);
  b.StepWhile(S::SecondPhaseAnim);
  ASSERT_EQ(b.scrub->GetState(), S::Succeeded);
}

TEST(ScrubVehicleElement, APressHeldOnTheGroundWobblesWithThePenaltyAndStartsNothingUntilPressedAgain) {
  ScrubBike b;
  b.Enable();
  b.Press(true);
  b.Step();
  EXPECT_EQ(b.scrub->GetState(), S::Leaning);
  EXPECT_EQ(b.events.Take(), Names({"Init"}));
  // While the scrub has the bike, the input handler's forces and the rider's fall detection are
  // off. The forces must come back as soon as the lean is aborted, which is checked again below.
  EXPECT_FALSE(b.handler->m_generateForceEnabled);
  EXPECT_FALSE(b.pilot->m_fallDetection);
  b.StepWhile(S::Leaning);
  // The wheels never left the ground, so the lean runs out into Wobbling instead of the first
  // phase, and the penalty starts at its full value of 1.
  EXPECT_EQ(b.scrub->GetState(), S::Wobbling);
  EXPECT_FLOAT_EQ(b.scrub->GetPenalty(), 1.0f);
  EXPECT_EQ(b.events.Take(), Names({"Abort"}));
  EXPECT_TRUE(b.handler->m_generateForceEnabled);
  b.Step(30);
  EXPECT_NEAR(b.scrub->GetPenalty(), 0.5f, 0.02f);  // "PenaltyDuration" 1 s
  EXPECT_NEAR(b.Modifier("Penalty"), 50.0f, 2.0f);
  b.StepWhile(S::Wobbling);
  EXPECT_EQ(b.scrub->GetState(), S::Ready);
  EXPECT_EQ(b.events.Take(), Names({"Abort", "Ready"}));
  // Still held since the wobble: nothing starts until a new press.
  b.Step(120);
  EXPECT_EQ(b.scrub->GetState(), S::Ready);
  b.Press(false);
  // This step with the button up is needed: without it the next Press would look like the same
  // long hold, and the scrub would stay in Ready.
  b.Step();
  b.Press(true);
  b.Step();
  EXPECT_EQ(b.scrub->GetState(), S::Leaning);
}

TEST(ScrubVehicleElement, TheInitEventCarriesTheTimeToTheEndOfTheFirstPhase) {
  struct Listener {
    // EventLog's handlers take no parameters, so this test has a listener of its own for the
    // payload. The initial -1 would show that the event never arrived.
    void On(S::ScrubInitEventParams p) { expected = p.m_fExpectedTime; }
    float expected = -1.0f;
    RegistryMethodHandler<Listener, S::ScrubInitEventParams> handler;
  } listener;
  listener.handler.Bind(&listener, &Listener::On);
  listener.handler.Subscribe("Race/Scrub/Init/Vehicle_0");
  ScrubBike b;
  b.Enable();
  b.Press(true);
  b.Step();
  // The value goes out in the very first step, so it is the full 2.0 s and not what remains after
  // some of it has passed.
  EXPECT_FLOAT_EQ(listener.expected, 0.8f + 1.2f);
}

TEST(ScrubVehicleElement, ALandingInTimeIsPerfectALateOneGoodWithHalfTheTurbo) {
  struct Case {
    // The step that entered Succeeded counts as the first one. For 1 the loop below therefore adds
    // no step and the bike lands at once; for 12 it adds 11, which makes about 0.2 s in the air.
    int stepsInAirAfterSucceeded;
    const char* rating;
    // Both ratings start at a turbo of 1 and differ in how fast it runs out. Perfect lasts the
    // full 3 s, so 1 - 1/3 = 2/3 is left after a second. Good lasts half of that, 1.5 s, so 1 -
    // 1/1.5 = 1/3 is left.
    float turboAfterOneSecond;  // D = 3 s at skill 100
  } cases[] = {{1, "Perfect", 2.0f / 3.0f}, {12, "Good", 1.0f / 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rating);
    ScrubBike b;
    b.Enable();
    FlyToSucceeded(b);
    b.Step(c.stepsInAirAfterSucceeded - 1);
    b.SetAir(false);
    b.Step(2);  // the landing pass, then the rating
    EXPECT_EQ(b.scrub->GetState(), S::Ready);
    // "Abort" is sent on a successful landing too, ahead of the rating, so on its own it does not
    // mean that the scrub failed.
    EXPECT_EQ(b.events.Take(), Names({"Init", "Start", "Abort", c.rating}));
    EXPECT_FLOAT_EQ(b.scrub->GetTurbo(), 1.0f);
    EXPECT_FALSE(b.FallRequested());
    const KIV::GVector3 before = b.rider.bike.physics->m_reference.m_force;
    b.Step();
    EXPECT_GT(b.rider.bike.physics->m_reference.m_force.z, before.z - 1e-3f);
    // Together with the single step above this makes 60 steps, the one second that the expected
    // turbo values are worked out for.
    b.Step(59);
    EXPECT_NEAR(b.scrub->GetTurbo(), c.turboAfterOneSecond, 0.01f);
    EXPECT_NEAR(b.Modifier("Turbo"), c.turboAfterOneSecond * 100.0f, 1.5f);
  }
}

TEST(ScrubVehicleElement, TheSkillOfKindOneSetsTheTurboDuration) {
  ScrubBike b;
  b.skills->SetSkill(1, 0);  // "MinTurboDuration" 1 s
  b.Enable();
  FlyToSucceeded(b);
  b.SetAir(false);
  b.Step(2);
  b.Step(30);
  // After 30 steps a turbo of 1 s has half left. With the fixture's skill of 100 it would last 3 s
  // and still stand at about 0.83, far outside the tolerance.
  EXPECT_NEAR(b.scrub->GetTurbo(), 0.5f, 0.02f);
}

TEST(ScrubVehicleElement, APressInTheAirRunsTheSameSequenceAsAnUnratedWhip) {
  ScrubBike b;
  b.Enable();
  b.SetAir(true);
  // The bike is already flying for three steps before the press. That makes it a whip, in contrast
  // to FlyToSucceeded, which presses on the ground and takes off afterwards.
  b.Step(3);
  b.Press(true);
  b.Step();
  EXPECT_EQ(b.scrub->GetState(), S::Leaning);
  EXPECT_TRUE(b.scrub->IsWhip());
  b.StepWhile(S::Leaning);
  EXPECT_EQ(b.scrub->GetState(), S::FirstPhaseAnim);
  // A whip sends neither "Init" nor "Start", so a listener for the scrub's events does not hear it
  // begin.
  EXPECT_EQ(b.events.Take(), Names({"WhipStart"}));
  b.StepWhile(S::FirstPhaseAnim);
  b.Press(false);
  b.StepWhile(S::JumpMiddle);
  b.StepWhile(S::SecondPhaseAnim);
  EXPECT_EQ(b.scrub->GetState(), S::Succeeded);
  b.SetAir(false);
  b.Step(2);
  EXPECT_EQ(b.scrub->GetState(), S::Ready);
  // The landing gives the same "Abort" as a scrub, but no rating follows it and therefore no
  // turbo.
  EXPECT_EQ(b.events.Take(), Names({"Abort"}));
  EXPECT_FLOAT_EQ(b.scrub->GetTurbo(), 0.0f);
  EXPECT_FALSE(b.FallRequested());
}

TEST(ScrubVehicleElement, ALandingInTheFirstPhaseOrInTheMiddleMakesTheRiderFall) {
  struct Case {
    S::State landIn;
    // The first entry belongs to the phase the bike landed in. The closing "Abort" and "Ready"
    // come from the reset that goes with the fall, the same pair that enabling and respawning
    // send.
    Names events;
  } cases[] = {
      {S::FirstPhaseAnim, {"Abort", "Abort", "Ready"}},
      {S::JumpMiddle, {"Fail", "Abort", "Ready"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.landIn));
    ScrubBike b;
    b.Enable();
    b.Press(true);
    b.Step();
    b.SetAir(true);
    // Runs through whatever states come before landIn, with the button held throughout. StepWhile
    // would stop at the first change of state, too early for JumpMiddle.
    for (int i = 0; i < 600 && b.scrub->GetState() != c.landIn; ++i) b.Step();
    ASSERT_EQ(b.scrub->GetState(), c.landIn);
    b.events.Take();
    b.SetAir(false);
    b.Step();
    EXPECT_EQ(b.events.Take(), c.events);
    EXPECT_EQ(b.scrub->GetState(), S::Ready);
    EXPECT_TRUE(b.FallRequested());
  }
}

TEST(ScrubVehicleElement, ASteepOrSlowBikeNeverStarts) {
  struct Case {
    const char* name;
    float pitch;
    // Each case breaks one condition and meets the other: steep has 0.6 against the limit of 0.5
    // at a good speed, slow has 2 against the minimum of 5 on a level bike.
    float speed;
  } cases[] = {{"steep", 0.6f, 10.0f}, {"slow", 0.0f, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrubBike b;
    b.props.MinVelocityToStart = 5.0f;
    b.Enable();
    KIV::GMatrix pose;
    KIV::GMatrix::FromUnitAxisAngle({1.0f, 0.0f, 0.0f}, pose, -c.pitch);
    b.rider.bike.physics->m_reference.m_pose = pose;
    b.rider.bike.physics->m_fSpeed = c.speed;
    b.Press(true);
    // Two seconds with the button down must not even produce "Init", so the start is refused
    // outright rather than begun and aborted.
    b.Step(120);
    EXPECT_EQ(b.scrub->GetState(), S::Ready);
    EXPECT_TRUE(b.events.Take().empty());
  }
}

TEST(ScrubVehicleElement, ARemoteVehicleRunsThePhasesButNeverSetsAFall) {
  ScrubBike b(true, true, CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote);
  b.Enable();
  b.Press(true);
  b.Step();
  b.SetAir(true);
  b.StepWhile(S::Leaning);
  ASSERT_EQ(b.scrub->GetState(), S::FirstPhaseAnim);
  b.events.Take();
  b.SetAir(false);
  b.rider.bike.physics->GetWheel(0)->m_fUnderground = 1.0f;  // sunk: the sink check would reset it
  b.Step();
  // A local bike gets "Abort", "Abort", "Ready" for the same landing. Here the first one alone
  // arrives: without a fall there is no reset, and the state stays where it was.
  EXPECT_EQ(b.events.Take(), Names({"Abort"}));
  EXPECT_EQ(b.scrub->GetState(), S::FirstPhaseAnim);
  EXPECT_FALSE(b.FallRequested());
}

TEST(ScrubVehicleElement, ASunkBikeOrAStaticObstacleMakesTheRiderFall) {
  {
    ScrubBike b;
    b.Enable();
    b.Press(true);
    b.Step();
    b.rider.bike.physics->GetWheel(0)->m_fUnderground = 0.3f;
    // Neither wheel passes the limit alone; it is the sum of both depths that counts.
    b.rider.bike.physics->GetWheel(1)->m_fUnderground = 0.2f;  // 0.5 > 0.4 while leaning
    b.Step();
    EXPECT_TRUE(b.FallRequested());
    EXPECT_EQ(b.scrub->GetState(), S::Ready);
  }
  {
    // Declared before the bike, so the obstacle that hit points to is still there whenever the
    // bike is.
    struct StaticObject : Physics::Object {
      bool IsStatic() const override { return true; }
    } wall;
    ScrubBike b;
    b.Enable();
    Physics::CollisionInfo hit;
    hit.otherObject = &wall;
    b.scrub->OnCollision(hit);  // in Ready: nothing
    EXPECT_FALSE(b.FallRequested());
    b.Press(true);
    b.Step();
    b.scrub->OnCollision(hit);
    // No step is run after the collision: OnCollision itself has to request the fall and put the
    // state back to Ready.
    EXPECT_TRUE(b.FallRequested());
    EXPECT_EQ(b.scrub->GetState(), S::Ready);
  }
}

// One animated node the test moves.
class FakeRiderAnimation : public IRiderAnimationAccess {
 public:
  // Installs itself as the access object and remembers the one before, which the destructor puts
  // back. Two of these must therefore be destroyed in the reverse order of their creation, as
  // locals and members are.
  FakeRiderAnimation() : m_previous(GetRiderAnimationAccess()) { SetRiderAnimationAccess(this); }
  ~FakeRiderAnimation() override { SetRiderAnimationAccess(m_previous); }
  GCLib::RiderAnimationsBehaviour* FindBehaviour(CZL_BaseVehicle&) override {
    // The address serves as a handle that is not null and is never read through: the methods below
    // ignore the behaviour they are given.
    return reinterpret_cast<GCLib::RiderAnimationsBehaviour*>(&m_token);
  }
  int GetNodeIndex(GCLib::RiderAnimationsBehaviour&, const char* name) override {
    const auto it = nodes.find(name);
    // An unknown name gives -1, and GetNodeTransform answers any index outside 0 and 1 with the
    // identity, so a missing node never reads past the array.
    return it != nodes.end() ? it->second : -1;
  }
  KIV::GMatrix GetNodeTransform(GCLib::RiderAnimationsBehaviour&, int node) override {
    return node >= 0 && node < 2 ? transforms[node] : KIV::GMatrix::IDENTITY;
  }
  KIV::GMatrix GetRootTransform(GCLib::RiderAnimationsBehaviour&) override { return root; }
  void Reset(GCLib::RiderAnimationsBehaviour&) override { ++resets; }

  std::map<std::string, int> nodes;
  KIV::GMatrix transforms[2] = {KIV::GMatrix::IDENTITY, KIV::GMatrix::IDENTITY};
  KIV::GMatrix root = KIV::GMatrix::IDENTITY;
  int resets = 0;

 private:
  IRiderAnimationAccess* m_previous;
  int m_token = 0;
};

TEST(ScrubVehicleElement, TheBodyFollowsTheAnimatedNodeAndAJumpOfFiveUnitsCancelsSilently) {
  FakeRiderAnimation animation;
  animation.nodes["Efx"] = 0;
  ScrubBike b;
  b.props.EfxNodeName = "Efx";
  b.Enable();
  b.Press(true);
  b.Step();
  ASSERT_EQ(b.scrub->GetState(), S::Leaning);
  CIReference& body = b.rider.bike.physics->m_reference;
  const float y = body.m_position.y;
  // Row 3 of the matrix holds the translation. The node goes from y = 0 to 1 between two steps,
  // and the body has to move by that same difference.
  animation.transforms[0].m[3][1] = 1.0f;
  b.Step();
  EXPECT_NEAR(body.m_position.y, y + 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(body.m_force.x, 0.0f);  // no control while leaning
  b.events.Take();
  animation.transforms[0].m[3][0] = 5.0f;
  b.Step();
  // The jump sets the state back without the "Abort" and "Ready" pair of a normal reset, and the
  // body does not take the 5 units: it keeps the height from the step before. The events follow
  // with the respawn below.
  EXPECT_EQ(b.scrub->GetState(), S::Ready);
  EXPECT_FLOAT_EQ(b.scrub->GetTime(), -1.0f);
  EXPECT_TRUE(b.events.Take().empty());
  EXPECT_NEAR(body.m_position.y, y + 1.0f, 1e-4f);
  b.scrub->OnRespawn();
  EXPECT_EQ(animation.resets, 1);
  EXPECT_EQ(b.events.Take(), Names({"Abort", "Ready"}));
}

TEST(ScrubVehicleElement, AMissingRiderInputHandlerOrSkillsKeepsItDisabled) {
  struct Case {
    const char* name;
    bool skills, rider;
  } cases[] = {{"no skills", false, true}, {"no rider", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrubBike b(c.skills, c.rider);
    b.scrub->SetEnabled(true);
    // SetEnabled may be called on an incomplete bike. It leaves the scrub disabled, and a later
    // press has no effect.
    EXPECT_FALSE(b.scrub->IsScrubEnabled());
    b.Press(true);
    b.Step();
    EXPECT_EQ(b.scrub->GetState(), S::Ready);
  }
}

TEST(ScrubVehicleElement, TheStateStreamRoundTripsAndRejectsValuesAboveTheLastState) {
  ScrubBike sender;
  sender.Enable();
  sender.Press(true);
  sender.Step(5);
  ASSERT_EQ(sender.scrub->GetState(), S::Leaning);
  NET::BitStream stream;
  sender.scrub->WriteNetState(stream);
  ScrubBike receiver;
  receiver.Enable();
  // Writing left the position at the end of the stream, so it has to go back to 0 before the same
  // object can be read.
  stream.SetPosition(0);
  receiver.scrub->ReadNetState(stream);
  EXPECT_FALSE(stream.HasFailed());
  EXPECT_EQ(receiver.scrub->GetState(), S::Leaning);
  EXPECT_FLOAT_EQ(receiver.scrub->GetTime(), sender.scrub->GetTime());

  // All three fit into the 4 bits of the state field, so the reader has to check the range itself.
  // The whip bit and the 32 bits of time that follow are complete, which leaves the state value as
  // the sole reason for the failure.
  for (KIV::uint32 bad : {10u, 12u, 15u}) {
    SCOPED_TRACE(bad);
    NET::BitStream out;
    out.WriteUIntBits(bad, 4);
    out.WriteBit(true);
    out.WriteUInt32(0);
    out.SetPosition(0);
    receiver.scrub->ReadNetState(out);
    EXPECT_TRUE(out.HasFailed());
    // A rejected value must leave the state from the round trip above untouched.
    EXPECT_EQ(receiver.scrub->GetState(), S::Leaning);
  }
  // Cut after the state: the state is taken, whip and time are not.
  NET::BitStream cut;
  cut.WriteUIntBits(S::Wobbling, 4);
  cut.SetPosition(0);
  const bool whip = receiver.scrub->IsWhip();
  receiver.scrub->ReadNetState(cut);
  EXPECT_TRUE(cut.HasFailed());
  EXPECT_EQ(receiver.scrub->GetState(), S::Wobbling);
  EXPECT_EQ(receiver.scrub->IsWhip(), whip);
  // With nothing left to read, the time ends up at 0, while the whip flag keeps the value it had.
  EXPECT_FLOAT_EQ(receiver.scrub->GetTime(), 0.0f);
}

TEST(ScrubEnableRaceElement, ActivationEnablesTheScrubOfEveryVehicleOfTheRace) {
  ElementRace race;
  race.SetClock(0.0f);
  ScrubBike b;
  KIV::CGrowableArray<CZL_BaseVehicle*> vehicles;
  vehicles.PushBack(b.rider.bike.vehicle.get());
  // The empty slot checks that activation passes over null entries on its way through the list.
  vehicles.PushBack(nullptr);
  race.GetVehicleManager()->CZL_GenericManager::Init(2, 0, false, &vehicles);
  ScrubEnableRaceElement::Config config;
  RaceElement* element = config.CreateElement();
  element->Init(&config, nullptr, &race);
  EXPECT_FALSE(b.scrub->IsScrubEnabled());
  // Drops what building the bike has logged, so that the pair expected below can come from the
  // activation alone.
  b.events.Take();
  element->Activate(nullptr);
  EXPECT_TRUE(b.scrub->IsScrubEnabled());
  EXPECT_EQ(b.events.Take(), Names({"Abort", "Ready"}));
  element->Release(&race);
  MemDelete(element);
  // The race was declared first and outlives the bike, so its manager is given an empty list
  // before the bike is destroyed.
  race.GetVehicleManager()->CZL_GenericManager::Init(0, 0, false, nullptr);
}

// ---- the trick-bike animator

// The tricks element's container as the test sets it.
class FakeTricks : public ITrickElementAccess {
 public:
  FakeTricks() : m_previous(GetTrickElementAccess()) { SetTrickElementAccess(this); }
  ~FakeTricks() override { SetTrickElementAccess(m_previous); }
  bool GetContainer(Physics::VehicleElement&, TrickContainerView& out) override {
    // The view is filled in even when the answer is false, so the caller has to go by the return
    // value and not by the contents.
    out = view;
    return hasContainer;
  }
  // The two names match the keys that TrickBike enters into the fake animation, which is how the
  // animator gets from the container to the animated nodes.
  TrickContainerView view{"Bike", "Bar", false, false};
  bool hasContainer = true;

 private:
  ITrickElementAccess* m_previous;
};

// The scrub bike with a tricks element ("TRICKS") and the animator, animated nodes "Bike" and "Bar".
struct TrickBike : ScrubBike {
  TrickBike() {
    animation.nodes["Bike"] = 0;
    animation.nodes["Bar"] = 1;
    tricksRecord.id = CObjectId("TRICKS");
    animatorRecord.id = CObjectId("TrickBikeAnimator");
    Physics::Vehicle& v = *rider.bike.physics;
    // A plain element is enough here: it gives the vehicle something to find under "TRICKS", and
    // the container's contents come from FakeTricks.
    auto* tricks = MemNew<Physics::VehicleElement>();
    tricks->Attach(&v, &tricksRecord);
    v.m_elements.PushBack(tricks);
    animator = static_cast<TrickBikeAnimator*>(animatorRecord.CreateElement(&v));
    v.m_elements.PushBack(animator);
    animator->Reset();
  }
  // The handlebar node turned by angle about the vertical axis.
  void TurnBar(float angle) { KIV::GMatrix::FromUnitAxisAngle({0.0f, 1.0f, 0.0f}, animation.transforms[1], angle); }
  // The end of a trick is told by both flags together: it is still the current one, but finished.
  void Trick(bool running, bool finished = false) {
    tricks.view.HasCurrentTrick = running;
    tricks.view.CurrentTrickFinished = finished;
  }
  CIReference& Body() { return rider.bike.physics->m_reference; }

  FakeRiderAnimation animation;
  FakeTricks tricks;
  Physics::VehicleElement::Properties tricksRecord;
  TrickBikeAnimator::Properties animatorRecord;
  TrickBikeAnimator* animator = nullptr;
};

TEST(TrickBikeAnimator, AStartingTrickTakesTheHandlebarAsReferenceAndSwitchesTheHandlerOffFromTheNextStep) {
  TrickBike b;
  b.animator->Update();  // no trick yet
  EXPECT_FALSE(b.animator->IsAnimating());
  b.TurnBar(0.3f);
  b.Trick(true);
  b.Body().m_force = {1.0f, 2.0f, 3.0f};
  b.Body().m_angularVelocity = {0.5f, 0.0f, 0.0f};
  b.animator->Update();
  EXPECT_TRUE(b.animator->IsAnimating());
  EXPECT_TRUE(b.handler->IsActive());  // still on in the trick's first step
  // The bar already stands at 0.3 when the trick starts, and that angle becomes the zero point.
  // The turn to 0.5 below therefore gives an offset of 0.2, not 0.5.
  EXPECT_FLOAT_EQ(b.animator->GetSteeringOffset(), 0.0f);  // no jump of the handlebar
  // From the trick's first step on, forces and spin are cleared, so the physics does not work
  // against the animated pose.
  EXPECT_FLOAT_EQ(b.Body().m_force.y, 0.0f);
  EXPECT_FLOAT_EQ(b.Body().m_angularVelocity.x, 0.0f);
  b.TurnBar(0.5f);
  b.animation.transforms[0].m[3][2] = 1.0f;  // the bike node moves 1 forward
  const float z = b.Body().m_position.z;
  b.animator->Update();
  EXPECT_FALSE(b.handler->IsActive());
  EXPECT_FALSE(b.pilot->m_fallDetection);
  EXPECT_NEAR(b.animator->GetSteeringOffset(), 0.2f, 1e-4f);
  EXPECT_NEAR(b.Body().m_position.z, z + 1.0f, 1e-4f);
  // A jump of the node of 5 units skips the step.
  b.animation.transforms[0].m[3][2] = 7.0f;
  // The node goes from 1 to 7, a difference of 6, so the body stays at z + 1 instead of being
  // thrown forward.
  b.animator->Update();
  EXPECT_NEAR(b.Body().m_position.z, z + 1.0f, 1e-4f);
}

TEST(TrickBikeAnimator, AnEndingTrickGivesTheBikeBackToTheRiderFromTheNextStep) {
  TrickBike b;
  b.Trick(true);
  b.animator->Update();
  // The first update starts the trick and the second switches the handler off, so two are needed
  // before the ending can be tested.
  b.animator->Update();
  ASSERT_FALSE(b.handler->IsActive());
  KIV::GMatrix::FromUnitAxisAngle({0.0f, 1.0f, 0.0f}, b.pilot->m_transformation, 0.4f);
  b.pilot->m_transformation.m[3][0] = 9.0f;
  b.Trick(true, true);
  b.animator->Update();
  EXPECT_FALSE(b.animator->IsAnimating());
  EXPECT_FALSE(b.handler->IsActive());  // switched in the step after
  // The base takes the rotation from the rider's transformation and leaves out the translation:
  // the 9 set above must come out as 0.
  EXPECT_FLOAT_EQ(b.animator->GetBaseTransform().m[0][0], b.pilot->m_transformation.m[0][0]);
  EXPECT_FLOAT_EQ(b.animator->GetBaseTransform().m[3][0], 0.0f);
  b.animator->Update();
  EXPECT_TRUE(b.handler->IsActive());
  EXPECT_TRUE(b.pilot->m_fallDetection);
}

TEST(TrickBikeAnimator, AFallDuringATrickLeavesTheBikeToThePhysics) {
  TrickBike b;
  b.Trick(true);
  b.animator->Update();
  elementtest::SetFallen(*b.pilot, true);
  b.Body().m_force = {1.0f, 2.0f, 3.0f};
  const float z = b.Body().m_position.z;
  b.animation.transforms[0].m[3][2] = 1.0f;
  b.animator->Update();
  // The fall does not end the trick. The animator still counts as animating, but it neither clears
  // the force nor moves the body, although the node has moved by 1.
  EXPECT_TRUE(b.animator->IsAnimating());
  EXPECT_FLOAT_EQ(b.Body().m_force.y, 2.0f);
  EXPECT_FLOAT_EQ(b.Body().m_position.z, z);
}

TEST(TrickBikeAnimator, WithoutATrickContainerOrAnAnimationNothingMoves) {
  {
    TrickBike b;
    b.tricks.hasContainer = false;
    b.Trick(true);
    b.Body().m_force = {1.0f, 2.0f, 3.0f};
    b.animator->Update();
    // Runs a second time because the handler is switched one step late; a single update would not
    // show a wrong switch.
    b.animator->Update();
    EXPECT_TRUE(b.handler->IsActive());
    EXPECT_FLOAT_EQ(b.Body().m_force.y, 2.0f);
  }
  {
    TrickBike b;
    b.animation.nodes.clear();  // no bike node: only the switches run
    b.Trick(true);
    b.Body().m_force = {1.0f, 2.0f, 3.0f};
    b.animator->Update();
    EXPECT_FALSE(b.animator->IsAnimating());
    EXPECT_FLOAT_EQ(b.Body().m_force.y, 2.0f);
    b.animator->OnRespawn();
    // The respawn resets the animation even though the bike node was never found.
    EXPECT_EQ(b.animation.resets, 1);
  }
}

// ---- the camera target

TEST(ZeCameraTarget, TheVariablesReadTheScrubTheStaminaAndTheRider) {
  {
    ScrubBike b;
    b.Enable();
    FlyToSucceeded(b);
    b.SetAir(false);
    b.Step(2);
    ZeCameraTarget* target = ZeCameraTargetBuilder().CreateTarget(b.rider.bike.vehicle.get());
    ASSERT_NE(target, nullptr);
    float value = -1.0f;
    ASSERT_TRUE(target->GetStateVariable(CObjectId("Turbo"), value));
    EXPECT_FLOAT_EQ(value, 1.0f);
    // Published for the cameras next to the vehicle target's own variables.
    const cameralib::BaseStateVar* turbo = target->FindStateVar(CObjectId("Turbo"));
    ASSERT_NE(turbo, nullptr);
    EXPECT_FLOAT_EQ(turbo->GetValue(*target), 1.0f);
    EXPECT_NE(target->FindStateVar(CObjectId("Velocity")), nullptr);
    // Set again so that the 36 expected below, 10 m/s times 3.6, does not depend on what the steps
    // of the flight did to the speed.
    b.rider.bike.physics->m_fSpeed = 10.0f;
    ASSERT_TRUE(target->GetStateVariable(CObjectId("KmhVelocityAndTurbo"), value));
    EXPECT_FLOAT_EQ(value, 36.0f);
    b.rider.bike.physics->m_fSpeed = 0.0f;  // standing with boost
    EXPECT_FLOAT_EQ(target->GetKmhVelocityAndTurbo(), 0.0f);
    EXPECT_FLOAT_EQ(target->GetEnergyDrink(), 0.0f);  // no stamina element
    // The fixture puts the pilot into the element list and leaves this pointer alone, so the test
    // sets it for the falling variable and clears it again afterwards.
    b.rider.bike.physics->Rider = b.pilot;
    EXPECT_FLOAT_EQ(target->GetRiderFalling(), 0.0f);
    elementtest::SetFallen(*b.pilot, true);
    EXPECT_FLOAT_EQ(target->GetRiderFalling(), 1.0f);
    b.rider.bike.physics->Rider = nullptr;
    // A name the target does not know is reported by the return value.
    EXPECT_FALSE(target->GetStateVariable(CObjectId("Speed"), value));
    // CreateTarget hands the target over to the caller, who has to delete it.
    MemDelete(target);
  }
  {
    ElementRider<CZL_MotoXPlayComponent> rider;  // no scrub element, a stamina element
    Stamina::Params staminaParams;
    Stamina* stamina = rider.Make<Stamina>(staminaParams);
    ZeCameraTarget target(rider.bike.vehicle.get());
    rider.bike.physics->m_fSpeed = 20.0f;
    EXPECT_FLOAT_EQ(target.GetTurbo(), 0.0f);
    // The speed is 20 m/s, yet the result is 0 and not 72: without a turbo the combined variable
    // does not show the speed.
    EXPECT_FLOAT_EQ(target.GetKmhVelocityAndTurbo(), 0.0f);
    EXPECT_FLOAT_EQ(target.GetEnergyDrink(), 0.0f);
    stamina->EnergyDrinkCountdown = 2.0f;
    // A countdown of 2 gives 1, so the variable tells whether the drink is working and not how
    // much time is left.
    EXPECT_FLOAT_EQ(target.GetEnergyDrink(), 1.0f);
  }
}

}  // namespace
