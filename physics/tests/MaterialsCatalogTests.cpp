// The collision materials catalogue and its two XML loaders.
#include <string>

#include "app/ZL_App.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/tests/GameFolderPhysicsTests.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace materials_tests {

using CollisionLib::GroupsLoader;
using CollisionLib::MaterialsCatalog;

// The ids run from M0 to M(count - 1), so a test can work out an id from its index: a count of 3
// gives M0, M1 and M2. They must stay distinct, because adding a known id returns the old entry
// and the catalogue would come up short.
std::string MaterialsText(int count) {
  std::string text = "<MaterialsList>";
  for (int i = 0; i < count; ++i) text += "<Material id=\"M" + std::to_string(i) + "\"/>";
  return text + "</MaterialsList>";
}

class MaterialsCatalogTest : public xmltest::XmlFolderTest {
 protected:
  // Loads one groups file with a loader of its own into the shared m_catalog, so groups pile up
  // over several calls while the message belongs to one load. The checks on MakeImage cannot be
  // fatal here, since a fatal assertion needs a void function.
  bool LoadGroups(const std::string& name, const std::string& text, std::string* message = nullptr) {
    EXPECT_TRUE(MakeImage(name, text));
    GroupsLoader loader(m_catalog);
    const bool loaded = loader.LoadFile(name.c_str());
    // Copied after a success too, so a caller that reuses one string does not see the message of
    // an earlier failure.
    if (message != nullptr) *message = loader.GetLastMessage();
    return loaded;
  }
  MaterialsCatalog m_catalog;
};

TEST_F(MaterialsCatalogTest, SixtyFourMaterialsKeepTheirIndicesAndTheSixtyFifthFails) {
  // M64 is the element too many: each material owns one bit of a 64-bit mask, and bits 0 to 63 are
  // taken by then.
  ASSERT_TRUE(MakeImage("Data/Materials.xml", MaterialsText(65)));
  EXPECT_FALSE(m_catalog.LoadMaterials("Data/Materials.xml"));
  ASSERT_EQ(m_catalog.GetMaterials().Count(), 64);
  for (int i = 0; i < 64; ++i) {
    const CollisionLib::Material& m = m_catalog.GetMaterials()[i];
    EXPECT_EQ(m.index, KIV::uint32(i));
    // The 1 is widened before the shift, because shifting a plain int by 32 or more is undefined.
    EXPECT_EQ(m.bit, KIV::uint64(1) << i);
    EXPECT_EQ(m.id, CObjectId(("M" + std::to_string(i)).c_str()));
  }
  // The lookup comes before the check for room, so a full catalogue still answers for M3 and
  // refuses only a new id.
  EXPECT_EQ(m_catalog.AddMaterial(CObjectId("M3")), &m_catalog.GetMaterials()[3]) << "an existing id is returned";
  EXPECT_EQ(m_catalog.AddMaterial(CObjectId("NEW")), nullptr);
  // No test step makes this file, so success can only mean that it was not read.
  EXPECT_TRUE(m_catalog.LoadMaterials("Data/Missing.xml")) << "a catalogue with materials ignores a second load";
}

TEST_F(MaterialsCatalogTest, RejectedMaterialFilesKeepWhatCameBefore) {
  struct Case {
    const char* text;
    // Materials before the faulty element stay and those after it are not reached: A, Surface, C
    // keeps 1. A wrong root keeps 0.
    int kept;
  };
  const Case cases[] = {
      {"<Materials><Material id=\"A\"/></Materials>", 0},
      {"<MaterialsList><Material id=\"A\"/><Surface id=\"B\"/><Material id=\"C\"/></MaterialsList>", 1},
      {"<MaterialsList><Material id=\"A\"/><Material/></MaterialsList>", 1},
  };
  for (const Case& c : cases) {
    // A fresh catalogue for each case. One that still held A would report success for the next
    // file without reading it.
    MaterialsCatalog catalog;
    ASSERT_TRUE(MakeImage("m.xml", c.text));
    EXPECT_FALSE(catalog.LoadMaterials("m.xml")) << c.text;
    EXPECT_EQ(catalog.GetMaterials().Count(), c.kept) << c.text;
  }
  MaterialsCatalog catalog;
  EXPECT_FALSE(catalog.LoadMaterials(""));
  EXPECT_FALSE(catalog.LoadMaterials(nullptr));
  EXPECT_FALSE(catalog.LoadMaterials("none.xml"));
  ASSERT_TRUE(MakeImage("m.xml", "<MaterialsList><Material id=\"\"/></MaterialsList>"));
  // These three failures above left the catalogue empty, otherwise this load would be skipped. An
  // id that is present but empty is accepted, while a Material without the attribute is an error.
  EXPECT_TRUE(catalog.LoadMaterials("m.xml"));
  ASSERT_EQ(catalog.GetMaterials().Count(), 1);
  EXPECT_TRUE(catalog.GetMaterials()[0].id.IsEmpty()) << "an empty id is the empty-name identifier";
}

TEST_F(MaterialsCatalogTest, GroupsCollectTheirMembersAndStopAtAnUndefinedMaterial) {
  // Materials come first, because a group's members are looked up by id as the group is read.
  ASSERT_TRUE(MakeImage("Data/Materials.xml", MaterialsText(4)));
  ASSERT_TRUE(m_catalog.LoadMaterials("Data/Materials.xml"));
  std::string message;
  EXPECT_TRUE(LoadGroups("g1.xml",
                         "<MaterialsGroups><Group id=\"EVEN\"><Material id=\"M0\"/><Material id=\"M2\"/></Group>"
                         "<Group id=\"NONE\"/></MaterialsGroups>",
                         &message));
  EXPECT_EQ(message, "");
  ASSERT_EQ(m_catalog.GetGroups().Count(), 2);
  // M0 has bit 1 and M2 has bit 4, which makes 5.
  EXPECT_EQ(m_catalog.GetGroups()[0].members, 0x5u);
  // Group bits follow the order of registration as material bits do, so index 1 gives 2. A group
  // without members is legal.
  EXPECT_EQ(m_catalog.GetGroups()[1].bit, 0x2u);
  EXPECT_EQ(m_catalog.GetGroups()[1].members, 0u);

  EXPECT_FALSE(LoadGroups("g2.xml",
                          "<MaterialsGroups><Group id=\"ODD\"><Material id=\"M1\"/><Material id=\"LAVA\"/>"
                          "<Material id=\"M3\"/></Group><Group id=\"LATER\"/></MaterialsGroups>",
                          &message));
  EXPECT_EQ(message, "Couldn't find material \"LAVA\"");
  const CollisionLib::MaterialGroup* odd = m_catalog.FindGroup(CObjectId("ODD"));
  ASSERT_NE(odd, nullptr) << "the failing group stays registered";
  // Only M1, bit 2, comes before LAVA. M3 would have made the mask 0xA.
  EXPECT_EQ(odd->members, 0x2u) << "with the members found before the failure";
  EXPECT_EQ(m_catalog.FindGroup(CObjectId("LATER")), nullptr) << "the walk stops at the failure";
}

// Group ids must be unique over all files loaded into one catalogue, not just inside one file.
TEST_F(MaterialsCatalogTest, OneGroupIdInTwoFilesFailsTheSecond) {
  ASSERT_TRUE(MakeImage("Data/Materials.xml", MaterialsText(2)));
  ASSERT_TRUE(m_catalog.LoadMaterials("Data/Materials.xml"));
  std::string message;
  EXPECT_TRUE(LoadGroups("Data/MaterialsGroups.xml",
                         "<MaterialsGroups><Group id=\"SOFT\"><Material id=\"M0\"/></Group></MaterialsGroups>"));
  EXPECT_FALSE(LoadGroups("Sfx/Wheels.xml",
                          "<MaterialsGroups><Group id=\"SOFT\"><Material id=\"M1\"/></Group></MaterialsGroups>",
                          &message));
  EXPECT_EQ(message, "Group \"SOFT\" specified multiple times");
  // A repeated id adds no entry, unlike a group that fails on one of its members.
  EXPECT_EQ(m_catalog.GetGroups().Count(), 1);
  EXPECT_EQ(m_catalog.GetGroups()[0].members, 0x1u) << "the first file's group is untouched";

  // Structure errors fail without a message.
  EXPECT_FALSE(LoadGroups("bad1.xml", "<Groups/>"));
  EXPECT_FALSE(LoadGroups("bad2.xml", "<MaterialsGroups><Group/></MaterialsGroups>"));
  EXPECT_FALSE(LoadGroups("bad3.xml", "<MaterialsGroups><Set id=\"X\"/></MaterialsGroups>"));
  // M0 is defined, so the element name is the only reason for this failure.
  EXPECT_FALSE(LoadGroups("bad4.xml", "<MaterialsGroups><Group id=\"Y\"><Mat id=\"M0\"/></Group></MaterialsGroups>"));
}

TEST_F(MaterialsCatalogTest, TheSixtyFifthGroupIsRefused) {
  std::string text = "<MaterialsGroups>";
  // The groups are empty, so no materials are needed. G64 would have index 64, one past the last
  // bit.
  for (int i = 0; i < 65; ++i) text += "<Group id=\"G" + std::to_string(i) + "\"/>";
  text += "</MaterialsGroups>";
  std::string message;
  EXPECT_FALSE(LoadGroups("g.xml", text, &message));
  EXPECT_EQ(message, "Couldn't add group \"G64\". Were more than 64 groups specified?");
  EXPECT_EQ(m_catalog.GetGroups().Count(), 64);
}

// The application loads the materials file and the three group files of the game into the
// catalogue singleton.
TEST_F(MaterialsCatalogTest, TheApplicationLoadsTheGameFiles) {
  ASSERT_TRUE(MakeImage("Data/Materials.xml", MaterialsText(3)));
  ASSERT_TRUE(MakeImage("Data/MaterialsGroups.xml",
                        "<MaterialsGroups><Group id=\"A\"><Material id=\"M0\"/></Group></MaterialsGroups>"));
  ASSERT_TRUE(MakeImage("Sfx/Scripts/SoundMaterialsGroup/Collision.xml",
                        "<MaterialsGroups><Group id=\"B\"><Material id=\"M1\"/></Group></MaterialsGroups>"));
  ASSERT_TRUE(MakeImage("Sfx/Scripts/SoundMaterialsGroup/Wheels.xml",
                        "<MaterialsGroups><Group id=\"C\"><Material id=\"M2\"/></Group></MaterialsGroups>"));
  // The catalogue is a singleton, so materials left by an earlier test would make the application
  // skip the file made above.
  KIV::TSingleton<MaterialsCatalog>::DestroyInstance();
  CZL_App app;
  app.InitPhysics();
  MaterialsCatalog* catalog = app.GetMaterialsCatalog();
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog, MaterialsCatalog::GetInstance());
  EXPECT_EQ(catalog->GetMaterials().Count(), 3);
  ASSERT_EQ(catalog->GetGroups().Count(), 3);
  // C at the last index shows that Wheels.xml is read after the other two group files. Its only
  // member M2 has bit 4.
  EXPECT_EQ(catalog->GetGroups()[2].id, CObjectId("C"));
  EXPECT_EQ(catalog->GetGroups()[2].members, 0x4u);
  // The materials step passes because the catalogue is filled, then group A is refused as a
  // duplicate.
  EXPECT_FALSE(app.LoadMaterials()) << "loading the groups again finds them registered";
  KIV::TSingleton<MaterialsCatalog>::DestroyInstance();
}

}  // namespace materials_tests

namespace materials_tests {

using SampleMaterialsTest = physicstest::GameFolderTest;

// The game's own files: ten materials (the track's eight, the objects' two) and groups of distinct ids that name only defined materials.
TEST_F(SampleMaterialsTest, TheGameFilesLoadWhole) {
  KIV::TSingleton<MaterialsCatalog>::DestroyInstance();
  CZL_App app;
  EXPECT_TRUE(app.LoadMaterials());
  const MaterialsCatalog* catalog = app.GetMaterialsCatalog();
  ASSERT_NE(catalog, nullptr);
  // The exact count together with the ten names below shows that there is no further material.
  EXPECT_EQ(catalog->GetMaterials().Count(), 10);
  for (const char* name : {"DIRT", "MUD", "SAND", "GRASS", "GRAVEL", "TARMAC", "WOOD", "WATER", "default", "Wooden_Fence"}) {
    EXPECT_NE(catalog->FindMaterial(CObjectId(name)), nullptr) << name;
  }
  EXPECT_GE(catalog->GetGroups().Count(), 3);
  // The loader accepts an empty group, so this is a check on the game's data.
  for (const CollisionLib::MaterialGroup& group : catalog->GetGroups()) EXPECT_NE(group.members, 0u);
  // The catalog pointer is dead after this.
  KIV::TSingleton<MaterialsCatalog>::DestroyInstance();
}

}  // namespace materials_tests
