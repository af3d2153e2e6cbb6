#pragma once
// ScrolledTable: a plug-in that pages a table of rows through its model's items, one item per step,
// with a previous and a next button ("BTN_prev", "BTN_next"), a counter of the current item and the
// item count ("TXT_item", "TXT_item_of") and a swap animation of its clip between steps. Observers
// hear event 1 (with the current index) when a swap starts and event 2 (with the code) when a paging
// input is released.
#include <memory>
#include <vector>

#include "genericlib/IObject.h"
#include "widgets/plugins/Plugin.h"

class CPropertiesRegister;
class CZL_ZFlashFile;
class ZTK_Table;

namespace Widgets {

class Label;
class OldButton;

class ScrolledTable : public Plugin, public IObject {
 public:
  enum Direction : KIV::uint8 { kBackward = 0, kForward = 1, kNone = 2 };
  static constexpr int kSwapEvent = 1;
  static constexpr int kReleaseEvent = 2;
  static constexpr KIV::uint8 kConfirmCode = 22;
  static constexpr const char* kEndLabel = "FRM_start";

  ScrolledTable(const char* name, View* ownerView);
  ~ScrolledTable() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  bool OnFrameLabel(const char* label) override;
  bool OnInputPressed(const InputRecord& input) override;
  bool OnInputReleased(const InputRecord& input) override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;

  void SetButtonsFocusable(bool on);
  void SetCircular(bool on);
  bool IsCircular() const { return m_circular; }
  virtual bool CanScrollBack() const;
  virtual bool CanScrollForward() const;
  virtual void OnConfirmPressed();
  virtual void OnConfirmReleased();
  void SetTable(ZTK_Table* table);
  ZTK_Table* GetTable() const { return m_pTable; }
  void ScrollTo(KIV::uint32 index, bool select);
  // The model changed: a current index past the items steps back to the last one.
  void OnModelChanged();

  KIV::uint32 GetCurrentIndex() const { return m_currentIndex; }
  KIV::uint32 GetItemCount() const { return m_itemCount; }
  void SetCurrentRow(int row);
  int GetCurrentRow() const { return m_currentRow; }
  int GetFocusedRow() const { return m_focusedRow; }
  void SetRowSelection(bool on) { m_rowSelection = on; }
  void SetHorizontalInput(bool on) { m_horizontal = on; }
  void SetScrollInputEnabled(bool on) { m_scrollInput = on; }
  Direction GetDirection() const { return m_direction; }
  bool IsNextPressed() const { return m_nextPressed; }
  bool IsPrevPressed() const { return m_prevPressed; }

  OldButton& GetPrevButton() { return *m_prev; }
  OldButton& GetNextButton() { return *m_next; }
  Label& GetItemLabel() { return *m_item; }
  Label& GetItemOfLabel() { return *m_itemOf; }

  // ---- descriptor keys
  void SetIndexWithFocus(KIV::uint32 row);
  void SetScrollPrevName(const KIV::TString<char>& name);
  void SetScrollNextName(const KIV::TString<char>& name);
  void SetActionPrevButton(const KIV::TString<char>& action);
  void SetActionNextButton(const KIV::TString<char>& action);
  void SetSendIdOnButtonPressed(bool on) { m_sendId = on; }
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  CZL_ZFlashFile* Movie() const;
  bool InTransition() const;
  bool NavigationDisabled() const;
  void RequestPage(Direction direction);
  void RefreshButtons();
  void RefreshCounter();
  void StartSwap();
  void StopSwap();

  ZTK_Table* m_pTable = nullptr;
  std::unique_ptr<OldButton> m_prev;
  std::unique_ptr<OldButton> m_next;
  std::unique_ptr<Label> m_item;
  std::unique_ptr<Label> m_itemOf;
  KIV::uint16 m_currentIndex = 0;
  KIV::uint32 m_itemCount = 0;
  int m_currentRow = 1;
  int m_focusedRow = 0;
  bool m_prevPressed = false;
  bool m_nextPressed = false;
  bool m_rowSelection = false;
  bool m_buttonsFocusable = true;
  bool m_confirmPressed = false;
  bool m_pageChangedWhileConfirm = false;
  bool m_horizontal = false;
  bool m_transitionSeen = false;
  bool m_circular = false;
  bool m_scrollInput = true;
  bool m_sendId = false;
  Direction m_direction = kNone;
  KIV::uint32 m_confirmIndex = 0;
  std::vector<int> m_prevCodes;
  std::vector<int> m_nextCodes;
  CObjectId m_nameId;
};

const ClassID& ScrolledTableClassId();

}  // namespace Widgets
