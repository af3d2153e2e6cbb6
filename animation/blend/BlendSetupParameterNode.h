#pragma once
// Exposes the instance's parameter values as output ports: one per parameter of the blend setup,
// or one per name of its mask, named by the parameters' display names.
#include <cstdint>

#include "animation/blend/BlendSetupNode.h"
#include "animation/mcore/Array.h"

namespace AnimKit {

class BlendSetupParameterNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 7;
  enum : uint32_t { ATTRIB_MASK = 0 };

  BlendSetupParameterNode(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {}
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendSetupParameterNode"; }
  const char* GetPaletteName() const override { return "Parameters"; }
  uint32_t GetPaletteCategory() const override { return 0; }
  uint32_t GetVisualColor() const override { return 0xFF969696u; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  // The ports follow the mask (or every parameter with an empty mask).
  void InitAfterLoading(BlendSetup* blendSetup) override;
  // The mask's names are looked up again, then the ports made anew.
  void OnParametersChanged() override;
  // The mask is authoring data: a change at run time is reported and not applied.
  void OnUpdateAttributes() override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;

  int32_t GetParameterIndex(uint32_t portIndex) const;
  int32_t FindPortIndex(int32_t parameterIndex) const;
  const MCore::Array<int32_t>& GetParameterIndices() const { return m_parameterIndices; }

 private:
  bool HasMask() const;
  // The parameter of a port, for a node whose mask is known to be set or not.
  int32_t ParameterIndexOf(uint32_t portIndex, bool masked) const;
  void CopyValues(BlendSetupInstance* instance);

  MCore::Array<int32_t> m_parameterIndices{1};
  bool m_updatingMask = false;
};

}  // namespace AnimKit
