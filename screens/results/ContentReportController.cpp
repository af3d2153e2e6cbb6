/*
 * Copies the content module's load report into a plain list, then splits that list by the damaged
 * flag into two arrays of the page and sums it up in two counts and one outcome. OnEnter does the
 * copying and ShowReport the display. ShowReport is static and needs just the list and the data
 * view, so it can show a report from any source.
 */
#include "screens/results/ContentReportController.h"

#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"

namespace {

const KIV::LogContext& ContentReportLog() {
  static const KIV::LogContext log("/UI/SCREENS/DLC_RESULT");
  return log;
}

}  // namespace

const ClassID& DLCResultController::StaticClassId() {
  static const Screens::PageClassId id("DLCResultController");
  return id;
}

void DLCResultController::OnEnter() {
  const IDLCInfoModule* info = Screens::FindPageModule<IDLCInfoModule>(m_pMacroController);
  if (info == nullptr) {
    ContentReportLog().Info("no content report to show");
    return;
  }
  const DLCNameList& names = info->GetLoadReport();
  std::vector<DLCReportEntry> report;
  // The stored count is limited to the list's capacity, so the loop cannot index past kMaxEntries.
  const KIV::uint32 count = names.count < DLCNameList::kMaxEntries ? names.count : DLCNameList::kMaxEntries;
  report.reserve(count);
  for (KIV::uint32 i = 0; i < count; ++i) {
    DLCReportEntry entry;
    entry.name.Assign(names.entries[i].name);
    entry.damaged = names.entries[i].damaged != 0;
    report.push_back(entry);
  }
  ShowReport(report);
}

bool DLCResultController::ShowReport(const std::vector<DLCReportEntry>& report) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return false;
  Widgets::DataView::IArrayModel* corrupted = Screens::FindArrayChild(view, "CorruptedDLC");
  Widgets::DataView::IArrayModel* loaded = Screens::FindArrayChild(view, "LoadedDLC");
  unsigned damagedCount = 0;
  unsigned loadedCount = 0;
  Widgets::DataView::ModelCommitGuard commit(view);
  if (corrupted != nullptr && loaded != nullptr) {
    for (const DLCReportEntry& entry : report) {
      Widgets::DataView::IArrayModel* rows = entry.damaged ? corrupted : loaded;
      // One counter serves as both the next free element and the total, so it must keep rising
      // after the array is full: five damaged packages in an array of three show three names and a
      // count of 5.
      unsigned& counter = entry.damaged ? damagedCount : loadedCount;
      // A package past the list's last element is counted but not shown.
      if (counter < rows->GetCount()) {
        TextLib::TextEntry name;
        name.SetLiteral(entry.name.c_str());
        rows->SetValueAtIndex<TextLib::TextEntry>(counter, &name);
      }
      ++counter;
    }
  }
  Screens::SetValue(view, "TotCorrupted", damagedCount);
  Screens::SetValue(view, "TotLoaded", loadedCount);
  const size_t total = report.size();
  // With three packages of which one is damaged, neither 1 nor 2 equals 3, so the outcome is
  // "DualRep".
  const char* outcome = damagedCount == total ? "AllCorrupted" : loadedCount == total ? "AllLoaded" : "DualRep";
  Screens::SetValue(view, "LoadingResult", CObjectId(outcome));
  ContentReportLog().Info("%u package(s) loaded, %u damaged: %s", loadedCount, damagedCount, outcome);
  return true;
}
