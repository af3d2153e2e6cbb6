// Small shared helpers: raw material parameter writes, path comparison, axis ranges, mapped values.
#include <gtest/gtest.h>

#include <cstring>

#include "gamelibs/util/AxisRangeTable.h"
#include "gamelibs/util/MappedValue.h"
#include "gamelibs/util/MaterialParams.h"
#include "gamelibs/util/PathCompare.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Manager.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"

namespace {

// The main.xml pairs differ only by one extra character and are tried both ways round, so a
// comparison that stops at the end of either string fails. '\\' (0x5C) and '|' (0x7C) differ by
// 0x20, just as 'A' and 'a' do, so case folding that sets this bit on every character would
// wrongly match the last pair.
TEST(ComparePathsNoCaseTest, FoldsCaseAndSlashes) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"DATA\\Cameras\\Main.XML", "data/cameras/main.xml", true},
      {"data/main.xml", "data/main.xml2", false},
      {"data/main.xml2", "data/main.xml", false},
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
      {"a_b", "A_B", true},
      {"a\\b", "a|b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ComparePathsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// AddIfAbsent returns whether the identifier was already there, so false means that it was added.
// The XOR in the last check flips bit 32 alone: the low 32 bits still match throttle and only the
// high half differs, which a lookup on the low half would miss.
TEST(AxisRangeTableTest, AddsEachIdentifierOnceAndFindsIt) {
  AxisRangeTable table(6);
  const KIV::uint64 throttle = KIV::Hash64("throttleAxis");
  const KIV::uint64 steer = KIV::Hash64("steerAxis");
  EXPECT_FALSE(table.AddIfAbsent(throttle, 0.0f, 1.0f));
  EXPECT_FALSE(table.AddIfAbsent(steer, -1.0f, 1.0f));
  EXPECT_TRUE(table.AddIfAbsent(throttle, 5.0f, 6.0f));  // present: the first range stays
  EXPECT_EQ(table.GetCount(), 2);
  AxisRangeTable::Entry* entry = table.Find(throttle);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetId(), throttle);
  EXPECT_FLOAT_EQ(entry->rangeStart, 0.0f);
  EXPECT_FLOAT_EQ(entry->rangeEnd, 1.0f);
  EXPECT_FLOAT_EQ(entry->values[0], 0.0f);
  EXPECT_EQ(table.Find(KIV::Hash64("weightAxis")), nullptr);
  // Identifiers that share one half are told apart.
  EXPECT_EQ(table.Find(throttle ^ 0x100000000ull), nullptr);
}

// Set is called again after the mapping is attached, so the test holds whether the mapping is
// applied on writing or on reading: 0.5 gives 0.5 without it and 1.0 with it.
TEST(MappedValueTest, PassesThroughTheMappingWhenOneIsAttached) {
  struct Twice : MappedValue::Mapping {
    float Map(float x) const override { return 2.0f * x; }
  } twice;
  MappedValue value;
  value.Set(0.5f);
  EXPECT_FLOAT_EQ(value.Get(), 0.5f);
  value.SetMapping(&twice);
  value.Set(0.5f);
  EXPECT_FLOAT_EQ(value.Get(), 1.0f);
}

class MaterialParamsTest : public ::testing::Test {
 protected:
  // The registry is shared by the whole process; clearing it keeps an alias registered in one test
  // from redirecting writes in the next.
  void TearDown() override { KIV::MaterialParamsRegistry::Instance()->Clear(); }
  // Taking the array by reference keeps its size, so sizeof gives 16 bytes; a plain pointer
  // parameter would give the size of a pointer.
  static std::vector<KIV::uint8> Bytes(const float (&values)[4]) {
    std::vector<KIV::uint8> bytes(sizeof values);
    std::memcpy(bytes.data(), values, sizeof values);
    return bytes;
  }
};

TEST_F(MaterialParamsTest, WritesKnownOrElseUnknownParameters) {
  const float values[4] = {1, 2, 3, 4};
  KIV::Material known, unknown, neither;
  known.DeclareParam(7, 16);
  unknown.DeclareUnknownParam(7, 16);
  SetMaterialParamRaw(&known, 7, values, sizeof values);
  SetMaterialParamRaw(&unknown, 7, values, sizeof values);
  // A material that declares the parameter in neither list stays without it, and a null material
  // is accepted.
  SetMaterialParamRaw(&neither, 7, values, sizeof values);
  SetMaterialParamRaw(nullptr, 7, values, sizeof values);
  ASSERT_NE(known.GetParamRaw(7), nullptr);
  EXPECT_EQ(*known.GetParamRaw(7), Bytes(values));
  EXPECT_EQ(known.GetUnknownParamRaw(7), nullptr);
  ASSERT_NE(unknown.GetUnknownParamRaw(7), nullptr);
  EXPECT_EQ(*unknown.GetUnknownParamRaw(7), Bytes(values));
  EXPECT_FALSE(neither.HasParam(7) || neither.HasUnknownParam(7));
}

TEST_F(MaterialParamsTest, ManagerWriteUsesTheMainSemanticForEveryMaterial) {
  // Semantic 20 becomes an alias of main semantic 21 with a size of 16 bytes, so the manager write
  // to 20 below lands in 21.
  KIV::MaterialParamsRegistry::Instance()->Register(20, 21, 16);
  KIV::TManager<KIV::Material> materials;
  KIV::Material* a = KIV::NewObject<KIV::Material>("a");
  KIV::Material* b = KIV::NewObject<KIV::Material>("b");
  KIV::Material* c = KIV::NewObject<KIV::Material>("c");
  a->DeclareParam(21, 16);
  b->DeclareUnknownParam(21, 16);
  c->DeclareParam(20, 16);  // only the alias: not written
  for (KIV::Material* m : {a, b, c}) {
    materials.Add(m);
    // Gives up the reference from NewObject; the pointers are used further down, so from here the
    // manager keeps the materials alive.
    m->Release();
  }
  const float values[4] = {0.5f, 0, 0, 1};
  SetMaterialsParamRaw(&materials, 20, values, sizeof values);
  ASSERT_NE(a->GetParamRaw(21), nullptr);
  EXPECT_EQ(*a->GetParamRaw(21), Bytes(values));
  ASSERT_NE(b->GetUnknownParamRaw(21), nullptr);
  // Declared but not written, so there is no value to return yet.
  EXPECT_EQ(c->GetParamRaw(20), nullptr);
  // A write larger than the registered size is refused.
  const float big[8] = {};
  // 32 bytes against the registered 16. The next call uses the same material and semantic with 16
  // bytes and succeeds, so the size alone caused the refusal.
  EXPECT_FALSE(c->SetParamRaw(20, big, sizeof big));
  EXPECT_TRUE(c->SetParamRaw(20, values, sizeof values));
  SetMaterialsParamRaw(nullptr, 20, values, sizeof values);
  KIV::TManager<KIV::Material> empty;
  SetMaterialsParamRaw(&empty, 20, values, sizeof values);
}

}  // namespace
