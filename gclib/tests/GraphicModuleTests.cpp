// The module base's records: class identifiers of "ClassId" texts, notification codes and the effect
// parameter records read from XML.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gclib/modules/EffectUtils.h"
#include "gclib/modules/GraphicModule.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using Graphic::EffectUtils::MaterialGroup;
using Graphic::EffectUtils::MaterialRef;

// A text counts as a number only when 0x is followed by one to sixteen hexadecimal digits, in
// either case. Everything else is hashed whole as a name, prefix included.
TEST(GraphicModuleClassIdTest, HexLiteralsAreTheirValueOtherTextsTheirName) {
  struct Case {
    const char* text;
    KIV::uint64 expected;
  };
  // Sixteen digits fill 64 bits, so a seventeenth turns the text into a name and nothing is cut
  // off. A bare 0x has no digits and 0x12G has a wrong one, so both are names too. Null is treated
  // like the empty text.
  const Case cases[] = {
      {"0x4E86AD5924F3BA75", GraphicModule::ClassIds::kBikeInputFiller},
      {"0x6f4df3757846cd48", GraphicModule::ClassIds::kParticleModule},
      {"0x1", 1},
      {"0x", KIV::Hash64("0x")},
      {"0x12345678901234567", KIV::Hash64("0x12345678901234567")},  // seventeen digits: a name
      {"0x12G", KIV::Hash64("0x12G")},
      {"BikeInputFiller", KIV::Hash64("BikeInputFiller")},
      {"", CObjectId::ValueOfName("")},
      {nullptr, CObjectId::ValueOfName("")},
  };
  for (const Case& c : cases) EXPECT_EQ(GraphicModule::ClassIdOfText(c.text), c.expected) << (c.text ? c.text : "null");
}

TEST(GraphicModuleNotifyTest, EachRecordCarriesItsCodeSenderAndArgument) {
  int sender = 0;
  // The template argument is the notification code, so NotifyParams<3> must match
  // kComponentUnregistered. It is read back through the base type, because that is what OnNotify
  // takes.
  const GraphicModule::NotifyParams<3> removed(&sender, 42);
  const GraphicModule::HandleParams& base = removed;
  EXPECT_EQ(base.m_iCode, GraphicModule::kComponentUnregistered);
  EXPECT_EQ(base.m_pSender, &sender);
  EXPECT_EQ(base.m_Argument, 42u);
  EXPECT_EQ(GraphicModule::NotifyParams<6>(nullptr, 0).m_iCode, 6);
}

// Writes down each hook it is handed, with its argument as the address it was sent.
class HookRecorder : public GraphicModule::VehicleWorldModule {
 public:
  bool IsReady() const override { return true; }
  KIV::uint64 GetClassId() const override { return 0; }
  void Update(float, float) override {}

  // Each hook appends its name and argument, closed by a semicolon, so an extra, missing or
  // repeated call shows up in a single string comparison.
  std::string seen;

 protected:
  // Of the hooks recorded here, only this one is also given the sender.
  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override {
    Note("added", vehicle, sender);
  }
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override { Note("removed", vehicle); }
  void OnWorldSet(KIV::CWorld* world) override { Note("world", world); }
  // This hook has no argument, so null is noted and the expected text ends in 0 even though the
  // notification carried 4096.
  void OnWorldCleared() override { Note("cleared", nullptr); }
  void OnRaceSet(CAbsRace* race) override { Note("race", race); }

 private:
  // The pointer is only printed as a number and never followed, which is what lets the test send
  // 4096 as the address of a vehicle, world or race. A null sender adds nothing to the text.
  void Note(const char* hook, const void* argument, const void* sender = nullptr) {
    seen += std::string(hook) + ":" + std::to_string(reinterpret_cast<std::uintptr_t>(argument));
    if (sender != nullptr) seen += sender == this ? ":self" : ":other";
    seen += ";";
  }
};

TEST(GraphicModuleDispatchTest, EachCodeReachesItsHookWithItsArgumentAndOthersNone) {
  struct Case {
    KIV::int32 code;
    const char* expected;
  };
  // The two component codes are valid but call none of the recorded hooks. The values 7 and -1 lie
  // on either side of the known codes and must be ignored as well.
  const Case cases[] = {
      {GraphicModule::kVehicleAdded, "added:4096:self;"},
      {GraphicModule::kVehicleRemoved, "removed:4096;"},
      {GraphicModule::kComponentRegistered, ""},
      {GraphicModule::kComponentUnregistered, ""},
      {GraphicModule::kWorldSet, "world:4096;"},
      {GraphicModule::kWorldCleared, "cleared:0;"},
      {GraphicModule::kRaceSet, "race:4096;"},
      {7, ""},
      {-1, ""},
  };
  for (const Case& c : cases) {
    // A new recorder for each code keeps the text of one case out of the next.
    HookRecorder module;
    module.OnNotify(GraphicModule::HandleParams(c.code, &module, 4096));
    EXPECT_EQ(module.seen, c.expected) << "code " << c.code;
  }
}

class EffectUtilsTest : public xmltest::XmlFolderTest {};

TEST_F(EffectUtilsTest, AGroupReadsItsReferencesAndTheirParametersInDocumentOrder) {
  // Body* mixes two kinds of parameter, Glass has a third kind and Rim has none, so each array is
  // seen both filled and empty.
  CZL_XmlDoc* doc = Parse("group.xml", R"(<MaterialGroup>
      <Material Pattern="Body*">
        <ParamVect4 Name="Tint" Value="1,0.5,0.25,1"/>
        <ParamReal Name="Gloss" Value="0.75"/><ParamReal Name="Dirt" Value="2"/>
      </Material>
      <Material Pattern="Glass"><ParamVect2 Name="Scroll" Value="3,4"/></Material>
      <Material Pattern="Rim"/>
    </MaterialGroup>)");
  ASSERT_NE(doc, nullptr);
  MaterialGroup group;
  XmlMetadataReader reader;
  // The reader fills the group through its metadata, nested materials and their parameters
  // included.
  ASSERT_NE(reader.ReadElement(doc->GetRoot(), &group, MaterialGroup::GetMetadata()), nullptr);
  ASSERT_EQ(group.m_Material.Count(), 3);
  EXPECT_STREQ(group.m_Material[0].m_Pattern.c_str(), "Body*");
  EXPECT_STREQ(group.m_Material[1].m_Pattern.c_str(), "Glass");
  EXPECT_STREQ(group.m_Material[2].m_Pattern.c_str(), "Rim");
  const MaterialRef& body = group.m_Material[0];
  ASSERT_EQ(body.m_ParamVect4.Count(), 1);
  EXPECT_STREQ(body.m_ParamVect4[0].m_Name.c_str(), "Tint");
  EXPECT_FLOAT_EQ(body.m_ParamVect4[0].m_Value[1], 0.5f);
  EXPECT_FLOAT_EQ(body.m_ParamVect4[0].m_Value[3], 1.0f);
  // Each kind of parameter has its own array, so document order is kept within a kind: Gloss is
  // entry 0 and Dirt entry 1, whatever other kinds stand before them.
  ASSERT_EQ(body.m_ParamReal.Count(), 2);
  EXPECT_STREQ(body.m_ParamReal[1].m_Name.c_str(), "Dirt");
  EXPECT_FLOAT_EQ(body.m_ParamReal[1].m_Value, 2.0f);
  ASSERT_EQ(group.m_Material[1].m_ParamVect2.Count(), 1);
  EXPECT_FLOAT_EQ(group.m_Material[1].m_ParamVect2[0].m_Value[1], 4.0f);
  EXPECT_EQ(group.m_Material[2].m_ParamReal.Count(), 0);
}

TEST_F(EffectUtilsTest, InstancersMakeEmptyRecordsAndEmptyArrays) {
  const KIV::Metadata::Instancer* instancer = MaterialRef::GetMetadata()->GetInstancer();
  ASSERT_NE(instancer, nullptr);
  // An array of no elements is still a real allocation with a header, not null. It therefore has
  // to be given back through DestroyArray like the array of three.
  auto* none = static_cast<MaterialRef*>(instancer->CreateArray(0));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(KIV::Metadata::GetArrayHeader(none)->count, 0u);
  instancer->DestroyArray(none);
  auto* three = static_cast<MaterialRef*>(instancer->CreateArray(3));
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(KIV::Metadata::GetArrayHeader(three)->count, 3u);
  // The last element is checked because it shows that construction ran through the whole array and
  // not just the first record.
  EXPECT_STREQ(three[2].m_Pattern.c_str(), "");
  EXPECT_EQ(three[2].m_ParamVect4.Count(), 0);
  instancer->DestroyArray(three);
  EXPECT_STREQ(Graphic::EffectUtils::ParamsVect4::GetMetadata()->GetName(), "ParamsVect4");
  EXPECT_STREQ(MaterialGroup::GetMetadata()->GetName(), "MaterialGroup");
}

}  // namespace
