/*
 * Keeps a movie's characters by id and its exported names. Ids start at 1 and index a flat array
 * at id - 1, so 0 can stand for "none" in every lookup. AddCharacter and AddImportedCharacter both
 * extend the array through Grow; the second also notes the id in m_imported, a sorted list that
 * tells Clear which entries belong to another movie.
 */
#include "movieplayer/parser/ZL_ZCharacterMng.h"

#include <cstring>

#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"

void CZL_ZExportAssets::AddAssets(KIV::uint16 id, const char* name) {
  if (m_uCount >= kMaxEntries) return;
  // The first name given to an id stays; later ones are ignored.
  for (int i = 0; i < m_uCount; ++i) {
    if (m_entries[i].id == id) return;
  }
  Entry& e = m_entries[m_uCount++];
  e.id = id;
  const std::size_t length = name != nullptr ? std::strlen(name) : 0;
  const std::size_t n = length < kNameSize - 1 ? length : kNameSize - 1;
  // A null name has length 0 and skips the copy, leaving an empty name.
  if (n > 0) std::memcpy(e.name, name, n);
  e.name[n] = '\0';
}

KIV::uint16 CZL_ZExportAssets::FindAsset(const char* name) const {
  if (name == nullptr) return 0;
  for (int i = 0; i < m_uCount; ++i) {
    if (std::strcmp(m_entries[i].name, name) == 0) return m_entries[i].id;
  }
  return 0;
}

CZL_ZCharacterMng::CZL_ZCharacterMng(CZL_ZFlashFile* file) : m_pFile(file) { m_imported.Reserve(128); }

CZL_ZCharacterMng::~CZL_ZCharacterMng() {
  Clear();
  m_characters.Free();
  m_imported.Free();
}

void CZL_ZCharacterMng::SetNFlashDefinedChars(KIV::uint16 count) {
  // The count is kept even when the array is left alone, because Grow uses it to size the array
  // again after Clear.
  m_uDefinedCount = count;
  if (!m_characters.IsEmpty()) return;
  if (m_characters.Resize(count)) {
    for (CZL_ZCharacter*& c : m_characters) c = nullptr;
  }
}

bool CZL_ZCharacterMng::Grow(KIV::uint32 id) {
  if (m_characters.IsEmpty() && m_uDefinedCount > 0) SetNFlashDefinedChars(m_uDefinedCount);
  if (id > static_cast<KIV::uint32>(m_characters.Count())) {
    const int old = m_characters.Count();
    if (!m_characters.Resize(static_cast<int>(id))) return false;
    // New slots must be null, as lookups and Clear read them. With 50 entries and id 60, indices
    // 50 to 59 are filled.
    for (int i = old; i < m_characters.Count(); ++i) m_characters[i] = nullptr;
  }
  return true;
}

void CZL_ZCharacterMng::AddCharacter(CZL_ZCharacter* character) {
  if (character == nullptr || character->GetId() == 0 || character->GetId() > 0xFFFF) return;
  if (!Grow(character->GetId())) return;
  m_characters[static_cast<int>(character->GetId()) - 1] = character;
}

CZL_ZCharacter* CZL_ZCharacterMng::GetCharacter(KIV::uint32 id) const {
  if (id == 0 || id > static_cast<KIV::uint32>(m_characters.Count())) return nullptr;
  return m_characters[static_cast<int>(id) - 1];
}

bool CZL_ZCharacterMng::IsImported(KIV::uint16 id) const {
  // Finds the first entry not below id, which needs m_imported in ascending order. For 7 in {3, 7,
  // 9} the range shrinks from 0..3 to 0..1 to 1..1, and index 1 matches.
  int low = 0, high = m_imported.Count();
  while (low < high) {
    const int mid = (low + high) / 2;
    if (m_imported[mid] < id) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low < m_imported.Count() && m_imported[low] == id;
}

void CZL_ZCharacterMng::AddImportedCharacter(KIV::uint16 id, CZL_ZCharacter* character) {
  // Unlike AddCharacter, an import never displaces an entry.
  if (id == 0 || GetCharacter(id) != nullptr) return;
  if (!Grow(id)) return;
  m_characters[id - 1] = character;
  // Inserting at the first id that is not smaller keeps the list ascending and free of duplicates,
  // as IsImported requires.
  int at = 0;
  while (at < m_imported.Count() && m_imported[at] < id) ++at;
  if (at < m_imported.Count() && m_imported[at] == id) return;
  m_imported.Insert(at, id);
}

void CZL_ZCharacterMng::Clear() {
  for (CZL_ZGarbage* g = m_pGarbageHead; g != nullptr;) {
    // The next link is fetched first, because Unlink takes g out of the list.
    CZL_ZGarbage* next = g->GetNext();
    g->Unlink();
    g = next;
  }
  m_pGarbageHead = nullptr;
  for (int i = 0; i < m_characters.Count(); ++i) {
    CZL_ZCharacter* c = m_characters[i];
    // The slot is emptied before the delete, so a lookup of this id from the destructor finds
    // null.
    m_characters[i] = nullptr;
    // A character entered under two ids (a later definition replaced it) is destroyed once: only
    // the entry under its own id owns it.
    if (c != nullptr && !IsImported(static_cast<KIV::uint16>(i + 1)) && c->GetId() == static_cast<KIV::uint32>(i + 1)) {
      delete c;
    }
  }
  m_characters.Clear();
  m_imported.Clear();
}
