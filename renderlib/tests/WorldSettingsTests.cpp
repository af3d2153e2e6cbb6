// World settings: which objects a setting targets, the materials it keeps, what it writes into them
// and how a world-settings file makes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/render/Manager.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/world/VegetationParam.h"
#include "renderlib/world/WorldSettings.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace RenderLib;

// Objects of given categories, each with one mesh of the given materials.
class SettingFixture {
 public:
  // NewMaterial records a material here while the test still holds its creation reference, so this
  // is the one place that gives those references back. Objects need no such loop, because
  // m_objects holds their only reference from the fixture.
  ~SettingFixture() {
    for (KIV::Material* material : m_materials) material->Release();
  }
  // Each id is declared with 16 bytes, room for the four floats that Floats() reads back. An empty
  // list gives a material without parameters, enough for tests that only count uses. Callers must
  // not release the result; the fixture does.
  KIV::Material* NewMaterial(std::initializer_list<KIV::uint32> params) {
    KIV::Material* material = KIV::NewObject<KIV::Material>("m");
    for (KIV::uint32 id : params) material->DeclareParam(id, 16);
    m_materials.push_back(material);
    return material;
  }
  // A null category leaves the property unset, which is a different case from a category that
  // matches nothing. The returned pointer is borrowed: the creation reference is dropped once the
  // manager has the object, so it stays valid only as long as m_objects keeps it.
  KIV::CObject3d* AddObject(const char* name, const char* category, std::initializer_list<KIV::Material*> materials) {
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
    if (category != nullptr) object->SetProperty("KIV_Category", category);
    KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>("mesh", 3u);
    for (KIV::Material* material : materials) mesh->AddMaterial(material);
    object->SetMesh(mesh);
    // The object now holds the mesh and the mesh its materials, so the local reference can go.
    // Reference counts checked in the tests rely on this: a material then has one reference from
    // the fixture and one from each mesh.
    mesh->Release();
    m_objects.Add(object);
    object->Release();
    return object;
  }
  KIV::TManager<KIV::CObject3d> m_objects;
  std::vector<KIV::Material*> m_materials;
};

// Gives an empty vector when the material lacks the parameter or the read fails, so a caller that
// indexes the result must know the parameter is declared. The -1 filling makes a component that
// was not read stand out in a comparison.
std::vector<float> Floats(KIV::Material* material, KIV::uint32 id) {
  std::vector<float> out(4, -1.0f);
  const int index = material->GetParamIndex(id);
  if (index < 0 || !material->GetParamByIndex(index, out.data(), 16)) return {};
  return out;
}

// The object is named "Gate" in each row. An empty category list means nobody under eOnly and
// everybody under eAllBut, and names match whatever their case ("TRACK" and "Track"). An object
// without a category counts as not listed, so eOnly refuses it and eAllBut accepts it. A mode
// outside the enumeration, the 5, gives the eAllBut result. The target object can only narrow the
// choice: in the last row "Gate" matches, yet the empty eOnly list already rules it out.
TEST(WorldSettingTargeting, CategoryThenObjectDecide) {
  struct Case {
    eMatchingMode categoryMode;
    std::vector<const char*> categories;
    const char* objectCategory;  // null: the object has none
    int objectMode;
    const char* target;  // null: no target object
    bool targeted;
  } const kCases[] = {
      {eOnly, {}, "Track", eOnly, nullptr, false},
      {eAllBut, {}, "Track", eOnly, nullptr, true},
      {eOnly, {"TRACK"}, "Track", eOnly, nullptr, true},
      {eOnly, {"Fence", "track"}, "Track", eOnly, nullptr, true},
      {eAllBut, {"Track"}, "Track", eOnly, nullptr, false},
      {eOnly, {"Track"}, nullptr, eOnly, nullptr, false},
      {eAllBut, {"Track"}, nullptr, eOnly, nullptr, true},
      {static_cast<eMatchingMode>(5), {}, nullptr, eOnly, nullptr, true},
      {eAllBut, {}, "Track", eOnly, "Gate", true},
      {eAllBut, {}, "Track", eOnly, "Other", false},
      {eAllBut, {}, "Track", eAllBut, "Gate", false},
      {eAllBut, {}, "Track", eAllBut, "Other", true},
      {eOnly, {}, "Track", eOnly, "Gate", false},
  };
  // Rows count from zero, in table order, so a failure message leads straight to its entry.
  int row = 0;
  for (const Case& c : kCases) {
    WorldLighSettings setting;
    setting.CategotyMatchingMode = c.categoryMode;
    for (const char* name : c.categories) setting.TargetCategories.PushBack(KIV::GString(name));
    setting.ObjectMatchingMode = static_cast<eMatchingMode>(c.objectMode);
    // Without this assignment the setting has no target object and the category alone decides, as
    // in the first eight rows, whatever the object mode is.
    if (c.target != nullptr) setting.TargetObject = CObjectId(c.target);
    SettingFixture fixture;
    KIV::CObject3d* gate = fixture.AddObject("Gate", c.objectCategory, {});
    EXPECT_EQ(setting.Targets(gate), c.targeted) << "row " << row;
    ++row;
  }
}

// Objects A and B are in the listed category and C is not, so C's material never enters the list
// and the count is 2, not 3. Uses are counted per object: shared gets one from A and one from B,
// own gets one from B.
TEST(WorldSettingMaterials, SharedMaterialIsCountedAndKeptUntilBothLeave) {
  SettingFixture fixture;
  KIV::Material* shared = fixture.NewMaterial({});
  KIV::Material* own = fixture.NewMaterial({});
  fixture.AddObject("A", "Track", {shared});
  fixture.AddObject("B", "Track", {shared, own});
  fixture.AddObject("C", "Grass", {fixture.NewMaterial({})});
  KIV::TManager<KIV::CObject3d> first;
  first.Add(fixture.m_objects.GetAt(0));
  KIV::TManager<KIV::CObject3d> second;
  second.Add(fixture.m_objects.GetAt(1));

  WorldLighSettings setting;
  setting.TargetCategories.PushBack(KIV::GString("Track"));
  // Read after the meshes have taken their references, so the later checks see only what the
  // setting adds or gives back.
  const int before = shared->GetRefCount();
  setting.AddObjects(&fixture.m_objects);
  EXPECT_EQ(setting.GetMaterialCount(), 2);
  EXPECT_EQ(setting.GetUseCount(shared), 2u);
  EXPECT_EQ(setting.GetUseCount(own), 1u);
  EXPECT_EQ(shared->GetRefCount(), before + 1) << "one reference per listed material";
  EXPECT_EQ(setting.GetLargestCount(), 2u);
  // Takes shared from two uses to one. The material stays listed because B still uses it; only the
  // second removal brings it to zero and drops the setting's reference.
  setting.RemoveObjects(&first);
  EXPECT_EQ(setting.GetUseCount(shared), 1u);
  setting.RemoveObjects(&second);
  EXPECT_EQ(setting.GetMaterialCount(), 0);
  EXPECT_EQ(shared->GetRefCount(), before);
  // The largest count is a high-water mark: it stays at 2 although the list is empty by now.
  EXPECT_EQ(setting.GetLargestCount(), 2u);
  setting.AddObjects(&second);
  // Drops the list at once while object B still exists, without a matching RemoveObjects. The
  // count on own shows that the setting's reference went with it.
  setting.ReleaseMaterials();
  EXPECT_EQ(setting.GetMaterialCount(), 0);
  EXPECT_EQ(own->GetRefCount(), 2) << "the fixture's and the mesh's";
}

// The colours are the setting's defaults. A channel is divided by 255 on its way to the shader, so
// an ambient of 51 arrives as 51 / 255 = 0.2 and a horizon red of 25 as 25 / 255.
TEST(WorldSettingApply, LightColoursReachTheShaderAsFloats) {
  SettingFixture fixture;
  KIV::Material* full = fixture.NewMaterial({WorldLighSettings::kAmbientParam, WorldLighSettings::kHorizonParam});
  KIV::Material* partial = fixture.NewMaterial({WorldLighSettings::kHorizonParam});
  fixture.AddObject("A", "Track", {full, partial});
  WorldLighSettings setting;
  // With no categories listed, eAllBut targets each object, so the category given to the object
  // plays no part here.
  setting.CategotyMatchingMode = eAllBut;
  setting.AddObjects(&fixture.m_objects);
  setting.Apply();
  EXPECT_EQ(Floats(full, WorldLighSettings::kAmbientParam), (std::vector<float>{0.2f, 0.2f, 0.2f, 1.0f}));
  EXPECT_EQ(Floats(full, WorldLighSettings::kHorizonParam),
            (std::vector<float>{25 / 255.0f, 12 / 255.0f, 5 / 255.0f, 1.0f}));
  EXPECT_EQ(Floats(partial, WorldLighSettings::kHorizonParam), Floats(full, WorldLighSettings::kHorizonParam));
  EXPECT_EQ(partial->GetParamIndex(WorldLighSettings::kAmbientParam), -1) << "a missing parameter is skipped";
}

// Only red, green and blue come from the setting. The alpha is the material's own, passed through
// a byte: 0.5 * 255 = 127.5 is cut to 127 and comes back as 127 / 255, not 0.5. The setting's own
// alpha of 0xFF is ignored.
TEST(WorldSettingApply, DiffuseKeepsTheMaterialsAlphaToAByte) {
  const KIV::uint32 ambient = KIV::g_aInternalMaterialParamDesc[0].semantic;
  const KIV::uint32 diffuse = KIV::g_aInternalMaterialParamDesc[1].semantic;
  SettingFixture fixture;
  KIV::Material* material = fixture.NewMaterial({ambient, diffuse});
  const float before[4] = {0.9f, 0.9f, 0.9f, 0.5f};
  material->SetParamByIndex(material->GetParamIndex(diffuse), before, sizeof before);
  fixture.AddObject("Bike", "Vehicle", {material});
  AmbientDiffuseSettings setting;
  setting.CategotyMatchingMode = eAllBut;
  setting.TargetCategories.PushBack(KIV::GString("Track"));
  // Red sits in the low byte: 0x19 = 25, 0x0C = 12, 0x05 = 5, with the alpha 0xFF on top.
  setting.Diffuse = KIV::GColor::FromPacked(0xFF050C19u);
  setting.AddObjects(&fixture.m_objects);
  setting.Apply();
  EXPECT_EQ(Floats(material, ambient), (std::vector<float>{0.2f, 0.2f, 0.2f, 1.0f}));
  EXPECT_EQ(Floats(material, diffuse), (std::vector<float>{25 / 255.0f, 12 / 255.0f, 5 / 255.0f, 127 / 255.0f}));
}

// A parameter may be declared after the material was bound and even after a first Apply. A setting
// must therefore not treat "not found" as final, nor lose the place of a parameter it found
// earlier.
TEST(WorldSettingApply, AmbientAndDiffuseReachParametersDeclaredAfterBinding) {
  const KIV::uint32 ambient = KIV::g_aInternalMaterialParamDesc[0].semantic;
  const KIV::uint32 diffuse = KIV::g_aInternalMaterialParamDesc[1].semantic;
  SettingFixture fixture;
  KIV::Material* material = fixture.NewMaterial({ambient});
  fixture.AddObject("Bike", "Vehicle", {material});
  AmbientDiffuseSettings setting;
  setting.CategotyMatchingMode = eAllBut;
  setting.AddObjects(&fixture.m_objects);
  setting.Apply();
  EXPECT_EQ(material->GetParamIndex(diffuse), -1);
  // Parameters appended after the first apply: the diffuse is found, the ambient still written.
  material->DeclareParam(MaterialParamId("OTHER"), 16);
  // Declared behind another new parameter, so the diffuse does not directly follow the ambient and
  // has to be looked up by its id.
  material->DeclareParam(diffuse, 16);
  const float opaque[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Gives the material a known alpha of 1. Apply keeps that alpha, so the expected values below
  // depend on it.
  material->SetParamByIndex(material->GetParamIndex(diffuse), opaque, sizeof opaque);
  setting.Ambient = KIV::GColor(255, 0, 0, 255);
  setting.Apply();
  EXPECT_EQ(Floats(material, ambient), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(Floats(material, diffuse), (std::vector<float>{25 / 255.0f, 12 / 255.0f, 5 / 255.0f, 1.0f}));
  // The alpha of 0 must not reach the material: the result still ends in the material's 1.0.
  setting.Diffuse = KIV::GColor(0, 0, 255, 0);
  setting.Apply();
  EXPECT_EQ(Floats(material, diffuse), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
}

// One Apply has two receivers: the materials of the targeted objects and the attached world. The
// normal strength of 2.5 goes to both; the other expected values are defaults.
TEST(WorldSettingApply, HeightmapSettingsWriteTheTerrainAndTellTheWorld) {
  SettingFixture fixture;
  const KIV::uint32 strength = MaterialParamId("HEIGHTMAP_NORMAL_STRENGTH");
  KIV::Material* material = fixture.NewMaterial({WorldHeightmapSettings::kOcclusionParam, strength,
                                                 WorldHeightmapSettings::kModulationColorParam});
  fixture.AddObject("Ground", "Track", {material});
  // Declared before the setting, so it is destroyed after it and the attached pointer stays valid
  // for the setting's whole life.
  Base3dWorld world("w");
  WorldHeightmapSettings setting;
  setting.CategotyMatchingMode = eAllBut;
  setting.NormalStrength = 2.5f;
  setting.AttachWorld(&world);
  setting.AddObjects(&fixture.m_objects);
  setting.Apply();
  std::vector<float> occlusion = Floats(material, WorldHeightmapSettings::kOcclusionParam);
  // Floats() returns an empty vector on failure, so this has to stop the test before the elements
  // are read.
  ASSERT_FALSE(occlusion.empty());
  EXPECT_FLOAT_EQ(occlusion[0], 0.2f);
  EXPECT_FLOAT_EQ(occlusion[1], 5.0f);
  EXPECT_FLOAT_EQ(Floats(material, strength)[0], 2.5f);
  EXPECT_EQ(Floats(material, WorldHeightmapSettings::kModulationColorParam),
            (std::vector<float>{0.1f, 0.05f, 0.02f, 1.0f}));
  EXPECT_FLOAT_EQ(world.GetHeightmapNormalStrength(), 2.5f);
  EXPECT_FLOAT_EQ(world.GetHeightmapFadeout().y, 0.45f);
}

TEST(WorldSettingApply, DeformationResetOnlyStoresTheRequest) {
  SHeightmapDeformationSettings deformation;
  const KIV::Metadata::Action* reset = SHeightmapDeformationSettings::GetMetadata()->GetAction("Reset");
  ASSERT_NE(reset, nullptr);
  // The action is found by name in the metadata and run on the instance. All it does here is raise
  // the flag; the distance range and the pressure still give their defaults afterwards.
  ASSERT_TRUE(reset->Invoke(&deformation));
  EXPECT_TRUE(deformation.m_bResetRequested);
  float minimum = 0.0f, maximum = 0.0f;
  deformation.GetDistanceRange(minimum, maximum);
  EXPECT_FLOAT_EQ(minimum, 0.1f);
  EXPECT_FLOAT_EQ(maximum, 5.0f);
  EXPECT_FLOAT_EQ(deformation.GetPressureThatDigsToMax(), 4500.0f);
}

class WorldSettingsFileTest : public xmltest::XmlFolderTest {
 protected:
  // The base class prepares its folder first. Text parsing is switched on because these files give
  // a category as element text, as in <TargetCategories>Track</TargetCategories>.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  // Wraps the body in the root element and reads it with the container's metadata, which is what
  // makes the cast valid. The caller checks for null and hands the result to Destroy().
  WorldSettingContainer* Read(const std::string& body) {
    Write("Settings.xml", "<?xml version=\"1.0\"?><WorldSettingContainer>" + body + "</WorldSettingContainer>");
    XmlMetadataReader reader;
    return static_cast<WorldSettingContainer*>(reader.ReadFile("Settings.xml", nullptr, WorldSettingContainer::GetMetadata()));
  }
  static void Destroy(WorldSettingContainer* container) {
    // The object came from the metadata reader, so it goes back through the instancer of the same
    // metadata instead of a plain delete.
    WorldSettingContainer::GetMetadata()->GetInstancer()->Destroy(container);
  }
};

// Six entries go in and three settings come out, in file order and without null gaps. A class can
// be given by its plain name, by the decimal Hash64 of that name or by its name qualified with the
// namespace. Entries with an unknown class or no ClassID are dropped without failing the read, and
// so is the MaterialWorldSetting one.
TEST_F(WorldSettingsFileTest, ClassIdPicksTheSettingAndUnknownOnesGiveNoEntry) {
  char number[32];
  std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(KIV::Hash64("AmbientDiffuseSettings")));
  WorldSettingContainer* container = Read(
      "<Settings ClassID=\"WorldLighSettings\" id=\"Light\"><TargetCategories>Track</TargetCategories></Settings>"
      "<Settings ClassID=\"NoSuchSetting\" Ambient=\"0xFF000000\"/>"
      "<Settings Ambient=\"0xFF000000\"/>"
      "<Settings ClassID=\"MaterialWorldSetting\"/>"
      "<Settings ClassID=\"" + std::string(number) + "\" CategotyMatchingMode=\"eAllBut\" Diffuse=\"0xFF050C19\"/>"
      "<Settings ClassID=\"RenderLib::WorldHeightmapSettings\" NormalStrength=\"2\"/>");
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->Settings.Count(), 3);
  auto* light = dynamic_cast<WorldLighSettings*>(container->Settings[0]);
  ASSERT_NE(light, nullptr);
  // The entry gives no Ambient, so the default of 51 per channel remains. The id is kept as the
  // Hash64 of its text.
  EXPECT_EQ(light->Ambient, KIV::GColor(51, 51, 51, 255));
  EXPECT_EQ(light->id.ToUInt64(), KIV::Hash64("Light"));
  ASSERT_EQ(light->TargetCategories.Count(), 1);
  auto* ambient = dynamic_cast<AmbientDiffuseSettings*>(container->Settings[1]);
  ASSERT_NE(ambient, nullptr);
  EXPECT_EQ(ambient->CategotyMatchingMode, eAllBut);
  EXPECT_EQ(ambient->Diffuse, KIV::GColor(25, 12, 5, 255));
  auto* terrain = dynamic_cast<WorldHeightmapSettings*>(container->Settings[2]);
  ASSERT_NE(terrain, nullptr);
  EXPECT_FLOAT_EQ(terrain->NormalStrength, 2.0f);
  EXPECT_FLOAT_EQ(terrain->Deformation.PressureThatDigsToMax, 4500.0f);
  Destroy(container);
}

// Checks the whole route from a change notice by name, through the registered listener, to the
// materials of the vegetation's models. The second material lacks some of the parameters, which
// must not stop the ones it has from being written.
TEST(VegetationParamTest, ListenerWritesEveryModelsMaterialsAndSkipsMissingParameters) {
  SettingFixture fixture;
  const KIV::uint32 radialMin = MaterialParamId("RADIAL_OCCLUSION_MIN");
  const KIV::uint32 falloff = MaterialParamId("RADIAL_OCCLUSION_FALLOFF");
  KIV::Material* full = fixture.NewMaterial({1750101103u, 153150640u, radialMin, falloff, 273498330u});
  KIV::Material* partial = fixture.NewMaterial({1750101103u, falloff});
  VegetationParam vegetation;
  vegetation.GetListener()->EntryChanged(nullptr, "Empty");  // no models: nothing to do
  vegetation.m_EncodeColorN = KIV::GVector4{0.5f, 0.25f, 0.125f, 1.0f};
  auto* model = MemNew<VegetationParam::TreeModelParam>();
  model->m_FoliageRadii = KIV::GVector3{1.0f, 2.0f, 3.0f};
  model->OCC_RadialMinOcclusion = 0.3f;
  model->OCC_RadialFalloff = 0.7f;
  model->WindNoiseFrequency = 4.0f;
  model->AddMaterial(full);
  model->AddMaterial(partial);
  ASSERT_TRUE(vegetation.AddTreeModel(7u, model));
  // The registry ties the name to both the data and its listener, so NotifyChanged needs only the
  // name. The values must be in the materials when that call returns.
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Test.Vegetation", &vegetation, VegetationParam::GetMetadata(),
                                              vegetation.GetListener()));
  EXPECT_TRUE(KIV::MetadataRegistry::GetInstance()->NotifyChanged("Test.Vegetation"));
  // The entry points at a local variable, so it has to leave the registry before the test ends.
  KIV::MetadataRegistry::RemoveEntry("Test.Vegetation");
  EXPECT_EQ(Floats(full, 1750101103u), (std::vector<float>{0.5f, 0.25f, 0.125f, 1.0f}));
  // The third component of the foliage radii (1, 2, 3), which shows that the vector arrives in
  // order.
  EXPECT_FLOAT_EQ(Floats(full, 153150640u)[2], 3.0f);
  EXPECT_FLOAT_EQ(Floats(full, radialMin)[0], 0.3f);
  EXPECT_FLOAT_EQ(Floats(full, 273498330u)[0], 4.0f);
  EXPECT_FLOAT_EQ(Floats(partial, falloff)[0], 0.7f) << "the other values still arrive";
  EXPECT_EQ(partial->GetParamIndex(radialMin), -1);
}

}  // namespace
