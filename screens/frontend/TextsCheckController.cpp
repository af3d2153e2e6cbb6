/*
 * Gathers text key clashes, puts them in order and shows them, or records that there are none.
 * OnEnter does all the collecting, from the installed source if one is set and from the current
 * texts manager otherwise. Its result reaches OnAction through m_bNoConflicts, so OnEnter has to
 * run before the view reports that it is displayed.
 */
#include "screens/frontend/TextsCheckController.h"

#include <algorithm>
#include <cstdio>

#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/core/LogContext.h"

namespace {

// A plain pointer shared by all instances of the page. The page does not own it, so the source
// must outlive its installation.
ITextKeyClashSource* g_pTextKeyClashSource = nullptr;

const KIV::LogContext& TextsCheckLog() {
  static const KIV::LogContext log("/UI/SCREENS/TEXTS_CHECK");
  return log;
}

// The clash report of the game's own dictionaries. The dictionaries keep keys folded to 32 bits, not
// their names, so a clash is named by its dictionary and its key ("Menu.ztd 0x0000ABCD"); the
// fixed-width key keeps the text order the key order within a dictionary.
void CollectLoadedDictionaryClashes(std::vector<TextKeyClash>& out) {
  const DefaultTextsManager* texts = dynamic_cast<const DefaultTextsManager*>(TextLib::GetTextsManager());
  // A manager of another type adds no clashes, which the caller then treats as an empty report.
  if (texts == nullptr) return;
  KIV::CGrowableArray<CObjectId> keys;
  KIV::CGrowableArray<const char*> names;
  keys.Reserve(static_cast<int>(TextsCheckController::kErrorRows));
  names.Reserve(static_cast<int>(TextsCheckController::kErrorRows));
  texts->CollectClashes(&keys, &names);
  // The two arrays run in parallel, key i with name i, and the loop ends with the shorter one.
  for (int i = 0; i < keys.Count() && i < names.Count(); ++i) {
    char name[160];
    // A dictionary name too long for the buffer is cut, and the text is still terminated.
    std::snprintf(name, sizeof name, "%s 0x%08X", names[i] != nullptr ? names[i] : "?",
                  static_cast<unsigned>(keys[i].m_low));
    out.push_back(TextKeyClash{keys[i], name});
  }
}

}  // namespace

const ClassID& TextsCheckController::StaticClassId() {
  static const Screens::PageClassId id("TextsCheckController");
  return id;
}

void TextsCheckController::SetClashSource(ITextKeyClashSource* source) { g_pTextKeyClashSource = source; }

std::vector<TextKeyClash> TextsCheckController::SortedClashes(std::vector<TextKeyClash> clashes) {
  // Sorting has to come first because std::unique removes only neighbouring duplicates. B, A, B
  // becomes A, B, B and then A, B. The stable sort means the entry kept is the one found first.
  std::stable_sort(clashes.begin(), clashes.end(),
                   [](const TextKeyClash& a, const TextKeyClash& b) { return a.name < b.name; });
  clashes.erase(std::unique(clashes.begin(), clashes.end(),
                            [](const TextKeyClash& a, const TextKeyClash& b) { return a.name == b.name; }),
                clashes.end());
  return clashes;
}

void TextsCheckController::OnEnter() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  // Leaving here keeps m_bNoConflicts false, so displaying the view does not move the page on.
  if (view == nullptr || TextLib::GetTextsManager() == nullptr) return;
  std::vector<TextKeyClash> found;
  found.reserve(kErrorRows);
  if (g_pTextKeyClashSource != nullptr) {
    g_pTextKeyClashSource->CollectClashes(found);
  } else {
    CollectLoadedDictionaryClashes(found);
  }
  const std::vector<TextKeyClash> clashes = SortedClashes(std::move(found));
  if (clashes.empty()) {
    m_bNoConflicts = true;
    TextsCheckLog().Info("no text key clashes");
    return;
  }
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "ErrorTexts");
  Widgets::DataView::ModelCommitGuard commit(view);
  const unsigned shown = std::min<unsigned>(kErrorRows, static_cast<unsigned>(clashes.size()));
  // The rows are bounded by the constant, the clashes found and the array's real size. With 40
  // clashes 25 rows are written at most, while "ErrorsCount" still says 40.
  for (unsigned d = 0; rows != nullptr && d < shown && d < rows->GetCount(); ++d) {
    const std::string line = clashes[d].name + ": conflict detected";
    // Each char becomes one UTF-16 unit, which is right for ASCII names only.
    std::u16string wide(line.begin(), line.end());
    TextLib::TextEntry text;
    text.SetLiteral(wide.c_str());
    rows->SetValueAtIndex<TextLib::TextEntry>(d, &text);
  }
  Screens::SetValue(view, "ErrorsCount", static_cast<unsigned>(clashes.size()));
  TextsCheckLog().Info("%u text key clash(es)", static_cast<unsigned>(clashes.size()));
}

void TextsCheckController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("VIEW_DISPLAYED") && m_bNoConflicts) SendAction("PROCEED");
  // The list was read: OK goes on (a QA run would otherwise stop here for good).
  if (name.Equals("TEXTS_CHECK_SEEN")) SendAction("PROCEED");
}
