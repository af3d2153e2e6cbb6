// The track's environment sounds: variants, the distance fade, plays per visit, pauses; crowds and
// their levels; the environment component's script limit, track distances and mobile sounds.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sound/game/SoundInput.h"
#include "sound/game/ZL_EnvironmentCrowdSound.h"
#include "sound/game/ZL_EnvironmentSound.h"
#include "sound/game/ZL_EnvironmentSoundComponent.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/tests/SoundTestSupport.h"

namespace environment_sound_tests {

// Loads one library whose template order the tests rely on: Quiet 0, Loud 1, Spot 2, X 3, X01 4,
// X02 5, X05 6 and Y 7. Index 3 therefore stands for a sound with variants, 7 for one without, and
// 0 for the start of a crowd.
class EnvironmentSoundTest : public soundtest::SoundLibTest {
 protected:
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    if (HasFatalFailure()) return;
    // X01, X02 and X05 are variants of X (X03 is missing, X05 still counts); Quiet, Loud, Spot make a crowd.
    Pack("Sfx/Env", {"Quiet", "Loud", "Spot", "X", "X01", "X02", "X05", "Y"});
    library = manager->CreateSoundLib("Sfx\\Env", true, false);
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that failed, when no library may have been made. The
    // library is given back while the manager that made it still exists.
    if (library != nullptr) manager->DestroySoundLib(library);
    CZL_SoundManager::DestroyInstance();
    soundtest::SoundLibTest::TearDown();
  }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // A script of n sounds of the class.
  static std::string Script(int n, const std::string& className = "EnvironmentSound") {
    // The first struct holds the number of sounds and the library, and one struct per sound
    // follows. Each uses template X at a place of its own along z, full up to 10 and silent from
    // 50, with endless loops (11) and no pause. The count is written from n, so it agrees with the
    // structs that follow.
    std::string text = "TXT0\n0\niEnvSoundsNumber " + std::to_string(n) + "\nszLibFileName Sfx\\Env\nEndStruct\n";
    for (int i = 0; i < n; ++i) {
      text += "0\nszEnvSoundName S\niSoundIndex 3\nvPosition 1 0 " + std::to_string(i) +
              "\nfMaxDist 50\nfMinDist 10\nfFreq 1\nfGain 1\niLoopsNumber 11\niDelay 0\nfMaxDelay -1\n"
              "szClassName " + className + "\nEndStruct\n";
    }
    return text;
  }
  CZL_SoundLib* library = nullptr;
};

TEST_F(EnvironmentSoundTest, NumberedTemplatesAreVariantsInOrderAndTheGainFadesOverTheRange) {
  CZL_EnvironmentSoundComponent owner(soundLib::CrowdProperties{});
  CZL_EnvironmentSound sound(&owner);
  // The arguments after the library are gain, frequency, max distance, min distance, distance
  // type, position, shortest pause, longest pause and loops. Max comes before min, which is easy
  // to swap; a longest pause of -1 means that there is no random part.
  sound.Setup(3, library, 1.0f, 1.0f, 50.0f, 10.0f, 0, {}, 0.0f, -1.0f, 11);
  ASSERT_EQ(sound.GetSoundCount(), 4);
  const int expected[4] = {3, 4, 5, 6};  // X, X01, X02, X05
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sound.GetSampleIndex(i), expected[i]) << i;
  // Only four variants exist, and an index past them gives -1 instead of reading outside the
  // table.
  EXPECT_EQ(sound.GetSampleIndex(4), -1);
  EXPECT_TRUE(sound.IsLooping()) << "no delays and endless loops";
  EXPECT_TRUE(sound.IsReady());
  CZL_EnvironmentSound none(&owner);
  // The library has eight templates, so index 40 finds none. Setup does not report this; IsReady
  // is what tells.
  none.Setup(40, library, 1.0f, 1.0f, 50.0f, 10.0f, 0, {}, 0.0f, -1.0f, 11);
  EXPECT_EQ(none.GetSoundCount(), 0);
  EXPECT_FALSE(none.IsReady()) << "no template, no variants: the component skips it";

  // Between the two distances the gain falls in a straight line: at 30 it is (50 - 30) / (50 - 10)
  // = 0.5. Both ends belong to the flat parts, 1 at exactly 10 and 0 at exactly 50.
  struct Case {
    float distance, gain;
  } cases[] = {{30.0f, 0.5f}, {5.0f, 1.0f}, {60.0f, 0.0f}, {10.0f, 1.0f}, {50.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(sound.DistanceGain(c.distance), c.gain) << c.distance;
  // A range of no width: full gain within it, never 0 / 0.
  CZL_EnvironmentSound point(&owner);
  // With min and max both 20 the fade would divide by 0. The gain given to Setup is 0.7, which
  // shows that the distance gain is scaled by it and is not a plain 0 to 1 factor.
  point.Setup(7, library, 0.7f, 1.0f, 20.0f, 20.0f, 0, {}, 0.0f, -1.0f, 11);
  EXPECT_FLOAT_EQ(point.DistanceGain(20.0f), 0.7f);
  EXPECT_FLOAT_EQ(point.DistanceGain(21.0f), 0.0f);
  // A min distance of 0 is refused.
  point.SetMinDist(0.0f);
  EXPECT_FLOAT_EQ(point.GetMinDist(), 20.0f);
}

TEST_F(EnvironmentSoundTest, LoopsGiveThatManyPlaysPerVisitElevenOrMoreEndlessNoneOrLessNever) {
  CZL_EnvironmentSoundComponent owner(soundLib::CrowdProperties{});
  // Loops from 1 to 10 are a budget of plays, from 11 on there is no limit, and 0 or less never
  // plays. The endless cases reach 20 only because the test stops after 20 tries.
  struct Case {
    int loops;
    int plays;  // of 20 tries
  } cases[] = {{3, 3}, {1, 1}, {11, 20}, {15, 20}, {0, 0}, {-2, 0}};
  for (const Case& c : cases) {
    CZL_EnvironmentSound sound(&owner);
    sound.Setup(7, library, 1.0f, 1.0f, 50.0f, 10.0f, 0, {}, 0.0f, -1.0f, c.loops);
    // The count belongs to one visit, and setting it to 0 opens a new one. Without that, plays
    // already counted would be taken from the budget.
    sound.SetPlayCount(0);  // a new visit
    // Template 7 has a single variant, so the choice is certain and GetSound(0) in the loop below
    // is the sound that plays.
    sound.ChooseSound();
    int plays = 0;
    for (int i = 0; i < 20; ++i) {
      sound.PlayCounted();
      if (sound.IsPlaying()) ++plays;
      // Stopped after each try, so that IsPlaying on the next turn speaks for that turn's
      // PlayCounted alone. With loops 3 the first three turns count and the other 17 start
      // nothing.
      sound.GetSound(0)->Stop();
    }
    EXPECT_EQ(plays, c.plays) << c.loops;
    // Endless sounds are played without end, so their counter has to stop at a limit instead of
    // growing with each play.
    EXPECT_LE(sound.GetPlayCount(), CZL_EnvironmentSound::kMaxPlayCount);
  }
}

TEST_F(EnvironmentSoundTest, PausesAreTheMinimumWithoutARandomPartAndLoopingNeedsNoDelays) {
  CZL_EnvironmentSoundComponent owner(soundLib::CrowdProperties{});
  CZL_EnvironmentSound fixed(&owner);
  // A longest pause of -1 switches the random part off, and each choice gives exactly 4. Looping
  // needs both endless loops and no pause, so the loops of 11 alone are not enough here.
  fixed.Setup(7, library, 1.0f, 1.0f, 50.0f, 10.0f, 0, {}, 4.0f, -1.0f, 11);
  for (int i = 0; i < 5; ++i) {
    fixed.ChooseDelay();
    EXPECT_FLOAT_EQ(fixed.GetChosenDelay(), 4.0f);
  }
  EXPECT_FALSE(fixed.IsLooping()) << "a pause between plays";
  CZL_EnvironmentSound random(&owner);
  // The pause is drawn from 2 up to but not including 6. Fifty draws make it likely that a wrong
  // range shows up, though a single draw proves little.
  random.Setup(7, library, 1.0f, 1.0f, 50.0f, 10.0f, 0, {}, 2.0f, 6.0f, 11);
  for (int i = 0; i < 50; ++i) {
    random.ChooseDelay();
    EXPECT_GE(random.GetChosenDelay(), 2.0f);
    EXPECT_LT(random.GetChosenDelay(), 6.0f);
  }
  CZL_EnvironmentSound counted(&owner);
  // The other half of the rule for looping: there is no pause at all, but three loops must be
  // counted, and a looping sound would never come back to be counted.
  counted.Setup(7, library, 1.0f, 1.0f, 50.0f, 10.0f, 0, {}, 0.0f, 0.0f, 3);
  EXPECT_FALSE(counted.IsLooping()) << "loops 3 is not endless";
}

// The crowd reads the owner's context: a component with a sound input stands for the owner.
class CrowdSoundTest : public EnvironmentSoundTest {
 protected:
  // The manager is created before the component. The environment component is then attached to
  // that owner, because a crowd reaches the context through the environment component and its
  // owner.
  void SetUp() override {
    EnvironmentSoundTest::SetUp();
    if (HasFatalFailure()) return;
    CZL_SoundManager::GetInstance();
    owner = std::make_unique<CZL_SoundComponent>("", 2);
    environment = std::make_unique<CZL_EnvironmentSoundComponent>(soundLib::CrowdProperties{});
    environment->Attach(true, owner.get());
  }
  void TearDown() override {
    // The environment component refers to the owner, so it is destroyed first.
    environment.reset();
    owner.reset();
    EnvironmentSoundTest::TearDown();
  }
  // Writes a fresh context and a fresh set of flags on each call, so nothing set for one case
  // leaks into the next. A test names only the values it cares about; the other fields keep the
  // defaults of the record.
  void SetContext(int kind, int value0, float value3, KIV::uint16 value6 = 0, bool vehicleFlag = false) {
    SoundContextRecord context;
    context.a = value0;
    context.d = value3;
    context.f = kind;
    context.g = static_cast<KIV::int16>(value6);
    // GetSoundInput returns a more general type, and the cast is valid because a component made by
    // this fixture carries a SoundInput.
    auto* input = static_cast<SoundInput*>(owner->GetSoundInput());
    input->SetContext(context);
    bool flags[5] = {};
    flags[4] = vehicleFlag;
    input->SetVehicleFlags(flags);
  }
  std::unique_ptr<CZL_SoundComponent> owner;
  std::unique_ptr<CZL_EnvironmentSoundComponent> environment;
};

TEST_F(CrowdSoundTest, KindOneLevelsFollowTheThresholds) {
  CZL_EnvironmentCrowdSound crowd(environment.get(), soundLib::CrowdProperties{});
  // For kind 1 the bounds are strict: 3 to 99 gives level 1 and anything tried above 100 gives
  // level 2, while 100 itself belongs to neither and gives 0. The second value can veto both: 50
  // with 30, or 101 with 10, gives 0.
  struct Case {
    int value0;
    float value3;
    int level;
  } cases[] = {{1, 50.0f, 0}, {2, 50.0f, 0}, {3, 50.0f, 1}, {99, 50.0f, 1}, {100, 50.0f, 0},
               {101, 50.0f, 2}, {500, 50.0f, 2}, {50, 30.0f, 0}, {101, 10.0f, 0}};
  for (const Case& c : cases) {
    SetContext(1, c.value0, c.value3);
    EXPECT_EQ(crowd.ComputeLevel(), c.level) << c.value0 << " " << c.value3;
  }
  SetContext(1, 50, 50.0f, 0, true);
  EXPECT_EQ(crowd.ComputeLevel(), 1) << "the vehicle flag gives the default level";
  // Kind 2 ignores the first value here and goes by the second one: 5 gives 0, while 8 gives the
  // marker for a random level, which is not a level itself.
  SetContext(2, 0, 5.0f);
  EXPECT_EQ(crowd.ComputeLevel(), 0);
  SetContext(2, 0, 8.0f);
  EXPECT_EQ(crowd.ComputeLevel(), CZL_EnvironmentCrowdSound::kRandomLevel);
}

TEST_F(CrowdSoundTest, FallingFromLevelOneToZeroPlaysTheSpotOncePitchedNearTheLevelOneSound) {
  CZL_EnvironmentCrowdSound crowd(environment.get(), soundLib::CrowdProperties{});
  // Starting at template 0, the crowd's sound 0 is Quiet, sound 1 is Loud and sound 2 is Spot. The
  // spot is heard when the level falls from 1 to 0.
  crowd.Setup(0, library, 1.0f, 1.0f, 50.0f, 10.0f, 0, {}, 0.0f, -1.0f, 11);
  ASSERT_TRUE(crowd.IsReady());
  crowd.SetActive(true);
  crowd.SetLevel(1, false, false);
  ASSERT_EQ(crowd.GetLevel(), 1);
  // Read before the fall, because the spot takes its pitch from this sound, within 10 percent
  // either way. The small extra in the checks below only allows for float rounding.
  const float level1 = crowd.GetSound(1)->GetFreq();
  crowd.SetLevel(0, false, false);
  EXPECT_EQ(crowd.GetLevel(), 0);
  ASSERT_TRUE(crowd.IsSpotPlayed());
  EXPECT_TRUE(crowd.GetSound(2)->IsPlaying());
  const float spot = crowd.GetSound(2)->GetFreq();
  EXPECT_GE(spot, 0.9f * level1 - 1e-3f);
  EXPECT_LE(spot, 1.1f * level1 + 1e-3f);
  // Once until the crowd stops.
  crowd.GetSound(2)->Stop();
  // The last argument is force, which makes this rise start its sound again. The fall after it
  // would play the spot if it were not already marked as played.
  crowd.SetLevel(1, false, true);
  crowd.SetLevel(0, false, false);
  EXPECT_FALSE(crowd.GetSound(2)->IsPlaying());
  // A rise without force changes the level and starts nothing.
  crowd.stop();
  crowd.SetLevel(0, false, false);
  // Loud is silenced first; if it were playing after the rise, only the rise could have started
  // it.
  crowd.GetSound(1)->Stop();
  crowd.SetLevel(1, false, false);
  EXPECT_EQ(crowd.GetLevel(), 1);
  EXPECT_FALSE(crowd.GetSound(1)->IsPlaying());
}

TEST_F(CrowdSoundTest, TheRandomLevelIsTheSameAfterEveryReset) {
  CZL_EnvironmentCrowdSound crowd(environment.get(), soundLib::CrowdProperties{});
  crowd.Setup(0, library, 1.0f, 1.0f, 50.0f, 10.0f, 0, {}, 0.0f, -1.0f, 11);
  // The level is drawn again at each reset, and the draw has to repeat itself. A generator that
  // simply ran on would sooner or later give another level within the five turns.
  crowd.Reset();
  const int first = crowd.GetRandomLevel();
  for (int i = 0; i < 5; ++i) {
    crowd.Reset();
    EXPECT_EQ(crowd.GetRandomLevel(), first);
  }
  // kRandomLevel is replaced by the drawn level before it is stored, so GetLevel gives a real
  // level and not the marker.
  crowd.SetLevel(CZL_EnvironmentCrowdSound::kRandomLevel, false, false);
  EXPECT_EQ(crowd.GetLevel(), first);
}

TEST_F(EnvironmentSoundTest, ScriptsPastThreeHundredSoundsFailWithoutWritingPastTheTable) {
  // 200 + 200 passes the limit of 300, and 200 + 100 meets it exactly. The third script uses the
  // other class, so the last place also shows which class was made.
  Write("A.ens", Script(200));
  Write("B.ens", Script(200));
  Write("C.ens", Script(100, "EnvironmentCrowdSound"));
  CZL_EnvironmentSoundComponent both(soundLib::CrowdProperties{});
  // The first script stays loaded although the read as a whole fails: 200 sounds remain, and
  // nothing of the second one is added. A caller has to go by the result, not by the count.
  EXPECT_FALSE(both.ReadScript({"A.ens", "B.ens"}, nullptr, false));
  EXPECT_EQ(both.GetSoundCount(), 200);
  EXPECT_EQ(both.GetSound(200), nullptr);
  CZL_EnvironmentSoundComponent full(soundLib::CrowdProperties{});
  ASSERT_TRUE(full.ReadScript({"A.ens", "C.ens"}, nullptr, false));
  EXPECT_EQ(full.GetSoundCount(), 300);
  // The class is chosen by szClassName in the script. IsA works in one direction only: a crowd
  // passes as an environment sound, but an environment sound does not pass as a crowd.
  EXPECT_EQ(&full.GetSound(299)->GetClassIdentity(), &CZL_EnvironmentCrowdSound::s_ClassID);
  EXPECT_TRUE(full.GetSound(299)->GetClassIdentity().IsA(CObjectId("EnvironmentSound"))) << "a crowd is an environment sound";
  EXPECT_EQ(&full.GetSound(0)->GetClassIdentity(), &CZL_EnvironmentSound::s_ClassID);
  EXPECT_FALSE(full.GetSound(0)->GetClassIdentity().IsA(CObjectId("EnvironmentCrowdSound")));
  EXPECT_EQ(full.GetSound(0)->GetSoundCount(), 4);
  CZL_EnvironmentSoundComponent missing(soundLib::CrowdProperties{});
  EXPECT_FALSE(missing.ReadScript({"Missing.ens"}, nullptr, false));
  // An empty name is refused in the same way as a file that does not exist.
  EXPECT_FALSE(missing.ReadScript({""}, nullptr, false));
}

TEST_F(EnvironmentSoundTest, DetachingStopsEverySoundOnceAndTrackDistancesComeFromTheOwnersPlace) {
  // A loop at the listener and a loop heard by its distance along the track (track position 0).
  Write("Two.ens", "TXT0\n0\niEnvSoundsNumber 2\nszLibFileName Sfx\\Env\nEndStruct\n"
                   "0\niSoundIndex 3\nvPosition 0 0 0\nfMaxDist 50\nfMinDist 10\nfFreq 1\nfGain 1\n"
                   "iLoopsNumber 11\niDelay 0\nfMaxDelay -1\niDistanceType 0\nszClassName EnvironmentSound\nEndStruct\n"
                   "0\niSoundIndex 7\nvPosition 500 0 500\niDistanceType 1\nEndStruct\n");
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* owner = sound->CreateSoundComponent(2);
  CZL_EnvironmentSoundComponent environment(soundLib::CrowdProperties{});
  // No track is passed, so the second sound has no place worked out along it and stays at track
  // position 0, which the distances below count from.
  ASSERT_TRUE(environment.ReadScript({"Two.ens"}, nullptr, false));
  ASSERT_EQ(environment.GetSoundCount(), 2);
  CZL_EnvironmentSound& here = *environment.GetSound(0);
  CZL_EnvironmentSound& along = *environment.GetSound(1);
  EXPECT_EQ(along.GetDistanceType(), 1) << "keys left out keep the previous struct's values";
  EXPECT_FLOAT_EQ(along.GetMaxDist(), 50.0f);
  // Going the short way round, 990 on a track of 1000 is 10 from position 0, inside the range of
  // 50. Moving to 500 later puts the owner half a track away, and only the second sound reacts,
  // since the first goes by its place in space.
  SoundContextRecord context;
  context.b = 990.0f;  // the owner's place on a track of 1000: 10 from the sound's
  context.c = 1000.0f;
  owner->GetInput()->SetContext(context);

  environment.Update(16);
  EXPECT_FALSE(here.IsPlaying()) << "no owner yet";
  environment.Attach(true, owner);
  environment.Update(16);
  EXPECT_TRUE(here.IsPlaying());
  EXPECT_TRUE(along.IsPlaying());
  context.b = 500.0f;
  owner->GetInput()->SetContext(context);
  environment.Update(16);
  EXPECT_FALSE(along.IsPlaying()) << "500 along the track is out of range";
  EXPECT_TRUE(here.IsPlaying());

  // Attach only notes the change; the sounds are stopped by the next Update.
  environment.Attach(false, owner);
  environment.Update(16);
  EXPECT_FALSE(here.IsPlaying()) << "detached: every sound stops";
  // Started by hand behind the component's back. A detached component that stopped its sounds on
  // each update would silence it again.
  here.GetSound(0)->Play();
  environment.Update(16);
  EXPECT_TRUE(here.GetSound(0)->IsPlaying()) << "once";
  here.GetSound(0)->Stop();
  environment.Attach(true, owner);
  environment.Update(16);
  EXPECT_TRUE(here.IsPlaying()) << "attached again, in range again";
  sound->ReleaseVehicleSounds();
}

TEST_F(EnvironmentSoundTest, TrackDistancesTakeTheShortWayRoundAndMobileSoundsAreTen) {
  // For 990 and 10 the direct way is 980 and the way over the finish line is 1000 - 980 = 20, so
  // 20 is taken. At exactly half the track both ways are 500.
  struct Case {
    float sound, vehicle, distance;
  } cases[] = {{990.0f, 10.0f, 20.0f}, {10.0f, 990.0f, 20.0f}, {400.0f, 100.0f, 300.0f}, {500.0f, 0.0f, 500.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(CZL_EnvironmentSoundComponent::TrackDistance(c.sound, c.vehicle, 1000.0f), c.distance) << c.sound;
  }
  // One more sound than there are slots. The component keeps the addresses, so the vector gets its
  // full size at once and is not resized while they are registered.
  std::vector<EnvironmentMovingSound> sounds(CZL_EnvironmentSoundComponent::kMaxMobileSounds + 1);
  CZL_EnvironmentSoundComponent component(soundLib::CrowdProperties{});
  for (int i = 0; i < CZL_EnvironmentSoundComponent::kMaxMobileSounds; ++i) {
    EXPECT_TRUE(component.AddMobileSound(&sounds[static_cast<size_t>(i)])) << i;
  }
  EXPECT_FALSE(component.AddMobileSound(&sounds.back())) << "the eleventh";
  // Removing a sound that was never added is answered with false and frees no slot, so the success
  // further down comes from removing sound 3.
  EXPECT_FALSE(component.RemoveMobileSound(&sounds.back()));
  EXPECT_TRUE(component.RemoveMobileSound(&sounds[3]));
  EXPECT_TRUE(component.AddMobileSound(&sounds.back())) << "a freed slot";
  // Sound 3 is no longer registered by now; its removal returns false, which is of no interest
  // here.
  for (const EnvironmentMovingSound& sound : sounds) component.RemoveMobileSound(&sound);
}

TEST_F(EnvironmentSoundTest, TheMobileSoundFileBesideTheScriptIsReadAndFoundByName) {
  Write("Track.ens", Script(1));
  // The file has the name of the script with another extension. ReadScript is given only Track.ens
  // and finds this one by itself.
  ASSERT_TRUE(MakeImage("Track.xml",
                        "<EnvironmentMovingSoundSet><MobileSound><Name>Boat</Name><iSoundIndex>7</iSoundIndex>"
                        "<fMaxDist>80</fMaxDist></MobileSound><MobileSound><Name>Heli</Name></MobileSound>"
                        "</EnvironmentMovingSoundSet>"));
  CZL_EnvironmentSoundComponent component(soundLib::CrowdProperties{});
  ASSERT_TRUE(component.ReadScript({"Track.ens"}, nullptr, false));
  ASSERT_NE(component.GetMobileSoundSet(), nullptr);
  const EnvironmentMovingSound* boat = component.GetMobileSoundSet()->Find(CObjectId("Boat"));
  ASSERT_NE(boat, nullptr);
  EXPECT_EQ(boat->iSoundIndex, 7);
  EXPECT_FLOAT_EQ(boat->fMaxDist, 80.0f);
  EXPECT_EQ(component.GetMobileSoundSet()->Find(CObjectId("Car")), nullptr);
  // The world's copy takes a sound of its own; attached, the component plays it where the object is.
  EnvironmentMovingSound copy(*boat);
  EXPECT_EQ(copy.m_pSound, nullptr);
  // Template 7 is Y. The set's entry is only a description, and each copy has to ask for its sound
  // before it can be added and heard.
  copy.SetupSound(component.GetLibrary());
  ASSERT_NE(copy.m_pSound, nullptr);
  copy.m_bEnabled = true;
  copy.m_position = {3.0f, 0.0f, 4.0f};
  EXPECT_TRUE(component.AddMobileSound(&copy));
  // Mobile sounds need the component to be attached, but not an owner, so null will do here.
  component.Attach(true, nullptr);
  component.UpdateMobileSounds();
  EXPECT_TRUE(copy.m_pSound->IsPlaying());
  EXPECT_TRUE(copy.m_pSound->IsLooping());
  EXPECT_FLOAT_EQ(copy.m_pSound->GetMaxDist(), 80.0f);
  component.Attach(false, nullptr);
  component.UpdateMobileSounds();
  EXPECT_FALSE(copy.m_pSound->IsPlaying()) << "a detached component stops it";
  // The copy is declared after the component and is destroyed before it. Left registered, it would
  // leave the component with the address of a dead object.
  EXPECT_TRUE(component.RemoveMobileSound(&copy));
}

TEST_F(EnvironmentSoundTest, OnlyTheFirstHighlightedComponentGetsTheEnvironmentComponent) {
  Write("Track.ens", Script(2));
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  EXPECT_EQ(sound->GetEnvironmentComponent({"Track.ens"}, nullptr), nullptr) << "no component registered";
  CZL_SoundComponent& first = *sound->CreateSoundComponent(2);
  CZL_SoundComponent& second = *sound->CreateSoundComponent(2);
  // Both are highlighted when the environment component is made, and yet there is one for the
  // whole manager: a second request gives null, as does an empty list of scripts.
  first.m_bIsHighlighted = second.m_bIsHighlighted = true;
  CZL_EnvironmentSoundComponent* environment = sound->GetEnvironmentComponent({"Track.ens"}, nullptr);
  ASSERT_NE(environment, nullptr);
  EXPECT_EQ(sound->GetEnvironmentComponent({"Track.ens"}, nullptr), nullptr);
  EXPECT_EQ(sound->GetEnvironmentComponent({}, nullptr), nullptr);
  second.m_bIsHighlighted = false;
  // Making the component does not attach it. This call hands it to the highlighted component and
  // sets owner and attached state in one go.
  sound->AssignEnvironmentComponent();
  EXPECT_EQ(first.GetEnvironmentComponent(), environment);
  EXPECT_EQ(second.GetEnvironmentComponent(), nullptr);
  EXPECT_TRUE(environment->IsAttached());
  EXPECT_EQ(environment->GetOwner(), &first);
  // The environment component belongs to the pool and goes with the vehicle sounds, so the
  // environment pointer is not to be used after this.
  sound->ReleaseVehicleSounds();
  EXPECT_EQ(sound->GetPooledEnvironment(), nullptr);
}

}  // namespace environment_sound_tests
