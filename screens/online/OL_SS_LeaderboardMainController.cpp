#include "screens/online/OL_SS_LeaderboardMainController.h"

#include <cstdio>
#include <string>

#include "career/stats/ZEPHStats.h"
#include "genericlib/text/NonLocalizableTextEntry.h"
#include "widgets/dataview/IModel.h"

namespace {

std::string FieldPath(const char* parent, KIV::int32 index, const char* field) {
  char path[128];
  if (index >= 0) {
    std::snprintf(path, sizeof path, "%s/%d/%s", parent, static_cast<int>(index), field);
  } else {
    std::snprintf(path, sizeof path, "%s/%s", parent, field);
  }
  return path;
}

void WriteMedals(Widgets::DataView::IModel* view, const char* parent, KIV::int32 index,
                 const ONLINE::OnlineSprintSeasonStatsRow& row, const std::u16string& player) {
  Screens::SetValue(view, FieldPath(parent, index, "Bronzes").c_str(), static_cast<unsigned>(row.GetBronzes()));
  Screens::SetValue(view, FieldPath(parent, index, "Silvers").c_str(), static_cast<unsigned>(row.GetSilvers()));
  Screens::SetValue(view, FieldPath(parent, index, "Golds").c_str(), static_cast<unsigned>(row.GetGolds()));
  Screens::SetValue(view, FieldPath(parent, index, "Champs").c_str(), static_cast<unsigned>(row.GetChamps()));
  TextLib::NonLocalizableTextEntry name;
  name.SetLiteral(BoundOnlineName(player).c_str());
  Screens::SetValue<TextLib::TextEntry>(view, FieldPath(parent, index, "Player").c_str(), name);
}

KIV::uint16 Half(KIV::GInt word, int shift) {
  return static_cast<KIV::uint16>((static_cast<KIV::uint32>(word) >> shift) & 0xFFFFu);
}

}  // namespace

const ClassID& OL_SS_LeaderboardMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_SS_LeaderboardMainController", OL_BaseLeaderboardMainController::StaticClassId());
  return id;
}

OL_SS_LeaderboardMainController::OL_SS_LeaderboardMainController(const ViewControllerCreationArgs& args)
    : OL_BaseLeaderboardMainController(args) {
  m_Provider.m_RowsPerRead = kRowsPerRead;
  m_Provider.m_PageSize = kPageRows;
  m_Provider.m_bAlignToPage = true;
  m_DefaultPageSize = static_cast<KIV::int32>(kPageRows);
}

OL_SS_LeaderboardMainController::~OL_SS_LeaderboardMainController() = default;

void OL_SS_LeaderboardMainController::Update(float frameTime) {
  OL_BaseLeaderboardMainController::Update(frameTime);
  ArriveData(m_Provider, m_bRequestPending);
}

void OL_SS_LeaderboardMainController::RequestTableData() {
  m_bRequestPending = true;
  m_Provider.Request();
}

void OL_SS_LeaderboardMainController::PublishTableTotal(Widgets::DataView::IModel* view) {
  SetTotal(m_Total);
  Screens::SetValue(view, "GlobalDataSize", m_Total);
}

void OL_SS_LeaderboardMainController::SetRequestedRow(KIV::int32 row) {
  m_Provider.m_RequestedRow = row > 0 ? static_cast<KIV::uint32>(row) : 0u;
}

void OL_SS_LeaderboardMainController::SetGlobalScope() {
  OL_BaseLeaderboardMainController::SetGlobalScope();
  m_Provider.SetFriendsMode(0);
  m_Provider.ResetTables();
}

void OL_SS_LeaderboardMainController::SetFriendsScope() {
  OL_BaseLeaderboardMainController::SetFriendsScope();
  m_Provider.SetFriendsMode(1);
  m_Provider.ResetTables();
}

void OL_SS_LeaderboardMainController::FillRow(Widgets::DataView::IModel* view, KIV::int32 listIndex,
                                              KIV::int32 globalIndex, bool friendsView) {
  const SprintSeasonLeaderboardProvider::Table& table = m_Provider.GetTable();
  const ONLINE::OnlineSprintSeasonStatsRow* row =
      friendsView ? table.GetSprintSeasonRowAt(globalIndex) : table.GetRowByRank(globalIndex + 1);
  if (row == nullptr) return;
  Screens::SetValue(view, FieldPath("Source", listIndex, "State").c_str(), KIV::TString<char>(RowState(row->UserId)));
  Screens::SetValue(view, FieldPath("Source", listIndex, "Num").c_str(), static_cast<int>(row->Rank));
  WriteMedals(view, "Source", listIndex, *row, row->GetName());
}

void OL_SS_LeaderboardMainController::FillOwnRow(Widgets::DataView::IModel* view) {
  const bool known = (m_OwnPosition >> 32) == 0;
  const ONLINE::OnlineSprintSeasonStatsRow* row = nullptr;
  bool local = false;
  if (known) {
    const KIV::int32 position = static_cast<KIV::int32>(m_OwnPosition);
    row = m_bFriendsView ? m_Provider.GetTable().GetSprintSeasonRowAt(position)
                         : m_Provider.m_OwnTable != nullptr ? m_Provider.m_OwnTable->GetContainer().GetRowByRank(position + 1)
                                                            : nullptr;
  }
  // After a failed read the tables are empty: the player's own medals stand in, as without a place.
  const ZEPHStats::StatsContainer* stats = row == nullptr ? ZEPHStats::FindStatsContainer() : nullptr;
  if (stats != nullptr) {
    // Golds sit in the high half of the first word, silvers and bronzes in the two halves of the second.
    const ZEPHStats::OnlineStats& online = stats->m_oOnlineStats;
    const KIV::uint64 value = ONLINE::PackSprintSeasonValue(
        static_cast<KIV::uint16>(online.SSCompletedChamps > 0 ? online.SSCompletedChamps : 0), Half(online.SS_evo_safevar1, 16),
        Half(online.SS_evo_safevar2, 0), Half(online.SS_evo_safevar2, 16));
    m_OwnRow = ONLINE::OnlineSprintSeasonStatsRow::OnlineSprintSeasonStatsRowFromKey(
        static_cast<KIV::uint32>(value), static_cast<KIV::uint32>(value >> 32));
    if (m_OwnRow.IsValid) {
      row = &m_OwnRow;
      local = true;
    }
  }
  if (row == nullptr) {
    Screens::SetValue(view, "MyRowVisible", false);
    return;
  }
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
  std::u16string name;
  KIV::uint64 id = 0;
  if (!local) {
    name = row->GetName();
  } else if (!GetSignedInPlayer(name, id)) {
    name.clear();
  }
  WriteMedals(view, "MyRow", -1, *row, name);
}
