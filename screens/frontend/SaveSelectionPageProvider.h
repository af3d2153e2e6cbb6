#pragma once
// SaveSelectionPageProvider: the menu side of the save-slot selection. A view it makes opens the
// page "SaveSlotSelectionPage" (controller "SaveSelectionController") over whatever the menus show,
// in the screen's top modal slot, so that it sits over the save state that asked for it; closing it
// takes the page away and tells the selection UI at once. One view at a time.
#include "savesystem/selection/SaveItemSelectionUI.h"

namespace Layers {
class ViewLayer;
}

class SaveSelectionPageView;

class SaveSelectionPageProvider : public SaveGame::ISaveSelectionProvider {
 public:
  static constexpr const char* kId = "SaveSlotSelectionPage";
  static constexpr const char* kPage = "SaveSlotSelectionPage";
  static constexpr const char* kController = "SaveSelectionController";

  ~SaveSelectionPageProvider() override;
  SaveGame::ISaveSelectionView* CreateView(KIV::int32 viewParameter) override;
  void CloseView(bool value) override;

  // The view of the open page, for its controller; null when none is open.
  static SaveSelectionPageView* GetOpenView();

 private:
  void ReleaseView();

  SaveSelectionPageView* m_pView = nullptr;
  Layers::ViewLayer* m_pLayer = nullptr;
};
