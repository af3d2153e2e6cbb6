// Fuzz target of the render-target configuration: any bytes served as "Targets.xml" (bit 0 of the
// first byte: as text, otherwise as a binary image), read by the render-target manager's Configure
// with a back-buffer size and supersampling mode from the next bytes, then every target created,
// cleared once at a synchronisation point and handed out for a few target names. Nothing may crash,
// hang or read out of bounds.
#include <cstdint>

#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetSet.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

KIV::CEngine& FuzzEngine() {
  static KIV::CEngine* engine = new KIV::CEngine();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 20)) return 0;
  const bool text = (data[0] & 1) != 0;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
  if (fuzzsupport::ServeFromRam(text ? "Targets.xml" : "Targets.bml", data + 4, size - 4)) {
    RenderLib::RenderTargetParams params;
    params.width = 16u + data[1] * 8u;
    params.height = 16u + data[2] * 8u;
    params.force16x9 = (data[0] & 2) != 0;
    params.fixedInternalSize = (data[0] & 4) != 0;
    params.supersampling = data[3] & 7u;
    params.configPath = "Targets.xml";
    RenderLib::PrivateRenderTargetManager manager;
    manager.Configure(params);
    KIV::CEngine& engine = FuzzEngine();
    if (manager.CreateTargets(&engine)) {
      engine.GetThreadManager()->RunSyncPoint();
      KIV::CRenderDeviceTargetContext context(engine.GetRenderDevice());
      for (int name = 0; name < 26; ++name) {
        RenderLib::RenderTargetNames names;
        names.output = name;
        names.outputDepth = name % 11;
        names.input = (name * 7) % 26;
        names.inputDepth = (name * 3) % 11;
        names.inputShadowMap = name % 5;
        RenderLib::RenderTargetSet set;
        manager.BuildTargetSet(name % 3, names, set);
        manager.ApplyTargetSet(set, &context);
      }
      manager.CopyDepth(1, &context);
      manager.CreateMenuReflectionTargets();
      manager.ReleaseMenuReflectionTargets();
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
