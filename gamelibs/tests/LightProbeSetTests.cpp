// The light-probe set: reading its stream, registration and the blended probe query.
#include <gtest/gtest.h>

#include <vector>

#include "gamelibs/objects/LightProbeSet.h"

namespace {

KIV::SHLightProbe ProbeOf(float value) {
  KIV::SHLightProbe probe;
  for (auto& c : probe.coefficients) c[0] = c[1] = c[2] = value;
  return probe;
}

// Points along x with a probe each and ambient colour k of point i being (r, g, b) = (colours[i], k, 0).
std::vector<KIV::uint8> Stream(const std::vector<float>& xs, const std::vector<KIV::uint8>& colours, int probeCount = -1,
                               int recordCount = -1) {
  KIV::CGrowableArray<KIV::GVector3> points;
  KIV::CGrowableArray<KIV::SHLightProbe> probes;
  KIV::CGrowableArray<LightProbeSet::AmbientRecord> records;
  for (size_t i = 0; i < xs.size(); ++i) {
    points.PushBack(KIV::GVector3{xs[i], 0.0f, 0.0f});
    if (probeCount < 0 || static_cast<int>(i) < probeCount) probes.PushBack(ProbeOf(static_cast<float>(i + 1)));
    LightProbeSet::AmbientRecord record{};
    for (int k = 0; k < 6; ++k) {
      record.rgb[k][0] = colours[i];
      record.rgb[k][1] = static_cast<KIV::uint8>(k);
    }
    if (recordCount < 0 || static_cast<int>(i) < recordCount) records.PushBack(record);
  }
  std::vector<KIV::uint8> out;
  WriteLightProbeStream(points, probes, records, out);
  return out;
}

bool ReadInto(LightProbeSet& set, const std::vector<KIV::uint8>& bytes, KIV::uint32 version = 5) {
  KIV::ArchiveStream stream(bytes.data(), bytes.size());
  const KIV::TypeReadResult result = set.Read(stream, version);
  EXPECT_EQ(result.typeId, LightProbeSet::kTypeId);
  return result.ok;
}

TEST(LightProbeSetTest, ReadsVersionFiveOnly) {
  LightProbeSet set;
  const std::vector<KIV::uint8> bytes = Stream({0, 5, 9}, {10, 20, 30});
  EXPECT_FALSE(ReadInto(set, bytes, 4));
  EXPECT_EQ(set.GetPointCount(), 0);
  ASSERT_TRUE(ReadInto(set, bytes));
  EXPECT_EQ(set.GetPointCount(), 3);
  EXPECT_EQ(set.GetProbeCount(), 3);
  EXPECT_EQ(set.GetRecordCount(), 3);
  EXPECT_TRUE(set.HasPointTree());
  EXPECT_EQ(set.GetPoint(1).x, 5.0f);
  EXPECT_TRUE(set.GetProbe(2) == ProbeOf(3.0f));
  // A later version-4 read leaves the set as it was.
  EXPECT_FALSE(ReadInto(set, Stream({1}, {1}), 4));
  EXPECT_EQ(set.GetPointCount(), 3);
}

TEST(LightProbeSetTest, RefusesDamagedStreamsAndKeepsTheSet) {
  LightProbeSet set;
  ASSERT_TRUE(ReadInto(set, Stream({0, 5}, {10, 20})));
  std::vector<std::vector<KIV::uint8>> bad;
  std::vector<KIV::uint8> full = Stream({1, 2, 3}, {1, 2, 3});
  bad.push_back(std::vector<KIV::uint8>(full.begin(), full.end() - 1));  // cut short
  bad.push_back({0xFF, 0xFF, 0xFF, 0x7F});                                 // a huge point count
  bad.push_back(Stream({1, 2, 3}, {1, 2, 3}, 2));                          // probes differ from points
  bad.push_back(Stream({1, 2, 3}, {1, 2, 3}, -1, 1));                      // records differ from points
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_FALSE(ReadInto(set, bad[i])) << "stream " << i;
    EXPECT_EQ(set.GetPointCount(), 2) << "stream " << i;
  }
  // No probes or no records at all is a valid set.
  EXPECT_TRUE(ReadInto(set, Stream({1, 2, 3}, {1, 2, 3}, 0, 0)));
  EXPECT_EQ(set.GetProbeCount(), 0);
}

TEST(LightProbeSetTest, BlendsThePointsInTheBox) {
  LightProbeSet set;
  // Distances 1, 1 and 2 from the origin, and one point far away.
  ASSERT_TRUE(ReadInto(set, Stream({-1, 1, 2, 100}, {51, 102, 255, 0})));
  KIV::SHLighting lighting;
  KIV::GVector4 ambient[6];
  set.UpdateProbes(&lighting, KIV::GVector3{0, 0, 0}, ambient);
  ASSERT_EQ(set.GetWeights().Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const KIV::uint32 point = set.GetFoundPoints()[i];
    EXPECT_FLOAT_EQ(set.GetWeights()[i], point == 2 ? 0.0f : 0.5f);
  }
  // Red: (51 + 102) / 2 / 255; green of direction k: k / 255.
  EXPECT_FLOAT_EQ(ambient[0].x, 0.3f);
  EXPECT_FLOAT_EQ(ambient[4].y, 4.0f / 255.0f);
  // The probe of the nearest point (the first of the two at distance 1).
  ASSERT_EQ(lighting.GetLights().size(), 1u);
  EXPECT_TRUE(lighting.GetLights()[0] == ProbeOf(1.0f));
}

TEST(LightProbeSetTest, OnePointOrEqualDistances) {
  LightProbeSet set;
  ASSERT_TRUE(ReadInto(set, Stream({3, 50}, {255, 0})));
  KIV::GVector4 ambient[6];
  set.UpdateProbes(nullptr, KIV::GVector3{0, 0, 0}, ambient);
  ASSERT_EQ(set.GetWeights().Count(), 1);
  EXPECT_EQ(set.GetWeights()[0], 1.0f);
  EXPECT_EQ(ambient[2].x, 1.0f);

  // Every found point at one distance: the weights are shared instead of divided by zero.
  ASSERT_TRUE(ReadInto(set, Stream({-2, 2}, {255, 51})));
  set.UpdateProbes(nullptr, KIV::GVector3{0, 0, 0}, ambient);
  ASSERT_EQ(set.GetWeights().Count(), 2);
  EXPECT_EQ(set.GetWeights()[0], 0.5f);
  EXPECT_EQ(set.GetWeights()[1], 0.5f);
  EXPECT_FLOAT_EQ(ambient[0].x, 0.6f);
}

TEST(LightProbeSetTest, FarPositionTakesTheNearestPointUnweighted) {
  LightProbeSet set;
  ASSERT_TRUE(ReadInto(set, Stream({0, 40, 100}, {10, 20, 30})));
  KIV::SHLighting lighting;
  KIV::GVector4 ambient[6];
  set.UpdateProbes(&lighting, KIV::GVector3{60, 20, 20}, ambient);
  EXPECT_EQ(set.GetWeights().Count(), 0);
  EXPECT_FLOAT_EQ(ambient[1].x, 20.0f / 255.0f);
  ASSERT_EQ(lighting.GetLights().size(), 1u);
  EXPECT_TRUE(lighting.GetLights()[0] == ProbeOf(2.0f));
}

TEST(LightProbeSetTest, ScalesBiasesAndSquareRoots) {
  LightProbeSet set;
  ASSERT_TRUE(ReadInto(set, Stream({0}, {255})));
  const float s1[3] = {0.5f, 1, 1}, s2[3] = {0.25f, 1, 1}, s3[3] = {2, 1, 1};
  const float b1[3] = {0.1f, 0, 0}, b2[3] = {0.2f, 0, 0}, b3[3] = {0.3f, 0, 0};
  set.SetAmbientScales(s1, s2, s3);
  set.SetAmbientBiases(b1, b2, b3);
  const float lights[3] = {1, 2, 3}, probes[3] = {4, 5, 6};
  set.SetIntensityScales(lights, probes);
  KIV::SHLighting lighting;
  KIV::GVector4 ambient[6];
  set.UpdateProbes(&lighting, KIV::GVector3{0, 0, 0}, ambient);
  // Direction 2 the first pair, 3 the second, the others the third.
  EXPECT_FLOAT_EQ(ambient[2].x, 0.6f);
  EXPECT_FLOAT_EQ(ambient[3].x, 0.45f);
  for (int k : {0, 1, 4, 5}) EXPECT_FLOAT_EQ(ambient[k].x, 2.3f) << k;
  EXPECT_EQ(lighting.GetLightsIntensityScale()[2], 3.0f);
  EXPECT_EQ(lighting.GetProbesIntensityScale()[0], 4.0f);

  set.SetSquareRootOutput(true);
  set.UpdateProbes(nullptr, KIV::GVector3{0, 0, 0}, ambient);
  EXPECT_FLOAT_EQ(ambient[2].x, std::sqrt(0.6f));
  // Reset brings scales and biases back.
  set.Reset();
  EXPECT_EQ(set.GetPointCount(), 0);
  set.UpdateProbes(nullptr, KIV::GVector3{0, 0, 0}, ambient);  // nothing to do, nothing changes
  EXPECT_FLOAT_EQ(ambient[2].x, std::sqrt(0.6f));
}

TEST(LightProbeSetTest, RegisteredTypeCreatesReadsAndDestroys) {
  ASSERT_TRUE(LightProbeSet::RegisterType());
  KIV::TypeRegistryEntry entry;
  ASSERT_TRUE(KIV::TypeRegistry::Instance().Find(0x2C5CE6Bu, entry));
  EXPECT_EQ(entry.version, 5u);
  EXPECT_EQ(entry.getTypeId(), 0x2C5CE6Bu);
  void* object = entry.create();
  ASSERT_NE(object, nullptr);
  const std::vector<KIV::uint8> bytes = Stream({0, 1}, {1, 2});
  KIV::ArchiveStream stream(bytes.data(), bytes.size());
  EXPECT_TRUE(entry.read(object, stream, 5).ok);
  EXPECT_EQ(static_cast<LightProbeSet*>(object)->GetPointCount(), 2);
  entry.destroy(object);
}

}  // namespace
