// The game's own sample files read by the layered data manager and the named XML data registry.
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gamelibs/data/LayeredData.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace sample_data_tests {

using KIV::Metadata::Class;
using KIV::Metadata::Property;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Expands to two arguments, the member's offset and its size, so one use fills two parameters of
// MakeProperty and the two cannot refer to different members.
#define SAMPLE_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

// The environment groups that the sample layers set.
struct Camera {
  // Zero differs from the values the test expects for these three fields, so a field that no layer
  // sets shows up as a failure.
  GReal fNearPlane = 0.0f;
  GReal fFarPlane = 0.0f;
  GReal fVerticalFOVDeg = 0.0f;
  static Class* GetMetadata() {
    // The guard is taken before the other statics are set up. First is true for the call that has
    // to fill the properties; later calls skip that step and return the finished class.
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    // Lets code that has just the metadata create and destroy a Camera without knowing its type.
    static KIV::Metadata::InstancerImpl<Camera> s_instancer;
    // Constructed with no properties; they are attached by SetProperties once the array below has
    // been filled.
    static Class s_class(sizeof(Camera), nullptr, 0, "sample_data_tests::Camera", nullptr, 0, nullptr, &s_instancer, nullptr);
    static Property s_properties[3];
    if (build.First()) {
      MakeProperty<GReal>(s_properties[0], "fNearPlane", SAMPLE_MEMBER(Camera, fNearPlane), false);
      MakeProperty<GReal>(s_properties[1], "fFarPlane", SAMPLE_MEMBER(Camera, fFarPlane), false);
      MakeProperty<GReal>(s_properties[2], "fVerticalFOVDeg", SAMPLE_MEMBER(Camera, fVerticalFOVDeg), false);
      // The count has to match the array size and the MakeProperty calls above when a field is
      // added.
      s_class.SetProperties(s_properties, 3);
    }
    return &s_class;
  }
};

struct Sky {
  // The expected VerticalOffsetDelta is 0, so a default of 0 would hide a value that was not
  // loaded. Starting at -1 makes the difference visible.
  GReal VerticalOffsetDelta = -1.0f;
  GReal RotationDelta = -1.0f;
  static Class* GetMetadata() {
    // Built in the same way as Camera: take the guard, fill the properties once, then attach them.
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::InstancerImpl<Sky> s_instancer;
    static Class s_class(sizeof(Sky), nullptr, 0, "sample_data_tests::Sky", nullptr, 0, nullptr, &s_instancer, nullptr);
    static Property s_properties[2];
    if (build.First()) {
      MakeProperty<GReal>(s_properties[0], "VerticalOffsetDelta", SAMPLE_MEMBER(Sky, VerticalOffsetDelta), false);
      MakeProperty<GReal>(s_properties[1], "RotationDelta", SAMPLE_MEMBER(Sky, RotationDelta), false);
      s_class.SetProperties(s_properties, 2);
    }
    return &s_class;
  }
};

// Embeds both groups by value, so creating or destroying one Environment covers the camera and the
// sky as well.
struct Environment {
  Camera m_sCamera;
  Sky m_sSky;
  static Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::InstancerImpl<Environment> s_instancer;
    static Class s_class(sizeof(Environment), nullptr, 0, "sample_data_tests::Environment", nullptr, 0, nullptr,
                         &s_instancer, nullptr);
    static Property s_properties[2];
    // The groups are properties typed by their own structs, which makes the layout nested:
    // environment, then group, then number.
    if (build.First()) {
      MakeProperty<Camera>(s_properties[0], "m_sCamera", SAMPLE_MEMBER(Environment, m_sCamera), false);
      MakeProperty<Sky>(s_properties[1], "m_sSky", SAMPLE_MEMBER(Environment, m_sSky), false);
      s_class.SetProperties(s_properties, 2);
    }
    return &s_class;
  }
};

#undef SAMPLE_MEMBER
#pragma GCC diagnostic pop

class SampleDataTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    // The tests' data folder is <folder>/tests/data; the game's sample data is <root>/data/Data.
    const char* testData = std::getenv("ZEPH_TEST_DATA");
    // A fatal failure in SetUp makes the test framework skip the test body, so a missing variable
    // is reported once, here.
    ASSERT_NE(testData, nullptr);
    // Three steps up lead from the tests' data folder to the root: /r/gamelibs/tests/data becomes
    // /r/data/Data. The path is made absolute first so that there are enough parts to climb, and
    // the dots are then folded as text without touching the disk.
    m_gameData = (std::filesystem::absolute(testData) / ".." / ".." / ".." / "data" / "Data").lexically_normal();
    xmltest::XmlFolderTest::SetUp();
    // The XML manager is a shared singleton, so the option is set again for each test instead of
    // relying on what an earlier one left.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  // Copies a sample file to the same game path below the test folder.
  void Copy(const std::string& relative) { Write("Data/" + relative, ReadHost((m_gameData / relative).string())); }
  std::filesystem::path m_gameData;
};

TEST_F(SampleDataTest, TrackLayerOfTheEnvironmentLayoutCombinesBothLayers) {
  // Copies the layout together with the two layer files, so loading works inside the test folder
  // and not on the originals.
  for (const char* file : {"EnvSettingsDataLayout.xml", "Env/Default.xml", "Env/SampleTrack_ENV.xml"}) Copy(file);
  LayeredData::DataManager manager;
  // The value is the name of the copied track file without its extension. It is set before
  // LoadLayers so that it is known when the layers are loaded.
  manager.AddPathKey("EnvFileName", "SampleTrack_ENV");
  ASSERT_TRUE(manager.LoadLayers("Data\\EnvSettingsDataLayout.xml", false));
  // The result is untyped; the cast is valid because Environment's own metadata was passed in. The
  // instance belongs to the test, which destroys it below.
  auto* env = static_cast<Environment*>(manager.ApplyLayerByName(CObjectId("Track"), Environment::GetMetadata(), nullptr));
  ASSERT_NE(env, nullptr);
  EXPECT_FLOAT_EQ(env->m_sCamera.fNearPlane, 1.0f);
  EXPECT_FLOAT_EQ(env->m_sCamera.fFarPlane, 1800.0f);
  EXPECT_FLOAT_EQ(env->m_sCamera.fVerticalFOVDeg, 60.0f);
  EXPECT_FLOAT_EQ(env->m_sSky.VerticalOffsetDelta, 0.0f);
  EXPECT_FLOAT_EQ(env->m_sSky.RotationDelta, 35.0f);
  // Goes back through the instancer from the metadata, after the last read of env.
  Environment::GetMetadata()->GetInstancer()->Destroy(env);
}

TEST_F(SampleDataTest, OnlineTablesGiveTheMatchRecord) {
  Copy("Online.xml");
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  // The registry is a singleton, so entries left by another test are dropped before loading.
  registry.Clear();
  ASSERT_TRUE(registry.LoadFile("Data\\Online.xml"));
  // A reference into the registry, not a copy, so it is read before the Clear at the end.
  const NamedXmlDataRegistry::Element& match = registry.Get("CreateMatchData");
  // Fatal on purpose: the lines below index the children and rely on them being there.
  ASSERT_EQ(match.children.Count(), 6);
  EXPECT_STREQ(match.children[0].name.c_str(), "maxplayers");
  EXPECT_EQ(match.children[0].value.GetInt(), 12);
  ASSERT_TRUE(registry.Contains("MatchData"));
  // The declared sub-attributes reach every element, each element's own values replacing them.
  const NamedXmlDataRegistry::Element& defaults = registry.Get("MatchData");
  // Index 2 is read next, so at least three children are needed.
  ASSERT_GT(defaults.children.Count(), 2);
  const NamedXmlDataRegistry::Element& version = defaults.children[2];
  EXPECT_STREQ(version.name.c_str(), "game_version");
  ASSERT_NE(version.FindAttribute("serverfilter"), nullptr);
  EXPECT_TRUE(version.FindAttribute("serverfilter")->value.GetBool());
  ASSERT_NE(defaults.children[0].FindAttribute("custom"), nullptr);
  EXPECT_FALSE(defaults.children[0].FindAttribute("custom")->value.GetBool()) << "maxplayers is no attribute";
  // Leaves the shared registry empty for later tests; match and defaults are not used after this.
  registry.Clear();
}

}  // namespace sample_data_tests
