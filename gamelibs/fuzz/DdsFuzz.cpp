// Fuzz target: any bytes as a ".dds" texture header.
#include <cstddef>
#include <cstdint>

#include "kiv/render/RenderDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KIV::DdsInfo info;
  if (KIV::ReadDdsHeader(data, size, info) && (info.width == 0 || info.height == 0 || info.levels == 0)) __builtin_trap();
  return 0;
}
