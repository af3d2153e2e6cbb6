// Fuzz target: any bytes as a text-format file read by a texture writer, which then writes a text
// with a fixed font into a texture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gamelibs/fuzz/FuzzFiles.h"
#include "gamelibs/textures/GfxFont.h"
#include "gamelibs/textures/TextureWriter.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"
#include "xmllib/ZL_XmlDoc.h"

// Has a texture writer load the input as its configuration, then queues one text for a small
// destination texture and runs the engine's sync point. The engine and the font are built on the
// first call and kept, so later inputs pay only for the configuration, the texture and the write.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return 0;
  xml->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  static KIV::CEngine* engine = new KIV::CEngine();
  static CGfxFont* font = [] {
    KIV::DdsInfo info;
    info.width = 64;
    info.height = 64;
    std::vector<KIV::uint8> page;
    KIV::WriteDds(info, page, 0);
    const std::string path = fuzzfiles::WriteInput("Writer_0.dds", page.data(), page.size());
    // The only glyph is character 65, 'A', so the 'B' and the spaces in the text written below
    // have no glyph in this font.
    const std::string fnt =
        "<font><pages><page file=\"Writer_0.png\"/></pages><chars>"
        "<char id=\"65\" x=\"0\" y=\"0\" width=\"16\" height=\"16\" xoffset=\"0\" yoffset=\"0\" xadvance=\"18\" page=\"0\"/>"
        "</chars></font>";
    fuzzfiles::WriteInput("Writer.fnt", reinterpret_cast<const uint8_t*>(fnt.data()), fnt.size());
    // Cutting after the last '/' leaves the folder with its slash: "tmp/Writer_0.dds" gives
    // "tmp/".
    return KIV::NewObject<CGfxFont>(nullptr, path.substr(0, path.rfind('/') + 1).c_str(), "Writer");
  }();
  const std::string path = fuzzfiles::WriteInput("Format.xml", data, size);
  KIV::CRenderDevice* device = KIV::CRenderDevice::GetDefault();
  KIV::ITexture* destination = device->CreateTexture(0x8E6B3A0Fu, "Destination", 64, 16, 1, 0, 0);
  {
    // The inner block ends the writer's life before the destination texture is released.
    TextureWriter writer(engine);
    writer.SetFont(font);
    writer.LoadConfig(path.c_str());
    writer.QueueWrite(nullptr, destination, u"AAA B A", nullptr);
    engine->GetThreadManager()->RunSyncPoint();
  }
  KIV::SafeRelease(destination);
  device->ClearDrawLog();
  return 0;
}
