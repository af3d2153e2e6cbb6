/*
 * Gives nodes typed access to their input ports, output ports and attribute values without checks
 * at the call site. Where a cast is needed, the type id is compared first, and a value that is
 * absent or of another type gives a fixed default such as zero, empty text or null. The writers
 * check the port and the type in the same way and drop a value that does not fit. Nothing is
 * stored here, so the functions can be called in any order.
 */
#pragma once
// Small readers and writers the value and pose nodes share: inputs that are not finite read as 0,
// so no NaN reaches a weight, a goal or a pose.
#include <cmath>
#include <cstdint>

#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupNodeConnection.h"

namespace AnimKit {
namespace NodeValues {

inline float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
inline MCore::Vector3 Finite(const MCore::Vector3& v) { return {Finite(v.x), Finite(v.y), Finite(v.z)}; }
// A NaN fails both comparisons and comes back unchanged, so the argument has to go through Finite
// first.
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

inline BlendSetupNode* SourceAt(const BlendSetupNode* node, uint32_t port) {
  const BlendSetupNodeConnection* c = node->FindConnectionAtInputPort(port);
  return c ? c->GetSourceNode() : nullptr;
}

inline float Number(const BlendSetupNode* node, uint32_t port) { return Finite(node->GetInputNumberAsFloat(port)); }

inline MCore::Vector3 Vector(const BlendSetupNode* node, uint32_t port) {
  const MCore::Attribute* a = node->GetInputValue(port);
  if (a && a->GetType() == MCore::AttributeVector3::TYPE_ID_VALUE) {
    return Finite(static_cast<const MCore::AttributeVector3*>(a)->GetValue());
  }
  return {0.0f, 0.0f, 0.0f};
}

inline const Pose* PoseOf(const BlendSetupNode* node, uint32_t port) {
  const MCore::Attribute* a = node->GetInputValue(port);
  return a && a->GetType() == AttributePose::TYPE_ID_VALUE ? static_cast<const AttributePose*>(a)->GetValue() : nullptr;
}

inline void WriteFloat(BlendSetupNode* node, uint32_t port, float v) {
  // The port is checked against the node's output count before GetOutputPort is called; a missing
  // or differently typed attribute leaves the output untouched.
  MCore::Attribute* a = port < node->GetNumOutputPorts() ? node->GetOutputPort(port).value : nullptr;
  if (a && a->GetType() == MCore::AttributeFloat::TYPE_ID_VALUE) {
    static_cast<MCore::AttributeFloat*>(a)->SetValue(Finite(v));
  }
}

inline void WriteVector(BlendSetupNode* node, uint32_t port, const MCore::Vector3& v) {
  MCore::Attribute* a = port < node->GetNumOutputPorts() ? node->GetOutputPort(port).value : nullptr;
  if (a && a->GetType() == MCore::AttributeVector3::TYPE_ID_VALUE) {
    static_cast<MCore::AttributeVector3*>(a)->SetValue(Finite(v));
  }
}

inline const MCore::Attribute* AttributeAt(const BlendSetupObject* o, uint32_t index) {
  return index < o->GetNumAttributeValues() ? o->GetAttribute(index) : nullptr;
}

inline float FloatAttribute(const BlendSetupObject* o, uint32_t index) {
  return Finite(BlendSetupObject::GetAttributeAsFloat(AttributeAt(o, index)));
}

inline int32_t IntAttribute(const BlendSetupObject* o, uint32_t index) {
  const MCore::Attribute* a = AttributeAt(o, index);
  // Integers are read directly because a float holds every whole number exactly only up to
  // 16777216; 16777217 would come back as 16777216.
  if (a && a->GetType() == MCore::AttributeInt32::TYPE_ID_VALUE) {
    return static_cast<const MCore::AttributeInt32*>(a)->GetValue();
  }
  const float v = FloatAttribute(o, index);
  // Converting an out-of-range float to int32_t is undefined, so the range is checked first. The
  // upper bound is exclusive because 2147483647 has no exact float. 2.9 gives 2 and 3e9 gives 0.
  return v >= -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : 0;
}

inline bool BoolAttribute(const BlendSetupObject* o, uint32_t index) { return FloatAttribute(o, index) != 0.0f; }

inline const char* TextAttribute(const BlendSetupObject* o, uint32_t index) {
  const MCore::Attribute* a = AttributeAt(o, index);
  return a && a->GetType() == MCore::AttributeString::TYPE_ID_VALUE
             ? static_cast<const MCore::AttributeString*>(a)->GetValue().AsChar()
             : "";
}

inline MCore::Vector3 VectorAttribute(const BlendSetupObject* o, uint32_t index) {
  const MCore::Attribute* a = AttributeAt(o, index);
  if (a && a->GetType() == MCore::AttributeVector3::TYPE_ID_VALUE) {
    return Finite(static_cast<const MCore::AttributeVector3*>(a)->GetValue());
  }
  return {0.0f, 0.0f, 0.0f};
}

// The Euler degrees of a rotation attribute.
inline MCore::Vector3 RotationAngles(const BlendSetupObject* o, uint32_t index) {
  const MCore::Attribute* a = AttributeAt(o, index);
  if (a && a->GetType() == AttributeRotation::TYPE_ID_VALUE) {
    return Finite(static_cast<const AttributeRotation*>(a)->GetAngles());
  }
  return {0.0f, 0.0f, 0.0f};
}

inline MCore::Quaternion RotationQuaternion(const BlendSetupObject* o, uint32_t index) {
  const MCore::Attribute* a = AttributeAt(o, index);
  if (a && a->GetType() == AttributeRotation::TYPE_ID_VALUE) {
    const MCore::Quaternion q = static_cast<const AttributeRotation*>(a)->GetRotation();
    // A zero-length quaternion describes no rotation, so it is replaced like a non-finite one. A
    // usable one is returned as stored, without being normalized.
    if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) && q.SquareLength() > 0.0f) {
      return q;
    }
  }
  return MCore::Quaternion();
}

}  // namespace NodeValues
}  // namespace AnimKit
