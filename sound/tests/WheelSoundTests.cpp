// The tyre sounds: the wheel script's grid and bump sets, the passes of focused and other vehicles,
// landings, the gravel tail, culling and the pool's clones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "sound/game/SoundInput.h"
#include "sound/game/VEK_CarCollisionSoundsManager.h"
#include "sound/game/VEK_CarWheelsSoundManager.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/WavePack.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/library/ZL_WaveForm.h"
#include "sound/tests/SoundTestSupport.h"

namespace wheel_sound_tests {

using CollisionLib::MaterialsCatalog;

// Runs the wheel sound managers on files written at test time. The fixture makes a wave pack and
// bank and registers a dirt and a gravel group; the text builders then compose wheel scripts that
// refer to them. A typical test reads such a script into a manager, sets wheel statuses by hand
// and moves time on in fixed milliseconds through Update or ProcessBumps, so the expected gains,
// times and frame counts follow from the script's numbers. Later tests go through the sound
// manager's pool and a car's component instead. The sound manager is a singleton shared by the
// tests, so it is destroyed after each fixture test.
class WheelSoundTest : public soundtest::SoundLibTest {
 protected:
  // The one name serves as resource name and file name, and the bank is written from the same
  // list, so a template can be recognised by the name that TemplateOf returns.
  static std::string Wave(const std::string& name, bool is3D = true) {
    return "<Wave><szResourceName>" + name + "</szResourceName><szFileName>" + name +
           "</szFileName><fAttenuator>1</fAttenuator><ChannelId>SoundFX</ChannelId><bIs3D>" +
           (is3D ? "true" : "false") + "</bIs3D></Wave>";
  }
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    // A fatal assertion in the base set-up returns from that function only, so without this check
    // the set-up would go on with no library behind it.
    if (HasFatalFailure()) return;
    // Scripts address these waves by position: 0 is Roll, 2 Gravel, 3 Splash, 4 BumpLow, 5 BumpMid
    // and 8 BumpHigh. Inserting or reordering a name shifts the samples in Main, Layer and
    // TwoTerrains. Numbered names must stay beside their base name's role: Roll2 serves some
    // wheels in place of Roll, and BumpMid01 and BumpMid02 join BumpMid as variants.
    const std::vector<std::string> waves = {"Roll",    "Roll2",     "Gravel",    "Splash",   "BumpLow",
                                            "BumpMid", "BumpMid01", "BumpMid02", "BumpHigh", "Flat"};
    std::string pack = "<WavePack>";
    for (const std::string& n : waves) pack += Wave(n, n != "Flat");
    ASSERT_TRUE(MakeImage("Sfx/Tyres.xml", pack + "</WavePack>"));
    // The rate of 8000 is the base of the pitch checks: a script pitch of 1.0 is expected back as
    // 8000.
    WriteBank("Sfx/Tyres.xwb", waves, 4000, 8000);
    MaterialsCatalog* catalog = MaterialsCatalog::GetInstance();
    const CollisionLib::Material* dirt = catalog->AddMaterial(CObjectId("TW_M_DIRT"));
    const CollisionLib::Material* stone = catalog->AddMaterial(CObjectId("TW_M_STONE"));
    ASSERT_TRUE(dirt != nullptr && stone != nullptr);
    CollisionLib::MaterialGroup* dirtGroup = catalog->AddGroup(CObjectId("TW_DIRT"));
    CollisionLib::MaterialGroup* gravelGroup = catalog->AddGroup(CObjectId("TW_GRAVEL"));
    ASSERT_TRUE(dirtGroup != nullptr && gravelGroup != nullptr);
    // The members are a bit mask of materials, and here each group holds just one.
    dirtGroup->members = dirt->bit;
    gravelGroup->members = stone->bit;
    // The catalogue hands out the index and bit, so the tests take them from here and do not
    // assume fixed values.
    dirtId = dirtGroup->id;
    dirtIndex = static_cast<int>(dirtGroup->index);
    dirtBit = dirtGroup->bit;
    gravelId = gravelGroup->id;
    gravelIndex = static_cast<int>(gravelGroup->index);
    gravelBit = gravelGroup->bit;
  }
  void TearDown() override {
    // The pool lives in this singleton. Were it kept, the next test would meet places already
    // filled, while the pool test counts on starting at place 0.
    CZL_SoundManager::DestroyInstance();
    soundtest::SoundLibTest::TearDown();
  }
  // The temporary stream closes at the end of the statement, so the file is complete before a test
  // reads it.
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // The terrain count is only written down; the caller must append the matching Layer structs
  // itself. The extra keys go in before EndStruct, so they belong to the main struct.
  static std::string Main(int terrains, int columns, const std::string& extra = "") {
    return "TXT0\n0\nszFileName Sfx\\Tyres\niTerrains " + std::to_string(terrains) + "\niWaveforms " +
           std::to_string(columns) +
           "\nfMinDist 2\nfMaxDist 60\nfMaxDistTV 90\niSplashIndex 3\nfMaxSpeedPreset 100\niBumpLowThr 0.1\n"
           "iBumpMiddleThr 0.3\niBumpHighThr 0.6\n" + extra + "EndStruct\n";
  }
  // A layer whose curves hold at both ends: it plays at any input.
  static std::string Layer(const std::string& id, float priority, int sample, float freqY = 1.0f,
                           const std::string& bumps = "") {
    std::string s = "0\nszID " + id + "\n" + bumps + "fPriority " + std::to_string(priority) +
                    "\nfFreqWeight 0\nfGainWeight 0\niWaveFormSampleIndex " + std::to_string(sample) +
                    "\niWaveFormLowFreqHold 1\niWaveFormLowGainHold 1\niWaveFormHighFreqHold 1\niWaveFormHighGainHold 1\n";
    // Seven points spread evenly over 0 to 1, so n = 4 lies at 3/6 = 0.5. With one frequency and a
    // gain of 1 at all of them, the input does not change the pitch or volume.
    for (int n = 1; n <= 7; ++n) {
      const std::string x = std::to_string(static_cast<float>(n - 1) / 6.0f);
      s += "fWaveFormFreqPoint" + std::to_string(n) + "X " + x + "\nfWaveFormFreqPoint" + std::to_string(n) +
           "Y " + std::to_string(freqY) + "\n";
      s += "fWaveFormGainPoint" + std::to_string(n) + "X " + x + "\nfWaveFormGainPoint" + std::to_string(n) + "Y 1\n";
    }
    return s + "EndStruct\n";
  }
  // Dirt (bumps low 4, middle 5 with two numbered variants, high 8) and gravel.
  static std::string TwoTerrains() {
    // Gravel writes its -1 values out because omitted keys keep what the struct before held:
    // without them it would inherit dirt's 4, 5 and 8.
    return Main(2, 1) + Layer("TW_DIRT", 0.4f, 0, 1.0f, "iBumpIndexLow 4\niBumpIndexMiddle 5\niBumpIndexHigh 8\n") +
           Layer("TW_GRAVEL", 0.6f, 2, 1.0f, "iBumpIndexLow -1\niBumpIndexMiddle -1\niBumpIndexHigh -1\n");
  }
  // The fields not set here keep their defaults, which leave the wheel on the ground.
  SoundWheelStatus On(const CObjectId& id, int index, KIV::uint64 bit, float input = 0.5f) const {
    SoundWheelStatus status;
    status.groupId = id;
    status.groupIndex = index;
    status.groupMask = bit;
    status.input = input;
    return status;
  }
  static const char* TemplateOf(const CZL_WaveForm* layer) {
    // The layer, its sound and the sound's wave may each be missing, so a wrong set-up shows as a
    // name mismatch and not as a null dereference.
    const CZL_Sound* sound = layer != nullptr ? layer->GetSound() : nullptr;
    return sound != nullptr && sound->GetWave() != nullptr ? sound->GetWave()->m_resourceName.c_str() : "";
  }
  // A missing layer or sound counts as not playing, so a false result does not prove that the
  // layer was built.
  static bool Playing(const CZL_WaveForm* layer) {
    return layer != nullptr && layer->GetSound() != nullptr && layer->GetSound()->IsPlaying();
  }

  CObjectId dirtId, gravelId;
  int dirtIndex = 0, gravelIndex = 0;
  KIV::uint64 dirtBit = 0, gravelBit = 0;
};

TEST_F(WheelSoundTest, TheScriptBuildsOneRowPerKnownTerrainAndABumpEntryPerSlot) {
  // Dirt twice (the second priority wins), an unknown terrain between, gravel at pitch 2.5.
  Write("Tyres.whl", Main(4, 1) + Layer("TW_DIRT", 0.3f, 0, 1.0f, "iBumpIndexMiddle 5\n") + Layer("TW_NOPE", 0.7f, 0) +
                         Layer("TW_DIRT", 0.9f, 0) + Layer("TW_GRAVEL", 0.2f, 2, 2.5f));
  VEK_CarWheelsSoundManager wheels("Wheels", 4, true);
  ASSERT_TRUE(wheels.ReadScript("Tyres.whl", false));
  // Priorities are looked up by the catalogue's group index, whereas wave forms and the bump table
  // go by the slot in the script. Dirt fills slots 0 and 2 but has one priority.
  EXPECT_FLOAT_EQ(wheels.GetPriority(dirtIndex), 0.9f);
  EXPECT_FLOAT_EQ(wheels.GetPriority(gravelIndex), 0.2f);
  ASSERT_EQ(wheels.GetBumpTable().size(), 4u);
  EXPECT_STREQ(wheels.GetBumpTable()[1].terrain, "TW_NOPE");
  EXPECT_EQ(wheels.GetBumpTable()[0].middle, 5);
  EXPECT_EQ(wheels.GetBumpTable()[1].middle, 5) << "omitted keys keep the struct read before";
  for (int w = 0; w < 4; ++w) {
    const VEK_CarSingleWheelSound& wheel = *wheels.GetWheel(w);
    ASSERT_NE(wheel.GetWaveForm(1, 0), nullptr) << "a column spans every slot";
    EXPECT_EQ(wheel.GetWaveForm(1, 0)->GetSound(), nullptr) << "an unknown terrain configures nothing";
    // Wheels 1 and 2 take the numbered twin Roll2, while wheels 0 and 3 keep the plain template.
    EXPECT_STREQ(TemplateOf(wheel.GetWaveForm(0, 0)), w == 1 || w == 2 ? "Roll2" : "Roll") << w;
    ASSERT_NE(wheel.GetSplashSound(), nullptr);
    EXPECT_FALSE(wheel.GetSplashSound()->IsLooping());
    EXPECT_TRUE(wheel.GetWaveForm(0, 0)->GetSound()->IsLooping());
  }
  EXPECT_EQ(wheels.GetGravelSample(), 2);
  // Point 6 is the last of the seven. A pitch of 2.5 would give 2.5 * 8000 = 20000, which is held
  // to 2 * 8000 = 16000.
  EXPECT_FLOAT_EQ(wheels.GetWheel(0)->GetWaveForm(3, 0)->GetFreqPoint(6).y, 16000.0f) << "2.5 becomes twice the rate";
  EXPECT_FLOAT_EQ(wheels.GetWheel(0)->GetWaveForm(0, 0)->GetFreqPoint(6).y, 8000.0f);
  // The middle bump set: the template and its numbered variants.
  const BumpSoundLists* set = wheels.GetWheel(0)->FindBumpSet(dirtId);
  ASSERT_NE(set, nullptr);
  // Index 5 gives BumpMid, BumpMid01 and BumpMid02. The low set is empty because this script never
  // names a low index.
  EXPECT_EQ(set->middle.size(), 3u);
  EXPECT_TRUE(set->low.empty());
  EXPECT_NE(wheels.GetWheel(0)->GetMiddleBump(), nullptr);
}

TEST_F(WheelSoundTest, EdgeScriptsNoTerrainsTooManySlotsAndMissingFiles) {
  Write("Empty.whl", Main(0, 1));
  VEK_CarWheelsSoundManager empty("Wheels", 2, true);
  ASSERT_TRUE(empty.ReadScript("Empty.whl", false));
  EXPECT_EQ(empty.GetWheel(0)->GetWaveForm(0, 0), nullptr);
  EXPECT_EQ(empty.GetWheel(0)->GetBumpSetCount(), 0);
  EXPECT_NE(empty.GetWheel(1)->GetSplashSound(), nullptr) << "only the splash sounds";

  // Both counts exceed what a manager takes: 70 terrains are cut to 64 and 6 columns to 4. The
  // file has a single layer, so the test looks at the counts and not at the result of the read.
  Write("Big.whl", Main(70, 6) + Layer("TW_DIRT", 0.3f, 0));
  VEK_CarWheelsSoundManager big("Wheels", 1, true);
  big.ReadScript("Big.whl", false);
  EXPECT_EQ(big.GetTerrainCount(), 64);
  EXPECT_EQ(big.GetWaveFormCount(), 4);

  // Both reads go to the same manager, so the name and count checked at the end also show that
  // neither failure left anything behind.
  VEK_CarWheelsSoundManager missing("Wheels", 1, true);
  EXPECT_FALSE(missing.ReadScript("Missing.whl", false));
  // Reported: the defaults stay and the set-up finds no library.
  EXPECT_FALSE(missing.ReadScript("Missing.whl", true));
  EXPECT_STREQ(missing.GetLibraryName(), "InvalidName!");
  EXPECT_EQ(missing.GetTerrainCount(), 0);
}

TEST_F(WheelSoundTest, ALandingPlaysABumpOfItsHeightAfterTheDelay) {
  Write("Tyres.whl", TwoTerrains());
  VEK_CarWheelsSoundManager wheels("Wheels", 2, true);
  ASSERT_TRUE(wheels.ReadScript("Tyres.whl", false));
  VEK_CarSingleWheelSound& wheel = *wheels.GetWheel(1);
  const CollisionLib::MaterialGroup& dirt = wheel.GetGroup(0);
  const BumpSoundLists& set = *wheel.FindBumpSet(dirtId);
  SoundWheelStatus status = On(dirtId, dirtIndex, dirtBit);
  status.distanceFromLand = 0.5f;
  wheel.SetWheelStatus(status);
  // 400 ms lies inside the quiet start; the next call brings the total to 600 ms, past the 500, so
  // the height counts by the third call.
  wheel.ProcessBumps(dirt, {}, 1.0f, 0.8f, 400);
  EXPECT_FLOAT_EQ(wheel.m_fPeakHeight, 0.0f) << "within the first 500 ms nothing counts";
  wheel.ProcessBumps(dirt, {}, 1.0f, 0.8f, 200);
  wheel.ProcessBumps(dirt, {}, 1.0f, 0.8f, 16);
  EXPECT_FLOAT_EQ(wheel.m_fPeakHeight, 0.5f);
  // A bump needs a recorded peak followed by contact: the 0.5 noted above is measured against the
  // thresholds 0.3 and 0.6 once the distance falls to 0.
  status.distanceFromLand = 0.0f;
  wheel.SetWheelStatus(status);
  wheel.ProcessBumps(dirt, {}, 1.0f, 0.8f, 16);
  CZL_Sound3D* bump = wheel.GetCurrentBump();
  ASSERT_NE(bump, nullptr);
  EXPECT_NE(std::find(set.middle.begin(), set.middle.end(), bump), set.middle.end()) << "0.5 lies in the middle band";
  EXPECT_TRUE(bump->IsPlaying());
  EXPECT_NEAR(bump->GetGain(), 0.7f, 1e-5f);
  // The 0.8 passed to ProcessBumps scales the bank's rate, giving 6400.
  EXPECT_NEAR(bump->GetFreq(), 8000.0f * 0.8f, 1.0f);
  // Ends the bump by hand, so the low hop below starts with no bump sounding on the wheel.
  bump->Stop();
  // From 0.25 (not above 0.1 + 0.2) no peak is recorded.
  status.distanceFromLand = 0.25f;
  wheel.SetWheelStatus(status);
  wheel.ProcessBumps(dirt, {}, 1.0f, 0.8f, 16);
  EXPECT_FLOAT_EQ(wheel.m_fPeakHeight, 0.0f);
}

TEST_F(WheelSoundTest, TheFocusedVehicleRollsEachWheelOnItsTerrainAndTheGravelTailFades) {
  Write("Tyres.whl", TwoTerrains());
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* component = sound->CreateSoundComponent(2);
  // Highlighting makes this component the focused vehicle. The test of other vehicles leaves this
  // call out and sets kUnfocusedDry instead.
  sound->SetHighlightSoundComponent(component, false);
  VEK_CarWheelsSoundManager wheels("Wheels", 2, true);
  ASSERT_TRUE(wheels.ReadScript("Tyres.whl", false));
  wheels.SetOwner(component);
  wheels.SetWheelStatus(0, On(dirtId, dirtIndex, dirtBit));
  wheels.SetWheelStatus(1, On(gravelId, gravelIndex, gravelBit));
  wheels.Update({}, {}, 100, false);
  EXPECT_TRUE(Playing(wheels.GetWheel(0)->GetWaveForm(0, 0)));
  EXPECT_FALSE(Playing(wheels.GetWheel(0)->GetWaveForm(1, 0)));
  EXPECT_TRUE(Playing(wheels.GetWheel(1)->GetWaveForm(1, 0)));
  EXPECT_EQ(wheels.GetGravelWaveForm(), wheels.GetWheel(1)->GetWaveForm(1, 0));
  // A wheel in the air rolls nothing.
  SoundWheelStatus flying = On(dirtId, dirtIndex, dirtBit);
  flying.distanceFromLand = 0.3f;
  wheels.SetWheelStatus(0, flying);
  wheels.Update({}, {}, 100, false);
  EXPECT_FALSE(wheels.GetWheel(0)->GetWaveForm(0, 0)->IsActive());

  // Gravel for 1.2 s in all: its time runs from 1000 to 2200 ms, and the tail lasts as long.
  for (int i = 0; i < 10; ++i) wheels.Update({}, {}, 100, false);
  EXPECT_EQ(wheels.GetGravelTime(), 2200);
  wheels.SetWheelStatus(1, On(dirtId, dirtIndex, dirtBit));
  int frames = 0;
  // The limit of 100 frames ends the loop even if the tail never runs out, and the count below
  // then fails.
  while (wheels.GetGravelRemaining() > 0 && frames < 100) {
    wheels.Update({}, {}, 100, false);
    ++frames;
  }
  // The last gravel frame already took 100 ms off the 2200, which leaves 2100 ms, or 21 frames of
  // 100 ms.
  EXPECT_EQ(frames, 21) << "the tail also ran on the last gravel frame";
  // The layer is checked one frame after the remaining time reaches zero; by then it is off and
  // the gravel time is back at its start of 1000.
  wheels.Update({}, {}, 100, false);
  EXPECT_FALSE(wheels.GetGravelWaveForm()->IsActive());
  EXPECT_EQ(wheels.GetGravelTime(), 1000);
  // Long on gravel: the time stops at 3000.
  wheels.SetWheelStatus(1, On(gravelId, gravelIndex, gravelBit));
  // Fifty frames would bring 1000 + 5000 = 6000 ms, well past the limit.
  for (int i = 0; i < 50; ++i) wheels.Update({}, {}, 100, false);
  EXPECT_EQ(wheels.GetGravelTime(), 3000);
  // The manager is a local that outlives the release on the next line, so it is detached first and
  // keeps no pointer to the component.
  wheels.SetOwner(nullptr);
  sound->ReleaseVehicleSounds();
}

TEST_F(WheelSoundTest, OtherVehiclesSoundTheWheelOfHighestPriority) {
  Write("Tyres.whl", Main(2, 1) + Layer("TW_DIRT", 0.5f, 0) + Layer("TW_GRAVEL", 0.5f, 2));
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* component = sound->CreateSoundComponent(2);
  VEK_CarWheelsSoundManager wheels("Wheels", 2, true);
  ASSERT_TRUE(wheels.ReadScript("Tyres.whl", false));
  wheels.SetOwner(component);
  wheels.SetMode(VEK_CarWheelsSoundManager::kUnfocusedDry);
  wheels.SetTVMode(false);
  // With TV mode off the distance comes from fMaxDist, 60, and not from fMaxDistTV, 90.
  EXPECT_FLOAT_EQ(wheels.GetCullDistance(), 60.0f);
  CZL_WaveForm* dirt0 = wheels.GetWheel(0)->GetWaveForm(0, 0);
  CZL_WaveForm* gravel1 = wheels.GetWheel(1)->GetWaveForm(1, 0);

  // Equal priorities: the later wheel with the larger input wins; intensities average over both.
  SoundWheelStatus a = On(dirtId, dirtIndex, dirtBit, 0.2f);
  SoundWheelStatus b = On(gravelId, gravelIndex, gravelBit, 0.6f);
  b.wetPercentage = 0.5f;
  wheels.SetWheelStatus(0, a);
  wheels.SetWheelStatus(1, b);
  wheels.Update({}, {}, 16, false);
  EXPECT_TRUE(Playing(gravel1));
  EXPECT_FALSE(Playing(dirt0));
  // Wheel 0 is dry and wheel 1 half wet, so a mean would give 0.75; the 0.5 expected here is wheel
  // 1's share alone.
  EXPECT_FLOAT_EQ(gravel1->GetGainGlobalWeight(), 0.5f) << "the last wheel's intensity in the volume";

  // The first wheel without a group: nothing changes this frame.
  wheels.SetWheelStatus(0, SoundWheelStatus());
  wheels.SetWheelStatus(1, On(dirtId, dirtIndex, dirtBit));
  wheels.Update({}, {}, 16, false);
  EXPECT_TRUE(Playing(gravel1));

  // Fully wet ground for a dry manager: the chosen wheel stays as it was, the others stop.
  CZL_WaveForm* dirt1 = wheels.GetWheel(1)->GetWaveForm(0, 0);
  // Both dirt layers are started by hand, so that the next pass has one to leave alone and one to
  // stop.
  for (CZL_WaveForm* layer : {dirt0, dirt1}) {
    layer->SetActive(true);
    layer->Update(16);
  }
  a.wetPercentage = 1.0f;
  SoundWheelStatus wetDirt = On(dirtId, dirtIndex, dirtBit, 0.6f);
  wetDirt.wetPercentage = 1.0f;
  wheels.SetWheelStatus(0, a);
  wheels.SetWheelStatus(1, wetDirt);
  const float before = dirt1->GetGainGlobalWeight();
  wheels.Update({}, {}, 16, false);
  EXPECT_TRUE(Playing(dirt1)) << "the chosen wheel is left alone";
  EXPECT_FLOAT_EQ(dirt1->GetGainGlobalWeight(), before);
  EXPECT_FALSE(dirt0->IsActive());

  // Beyond the cull distance: stopped once; force still processes.
  wheels.SetWheelStatus(1, On(gravelId, gravelIndex, gravelBit, 0.6f));
  // At 100 units the vehicle is past the cull distance of 60.
  wheels.Update({100.0f, 0.0f, 0.0f}, {}, 16, false);
  EXPECT_FALSE(wheels.IsInRange());
  EXPECT_FALSE(gravel1->IsActive());
  // Switched on again by hand: if later frames out of range repeated the stop, the layer would go
  // off again.
  gravel1->SetActive(true);
  wheels.Update({100.0f, 0.0f, 0.0f}, {}, 16, false);
  EXPECT_TRUE(gravel1->IsActive()) << "stopped once only";
  // Culling stops the layer at once, with no Update in between.
  wheels.SetCulled(true);
  EXPECT_FALSE(gravel1->IsActive());
  // The last argument is the force flag, which here overrides both the distance and the culled
  // state.
  wheels.Update({100.0f, 0.0f, 0.0f}, {}, 16, true);
  EXPECT_TRUE(Playing(gravel1)) << "force processes a culled manager";
  wheels.SetOwner(nullptr);
  sound->ReleaseVehicleSounds();
}

TEST_F(WheelSoundTest, ThePoolClonesAReadScriptWithItsOwnSounds) {
  Write("Tyres.whl", TwoTerrains());
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  EXPECT_EQ(sound->GetWheelsSound("NONE", 2, false), nullptr);
  EXPECT_EQ(sound->GetWheelsSound("Missing.whl", 2, false), nullptr);
  EXPECT_EQ(sound->GetPooledWheels(0), nullptr) << "a failed script leaves its place empty";
  VEK_CarWheelsSoundManager* first = sound->GetWheelsSound("Tyres.whl", 2, false);
  ASSERT_NE(first, nullptr);
  // The script is found whatever the case of its name, and the clone keeps the spelling of the
  // first request. It sits at place 1, so the first manager filled the place that the failed
  // script had left empty.
  VEK_CarWheelsSoundManager* second = sound->GetWheelsSound("tyres.WHL", 2, false);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(sound->GetPooledWheels(1), second);
  EXPECT_STREQ(second->GetScriptName(), "Tyres.whl");
  for (int w = 0; w < 2; ++w) {
    const CZL_WaveForm* a = first->GetWheel(w)->GetWaveForm(0, 0);
    const CZL_WaveForm* b = second->GetWheel(w)->GetWaveForm(0, 0);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    // A clone must own its sounds, or two vehicles would start and stop the same one. Only the
    // template and the curve values are alike.
    EXPECT_NE(a->GetSound(), b->GetSound());
    EXPECT_STREQ(TemplateOf(a), TemplateOf(b));
    for (int n = 0; n < CZL_WaveForm::kPointCount; ++n) EXPECT_FLOAT_EQ(a->GetFreqPoint(n).y, b->GetFreqPoint(n).y);
    EXPECT_FLOAT_EQ(second->GetWheel(w)->m_thresholds.middle, 0.3f);
    EXPECT_EQ(second->GetWheel(w)->GetBumpSetCount(), first->GetWheel(w)->GetBumpSetCount());
  }
  EXPECT_EQ(second->GetGravelSample(), 2);
  sound->ReleaseVehicleSounds();
  EXPECT_EQ(sound->GetPooledWheels(0), nullptr);
}

}  // namespace wheel_sound_tests

namespace wheel_sound_tests {

TEST(WheelStatusMetadataTest, TheSoundInputListsItsWheelStatusRecords) {
  const KIV::Metadata::Class* input = SoundInput::GetMetadata();
  const KIV::Metadata::Property* wheels = input->GetProperty("wheelStatus");
  ASSERT_NE(wheels, nullptr);
  EXPECT_EQ(wheels->GetClass(), SoundWheelStatus::GetMetadata());
  SoundInput four(4);
  // The count is read from the instance, so it follows the 4 passed to the constructor.
  EXPECT_EQ(wheels->GetCount(&four), 4);
  const KIV::Metadata::Class* status = SoundWheelStatus::GetMetadata();
  for (const char* name : {"DistanceFromLand", "RollStonyTerrain", "RollGrassTerrain"}) {
    EXPECT_NE(status->GetProperty(name), nullptr) << name;
  }
}

}  // namespace wheel_sound_tests

namespace wheel_sound_tests {

TEST(WheelWetNameTest, TheWetNameReplacesTheExtensionOrKeepsAWetName) {
  // The last four characters are replaced by "Wet.whl", whatever they are: "a.wh" loses all four
  // and becomes "Wet.whl". "abc" has only three, so it is refused and left as it was.
  struct Case {
    const char* name;
    bool made;
    const char* wet;
  } cases[] = {{"Tyres.whl", true, "TyresWet.whl"}, {"TyresWet.whl", true, "TyresWet.whl"}, {"abc", false, "abc"},
               {"a.wh", true, "Wet.whl"}};
  for (const Case& c : cases) {
    char name[256];
    // The name is rewritten in place, so each case needs a writable buffer with room to grow.
    std::snprintf(name, sizeof name, "%s", c.name);
    EXPECT_EQ(CZL_SoundComponent::MakeWetName(name, sizeof name), c.made) << c.name;
    EXPECT_STREQ(name, c.wet) << c.name;
  }
  // A result past the room is refused, the name untouched.
  char full[256];
  // 250 characters plus ".whl" make 254. The wet name would have 257, more than the 255 that fit
  // beside the terminator.
  std::memset(full, 'x', 250);
  std::snprintf(full + 250, 6, ".whl");
  EXPECT_FALSE(CZL_SoundComponent::MakeWetName(full, sizeof full));
  EXPECT_EQ(std::strlen(full), 254u);
}

TEST_F(WheelSoundTest, TheComponentTakesDryAndWetTyresCollisionsAndFiltersWeakContacts) {
  Write("Tyres.whl", TwoTerrains());
  // The car script names only Tyres.whl; the component derives this second name itself, so the
  // file must exist under it.
  Write("TyresWet.whl", TwoTerrains());
  Write("Hits.col", "TXT0\n0\nm_szFilename Sfx\\Tyres\nm_iSurfaces 0\nm_fMaxDist 50\nEndStruct\n");
  Write("Car.txt", "TXT0\n0\nszEngineScript NONE\nszWheelsScript Tyres.whl\nszAIWheelsScript Tyres.whl\n"
                   "szCollisionsScript Hits.col\nszDamageScript NONE\nfBackFarWheelsAttenuator 0.3\n"
                   "fCockpitWheelsAttenuator 0.6\nfCockpitAIAttenuator 0.25\nfBackFarAIAttenuator 0.5\nEndStruct\n");
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* focused = sound->CreateSoundComponent(2);
  CZL_SoundComponent* other = sound->CreateSoundComponent(2);
  // The highlight is set before the scripts are read, because it decides which places are filled:
  // 0 and 2 for the focused vehicle, 1 and 3 for the other.
  sound->SetHighlightSoundComponent(focused, false);
  for (CZL_SoundComponent* c : {focused, other}) {
    c->SetCarScriptFile("Car.txt");
    ASSERT_TRUE(c->ReadScripts(true)) << "NONE damage does not fail";
  }
  ASSERT_NE(focused->GetWheels(0), nullptr);
  ASSERT_NE(focused->GetWheels(2), nullptr);
  EXPECT_EQ(focused->GetWheels(1), nullptr);
  EXPECT_STREQ(focused->GetWheels(2)->GetScriptName(), "TyresWet.whl");
  // After the read the component's own script name is the wet one, not the name given in Car.txt.
  EXPECT_STREQ(focused->GetWheelsScriptFile(), "TyresWet.whl");
  EXPECT_EQ(focused->GetWheels(2)->GetMode(), 2);
  ASSERT_NE(other->GetWheels(1), nullptr);
  EXPECT_EQ(other->GetWheels(3)->GetMode(), 3);
  EXPECT_EQ(focused->GetDamage(), nullptr);
  ASSERT_NE(focused->GetCollisions(), nullptr);

  // View 8 is BackFar; 10 the cockpit, whose AI value every other vehicle takes.
  struct View {
    int code;
    float wheels, ai;
  } views[] = {{8, 0.3f, 0.5f}, {10, 0.6f, 0.25f}};
  for (const View& v : views) {
    // Only the focused component is given the view, yet the other takes its gain from it too. For
    // view 8 the values are fBackFarWheelsAttenuator 0.3 and fBackFarAIAttenuator 0.5.
    focused->GetInput()->SetView(v.code);
    focused->UpdateInputs();
    focused->ApplyView();
    other->ApplyView();
    EXPECT_FLOAT_EQ(focused->GetWheels(0)->GetGain(), v.wheels) << v.code;
    EXPECT_FLOAT_EQ(other->GetWheels(1)->GetGain(), v.ai) << v.code;
    EXPECT_FLOAT_EQ(other->GetCollisions()->GetGain(), v.ai) << v.code;
    EXPECT_TRUE(focused->GetWheels(0)->IsActive());
  }

  // Contacts: speed squared 0.5 with impulse 50 is ignored, impulse 150 handed on.
  SoundCollisionRecord weak;
  // The filter works on the squared speed, so the root of 0.5 gives exactly the value meant.
  weak.velocity[0] = std::sqrt(0.5f);
  weak.impulse = 50.0f;
  focused->GetInput()->SetCollision(0, weak);
  focused->GetInput()->SetCollisionCount(1);
  // Cleared first, so that the check below shows UpdateInputs raising the request even when the
  // contact is dropped.
  focused->GetInput()->SetRequest(0, false);
  focused->UpdateInputs();
  EXPECT_EQ(focused->GetCollisions()->GetCollisionCount(), 0);
  EXPECT_TRUE(focused->GetInput()->IsRequested(0));
  weak.impulse = 150.0f;
  focused->GetInput()->SetCollision(0, weak);
  focused->UpdateInputs();
  EXPECT_EQ(focused->GetCollisions()->GetCollisionCount(), 1);

  // The wheel statuses and the fixed-speed flag reach every manager.
  SoundWheelStatus status;
  status.input = 0.75f;
  focused->GetInput()->SetWheelStatus(1, status);
  focused->GetInput()->SetWheelsFlag(true);
  focused->UpdateInputs();
  EXPECT_FLOAT_EQ(focused->GetWheels(2)->GetWheel(1)->GetStatus().input, 0.75f);
  EXPECT_TRUE(focused->GetWheels(0)->IsFixedSpeedMode());
  focused->SetCulled(true);
  EXPECT_TRUE(focused->GetWheels(0)->IsCulled());
  sound->ReleaseVehicleSounds();
}

}  // namespace wheel_sound_tests
