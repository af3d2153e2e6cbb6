// The terrains and material physics tables of the resource manager, read from their files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "physics/data/ResourceManager.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace terrain_tests {

using Physics::ResourceManager;
using Physics::Terrain;

// The fixture fills the catalog with three materials in a set order, and that order gives the
// indices the tests use: DIRT is 0, MUD is 1 and SAND is 2. Adding a material before these would
// shift the expected numbers below.
class TerrainTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // The catalog is a process-wide singleton, so one left by an earlier test is dropped first;
    // otherwise its materials would still be there and the indices would not start from this list.
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
    for (const char* name : {"DIRT", "MUD", "SAND"}) catalog->AddMaterial(CObjectId(name));
  }
  void TearDown() override {
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    xmltest::XmlFolderTest::TearDown();
  }
  // True on failure, as the loaders answer.
  bool LoadTerrains(const std::string& text) {
    // The counter gives each call its own file name, first "Data/Terrains0.xml", so a second load
    // in the same test cannot read the text of the first.
    const std::string name = "Data/Terrains" + std::to_string(m_files++) + ".xml";
    // EXPECT is used here because the fatal ASSERT macros return without a value and do not
    // compile in a function that returns bool.
    EXPECT_TRUE(MakeImage(name, text));
    return resources.LoadTerrains(name.c_str());
  }
  ResourceManager resources;
  int m_files = 0;
};

TEST_F(TerrainTest, TerrainValuesAndTheirConversions) {
  // The text also carries an unknown child, an XML comment between two terrains and an empty
  // generator list; the load has to succeed in spite of all three.
  ASSERT_FALSE(LoadTerrains(
      "<TerrainsAndTerrainBumps>"
      "<TerrainsList>"
      "<Terrain material=\"MUD\"><fFriction>0.8</fFriction><fMinSpeed>36</fMinSpeed><fMaxSpeed>72</fMaxSpeed>"
      "<fBumpIntensity>2</fBumpIntensity><MaxDirtPercentage>50</MaxDirtPercentage>"
      "<SpeedWithHighestRumble>0</SpeedWithHighestRumble><DirtType>MudSplash</DirtType>"
      "<UseBumpGenerator key=\"Nothing\" multiplier=\"2.5\" normalBlending=\"TRUE\" normalOffset=\"0.3\"/>"
      "<Unknown>7</Unknown></Terrain>"
      "<!-- a comment --><Terrain material=\"SAND\"><fCutFriction>0.3</fCutFriction><fFriction>0.8</fFriction>"
      "<UseBumpGenerator normalBlending=\"1\"/></Terrain>"
      "</TerrainsList>"
      "<BumpGeneratorsList/>"
      "</TerrainsAndTerrainBumps>"));
  EXPECT_TRUE(resources.AreTerrainsLoaded());
  const Terrain& mud = resources.GetTerrain(1);
  EXPECT_EQ(mud.material.id, CObjectId("MUD"));
  EXPECT_EQ(mud.material.index, 1u);
  // The bit is 1 shifted left by the index: 1 << 1 = 2 for MUD.
  EXPECT_EQ(mud.material.bit, 2u);
  EXPECT_FLOAT_EQ(mud.friction, 0.8f);
  EXPECT_FLOAT_EQ(mud.cutFriction, 0.8f);  // no "fCutFriction": the friction
  // Both speeds are divided by 3.6 on reading: 36 becomes 10 here and 72 becomes 20 on the next
  // line.
  EXPECT_FLOAT_EQ(mud.frictionMinSpeed, 10.0f);
  EXPECT_FLOAT_EQ(mud.frictionMaxSpeed, 20.0f);
  // The intensity is scaled to a fifth, so 2 in the file is 0.4 in the record.
  EXPECT_FLOAT_EQ(mud.bumpIntensity, 0.4f);
  EXPECT_FLOAT_EQ(mud.maxDirtPercentage, 0.5f);
  // A zero in the file comes back as 1, so the record does not hold the zero.
  EXPECT_FLOAT_EQ(mud.speedWithHighestRumble, 1.0f);
  EXPECT_STREQ(mud.dirtType, "MudSplash");
  EXPECT_EQ(mud.bumpGenerator, nullptr);  // no generator under that key
  EXPECT_FLOAT_EQ(mud.bumpGeneratorMultiplier, 2.5f);
  // The file says "TRUE", so the flag is read without regard to letter case.
  EXPECT_TRUE(mud.bumpGeneratorNormalBlending);
  EXPECT_FLOAT_EQ(mud.bumpGeneratorNormalOffset, 0.3f);
  // No attribute in the text gives a blend factor, so this value comes from the code and not from
  // the file.
  EXPECT_FLOAT_EQ(mud.bumpGeneratorNormalBlendFactor, 0.9f);
  const Terrain& sand = resources.GetTerrain(2);
  EXPECT_FLOAT_EQ(sand.cutFriction, 0.3f);  // given before the friction: kept
  EXPECT_FALSE(sand.bumpGeneratorNormalBlending);  // "1" is not "true"
  // A material no terrain names keeps the default record, which is not the default terrain.
  EXPECT_EQ(resources.GetTerrain(0).material.index, 64u);
  EXPECT_FLOAT_EQ(resources.GetTerrain(0).leanThreshold, 2.0f);
  // MUD stands first in the file but second in the catalog. Comparing addresses shows that the
  // default is the very record of the table and not a copy of it.
  EXPECT_EQ(resources.GetDefaultTerrain(), &mud);
}

TEST_F(TerrainTest, RejectedTerrainFiles) {
  // The entries break, in turn: the root's name, a terrain list with no terrain, a terrain list
  // given twice, a generator list given twice, an unknown section, a child that is not a Terrain,
  // a missing material and a material absent from the catalog.
  const char* const bad[] = {
      "<Terrains><TerrainsList><Terrain material=\"MUD\"/></TerrainsList></Terrains>",
      "<TerrainsAndTerrainBumps><TerrainsList/></TerrainsAndTerrainBumps>",
      "<TerrainsAndTerrainBumps><TerrainsList><Terrain material=\"MUD\"/></TerrainsList>"
      "<TerrainsList><Terrain material=\"SAND\"/></TerrainsList></TerrainsAndTerrainBumps>",
      "<TerrainsAndTerrainBumps><BumpGeneratorsList/><BumpGeneratorsList/></TerrainsAndTerrainBumps>",
      "<TerrainsAndTerrainBumps><Other/></TerrainsAndTerrainBumps>",
      "<TerrainsAndTerrainBumps><TerrainsList><Ground material=\"MUD\"/></TerrainsList></TerrainsAndTerrainBumps>",
      "<TerrainsAndTerrainBumps><TerrainsList><Terrain/></TerrainsList></TerrainsAndTerrainBumps>",
      "<TerrainsAndTerrainBumps><TerrainsList><Terrain material=\"LAVA\"/></TerrainsList></TerrainsAndTerrainBumps>",
  };
  for (const char* text : bad) {
    EXPECT_TRUE(LoadTerrains(text)) << text;
    EXPECT_FALSE(resources.AreTerrainsLoaded()) << text;
  }
  // A file that does not exist is reported through the same return value as a malformed one.
  EXPECT_TRUE(resources.LoadTerrains("Data/Missing.xml"));
  // A failure keeps what was read before it.
  EXPECT_TRUE(LoadTerrains(
      "<TerrainsAndTerrainBumps><TerrainsList><Terrain material=\"DIRT\"><fFriction>0.6</fFriction></Terrain>"
      "<Terrain material=\"LAVA\"/></TerrainsList></TerrainsAndTerrainBumps>"));
  // DIRT was stored before LAVA stopped the load, and it is not rolled back. Callers therefore
  // have to judge a load by its result, not by whether a record looks filled.
  EXPECT_FLOAT_EQ(resources.GetTerrain(0).friction, 0.6f);
}

// A terrain number that reads back but is not finite, or a dirt share beyond its percent, fails the file
// like a bad terrain, naming the terrain and the value.
TEST_F(TerrainTest, ATerrainNumberThatIsNotFiniteOrOutOfItsRangeFailsTheFileNamingIt) {
  // Finiteness is checked before the range: "-inf" also lies outside 0 to 100 but is reported as
  // not finite. The range includes both ends, and it belongs to the dirt share alone, since 1e30
  // passes as a bump length.
  const struct {
    const char* terrain;  // the children of the MUD terrain
    const char* refusal;  // "" when sound
  } cases[] = {
      {"<fFriction>nan</fFriction>", "terrain \"MUD\" \"fFriction\" is not a finite number"},
      {"<fMaxSpeed>inf</fMaxSpeed>", "terrain \"MUD\" \"fMaxSpeed\" is not a finite number"},
      {"<MaxDirtPercentage>-inf</MaxDirtPercentage>", "terrain \"MUD\" \"MaxDirtPercentage\" is not a finite number"},
      {"<UseBumpGenerator key=\"B\" normalOffset=\"nan\"/>",
       "terrain \"MUD\" \"UseBumpGenerator\" attribute \"normalOffset\" is not a finite number"},
      {"<fFriction>0.8</fFriction><fBumpLength>1e30</fBumpLength>", ""},
      // A share of the wheel's dirt, in percent.
      {"<MaxDirtPercentage>1e30</MaxDirtPercentage>", "terrain \"MUD\" \"MaxDirtPercentage\" is outside 0 to 100"},
      {"<MaxDirtPercentage>-1</MaxDirtPercentage>", "terrain \"MUD\" \"MaxDirtPercentage\" is outside 0 to 100"},
      {"<MaxDirtPercentage>100</MaxDirtPercentage>", ""},
      {"<MaxDirtPercentage>0</MaxDirtPercentage>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terrain);
    // A sound DIRT terrain comes first, so a message naming MUD shows that the failing terrain is
    // named and not simply the first one.
    ASSERT_TRUE(MakeImage("Data/Terrains.xml", std::string("<TerrainsAndTerrainBumps><TerrainsList><Terrain "
                                                           "material=\"DIRT\"/><Terrain material=\"MUD\">") +
                                                   c.terrain + "</Terrain></TerrainsList></TerrainsAndTerrainBumps>"));
    // A new manager for each case keeps the loaded flag and the refusal text of the previous case
    // out of the result.
    ResourceManager fresh;
    const bool failed = fresh.LoadTerrains("Data/Terrains.xml");
    // An empty refusal marks a file that must load. The return value, the loaded flag and the
    // refusal text all have to agree on the outcome.
    EXPECT_EQ(failed, c.refusal[0] != '\0');
    EXPECT_EQ(fresh.AreTerrainsLoaded(), !failed);
    EXPECT_EQ(fresh.GetTerrainsRefusal(), c.refusal);
  }
}

TEST_F(TerrainTest, MaterialPhysicsTable) {
  ASSERT_TRUE(MakeImage("Data/Empty.xml", "<MaterialPhysicsArray/>"));
  // An empty table is a valid one, unlike an empty terrain list, which fails its file.
  EXPECT_FALSE(resources.LoadMaterialPhysics("Data/Empty.xml"));
  EXPECT_TRUE(resources.IsMaterialPhysicsLoaded());
  ASSERT_TRUE(MakeImage("Data/MaterialPhysics.xml",
                        "<MaterialPhysicsArray>"
                        "<materialProperties id=\"SAND\" friction=\"0.7\" restitution=\"0.05\"/>"
                        "<materialProperties id=\"LAVA\" friction=\"1\"/>"
                        "<materialProperties id=\"DIRT\" friction=\"0.9\"/>"
                        "</MaterialPhysicsArray>"));
  EXPECT_TRUE(resources.LoadMaterialPhysics("Data/MaterialPhysics.xml"));
  // The first load had raised this flag; the failed second load has to take it down again.
  EXPECT_FALSE(resources.IsMaterialPhysicsLoaded());
  // Rows are stored by catalog index and not by file order: SAND is the first row of the file but
  // lands in slot 2.
  EXPECT_EQ(resources.GetMaterialPhysics()[2].id, CObjectId("SAND"));
  EXPECT_FLOAT_EQ(resources.GetMaterialPhysics()[2].restitution, 0.05f);
  EXPECT_FLOAT_EQ(resources.GetMaterialPhysics()[0].friction, 0.0f);  // after the failure: not read
  EXPECT_TRUE(resources.LoadMaterialPhysics("Data/Missing.xml"));
}

}  // namespace terrain_tests
