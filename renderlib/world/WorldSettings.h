#pragma once
// World settings: blocks of shader values a track applies to the materials of chosen objects.
//
//   WorldSetting              the base; "ClassID" (read through GetClassID) picks the subclass a
//                             settings element makes; "id" names the setting
//   MaterialWorldSetting      targets objects by category ("KIV_Category", compared ignoring case)
//                             and by identifier, and keeps their materials with a use count each
//   WorldLighSettings         ambient and horizon colour
//   AmbientDiffuseSettings    the material's own ambient and diffuse colour
//   WorldHeightmapSettings    terrain shading and the tyre-track deformation of the height map
//   WorldSettingContainer     the settings of a world-settings file, owned
//
// AddObjects and RemoveObjects bind and unbind the materials of the targeted objects as objects enter
// and leave the world; Apply writes the values into every bound material (a material without the
// parameter is skipped). Colours are packed with red in the low byte; a shader receives them as four
// floats, channel / 255.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GColor.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/core/Types.h"

namespace KIV {
class CManagerBase;
class CObject3d;
class Material;
namespace Metadata {
class Class;
class Enum;
}  // namespace Metadata
}  // namespace KIV

namespace RenderLib {

class Base3dWorld;

enum eMatchingMode : KIV::int32 { eOnly = 0, eAllBut = 1 };
const KIV::Metadata::Enum* GetEnumMetadata(eMatchingMode);

// Material parameter identifiers: the engine's 32-bit name hash with the top bit cleared.
KIV::uint32 MaterialParamId(const char* name);

class WorldSetting {
 public:
  WorldSetting() = default;
  WorldSetting(const WorldSetting&) = delete;
  WorldSetting& operator=(const WorldSetting&) = delete;
  virtual ~WorldSetting();

  virtual const KIV::uint64& GetClassID() const { return GetStaticClassID(); }
  virtual void AttachWorld(Base3dWorld* world);
  virtual void AddObjects(const KIV::CManagerBase* objects);
  virtual void RemoveObjects(const KIV::CManagerBase* objects);
  virtual void ReleaseMaterials();
  // Writes the setting's values; every frame.
  virtual void Apply();

  // Destroys a setting made through its class's instancer (destructor, then the engine allocator).
  static void Destroy(WorldSetting* setting);
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();  // "WorldSetting", no instancer

  CObjectId id;
};

class MaterialWorldSetting : public WorldSetting {
 public:
  struct BoundMaterial {
    KIV::Material* material = nullptr;  // one reference held
    KIV::uint32 count = 0;              // targeted meshes that use it
    // Where the material keeps the parameters a setting writes, by the setting's own slot; see
    // FindParam.
    int paramIndex[2] = {-1, -1};
    int paramsSearched[2] = {-1, -1};  // the material's parameter count at the last search
  };

  MaterialWorldSetting() = default;
  ~MaterialWorldSetting() override;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void AddObjects(const KIV::CManagerBase* objects) override;
  void RemoveObjects(const KIV::CManagerBase* objects) override;
  void ReleaseMaterials() override;

  // Whether the category test and then the target-object test select the object.
  bool Targets(const KIV::CObject3d* object) const;
  int GetMaterialCount() const { return m_materials.Count(); }
  const BoundMaterial& GetMaterialAt(int index) const { return m_materials[index]; }
  // The use count of a bound material, 0 when it is not bound.
  KIV::uint32 GetUseCount(const KIV::Material* material) const;
  KIV::uint32 GetLargestCount() const { return m_uiLargestCount; }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();  // "MaterialWorldSetting", no instancer

  eMatchingMode CategotyMatchingMode = eOnly;
  KIV::CGrowableArray<KIV::GString> TargetCategories;
  eMatchingMode ObjectMatchingMode = eOnly;
  CObjectId TargetObject;

 protected:
  int FindMaterial(const KIV::Material* material, bool* found) const;
  void Bind(KIV::Material* material);
  void Unbind(KIV::Material* material);
  // The bound material's index of parameter id, kept in the entry's slot: a material only ever
  // appends parameters, so an index once found stays, and a missing one is looked for again only
  // when the material has had parameters added since. The same id must always go to the same slot.
  static int FindParam(BoundMaterial& bound, int slot, KIV::uint32 id);

  KIV::CGrowableArray<BoundMaterial> m_materials;  // ordered by material address
  KIV::uint32 m_uiReserved = 64;
  KIV::uint32 m_uiLargestCount = 0;
};

class WorldLighSettings : public MaterialWorldSetting {
 public:
  static constexpr KIV::uint32 kAmbientParam = 0x6352236Bu;  // the ambient colour
  static constexpr KIV::uint32 kHorizonParam = 0x7B73FD5Eu;  // the horizon colour

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Apply() override;
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();  // "WorldLighSettings"

  KIV::GColor Ambient{51, 51, 51, 255};
  KIV::GColor HorizonColor{25, 12, 5, 255};
};

class AmbientDiffuseSettings : public MaterialWorldSetting {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Apply() override;
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();  // "AmbientDiffuseSettings"

  KIV::GColor Ambient{51, 51, 51, 255};
  KIV::GColor Diffuse{25, 12, 5, 255};
};

// How wheels dig tracks into the height-map terrain.
struct SHeightmapDeformationSettings {
  KIV::GReal WidthInPercentageOfTyre = 1.0f;
  KIV::GReal DepthInPercentageOfMax = 1.0f;
  KIV::GReal TypeFlat_0Or_Cosine_1 = 0.0f;
  KIV::uint32 m_uiReserved0 = 0;
  KIV::GVector4 CosineParams{4.0f, 0.75f, 0.25f, 0.0f};
  KIV::GReal MaxDistanceFromPreviousFrame = 5.0f;
  KIV::GReal MinDistanceFromPreviousFrame = 0.1f;
  KIV::GReal PressureThatDigsToMax = 4500.0f;
  KIV::uint32 m_uiReserved1 = 0;
  KIV::GVector4 ModulationColor{0.1f, 0.05f, 0.02f, 1.0f};
  KIV::GVector2 ClipSpaceFadeoutStartAndRange{0.3f, 0.45f};
  KIV::GReal ModulationColorFalloff = 5.0f;
  bool m_bResetRequested = false;

  // The action "Reset": only stores the request.
  void Reset() { m_bResetRequested = true; }
  void GetDistanceRange(float& minimum, float& maximum) const {
    minimum = MinDistanceFromPreviousFrame;
    maximum = MaxDistanceFromPreviousFrame;
  }
  float GetPressureThatDigsToMax() const { return PressureThatDigsToMax; }
  void GetShape(float& width, float& depth, float& type, KIV::GVector4& cosine) const {
    width = WidthInPercentageOfTyre;
    depth = DepthInPercentageOfMax;
    type = TypeFlat_0Or_Cosine_1;
    cosine = CosineParams;
  }
  static KIV::Metadata::Class* GetMetadata();  // "RenderLib::Deformation"
};

class WorldHeightmapSettings : public MaterialWorldSetting {
 public:
  static constexpr KIV::uint32 kAmbientParam = 0x6352236Bu;
  static constexpr KIV::uint32 kOcclusionParam = 0x3DC3B360u;
  static constexpr KIV::uint32 kModulationFalloffParam = 0x2AE42A1Au;
  static constexpr KIV::uint32 kModulationColorParam = 0x027F5316u;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void AttachWorld(Base3dWorld* world) override { m_pWorld = world; }
  void Apply() override;
  Base3dWorld* GetWorld() const { return m_pWorld; }
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();  // "RenderLib::WorldHeightmapSettings"

  SHeightmapDeformationSettings Deformation;
  KIV::GColor AmbientColor{51, 51, 51, 255};
  KIV::GColor HorizonColor{25, 12, 5, 255};
  KIV::GReal OcclusionMin = 0.2f;
  KIV::GReal OcclusionFallOff = 5.0f;
  KIV::GReal NormalStrength = 4.0f;
  KIV::GReal NormalMapStrength = 1.0f;

 private:
  Base3dWorld* m_pWorld = nullptr;
};

struct WorldSettingContainer {
  WorldSettingContainer() = default;
  WorldSettingContainer(const WorldSettingContainer&) = delete;
  WorldSettingContainer& operator=(const WorldSettingContainer&) = delete;
  ~WorldSettingContainer();

  // Drops the empty entries a settings element without a known class leaves.
  void Compact();
  static KIV::Metadata::Class* GetMetadata();  // "WorldSettingContainer"

  KIV::CGrowableArray<WorldSetting*> Settings;  // owned
};

}  // namespace RenderLib
