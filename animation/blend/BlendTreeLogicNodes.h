/*
 * Declares three nodes built on BlendSetupNode that share one pattern: the constructor lays out
 * ports, RegisterAttributes defines the static values, and Update and Output feed a private
 * Compute. The nodes hold no per-instance record of their own; the selected function is a member
 * of the node and is refreshed from its attribute. Port and attribute constants are positions that
 * the source file relies on, so they must change together with the registration code.
 */
#pragma once
// Value nodes that decide: "Bool Logic" combines two booleans, "Float Switch" picks one of five
// floats by a decision value, "Float Condition" compares two floats into a boolean and a chosen
// float. An input without connection takes the node's static value.
#include <cstdint>

#include "animation/blend/BlendSetupNode.h"

namespace AnimKit {

// Treats each input as a boolean and gives the result twice, as a bool and as one of two
// configurable floats.
class BlendTreeBoolLogicNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 17;
  // Inputs and outputs are numbered separately, so both ranges start at 0.
  enum : uint32_t { INPUTPORT_X = 0, INPUTPORT_Y = 1, OUTPUTPORT_VALUE = 0, OUTPUTPORT_BOOL = 1 };
  // Positions in the order in which RegisterAttributes adds the attributes.
  enum : uint32_t { ATTRIB_FUNCTION = 0, ATTRIB_STATICVALUE = 1, ATTRIB_TRUERESULT = 2, ATTRIB_FALSERESULT = 3 };

  BlendTreeBoolLogicNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeBoolLogicNode"; }
  const char* GetPaletteName() const override { return "Bool Logic"; }
  uint32_t GetPaletteCategory() const override { return 4; }
  uint32_t GetVisualColor() const override { return 0xFF32FF32u; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  // Brings the info text in line with the function attribute without evaluating the node.
  void OnUpdateAttributes() override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  // The same index changes nothing; one outside the table keeps the previous function.
  void SetFunction(int32_t index);
  int32_t GetFunction() const { return m_currentFunction; }

 private:
  void Compute();
  // Stays within 0..2, because SetFunction rejects other values before it stores them.
  int32_t m_currentFunction = 0;
};

// Evaluates lazily in Output: the decision first, then the one case it selects. Update still
// updates all incoming nodes.
class BlendTreeFloatSwitchNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 18;
  // Ports 0 to 4 are the cases and have no constants; the decision follows them at 5.
  enum : uint32_t { INPUTPORT_DECISION = 5, OUTPUTPORT_RESULT = 0 };

  BlendTreeFloatSwitchNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeFloatSwitchNode"; }
  const char* GetPaletteName() const override { return "Float Switch"; }
  uint32_t GetPaletteCategory() const override { return 4; }
  uint32_t GetVisualColor() const override { return 0xFF32C832u; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  // The case the decision value picks: truncated toward zero into 0..4 (not a number: 0).
  static uint32_t PickCase(float decision);

 private:
  // Takes the instance, unlike Compute in the other nodes, because it calls Output on source nodes
  // itself.
  void Compute(BlendSetupInstance* instance);
};

// The comparison and the float result are chosen separately: each outcome has a mode that returns
// a fixed value, x or y.
class BlendTreeFloatConditionNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 16;
  enum : uint32_t { INPUTPORT_X = 0, INPUTPORT_Y = 1, OUTPUTPORT_VALUE = 0, OUTPUTPORT_BOOL = 1 };
  enum : uint32_t {
    ATTRIB_FUNCTION = 0,
    ATTRIB_STATICVALUE = 1,
    ATTRIB_TRUERESULT = 2,
    ATTRIB_FALSERESULT = 3,
    // The modes come after the result values, so the registration order has to keep them last.
    ATTRIB_TRUEMODE = 4,
    ATTRIB_FALSEMODE = 5,
  };

  BlendTreeFloatConditionNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeFloatConditionNode"; }
  const char* GetPaletteName() const override { return "Float Condition"; }
  uint32_t GetPaletteCategory() const override { return 4; }
  uint32_t GetVisualColor() const override { return 0xFFFF6432u; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void OnUpdateAttributes() override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  // Accepts 0 to 4; other indices and the current one change nothing.
  void SetFunction(int32_t index);
  int32_t GetFunction() const { return m_currentFunction; }

 private:
  void Compute();
  // Indexes the condition texts and selects the comparison in Compute.
  int32_t m_currentFunction = 0;
};

}  // namespace AnimKit
