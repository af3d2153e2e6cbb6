/*
 * Drives DeformableSkeleton from generated skeleton files through loading, denting, relaxing,
 * repairing, replaying and copying, and checks its reflected metadata. The fixture writes bytes
 * into a temporary folder, loads them, and hands the skeleton a pointer to its own settings, so a
 * test can change a setting between two calls and the next call sees it. Contacts enter through
 * Collide, which either stores a growing dent for Update to advance or, with a negative minimum
 * duration, moves the points at once. Checks compare Points, the current shape, with BasePoints,
 * the shape at rest. Replay tests pass the same shape through a bit stream.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "collidables/DeformableSkeleton.h"
#include "collidables/tests/SkeletonTestSupport.h"
#include "kiv/files/FileSystem.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "net/BitStream.h"
#include "vehicle/VehicleSetupFiles.h"

namespace {

using skeltest::FilePoint;
using skeltest::PanelLinks;
using skeltest::PanelPoints;
using skeltest::SkeletonBytes;

using PhysicsAnimators::DeformableSkeleton;
using V3 = KIV::GVector3;

// Each test gets a fresh fixture, so files and settings do not leak from one test to the next.
// Within one test the settings persist, also across the passes of a loop.
class DeformableSkeletonTest : public ::testing::Test {
 protected:
  // mkdtemp rewrites the X characters in place, so the pattern has to be a writable array. The
  // assertion on it precedes the copy into m_root because the array names no folder when the call
  // fails.
  void SetUp() override {
    ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
    char pattern[] = "/tmp/skeleton_tests_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
  }
  void TearDown() override {
    // The overload with an error code reports a failed removal without throwing, so cleanup cannot
    // end the test run with an exception.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  // Writing a name again replaces the earlier file, which the tests use to change a file between
  // two loads.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = m_root + "/" + name;
    // The stream is a temporary that is closed at the end of this statement, so the bytes are on
    // disk before the path is returned. Binary mode keeps them unaltered.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A loaded panel skeleton driven by the test's settings.
  void LoadPanel(DeformableSkeleton& skeleton) {
    // A failed assertion in this helper returns from the helper, not from the calling test. The
    // settings are attached after loading, and by address, so the fixture has to outlive the
    // skeleton; skeletons local to a test body do end first.
    const std::string path = Write("panel.skl", SkeletonBytes::Of(PanelPoints(), PanelLinks()).bytes);
    ASSERT_TRUE(skeleton.Load(path.c_str(), 0.0f, 0.0f));
    skeleton.m_settings = &settings;
  }
  static float Distance(const V3& a, const V3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }
  static int MovedPoints(const DeformableSkeleton& s) {
    int moved = 0;
    // Measures each point against its rest position. The tolerance of 1e-6 keeps rounding from
    // counting as a dent.
    for (int i = 0; i < s.Points.Count(); ++i) moved += Distance(s.Points[i], s.BasePoints[i]) > 1e-6f ? 1 : 0;
    return moved;
  }

  std::string m_root;
  // Shared by address with the skeletons that LoadPanel prepares, and with those that tests attach
  // themselves.
  DeformableSkeleton::Settings settings;
};

TEST_F(DeformableSkeletonTest, LoadsPointsLinksSpringsAndBoxWithTheOwnersOffsets) {
  // The owner's offsets are subtracted: 0.5 from y and 2.0 from z. The first point's y becomes 1 -
  // 0.5 = 0.5 and the third point's z becomes 5 - 2 = 3. Rest lengths come from the positions: the
  // first two points are 4 apart along x.
  SkeletonBytes b = SkeletonBytes::Of({{0, 1, 2, 3, 0.5f}, {4, 1, 2, 1, 0.25f}, {0, 3, 5, 2, 0.1f}}, {{0, 1}, {1, 2}});
  b.Int(0xDEADBEEF);  // trailing bytes are not part of the skeleton
  DeformableSkeleton skeleton(KIV::TString<char>(Write("a.skl", b.bytes).c_str()), 0.5f, 2.0f);
  ASSERT_EQ(skeleton.Loaded, 1);
  ASSERT_EQ(skeleton.Points.Count(), 3);
  EXPECT_FLOAT_EQ(skeleton.BasePoints[0].y, 0.5f);
  EXPECT_FLOAT_EQ(skeleton.BasePoints[2].z, 3.0f);
  EXPECT_FLOAT_EQ(skeleton.Masses[1], 1.0f);
  EXPECT_FLOAT_EQ(skeleton.MaxOffsets[2], 0.1f);
  ASSERT_EQ(skeleton.Springs.Count(), 2);
  EXPECT_FLOAT_EQ(skeleton.Springs[0].restLength, 4.0f);
  EXPECT_EQ(skeleton.Springs[1].a, 1);
  EXPECT_EQ(skeleton.Springs[1].b, 2);
  // The box encloses the points after the offsets were taken off, so its lowest y is 0.5 and not
  // the 1 found in the file.
  EXPECT_FLOAT_EQ(skeleton.Bounds.minimum.y, 0.5f);
  EXPECT_FLOAT_EQ(skeleton.Bounds.maximum.x, 4.0f);
  EXPECT_FLOAT_EQ(skeleton.Bounds.maximum.z, 3.0f);
  EXPECT_EQ(skeleton.Displacements.Count(), 3);
  EXPECT_FLOAT_EQ(skeleton.GetDamageLevel(), 0.0f);
}

TEST_F(DeformableSkeletonTest, RefusesBrokenFilesAndKeepsTheSkeletonItHad) {
  // The smallest file with a link. Its layout gives the cut positions used below: 8 bytes of magic
  // and count, then 20 bytes for each point (five floats), so two points end at 8 + 40.
  const SkeletonBytes good = SkeletonBytes::Of({{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}}, {{0, 1}});
  // One point more than the general limit of 256; the next vector is one more than the 64 passed
  // as an owner's limit.
  std::vector<FilePoint> many(257, FilePoint{0, 0, 0, 1, 1});
  std::vector<FilePoint> sixtyFive(65, FilePoint{0, 0, 0, 1, 1});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::string bytes;
    int maxPoints;
  };
  // Cutting at 8 + 30 ends halfway through the second point, and at 8 + 40 exactly where the link
  // count should begin. The link {0, 2} names the first index past two points.
  const std::vector<Case> cases = {
      {"wrong magic", SkeletonBytes().Int(1000002).Int(0).Int(0).bytes, 256},
      {"empty", "", 256},
      {"ends before the count", SkeletonBytes().Int(1000001).bytes, 256},
      {"ends inside the points", good.bytes.substr(0, 8 + 30), 256},
      {"ends before the link count", good.bytes.substr(0, 8 + 40), 256},
      {"ends inside the links", good.bytes.substr(0, good.bytes.size() - 1), 256},
      {"more than 256 points", SkeletonBytes::Of(many, {}).bytes, 256},
      {"more points than the owner allows", SkeletonBytes::Of(sixtyFive, {}).bytes, 64},
      {"link outside the points", SkeletonBytes::Of({{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}}, {{0, 2}}).bytes, 256},
      {"non-finite position", SkeletonBytes::Of({{nan, 0, 0, 1, 1}}, {}).bytes, 256},
      {"point far beyond any object", SkeletonBytes::Of({{6.6e35f, 0, 0, 1, 1}}, {}).bytes, 256},
      {"negative mass", SkeletonBytes::Of({{0, 0, 0, -1, 1}}, {}).bytes, 256},
  };
  // Each bad file is loaded twice: into an empty skeleton, which has to stay empty, and over a
  // good one, which has to keep its two points and one spring. A load therefore may not touch the
  // current data until the whole file has been accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeformableSkeleton fresh;
    EXPECT_FALSE(fresh.Load(Write("bad.skl", c.bytes).c_str(), 0, 0, c.maxPoints));
    EXPECT_EQ(fresh.Loaded, 0);
    EXPECT_EQ(fresh.Points.Count(), 0);

    DeformableSkeleton loaded;
    ASSERT_TRUE(loaded.Load(Write("good.skl", good.bytes).c_str(), 0, 0));
    EXPECT_FALSE(loaded.Load(Write("bad.skl", c.bytes).c_str(), 0, 0, c.maxPoints));
    EXPECT_EQ(loaded.Points.Count(), 2);
    EXPECT_EQ(loaded.Springs.Count(), 1);
  }
  DeformableSkeleton missing;
  EXPECT_FALSE(missing.Load((m_root + "/none.skl").c_str(), 0, 0));
  EXPECT_EQ(missing.Loaded, 0);
  // The limit is inclusive: 256 points load, 257 do not. Points at the same position and a file
  // without links are accepted.
  DeformableSkeleton exactly(KIV::TString<char>(Write("256.skl", SkeletonBytes::Of(std::vector<FilePoint>(256, {0, 0, 0, 1, 1}), {}).bytes).c_str()), 0, 0);
  EXPECT_EQ(exactly.Points.Count(), 256);
}

TEST_F(DeformableSkeletonTest, VehiclesSetUpTogetherShareTheBytesOfOneRead) {
  const std::string path = Write("bike.skl", SkeletonBytes::Of({{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}}, {{0, 1}}).bytes);
  const std::string missing = m_root + "/none.skl";
  // Loads into a temporary skeleton and returns its point count, with -1 for a failed load so that
  // failure cannot be mistaken for a count.
  auto points = [](const std::string& file, float offsetA) {
    DeformableSkeleton skeleton;
    return skeleton.Load(file.c_str(), offsetA, 0.0f) ? skeleton.Points.Count() : -1;
  };
  {
    VehicleSetupFiles files;
    const VehicleSetupFiles::Scope scope(files);
    DeformableSkeleton first;
    ASSERT_TRUE(first.Load(path.c_str(), 0.5f, 0.0f));
    // Replaces the two-point file with a three-point one while the scope is open. The count then
    // tells where a load got its bytes: 2 means the kept ones, 3 the disk.
    Write("bike.skl", SkeletonBytes::Of({{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}, {2, 0, 0, 1, 1}}, {}).bytes);
    DeformableSkeleton second;
    ASSERT_TRUE(second.Load(path.c_str(), 2.0f, 0.0f));
    EXPECT_EQ(second.Points.Count(), 2) << "the scope's bytes";
    // The kept bytes are as in the file, before offsets: y is 0 there, so this load gives 0 - 2.0
    // while the first, from the same bytes, gave 0 - 0.5.
    EXPECT_FLOAT_EQ(second.BasePoints[1].y, -2.0f) << "each load applies its own offsets";
    EXPECT_FLOAT_EQ(first.BasePoints[1].y, -0.5f);
    int other = 0;
    // Joining at once makes the write to other visible here before it is checked. The scope
    // applies to the thread that opened it, so this load finds the new file.
    std::thread([&] { other = points(path, 0.0f); }).join();
    EXPECT_EQ(other, 3) << "another thread reads the file itself";
    for (int i = 0; i < 2; ++i) EXPECT_EQ(points(missing, 0.0f), -1) << i;
    EXPECT_EQ(files.GetFileCount(), 1) << "a file that does not open is not kept";
    // Creating the file after two failed loads shows that a failure is not remembered: the next
    // load opens it and finds one point.
    Write("none.skl", SkeletonBytes::Of({{0, 0, 0, 1, 1}}, {}).bytes);
    EXPECT_EQ(points(missing, 0.0f), 1) << "and is tried again";
  }
  EXPECT_EQ(points(path, 0.0f), 3) << "after the scope the file is read again";
}

TEST_F(DeformableSkeletonTest, AGrowingDentChangesNothingAtOnceAndRetiresAfterItsDuration) {
  struct Case {
    float impulse;
    int activeThrough;  // steps of 1/120 s
    int goneBy;
  };
  // A power-of-two factor makes the radius exactly MinRadius (0.05 s) or MaxRadius (0.5 s); the
  // 120 Hz steps summed in floats may reach 0.5 s one step late.
  settings.ImpulseToRadiusFactor = 1.0f / 1024.0f;
  // Five steps are 5/120 = 0.042 s, short of 0.05 s, and the sixth reaches it. For 0.5 s, 59 steps
  // are 0.492 s; the range up to 61 leaves room for the rounding.
  for (const Case& c : {Case{0.15f * 1024.0f, 5, 6}, Case{0.4f * 1024.0f, 59, 61}, Case{1024.0f, 59, 61}}) {
    SCOPED_TRACE(c.impulse);
    DeformableSkeleton skeleton;
    LoadPanel(skeleton);
    // Without this the repair would pull points back while the dent grows, and the count of moved
    // points would no longer show the dent alone.
    settings.PointRepairFactor = 0.0f;
    skeleton.Collide({1.25f, 0.75f, 0.05f}, {0, 0, -1}, c.impulse, 1.0f, 1);
    // The contact is stored as a growing dent; points move in the updates that follow.
    EXPECT_EQ(MovedPoints(skeleton), 0);
    ASSERT_EQ(skeleton.PersistentCollisions.Count(), 1);
    EXPECT_LE(skeleton.PersistentCollisions[0].fullRadius, 0.4f);
    // Declared outside the loops because the second one continues the count where the first
    // stopped.
    int step = 0;
    for (; step < c.activeThrough; ++step) {
      skeleton.Update(0.0f, nullptr);
      ASSERT_EQ(skeleton.PersistentCollisions.Count(), 1) << "step " << step + 1;
    }
    EXPECT_GT(MovedPoints(skeleton), 0);
    for (; step < c.goneBy; ++step) skeleton.Update(0.0f, nullptr);
    EXPECT_EQ(skeleton.PersistentCollisions.Count(), 0);
  }
}

TEST_F(DeformableSkeletonTest, SmallContactsAreIgnoredLargeOnesClampedAndAFixedCylinderAlwaysDents) {
  DeformableSkeleton skeleton;
  LoadPanel(skeleton);
  // An impulse of 2999 is just too weak to store a dent, while the next one is far beyond what the
  // largest radius needs and is clamped to 0.4, which brings the longest duration, 0.5 s.
  skeleton.Collide({1, 0.5f, 0}, {0, 0, -1}, 2999.0f, 1, 1);
  EXPECT_EQ(skeleton.PersistentCollisions.Count(), 0);
  skeleton.Collide({1, 0.5f, 0}, {0, 0, -1}, 1.0e6f, 1, 1);
  ASSERT_EQ(skeleton.PersistentCollisions.Count(), 1);
  EXPECT_FLOAT_EQ(skeleton.PersistentCollisions[0].fullRadius, 0.4f);
  EXPECT_FLOAT_EQ(skeleton.PersistentCollisions[0].duration, 0.5f);

  // A fixed radius replaces the one derived from the impulse, so even an impulse of 1 is stored.
  // The radius of 0.05 lies below the smallest derived one and still gets the shortest duration.
  settings.FixedRadius = 0.05f;
  skeleton.Collide({1, 0.5f, 0}, {0, 0, -1}, 1.0f, 1, 1);
  ASSERT_EQ(skeleton.PersistentCollisions.Count(), 2);
  EXPECT_FLOAT_EQ(skeleton.PersistentCollisions[1].fullRadius, 0.05f);
  EXPECT_FLOAT_EQ(skeleton.PersistentCollisions[1].duration, 0.05f);
  // The fixed radius belongs to cylinders only.
  settings.eCollisionType = DeformableSkeleton::eSphere;
  skeleton.Collide({1, 0.5f, 0}, {0, 0, -1}, 1.0f, 1, 1);
  EXPECT_EQ(skeleton.PersistentCollisions.Count(), 2);
  // A value that names no collision type is ignored even with an impulse that would otherwise
  // dent, so the count stays at 2.
  settings.eCollisionType = static_cast<DeformableSkeleton::CollisionType>(7);
  skeleton.Collide({1, 0.5f, 0}, {0, 0, -1}, 1.0e6f, 1, 1);
  EXPECT_EQ(skeleton.PersistentCollisions.Count(), 2);
}

TEST_F(DeformableSkeletonTest, BellsStartAboveTheMinimumImpulseAndFollowTheRamp) {
  DeformableSkeleton skeleton;
  LoadPanel(skeleton);
  settings.eCollisionType = DeformableSkeleton::eBell;
  skeleton.Collide({1.25f, 0.75f, 0.2f}, {0, 0, -1}, 1000.0f, 1, 1);
  EXPECT_EQ(skeleton.PersistentCollisions.Count(), 0);
  // 2500 lies halfway up a linear ramp: the duration of 0.275 s is the mean of 0.05 and 0.5, and
  // the depth of 0.25 is half of the 0.5 that an impulse of 4000 gives below.
  skeleton.Collide({1.25f, 0.75f, 0.2f}, {0, 0, -1}, 2500.0f, 1, 1);
  ASSERT_EQ(skeleton.PersistentCollisions.Count(), 1);
  const auto& bell = skeleton.PersistentCollisions[0];
  // The push is along z, so the first axis of the bell lies in the x-z plane. Taking its length
  // makes the check independent of the direction it points in.
  const float side = std::sqrt(bell.frame[0][0] * bell.frame[0][0] + bell.frame[0][2] * bell.frame[0][2]);
  EXPECT_NEAR(side, 0.525f, 1e-6f);
  EXPECT_NEAR(bell.frame[1][1], 0.525f, 1e-6f);
  EXPECT_NEAR(bell.frame[2][2], -0.25f, 1e-6f);  // pushed along the contact's normal
  EXPECT_NEAR(bell.duration, 0.275f, 1e-6f);
  EXPECT_FLOAT_EQ(bell.fullRadius, 0.0f);
  // The centre lies on the nearest point along the push axis; its height is the contact's.
  EXPECT_NEAR(bell.frame[3][2], 0.0f, 1e-6f);
  EXPECT_NEAR(bell.frame[3][1], 0.75f, 1e-6f);

  // Immediate: the points across the bell's width are pushed by the profile, the others stay.
  settings.PersistentCollisionMinDuration = -1.0f;
  // At full strength the bell is 1.0 wide, so a point at x = 1.0 has w = (1.0 - 1.25) / 1.0 =
  // -0.25. The profile (1 - w * w) squared gives 0.9375 * 0.9375 = 0.879, and the depth of 0.5
  // makes that -0.439.
  skeleton.Collide({1.25f, 0.75f, 0.2f}, {0, 0, -1}, 4000.0f, 1, 0);
  EXPECT_NEAR(skeleton.Points[2].z, -0.5f * 0.9375f * 0.9375f, 1e-5f);  // w = -0.25 at x = 1.0
  EXPECT_FLOAT_EQ(skeleton.Points[0].z, 0.0f);                           // w = -1.25: outside
  // Still the one bell from before: an immediate dent is applied and not stored.
  EXPECT_EQ(skeleton.PersistentCollisions.Count(), 1);
}

TEST_F(DeformableSkeletonTest, ImmediateDentsKeepPointsWithinTheirOffsetAndDamageWithinOne) {
  // The settings carry over between the passes, so the second type starts with the huge
  // DamageFactor set at the end of the first, and its damage level has to hold the upper bound
  // from the start.
  for (auto type : {DeformableSkeleton::eSphere, DeformableSkeleton::eCylinder}) {
    SCOPED_TRACE(type);
    DeformableSkeleton skeleton;
    LoadPanel(skeleton);
    settings.eCollisionType = type;
    settings.PersistentCollisionMinDuration = -1.0f;
    settings.StrainMultiplier = 0.5f;
    skeleton.Collide({1.25f, 0.75f, 0.05f}, {0, 0, -1}, 8000.0f, 1, 0);
    EXPECT_GT(MovedPoints(skeleton), 0);
    EXPECT_GT(skeleton.ChangedPoints.Count(), 0);
    // The allowed distance is the point's maximum offset times StrainMultiplier, here 0.2 * 0.5 =
    // 0.1, with a little room for rounding.
    for (int i = 0; i < skeleton.Points.Count(); ++i)
      EXPECT_LE(Distance(skeleton.Points[i], skeleton.BasePoints[i]), 0.2f * 0.5f + 1e-5f) << i;
    EXPECT_GT(skeleton.GetDamageLevel(), 0.0f);
    EXPECT_LE(skeleton.GetDamageLevel(), 1.0f);
    settings.DamageFactor = 1.0e6f;
    // Recomputes the damage level from the unchanged points, which is what makes the new
    // DamageFactor count. The level is then capped at 1.
    skeleton.UpdateDisplacements();
    EXPECT_FLOAT_EQ(skeleton.GetDamageLevel(), 1.0f);
    EXPECT_EQ(skeleton.Changed, 1);
    skeleton.Reset();
    EXPECT_FLOAT_EQ(skeleton.GetDamageLevel(), 0.0f);
  }
}

TEST_F(DeformableSkeletonTest, RelaxationRestoresTheRestLengthTheHeavierPointMovingLess) {
  // The second and third points coincide, which gives the second spring a rest length of 0. The
  // maximum offset of 5 is far larger than the moves below.
  const std::string path = Write("pair.skl", SkeletonBytes::Of({{0, 0, 0, 3, 5}, {1, 0, 0, 1, 5}, {1, 0, 0, 1, 5}},
                                                               {{0, 1}, {1, 2}}).bytes);
  DeformableSkeleton skeleton;
  ASSERT_TRUE(skeleton.Load(path.c_str(), 0, 0));
  skeleton.Points[1].x = 2.0f;
  // The spring is 2 long and wants 1, so it returns a stretch of 1. The masses 3 and 1 split the
  // correction by their inverses into 1/4 and 3/4: the first point goes from 0 to 0.25, the second
  // from 2 to 1.25.
  float stretch = skeleton.Springs[0].Relax(1.0f);
  EXPECT_FLOAT_EQ(stretch, 1.0f);
  EXPECT_NEAR(Distance(skeleton.Points[0], skeleton.Points[1]), 1.0f, 1e-6f);
  EXPECT_NEAR(skeleton.Points[0].x, 0.25f, 1e-6f);
  EXPECT_NEAR(skeleton.Points[1].x, 1.25f, 1e-6f);
  // The second spring has zero rest length and its points start together: left alone, no NaN.
  skeleton.Points[2] = skeleton.Points[1];
  EXPECT_FLOAT_EQ(skeleton.Springs[1].Relax(1.0f), 0.0f);
  EXPECT_TRUE(std::isfinite(skeleton.Points[2].x));
}

TEST_F(DeformableSkeletonTest, UpdateRepairsClampsIntoTheBoxAndReportsTheStretch) {
  DeformableSkeleton skeleton;
  LoadPanel(skeleton);
  settings.PointRepairFactor = 0.5f;  // half of the offset per step at mass 1
  skeleton.Points[3].z = 0.2f;
  // Starts at a value no stretch can have, so the check below fails if Update leaves it unwritten.
  float total = -1.0f;
  skeleton.Update(0.0f, &total);
  EXPECT_NEAR(skeleton.Points[3].z, 0.1f, 1e-6f);
  EXPECT_GT(total, 0.0f);
  EXPECT_NEAR(skeleton.Displacements[3].z, 0.1f, 1e-6f);
  EXPECT_NEAR(skeleton.Displacements[3].highFrequency, 1.0f, 1e-6f);

  settings.PointRepairFactor = 0.0f;
  // Each side of the box has its own switch. The upper z bound brings 0.3 back to 0 and the lower
  // y bound lifts -2 to 0.5, both taken from the box of the rest shape.
  settings.m_constraintBoxUpperZ = true;
  settings.m_constraintBoxLowerY = true;
  skeleton.Points[4].z = 0.3f;
  skeleton.Points[5].y = -2.0f;
  skeleton.Points[5].z = -0.3f;
  skeleton.ApplyConstraintBox();
  EXPECT_FLOAT_EQ(skeleton.Points[4].z, 0.0f);
  EXPECT_FLOAT_EQ(skeleton.Points[5].y, 0.5f);
  EXPECT_FLOAT_EQ(skeleton.Points[5].z, -0.3f);  // the lower z bound is not set
  skeleton.ResetPoint(5);
  EXPECT_FLOAT_EQ(skeleton.Points[5].z, 0.0f);
  // No point has this index; the call has to be ignored rather than reach past the array.
  skeleton.ResetPoint(99);
}

// A point without mass (0 as the file writes it, or -0) is repaired by the largest step, as a very
// light one: never a number that is none.
TEST_F(DeformableSkeletonTest, APointWithoutMassIsRepairedByTheLargestStep) {
  std::vector<FilePoint> points = PanelPoints();
  // Both zeros are tested because dividing by them gives infinities of opposite sign, and a limit
  // that catches one need not catch the other.
  points[3].mass = 0.0f;
  points[4].mass = -0.0f;
  const std::string path = Write("massless.skl", SkeletonBytes::Of(points, PanelLinks()).bytes);
  DeformableSkeleton skeleton;
  ASSERT_TRUE(skeleton.Load(path.c_str(), 0.0f, 0.0f));
  skeleton.m_settings = &settings;
  settings.PointRepairFactor = 0.5f;
  for (int i : {3, 4}) {
    SCOPED_TRACE(i);
    skeleton.Points[i].z = 0.2f;
    skeleton.Update(0.0f, nullptr);
    // The share repaired in a step is capped at 0.95, which leaves 0.2 * 0.05 = 0.01.
    EXPECT_NEAR(skeleton.Points[i].z, 0.01f, 1e-6f) << "0.95 of the offset repaired";
    for (const V3& p : skeleton.Points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // Comparisons with NaN are false, so this rejects NaN as well as values outside the range.
    EXPECT_TRUE(skeleton.DamageLevel >= 0.0f && skeleton.DamageLevel <= 1.0f);
    skeleton.ResetPoint(i);
  }
}

// Masses so small that the springs' shares overflow (two points of 1e-40 pulled apart went to no
// number) are refused with the file; the smallest mass taken still relaxes to numbers.
TEST_F(DeformableSkeletonTest, APointTooLightToWeighIsRefused) {
  // The inverse of 1e-40 exceeds the largest float, about 3.4e38. The inverse of 1e-7 is finite,
  // yet that mass is below the limit too. The limit itself is accepted, and a mass of exactly 0 is
  // a separate case that loads.
  for (const float mass : {1e-40f, 1e-7f, DeformableSkeleton::kMinMass}) {
    SCOPED_TRACE(mass);
    std::vector<FilePoint> points = PanelPoints();
    points[2].mass = mass;
    points[3].mass = mass;
    const std::string path = Write("light.skl", SkeletonBytes::Of(points, PanelLinks()).bytes);
    DeformableSkeleton skeleton;
    const bool loaded = skeleton.Load(path.c_str(), 0.0f, 0.0f);
    EXPECT_EQ(loaded, mass >= DeformableSkeleton::kMinMass);
    if (!loaded) {
      EXPECT_EQ(skeleton.Points.Count(), 0);
      continue;
    }
    skeleton.m_settings = &settings;
    // A stretch of 1000 between very light points makes the products in the relaxation large,
    // which is where they would leave the range of a float.
    skeleton.Points[3].x += 1000.0f;
    skeleton.Update(1.0f, nullptr);
    for (const V3& p : skeleton.Points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

TEST_F(DeformableSkeletonTest, ReplayStatesRecordAndRestoreTheShape) {
  DeformableSkeleton skeleton;
  LoadPanel(skeleton);
  settings.PersistentCollisionMinDuration = -1.0f;
  settings.eCollisionType = DeformableSkeleton::eSphere;
  skeleton.Collide({1.25f, 0.75f, 0.05f}, {0, 0, -1}, 8000.0f, 1, 0);
  ASSERT_GT(skeleton.ChangedPoints.Count(), 0);

  NET::BitStream stream;
  ASSERT_TRUE(skeleton.WriteState(stream));
  // The length is in bits: 8 for the count, then 104 for each changed point, made of an 8-bit
  // index and three 32-bit floats.
  EXPECT_EQ(stream.GetLength(), 8u + 104u * static_cast<KIV::uint32>(skeleton.ChangedPoints.Count()));
  DeformableSkeleton copy(skeleton);
  copy.Reset();
  stream.SetPosition(0);
  // With false the state is applied to the points at once; with true it waits in ReplayPoints for
  // ApplyReplayState.
  copy.ReadState(stream, false);
  for (int i = 0; i < skeleton.Points.Count(); ++i) EXPECT_NEAR(Distance(copy.Points[i], skeleton.Points[i]), 0.0f, 1e-7f);
  EXPECT_EQ(copy.ChangedPoints.Count(), skeleton.ChangedPoints.Count());
  EXPECT_FLOAT_EQ(copy.GetDamageLevel(), skeleton.GetDamageLevel());

  // Halfway between the rest shape (an empty state) and the dent.
  NET::BitStream rest;
  rest.WriteUInt8(0);
  stream.SetPosition(0);
  copy.InterpolateStates(rest, stream, 0.5f);
  const int moved = skeleton.ChangedPoints[0];
  // A point absent from one state counts as being at rest there. Rest is z = 0 for this panel, so
  // halfway is half of the dent's z.
  EXPECT_NEAR(copy.Points[moved].z, 0.5f * skeleton.Points[moved].z, 1e-6f);

  skeleton.Reset();
  NET::BitStream empty;
  ASSERT_TRUE(skeleton.WriteState(empty));
  EXPECT_EQ(empty.GetLength(), 8u);
  EXPECT_EQ(empty.GetData()[0], 0);
}

TEST_F(DeformableSkeletonTest, AReplayedIndexReplacesItsPositionAndIndicesThatAreNoPointsAreSkipped) {
  DeformableSkeleton skeleton;
  LoadPanel(skeleton);
  NET::BitStream stream;
  // Writes one entry in the layout ReadState expects: an index byte followed by 12 bytes of
  // position.
  auto entry = [&](int index, float z) {
    const float xyz[3] = {0.0f, 0.5f, z};
    stream.WriteUInt8(static_cast<KIV::uint8>(index));
    stream.WriteBlock12(xyz);
  };
  // Of these four entries two name point 0, and the later one wins. The panel has 12 points, so
  // 200 is far outside and 12 is the first index that is no point.
  stream.WriteUInt8(4);
  entry(0, 0.1f);
  entry(200, 0.5f);
  entry(0, 0.2f);
  entry(12, 0.5f);
  stream.SetPosition(0);
  skeleton.ReadState(stream, true);
  ASSERT_EQ(skeleton.ReplayPoints.Count(), 1);
  EXPECT_FLOAT_EQ(skeleton.ReplayPoints[0].position.z, 0.2f);
  skeleton.ApplyReplayState();
  EXPECT_FLOAT_EQ(skeleton.Points[0].z, 0.2f);
  EXPECT_EQ(skeleton.ReplayPoints.Count(), 0);
  EXPECT_EQ(skeleton.ChangedPoints.Count(), 1);

  stream.SetPosition(0);
  NET::BitStream none;
  none.WriteUInt8(0);
  // A factor of 1 takes the second state whole. The skipped indices must not enlarge the point
  // array either.
  skeleton.InterpolateStates(none, stream, 1.0f);
  EXPECT_FLOAT_EQ(skeleton.Points[0].z, 0.2f);
  EXPECT_EQ(skeleton.Points.Count(), 12);

  // A stream that ends inside an entry applies what came before it.
  NET::BitStream cut;
  // Three entries are announced, but the data stops after the first index, so there is no complete
  // position to apply.
  cut.WriteUInt8(3);
  cut.WriteUInt8(1);
  DeformableSkeleton other;
  LoadPanel(other);
  other.ReadState(cut, false);
  EXPECT_EQ(MovedPoints(other), 0);
}

TEST_F(DeformableSkeletonTest, ACopyDentsItsOwnPoints) {
  DeformableSkeleton original;
  LoadPanel(original);
  settings.PersistentCollisionMinDuration = -1.0f;
  DeformableSkeleton copy;
  copy = original;
  copy.Collide({1.25f, 0.75f, 0.05f}, {0, 0, -1}, 8000.0f, 0.5f, 3);
  EXPECT_GT(MovedPoints(copy), 0);
  EXPECT_EQ(MovedPoints(original), 0);
  // A spring reaches its points through owner. Copying has to point it at the copy, or relaxing
  // the copy would move the original's points.
  for (const auto& spring : copy.Springs) EXPECT_EQ(spring.owner, &copy);
}

TEST(DeformableSkeletonMetadata, DescribesTheSettingsAndTheSkeleton) {
  const KIV::Metadata::Class* settings = DeformableSkeleton::Settings::GetMetadata();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetPropertyCount(), 24);
  for (const char* name : {"ImpulseToRadiusFactor", "m_constraintBoxLowerZ", "CollisionType", "BellMaxDepth"})
    EXPECT_NE(settings->GetProperty(name), nullptr) << name;
  // The instance comes back untyped and belongs to the caller, who returns it through the same
  // class's instancer. Its MaxRadius of 0.4 shows that the defaults were set.
  void* made = settings->CreateInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_FLOAT_EQ(static_cast<DeformableSkeleton::Settings*>(made)->MaxRadius, 0.4f);
  settings->GetInstancer()->Destroy(made);
  const KIV::Metadata::Class* skeleton = DeformableSkeleton::GetMetadata();
  EXPECT_EQ(skeleton->GetPropertyCount(), 2);
  EXPECT_NE(skeleton->GetProperty("Points"), nullptr);
  EXPECT_NE(skeleton->GetProperty("DamageLevel"), nullptr);
}

}  // namespace
