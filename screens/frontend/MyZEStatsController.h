#pragma once
// The player's statistics page: one long table of the profile's statistics, a global part over every
// game mode (the "Any" category, the overall race totals, four per-track sections) and a career part
// (the career totals, three per-track sections). Built once when the page opens and written into the
// "Sources" rows of "MyZEStatsDV": each row a style ("State"), a label ("Text1") and a value
// ("Text2").
#include <vector>

#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "screens/common/PageContract.h"

namespace ZEPHStats {
struct StatsContainer;
struct TrackStats;
}  // namespace ZEPHStats

class MyZEStatsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "MyZEStatsController"
  static constexpr const char* kDataView = "MyZEStatsDV";
  static constexpr const char* kRowsList = "Sources";
  // Kilometres to miles, as the distance row shows them without metric units.
  static constexpr float kMilesPerKilometre = 0.62150407f;

  struct StatsRow {
    KIV::TString<char> State;
    TextLib::TextEntry Text1;
    TextLib::TextEntry Text2;
  };

  explicit MyZEStatsController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  // The table of the container (null: no part), distances in kilometres when metric.
  void BuildRows(ZEPHStats::StatsContainer* stats, bool metric);
  // The rows into "MyZEStatsDV"; false (nothing written) without the view or its array "Sources".
  bool WriteRows();
  const std::vector<StatsRow>& GetRows() const { return m_aRows; }

 private:
  void AddHeading(const char* style, const char* key);
  void AddBand(const char* key);
  void AddDataRow(const TextLib::TextEntry& label, const TextLib::TextEntry& value);
  void AddCount(const char* key, KIV::int32 value);
  void AddTrackSection(const char* key, KIV::CGrowableArray<ZEPHStats::TrackStats>& tracks, int kind);
  void BuildGlobal(ZEPHStats::StatsContainer& stats, bool metric);
  void BuildCareer(ZEPHStats::StatsContainer& stats);

  std::vector<StatsRow> m_aRows;
  KIV::uint32 m_uiRowParity = 0;
};
