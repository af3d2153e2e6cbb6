#pragma once
// OL_SS_LeaderboardMainController: the sprint-season medal table ("OL_SS_LeaderboardDV"), seven rows
// a page, without drop-downs. The player's own row comes from the service, or else from his own
// sprint-season titles and medals.
#include "online/records/OnlineSprintSeasonStatsRow.h"
#include "screens/online/LeaderboarsDataProvider.h"
#include "screens/online/OL_ProviderLeaderboardController.h"

class OL_SS_LeaderboardMainController
    : public OL_ProviderLeaderboardController<ONLINE::OnlineSprintSeasonStatsRow, SprintSeasonLeaderboardProvider> {
 public:
  static const ClassID& StaticClassId();  // "OL_SS_LeaderboardMainController", parent OL_BaseLeaderboardMainController
  static constexpr KIV::uint32 kRowsPerRead = 80;
  static constexpr KIV::uint32 kPageRows = 7;

  explicit OL_SS_LeaderboardMainController(const ViewControllerCreationArgs& args);
  ~OL_SS_LeaderboardMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }

  void PublishHeader(Widgets::DataView::IModel* view) override { (void)view; }
  void FillOwnRow(Widgets::DataView::IModel* view) override;
  void OnRowSelected(KIV::int32 globalIndex) override { (void)globalIndex; }
  const char* GetMainDataViewId() const override { return "OL_SS_LeaderboardDV"; }
  const char* GetButtonDataViewId() const override { return "NO_DV"; }
  void FillRow(Widgets::DataView::IModel* view, KIV::int32 listIndex, KIV::int32 globalIndex, bool friendsView) override;

 private:
  // A row's medal columns and its player's name.
  static void WriteMedals(Widgets::DataView::IModel* view, const char* parent, KIV::int32 index,
                          const ONLINE::OnlineSprintSeasonStatsRow& row, const std::u16string& player);

  ONLINE::OnlineSprintSeasonStatsRow m_OwnRow;
};
