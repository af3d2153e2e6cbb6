#pragma once
// TextureLoader: a plug-in that keeps the textures and sprite libraries of its name list loaded in
// the movie's texture manager, releasing the names that leave the list.
#include <string>
#include <vector>

#include "widgets/plugins/Plugin.h"

namespace UI {
class TextureManager;
}

namespace Widgets {

class TextureLoader : public Plugin {
 public:
  TextureLoader(const char* name, View* ownerView) : Plugin(name, ownerView) {}
  ~TextureLoader() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void SetImage(const char* name);
  void SetImages(const std::vector<std::string>& names);
  // The descriptor's "Images": the names of a comma-separated list.
  void SetImageList(const KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, 128>>>& names);
  void SetAsyncLoading(bool on) { m_async = on; }
  // The model values "Images" (a name, or an array whose text items are taken in order) and
  // "AsyncLoading".
  void RegisterBindableProperties() override;
  bool OnImagesData(DataView::IModel* model);
  bool OnAsyncData(DataView::IModel* model);
  // Where the names are loaded; by default the texture manager of the parent widget's movie.
  void SetTextureManager(UI::TextureManager* manager) { m_pManager = manager; }
  const std::vector<std::string>& GetLoaded() const { return m_loaded; }

 private:
  UI::TextureManager* Manager() const;
  void Load(UI::TextureManager* manager, const std::string& name);
  void Unload(UI::TextureManager* manager, const std::string& name);

  std::vector<std::string> m_loaded;
  UI::TextureManager* m_pManager = nullptr;
  bool m_async = true;
};

const ClassID& TextureLoaderClassId();

}  // namespace Widgets
