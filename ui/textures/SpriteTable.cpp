/*
 * Parses sprite tables into per-page maps and keeps them in a process-wide registry keyed by the
 * 64-bit library id. LoadSpriteTable derives the table path, lets SpriteTable::Read fill the
 * pages, then adds one page id per page from SpritePageFile. Those ids let a texture that arrives
 * later be traced back to its table and page index. The registry takes no lock, so its callers
 * must not run at the same time.
 */
#include "ui/textures/SpriteTable.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "genericlib/PathHelpers.h"
#include "genericlib/textstruct/RWStruct.h"
#include "kiv/core/LogContext.h"

namespace UI {

namespace {

const KIV::LogContext& TableLog() {
  static const KIV::LogContext log("/UI/TEXTURES/DEF");
  return log;
}

struct SpriteRecord {
  char szSprite[256];
  KIV::int32 iTexNr;
  KIV::int32 aiX[2];
  KIV::int32 aiY[2];
  KIV::uint8 bRot;
  KIV::uint8 bSkinned;
};

// Ties each field name of the file to its place in SpriteRecord. The offsets and element counts (2
// for the edge pairs) must follow the struct, and the field count in kSpriteDescription must
// follow this list.
const RWStructField kSpriteFields[] = {
    {"szSprite", kRWFieldString, offsetof(SpriteRecord, szSprite), nullptr, 1, 256},
    {"iTexNr", kRWFieldInt, offsetof(SpriteRecord, iTexNr), nullptr, 1, 0},
    {"aiX", kRWFieldInt, offsetof(SpriteRecord, aiX), nullptr, 2, 0},
    {"aiY", kRWFieldInt, offsetof(SpriteRecord, aiY), nullptr, 2, 0},
    {"bRot", kRWFieldBool, offsetof(SpriteRecord, bRot), nullptr, 1, 0},
    {"bSkinned", kRWFieldBool, offsetof(SpriteRecord, bSkinned), nullptr, 1, 0},
};
const RWStructDescription kSpriteDescription = {sizeof(SpriteRecord), 6, kSpriteFields};

struct PathParts {
  char drive[260] = {};
  char directory[260] = {};
  char name[260] = {};
  char extension[260] = {};
};

PathParts Split(const char* path) {
  PathParts parts;
  SplitPath(path, parts.drive, sizeof parts.drive, parts.directory, sizeof parts.directory, parts.name,
            sizeof parts.name, parts.extension, sizeof parts.extension);
  return parts;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct Registration {
  int useCount = 0;
  SpriteTable table;
};

// Lives for the whole process, as the tables it holds.
std::map<KIV::uint64, std::unique_ptr<Registration>>& Registry() {
  static auto* registry = new std::map<KIV::uint64, std::unique_ptr<Registration>>();
  return *registry;
}

}  // namespace

// The table sits in a subfolder named after the library: "gfx/icons.lib" becomes
// "gfx/icons\icons.lib".
std::string SpriteTableFile(const char* libraryPath) {
  const PathParts p = Split(libraryPath);
  return std::string(p.drive) + p.directory + p.name + "\\" + p.name + p.extension;
}

std::string SpritePageFile(const char* libraryPath, int page) {
  const PathParts p = Split(libraryPath);
  std::string directory = p.directory;
  const std::string name = p.name;
  // A path that already points into the library's own folder must not get that folder twice. With
  // directory "gfx/icons/" and name "icons", erasing from 10 - 5 - 1 = 4 leaves "gfx/", so page 3
  // becomes "gfx/icons\icons03.dds", the same as for a path outside the folder.
  if (!name.empty() && EndsWith(directory, name + "/")) directory.erase(directory.size() - name.size() - 1);
  if (!name.empty() && EndsWith(directory, name + "\\")) directory.erase(directory.size() - name.size() - 1);
  char number[16];
  std::snprintf(number, sizeof number, "%02d", page);
  return std::string(p.drive) + directory + name + "\\" + name + number + ".dds";
}

int SpriteTable::FindPage(const KIV::CObjectId& pageId) const {
  for (size_t i = 0; i < m_pageIds.size(); ++i) {
    if (m_pageIds[i] == pageId) return static_cast<int>(i);
  }
  return -1;
}

// Ids must be added in page order, because FindPage answers the position in this list as the page
// index.
void SpriteTable::AddPageId(const KIV::CObjectId& id) {
  if (FindPage(id) < 0) m_pageIds.push_back(id);
}

// The loaded flag is set once both counts are valid. After that a record that can't be read only
// ends the loop, and the sprites read so far stay.
bool SpriteTable::Read(const char* path) {
  CRWStruct reader;
  const int slot = reader.Open(path, false);
  if (slot < 0) return false;
  if (!reader.FindEntry(slot, "NumTex")) return false;
  const int pages = reader.ReadCount(slot);
  if (pages < 1) return false;
  if (pages > kMaxPages) {
    TableLog().Warning("\"%s\": %d texture pages refused", path, pages);
    return false;
  }
  m_pages.assign(static_cast<size_t>(pages), Page());
  for (Page& page : m_pages) page.Reserve(kPageCapacity);
  if (!reader.FindEntry(slot, "NumSpr")) return false;
  const int records = reader.ReadCount(slot);
  if (records < 1) return false;
  m_loaded = true;
  SpriteRecord record{};
  for (int i = 0; i < records; ++i) {
    // The record buffer is reused, so these fields are reset to page 0, not rotated and not
    // skinned before each read.
    record.iTexNr = 0;
    record.bRot = 0;
    record.bSkinned = 0;
    if (!reader.Read(slot, &record, &kSpriteDescription, false)) break;
    // The page number comes from the file and is checked before it indexes m_pages.
    if (record.iTexNr < 0 || record.iTexNr >= pages) continue;
    // Forces a terminator, since the id is built from the name as a C string.
    record.szSprite[sizeof record.szSprite - 1] = '\0';
    SpriteRect rect;
    rect.x0 = static_cast<float>(record.aiX[0]);
    rect.y0 = static_cast<float>(record.aiY[0]);
    rect.x1 = static_cast<float>(record.aiX[1]);
    rect.y1 = static_cast<float>(record.aiY[1]);
    rect.rotated = record.bRot != 0;
    rect.skinned = record.bSkinned != 0;
    m_pages[static_cast<size_t>(record.iTexNr)].InsertOrAssign(KIV::CObjectId(record.szSprite), rect);
  }
  return m_loaded;
}

bool LoadSpriteTable(const char* libraryPath, const SpriteTable** table) {
  const KIV::CObjectId id(libraryPath);
  auto& registry = Registry();
  auto found = registry.find(id.ToUInt64());
  if (found != registry.end()) {
    ++found->second->useCount;
    if (table != nullptr) *table = &found->second->table;
    return true;
  }
  // Held on the heap, so the table address given out stays valid when the pointer is moved into
  // the map and when other libraries are added.
  auto registration = std::make_unique<Registration>();
  registration->useCount = 1;
  SpriteTable& t = registration->table;
  // The subfolder file is tried first, then the given path itself. The table is replaced in
  // between, so pages sized by a failed first read don't leak into the second.
  if (!t.Read(SpriteTableFile(libraryPath).c_str())) {
    t = SpriteTable();
    t.Read(libraryPath);
  }
  // Page ids follow the page files, so that a page delivered later finds its table.
  for (int k = 0; k < t.GetPageCount(); ++k) t.AddPageId(KIV::CObjectId(SpritePageFile(libraryPath, k).c_str()));
  const bool loaded = t.IsLoaded();
  if (table != nullptr) *table = &t;
  registry.emplace(id.ToUInt64(), std::move(registration));
  return loaded;
}

const SpriteTable* FindSpriteTable(const KIV::CObjectId& libraryId) {
  auto& registry = Registry();
  const auto found = registry.find(libraryId.ToUInt64());
  return found != registry.end() ? &found->second->table : nullptr;
}

// Walks the registered tables in order of library id and stops at the first match; page is written
// only on success.
const SpriteTable* FindSpriteTableOfPage(const KIV::CObjectId& pageId, int* page) {
  for (const auto& entry : Registry()) {
    const int index = entry.second->table.FindPage(pageId);
    if (index >= 0) {
      if (page != nullptr) *page = index;
      return &entry.second->table;
    }
  }
  return nullptr;
}

int GetSpriteTableUseCount(const KIV::CObjectId& libraryId) {
  auto& registry = Registry();
  const auto found = registry.find(libraryId.ToUInt64());
  return found != registry.end() ? found->second->useCount : 0;
}

}  // namespace UI
