// Terrain bump generators: the three patterns, their settings from the terrains file, the map and
// the registry entries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kiv/meta/MetadataRegistry.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/TerrainBump.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace terrain_bump_tests {

using KIV::GVector3;

// Each test gets its own resource manager and a catalogue that holds DIRT alone. Load writes a
// terrains file and has the manager read it; Generator and Height then query what came out, so
// every check goes through the real path from XML to Evaluate.
class TerrainBumpTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    // DIRT is the one material the tests' terrains name, so it has to be in the catalogue before
    // any Load.
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("DIRT"));
  }
  void TearDown() override {
    // Goes before the catalogue and the base fixture. Deleting the manager also takes its
    // generators' entries out of the global metadata registry, so none reach the next test.
    delete resources;
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    xmltest::XmlFolderTest::TearDown();
  }
  // Loads a terrains file whose bump list holds the definitions; true on failure.
  bool Load(const std::string& definitions, const std::string& terrains = "") {
    // The counter gives every load of a test its own file: Data/Bumps0.xml, then Data/Bumps1.xml.
    const std::string name = "Data/Bumps" + std::to_string(m_files++) + ".xml";
    // The terrains are written ahead of the generators, so a terrain here names a generator that
    // the file defines only later.
    EXPECT_TRUE(MakeImage(name, "<TerrainsAndTerrainBumps>" + terrains + "<BumpGeneratorsList>" + definitions +
                                    "</BumpGeneratorsList></TerrainsAndTerrainBumps>"));
    return resources->LoadTerrains(name.c_str());
  }
  const TerrainBumpFunction* Generator(const char* key) { return resources->GetBumpGenerators().Find(CObjectId(key)); }
  // Starts from 0, so a result of 0 may also mean that the generator left the height alone. An
  // unknown key is recorded as a failure and gives 0, and the test goes on.
  float Height(const char* key, GVector3 position, GVector3 direction = {0.0f, 0.0f, 1.0f}, float speed = 30.0f) {
    float height = 0.0f;
    const TerrainBumpFunction* generator = Generator(key);
    EXPECT_NE(generator, nullptr) << key;
    if (generator != nullptr) generator->Evaluate(position, direction, resources->GetTerrain(0), speed, height);
    return height;
  }
  // A plain pointer because some tests delete and replace the manager midway; TearDown deletes
  // whichever one is there last, and null does no harm.
  Physics::ResourceManager* resources = new Physics::ResourceManager;
  int m_files = 0;
};

TEST_F(TerrainBumpTest, CheckerBandsAreRepeatableAndLevelledByParity) {
  Load(std::string("<BumpGenerator key=\"Flat\"><CheckerPattern lowLevel=\"-0.02\" highLevel=\"0.03\"/></BumpGenerator>"
                   "<BumpGenerator key=\"Bands\"><Ignored/><CheckerPattern density=\"1\" lowLevel=\"-0.02\""
                   " highLevel=\"0.03\" standardDeviation=\"0.01\"/><SawToothPattern/></BumpGenerator>"
                   "<BumpGenerator><CheckerPattern/></BumpGenerator><Other key=\"X\"/>"));
  // Flat and Bands count. The generator without a key and the Other element add nothing, and in
  // Bands the unknown element is passed over and the checker pattern wins over the saw tooth after
  // it.
  EXPECT_EQ(resources->GetBumpGenerators().Count(), 2);
  // Density 0: every point in band 0, no spread.
  EXPECT_FLOAT_EQ(Height("Flat", {10.0f, 0.0f, 33.0f}), -0.02f);
  // x + z = -0.0001 lies in band -1, which is odd.
  const float odd = Height("Bands", {-0.0001f, 0.0f, 0.0f});
  // Truncation towards zero would put -0.0001 in band 0 and give the low level; rounding down
  // gives -1, whose odd parity picks 0.03. The spread is 0.01 times a deviate seeded by the band
  // number.
  EXPECT_NEAR(odd, 0.03f + 0.01f * TerrainBumpRandomCheckers::NormalDeviate(-1), 1e-7f);
  EXPECT_EQ(Height("Bands", {-0.0001f, 0.0f, 0.0f}), odd);
  // The sums x + z are 0.5 and 0.8, both in band 0 at density 1; the y of 5 plays no part.
  EXPECT_EQ(Height("Bands", {0.2f, 0.0f, 0.3f}), Height("Bands", {0.4f, 5.0f, 0.4f}));  // same band
  const auto* checkers = static_cast<const TerrainBumpRandomCheckers*>(Generator("Bands"));
  EXPECT_EQ(checkers->Band({1e20f, 0.0f, 0.0f}), INT32_MAX);  // saturated, not undefined
  EXPECT_EQ(checkers->Band({-1e20f, 0.0f, 0.0f}), INT32_MIN);
}

// The bands whose seed is the generator's zero once masked: the deviate ends.
TEST(TerrainBumpDeviate, GeneratorZeroBandsEnd) {
  // A generator stuck at zero can keep a loop that waits for a usable number from ending, so a
  // regression here may show as a hang, not as a failed check.
  for (const KIV::int32 seed : {123459876, 2024023771, 0, -1}) {
    const float g = TerrainBumpRandomCheckers::NormalDeviate(seed);
    EXPECT_TRUE(std::isfinite(g)) << seed;
  }
}

// A generator whose numbers are not all finite is not made: the terrain that names it has no bumps
// (NaN heights made the suspension's compression NaN); the others of the list are made.
TEST_F(TerrainBumpTest, AGeneratorWithANumberThatIsNotFiniteIsNotMade) {
  const char* const bad[] = {
      "<SawToothPattern length=\"nan\" intensity=\"0.04\"/>",
      "<CheckerPattern density=\"inf\"/>",
      "<PerlinNoise frequency=\"-inf\"/>",
  };
  for (const char* pattern : bad) {
    SCOPED_TRACE(pattern);
    // False is success: dropping the bad generator must not fail the whole file.
    EXPECT_FALSE(Load(std::string("<BumpGenerator key=\"Bad\">") + pattern + "</BumpGenerator>"
                      "<BumpGenerator key=\"Good\"><SawToothPattern length=\"1\" intensity=\"0.04\"/></BumpGenerator>",
                      "<TerrainsList><Terrain material=\"DIRT\"><UseBumpGenerator key=\"Bad\"/></Terrain></TerrainsList>"));
    EXPECT_EQ(Generator("Bad"), nullptr);
    EXPECT_EQ(resources->GetTerrain(0).bumpGenerator, nullptr);
    EXPECT_NE(Generator("Good"), nullptr);
    // The next pattern uses the same keys, so a fresh manager keeps anything left from this one
    // from satisfying its checks.
    delete resources;
    resources = new Physics::ResourceManager;
  }
}

TEST_F(TerrainBumpTest, SawToothRampsAlongTheDirection) {
  Load("<BumpGenerator key=\"Ripples\"><SawToothPattern length=\"1\" intensity=\"0.04\"/></BumpGenerator>"
       "<BumpGenerator key=\"Off\"><SawToothPattern length=\"0.0005\" intensity=\"1\"/></BumpGenerator>");
  // d = -0.25 along +Z: m = 0.75.
  EXPECT_FLOAT_EQ(Height("Ripples", {0.0f, 0.0f, -0.25f}), -0.04f * 0.75f);
  // At speed 10 the ripple has half its depth: -0.04 * 0.5 * 0.5 = -0.01. The next check, at 25
  // and along x, has full depth, -0.02.
  EXPECT_FLOAT_EQ(Height("Ripples", {0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, 10.0f), -0.04f * 0.5f * 0.5f);
  EXPECT_FLOAT_EQ(Height("Ripples", {0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 25.0f), -0.02f);
  // A start value other than 0 shows that a saw tooth this short doesn't write the height at all,
  // which Height could not tell from writing 0.
  float untouched = 7.0f;
  Generator("Off")->Evaluate({0.3f, 0.0f, 0.3f}, {0.0f, 0.0f, 1.0f}, resources->GetTerrain(0), 30.0f, untouched);
  EXPECT_EQ(untouched, 7.0f);
}

TEST_F(TerrainBumpTest, PerlinSettingsAndClamp) {
  Load("<BumpGenerator key=\"Many\"><PerlinNoise octaveCount=\"45\"/></BumpGenerator>"
       "<BumpGenerator key=\"None\"><PerlinNoise octaveCount=\"-3\"/></BumpGenerator>"
       "<BumpGenerator key=\"Loud\"><PerlinNoise maxHeight=\"1000\" noiseQuality=\"2\" seed=\"7\"/></BumpGenerator>");
  const auto* many = static_cast<const TerrainBumpPerlin*>(Generator("Many"));
  // The count is held to 0..30: 45 becomes 30 here, and -3 below becomes 0, a sum of no octaves
  // and so a height of 0.
  EXPECT_EQ(many->noise.octaveCount, 30);
  EXPECT_FLOAT_EQ(many->noise.persistence, 0.5f);
  const auto* none = static_cast<const TerrainBumpPerlin*>(Generator("None"));
  EXPECT_EQ(none->noise.octaveCount, 0);
  EXPECT_EQ(Height("None", {1.3f, 0.2f, 4.7f}), 0.0f);
  // A sum far beyond the clamp gives exactly +-0.1; lattice points give 0.
  const float loud = Height("Loud", {1.3f, 0.2f, 4.7f});
  EXPECT_EQ(std::fabs(loud), 0.1f);
  EXPECT_EQ(PerlinNoise::CoherentNoise(2.0f, 3.0f, 4.0f, 0, 1), 0.0f);
  // Deterministic and smooth: a small step moves the value a little.
  const float a = many->noise.GetValue(0.31f, 0.0f, 0.77f);
  EXPECT_EQ(a, many->noise.GetValue(0.31f, 0.0f, 0.77f));
  EXPECT_NEAR(a, many->noise.GetValue(0.3101f, 0.0f, 0.77f), 0.01f);
}

TEST_F(TerrainBumpTest, KeysRegistryAndReplacement) {
  const std::string longKey(40, 'K');
  Load("<BumpGenerator key=\"" + longKey + "\"><SawToothPattern length=\"1\" intensity=\"0.1\"/></BumpGenerator>"
       "<BumpGenerator key=\"Twice\"><SawToothPattern length=\"1\" intensity=\"0.1\"/></BumpGenerator>"
       "<BumpGenerator key=\"Twice\"><SawToothPattern length=\"2\" intensity=\"0.2\"/></BumpGenerator>");
  const TerrainBumpFunction* longOne = Generator(longKey.c_str());
  ASSERT_NE(longOne, nullptr);
  // The generator is found by the full 40-character key, but the name it keeps, and its registry
  // entry with it, is cut to 32.
  EXPECT_EQ(std::string(longOne->GetKey()), std::string(32, 'K'));
  const std::string longName = "Physics.TerrainBumpSettings." + std::string(32, 'K');
  EXPECT_NE(KIV::MetadataRegistry::s_oSingleton.GetEntry(longName.c_str()), nullptr);
  // The map holds the later definition; the registry keeps the earlier generator's entry.
  const auto* twice = static_cast<const TerrainBumpSawTooth*>(Generator("Twice"));
  EXPECT_FLOAT_EQ(twice->length, 2.0f);
  const KIV::MetadataRegistryContext::Entry* entry =
      KIV::MetadataRegistry::s_oSingleton.GetEntry("Physics.TerrainBumpSettings.Twice");
  ASSERT_NE(entry, nullptr);
  // The entry still points at the replaced generator, so that one has to live as long as its entry
  // does.
  EXPECT_NE(entry->m_pObject, static_cast<const void*>(twice));
  delete resources;
  resources = nullptr;
  // Deleting the manager must remove the replaced generator's entry too, or the registry would
  // keep a pointer to a freed object.
  EXPECT_EQ(KIV::MetadataRegistry::s_oSingleton.GetEntry("Physics.TerrainBumpSettings.Twice"), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::s_oSingleton.GetEntry(longName.c_str()), nullptr);
  resources = new Physics::ResourceManager;
}

TEST_F(TerrainBumpTest, TerrainsNameGeneratorsWhateverTheListOrder) {
  const std::string terrains =
      "<TerrainsList><Terrain material=\"DIRT\"><UseBumpGenerator key=\"Ripples\" multiplier=\"2\"/></Terrain>"
      "</TerrainsList>";
  ASSERT_FALSE(Load("<BumpGenerator key=\"Ripples\"><SawToothPattern length=\"1\" intensity=\"0.1\"/></BumpGenerator>",
                    terrains));
  // The link can only be made once both lists are read, as the terrain comes first in the file.
  EXPECT_EQ(resources->GetTerrain(0).bumpGenerator, Generator("Ripples"));
  // An unknown key: an empty entry, no generator.
  ASSERT_FALSE(Load("", "<TerrainsList><Terrain material=\"DIRT\"><UseBumpGenerator key=\"Nowhere\"/></Terrain>"
                        "</TerrainsList>"));
  // The second file's terrain now stands at index 0; had the first one stayed, its Ripples would
  // show here.
  EXPECT_EQ(resources->GetTerrain(0).bumpGenerator, nullptr);
}

}  // namespace terrain_bump_tests
