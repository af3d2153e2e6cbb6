#include "widgets/controls/TextureLoader.h"

#include <algorithm>

#include "kiv/core/Hash.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "ui/textures/TextureManager.h"
#include "widgets/controls/Image.h"
#include "widgets/core/FastWidget.h"

namespace Widgets {

const ClassID& TextureLoaderClassId() {
  static const ClassID s_id("TextureLoader", &PluginClassId());
  return s_id;
}
const ClassID& TextureLoader::StaticClassId() { return TextureLoaderClassId(); }

TextureLoader::~TextureLoader() {
  UI::TextureManager* manager = Manager();
  if (manager != nullptr) {
    for (const std::string& name : m_loaded) Unload(manager, name);
  }
}

UI::TextureManager* TextureLoader::Manager() const {
  if (m_pManager != nullptr) return m_pManager;
  UIElement* parent = GetUIParent();
  if (parent == nullptr || !parent->IsA(FastWidgetClassId())) return nullptr;
  CZL_ZFlashFile* movie = static_cast<FastWidget*>(parent)->GetMovie();
  return movie != nullptr ? movie->GetTextureManager() : nullptr;
}

void TextureLoader::Load(UI::TextureManager* manager, const std::string& name) {
  if (IsSpriteLibraryName(name.c_str())) {
    manager->LoadSpriteLibrary(name.c_str(), 4, m_async);
  } else {
    manager->LoadTexture(name.c_str(), 4, m_async);
  }
}

void TextureLoader::Unload(UI::TextureManager* manager, const std::string& name) {
  const CObjectId id(name.c_str());
  if (IsSpriteLibraryName(name.c_str())) {
    manager->UnloadSpriteLibrary(id);
  } else {
    manager->ReleaseTexture(id);
  }
}

void TextureLoader::SetImage(const char* name) { SetImages({std::string(name != nullptr ? name : "")}); }

void TextureLoader::SetImages(const std::vector<std::string>& names) {
  UI::TextureManager* manager = Manager();
  if (manager == nullptr) return;
  for (const std::string& old : m_loaded) {
    if (std::find(names.begin(), names.end(), old) == names.end()) Unload(manager, old);
  }
  for (const std::string& name : names) {
    if (!name.empty() && std::find(m_loaded.begin(), m_loaded.end(), name) == m_loaded.end()) Load(manager, name);
  }
  m_loaded.clear();
  for (const std::string& name : names) {
    if (!name.empty()) m_loaded.push_back(name);
  }
}

namespace {
// Start-up objects: the identifiers exist before the program runs.
[[maybe_unused]] const bool g_textureloaderIdsBuilt = (TextureLoaderClassId(), true);
}  // namespace

}  // namespace Widgets
