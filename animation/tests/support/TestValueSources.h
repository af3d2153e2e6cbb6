/*
 * Builds a blend node whose output is a constant chosen by the test. Construction creates the
 * attribute values, declares the vector port and stores the vector, which Set can replace at any
 * time afterwards.
 */
#pragma once
// Sources for blend-tree tests: a node that outputs one vector on its port 0.
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupNode.h"

namespace AnimKitSamples {

class VectorSource : public AnimKit::BlendSetupNode {
 public:
  VectorSource(AnimKit::BlendSetup* setup, const MCore::Vector3& v) : BlendSetupNode(setup, nullptr) {
    if (!HasAttributeInfo()) {
      CreateAttributeInfo();
    }
    CreateAttributeValues();
    SetNumOutputPorts(1);
    SetOutputPort("out", 0, MCore::AttributeVector3::TYPE_ID_VALUE, 0);
    // Has to come last, since Set writes through the value pointer of port 0.
    Set(v);
  }
  uint32_t GetType() const override { return 0x7E5710; }
  const char* GetTypeString() const override { return "TestVectorSource"; }
  AnimKit::BlendSetupObject* CreateNew(AnimKit::BlendSetup* setup) override { return new VectorSource(setup, MCore::Vector3()); }
  void Set(const MCore::Vector3& v) { static_cast<MCore::AttributeVector3*>(GetOutputPort(0).value)->SetValue(v); }
};

}  // namespace AnimKitSamples
