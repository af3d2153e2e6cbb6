// Descriptor property texts into a widget's register: colour, tint, skins, dynamic and UI
// properties, states and transforms. Nothing may crash or read past a short list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "genericlib/properties/PropertiesRegister.h"
#include "widgets/core/Widget.h"

namespace {

const char* const kNames[] = {"Color", "Tint", "SkinOneColor", "SkinFourColor", "AddDynamicProperty", "SetUIProperty",
                              "State", "StatesAnimationEnable", "Position", "Rotation", "Scale", "Alpha",
                              "LayerNumber", "FrameState", "FrameStatePrefix", "DynamicCharacter", "DynamicClone",
                              "Name", "Visible", "Enabled"};

CPropertiesRegister& Register() {
  static CPropertiesRegister s_register;
  static const bool s_filled = [] {
    Widgets::RegisterWidgetProperties(s_register, Widgets::WidgetClassId());
    return true;
  }();
  (void)s_filled;
  return s_register;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Widgets::Widget widget("fuzzed", nullptr);
  Widgets::FastWidget* root = &widget;
  for (const char* name : kNames) Register().SetProperty(Widgets::WidgetClassId().GetId(), root, CObjectId(name), text.c_str());
  // The properties it created by name take the text too.
  widget.SetUIProperty([&] {
    Widgets::DataView::StringArray<256> entries;
    entries.PushBack(KIV::TString<char, KIV::FixedArray<char, 256>>(text.c_str()));
    entries.PushBack(KIV::TString<char, KIV::FixedArray<char, 256>>(text.c_str()));
    return entries;
  }());
  return 0;
}
