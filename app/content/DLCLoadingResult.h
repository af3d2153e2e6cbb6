#pragma once
// DLCLoadingResult: what the content-package loading state found and the result page it shows.
//
// The loading state lists the packages it found (at most 32), each with the mounter's result flags
// (kFlagLoaded: mounted; kFlagFailed: refused), its name when the package names itself, and its
// identifier. Complete turns the list into result rows (one per loaded or refused package, in list
// order: the package's own name, else the name of its database entry for a loaded package, else the
// localised "UNKNOWN_DLC"; the row flag tells a refused package) and names the result page:
// "SKIP_RESULT" without rows (also for no package, or for 32 packages or more), "SHOW_RESULT" for one
// to five rows and "SHOW_RESULT_BIG" for more. The state then moves on and the menu shows that page.
// Main thread only.
#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

struct DLCPackageEntry {
  static constexpr KIV::uint32 kFlagLoaded = 1u << 1;
  static constexpr KIV::uint32 kFlagFailed = 1u << 2;

  KIV::uint32 flags = 0;
  CObjectId id;
  KIV::TString<char16_t> name;
  KIV::uint8 nameKnown = 0;
};

struct DLCResultRow {
  static constexpr int kNameSize = 256;

  char16_t name[kNameSize] = {};  // cut to 255 characters
  KIV::uint8 flag = 0;            // 1: the package was refused
};

class DLCLoadingResult {
 public:
  static constexpr int kMaxPackages = 32;
  static constexpr int kMaxRows = 31;

  // False (nothing added) when the list is full.
  bool AddPackage(const DLCPackageEntry& package);
  int GetPackageCount() const { return m_packageCount; }

  // The completion step: fills the rows and the result text, and answers the text.
  const char* Complete();

  int GetRowCount() const { return m_rowCount; }
  // Null outside 0 .. row count - 1.
  const DLCResultRow* GetRow(int index) const;
  const char* GetResultText() const { return m_resultText.c_str(); }

 private:
  DLCPackageEntry m_packages[kMaxPackages];
  int m_packageCount = 0;
  DLCResultRow m_rows[kMaxRows];
  int m_rowCount = 0;
  KIV::TString<char> m_resultText;
};
