// Fuzz target: any bytes as a ".lib" sprite table. The first byte chooses the form: 0 the bytes as
// they are, 1 after a "TXT1" tag, 2 after a "BIN1" tag, 3 after a "TXT0" tag. The table is read and
// every page and sprite walked; then a texture manager loads it as a library over a fixed page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/render/RenderDevice.h"
#include "ui/textures/SpriteTable.h"
#include "ui/textures/TextureManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size < 1) return 0;
  static const bool ready = [] {
    fuzzsupport::StartFileLayer();
    KIV::DdsInfo info;
    info.width = 32;
    info.height = 16;
    std::vector<KIV::uint8> page;
    KIV::WriteDds(info, page, 0);
    fuzzsupport::WriteHostFile("Fuzz/Fuzz00.dds", std::string(page.begin(), page.end()));
    return true;
  }();
  (void)ready;
  static const char* const kTags[4] = {"", "TXT1", "BIN1", "TXT0"};
  std::string bytes = kTags[data[0] & 3];
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzzsupport::WriteHostFile("Fuzz.lib", bytes);

  UI::SpriteTable table;
  table.Read("Fuzz.lib");
  volatile float sum = 0.0f;
  for (int k = 0; k < table.GetPageCount(); ++k) {
    for (const auto& sprite : table.GetPage(k)) sum = sum + sprite.value.x1 - sprite.value.y0;
  }
  // The registry keeps every table it read: the same path each time keeps it to one table, so the
  // manager's load of the library covers its page and sprite steps over the first input's table.
  UI::TextureManager manager(nullptr, "Fuzz", nullptr);
  manager.LoadSpriteLibrary("Fuzz.lib", 4, false);
  manager.UnloadSpriteLibrary(KIV::CObjectId("Fuzz.lib"));
  return 0;
}
