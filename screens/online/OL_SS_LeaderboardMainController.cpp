/*
 * Writes sprint-season medal rows into a data view. List rows and the player's own row share one
 * writer for medals and name, while the place columns go through separate calls. The own row is
 * taken from the service's table if it is there; otherwise it is rebuilt from the local statistics
 * by packing them into one 64-bit value and reading that back through the row type. With neither
 * source the own row is hidden.
 */
#include "screens/online/OL_SS_LeaderboardMainController.h"

#include <string>

#include "career/stats/ZEPHStats.h"
#include "genericlib/text/NonLocalizableTextEntry.h"
#include "widgets/dataview/IModel.h"

namespace {

// Takes 16 bits out of a signed statistics word. The cast to unsigned comes before the shift, so
// that a negative word brings in no sign bits: 0x00030005 gives 3 with a shift of 16 and 5 with a
// shift of 0.
KIV::uint16 Half(KIV::GInt word, int shift) {
  return static_cast<KIV::uint16>((static_cast<KIV::uint32>(word) >> shift) & 0xFFFFu);
}

}  // namespace

// FieldPath builds the address from parent and index, which lets one writer serve both the list
// ("Source" with a row index) and the single own row ("MyRow" with -1).
void OL_SS_LeaderboardMainController::WriteMedals(Widgets::DataView::IModel* view, const char* parent, KIV::int32 index,
                                                  const ONLINE::OnlineSprintSeasonStatsRow& row, const std::u16string& player) {
  Screens::SetValue(view, FieldPath(parent, index, "Bronzes").c_str(), static_cast<unsigned>(row.GetBronzes()));
  Screens::SetValue(view, FieldPath(parent, index, "Silvers").c_str(), static_cast<unsigned>(row.GetSilvers()));
  Screens::SetValue(view, FieldPath(parent, index, "Golds").c_str(), static_cast<unsigned>(row.GetGolds()));
  Screens::SetValue(view, FieldPath(parent, index, "Champs").c_str(), static_cast<unsigned>(row.GetChamps()));
  // A player's name is literal text and must not be treated as a translation key, hence the
  // non-localizable entry.
  TextLib::NonLocalizableTextEntry name;
  name.SetLiteral(BoundOnlineName(player).c_str());
  Screens::SetValue<TextLib::TextEntry>(view, FieldPath(parent, index, "Player").c_str(), name);
}

const ClassID& OL_SS_LeaderboardMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_SS_LeaderboardMainController", OL_BaseLeaderboardMainController::StaticClassId());
  return id;
}

// With 80 rows a read and 7 a page, one read covers eleven full pages and three rows of the
// twelfth.
OL_SS_LeaderboardMainController::OL_SS_LeaderboardMainController(const ViewControllerCreationArgs& args)
    : OL_ProviderLeaderboardController(args, kRowsPerRead, kPageRows) {}

OL_SS_LeaderboardMainController::~OL_SS_LeaderboardMainController() = default;

void OL_SS_LeaderboardMainController::FillRow(Widgets::DataView::IModel* view, KIV::int32 listIndex,
                                              KIV::int32 globalIndex, bool friendsView) {
  // globalIndex picks the row from the table, listIndex the slot it is written to. Without a row
  // the slot's fields are not touched.
  const ONLINE::OnlineSprintSeasonStatsRow* row = ListRow(globalIndex, friendsView);
  if (row == nullptr) return;
  WriteListPlace(view, listIndex, *row);
  WriteMedals(view, "Source", listIndex, *row, row->GetName());
}

void OL_SS_LeaderboardMainController::FillOwnRow(Widgets::DataView::IModel* view) {
  const ONLINE::OnlineSprintSeasonStatsRow* row = OwnServiceRow();
  bool local = false;
  // After a failed read the tables are empty: the player's own medals stand in, as without a place.
  const ZEPHStats::StatsContainer* stats = row == nullptr ? ZEPHStats::FindStatsContainer() : nullptr;
  if (stats != nullptr) {
    // Golds sit in the high half of the first word, silvers and bronzes in the two halves of the second.
    const ZEPHStats::OnlineStats& online = stats->m_oOnlineStats;
    // A negative title count is clamped to 0 first, since the cast to 16 bits would turn -1 into
    // 65535.
    const KIV::uint64 value = ONLINE::PackSprintSeasonValue(
        static_cast<KIV::uint16>(online.SSCompletedChamps > 0 ? online.SSCompletedChamps : 0), Half(online.SS_evo_safevar1, 16),
        Half(online.SS_evo_safevar2, 0), Half(online.SS_evo_safevar2, 16));
    // The low word goes first, then the high one: 0x0001000200030004 is passed as 0x00030004 and
    // 0x00010002.
    m_OwnRow = ONLINE::OnlineSprintSeasonStatsRow::OnlineSprintSeasonStatsRowFromKey(
        static_cast<KIV::uint32>(value), static_cast<KIV::uint32>(value >> 32));
    if (m_OwnRow.IsValid) {
      // row goes on being used after this block, so it has to point at the member and not at a
      // temporary.
      row = &m_OwnRow;
      local = true;
    }
  }
  if (row == nullptr) {
    Screens::SetValue(view, "MyRowVisible", false);
    return;
  }
  WriteOwnPlace(view, local);
  std::u16string name;
  KIV::uint64 id = 0;
  // A locally built row takes its name from the signed-in player. If that fails, the clear makes
  // the name empty whatever the call left in it.
  if (!local) {
    name = row->GetName();
  } else if (!GetSignedInPlayer(name, id)) {
    name.clear();
  }
  WriteMedals(view, "MyRow", -1, *row, name);
}
