#pragma once
// The key-framed functions that animated behaviours evaluate over time, as the camera files give
// them: a growable array of key frames ("m_KeyFrames") ordered by parameter. A new function holds two
// keys, value 0 at parameters 0 and 1.
//
// Between two keys the parameter is first remapped through the parameter's own Hermite curve, whose
// end slopes are the keys' tangent lengths times the span (0 or less counts as 1: a straight remap),
// then the value follows the cubic Hermite curve of the two values and their tangents (per unit of
// parameter, so they are scaled by the same slopes).
//
// The key arrays follow the engine's growth rule: appending to a full array grows it to the larger
// of twice the count and 16; resizing to more keys reallocates to exactly that count and
// default-constructs the new keys, to fewer only lowers the count.
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata

namespace cameralib {

// How a key's tangents are formed.
enum EZL_TangentKind : int {
  eTangentFree = 0,
  eTangentCardinal = 1,
  eTangentSmooth = 2,
};
// "cameralib::EZL_TangentKind": "Free", "Cardinal", "Smooth".
const KIV::Metadata::Enum* GetEnumMetadata(EZL_TangentKind);

template <class V>
struct TKeyFrame {
  V m_Value{};
  float m_fUnitParameter = 0.0f;
  V m_LeftTangent{};
  float m_LeftTangentLength = 0.0f;
  V m_RightTangent{};
  float m_RightTangentLength = 0.0f;
  EZL_TangentKind m_TangentKind = eTangentFree;
  float m_fTension = 1.0f;
};

class KeyFramedFunction_GReal {
 public:
  // "KeyFramedFunction_GReal_KeyFrame".
  struct KeyFrame : TKeyFrame<float> {
    static KIV::Metadata::Class* GetMetadata();
  };

  KeyFramedFunction_GReal();
  // Appends a copy of the key (the array grows by the engine's rule); false when memory runs out.
  bool AppendKeyFrame(const KeyFrame& key) { return m_KeyFrames.PushBack(key); }
  bool ResizeKeyFrames(int count) { return m_KeyFrames.Resize(count); }

  // The value at t: the end values outside the keys, 0 without keys.
  float Evaluate(float t) const;
  // Both tangents of every key that is not "Free" from its neighbours ("Cardinal" scaled by
  // 1 - tension, "Smooth" the mean of the two slopes); spans below 1e-8 give 0.
  void ComputeTangents();

  // "KeyFramedFunction_GReal" ("m_KeyFrames").
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<KeyFrame> m_KeyFrames;
};

class KeyFramedFunction_GVector3 {
 public:
  // "KeyFramedFunction_GVector3_KeyFrame".
  struct KeyFrame : TKeyFrame<KIV::GVector3> {
    static KIV::Metadata::Class* GetMetadata();
  };

  KeyFramedFunction_GVector3();
  bool AppendKeyFrame(const KeyFrame& key) { return m_KeyFrames.PushBack(key); }
  bool ResizeKeyFrames(int count) { return m_KeyFrames.Resize(count); }

  KIV::GVector3 Evaluate(float t) const;
  void ComputeTangents();
  // The point position(t) + a unit direction that turns about the world's up axis from key i's
  // direction (this key minus the position key) to key i + 1's. Outside the keys, or with one key,
  // the key's value. Where the position function has no key of that index its value at t stands in.
  KIV::GVector3 EvaluateAsDirection(float t, const KeyFramedFunction_GVector3& position) const;

  // "KeyFramedFunction_GVector3" ("m_KeyFrames").
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<KeyFrame> m_KeyFrames;
};

}  // namespace cameralib
