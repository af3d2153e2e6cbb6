#pragma once
// OL_BaseLeaderboardMainController: the common part of the online leaderboard pages. It shows the
// leaderboard a page at a time, loads the next or previous page when the list's focus passes an edge,
// switches between the global board and the player's friends, jumps to the top or to the player's own
// position, and keeps the page waiting (actions and list changes dropped) while a read runs. The
// concrete pages own the data provider and fill the rows.
//
// Rows and totals come from the online service: a page shows at most its page size of rows, a name
// bounded as every online name, and a missing or damaged row as an empty line.
#include <string>

#include "kiv/core/LogContext.h"
#include "kiv/core/Types.h"
#include "online/OnlineStatsHelper.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"

namespace Widgets::DataView {
class IModel;
}

class OL_BaseLeaderboardMainController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "OL_BaseLeaderboardMainController", parent ViewController
  static constexpr KIV::uint64 kNoPosition = ~0ull;
  static constexpr const char* kWaitingDataView = "OL_LeaderBoardWaitingDV";
  static constexpr const char* kDataList = "LIST_Leaderboard_Data";
  static constexpr const char* kButtonList = "LeaderboardListButtons";
  static constexpr const char* kButtonItems = "OL_LeadListButton";
  static constexpr KIV::int32 kScopeFriends = 0;
  static constexpr KIV::int32 kScopeGlobal = 1;

  explicit OL_BaseLeaderboardMainController(const ViewControllerCreationArgs& args);
  // Drops the reads of the statistics helper (and, when one was running, its whole queue), so that a
  // closed page is never answered.
  ~OL_BaseLeaderboardMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void Update(float frameTime) override;
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  virtual void RefreshDropDowns() {}
  virtual void ResetForScope() {}
  virtual void RequestTableData() {}
  virtual void PublishHeader(Widgets::DataView::IModel* view) = 0;
  virtual void PublishTableTotal(Widgets::DataView::IModel* view) = 0;
  virtual void FillOwnRow(Widgets::DataView::IModel* view) = 0;
  virtual void SetRequestedRow(KIV::int32 row) = 0;
  virtual void SetGlobalScope() { m_bFriendsView = false; }
  virtual void SetFriendsScope() { m_bFriendsView = true; }
  virtual void OnRowSelected(KIV::int32 globalIndex) = 0;
  virtual const char* GetMainDataViewId() const = 0;
  virtual const char* GetButtonDataViewId() const = 0;
  virtual void FillRow(Widgets::DataView::IModel* view, KIV::int32 listIndex, KIV::int32 globalIndex,
                       bool friendsView) = 0;

  void OnItemChanged(Widgets::ListEventParam& event);
  void OnItemSelected(Widgets::ListEventParam& event);

  void RequestData();
  void OnDataReady();
  void FillPage();
  void Reload();
  void ScrollDown();
  void ScrollUp();
  void GoToTop();
  void GoToMyPosition();
  void SetTotal(KIV::uint32 total);
  void RefreshSwitch();

  bool IsBusy() const { return m_bBusy; }
  bool IsFriendsView() const { return m_bFriendsView; }
  KIV::int32 GetScope() const { return m_Scope; }
  KIV::int32 GetPageSize() const { return m_PageSize; }
  KIV::int32 GetCursor() const { return m_Cursor; }
  KIV::int32 GetPageStart() const { return m_PageStart; }
  KIV::int32 GetGlobalCursor() const { return m_GlobalCursor; }
  KIV::uint32 GetTotal() const { return m_Total; }
  KIV::uint64 GetOwnPosition() const { return m_OwnPosition; }
  bool IsDropDownOpen() const { return m_bDropDownOpen; }

  // The signed-in player as the service knows him: his nick and the id his rows carry (the nick's
  // hash); false, with both left alone, when nobody is signed in.
  static bool GetSignedInPlayer(std::u16string& name, KIV::uint64& id);
  // "State_Player" for the signed-in player's row, else "State_Default".
  static const char* RowState(KIV::uint64 userId);

 protected:
  // What a concrete page runs after the paging step: once its provider answered the page's request,
  // the page is shown. The total of a global page is bounded by what the service really sent.
  template <class Provider>
  void ArriveData(Provider& provider, bool& pending);
  // The button view's drop-down closed and its focused item back to its default state.
  void CloseDropDownView();
  void SetButtonState(const char* state);

  Screens::ListHandler<OL_BaseLeaderboardMainController> m_ItemChangedHandler;
  Screens::ListHandler<OL_BaseLeaderboardMainController> m_ItemSelectedHandler;
  bool m_bScrollDownRequested = false;
  bool m_bScrollUpRequested = false;
  bool m_bFriendsView = false;
  KIV::uint64 m_OwnPosition = kNoPosition;
  KIV::int32 m_Scope = kScopeGlobal;
  bool m_bDropDownOpen = false;
  bool m_bBusy = false;
  KIV::int32 m_ButtonIndex = 0;
  KIV::int32 m_PageSize = 10;
  KIV::int32 m_Cursor = 0;
  KIV::int32 m_PageStart = 0;
  KIV::int32 m_GlobalCursor = 0;
  KIV::uint32 m_Total = 0;
  // The rows per page the concrete page shows (its provider's page).
  KIV::int32 m_DefaultPageSize = 10;
  // Rows of the page now shown, for the list's events.
  KIV::int32 m_ShownRows = 0;
};

template <class Provider>
void OL_BaseLeaderboardMainController::ArriveData(Provider& provider, bool& pending) {
  if (provider.m_Busy != 0 || !pending) return;
  pending = false;
  KIV::uint32 total = provider.GetTable().GetTotalCount();
  const auto* reader = provider.GetMainReader();
  if (!m_bFriendsView && reader != nullptr && provider.m_Error == 0 &&
      reader->m_Request.m_Kind == ONLINE::LeaderboardRequest::kRange && reader->m_ReadRows < reader->m_Request.m_Count) {
    // A short read ends the board: a larger total would page into rows that are not there.
    const KIV::uint32 end = static_cast<KIV::uint32>(reader->m_Request.m_Start) + static_cast<KIV::uint32>(reader->m_ReadRows);
    if (total > end) {
      OnlinePagesLog().Warning("leaderboard: the service counts %u rows but the board ends after %u", total, end);
      total = end;
    }
  }
  SetTotal(total);
  m_OwnPosition = m_bFriendsView ? provider.GetOwnIndexInTable() : provider.GetOwnPosition();
  OnDataReady();
}
