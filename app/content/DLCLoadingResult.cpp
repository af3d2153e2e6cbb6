/*
 * Collects package entries and turns them into the rows and page name of the loading result.
 * AddPackage copies entries into a fixed array; Complete then reads them in order, picks a name
 * for each and copies it into the row. Rows therefore stay unchanged until Complete runs again,
 * which starts the rows afresh but keeps the packages.
 */
#include "app/content/DLCLoadingResult.h"

#include "app/content/ContentServices.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"

namespace {

constexpr int kDLCResultRowsForSmallPage = 5;

void DLCResultSetName(DLCResultRow& row, const char16_t* name) {
  int n = 0;
  if (name != nullptr) {
    // The bound leaves room for the terminator: a name of 300 characters copies indices 0 to 254
    // and the zero goes to index 255.
    for (; n < DLCResultRow::kNameSize - 1 && name[n] != 0; ++n) row.name[n] = name[n];
  }
  row.name[n] = 0;
}

const char16_t* DLCResultUnknownName() {
  TextsManager* texts = TextLib::GetTextsManager();
  return texts != nullptr ? texts->GetString("UNKNOWN_DLC", 0) : TextLib::UndefinedText;
}

}  // namespace

bool DLCLoadingResult::AddPackage(const DLCPackageEntry& package) {
  if (m_packageCount >= kMaxPackages) return false;
  m_packages[m_packageCount++] = package;
  return true;
}

const DLCResultRow* DLCLoadingResult::GetRow(int index) const {
  return index >= 0 && index < m_rowCount ? &m_rows[index] : nullptr;
}

const char* DLCLoadingResult::Complete() {
  // The profile manager's platform hook does nothing here, and it never hides the results on this
  // platform.
  m_rowCount = 0;
  // A full list of 32 is skipped as well, so at most 31 packages reach the loop, matching
  // kMaxRows.
  if (m_packageCount == 0 || m_packageCount >= kMaxPackages) {
    m_resultText = "SKIP_RESULT";
    return m_resultText.c_str();
  }
  IContentDatabaseAccess* database = GetContentDatabaseAccess();
  for (int i = 0; i < m_packageCount && m_rowCount < kMaxRows; ++i) {
    const DLCPackageEntry& package = m_packages[i];
    if ((package.flags & (DLCPackageEntry::kFlagLoaded | DLCPackageEntry::kFlagFailed)) == 0) continue;
    DLCResultRow& row = m_rows[m_rowCount++];
    const char16_t* name = nullptr;
    if (package.nameKnown != 0) {
      name = package.name.c_str();
    } else {
      name = DLCResultUnknownName();
      // A refused package without its own name keeps the unknown text, even if the database has an
      // entry for it.
      if ((package.flags & DLCPackageEntry::kFlagLoaded) != 0 && database != nullptr) {
        if (const char16_t* entryName = database->FindDataContentName(package.id)) name = entryName;
      }
    }
    DLCResultSetName(row, name);
    // Failure wins when both flags are set.
    row.flag = (package.flags & DLCPackageEntry::kFlagFailed) != 0 ? 1 : 0;
  }
  if (m_rowCount == 0) {
    m_resultText = "SKIP_RESULT";
  } else if (m_rowCount <= kDLCResultRowsForSmallPage) {
    m_resultText = "SHOW_RESULT";
  } else {
    m_resultText = "SHOW_RESULT_BIG";
  }
  return m_resultText.c_str();
}
