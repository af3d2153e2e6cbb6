#pragma once
// Widgets::TextureBrowser: an image strip plug-in that keeps loaded only the images near the selected
// one. Its source ("ImagesSource": one name, or an array of names) gives the image list; its browsing
// window follows "CurrentIndex" and loads and frees the images through the movie's texture manager.
#include <memory>
#include <string>
#include <vector>

#include "flow/browsing/BrowsingWindow.h"
#include "widgets/plugins/Plugin.h"

namespace UI {
class TextureManager;
class TextureManagerBrowser;
}  // namespace UI

namespace Widgets {

class TextureBrowser : public Plugin {
 public:
  TextureBrowser(const char* name, View* ownerView);
  // The browser's textures are freed with it.
  ~TextureBrowser() override;

  static const ClassID& StaticClassId();  // "TextureBrowser", child of "Plugin"
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The model values named after the settings below.
  void RegisterBindableProperties() override;

  // ---- the settings, from code or from the bound models
  void SetImagesSource(DataView::IModel* source);
  void SetCurrentIndex(unsigned int index);
  void SetWindowSize(unsigned int value);
  void SetStepSize(unsigned int value);
  void SetBackwardBuffer(unsigned int value);
  void SetForwardBuffer(unsigned int value);
  void SetCallLoadFirst(bool value);
  void SetLoadWindowFirst(bool value);
  void SetCircularList(bool value);
  void SetWaitFirstSetOfIndex(bool value) { m_waitFirstSetOfIndex = value; }
  void SetSynchronousAtFirstRefresh(bool value) { m_synchronousAtFirstRefresh = value; }
  // Where the images are loaded; by default the texture manager of the parent widget's movie.
  void SetTextureManager(UI::TextureManager* manager);

  const std::vector<std::string>& GetImageNames() const { return m_names; }
  const BrowsingWindow& GetWindow() const { return m_window; }
  UI::TextureManagerBrowser* GetContent() const { return m_content.get(); }
  bool IsLoadingAllowed() const { return m_loadingAllowed; }

 private:
  bool OnImagesSourceData(DataView::IModel* model);
  bool OnCurrentIndexData(DataView::IModel* model);
  bool OnWindowSizeData(DataView::IModel* model);
  bool OnStepSizeData(DataView::IModel* model);
  bool OnBackwardBufferData(DataView::IModel* model);
  bool OnForwardBufferData(DataView::IModel* model);
  bool OnCallLoadFirstData(DataView::IModel* model);
  bool OnLoadWindowFirstData(DataView::IModel* model);
  bool OnCircularListData(DataView::IModel* model);
  bool OnWaitFirstSetOfIndexData(DataView::IModel* model);
  bool OnSynchronousAtFirstRefreshData(DataView::IModel* model);

  void SetGeometry(unsigned int& field, unsigned int value);
  void UpdateLoadingAllowed(bool indexArrived);
  void RefreshWindow();
  UI::TextureManager* Manager() const;
  // The content object over the texture manager, made once the manager is known.
  bool EnsureContent();

  std::vector<std::string> m_names;
  std::vector<const char*> m_namePointers;
  std::unique_ptr<UI::TextureManagerBrowser> m_content;
  UI::TextureManager* m_pManager = nullptr;
  BrowsingWindow m_window{nullptr};
  unsigned int m_currentIndex = 0;
  unsigned int m_windowSize = 0;
  unsigned int m_stepSize = 0;
  unsigned int m_backwardBuffer = 0;
  unsigned int m_forwardBuffer = 0;
  bool m_waitFirstSetOfIndex = false;
  bool m_synchronousAtFirstRefresh = false;
  bool m_refreshPending = false;
  bool m_geometryChanged = false;
  bool m_sourceChanged = false;
  bool m_firstRefresh = true;
  bool m_loadingAllowed = false;
};

const ClassID& TextureBrowserClassId();

}  // namespace Widgets
