/*
 * Pushes world settings into the materials of the objects they target. AddObjects filters a
 * manager's objects by category and name and binds their materials in a table sorted by address,
 * with a use count for each; Apply writes the setting's colours and floats into whatever is bound
 * at that moment, and RemoveObjects walks the same way to undo the counts. The table holds one
 * reference per material until its last use goes or ReleaseMaterials runs. The metadata functions
 * describe the fields by name and offset, and WorldSettingContainer owns the settings.
 */
#include "renderlib/world/WorldSettings.h"

#include <cstddef>
#include <functional>
#include <strings.h>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/GVariant.h"
#include "kiv/render/Manager.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Expands to two arguments, the offset and the size of a member. Some of these classes are not
// standard layout, which is why the offsetof warning is switched off above.
#define SETTING_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

namespace RenderLib {

namespace {

constexpr KIV::Metadata::XmlEnumItem kMatchingItems[] = {{"eOnly", 0}, {"eAllBut", 1}};

// The object's category: its "KIV_Category" property text, or null when it has none.
const char* ObjectCategory(const KIV::CObject3d* object) {
  static constexpr KIV::uint64 kCategory = KIV::Hash64("KIV_Category");
  // A user property under this key decides alone: if it is not a string the object has no
  // category, and the plain property below is not consulted.
  if (const KIV::GVariant* value = object->FindUserProperty(kCategory)) {
    return value->GetType() == KIV::kVariantString ? value->GetString().c_str() : nullptr;
  }
  return object->GetProperty("KIV_Category");
}

// A colour channel as a shader takes it.
float ChannelToFloat(KIV::uint8 channel) { return channel / 255.0f; }

// A colour as a shader takes it: four floats, channel / 255.
void ColorToFloats(const KIV::GColor& c, float out[4]) {
  out[0] = ChannelToFloat(c.r);
  out[1] = ChannelToFloat(c.g);
  out[2] = ChannelToFloat(c.b);
  out[3] = ChannelToFloat(c.a);
}

// Writes count floats into the material's parameter; a material without it is left alone.
void WriteFloats(KIV::Material* material, KIV::uint32 id, const float* values, int count) {
  const int index = material->GetParamIndex(id);
  if (index >= 0) material->SetParamByIndex(index, values, static_cast<KIV::uint32>(count * sizeof(float)));
}

void WriteColor(KIV::Material* material, KIV::uint32 id, const KIV::GColor& color) {
  float values[4];
  ColorToFloats(color, values);
  WriteFloats(material, id, values, 4);
}

// Keeps every setting the reader could make: an element of no known class leaves an empty slot.
class SettingsAccessor final : public GrowableArrayAccessor<WorldSetting*> {
 public:
  using GrowableArrayAccessor<WorldSetting*>::GrowableArrayAccessor;
  // The cast relies on this accessor being registered for WorldSettingContainer::Settings and
  // nothing else.
  void EndUpdate(void* object) const override {
    if (object != nullptr) static_cast<WorldSettingContainer*>(object)->Compact();
  }
};

}  // namespace

const KIV::Metadata::Enum* GetEnumMetadata(eMatchingMode) {
  static const KIV::Metadata::Enum s_enum("RenderLib::eMatchingMode", kMatchingItems, 2);
  return &s_enum;
}

// Clears the top bit of the hash, so 0x80000005 becomes 0x00000005. An id built from a name
// without this mask would differ whenever that bit is set.
KIV::uint32 MaterialParamId(const char* name) { return KIV::Hash32(name) & 0x7FFFFFFFu; }

// ---- base

WorldSetting::~WorldSetting() = default;
// The base hooks do nothing, so a setting overrides just the steps it takes part in.
void WorldSetting::AttachWorld(Base3dWorld*) {}
void WorldSetting::AddObjects(const KIV::CManagerBase*) {}
void WorldSetting::RemoveObjects(const KIV::CManagerBase*) {}
void WorldSetting::ReleaseMaterials() {}
void WorldSetting::Apply() {}

// The destructor is called by hand because the memory goes back to the KIV allocator instead of
// through delete. A setting passed here must therefore come from that allocator.
void WorldSetting::Destroy(WorldSetting* setting) {
  if (setting == nullptr) return;
  setting->~WorldSetting();
  KIV::IAllocator::Instance()->Free(setting, "", 0, "", KIV::kAllocObject);
}

const KIV::uint64& WorldSetting::GetStaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("WorldSetting");
  return s_id;
}

KIV::Metadata::Class* WorldSetting::GetMetadata() {
  using C = WorldSetting;
  // The 2 equals the number of properties the lambda adds, as in the other DescribeClass calls
  // here; keep both in step when adding a field.
  return DescribeClass<C, 2, kNotCreatable>({"WorldSetting", nullptr, GetStaticClassID(), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.AddGetter<GUInt64, C>("ClassID", &C::GetClassID);
                                              p.Add<CObjectId>("id", SETTING_MEMBER(C, id));
                                            });
}

// ---- material settings

MaterialWorldSetting::~MaterialWorldSetting() { MaterialWorldSetting::ReleaseMaterials(); }

const KIV::uint64& MaterialWorldSetting::GetStaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("MaterialWorldSetting");
  return s_id;
}

// An object must pass both the category test and the name test. A matching mode that is neither
// eOnly nor eAllBut switches its test off.
bool MaterialWorldSetting::Targets(const KIV::CObject3d* object) const {
  if (object == nullptr) return false;
  if (CategotyMatchingMode == eOnly || CategotyMatchingMode == eAllBut) {
    const char* category = ObjectCategory(object);
    bool listed = false;
    // An object without a category skips the loop and counts as not listed, so eOnly rejects it
    // and eAllBut accepts it. With an empty list eOnly matches nothing and eAllBut matches
    // everything.
    for (int i = 0; category != nullptr && !listed && i < TargetCategories.Count(); ++i) {
      listed = strcasecmp(TargetCategories[i].c_str(), category) == 0;
    }
    // Under eOnly the right side is true, so an unlisted object is rejected; under eAllBut it is
    // false, so a listed one is.
    if (listed != (CategotyMatchingMode == eOnly)) return false;
  }
  // The empty name as TargetObject means no object filter, whatever the mode says.
  if (TargetObject.ToUInt64() != KIV::kEmptyNameHash64 && (ObjectMatchingMode == eOnly || ObjectMatchingMode == eAllBut)) {
    const bool same = object->GetNameId() == TargetObject.ToUInt64();
    if (same != (ObjectMatchingMode == eOnly)) return false;
  }
  return true;
}

// Binary search for the first entry not below the material. When it is absent, the returned index
// is where it must be inserted to keep the table sorted. With entries A < B < C and a search for
// C, the middle B is below it, so first becomes 2 with one entry left; C is not below itself, and
// index 2 is returned as found.
int MaterialWorldSetting::FindMaterial(const KIV::Material* material, bool* found) const {
  int first = 0;
  int count = m_materials.Count();
  // std::less gives a total order even for pointers to unrelated objects, which the plain <
  // operator does not promise.
  const std::less<const KIV::Material*> less;
  while (count > 0) {
    const int half = count / 2;
    if (less(m_materials[first + half].material, material)) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  *found = first < m_materials.Count() && m_materials[first].material == material;
  return first;
}

KIV::uint32 MaterialWorldSetting::GetUseCount(const KIV::Material* material) const {
  bool found = false;
  const int at = FindMaterial(material, &found);
  return found ? m_materials[at].count : 0;
}

// Counts one use per call, but takes a reference only when the material enters the table.
void MaterialWorldSetting::Bind(KIV::Material* material) {
  bool found = false;
  const int at = FindMaterial(material, &found);
  if (found) {
    ++m_materials[at].count;
    return;
  }
  // The reference is taken after the insertion, so a failed insertion leaves nothing to release
  // and the material simply stays unbound.
  if (!m_materials.Insert(at, BoundMaterial{material, 1})) return;
  material->AddRef();
  // A high-water mark of distinct materials; Unbind and ReleaseMaterials do not lower it.
  if (static_cast<KIV::uint32>(m_materials.Count()) > m_uiLargestCount) {
    m_uiLargestCount = static_cast<KIV::uint32>(m_materials.Count());
  }
}

void MaterialWorldSetting::Unbind(KIV::Material* material) {
  bool found = false;
  const int at = FindMaterial(material, &found);
  // A material bound three times stays through two calls and leaves on the third. One that is not
  // in the table is ignored, and its count is never touched.
  if (!found || --m_materials[at].count > 0) return;
  // The entry goes before the reference is released, so the table never holds a material that the
  // release may have destroyed.
  m_materials.EraseAt(at);
  material->Release();
}

// Looks a parameter up once and keeps its index in the entry. A miss is remembered with the
// parameter count at that time: missing among 5 parameters, it is searched again only once the
// count is no longer 5. Each slot must always be used with the same id, because a found index is
// returned without checking the id.
int MaterialWorldSetting::FindParam(BoundMaterial& bound, int slot, KIV::uint32 id) {
  int& index = bound.paramIndex[slot];
  const int count = bound.material->GetParamCount();
  if (index < 0 && bound.paramsSearched[slot] != count) {
    index = bound.material->GetParamIndex(id);
    bound.paramsSearched[slot] = count;
  }
  return index;
}

// Calls f for every material of every mesh of each targeted object of the manager.
template <class F>
static void ForTargetedMaterials(const MaterialWorldSetting& setting, const KIV::CManagerBase* objects, F&& f) {
  if (objects == nullptr) return;
  for (int i = 0; i < objects->GetCount(); ++i) {
    // An element that is not a CObject3d casts to null, which Targets rejects, so object is valid
    // below this test.
    auto* object = dynamic_cast<KIV::CObject3d*>(objects->GetObjectAt(i));
    if (!setting.Targets(object)) continue;
    for (int m = 0; m < object->GetMeshCount(); ++m) {
      KIV::CMesh* mesh = object->GetMeshAt(m);
      if (mesh == nullptr) continue;
      for (int k = 0; k < mesh->GetMaterialCount(); ++k) {
        // A material used by several meshes is passed once for each use, which is what the use
        // counts in Bind and Unbind count.
        if (KIV::Material* material = mesh->GetMaterialAt(k)) f(material);
      }
    }
  }
}

void MaterialWorldSetting::AddObjects(const KIV::CManagerBase* objects) {
  ForTargetedMaterials(*this, objects, [this](KIV::Material* material) { Bind(material); });
}

// The filter is evaluated afresh here. The counts balance only if the objects' categories, names
// and materials, and the setting's matching fields, are the same as when the objects were added.
void MaterialWorldSetting::RemoveObjects(const KIV::CManagerBase* objects) {
  ForTargetedMaterials(*this, objects, [this](KIV::Material* material) { Unbind(material); });
}

void MaterialWorldSetting::ReleaseMaterials() {
  // One release per entry, whatever its count, because Bind took a single reference. Clearing the
  // table afterwards makes a second call, such as the one from the destructor, harmless.
  for (BoundMaterial& bound : m_materials) bound.material->Release();
  m_materials.Clear();
}

KIV::Metadata::Class* MaterialWorldSetting::GetMetadata() {
  using C = MaterialWorldSetting;
  return DescribeClass<C, 4, kNotCreatable>(
      {"MaterialWorldSetting", WorldSetting::GetMetadata(), GetStaticClassID(), "ClassID"}, [](ClassProperties& p) {
        p.Add<eMatchingMode>("CategotyMatchingMode", SETTING_MEMBER(C, CategotyMatchingMode));
        p.AddArray<GString>("TargetCategories", SETTING_MEMBER(C, TargetCategories));
        p.Add<eMatchingMode>("ObjectMatchingMode", SETTING_MEMBER(C, ObjectMatchingMode));
        p.Add<CObjectId>("TargetObject", SETTING_MEMBER(C, TargetObject));
      });
}

// ---- ambient and horizon

const KIV::uint64& WorldLighSettings::GetStaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("WorldLighSettings");
  return s_id;
}

// Looks both parameters up by id on every call, and a material that has just one of them receives
// that one.
void WorldLighSettings::Apply() {
  for (BoundMaterial& bound : m_materials) {
    WriteColor(bound.material, kAmbientParam, Ambient);
    WriteColor(bound.material, kHorizonParam, HorizonColor);
  }
}

KIV::Metadata::Class* WorldLighSettings::GetMetadata() {
  using C = WorldLighSettings;
  return DescribeClass<C, 2>({"WorldLighSettings", MaterialWorldSetting::GetMetadata(), GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GColor>("Ambient", SETTING_MEMBER(C, Ambient));
                               p.Add<GColor>("HorizonColor", SETTING_MEMBER(C, HorizonColor));
                             });
}

// ---- the material's own ambient and diffuse

const KIV::uint64& AmbientDiffuseSettings::GetStaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("AmbientDiffuseSettings");
  return s_id;
}

void AmbientDiffuseSettings::Apply() {
  // The ids come from the first two entries of the internal parameter table, and FindParam caches
  // their indices in slots 0 and 1.
  const KIV::uint32 ambientId = KIV::g_aInternalMaterialParamDesc[0].semantic;
  const KIV::uint32 diffuseId = KIV::g_aInternalMaterialParamDesc[1].semantic;
  float ambient[4];
  ColorToFloats(Ambient, ambient);
  float diffuse[4];
  ColorToFloats(Diffuse, diffuse);
  // The entry is taken by reference because FindParam stores its lookup results in it.
  for (BoundMaterial& bound : m_materials) {
    const int ambientIndex = FindParam(bound, 0, ambientId);
    if (ambientIndex >= 0) bound.material->SetParamByIndex(ambientIndex, ambient, sizeof ambient);
    const int index = FindParam(bound, 1, diffuseId);
    // A material without a diffuse parameter has still received its ambient by now.
    if (index < 0) continue;
    // The diffuse keeps the material's own alpha, as a byte.
    float current[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bound.material->GetParamByIndex(index, current, sizeof current);
    // Clamped before the conversion, since casting an out-of-range float to a byte is undefined. A
    // NaN fails the first comparison and becomes 0.
    const float alpha = current[3] > 0.0f ? (current[3] < 1.0f ? current[3] : 1.0f) : 0.0f;
    // An alpha of 0.5 gives 127.5, truncated to 127, and is written back as about 0.498. This
    // replaces the alpha of the Diffuse setting for each material, so that field's own alpha is
    // never written.
    diffuse[3] = ChannelToFloat(static_cast<KIV::uint8>(alpha * 255.0f));
    bound.material->SetParamByIndex(index, diffuse, sizeof diffuse);
  }
}

KIV::Metadata::Class* AmbientDiffuseSettings::GetMetadata() {
  using C = AmbientDiffuseSettings;
  return DescribeClass<C, 2>(
      {"AmbientDiffuseSettings", MaterialWorldSetting::GetMetadata(), GetStaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GColor>("Ambient", SETTING_MEMBER(C, Ambient));
        p.Add<GColor>("Diffuse", SETTING_MEMBER(C, Diffuse));
      });
}

// ---- the terrain

KIV::Metadata::Class* SHeightmapDeformationSettings::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  // The guard lets one call fill the property table; later calls return the class already built.
  const KIV::Metadata::BuildGuard build(s_built);
  using C = SHeightmapDeformationSettings;
  static KIV::Metadata::ActionImpl<C> s_reset("Reset", &C::Reset);
  static const KIV::Metadata::Action* const s_list[] = {&s_reset};
  static KIV::Metadata::ActionContainer<C> s_actions(s_list, 1);
  static KIV::Metadata::InstancerImpl<C> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(C), nullptr, 0, "RenderLib::Deformation", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  // Ten slots for the ten properties added below; a new field needs a larger array and a larger
  // count in ClassProperties.
  static KIV::Metadata::Property s_properties[10];
  if (build.First()) {
    ClassProperties p(s_properties, 10, "RenderLib::Deformation");
    p.Add<GReal>("WidthInPercentageOfTyre", SETTING_MEMBER(C, WidthInPercentageOfTyre));
    p.Add<GReal>("DepthInPercentageOfMax", SETTING_MEMBER(C, DepthInPercentageOfMax));
    p.Add<GReal>("TypeFlat_0Or_Cosine_1", SETTING_MEMBER(C, TypeFlat_0Or_Cosine_1));
    p.Add<GVector4>("CosineParams", SETTING_MEMBER(C, CosineParams));
    p.Add<GReal>("MaxDistanceFromPreviousFrame", SETTING_MEMBER(C, MaxDistanceFromPreviousFrame));
    p.Add<GReal>("MinDistanceFromPreviousFrame", SETTING_MEMBER(C, MinDistanceFromPreviousFrame));
    p.Add<GReal>("PressureThatDigsToMax", SETTING_MEMBER(C, PressureThatDigsToMax));
    p.Add<GVector4>("ModulationColor", SETTING_MEMBER(C, ModulationColor));
    p.Add<GReal>("ModulationColorFalloff", SETTING_MEMBER(C, ModulationColorFalloff));
    p.Add<GVector2>("ClipSpaceFadeoutStartAndRange", SETTING_MEMBER(C, ClipSpaceFadeoutStartAndRange));
    // The table is attached after it has been filled, with the number of properties really added.
    s_class.SetProperties(s_properties, p.Count());
  }
  return &s_class;
}

const KIV::uint64& WorldHeightmapSettings::GetStaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("RenderLib::WorldHeightmapSettings");
  return s_id;
}

void WorldHeightmapSettings::Apply() {
  // The names are hashed on the first call and the ids kept for later ones.
  static const KIV::uint32 kHorizon = MaterialParamId("AMBIENT_HORIZON_COLOR");
  static const KIV::uint32 kNormalStrength = MaterialParamId("HEIGHTMAP_NORMAL_STRENGTH");
  static const KIV::uint32 kNormalMapStrength = MaterialParamId("NORMALMAP_STRENGTH");
  const float occlusion[2] = {OcclusionMin, OcclusionFallOff};
  // Copied into a plain array because WriteFloats takes consecutive floats.
  const float modulation[4] = {Deformation.ModulationColor.x, Deformation.ModulationColor.y,
                               Deformation.ModulationColor.z, Deformation.ModulationColor.w};
  for (BoundMaterial& bound : m_materials) {
    KIV::Material* material = bound.material;
    WriteColor(material, kAmbientParam, AmbientColor);
    WriteColor(material, kHorizon, HorizonColor);
    WriteFloats(material, kOcclusionParam, occlusion, 2);
    WriteFloats(material, kNormalStrength, &NormalStrength, 1);
    WriteFloats(material, kNormalMapStrength, &NormalMapStrength, 1);
    WriteFloats(material, kModulationFalloffParam, &Deformation.ModulationColorFalloff, 1);
    WriteFloats(material, kModulationColorParam, modulation, 4);
  }
  // Sent once per call, even when no material is bound. Without an attached world the setting
  // affects materials only.
  if (m_pWorld != nullptr) m_pWorld->SetHeightmapGenParams(NormalStrength, Deformation.ClipSpaceFadeoutStartAndRange);
}

KIV::Metadata::Class* WorldHeightmapSettings::GetMetadata() {
  using C = WorldHeightmapSettings;
  return DescribeClass<C, 7>(
      {"RenderLib::WorldHeightmapSettings", MaterialWorldSetting::GetMetadata(), GetStaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<SHeightmapDeformationSettings>("Deformation", SETTING_MEMBER(C, Deformation));
        p.Add<GColor>("AmbientColor", SETTING_MEMBER(C, AmbientColor));
        p.Add<GColor>("HorizonColor", SETTING_MEMBER(C, HorizonColor));
        p.Add<GReal>("OcclusionMin", SETTING_MEMBER(C, OcclusionMin));
        p.Add<GReal>("OcclusionFallOff", SETTING_MEMBER(C, OcclusionFallOff));
        p.Add<GReal>("NormalStrength", SETTING_MEMBER(C, NormalStrength));
        p.Add<GReal>("NormalMapStrength", SETTING_MEMBER(C, NormalMapStrength));
      });
}

// ---- the container

WorldSettingContainer::~WorldSettingContainer() {
  // Destroy accepts null, so empty slots that have not been compacted do no harm here.
  for (WorldSetting* setting : Settings) WorldSetting::Destroy(setting);
  Settings.Clear();
}

// Closes the gaps in place and keeps the order: A, null, B becomes A, B with a count of 2. The
// write position never passes the read position, so no setting is overwritten before it has been
// moved.
void WorldSettingContainer::Compact() {
  int kept = 0;
  for (int i = 0; i < Settings.Count(); ++i) {
    if (Settings[i] != nullptr) Settings[kept++] = Settings[i];
  }
  Settings.Resize(kept);
}

KIV::Metadata::Class* WorldSettingContainer::GetMetadata() {
  using C = WorldSettingContainer;
  return DescribeClass<C, 1>({"WorldSettingContainer"}, [](ClassProperties& p) {
    KIV::Metadata::Property& settings =
        p.Add<WorldSetting*>("Settings", offsetof(C, Settings), sizeof(void*), false,
                             meta_detail::NewAccessor<SettingsAccessor>(offsetof(C, Settings)));
    // Marks the settings as owned, in line with the destructor, which destroys each of them.
    settings.SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

// The setting classes exist before the first world-settings file is read.
KIV::Metadata::Class* g_pWorldSettingMetadata = WorldSetting::GetMetadata();
// The order of these lines is not critical, because each derived GetMetadata calls that of its
// base while describing itself.
KIV::Metadata::Class* g_pMaterialWorldSettingMetadata = MaterialWorldSetting::GetMetadata();
KIV::Metadata::Class* g_pWorldLighSettingsMetadata = WorldLighSettings::GetMetadata();
KIV::Metadata::Class* g_pAmbientDiffuseSettingsMetadata = AmbientDiffuseSettings::GetMetadata();
KIV::Metadata::Class* g_pHeightmapDeformationSettingsMetadata = SHeightmapDeformationSettings::GetMetadata();
KIV::Metadata::Class* g_pWorldHeightmapSettingsMetadata = WorldHeightmapSettings::GetMetadata();
KIV::Metadata::Class* g_pWorldSettingContainerMetadata = WorldSettingContainer::GetMetadata();

}  // namespace RenderLib
