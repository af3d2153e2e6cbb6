#pragma once
// A blend setup object type for the tests and fuzz targets of object settings.
#include <string>
#include <vector>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupObject.h"

namespace AnimKitSamples {

// Declares loop (Bool), sync, eventMode, blendTime (Float), mask (NodeMask) and a pose link that
// has no text form.
class TestObject : public AnimKit::BlendSetupObject {
 public:
  explicit TestObject(bool withPose = false) : m_withPose(withPose) {
    if (!HasAttributeInfo()) {
      CreateAttributeInfo();
      RegisterAttributes();
    }
    CreateAttributeValues();
  }
  uint32_t GetType() const override { return m_withPose ? 0x7E57 + 1 : 0x7E57; }
  uint32_t GetBaseType() const override { return BASETYPE_NODE; }
  const char* GetTypeString() const override { return "TestNode"; }
  void RegisterAttributes() override {
    if (m_withPose) {
      RegisterAttribute("Pose", "pose", "", 20)->SetDefaultValue(AnimKit::CreateAttributePose());
    }
    RegisterAttribute("Loop", "loop", "Loops the motion.", 5)->SetDefaultValue(MCore::CreateAttributeBool(false));
    RegisterSyncAttribute();
    RegisterEventFilterAttribute();
    MCore::AttributeSettings* t = RegisterAttribute("Blend Time", "blendTime", "", 0);
    t->SetDefaultValue(MCore::CreateAttributeFloat(0.3f));
    t->SetMinValue(MCore::CreateAttributeFloat(0.0f));
    RegisterAttribute("Mask", "mask", "", 12)->SetDefaultValue(AnimKit::CreateAttributeNodeMask());
  }
  bool ConvertAttribute(int32_t index, const MCore::Attribute* a, const char* name) override {
    converted.push_back(name);
    if (index == -1 && std::string(name) == "syncMotions" && a->GetType() == MCore::AttributeBool::TYPE_ID_VALUE) {
      static_cast<MCore::AttributeInt32*>(GetAttribute(1))->SetValue(static_cast<const MCore::AttributeBool*>(a)->GetValue() ? 1 : 0);
      return true;
    }
    return false;
  }
  std::vector<std::string> converted;

 private:
  bool m_withPose;
};

}  // namespace AnimKitSamples
