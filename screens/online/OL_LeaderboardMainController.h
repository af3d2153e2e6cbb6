#pragma once
// OL_LeaderboardMainController: the best-time leaderboards, one per track and class, chosen with a
// category and a track drop-down ("OL_LeaderBoardDV", buttons "OL_LeadListButtonDV"). The player's
// own row comes from the service, or else from his local best time of the track and class.
#include "kiv/core/GrowableArray.h"
#include "online/records/OnlineTimeStatsRow.h"
#include "screens/online/LeaderboarsDataProvider.h"
#include "screens/online/OL_ProviderLeaderboardController.h"

class OL_LeaderboardMainController
    : public OL_ProviderLeaderboardController<ONLINE::OnlineTimeStatsRow, TimeLeaderboardProvider> {
 public:
  static const ClassID& StaticClassId();  // "OL_LeaderboardMainController", parent OL_BaseLeaderboardMainController
  static constexpr KIV::uint32 kRowsPerRead = 80;
  static constexpr KIV::uint32 kPageRows = 10;
  static constexpr const char* kCategoryDropDown = "DropDown_Categories";
  static constexpr const char* kTrackDropDown = "DropDown_Tracks";

  explicit OL_LeaderboardMainController(const ViewControllerCreationArgs& args);
  ~OL_LeaderboardMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  void RefreshDropDowns() override;
  void ResetForScope() override;
  void PublishHeader(Widgets::DataView::IModel* view) override;
  void FillOwnRow(Widgets::DataView::IModel* view) override;
  void OnRowSelected(KIV::int32 globalIndex) override { (void)globalIndex; }
  const char* GetMainDataViewId() const override { return "OL_LeaderBoardDV"; }
  const char* GetButtonDataViewId() const override { return "OL_LeadListButtonDV"; }
  void FillRow(Widgets::DataView::IModel* view, KIV::int32 listIndex, KIV::int32 globalIndex, bool friendsView) override;

  void ApplyDefaultFilters();
  void FillTracks();
  void FillCategories();
  void ResetTables() { m_Provider.ResetTables(); }

  const CObjectId& GetSelectedCategory() const { return m_SelectedCategory; }
  const CObjectId& GetSelectedTrack() const { return m_SelectedTrack; }
  const KIV::CGrowableArray<CObjectId>& GetTracks() const { return m_Tracks; }
  const KIV::CGrowableArray<CObjectId>& GetCategories() const { return m_Categories; }

 private:
  // The time columns of a row: constructor, simulation level and time.
  static void WriteTimeColumns(Widgets::DataView::IModel* view, const char* parent, KIV::int32 index,
                               const ONLINE::OnlineTimeStatsRow& row);
  void ApplyFilter();
  void OpenDropDown(const char* dropDown);
  // "Track_n" and "Class_n": n, when the text after the prefix is a whole number; -1 otherwise.
  static KIV::int32 IndexAfterPrefix(const ActionName& name);
  void SelectCategory(const CObjectId& category);

  CObjectId m_SelectedCategory;
  CObjectId m_SelectedTrack;
  KIV::CGrowableArray<CObjectId> m_Categories;
  KIV::CGrowableArray<CObjectId> m_Tracks;
  ONLINE::OnlineTimeStatsRow m_OwnRow;
  KIV::TString<char> m_OpenDropDown;
};
