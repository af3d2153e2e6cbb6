/*
 * Describes the records of the world's XML configuration to the metadata system, so that sections,
 * scenes, render states and categories can be filled from text, and answers questions about the
 * loaded result. Name tables turn words into 32-bit values; each GetMetadata ties an XML name to a
 * member's offset and, for a named value, to its table. The root holds lists of sections and
 * scenes, which hold lists of their own. Plain GChar* texts belong to their record and are freed
 * in its destructor. The global initialisers at the end build the class descriptions, and the name
 * tables' Enum objects come into being on first use.
 */
#include "renderlib/world/WorldConfigXml.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/TextCodec.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Expands to two arguments, offset and size. The list properties further down take only an offset
// and use offsetof directly.
#define WORLD_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

namespace RenderLib {

namespace {

using KIV::Metadata::Enum;
using KIV::Metadata::XmlEnumItem;

// An empty text reads as 0, the same as Platform1, and Platform2 to Platform4 share 1, so the
// stored value cannot tell those three apart.
constexpr XmlEnumItem kPlatformItems[] = {
    {"", 0}, {"Platform1", 0}, {"Platform2", 1}, {"Platform3", 1}, {"Platform4", 1},
};
constexpr XmlEnumItem kRepeatItems[] = {{"None", 0}, {"Repeat", 1}, {"Group", 2}};

// The tables hold signed values while the identifiers are unsigned 32-bit numbers. Braced
// initialisation rejects a constant that does not fit, so the cast is needed: 0xBE811119 becomes
// -1098837735 with the same 32 bits, and casting back gives the identifier again.
constexpr KIV::int32 SectionClassValue(KIV::uint32 value) { return static_cast<KIV::int32>(value); }

// Names may share an identifier: "Debug", "Null" and two of the "$(...)" names carry
// kNoSectionClassId. Going from an identifier back to a name is therefore ambiguous for these.
constexpr XmlEnumItem kSectionClassItems[] = {
    {"Default", SectionClassValue(0xBE811119u)},
    {"Clear", SectionClassValue(0x72ECBF8Eu)},
    {"SplitScreen", SectionClassValue(0x5CF624C0u)},
    {"AfxMotionBlur", SectionClassValue(0xA9F8BBCCu)},
    {"AfxRain", SectionClassValue(0xA9F8BBCDu)},
    {"AfxDOF", SectionClassValue(0xAA218E0Au)},
    {"AfxBloom", SectionClassValue(0x6B3CA15Cu)},
    {"AfxWaterDrops", SectionClassValue(0xA031572Bu)},
    {"AfxFog", SectionClassValue(0xD243ED08u)},
    {"AfxFlare", SectionClassValue(0x6F94FDF5u)},
    {"AfxHeatDistortion", SectionClassValue(0x98E0F7F7u)},
    {"PlanarShadow", SectionClassValue(0xEB4108C1u)},
    {"AfxMixer", SectionClassValue(0x26D07A82u)},
    {"ShadowMap", SectionClassValue(0xCFCA7A30u)},
    {"ShadowMapLowRes", SectionClassValue(0xE047585Fu)},
    {"Particles", SectionClassValue(0xFA196B0Fu)},
    {"ParticlesToTexture", SectionClassValue(0x843D490Du)},
    {"Outline", SectionClassValue(0x39484B03u)},
    {"Glows", SectionClassValue(0x915C2637u)},
    {"GlowsNoClear", SectionClassValue(0x915CBABEu)},
    {"PVS", SectionClassValue(0x0C9C58E9u)},
    {"EnvmapPVS", SectionClassValue(0x93A35542u)},
    {"TessellablePVS", SectionClassValue(0x9A43A223u)},
    {"WaterInteraction", SectionClassValue(0x15EC6642u)},
    {"Skybox", SectionClassValue(0xAC8CFD6Fu)},
    {"SkyGradient", SectionClassValue(0xF31C4399u)},
    {"CloudsRenderSection", SectionClassValue(0xAF11ED57u)},
    {"BlitTextureToViewport", SectionClassValue(0xCC79C4D9u)},
    {"Vignetting", SectionClassValue(0xAE1234EFu)},
    {"Grass", SectionClassValue(0x93A35543u)},
    {"DepthInverter", SectionClassValue(0xAA218E0Bu)},
    {"Ssao", SectionClassValue(0xCCC3ED08u)},
    {"Upscaler", SectionClassValue(0x423CE660u)},
    {"Debug", SectionClassValue(kNoSectionClassId)},
    {"Null", SectionClassValue(kNoSectionClassId)},
    {"$(PostMotionBlur)", SectionClassValue(kNoSectionClassId)},
    {"$(BlitTextureToViewportForMotionBlur)", SectionClassValue(kNoSectionClassId)},
    {"Heightmap", SectionClassValue(0xCBEB9928u)},
    {"HeightmapPhysics", SectionClassValue(0x159B2A4Eu)},
    {"FlinxBkg", SectionClassValue(0x4EC230BEu)},
    {"FlinxFront", SectionClassValue(0x63FCDDE2u)},
    {"ScreenCapture", SectionClassValue(0xDB3C4933u)},
    {"$(PhotoModeUpscaler)", SectionClassValue(kFinalCopyClassId)},
};

constexpr XmlEnumItem kSortingItems[] = {
    {"None", 0},
    {"Sort", SectionClassValue(0x2633C9F0u)},
    {"Presort", SectionClassValue(0xD6AC0F59u)},
    {"RealtimePresort", SectionClassValue(0x9C36841Bu)},
};
// The identifiers are the kClassId constants of the sorters in Sorters.h, repeated here by hand; a
// changed or added sorter needs the same number in both places. "None" is 0, for which
// CSorter::Create gives null.
constexpr XmlEnumItem kSortingFunctorItems[] = {
    {"None", 0},
    {"SortMeshesByMaterial", SectionClassValue(0xD5D3EEDDu)},
    {"SortMeshesByInverseCameraDistance", SectionClassValue(0x70E04B83u)},
    {"SortMeshesByCameraDistance", SectionClassValue(0xD332B7F1u)},
    {"SortMeshesByPriority", SectionClassValue(0x4F635D61u)},
    {"SortMeshesByEffect", SectionClassValue(0x7A7BA153u)},
};
constexpr XmlEnumItem kReflectionItems[] = {{"None", 0}, {"Precomputed", 1}, {"Dynamic", 2}};

// The values run from 0 to 66 without a gap, in table order. sRenderStateXML::GetCategory sorts
// them into groups by range, so a state inserted in the middle would move the later ones and shift
// the group limits too.
constexpr XmlEnumItem kRenderStateItems[] = {
    {"RENDERSTATE_COLORWRITEENABLE", 0},        {"RENDERSTATE_ZENABLE", 1},
    {"RENDERSTATE_ZWRITEENABLE", 2},            {"RENDERSTATE_ZFUNC", 3},
    {"RENDERSTATE_STENCILENABLE", 4},           {"RENDERSTATE_STENCILFAIL", 5},
    {"RENDERSTATE_STENCILZFAIL", 6},            {"RENDERSTATE_STENCILPASS", 7},
    {"RENDERSTATE_STENCILFUNC", 8},             {"RENDERSTATE_STENCILREF", 9},
    {"RENDERSTATE_STENCILMASK", 10},            {"RENDERSTATE_STENCILWRITEMASK", 11},
    {"RENDERSTATE_TWOSIDEDSTENCILENABLE", 12},  {"RENDERSTATE_CCW_STENCILFAIL", 13},
    {"RENDERSTATE_CCW_STENCILZFAIL", 14},       {"RENDERSTATE_CCW_STENCILPASS", 15},
    {"RENDERSTATE_CCW_STENCILFUNC", 16},        {"RENDERSTATE_CCW_STENCILREF", 17},
    {"RENDERSTATE_CCW_STENCILMASK", 18},        {"RENDERSTATE_CCW_STENCILWRITEMASK", 19},
    {"RENDERSTATE_ALPHATESTENABLE", 20},        {"RENDERSTATE_ALPHAREF", 21},
    {"RENDERSTATE_ALPHAFUNC", 22},              {"RENDERSTATE_ALPHAMASK", 23},
    {"RENDERSTATE_SCISSORTESTENABLE", 24},      {"RENDERSTATE_FOGENABLE", 25},
    {"RENDERSTATE_FOGCOLOR", 26},               {"RENDERSTATE_FOGTABLEMODE", 27},
    {"RENDERSTATE_FOGSTART", 28},               {"RENDERSTATE_FOGEND", 29},
    {"RENDERSTATE_FOGDENSITY", 30},             {"RENDERSTATE_RANGEFOGENABLE", 31},
    {"RENDERSTATE_FOGVERTEXMODE", 32},          {"RENDERSTATE_BLENDENABLE", 33},
    {"RENDERSTATE_SRCBLEND", 34},               {"RENDERSTATE_DSTBLEND", 35},
    {"RENDERSTATE_BLENDOP", 36},                {"RENDERSTATE_SEPARATEALPHABLENDENABLE", 37},
    {"RENDERSTATE_SRCBLENDALPHA", 38},          {"RENDERSTATE_DSTBLENDALPHA", 39},
    {"RENDERSTATE_BLENDOPALPHA", 40},           {"RENDERSTATE_BLENDFACTOR1", 41},
    {"RENDERSTATE_BLENDFACTOR2", 42},           {"RENDERSTATE_CULLMODE", 43},
    {"RENDERSTATE_FILLMODE", 44},               {"RENDERSTATE_SHADEMODE", 45},
    {"RENDERSTATE_DITHERENABLE", 46},           {"RENDERSTATE_CLIPPINGENABLE", 47},
    {"RENDERSTATE_LIGHTINGENABLE", 48},         {"RENDERSTATE_SEPARATESPECULARENABLE", 49},
    {"RENDERSTATE_COLORVERTEXENABLE", 50},      {"RENDERSTATE_DIFFUSEMATERIALSOURCE", 51},
    {"RENDERSTATE_SPECULARMATERIALSOURCE", 52}, {"RENDERSTATE_AMBIENTMATERIALSOURCE", 53},
    {"RENDERSTATE_EMISSIVEMATERIALSOURCE", 54}, {"RENDERSTATE_COLOR2XENABLE", 55},
    {"RENDERSTATE_CLIPPLANEENABLE", 56},        {"RENDERSTATE_LOCALVIEWERENABLE", 57},
    {"RENDERSTATE_NORMALIZENORMALS", 58},       {"RENDERSTATE_DEPTHBIAS", 59},
    {"RENDERSTATE_SLOPESCALEDEPTHBIAS", 60},    {"RENDERSTATE_ANTIALIASEDLINEENABLE", 61},
    {"RENDERSTATE_SETTEXTURE", 62},             {"RENDERSTATE_PRIMITIVERESETENABLE", 63},
    {"RENDERSTATE_PRIMITIVERESETINDEX", 64},    {"RENDERSTATE_ALPHATOCOVERAGEENABLE", 65},
    {"RENDERSTATE_INVERTEDCULLMODEENABLE", 66},
};
// These values are the case labels in sRenderStateXML::GetValue; a new type needs an entry here
// and a case there.
constexpr XmlEnumItem kRenderStateTypeItems[] = {{"Int", 1}, {"Bool", 2}, {"Float", 3}, {"Enum", 4}, {"Color", 5}};
constexpr XmlEnumItem kVisibilityItems[] = {{"SkipVisibility", 1}, {"RootObject", 2}, {"EachObject", 3}};

// Several names lead to one target: COLOR_DEFAULT, COLOR_DEFAULT_NO_AA and four of the "$(...)"
// names all give 1, while "$(PARTICLE_COLOR_INPUT)" gives 0 like NULL. The numbers 2 and 9 have no
// name.
constexpr XmlEnumItem kColorTargetItems[] = {
    {"NULL", 0},
    {"COLOR_DEFAULT", 1},
    {"COLOR_DEFAULT_NO_AA", 1},
    {"COLOR_SCREENSHOT", 3},
    {"COLOR_SCREENSHOTICON", 4},
    {"COLOR_ENVMAP", 5},
    {"COLOR_HALFSCENETEXTURE", 6},
    {"COLOR_HALFSCENEAUXTEXTURE", 7},
    {"COLOR_SHADOWMAP", 8},
    {"COLOR_SHADOWMAP_LOWRES", 10},
    {"COLOR_REFLECTION", 11},
    {"COLOR_REFLECTION_HIRES", 12},
    {"COLOR_NIGHT", 13},
    {"COLOR_BONNET", 14},
    {"COLOR_GLOWS", 15},
    {"COLOR_HALO", 16},
    {"COLOR_REARVIEW", 17},
    {"COLOR_INVERTED_DEPTH", 18},
    {"COLOR_BACKBUFFER", 19},
    {"COLOR_HEIGHTMAP", 20},
    {"COLOR_WATERDROP", 21},
    {"COLOR_DIRT", 22},
    {"COLOR_RTSCREEN", 23},
    {"$(MOTIONBLUR_COLOR_INPUT)", 1},
    {"$(MOTIONBLUR_COLOR_OUTPUT)", 1},
    {"$(PARTICLE_COLOR_INPUT)", 0},
    {"$(FOG_COLOR_INPUT)", 1},
    {"$(AFXMIXER_COLOR_INPUT)", 1},
};
// DEPTH_DEFAULT and DEPTH_DEFAULT_NO_AA both give 1, and the numbers 2 and 8 have no name. The
// numbering is separate from the colour targets': 3 is the environment map here but 5 there.
constexpr XmlEnumItem kDepthTargetItems[] = {
    {"NULL", 0},           {"DEPTH_DEFAULT", 1},          {"DEPTH_DEFAULT_NO_AA", 1}, {"DEPTH_ENVMAP", 3},
    {"DEPTH_SHADOWMAP", 4}, {"DEPTH_SHADOWMAP_LOWRES", 5}, {"DEPTH_REFLECTION", 6},    {"DEPTH_NIGHT", 7},
    {"DEPTH_REARVIEW", 9},  {"DEPTH_HalfScene", 10},
};
// Unlike the colour and depth tables, NULL is 1 here and not 0, and an empty text means the
// default map, 2.
constexpr XmlEnumItem kShadowMapItems[] = {
    {"", 2}, {"NULL", 1}, {"SHADOWMAP_DEFAULT", 2}, {"SHADOWMAP_HIRES", 3}, {"SHADOWMAP_LOWRES", 4},
};

// Takes the array by reference, so the length comes from its type at compile time; passing a
// pointer does not compile instead of giving a wrong count.
template <size_t N>
constexpr int ItemCount(const XmlEnumItem (&)[N]) {
  return static_cast<int>(N);
}

// The scene kind: a name hashed, the hash itself in "0x" and 8 digits, 0 for "" and "0".
class SceneClassType final : public KIV::Metadata::Type {
 public:
  SceneClassType() : Type("RenderLib::SceneClassId", sizeof(KIV::uint32)) {}
  // Any text gives an identifier, and null text counts as empty. "0" has to be caught before the
  // last branch, which would hash it like a name. "0x1234ABCD" is taken as that number, while
  // "0x12" lacks the 8 digits and is hashed as a name.
  void* FromString(void* target, const char* text, const KIV::Metadata::Property*) const override {
    if (target == nullptr) return nullptr;
    const char* t = text != nullptr ? text : "";
    KIV::uint64 value = 0;
    KIV::uint32 id = 0;
    if (t[0] == '\0' || std::strcmp(t, "0") == 0) {
      id = 0;
    } else if (KIV::Metadata::TextCodec::ParseHexExactly(t, 8, &value)) {
      id = static_cast<KIV::uint32>(value);
    } else {
      id = KIV::Hash32(t);
    }
    // Copied as bytes, so the target needs no particular alignment or declared type.
    std::memcpy(target, &id, sizeof id);
    return target;
  }
  // A hash cannot be turned back into its name, so the text is always the hexadecimal form.
  // FromString reads that form back to the same identifier, also for 0, written as "0x00000000".
  bool ToString(const void* value, char* out, int outSize, const KIV::Metadata::Property*) const override {
    if (value == nullptr) return KIV::Metadata::NoText(out, outSize);
    KIV::uint32 id = 0;
    std::memcpy(&id, value, sizeof id);
    // "0x", 8 digits and the terminator take 11 characters, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(id));
    return KIV::Metadata::CopyText(text, out, outSize);
  }
  // A null side counts as 0. The order is unsigned and found by comparing, not subtracting: the
  // difference of 0xFFFFFFFF and 1 would not fit a positive int.
  int Compare(const void* a, const void* b, const KIV::Metadata::Property*) const override {
    KIV::uint32 x = 0, y = 0;
    if (a != nullptr) std::memcpy(&x, a, sizeof x);
    if (b != nullptr) std::memcpy(&y, b, sizeof y);
    return x == y ? KIV::Metadata::kCompareEqual : (x > y ? KIV::Metadata::kCompareGreater : KIV::Metadata::kCompareLess);
  }
};

// A 32-bit member read through one of the name tables.
KIV::Metadata::Property& AddNamedProperty(ClassProperties& p, const char* name, size_t offset, size_t size,
                                  const KIV::Metadata::Type* names) {
  // The property starts as a plain integer, which fixes how the member is stored; the XML type and
  // the handler are then replaced so that its text goes through the name table. The replacement
  // has to follow Add.
  KIV::Metadata::Property& property = p.Add<GInt>(name, offset, size);
  property.SetXmlType(KIV::Metadata::kXmlEnum);
  property.SetTypeHandler(names);
  return property;
}

// Takes the pointer by reference and clears it, so the record is not left pointing at freed text.
void FreeWorldText(KIV::GChar*& text) {
  KIV::Metadata::FreeText(text);
  text = nullptr;
}

// Ignores letter case. A null on either side is unequal to everything, even to another null, so a
// record without a name matches no search.
bool WorldTextEquals(const char* a, const char* b) { return a != nullptr && b != nullptr && strcasecmp(a, b) == 0; }

}  // namespace

// The parameter only selects the overload by its type; its value is not read.
const KIV::Metadata::Enum* GetEnumMetadata(ePlatformType) {
  // Being local, the object is built at the first call, so it is ready even when that call comes
  // from the initialiser of a global.
  static const Enum s_enum("RenderLib::ePlatformType", kPlatformItems, ItemCount(kPlatformItems));
  return &s_enum;
}

const KIV::Metadata::Enum* GetEnumMetadata(eRepeatMode) {
  static const Enum s_enum("RenderLib::eRepeatMode", kRepeatItems, ItemCount(kRepeatItems));
  return &s_enum;
}

namespace WorldXmlNames {
#define WORLD_NAMES(Function, name, items)                 \
  const KIV::Metadata::Enum* Function() {                  \
    static const Enum s_enum(name, items, ItemCount(items));   \
    return &s_enum;                                        \
  }
// Each line defines one function returning its own static Enum. The item table must be the array
// itself, since ItemCount takes its length from the type.
WORLD_NAMES(SectionClass, "RenderLib::WorldRenderSectionClassId", kSectionClassItems)
WORLD_NAMES(Sorting, "RenderLib::WorldRenderSectionSorting", kSortingItems)
WORLD_NAMES(SortingFunctor, "RenderLib::WorldRenderSectionSortingFunctor", kSortingFunctorItems)
WORLD_NAMES(Reflection, "RenderLib::WorldRenderSectionReflection", kReflectionItems)
WORLD_NAMES(RenderStateId, "RenderLib::RenderStateId", kRenderStateItems)
WORLD_NAMES(RenderStateType, "RenderLib::RenderStateType", kRenderStateTypeItems)
WORLD_NAMES(VisibilityCheck, "RenderLib::VisibilityCheckType", kVisibilityItems)
WORLD_NAMES(ColorTarget, "RenderLib::ColorRenderTarget", kColorTargetItems)
WORLD_NAMES(DepthTarget, "RenderLib::DepthRenderTarget", kDepthTargetItems)
WORLD_NAMES(ShadowMap, "RenderLib::ShadowMapTarget", kShadowMapItems)
#undef WORLD_NAMES

const KIV::Metadata::Type* SceneClass() {
  // The handler keeps no state of its own, so one object serves all properties that use it.
  static const SceneClassType s_type;
  return &s_type;
}
}  // namespace WorldXmlNames

// ---- render states and mip-map biases

KIV::uint32 sRenderStateXML::GetCategory() const {
  // The limits follow the numbering of the RenderStateId table: scissor test, 24, is still group
  // 1, fog enable, 25, opens group 2, blend enable, 33, opens group 3 and cull mode, 43, opens
  // group 4. The cast makes a negative state a very large number, which falls through to 0.
  const auto state = static_cast<KIV::uint32>(State);
  if (state <= 24) return 1;
  if (state <= 32) return 2;
  if (state <= 42) return 3;
  if (state <= 67) return 4;
  return 0;
}

// Only the member that TypeValue names is read; the others may hold anything. Each type ends up as
// the 32 bits handed on as the state's value, and an unknown type gives 0.
KIV::uint32 sRenderStateXML::GetValue() const {
  switch (TypeValue) {
    case 1: return static_cast<KIV::uint32>(IntValue);
    case 2: return BoolValue ? 1u : 0u;
    case 3: {
      KIV::uint32 bits = 0;
      // Keeps the float's bit pattern: 1.0 becomes 0x3F800000. A cast would convert the number
      // instead, and turn 0.5 into 0.
      std::memcpy(&bits, &FloatValue, sizeof bits);
      return bits;
    }
    case 4: return static_cast<KIV::uint32>(EnumValue);
    case 5: return ColorValue;
    default: return 0;
  }
}

KIV::Metadata::Class* sRenderStateXML::GetMetadata() {
  using C = sRenderStateXML;
  // The 8 matches the number of properties added in the lambda. The same holds for the other
  // DescribeClass calls here, so adding or removing a property means changing the number as well.
  return DescribeClass<C, 8>({"RenderState"}, [](ClassProperties& p) {
    AddNamedProperty(p, "State", WORLD_MEMBER(C, State), WorldXmlNames::RenderStateId());
    AddNamedProperty(p, "TypeValue", WORLD_MEMBER(C, TypeValue), WorldXmlNames::RenderStateType());
    p.Add<GBool>("BoolValue", WORLD_MEMBER(C, BoolValue));
    p.Add<GInt>("IntValue", WORLD_MEMBER(C, IntValue));
    p.Add<GReal>("FloatValue", WORLD_MEMBER(C, FloatValue));
    p.Add<GColor>("ColorValue", WORLD_MEMBER(C, ColorValue));
    p.Add<GInt>("EnumValue", WORLD_MEMBER(C, EnumValue));
    p.Add<ePlatformType>("Platform", WORLD_MEMBER(C, Platform));
  });
}

KIV::Metadata::Class* sGlobalMipmapBiasXML::GetMetadata() {
  using C = sGlobalMipmapBiasXML;
  return DescribeClass<C, 2>({"GlobalMipmapBias"}, [](ClassProperties& p) {
    p.Add<GReal>("FloatValue", WORLD_MEMBER(C, FloatValue));
    p.Add<ePlatformType>("Platform", WORLD_MEMBER(C, Platform));
  });
}

// ---- sections

sWorldRenderSectionXML::~sWorldRenderSectionXML() {
  // Only the raw texts are freed by hand; the list and string members release their contents in
  // their own destructors, which run after this body.
  FreeWorldText(WRSectionName);
  FreeWorldText(ObjectFilter);
  FreeWorldText(LowQualityLODFlag);
}

// An empty list means no restriction. Once a platform is listed, the section exists only where
// ePlatformThis is among them.
bool sWorldRenderSectionXML::ExistsOnThisPlatform() const {
  if (Platforms.Count() == 0) return true;
  for (const ePlatformType platform : Platforms) {
    if (platform == ePlatformThis) return true;
  }
  return false;
}

// The first entry not meant for the other platform wins and later ones are ignored. With an entry
// for ePlatformOther of -1.0 followed by one for this platform of -0.5, the result is -0.5; with
// only the first, it is defaultBias.
float sWorldRenderSectionXML::GetMipmapBias(float defaultBias) const {
  for (const sGlobalMipmapBiasXML& bias : GlobalMipmapBias) {
    if (bias.Platform != ePlatformOther) return bias.FloatValue;
  }
  return defaultBias;
}

// Squared so that it can be compared with a squared distance without a root: 50 gives 2500. Zero
// or less gives -1, which no real squared distance can equal or fall below.
float sWorldRenderSectionXML::GetLowQualityDistanceSquared() const {
  return LowQualityDistance > 0.0f ? LowQualityDistance * LowQualityDistance : -1.0f;
}

// Empties the list first, so a vector can be passed in again. The states keep their configured
// order and repeats are not merged. RENDERSTATE_ZENABLE with type Bool and a true value comes out
// as category 1, state 1, value 1.
void sWorldRenderSectionXML::BuildRenderStates(std::vector<RenderStateItem>& out) const {
  out.clear();
  for (const sRenderStateXML& state : RenderState) {
    // Skips states meant for the other platform, by the same test as GetMipmapBias.
    if (state.Platform == ePlatformOther) continue;
    out.push_back({state.GetCategory(), static_cast<KIV::uint32>(state.State), state.GetValue()});
  }
}

KIV::Metadata::Class* sWorldRenderSectionXML::GetMetadata() {
  using C = sWorldRenderSectionXML;
  return DescribeClass<C, 23>({"WorldRenderSection"}, [](ClassProperties& p) {
    AddNamedProperty(p, "ClassId", WORLD_MEMBER(C, ClassId), WorldXmlNames::SectionClass());
    p.Add<GChar*>("WRSectionName", WORLD_MEMBER(C, WRSectionName));
    p.AddArray<GString>("ObjectFlag", WORLD_MEMBER(C, ObjectFlag));
    p.Add<GChar*>("ObjectFilter", WORLD_MEMBER(C, ObjectFilter));
    p.Add<GBool>("DefaultSection", WORLD_MEMBER(C, DefaultSection));
    AddNamedProperty(p, "Sorting", WORLD_MEMBER(C, Sorting), WorldXmlNames::Sorting());
    AddNamedProperty(p, "SortingFunctor", WORLD_MEMBER(C, SortingFunctor), WorldXmlNames::SortingFunctor());
    AddNamedProperty(p, "Reflection", WORLD_MEMBER(C, Reflection), WorldXmlNames::Reflection());
    p.Add<eRepeatMode>("RepeatMode", WORLD_MEMBER(C, RepeatMode));
    p.Add<GChar*>("LowQualityLODFlag", WORLD_MEMBER(C, LowQualityLODFlag));
    p.Add<GBool>("Active", WORLD_MEMBER(C, Active));
    p.Add<GBool>("EnableLowResMaterial", WORLD_MEMBER(C, EnableLowResMaterial));
    p.Add<GBool>("EnableGammaOnLowRes", WORLD_MEMBER(C, EnableGammaOnLowRes));
    p.Add<GBool>("EnableLowQualityModels", WORLD_MEMBER(C, EnableLowQualityModels));
    p.Add<GReal>("LowQualityDistance", WORLD_MEMBER(C, LowQualityDistance));
    p.Add<GBool>("EnableLowQualityShading", WORLD_MEMBER(C, EnableLowQualityShading));
    p.Add<GBool>("EnableHDREncoding", WORLD_MEMBER(C, EnableHDREncoding));
    p.Add<GBool>("EnableFovOverride", WORLD_MEMBER(C, EnableFovOverride));
    p.Add<GBool>("AlphaMask", WORLD_MEMBER(C, AlphaMask));
    p.Add<CObjectId>("LightingCategory", WORLD_MEMBER(C, LightingCategory));
    p.AddArray<ePlatformType>("Platforms", WORLD_MEMBER(C, Platforms));
    // List properties are built on the property that p.Next() hands out and not through Add, yet
    // they count towards the 23. They take only the list's offset; the element type is given as a
    // template argument.
    MakeBlockListProperty<sGlobalMipmapBiasXML, sGlobalMipmapBiasXML>(p.Next(), "GlobalMipmapBias",
                                                                       offsetof(C, GlobalMipmapBias));
    MakeBlockListProperty<sRenderStateXML, sRenderStateXML>(p.Next(), "RenderState", offsetof(C, RenderState));
  });
}

// ---- scenes

sRenderSectionNameXML::~sRenderSectionNameXML() {
  FreeWorldText(Name);
  FreeWorldText(PreRenderFunction);
  FreeWorldText(PostRenderFunction);
}

KIV::Metadata::Class* sRenderSectionNameXML::GetMetadata() {
  using C = sRenderSectionNameXML;
  // Input and output share the colour and depth tables, so a target written by one section can be
  // named as the input of another with the same word. The shadow map has a table of its own.
  return DescribeClass<C, 9>({"WorldRenderSectionName"}, [](ClassProperties& p) {
    p.Add<GChar*>("Name", WORLD_MEMBER(C, Name));
    AddNamedProperty(p, "VisibilityCheckType", WORLD_MEMBER(C, VisibilityCheckType), WorldXmlNames::VisibilityCheck());
    p.Add<GChar*>("PreRenderFunction", WORLD_MEMBER(C, PreRenderFunction));
    p.Add<GChar*>("PostRenderFunction", WORLD_MEMBER(C, PostRenderFunction));
    AddNamedProperty(p, "OutputRenderTarget", WORLD_MEMBER(C, OutputRenderTarget), WorldXmlNames::ColorTarget());
    AddNamedProperty(p, "OutputDepthTarget", WORLD_MEMBER(C, OutputDepthTarget), WorldXmlNames::DepthTarget());
    AddNamedProperty(p, "InputRenderTarget", WORLD_MEMBER(C, InputRenderTarget), WorldXmlNames::ColorTarget());
    AddNamedProperty(p, "InputDepthTarget", WORLD_MEMBER(C, InputDepthTarget), WorldXmlNames::DepthTarget());
    AddNamedProperty(p, "InputShadowMap", WORLD_MEMBER(C, InputShadowMap), WorldXmlNames::ShadowMap());
  });
}

sWorldSceneXML::~sWorldSceneXML() {
  FreeWorldText(Type);
  FreeWorldText(Params);
  FreeWorldText(PreRenderFunction);
  FreeWorldText(PostRenderFunction);
}

KIV::Metadata::Class* sWorldSceneXML::GetMetadata() {
  using C = sWorldSceneXML;
  return DescribeClass<C, 13>({"Scene"}, [](ClassProperties& p) {
    p.Add<GChar*>("Type", WORLD_MEMBER(C, Type));
    // Stored as a 32-bit integer, but its text is handled by SceneClass, so the XML may give a
    // name, a hexadecimal number or nothing. As in AddNamedProperty, the XML type and handler are
    // set after Add has made the integer property.
    KIV::Metadata::Property& classId = p.Add<GInt>("ClassId", WORLD_MEMBER(C, ClassId));
    classId.SetXmlType(KIV::Metadata::kXmlHash);
    classId.SetTypeHandler(WorldXmlNames::SceneClass());
    p.Add<GChar*>("Params", WORLD_MEMBER(C, Params));
    p.Add<GBool>("SkipBeginScene", WORLD_MEMBER(C, SkipBeginScene));
    p.Add<GBool>("SkipCameraUpdate", WORLD_MEMBER(C, SkipCameraUpdate));
    p.Add<GBool>("EnableRenderTargetsAutoResolve", WORLD_MEMBER(C, EnableRenderTargetsAutoResolve));
    p.Add<GBool>("SupportSplitScreen", WORLD_MEMBER(C, SupportSplitScreen));
    p.Add<GBool>("AddNoFlagRenderSection", WORLD_MEMBER(C, AddNoFlagRenderSection));
    p.Add<GChar*>("PreRenderFunction", WORLD_MEMBER(C, PreRenderFunction));
    p.Add<GChar*>("PostRenderFunction", WORLD_MEMBER(C, PostRenderFunction));
    MakeBlockListProperty<sRenderSectionNameXML, sRenderSectionNameXML>(p.Next(), "RenderSectionName",
                                                                         offsetof(C, RenderSectionName));
    p.Add<GReal>("FovOverride", WORLD_MEMBER(C, FovOverride));
    p.Add<GBool>("MainScene", WORLD_MEMBER(C, MainScene));
  });
}

// ---- the root

sWorldXmlConfigXML::~sWorldXmlConfigXML() {
  // The section and scene records go first, with their own texts and lists.
  WorldRenderSection.Clear();
  Scene.Clear();
  // The root's own texts are not used by the sections or scenes, which hold texts of their own.
  FreeWorldText(WorldName);
  FreeWorldText(GameName);
}

// Returns the first scene whose type matches, ignoring case, so a later scene of the same type is
// not found. The pointer leads into the Scene list and lasts only as long as that list is
// unchanged; a null type or an unknown one gives null.
const sWorldSceneXML* sWorldXmlConfigXML::FindScene(const char* type) const {
  for (const sWorldSceneXML& scene : Scene) {
    if (WorldTextEquals(scene.Type, type)) return &scene;
  }
  return nullptr;
}

// "Undefined" in any letter case is turned away before the search, so it is not a dynamic category
// even if the configuration lists it. Null is answered the same way.
bool sWorldXmlConfigXML::IsDynamicCategory(const char* name) const {
  if (name == nullptr || WorldTextEquals(name, "Undefined")) return false;
  for (const OwnedText& category : DynamicKIVCategories) {
    if (WorldTextEquals(category.text, name)) return true;
  }
  return false;
}

// The same test on the static list. The two lists are searched independently: a name present in
// neither is neither static nor dynamic, and one present in both is both.
bool sWorldXmlConfigXML::IsStaticCategory(const char* name) const {
  if (name == nullptr || WorldTextEquals(name, "Undefined")) return false;
  for (const OwnedText& category : StaticKIVCategories) {
    if (WorldTextEquals(category.text, name)) return true;
  }
  return false;
}

KIV::Metadata::Class* sWorldXmlConfigXML::GetMetadata() {
  using C = sWorldXmlConfigXML;
  return DescribeClass<C, 6>({"WorldXmlConfig"}, [](ClassProperties& p) {
    p.Add<GChar*>("WorldName", WORLD_MEMBER(C, WorldName));
    p.Add<GChar*>("GameName", WORLD_MEMBER(C, GameName));
    MakeBlockListProperty<sWorldRenderSectionXML, sWorldRenderSectionXML>(p.Next(), "WorldRenderSection",
                                                                           offsetof(C, WorldRenderSection));
    MakeBlockListProperty<sWorldSceneXML, sWorldSceneXML>(p.Next(), "Scene", offsetof(C, Scene));
    // The elements are described as GChar* but stored as OwnedText, so the two template arguments
    // differ here, unlike in the record lists above.
    MakeBlockListProperty<GChar*, OwnedText>(p.Next(), "StaticKIVCategories", offsetof(C, StaticKIVCategories));
    MakeBlockListProperty<GChar*, OwnedText>(p.Next(), "DynamicKIVCategories", offsetof(C, DynamicKIVCategories));
  });
}

// The world configuration's classes exist before the first world XML is read.
KIV::Metadata::Class* g_pRenderStateXMLMetadata = sRenderStateXML::GetMetadata();
// Globals in one source file are initialised in the order written, so the small records are
// described before the classes that list them: biases and render states before sections, section
// names before scenes, and the root last. Keep that order when adding a class.
KIV::Metadata::Class* g_pGlobalMipmapBiasXMLMetadata = sGlobalMipmapBiasXML::GetMetadata();
KIV::Metadata::Class* g_pWorldRenderSectionXMLMetadata = sWorldRenderSectionXML::GetMetadata();
KIV::Metadata::Class* g_pRenderSectionNameXMLMetadata = sRenderSectionNameXML::GetMetadata();
KIV::Metadata::Class* g_pWorldSceneXMLMetadata = sWorldSceneXML::GetMetadata();
KIV::Metadata::Class* g_pWorldXmlConfigXMLMetadata = sWorldXmlConfigXML::GetMetadata();

}  // namespace RenderLib
