/*
 * Describes the four configuration records and their three enumerations to the metadata system, so
 * that names in the file can be matched to fields. Each GetMetadata gives DescribeClass a callback
 * that registers properties by name, offset and size, with the value type as template argument.
 * The table at the end calls all four during static initialisation, the section classes before the
 * root that contains them.
 */
#include "renderlib/targets/RenderTargetConfigurationXML.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Enum.h"

// Expands to two arguments, the offset and then the size, so it fits only where a call takes both
// in that order.
#define RT_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

namespace RenderLib {

// The argument's value is ignored; its type alone picks the overload. The numbers repeat those of
// eRenderTargetGroup by hand, so a new group needs a row here and a higher count in the
// constructor call.
const KIV::Metadata::Enum* GetEnumMetadata(eRenderTargetGroup) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"Environment", 0},       {"RearView", 1},      {"BonnetReflection", 2},
      {"DynamicReflection", 3}, {"MenuReflection", 4}, {"Night", 5},
      {"Screenshot", 6},        {"Shadow", 7},         {"LowResShadow", 8},
      {"AuxiliaryTargets", 9},  {"Heightmap", 10},     {"BloomAndDOF", 11},
      {"RadialGlow", 12},       {"SSAO", 13},          {"AfxGlows", 14},
      {"WindshieldDropsAndDirt", 15}, {"RealTimeScreen", 16},
  };
  static const KIV::Metadata::Enum s_enum("RenderTargetGroup", kItems, 17);
  return &s_enum;
}

const KIV::Metadata::Enum* GetEnumMetadata(eSizeBehaviour) {
  // Static, so the rows last as long as the enumeration object built from them.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"ApplicationDefined", 0},
      {"AbsoluteValue", 1},
      {"ScreenPercentage", 2},
      {"ClosestPowerOf2OfScreenPercentage", 3},
  };
  static const KIV::Metadata::Enum s_enum("SizeBehaviour", kItems, 4);
  return &s_enum;
}

const KIV::Metadata::Enum* GetEnumMetadata(eShadowmappingMode) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"Uniform", 0},
      {"LiSPSM", 1},
      {"FocusedStableUniform", 2},
      {"CascadedUniform", 3},
  };
  static const KIV::Metadata::Enum s_enum("ShadowmappingMode", kItems, 4);
  return &s_enum;
}

KIV::Metadata::Class* sGenericRenderTargetSectionXML::GetMetadata() {
  using C = sGenericRenderTargetSectionXML;
  // The 5 equals the number of properties added below, and the other three classes keep the same
  // match; adding or removing a property means changing both.
  return DescribeClass<C, 5>({"RenderTargetSection"}, [](ClassProperties& p) {
    p.Add<eRenderTargetGroup>("RenderTargetGroup", RT_MEMBER(C, RenderTargetGroup));
    p.Add<GBool>("Enabled", RT_MEMBER(C, Enabled));
    p.Add<eSizeBehaviour>("SizeBehaviour", RT_MEMBER(C, SizeBehaviour));
    p.Add<GInt>("Width", RT_MEMBER(C, Width));
    p.Add<GInt>("Height", RT_MEMBER(C, Height));
  });
}

// m_iBlurMode is not registered, so no file value reaches it; ReadGroups derives the blur kind
// from Blurring instead.
KIV::Metadata::Class* sShadowRenderTargetSectionXML::GetMetadata() {
  using C = sShadowRenderTargetSectionXML;
  return DescribeClass<C, 8>({"ShadowRenderTargetSection"}, [](ClassProperties& p) {
    p.Add<eRenderTargetGroup>("RenderTargetGroup", RT_MEMBER(C, RenderTargetGroup));
    p.Add<GBool>("Enabled", RT_MEMBER(C, Enabled));
    p.Add<eSizeBehaviour>("SizeBehaviour", RT_MEMBER(C, SizeBehaviour));
    p.Add<GInt>("Width", RT_MEMBER(C, Width));
    p.Add<GInt>("Height", RT_MEMBER(C, Height));
    p.Add<eShadowmappingMode>("ShadowmappingMode", RT_MEMBER(C, ShadowmappingMode));
    p.Add<GInt>("DepthBits", RT_MEMBER(C, DepthBits));
    p.Add<GBool>("Blurring", RT_MEMBER(C, Blurring));
  });
}

// m_iReserved, m_iWidth and m_iHeight have no property here; ReadGroups computes the side from
// CellsPerMeter, GridSize and Range. It does not look at this record's RenderTargetGroup either.
KIV::Metadata::Class* sHeightmapRenderTargetSectionXML::GetMetadata() {
  using C = sHeightmapRenderTargetSectionXML;
  return DescribeClass<C, 7>({"HeightmapRenderTargetSection"}, [](ClassProperties& p) {
    p.Add<eRenderTargetGroup>("RenderTargetGroup", RT_MEMBER(C, RenderTargetGroup));
    p.Add<GBool>("Enabled", RT_MEMBER(C, Enabled));
    p.Add<GInt>("CellsPerMeter", RT_MEMBER(C, CellsPerMeter));
    p.Add<GReal>("GridSize", RT_MEMBER(C, GridSize));
    p.Add<GReal>("Range", RT_MEMBER(C, Range));
    p.Add<GReal>("MediumResGridSwitch", RT_MEMBER(C, MediumResGridSwitch));
    p.Add<GReal>("LowResGridSwitch", RT_MEMBER(C, LowResGridSwitch));
  });
}

KIV::Metadata::Class* sRenderTargetConfigurationXML::GetMetadata() {
  using C = sRenderTargetConfigurationXML;
  return DescribeClass<C, 3>({"RenderTargetConfig"}, [](ClassProperties& p) {
    // The generic and shadow sections are arrays because there is one per group; the height map is
    // a single record.
    p.AddArray<sGenericRenderTargetSectionXML>("RenderTargetSection", RT_MEMBER(C, RenderTargetSection));
    p.AddArray<sShadowRenderTargetSectionXML>("ShadowRenderTargetSection", RT_MEMBER(C, ShadowRenderTargetSection));
    p.Add<sHeightmapRenderTargetSectionXML>("HeightmapRenderTargetSection", RT_MEMBER(C, HeightmapRenderTargetSection));
  });
}

// The classes exist before the first configuration is read.
static const KIV::Metadata::Class* const g_renderTargetConfigClasses[] = {
    sGenericRenderTargetSectionXML::GetMetadata(),
    sShadowRenderTargetSectionXML::GetMetadata(),
    sHeightmapRenderTargetSectionXML::GetMetadata(),
    sRenderTargetConfigurationXML::GetMetadata(),
};

}  // namespace RenderLib
