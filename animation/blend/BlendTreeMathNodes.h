#pragma once
// Value nodes that compute floats and vectors for other nodes' ports (weights, play speeds, IK
// goals): one function of a fixed table each, picked by the "Math Function" attribute. Results
// that are not finite numbers are written as 0, so no NaN reaches a weight or a goal.
#include <cstdint>

#include "animation/blend/BlendSetupNode.h"
#include "animation/mcore/Vector.h"

namespace AnimKit {

// The function tables' rows: combo text, the info text shown under the node.
struct MathFunctionInfo {
  const char* comboText;
  const char* infoText;
};

class BlendTreeFloatMath1Node : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 8;
  static constexpr uint32_t NUM_FUNCTIONS = 25;
  enum : uint32_t { INPUTPORT_X = 0, OUTPUTPORT_RESULT = 0, PORTID_OUTPUT_RESULT = 1 };
  enum : uint32_t { ATTRIB_FUNCTION = 0 };

  BlendTreeFloatMath1Node(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeFloatMath1Node"; }
  const char* GetPaletteName() const override { return "Float Math1"; }
  uint32_t GetPaletteCategory() const override { return 5; }
  uint32_t GetVisualColor() const override { return 0xFF80FFFFu; }
  bool HasOutputPorts() const override { return true; }
  bool GetSupportsDisable() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void OnUpdateAttributes() override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  // The same index changes nothing; one outside the table keeps the previous function.
  void SetFunction(int32_t index);
  int32_t GetFunction() const { return m_function; }
  // Function 'index' of x (0 for an index outside the table or a result that is not finite).
  static float Calculate(int32_t index, float x);
  static const MathFunctionInfo& GetFunctionInfo(uint32_t index);

 private:
  void Compute();
  int32_t m_currentFunction = 0;
  int32_t m_function = 0;  // the table entry in use
};

class BlendTreeFloatMath2Node : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 9;
  static constexpr uint32_t NUM_FUNCTIONS = 10;
  enum : uint32_t { INPUTPORT_X = 0, INPUTPORT_Y = 1, OUTPUTPORT_RESULT = 0 };
  enum : uint32_t { ATTRIB_FUNCTION = 0, ATTRIB_STATICVALUE = 1 };

  BlendTreeFloatMath2Node(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeFloatMath2Node"; }
  const char* GetPaletteName() const override { return "Float Math2"; }
  uint32_t GetPaletteCategory() const override { return 5; }
  uint32_t GetVisualColor() const override { return 0xFF80FF80u; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void OnUpdateAttributes() override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  void SetFunction(int32_t index);
  int32_t GetFunction() const { return m_function; }
  static float Calculate(int32_t index, float x, float y);
  static const MathFunctionInfo& GetFunctionInfo(uint32_t index);

 private:
  void Compute();
  int32_t m_currentFunction = 0;
  int32_t m_function = 0;  // the table entry in use
};

class BlendTreeVector3Math1Node : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 32;
  static constexpr uint32_t NUM_FUNCTIONS = 11;
  enum : uint32_t { INPUTPORT_X = 0, OUTPUTPORT_VECTOR = 0, OUTPUTPORT_FLOAT = 1 };
  enum : uint32_t { ATTRIB_FUNCTION = 0 };

  BlendTreeVector3Math1Node(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeVector3Math1Node"; }
  const char* GetPaletteName() const override { return "Vector3 Math1"; }
  uint32_t GetPaletteCategory() const override { return 5; }
  uint32_t GetVisualColor() const override { return 0xFF80FFFFu; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void OnUpdateAttributes() override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  void SetFunction(int32_t index);
  int32_t GetFunction() const { return m_function; }
  // Both results start at zero; the function writes the one it names.
  static void Calculate(int32_t index, const MCore::Vector3& x, MCore::Vector3& outVector, float& outFloat);
  static const MathFunctionInfo& GetFunctionInfo(uint32_t index);

 private:
  void Compute();
  int32_t m_currentFunction = 0;
  int32_t m_function = 0;  // the table entry in use
};

class BlendTreeVector3Math2Node : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 33;
  static constexpr uint32_t NUM_FUNCTIONS = 7;
  enum : uint32_t { INPUTPORT_X = 0, INPUTPORT_Y = 1, OUTPUTPORT_VECTOR = 0, OUTPUTPORT_FLOAT = 1 };
  enum : uint32_t { ATTRIB_FUNCTION = 0, ATTRIB_STATICVALUE = 1 };

  BlendTreeVector3Math2Node(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeVector3Math2Node"; }
  const char* GetPaletteName() const override { return "Vector3 Math2"; }
  uint32_t GetPaletteCategory() const override { return 5; }
  uint32_t GetVisualColor() const override { return 0xFF80FFFFu; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void OnUpdateAttributes() override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  void SetFunction(int32_t index);
  int32_t GetFunction() const { return m_function; }
  static void Calculate(int32_t index, const MCore::Vector3& x, const MCore::Vector3& y, MCore::Vector3& outVector,
                        float& outFloat);
  static const MathFunctionInfo& GetFunctionInfo(uint32_t index);

 private:
  void Compute();
  int32_t m_currentFunction = 0;
  int32_t m_function = 0;  // the table entry in use
};

}  // namespace AnimKit
