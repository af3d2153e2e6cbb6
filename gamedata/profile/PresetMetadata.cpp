// The reflected classes of the player's set-ups: only "Data" of each set-up is saved.
#include <cstddef>

#include "gamedata/profile/DynamicPreset.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

// The set-ups are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CustomIdealSettingPair::GetMetadata() {
  using T = CustomIdealSettingPair;
  // The template count (2 here) is the number of properties the lambda adds, so a property added
  // or removed changes both.
  return DescribeClass<T, 2>({"GameData::CustomIdealSettingPair"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Key", offsetof(T, Key), sizeof(CObjectId));
    p.Add<GInt>("Value", offsetof(T, Value), sizeof(GInt));
  });
}

KIV::Metadata::Class* DynamicPreset::DynamicPresetData::GetMetadata() {
  using T = DynamicPresetData;
  // Nine properties for nine Add calls, from the settings array through the Empty flag.
  return DescribeClass<T, 9>({"GameData::DynamicPreset::DynamicPresetData"}, [](ClassProperties& p) {
    // The size given is that of the whole container member, while the template argument names the
    // element type, which has its own description above.
    p.AddArray<CustomIdealSettingPair>("Settings", offsetof(T, Settings), sizeof(T::Settings));
    p.Add<CObjectId>("Key", offsetof(T, Key), sizeof(CObjectId));
    // The six texts are fixed arrays of kTextSize characters held inside the record, not pointers,
    // so the property type carries the array length. Changing kTextSize changes the type and size
    // of all six at once.
    p.Add<GWChar[kTextSize]>("Name", offsetof(T, Name), sizeof(T::Name));
    p.Add<GWChar[kTextSize]>("Category", offsetof(T, Category), sizeof(T::Category));
    p.Add<GWChar[kTextSize]>("Track", offsetof(T, Track), sizeof(T::Track));
    p.Add<GWChar[kTextSize]>("Weather", offsetof(T, Weather), sizeof(T::Weather));
    p.Add<GWChar[kTextSize]>("Date", offsetof(T, Date), sizeof(T::Date));
    p.Add<GWChar[kTextSize]>("Time", offsetof(T, Time), sizeof(T::Time));
    p.Add<GBool>("Empty", offsetof(T, Empty), sizeof(GBool));
  });
}

KIV::Metadata::Class* DynamicPreset::GetMetadata() {
  using T = DynamicPreset;
  return DescribeClass<T, 1>({"GameData::DynamicPreset"}, [](ClassProperties& p) {
    p.Add<DynamicPresetData>("Data", offsetof(T, Data), sizeof(DynamicPresetData));
  });
}

KIV::Metadata::Class* DynamicPresetAddon::GetMetadata() {
  using T = DynamicPresetAddon;
  return DescribeClass<T, 1, kNotCreatable>({"GameData::DynamicPresetAddon"}, [](ClassProperties& p) {
    // Each element is a DynamicPreset, so the description of an add-on list reaches the set-ups'
    // content through that class's single "Data" property.
    p.AddArray<DynamicPreset>("Addons", offsetof(T, Addons), sizeof(T::Addons));
  });
}

#pragma GCC diagnostic pop

// A const array at namespace scope has internal linkage by default; this declaration gives it
// external linkage.
extern const KIV::Metadata::Class* const g_PresetClasses[];
const KIV::Metadata::Class* const g_PresetClasses[] = {
    CustomIdealSettingPair::GetMetadata(), DynamicPreset::DynamicPresetData::GetMetadata(), DynamicPreset::GetMetadata(),
    DynamicPresetAddon::GetMetadata()};

}  // namespace GameData
