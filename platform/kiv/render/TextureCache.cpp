/*
 * Maps normalised file paths to textures and owns one reference to each entry. All access to the
 * map goes through one mutex, and every lookup goes through Key, so spellings of one path meet in
 * one slot.
 */
#include "kiv/render/TextureCache.h"

#include "kiv/render/RenderObjects.h"

namespace KIV {

TextureCache::~TextureCache() { Clear(); }

// Folds ASCII capitals and backslashes only: Maps\Road.DDS becomes maps/road.dds.
std::string TextureCache::Key(const char* path) {
  std::string key = path != nullptr ? path : "";
  for (char& c : key) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

ITexture* TextureCache::Find(const char* path, TextureInfo* info, int) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_textures.find(Key(path));
  if (found == m_textures.end()) return nullptr;
  // Taken while the lock is held, so a Remove on another thread cannot drop the last reference
  // before the caller has its own.
  found->second->AddRef();
  if (info != nullptr) {
    info->width = found->second->GetWidth();
    info->height = found->second->GetHeight();
  }
  return found->second;
}

void TextureCache::Add(const char* path, ITexture* texture) {
  if (texture == nullptr) return;
  // Comes before the old entry's release, so adding the same texture again cannot destroy it.
  texture->AddRef();
  std::lock_guard<std::mutex> guard(m_lock);
  ITexture*& slot = m_textures[Key(path)];
  if (slot != nullptr) slot->Release();
  slot = texture;
}

bool TextureCache::Remove(const char* path) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_textures.find(Key(path));
  if (found == m_textures.end()) return false;
  found->second->Release();
  m_textures.erase(found);
  return true;
}

void TextureCache::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& entry : m_textures) entry.second->Release();
  m_textures.clear();
}

int TextureCache::GetCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_textures.size());
}

}  // namespace KIV
