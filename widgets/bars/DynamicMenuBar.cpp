/*
 * Shows a list model as the rows of a table clip and moves the focus over them, either row by row
 * in a fixed table or through an embedded scrolled table. Refresh makes the rows, prepares the
 * focus engine and picture window, and links the bar to its model container, whose listener leads
 * back into Rebuild. Input, frame labels and placed objects branch on the scrolling flag, and the
 * scrolled table reports its focus moves through OnNotify. The container runs a metadata query,
 * compares the answer with the previous one and tells its listener when the rows differ.
 */
#include "widgets/bars/DynamicMenuBar.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "flow/browsing/BrowsingWindow.h"
#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/queries/QueryResultHolder.h"
#include "kiv/core/LogContext.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "ui/textures/TextureManagerBrowser.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/views/ViewStateStore.h"

namespace Widgets {

// The id is a local static, so it is built on the first call and its parent id is built before it,
// whatever order the program's globals are initialised in.
const ClassID& DynamicMenuBarClassId() {
  static const ClassID s_id("DynamicMenuBar", &MenuBarClassId());
  return s_id;
}
const ClassID& DynamicMenuBar::StaticClassId() { return DynamicMenuBarClassId(); }

const ClassID& DynamicModelContainerClassId() {
  static const ClassID s_id("DynamicModelContainer", &PluginClassId());
  return s_id;
}
const ClassID& DynamicModelContainer::StaticClassId() { return DynamicModelContainerClassId(); }

namespace {

const KIV::LogContext& DynamicBarLog() {
  static const KIV::LogContext s_log("/UI/WIDGETS/DYNAMICMENUBAR");
  return s_log;
}

bool DynBarCodeIn(const std::vector<int>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}
// Each direction has two codes, six apart: 0 and 6 go back and 1 and 7 go forward on a vertical
// bar, 2 and 8 go back and 3 and 9 go forward on a horizontal one. The four helpers must agree on
// these pairs.
bool DynBarIsUpDown(int code) { return code == 0 || code == 1 || code == 6 || code == 7; }
bool DynBarIsLeftRight(int code) { return code == 2 || code == 3 || code == 8 || code == 9; }
bool DynBarIsBackward(bool vertical, int code) { return vertical ? (code == 0 || code == 6) : (code == 2 || code == 8); }
bool DynBarIsForward(bool vertical, int code) { return vertical ? (code == 1 || code == 7) : (code == 3 || code == 9); }

// The longest frame label a go-to-label action of the bar carries.
constexpr size_t kDynBarMaxLabel = 23;

}  // namespace

// A null name becomes an empty id. m_self holds the bar's own address in a shared pointer, so that
// others can keep a weak reference to a bar that is not itself owned by a shared pointer.
DynamicMenuBar::DynamicMenuBar(const char* name, View* ownerView)
    : MenuBar(name, ownerView),
      m_scrolledTable(name, ownerView),
      m_table(ownerView),
      m_id(name != nullptr ? name : ""),
      m_self(std::make_shared<DynamicMenuBar*>(this)) {
  // The matching RemoveObserver is in the destructor; between the two, the scrolled table's
  // notices arrive in OnNotify.
  m_scrolledTable.AddObserver(this);
}

DynamicMenuBar::~DynamicMenuBar() {
  // The container's listener holds only a weak reference: it stops calling once this is gone.
  m_self.reset();
  // The pictures are released while the row names and the texture browser, both members of the
  // bar, still exist.
  if (m_imageWindow != nullptr) m_imageWindow->ReleaseAll();
  m_scrolledTable.RemoveObserver(this);
}

CZL_ZFlashFile* DynamicMenuBar::Movie() const {
  View* view = GetOwnerView();
  return view != nullptr ? view->GetFlashFile() : nullptr;
}

// Input is ignored while a transition is pending, an exit is running (any index from 0 up) or
// navigation is disabled. A bar without a movie counts as not busy.
bool DynamicMenuBar::NavigationBusy() const {
  CZL_ZFlashFile* movie = Movie();
  if (movie == nullptr) return false;
  CZL_ZTransitionMng* transitions = movie->GetTransitionManager();
  if (transitions != nullptr && (transitions->IsPending() || transitions->GetRunningExit() >= 0)) return true;
  CZL_ZNavigationMng* navigation = movie->GetNavigationManager();
  return navigation != nullptr && navigation->IsNavigationDisabled();
}

DynamicModelContainer* DynamicMenuBar::FindContainer() const {
  View* view = GetOwnerView();
  if (m_containerName.empty() || view == nullptr) return nullptr;
  // The container is looked up by name on each call and no pointer to it is kept. The class filter
  // in the search is what makes the static_cast below valid.
  UIElement* found = view->FindChildOfClass(m_containerName.c_str(), DynamicModelContainerClassId(), true);
  return found != nullptr ? static_cast<DynamicModelContainer*>(found) : nullptr;
}

// Stores one "column, name" pair and keeps the list sorted by column with no duplicates. "3" with
// "TXT_a" is taken; "3x" is refused because parsing stops at the x, an empty number because
// nothing was parsed, and 256 because 255 is the highest column.
void DynamicMenuBar::AddColumn(Columns& columns, const List<32>& entry, const char* key) {
  char* end = nullptr;
  const long index = entry.Count() == 2 ? std::strtol(entry[0].c_str(), &end, 10) : -1;
  // The count is tested first: with a wrong count entry[0] is not read and end is still null, so
  // the later tests must not be reached.
  if (entry.Count() != 2 || end == entry[0].c_str() || *end != '\0' || index < 0 || index > 255) {
    DynamicBarLog().Error("\"%s\" needs a column number and a name", key);
    return;
  }
  const auto column = static_cast<KIV::uint32>(index);
  // lower_bound gives the first column not below the new one, which is either the duplicate or the
  // place to insert. With columns 0, 2 and 5, a new 3 goes in before 5.
  auto at = std::lower_bound(columns.begin(), columns.end(), column,
                             [](const Column& c, KIV::uint32 value) { return c.first < value; });
  if (at != columns.end() && at->first == column) {
    at->second = entry[1].c_str();  // the later key names the column
  } else {
    columns.insert(at, Column(column, entry[1].c_str()));
  }
}

void DynamicMenuBar::SetTableTransform(IObjectSetTransform* transform) {
  m_pTableTransform = transform;
  m_table.SetTransform(transform);
  // A scrolling bar does not redraw here; its fixed counterpart recolours the rows at once if they
  // exist already.
  if (m_table.IsCreated() && !m_scrolling) m_table.Refresh();
}

void DynamicMenuBar::SetTableTransformCopy(const DefaultObjectSetTransform& transform) {
  auto copy = std::make_unique<DefaultObjectSetTransform>(transform);
  // The table is pointed at the new copy before the old one is freed by the move below. In the
  // reverse order the table would hold a dangling pointer for a moment.
  SetTableTransform(copy.get());
  m_ownTransform = std::move(copy);
}

// The model is borrowed, so it must outlive its use by the bar. The table gets it first, because
// both ways of refilling the rows work from the table's model.
void DynamicMenuBar::SetData(ZTK_ListModel* data) {
  m_pData = data;
  m_table.SetModel(data);
  if (m_scrolling) {
    m_scrolledTable.OnModelChanged();
  } else {
    m_table.Refresh();
  }
}

// Run by the container's listener and by RequestData. The number and state of the rows may have
// changed, so the confirm prompt and the picture window are brought up to date after the rows are
// refilled.
void DynamicMenuBar::Rebuild() {
  if (m_scrolling) {
    m_scrolledTable.OnModelChanged();
  } else {
    m_table.Refresh();
  }
  UpdateConfirmPrompt();
  MoveImageWindow(false);
}

// The two members are opposites and are written together here; Refresh passes the horizontal one
// on to the scrolled table.
void DynamicMenuBar::SetVerticalNavigation(bool on) {
  m_vertical = on;
  m_horizontal = on ? 0 : 1;
}

void DynamicMenuBar::SetScrolling(bool on) {
  m_scrolling = on;
  if (on) SetDynamicAlignment(false);
  // SetCircularNavigation forwards its value only while scrolling. Repeating it here lets
  // "CircularNavigation" come before "Scrolling" in the keys and still reach the scrolled table.
  SetCircularNavigation(m_circular);
}

void DynamicMenuBar::SetIndexWithFocus(KIV::uint32 index) {
  m_indexWithFocus = index;
  m_scrolledTable.SetIndexWithFocus(index);
}

void DynamicMenuBar::SetSendIdOnButtonPressed(bool on) {
  m_sendId = on;
  // Refresh hands the flag over again, so a value set before scrolling was turned on is not lost.
  if (m_scrolling) m_scrolledTable.SetSendIdOnButtonPressed(on);
}

// Codes add up over several calls, and an unknown name is logged without stopping the rest. Once
// one code is stored, the bar's normal backward direction no longer moves the fixed table's focus.
// The scrolled table is given the name in either case.
void DynamicMenuBar::AddActionPrevButton(const Text& name) {
  const int code = PadButtonFromName(name.c_str());
  if (code >= 0) {
    m_prevCodes.push_back(code);
  } else {
    DynamicBarLog().Warning("Bar \"%s\": \"ActionPrevButton\" input \"%s\" is unknown", GetName(), name.c_str());
  }
  m_scrolledTable.SetActionPrevButton(name);
}

void DynamicMenuBar::AddActionNextButton(const Text& name) {
  const int code = PadButtonFromName(name.c_str());
  if (code >= 0) {
    m_nextCodes.push_back(code);
  } else {
    DynamicBarLog().Warning("Bar \"%s\": \"ActionNextButton\" input \"%s\" is unknown", GetName(), name.c_str());
  }
  m_scrolledTable.SetActionNextButton(name);
}

// While scrolling, the index is a position in the data held by the scrolled table. The fixed-table
// code calls MenuBar::GetFocusedIndex directly, which is the index kept by the base.
KIV::uint32 DynamicMenuBar::GetFocusedIndex() const {
  return m_scrolling ? m_scrolledTable.GetCurrentIndex() : MenuBar::GetFocusedIndex();
}

// The row is shown first and the index stored after. No observer is told by this method itself,
// unlike MovePrevious and MoveNext.
void DynamicMenuBar::SetFocusedButton(KIV::uint32 index) {
  if (m_scrolling) {
    m_scrolledTable.ScrollTo(index, true);
  } else {
    m_table.SelectRow(static_cast<int>(index));
  }
  SetFocusedIndex(index);
  UpdateConfirmPrompt();
  MoveImageWindow(false);
}

void DynamicMenuBar::SetCircularNavigation(bool on) {
  if (m_scrolling) m_scrolledTable.SetCircular(on);
  m_circular = on;
}

void DynamicMenuBar::EnsureImageWindow() {
  // Does nothing once a window exists, so repeated refreshes keep the one already made with its
  // pictures.
  if (!m_windowedImageLoading || m_imageWindow != nullptr) return;
  UI::TextureManager* textures = m_pImageTextures;
  if (textures == nullptr) {
    // A texture manager set from outside goes before the movie's own. With neither, no window is
    // made and a later refresh tries again.
    CZL_ZFlashFile* movie = Movie();
    textures = movie != nullptr ? movie->GetTextureManager() : nullptr;
  }
  if (textures == nullptr) return;
  m_textureBrowser = std::make_unique<UI::TextureManagerBrowser>(textures);
  // The browser is given the address of m_rowImages, so the bar must keep that same vector:
  // HandImages replaces its content and not the vector itself.
  m_textureBrowser->SetGroups(&m_rowImages);
  m_imageWindow = std::make_unique<BrowsingWindow>(m_textureBrowser.get());
  m_imageWindow->Configure(m_windowSize, 1, m_windowMargin, m_windowMargin);
  m_imageWindow->SetReleasesAfterLoads(false);
  m_imageWindow->SetWindowBeforeBuffers(true);
  // The window takes the circular flag as it is when the window is made; SetCircularNavigation
  // does not pass later changes on to it.
  m_imageWindow->SetCircular(m_circular);
}

void DynamicMenuBar::HandImages(std::vector<std::vector<std::string>> rows) {
  // What the old rows loaded is freed under their own names before the rows change.
  if (m_imageWindow != nullptr) m_imageWindow->ReleaseAll();
  m_rowImages = std::move(rows);
  if (m_imageWindow == nullptr) return;
  // The new count is set before the window is reset and moved, so that the move works on the new
  // rows.
  m_imageWindow->SetItemCount(static_cast<KIV::uint32>(m_rowImages.size()));
  m_imageWindow->Reset();
  MoveImageWindow(true);
}

// Row i of the result always fills entry i, and a row without a picture keeps an empty list, so
// window positions match data positions. A row giving "a.dds" and "b.txt" stores just "a.dds". The
// test is case-sensitive and accepts ".dds" anywhere in the name.
void DynamicMenuBar::LoadImagesFromQuery(const KIV::MetadataQueryResult& result) {
  if (result.IsEmpty()) return;
  std::vector<std::vector<std::string>> rows(static_cast<size_t>(result.Count()));
  ModelQuerySource source;
  source.result = &result;
  for (int item = 0; item < result.Count(); ++item) {
    for (const std::string& query : m_imageQueryNames) {
      std::string name;
      if (ModelQueryFunctions::ReadQueryText(source, query.c_str(), item, &name) && name.find(".dds") != std::string::npos) {
        rows[static_cast<size_t>(item)].push_back(name);
      }
    }
  }
  HandImages(std::move(rows));
}

void DynamicMenuBar::LoadImagesFromModel(DataView::IArrayModel* images) {
  if (images == nullptr || images->GetCount() == 0) return;
  std::vector<std::vector<std::string>> rows(images->GetCount());
  ModelQuerySource source;
  source.array = images;
  // Applies the same ".dds" test as the query path to a plain C string and copies the name, so
  // nothing points into the model afterwards.
  const auto keep = [](std::vector<std::string>& row, const char* name) {
    if (name != nullptr && std::strstr(name, ".dds") != nullptr) row.emplace_back(name);
  };
  for (unsigned item = 0; item < images->GetCount(); ++item) {
    // An item is a picture name itself, or a record read through the image queries.
    DataView::IModel* value = images->GetItem(item);
    // PeekAs yields a pointer to the stored value, which is itself a char pointer here, hence the
    // double indirection. A stored null pointer is dropped by the keep helper.
    const char* const* pointer = nullptr;
    const KIV::TString<char>* text = nullptr;
    if (value != nullptr && DataView::PeekAs<const char*>(value, &pointer)) {
      keep(rows[item], *pointer);
      continue;
    }
    if (value != nullptr && DataView::PeekAs<KIV::TString<char>>(value, &text)) {
      keep(rows[item], text->c_str());
      continue;
    }
    for (const std::string& query : m_imageQueryNames) {
      std::string name;
      if (ModelQueryFunctions::ReadQueryText(source, query.c_str(), static_cast<int>(item), &name)) {
        keep(rows[item], name.c_str());
      }
    }
  }
  HandImages(std::move(rows));
}

// The window follows the scrolled table alone; a fixed bar leaves it where it is. With 10 rows,
// focus 4 puts it at 5, and focus 9 gives 10, which wraps to 0. Without rows there is no valid
// position, so nothing moves.
void DynamicMenuBar::MoveImageWindow(bool refresh) {
  if (!m_windowedImageLoading || m_imageWindow == nullptr || !m_scrolling) return;
  const int rows = LastRowIndex() + 1;
  if (rows <= 0) return;
  KIV::uint32 index = m_scrolledTable.GetCurrentIndex() + 1;
  if (static_cast<int>(index) >= rows) index = 0;
  m_imageWindow->MoveTo(static_cast<KIV::int32>(index), refresh, true);
}

ZTK_TableObjectSet* DynamicMenuBar::RowButton(int row) {
  ZTK_TableRow* line = m_table.GetRow(row);
  if (line == nullptr) return nullptr;
  if (ZTK_TableObjectSet* shown = line->GetVisibleSet()) return shown;
  return line->GetSet(ZTK_TableRow::kNormal);
}

// Lists the rows afresh in table order, passing over those that have no button. The shape handed
// on with a button is its first label's clip when that one is bound, and the button's own clip
// otherwise.
void DynamicMenuBar::CollectVisibleButtons() {
  ClearRow();
  for (int row = 0; row < static_cast<int>(GetNumOfButtons()); ++row) {
    ZTK_TableObjectSet* button = RowButton(row);
    if (button == nullptr) continue;
    Label* label = button->GetLabel(0);
    CZL_ZPlacedObj* shape = label != nullptr && label->GetPlacedObject() != nullptr ? label->GetPlacedObject()
                                                                                    : button->GetPlacedObject();
    AddToRow(button, shape);
  }
}

// The rows are made once, at the first refresh or the first clip the movie offers, whichever comes
// first: the keys are all set by then.
void DynamicMenuBar::EnsureTable() {
  if (m_table.IsCreated()) return;
  m_table.Setup(GetNumOfButtons(), m_tableName.c_str(), m_rowsAreButtons);
  // On failure the columns are left unnamed. As long as the table does not report itself as
  // created, the next refresh or offered clip tries again.
  if (!m_table.Create(m_rowPrefix.c_str(), static_cast<int>(m_numWidgets), static_cast<int>(m_numTexts),
                      static_cast<int>(m_numImages), static_cast<int>(m_numSubRenderers), kRowVariants,
                      ZTK_Table::kUnusedName)) {
    DynamicBarLog().Error("Bar \"%s\": no rows could be made over \"%s\"", GetName(), m_tableName.c_str());
    return;
  }
  for (const Column& c : m_images) m_table.SetImageName(static_cast<int>(c.first), c.second.c_str());
  for (const Column& c : m_texts) m_table.SetLabelName(static_cast<int>(c.first), c.second.c_str());
  for (const Column& c : m_widgets) m_table.SetWidgetName(static_cast<int>(c.first), c.second.c_str());
}

void DynamicMenuBar::Refresh() {
  // 1. The rows, made once over the table clip.
  EnsureTable();
  // 2. The focus engine of the mode.
  const KIV::uint32 rows = GetNumOfButtons();
  // The setters kept their values in the bar; here they are handed to the scrolled table in one
  // go, before the table is attached and scrolled to the first item.
  if (m_scrolling) {
    SetDynamicAlignment(false);
    m_scrolledTable.SetHorizontalInput(m_horizontal != 0);
    m_scrolledTable.SetButtonsFocusable(m_scrollButtonsFocus);
    // Splits the rows into a margin before the focus window and the window itself. With 5 rows and
    // a margin of 1 the result is {1, 3}. If the two margins fill or exceed the rows, as with 3
    // rows and a margin of 2, the window takes them all: the subtraction is unsigned and 3 - 4
    // would wrap to a huge count.
    if (2 * m_marginRows == rows || 2 * m_marginRows > rows) {
      m_scrollMargins = {0, rows};
    } else {
      m_scrollMargins = {m_marginRows, rows - 2 * m_marginRows};
    }
    // The focus starts on the first row of the window just computed, so row 1 in the case of 5
    // rows and a margin of 1.
    m_scrolledTable.SetCurrentRow(static_cast<int>(m_scrollMargins.first));
    m_scrolledTable.SetRowSelection(m_rowsCanHaveFocus);
    m_scrolledTable.SetSendIdOnButtonPressed(m_sendId);
    m_scrolledTable.SetCircular(m_circular);
    m_scrolledTable.SetTable(&m_table);
    m_scrolledTable.ScrollTo(0, true);
    m_scrolledTable.SetIndexWithFocus(m_indexWithFocus);
  } else {
    m_table.SetFirstItem(0);
    m_table.Refresh();
    // Plain rows that are not buttons get no selection.
    if (m_rowsAreButtons) m_table.SelectRow(static_cast<int>(GetFocusedIndex()));
  }
  // 3. The row buttons tell the bar when they are shown or hidden.
  if (!m_rowsWatched) {
    m_rowsWatched = true;
    for (int row = 0; row < static_cast<int>(rows); ++row) {
      ZTK_TableRow* line = m_table.GetRow(row);
      // Each variant of a row is its own clip set and a state change can swap them, so they are
      // all watched and not just the one now on show.
      for (int v = 0; line != nullptr && v < ZTK_TableRow::kVariantCount; ++v) {
        if (ZTK_TableObjectSet* set = line->GetSet(v)) {
          set->AddEventListener("EVENT_HIDDEN", GetVisibilityBehaviour());
          set->AddEventListener("EVENT_SHOWN", GetVisibilityBehaviour());
        }
      }
    }
  }
  // 4. The pictures' content window over the movie's texture manager.
  EnsureImageWindow();
  // 5. The model container: it tells the bar of each change, and fills a bar that has no data yet.
  if (DynamicModelContainer* container = FindContainer()) {
    const ModelQuerySet& queries = container->GetQuerySet();
    // The names are copied from the container at each refresh; clearing first keeps them from
    // doubling and replaces any set through SetImageQueryNames.
    m_imageQueryNames.clear();
    for (int i = 0; i < queries.GetImageCount(); ++i) m_imageQueryNames.emplace_back(queries.GetImage(i).query.c_str());
    std::weak_ptr<DynamicMenuBar*> self = m_self;
    // The container stores one listener, so if two bars name the same container, the one refreshed
    // last is told.
    container->SetListener([self]() {
      if (auto bar = self.lock()) (*bar)->Rebuild();
    });
    // Data given by SetData goes before the container's model, which fills in only when the bar
    // has none.
    if (m_pData == nullptr) SetData(&container->GetDynamicModel());
  } else if (!m_containerName.empty()) {
    DynamicBarLog().Warning("Bar \"%s\": no model container \"%s\"", GetName(), m_containerName.c_str());
  }
  UpdateConfirmPrompt();
  // 6. The size clip and the child plug-ins.
  MenuBar::Refresh();
}

// The container is asked first so that the rebuild shows its new answer. The rebuild also runs
// when the container reports no change or there is no container.
void DynamicMenuBar::RequestData(void* request) {
  if (DynamicModelContainer* container = FindContainer()) {
    container->RequestData(request);
    if (m_pData == nullptr) SetData(&container->GetDynamicModel());
  }
  Rebuild();
  MenuBar::RequestData(request);
}

// Gives -1 when there is no model. Callers treat a negative value as "no rows" and add 1 to get a
// count.
int DynamicMenuBar::LastRowIndex() const {
  ZTK_ListModel* model = m_table.GetModel();
  return model != nullptr ? model->GetLastIndex() : -1;
}

void DynamicMenuBar::FocusRow(KIV::uint32 index) {
  SetFocusedIndex(index);
  m_table.SelectRow(static_cast<int>(index));
  m_table.Refresh();
}

// Steps the fixed table's focus back by one, or from row 0 to the last row when circular: with
// rows 0 to 4, 0 goes to 4. At the edge without circular navigation nothing moves and nobody is
// told, yet the input still counts as used.
bool DynamicMenuBar::MovePrevious() {
  const int last = LastRowIndex();
  const KIV::uint32 index = MenuBar::GetFocusedIndex();
  if (last < 0 || (index == 0 && !m_circular)) return false;
  FocusRow(index == 0 ? static_cast<KIV::uint32>(last) : index - 1);
  // Observers get the move notice when the new index is already stored and the row selected, and
  // the step notice after the prompt has been updated as well.
  Notify(kFocusMoved, 0);
  UpdateConfirmPrompt();
  Notify(kFocusStep, -1);
  // Remembers that the focus moved while the button was held, so that its release will not select.
  if (m_okPressed) m_movedSincePress = true;
  return false;
}

bool DynamicMenuBar::MoveNext() {
  const int last = LastRowIndex();
  const KIV::uint32 index = MenuBar::GetFocusedIndex();
  // Comparing with >= also covers an index left beyond the end when the data shrank. With last row
  // 4 and index 7, the focus stays put, or goes to 0 when circular.
  if (last < 0 || (static_cast<int>(index) >= last && !m_circular)) return false;
  FocusRow(static_cast<int>(index) >= last ? 0 : index + 1);
  Notify(kFocusMoved, 0);
  UpdateConfirmPrompt();
  Notify(kFocusStep, 1);
  if (m_okPressed) m_movedSincePress = true;
  return false;
}

// Returning false ends the input here and true lets it go on. While scrolling, the scrolled table
// sees the input first, and the base gets what it lets through.
bool DynamicMenuBar::OnInputPressed(const InputRecord& input) {
  if (NavigationBusy()) return false;
  if (m_scrolling) {
    if (!m_scrolledTable.OnInputPressed(input)) return false;
    return MenuBar::OnInputPressed(input);
  }
  const int code = input.code;
  // Assigned buttons are tested before directions, so a code from the other axis that was assigned
  // to "ActionPrevButton" moves the focus and is not passed on.
  if (DynBarCodeIn(m_prevCodes, code)) return MovePrevious();
  if (DynBarCodeIn(m_nextCodes, code)) return MoveNext();
  const bool across = m_vertical ? DynBarIsLeftRight(code) : DynBarIsUpDown(code);
  if (across) return true;  // the other direction is left to the plug-ins after this one
  // The plain direction moves the focus only if no button was assigned for that way. The two ways
  // are independent: assigning a previous button leaves forward as it was.
  if (DynBarIsBackward(m_vertical, code) && m_prevCodes.empty()) return MovePrevious();
  if (DynBarIsForward(m_vertical, code) && m_nextCodes.empty()) return MoveNext();
  // The guard keeps the row of the first press: repeated press events while the button is held
  // neither change it nor clear the moved flag.
  if (code == kOkCode && !m_okPressed) {
    m_indexAtPress = MenuBar::GetFocusedIndex();
    m_okPressed = true;
    m_movedSincePress = false;
  }
  return MenuBar::OnInputPressed(input);
}

bool DynamicMenuBar::OnInputReleased(const InputRecord& input) {
  if (NavigationBusy()) return false;
  if (m_scrolling) {
    if (!m_scrolledTable.OnInputReleased(input)) return false;
    return MenuBar::OnInputReleased(input);
  }
  const int code = input.code;
  if (!m_vertical) {
    if (DynBarIsUpDown(code)) return false;
    if (DynBarIsLeftRight(code)) {
      Notify(kDirectionReleased, code);
      return false;
    }
  } else {
    if (DynBarIsLeftRight(code)) return false;
    if (DynBarIsUpDown(code)) Notify(kDirectionReleased, code);
  }
  if (code == kOkCode) {
    // Only a press that began on this bar selects: a release alone (its press went to another page)
    // sends nothing.
    if (m_okPressed && !m_movedSincePress && MenuBar::GetFocusedIndex() == m_indexAtPress) {
      CZL_ZFlashFile* movie = Movie();
      if (CZL_ZTransitionMng* transitions = movie != nullptr ? movie->GetTransitionManager() : nullptr) {
        // The bar's id goes along when sending it was asked for; otherwise the transition carries
        // a default-constructed id.
        transitions->AddTransition("TRANS_BUTTON_PRESSED", 60, nullptr, m_sendId ? m_id : CObjectId());
      }
    }
    // A release ends the press whether or not it selected, so the next press records a new row.
    m_okPressed = false;
    m_movedSincePress = false;
  }
  return MenuBar::OnInputReleased(input);
}

bool DynamicMenuBar::OnFrameLabel(const char* label) {
  if (!m_scrolling || label == nullptr) return MenuBar::OnFrameLabel(label);
  // A custom enable label takes the place of the standard end label. If it is "ready", then
  // "ready" reaches the scrolled table as kEndLabel, a real kEndLabel is held back, and other
  // labels pass unchanged. The comparisons ignore case.
  const bool customEnd = strcasecmp(m_enableLabel.c_str(), ScrolledTable::kEndLabel) != 0;
  if (customEnd && strcasecmp(label, m_enableLabel.c_str()) == 0) {
    m_scrolledTable.OnFrameLabel(ScrolledTable::kEndLabel);
  } else if (!(customEnd && strcasecmp(label, ScrolledTable::kEndLabel) == 0)) {
    m_scrolledTable.OnFrameLabel(label);
  }
  // The end of a swap is where the scrolled table's focus moves.
  MoveImageWindow(false);
  // While scrolling, the label goes straight to Plugin and skips MenuBar's own handling, which is
  // used in the fixed mode above.
  return Plugin::OnFrameLabel(label);
}

bool DynamicMenuBar::BindPlacedObj(CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  // Clips can be offered before the first refresh, so the rows have to exist here or there would
  // be nothing to bind them to.
  EnsureTable();
  const bool bound = m_scrolling ? m_scrolledTable.BindPlacedObj(object) : m_table.BindPlacedObj(object);
  // The base is offered the clip only if the table did not take it.
  return bound || MenuBar::BindPlacedObj(object);
}

void DynamicMenuBar::RestoreState(ViewStateStore* store) {
  MenuBar::RestoreState(store);
  // The base has restored the stored index by now. If the focus is not among the saved names, the
  // table keeps its current row.
  if (!HasSaveDataName(kLastFocusedName)) return;
  const KIV::uint32 index = MenuBar::GetFocusedIndex();
  if (m_scrolling) {
    // Just the low 16 bits are used as the position, so 65541 scrolls to 5.
    m_scrolledTable.ScrollTo(index & 0xFFFFu, true);
  } else {
    m_table.SelectRow(static_cast<int>(index));
  }
  UpdateConfirmPrompt();
}

// Passes the scrolled table's notices on under the same kinds, so observers need not know which
// mode the bar is in. The fixed mode does not come through here: its move methods notify and
// update the prompt themselves.
void DynamicMenuBar::OnNotify(IObject* source, int a, int b) {
  if (source != &m_scrolledTable) return;
  Notify(a, b);
  if (a == kFocusMoved) {
    UpdateConfirmPrompt();
    MoveImageWindow(false);
  }
}

// Climbs to the topmost view first, because the navigation bar is searched for from the root of
// the view tree and not just below the bar's own view.
Plugin* DynamicMenuBar::FindNavBar() const {
  View* root = GetOwnerView();
  while (root != nullptr && root->GetParentView() != nullptr) root = root->GetParentView();
  if (root == nullptr) return nullptr;
  UIElement* view = root->FindChildOfClass("NavBarView", ViewClassId(), true);
  UIElement* bar = view != nullptr ? view->FindChildOfClass("NavBar", PluginClassId(), true) : nullptr;
  return bar != nullptr ? static_cast<Plugin*>(bar) : nullptr;
}

void DynamicMenuBar::UpdateConfirmPrompt() {
  if (!m_rowsAreButtons) return;
  Plugin* navBar = FindNavBar();
  UIElement* found = navBar != nullptr ? navBar->FindChildOfClass("PCBTN_confirm", OldButtonClassId(), true) : nullptr;
  if (found == nullptr) return;
  // The table is indexed by rows on screen. While scrolling, the focused row differs from the
  // focused data index: item 20 may be on row 2, and row 2 is the one whose state counts.
  const int row = m_scrolling ? m_scrolledTable.GetFocusedRow() : static_cast<int>(MenuBar::GetFocusedIndex());
  ZTK_TableRow* line = m_table.GetRow(row);
  // A missing row counts as state 0, which leaves the prompt visible; states 1 and 4 hide it.
  const int state = line != nullptr ? line->GetState() : 0;
  static_cast<OldButton*>(found)->SetVisible(state != 1 && state != 4);
}

void DynamicMenuBar::RegisterBindableProperties() {
  MenuBar::RegisterBindableProperties();
  auto* focused = new DataView::DataRequesterFunctor<DynamicMenuBar>(this, &DynamicMenuBar::OnFocusedButtonData);
  // A requester that is refused is still owned here and has to be deleted; an accepted one is left
  // to the registration.
  if (!AddDataRequester("FocusedButton", focused)) delete focused;
  auto* next = new DataView::DataRequesterFunctor<DynamicMenuBar>(this, &DynamicMenuBar::OnNextAnimationData);
  if (!AddDataRequester("NextAnimationName", next)) delete next;
}

bool DynamicMenuBar::OnFocusedButtonData(DataView::IModel* model) {
  const KIV::uint32* value = nullptr;
  // Only a model that holds exactly a uint32 is accepted. Other types, and a null model, leave the
  // focus alone.
  if (model == nullptr || !DataView::PeekAs<KIV::uint32>(model, &value) || value == nullptr) return false;
  SetFocusedButton(*value);
  return false;
}

// A non-empty text sends the table clip to that frame label, while an empty or unreadable one lets
// the clip play on. Both go through the movie's action queue. A table without a bound clip ignores
// the data.
bool DynamicMenuBar::OnNextAnimationData(DataView::IModel* model) {
  CZL_ZFlashFile* movie = Movie();
  CZL_ZPlacedObj* clip = m_table.GetPlacedObj();
  if (movie == nullptr || clip == nullptr || clip->GetPlayback() == nullptr) return false;
  const char* label = nullptr;
  if (model != nullptr) DataView::ReadAsCString(model, &label);
  if (label != nullptr && label[0] != '\0') {
    char cut[kDynBarMaxLabel + 1];
    std::strncpy(cut, label, kDynBarMaxLabel);
    // strncpy writes no terminator when the text fills the limit, so it is set by hand. A label of
    // 30 characters keeps its first 23.
    cut[kDynBarMaxLabel] = '\0';
    if (CZL_ZActionGoToLabel* go = NewGoToLabelAction(movie, clip->GetPlayback())) {
      go->SetLabel(cut);
      movie->QueueAction(go);
    }
  } else if (CZL_ZAction* play = NewPlayAction(movie, clip->GetPlayback())) {
    movie->QueueAction(play);
  }
  return false;
}

// The table keys just store values that EnsureTable reads when it makes the rows; once the table
// is created, changing the counts, column names, row prefix or table name has no effect on it.
// "TableWidget", "TableImage", "TableText" and the two action button keys may be repeated, each
// adding an entry.
void DynamicMenuBar::RegisterProperties(CPropertiesRegister& r) {
  using B = DynamicMenuBar;
  const char* none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<B, bool>("Scrolling", &B::SetScrolling, none);
  r.RegisterProperty<B, bool>("CircularNavigation", &B::SetCircularNavigation, none);
  r.RegisterProperty<B, bool>("VerticalNavigation", &B::SetVerticalNavigation, none);
  r.RegisterProperty<B, KIV::uint32>("NumTableWidgets", &B::SetNumTableWidgets, none);
  r.RegisterProperty<B, KIV::uint32>("NumTableImages", &B::SetNumTableImages, none);
  r.RegisterProperty<B, KIV::uint32>("NumTableTexts", &B::SetNumTableTexts, none);
  r.RegisterProperty<B, KIV::uint32>("NumTableSubRenderer", &B::SetNumTableSubRenderer, none);
  r.RegisterProperty<B, List<32>>("TableWidget", &B::AddTableWidget, none);
  r.RegisterProperty<B, List<32>>("TableImage", &B::AddTableImage, none);
  r.RegisterProperty<B, List<32>>("TableText", &B::AddTableText, none);
  r.RegisterProperty<B, bool>("RowsAreButtons", &B::SetRowsAreButtons, none);
  r.RegisterProperty<B, Text>("RowPrefix", &B::SetRowPrefix, none);
  r.RegisterProperty<B, KIV::uint32>("IndexWithFocus", &B::SetIndexWithFocus, none);
  r.RegisterProperty<B, KIV::uint32>("FocusedButton", &B::SetFocusedButton, none);
  r.RegisterProperty<B, bool>("ScrollButtonsFocus", &B::SetScrollButtonsFocus, none);
  r.RegisterProperty<B, bool>("RowsCanHaveFocus", &B::SetRowsCanHaveFocus, none);
  r.RegisterProperty<B, KIV::uint32>("NumMarginRows", &B::SetNumMarginRows, none);
  r.RegisterProperty<B, bool>("WindowedImageLoading", &B::SetWindowedImageLoading, none);
  r.RegisterProperty<B, KIV::uint32>("WindowedImageLoadingSize", &B::SetWindowedImageLoadingSize, none);
  r.RegisterProperty<B, KIV::uint32>("WindowedImageMarginSize", &B::SetWindowedImageMarginSize, none);
  r.RegisterProperty<B, Text>("ModelContainer", &B::SetModelContainer, none);
  r.RegisterProperty<B, Text>("TableName", &B::SetTableName, none);
  r.RegisterProperty<B, Text>("ScrollPrevName", &B::SetScrollPrevName, none);
  r.RegisterProperty<B, Text>("ScrollNextName", &B::SetScrollNextName, none);
  r.RegisterProperty<B, bool>("ScrollInputEnabled", &B::SetScrollInputEnabled, none);
  r.RegisterProperty<B, Text>("ActionPrevButton", &B::AddActionPrevButton, none);
  r.RegisterProperty<B, Text>("ActionNextButton", &B::AddActionNextButton, none);
  r.RegisterProperty<B, Text>("FrameEnableNavigation", &B::SetFrameEnableNavigation, none);
  r.RegisterProperty<B, bool>("SendIdOnButtonPressed", &B::SetSendIdOnButtonPressed, none);
}

// ---- model container

namespace {

void ReportBadContainerQuery(const char* container, const char* key, const char* value) {
  DynamicBarLog().Error("Container \"%s\": \"%s\" value \"%s\" is not \"query, column[, function]\"", container, key,
                        value);
}

// Compares cheap facts first, then the rows in order, so the same rows in another order count as
// different.
bool SameRows(const KIV::MetadataQueryResult& a, const KIV::MetadataQueryResult& b) {
  if (a.Count() != b.Count() || a.GetProperty() != b.GetProperty()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    if (a.GetResult(i) != b.GetResult(i)) return false;
  }
  return true;
}

}  // namespace

DynamicModelContainer::DynamicModelContainer(const char* name, View* ownerView) : Plugin(name, ownerView) {}
DynamicModelContainer::~DynamicModelContainer() = default;

void DynamicModelContainer::AddStateQuery(const Text& value) {
  if (!m_querySet.SetStateQuery(value.c_str())) ReportBadContainerQuery(GetName(), "StateQuery", value.c_str());
}
void DynamicModelContainer::AddImageQuery(const Text& value) {
  if (!m_querySet.AddImageQuery(value.c_str())) ReportBadContainerQuery(GetName(), "ImageQuery", value.c_str());
}
void DynamicModelContainer::AddTextQuery(const Text& value) {
  if (!m_querySet.AddTextQuery(value.c_str())) ReportBadContainerQuery(GetName(), "TextQuery", value.c_str());
}
void DynamicModelContainer::AddWidgetQuery(const Text& value) {
  if (!m_querySet.AddWidgetQuery(value.c_str())) ReportBadContainerQuery(GetName(), "WidgetQuery", value.c_str());
}

// The first answer always counts as changed. A later equal answer neither touches the model nor
// calls the listener, which spares the bar a rebuild on each request.
bool DynamicModelContainer::TakeRows(const KIV::MetadataQueryResult& rows) {
  const bool changed = !m_hasRows || !SameRows(m_lastRows, rows);
  if (changed) {
    m_model.SetQueryResult(rows);
    m_lastRows = rows;
    m_hasRows = true;
  }
  if (!m_bound || changed) {
    // The row queries are applied before anyone is told, so the listener, which rebuilds the bar's
    // rows, reads the new data with its queries in place.
    m_querySet.ApplyTo(&m_model);
    m_bound = true;
  }
  if (changed) {
    m_model.NotifyChanged();
    if (m_listener) m_listener();
  }
  return changed;
}

void DynamicModelContainer::RequestData(void* request) {
  Plugin::RequestData(request);
  // Without a registry handle or a query text there is nothing to run, and the rows of the last
  // answer stay.
  if (request == nullptr || m_dataSource.empty()) return;
  QueryResultHolder rows;
  const MetadataRegistryHandle source = DataSourceHandle(request);
  if (!ExecuteMetadataQuery(&source, m_dataSource.c_str(), rows)) {
    DynamicBarLog().Warning("Container \"%s\": query \"%s\" gave no rows", GetName(), m_dataSource.c_str());
    // A failed query also leaves the model as it was, so the bar goes on showing the old rows.
    return;
  }
  TakeRows(rows.GetResult());
}

void DynamicModelContainer::RegisterBindableProperties() {
  Plugin::RegisterBindableProperties();
  auto* source = new DataView::DataRequesterFunctor<DynamicModelContainer>(this, &DynamicModelContainer::OnDataSource);
  if (!AddDataRequester("DataSource", source)) delete source;
}

// A new query text from the data context: kept, and the bar told, so that its next request runs it.
bool DynamicModelContainer::OnDataSource(DataView::IModel* model) {
  const char* text = nullptr;
  if (model == nullptr) return false;
  DataView::ReadAsCString(model, &text);
  // The same text again is ignored, which keeps a repeated notice from forcing new rows.
  if (text == nullptr || m_dataSource == text) return false;
  m_dataSource = text;
  // Makes the next answer count as changed even if its rows equal those of the old query. The old
  // rows stay in the model until then.
  m_hasRows = false;
  // Before the first answer there are no rows for the bar to rebuild, so it is not called.
  if (m_bound && m_listener) m_listener();
  return false;
}

void DynamicModelContainer::RegisterProperties(CPropertiesRegister& r) {
  using C = DynamicModelContainer;
  const char* none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<C, Text>("DataSource", &C::SetDataSource, none);
  r.RegisterProperty<C, Text>("StateQuery", &C::AddStateQuery, none);
  r.RegisterProperty<C, Text>("ImageQuery", &C::AddImageQuery, none);
  r.RegisterProperty<C, Text>("TextQuery", &C::AddTextQuery, none);
  r.RegisterProperty<C, Text>("WidgetQuery", &C::AddWidgetQuery, none);
}

namespace {
// The comma operator calls both functions for their side effect and yields true, so both ids are
// built during start-up, even if no bar or container is ever made.
[[maybe_unused]] const bool g_dynamicMenuBarIdBuilt = (DynamicMenuBarClassId(), DynamicModelContainerClassId(), true);
}

}  // namespace Widgets
