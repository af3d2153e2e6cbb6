// The graphic configuration documents: reading, the shared caches, decoration and the resolved
// descriptions a component is built from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gclib/config/GraphicConfig.h"
#include "kiv/core/Hash.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using GCLib::BehaviourConfig;
using GCLib::ModelNamesConfig;

// Body carries two texture sets with opposite settings, and Wheel has neither texture sets nor a
// logical name. Attributes left out here are what the tests below use to check the defaults, so
// adding one changes what they prove.
const char* const kModel = R"(<GraphicConfig m_szGraphicComponentName="Bike" m_uiCLassId="0x51A72CF5">
  <m_pObjsInfoList m_szObject3dName="Body" m_szObjectLogicalName="Chassis">
    <m_pTextureSetList m_szMaterialName="Paint" m_szTextureName="Tex@X" m_eTextureType="sDiffuse"/>
    <m_pTextureSetList m_szMaterialName="Rim" m_bUseMatNameDecorated="false" m_szTextureName="Chrome" m_bAllMaterial="true"/>
  </m_pObjsInfoList>
  <m_pObjsInfoList m_szObject3dName="Wheel" m_bUseObjNameDecorated="false"/>
</GraphicConfig>)";

// Both caches are static and keyed by the path given to Acquire, and most tests here write a file
// of the same name. They are cleared on both sides of each test, since otherwise an Acquire could
// return the object read from an earlier test's file.
class GraphicConfigTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ModelNamesConfig::ClearCache();
    BehaviourConfig::ClearCache();
  }
  void TearDown() override {
    // The cache holds a reference of its own on each object it keeps, so a test's own Release
    // calls do not empty it.
    ModelNamesConfig::ClearCache();
    BehaviourConfig::ClearCache();
    xmltest::XmlFolderTest::TearDown();
  }
};

TEST_F(GraphicConfigTest, TheModelDocumentReadsWithItsDefaultsAndClassHash) {
  Write("model.xml", kModel);
  ModelNamesConfig* config = ModelNamesConfig::Acquire("model.xml", nullptr);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->GetClassId(), 0x51A72CF5u);
  EXPECT_STREQ(config->GetComponentName(), "Bike");
  // The file identifier is the hash of the path as it was given, the same value KeyOf returns when
  // there is no decoration.
  EXPECT_EQ(config->GetFileId(), KIV::Hash64("model.xml"));
  const GCLib::sGraphicConfig* record = config->GetConfig();
  ASSERT_EQ(record->m_pObjsInfoList.Count(), 2);
  const GCLib::sObject3dInfo& body = record->m_pObjsInfoList[0];
  EXPECT_TRUE(body.m_bUseObjNameDecorated);
  EXPECT_EQ(body.GetLogicalNameId(), KIV::Hash64("Chassis"));
  // Wheel has no logical name and the record reports just that, as the empty name's hash. Falling
  // back to the object name happens in ResolveObject, not here.
  EXPECT_EQ(record->m_pObjsInfoList[1].GetLogicalNameId(), KIV::kEmptyNameHash64);
  ASSERT_EQ(body.m_pTextureSetList.Count(), 2);
  // The first set leaves out both flags, so these two lines check the defaults: decorated is true
  // and all-material is false.
  EXPECT_TRUE(body.m_pTextureSetList[0].m_bUseMatNameDecorated);
  EXPECT_FALSE(body.m_pTextureSetList[0].m_bAllMaterial);
  EXPECT_TRUE(body.m_pTextureSetList[1].m_bAllMaterial);
  config->Release();
}

TEST_F(GraphicConfigTest, ASecondAcquireSharesTheObjectAndDecorationsKeepTheirOwn) {
  Write("model.xml", kModel);
  ModelNamesConfig* first = ModelNamesConfig::Acquire("model.xml", nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetRefCount(), 2);  // the caller's and the cache's
  // The same path without a decoration gives the same key, so the object is shared and gains one
  // reference: one for the cache and two for the callers make 3.
  ModelNamesConfig* again = ModelNamesConfig::Acquire("model.xml", nullptr);
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->GetRefCount(), 3);
  // The decoration is part of the key, so one file on disk gives three separate objects here:
  // plain, Red and Blue.
  ModelNamesConfig* red = ModelNamesConfig::Acquire("model.xml", "Red");
  ModelNamesConfig* blue = ModelNamesConfig::Acquire("model.xml", "Blue");
  ASSERT_NE(red, nullptr);
  ASSERT_NE(blue, nullptr);
  EXPECT_NE(red, first);
  EXPECT_NE(red, blue);
  EXPECT_STREQ(blue->GetDecoration(), "Blue");
  EXPECT_EQ(ModelNamesConfig::KeyOf("model.xml", nullptr), KIV::Hash64("model.xml"));
  // The key hashes the path with the decoration appended directly, with no separator between them.
  EXPECT_EQ(ModelNamesConfig::KeyOf("model.xml", "Blue"), KIV::Hash64("model.xmlBlue"));
  EXPECT_EQ(ModelNamesConfig::KeyOf("", nullptr), KIV::kEmptyNameHash64);
  // One Release for each of the four Acquire calls; first and again are the same object, which is
  // released twice.
  for (ModelNamesConfig* c : {first, again, red, blue}) c->Release();
}

TEST_F(GraphicConfigTest, AnEleventhFileEvictsTheLeastHeldAndAHeldEvictedObjectLivesOn) {
  std::vector<BehaviourConfig*> held;
  // Ten files fill the cache. Keeping each pointer in held leaves every object with two
  // references, the cache's and the test's, so the eviction order below depends only on which ones
  // are released.
  for (int i = 0; i < 10; ++i) {
    const std::string name = "b" + std::to_string(i) + ".xml";
    Write(name, "<B m_BehaviourConfigurationName=\"" + name + "\"/>");
    held.push_back(BehaviourConfig::Acquire(name.c_str()));
    ASSERT_NE(held.back(), nullptr);
  }
  // Every slot is held twice except b3's, which only the cache holds.
  held[3]->Release();
  Write("b10.xml", "<B/>");
  // The cache is full, and b3 has one reference where the others have two, so b3 gives up its
  // slot.
  BehaviourConfig* eleventh = BehaviourConfig::Acquire("b10.xml");
  ASSERT_NE(eleventh, nullptr);
  // b3 was evicted: it is read again, and with every slot held twice the last slot (b9) goes; b9's
  // holder keeps it alive.
  BehaviourConfig* b3 = BehaviourConfig::Acquire("b3.xml");
  ASSERT_NE(b3, nullptr);
  EXPECT_EQ(b3->GetRefCount(), 2);
  BehaviourConfig* b9 = held[9];
  // The cache dropped its reference when b9 lost its slot, and the test's reference is the one
  // that remains. The record must still be readable through it.
  EXPECT_EQ(b9->GetRefCount(), 1);
  EXPECT_STREQ(b9->GetConfig()->m_BehaviourConfigurationName.c_str(), "b9.xml");
  // The evicted object is alive but no longer found by its key, so the file is read into a second
  // object. All slots are tied again, so the last one, now b3's, gives way and b0 in the first
  // slot is not touched.
  BehaviourConfig* b9again = BehaviourConfig::Acquire("b9.xml");
  EXPECT_NE(b9again, b9);
  BehaviourConfig* b0 = BehaviourConfig::Acquire("b0.xml");
  EXPECT_EQ(b0, held[0]) << "untouched slots stay cached";
  for (int i = 0; i < 10; ++i) {
    // The test gave up its reference to b3 before the eviction, and the cache's went with the
    // slot. held[3] must therefore not be used again.
    if (i != 3) held[static_cast<size_t>(i)]->Release();
  }
  for (BehaviourConfig* c : {eleventh, b3, b9again, b0}) c->Release();
}

TEST_F(GraphicConfigTest, AnUnreadableFileGivesNullAndIsNotCached) {
  EXPECT_EQ(ModelNamesConfig::Acquire("missing.xml", nullptr), nullptr);
  EXPECT_EQ(ModelNamesConfig::Acquire(nullptr, nullptr), nullptr);
  // The text breaks off inside an attribute, so the file exists but does not parse, which is a
  // different failure from a missing file.
  Write("broken.xml", "<GraphicConfig m_szGraphicComponentName=");
  EXPECT_EQ(BehaviourConfig::Acquire("broken.xml"), nullptr);
  // This is the name that failed above. Had the failure been remembered under its key, this
  // Acquire would still return null although the file now exists.
  Write("missing.xml", kModel);
  ModelNamesConfig* now = ModelNamesConfig::Acquire("missing.xml", nullptr);
  ASSERT_NE(now, nullptr);
  now->Release();
}

TEST_F(GraphicConfigTest, NoDecorationClearsOnlyTheObjectsFlags) {
  Write("model.xml", kModel);
  // This decoration is a command and not a suffix: it clears the decorated flag of each object in
  // the record. Body shows the effect, because its flag is true by default, while Wheel's is
  // already false in the document.
  ModelNamesConfig* config = ModelNamesConfig::Acquire("model.xml", "\\NO_DECORATION");
  ASSERT_NE(config, nullptr);
  const GCLib::sGraphicConfig* record = config->GetConfig();
  EXPECT_FALSE(record->m_pObjsInfoList[0].m_bUseObjNameDecorated);
  EXPECT_FALSE(record->m_pObjsInfoList[1].m_bUseObjNameDecorated);
  EXPECT_TRUE(record->m_pObjsInfoList[0].m_pTextureSetList[0].m_bUseMatNameDecorated);
  GCLib::ResolvedObject body;
  ASSERT_TRUE(config->ResolveObject(0, body));
  EXPECT_EQ(body.objectName, "Body");
  // The material's own flag is still set, yet its name stays plain. A material is decorated only
  // when its object's flag and its own are both on.
  EXPECT_EQ(body.textures[0].materialName, "Paint");
  config->Release();
}

TEST_F(GraphicConfigTest, DecoratingRenamesObjectsAndMaterialsButNotTexturesAndCopiesAreDeep) {
  Write("model.xml", kModel);
  ModelNamesConfig* shared = ModelNamesConfig::Acquire("model.xml", "Blue");
  ASSERT_NE(shared, nullptr);
  // The copy is made from the cached object so that renaming cannot reach other holders of it. The
  // checks on shared at the end would fail if the copy shared its object list.
  ModelNamesConfig* copy = KIV::NewObject<ModelNamesConfig>(*shared);
  // The suffix is written into the names themselves. The object's flag is then cleared and the
  // decoration emptied, so that a later resolve does not turn Body@Blue into Body@Blue@Blue.
  copy->ApplyDecoration();
  const GCLib::sObject3dInfo& body = copy->GetConfig()->m_pObjsInfoList[0];
  EXPECT_STREQ(body.m_szObject3dName.c_str(), "Body@Blue");
  EXPECT_FALSE(body.m_bUseObjNameDecorated);
  EXPECT_STREQ(body.m_pTextureSetList[0].m_szMaterialName.c_str(), "Paint@Blue");
  // Rim has its decorated flag off in the document but is renamed all the same. ApplyDecoration
  // differs here from ResolveObject, which leaves such a material as Rim.
  EXPECT_STREQ(body.m_pTextureSetList[1].m_szMaterialName.c_str(), "Rim@Blue");
  EXPECT_STREQ(body.m_pTextureSetList[0].m_szTextureName.c_str(), "Tex@X");
  EXPECT_STREQ(copy->GetDecoration(), "");
  EXPECT_STREQ(shared->GetConfig()->m_pObjsInfoList[0].m_szObject3dName.c_str(), "Body");
  EXPECT_STREQ(shared->GetDecoration(), "Blue");
  copy->Release();
  shared->Release();
}

TEST_F(GraphicConfigTest, ResolvedObjectsDecorateByBothFlagsAndNameTheirTextureSlots) {
  Write("model.xml", kModel);
  // Eighty characters make the resolved object name 85 long with Body@ in front, enough to show a
  // short fixed-size buffer cutting it.
  const std::string longDecoration(80, 'd');
  ModelNamesConfig* config = ModelNamesConfig::Acquire("model.xml", longDecoration.c_str());
  ASSERT_NE(config, nullptr);
  GCLib::ResolvedObject body, wheel;
  ASSERT_TRUE(config->ResolveObject(0, body));
  ASSERT_TRUE(config->ResolveObject(1, wheel));
  // The document has two objects, so index 2 is the first one out of range and gives false.
  EXPECT_FALSE(config->ResolveObject(2, wheel));
  EXPECT_EQ(body.objectName, "Body@" + longDecoration) << "long names are kept whole";
  EXPECT_EQ(body.logicalName, "Chassis");
  ASSERT_EQ(body.textures.size(), 2u);
  EXPECT_EQ(body.textures[0].materialName, "Paint@" + longDecoration);
  EXPECT_EQ(body.textures[1].materialName, "Rim");
  EXPECT_EQ(body.textures[0].textureName, "Tex@X");
  // The first letter of the type text does not count: sDiffuse in the document and xDiffuse here
  // give the same semantic. The value is the 32-bit hash of the rest, Diffuse, with the top bit
  // cleared.
  EXPECT_EQ(body.textures[0].semantic, GCLib::TextureSemanticOf("xDiffuse"));
  EXPECT_EQ(body.textures[0].semantic, KIV::Hash32("Diffuse") & 0x7FFFFFFFu);
  // The Rim set names no texture type, so it gets the default semantic.
  EXPECT_EQ(body.textures[1].semantic, GCLib::kDefaultTextureSemantic);
  EXPECT_TRUE(body.textures[1].allMaterials);
  EXPECT_EQ(wheel.objectName, "Wheel");
  // With no logical name in the document, the resolved one is taken from the object name.
  EXPECT_EQ(wheel.logicalName, "Wheel");
  config->Release();
}

TEST(GraphicConfigAliasTest, OnlyTheFirstPercentSTakesTheName) {
  struct Case {
    const char* format;
    const char* expected;
  };
  // A doubled percent sign becomes one, so 100%%_%s gives 100%_Arm. After the first %s has taken
  // the name, a second is copied as text. Other sequences such as %n and %d, and a lone percent
  // sign at the end, also pass through unchanged, so the format is not handled as printf would.
  const Case cases[] = {
      {"%s_L", "Arm_L"},       {"L_%s_%s", "L_Arm_%s"}, {"100%%_%s", "100%_Arm"},
      {"%n%d%s", "%n%dArm"},   {"end%", "end%"},        {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(GCLib::FormatAliasName(c.format, "Arm"), c.expected) << c.format;
}

TEST_F(GraphicConfigTest, ItemsExpandTheirAliasesAndGroupsSkipDebugAndUnknownBehaviours) {
  Write("behaviours.xml", R"(<B InputClassId="Vehicle">
    <m_pBehaviourEntry m_szBehaviourName="Show" m_uiClassId="0x00000010">
      <m_pGraphicItemInfo m_szGraphicItemName="Wheels"/><m_pGraphicItemInfo m_szGraphicItemName="Nothing"/>
      <Parameter Name="Speed" Value="3"/>
    </m_pBehaviourEntry>
    <m_pBehaviourEntry m_szBehaviourName="Debug" m_uiClassId="0x00000011" m_bActive="false"/>
    <m_pGraphicItemEntry m_szItemName="Front" m_szTag="WHEEL">
      <m_pObjsInfo m_szObjLogicalName="Tyre" m_szTag="A"><Param Name="Radius" Value="0.3,0,0"/></m_pObjsInfo>
      <m_pObjsInfo m_szObjLogicalName="Rim" m_szTag="B"/>
    </m_pGraphicItemEntry>
    <m_pGraphicItemEntry m_szItemName="Wheels">
      <m_pObjsInfo m_szObjLogicalName="Hub"/>
      <m_pGraphicItemAlias m_szItemToAliasName="Front" m_szObjLogicalNameFormat="%s_Copy" m_szTagFormat="X%s"/>
      <m_pGraphicItemAlias m_szItemToAliasName="Nobody"/>
    </m_pGraphicItemEntry>
    <m_pGroup m_szGroupName="Race">
      <m_pBehaviourInfo m_szBehaviourName="Show"/>
      <m_pBehaviourInfo m_szBehaviourName="Debug" m_bBehaviourDebug="true"/>
      <m_pBehaviourInfo m_szBehaviourName="Unknown"/>
    </m_pGroup>
  </B>)");
  BehaviourConfig* config = BehaviourConfig::Acquire("behaviours.xml");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->GetInputClassId(), KIV::Hash64("Vehicle"));
  // The Show entry has no m_bActive attribute, so it is active by default.
  EXPECT_TRUE(config->GetConfig()->m_pBehaviourEntry[0].m_bActive);
  GCLib::ResolvedItem wheels;
  // Index 1 is the Wheels item. Its own Hub comes first, then the alias to Front adds Tyre and
  // Rim, renamed by its formats. The alias to Nobody finds no item and adds nothing, which leaves
  // three objects.
  ASSERT_TRUE(config->ResolveItem(1, wheels));
  ASSERT_EQ(wheels.objects.size(), 3u);
  EXPECT_EQ(wheels.objects[0].name, "Hub");
  EXPECT_EQ(wheels.objects[1].name, "Tyre_Copy");
  // The tag format X%s is applied to Tyre's own tag A.
  EXPECT_EQ(wheels.objects[1].tags, "XA");
  EXPECT_EQ(wheels.objects[2].name, "Rim_Copy");
  // An aliased object keeps the parameters of the object it came from.
  ASSERT_EQ(wheels.objects[1].params.size(), 1u);
  EXPECT_EQ(wheels.objects[1].params[0].id, KIV::Hash64("Radius"));
  EXPECT_FLOAT_EQ(wheels.objects[1].params[0].value[0], 0.3f);
  GCLib::ResolvedGroup race;
  ASSERT_TRUE(config->ResolveGroup(0, race));
  EXPECT_EQ(race.name, "Race");
  // Of the three behaviours listed, Debug is left out for its debug mark and Unknown because no
  // entry has that name. Neither makes ResolveGroup fail.
  ASSERT_EQ(race.behaviours.size(), 1u);
  const GCLib::ResolvedBehaviour& show = race.behaviours[0];
  EXPECT_EQ(show.classId, 0x10u);
  // Show also lists an item called Nothing, which matches no entry and is skipped. The Wheels item
  // it keeps is expanded with its aliases, as in the direct call above.
  ASSERT_EQ(show.items.size(), 1u);
  EXPECT_EQ(show.items[0].objects.size(), 3u);
  ASSERT_EQ(show.parameterIds.size(), 1u);
  EXPECT_EQ(show.parameterIds[0], KIV::Hash64("Speed"));
  // The value stays as text, unlike the object parameters, which are read as floats.
  EXPECT_EQ(show.parameterValues[0], "3");
  config->Release();
  Write("none.xml", "<B/>");
  BehaviourConfig* none = BehaviourConfig::Acquire("none.xml");
  ASSERT_NE(none, nullptr);
  // Without an InputClassId attribute the identifier is 0.
  EXPECT_EQ(none->GetInputClassId(), 0u);
  none->Release();
}

}  // namespace
