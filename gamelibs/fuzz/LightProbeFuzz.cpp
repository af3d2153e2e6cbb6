// Fuzz target: any bytes as a light-probe set stream (first byte: the version offered), read and
// queried at a few positions.
#include <cstddef>
#include <cstdint>

#include "gamelibs/objects/LightProbeSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  LightProbeSet set;
  KIV::ArchiveStream stream(data + 1, size - 1);
  set.Read(stream, data[0] & 1u ? LightProbeSet::kVersion : data[0]);
  KIV::SHLighting lighting;
  KIV::GVector4 ambient[6];
  const KIV::GVector3 positions[3] = {{0, 0, 0}, {10, -3, 40}, {1e6f, 1e6f, -1e6f}};
  for (const KIV::GVector3& p : positions) set.UpdateProbes(&lighting, p, ambient);
  return 0;
}
