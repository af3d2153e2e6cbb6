#pragma once
// The player's photo-mode presets: a named set of image-effect values kept with the profile. The
// database has no photo presets of its own, so every preset the photo mode lists is one of these.
#include "db/records/RiderRecords.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"

namespace KIV::Metadata {
class Class;
}

namespace GameData {

class DynamicPhotoAfxPreset : public DB::IPhotoAfxPreset {
 public:
  DynamicPhotoAfxPreset() = default;
  ~DynamicPhotoAfxPreset() override = default;

  void Read(CZL_XmlElement*) override {}
  KIV::int32 GetColorSetting() const override { return ColorSetting; }
  KIV::int32 GetVignetting() const override { return Vignetting; }
  KIV::int32 GetContrast() const override { return Contrast; }
  KIV::int32 GetSaturation() const override { return Saturation; }
  KIV::int32 GetGamma() const override { return Gamma; }
  KIV::int32 GetMotionBlur() const override { return MotionBlur; }
  KIV::int32 GetExposition() const override { return Exposition; }
  KIV::int32 GetCustomValue1() const override { return CustomValue1; }
  KIV::int32 GetCustomValue2() const override { return CustomValue2; }
  KIV::int32 GetCustomValue3() const override { return CustomValue3; }
  KIV::int32 GetCustomValue4() const override { return CustomValue4; }
  KIV::int32 GetCustomValue5() const override { return CustomValue5; }
  const TextLib::TextEntry& GetName() const override { return Name; }
  const CObjectId& GetId() const override { return Key; }

  void SetName(const TextLib::TextEntry& entry) { Name = entry; }
  void SetKey(const CObjectId& id) { Key = id; }

  static KIV::Metadata::Class* GetMetadata();

  bool IsEmpty = true;
  CObjectId Key;
  TextLib::TextEntry Name;
  // The effect values; the photo mode decides their ranges.
  KIV::int32 Contrast = 0;
  KIV::int32 Saturation = 0;
  KIV::int32 ColorSetting = 0;
  KIV::int32 Vignetting = 0;
  KIV::int32 Gamma = 0;
  KIV::int32 MotionBlur = 0;
  KIV::int32 Exposition = 0;
  KIV::int32 CustomValue1 = 0;
  KIV::int32 CustomValue2 = 0;
  KIV::int32 CustomValue3 = 0;
  KIV::int32 CustomValue4 = 0;
  KIV::int32 CustomValue5 = 0;
};

// The player's photo presets, saved with the main-menu configuration; none to begin with.
class DynamicPhotoAfxPresetAddon {
 public:
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<DynamicPhotoAfxPreset> Addons;
};

}  // namespace GameData
