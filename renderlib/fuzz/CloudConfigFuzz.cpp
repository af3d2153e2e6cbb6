// Fuzz target of the cloud section's file: any bytes served as the document (bit 3 of the first byte:
// as text, otherwise as a binary image), read as the section's shapes and clouds, then a few frames of
// drift, coverage and geometry seen from a camera turning round. Nothing may crash, hang, read or
// write out of bounds, and no built vertex may index past the frame's vertices.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/RenderDevice.h"
#include "renderlib/passes/SkyPasses.h"

namespace {

KIV::CEngine& CloudFuzzEngine() {
  static KIV::CEngine* engine = new KIV::CEngine();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using RenderLib::CloudRenderSection;
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    CloudRenderSection clouds;
    // The buffers are made before the effect is looked for; without it the draw is skipped.
    clouds.Initialize(CloudFuzzEngine().GetRenderDevice(), nullptr);
    clouds.SetRandomState(static_cast<KIV::int32>(size));
    if (clouds.LoadClouds("Fuzz.xml")) {
      clouds.SetWindSpeed(static_cast<float>(data[0]) * 0.01f);
      for (int frame = 0; frame < 12; ++frame) {
        const float yaw = static_cast<float>(frame) * 0.6f;
        const float c = std::cos(yaw), s = std::sin(yaw);
        const float camera[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 2, 0, 1};
        clouds.UpdateMotion(1.0f / 60.0f);
        clouds.BuildGeometry(camera, nullptr);
        const KIV::CIndexBuffer* indices = clouds.GetIndexBuffer(clouds.GetCurrentSet());
        if (clouds.GetVertexTotal() > CloudRenderSection::kMaxVertices ||
            clouds.GetTriangleTotal() * 3u > CloudRenderSection::kMaxIndices) {
          std::abort();
        }
        for (KIV::uint32 i = 0; indices != nullptr && i < clouds.GetTriangleTotal() * 3u; ++i) {
          if (indices->GetIndex(i) >= clouds.GetVertexTotal()) std::abort();
        }
        for (int k = 0; k < clouds.GetRuntime().List.Count(); ++k) {
          if (!std::isfinite(clouds.GetRuntime().List[k].Direction)) std::abort();
        }
        clouds.Refresh();
      }
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
