// libFuzzer target of the content browser's configuration: any bytes (after a first byte that
// chooses the form) written as "Data/ContentBrowser.xml" in XML text or as its binary image, read by
// the browser; then every configured disc category is listed over a small pictures folder and every
// save category is counted and populated (there is no save system: the flows end at once) and the
// browser is stepped. Nothing may crash, hang, leak or read out of bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/files/FileSystem.h"
#include "savesystem/content/ContentBrowser.h"
#include "savesystem/content/ContentCategory.h"
#include "savesystem/content/ContentItem.h"
#include "savesystem/content/ContentOperation.h"
#include "savesystem/content/DiscContentSource.h"
#include "savesystem/content/SaveContentSource.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

struct BrowserFuzzFolder {
  BrowserFuzzFolder() {
    KIV::IFileSystem::MountDefaultFileSystem();
    CMixerFileSystem::Create();
    SetDefaultFileDevice(kFileDeviceFolders);
    // Made in the process's temporary folder, the working folder while an input runs.
    root = fuzzsupport::ProcessTempFolder();
    if (root.empty()) return;
    ::mkdir("Data", 0700);
    ::mkdir("Pictures", 0700);
    ::mkdir("Pictures/Photos", 0700);
    for (const char* name : {"Pictures/Photos/Photo_01.dds", "Pictures/Photos/Shot_01.dds", "Pictures/Photo.tga"}) {
      if (std::FILE* file = std::fopen(name, "wb")) std::fclose(file);
    }
  }
  std::string root;
};

void BrowserFuzzPut(const char* path, const uint8_t* data, size_t size) {
  if (std::FILE* file = std::fopen(path, "wb")) {
    if (size != 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
}

// Takes every item and word it is handed, and destroys the items.
class BrowserFuzzOperation : public ContentOperation {
 public:
  ~BrowserFuzzOperation() override {
    for (ContentItem* item : m_items) MemDelete(item);
    m_items.Free();
  }
  void SetResult(const CObjectId&) override { ++m_results; }
  void AddItem(KIV::uint32, ContentItem* item) override { m_items.PushBack(item); }
  void MarkReady(KIV::uint32) override {}
  void ReadHeader(ContentItem*, const HeaderFieldList&) override {}
  void ReceiveBuffer(ContentItem*, const KIV::uint8*, KIV::uint64) override {}

  KIV::CGrowableArray<ContentItem*> m_items;
  int m_results = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp("zeph_browser_fuzz");
  if (!inTemp.ok()) return 0;
  static BrowserFuzzFolder folder;
  if (size == 0) return 0;
  const bool image = (data[0] & 1) != 0;
  std::remove("Data/ContentBrowser.xml");
  std::remove("Data/ContentBrowser.bml");
  BrowserFuzzPut(image ? "Data/ContentBrowser.bml" : "Data/ContentBrowser.xml", data + 1, size - 1);
  CZL_XmlMng::GetInstance()->SetOptions(image ? 0 : CZL_AbsXmlMng::kOptionParseText);

  ContentBrowser* browser = ContentBrowser::GetInstance();
  browser->LoadSources(nullptr, ContentBrowser::kConfigFile);
  if (auto* disc = static_cast<DiscContentSource*>(browser->GetSource(DiscContentSource::s_ClassID.GetId()))) {
    BrowserFuzzOperation operation;
    for (int i = 0; i < disc->GetCategoryCount() && i < 16; ++i) disc->Populate(disc->GetCategoryKey(i), {}, &operation);
    disc->Populate(CObjectId("NoSuchCategory"), {}, &operation);
  }
  if (auto* save = static_cast<SaveContentSource*>(browser->GetSource(SaveContentSource::s_ClassID.GetId()))) {
    for (int i = 0; i < save->GetCategoryCount() && i < 16; ++i) {
      const CObjectId key = save->GetCategoryKey(i);
      BrowserFuzzOperation counted;
      save->CountAndCreate(key, &counted);
      browser->Update(0.016f);
      BrowserFuzzOperation populated;
      ContentSource::ItemList items;
      PictureContent picture("Photo_01");
      items.PushBack(&picture);
      save->Populate(key, items, &populated);
      browser->Update(0.016f);
      items.Free();
    }
  }
  KIV::TSingleton<ContentBrowser>::DestroyInstance();
  return 0;
}
