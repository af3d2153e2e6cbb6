#pragma once
// A bitmap of the library's resources, decoded to 32-bit pixels (0x00RRGGBB in native words, the
// layout cairo draws from). Decoding needs no display.
#include <cstdint>
#include <memory>
#include <vector>

#include "launcher/LauncherWindow.h"

namespace Vestibule {

struct LauncherBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // row by row from the top, width * height

  LauncherColor At(int x, int y) const {
    const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    return LauncherRgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};

// Null when the library has no such bitmap or it cannot be decoded.
std::unique_ptr<LauncherBitmap> LoadLauncherBitmap(unsigned resourceId);
// Decodes PNG bytes; null when they are not a PNG image.
std::unique_ptr<LauncherBitmap> DecodeLauncherBitmap(const unsigned char* bytes, size_t size);

// The parts of a bitmap that are not the key colour, as rectangles of whole row runs (left, top,
// right, bottom; right and bottom excluded).
std::vector<LauncherRect> ColorKeyShape(const LauncherBitmap& bitmap, LauncherColor key);
// The parts of a mask bitmap that shape a button: every pixel that is not black.
std::vector<LauncherRect> MaskShape(const LauncherBitmap& mask);

}  // namespace Vestibule
