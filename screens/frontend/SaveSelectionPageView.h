#pragma once
// SaveSelectionPageView: the save-slot selection as the save system's selection UI sees it, behind
// the page "SaveSlotSelectionPage". It keeps the rows, the focus and the page's elements, writes them
// to "SaveSlotSelectionDV" and turns the pad's walk into the UI's callbacks: UP and DOWN move the
// focus (focus callback), OK chooses the focused row while "SelectionButton" is enabled (chosen
// callback with the row), BACK leaves (chosen callback with -1). With the option
// "NeedOverwriteConfirm" a row that holds a save (it has details) is taken by a second OK only, the
// first showing "OverwriteMessage".
#include <string>
#include <vector>

#include "genericlib/text/TextEntry.h"
#include "savesystem/selection/SaveItemSelectionUI.h"

namespace KIV {
class LogContext;
}

// "/UI/SCREENS/SAVES": the slot page's lines.
const KIV::LogContext& SaveSlotsLog();

class SaveSelectionPageView : public SaveGame::ISaveSelectionView {
 public:
  static constexpr const char* kDataView = "SaveSlotSelectionDV";
  static constexpr int kMaxRows = 8;

  void SetOptions(SaveSystem::IItemSelectionUI::IItemSelectionUIOptions* options) override { m_pOptions = options; }
  void ShowNewItemRow(bool show) override { m_bNewItemRow = show; }
  void AddRow(const TextLib::TextEntry& text, int position) override;
  void AddSpecialRow(const CObjectId& id, int position) override;
  void ShowDetails(const SaveGame::SaveDetailTexts& details) override;
  void SetElementEnabled(const CObjectId& elementId, bool enabled) override;
  bool IsBusy() override { return false; }
  // Writes the page and tells the UI which row has the focus.
  bool Refresh() override;
  void SetFocusCallback(KIV::GFunctor1<int>* callback) override { m_pFocus = callback; }
  void SetChosenCallback(KIV::GFunctor1<int>* callback) override { m_pChosen = callback; }
  void SetClosedCallback(KIV::GFunctor* callback) override { m_pClosed = callback; }

  // The pad's walk; false when the action changed nothing.
  bool MoveFocus(int delta);
  bool Accept();
  void Back();
  // The page is gone: the UI hears of it once.
  void NotifyClosed();

  int GetRowCount() const { return static_cast<int>(m_Rows.size()); }
  int GetFocus() const { return m_iFocus; }
  const TextLib::TextEntry& GetRow(int row) const { return m_Rows[static_cast<size_t>(row)]; }
  bool IsElementEnabled(const char* elementId) const;
  const SaveGame::SaveDetailTexts& GetDetails() const { return m_Details; }

 private:
  void WritePage() const;
  void NotifyFocus();

  std::vector<TextLib::TextEntry> m_Rows;
  std::vector<std::pair<CObjectId, bool>> m_Elements;
  SaveGame::SaveDetailTexts m_Details;
  SaveSystem::IItemSelectionUI::IItemSelectionUIOptions* m_pOptions = nullptr;
  KIV::GFunctor1<int>* m_pFocus = nullptr;
  KIV::GFunctor1<int>* m_pChosen = nullptr;
  KIV::GFunctor* m_pClosed = nullptr;
  bool m_bNewItemRow = false;
  bool m_bClosed = false;
  bool m_bConfirming = false;
  int m_iFocus = 0;
};
