// Fuzz target: any bytes as the state animation module's element ("StateAnimation"), served from the
// RAM drive as its binary image or (bit 3 of the first byte) its XML text. The module reads it, takes
// a world of three marshals on a 300 m straight, and is driven by zone events whose stretches and
// activations come from the input's first bytes, with frames between them.
#include <cstdint>
#include <cstring>

#include "gclib/modules/StateAnimationModule.h"
#include "gclib/tests/support/CrowdScene.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    CZL_XmlDoc* document = xml->OpenDocument("Fuzz.xml", true);
    if (document != nullptr) {
      crowdtest::CrowdScene scene(300);
      for (int m = 0; m < 3; ++m) {
        crowdtest::Group group = scene.AddGroup("Marshal", {"Idle", "Wave", "Flag"}, {}, 1.0f, {"Marshal" + std::to_string(m)});
        const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 40.0f + 100.0f * m, 0, 5, 1};
        group.skinned->SetLocalMatrix(at);
      }
      {
        GraphicModule::StateAnimationModule module;
        if (xml->ReadOrWrite(document, false)) module.LoadConfig(document->GetRoot());
        module.OnNotify(GraphicModule::NotifyParams<4>(nullptr, reinterpret_cast<std::uintptr_t>(scene.world)));
        module.SetTrackSpline(&scene.spline);
        for (int e = 0; e < 6; ++e) {
          const size_t at = 1 + static_cast<size_t>(e) * 3;
          const uint8_t a = at < size ? data[at] : 0;
          const uint8_t b = at + 1 < size ? data[at + 1] : 0;
          const uint8_t c = at + 2 < size ? data[at + 2] : 0;
          FlagZoneDescriptor zone;
          zone.Id = c & 3;
          zone.Priority = c >> 4;
          zone.StartSplinePoint = a * 1.5f - 40.0f;
          zone.EndSplinePoint = b * 1.5f - 40.0f;
          zone.ActivationTime = (c & 4) != 0 ? 0.0f : 5.0f;
          module.OnZone(nullptr, zone);
          for (int frame = 0; frame < 3; ++frame) {
            scene.Advance(0.4f);
            module.Update(0.0f, 0.4f);
          }
          if (e == 3) module.Reset();
        }
      }
      xml->Close(document);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
