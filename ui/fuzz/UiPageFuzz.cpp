// Fuzz target: any bytes as the three files of the page layer, XML text cut by fuzzsupport::Split into
// a page file, a page list and a resource dictionary. A page manager loads the page with the
// dictionary, then every entry of every list of the page list (their own file names are replaced by
// the two fuzzed files, so that no input reads the host's files), and runs three frames of update
// and draw; then everything is unloaded and the manager shut down. A small font ("FlinxDefaultFont")
// and sprite library ("GfxPak\Overprint3d.lib") are on disk for the dictionaries to name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "ui/fonts/FontManager.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageManger.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/VertexManager.h"
#include "ui/textures/Resources.h"
#include "ui/widgets/Skin.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

std::string Dds(KIV::uint32 width, KIV::uint32 height) {
  KIV::DdsInfo info;
  info.width = width;
  info.height = height;
  std::vector<KIV::uint8> bytes;
  KIV::WriteDds(info, bytes, 0);
  return std::string(bytes.begin(), bytes.end());
}

struct Layer {
  KIV::CEngine engine;
  UI::VertexManager managers[3];
  bool ready = false;

  Layer() {
    fuzzsupport::StartTextFileLayer();
    fuzzsupport::WriteHostFile("Menu/Font/FlinxDefaultFont.fnt",
                               "<font><info spacing=\"0,0\"/><common lineHeight=\"20\" pages=\"1\"/>"
                               "<pages><page id=\"0\" file=\"FlinxDefaultFont_0.png\"/></pages><chars>"
                               "<char id=\"65\" x=\"0\" y=\"0\" width=\"12\" height=\"20\" xadvance=\"13\" page=\"0\"/>"
                               "</chars></font>");
    fuzzsupport::WriteHostFile("Menu/Font/FlinxDefaultFont_0.dds", Dds(32, 32));
    fuzzsupport::WriteHostFile("GfxPak/Overprint3d/Overprint3d.lib",
                               "TXT1\nNumTex\n1\nNumSpr\n2\n"
                               "szSprite Overprint3d_Panel\niTexNr 0\naiX 0 64\naiY 0 32\nbRot 0\nEndStruct\n"
                               "szSprite Overprint3d_Disc\niTexNr 0\naiX 0 32\naiY 32 64\nbRot 1\nEndStruct\n");
    fuzzsupport::WriteHostFile("GfxPak/Overprint3d/Overprint3d00.dds", Dds(128, 64));
    UI::FontManager::GetInstance()->SetEngineAndDefaultFont(nullptr, "FlinxDefaultFont", false);
    UI::Resources::GetInstance()->CreateTextureManager(nullptr);
    const KIV::uint32 counts[] = {4096};
    ready = true;
    for (UI::VertexManager& m : managers) ready = m.Init(&engine, "UI", counts, 1, 1) && ready;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1u << 20)) return 0;
  static Layer* layer = [] {
    const fuzzsupport::TempFolderScope setUp;
    return new Layer();
  }();
  if (!layer->ready) return 0;
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 3);
  fuzzsupport::WriteHostFile("Page.xml", parts[0]);
  fuzzsupport::WriteHostFile("List.xml", parts[1]);
  fuzzsupport::WriteHostFile("Resources.xml", parts[2]);

  {
    UI::PageManger manager;
    manager.Init(&layer->engine, layer->managers);
    manager.LoadPage("Page.xml", "Resources.xml");
    UI::PageManger::PageListCollection lists;
    XmlMetadataReader reader;
    if (reader.ReadFile("List.xml", &lists, UI::PageManger::PageListCollection::GetMetadata()) != nullptr) {
      for (UI::PageManger::PageList& list : lists.Lists) {
        for (UI::PageManger::PageEntry& entry : list.Entries) {
          // Only the input's files are read: an entry with a resource file gets the fuzzed one.
          entry.PageFileName = "Page.xml";
          if (!entry.ResourceFile.IsEmpty()) entry.ResourceFile = "Resources.xml";
        }
        KIV::CGrowableArray<CObjectId> loaded;
        manager.LoadPageList(list, loaded);
      }
    }
    for (int frame = 0; frame < 3; ++frame) {
      UI::VertexManager& written = layer->managers[UI::MT_Renderer::GetWriteIndex()];
      written.Lock();
      manager.UpdateAndDraw(1.0f / 60.0f);
      written.Unlock();
    }
    if (manager.GetPageCount() > 0) manager.RemovePage(manager.GetPage(0)->ID);
    manager.Shutdown();
  }
  return 0;
}
