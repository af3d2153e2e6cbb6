// The engine sound: revolutions mapped into the sound range, torque filtering, range culling and
// attenuation of its layers; its script and the pool that reads a script once and clones it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "sound/game/DefaultVehicleConfig.h"
#include "sound/game/SoundInput.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_WaveForm.h"
#include "sound/tests/SoundTestSupport.h"

namespace engine_sound_tests {

// A wave-form section with gain 1 over 0 to 10000 and a pitch ratio of `ratio` everywhere.
std::string Layer(int sample, float ratio, int usage = 0) {
  // The points stand at 0, 1666, 3333, 5000, 6666, 8333 and 10000, since the integer division
  // drops the fraction; the last one still lands exactly on the end. Both curves are flat, so a
  // test can read whichever point it likes. The text ends with its own EndStruct line, which lets
  // several layers be joined by plain concatenation.
  std::string s = "0\n";
  s += "iWaveFormSampleIndex " + std::to_string(sample) + "\niUsage " + std::to_string(usage) + "\n";
  for (int n = 1; n <= 7; ++n) {
    const std::string x = std::to_string(static_cast<int>((n - 1) * 10000 / 6));
    char y[32];
    std::snprintf(y, sizeof y, "%g", ratio);
    s += "fWaveFormFreqPoint" + std::to_string(n) + "X " + x + "\nfWaveFormFreqPoint" + std::to_string(n) + "Y " + y + "\n";
    s += "fWaveFormGainPoint" + std::to_string(n) + "X " + x + "\nfWaveFormGainPoint" + std::to_string(n) + "Y 1\n";
  }
  return s + "EndStruct\n";
}

// Builds a library of two 3D waves, Low as template 0 and High as template 1, each 4410 frames at
// 22050 Hz, a fifth of a second. The layers of a script name their template by this index, and
// their pitch ratios become frequencies by this rate, so a change of order or rate changes the
// expected numbers in the tests.
class EngineSoundTest : public soundtest::SoundLibTest {
 protected:
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be asked
    // for here before more is built on it.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MakeImage("Sfx/Engine.xml",
                          "<WavePack>"
                          "<Wave><szResourceName>Low</szResourceName><szFileName>Low.wav</szFileName>"
                          "<fAttenuator>1</fAttenuator><ChannelId>Engine</ChannelId><bIs3D>true</bIs3D></Wave>"
                          "<Wave><szResourceName>High</szResourceName><szFileName>High.wav</szFileName>"
                          "<fAttenuator>1</fAttenuator><ChannelId>Engine</ChannelId><bIs3D>true</bIs3D></Wave>"
                          "</WavePack>"));
    WriteBank("Sfx/Engine.xwb", {"Low", "High"}, 4410, 22050);
  }
  void TearDown() override {
    // The manager singleton goes before the base fixture is torn down, and no pooled engine is
    // carried into the next test.
    CZL_SoundManager::DestroyInstance();
    soundtest::SoundLibTest::TearDown();
  }
  // Binary mode keeps the line ends as written. The temporary stream closes at the end of the
  // statement, so the file is complete before a script is read from it.
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // An engine script: the main section's extra lines, then the backfire section and the layers.
  static std::string Script(const std::string& main, const std::string& layers) {
    // The main argument must be empty or end with a line break, or its last key would run into
    // EndStruct. The backfire section is written even for tests that have no use for it, as the
    // layers come after it.
    return "TXT0\n0\nszFileName Sfx\\Engine\n" + main + "EndStruct\n0\nfMinGain 0\nEndStruct\n" + layers;
  }
};

TEST_F(EngineSoundTest, RevolutionsMapIntoTheSoundRangeWithTheOverRev) {
  VEK_CarEngineSound engine("Engine");
  // 6000 is cut to 5500, which still lies 500 above the top of the range. The default physical
  // range maps a value onto itself, so 300 stays 300 although it is below MinRPM: SetRPM does not
  // raise it, the next Update does.
  engine.SetRPM(6000.0f);
  EXPECT_FLOAT_EQ(engine.GetSoundRPM(), 5500.0f) << "limited to the over-rev and mapped unclamped";
  engine.SetRPM(300.0f);
  EXPECT_FLOAT_EQ(engine.GetSoundRPM(), 300.0f);
  engine.Update({}, {}, 0.0f, 16, false);
  EXPECT_FLOAT_EQ(engine.GetSoundRPM(), 500.0f) << "the update raises it to MinRPM";
  engine.Config().MinRPM = 1000.0f;
  engine.Config().MaxRPM = 9000.0f;
  // 6000 lies halfway between 1000 and 11000 and so maps halfway between MinRPM and MaxRPM: 1000 +
  // 0.5 x 8000 = 5000.
  engine.SetPhysicalRange(1000.0f, 11000.0f);
  engine.SetRPM(6000.0f);
  EXPECT_FLOAT_EQ(engine.GetSoundRPM(), 5000.0f);
  // The spans here are 0 and -500. Dividing by the first is undefined and the second would turn
  // the mapping round, so both must fall back to MinRPM.
  for (float top : {1000.0f, 500.0f}) {
    engine.SetPhysicalRange(1000.0f, top);
    engine.SetRPM(800.0f);
    EXPECT_FLOAT_EQ(engine.GetSoundRPM(), 1000.0f) << "a range without a span maps to MinRPM, top " << top;
  }
}

TEST_F(EngineSoundTest, TorqueIsSmoothedBelowNinetyPercentAndNormalisedByItsLimits) {
  VEK_CarEngineSound engine("Engine");
  // Below 0.9 x 5000 = 4500 a new torque moves the filtered one 70 percent of the way, so 50
  // coming from 0 gives 35. At 4500 itself the torque is taken whole: the limit belongs to the
  // unfiltered side.
  engine.SetSoundRPM(4499.0f);
  engine.SetTorque(50.0f);
  EXPECT_FLOAT_EQ(engine.GetFilteredTorque(), 35.0f);
  // Without this the second reading would start from 35 instead of 0, and the two steps could not
  // be compared.
  engine.SetFilteredTorque(0.0f);
  engine.SetSoundRPM(4500.0f);  // exactly 0.9 x MaxRPM
  engine.SetTorque(50.0f);
  EXPECT_FLOAT_EQ(engine.GetFilteredTorque(), 50.0f);

  soundLib::InputLoadEnginePreset preset;
  // A factor of 1 leaves the torque no share in the result: throttle 0.25 gives 25 for a torque of
  // -500 as well as for 80.
  preset.throttleToTorqueFactor = 1.0f;
  engine.SetInputLoadEnginePreset(preset);
  engine.SetThrottle(0.25f);
  for (float torque : {-500.0f, 0.0f, 80.0f}) {
    engine.SetTorque(torque);
    EXPECT_FLOAT_EQ(engine.GetFilteredTorque(), 25.0f) << "the throttle alone drives it, torque " << torque;
  }

  // A negative torque is divided by the negative limit, so -30 / -60 comes out as a positive 0.5.
  // 120 is first cut to 100 and gives 1. The last case has a minTorque of 0, which must not lead
  // to 0 / 0.
  struct Case {
    float torque, minTorque, maxTorque, normalized;
  } cases[] = {{-30.0f, -60.0f, 100.0f, 0.5f}, {120.0f, -60.0f, 100.0f, 1.0f}, {0.0f, 0.0f, 100.0f, 0.0f}};
  for (const Case& c : cases) {
    VEK_CarEngineSound e("Engine");
    e.SetMinTorque(c.minTorque);
    e.SetMaxTorque(c.maxTorque);
    e.SetSoundRPM(5000.0f);
    e.SetTorque(c.torque);
    e.Update({}, {}, 0.0f, 16, false);
    EXPECT_FLOAT_EQ(e.GetNormalizedTorque(), c.normalized) << "torque " << c.torque;
    EXPECT_LE(e.GetFilteredTorque(), c.maxTorque);
  }
}

TEST_F(EngineSoundTest, ScriptsSetTheConfigurationOnlyFromNonNegativeValuesAndScalePitchRatios) {
  // The sign decides whether a key counts: -1 leaves the default standing, while 0 is a real value
  // and overwrites it. Both the MinRPM and the MinDistAI checks show a kept default.
  Write("Plain.eng", Script("uiMinRpm -1\nuiMaxRpm 0\nfMaxDist 80\nfMinDistAI -1\n", ""));
  VEK_CarEngineSound plain("Engine");
  ASSERT_TRUE(plain.ReadScript("Plain.eng", true));
  EXPECT_EQ(plain.GetWaveFormCount(), 0) << "no uiWaveForms, no layers";
  EXPECT_EQ(plain.GetWaveForm(0), nullptr);
  EXPECT_FLOAT_EQ(plain.GetConfig().MinRPM, 500.0f) << "-1 keeps the default";
  EXPECT_FLOAT_EQ(plain.GetConfig().MaxRPM, 0.0f) << "0 sets it";
  EXPECT_FLOAT_EQ(plain.GetConfig().MaxDist, 80.0f);
  EXPECT_FLOAT_EQ(plain.GetConfig().MinDistAI, 50.0f);

  // The library has templates 0 and 1 only. The third layer still takes its place in the count,
  // but without a sound, so code that walks the layers must expect GetSound to be null.
  Write("Layers.eng", Script("uiWaveForms 3\n", Layer(0, 1.5f) + Layer(1, 3.0f) + Layer(5, 1.0f, 2)));
  VEK_CarEngineSound engine("Engine");
  ASSERT_TRUE(engine.ReadScript("Layers.eng", true));
  ASSERT_EQ(engine.GetWaveFormCount(), 3);
  EXPECT_EQ(engine.GetSoundCount(), 2) << "the layer of sample 5 finds no template";
  // The ratio is multiplied by the 22050 Hz of the template: 1.5 gives 33075, while 3.0 would give
  // 66150 and is cut to 44100.
  EXPECT_FLOAT_EQ(engine.GetWaveForm(0)->GetFreqPoint(3).y, 33075.0f);
  EXPECT_FLOAT_EQ(engine.GetWaveForm(1)->GetFreqPoint(3).y, 44100.0f) << "at most twice the rate";
  EXPECT_EQ(engine.GetWaveForm(2)->GetSound(), nullptr);
  ASSERT_NE(engine.GetSound(0), nullptr);
  EXPECT_TRUE(engine.GetSound(0)->IsLooping());
  EXPECT_EQ(engine.GetSound(0)->GetKind(), CZL_Sound3D::kKind);
  EXPECT_FLOAT_EQ(static_cast<CZL_Sound3D*>(engine.GetSound(0))->GetMaxDist(), 50.0f);

  // The script asks for 30 layers and describes none. The read still succeeds, and the places up
  // to the limit are filled with wave forms.
  Write("Many.eng", Script("uiWaveForms 30\n", ""));
  VEK_CarEngineSound many("Engine");
  EXPECT_TRUE(many.ReadScript("Many.eng", true));
  EXPECT_EQ(many.GetWaveFormCount(), VEK_CarEngineSound::kMaxWaveForms) << "cut to the places";
  EXPECT_NE(many.GetWaveForm(23), nullptr);

  VEK_CarEngineSound missing("Engine");
  EXPECT_FALSE(missing.ReadScript("Missing.eng", false));
  // The main section leaves out szFileName, and one layer is described properly, so the missing
  // library alone makes the read fail.
  Write("NoLib.eng", "TXT0\n0\nuiWaveForms 1\nEndStruct\n0\nEndStruct\n" + Layer(0, 1.0f));
  VEK_CarEngineSound noLibrary("Engine");
  EXPECT_FALSE(noLibrary.ReadScript("NoLib.eng", false)) << "no sound library named";
}

TEST_F(EngineSoundTest, TheLayersPlayTheSoundRpmAndStopOnceOutOfRange) {
  // Both layers play at the ratio 1; they differ in iUsage, 0 against 2, which decides below
  // whether the attenuation reaches them.
  Write("Bike.eng", Script("uiWaveForms 2\n", Layer(0, 1.0f) + Layer(1, 1.0f, 2)));
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* component = sound->CreateSoundComponent(2);
  VEK_CarEngineSound engine("Engine");
  ASSERT_TRUE(engine.ReadScript("Bike.eng", true));
  engine.SetOwner(component);
  engine.SetRPM(2000.0f);
  engine.Update({10.0f, 0.0f, 0.0f}, {}, 0.0f, 16, false);
  CZL_WaveForm* layer = engine.GetWaveForm(0);
  EXPECT_TRUE(layer->GetSound()->IsPlaying());
  EXPECT_EQ(layer->GetLastFreq(), 22050);
  EXPECT_FLOAT_EQ(static_cast<CZL_Sound3D*>(layer->GetSound())->GetPos().z, -2.0f) << "front of the engine";

  engine.SetAttenuationMode(0.4f, 1.0f, 0.6f, 1.0f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(layer->GetGainGlobalWeight(), 0.4f);
  EXPECT_FLOAT_EQ(engine.GetWaveForm(1)->GetGainGlobalWeight(), 1.0f) << "owner value 2 keeps its weight";
  engine.SetViewMode(4);
  engine.SetViewMode(11);
  EXPECT_EQ(engine.GetViewMode(), 4);

  // 101 m away with the culling distance of 100: off once, then untouched; with force it plays.
  engine.Update({101.0f, 0.0f, 0.0f}, {}, 0.0f, 16, false);
  EXPECT_FALSE(engine.IsInRange());
  EXPECT_FALSE(layer->IsActive());
  // Switched on again by hand: if each update out of range switched the layers off anew, the next
  // one would undo this, and the check after it would fail.
  layer->SetActive(true);
  engine.Update({101.0f, 0.0f, 0.0f}, {}, 0.0f, 16, false);
  EXPECT_TRUE(layer->IsActive()) << "later frames touch no sound";
  EXPECT_FALSE(layer->GetSound()->IsPlaying());
  engine.Update({101.0f, 0.0f, 0.0f}, {}, 0.0f, 16, true);
  EXPECT_TRUE(layer->GetSound()->IsPlaying());
  component->m_bIsHighlighted = true;
  engine.Update({101.0f, 0.0f, 0.0f}, {}, 0.0f, 16, false);
  EXPECT_TRUE(engine.IsInRange()) << "the highlighted vehicle is never out of range";
  // The component belongs to the sound manager and the engine only refers to it, so the link is
  // cut before either of them goes.
  engine.SetOwner(nullptr);
}

TEST_F(EngineSoundTest, ThePoolReadsAScriptOnceAndClonesItWithTheDefaultConfiguration) {
  // Written before the first GetInstance of this test, so the file is there whenever the manager
  // looks for it.
  ASSERT_TRUE(MakeImage("sfx/DefaultVehicleConfig.xml",
                        "<DefaultVehicleConfig><DefaultEngineConfig><MaxRPM>9000</MaxRPM></DefaultEngineConfig>"
                        "</DefaultVehicleConfig>"));
  Write("Bike.eng", Script("uiWaveForms 1\n", Layer(0, 1.0f)));
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  ASSERT_NE(sound->GetDefaultVehicleConfig(), nullptr);
  VEK_CarEngineSound* first = sound->GetEngineSound("Bike.eng", false);
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->GetConfig().MaxRPM, 9000.0f);
  // The default record replaces the whole configuration, fields it does not name included. MinRPM
  // is therefore -1 here and not the 500 that an engine made outside the pool starts with.
  EXPECT_FLOAT_EQ(first->GetConfig().MinRPM, -1.0f) << "the default record's -1 stays until a script sets it";
  EXPECT_FLOAT_EQ(first->GetConfig().MaxDistTV, -1.0f);
  EXPECT_FLOAT_EQ(sound->GetDefaultVehicleConfig()->DefaultAttenuators.Cockpit.Engine, -1.0f);

  std::remove("Bike.eng");  // a clone needs no second read
  // The other spelling still finds the pooled script, so names are compared without regard to
  // case.
  VEK_CarEngineSound* second = sound->GetEngineSound("BIKE.ENG", false);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(sound->GetPooledEngine(1), second);
  EXPECT_FLOAT_EQ(second->GetConfig().MaxRPM, 9000.0f);
  ASSERT_NE(second->GetWaveForm(0), nullptr);
  EXPECT_NE(second->GetWaveForm(0)->GetSound(), first->GetWaveForm(0)->GetSound()) << "a sound of its own";
  // The copied curve already holds hertz. Taken as a ratio again, 22050 would be multiplied by the
  // rate and end at the 44100 limit.
  EXPECT_FLOAT_EQ(second->GetWaveForm(0)->GetFreqPoint(0).y, 22050.0f) << "the curves are not scaled twice";
  EXPECT_EQ(sound->GetEngineSound("Other.eng", false), nullptr);
  EXPECT_EQ(sound->GetPooledEngine(2), nullptr) << "a failed read leaves its place empty";
  // The test never deletes first and second, because the pool owns them; after this call neither
  // pointer may be used.
  sound->ReleaseVehicleSounds();
  EXPECT_EQ(sound->GetPooledEngine(0), nullptr);
}

}  // namespace engine_sound_tests
