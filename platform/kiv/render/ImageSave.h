#pragma once
// Textures saved as pictures (photo mode). The headless device keeps no pixels: a saved picture is
// an uncompressed 32-bit picture of the texture's size with zero pixels, whatever file format is
// asked; the format and quality of the last save are kept so that tests can read them.
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

class ITexture;

// 1 on success (out holds the picture); 0 for a null texture or one of no size (out emptied).
KIV_API int SaveTextureToImage(ITexture* texture, uint32 format, uint32 quality, std::vector<uint8>& out);

struct SavedImageInfo {
  uint32 format = 0;
  uint32 quality = 0;
  int count = 0;  // saves attempted since the start
};
KIV_API SavedImageInfo GetLastImageSave();
// Test switch: the next `count` saves fail (answer 0) without writing anything.
KIV_API void FailNextImageSaves(int count);

}  // namespace KIV
