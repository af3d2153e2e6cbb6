/*
 * Turns a list of names into load and unload calls on a texture manager, acting on the difference
 * between the old list and the new one. A single name, a descriptor list and a model value all end
 * in SetImages, which compares them with m_loaded and then replaces it. The destructor unloads
 * what m_loaded still holds. Without a manager nothing is loaded or remembered, so a manager, or a
 * parent with a movie, has to be in place before names are set.
 */
#include "widgets/controls/TextureLoader.h"

#include <algorithm>

#include "kiv/core/Hash.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "ui/textures/TextureManager.h"
#include "widgets/controls/Image.h"
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/dataview/WrappedProperty.h"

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
  // A manager set by hand wins over the movie's. The IsA test below has to come before the cast,
  // because the parent can be another kind of element.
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
  // This has to make the same choice as Load, or a sprite library would be released as a single
  // texture.
  if (IsSpriteLibraryName(name.c_str())) {
    manager->UnloadSpriteLibrary(id);
  } else {
    manager->ReleaseTexture(id);
  }
}

void TextureLoader::RegisterBindableProperties() {
  auto* images = new DataView::DataRequesterFunctor<TextureLoader>(this, &TextureLoader::OnImagesData);
  if (!AddDataRequester("Images", images)) delete images;
  auto* async = new DataView::DataRequesterFunctor<TextureLoader>(this, &TextureLoader::OnAsyncData);
  if (!AddDataRequester("AsyncLoading", async)) delete async;
}

bool TextureLoader::OnImagesData(DataView::IModel* model) {
  if (model == nullptr) return false;
  std::vector<std::string> names;
  const char* const* one = nullptr;
  // The type id is what permits the cast to IArrayModel. Items without text are skipped, so an
  // array with no text at all gives an empty list and unloads everything. A model that is neither
  // an array nor text leaves the loaded names alone.
  if (model->GetValueTypeId() == DataView::ArrayTypeId()) {
    auto* array = static_cast<DataView::IArrayModel*>(model);
    for (unsigned i = 0; i < array->GetCount(); ++i) {
      DataView::IModel* item = array->GetItem(i);
      const char* const* text = nullptr;
      if (item != nullptr && DataView::PeekAs<const char*>(item, &text) && *text != nullptr) names.emplace_back(*text);
    }
  } else if (DataView::PeekAs<const char*>(model, &one) && *one != nullptr) {
    names.emplace_back(*one);
  } else {
    return false;
  }
  SetImages(names);
  return false;
}

bool TextureLoader::OnAsyncData(DataView::IModel* model) {
  const bool* value = nullptr;
  // The flag is read when a name is loaded, so a change affects later loads and does not reload
  // names already held.
  if (model != nullptr && DataView::PeekAs<bool>(model, &value)) m_async = *value;
  return false;
}

void TextureLoader::SetImageList(const KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, 128>>>& names) {
  std::vector<std::string> list;
  for (const auto& name : names) list.emplace_back(name.c_str());
  SetImages(list);
}

// A null or empty name makes a list with no usable entry, so the call unloads everything held.
void TextureLoader::SetImage(const char* name) { SetImages({std::string(name != nullptr ? name : "")}); }

void TextureLoader::SetImages(const std::vector<std::string>& names) {
  UI::TextureManager* manager = Manager();
  if (manager == nullptr) return;
  // With A and B loaded and a new list of B and C, A is unloaded, B is left alone and C is loaded.
  // m_loaded has to keep the old list until both loops are done.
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
