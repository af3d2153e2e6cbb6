// The world XML records: what a section, a scene and the root read, and the rules the world builds
// sections and scenes by.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "renderlib/world/WorldConfigXml.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace RenderLib;

// Fixture that turns a piece of XML into records: Read wraps the text in a root element, writes it
// as World.xml and parses it, and Section does the same for a single render section. The fixture
// owns the parsed root.
class WorldConfigTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  void TearDown() override {
    // The record goes back through the instancer of its own metadata. In a test that never called
    // Read, m_config is still null here.
    sWorldXmlConfigXML::GetMetadata()->GetInstancer()->Destroy(m_config);
    m_config = nullptr;
    xmltest::XmlFolderTest::TearDown();
  }
  // The root read from the body of a "WorldXmlConfig" element.
  const sWorldXmlConfigXML& Read(const std::string& body, const std::string& attributes = "") {
    // Each call writes the same file name and destroys the record of the call before, so
    // references obtained from an earlier Read or Section must not be used after it.
    Write("World.xml", "<?xml version=\"1.0\"?><WorldXmlConfig " + attributes + ">" + body + "</WorldXmlConfig>");
    sWorldXmlConfigXML::GetMetadata()->GetInstancer()->Destroy(m_config);
    XmlMetadataReader reader;
    // The cast holds because the reader is given the metadata of this same type.
    m_config = static_cast<sWorldXmlConfigXML*>(reader.ReadFile("World.xml", nullptr, sWorldXmlConfigXML::GetMetadata()));
    EXPECT_NE(m_config, nullptr);
    // Static, so that after a failed read the caller still gets a reference to a live record with
    // default values; the expectation above has already reported the failure.
    static const sWorldXmlConfigXML s_empty;
    return m_config != nullptr ? *m_config : s_empty;
  }
  // The one section of the body.
  const sWorldRenderSectionXML& Section(const std::string& body) {
    // Without exactly one parsed section, the caller gets a default-constructed one.
    const sWorldXmlConfigXML& config = Read("<WorldRenderSection WRSectionName=\"S\">" + body + "</WorldRenderSection>");
    static const sWorldRenderSectionXML s_empty;
    return config.WorldRenderSection.Count() == 1 ? config.WorldRenderSection[0] : s_empty;
  }
  // Owned by the fixture and replaced by each Read; the references that Read and Section return
  // point into it.
  sWorldXmlConfigXML* m_config = nullptr;
};

// An empty list admits the section, and otherwise one matching entry is enough: Platform1 with
// Platform3 passes, while Platform2 with Platform4 does not.
TEST_F(WorldConfigTest, PlatformListDecidesWhetherTheSectionExists) {
  struct Case {
    const char* platforms;
    bool exists;
  } const kCases[] = {
      {"", true},
      {"<Platforms>Platform2</Platforms>", false},
      {"<Platforms>Platform2</Platforms><Platforms>Platform4</Platforms>", false},
      {"<Platforms>Platform1</Platforms><Platforms>Platform3</Platforms>", true},
      {"<Platforms></Platforms>", true},  // the empty name is this platform
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Section(c.platforms).ExistsOnThisPlatform(), c.exists) << c.platforms;
  }
}

// The Platform3 entry is passed over and the Platform1 entry gives -0.5. The entry without a
// platform comes too late to count, and the argument 0.25 is only the fallback.
TEST_F(WorldConfigTest, MipmapBiasIsTheFirstEntryOfThisPlatform) {
  EXPECT_FLOAT_EQ(Section("<GlobalMipmapBias FloatValue=\"1.5\" Platform=\"Platform3\"/>"
                          "<GlobalMipmapBias FloatValue=\"-0.5\" Platform=\"Platform1\"/>"
                          "<GlobalMipmapBias FloatValue=\"2\"/>")
                      .GetMipmapBias(0.25f),
                  -0.5f);
}

TEST_F(WorldConfigTest, WithoutBiasOfThisPlatformTheDefaultStays) {
  EXPECT_FLOAT_EQ(Section("<GlobalMipmapBias FloatValue=\"1.5\" Platform=\"Platform2\"/>").GetMipmapBias(0.25f), 0.25f);
}

TEST(WorldRenderState, CategoryFollowsTheStateNumber) {
  // Both ends of each range are tried: 0 to 24 is category 1, 25 to 32 is 2, 33 to 42 is 3 and 43
  // to 67 is 4. Numbers on either side, such as 68 and -1, give 0.
  const std::pair<int, KIV::uint32> kCases[] = {{0, 1}, {24, 1}, {25, 2}, {32, 2}, {33, 3}, {42, 3},
                                                {43, 4}, {67, 4}, {68, 0}, {-1, 0}};
  for (const auto& [state, category] : kCases) {
    sRenderStateXML record;
    record.State = state;
    EXPECT_EQ(record.GetCategory(), category) << state;
  }
}

TEST(WorldRenderState, TypeSelectsTheValueMember) {
  // Each member gets a different value, so reading the wrong one for a type shows up.
  sRenderStateXML record;
  record.IntValue = 7;
  record.BoolValue = true;
  record.FloatValue = 1.0f;
  record.EnumValue = 9;
  record.ColorValue = 0xFF102030u;
  // A float is passed on as its bit pattern, not converted: 1.0f becomes 0x3F800000. Types outside
  // 1 to 5, negative ones included, give 0.
  const std::pair<int, KIV::uint32> kCases[] = {{1, 7u}, {2, 1u}, {3, 0x3F800000u}, {4, 9u}, {5, 0xFF102030u},
                                                {6, 0u}, {0, 0u}, {-3, 0u}};
  for (const auto& [type, value] : kCases) {
    record.TypeValue = type;
    EXPECT_EQ(record.GetValue(), value) << type;
  }
}

TEST_F(WorldConfigTest, RenderStatesReadByNameAndSkipOtherPlatforms) {
  // Four states go in and three come out in record order, as the one for Platform2 is dropped.
  // State and type may each be a name or a number: "21" with type "1" is an integer state with
  // value 300.
  const sWorldRenderSectionXML& section =
      Section("<RenderState State=\"RENDERSTATE_SEPARATEALPHABLENDENABLE\" TypeValue=\"Bool\" BoolValue=\"true\"/>"
              "<RenderState State=\"RENDERSTATE_ZWRITEENABLE\" TypeValue=\"Bool\" BoolValue=\"false\" Platform=\"Platform2\"/>"
              "<RenderState State=\"21\" TypeValue=\"1\" IntValue=\"300\"/>"
              "<RenderState State=\"RENDERSTATE_CULLMODE\" TypeValue=\"6\" IntValue=\"5\" EnumValue=\"5\"/>");
  std::vector<RenderStateItem> items;
  section.BuildRenderStates(items);
  ASSERT_EQ(items.size(), 3u);
  // The name resolves to state 37, which lies in 33 to 42 and so has category 3; the true Bool
  // arrives as 1.
  EXPECT_EQ(items[0].category, 3u);
  EXPECT_EQ(items[0].state, 37u);
  EXPECT_EQ(items[0].value, 1u);
  EXPECT_EQ(items[1].category, 1u);
  EXPECT_EQ(items[1].state, 21u);
  EXPECT_EQ(items[1].value, 300u);
  // A state with an unknown type is kept, not skipped. Type 6 selects no member, so the value is 0
  // although IntValue and EnumValue are both 5.
  EXPECT_EQ(items[2].category, 4u);
  EXPECT_EQ(items[2].value, 0u) << "an unknown value type gives 0";
}

// A distance of 10 gives 100, ready to compare with squared distances. Zero means off, and so does
// a missing element, whose default of -1 must not be squared into 1.
TEST_F(WorldConfigTest, LowQualityDistanceIsKeptSquaredOrOff) {
  EXPECT_FLOAT_EQ(Section("<LowQualityDistance>0</LowQualityDistance>").GetLowQualityDistanceSquared(), -1.0f);
  EXPECT_FLOAT_EQ(Section("<LowQualityDistance>10</LowQualityDistance>").GetLowQualityDistanceSquared(), 100.0f);
  EXPECT_FLOAT_EQ(Section("").GetLowQualityDistanceSquared(), -1.0f);
}

TEST_F(WorldConfigTest, SectionKeysReadNamesOrNumbersAndKeepDefaults) {
  const sWorldXmlConfigXML& config = Read(
      "<WorldRenderSection ClassId=\"AfxMotionBlur\" WRSectionName=\"Blur\" Sorting=\"Presort\" "
      "SortingFunctor=\"SortMeshesByEffect\" Reflection=\"Dynamic\" RepeatMode=\"Group\" Active=\"false\" "
      "LightingCategory=\"Vehicle\" LowQualityLODFlag=\"Far\"><ObjectFlag>Vehicle</ObjectFlag>"
      "<ObjectFlag>Rider</ObjectFlag></WorldRenderSection>"
      "<WorldRenderSection ClassId=\"0xBE811119\" WRSectionName=\"Plain\"/>"
      "<WorldRenderSection ClassId=\"NoSuchClass\"/>");
  ASSERT_EQ(config.WorldRenderSection.Count(), 3);
  const sWorldRenderSectionXML& blur = config.WorldRenderSection[0];
  // The casts make the comparisons unsigned; an id such as 0xBE811119 is beyond the range of a
  // signed 32-bit integer.
  EXPECT_EQ(static_cast<KIV::uint32>(blur.ClassId), kMotionBlurClassId);
  EXPECT_STREQ(blur.WRSectionName, "Blur");
  EXPECT_EQ(static_cast<KIV::uint32>(blur.Sorting), 0xD6AC0F59u);
  EXPECT_EQ(static_cast<KIV::uint32>(blur.SortingFunctor), 0x7A7BA153u);
  EXPECT_EQ(blur.Reflection, 2);
  EXPECT_EQ(blur.RepeatMode, eRepeatGroup);
  // Active="false" clears the whole mask, while the Plain section below, which leaves the
  // attribute out, gets 3.
  EXPECT_EQ(blur.GetActiveMask(), 0u);
  EXPECT_EQ(blur.LightingCategory.ToUInt64(), KIV::Hash64("Vehicle"));
  EXPECT_STREQ(blur.LowQualityLODFlag, "Far");
  // Repeated child elements append to the list in document order.
  ASSERT_EQ(blur.ObjectFlag.Count(), 2);
  EXPECT_STREQ(blur.ObjectFlag[1].c_str(), "Rider");
  const sWorldRenderSectionXML& plain = config.WorldRenderSection[1];
  EXPECT_EQ(static_cast<KIV::uint32>(plain.ClassId), 0xBE811119u);
  EXPECT_EQ(plain.GetActiveMask(), 3u);
  EXPECT_EQ(plain.LightingCategory.ToUInt64(), KIV::kEmptyNameHash64);
  // A text key that is left out reads as a null pointer, not as an empty string, so users of these
  // fields must check before reading them.
  EXPECT_EQ(plain.ObjectFilter, nullptr);
  EXPECT_EQ(config.WorldRenderSection[2].ClassId, 0) << "an unknown class name keeps the default";
  EXPECT_EQ(config.WorldRenderSection[2].WRSectionName, nullptr);
}

TEST_F(WorldConfigTest, SceneTypeIsFoundInAnyCaseAndKeepsItsDefaults) {
  const sWorldXmlConfigXML& config = Read(
      "<Scene Type=\"Race\" ClassId=\"EnvMap\" SupportSplitScreen=\"true\">"
      "<RenderSectionName Name=\"Opaque\" VisibilityCheckType=\"RootObject\" OutputRenderTarget=\"COLOR_DEFAULT\" "
      "OutputDepthTarget=\"DEPTH_DEFAULT\" InputRenderTarget=\"$(AFXMIXER_COLOR_INPUT)\" InputShadowMap=\"SHADOWMAP_LOWRES\"/>"
      "</Scene><Scene Type=\"Plain\"/><Scene Type=\"Hashed\" ClassId=\"0x12345678\"/><Scene Type=\"Zero\" ClassId=\"0\"/>",
      "WorldName=\"Track\"");
  EXPECT_STREQ(config.GetWorldName(), "Track");
  // The whole name has to match, only its case is free: "RACE" and "race" find the same record,
  // the prefix "Rac" finds none.
  const sWorldSceneXML* race = config.FindScene("RACE");
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race, config.FindScene("race"));
  EXPECT_EQ(config.FindScene("Rac"), nullptr);
  // A kind given by name is stored as its 32-bit hash, whereas the Hashed scene below gives the
  // number itself.
  EXPECT_EQ(race->ClassId, KIV::Hash32("EnvMap"));
  EXPECT_TRUE(race->SupportSplitScreen);
  EXPECT_FLOAT_EQ(race->FovOverride, 90.0f);
  ASSERT_EQ(race->RenderSectionName.Count(), 1);
  const sRenderSectionNameXML& entry = race->RenderSectionName[0];
  EXPECT_STREQ(entry.Name, "Opaque");
  // The check type and the targets are written as names and stored as numbers. A target that is
  // left out, like InputDepthTarget here, stays 0.
  EXPECT_EQ(entry.VisibilityCheckType, 2);
  EXPECT_EQ(entry.OutputRenderTarget, 1);
  EXPECT_EQ(entry.OutputDepthTarget, 1);
  EXPECT_EQ(entry.InputRenderTarget, 1);
  EXPECT_EQ(entry.InputShadowMap, 4);
  EXPECT_EQ(entry.InputDepthTarget, 0);
  EXPECT_EQ(config.FindScene("plain")->ClassId, 0u) << "no kind is the Default kind";
  EXPECT_EQ(config.FindScene("Hashed")->ClassId, 0x12345678u);
  EXPECT_EQ(config.FindScene("Zero")->ClassId, 0u);
}

TEST_F(WorldConfigTest, CategoryListsAreComparedIgnoringCase) {
  const sWorldXmlConfigXML& config = Read(
      "<StaticKIVCategories>Track</StaticKIVCategories><StaticKIVCategories>Undefined</StaticKIVCategories>"
      "<DynamicKIVCategories>Vehicle</DynamicKIVCategories>");
  // "Undefined" is stored like any other entry; it is the lookup that refuses it. The static and
  // dynamic lists are searched separately, so Track is not a dynamic category.
  EXPECT_EQ(config.StaticKIVCategories.Count(), 2);
  EXPECT_TRUE(config.IsStaticCategory("TRACK"));
  EXPECT_FALSE(config.IsStaticCategory("Undefined")) << "Undefined marks nothing";
  EXPECT_FALSE(config.IsDynamicCategory("Track"));
  EXPECT_TRUE(config.IsDynamicCategory("vehicle"));
  // The root has no WorldName here, yet the getter answers with an empty string rather than null.
  EXPECT_STREQ(config.GetWorldName(), "");
}

TEST(WorldConfigRecords, MetadataOrderAndInstancers) {
  const KIV::Metadata::Class* section = sWorldRenderSectionXML::GetMetadata();
  // Properties are also reached by index, so adding, removing or moving one in the record changes
  // the count and positions fixed here.
  ASSERT_EQ(section->GetPropertyCount(), 23);
  EXPECT_STREQ(section->GetPropertyAt(9)->GetName(), "LowQualityLODFlag");
  EXPECT_STREQ(section->GetPropertyAt(22)->GetName(), "RenderState");
  EXPECT_STREQ(sRenderStateXML::GetMetadata()->GetPropertyAt(7)->GetName(), "Platform");
  for (const KIV::Metadata::Class* cls : std::initializer_list<const KIV::Metadata::Class*>
       {sWorldXmlConfigXML::GetMetadata(), section, sRenderStateXML::GetMetadata(), sGlobalMipmapBiasXML::GetMetadata(),
        sWorldSceneXML::GetMetadata(), sRenderSectionNameXML::GetMetadata()}) {
    ASSERT_NE(cls->GetInstancer(), nullptr) << cls->GetName();
    void* array = cls->GetInstancer()->CreateArray(3);
    ASSERT_NE(array, nullptr);
    // Arrays from the instancer must start on a 32-byte boundary, and they go back through
    // DestroyArray of the same instancer.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array) % 32, 0u);
    cls->GetInstancer()->DestroyArray(array);
  }
  // Defaults without any XML: the section is active and its low-quality distance is off.
  const sWorldRenderSectionXML fresh;
  EXPECT_TRUE(fresh.Active);
  EXPECT_FLOAT_EQ(fresh.LowQualityDistance, -1.0f);
}

}  // namespace
