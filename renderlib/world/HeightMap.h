#pragma once
// RenderLib::IHeightMap: the world's height map (reference counted), read by the height-map passes;
// RenderLib::NullHeightMap is the flat one every world starts with.
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace RenderLib {

class IHeightMap : public KIV::Object {
 public:
  // A new height map of the same kind (one reference), or null.
  virtual IHeightMap* Clone() const = 0;
  virtual float GetHeight(float x, float z) const = 0;
  // A packed sample: the height code and the material.
  virtual KIV::uint64 GetEncodedSample(float x, float z) const = 0;
  // The lowest height and the height span.
  virtual const KIV::GVector2& GetHeightRange() const = 0;
};

class NullHeightMap : public IHeightMap {
 public:
  IHeightMap* Clone() const override { return KIV::NewObject<NullHeightMap>(); }
  float GetHeight(float, float) const override { return 0.0f; }
  KIV::uint64 GetEncodedSample(float, float) const override { return 0; }
  // The same (0, 0) on every call.
  const KIV::GVector2& GetHeightRange() const override {
    static const KIV::GVector2 kFlat{0.0f, 0.0f};
    return kFlat;
  }
};

}  // namespace RenderLib
