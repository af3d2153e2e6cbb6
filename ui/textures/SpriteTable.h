#pragma once
// UI::SpriteTable: the parsed ".lib" sprite table of one library: per texture page a map of sprite
// id to rectangle, and the texture id of each page. Tables are read once per process and kept in a
// registry by library id, also when their file could not be read.
//
// ".lib" (a text-struct file, text or binary form): the entry "NumTex" with the page count, the entry
// "NumSpr" with the record count, then the records: "szSprite" (name), "iTexNr" (page), "aiX" (left,
// right), "aiY" (top, bottom), "bRot", "bSkinned". A record of a page outside the table is skipped.
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"

namespace UI {

struct SpriteRect {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  bool rotated = false;
  bool skinned = false;
};

class SpriteTable {
 public:
  using Page = KIV::MapArray<KIV::CObjectId, SpriteRect, ::CObjectIdLess>;
  static constexpr int kPageCapacity = 64;
  static constexpr int kMaxPages = 1000;

  // Reads the file; the result is the loaded flag.
  bool Read(const char* path);
  bool IsLoaded() const { return m_loaded; }
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  const Page& GetPage(int index) const { return m_pages[index]; }
  const KIV::CObjectId& GetPageId(int index) const { return m_pageIds[index]; }
  int FindPage(const KIV::CObjectId& pageId) const;
  void AddPageId(const KIV::CObjectId& id);

 private:
  std::vector<Page> m_pages;
  std::vector<KIV::CObjectId> m_pageIds;
  bool m_loaded = false;
};

// Path rules of sprite libraries (D drive, R directory with its separator, N name, E extension):
// the table file D R N "\" N "." E; the page base D, R without a trailing "N/" or "N\", N "\" N,
// page k being the base and "%02d.dds".
std::string SpriteTableFile(const char* libraryPath);
std::string SpritePageFile(const char* libraryPath, int page);

// The registry. Registers (and reads) the table of a library on its first request, else raises its
// use count; answers the table's loaded flag, and the table.
bool LoadSpriteTable(const char* libraryPath, const SpriteTable** table);
const SpriteTable* FindSpriteTable(const KIV::CObjectId& libraryId);
// The first registered table that lists the page id, and the page's index.
const SpriteTable* FindSpriteTableOfPage(const KIV::CObjectId& pageId, int* page);
int GetSpriteTableUseCount(const KIV::CObjectId& libraryId);

}  // namespace UI
