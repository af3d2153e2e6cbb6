#pragma once
// The content-load report page: after the game has mounted the downloadable-content packages it
// found, "DlcResultDataView" lists the damaged ones ("CorruptedDLC") and the loaded ones
// ("LoadedDLC") by name, their counts, and the overall outcome ("LoadingResult": "AllCorrupted",
// "AllLoaded" or "DualRep"). The report is the one the content-information module keeps.
#include <vector>

#include "kiv/core/TString.h"
#include "screens/common/PageContract.h"

// One package the game found: its name and whether it was damaged (not mounted).
struct DLCReportEntry {
  KIV::TString<char16_t> name;
  bool damaged = false;
};

class DLCResultController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "DLCResultController"
  static constexpr const char* kDataView = "DlcResultDataView";

  explicit DLCResultController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  // The report into the data view; false without the view.
  static bool ShowReport(const std::vector<DLCReportEntry>& report);
};
