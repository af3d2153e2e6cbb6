#pragma once
// Names of the race world's scenes and render sections (the cockpit and bonnet passes among them),
// and the material parameter under which the world's planar environment map is set on materials.
#include "genericlib/CObjectId.h"
#include "kiv/core/Hash.h"

namespace GameWorldNames {

inline constexpr CObjectId kRaceRearviewMirror{"RaceRearviewMirror"};
inline constexpr CObjectId kRaceEnvMap{"RaceEnvMap"};
inline constexpr CObjectId kRaceScene{"RaceScene"};
inline constexpr CObjectId kRaceWaterDrop{"RaceWaterDrop"};
inline constexpr CObjectId kWaterDrops{"WaterDrops"};
inline constexpr CObjectId kWaterDropsCockpit{"WaterDropsCockpit"};
inline constexpr CObjectId kOpaqueCockpitSectionNoColor{"OpaqueCockpitSectionNoColor"};
inline constexpr CObjectId kOpaqueCockpitSection{"OpaqueCockpitSection"};
inline constexpr CObjectId kOpaqueCockpitSectionNoColorStencilOnly{"OpaqueCockpitSectionNoColorStencilOnly"};
inline constexpr CObjectId kAlphaCockpitSection{"AlphaCockpitSection"};
inline constexpr CObjectId kOpaqueCockpitSectionDepthFix{"OpaqueCockpitSectionDepthFix"};
inline constexpr CObjectId kMotionBlur{"MotionBlur"};
inline constexpr CObjectId kInteractiveWaterSection{"InteractiveWaterSection"};
inline constexpr CObjectId kBonnetSection{"BonnetSection"};
inline constexpr CObjectId kBlitTextureToViewportForBonnet{"BlitTextureToViewportForBonnet"};
inline constexpr CObjectId kReflectionOpaqueDynamicSection{"ReflectionOpaqueDynamicSection"};
inline constexpr CObjectId kReflectionAlphaDynamicSection{"ReflectionAlphaDynamicSection"};

inline constexpr KIV::uint32 kEnvMapPlanarTexture = KIV::Hash32("EnvMapPlanarTexture");

}  // namespace GameWorldNames
