#pragma once
// The championship editor: a grid of 14 track slots, each empty ("Empty") or holding one weekend of
// the category's championship, the filled slots kept packed from the first. Selecting a filled
// slot opens its context menu (change, remove, insert), the first free slot opens the track list;
// starting writes the 14 slots and "EDIT_CHAMPIONSHIP" into the player's choice, from which the
// season plays the filled slots in order. Leaving with edits asks first ("LEAVE_DIALOG").
#include "flow/controllers/ViewController.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/ObjectId.h"
#include "kiv/core/TString.h"
#include "screens/common/PageContract.h"

class IPlayerChoices;

class EditChampionshipController : public ViewController {
 public:
  static constexpr int kSlots = 14;

  static const ClassID& StaticClassId();  // "EditChampionshipController"
  explicit EditChampionshipController(const ViewControllerCreationArgs& args);
  ~EditChampionshipController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  // The pad's OK on the grid ("TrackGrid"): with the drop-down closed it selects the slot; in a
  // context menu it changes the slot's track; in the track list it takes the focused track
  // ("DropDownTrackList", followed through its focus changes).
  void OnItemSelected(Widgets::ListEventParam& param);
  void OnItemChanged(Widgets::ListEventParam& param);

  const KIV::CGrowableArray<CObjectId>& GetSlots() const { return m_Slots; }
  const KIV::CGrowableArray<CObjectId>& GetAvailable() const { return m_Available; }
  int GetSelected() const { return m_Selected; }
  int GetTrackFocus() const { return m_TrackFocus; }
  int CountFilled() const;
  bool IsDropDownOpen() const { return m_DropDownOpen; }
  bool IsListOpen() const { return m_ListOpen; }
  bool IsInsertPending() const { return m_InsertPending; }
  bool IsModified() const { return m_Modified; }

 private:
  void Fill();
  void FillRow(int row, const CObjectId& key);
  void SelectSlot(int slot);
  void SetDropDown(bool open);
  void AddWeekend();
  void InsertGap(int slot);
  void RemoveWeekend(int slot);
  void SetWeekend(int slot, int weekend);
  void ShowDropDown(const char* name);
  bool IsFilled(int slot) const;
  void SwapSlots(int a, int b);

  IPlayerChoices* m_pChoices = nullptr;
  Screens::ListHandler<EditChampionshipController> m_ItemSelected;
  Screens::ListHandler<EditChampionshipController> m_ItemChanged;
  int m_TrackFocus = 0;
  KIV::TString<char> m_SavedMenu;
  bool m_DropDownOpen = false;
  bool m_ListOpen = false;
  bool m_InsertPending = false;
  KIV::CGrowableArray<CObjectId> m_Available;
  KIV::CGrowableArray<CObjectId> m_Slots;
  int m_Selected = 0;
  bool m_Modified = false;
};
