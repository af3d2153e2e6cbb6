// The engine sound's extras: the rpm oscillator, the backfire loop, the transmission and exhaust
// layers, the rev sequence, the kit sounds and the gear-change wobble.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "genericlib/math/Ran0Random.h"
#include "sound/game/AudioConfig.h"
#include "sound/game/RPMOscillator.h"
#include "sound/game/SoundInput.h"
#include "sound/game/TurbineSound.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/VEK_RevEngineSound.h"
#include "sound/game/VEK_TransmissionSound.h"
#include "sound/game/ZL_BackFireSound.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_WaveForm.h"
#include "sound/tests/SoundTestSupport.h"

namespace engine_extras_tests {

// ---- oscillator ---------------------------------------------------------------------------------

EngineDynamics Zone(float minF, float maxF) {
  // The percentages are fractions of the range given to BuildCurves. With 1000 and 11000 rpm the
  // curve runs over the full range and its peak lies at 1000 + 0.5 * 10000 = 6000 rpm, which is
  // why the tests sample there.
  EngineDynamics e;
  e.useOscillator = true;
  e.minRPMPercentage = 0.0f;
  e.maxRPMPeakPercentage = 0.5f;
  e.maxRPMPercentage = 1.0f;
  e.maxPeak = 100.0f;
  e.minFrequency = minF;
  e.maxFrequency = maxF;
  e.minRPMDerivative = e.maxRPMDerivative = 0.0f;  // a flat start and end: no overshoot
  return e;
}

// Compute takes seconds, rpm, speed and the two speed limits. Speed 4 under the limit 10 gives
// depth 0.4 in the low zone, 10 and 15 belong to neither zone, 25 is half way into the high zone
// and 30 has already left it.
TEST(RPMOscillatorTest, TheSpeedChoosesTheZoneAndItsDepth) {
  RPMOscillator osc;
  EXPECT_FALSE(osc.GetConfig().LowSpeedOscillation.useOscillator) << "no file: defaults";
  EXPECT_FLOAT_EQ(osc.GetConfig().LowSpeedOscillation.speedOffset, 0.0f);
  EXPECT_FLOAT_EQ(osc.Compute(0.1f, 6000.0f, 4.0f, 10.0f, 20.0f), 0.0f) << "zone off: silent";
  osc.Config().LowSpeedOscillation = Zone(1.0f, 1.0f);
  osc.Config().HighSpeedOscillation = Zone(1.0f, 1.0f);
  osc.BuildCurves(1000.0f, 11000.0f);
  // At the peak (6000 rpm) the amplitude is 100, the offset sin(t w) (1 - f) 100.
  struct Case {
    float speed;
    float f;  // depth in the zone, < 0 for none
  } cases[] = {{4.0f, 0.4f}, {10.0f, -1.0f}, {15.0f, -1.0f}, {25.0f, 0.5f}, {30.0f, -1.0f}};
  for (const Case& c : cases) {
    // Compute adds its seconds to a running time, so a shared oscillator would carry the phase of
    // one case into the next. A new one starts at time 0 and makes sin(0.1 w) the exact
    // expectation.
    RPMOscillator o;
    o.Config() = osc.GetConfig();
    o.BuildCurves(1000.0f, 11000.0f);
    const float v = o.Compute(0.1f, 6000.0f, c.speed, 10.0f, 20.0f);
    // At 1 Hz and 0.1 s the sine is 0.588. Speed 4 then expects 0.588 * 0.6 * 100 = 35.3 and speed
    // 25 expects 0.588 * 0.5 * 100 = 29.4.
    const float expected = c.f < 0.0f ? 0.0f : std::sin(0.1f * 6.2831855f) * (1.0f - c.f) * 100.0f;
    EXPECT_NEAR(v, expected, 1e-3f) << "speed " << c.speed;
  }
}

TEST(RPMOscillatorTest, TheAmplitudeCurvePeaksBetweenItsEnds) {
  EngineDynamics e = Zone(1.0f, 1.0f);
  // The narrower fractions move the ends to 1000 + 0.2 * 10000 = 3000 and 1000 + 0.8 * 10000 =
  // 9000 rpm, while the peak stays at 6000.
  e.minRPMPercentage = 0.2f;
  e.maxRPMPercentage = 0.8f;
  RPMOscillator::AmplitudeCurve curve;
  RPMOscillator::BuildCurve(e, 1000.0f, 11000.0f, curve);
  EXPECT_FLOAT_EQ(curve.Start(), 3000.0f);
  EXPECT_FLOAT_EQ(curve.End(), 9000.0f);
  EXPECT_NEAR(curve.Value(6000.0f), 100.0f, 1e-3f);
  EXPECT_NEAR(curve.Value(3000.0f), 0.0f, 1e-3f);
  EXPECT_NEAR(curve.Value(9000.0f), 0.0f, 1e-3f);
  EXPECT_GT(curve.Value(5000.0f), curve.Value(4000.0f));
  RPMOscillator osc;
  osc.Config().LowSpeedOscillation = e;
  osc.BuildCurves(1000.0f, 11000.0f);
  // One rpm outside either end must give exactly 0, hence the comparison without tolerance. The
  // later check for a non-zero value at the peak holds because at 1 Hz the sine vanishes at
  // multiples of 0.5 s, and three steps of 0.1 s cannot reach the first of them.
  EXPECT_EQ(osc.Compute(0.1f, 2999.0f, 4.0f, 10.0f, 20.0f), 0.0f);
  EXPECT_EQ(osc.Compute(0.1f, 9001.0f, 4.0f, 10.0f, 20.0f), 0.0f);
  EXPECT_NE(osc.Compute(0.1f, 6000.0f, 4.0f, 10.0f, 20.0f), 0.0f);
}

TEST(RPMOscillatorTest, TheFrequencyFollowsTheDepthAndThePhaseStaysContinuous) {
  RPMOscillator osc;
  // The depth blends the two frequencies: at f 0.5 it is 2 + 0.5 * (6 - 2) = 4 Hz. The same depth
  // scales the amplitude by 1 - f.
  osc.Config().LowSpeedOscillation = Zone(2.0f, 6.0f);
  osc.BuildCurves(1000.0f, 11000.0f);
  // Speed 5 of 10: f 0.5, 4 Hz at half the amplitude.
  const float v = osc.Compute(0.05f, 6000.0f, 5.0f, 10.0f, 20.0f);
  EXPECT_NEAR(osc.GetAngularFrequency(), 4.0f * 6.2831855f, 1e-4f);
  EXPECT_NEAR(v, std::sin(0.05f * 4.0f * 6.2831855f) * 0.5f * 100.0f, 1e-3f);
  // Deeper (f 0.25 -> 3 Hz): the phase before the new seconds equals the previous phase.
  const float phase = osc.GetTime() * osc.GetAngularFrequency();
  // Passing 0 seconds isolates the correction made when the frequency changes. The time is
  // rescaled: 0.05 s at 4 Hz is 0.2 of a turn, and at 3 Hz the same 0.2 turn needs a time of
  // 0.0667 s. Without it the sine would jump at a speed change.
  osc.Compute(0.0f, 6000.0f, 2.5f, 10.0f, 20.0f);
  EXPECT_NEAR(osc.GetTime() * osc.GetAngularFrequency(), phase, 1e-4f);
  // A zone without frequency is silent and keeps the phase time.
  osc.Config().LowSpeedOscillation.minFrequency = osc.Config().LowSpeedOscillation.maxFrequency = 0.0f;
  const float time = osc.GetTime();
  // A frequency of 0 gives no ratio by which the time could be rescaled, so both the result and
  // the stored time are checked: the result is 0 and the time does not take in the 0.1 s.
  EXPECT_EQ(osc.Compute(0.1f, 6000.0f, 5.0f, 10.0f, 20.0f), 0.0f);
  EXPECT_FLOAT_EQ(osc.GetTime(), time);
}

// ---- backfire -----------------------------------------------------------------------------------

struct BackfireRun {
  // How long the torque is held high before it drops. The other fields are the state, remaining
  // loop seconds and gain expected straight after the drop; the last two are not compared when the
  // loop does not play.
  float pullSeconds;
  bool plays;
  float remaining;
  float level;
};

// The expected numbers fit a pull that starts to count at 1 s and saturates at 7 s. A pull of 3 s
// gives (3 - 1) / (7 - 1) = 1/3, so the duration is 0.5 + 29.5 / 3 = 10.33 s and the gain 0.3 +
// 0.7 / 3 = 0.533. At 0.8 s nothing plays, and 10 s is held at the maxima.
TEST(BackFireSoundTest, TheLongerThePullTheLongerAndLouderTheLoop) {
  const BackfireRun runs[] = {{3.0f, true, 0.5f + 29.5f / 3.0f, 0.3f + 0.7f / 3.0f},
                              {0.8f, false, 0.0f, 0.0f},
                              {10.0f, true, 30.0f, 1.0f}};
  for (const BackfireRun& r : runs) {
    CZL_BackFireSound b;
    // Rounding matters because a float quotient such as 3.0 / 0.1 can land just below the whole
    // number, and a plain cast would then drop one step.
    const int steps = static_cast<int>(std::lround(r.pullSeconds / 0.1f));
    for (int i = 0; i < steps; ++i) b.Update(120.0f, 0.1f, {}, {});
    // The release step lasts 0 seconds, so the loop starts but none of its duration has been
    // counted down when the remaining time is read.
    b.Update(-20.0f, 0.0f, {}, {});
    EXPECT_EQ(b.GetState() == CZL_BackFireSound::kPlaying, r.plays) << r.pullSeconds;
    if (!r.plays) continue;
    EXPECT_NEAR(b.GetRemainingTime(), r.remaining, 1e-3f) << r.pullSeconds;
    EXPECT_NEAR(b.GetLevel(), r.level, 1e-4f) << r.pullSeconds;
  }
}

TEST(BackFireSoundTest, ThrottleStopsThePlayingLoopAndEqualTimeSettingsPlayTheMaxima) {
  auto playing = [](CZL_BackFireSound& b) {
    // Thirty steps of 0.1 s make the 3 s pull that the previous test shows to be long enough; the
    // negative torque then starts the loop.
    for (int i = 0; i < 30; ++i) b.Update(120.0f, 0.1f, {}, {});
    b.Update(-20.0f, 0.0f, {}, {});
  };
  // (The loop's state machine runs without a sound; it then only counts.)
  CZL_BackFireSound b;
  playing(b);
  ASSERT_EQ(b.GetState(), CZL_BackFireSound::kPlaying);
  // The values 9 and 11 lie on either side of the torque at which a playing loop is given up: the
  // lower one lets it run on, the higher one puts it back to idle.
  b.Update(9.0f, 0.1f, {}, {});
  EXPECT_EQ(b.GetState(), CZL_BackFireSound::kPlaying);
  b.Update(11.0f, 0.1f, {}, {});
  EXPECT_EQ(b.GetState(), CZL_BackFireSound::kIdle);

  CZL_BackFireSound equal;
  // With both times at 7 the usual fraction would be (t - 7) / (7 - 7). The pull below lasts 80 *
  // 0.1 = 8 s so that it clearly passes the threshold.
  equal.SetTimeTreshold(7.0f);
  equal.SetMaxTimeValueAccumulator(7.0f);
  for (int i = 0; i < 80; ++i) equal.Update(120.0f, 0.1f, {}, {});
  equal.Update(-20.0f, 0.0f, {}, {});
  EXPECT_FLOAT_EQ(equal.GetLevel(), 1.0f) << "no span: the maxima, no division by zero";
  EXPECT_FLOAT_EQ(equal.GetRemainingTime(), 30.0f);
  equal.SetMinGain(2.0f);
  // A negative fade time is stored as 0, and the clone must carry the stored value.
  equal.SetFadeTime(-1.0f);
  // The clone takes over the settings and the remaining time but not the playing state, so it
  // begins idle. The caller owns it and deletes it.
  CZL_BackFireSound* clone = equal.Clone();
  EXPECT_EQ(clone->GetState(), CZL_BackFireSound::kIdle);
  EXPECT_FLOAT_EQ(clone->GetRemainingTime(), equal.GetRemainingTime());
  EXPECT_FLOAT_EQ(clone->GetFadeTime(), 0.0f) << "clamped setting copied";
  delete clone;
}

// ---- transmission and exhaust -----------------------------------------------------------------

TEST(TransmissionSoundTest, TheWeightFollowsTheTorqueAndTheWobbleRunsWithTheRevolutions) {
  VEK_CarEngineSound engine("Engine");
  engine.SetMaxTorque(100.0f);
  engine.SetMinTorque(-60.0f);
  engine.SetGear(1, 0, false);
  VEK_TransmissionSound t(&engine);
  t.SetOscillatorActive(false);
  t.SetNegativeTorqueWeight(2.0f);
  // A braking torque is measured against the minimum torque and scaled by the negative weight: -30
  // / -60 * 2 = 1.
  engine.SetTorque(-30.0f);
  EXPECT_FLOAT_EQ(t.Weight(0.0f), 1.0f);
  // The torque is still -30 here, so the ratio would divide by 0. The weight must come out as 0
  // instead.
  engine.SetMinTorque(0.0f);
  EXPECT_FLOAT_EQ(t.Weight(0.0f), 0.0f) << "min torque 0";
  // A driving torque is measured against the maximum, 50 / 100 = 0.5. The wobble of 0.7 passed in
  // must leave that unchanged even though the oscillator is now active.
  engine.SetTorque(50.0f);
  t.SetOscillatorActive(true);
  EXPECT_FLOAT_EQ(t.Weight(0.7f), 0.5f) << "the wobble only reaches a braking engine";

  // Each update advances the oscillator time by the frame's milliseconds plus rpm / divisor: 16 +
  // 5000 / 50 = 116, and twice that after the second update. Higher revolutions therefore make the
  // wobble run faster.
  engine.SetSoundRPM(5000.0f);
  t.SetRPMDivisor(50);
  t.Update(16, {}, {});
  EXPECT_FLOAT_EQ(t.GetOscillatorTime(), 116.0f);
  t.Update(16, {}, {});
  EXPECT_FLOAT_EQ(t.GetOscillatorTime(), 232.0f);

  // Four places: the fifth layer is refused (and not kept).
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(t.AddWaveForm(new CZL_WaveForm("L")));
  // A refused layer stays with the caller, so the test has to delete it. The four accepted ones
  // are left to the transmission sound, which clears them in DestroyWaveForms.
  auto* fifth = new CZL_WaveForm("L");
  EXPECT_FALSE(t.AddWaveForm(fifth));
  delete fifth;
  EXPECT_EQ(t.GetWaveForm(4), nullptr);
  // Neutral: the layers' gain input is 0.
  engine.SetGear(0, 0, false);
  engine.SetVehicleSpeed(80.0f);
  t.Update(16, {}, {});
  t.DestroyWaveForms();
  EXPECT_EQ(t.GetWaveForm(0), nullptr);
}

TEST(TransmissionSoundTest, AnExhaustSetStopsAtItsFirstGap) {
  VEK_CarEngineSound engine("Engine");
  VEK_ExhaustSound exhaust(&engine);
  EXPECT_FLOAT_EQ(exhaust.GetAttenuator(), 0.0f);
  // Places 0, 1 and 3 are filled and place 2 stays empty. The update walks from 0 and ends at the
  // empty place, so layers must be stored without gaps to be heard.
  for (int i : {0, 1, 3}) exhaust.SetWaveForm(i, new CZL_WaveForm("E"));
  engine.SetSoundRPM(3000.0f);
  // The attenuator starts at 0, so it has to be set before the update; the updated layers receive
  // it as their global weight.
  exhaust.SetAttenuator(0.5f);
  exhaust.Update(16, 0.25f, {});
  EXPECT_FLOAT_EQ(exhaust.GetWaveForm(0)->GetGainGlobalWeight(), 0.5f);
  EXPECT_FLOAT_EQ(exhaust.GetWaveForm(1)->GetGainGlobalWeight(), 0.5f);
  EXPECT_NE(exhaust.GetWaveForm(3)->GetGainGlobalWeight(), 0.5f) << "behind the gap: not updated";
}

// ---- gear-change wobble -------------------------------------------------------------------------

TEST(EngineKitTest, TheGearChangeWobbleIsADampedSine) {
  VEK_CarEngineSound engine("Engine");
  // The variation is a 200 rpm swing that fades linearly over 0.5 s and makes two full cycles in
  // that time, so one cycle takes 0.25 s.
  engine.StartRPMVariation(200.0f, 0.5f, 2.0f);
  // Samples at quarter cycles: at 0.0625 s the sine is 1 and the fade 1 - 0.0625 / 0.5 = 0.875,
  // giving 175. At 0.1875 s the sine is -1 and the fade 0.625, giving -125.
  const float expected[] = {0.0f, 175.0f, 0.0f, -125.0f};
  // The getter returns the value for the current time and then advances it by the step, so the
  // first call gives 0 and calling it twice in one frame would speed the wobble up.
  for (float e : expected) EXPECT_NEAR(engine.GetRPMVariation(0.0625f), e, 1e-2f);
  // Together with the four samples above these calls use up 8 * 0.0625 = 0.5 s, the whole
  // duration. The ninth call is therefore past the end.
  for (int i = 0; i < 4; ++i) engine.GetRPMVariation(0.0625f);
  EXPECT_EQ(engine.GetRPMVariation(0.0625f), 0.0f) << "over after its duration";
}

// ---- with the audio device ----------------------------------------------------------------------

class EngineExtrasTest : public soundtest::SoundLibTest {
 protected:
  static std::string Wave(const std::string& name, bool is3D = true) {
    return "<Wave><szResourceName>" + name + "</szResourceName><szFileName>" + name +
           "</szFileName><fAttenuator>1</fAttenuator><ChannelId>Engine</ChannelId><bIs3D>" +
           (is3D ? "true" : "false") + "</bIs3D></Wave>";
  }
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    // A failed ASSERT in the base SetUp leaves that function alone and does not end this one, so
    // the failure has to be asked for before more is built on it.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MakeImage("Sfx/Engine.xml", "<WavePack>" + Wave("Low") + Wave("BikeREV_Beginning") +
                                                Wave("BikeREV_LimiterLoop") + Wave("BikeREV_End") + "</WavePack>"));
    // The bank lists its waves in the same order as the XML, because scripts refer to them by
    // index. The rate of 22050 is what the later frequency checks multiply by their pitch.
    WriteBank("Sfx/Engine.xwb", {"Low", "BikeREV_Beginning", "BikeREV_LimiterLoop", "BikeREV_End"}, 4410, 22050);
    // The order is relied on by the tests: these twelve names follow the seven earlier sounds, so
    // GearUp sits at 7, GearDamaged_blocked at 7 + 9 = 16 and BackfireLoop at 7 + 11 = 18. The
    // repeated Exhaust gives two separate pops.
    const std::vector<std::string> kit = {"GearUp",  "GearDown", "GearUpHiLoad", "GearDownHiLoad", "Exhaust",
                                          "Exhaust", "Backfire", "SnappedPiston", "WindEffect",   "GearDamaged_blocked",
                                          "Antilag",  "BackfireLoop"};
    std::string pack = "<WavePack>";
    for (const std::string& n : kit) pack += Wave(n);
    ASSERT_TRUE(MakeImage("Sfx/Kit.xml", pack + "</WavePack>"));
    WriteBank("Sfx/Kit.xwb", kit, 4410, 22050);
  }
  void TearDown() override {
    // The manager is a singleton that would otherwise carry components and pooled turbines into
    // the next test. It goes before the base fixture takes down what SetUp built first.
    CZL_SoundManager::DestroyInstance();
    soundtest::SoundLibTest::TearDown();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // reader opens the file. Binary mode keeps the line ends as written.
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string Layer(int sample) {
    std::string s = "0\niWaveFormSampleIndex " + std::to_string(sample) + "\n";
    // Seven points from 0 to 12000 rpm, each with the value 1, make flat frequency and gain curves
    // that cover the scripts' 1000 to 11000 rpm. The layer then does not disturb what a test
    // measures.
    for (int n = 1; n <= 7; ++n) {
      const std::string x = std::to_string((n - 1) * 2000);
      s += "fWaveFormFreqPoint" + std::to_string(n) + "X " + x + "\nfWaveFormFreqPoint" + std::to_string(n) + "Y 1\n";
      s += "fWaveFormGainPoint" + std::to_string(n) + "X " + x + "\nfWaveFormGainPoint" + std::to_string(n) + "Y 1\n";
    }
    return s + "EndStruct\n";
  }
  // A script with one main layer, a transmission layer, two exhaust layers, the kit and the loop.
  static std::string FullScript() {
    // The counts must agree with the structures that follow: one main, one transmission and two
    // exhaust layers make the four at the end. The backfire structure comes before them, and its
    // sample index 11 is the twelfth kit wave, BackfireLoop.
    return "TXT0\n0\nszFileName Sfx\\Engine\nszCarKitFileName Sfx\\Kit\nuiMinRpm 1000\nuiMaxRpm 11000\n"
           "uiWaveForms 1\niTransmissionWaveforms 1\nbTransmissionActive 1\niExhaustWaveformsCount 2\n"
           "bExhaustActive 1\nbHasLoopingBackfire 1\nEndStruct\n0\nfMinGain 0.3\nfMaxGain 1\nfMinDuration 0.5\nfMaxDuration 4\n"
           "fAccumulatorTreshold 100\nfReleaseTreshold -15\nfDeactivationTreshold 10\nfTimeTreshold 1\n"
           "fMaxTimeValue 7\nfFadeTime 0.1\niSampleIndex 11\nEndStruct\n" +
           Layer(0) + Layer(0) + Layer(0) + Layer(0);
  }
  std::unique_ptr<VEK_CarEngineSound> Read() {
    Write("Bike.eng", FullScript());
    auto engine = std::make_unique<VEK_CarEngineSound>("Engine");
    // ASSERT macros need a function that returns void, so a failed read is recorded with EXPECT
    // and the engine is still returned.
    EXPECT_TRUE(engine->ReadScript("Bike.eng", true));
    return engine;
  }
};

TEST_F(EngineExtrasTest, AFullScriptBuildsEveryPartAndSortsTheKitByName) {
  auto engine = Read();
  ASSERT_NE(engine->GetTransmission(), nullptr);
  ASSERT_NE(engine->GetExhaust(), nullptr);
  ASSERT_NE(engine->GetBackFire(), nullptr);
  ASSERT_NE(engine->GetRevSequence(), nullptr);
  EXPECT_NE(engine->GetTransmission()->GetWaveForm(0)->GetSound(), nullptr);
  EXPECT_NE(engine->GetExhaust()->GetWaveForm(1), nullptr);
  // Table: main, transmission, two exhaust, three rev, then the ten kit sounds from place 7.
  EXPECT_EQ(engine->GetSoundCount(), 19);
  // Kit sounds are found by their names in the pack. A kind whose name does not occur, such as the
  // wiper, gets the index -1, and callers must test for that before using it.
  EXPECT_EQ(engine->GetKitIndex(VEK_CarEngineSound::kGearUp), 7);
  EXPECT_EQ(engine->GetKitIndex(VEK_CarEngineSound::kGearDamagedBlocked), 16);
  EXPECT_EQ(engine->GetKitIndex(VEK_CarEngineSound::kWiperUp), -1);
  EXPECT_FALSE(engine->HasWipers());
  EXPECT_TRUE(engine->HasWindEffect());
  EXPECT_EQ(engine->GetPopCount(), 3) << "two Exhaust and one Backfire";
  // The loop's script index counts within the kit, so the kit's first place is added: 7 + 11 = 18,
  // the last of the 19 sounds.
  EXPECT_EQ(engine->GetBackFire()->GetSound(), engine->GetSound(7 + 11));
  // The pack does contain an Antilag wave. Without the switch in the script it is not counted
  // either.
  EXPECT_FALSE(engine->IsAntilagActive()) << "the script does not ask for antilag";
  EXPECT_EQ(engine->GetAntilagCount(), 0);
  engine->SetWiperState(1);
  EXPECT_EQ(engine->GetWiperState(), 0) << "no wipers";

  // The clone's parts and rev sequence are its own.
  VEK_CarEngineSound* clone = engine->Clone();
  ASSERT_NE(clone->GetRevSequence(), nullptr);
  EXPECT_NE(clone->GetRevSequence()->GetBeginning(), engine->GetRevSequence()->GetBeginning());
  EXPECT_NE(clone->GetTransmission(), nullptr);
  EXPECT_NE(clone->GetExhaust()->GetWaveForm(1), nullptr);
  ASSERT_NE(clone->GetBackFire(), nullptr);
  EXPECT_NE(clone->GetBackFire()->GetSound(), engine->GetBackFire()->GetSound());
  EXPECT_EQ(clone->GetPopCount(), 3);
  delete clone;
}

TEST_F(EngineExtrasTest, EveryEngineReadsTheOscillatorsFile) {
  ASSERT_TRUE(MakeImage("sfx/RPMOscillator.xml",
                        "<RPMOscillatorConfig><HighSpeedOscillation><useOscillator>true</useOscillator>"
                        "<maxPeak>80</maxPeak><speedOffset>2</speedOffset></HighSpeedOscillation></RPMOscillatorConfig>"));
  // The constructor itself reads the oscillator file, so the image has to exist before the engine
  // is created.
  VEK_CarEngineSound engine("Engine");
  const RPMOscillatorConfig& config = engine.Oscillator().GetConfig();
  EXPECT_TRUE(config.HighSpeedOscillation.useOscillator);
  EXPECT_FLOAT_EQ(config.HighSpeedOscillation.maxPeak, 80.0f);
  EXPECT_FLOAT_EQ(config.HighSpeedOscillation.speedOffset, 2.0f);
  EXPECT_FALSE(config.LowSpeedOscillation.useOscillator) << "a zone the file leaves out keeps its defaults";
  EXPECT_FLOAT_EQ(config.LowSpeedOscillation.maxRPMPercentage, 1.0f);
}

TEST_F(EngineExtrasTest, GearChangesPlayTheirSoundsByLoadAndSelector) {
  auto engine = Read();
  // Reading the state also stops the sound, so one query both reports a kit sound and clears it
  // for the next case.
  auto playing = [&](VEK_CarEngineSound::KitSound k) {
    const bool p = engine->GetSound(engine->GetKitIndex(k))->IsPlaying();
    engine->GetSound(engine->GetKitIndex(k))->Stop();
    return p;
  };
  // The fraction is the position between 1000 and 11000 rpm at the change. At 0.3 (4000 rpm) the
  // high-load sound plays, at 0.29 (3900 rpm) the normal one. Going from 1 to neutral counts as
  // down, from neutral to 1 as up, and from reverse to neutral is silent.
  struct Case {
    int from, to;
    float fraction;
    VEK_CarEngineSound::KitSound sound;  // kKitSoundCount: none
  } cases[] = {{2, 3, 0.3f, VEK_CarEngineSound::kGearUpHiLoad},
               {2, 3, 0.29f, VEK_CarEngineSound::kGearUp},
               {1, 0, 0.1f, VEK_CarEngineSound::kGearDown},
               {0, 1, 0.1f, VEK_CarEngineSound::kGearUp},
               {-1, 0, 0.1f, VEK_CarEngineSound::kKitSoundCount}};
  for (const Case& c : cases) {
    engine->SetGear(c.from, 0, true);
    // Moving to the starting gear may itself play a sound. This pass calls the query just for its
    // stopping effect, so that what is found later comes from the change under test.
    for (int k = 0; k < VEK_CarEngineSound::kWiperUp; ++k) {
      if (engine->GetKitIndex(static_cast<VEK_CarEngineSound::KitSound>(k)) >= 0) {
        playing(static_cast<VEK_CarEngineSound::KitSound>(k));
      }
    }
    engine->SetSoundRPM(1000.0f + c.fraction * 10000.0f);
    engine->SetGear(c.to, 0, true);
    for (int k = 0; k < VEK_CarEngineSound::kWiperUp; ++k) {
      const auto kind = static_cast<VEK_CarEngineSound::KitSound>(k);
      if (engine->GetKitIndex(kind) < 0) continue;
      // Comparing the kinds one by one also catches an extra sound. The none marker equals no kind
      // in this loop, so that case expects silence throughout.
      EXPECT_EQ(playing(kind), kind == c.sound) << c.from << " to " << c.to << " sound " << k;
    }
  }
  // A blocked selector plays its sound at the next call, whatever the gear does.
  engine->SetGear(2, 1, true);
  // The gear stays at 2 and the selector flag falls back to 0, yet the sound is still owed from
  // the call before.
  engine->SetGear(2, 0, true);
  EXPECT_TRUE(playing(VEK_CarEngineSound::kGearDamagedBlocked));
}

TEST_F(EngineExtrasTest, PopsWindAndSnappedPistonFollowTheirInputs) {
  auto engine = Read();
  // Pop choice from current 0 with three pops: a draw of 0.75 or more goes back (to 2), below forward.
  auto seedFor = [](bool high) {
    // The search returns the first seed whose next draw falls on the wanted side. The generator
    // changes the state it is given, so the draw uses a copy and the returned seed is still unused
    // when the engine gets it.
    for (int32_t seed = 1;; ++seed) {
      int32_t t = seed;
      const float r = Ran0Random::NextFloatBelowOne(t);
      if (high ? r >= 0.75f : r < 0.75f) return seed;
    }
  };
  for (bool high : {true, false}) {
    engine->SetRandomState(static_cast<KIV::uint32>(seedFor(high)));
    // Starting from 0 shows the wrap: one step back from the first of three pops is index 2, one
    // step forward is index 1.
    engine->SetCurrentPop(0);
    engine->TriggerPops();
    EXPECT_EQ(engine->GetCurrentPop(), high ? 2 : 1);
    EXPECT_TRUE(engine->GetSound(engine->GetPopIndex(engine->GetCurrentPop()))->IsPlaying());
  }
  // A current pop of -1 means that none has played yet, so there is no neighbour to step to and
  // the draw itself picks the index.
  engine->SetCurrentPop(-1);
  engine->SetRandomState(static_cast<KIV::uint32>(seedFor(true)));
  engine->TriggerPops();
  EXPECT_EQ(engine->GetCurrentPop(), 2) << "a first pop: the draw over the pops, rounded";

  // Wind 0.6 with the default preset: gain 0.65, pitch 1.0.
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* component = sound->CreateSoundComponent(2);
  // The wind check is made as the followed vehicle, so the flag is set before the component
  // becomes the engine's owner.
  component->m_bIsHighlighted = true;
  engine->SetOwner(component);
  engine->SetWindInput(0.6f);
  engine->UpdateWindEffect(16);
  CZL_Sound* wind = engine->GetSound(engine->GetKitIndex(VEK_CarEngineSound::kWindEffect));
  EXPECT_NEAR(wind->GetGain(), 0.65f, 1e-4f);
  // The sound reports hertz, not a pitch factor: 1.0 * 22050.
  EXPECT_NEAR(wind->GetFreq(), 22050.0f, 1.0f);
  EXPECT_TRUE(wind->IsPlaying());

  CZL_Sound* piston = engine->GetSound(engine->GetKitIndex(VEK_CarEngineSound::kSnappedPiston));
  // The level drives the pitch: 0.8 gives 1.1 * 22050 = 24255 Hz and 0.2 gives 0.9 * 22050 = 19845
  // Hz. Level 0 stops the sound instead of playing it lower.
  engine->SetSnappedPistonLevel(0.8f);
  engine->UpdateSnappedPiston();
  EXPECT_NEAR(piston->GetFreq(), 1.1f * 22050.0f, 2.0f);
  EXPECT_TRUE(piston->IsPlaying());
  engine->SetSnappedPistonLevel(0.2f);
  engine->UpdateSnappedPiston();
  EXPECT_NEAR(piston->GetFreq(), 0.9f * 22050.0f, 2.0f);
  engine->SetSnappedPistonLevel(0.0f);
  engine->UpdateSnappedPiston();
  EXPECT_FALSE(piston->IsPlaying());
  // The engine ends with this test while the component stays until the manager goes in TearDown,
  // so the link between them is cut first.
  engine->SetOwner(nullptr);
}

TEST_F(EngineExtrasTest, AntilagIsSilentUnderAPopAndTheLoopOfAnotherVehicleStaysMuted) {
  std::string script = FullScript();
  // The 21 is the length of the searched text, so the setting is put back unchanged and the
  // antilag switch is added on a new line in the same structure.
  script.replace(script.find("bHasLoopingBackfire 1"), 21, "bHasLoopingBackfire 1\nbAntilagActive 1");
  Write("Bike.eng", script);
  VEK_CarEngineSound engine("Engine");
  ASSERT_TRUE(engine.ReadScript("Bike.eng", true));
  ASSERT_TRUE(engine.IsAntilagActive());
  ASSERT_EQ(engine.GetAntilagCount(), 1);
  CZL_Sound* antilag = engine.GetSound(engine.GetAntilagIndex(0));
  engine.SetAntilagLevel(0.8f);
  engine.UpdateAntilag(16, false);
  EXPECT_TRUE(antilag->IsPlaying());
  EXPECT_NEAR(antilag->GetGain(), 0.8f, 1e-5f);
  // The second argument says that a pop is sounding. The antilag is then muted through its gain,
  // whereas level 0 below really stops it.
  engine.UpdateAntilag(16, true);
  EXPECT_FLOAT_EQ(antilag->GetGain(), 0.0f) << "a pop is playing";
  engine.SetAntilagLevel(0.0f);
  engine.UpdateAntilag(16, false);
  EXPECT_FALSE(antilag->IsPlaying());

  // A vehicle that is not followed: its loop runs the state machine at gain 0.
  CZL_SoundComponent* component = CZL_SoundManager::GetInstance()->CreateSoundComponent(2);
  engine.SetOwner(component);
  engine.SetMaxTorque(200.0f);
  engine.SetGear(2, 0, false);
  CZL_Sound* loop = engine.GetBackFire()->GetSound();
  // A hundred frames of 16 ms hold 150 for 1.6 s, beyond the script's 1 s and torque 100; then -50
  // undercuts the release value -15. The loop lasts 0.5 + (1.6 - 1) / (7 - 1) * 3.5 = 0.85 s, so
  // it would still be running after the remaining 20 frames, or 0.32 s.
  for (int i = 0; i < 120; ++i) {
    engine.SetTorque(i < 100 ? 150.0f : -50.0f);
    engine.Update({}, {}, 0.0f, 16, false);
  }
  EXPECT_FALSE(engine.GetBackFire()->IsEnabled());
  EXPECT_FLOAT_EQ(loop->GetGain(), 0.0f);
  EXPECT_FALSE(loop->IsPlaying());
  // The same torque course is run again and the flag is the sole difference, so the sound heard
  // now is due to the vehicle being followed.
  component->m_bIsHighlighted = true;
  for (int i = 0; i < 120; ++i) {
    engine.SetTorque(i < 100 ? 150.0f : -50.0f);
    engine.Update({}, {}, 0.0f, 16, false);
  }
  EXPECT_TRUE(loop->IsPlaying()) << "followed: the lift-off crackles";
  EXPECT_GT(loop->GetGain(), 0.0f);
  engine.SetOwner(nullptr);
}

// ---- rev sequence -------------------------------------------------------------------------------

TEST_F(EngineExtrasTest, TheRevSequenceReplacesTheLayersInNeutralAndEndsOnLanding) {
  auto engine = Read();
  VEK_RevEngineSound* rev = engine->GetRevSequence();
  soundLib::RevEngineConfig config;
  config.ThrottleThreshold = 0.2f;
  config.DistanceFromLandThreshold = 0.5f;
  config.RpmThreshold = 8000.0f;
  config.FadeTime = 0.25f;
  // The configuration gives the fade in seconds and the sequence keeps whole milliseconds: 0.25
  // becomes 250.
  engine->SetRevEngineConfig(config);
  EXPECT_EQ(rev->GetFadeTime(), 250u);
  // Neutral and a throttle of 0.5 above the threshold 0.2 are what start the sequence on the
  // ground.
  engine->SetGear(0, 0, true);
  engine->SetThrottle(0.5f);
  engine->Update({}, {}, 0.0f, 16, false);
  EXPECT_EQ(rev->GetState(), VEK_RevEngineSound::kBeginning);
  EXPECT_FALSE(engine->GetWaveForm(0)->IsActive()) << "the layers are off on the same frame";
  EXPECT_TRUE(rev->GetBeginning()->IsPlaying());

  // State 2 with the throttle nearly closed: the loop fades and the end starts.
  VEK_RevEngineSound seq(rev->GetBeginning(), rev->GetLoop(), rev->GetEnd());
  seq.Configure(config);
  VEK_RevEngineSound::EngineState air{9000.0f, 0.5f, 1};
  // The height 2.0 is above the land threshold 0.5, so a sequence can run although gear 1 is
  // engaged. The first update starts it; the next, with rising rpm above 8000, moves on to the
  // loop.
  seq.Update(16, {}, {}, air, 2.0f);
  air.soundRpm = 9500.0f;
  seq.Update(16, {}, {}, air, 2.0f);
  EXPECT_EQ(seq.GetState(), VEK_RevEngineSound::kLimiterLoop) << "in the air above the rpm threshold";
  // The closed-throttle test has a small tolerance: a remainder of 0.00005 already counts as
  // released.
  air.throttle = 0.00005f;
  seq.Update(16, {}, {}, air, 2.0f);
  EXPECT_EQ(seq.GetState(), VEK_RevEngineSound::kEnd);
  EXPECT_TRUE(rev->GetLoop()->IsFading());
  EXPECT_TRUE(rev->GetEnd()->IsPlaying());
  // Landing returns to idle.
  seq.Update(16, {}, {}, {9000.0f, 0.0f, 1}, 0.1f);
  EXPECT_EQ(seq.GetState(), VEK_RevEngineSound::kIdle);
  // Culling silences the sequence but leaves its state at kBeginning, so the state alone does not
  // tell whether something can be heard.
  seq.Cull();
  EXPECT_EQ(seq.GetState(), VEK_RevEngineSound::kBeginning);
  EXPECT_FALSE(rev->GetBeginning()->IsPlaying());
}

TEST_F(EngineExtrasTest, ReleasingTheThrottleInTheAirIsNeededBeforeARev) {
  auto engine = Read();
  VEK_RevEngineSound* rev = engine->GetRevSequence();
  soundLib::RevEngineConfig config;
  config.ThrottleThreshold = 0.2f;
  config.DistanceFromLandThreshold = 0.5f;
  // A threshold far above the rpm used here keeps the limiter loop out of reach, which leaves the
  // start condition as the one thing tested.
  config.RpmThreshold = 99999.0f;
  config.ReleaseThrottleInAir = true;
  VEK_RevEngineSound seq(rev->GetBeginning(), rev->GetLoop(), rev->GetEnd());
  seq.Configure(config);
  float rpm = 3000.0f;
  for (int i = 0; i < 3; ++i) {
    // The rpm rises to 3100, 3200 and 3300 with the throttle at 0.8. Height and throttle would
    // allow a start, but with ReleaseThrottleInAir set the sequence waits for a release first.
    seq.Update(16, {}, {}, {rpm += 100.0f, 0.8f, 1}, 2.0f);
    EXPECT_EQ(seq.GetState(), VEK_RevEngineSound::kIdle) << "rising rpm before any fall";
  }
  // One update with falling rpm and closed throttle arms the sequence. The next rise with open
  // throttle then starts it.
  seq.Update(16, {}, {}, {rpm -= 100.0f, 0.0f, 1}, 2.0f);
  seq.Update(16, {}, {}, {rpm += 100.0f, 0.8f, 1}, 2.0f);
  EXPECT_EQ(seq.GetState(), VEK_RevEngineSound::kBeginning);
}

}  // namespace engine_extras_tests

// ---- turbine ------------------------------------------------------------------------------------

namespace engine_extras_tests {

class TurbineSoundTest : public EngineExtrasTest {
 protected:
  void SetUp() override {
    EngineExtrasTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MakeImage("Sfx/Turbo.xml", "<WavePack>" + Wave("Whistle") + Wave("DumpValve") + "</WavePack>"));
    WriteBank("Sfx/Turbo.xwb", {"Whistle", "DumpValve"}, 4410, 22050);
  }
  // Layers over boost 0.1 to 1 (no low hold), the dump valve at template 1.
  static std::string Script(int layers, int written) {
    // The declared layer count and the number of structures written are separate arguments. Index
    // 0 in the layers is Whistle and the dump valve's index 1 is the second wave of the bank.
    std::string s = "TXT0\n0\nszDictionaryName Sfx\\Turbo\nuiWaveForms " + std::to_string(layers) +
                    "\nfMaxDist 40\nfMaxDistAI 50\nfMinDistAI 5\nfTurbinePosOffset 1\nfDumpvalveSampleIndex 1\nEndStruct\n";
    for (int i = 0; i < written; ++i) {
      s += "0\niWaveFormSampleIndex 0\n";
      for (int n = 1; n <= 7; ++n) {
        // The points run from 0.1 in steps of 0.15 up to 0.1 + 6 * 0.15 = 1.0, so a boost below
        // 0.1 lies before the first point.
        const std::string x = std::to_string(0.1f + 0.15f * static_cast<float>(n - 1));
        s += "fWaveFormFreqPoint" + std::to_string(n) + "X " + x + "\nfWaveFormFreqPoint" + std::to_string(n) + "Y 1\n";
        s += "fWaveFormGainPoint" + std::to_string(n) + "X " + x + "\nfWaveFormGainPoint" + std::to_string(n) + "Y 1\n";
      }
      s += "EndStruct\n";
    }
    return s;
  }
};

TEST_F(TurbineSoundTest, ThePoolReadsAScriptOnceKeepsFourLayersAndClonesWithOwnSounds) {
  Write("Turbo.tur", Script(6, 6));
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  // NONE and a missing file both return null and take no place in the pool, which is why the
  // second real request is later found at place 1.
  EXPECT_EQ(sound->GetTurbineSound("NONE", false), nullptr);
  EXPECT_EQ(sound->GetTurbineSound("Missing.tur", false), nullptr);
  TurbineSound* first = sound->GetTurbineSound("Turbo.tur", false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetConfig().waveForms, 4) << "only four places";
  EXPECT_NE(first->GetWaveForm(3), nullptr);
  EXPECT_EQ(first->GetWaveForm(4), nullptr);
  EXPECT_FLOAT_EQ(first->GetConfig().maxDist, 40.0f);
  EXPECT_FLOAT_EQ(first->GetConfig().minDist, -1.0f) << "not given: kept";
  // The name matches regardless of case, so this request is served by cloning the pooled turbine.
  // Its layers have sounds of their own, and two vehicles can play at once.
  TurbineSound* second = sound->GetTurbineSound("turbo.TUR", false);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(sound->GetPooledTurbine(1), second);
  ASSERT_NE(second->GetWaveForm(0)->GetSound(), nullptr);
  EXPECT_NE(second->GetWaveForm(0)->GetSound(), first->GetWaveForm(0)->GetSound());
  second->SetInput(0.5f, 1.0f, false);
  second->Update({}, {}, 16);
  EXPECT_TRUE(second->GetWaveForm(0)->GetSound()->IsPlaying()) << "the clone plays";
  // Releasing empties the pool, and the turbines were handed out by it, so neither pointer is used
  // after this line.
  sound->ReleaseVehicleSounds();
  EXPECT_EQ(sound->GetPooledTurbine(0), nullptr);
}

TEST_F(TurbineSoundTest, FarVehiclesStopOnceAndTheDumpValveKeepsItsShot) {
  Write("Turbo.tur", Script(1, 1));
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* component = sound->CreateSoundComponent(2);
  TurbineSound turbine("Turbine");
  ASSERT_TRUE(turbine.ReadScript("Turbo.tur"));
  turbine.SetOwner(component);
  // The owner is set first because its highlighted flag decides between the script's distances: 50
  // for this one, 40 for a followed vehicle.
  turbine.SetDistancesForView(false);
  EXPECT_FLOAT_EQ(turbine.GetCullingDistance(), 50.0f) << "a non-highlighted owner: the AI distance";
  CZL_WaveForm* layer = turbine.GetWaveForm(0);

  // Boost 0 lies below the gain curve (no low hold): silent.
  turbine.Update({}, {}, 16);
  EXPECT_FALSE(layer->GetSound()->IsPlaying());
  // The inputs are the boost, the gain of the dump valve shot and its trigger.
  turbine.SetInput(0.5f, 0.8f, true);
  turbine.Update({}, {}, 16);
  EXPECT_TRUE(layer->GetSound()->IsPlaying());
  ASSERT_NE(turbine.GetDumpValveSound(), nullptr);
  EXPECT_TRUE(turbine.GetDumpValveSound()->IsPlaying());
  EXPECT_FLOAT_EQ(turbine.GetDumpValveGain(), 0.8f);
  // The new trigger asks for 0.3 while the shot of 0.8 is still sounding. It is ignored, so a
  // running shot does not change its loudness.
  turbine.SetInput(0.5f, 0.3f, true);
  turbine.Update({}, {}, 16);
  EXPECT_FLOAT_EQ(turbine.GetDumpValveGain(), 0.8f) << "a trigger while it plays keeps the shot";
  EXPECT_NEAR(turbine.GetDumpValveSound()->GetGain(), 0.8f, 1e-5f);

  // 60 m away with culling 50: off once, then untouched.
  turbine.Update({60.0f, 0.0f, 0.0f}, {}, 16);
  EXPECT_FALSE(turbine.IsInRange());
  EXPECT_FALSE(layer->IsActive());
  EXPECT_FALSE(turbine.GetDumpValveSound()->IsPlaying());
  // Switching the layer on by hand makes a repeated stop visible: if each far update stopped the
  // layers again, it would be off after the next one.
  layer->SetActive(true);
  turbine.Update({60.0f, 0.0f, 0.0f}, {}, 16);
  EXPECT_TRUE(layer->IsActive()) << "stopped once only";
  turbine.Update({10.0f, 0.0f, 0.0f}, {}, 16);
  EXPECT_TRUE(turbine.IsInRange());
  turbine.SetOwner(nullptr);
}

TEST_F(TurbineSoundTest, TheComponentFeedsItsTurbineTheTurboEventAndTheView) {
  Write("Turbo.tur", Script(1, 1));
  // The engine and damage scripts are NONE, so the component gets a turbine and the checks are not
  // mixed with other sounds.
  Write("Car.txt", "TXT0\n0\nszEngineScript NONE\nszTurbineScript Turbo.tur\nszDamageScript NONE\nEndStruct\n");
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* component = sound->CreateSoundComponent(2);
  component->SetCarScriptFile("Car.txt");
  ASSERT_TRUE(component->ReadScripts(true));
  TurbineSound* turbine = component->GetTurbine();
  ASSERT_NE(turbine, nullptr);
  // The followed component is chosen before the view is set, so the update below treats this
  // vehicle as the one being heard.
  sound->SetHighlightSoundComponent(component, false);
  component->GetInput()->SetView(1);
  SoundTurboEvent turbo;
  turbo.boost = 0.6f;
  turbo.dumpValve = 0.7f;
  turbo.triggered = true;
  component->GetInput()->SetTurboEvent(turbo);
  // The component takes its frame time in seconds, unlike the turbine, whose updates above are
  // given 16 milliseconds. This one call carries the event from the input to the turbine and marks
  // it as answered.
  component->Update(0.016f, false);
  EXPECT_TRUE(component->GetInput()->IsRequested(5)) << "the trigger is answered";
  EXPECT_FLOAT_EQ(turbine->GetDumpValveGain(), 0.7f);
  EXPECT_TRUE(turbine->GetWaveForm(0)->GetSound()->IsPlaying());
  // Culling acts on a change of state. The turbine has to be set to heard first, or the next call
  // would find it culled already and leave the layer active.
  component->SetCulled(false);  // (a turbine starts culled until the manager's culling hears it)
  component->SetCulled(true);
  EXPECT_FALSE(turbine->GetWaveForm(0)->IsActive());
  sound->ReleaseVehicleSounds();
}

}  // namespace engine_extras_tests
