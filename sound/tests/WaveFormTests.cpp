/*
 * Checks how a wave form turns its inputs into the gain and frequency of a playing sound. The
 * fixture loads a one-wave library, creates a sound from it and attaches that sound to a wave form
 * with two straight seven-point curves, so expected values can be worked out by hand. Tests set
 * inputs, call Update and then compare the wave form's last values with the sound's state. Update
 * acts only on an active wave form, which is why the set-up activates it.
 */
#include <gtest/gtest.h>

#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/library/ZL_WaveForm.h"
#include "sound/tests/SoundTestSupport.h"

namespace {

class WaveFormTest : public soundtest::SoundLibTest {
 protected:
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    ASSERT_TRUE(MakeImage("Sfx/Loops.xml",
                          "<WavePack><Wave><szResourceName>Loop</szResourceName><szFileName>Loop.wav</szFileName>"
                          "<fAttenuator>1</fAttenuator><ChannelId>SoundFX</ChannelId><bIs3D>false</bIs3D></Wave>"
                          "</WavePack>"));
    WriteBank("Sfx/Loops.xwb", {"Loop"});
    CZL_SoundLib* lib = manager->CreateSoundLib("Sfx\\Loops.xml", true, false);
    ASSERT_NE(lib, nullptr);
    sound = lib->GetSoundTemplate(0)->CreateSound();
    ASSERT_NE(sound, nullptr);
    // Gain 0.4 to 1.0 over inputs 0.2 to 0.8; frequency 1000 to 7000 Hz over 0 to 6.
    for (int i = CZL_WaveForm::kPointCount - 1; i >= 0; --i) {
      // The points are filled from 6 down to 0, so when a point is set its upper neighbour already
      // has its final x; the setters refuse an x that breaks the order.
      ASSERT_TRUE(form.SetGainPoint(i, 0.2f + 0.1f * i, 0.4f + 0.1f * i, false, false));
      ASSERT_TRUE(form.SetFreqPoint(i, static_cast<float>(i), 1000.0f + 1000.0f * i, false, false));
    }
    form.SetSound(sound, false);
    form.SetActive(true);
    // Input 3 falls on point 3 of the frequency curve, 1000 + 3 x 1000 = 4000 Hz, and remains in
    // force unless a test changes it.
    form.SetFreqInput(3.0f);
  }
  CZL_Sound* sound = nullptr;
  CZL_WaveForm form{"Layer"};
};

TEST_F(WaveFormTest, CurvesGiveGainAndFrequencyAndHoldsKeepTheEnds) {
  form.SetGainInput(0.2f);  // exactly x(0): the first segment
  form.Update(10);
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_TRUE(sound->IsLooping());
  EXPECT_FLOAT_EQ(form.GetLastGain(), 0.4f);
  EXPECT_EQ(form.GetLastFreq(), 4000);
  EXPECT_FLOAT_EQ(sound->GetFreq(), 4000.0f);
  // Halfway between the points at 0.4 and 0.5, whose gains are 0.6 and 0.7, so interpolation gives
  // 0.65.
  form.SetGainInput(0.45f);
  form.Update(10);
  EXPECT_NEAR(form.GetLastGain(), 0.65f, 1e-5);

  form.SetGainInput(0.1f);  // below the curve
  form.Update(10);
  EXPECT_FALSE(sound->IsPlaying());
  // Without the hold, an input below the first point stops the sound; with it, the first point's
  // gain of 0.4 is used.
  form.m_bLowGainHold = true;
  form.Update(10);
  EXPECT_TRUE(sound->IsPlaying()) << "held: started again as a loop";
  EXPECT_FLOAT_EQ(form.GetLastGain(), 0.4f);

  form.SetActive(false);
  EXPECT_FALSE(sound->IsPlaying());
  // 0.5 lies inside the curve, so only the inactive state can keep the sound from starting.
  form.SetGainInput(0.5f);
  form.Update(10);
  EXPECT_FALSE(sound->IsPlaying()) << "an inactive wave form does nothing";
}

TEST_F(WaveFormTest, WeightsBlendAboveTheBias) {
  form.SetGainInput(0.8f);  // gain 1.0
  form.SetGainWeight(1.0f);
  form.m_fWeightBias = 0.2f;
  struct Case {
    float weightInput;
    bool inverted;
    float gain;
  };
  // The weight is rescaled above the bias: (0.6 - 0.2) / (1 - 0.2) = 0.5, and an input of 0.1,
  // below the bias, gives 0. Inverted, these become 1 - 0.5 = 0.5 and 1 - 0 = 1. The curve's gain
  // is 1.0, so the results show the weight alone.
  const Case cases[] = {{0.6f, false, 0.5f}, {0.1f, false, 0.0f}, {0.6f, true, 0.5f}, {0.1f, true, 1.0f}};
  for (const Case& c : cases) {
    form.SetGainWeightInput(c.weightInput);
    form.m_bInvertedGainWeight = c.inverted;
    form.Update(10);
    EXPECT_NEAR(form.GetLastGain(), c.gain, 1e-5) << c.weightInput << (c.inverted ? " inverted" : "");
  }
  // The adjuster scales the gain by input / adjuster.
  form.m_bInvertedGainWeight = false;
  // A weight of 0 turns the blend off, leaving 0.3 / 0.6 = 0.5 from the adjuster.
  form.SetGainWeight(0.0f);
  form.SetGainWeightInput(0.3f);
  form.SetGainWeightAdjuster(0.6f);
  EXPECT_NEAR(form.CalculateGain(), 0.5f, 1e-5);
}

TEST_F(WaveFormTest, FrequenciesAreClampedForTheSound) {
  struct Case {
    float y;
    int freq;
  };
  for (const Case& c : {Case{50.0f, 200}, Case{150000.0f, 99999}, Case{-1.0f, 200}}) {
    // Writes the points directly and gives all of them the same y, so interpolation returns that y
    // whatever the input, and only the limits 200 and 99999 can change it.
    for (int i = 0; i < CZL_WaveForm::kPointCount; ++i) form.m_freqPoints[i].y = c.y;
    form.SetGainInput(0.5f);
    form.Update(10);
    EXPECT_EQ(form.GetLastFreq(), c.freq) << c.y;
    EXPECT_FLOAT_EQ(sound->GetFreq(), static_cast<float>(c.freq)) << c.y;
  }
}

TEST_F(WaveFormTest, PointsKeepTheirOrderUnlessForcedOrReported) {
  // The refused call must leave the point as it was. The last argument forces the write even
  // though the curve is then out of order.
  EXPECT_FALSE(form.SetFreqPoint(3, 1.5f, 9.0f, false, false)) << "below point 2";
  EXPECT_FLOAT_EQ(form.GetFreqPoint(3).x, 3.0f);
  EXPECT_TRUE(form.SetFreqPoint(3, 1.5f, 9.0f, false, true));
  EXPECT_FLOAT_EQ(form.GetFreqPoint(3).x, 1.5f);
  EXPECT_FALSE(form.SetFreqPoint(7, 9.0f, 1.0f, false, false));
  // Reporting lets an out-of-order value through, but not an index past the last point, 6.
  EXPECT_FALSE(form.SetFreqPoint(7, 9.0f, 1.0f, true, false));
  EXPECT_TRUE(form.SetGainPoint(0, -1.0f, 0.0f, true, false)) << "reported, written";
  EXPECT_FLOAT_EQ(form.GetGainPoint(0).x, -1.0f);
}

TEST_F(WaveFormTest, CopiesTakeThePointsAndDetachTheirOwnSound) {
  CZL_WaveForm copy("Copy");
  // The copy and form share one sound here, so the assignment below can be seen to stop it.
  copy.SetSound(sound, false);
  copy.m_usage = 3;
  copy.SetActive(true);
  sound->Play();
  ASSERT_TRUE(sound->IsPlaying());
  form.m_ownerValue = 7;
  form.m_usage = 2;
  // Assignment takes the source's points and owner value but not its sound or usage: the target
  // lets go of its own sound, and usage becomes -1, neither its old 3 nor the source's 2.
  copy = form;
  EXPECT_EQ(copy.GetSound(), nullptr);
  EXPECT_EQ(copy.m_usage, -1) << "detached with reset";
  EXPECT_EQ(copy.m_ownerValue, 7);
  EXPECT_TRUE(copy.IsActive());
  for (int i = 0; i < CZL_WaveForm::kPointCount; ++i) {
    EXPECT_FLOAT_EQ(copy.GetGainPoint(i).x, form.GetGainPoint(i).x) << i;
    EXPECT_FLOAT_EQ(copy.GetFreqPoint(i).y, form.GetFreqPoint(i).y) << i;
  }
  EXPECT_FALSE(sound->IsPlaying()) << "its sound was stopped";
}

}  // namespace
