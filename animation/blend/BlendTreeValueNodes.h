/*
 * Each node class pairs fixed port and attribute indices with the overrides that register, create
 * and run it. Update and Output both lead to one private routine, Compute or Step, so the two
 * passes share their arithmetic. The remapper and the smoothing node read settings from
 * attributes, and only smoothing carries state between calls, held in SmoothingUniqueData for each
 * instance instead of in the node.
 */
#pragma once
// Value nodes that compute one float from float inputs: a 2D direction as a fraction of a full
// turn, a value mapped from one range onto another, and a value that follows its input with a lag.
#include <cstdint>

#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"

namespace AnimKit {

// Needs two connections and an enabled node; otherwise its weight is 0. It has no attributes and
// keeps no state.
class BlendTreeDirectionToWeightNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 0x38427080;
  // Input and output ports are numbered separately, so X and the weight can both be 0.
  enum : uint32_t { INPUTPORT_X = 0, INPUTPORT_Y = 1, OUTPUTPORT_WEIGHT = 0 };

  BlendTreeDirectionToWeightNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeDirectionToWeightNode"; }
  const char* GetPaletteName() const override { return "Direction To Weight"; }
  uint32_t GetPaletteCategory() const override { return 5; }
  uint32_t GetVisualColor() const override { return 0xFF32C832u; }
  bool HasOutputPorts() const override { return true; }
  bool GetSupportsDisable() const override { return true; }
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  // 0 along +X, 0.25 along +Y, 0.5 along -X, 0.75 along -Y; (0, 0) counts as +X.
  static float CalcWeight(float x, float y);

 private:
  void Compute(BlendSetupInstance* instance);
};

// Clips a number to an input range and maps it linearly onto an output range. When disabled it
// passes the number through.
class BlendTreeRangeRemapperNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 0x2094017;
  static constexpr uint32_t INPUTPORT_X = 0;
  static constexpr uint32_t OUTPUTPORT_RESULT = 0;
  static constexpr uint32_t PORTID_OUTPUT_RESULT = 1;
  // These must match the order of the calls in RegisterAttributes, because values are looked up by
  // position.
  enum : uint32_t { ATTRIB_INPUTMIN = 0, ATTRIB_INPUTMAX = 1, ATTRIB_OUTPUTMIN = 2, ATTRIB_OUTPUTMAX = 3 };

  BlendTreeRangeRemapperNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeRangeRemapperNode"; }
  const char* GetPaletteName() const override { return "Range Remapper"; }
  uint32_t GetPaletteCategory() const override { return 5; }
  uint32_t GetVisualColor() const override { return 0xFF80FFFFu; }
  bool HasOutputPorts() const override { return true; }
  bool GetSupportsDisable() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  // Works on any float, since a value that is not finite is treated as 0 before clipping. It reads
  // the four limits on each call, so changed attributes take effect at once.
  float Remap(float v) const;

 private:
  void Compute(BlendSetupInstance* instance);
};

// Smoothing state of one node in one instance. It lives outside the node so that instances sharing
// a node do not disturb each other's value.
class SmoothingUniqueData : public NodeUniqueData {
 public:
  explicit SmoothingUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  // Seconds-like step taken from the last Update that smoothed; kept finite and not negative, and
  // 0 until then.
  float timeStep = 0.0f;
  // The smoothed value so far, from which the next step blends towards the input.
  float currentValue = 0.0f;

 protected:
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

// Moves its output a fraction of the way to the input on each step. UpdateUniqueData has to run
// before smoothing can happen; without the data the input is passed through.
class BlendTreeSmoothingNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 0x456;
  enum : uint32_t { INPUTPORT_DEST = 0, OUTPUTPORT_RESULT = 0 };
  enum : uint32_t { ATTRIB_SPEED = 0, ATTRIB_USESTARTVALUE = 1, ATTRIB_STARTVALUE = 2 };

  BlendTreeSmoothingNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeSmoothingNode"; }
  const char* GetPaletteName() const override { return "Smoothing"; }
  uint32_t GetPaletteCategory() const override { return 5; }
  uint32_t GetVisualColor() const override { return 0xFFFF0000u; }
  bool HasOutputPorts() const override { return true; }
  bool GetSupportsDisable() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  void Rewind(BlendSetupInstance* instance) override;

 private:
  // May return null before UpdateUniqueData has created the data, so callers check it or rely on
  // Step having returned true.
  SmoothingUniqueData* Data(BlendSetupInstance* instance) const;
  // One smoothing step with the stored time step; returns false when nothing may be stored.
  bool Step(BlendSetupInstance* instance);
};

}  // namespace AnimKit
