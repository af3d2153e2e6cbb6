/*
 * Answers texture saves with a blank picture of the right size and records each request, all under
 * one lock shared with the test switch.
 */
#include "kiv/render/ImageSave.h"

#include <mutex>

#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

namespace {
std::mutex g_lock;
SavedImageInfo g_last;
int g_failures = 0;
}  // namespace

int SaveTextureToImage(ITexture* texture, uint32 format, uint32 quality, std::vector<uint8>& out) {
  std::lock_guard<std::mutex> hold(g_lock);
  ++g_last.count;
  g_last.format = format;
  g_last.quality = quality;
  out.clear();
  // Comes after the bookkeeping, so a forced failure still counts as an attempt, and before the
  // texture check, so a null texture also uses up one forced failure.
  if (g_failures > 0) {
    --g_failures;
    return 0;
  }
  if (texture == nullptr || texture->GetWidth() == 0 || texture->GetHeight() == 0) return 0;
  WriteTga(texture->GetWidth(), texture->GetHeight(), out);
  return 1;
}

SavedImageInfo GetLastImageSave() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_last;
}

void FailNextImageSaves(int count) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_failures = count < 0 ? 0 : count;
}

}  // namespace KIV
