#pragma once
// SaveHeaderController: the panel that shows what a saved championship or Grand Prix holds before it
// is loaded. On entry, when the save-header module holds a loadable save, it reads its header and fills
// "SaveHeaderDV": "Date" (the "DATE_TIME_FORMAT" text with "yyyy", "mm", "dd", "hh", "min", "ss"),
// "Title" ("CHAMPIONSHIP_MODE" or "GRAND_PRIX_MODE"), "Rider", "Team" and "Track" when their records
// exist, and "Session". Headers of other kinds, a missing module, header or data view leave the panel
// as it is. It takes no actions.
#include "screens/common/PageContract.h"

namespace SaveGame {
class BaseSaveHeader;
}

class SaveHeaderController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "SaveHeaderController"
  static constexpr const char* kDataView = "SaveHeaderDV";

  explicit SaveHeaderController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  // Fills the panel from the header with the title of that key; false when the data view is missing.
  static bool Fill(const SaveGame::BaseSaveHeader& header, const char* titleKey);
};
