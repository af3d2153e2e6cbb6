/*
 * Answers the content browser's requests from a folder listing, with no state carried between
 * calls except the cached file system pointer. Populate does the real work: it looks up the
 * category, checks its folder, lists the files, runs each path through Accepts and hands the
 * resulting items to the operation. The other requests have nothing to prepare and set their
 * result at once. A caller can therefore read the result as soon as a call returns.
 */
#include "savesystem/content/DiscContentSource.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Allocator.h"
#include "kiv/files/FileSystem.h"
#include "savesystem/content/ContentCategory.h"
#include "savesystem/content/ContentIds.h"
#include "savesystem/content/ContentItem.h"
#include "savesystem/content/ContentOperation.h"

namespace {

// A folder of the game's file system (a drive in front is allowed): not absolute and without a ".."
// component, so that a category cannot list folders outside it.
bool DiscSourceFolderIsInside(const char* folder) {
  // Walks the path one component at a time, cutting at either slash: "a/../b" yields "a", then
  // ".." and fails, while "a..b" is one component of length 4 and passes. An empty folder passes
  // too.
  if (folder == nullptr || folder[0] == '/' || folder[0] == '\\') return false;
  const char* part = folder;
  while (true) {
    const size_t length = std::strcspn(part, "/\\");
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    if (part[length] == '\0') return true;
    part += length + 1;
  }
}

}  // namespace

const ClassID DiscContentSource::s_ClassID("DiscContentSource", &ContentSource::s_ClassID);

ContentSource* DiscContentSource::Create(IContentCreator* creator, KIV::CEngine* engine) {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(DiscContentSource), "", 0, "", KIV::kAllocObject);
  if (block == nullptr) return nullptr;
  return new (block) DiscContentSource(creator, engine);
}

DiscContentSource::DiscContentSource(IContentCreator* creator, KIV::CEngine* engine) : ContentSource(creator, engine) {}

const ClassID& DiscContentSource::GetClassID() const { return s_ClassID; }

ContentCategory* DiscContentSource::CreateCategory() {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(DiscCategory), "", 0, "", KIV::kAllocObject);
  return block != nullptr ? new (block) DiscCategory : nullptr;
}

bool DiscContentSource::Accepts(const DiscCategory& category, const char* path) {
  if (path == nullptr || category.m_ExtensionFilters.IsEmpty() || category.m_NameFilters.IsEmpty()) return false;
  // The file name follows the last separator; the extension follows the file name's last dot.
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/' || *c == '\\' || *c == ':') name = c + 1;
  }
  // For "data/maps/a.b.txt" the name is "a.b.txt", which splits into "a.b" and "txt". A name
  // without a dot counts as all file name, with an empty extension.
  const char* dot = std::strrchr(name, '.');
  const std::string fileName(name, dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name));
  const std::string extension(dot != nullptr ? dot + 1 : "");
  bool extensionPasses = false;
  // One match anywhere in the extension is enough, and case counts: the filter "av" passes "sav",
  // but "AV" does not.
  for (const auto& filter : category.m_ExtensionFilters) {
    if (extension.find(filter.c_str()) != std::string::npos) {
      extensionPasses = true;
      break;
    }
  }
  if (!extensionPasses) return false;
  for (const auto& filter : category.m_NameFilters) {
    if (fileName.find(filter.c_str()) != std::string::npos) return true;
  }
  return false;
}

void DiscContentSource::Populate(const CObjectId& categoryKey, const ItemList&, ContentOperation* operation) {
  m_bBusy = 1;
  // The cast is unchecked: it relies on this source's categories being the DiscCategory objects
  // that CreateCategory makes.
  const auto* category = static_cast<const DiscCategory*>(FindCategory(categoryKey));
  if (category == nullptr) {
    ContentSourceLog().Warning("the disc source has no category %016llx",
                               static_cast<unsigned long long>(categoryKey.ToUInt64()));
    m_bBusy = 0;
    m_bRefreshRequested = 0;
    if (operation != nullptr) operation->SetResult(ContentBrowserIds::RESULT_STOP);
    return;
  }
  // Looked up on first use and then kept. While it is still null the listing stays empty, and the
  // next call tries again.
  if (m_pFileSystem == nullptr) m_pFileSystem = KIV::IFileSystem::GetCurrent();
  std::vector<std::string> files;
  std::vector<std::string> folders;
  if (!DiscSourceFolderIsInside(category->m_Folder.c_str())) {
    ContentSourceLog().Error("the folder \"%s\" is outside the game's files: nothing is listed", category->m_Folder.c_str());
  } else if (m_pFileSystem != nullptr) {
    m_pFileSystem->ListFolder(category->m_Folder.c_str(), category->m_bRecursive, &files, &folders);
  }
  KIV::uint32 position = 0;
  for (const std::string& path : files) {
    if (!Accepts(*category, path.c_str())) continue;
    // The operation takes the item over. Without an operation nobody would own it, so it is
    // deleted here.
    ContentItem* item = m_pCreator != nullptr ? m_pCreator->CreateItem(category->m_ContentClassId, path.c_str()) : nullptr;
    if (item != nullptr && operation != nullptr) {
      operation->AddItem(position, item);
      operation->MarkReady(position);
    } else if (item != nullptr) {
      MemDelete(item);
    }
    // Counts accepted files, not created items: if the creator returns null for the second of
    // three files, the items sit at 0 and 2.
    ++position;
    if (m_bRefreshRequested != 0) break;
  }
  m_bBusy = 0;
  m_bRefreshRequested = 0;
  // An empty listing and a rejected folder also end here with RESULT_PROCEED; only an unknown
  // category answers RESULT_STOP.
  if (operation != nullptr) operation->SetResult(ContentBrowserIds::RESULT_PROCEED);
}

// Creates nothing: the items of this source come from Populate alone.
void DiscContentSource::CountAndCreate(const CObjectId&, ContentOperation* operation) {
  if (operation != nullptr) operation->SetResult(ContentBrowserIds::RESULT_PROCEED);
}

void DiscContentSource::Load(const CObjectId&, ContentItem*, ContentOperation* operation) {
  m_bRefreshRequested = 0;
  m_bBusy = 0;
  if (operation != nullptr) operation->SetResult(ContentBrowserIds::RESULT_PROCEED);
}

void DiscContentSource::RunCustom(const CObjectId&, ContentItem*, ContentOperation* operation) {
  m_bRefreshRequested = 0;
  if (operation != nullptr) operation->SetResult(ContentBrowserIds::RESULT_PROCEED);
}
