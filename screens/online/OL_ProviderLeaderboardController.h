#pragma once
// OL_ProviderLeaderboardController<Row, Provider>: the list handling of the leaderboard pages that
// read their board through a data provider of their row kind: the provider's paging, its answers
// taken each frame, the scope switches, the total shown, and the rows that a list line and the
// player's own line are read from. The pages keep what differs: their columns, header, filters and
// the stand-in for the player's own row.
#include <cstdio>
#include <string>

#include "genericlib/text/NonLocalizableTextEntry.h"
#include "screens/online/OL_BaseLeaderboardMainController.h"
#include "widgets/dataview/IModel.h"

template <class Row, class Provider>
class OL_ProviderLeaderboardController : public OL_BaseLeaderboardMainController {
 public:
  OL_ProviderLeaderboardController(const ViewControllerCreationArgs& args, KIV::uint32 rowsPerRead,
                                   KIV::uint32 pageRows)
      : OL_BaseLeaderboardMainController(args) {
    m_Provider.m_RowsPerRead = rowsPerRead;
    m_Provider.m_PageSize = pageRows;
    m_Provider.m_bAlignToPage = true;
    m_DefaultPageSize = static_cast<KIV::int32>(pageRows);
  }

  void Update(float frameTime) override {
    OL_BaseLeaderboardMainController::Update(frameTime);
    ArriveData(m_Provider, m_bRequestPending);
  }
  void RequestTableData() override {
    m_bRequestPending = true;
    m_Provider.Request();
  }
  void PublishTableTotal(Widgets::DataView::IModel* view) override {
    SetTotal(m_Total);
    Screens::SetValue(view, "GlobalDataSize", m_Total);
  }
  void SetRequestedRow(KIV::int32 row) override {
    m_Provider.m_RequestedRow = row > 0 ? static_cast<KIV::uint32>(row) : 0u;
  }
  void SetGlobalScope() override {
    OL_BaseLeaderboardMainController::SetGlobalScope();
    m_Provider.SetFriendsMode(0);
    m_Provider.ResetTables();
  }
  void SetFriendsScope() override {
    OL_BaseLeaderboardMainController::SetFriendsScope();
    m_Provider.SetFriendsMode(1);
    m_Provider.ResetTables();
  }

  Provider& GetProvider() { return m_Provider; }

 protected:
  // "<list>/<n>/<field>" or, for a record (index -1), "<record>/<field>".
  static std::string FieldPath(const char* parent, KIV::int32 index, const char* field) {
    char path[128];
    if (index >= 0) {
      std::snprintf(path, sizeof path, "%s/%d/%s", parent, static_cast<int>(index), field);
    } else {
      std::snprintf(path, sizeof path, "%s/%s", parent, field);
    }
    return path;
  }

  // A friends list is read in its own order, a global board by rank.
  const Row* ListRow(KIV::int32 globalIndex, bool friendsView) const {
    const auto& table = m_Provider.GetTable();
    return friendsView ? table.GetRowAt(globalIndex) : table.GetRowByRank(globalIndex + 1);
  }
  // The player's own row as the service sent it; null while his place is not known. A friends
  // page's position is the row's place in the list it read.
  const Row* OwnServiceRow() const {
    if ((m_OwnPosition >> 32) != 0) return nullptr;
    const KIV::int32 position = static_cast<KIV::int32>(m_OwnPosition);
    if (m_bFriendsView) return m_Provider.GetTable().GetRowAt(position);
    return m_Provider.m_OwnTable != nullptr ? m_Provider.m_OwnTable->GetContainer().GetRowByRank(position + 1) : nullptr;
  }
  // A list line's state and place.
  void WriteListPlace(Widgets::DataView::IModel* view, KIV::int32 listIndex, const Row& row) const {
    Screens::SetValue(view, FieldPath("Source", listIndex, "State").c_str(), KIV::TString<char>(RowState(row.UserId)));
    Screens::SetValue(view, FieldPath("Source", listIndex, "Num").c_str(), static_cast<int>(row.Rank));
  }
  // The player's own line shown, with his place on the board (none for a stand-in row of his own).
  void WriteOwnPlace(Widgets::DataView::IModel* view, bool local) const {
    Screens::SetValue(view, "MyRowVisible", true);
    if (!local) {
      // The place as the player reads it; the view's cell is a text, empty while he has none.
      const std::string place = std::to_string(static_cast<KIV::uint64>(static_cast<KIV::uint32>(m_OwnPosition)) + 1);
      TextLib::NonLocalizableTextEntry number;
      number.SetLiteral(KIV::TString<char16_t>::FromUtf8(place.c_str()).c_str());
      Screens::SetValue<TextLib::TextEntry>(view, "MyRow/Num", number);
    } else {
      Screens::SetValue(view, "MyRow/Num", TextLib::TextEntry::FromKey("EMPTY_STRING", 0));
    }
    Screens::SetValue(view, "MyRow/State", KIV::TString<char>("State_First_Player"));
  }

  Provider m_Provider;
  bool m_bRequestPending = false;
};
