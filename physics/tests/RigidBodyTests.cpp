// The rigid body and its frames: integration, impulses, inertia, the reference box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics/pilot/ConstrainingBox.h"
#include "physics/vehicle/CIReference.h"

namespace {

using KIV::GVector3;

void ExpectVector(const GVector3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

TEST(RigidBody, NewBodyIsAtIdentityWithPlaceholderMass) {
  CIReference body;
  EXPECT_EQ(body.m_mass, 10.0f);
  EXPECT_EQ(body.m_inverseMass, 0.1f);
  ExpectVector(body.m_inverseInertia, 1, 1, 1);
  EXPECT_EQ(body.m_orientation.w, 1.0f);
  EXPECT_EQ(body.m_worldInverseInertia.m[1][1], 1.0f);
  EXPECT_EQ(body.m_worldInverseInertia.m[3][3], 1.0f);
}

TEST(RigidBody, FreeFallIntegratesSemiImplicitly) {
  CIReference body;
  body.m_mass = 2.0f;
  body.m_inverseMass = 0.5f;
  const float dt = 0.1f;
  body.m_force = {0.0f, -2.0f * 9.81f, 0.0f};
  body.Integrate(dt);
  // The new velocity moves the position.
  ExpectVector(body.m_linearAcceleration, 0, -9.81f, 0);
  ExpectVector(body.m_linearVelocity, 0, -0.981f, 0);
  ExpectVector(body.m_position, 0, -0.0981f, 0);
  ExpectVector(body.GetAxis(3), 0, -0.0981f, 0);
  ExpectVector(body.m_force, 0, 0, 0);
  // The orientation was not touched at zero spin: not even normalised.
  EXPECT_EQ(body.m_orientation.w, 1.0f);
}

TEST(RigidBody, ZeroSpinLeavesAnUnnormalisedOrientationAlone) {
  CIReference body;
  body.m_orientation = {0.0f, 0.0f, 0.0f, 2.0f};
  body.Integrate(0.01f);
  EXPECT_EQ(body.m_orientation.w, 2.0f);
}

// Spin about +Y for one step: the quaternion turns by the step's angle, both below and above the
// small-angle limit (theta = dt * |w| / 2 = 0.15), and the two branches meet.
TEST(RigidBody, SpinTurnsTheOrientationAboutTheAxis) {
  struct Case {
    float spin;
    float dt;
  };
  for (const Case c : {Case{1.0f, 0.01f}, Case{2.99f, 0.1f}, Case{3.01f, 0.1f}, Case{10.0f, 0.1f}}) {
    CIReference body;
    body.SetAngularVelocity({0.0f, c.spin, 0.0f});
    body.Integrate(c.dt);
    const float half = 0.5f * c.spin * c.dt;
    EXPECT_NEAR(body.m_orientation.y, std::sin(half), 2e-4f) << c.spin;
    EXPECT_NEAR(body.m_orientation.w, std::cos(half), 2e-4f) << c.spin;
    EXPECT_NEAR(body.m_orientation.x, 0.0f, 1e-6f);
    // The pose follows the orientation: the forward axis turns towards +X.
    EXPECT_NEAR(body.GetAxis(2).x, std::sin(2.0f * half), 5e-4f) << c.spin;
  }
}

TEST(RigidBody, TorqueUsesTheWorldInertiaOfTheTurnedBody) {
  CIReference body;
  body.SetInertia({1.0f, 2.0f, 4.0f});
  ExpectVector(body.m_inverseInertia, 1.0f, 0.5f, 0.25f);
  // Turn the body a quarter about Y: its X axis lies along world -Z or +Z, so torque about world Z
  // meets the body's X inertia.
  body.m_orientation = {0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)};
  body.Refresh();
  EXPECT_NEAR(body.m_worldInverseInertia.m[2][2], 1.0f, 1e-5f);
  EXPECT_NEAR(body.m_worldInverseInertia.m[0][0], 0.25f, 1e-5f);
  body.m_torque = {0.0f, 0.0f, 10.0f};
  body.Integrate(0.001f);
  ExpectVector(body.m_angularAcceleration, 0, 0, 1.0f, 1e-4f);  // inverseMass 0.1 x 1 x 10
}

TEST(RigidBody, ForceAtPointAddsTorqueAboutTheCentre) {
  CIReference body;
  body.m_position = {1.0f, 0.0f, 0.0f};
  body.AddForceAtPoint({1.0f, 0.0f, 2.0f}, {0.0f, 5.0f, 0.0f});
  ExpectVector(body.m_force, 0, 5, 0);
  ExpectVector(body.m_torque, -10, 0, 0);  // (0, 0, 2) x (0, 5, 0)
}

TEST(RigidBody, ContactImpulseStopsThePointAlongTheNormal) {
  CIReference body;
  body.m_mass = 4.0f;
  body.m_inverseMass = 0.25f;
  body.SetInertia({0.5f, 0.5f, 0.5f});
  body.UpdateInertiaTensor();
  body.m_linearVelocity = {0.3f, -2.0f, 0.0f};
  body.m_angularVelocity = {0.0f, 0.0f, 1.5f};
  const GVector3 r{0.4f, -0.5f, 0.2f};
  const GVector3 n{0.0f, 1.0f, 0.0f};
  const float j = body.ContactImpulse(r, n);
  ASSERT_GT(j, 0.0f);
  body.ApplyImpulseAtOffset({n.x * j, n.y * j, n.z * j}, r);
  const GVector3& w = body.m_angularVelocity;
  const GVector3& v = body.m_linearVelocity;
  const float pointVelocityAlongN = v.y + (w.z * r.x - w.x * r.z);
  EXPECT_NEAR(pointVelocityAlongN, 0.0f, 1e-4f);
}

TEST(RigidBody, InvalidateThenResetGivesAValidFrame) {
  CIReference body;
  body.m_mass = 3.0f;
  body.Invalidate();
  EXPECT_TRUE(std::isnan(body.m_position.x));
  EXPECT_TRUE(std::isnan(body.m_force.y));
  EXPECT_TRUE(std::isnan(body.m_worldInverseInertia.m[0][0]));
  EXPECT_EQ(body.m_mass, 3.0f);
  body.ResetToIdentity();
  ExpectVector(body.m_position, 0, 0, 0);
  ExpectVector(body.m_force, 0, 0, 0);
  EXPECT_EQ(body.m_pose.m[0][0], 1.0f);
  EXPECT_EQ(body.m_worldInverseInertia.m[0][0], 1.0f);
  EXPECT_EQ(body.m_orientation.w, 1.0f);
}

TEST(RigidBody, OrientationFromAWrittenPose) {
  CIReference body;
  body.m_orientation = {0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f)};
  body.Refresh();
  const KIV::GQuaternion expected = body.m_orientation;
  body.m_orientation = {0.0f, 0.0f, 0.0f, 1.0f};
  body.UpdateOrientationFromPose();
  EXPECT_NEAR(body.m_orientation.y, expected.y, 1e-5f);
  EXPECT_NEAR(body.m_orientation.w, expected.w, 1e-5f);
}

class ReferenceBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box.m_rangesMin = {-0.05f, 0.0f, -0.1f};
    box.m_rangesMax = {0.05f, 0.0f, 0.2f};
    box.m_coefficientsOfRestitution = {0.0f, 0.0f, 0.0f};
    box.reference = &frame;
    box.constrained = &point;
  }
  CIReference frame;
  CIReference point;
  Physics::ConstrainingReferenceBox box;
};

TEST_F(ReferenceBoxTest, PointOutsideIsBroughtBackAndStopped) {
  // The frame is turned a quarter about Y and moved; the local example holds in its frame.
  frame.m_orientation = {0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)};
  frame.m_position = {10.0f, 1.0f, -3.0f};
  frame.m_linearVelocity = {2.0f, 0.0f, 0.0f};
  frame.Refresh();
  point.m_position = frame.LocalToWorld({0.1f, 0.3f, 0.0f});
  // Local velocity (1, 1, 1) relative to the frame.
  point.m_linearVelocity = {frame.m_linearVelocity.x + frame.GetAxis(0).x + frame.GetAxis(1).x + frame.GetAxis(2).x,
                            frame.m_linearVelocity.y + frame.GetAxis(0).y + frame.GetAxis(1).y + frame.GetAxis(2).y,
                            frame.m_linearVelocity.z + frame.GetAxis(0).z + frame.GetAxis(1).z + frame.GetAxis(2).z};
  EXPECT_TRUE(box.Apply());
  ExpectVector(box.m_localDistance, 0.05f, 0.0f, 0.0f);
  ExpectVector(box.m_impactLocalDeltaSpeed, -1.0f, -1.0f, 0.0f);
  ExpectVector(frame.WorldToLocalDirection({point.m_linearVelocity.x - 2.0f, point.m_linearVelocity.y,
                                            point.m_linearVelocity.z}),
               0.0f, 0.0f, 1.0f);
  const GVector3 expected = frame.LocalToWorld({0.05f, 0.0f, 0.0f});
  ExpectVector(point.m_position, expected.x, expected.y, expected.z);
}

TEST_F(ReferenceBoxTest, ClampCases) {
  struct Case {
    GVector3 p, v;
    bool hit;
    GVector3 p2, v2;
  };
  box.m_coefficientsOfRestitution = {0.5f, 0.0f, 1.0f};
  const Case cases[] = {
      // on a limit, moving inwards: touched, velocity kept
      {{0.05f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, true, {0.05f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
      // outside with restitution: turned back at half speed
      {{-0.2f, 0.0f, 0.0f}, {-2.0f, 0.0f, 0.0f}, true, {-0.05f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
      // the pinned axis (min = max) holds the point whatever its y
      {{0.0f, 5.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, true, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      // full restitution on z
      {{0.0f, 0.0f, 0.3f}, {0.0f, 0.0f, 4.0f}, true, {0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, -4.0f}},
  };
  for (Case c : cases) {
    EXPECT_EQ(box.Clamp(c.p, c.v), c.hit);
    ExpectVector(c.p, c.p2.x, c.p2.y, c.p2.z);
    ExpectVector(c.v, c.v2.x, c.v2.y, c.v2.z);
  }
  // Inside on every free axis, with no pinned axis: no hit.
  box.m_rangesMin.y = -1.0f;
  box.m_rangesMax.y = 1.0f;
  GVector3 p{0.0f, 0.0f, 0.0f}, v{1.0f, 1.0f, 1.0f};
  EXPECT_FALSE(box.Clamp(p, v));
  ExpectVector(v, 1, 1, 1);
}

TEST_F(ReferenceBoxTest, WithoutReferencesNothingHappens) {
  box.constrained = nullptr;
  point.m_position = {5.0f, 5.0f, 5.0f};
  EXPECT_FALSE(box.Apply());
  ExpectVector(point.m_position, 5, 5, 5);
}

}  // namespace
