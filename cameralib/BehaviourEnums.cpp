/*
 * Builds the reflection tables that pair item names with enumerator values, and the class of the
 * manager record. The type of the unnamed argument selects the GetEnumMetadata overload; its value
 * is ignored. Each table is a function-local static, built on the first call, so later calls
 * return the same pointer.
 */
#include "cameralib/BehaviourEnums.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Enum.h"

namespace filters {

const KIV::Metadata::Enum* GetEnumMetadata(EInterpolationType) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"eLinearInterpolation", eLinearInterpolation},
      {"eCylindricalInterpolation", eCylindricalInterpolation},
      {"eSphericalInterpolation", eSphericalInterpolation},
  };
  // The item count is written by hand: a fourth item needs the 3 raised as well.
  static const KIV::Metadata::Enum s_enum("filters::EInterpolationType", kItems, 3);
  return &s_enum;
}

}  // namespace filters

namespace cameralib {

// Numbering starts at 0 here but at 1 for the interpolation, vibration and combining enumerations,
// so a zero value names Vibrate here and no item in those.
const KIV::Metadata::Enum* GetEnumMetadata(EZL_ProximityShakeType) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {{"Vibrate", Vibrate}, {"Roll", Roll}};
  static const KIV::Metadata::Enum s_enum("cameralib::CZL_BehavProximityShaker::ShakeType", kItems, 2);
  return &s_enum;
}

const KIV::Metadata::Enum* GetEnumMetadata(EZL_VibrationType) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"eSawTooth", eSawTooth}, {"eTriangular", eTriangular},   {"eWave", eWave},
      {"ePerlinNoise", ePerlinNoise}, {"eWhiteNoise", eWhiteNoise},
  };
  static const KIV::Metadata::Enum s_enum("cameralib::EZL_VibrationType", kItems, 5);
  return &s_enum;
}

const KIV::Metadata::Enum* GetEnumMetadata(EZL_ComibineOperation) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"eAdditive", eAdditive}, {"eMultiplicative", eMultiplicative}, {"eDirectEffect", eDirectEffect}};
  static const KIV::Metadata::Enum s_enum("cameralib::EZL_ComibineOperation", kItems, 3);
  return &s_enum;
}

const KIV::Metadata::Enum* GetEnumMetadata(EZL_Mode) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"MODE_NONE", MODE_NONE},         {"MODE_TV", MODE_TV},         {"MODE_REAR_NEAR", MODE_REAR_NEAR},
      {"MODE_REAR_FAR", MODE_REAR_FAR}, {"MODE_COCKPIT", MODE_COCKPIT}, {"MODE_INSIDE", MODE_INSIDE},
      {"MODE_RIDER_FELL", MODE_RIDER_FELL}, {"MODE_COUNT", MODE_COUNT},
  };
  // The 8 includes MODE_COUNT, which is therefore registered as a named item like the modes before
  // it.
  static const KIV::Metadata::Enum s_enum("cameralib::EZL_Mode", kItems, 8);
  return &s_enum;
}

KIV::Metadata::Class* CZL_BehaviourManagerParams::GetMetadata() {
  using P = CZL_BehaviourManagerParams;
  // The template's 1 matches the single property added below, as the base behaviour record passes
  // 3 for its three. The initialiser stops before the instancer, in keeping with kNotCreatable.
  return DescribeClass<P, 1, kNotCreatable>({"CZL_BehaviourManagerParams", nullptr, 0, nullptr},
                                            [](ClassProperties& p) {
                                              p.Add<GBool>("m_bUselessBoolean", offsetof(P, m_bUselessBoolean),
                                                           sizeof(GBool));
                                            });
}

}  // namespace cameralib

// Built before the first camera file is read.
KIV::Metadata::Class* g_pBehaviourManagerParamsMetadata = cameralib::CZL_BehaviourManagerParams::GetMetadata();
