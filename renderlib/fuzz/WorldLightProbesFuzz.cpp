// Fuzz target of the world's light-probe file: any bytes as the file (bit 0 of the first byte clear),
// or as the stream of a light-probe set inside a well-formed archive (bit 0 set, bits 1-7 the version
// offered), loaded through the world's loader and used by its lighting hand-over at a few camera
// positions. Nothing may crash, hang or read out of bounds.
#include <cstdint>
#include <vector>

#include "gamelibs/objects/LightProbeSet.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/Camera.h"
#include "renderlib/scene/Lighting.h"
#include "renderlib/world/Base3dWorld.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  LightProbeSet::RegisterType();
  // One worker per scheduler: each input makes a world.
  RenderLib::Base3dWorld::SetSchedulerProcessorCount(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  fuzzsupport::TempFolderScope folder("zeph_light_probes");
  if (!folder.ok()) return 0;
  std::vector<KIV::uint8> file;
  if ((data[0] & 1u) != 0) {
    KIV::ArchiveContent content;
    KIV::ArchiveTypedRecord typed;
    typed.name = "AlongTrack";
    typed.typeId = LightProbeSet::kTypeId;
    typed.version = (data[0] >> 1) == 0 ? LightProbeSet::kVersion : data[0] >> 1;
    typed.bytes.assign(data + 1, data + size);
    content.typed.push_back(typed);
    if (!KIV::WriteArchive(content, file)) return 0;
  } else {
    file.assign(data + 1, data + size);
  }
  static const KIV::uint8 kNothing = 0;  // an empty file is written from a real buffer
  if (!fuzzsupport::WriteWorkingFile("Fuzz.tsh", file.empty() ? &kNothing : file.data(), file.size())) return 0;
  static KIV::CEngine engine;
  RenderLib::Base3dWorld world("Fuzz");
  world.Attach(&engine, nullptr);
  world.Initialize(2);
  if (world.LoadSHAlongTrack("Fuzz.tsh")) {
    RenderLib::Lighting lighting;
    const float positions[3][3] = {{0, 0, 0}, {10, -3, 40}, {1e6f, 1e6f, -1e6f}};
    for (const float* p : positions) {
      if (KIV::CCamera* camera = world.GetCurrentCamera(0)) {
        const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p[0], p[1], p[2], 1};
        camera->SetLocalMatrix(matrix);
        camera->UpdateWorldMatrix();
      }
      world.ApplyLighting(nullptr, &lighting, false);
      lighting.AmbientLighting.AmbientProbeMultipliers.Ambient6XBiasSide.x += 0.5f;  // a changed record
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
