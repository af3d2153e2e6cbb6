#pragma once
// The world XML records: the root "WorldXmlConfig" (sWorldXmlConfigXML) lists the world's render
// sections ("WorldRenderSection"), the scene types the owner may create ("Scene", each naming its
// sections through "WorldRenderSectionName") and the categories of static and dynamic objects. A
// section carries its render states ("RenderState") and mip-map biases per platform
// ("GlobalMipmapBias").
//
// Enumerated keys read an item name or a number. The records also answer the rules the world applies
// when it builds sections and scenes from them (platform filter, mip-map bias, render-state items,
// low-quality distance, the scene of a type). Every record owns its texts and lists.
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"
#include "renderlib/world/BlockList.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata

namespace RenderLib {

// Platforms named in render data: 0 is the platform this program runs on.
enum ePlatformType : KIV::int32 { ePlatformThis = 0, ePlatformOther = 1 };
const KIV::Metadata::Enum* GetEnumMetadata(ePlatformType);

enum eRepeatMode : KIV::int32 { eRepeatNone = 0, eRepeatRepeat = 1, eRepeatGroup = 2 };
const KIV::Metadata::Enum* GetEnumMetadata(eRepeatMode);

// The names the pass records give their numbers.
namespace WorldXmlNames {
const KIV::Metadata::Enum* SectionClass();      // "ClassId" of a section: the registry's class id
const KIV::Metadata::Enum* Sorting();           // plug-in kinds
const KIV::Metadata::Enum* SortingFunctor();    // mesh sorters
const KIV::Metadata::Enum* Reflection();        // reflection modes
const KIV::Metadata::Enum* RenderStateId();     // "RENDERSTATE_*"
const KIV::Metadata::Enum* RenderStateType();   // "TypeValue"
const KIV::Metadata::Enum* VisibilityCheck();   // "VisibilityCheckType"
const KIV::Metadata::Enum* ColorTarget();       // "OutputRenderTarget", "InputRenderTarget"
const KIV::Metadata::Enum* DepthTarget();       // "OutputDepthTarget", "InputDepthTarget"
const KIV::Metadata::Enum* ShadowMap();         // "InputShadowMap"
// The scene kind: a name read as its KIV::Hash32; "0x" and 8 hexadecimal digits is the value itself;
// an empty text or "0" is 0 (the "Default" kind).
const KIV::Metadata::Type* SceneClass();
}  // namespace WorldXmlNames

// Special section class ids of the world XML.
inline constexpr KIV::uint32 kNoSectionClassId = 0x6283B2D3u;     // "Null", "Debug", ...
inline constexpr KIV::uint32 kUpscalerClassId = 0x423CE660u;
inline constexpr KIV::uint32 kFinalCopyClassId = 0xDB3C4934u;     // upscaler or blit to viewport
inline constexpr KIV::uint32 kBlitToViewportClassId = 0xCC79C4D9u;
inline constexpr KIV::uint32 kMotionBlurClassId = 0xA9F8BBCCu;

struct sRenderStateXML {
  KIV::GInt State = 0;
  KIV::GInt TypeValue = 0;
  ePlatformType Platform = ePlatformThis;
  KIV::GReal FloatValue = 0.0f;
  KIV::GBool BoolValue = false;
  KIV::GInt IntValue = 0;
  KIV::GInt EnumValue = 0;
  KIV::uint32 ColorValue = 0;  // a packed colour, red in the low byte

  // The state's category by its number read unsigned: up to 24 is 1, 25-32 2, 33-42 3, 43-67 4,
  // anything larger 0.
  KIV::uint32 GetCategory() const;
  // The value member "TypeValue" selects (1 int, 2 bool, 3 the float's bits, 4 enum, 5 colour);
  // 0 for any other type.
  KIV::uint32 GetValue() const;
  static KIV::Metadata::Class* GetMetadata();  // "RenderState"
};

struct sGlobalMipmapBiasXML {
  KIV::GReal FloatValue = 0.0f;
  ePlatformType Platform = ePlatformThis;
  static KIV::Metadata::Class* GetMetadata();  // "GlobalMipmapBias"
};

// One render-state override of a section: category, state number, value.
struct RenderStateItem {
  KIV::uint32 category = 0;
  KIV::uint32 state = 0;
  KIV::uint32 value = 0;
};

struct sWorldRenderSectionXML {
  KIV::GInt ClassId = 0;
  KIV::GChar* WRSectionName = nullptr;
  KIV::CGrowableArray<KIV::GString> ObjectFlag;
  KIV::GChar* ObjectFilter = nullptr;
  KIV::GChar* LowQualityLODFlag = nullptr;
  KIV::GBool DefaultSection = false;
  KIV::GInt Sorting = 0;
  KIV::GInt SortingFunctor = 0;
  KIV::GInt Reflection = 0;
  eRepeatMode RepeatMode = eRepeatNone;
  KIV::GBool Active = true;
  KIV::GBool EnableLowResMaterial = false;
  KIV::GBool EnableGammaOnLowRes = false;
  KIV::GBool EnableLowQualityModels = false;
  KIV::GBool EnableLowQualityShading = false;
  KIV::GBool EnableHDREncoding = false;
  KIV::GReal LowQualityDistance = -1.0f;
  BlockList<sRenderStateXML> RenderState;
  KIV::GBool EnableFovOverride = false;
  KIV::GBool AlphaMask = false;
  CObjectId LightingCategory;
  BlockList<sGlobalMipmapBiasXML> GlobalMipmapBias;
  KIV::CGrowableArray<ePlatformType> Platforms;

  sWorldRenderSectionXML() = default;
  sWorldRenderSectionXML(const sWorldRenderSectionXML&) = delete;
  sWorldRenderSectionXML& operator=(const sWorldRenderSectionXML&) = delete;
  ~sWorldRenderSectionXML();

  // False when "Platforms" is not empty and names no entry of this platform.
  bool ExistsOnThisPlatform() const;
  // The first "GlobalMipmapBias" entry not for another platform, else defaultBias.
  float GetMipmapBias(float defaultBias) const;
  // "LowQualityDistance" squared, or -1 when it is not above 0.
  float GetLowQualityDistanceSquared() const;
  // The render-state items of the entries not for another platform, in list order.
  void BuildRenderStates(std::vector<RenderStateItem>& out) const;
  // The active mask the section starts with: 3 when "Active", else 0.
  KIV::uint32 GetActiveMask() const { return Active ? 3u : 0u; }
  static KIV::Metadata::Class* GetMetadata();  // "WorldRenderSection"
};

struct sRenderSectionNameXML {
  KIV::GChar* Name = nullptr;
  KIV::GChar* PreRenderFunction = nullptr;
  KIV::GChar* PostRenderFunction = nullptr;
  KIV::GInt VisibilityCheckType = 0;
  KIV::GInt InputRenderTarget = 0;
  KIV::GInt InputDepthTarget = 0;
  KIV::GInt OutputRenderTarget = 0;
  KIV::GInt OutputDepthTarget = 0;
  KIV::GInt InputShadowMap = 0;

  sRenderSectionNameXML() = default;
  sRenderSectionNameXML(const sRenderSectionNameXML&) = delete;
  sRenderSectionNameXML& operator=(const sRenderSectionNameXML&) = delete;
  ~sRenderSectionNameXML();
  static KIV::Metadata::Class* GetMetadata();  // "WorldRenderSectionName"
};

struct sWorldSceneXML {
  KIV::GChar* Type = nullptr;
  KIV::uint32 ClassId = 0;
  KIV::GChar* Params = nullptr;
  KIV::GBool SkipBeginScene = false;
  KIV::GBool SkipCameraUpdate = false;
  KIV::GBool EnableRenderTargetsAutoResolve = false;
  KIV::GBool SupportSplitScreen = false;
  KIV::GBool AddNoFlagRenderSection = false;
  KIV::GChar* PreRenderFunction = nullptr;
  KIV::GChar* PostRenderFunction = nullptr;
  BlockList<sRenderSectionNameXML> RenderSectionName;
  KIV::GReal FovOverride = 90.0f;
  KIV::GBool MainScene = false;

  sWorldSceneXML() = default;
  sWorldSceneXML(const sWorldSceneXML&) = delete;
  sWorldSceneXML& operator=(const sWorldSceneXML&) = delete;
  ~sWorldSceneXML();
  static KIV::Metadata::Class* GetMetadata();  // "Scene"
};

struct sWorldXmlConfigXML {
  KIV::GChar* WorldName = nullptr;
  KIV::GChar* GameName = nullptr;
  BlockList<sWorldRenderSectionXML> WorldRenderSection;
  BlockList<sWorldSceneXML> Scene;
  BlockList<OwnedText> StaticKIVCategories;
  BlockList<OwnedText> DynamicKIVCategories;

  sWorldXmlConfigXML() = default;
  sWorldXmlConfigXML(const sWorldXmlConfigXML&) = delete;
  sWorldXmlConfigXML& operator=(const sWorldXmlConfigXML&) = delete;
  ~sWorldXmlConfigXML();

  const char* GetWorldName() const { return WorldName != nullptr ? WorldName : ""; }
  // The first scene whose "Type" equals type ignoring case, or null.
  const sWorldSceneXML* FindScene(const char* type) const;
  // Whether a category name (other than "Undefined") is one of the dynamic or static categories,
  // ignoring case.
  bool IsDynamicCategory(const char* name) const;
  bool IsStaticCategory(const char* name) const;
  static KIV::Metadata::Class* GetMetadata();  // "WorldXmlConfig"
};

}  // namespace RenderLib
