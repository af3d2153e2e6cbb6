// The track preview (player control and a muted, locked sound group) and the warm-up direction (its
// steps at the TV camera changes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/raceelements/TrackPreviewRaceElement.h"
#include "gamelib/raceelements/WarmUpDirectionRaceElement.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/tests/SoundTestSupport.h"

namespace preview_warmup_tests {

// SoundFX and Engine belong to the group GameSounds, Music does not, so Music shows that the mute
// reaches the group alone.
const char* const kPreviewSound =
    "<AudioManagerSettings>"
    "<Channels><ChannelId>SoundFX</ChannelId></Channels>"
    "<Channels><ChannelId>Engine</ChannelId></Channels>"
    "<Channels><ChannelId>Music</ChannelId></Channels>"
    "<ChannelsGroup><GroupId>GameSounds</GroupId><Channels>SoundFX</Channels><Channels>Engine</Channels>"
    "</ChannelsGroup>"
    "</AudioManagerSettings>";

// The element takes its config, its race and the mixer from outside, so the fixture builds those
// first and frees in the reverse order.
class TrackPreviewTest : public soundtest::SoundLibTest {
 protected:
  const char* Settings() const override { return kPreviewSound; }
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    // The order matters: the computer rider gets vehicle index 0 and the human index 1, while the
    // human is local player 0. Player() therefore goes through the local player, and
    // GetVehicleData(0) is the computer rider.
    m_settings = racetest::MakeSettings({{elementtest::kAI}, {elementtest::kHuman, 0}});
    m_race.Init(m_settings, nullptr);
    m_config.SoundGroupToMute = CObjectId("GameSounds");
    // The element is allocated by the config but owned by the fixture, which releases it from the
    // race before deleting it. Init gets a pointer to m_config, so the config has to outlive the
    // element.
    m_element = static_cast<TrackPreviewRaceElement*>(m_config.CreateElement());
    m_element->Init(&m_config, nullptr, &m_race);
  }
  void TearDown() override {
    m_element->Release(&m_race);
    MemDelete(m_element);
    racetest::DeleteSettings(m_settings);
    soundtest::SoundLibTest::TearDown();
  }
  CZL_BaseVehicle& Player() { return *m_race.GetLocalPlayerData(0)->Vehicle; }
  CZL_Mixer& Mixer() { return *CZL_Mixer::GetInstanceSlot(); }

  racetest::TestRace m_race;
  CAbsRaceSettings* m_settings = nullptr;
  TrackPreviewRaceElement::Config m_config;
  TrackPreviewRaceElement* m_element = nullptr;
};

TEST_F(TrackPreviewTest, TakesControlAndMutesTheLockedGroupUntilDeactivated) {
  const CObjectId fx("SoundFX"), engineChannel("Engine"), music("Music");
  m_element->Activate(nullptr);
  EXPECT_FALSE(Player().IsInputEnabled());
  EXPECT_TRUE(m_race.GetVehicleData(0)->Vehicle->IsInputEnabled()) << "the computer rider is left alone";
  EXPECT_FALSE(Mixer().IsChannelEnabled(fx));
  EXPECT_FALSE(Mixer().IsChannelEnabled(engineChannel));
  EXPECT_TRUE(Mixer().IsChannelEnabled(music));
  // Asks for the group while it is locked; the channel staying off shows that the lock holds it,
  // not merely the earlier mute.
  Mixer().EnableChannelGroup(CObjectId("GameSounds"), false);
  EXPECT_FALSE(Mixer().IsChannelEnabled(fx)) << "locked while the preview runs";
  m_element->Deactivate(nullptr);
  EXPECT_TRUE(Player().IsInputEnabled());
  EXPECT_TRUE(Mixer().IsChannelEnabled(fx));
  EXPECT_FALSE(Mixer().IsLocked(fx));
}

TEST_F(TrackPreviewTest, DeactivationWithoutActivationStillUnlocksAndEnables) {
  // Puts the mixer by hand into the state that activation leaves. The group goes off first and is
  // locked second, because a locked group can refuse a change.
  Mixer().DisableChannelGroup(CObjectId("GameSounds"), false);
  Mixer().SetGroupLocked(CObjectId("GameSounds"), true);
  m_element->Deactivate(nullptr);
  EXPECT_TRUE(Mixer().IsChannelEnabled(CObjectId("SoundFX")));
  EXPECT_FALSE(Mixer().IsLocked(CObjectId("Engine")));
}

TEST_F(TrackPreviewTest, WithTheSoundOffOnlyTheControlChanges) {
  // A global flag that outlives the test, so it is put back on the last line. The checks between
  // are EXPECTs, which do not return early and skip that line.
  g_bAudioDisabled = true;
  m_element->Activate(nullptr);
  EXPECT_FALSE(Player().IsInputEnabled());
  EXPECT_TRUE(Mixer().IsChannelEnabled(CObjectId("SoundFX")));
  m_element->Deactivate(nullptr);
  EXPECT_TRUE(Player().IsInputEnabled());
  g_bAudioDisabled = false;
}

// The presentation is the race cameras' "TrackPreview" camera, which tells the race when it has played.
// Without that camera (or without race cameras) nothing would tell it: the element does, on each step
// from its first until it is deactivated, so that the state waiting for the end moves on.
class PreviewCameras : public RaceServices::IRaceCameraAccess {
 public:
  explicit PreviewCameras(bool hasPreview) : m_bHasPreview(hasPreview) {}
  bool SetNextCameraUpParents(CAbsRace&, const char*) override { return false; }
  // Only the exact path in viewport 0 finds a camera; the returned pointer just has to be
  // non-null.
  void* FindCamera(CAbsRace&, int viewport, const char* path) override {
    return m_bHasPreview && viewport == 0 && std::string(path) == "TrackPreview" ? this : nullptr;
  }

 private:
  bool m_bHasPreview;
};

// Counts how often the end event arrives, so that repeated sending shows as well as none.
struct PreviewEnds {
  int count = 0;
  void OnEnd() { ++count; }
};

TEST_F(TrackPreviewTest, WithoutAPresentationCameraTheElementTellsThePresentationsEndOnEachStep) {
  // The expected 2 is one end from Update and one from FrameUpdate; with the camera present the
  // element sends none and leaves it to the camera.
  const struct {
    const char* cameras;
    bool installed, hasPreview;
    int ends;
  } cases[] = {{"the cameras present the track", true, true, 0},
               {"no \"TrackPreview\" camera", true, false, 2},
               {"no race cameras", false, false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cameras);
    PreviewCameras cameras(c.hasPreview);
    // The access points at a local of this loop pass, so it is set back to null before the pass
    // ends.
    RaceServices::SetRaceCameraAccess(c.installed ? &cameras : nullptr);
    PreviewEnds ends;
    RegistryMethodHandler<PreviewEnds, void> handler;
    handler.Subscribe(TrackPreviewRaceElement::kPresentationEndEvent);
    handler.Bind(&ends, &PreviewEnds::OnEnd);
    m_element->Activate(nullptr);
    EXPECT_EQ(ends.count, 0) << "not at activation: the element that waits may not listen yet";
    m_element->Update(nullptr);
    m_element->FrameUpdate(1.0f / 60.0f);
    EXPECT_EQ(ends.count, c.ends);
    m_element->Deactivate(nullptr);
    // One more frame step after deactivation: a count of 3 here would mean the element still
    // sends.
    m_element->FrameUpdate(1.0f / 60.0f);
    EXPECT_EQ(ends.count, c.ends) << "nothing once the state is left";
    handler.Leave();
    RaceServices::SetRaceCameraAccess(nullptr);
  }
}

// The race cameras as the warm-up sees them: the TV camera is chosen by the test.
class WarmUpCameras : public RaceServices::IRaceCameraAccess {
 public:
  bool SetNextCameraUpParents(CAbsRace&, const char*) override { return false; }
  void UseWarmupCameras(CAbsRace&) override { log += "warmup "; }
  void ClearSpecialCameraMode(CAbsRace&) override { log += "clear "; }
  void SelectNextWarmupCamera(CAbsRace&) override { log += "next "; }
  void* FindTvCameraSet(CAbsRace&) override { return hasTvSet ? this : nullptr; }
  // Answers with the camera the test has set, and -1 for a set other than the one FindTvCameraSet
  // gave. Each hint is kept so that a test can check what the element passes in.
  int FindTvCameraAt(CAbsRace&, void* set, int hint) override {
    hints.push_back(hint);
    return set == this ? tvCamera : -1;
  }
  bool hasTvSet = true;
  int tvCamera = 0;
  std::string log;
  std::vector<int> hints;
};

// Camera calls and UI events are written to one log, so a single string comparison checks both
// what happened and in which order.
class WarmUpTest : public elementtest::ElementRaceTest {
 protected:
  void SetUp() override {
    Make({{elementtest::kHuman, 0}});
    // Installed before Build, since activation already switches to the warm-up cameras.
    RaceServices::SetRaceCameraAccess(&m_cameras);
    m_config.UISwitchEventName = "UI/WarmUp/Next";
    m_uiHandler.Bind(this, &WarmUpTest::OnUISwitch);
    m_uiHandler.Subscribe("UI/WarmUp/Next");
  }
  void TearDown() override {
    RaceServices::SetRaceCameraAccess(nullptr);
    Clear();
  }
  void OnUISwitch() { m_cameras.log += "ui "; }
  WarmUpDirectionRaceElement& Build(const std::vector<float>& durations) {
    // Durations are appended to the shared config, so a second Build in one test has to clear them
    // first.
    for (float d : durations) m_config.Durations.PushBack(d);
    auto& element = Add<WarmUpDirectionRaceElement>(m_config, nullptr);
    element.Setup(m_race.get());
    element.Activate(nullptr);
    return element;
  }
  // Steps of 0.5 s up to the time, the TV camera changing to the next at each listed time.
  void RunTo(WarmUpDirectionRaceElement& element, float& clock, float until, bool changeAtEnd) {
    RaceElement::StepInfo step;
    step.fDeltaTime = 0.5f;
    // The margin of half a step keeps float rounding from adding or losing a step: from 0 to 2.0
    // the loop runs exactly four times.
    while (clock + 0.25f < until) {
      clock += 0.5f;
      // True only on the last step before the time, and done before Update so that this very step
      // sees the new camera.
      if (changeAtEnd && !(clock + 0.25f < until)) ++m_cameras.tvCamera;
      element.Update(&step);
    }
  }
  WarmUpCameras m_cameras;
  WarmUpDirectionRaceElement::Config m_config;
  RegistryMethodHandler<WarmUpTest, void> m_uiHandler;
};

// With durations of 3 and 5 s, the change at 2 s comes too early and the one at 4 s ends step 0.
// By 8 s no camera has changed; the change at 11 s, 7 s into step 1, ends it. GetStep() then stays
// at 2, the number of durations.
TEST_F(WarmUpTest, EachStepEndsAtTheFirstTvCameraChangeAfterItsDuration) {
  WarmUpDirectionRaceElement& element = Build({3.0f, 5.0f});
  EXPECT_EQ(m_cameras.log, "warmup ");
  float clock = 0.0f;
  RunTo(element, clock, 2.0f, true);
  EXPECT_EQ(element.GetStep(), 0) << "a change before the duration";
  RunTo(element, clock, 4.0f, true);
  EXPECT_EQ(element.GetStep(), 1);
  EXPECT_EQ(m_cameras.log, "warmup ui next ");
  RunTo(element, clock, 8.0f, false);
  EXPECT_EQ(element.GetStep(), 1) << "no change, no step";
  RunTo(element, clock, 11.0f, true);
  EXPECT_EQ(element.GetStep(), 2);
  EXPECT_EQ(m_cameras.log, "warmup ui next ui ") << "the last step moves no camera";
  RunTo(element, clock, 30.0f, true);
  EXPECT_EQ(element.GetStep(), 2);
  // The changes at 2, 4, 11 and 30 s bring tvCamera to 4, so the last hint is 3. That shows the
  // camera is still looked up after the last step has ended.
  EXPECT_EQ(m_cameras.hints.back(), m_cameras.tvCamera - 1) << "the camera found last is the hint";
  element.Deactivate(nullptr);
  EXPECT_EQ(m_cameras.log, "warmup ui next ui clear ");
}

TEST_F(WarmUpTest, NoStepWithoutATvCameraSetOrDurations) {
  m_cameras.hasTvSet = false;
  // A duration of 0 is over at once, so only the missing set can hold the element at step 0 when
  // the camera changes at 5 s.
  WarmUpDirectionRaceElement& element = Build({0.0f});
  float clock = 0.0f;
  RunTo(element, clock, 5.0f, true);
  EXPECT_EQ(element.GetStep(), 0);
  element.Deactivate(nullptr);
  m_cameras.hasTvSet = true;
  // Without this the second element would still get the 0 s duration and step at the next change.
  m_config.Durations.Clear();
  WarmUpDirectionRaceElement& empty = Build({});
  RunTo(empty, clock, 10.0f, true);
  EXPECT_EQ(empty.GetStep(), 0);
  EXPECT_EQ(m_cameras.log, "warmup clear warmup ") << "only the camera mode switches";
}

TEST_F(WarmUpTest, WithoutAUIEventTheStepsStillAdvance) {
  m_config.UISwitchEventName = "";
  // The third duration makes step 2 a real step, so both changes, at 2 and 4 s, move the camera
  // and log "next". The handler from SetUp is still subscribed, so an event under its name would
  // show as "ui".
  WarmUpDirectionRaceElement& element = Build({1.0f, 1.0f, 1.0f});
  float clock = 0.0f;
  RunTo(element, clock, 2.0f, true);
  RunTo(element, clock, 4.0f, true);
  EXPECT_EQ(element.GetStep(), 2);
  EXPECT_EQ(m_cameras.log, "warmup next next ");
  // Activated again with no Deactivate between, so the reset has to come from activation itself.
  element.Activate(nullptr);
  EXPECT_EQ(element.GetStep(), 0) << "activation starts again";
}

}  // namespace preview_warmup_tests
