/*
 * Turns index ranges into load and release calls on the texture manager and keeps, in name mode, a
 * loaded flag, a kind flag and an id for each index. Load sets the flags that Unload and SetNames
 * later read to choose the matching release call. Group mode keeps no such record and passes on
 * each name of each group in the range.
 */
#include "ui/textures/TextureManagerBrowser.h"

#include <cstring>

#include "ui/textures/TextureManager.h"

namespace UI {

bool IsSpriteLibraryName(const char* name) {
  const size_t length = name != nullptr ? std::strlen(name) : 0;
  // The length test comes first so that name + length - 4 stays inside the string.
  return length >= 4 && strncasecmp(name + length - 4, ".lib", 4) == 0;
}

void TextureManagerBrowser::LoadName(const char* name, bool async) {
  if (IsSpriteLibraryName(name)) {
    m_manager->LoadSpriteLibrary(name, 4, async);
  } else {
    m_manager->LoadTexture(name, 4, async);
  }
}

void TextureManagerBrowser::ReleaseIndex(unsigned int index) {
  if (!m_ids[index].IsEmpty()) {
    if (m_library[index]) {
      m_manager->UnloadSpriteLibrary(m_ids[index]);
    } else {
      m_manager->ReleaseTexture(m_ids[index]);
    }
  }
  m_loaded[index] = false;
}

void TextureManagerBrowser::Load(unsigned int first, unsigned int count, bool async) {
  if (m_manager == nullptr) return;
  // Added in 64 bits so that a large count cannot wrap: first 10 with count 4294967295 gives
  // 4294967305, and the loops then stop at the end of the list.
  const unsigned long long end = static_cast<unsigned long long>(first) + count;
  if (m_groups != nullptr) {
    for (unsigned long long i = first; i < end && i < m_groups->size(); ++i) {
      for (const std::string& name : (*m_groups)[i]) LoadName(name.c_str(), async);
    }
    return;
  }
  if (m_names == nullptr) return;
  for (unsigned long long i = first; i < end && i < m_names->size() && i < m_ids.size(); ++i) {
    const char* name = (*m_names)[i];
    // An index already loaded is skipped, so overlapping ranges do not request its file twice.
    if (m_loaded[i] || name == nullptr) continue;
    LoadName(name, async);
    m_library[i] = IsSpriteLibraryName(name);
    m_loaded[i] = true;
  }
}

void TextureManagerBrowser::Unload(unsigned int first, unsigned int count) {
  if (m_manager == nullptr) return;
  const unsigned long long end = static_cast<unsigned long long>(first) + count;
  if (m_groups != nullptr) {
    for (unsigned long long i = first; i < end && i < m_groups->size(); ++i) {
      for (const std::string& name : (*m_groups)[i]) {
        const KIV::CObjectId id(name.c_str());
        if (IsSpriteLibraryName(name.c_str())) {
          m_manager->UnloadSpriteLibrary(id);
        } else {
          m_manager->ReleaseTexture(id);
        }
      }
    }
    return;
  }
  if (m_names == nullptr) return;
  for (unsigned long long i = first; i < end && i < m_names->size() && i < m_ids.size(); ++i) {
    if (m_loaded[i]) ReleaseIndex(static_cast<unsigned int>(i));
  }
}

void TextureManagerBrowser::SetNames(const std::vector<const char*>* names) {
  if (names == nullptr) {
    m_loaded.clear();
    m_library.clear();
    m_ids.clear();
    m_names = nullptr;
    return;
  }
  // Runs before the arrays change, because ReleaseIndex needs the old id and kind. Going from a,
  // b, c to a, x keeps index 0 loaded and releases 1 and 2.
  for (unsigned int i = 0; i < m_ids.size(); ++i) {
    if (!m_loaded[i]) continue;
    const KIV::CObjectId next(i < names->size() ? (*names)[i] : nullptr);
    if (i >= names->size() || next != m_ids[i]) ReleaseIndex(i);
  }
  m_loaded.resize(names->size(), false);
  m_library.resize(names->size(), false);
  m_ids.clear();
  for (const char* name : *names) m_ids.emplace_back(name);
  m_names = names;
}

}  // namespace UI
