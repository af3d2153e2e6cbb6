// The rider, helmet, team and bike graphic lists: entities and their property trees, read from the XML text and
// from its binary image alike; content layers of packages over the base file; the riders'
// categories; the typed readers of a node.
#include <gtest/gtest.h>

#include <string>

#include "gclib/gfxkiv/GfxKivXml.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace gfxkivxml_tests {

const CObjectId Id(const char* name) { return CObjectId(name); }

// Runs each case on the parsed text (false) and on the binary image the game ships (true).
class GfxKivXmlTest : public xmltest::XmlFolderTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The list file as the game would find it.
  void Put(const std::string& name, const std::string& text) {
    if (GetParam()) {
      ASSERT_TRUE(MakeImage(name, text));
      // The manager is one shared instance, so both branches set its options; a flag left by an
      // earlier case would otherwise decide how the next file is read.
      CZL_XmlMng::GetInstance()->SetOptions(0);
    } else {
      Write(name, text);
      CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    }
  }
  // The cast is unchecked, so this suits only lists that build GenericEntity objects. A missing
  // key gives null, which passes through the cast as null, and the tests can compare the result
  // with nullptr.
  static const GenericGfxKiv::GenericEntity* Entity(const GfxKivXml& list, const char* key) {
    return static_cast<const GenericGfxKiv::GenericEntity*>(list.FindEntry(Id(key)));
  }
};

TEST_P(GfxKivXmlTest, EntitiesReadTheirPropertiesAndSubNodes) {
  // Longer than the 255 characters a property keeps, so reading it back shows where the text is
  // cut.
  const std::string longText(300, 'x');
  Put("Pilots.xml", R"(<Root>
      <ENTITIES>
        <Pilot key="P1" id="Rider1">
          <Category>MX1</Category>
          <Suit>
            <Texture>suit.dds</Texture>
            <Colors><Main>red</Main></Colors>
            <Empty/>
          </Suit>
          <Gloves/>
          <Long>)" + longText + R"(</Long>
          <Category>MX2</Category>
        </Pilot>
        <Pilot id="NoKey"><Category>X</Category></Pilot>
        <pilot key="P2"><Category>Lower</Category></pilot>
        <Helmet key="P3"/>
        <Pilot key="P4"><Category>First</Category></Pilot>
        <Pilot key="P4"><Category>Second</Category></Pilot>
        <Pilot key=""/>
      </ENTITIES>
    </Root>)");
  ZE_GfxKivPilotXml list;
  ASSERT_TRUE(list.Load("Pilots.xml"));
  // P1, P4 and the empty key; no "key", a tag of another case or another type are dropped.
  EXPECT_EQ(list.GetAllEntries().size(), 3u);
  EXPECT_EQ(list.FindEntry(Id("P2")), nullptr);
  EXPECT_EQ(list.FindEntry(Id("P3")), nullptr);
  // An empty key is still a key: the entity is kept and answers to the default-constructed
  // identifier, unlike the one with no key attribute.
  EXPECT_NE(list.FindEntry(CObjectId()), nullptr);

  const GenericGfxKiv::GenericEntity* rider = Entity(list, "P1");
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(rider->GetTypeId(), Id("Pilot"));
  EXPECT_EQ(rider->m_Name, "Rider1");
  EXPECT_EQ(rider->GetString(Id("Category")), "MX2");  // a later element replaces the text
  EXPECT_EQ(rider->GetString(Id("Long")), std::string(255, 'x'));
  EXPECT_EQ(rider->GetString(Id("Missing")), "");
  // Child elements land in two places. Those with text, such as Category, become string properties
  // of the node, while those with elements of their own, such as Suit, become child nodes to be
  // searched by identifier.
  const GenericGfxKiv::VariantNode* suit = rider->m_Root.FindChild(Id("Suit"));
  ASSERT_NE(suit, nullptr);
  EXPECT_EQ(suit->GetString(Id("Texture")), "suit.dds");
  ASSERT_EQ(suit->m_Children.size(), 1u);  // the empty element inside a sub-node is skipped
  EXPECT_EQ(suit->m_Children[0]->m_Id, Id("Colors"));
  EXPECT_EQ(suit->m_Children[0]->GetString(Id("Main")), "red");
  // An empty element right under the entity is an empty sub-node.
  const GenericGfxKiv::VariantNode* gloves = rider->m_Root.FindChild(Id("Gloves"));
  ASSERT_NE(gloves, nullptr);
  EXPECT_TRUE(gloves->m_Children.empty());
  EXPECT_TRUE(gloves->m_Properties.empty());

  // With a repeated key the later entity wins, just as a later element wins within one entity.
  EXPECT_EQ(Entity(list, "P4")->GetString(Id("Category")), "Second");
}

TEST_P(GfxKivXmlTest, PackagesOverrideTheBaseUntilTheyAreRemoved) {
  Put("Base.xml", R"(<R><Entities>
      <Helmet key="H1"><Visor>Clear</Visor></Helmet>
      <Helmet key="H2"><Visor>Smoke</Visor></Helmet>
    </Entities></R>)");
  Put("Dlc.xml", R"(<R><Entities><Helmet key="H1"><Visor>Gold</Visor></Helmet></Entities></R>)");
  ZE_GfxKivHelmetXml list;
  ASSERT_TRUE(list.Load("Base.xml"));
  // Kept so that the end of the test can compare addresses: the base entity must be the same
  // object after the package has come and gone, not a copy read again.
  const GfxKivXml::EntityNode* base = list.FindEntry(Id("H1"));
  EXPECT_FALSE(list.IsFromExtraContent(base));

  list.LoadPackage("Dlc.xml", Id("Pack"), nullptr);
  list.LoadPackage("Dlc.xml", Id("Pack"), nullptr);  // held already: one layer
  ASSERT_EQ(list.GetLayerCount(), 2);
  const GfxKivXml::EntityNode* package = list.FindEntry(Id("H1"));
  // The package layer is asked before the base, so its H1 hides the base's "Clear" while both stay
  // loaded.
  EXPECT_EQ(static_cast<const GenericGfxKiv::GenericEntity*>(package)->GetString(Id("Visor")), "Gold");
  EXPECT_TRUE(list.IsFromExtraContent(package));
  EXPECT_EQ(list.GetContentLayerName(package), "");  // a path without a mount name
  // H2 is not in the package, so the search falls through to the base layer.
  EXPECT_EQ(Entity(list, "H2")->GetString(Id("Visor")), "Smoke");

  list.RemovePackage(Id("Pack"));
  EXPECT_EQ(list.GetLayerCount(), 1);
  EXPECT_EQ(list.FindEntry(Id("H1")), base);

  // Load replaces everything; a missing file leaves the list empty.
  EXPECT_FALSE(list.Load("Missing.xml"));
  EXPECT_EQ(list.GetLayerCount(), 0);
  EXPECT_EQ(list.FindEntry(Id("H2")), nullptr);
}

TEST_P(GfxKivXmlTest, RiderCategoriesAreCollectedAndKept) {
  Put("Base.xml", R"(<R><Entities>
      <Pilot key="P1"><Category>MX1</Category></Pilot>
      <Pilot key="P2"><Category>MX1</Category></Pilot>
      <Pilot key="P3"/>
    </Entities></R>)");
  Put("Pack.xml", R"(<R><Entities><Pilot key="P9"><Category>MX2</Category></Pilot></Entities></R>)");
  // The second container is written in lower case and still counts as a duplicate, because the
  // container's tag is matched without regard to case. The entity tags are not: a lower-case pilot
  // is dropped.
  Put("Twice.xml", R"(<R><Entities><Pilot key="P8"><Category>MX3</Category></Pilot></Entities><entities/></R>)");
  ZE_GfxKivPilotXml list;
  ASSERT_TRUE(list.Load("Base.xml"));
  list.LoadContent("Pack.xml", Id("Pack"));
  // Two "Entities": the layer stays, empty, and adds no category.
  list.LoadContent("Twice.xml", Id("Twice"));
  // Base, Pack and Twice each hold a layer, even though Twice has nothing to offer.
  EXPECT_EQ(list.GetLayerCount(), 3);
  EXPECT_EQ(list.FindEntry(Id("P8")), nullptr);
  list.RemoveContent(Id("Pack"));
  const auto& categories = list.GetCategories();
  // P1 and P2 share MX1, so they make one entry between them. Categories are gathered at load and
  // are not taken back when a package is removed.
  ASSERT_EQ(categories.size(), 3u);  // MX1, MX2 (its package gone), and the empty one of P3
  EXPECT_EQ(categories.at(Id("MX2")), "MX2");
  // P3 has no Category, so its empty text is filed under the empty identifier.
  EXPECT_EQ(categories.count(CObjectId()), 1u);
  EXPECT_EQ(categories.count(Id("MX3")), 0u);
}

TEST_P(GfxKivXmlTest, TheTeamAndBikeListsTakeOnlyTheirOwnEntities) {
  Put("Mixed.xml", R"(<R><Entities>
      <Team key="T1" id="Vorta"><Color>1,0,0,1</Color></Team>
      <Vehicle key="V1" id="Bike"><Model>MX250</Model></Vehicle>
      <Pilot key="P1"/>
      <Team key="T2"/>
    </Entities></R>)");
  ZE_GfxKivTeamXml teams;
  ZE_GfxKivVehicleXml bikes;
  // Both lists read the same file, and each keeps only the elements whose tag it has an entity
  // for: two Team entries here, one Vehicle there, and the Pilot in neither.
  ASSERT_TRUE(teams.Load("Mixed.xml"));
  ASSERT_TRUE(bikes.Load("Mixed.xml"));
  ASSERT_EQ(teams.GetAllEntries().size(), 2u);
  ASSERT_EQ(bikes.GetAllEntries().size(), 1u);
  const GenericGfxKiv::GenericEntity* team = Entity(teams, "T1");
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(team->GetTypeId(), Id("Team"));
  EXPECT_EQ(team->GetString(Id("Color")), "1,0,0,1");
  EXPECT_EQ(Entity(teams, "V1"), nullptr);
  const GenericGfxKiv::GenericEntity* bike = Entity(bikes, "V1");
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(bike->GetTypeId(), Id("Vehicle"));
  EXPECT_EQ(bike->GetString(Id("Model")), "MX250");
  EXPECT_EQ(Entity(bikes, "T1"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(TextAndImage, GfxKivXmlTest, ::testing::Values(false, true));

// An entity of typed children: the node readers as a derived list uses them.
class TypedEntity : public GfxKivXml::EntityNode {
 public:
  CObjectId GetTypeId() const override { return CObjectId("Typed"); }
  // The readers are tried in turn, and the first that recognises the tag ends the chain. If none
  // does, the false result makes the list drop the whole entity, so a new child element needs a
  // reader here.
  bool ReadChild(CZL_XmlElement* element) override {
    return ReadString(path, element, u"Path") || ReadVector2(size, element, u"Size") ||
           ReadVector3(place, element, u"Place") || ReadInt(count, element, u"Count") ||
           ReadBool(shown, element, u"Shown") || ReadFloat(scale, element, u"Scale");
  }
  std::string path;
  float size[2] = {0, 0};
  float place[3] = {0, 0, 0};
  int count = 0;
  bool shown = false;
  float scale = 0;
};

class TypedList : public GfxKivXml {
 public:
  TypedList() {
    // The factory is filed under the element's tag, which must be the same identifier that the
    // entity's GetTypeId returns.
    m_EntityFactories[CObjectId("Typed")] = []() -> EntityNode* { return new TypedEntity(); };
  }
};

class GfxKivNodeTest : public xmltest::XmlFolderTest {};

TEST_F(GfxKivNodeTest, TypedReadersMatchTheTagAndReplaceTheName) {
  // This fixture has no text or image parameter, so the test asks for text parsing itself before
  // it loads.
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  Write("Typed.xml", R"(<R><Entities>
      <Typed key="A" id="Alpha"><path>[id]\[id].dds</path><Size>1.5,2</Size><Place>1,2,3</Place>
        <Count>12abc</Count><Shown>TRUE</Shown><Scale>0.25</Scale></Typed>
      <Typed key="B"><Path>x[id]y</Path><Unknown>1</Unknown></Typed>
    </Entities></R>)");
  TypedList list;
  // The load succeeds although entity B is rejected; a bad entity costs only itself.
  ASSERT_TRUE(list.Load("Typed.xml"));
  const auto* alpha = static_cast<const TypedEntity*>(list.FindEntry(CObjectId("A")));
  ASSERT_NE(alpha, nullptr);
  // The lower-case path tag matches "Path", and both [id] marks become the entity's id attribute,
  // so "[id]\[id].dds" with the id Alpha reads as "Alpha\Alpha.dds".
  EXPECT_EQ(alpha->path, "Alpha\\Alpha.dds");
  EXPECT_FLOAT_EQ(alpha->size[0], 1.5f);
  EXPECT_FLOAT_EQ(alpha->size[1], 2.0f);
  EXPECT_FLOAT_EQ(alpha->place[2], 3.0f);
  // The number ends at the first character that is not a digit, so "12abc" gives 12 and is no
  // failure.
  EXPECT_EQ(alpha->count, 12);
  EXPECT_TRUE(alpha->shown);
  EXPECT_FLOAT_EQ(alpha->scale, 0.25f);
  // An unknown child fails the entity's reading: it is dropped.
  EXPECT_EQ(list.FindEntry(CObjectId("B")), nullptr);
}

}  // namespace gfxkivxml_tests

#include "gclib/gfxkiv/AnimationsInfoList.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

namespace gfxkivxml_tests {

TEST_F(GfxKivNodeTest, AnimationListsReadTheirEntriesInOrder) {
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  Write("Anims.xml", R"(<AnimationsInfoList>
      <m_oAnimationInfoList m_szName="Idle" m_szAnimationTag="Rider" m_bDeltaAnimation="false"/>
      <m_oAnimationInfoList m_szName="Lean" m_szAnimationTag="Rider" m_bDeltaAnimation="true"/>
    </AnimationsInfoList>)");
  const KIV::Metadata::Class* cls = AnimationsInfoList::EntryList::GetMetadata();
  XmlMetadataReader reader;
  // The reader builds the object that the metadata describes, so the cast must name the class
  // whose GetMetadata was passed in.
  auto* list = static_cast<AnimationsInfoList::EntryList*>(reader.ReadFile("Anims.xml", nullptr, cls));
  ASSERT_NE(list, nullptr);
  // The tag is the name of the array member, and each repeated element appends one entry instead
  // of overwriting the last.
  ASSERT_EQ(list->m_oAnimationInfoList.Count(), 2);
  EXPECT_STREQ(list->m_oAnimationInfoList[0].m_szName.c_str(), "Idle");
  EXPECT_FALSE(list->m_oAnimationInfoList[0].m_bDeltaAnimation);
  EXPECT_STREQ(list->m_oAnimationInfoList[1].m_szAnimationTag.c_str(), "Rider");
  EXPECT_TRUE(list->m_oAnimationInfoList[1].m_bDeltaAnimation);
  // The test owns the list, and hands it back to the instancer of the same class instead of using
  // delete.
  cls->GetInstancer()->Destroy(list);
}

}  // namespace gfxkivxml_tests
