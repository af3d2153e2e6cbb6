/*
 * Describes the photo presets and their container to the reflection system, giving each member's
 * name, offset and size. The descriptions are requested during static initialisation, the preset
 * before the container that holds an array of it.
 */
#include "gamedata/profile/DynamicPhotoAfxPreset.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

namespace GameData {

// The presets are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* DynamicPhotoAfxPreset::GetMetadata() {
  using T = DynamicPhotoAfxPreset;
  // The 15 matches the number of Add calls below; change both together when a member is added or
  // removed. Offsets are taken from the complete class, so they include what the polymorphic base
  // puts in front.
  return DescribeClass<T, 15>({"GameData::DynamicPhotoAfxPreset"}, [](ClassProperties& p) {
    p.Add<GBool>("IsEmpty", offsetof(T, IsEmpty), sizeof(GBool));
    p.Add<CObjectId>("Key", offsetof(T, Key), sizeof(CObjectId));
    p.Add<TextLib::TextEntry>("Name", offsetof(T, Name), sizeof(TextLib::TextEntry));
    p.Add<GInt>("Contrast", offsetof(T, Contrast), sizeof(GInt));
    p.Add<GInt>("Saturation", offsetof(T, Saturation), sizeof(GInt));
    p.Add<GInt>("ColorSetting", offsetof(T, ColorSetting), sizeof(GInt));
    p.Add<GInt>("Vignetting", offsetof(T, Vignetting), sizeof(GInt));
    p.Add<GInt>("Gamma", offsetof(T, Gamma), sizeof(GInt));
    p.Add<GInt>("MotionBlur", offsetof(T, MotionBlur), sizeof(GInt));
    p.Add<GInt>("Exposition", offsetof(T, Exposition), sizeof(GInt));
    p.Add<GInt>("CustomValue1", offsetof(T, CustomValue1), sizeof(GInt));
    p.Add<GInt>("CustomValue2", offsetof(T, CustomValue2), sizeof(GInt));
    p.Add<GInt>("CustomValue3", offsetof(T, CustomValue3), sizeof(GInt));
    p.Add<GInt>("CustomValue4", offsetof(T, CustomValue4), sizeof(GInt));
    p.Add<GInt>("CustomValue5", offsetof(T, CustomValue5), sizeof(GInt));
  });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* DynamicPhotoAfxPresetAddon::GetMetadata() {
  using T = DynamicPhotoAfxPresetAddon;
  return DescribeClass<T, 1>({"GameData::DynamicPhotoAfxPresetAddon"}, [](ClassProperties& p) {
    // Registered as an array with its element type, so the size given is that of the array object,
    // not of its elements.
    p.AddArray<DynamicPhotoAfxPreset>("Addons", offsetof(T, Addons), sizeof(T::Addons));
  });
}

// A const array at namespace scope would otherwise have internal linkage; this declaration makes
// the definition below external.
extern const KIV::Metadata::Class* const g_PhotoPresetClasses[];
const KIV::Metadata::Class* const g_PhotoPresetClasses[] = {
    DynamicPhotoAfxPreset::GetMetadata(), DynamicPhotoAfxPresetAddon::GetMetadata()};

}  // namespace GameData
