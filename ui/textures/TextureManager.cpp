/*
 * Turns texture files, library pages and ready-made textures into reference-counted sprite
 * entries. Direct loads build their entries at once; asynchronous ones leave an id in m_pending
 * and are completed by Update, which takes the loader's results and either cuts a page into
 * sprites or adds one whole-texture sprite. AddSprite is the single place where entries are
 * created, and an entry is deleted when its count reaches zero. The serial ties a manager to its
 * requests in the loader. The texture folder and the placeholder are shared by all managers.
 */
#include "ui/textures/TextureManager.h"

#include <atomic>
#include <cstring>

#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/TextureCache.h"
#include "ui/textures/SpriteEntry.h"
#include "ui/textures/SpriteTable.h"

namespace UI {

namespace {

const KIV::LogContext& TextureLog() {
  static const KIV::LogContext log("/UI/TEXTURES");
  return log;
}

// Serials start at 1 and are not reused, so a late result of a destroyed manager can't be taken
// for one of a newer manager.
std::atomic<KIV::uint64> s_nextSerial{0};
std::string& TextureFolder() {
  static auto* folder = new std::string();
  return *folder;
}
KIV::CObjectId s_placeholderId;
SpriteEntry* s_placeholder = nullptr;

// Testing the first character keeps the second read inside the string when the path is empty.
bool HasDrive(const char* path) { return path[0] != '\0' && path[1] == ':'; }

}  // namespace

TextureManager::TextureManager(KIV::CRenderDevice* device, const char* name, TextureManagerAsyncLoader* loader)
    : m_device(device != nullptr ? device : KIV::CRenderDevice::GetDefault()),
      m_name(name != nullptr ? name : "UNNAMED"),
      m_serial(++s_nextSerial),
      m_loader(loader) {
  m_entries.Reserve(kEntryCapacity);
  m_libraries.Reserve(kLibraryCapacity);
  m_results.Reserve(kResultCapacity);
}

TextureManager::~TextureManager() { UnloadAll(); }

void TextureManager::SetTextureFolder(const char* folder) { TextureFolder() = folder != nullptr ? folder : ""; }
const char* TextureManager::GetTextureFolder() { return TextureFolder().c_str(); }

// Gives back the reference that FindSprite added for the caller. The pointer is therefore weak,
// and both Destroy and UnloadAll clear it when they delete that entry.
void TextureManager::SetPlaceholder(const char* name, SpriteEntry* entry) {
  s_placeholderId = KIV::CObjectId(name);
  s_placeholder = entry;
  if (entry != nullptr) --entry->m_count;
}

SpriteEntry* TextureManager::GetPlaceholder() { return s_placeholder; }

// Outside official QA mode no id matches, so the callers below follow their normal counted path.
bool TextureManager::IsPlaceholder(const KIV::CObjectId& id) {
  if (!IsOfficialQAMode()) return false;
  return id == s_placeholderId || (s_placeholder != nullptr && id == s_placeholder->GetId());
}

// Applying the rule twice changes nothing: with folder "GfxPak", "a.dds" becomes "GfxPak\a.dds",
// which then passes unchanged. Paths with a drive also pass unchanged, and null gives an empty
// string.
std::string TextureManager::PrefixedPath(const char* path) {
  const std::string& folder = TextureFolder();
  if (path == nullptr) return std::string();
  if (folder.empty() || HasDrive(path) || std::strncmp(path, folder.c_str(), folder.size()) == 0) return path;
  return folder + "\\" + path;
}

SpriteEntry* TextureManager::Entry(const KIV::CObjectId& id) const {
  SpriteEntry* const* entry = m_entries.Find(id);
  return entry != nullptr ? *entry : nullptr;
}

int TextureManager::GetCount(const KIV::CObjectId& id) const {
  const SpriteEntry* entry = Entry(id);
  return entry != nullptr ? entry->GetCount() : 0;
}

// A returned texture carries a reference that the caller must release. Null with queued set means
// the file will arrive through Update; null without it means the load failed or could not be
// queued.
KIV::ITexture* TextureManager::LoadTextureFile(const char* path, const KIV::CObjectId& id, int flags, bool async,
                                               bool* queued) {
  *queued = false;
  const std::string file = PrefixedPath(path);
  KIV::TextureInfo info;
  if (KIV::ITexture* cached = KIV::TSingleton<KIV::TextureCache>::GetInstance()->Find(file.c_str(), &info, 1)) {
    return cached;
  }
  if (async) {
    if (m_loader != nullptr) {
      *queued = m_loader->RequestLoad(m_serial, id, file.c_str(), flags);
      if (*queued) m_pending.PushBack(id);
    }
    return nullptr;
  }
  return m_device->CreateTextureFromFile(file.c_str(), path, flags, 3, 0, 1);
}

// An id that already exists wins: its count goes up and the texture and coordinates passed in are
// ignored. A new entry takes its own texture reference, so callers still release theirs.
SpriteEntry* TextureManager::AddSprite(KIV::ITexture* texture, const KIV::CObjectId& id, const KIV::GVector2& uv0,
                                       const KIV::GVector2& uv1, bool rotated, bool skinned) {
  if (SpriteEntry* entry = Entry(id)) {
    ++entry->m_count;
    return entry;
  }
  auto* entry = new (std::nothrow) SpriteEntry(id, texture, uv0, uv1, rotated, skinned);
  if (entry == nullptr) return nullptr;
  entry->m_count = 1;
  m_entries.InsertOrAssign(id, entry);
  return entry;
}

// An existing entry only gains a reference, with no file access. For an asynchronous load, true
// can mean merely that the request was queued.
bool TextureManager::LoadTextureWithId(const char* path, const KIV::CObjectId& id, int flags, bool async) {
  if (IsPlaceholder(id)) return true;
  if (SpriteEntry* entry = Entry(id)) {
    ++entry->m_count;
    return true;
  }
  bool queued = false;
  KIV::ITexture* texture = LoadTextureFile(path, id, flags, async, &queued);
  if (texture == nullptr) return queued;
  SpriteEntry* entry = AddSprite(texture, id, {0.0f, 0.0f}, {1.0f, 1.0f}, false, false);
  if (m_loader != nullptr) m_loader->TransferPending(m_serial, entry);
  // The entry holds its own reference by now; this drops the one from the load, also when no entry
  // could be made.
  texture->Release();
  return entry != nullptr;
}

bool TextureManager::LoadTexture(const char* path, int flags, bool async) {
  return LoadTextureWithId(path, KIV::CObjectId(path), flags, async);
}

// Table rectangles are in pixels, while entries need fractions of the page: on a page 256 wide,
// edges 64 and 128 become 0.25 and 0.5.
void TextureManager::MakePageSprites(const SpriteTable& table, int page, KIV::ITexture* texture) {
  const float w = static_cast<float>(texture->GetWidth());
  const float h = static_cast<float>(texture->GetHeight());
  for (const auto& sprite : table.GetPage(page)) {
    const SpriteRect& r = sprite.value;
    AddSprite(texture, sprite.key, {r.x0 / w, r.y0 / h}, {r.x1 / w, r.y1 / h}, r.rotated, r.skinned);
  }
}

bool TextureManager::LoadSpriteLibrary(const char* path, int flags, bool async) {
  if (path == nullptr || path[0] == '\0') return false;
  const KIV::CObjectId library(path);
  // A library loaded before is not read again. Each of its sprites that exists gains one
  // reference, matching the one that UnloadSpriteLibrary takes from each.
  if (m_libraries.Find(library) != nullptr) {
    if (const SpriteTable* table = FindSpriteTable(library)) {
      for (int k = 0; k < table->GetPageCount(); ++k) {
        for (const auto& sprite : table->GetPage(k)) {
          if (SpriteEntry* entry = Entry(sprite.key)) ++entry->m_count;
        }
      }
    }
    return true;
  }
  const SpriteTable* table = nullptr;
  if (!LoadSpriteTable(path, &table) || table == nullptr) return false;
  for (int k = 0; k < table->GetPageCount(); ++k) {
    const std::string file = SpritePageFile(path, k);
    const KIV::CObjectId pageId(file.c_str());
    KIV::ITexture* texture = nullptr;
    bool loadedHere = false;
    bool queued = false;
    // The page may already be a sprite of its own under its file id. Its texture is then only
    // borrowed from that entry, and loadedHere stays false so that it isn't released below.
    if (SpriteEntry* existing = Entry(pageId)) {
      texture = existing->GetTexture();
    } else {
      texture = LoadTextureFile(file.c_str(), pageId, flags, async, &queued);
      loadedHere = texture != nullptr;
    }
    if (texture == nullptr) {
      if (async && queued) continue;  // its sprites are made when it arrives
      TextureLog().Warning("sprite library \"%s\": page \"%s\" not loaded", path, file.c_str());
      return false;
    }
    MakePageSprites(*table, k, texture);
    if (loadedHere) texture->Release();
  }
  // Marked only after every page was loaded or queued; an early return above leaves the library
  // unmarked.
  m_libraries.InsertOrAssign(library, true);
  return true;
}

bool TextureManager::IsPendingId(const KIV::CObjectId& id) const {
  for (const KIV::CObjectId& pending : m_pending) {
    if (pending == id) return true;
  }
  return false;
}

// Removes a single element even if the id occurs more often, since each element stands for one
// request.
void TextureManager::RemovePending(const KIV::CObjectId& id) {
  for (int i = 0; i < m_pending.Count(); ++i) {
    if (m_pending[i] == id) {
      m_pending.EraseAt(i);
      return;
    }
  }
}

bool TextureManager::UnloadSpriteLibrary(const KIV::CObjectId& library) {
  if (m_libraries.Find(library) == nullptr) return false;
  if (const SpriteTable* table = FindSpriteTable(library)) {
    for (int k = 0; k < table->GetPageCount(); ++k) {
      for (const auto& sprite : table->GetPage(k)) {
        // A sprite without an entry may belong to a page still on its way. One request for that
        // page is then withdrawn, and the rest of its sprites are skipped so that it isn't
        // withdrawn again for each of them.
        if (ReleaseTexture(sprite.key)) continue;
        const KIV::CObjectId& pageId = table->GetPageId(k);
        if (IsPendingId(pageId) && m_loader != nullptr && m_loader->Cancel(m_serial, pageId, false)) {
          RemovePending(pageId);
          break;
        }
      }
    }
  }
  m_libraries.Erase(library);
  return true;
}

SpriteEntry* TextureManager::FindSprite(const KIV::CObjectId& id) {
  if (id.IsEmpty()) return nullptr;
  if (IsPlaceholder(id)) return s_placeholder;
  SpriteEntry* entry = Entry(id);
  if (entry != nullptr) ++entry->m_count;
  return entry;
}

// The slot is erased before the entry is deleted, so the map is not left with a dangling pointer
// and an id that refers to the entry's own id is still readable.
void TextureManager::Destroy(const KIV::CObjectId& id) {
  SpriteEntry* entry = Entry(id);
  if (entry == s_placeholder) s_placeholder = nullptr;
  m_entries.Erase(id);
  delete entry;
}

// Undoes one load or one FindSprite. Without an entry, the reference can still be an open request,
// which is cancelled in the loader and then removed from m_pending.
bool TextureManager::ReleaseTexture(const KIV::CObjectId& id) {
  if (id.IsEmpty()) return false;
  if (IsPlaceholder(id)) return true;
  if (SpriteEntry* entry = Entry(id)) {
    if (--entry->m_count <= 0) Destroy(id);
    return true;
  }
  if (m_loader == nullptr || !m_loader->Cancel(m_serial, id, false)) return false;
  // The manager's list keeps one element per request.
  RemovePending(id);
  return true;
}

// The caller keeps its own texture reference in every case; a new entry adds another one.
bool TextureManager::RegisterTexture(KIV::ITexture* texture, const KIV::CObjectId& id) {
  if (SpriteEntry* entry = Entry(id)) {
    ++entry->m_count;
    return false;
  }
  if (texture == nullptr) return false;
  return AddSprite(texture, id, {0.0f, 0.0f}, {1.0f, 1.0f}, false, false) != nullptr;
}

bool TextureManager::IsPending(const KIV::CObjectId& id) const {
  if (IsPlaceholder(id)) return s_placeholder != nullptr;
  return m_loader != nullptr && m_loader->FindPending(m_serial, id) > 0;
}

void TextureManager::Update() {
  if (m_loader == nullptr || m_loader->TakeResults(m_serial, m_results) == 0) return;
  for (TextureLoadResult& result : m_results) {
    // The list holds one element per request; the result answers all of them.
    for (int i = 0; i < (result.count > 0 ? result.count : 1); ++i) RemovePending(result.id);
    int page = -1;
    // A page id found in a table means the texture must be cut into that table's sprites;
    // otherwise it becomes one whole-texture sprite under the requested id.
    const SpriteTable* table = FindSpriteTableOfPage(result.id, &page);
    if (table != nullptr) {
      if (result.texture != nullptr) MakePageSprites(*table, page, result.texture);
    } else if (result.texture != nullptr) {
      SpriteEntry* entry = AddSprite(result.texture, result.id, {0.0f, 0.0f}, {1.0f, 1.0f}, false, false);
      // AddSprite has counted one request, so the others are added here: three requests for one
      // file give 1 + 2 = 3 references.
      if (entry != nullptr) entry->m_count += result.count - 1;
    }
    // TakeResults passed the texture reference on with the result; the entries made above hold
    // their own.
    KIV::SafeRelease(result.texture);
  }
  // TakeResults appends, so the list must be empty before the next call or these results would be
  // handled twice.
  m_results.Clear();
}

// Deletes entries even if clients still hold references, so pointers from FindSprite are invalid
// afterwards.
void TextureManager::UnloadAll() {
  while (!m_libraries.IsEmpty()) {
    // A copy, because unloading erases the very element this key is stored in.
    const KIV::CObjectId library = m_libraries[0].key;
    UnloadSpriteLibrary(library);
  }
  if (m_loader != nullptr) m_loader->RemoveManager(m_serial);
  m_pending.Clear();
  // Each pass takes one reference from every entry, so an entry with count 3 goes in the third
  // pass. Running backwards keeps the remaining indices valid after EraseAt.
  while (!m_entries.IsEmpty()) {
    for (int i = m_entries.Count() - 1; i >= 0; --i) {
      SpriteEntry* entry = m_entries[i].value;
      if (--entry->m_count <= 0) {
        if (entry == s_placeholder) s_placeholder = nullptr;
        m_entries.EraseAt(i);
        delete entry;
      }
    }
  }
}

}  // namespace UI
