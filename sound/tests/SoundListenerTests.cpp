/*
 * Checks where the race sound listener places the ear for a camera record, and how the sound
 * manager moves positions around a second split-screen listener to listener 0. Listener tests hand
 * a built record to Refresh and read back position, forward and velocity. The preset fixture
 * writes XML into the test folder and collects failure messages through the global diagnostic
 * hook. The split-screen fixture builds on it: listeners are created first, then updated with a
 * camera record, and then asked for the nearest listener or a mapping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/game/RaceSoundListener.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace sound_listener_tests {

using Vec = KIV::GVector3;
using Record = RaceSoundListener::CameraRecord;

void ExpectNear(const Vec& actual, const Vec& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// A bike at (10, 0, 0) heading along -z, moving at 5 along -z.
Record BikeRecord(int view, bool lookingBack = false) {
  // Vehicle and camera differ in position, direction and velocity, so an expectation shows which
  // of the two a result was taken from: velocity (0, 0, -5) is the vehicle's, (1, 0, 0) the
  // camera's.
  Record r;
  r.viewCode = view;
  r.lookingBack = lookingBack;
  r.targetPosition = {10.0f, 0.0f, 0.0f};
  r.targetVelocity = {0.0f, 0.0f, -5.0f};
  r.cameraPosition = {10.0f, 3.0f, 8.0f};
  r.cameraForward = {0.0f, -0.3f, -0.9f};
  r.cameraVelocity = {1.0f, 0.0f, 0.0f};
  return r;
}

TEST(RaceSoundListenerTest, WithoutAPresetTheEarSitsOnTheVehicleByView) {
  struct Case {
    int view;
    bool lookingBack;
    Vec position;
    float forwardZ;
  };
  // The front offset runs along the ear's forward axis. Near view: forward z is -1 and the offset
  // -2.5, so z = 2.5. Looking back turns forward to +1 and lowers the outside offset by 4, so z =
  // -2.5 - 4 = -6.5. The cockpit keeps its offset of 1 and just changes side, from -1 to 1.
  const Case cases[] = {
      {RaceSoundListener::kViewBackNear, false, {10.0f, 1.5f, 2.5f}, -1.0f},   // 1.5 above, 2.5 behind
      {RaceSoundListener::kViewBackFar, false, {10.0f, 2.0f, 3.5f}, -1.0f},    // 2.0 above, 3.5 behind
      {RaceSoundListener::kViewBonnet, false, {10.0f, 0.5f, -1.0f}, -1.0f},    // 0.5 above, 1.0 ahead
      {RaceSoundListener::kViewCockpit, false, {10.0f, 0.5f, -1.0f}, -1.0f},
      {RaceSoundListener::kViewBackNear, true, {10.0f, 1.5f, -6.5f}, 1.0f},    // 6.5 ahead, facing back
      {RaceSoundListener::kViewBackFar, true, {10.0f, 2.0f, -7.5f}, 1.0f},
      {RaceSoundListener::kViewCockpit, true, {10.0f, 0.5f, 1.0f}, 1.0f},      // no looking-back offset
      {RaceSoundListener::kViewBonnetAlt, false, {10.0f, 0.5f, 0.0f}, -1.0f},
      {-1, false, {10.0f, 0.5f, 0.0f}, -1.0f},                                  // before the first record
      {11, false, {10.0f, 0.5f, 0.0f}, -1.0f},
  };
  for (const Case& c : cases) {
    RaceSoundListener listener;
    listener.Refresh(BikeRecord(c.view, c.lookingBack));
    const std::string what = "view " + std::to_string(c.view) + (c.lookingBack ? " back" : "");
    ExpectNear(listener.GetPosition(), c.position, what);
    EXPECT_FLOAT_EQ(listener.GetForward().z, c.forwardZ) << what;
    ExpectNear(listener.GetUp(), {0.0f, 1.0f, 0.0f}, what);
    ExpectNear(listener.GetVelocity(), {0.0f, 0.0f, -5.0f}, what);
  }
}

TEST(RaceSoundListenerTest, TheRealListenerInVehicleViewsIsTheCameraWithTheVehiclesVelocity) {
  RaceSoundListener listener;
  listener.m_bUseRealListenerVehicle = true;
  for (int view : {1, 2, 3, 4, 10, -1}) {
    // The record looks back, yet the forward vector stays the camera's: with the real listener on,
    // neither the flag nor the view's offsets are applied.
    listener.Refresh(BikeRecord(view, true));
    ExpectNear(listener.GetPosition(), {10.0f, 3.0f, 8.0f}, "view " + std::to_string(view));
    ExpectNear(listener.GetForward(), {0.0f, -0.3f, -0.9f}, "view " + std::to_string(view));
    ExpectNear(listener.GetVelocity(), {0.0f, 0.0f, -5.0f}, "view " + std::to_string(view));
  }
}

TEST(RaceSoundListenerTest, TVEarsSitTowardsTheCameraAtABoundedDistance) {
  struct Case {
    float cameraDistance;
    float earDistance;
  };
  // The ear distance stays between 1 and 100: 100.5 is halfway from 1 to 200 and gives 50.5,
  // halfway from 1 to 100. Distances 0.5 and 300 hit the two limits.
  const Case cases[] = {{300.0f, 100.0f}, {0.5f, 1.0f}, {100.5f, 50.5f}, {1.0f, 1.0f}, {200.0f, 100.0f}};
  RaceSoundListener listener;
  listener.m_bUseRealListenerTV = false;
  for (const Case& c : cases) {
    for (int view : {5, 7, 8, 9}) {
      Record r = BikeRecord(view);
      r.cameraPosition = {10.0f + c.cameraDistance, 0.0f, 0.0f};
      listener.Refresh(r);
      const std::string what = std::to_string(c.cameraDistance) + " view " + std::to_string(view);
      ExpectNear(listener.GetPosition(), {10.0f + c.earDistance, 0.0f, 0.0f}, what);
      // The velocity is the camera's relative to the vehicle: (1, 0, 0) - (0, 0, -5) = (1, 0, 5).
      ExpectNear(listener.GetVelocity(), {1.0f, 0.0f, 5.0f}, what);
      ExpectNear(listener.GetForward(), {0.0f, -0.3f, -0.9f}, what);
    }
  }
  // With camera and vehicle at one point there is no direction to move along, so the ear stays on
  // the vehicle and the lower limit of 1 does not apply.
  Record onTheBike = BikeRecord(RaceSoundListener::kViewTV);
  onTheBike.cameraPosition = onTheBike.targetPosition;
  listener.Refresh(onTheBike);
  ExpectNear(listener.GetPosition(), onTheBike.targetPosition, "a camera on the vehicle");

  listener.m_bUseRealListenerTV = true;
  listener.Refresh(BikeRecord(RaceSoundListener::kViewTV));
  ExpectNear(listener.GetPosition(), {10.0f, 3.0f, 8.0f}, "the real TV listener");
  ExpectNear(listener.GetVelocity(), {1.0f, 0.0f, 0.0f}, "the real TV listener");
}

// Adds a list of failed sound diagnostics to the XML folder fixture. The hook is global, so
// TearDown has to remove it, or it would go on collecting in later tests.
class SoundListenerPresetTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    SetSoundDiagnosticHook([](bool failed, const char*, const char* message) {
      if (failed) Reports().push_back(message);
    });
    // The list is static and survives from test to test, so exact counts of reports depend on
    // emptying it here.
    Reports().clear();
  }
  void TearDown() override {
    SetSoundDiagnosticHook(nullptr);
    xmltest::XmlFolderTest::TearDown();
  }
  static std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
  }
};

TEST_F(SoundListenerPresetTest, ThePresetSetsItsElementsAndSkipsUnknownOnes) {
  ASSERT_TRUE(MakeImage("Sfx/SoundListenerConfig.xml",
                        "<Listener><usereallistenertv>false</usereallistenertv>"
                        "<Volume>3</Volume>"
                        "<MoveUpDown_ViewOutside>4</MoveUpDown_ViewOutside>"
                        "<MoveFrontRear_isLookingBack>-1</MoveFrontRear_isLookingBack></Listener>"));
  RaceSoundListener listener;
  EXPECT_TRUE(listener.LoadRaceSoundListenerPreset(RaceSoundListener::kPresetFile, true));
  EXPECT_FALSE(listener.m_bUseRealListenerTV);
  EXPECT_FLOAT_EQ(listener.m_fUpOutside, 4.0f);
  EXPECT_FLOAT_EQ(listener.m_fFrontLookingBack, -1.0f);
  EXPECT_FLOAT_EQ(listener.m_fFrontOutside, -2.5f) << "left out: kept";
  EXPECT_EQ(Reports(), std::vector<std::string>{"unsupported tag!"});

  RaceSoundListener missing;
  // Both loads fail; the second argument decides whether the failure is reported. The listener
  // keeps its values, so the TV flag is still true afterwards.
  EXPECT_FALSE(missing.LoadRaceSoundListenerPreset("Sfx\\None.xml", false));
  EXPECT_EQ(Reports().size(), 1u) << "no report without the flag";
  EXPECT_FALSE(missing.LoadRaceSoundListenerPreset("Sfx\\None.xml", true));
  EXPECT_NE(Reports().back().find("Sfx\\None.xml"), std::string::npos) << Reports().back();
  EXPECT_TRUE(missing.m_bUseRealListenerTV);
}

// Two listeners for the split-screen mapping: listener 0 at the origin looking along -z, listener 1
// at (100, 0, 0) looking along +x.
class SplitScreenTest : public SoundListenerPresetTest {
 protected:
  void SetUp() override {
    SoundListenerPresetTest::SetUp();
    // Must come before UpdateListener, which ignores an index that has no listener. No preset file
    // is written here, so the listeners keep their defaults, and in the TV view the ear is then
    // the camera itself.
    sound.CreateSoundListeners(2);
    Record first;
    first.viewCode = RaceSoundListener::kViewTV;
    sound.UpdateListener(0, first);
    Record second = first;
    second.cameraPosition = {100.0f, 0.0f, 0.0f};
    second.cameraForward = {1.0f, 0.0f, 0.0f};
    second.cameraVelocity = {20.0f, 0.0f, 0.0f};
    sound.UpdateListener(1, second);
  }
  CZL_SoundManager sound;
};

TEST_F(SplitScreenTest, AVehicleGoesToAnotherListenerOnlyWhenClearlyNearer) {
  EXPECT_EQ(Reports().size(), 2u) << "each listener reports the missing preset";
  struct Case {
    Vec position;
    bool force;
    int listener;
  };
  const Case cases[] = {
      {{80.0f, 0.0f, 0.0f}, false, 1},   // 20 from listener 1, 80 from listener 0
      {{50.0f, 0.0f, 0.0f}, false, 0},   // a tie keeps the lower index
      {{50.0f, 0.0f, 0.0f}, true, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sound.FindNearestListener(c.position, c.force), c.listener) << c.position.x;

  // 10.0 from listener 0 and 9.6 from listener 1: the squares differ by 7.84.
  CZL_SoundManager close;
  close.CreateSoundListeners(2);
  Record r;
  r.viewCode = RaceSoundListener::kViewTV;
  close.UpdateListener(0, r);
  r.cameraPosition = {19.6f, 0.0f, 0.0f};
  close.UpdateListener(1, r);
  // Without force the small lead of listener 1 is not enough and the vehicle stays with listener
  // 0, which avoids jumping between two nearly equal listeners. With force the nearer one wins
  // outright, 92.16 against 100 in squares.
  EXPECT_EQ(close.FindNearestListener({10.0f, 0.0f, 0.0f}, false), 0);
  EXPECT_EQ(close.FindNearestListener({10.0f, 0.0f, 0.0f}, true), 1);

  CZL_SoundManager single;
  EXPECT_EQ(single.FindNearestListener({5.0f, 0.0f, 0.0f}, true), 0) << "no listener";
}

TEST_F(SplitScreenTest, PositionsNearAListenerMapToTheSamePlaceAroundListenerZero) {
  Vec out;
  // 3 in front of listener 1 becomes 3 in front of listener 0.
  EXPECT_FALSE(sound.IsMainListener(1));
  // The point lies 3 along listener 1's forward axis +x; laid along listener 0's forward axis -z
  // from the origin, that gives (0, 0, -3).
  EXPECT_EQ(sound.MapToListener(1, {103.0f, 0.0f, 0.0f}, out), 1);
  ExpectNear(out, {0.0f, 0.0f, -3.0f}, "position");
  sound.MapDirectionToListener(1, {1.0f, 0.0f, 0.0f}, out);
  ExpectNear(out, {0.0f, 0.0f, -1.0f}, "direction");
  KIV::GMatrix orientation = KIV::GMatrix::IDENTITY;
  // Row 3 holds the translation and row 0 the x axis, so the mapped matrix shows both the moved
  // position and the turn.
  orientation.m[3][0] = 103.0f;
  KIV::GMatrix mapped;
  sound.MapMatrixToListener(1, orientation, mapped);
  EXPECT_NEAR(mapped.m[3][2], -3.0f, 1e-4f);
  EXPECT_NEAR(mapped.m[0][2], -1.0f, 1e-4f) << "the x axis turns with the frame";

  // Listener 1 moves at 20 while listener 0 stands.
  EXPECT_FLOAT_EQ(sound.MapSpeedToListener(1, 25.0f), 5.0f);
  // The listener's own 20 along +x is taken off before turning: 25 - 20 = 5 along its forward
  // axis, which becomes -z.
  sound.MapVelocityToListener(1, {25.0f, 0.0f, 0.0f}, out);
  ExpectNear(out, {0.0f, 0.0f, -5.0f}, "velocity");
  // Zero velocity stays zero; subtracting the listener's motion would give 20 along +z and make a
  // standing vehicle seem to move.
  sound.MapVelocityToListener(1, {0.0f, 0.0f, 0.0f}, out);
  ExpectNear(out, {0.0f, 0.0f, 0.0f}, "a standing vehicle");

  // Listener 0, and players without a listener, are heard unchanged.
  for (int index : {0, 2, -1}) {
    const std::string what = "index " + std::to_string(index);
    EXPECT_TRUE(sound.IsMainListener(index)) << what;
    EXPECT_EQ(sound.MapToListener(index, {103.0f, 1.0f, 2.0f}, out), 0) << what;
    ExpectNear(out, {103.0f, 1.0f, 2.0f}, what);
    sound.MapDirectionToListener(index, {1.0f, 0.0f, 0.0f}, out);
    ExpectNear(out, {1.0f, 0.0f, 0.0f}, what);
    sound.MapMatrixToListener(index, orientation, mapped);
    EXPECT_FLOAT_EQ(mapped.m[3][0], 103.0f) << what;
    EXPECT_FLOAT_EQ(sound.MapSpeedToListener(index, 25.0f), 25.0f) << what;
    sound.MapVelocityToListener(index, {25.0f, 0.0f, 0.0f}, out);
    ExpectNear(out, {25.0f, 0.0f, 0.0f}, what);
  }
  sound.UpdateListener(5, Record());  // no such view: nothing
  EXPECT_EQ(sound.GetListenerCount(), 2);
}

}  // namespace sound_listener_tests
