#pragma once
// CreditsController: the rows of the credits page, read once from "Data/credits.xml", and the window
// of rows its view shows. The list loops without end: after the last row come m_iGapRows empty rows,
// then the first row again. The view's movie sends "INIT_ROWS_COUNT" and "INIT_INITIAL_FIRST" when it
// lets the pad in, then "FILL_NEW_ROWS" (true forward, false back) each time the list moved one row;
// the controller then rebuilds the window and asks the page for its data again.
//
// The controller is published as "Controller" in its page's registry context: the view reads
// "Controller/RowScrollingTime" (seconds per row) and "Controller/RowsToDisplay" (the window; null
// entries are empty rows).
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "screens/common/PageContract.h"

class CZL_XmlElement;

// A photo command of a row: a start shows the image in the photo clip's element named by "where",
// a stop takes it out again.
struct CreditsPhotoCommand {
  bool start = true;
  KIV::TString<char> image;
  KIV::TString<char> where;
};

class CreditsRow {
 public:
  static constexpr const char* kDefaultColor = "Default";

  TextLib::TextEntry Text;
  KIV::int32 Hierarchy = 0;
  KIV::TString<char> m_ColorName;
  KIV::CGrowableArray<CreditsPhotoCommand> m_PhotoCommands;

  static KIV::Metadata::Class* GetMetadata();
};

// What the controller publishes for its view: the window and the row scrolling time (reflected as
// the class "CreditsController").
struct CreditsPublishedRows {
  KIV::CGrowableArray<CreditsRow*> RowsToDisplay;
  float RowScrollingTime = 1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

class CreditsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CreditsController"
  static constexpr const char* kFile = "Data/credits.xml";
  static constexpr int kDefaultGapRows = 10;
  // Key names longer than this are cut.
  static constexpr int kMaxKeyLength = 64;

  // Reads the file (a missing or unreadable one leaves no rows) and publishes the controller.
  explicit CreditsController(const ViewControllerCreationArgs& args);
  ~CreditsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  // Replaces the rows with those of the file; false when it cannot be read (no rows then).
  bool Load(const char* path);
  // The window from the first row on, as the list loops.
  void BuildWindow();

  int GetRowCount() const { return m_aRows.Count(); }
  const CreditsRow* GetRow(int index) const { return m_aRows[index]; }
  const KIV::CGrowableArray<CreditsRow*>& GetWindow() const { return m_Published.RowsToDisplay; }
  float GetRowScrollingTime() const { return m_Published.RowScrollingTime; }
  int GetFirstRow() const { return m_iFirstRow; }
  int GetRowsToDisplay() const { return m_iRowsToDisplay; }
  void SetGapRows(int rows) { m_iGapRows = rows; }

  static KIV::Metadata::Class* GetMetadata() { return CreditsPublishedRows::GetMetadata(); }

 private:
  void ReadEntry(CZL_XmlElement* element, int level);
  void FreeRows();

  KIV::CGrowableArray<KIV::TString<char>> m_aDefaultColorNames;
  KIV::CGrowableArray<CreditsRow*> m_aRows;
  // The row scrolling time and the window.
  CreditsPublishedRows m_Published;
  int m_iRowsToDisplay = 0;
  int m_iFirstRow = 0;
  int m_iInitialFirst = 0;
  int m_iGapRows = kDefaultGapRows;
  Screens::PublishedController* m_pPublished = nullptr;
};
