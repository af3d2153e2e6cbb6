/*
 * Reads the credits file into a flat list of owned rows, each with its nesting depth, and cuts
 * from that list the window of rows that the view shows. The constructor loads the file and
 * publishes the window record. From then on the view's actions set the window's size and start,
 * and a step action moves the start, rebuilds the window and requests the page's data again. The
 * window only borrows its row pointers, so it has to be cleared whenever the rows are deleted.
 */
#include "screens/frontend/CreditsController.h"

#include <cstddef>
#include <string>

#include "db/XmlColumns.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

KIV::LogContext& CreditsLog() {
  static KIV::LogContext s_log("/GAME/SCREENS/CREDITS");
  return s_log;
}

bool CreditsIsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The element's own text: its text children joined, blanks around cut.
std::u16string CreditsElementText(CZL_XmlElement* element) {
  std::u16string text;
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    // Only direct text children count, so the text of a nested entry does not leak into its
    // parent's.
    if (!child->IsText()) continue;
    if (const char16_t* part = child->GetTextW()) text += part;
  }
  // The two ends move inwards over blanks: for " A B " begin stops at 1 and end at 4, which gives
  // "A B". A text of blanks alone brings begin up to end and gives an empty string.
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && CreditsIsBlank(text[begin])) ++begin;
  while (end > begin && CreditsIsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Latin-1 of the text, at most limit characters (0: all).
std::string CreditsNarrow(const std::u16string& text, size_t limit) {
  std::string out;
  for (char16_t c : text) {
    if (limit != 0 && out.size() >= limit) break;
    out.push_back(static_cast<char>(c <= 0xFF ? c : u'?'));
  }
  return out;
}

}  // namespace

// ---- reflection

KIV::Metadata::Class* CreditsRow::GetMetadata() {
  using R = CreditsRow;
  return DescribeClass<R, 2>({"CreditsRow"}, [](ClassProperties& p) {
    p.Add<TextLib::TextEntry>("Text", offsetof(R, Text), sizeof(R::Text));
    p.Add<GInt>("Hierarchy", offsetof(R, Hierarchy), sizeof(R::Hierarchy));
  });
}

const ClassID& CreditsController::StaticClassId() {
  static const Screens::PageClassId id("CreditsController");
  return id;
}

KIV::Metadata::Class* CreditsPublishedRows::GetMetadata() {
  using R = CreditsPublishedRows;
  // The view compares the class of its query result with this description before it casts the
  // pointer to CreditsPublishedRows, so the two have to describe the same struct.
  return DescribeClass<R, 2>({"CreditsController"}, [](ClassProperties& p) {
    p.AddArray<CreditsRow*>("RowsToDisplay", offsetof(R, RowsToDisplay), sizeof(R::RowsToDisplay));
    p.Add<GReal>("RowScrollingTime", offsetof(R, RowScrollingTime), sizeof(R::RowScrollingTime));
  });
}

// ---- life

CreditsController::CreditsController(const ViewControllerCreationArgs& args) : ViewController(args) {
  Load(kFile);
  // The published object is given the address of m_Published, so that record must outlive it. A
  // failed load does not stop the publishing; the view then finds a record without rows.
  m_pPublished = MemNew<Screens::PublishedController>(m_pRegistryContext, &m_Published, GetMetadata());
}

CreditsController::~CreditsController() {
  // The published object goes first, while the record and the rows it leads to still exist.
  MemDelete(m_pPublished);
  FreeRows();
  m_Published.RowsToDisplay.Free();
  m_aDefaultColorNames.Free();
}

void CreditsController::FreeRows() {
  // The window holds the same pointers as m_aRows, so it is emptied before the rows are deleted.
  m_Published.RowsToDisplay.Clear();
  for (CreditsRow* row : m_aRows) MemDelete(row);
  m_aRows.Free();
}

// ---- the file

bool CreditsController::Load(const char* path) {
  // Old rows and colour names go before the file is opened, so a failed load leaves none of them
  // behind. The scrolling time is not reset and keeps its last value.
  FreeRows();
  m_aDefaultColorNames.Clear();
  CZL_XmlElement* root = nullptr;
  CZL_XmlDoc* document = path != nullptr ? DB::OpenXmlDocument(path, &root) : nullptr;
  if (document == nullptr) {
    CreditsLog().Warning("%s cannot be read: the credits have no rows", path != nullptr ? path : "");
    return false;
  }
  // A wrong root name is only logged; its children are still read.
  if (!DB::TagIs(root, u"Credits")) CreditsLog().Warning("%s: the root element is not \"Credits\"", path);
  for (CZL_XmlElement* child = DB::FirstChildElement(root); child != nullptr; child = DB::NextChildElement(child)) {
    if (DB::TagIs(child, u"Entry")) {
      ReadEntry(child, 0);
    } else if (DB::TagIs(child, u"DefaultColorNames")) {
      for (CZL_XmlElement* name = DB::FirstChildElement(child); name != nullptr; name = DB::NextChildElement(name)) {
        m_aDefaultColorNames.PushBack(KIV::TString<char>(CreditsNarrow(CreditsElementText(name), 0).c_str()));
      }
    } else if (DB::TagIs(child, u"ScrollingTimeRow")) {
      const float seconds = child->GetFloat(m_Published.RowScrollingTime);
      // A row must take some time to pass: a zero, negative or non-finite time would stop the page
      // or divide by zero.
      if (seconds > 0.0f && seconds < 1.0e6f) {
        // NaN fails both comparisons and infinity fails the second, so neither gets here. A
        // rejected value leaves the earlier time in force.
        m_Published.RowScrollingTime = seconds;
      } else {
        CreditsLog().Error("%s: \"ScrollingTimeRow\" must be a positive number of seconds", path);
      }
    }
  }
  DB::CloseXmlDocument(document);
  CreditsLog().Info("%d credit row(s) read", m_aRows.Count());
  return true;
}

void CreditsController::ReadEntry(CZL_XmlElement* element, int level) {
  CreditsRow* row = MemNew<CreditsRow>();
  // The list owns the row only once the push succeeds; otherwise it is freed here and the entry's
  // nested entries are skipped with it. A row is pushed before its children are read, so the list
  // keeps document order: A holding B, followed by D, gives A at level 0, B at level 1 and D at
  // level 0.
  if (row == nullptr || !m_aRows.PushBack(row)) {
    MemDelete(row);
    return;
  }
  row->Hierarchy = level;
  const std::u16string text = CreditsElementText(element);
  // The element's own text wins over its "id" attribute, which is used as a text key; an entry
  // with neither still makes a row.
  if (!text.empty()) {
    row->Text.SetLiteral(text.c_str());
  } else if (element->HasAttribute(u"id")) {
    const char16_t* id = element->GetAttributeW(u"id");
    row->Text.SetKeyName(CreditsNarrow(id != nullptr ? id : u"", kMaxKeyLength).c_str(), 0);
  } else {
    row->Text.SetKeyName("EMPTY_STRING", 0);
  }
  if (!DB::ReadStringAttribute(row->m_ColorName, element, u"color")) {
    // Without a colour attribute the level picks the default name, and levels past the end share
    // the last one: with three names, level 1 takes index 1 and level 5 takes index 2.
    const int count = m_aDefaultColorNames.Count();
    row->m_ColorName = count == 0 ? CreditsRow::kDefaultColor
                                  : m_aDefaultColorNames[level < count ? level : count - 1].c_str();
  }
  for (CZL_XmlElement* child = DB::FirstChildElement(element); child != nullptr; child = DB::NextChildElement(child)) {
    if (DB::TagIs(child, u"Entry")) {
      ReadEntry(child, level + 1);
      continue;
    }
    const bool start = DB::TagIs(child, u"PictureStart");
    if (!start && !DB::TagIs(child, u"PictureStop")) continue;
    CreditsPhotoCommand command;
    command.start = start;
    if (start) DB::ReadStringAttribute(command.image, child, u"image");
    DB::ReadStringAttribute(command.where, child, u"where");
    // The row read last: a nested entry's command stays with the nested row.
    m_aRows[m_aRows.Count() - 1]->m_PhotoCommands.PushBack(command);
  }
}

// ---- the window

void CreditsController::BuildWindow() {
  m_Published.RowsToDisplay.Clear();
  const int n = m_aRows.Count();
  const int g = m_iGapRows;
  // Row n and row -g are the same place in the loop, n + g apart. With n = 100 and g = 10, a start
  // of 100 becomes -10, and both show ten empty rows and then row 0. The equality test relies on
  // the start moving forward by one row at a time.
  if (m_iFirstRow == n) m_iFirstRow = -g;
  for (int i = 0; i < m_iRowsToDisplay; ++i) {
    int c = m_iFirstRow + i;
    if (c < 0 || c >= n) {
      while (c >= n + g && c > 0) c -= n + g;
    }
    // Positions before 0 and from n to n + g - 1 are the gap and become null. With n = 100, g = 10
    // and a start of 95, 25 slots give rows 95 to 99, ten nulls and rows 0 to 9.
    m_Published.RowsToDisplay.PushBack(c >= 0 && c < n ? m_aRows[c] : nullptr);
  }
}

void CreditsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  if (name.Equals("INIT_ROWS_COUNT")) {
    const int rows = argument.GetInt();
    // The window is one label pair per row: a negative count shows none.
    m_iRowsToDisplay = rows > 0 ? rows : 0;
    // Both INIT actions compute the start from both stored values, so they may come in either
    // order. With 25 rows and an initial first of 6 the start is -19; the first forward step makes
    // it -18, and the window then holds 18 empty slots followed by rows 0 to 6.
    m_iFirstRow = m_iInitialFirst - m_iRowsToDisplay;
  } else if (name.Equals("INIT_INITIAL_FIRST")) {
    m_iInitialFirst = argument.GetInt();
    m_iFirstRow = m_iInitialFirst - m_iRowsToDisplay;
  } else if (name.Equals("FILL_NEW_ROWS")) {
    m_iFirstRow += argument.GetBool() ? 1 : -1;
    BuildWindow();
    CreditsLog().Info("the window shows %d row(s) from row %d", m_iRowsToDisplay, m_iFirstRow);
    // The request comes after the rebuild, because the view reads the window while it handles the
    // request.
    if (m_pPageRequester != nullptr) m_pPageRequester->RequestData(m_pQueryContext);
  }
}
