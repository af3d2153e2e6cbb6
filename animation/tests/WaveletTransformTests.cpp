// The base library's wavelet transforms: exact Haar values, energy kept by the orthogonal kinds,
// constant signals leaving no detail, and forward-inverse round trips for every kind and length.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "animation/mcore/Wavelet.h"
#include "support/SampleActors.h"

namespace {

using AnimKitSamples::KitScope;

std::unique_ptr<MCore::Wavelet> Make(uint32_t type) { return std::unique_ptr<MCore::Wavelet>(MCore::CreateWavelet(type)); }

TEST(WaveletTransform, HaarStepsStopAtFourValues) {
  KitScope kit;
  auto haar = Make(MCore::Wavelet::TYPE_HAAR);
  const float r = 1.0f / std::sqrt(2.0f);
  std::vector<float> four = {1, 2, 3, 4};
  haar->Transform(four.data(), 4);
  const float expected4[] = {3 * r, 7 * r, -r, -r};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(four[i], expected4[i], 1e-6f) << i;
  // Eight values take two steps: the first pair is the second step's output.
  std::vector<float> eight = {1, 1, 1, 1, 5, 5, 5, 5};
  haar->Transform(eight.data(), 8);
  const float expected8[] = {2, 10, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(eight[i], expected8[i], 1e-5f) << i;
  // Shorter signals stay as they are.
  std::vector<float> two = {3, 9};
  haar->Transform(two.data(), 2);
  EXPECT_EQ(two, (std::vector<float>{3, 9}));
}

TEST(WaveletTransform, EveryKindRoundTripsAndLeavesNoDetailOnAConstant) {
  KitScope kit;
  std::mt19937 random(85);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  for (uint32_t type : {0u, 1u, 2u}) {
    auto wavelet = Make(type);
    ASSERT_NE(wavelet, nullptr);
    EXPECT_EQ(wavelet->GetType(), type);
    for (uint32_t n : {4u, 8u, 16u, 64u, 256u}) {
      std::vector<float> signal(n);
      for (auto& v : signal) v = value(random);
      std::vector<float> coefficients = signal;
      wavelet->Transform(coefficients.data(), n);
      double energyIn = 0, energyOut = 0;
      for (uint32_t i = 0; i < n; ++i) {
        energyIn += signal[i] * signal[i];
        energyOut += coefficients[i] * coefficients[i];
      }
      if (type != MCore::Wavelet::TYPE_CDF97) {  // the orthogonal kinds keep the energy
        EXPECT_NEAR(energyOut, energyIn, 1e-4 * energyIn) << type << " n " << n;
      }
      wavelet->InverseTransform(coefficients.data(), n);
      for (uint32_t i = 0; i < n; ++i) EXPECT_NEAR(coefficients[i], signal[i], 1e-4f) << type << " n " << n;

      std::vector<float> constant(n, 0.75f);
      wavelet->Transform(constant.data(), n);
      // Details of every level sit past the first 2 values.
      for (uint32_t i = 2; i < n; ++i) EXPECT_NEAR(constant[i], 0.0f, 1e-5f) << type << " n " << n << " at " << i;
    }
  }
  EXPECT_EQ(MCore::CreateWavelet(3), nullptr);
}

TEST(WaveletTransform, CdfMirrorsTheEndsWhereD4Wraps) {
  KitScope kit;
  // A symmetric extension keeps a ramp smooth at both ends, where a periodic one would jump.
  auto cdf = Make(MCore::Wavelet::TYPE_CDF97);
  std::vector<float> ramp(16);
  for (uint32_t i = 0; i < 16; ++i) ramp[i] = 0.1f * float(i);
  std::vector<float> c = ramp;
  cdf->Transform(c.data(), 16);
  // The finest details (second half) of a ramp vanish away from the ends, where the mirrored
  // samples leave small ones.
  for (uint32_t i = 9; i < 14; ++i) EXPECT_NEAR(c[i], 0.0f, 1e-5f) << i;
  auto d4 = Make(MCore::Wavelet::TYPE_D4);
  std::vector<float> p = ramp;
  d4->Transform(p.data(), 16);
  EXPECT_GT(std::fabs(p[15]), 0.1f);  // the periodic wrap from 1.5 back to 0
}

}  // namespace
