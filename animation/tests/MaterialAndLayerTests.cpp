// Materials, phoneme sets and vertex attribute layers: defaults, names, deep clones, the phoneme
// texts, attribute removal with originals and the skinning-influence table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "animation/mesh/Material.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::SkinningInfoVertexAttributeLayer;
using AnimKit::StandardMaterial;
using AnimKit::StandardMaterialLayer;
using AnimKit::VertexAttributeLayerAbstractData;

// The kit is a member, so it is set up before a test body runs and outlives every material and
// layer the body creates.
class MaterialTest : public ::testing::Test {
 protected:
  AnimKitSamples::KitScope kit;
};

TEST_F(MaterialTest, ANewStandardMaterialIsRedShinyAndDoubleSided) {
  StandardMaterial m("Suit");
  EXPECT_STREQ(m.GetName(), "Suit");
  EXPECT_EQ(m.diffuse, (AnimKit::Colour{1, 0, 0, 1}));
  EXPECT_EQ(m.emissive, (AnimKit::Colour{1, 0, 0, 1}));
  EXPECT_EQ(m.ambient, (AnimKit::Colour{0.2f, 0.2f, 0.2f, 1}));
  EXPECT_EQ(m.shine, 100.0f);
  EXPECT_EQ(m.indexOfRefraction, 1.5f);
  EXPECT_TRUE(m.doubleSided);
  EXPECT_FALSE(m.wireframe);
  EXPECT_STREQ(m.GetTypeString(), "StandardMaterial");
}

TEST_F(MaterialTest, LayerTypeAndBlendModeNamesWithTheirOutOfRangeTexts) {
  struct Case {
    int32_t type;
    uint8_t blend;
    const char* typeName;
    const char* blendName;
  };
  // Types 2 and 15 have names, while 0, 16 and -1 all give "Unknown", so values on both sides of
  // the range are covered. The blend mode is tried at 255 too, the largest value its 8 bits can
  // hold.
  for (const Case& c : {Case{0, 0, "Unknown", "None"}, Case{2, 5, "Diffuse", "Substract"}, Case{15, 12, "Normal Map", "Illuminate"},
                        Case{16, 13, "Unknown", ""}, Case{-1, 255, "Unknown", ""}}) {
    StandardMaterialLayer layer(c.type, "suit.dds", 0.5f);
    // The constructor takes no blend mode, so it is set separately before the names are read.
    layer.blendMode = c.blend;
    EXPECT_STREQ(layer.GetTypeString(), c.typeName);
    EXPECT_STREQ(layer.GetBlendModeString(), c.blendName);
  }
  StandardMaterialLayer plain;
  EXPECT_EQ(plain.textureId, -1);
  EXPECT_EQ(plain.amount, 1.0f);
  EXPECT_EQ(plain.uTiling, 1.0f);
}

TEST_F(MaterialTest, AClonedMaterialOutlivesItsSource) {
  // Both handles are declared outside the inner block, so the clones live on when the handles to
  // the sources go out of scope at its end.
  AnimKit::SharedObjectHandle clone;
  AnimKit::SharedObjectHandle fxClone;
  {
    StandardMaterial* source = new StandardMaterial("Helmet");
    // The handle takes over the raw pointer, so nothing here deletes the material by hand.
    AnimKit::SharedObjectHandle handle = AnimKit::SharedObjectHandle::Create<AnimKit::Material>(source);
    source->shine = 20.0f;
    source->wireframe = true;
    StandardMaterialLayer* layer = source->AddLayer();
    layer->mapType = StandardMaterialLayer::LAYERTYPE_DIFFUSE;
    layer->SetTextureName("helmet.dds");
    // Growing from one layer to 3 has to keep the first. After cloning, layer 0 must still have
    // its texture name, and layer 2, which was never written, must have map type 0.
    source->SetNumLayers(3);
    clone = source->Clone();

    AnimKit::FXMaterial* fx = new AnimKit::FXMaterial("Visor");
    AnimKit::SharedObjectHandle fxHandle = AnimKit::SharedObjectHandle::Create<AnimKit::Material>(fx);
    fx->SetEffectFile("visor.fx");
    fx->AddStringParameter("Reflection", "sky.dds");
    fx->AddFloatParameter("Gloss", 0.7f);
    fx->AddBoolParameter("Tinted", true);
    fxClone = fx->Clone();
  }
  // From here on only the clones are read. Names or parameters that merely pointed into the
  // sources would now be dangling.
  const StandardMaterial* copy = clone.Get<StandardMaterial>();
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetName(), "Helmet");
  EXPECT_EQ(copy->shine, 20.0f);
  EXPECT_TRUE(copy->wireframe);
  ASSERT_EQ(copy->GetNumLayers(), 3u);
  EXPECT_STREQ(copy->GetLayer(0).GetTextureName(), "helmet.dds");
  EXPECT_EQ(copy->GetLayer(2).mapType, 0);
  const AnimKit::FXMaterial* fx = fxClone.Get<AnimKit::FXMaterial>();
  EXPECT_STREQ(fx->GetEffectFile(), "visor.fx");
  EXPECT_STREQ(fx->GetShaderTechnique(), "");
  ASSERT_EQ(fx->GetStringParameters().GetLength(), 1u);
  EXPECT_STREQ(fx->GetStringParameters()[0].GetName(), "Reflection");
  EXPECT_EQ(fx->GetStringParameters()[0].value, "sky.dds");
  EXPECT_EQ(fx->GetFloatParameters()[0].value, 0.7f);
  // The bool parameter reads back as a number, with true as 1.
  EXPECT_EQ(fx->GetBoolParameters()[0].value, 1);
}

TEST_F(MaterialTest, PhonemeTextsSelectTheirSetsAndSetsJoinTheirNames) {
  struct Case {
    const char* text;
    uint32_t set;
  };
  // Case matters in the lookup: "x" selects 0x1 but "X" selects 0x2. A text that is not known,
  // such as "Q", gives 0 and therefore no set.
  for (const Case& c : {Case{"oy", 0x80}, Case{"x", 0x1}, Case{"X", 0x2}, Case{"L", 0x200}, Case{"", 0x1}, Case{"th", 0x20},
                        Case{"w", 0x400}, Case{"ER", 0x800}, Case{"aw", 0x10}, Case{"Q", 0}}) {
    EXPECT_EQ(AnimKit::PhonemeSetFromString(c.text), c.set) << c.text;
  }
  // Names are joined from the lowest bit up: 0x210 is 0x10 plus 0x200, so AW comes before L_E.
  EXPECT_EQ(AnimKit::PhonemeSetToString(0x210), "AW,L_E");
  EXPECT_EQ(AnimKit::PhonemeSetToString(0x3), "NEUTRAL_POSE,M_B_P_X");
  EXPECT_EQ(AnimKit::PhonemeSetToString(0), "");
  // Bit 0x1000 has no name and adds neither text nor a stray comma to the result.
  EXPECT_EQ(AnimKit::PhonemeSetToString(0x1000 | 0x800), "R_ER");
}

// A layer of 8 float attributes 0..7 with originals 100..107.
VertexAttributeLayerAbstractData* NumberedLayer(bool keepOriginals) {
  VertexAttributeLayerAbstractData* layer = VertexAttributeLayerAbstractData::Create(8, 5, sizeof(float), keepOriginals);
  float* data = layer->GetDataAs<float>();
  for (int i = 0; i < 8; ++i) {
    data[i] = static_cast<float>(i);
  }
  // Without originals, GetOriginalDataAs leads to the same memory as the data, so this loop would
  // overwrite the numbers 0..7 just written.
  if (keepOriginals) {
    float* originals = layer->GetOriginalDataAs<float>();
    for (int i = 0; i < 8; ++i) {
      originals[i] = 100.0f + static_cast<float>(i);
    }
  }
  // The caller owns the layer; the tests put it straight into a unique_ptr.
  return layer;
}

std::vector<float> Values(const float* p, uint32_t n) { return std::vector<float>(p, p + n); }

TEST_F(MaterialTest, AttributeRangesAreRemovedInEitherOrderWithTheOriginalsRightBehind) {
  // Both bounds are inclusive and may come in either order: 3 and 5 remove attributes 3, 4 and 5,
  // which leaves 8 - 3 = 5.
  for (auto bounds : {std::pair<uint32_t, uint32_t>{5, 3}, {3, 5}}) {
    std::unique_ptr<VertexAttributeLayerAbstractData> layer(NumberedLayer(true));
    layer->RemoveAttributes(bounds.first, bounds.second);
    ASSERT_EQ(layer->GetNumAttributes(), 5u);
    EXPECT_EQ(Values(layer->GetDataAs<float>(), 5), (std::vector<float>{0, 1, 2, 6, 7}));
    EXPECT_EQ(Values(layer->GetOriginalDataAs<float>(), 5), (std::vector<float>{100, 101, 102, 106, 107}));
    // Originals share one block with the data and start right after its last attribute. A removal
    // therefore has to close two gaps: one inside each half and one between the halves.
    EXPECT_EQ(layer->GetDataAs<float>() + 5, layer->GetOriginalDataAs<float>());
  }
  std::unique_ptr<VertexAttributeLayerAbstractData> tail(NumberedLayer(true));
  // Nothing follows attribute 7 in the data, yet the originals must still move down by two places
  // to stay adjacent.
  tail->RemoveAttributes(6, 7);
  EXPECT_EQ(Values(tail->GetOriginalDataAs<float>(), 6), (std::vector<float>{100, 101, 102, 103, 104, 105}));
  // The mark makes the data differ from the originals, so the swap can be seen in each half: -1
  // goes to place 5, and original 105 comes to place 0.
  tail->GetDataAs<float>()[0] = -1.0f;
  tail->SwapAttributes(0, 5);
  EXPECT_EQ(tail->GetDataAs<float>()[5], -1.0f);
  EXPECT_EQ(tail->GetOriginalDataAs<float>()[0], 105.0f);
  // Copies the originals over the data, which also wipes out the -1 mark.
  tail->ResetToOriginalData();
  EXPECT_EQ(Values(tail->GetDataAs<float>(), 6), Values(tail->GetOriginalDataAs<float>(), 6));
  std::unique_ptr<AnimKit::VertexAttributeLayer> copy(tail->Clone());
  EXPECT_EQ(Values(static_cast<float*>(copy->GetOriginalData()), 6), Values(tail->GetOriginalDataAs<float>(), 6));

  // With no originals kept, both sizes agree, the original pointer is the data pointer, and a
  // reset changes nothing.
  std::unique_ptr<VertexAttributeLayerAbstractData> plain(NumberedLayer(false));
  EXPECT_EQ(plain->CalcTotalDataSizeInBytes(true), plain->CalcTotalDataSizeInBytes(false));
  EXPECT_EQ(plain->GetOriginalData(), plain->GetData());
  plain->ResetToOriginalData();
  EXPECT_EQ(plain->GetDataAs<float>()[7], 7.0f);
}

TEST_F(MaterialTest, AnInfluenceAddedInTheMiddleShiftsTheLaterRowsIntact) {
  std::unique_ptr<SkinningInfoVertexAttributeLayer> skin(SkinningInfoVertexAttributeLayer::Create(3, true));
  for (uint32_t v = 0; v < 3; ++v) {
    // Vertex v is given nodes 10v and 10v + 1, so the rows read 0 1, 10 11 and 20 21, and a
    // misplaced row shows at once.
    skin->AddInfluence(v, static_cast<uint16_t>(10 * v), 0.5f, 0);
    skin->AddInfluence(v, static_cast<uint16_t>(10 * v + 1), 0.5f, 0);
  }
  EXPECT_EQ(skin->GetNumElements(), 6u);
  // The new entry belongs after 10 and 11 but before the entries of vertex 2, which must shift by
  // one and still read 20 and 21.
  skin->AddInfluence(1, 12, 0.25f, 0);
  EXPECT_EQ(skin->GetNumElements(), 7u);
  ASSERT_EQ(skin->GetNumInfluences(1), 3u);
  EXPECT_EQ(skin->GetInfluence(1, 2).nodeNr, 12);
  EXPECT_EQ(skin->GetInfluence(2, 0).nodeNr, 20);
  EXPECT_EQ(skin->GetInfluence(2, 1).nodeNr, 21);
  EXPECT_FALSE(skin->AddInfluence(3, 1, 1.0f, 0));  // outside the table

  // Rows of different lengths change places: vertex 0 now has 10, 11 and 12, and vertex 1 has 0
  // and 1.
  skin->SwapAttributes(0, 1);
  EXPECT_EQ(skin->GetNumInfluences(0), 3u);
  EXPECT_EQ(skin->GetInfluence(1, 0).nodeNr, 0);
  // Reversed bounds work here as well: vertices 2 and 1 go and only vertex 0 remains.
  skin->RemoveAttributes(2, 1);
  EXPECT_EQ(skin->GetNumAttributes(), 1u);
  EXPECT_EQ(skin->GetInfluence(0, 2).nodeNr, 12);
  MCore::Array<uint16_t> nodes;
  // Node 11 is listed beforehand and is also used by the remaining vertex. A length of 3 instead
  // of 4 shows that it was not added twice.
  nodes.Add(11);
  skin->CollectNodes(nodes, false);
  EXPECT_EQ(nodes.GetLength(), 3u);

  std::unique_ptr<SkinningInfoVertexAttributeLayer> full(SkinningInfoVertexAttributeLayer::Create(1, true));
  for (uint32_t i = 0; i < 255; ++i) {
    // The same node is added each time, so repeats take up entries of their own and are not merged
    // on adding.
    ASSERT_TRUE(full->AddInfluence(0, 1, 0.001f, 0));
  }
  EXPECT_FALSE(full->AddInfluence(0, 1, 0.001f, 0));  // the 8-bit count would wrap
}

TEST_F(MaterialTest, InfluencesAreOptimisedAndCollapsed) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, float>> in;
    float minWeight;
    uint32_t maxInfluences;
    std::vector<float> weights;  // in any order
  };
  // In the third case 0.1 is dropped to meet the maximum of 2, and the rest is divided by its sum
  // of 0.8: 0.5 becomes 0.625 and 0.3 becomes 0.375. Sums above 1 are not scaled down, and a sum
  // of 0 must not be divided by.
  const Case cases[] = {
      {"all below the minimum keep one at full weight", {{1, 0.2f}, {2, 0.3f}}, 0.5f, 4, {1.0f}},
      {"a sum above 1 stays", {{1, 0.6f}, {2, 0.6f}}, 0.0f, 4, {0.6f, 0.6f}},
      {"the lightest go past the maximum", {{1, 0.1f}, {2, 0.5f}, {3, 0.3f}}, 0.0f, 2, {0.625f, 0.375f}},
      {"weights of 0 stay 0", {{1, 0.0f}, {2, 0.0f}}, 0.0f, 4, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SkinningInfoVertexAttributeLayer> skin(SkinningInfoVertexAttributeLayer::Create(1, true));
    for (const auto& [node, w] : c.in) {
      skin->AddInfluence(0, node, w, 0);
    }
    skin->OptimizeInfluences(c.minWeight, c.maxInfluences);
    std::vector<float> got;
    for (uint32_t i = 0; i < skin->GetNumInfluences(0); ++i) {
      got.push_back(skin->GetInfluence(0, i).weight);
    }
    // Both lists are sorted because the order in which influences are left is not part of what is
    // checked.
    std::sort(got.begin(), got.end());
    std::vector<float> want = c.weights;
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i], want[i], 1e-6f);
    }
  }
  std::unique_ptr<SkinningInfoVertexAttributeLayer> skin(SkinningInfoVertexAttributeLayer::Create(2, true));
  // Vertex 0 hangs on one node only and collapses to a single influence of exactly 1, not the sum
  // 0.9. Vertex 1 also uses node 5, so it keeps all three entries, including the two for node 4.
  for (uint16_t n : {4, 4, 4}) skin->AddInfluence(0, n, 0.3f, 0);
  for (uint16_t n : {4, 4, 5}) skin->AddInfluence(1, n, 0.3f, 0);
  skin->CollapseSameNodeInfluences(0);
  skin->CollapseSameNodeInfluences(1);
  ASSERT_EQ(skin->GetNumInfluences(0), 1u);
  EXPECT_EQ(skin->GetInfluence(0, 0).weight, 1.0f);
  EXPECT_EQ(skin->GetNumInfluences(1), 3u);
  // The row of vertex 1 goes from 4 4 5 to 7 7 5, and removing node 5 then leaves two entries for
  // node 7.
  skin->RemapNode(4, 7);
  skin->RemoveNodeInfluences(5);
  EXPECT_EQ(skin->GetNumInfluences(1), 2u);
  EXPECT_EQ(skin->GetInfluence(1, 0).nodeNr, 7);
}

}  // namespace
