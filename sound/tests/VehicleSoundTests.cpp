// The vehicles' sounds in the game-audio service: components and their car scripts, the view
// attenuation, the culling of far vehicles and the loudness compression.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "kiv/audio/AudioDevice.h"
#include "kiv/tests/LogCapture.h"
#include "sound/game/SoundInput.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/VehicleSoundAccess.h"
#include "sound/game/ZL_AudioCompressor.h"
#include "sound/game/ZL_EnvironmentSoundComponent.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_WaveForm.h"
#include "sound/tests/SoundTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace vehicle_sound_tests {

class VehicleSoundTest : public soundtest::SoundLibTest {
 protected:
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    // The base SetUp may have stopped early, and its failed ASSERT does not end this function by
    // itself.
    if (HasFatalFailure()) return;
    sound = CZL_SoundManager::GetInstance();
  }
  // The sound manager is destroyed first, while the audio manager and engine it was used with
  // still exist.
  void TearDown() override {
    CZL_SoundManager::DestroyInstance();
    soundtest::SoundLibTest::TearDown();
  }
  // Writes a whole motion block and a whole set of flags, so a second call replaces both. Only
  // motion[4], the x position, varies between vehicles, which makes distances simple differences
  // in x. The third flag is the one that takes a vehicle out of the competition for audible
  // places.
  static void Place(CZL_SoundComponent& component, float x, bool exempt = false) {
    float motion[16] = {};
    motion[4] = x;
    motion[9] = -1.0f;
    motion[11] = 1.0f;
    component.GetInput()->SetMotion(motion);
    const bool flags[5] = {false, false, exempt, false, false};
    component.GetInput()->SetVehicleFlags(flags);
  }
  // Components at the given distances along x; the first is highlighted at the origin.
  std::vector<CZL_SoundComponent*> Field(const std::vector<float>& xs) {
    std::vector<CZL_SoundComponent*> out;
    for (float x : xs) {
      // The manager hands out null once its list is full, and the result is used at once, so the
      // vehicles already registered plus xs must stay within kMaxVehicles.
      CZL_SoundComponent* c = sound->CreateSoundComponent(2);
      Place(*c, x);
      out.push_back(c);
    }
    return out;
  }
  // Index i is the order of registration, which is why the expected lists in the tests line up
  // with the distances given to Field.
  std::vector<int> States(size_t count) const {
    std::vector<int> states;
    for (size_t i = 0; i < count; ++i) states.push_back(sound->GetCullState(static_cast<int>(i)));
    return states;
  }
  // Goes through the XML loader instead of setting fields, so the tests also cover reading the
  // settings. A count of -1 is written as it is and reaches the manager as a negative maximum.
  void SetCull(float range, int count, bool highlightedBased) {
    ASSERT_TRUE(MakeImage("Cull.xml", "<AudioConfig><CullConfig><cullRange>" + std::to_string(range) +
                                          "</cullRange><maxCullVehicles>" + std::to_string(count) +
                                          "</maxCullVehicles><cullHighlightedBased>" +
                                          (highlightedBased ? "true" : "false") +
                                          "</cullHighlightedBased></CullConfig></AudioConfig>"));
    ASSERT_TRUE(sound->LoadAudioGeneralSettings("Cull.xml"));
  }
  CZL_SoundManager* sound = nullptr;
};

TEST_F(VehicleSoundTest, TheComponentListHoldsThirtyFiveVehicles) {
  for (int i = 0; i < CZL_SoundManager::kMaxVehicles; ++i) ASSERT_NE(sound->CreateSoundComponent(2), nullptr) << i;
  EXPECT_EQ(sound->CreateSoundComponent(2), nullptr) << "the 36th stays silent";
  EXPECT_EQ(sound->GetSoundComponentCount(), CZL_SoundManager::kMaxVehicles);
  EXPECT_EQ(sound->GetAudioVehicle(0)->GetInput()->GetWheelCount(), 2);
  // Releasing must bring the count back to zero, since other tests rely on it to start a new field
  // from index 0 within one test.
  sound->ReleaseVehicleSounds();
  EXPECT_EQ(sound->GetSoundComponentCount(), 0);
}

TEST_F(VehicleSoundTest, TheNearestVehiclesAreHeardAndTheRestCulled) {
  struct Case {
    const char* name;
    float range;
    int count;
    std::vector<float> xs;
    std::vector<int> exempt;
    // The expected codes are 2 for heard and 1 for culled; 0 means no decision yet. The
    // highlighted vehicle takes a place itself: with a maximum of 3, the vehicles at 0, 10 and 20
    // are heard and the one at 30 is culled. The flagged vehicle at 10 ends as 1 although it is
    // near, and its place passes to the one at 20. With range and maximum both 0 even the
    // highlighted vehicle is culled.
    std::vector<int> states;
  } cases[] = {
      {"three of eight", 200.0f, 3, {0, 10, 20, 30, 40, 50, 60, 70, 80}, {}, {2, 2, 2, 1, 1, 1, 1, 1, 1}},
      {"a tie goes to the first registered", 200.0f, 2, {0, 20, 20}, {}, {2, 2, 1}},
      {"a flagged vehicle uses no place", 200.0f, 2, {0, 10, 20}, {1}, {2, 1, 2}},
      {"a negative maximum sets no limit", 200.0f, -1, {0, 10, 20, 30}, {}, {2, 2, 2, 2}},
      {"beyond the range", 25.0f, 10, {0, 10, 20, 30}, {}, {2, 2, 2, 1}},
      {"no cull settings cull all", 0.0f, 0, {0, 10}, {}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous row's vehicles so that indices restart at 0. The first cull below also
    // expects no highlighted vehicle to be left over from that row.
    sound->ReleaseVehicleSounds();
    SetCull(c.range, c.count, true);
    std::vector<CZL_SoundComponent*> field = Field(c.xs);
    // Placing again at the same x changes only the exempt flag, because Field registers its
    // vehicles without it.
    for (int i : c.exempt) Place(*field[static_cast<size_t>(i)], c.xs[static_cast<size_t>(i)], true);
    sound->CullVehicles();
    EXPECT_EQ(States(c.xs.size()), std::vector<int>(c.xs.size(), 0)) << "no highlighted vehicle, no cull";
    sound->SetHighlightSoundComponent(field[0], false);
    sound->CullVehicles();
    EXPECT_EQ(States(c.xs.size()), c.states);
    // The manager's table and the component's own flag must agree: only state 1 sets m_bCulled,
    // while 2 leaves it false.
    for (size_t i = 0; i < field.size(); ++i) EXPECT_EQ(field[i]->m_bCulled, c.states[i] == 1) << i;
    // An index past the last vehicle reads as 0 and does not fail.
    EXPECT_EQ(sound->GetCullState(static_cast<int>(c.xs.size())), 0);
  }
}

TEST_F(VehicleSoundTest, CullingFromTheListenerAndOnlyOnChanges) {
  SetCull(200.0f, 1, false);
  // The positions tell the two reference points apart. From the listener the distances are 50, 5
  // and 100, so the single place goes to the second vehicle. Measured from the highlighted one at
  // 50 they would be 0, 45 and 50, and the first vehicle would win.
  std::vector<CZL_SoundComponent*> field = Field({50, 5, 100});
  sound->SetHighlightSoundComponent(field[0], false);
  sound->CullVehicles();
  EXPECT_EQ(States(3), (std::vector<int>{1, 2, 1})) << "distances from the listener at the origin";
  field[1]->m_bCulled = false;
  // Clearing the flag behind the manager's back shows whether the next cull writes it: the
  // computed state is still 1, so a write would set it to true again.
  field[0]->m_bCulled = false;
  sound->CullVehicles();
  EXPECT_FALSE(field[0]->m_bCulled) << "an unchanged state is not handed again";
  // The reset forgets the states last handed out, so the same result counts as a change at the
  // next cull.
  sound->ResetSounds();
  sound->CullVehicles();
  EXPECT_TRUE(field[0]->m_bCulled) << "after a reset every state is handed again";
}

TEST_F(VehicleSoundTest, TheCompressorLowersTheCrowdAndLiftsTheNearest) {
  struct Case {
    const char* name;
    std::vector<float> xs;
    // Each value is a common compression plus a lift for closeness. For 2 m and 8 m the density is
    // 1/2 + 1/8 = 0.625 and 0.2 / 0.625 = 0.32; the lifts are 0.5 and 0.25, giving 0.82 and 0.57.
    // For 4 m and 8 m the density is about 0.377, and 0.2 / 0.377, about 0.53, is held at 0.4,
    // giving 0.9 and 0.65. At 12.5 m and beyond the expected values contain no lift, so a lone
    // vehicle at 100 m gets 0.4. An empty list marks the crowd, checked separately.
    std::vector<float> attenuators;
  } cases[] = {
      {"a lone distant vehicle", {100}, {0.4f}},
      {"a crowd summing to 0.8", std::vector<float>(10, 12.5f), {}},
      {"4 m and 8 m in a quiet field", {4, 8, 1000, 1000}, {0.9f, 0.65f, 0.4f, 0.4f}},
      {"2 m and 8 m", {2, 8}, {0.82f, 0.57f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new compressor for each row, so it holds no components that the release below takes away.
    CZL_AudioCompressor compressor;
    sound->ReleaseVehicleSounds();
    std::vector<CZL_SoundComponent*> field = Field(c.xs);
    for (CZL_SoundComponent* component : field) EXPECT_TRUE(compressor.AddComponent(component));
    // Measure gathers the density from the added components, and Apply then turns it into each
    // one's m_fLimiterAttenuator; the order matters because Apply works from the measured value.
    compressor.Measure();
    EXPECT_TRUE(compressor.Apply());
    if (c.attenuators.empty()) {
      // 10 x 1/12.5 = 0.8: 0.2 / 0.8 is raised to the maximum compression 0.25.
      EXPECT_NEAR(compressor.GetDensity(), 0.8f, 1e-5f);
      for (CZL_SoundComponent* component : field) EXPECT_NEAR(component->m_fLimiterAttenuator, 0.25f, 1e-5f);
      continue;
    }
    for (size_t i = 0; i < field.size(); ++i) EXPECT_NEAR(field[i]->m_fLimiterAttenuator, c.attenuators[i], 1e-5f) << i;
  }
  CZL_AudioCompressor compressor;
  std::vector<CZL_SoundComponent*> field = Field({0, 3});
  // Sets the flag directly, without the manager, because the compressor takes its components one
  // by one. A highlighted vehicle keeps 1.0 and adds nothing to the density, though at 3 m it
  // would otherwise add 1/3. The one at distance 0 adds nothing either, where 1/distance has no
  // value, yet still gets 0.4 + 0.5 = 0.9.
  field[1]->m_bIsHighlighted = true;
  for (CZL_SoundComponent* component : field) compressor.AddComponent(component);
  compressor.Measure();
  compressor.Apply();
  EXPECT_FLOAT_EQ(compressor.GetDensity(), 0.0f) << "at the listener and highlighted: no density";
  EXPECT_FLOAT_EQ(field[1]->m_fLimiterAttenuator, 1.0f);
  EXPECT_NEAR(field[0]->m_fLimiterAttenuator, 0.9f, 1e-5f);
  soundLib::AudioCompressorProperties off;
  off.m_bEnabled = false;
  compressor.Init(off);
  // 0.3 differs from the 0.9 computed above, so a disabled compressor that still wrote would be
  // noticed.
  field[0]->m_fLimiterAttenuator = 0.3f;
  compressor.Measure();
  EXPECT_FALSE(compressor.Apply());
  EXPECT_FLOAT_EQ(field[0]->m_fLimiterAttenuator, 0.3f) << "disabled: the last value stays";
}

// The providers read every feature from one call each frame, and some one feature at a time: each
// bit of the mask and each single answer is what the component's own getter says, and they follow
// the component as its highlight and environment move between vehicles.
TEST_F(VehicleSoundTest, TheFeaturesAreTheComponentsGettersAndFollowTheComponent) {
  using Access = VehicleSoundServices::ISoundAccess;
  VehicleSoundAccess& access = VehicleSoundAccess::Instance();
  CZL_BaseVehicle vehicle;
  EXPECT_EQ(access.GetFeatures(vehicle), 0u) << "no sound component";
  CZL_SoundComponent* component = sound->CreateSoundComponent(2);
  // Exists only to take the highlight away from the component under test.
  CZL_SoundComponent* other = sound->CreateSoundComponent(2);
  vehicle.SetSoundComponent(component);
  CZL_EnvironmentSoundComponent environment(soundLib::CrowdProperties{});
  struct Step {
    const char* what;
    CZL_SoundComponent* highlighted;
    CZL_EnvironmentSoundComponent* environment;
    KIV::uint32 expected;
  };
  const KIV::uint32 highlight = 1u << Access::kHighlighted;
  const KIV::uint32 raceState = 1u << Access::kRaceState;
  // The rows run in order on the same component, each setting both highlight and environment. The
  // fourth moves the highlight while the environment stays, so one bit must drop without the
  // other. The last row hands back null, which matters because the component belongs to the
  // manager and outlives the local environment object.
  const Step steps[] = {
      {"plain", nullptr, nullptr, 0u},
      {"highlighted", component, nullptr, highlight},
      {"with the environment", component, &environment, highlight | raceState},
      {"the highlight moved on", other, &environment, raceState},
      {"the environment taken back", other, nullptr, 0u},
  };
  for (const Step& step : steps) {
    sound->SetHighlightSoundComponent(step.highlighted, false);
    component->SetEnvironmentComponent(step.environment);
    const KIV::uint32 features = access.GetFeatures(vehicle);
    EXPECT_EQ(features, step.expected) << step.what;
    // Pairs each feature with the getter that defines it. Built anew for every step, because the
    // getters' answers change as the highlight and environment move.
    const struct {
      Access::EFeature feature;
      bool own;
    } reads[] = {
        {Access::kTurboSounds, component->GetTurbine() != nullptr},
        {Access::kBackfireSounds, component->HasExhaustPops()},
        {Access::kAntiLag, component->HasAntilagSounds()},
        {Access::kDamagedEngineSound, component->HasSnappedPistonSound()},
        {Access::kRattle, component->GetDamage() != nullptr},
        {Access::kRaceState, component->GetEnvironmentComponent() != nullptr},
        {Access::kAuxiliaryLevel, component->HasWindEffect()},
        {Access::kHighlighted, component->m_bIsHighlighted},
        {Access::kCodriverVoices, component->GetCodriverVoiceInput() != nullptr},
    };
    // A feature added to the enumeration stops the build until its getter has a row here.
    static_assert(sizeof reads / sizeof reads[0] == Access::kFeatureCount, "every feature");
    KIV::uint32 own = 0;
    for (const auto& read : reads) {
      // The bit position is the enumeration value, so the mask rebuilt from the getters can be
      // compared whole with the one from GetFeatures.
      if (read.own) own |= 1u << read.feature;
      EXPECT_EQ(access.HasFeature(vehicle, read.feature), read.own) << step.what << ": " << read.feature;
    }
    EXPECT_EQ(features, own) << step.what;
  }
  vehicle.SetSoundComponent(nullptr);
  EXPECT_FALSE(access.HasFeature(vehicle, Access::kHighlighted)) << "no sound component";
  // With every bit of the mask set, only a range check on the feature can give false, and shifting
  // by a negative or too large amount would be undefined.
  EXPECT_FALSE(Access::Has(~0u, Access::kFeatureCount)) << "past the enumeration";
  EXPECT_FALSE(Access::Has(~0u, static_cast<Access::EFeature>(-1)));
}

// Adds the files of one bike to the fixture: a one-wave bank, an engine script that plays it and a
// car script that names the engine script. Tests bind vehicle ids to Bike.txt and let the manager
// follow that chain.
class VehicleScriptTest : public VehicleSoundTest {
 protected:
  void SetUp() override {
    VehicleSoundTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MakeImage("Sfx/Engine.xml",
                          "<WavePack><Wave><szResourceName>Low</szResourceName><szFileName>Low.wav</szFileName>"
                          "<fAttenuator>1</fAttenuator><ChannelId>Engine</ChannelId><bIs3D>true</bIs3D></Wave>"
                          "</WavePack>"));
    WriteBank("Sfx/Engine.xwb", {"Low"}, 4410, 22050);
    std::string layer = "0\niWaveFormSampleIndex 0\n";
    // Gives the layer seven points on both curves with x from 0 to 12000 in steps of 2000 and y
    // always 1, so the curves are flat and add no variation of their own.
    for (int n = 1; n <= 7; ++n) {
      const std::string x = std::to_string((n - 1) * 2000);
      const std::string k = std::to_string(n);
      layer += "fWaveFormFreqPoint" + k + "X " + x + "\nfWaveFormFreqPoint" + k + "Y 1\nfWaveFormGainPoint" + k + "X " + x +
               "\nfWaveFormGainPoint" + k + "Y 1\n";
    }
    std::ofstream("Bike.eng") << "TXT0\n0\nszFileName Sfx\\Engine\nuiWaveForms 1\nEndStruct\n0\nEndStruct\n" << layer
                              << "EndStruct\n";
    // The three attenuators cover the cases that matter: -1 must leave the default, 0 must be
    // taken as a real value, and 0.3 is an ordinary replacement. The temporary stream closes at
    // the end of the statement, so the file is complete before a test reads it.
    std::ofstream("Bike.txt") << "TXT0\n0\nszEngineScript Bike.eng\nszDamageScript NONE\nfCockpitEngineAttenuator -1\n"
                                 "fBackNearEngineAttenuator 0\nfBackFarAIAttenuator 0.3\nEndStruct\n";
  }
};

TEST_F(VehicleScriptTest, CarScriptAttenuatorsReplaceOnlyFromZeroUpAndSetTheView) {
  // Both ids share one script, so the second vehicle can be given a copy of the first one's
  // engine. BIKE_C has no entry on purpose.
  const CZL_SoundManager::ScriptBinding bindings[] = {{CObjectId("BIKE_A"), "Bike.txt"}, {CObjectId("BIKE_B"), "Bike.txt"}};
  CZL_SoundComponent* highlighted = sound->CreateSoundComponent(2);
  CZL_SoundComponent* other = sound->CreateSoundComponent(2);
  CZL_SoundComponent* unbound = sound->CreateSoundComponent(2);
  sound->SetScriptBindings(bindings, 2);
  sound->PrepareVehicleSounds();
  const CObjectId ids[] = {CObjectId("BIKE_A"), CObjectId("BIKE_B"), CObjectId("BIKE_C")};
  // ids[i] belongs to the i-th component created, so the order of creation decides which vehicle
  // gets which script. The bindings must be set and prepared before this call.
  sound->SetupVehicleSounds(ids, 3, false, 1);
  ASSERT_NE(highlighted->GetEngine(), nullptr);
  ASSERT_NE(other->GetEngine(), nullptr);
  EXPECT_EQ(unbound->GetEngine(), nullptr) << "a vehicle without a binding stays silent";
  EXPECT_EQ(sound->GetPooledEngine(1), other->GetEngine()) << "the second vehicle's engine is a clone";
  EXPECT_FLOAT_EQ(highlighted->m_sAttenuators.Cockpit.Engine, 1.0f) << "-1 keeps the default";
  EXPECT_FLOAT_EQ(highlighted->m_sAttenuators.BackNear.Engine, 0.0f) << "0 silences it";
  EXPECT_EQ(highlighted->GetCarScriptId(), CObjectId("Bike.txt"));

  sound->SetHighlightSoundComponent(highlighted, false);
  // A view change takes three steps: the code goes into the input, UpdateInputs brings it to the
  // component and ApplyView sets the engine's attenuators.
  highlighted->GetInput()->SetView(1);
  highlighted->UpdateInputs();
  highlighted->ApplyView();
  EXPECT_FLOAT_EQ(highlighted->GetEngine()->GetEngineAttenuator(), 0.0f);
  EXPECT_FLOAT_EQ(highlighted->GetEngine()->GetTransmissionAttenuator(), 0.5f) << "external side";
  EXPECT_EQ(highlighted->GetEngine()->GetViewMode(), 1);
  EXPECT_FLOAT_EQ(CZL_SoundComponent::GetAIAttenuator(), 0.8f);
  // The AI attenuator is static and was set by the highlighted component's ApplyView, so that call
  // has to come before another vehicle's ApplyView can pick up 0.8.
  other->ApplyView();
  EXPECT_FLOAT_EQ(other->GetEngine()->GetEngineAttenuator(), 0.8f) << "others take the AI attenuator";

  // Views 2 and 8 share the back-far values, where the script's 0.3 shows up as the AI attenuator.
  // View 5 silences the transmission while the engine stays at 1. Only code 10 counts as inside.
  struct View {
    int code;
    float engine, transmission, ai;
    int mode;
  } views[] = {{10, 1.0f, 1.0f, 1.0f, 10}, {2, 0.5f, 0.5f, 0.3f, 2}, {8, 0.5f, 0.5f, 0.3f, 2}, {5, 1.0f, 0.0f, 1.0f, 5},
               {4, 0.9f, 1.0f, 0.9f, 4}};
  for (const View& v : views) {
    highlighted->GetInput()->SetView(v.code);
    highlighted->UpdateInputs();
    highlighted->ApplyView();
    EXPECT_FLOAT_EQ(highlighted->GetEngine()->GetEngineAttenuator(), v.engine) << v.code;
    EXPECT_FLOAT_EQ(highlighted->GetEngine()->GetTransmissionAttenuator(), v.transmission) << v.code;
    EXPECT_FLOAT_EQ(CZL_SoundComponent::GetAIAttenuator(), v.ai) << v.code;
    EXPECT_EQ(highlighted->GetEngine()->GetViewMode(), v.mode) << v.code;
    EXPECT_EQ(highlighted->m_isInsideView, v.code == 10) << v.code;
  }
}

// A vehicle whose car script is not there rides silently, and the set-up says which one it is; the
// summary counts the engines heard.
TEST_F(VehicleScriptTest, AMissingCarScriptIsSaidWithItsVehicleAndTheBikeStaysSilent) {
  const CZL_SoundManager::ScriptBinding bindings[] = {{CObjectId("BIKE_A"), "Bike.txt"},
                                                      {CObjectId("BIKE_B"), "Media\\Missing.xml"}};
  CZL_SoundComponent* heard = sound->CreateSoundComponent(2);
  CZL_SoundComponent* silent = sound->CreateSoundComponent(2);
  sound->SetScriptBindings(bindings, 2);
  sound->PrepareVehicleSounds();
  const CObjectId ids[] = {CObjectId("BIKE_A"), CObjectId("BIKE_B")};
  // Opened after the preparation, so the text holds only what is logged from the set-up onwards.
  kivtest::LogCapture log("/LIBS/SOUNDLIB");
  sound->SetupVehicleSounds(ids, 2, false, 1);
  const std::string text = log.Take();
  EXPECT_NE(heard->GetEngine(), nullptr);
  EXPECT_EQ(silent->GetEngine(), nullptr);
  // The number in the message is the zero-based index into ids, so vehicle 1 is BIKE_B.
  EXPECT_NE(text.find("vehicle 1: its sound scripts (\"Media\\Missing.xml\") could not all be read"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("vehicle 0:"), std::string::npos) << text;
  EXPECT_NE(text.find("race sounds: 1 of 2 vehicle(s) with an engine sound"), std::string::npos) << text;
}

TEST_F(VehicleScriptTest, ACulledComponentUpdatesNothingButHandsOnItsLimiter) {
  const CZL_SoundManager::ScriptBinding bindings[] = {{CObjectId("BIKE_A"), "Bike.txt"}};
  CZL_SoundComponent* component = sound->CreateSoundComponent(2);
  sound->SetScriptBindings(bindings, 1);
  sound->PrepareVehicleSounds();
  const CObjectId id("BIKE_A");
  sound->SetupVehicleSounds(&id, 1, false, 1);
  VEK_CarEngineSound* engine = component->GetEngine();
  ASSERT_NE(engine, nullptr);
  // The first two limits bound the physical RPM that is later mapped to the sound's range, and the
  // third arrives as the maximum torque.
  const float limits[4] = {10000.0f, 1000.0f, 80.0f, -20.0f};
  component->GetInput()->SetEngineLimits(limits);
  EXPECT_TRUE(component->InitEngineLimits());
  EXPECT_TRUE(component->m_bInit);
  EXPECT_FLOAT_EQ(engine->GetMaxTorque(), 80.0f);
  EXPECT_FLOAT_EQ(engine->GetConfig().physicalMaxRPM, 10000.0f);

  SoundEngineState state;
  state.rpm = 5500.0f;
  component->GetInput()->SetEngineState(state);
  // Culling is switched on after the state is stored but before Update, so the stored 5500 RPM
  // must not get through, while the limiter value set next must.
  component->SetCulled(true);
  component->m_fLimiterAttenuator = 0.35f;
  component->Update(0.016f, false);
  EXPECT_FLOAT_EQ(engine->GetSoundRPM(), 500.0f) << "no input reached the engine";
  EXPECT_FLOAT_EQ(engine->GetLimiterAttenuator(), 0.35f);
  EXPECT_FALSE(engine->GetWaveForm(0)->IsActive());
  component->SetCulled(false);
  component->Update(0.016f, false);
  // (5500 - 1000) / (10000 - 1000) = 0.5, and 500 + 0.5 x 4500 = 2750. The state is not set again
  // after culling ends: the input kept it, and the first normal Update delivers it.
  EXPECT_FLOAT_EQ(engine->GetSoundRPM(), 2750.0f) << "5500 of 1000 to 10000 in 500 to 5000";
}

}  // namespace vehicle_sound_tests
