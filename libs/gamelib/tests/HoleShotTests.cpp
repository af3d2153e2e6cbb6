// The hole shot (the first rider through the window around the track's point) and the running start.
#include <gtest/gtest.h>

#include <vector>

#include "PlayElementTestSupport.h"
#include "PlayFieldSupport.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/playelements/HoleShot.h"
#include "gamelib/track/Markers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "net/BitStream.h"

namespace {

using elementtest::ElementRace;
using elementtest::ElementRider;
using elementtest::FakeElementAI;
using playtest::V3;

// One marker per point, in the given order, with nothing but the position filled in. An empty list
// gives a named section without markers, the case the first test feeds to SetHoleShotDistance.
MarkerSection Section(const char* name, std::vector<V3> points) {
  MarkerSection section;
  section.ID = CObjectId(name);
  for (const V3& p : points) {
    Marker marker;
    marker.Position = p;
    section.Point.PushBack(marker);
  }
  return section;
}

// The vehicle index of every "Race/HoleShot".
struct HoleShotLog {
  // The handler is bound to this object's address, so a log must stay where it was built. It is
  // declared after the vector, so it is destroyed first and the vector outlives it.
  HoleShotLog() {
    handler.Bind(this, &HoleShotLog::OnEvent);
    handler.Subscribe("Race/HoleShot", CAbsRace::VehicleEventParams::GetMetadata());
  }
  // Indices are kept in the order the events arrive, so the size counts the events and the
  // contents tell who took the shot.
  void OnEvent(CAbsRace::VehicleEventParams& p) { vehicles.push_back(p.m_iVehicleIndex); }
  std::vector<int> vehicles;
  RegistryMethodHandler<HoleShotLog, CAbsRace::VehicleEventParams> handler;
};

// n riders on a straight main spline of 200 samples along +z (end distance 199 - z), each with a
// hole-shot element; the hole-shot point from a marker at holeShotZ (none: no section).
struct HoleShotField {
  // The race member is declared first and so exists before the riders are built; the log is
  // subscribed before this body creates an element, so no event is missed.
  explicit HoleShotField(int n, float holeShotZ = -1.0f)
      : field(n, playtest::Package("AIGuidanceSpline", playtest::LinePoints(200, 1.0f), false),
              CZL_PhysicsComponent::kFlagHuman) {
    // A marker at z = 49 gives 199 - 49 = 150. A negative value skips the call, which leaves the
    // distance at 0, the spline's end.
    if (holeShotZ >= 0.0f) field.manager.SetHoleShotDistance(Section("HoleShot", {{0.0f, 0.0f, holeShotZ}}));
    for (int i = 0; i < n; ++i) {
      field.Play(i).VehicleIndex = i;
      auto* element = static_cast<HoleShot*>(params.CreateElement());
      element->Init(&field.Play(i), field.vehicles[size_t(i)]->physics, nullptr, nullptr, &params);
      field.Play(i).PlayElements.PushBack(element);
      elements.push_back(element);
    }
  }
  // Moves the body and re-attaches the follower at the same point, so the two agree after a jump
  // of any length without stepping through the frames between.
  void MoveTo(int i, float z) {
    field.vehicles[size_t(i)]->MoveTo({0.0f, 0.0f, z});
    field.Play(i).GetFollower().Attach(field.manager.GetSpline(0), nullptr, {0.0f, 0.0f, z});
  }
  racetest::TestRace race;
  playtest::Field<> field;
  HoleShot::Params params;
  std::vector<HoleShot*> elements;
  HoleShotLog log;
};

TEST(HoleShot, TheTrackPointComesFromTheSectionsFirstMarker) {
  HoleShotField with(1, 49.0f);
  EXPECT_FLOAT_EQ(with.field.manager.GetHoleShotDistance(), 150.0f);
  HoleShotField without(1);
  EXPECT_FLOAT_EQ(without.field.manager.GetHoleShotDistance(), 0.0f);
  without.field.manager.SetHoleShotDistance(Section("HoleShot", {}));
  EXPECT_FLOAT_EQ(without.field.manager.GetHoleShotDistance(), 0.0f) << "a section without markers changes nothing";
}

// With h = 150 a rider at z = 51 has d = 148 and takes it, while z = 52 gives d = 147, exactly 3
// away, and does not. With h = 0, z = 197 gives d = 2 and z = 196 gives d = 3.
TEST(HoleShot, OnlyPositionsStrictlyInsideTheWindowTakeIt) {
  struct Case {
    float holeShotZ;  // -1: no section, the point is the spline's end
    float z;
    bool taken;
  } cases[] = {
      {49.0f, 52.0f, false},  // d = h - 3
      {49.0f, 51.0f, true},   {49.0f, 47.0f, true},
      {49.0f, 46.0f, false},  // d = h + 3
      {-1.0f, 197.0f, true},  // h = 0
      {-1.0f, 196.0f, false},
  };
  for (const Case& c : cases) {
    // A new field for each case, since a taken hole shot stays set in the element until Reset.
    HoleShotField f(1, c.holeShotZ);
    f.MoveTo(0, c.z);
    f.elements[0]->Update(0.1f, nullptr, 0);
    EXPECT_EQ(f.elements[0]->AlreadyTaken, c.taken) << c.holeShotZ << " " << c.z;
    EXPECT_EQ(f.log.vehicles.size(), c.taken ? 1u : 0u) << c.holeShotZ << " " << c.z;
  }
}

// Both riders are inside the window: rider 0 at d = 149 is further along and has the lower index,
// yet rider 1 wins because it is updated first. Neither index nor position breaks the tie.
TEST(HoleShot, OfTwoRidersInOneFrameTheFirstUpdatedTakesIt) {
  HoleShotField f(2, 49.0f);
  // Only the winner's element copies its vehicle's race time; the loser's Time stays 0 although
  // its taken flag is set.
  f.field.vehicles[1]->results.fRaceTime = 7.5f;
  f.MoveTo(0, 50.0f);
  f.MoveTo(1, 49.0f);
  f.elements[1]->Update(0.1f, nullptr, 0);
  f.elements[0]->Update(0.1f, nullptr, 0);
  EXPECT_EQ(f.log.vehicles, std::vector<int>{1});
  EXPECT_FLOAT_EQ(f.elements[1]->Time, 7.5f);
  EXPECT_FLOAT_EQ(f.elements[0]->Time, 0.0f);
  EXPECT_TRUE(f.elements[0]->AlreadyTaken) << "every element hears the event";
  f.elements[0]->Reset();
  EXPECT_FALSE(f.elements[0]->AlreadyTaken);
}

// Both riders stand at d = h, the middle of the window, so only the ended race or the finished
// flag can refuse them.
TEST(HoleShot, NoneAfterTheRaceEndOrForAFinishedRider) {
  HoleShotField ended(1, 49.0f);
  ended.race.EndRace = true;
  ended.MoveTo(0, 49.0f);
  ended.elements[0]->Update(0.1f, nullptr, 0);
  HoleShotField finished(1, 49.0f);
  // Or-ed in, so the rider keeps the human flag from the fixture.
  finished.field.vehicles[0]->physics->m_uiFlags |= CZL_PlayComponent::kFlagFinished;
  finished.MoveTo(0, 49.0f);
  finished.elements[0]->Update(0.1f, nullptr, 0);
  EXPECT_TRUE(ended.log.vehicles.empty());
  EXPECT_FALSE(finished.elements[0]->AlreadyTaken);
}

TEST(HoleShot, StateIsOneBitAndACutStreamChangesNothing) {
  HoleShotField f(1);
  f.elements[0]->AlreadyTaken = true;
  NET::BitStream stream;
  f.elements[0]->WriteState(stream);
  EXPECT_EQ(stream.GetLength(), 1u);
  stream.SetPosition(0);
  // Cleared first, so the true value after reading can only have come from the stream.
  f.elements[0]->AlreadyTaken = false;
  f.elements[0]->ReadState(stream);
  EXPECT_TRUE(f.elements[0]->AlreadyTaken);
  // There is no bit to read here, and the flag must keep the true it got from the previous read.
  NET::BitStream empty;
  f.elements[0]->ReadState(empty);
  EXPECT_TRUE(f.elements[0]->AlreadyTaken);
}

// A rider placed by a running start from the race's "RunningStart" section.
struct RunningField {
  // Markers, splines and params must be ready before Make, because the start sample and the
  // rider's placement are already there once the constructor returns. The race's section is named
  // "RunningStart" whatever sectionName is, so another name finds nothing.
  explicit RunningField(const char* sectionName, KIV::uint16 flags = CZL_PhysicsComponent::kFlagHuman)
      : rider(0, flags) {
    markers.Section.PushBack(Section("RunningStart", {{0.0f, 0.0f, 30.2f}}));
    race.m_pMarkers = &markers;
    KIV::CGrowableArray<CZL_SampledSpline*> splines;
    splines.PushBack(&rider.spline);
    rider.bike.play->SetupSplines(splines, nullptr, 1, rider.spline.Sample[0].Point, nullptr);
    params.SectionName = sectionName;
    params.m_fDuration = 4.0f;
    params.m_fMaxSpeed = 36.0f;  // 10 m/s
    element = rider.Make<RunningStart>(params, &ai);
  }
  // Construction leaves the element disabled, so it has to be enabled before the launch.
  void LaunchAsTheAIDoes() {
    element->Reset();
    element->SetEnabled(true);
    element->Launch();
  }
  ElementRace race;
  Markers markers;
  ElementRider<> rider;
  FakeElementAI elementAI;
  FakeElementAI& ai = elementAI;
  RunningStart::Params params;
  RunningStart* element = nullptr;
};

// The marker at z = 30.2 lies between two samples: the start sample is the nearest, number 30,
// while both start positions keep the exact 30.2.
TEST(RunningStart, PlacesTheRiderAtTheSectionsFirstMarkerAndStaysDisabled) {
  RunningField f("RunningStart");
  ASSERT_NE(f.element->GetStartSample(), nullptr);
  EXPECT_EQ(f.element->GetStartSample(), &f.rider.spline.Sample[30]);
  EXPECT_FLOAT_EQ(f.element->GetStartDirection().z, 1.0f);
  EXPECT_FLOAT_EQ(f.rider.bike.physics->GetStartPosition().z, 30.2f);
  EXPECT_FLOAT_EQ(f.rider.bike.play->StartingPosition.z, 30.2f);
  EXPECT_FALSE(f.element->IsEnabled());
  f.element->Update(0.1f, nullptr, 0);
  EXPECT_FALSE(f.element->IsLaunched()) << "a disabled element does not launch";
}

TEST(RunningStart, TheLaunchHandsAHumansBikeToTheAIOnce) {
  RunningField f("RunningStart");
  // 25 m/s is above the 36 km/h limit, which is 10 m/s, so the limit decides the launch speed.
  f.elementAI.targetSpeed = 25.0f;
  f.LaunchAsTheAIDoes();
  EXPECT_TRUE(f.element->IsLaunched());
  EXPECT_EQ(f.elementAI.selected, CObjectId("AIIdealSpline"));
  EXPECT_TRUE(f.elementAI.forced);
  // The AI gets control for the 4 seconds of m_fDuration.
  EXPECT_FLOAT_EQ(f.elementAI.control, 4.0f);
  const CZL_PhysicsComponent& bike = *f.rider.bike.physics;
  EXPECT_NEAR(bike.m_reference.m_position.z, 30.0f, 1e-4f) << "at the start sample";
  EXPECT_NEAR(bike.m_reference.m_linearVelocity.Length(), 36.0f * RunningStart::kMetresPerSecondPerKmh, 1e-3f)
      << "the lower of the AI's target speed and the limit";
  EXPECT_FLOAT_EQ(f.rider.bike.play->GetRightMargin(), 0.0f);

  // A marker value: a second launch that handed the bike over again would overwrite it with 4.
  f.elementAI.control = -1.0f;
  f.element->Launch();
  EXPECT_FLOAT_EQ(f.elementAI.control, -1.0f) << "launched once";
}

// The two causes are kept apart: the first rider is human but has no start sample, the second has
// a valid section but the AI flag. In both the fake AI's control stays at its initial -1 and the
// bike at rest.
TEST(RunningStart, AnUnknownSectionOrAComputerRiderLaunchesNothingButCountsAsLaunched) {
  RunningField unknown("Nowhere");
  EXPECT_EQ(unknown.element->GetStartSample(), nullptr);
  EXPECT_FLOAT_EQ(unknown.rider.bike.play->StartingPosition.z, 0.0f) << "nothing placed";
  RunningField computer("RunningStart", CZL_PhysicsComponent::kFlagAI);
  for (RunningField* f : {&unknown, &computer}) {
    f->LaunchAsTheAIDoes();
    EXPECT_TRUE(f->element->IsLaunched());
    EXPECT_FLOAT_EQ(f->elementAI.control, -1.0f);
    EXPECT_FLOAT_EQ(f->rider.bike.physics->m_reference.m_linearVelocity.Length(), 0.0f);
  }
}

}  // namespace
