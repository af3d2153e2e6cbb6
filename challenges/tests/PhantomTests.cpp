// The ghost's frame of state: taken from a vehicle's body, reset, blended between two frames.
#include <gtest/gtest.h>

#include "challenges/Phantom.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// The captured position is the body's position minus its centre offset, with the offset first
// turned by the body's orientation. m_vCM is therefore given in the body's own axes, not the
// world's.
TEST(PhantomStateTest, AFrameIsTakenFromTheBodysCentreOrientationAndControls) {
  CZL_PhysicsComponent body(CObjectId("TB"), false);
  body.m_reference.m_position = KIV::GVector3{10.0f, 5.0f, -2.0f};
  body.m_vCM = KIV::GVector3{1.0f, 0.5f, 0.0f};
  struct Case {
    KIV::GQuaternion orientation;
    KIV::GVector3 position;  // the body's position less the turned centre offset
  };
  // Without a turn, (10, 5, -2) - (1, 0.5, 0) = (9, 4.5, -2). Turned half way round z the offset
  // becomes (-1, -0.5, 0), and subtracting it moves the result to (11, 5.5, -2).
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f, 1.0f}, {9.0f, 4.5f, -2.0f}},
      {{0.0f, 0.0f, 1.0f, 0.0f}, {11.0f, 5.5f, -2.0f}},  // half a turn about z: the offset points back
  };
  for (const Case& c : cases) {
    body.m_reference.m_orientation = c.orientation;
    body.m_fThrottle = 0.5f;
    body.m_fFrontBrake = 0.1f;  // not above 0.1
    body.m_fRearBrake = 0.11f;
    SinglePlayerGhostState frame;
    // Set before the capture to show that capturing leaves the race distance alone; whoever
    // records the frame has to fill it in.
    frame.m_fRaceDistance = 7.0f;
    frame.CaptureFromBody(body);
    EXPECT_NEAR(frame.Position.x, c.position.x, 1e-5f);
    EXPECT_NEAR(frame.Position.y, c.position.y, 1e-5f);
    EXPECT_NEAR(frame.Position.z, c.position.z, 1e-5f);
    EXPECT_EQ(frame.Orientation.z, c.orientation.z);
    EXPECT_EQ(frame.Orientation.w, c.orientation.w);
    EXPECT_TRUE(frame.m_bThrottle);
    EXPECT_FALSE(frame.m_bFrontBrake);
    EXPECT_TRUE(frame.m_bRearBrake);
    EXPECT_EQ(frame.m_fRaceDistance, 7.0f);  // not the body's to give

    // Reset clears the race distance too, and gives the identity orientation with w at 1, not an
    // all-zero quaternion.
    frame.Reset();
    EXPECT_EQ(frame.Position.x, 0.0f);
    EXPECT_EQ(frame.Orientation.w, 1.0f);
    EXPECT_FALSE(frame.m_bThrottle);
    EXPECT_EQ(frame.m_fRaceDistance, 0.0f);
  }
}

TEST(PhantomStateTest, APhantomOwnsItsStateAndGivesResultsToItsParticipant) {
  CVehicleCfg participant;
  participant.ParticipantHash = ParticipantId::ParticipantIdFromId(CObjectId("GHOST"));
  // The factory is a temporary that is gone after this statement, so the phantom's state has to be
  // made during the call. Its type comes from the factory, as the cast below shows.
  Phantom* phantom = CreatePhantom(&participant, SinglePlayerGhostStateFactory());
  ASSERT_NE(phantom, nullptr);
  EXPECT_NE(dynamic_cast<SinglePlayerGhostState*>(phantom->GetState()), nullptr);
  EXPECT_FALSE(phantom->IsEnabled);
  EXPECT_EQ(phantom->GetParticipantObjId(), participant.ParticipantHash.GetId());
  CAbsVehicleResults results;
  results.fBestLap = 61.5f;
  // Results go through to the configuration the phantom was created with, so that configuration
  // must outlive the phantom.
  phantom->SetResults(results);
  EXPECT_EQ(participant.Results.fBestLap, 61.5f);

  // The start frame keeps its default zero position, so a quarter of the way to (4, 0, -2) is (1,
  // 0, -0.5). Both orientations are the identity, and so is their blend.
  Phantom::State from, to, mid;
  to.Position = KIV::GVector3{4.0f, 0.0f, -2.0f};
  mid.Interpolate(0.25f, from, to);
  EXPECT_FLOAT_EQ(mid.Position.x, 1.0f);
  EXPECT_FLOAT_EQ(mid.Position.z, -0.5f);
  EXPECT_NEAR(mid.Orientation.w, 1.0f, 1e-5f);
  DeletePhantom(phantom);
}

}  // namespace
