#pragma once
// RenderLib::CZL_AbstractAfx: the per-viewport after-effect controller. Its render section calls it
// three times a frame: Advance with the viewport's camera and the frame step, Render, and Update at
// the end of the frame.
#include "kiv/core/Types.h"

namespace KIV {
class CCamera;
class CRenderDevice;
struct SViewport;
}  // namespace KIV

namespace RenderLib {

class CZL_AbstractAfx {
 public:
  CZL_AbstractAfx() = default;
  virtual ~CZL_AbstractAfx() = default;
  CZL_AbstractAfx(const CZL_AbstractAfx&) = delete;
  CZL_AbstractAfx& operator=(const CZL_AbstractAfx&) = delete;

  virtual void Advance(KIV::CCamera* camera, float step) = 0;
  virtual void Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
                      KIV::uint32 count) = 0;
  virtual void Update() = 0;
};

// Keeps a reference to a reference-counted engine object in a slot: nothing for the object already
// held, else a reference on the new one and the old one's dropped.
template <class T>
void AfxHold(T*& slot, T* object) {
  if (slot == object) return;
  if (object != nullptr) object->AddRef();
  if (slot != nullptr) slot->Release();
  slot = object;
}

// The weight of the lit values against the "NoLight" ones. With a luminance range, the measured
// weight is placed in [minimum, maximum]; an empty range gives 0 below its bound and 1 from it on.
float LitInterpolationFactor(bool useLuminance, float luminanceWeight, float lightFactor, bool useRange, float minimum,
                             float maximum);

}  // namespace RenderLib
