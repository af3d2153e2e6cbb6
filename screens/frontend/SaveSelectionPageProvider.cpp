#include "screens/frontend/SaveSelectionPageProvider.h"

#include "flow/layers/LayerGroup.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "flow/states/ViewState.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "screens/frontend/SaveSelectionPageView.h"

namespace {

SaveSelectionPageView* g_pOpenView = nullptr;

// Above the dialogs' slots of a layered state: the selection is the screen's topmost page.
constexpr int kPageSlot = Layers::kLayerSlots - 1;

}  // namespace

SaveSelectionPageProvider::~SaveSelectionPageProvider() {
  // The screens may be gone before the save system: the group owns its layers.
  m_pLayer = nullptr;
  ReleaseView();
}

SaveSelectionPageView* SaveSelectionPageProvider::GetOpenView() { return g_pOpenView; }

SaveGame::ISaveSelectionView* SaveSelectionPageProvider::CreateView(KIV::int32 /*viewParameter*/) {
  ReleaseView();
  m_pView = MemNew<SaveSelectionPageView>();
  if (m_pView == nullptr) return nullptr;
  g_pOpenView = m_pView;
  Layers::LayerGroup* group = MenuStatesCurrentLayerGroup();
  if (group == nullptr) {
    // Headless without menus: the view still answers the UI, nothing is shown.
    SaveSlotsLog().Warning("the save slot page has no screen to open on");
    return m_pView;
  }
  Layers::LayerRecord record;
  record.pageName.Assign(kPage);
  record.controllerName.Assign(kController);
  record.slotIndex = kPageSlot;
  m_pLayer = group->AcquireLayer(record, group->GetId());
  if (m_pLayer == nullptr || !group->OpenLayer(Layers::LayerStateData(), m_pLayer, kPageSlot)) {
    SaveSlotsLog().Error("the save slot page \"%s\" could not be opened", kPage);
  }
  SaveSlotsLog().Info("save slot page opened");
  return m_pView;
}

void SaveSelectionPageProvider::CloseView(bool /*value*/) {
  if (m_pView == nullptr) return;
  if (m_pLayer != nullptr) {
    if (Layers::LayerGroup* group = MenuStatesCurrentLayerGroup()) group->CloseLayer(m_pLayer);
    m_pLayer = nullptr;
  }
  SaveSlotsLog().Info("save slot page closed");
  // The UI forgets the view on this call; the object goes with the next view or the provider.
  m_pView->NotifyClosed();
  if (g_pOpenView == m_pView) g_pOpenView = nullptr;
}

void SaveSelectionPageProvider::ReleaseView() {
  if (m_pLayer != nullptr) {
    if (Layers::LayerGroup* group = MenuStatesCurrentLayerGroup()) group->CloseLayer(m_pLayer);
    m_pLayer = nullptr;
  }
  if (g_pOpenView == m_pView) g_pOpenView = nullptr;
  MemDelete(m_pView);
  m_pView = nullptr;
}
