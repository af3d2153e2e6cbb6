// Tables of movie rows over list models, the dynamic metadata model and its query set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/MenuDataObjects.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/tables/DynamicMetadataModel.h"
#include "widgets/tables/ZTK_Table.h"
#include "widgets/views/DynamicTableView.h"

namespace table_tests {

using Widgets::Label;

// A list of items, each with its row state, its shown widget columns and its label texts (an
// empty text is no text).
class ListOfItems : public ZTK_ListModel {
 public:
  // Both vectors are indexed by column. A column past the end of its vector counts as one without
  // content, so an item need list only the columns a test cares about.
  struct Item {
    int state = 0;
    std::vector<bool> widgets;
    std::vector<std::string> texts;
  };
  std::vector<Item> items;
  // A log of every item number the table asked about, in order. It is mutable because Check, which
  // fills it, is const.
  mutable std::vector<int> asked;

  int GetFirstIndex() const override { return 0; }
  int GetLastIndex() const override { return static_cast<int>(items.size()) - 1; }
  // Neither neighbour function stops or wraps at the ends: in a list of three, index 2 is followed
  // by 3 and index 0 preceded by -1.
  int GetNextIndex(int index) const override { return index + 1; }
  int GetPrevIndex(int index) const override { return index - 1; }
  int GetItemState(int item) override {
    Check(item);
    return items[static_cast<size_t>(item)].state;
  }
  bool GetWidgetColumn(int item, int column) override {
    Check(item);
    const auto& widgets = items[static_cast<size_t>(item)].widgets;
    // The sign is tested before the cast, as -1 cast to size_t would become a huge column number.
    return column >= 0 && static_cast<size_t>(column) < widgets.size() && widgets[static_cast<size_t>(column)];
  }
  bool GetText(int item, int column, TextLib::TextEntry* out) override {
    Check(item);
    const auto& texts = items[static_cast<size_t>(item)].texts;
    if (column < 0 || static_cast<size_t>(column) >= texts.size() || texts[static_cast<size_t>(column)].empty()) return false;
    // Widens the text one char at a time, which is right for plain ASCII such as the names used
    // here.
    std::u16string wide(texts[static_cast<size_t>(column)].begin(), texts[static_cast<size_t>(column)].end());
    out->SetLiteral(wide.c_str());
    return true;
  }
  bool GetImageColumn(int item, int, CObjectId*) override {
    Check(item);
    return false;
  }

 private:
  // Asking about an item the list does not have is the table's fault.
  void Check(int item) const {
    // The number is logged before it is checked, so a bad one is in the log as well. The EXPECT
    // macros mark the test as failed without ending it.
    asked.push_back(item);
    EXPECT_GE(item, 0);
    EXPECT_LT(item, static_cast<int>(items.size()));
  }
};

// Turns the shown text back into chars for easy comparison; like the widening in GetText, this
// holds for ASCII only. Null text gives an empty string.
std::string LabelText(Label* label) {
  const char16_t* text = label->GetText().GetText(nullptr);
  return text != nullptr ? std::string(text, text + std::char_traits<char16_t>::length(text)) : std::string();
}

// Each name becomes an item with one shown widget column and one label column. All items share the
// given state, so Items({"x"}, 4) is a list with a single locked item.
ListOfItems Items(std::initializer_list<const char*> names, int state = 0) {
  ListOfItems list;
  for (const char* name : names) list.items.push_back({state, {true}, {name}});
  return list;
}

TEST(ZtkTable, RowsBeyondTheItemsAreEmptyAndCircularRowsWrap) {
  ZTK_Table table;
  table.Setup(4, "MOV_table", true);
  // The three numbers after the prefix are the widget, label and image columns of a row; the flags
  // choose extra variants, and 0 leaves just the normal one. Setup comes first, as it gives the
  // number of rows to make.
  ASSERT_TRUE(table.Create("BTN_row", 1, 1, 0, 0, 0, ""));
  EXPECT_FALSE(table.Create("BTN_row", 1, 1, 0, 0, 0, "")) << "rows are made once";
  table.SetLabelName(0, "TXT_name");
  ListOfItems two = Items({"first", "second"}, 1);
  table.SetModel(&two);
  // Two items in state 1 fill rows 0 and 1. Rows 2 and 3 have no item and take state 6, in which
  // no set is shown.
  const int states[] = {1, 1, 6, 6};
  for (int j = 0; j < 4; ++j) EXPECT_EQ(table.GetRow(j)->GetState(), states[j]) << "row " << j;
  EXPECT_EQ(LabelText(table.GetRow(1)->GetSet(ZTK_TableRow::kNormal)->GetLabel(0)), "");  // disabled set shown
  ListOfItems three = Items({"a", "b", "c"});
  table.SetModel(&three);
  table.SetCircular(true);
  table.SetFirstItem(1);
  // From first item 1 the four rows show items 1, 2, 0 and 1: with more rows than items, a
  // circular table shows an item twice.
  const char* shown[] = {"b", "c", "a", "b"};
  for (int j = 0; j < 4; ++j) {
    ZTK_TableObjectSet* set = table.GetRow(j)->GetVisibleSet();
    ASSERT_NE(set, nullptr) << j;
    EXPECT_EQ(table.ItemOfRow(j), (1 + j) % 3);
    EXPECT_EQ(LabelText(set->GetLabel(0)), shown[j]) << "row " << j;
    EXPECT_TRUE(set->IsVisible());
    EXPECT_STREQ(set->GetLabel(0)->GetName(), "TXT_name");
  }
  // The model's change notification redraws the rows.
  three.items[0].texts[0] = "A";
  // Item 0 stands in row 2, since (1 + 2) % 3 is 0. The edit above reaches the label only through
  // this call.
  three.NotifyChanged();
  EXPECT_EQ(LabelText(table.GetRow(2)->GetVisibleSet()->GetLabel(0)), "A");
}

// Pages free their lists and tables in either order: neither may call the other once it is gone.
TEST(ZtkTable, ListAndTableMayGoInEitherOrder) {
  // Both objects sit on the heap so that each order of destruction can be forced. The table must
  // drop its model pointer when the list goes, and the list must drop its observer when the table
  // goes.
  for (bool listFirst : {true, false}) {
    SCOPED_TRACE(listFirst ? "list first" : "table first");
    auto table = std::make_unique<ZTK_Table>();
    table->Setup(2, "MOV_table", true);
    ASSERT_TRUE(table->Create("BTN_row", 0, 1, 0, 0, 0, ""));
    auto list = std::make_unique<ListOfItems>(Items({"kept"}));
    table->SetModel(list.get());
    if (listFirst) {
      list.reset();
      EXPECT_EQ(table->GetModel(), nullptr);
      // The row had shown an item; with the list gone, the refresh turns it into an empty row in
      // state 6.
      table->Refresh();  // no list: no item asked for
      EXPECT_EQ(table->GetRow(0)->GetState(), 6);
      table.reset();
    } else {
      table.reset();
      EXPECT_EQ(list->GetObserverCount(), 0);
      // With no observer left the call reaches no one. Had the dead table stayed in the list, it
      // would be called here.
      list->NotifyChanged();
    }
  }
}

TEST(ZtkTable, VariantFlagsNameTheRowClipsAndStatesShowOneSet) {
  ZTK_Table table;
  table.Setup(2, "MOV_table", true);
  // A row's clip name is the prefix, the row number in two digits and the variant's suffix, so row
  // 1 of the locked variant is "ROW01_lock". A variant whose flag is not given has no set at all,
  // and GetSet returns null for it.
  ASSERT_TRUE(table.Create("ROW", 0, 0, 0, 0, ZTK_Table::kDisabledVariant | ZTK_Table::kLockedVariant, "HI"));
  ZTK_TableRow* row = table.GetRow(0);
  ASSERT_NE(row->GetSet(ZTK_TableRow::kNormal), nullptr);
  EXPECT_STREQ(row->GetSet(ZTK_TableRow::kNormal)->GetName(), "ROW00");
  EXPECT_STREQ(row->GetSet(ZTK_TableRow::kDisabled)->GetName(), "ROW00_dis");
  EXPECT_STREQ(row->GetSet(ZTK_TableRow::kLocked)->GetName(), "ROW00_lock");
  EXPECT_EQ(row->GetSet(ZTK_TableRow::kAlternative), nullptr) << "flag 4 not given";
  EXPECT_STREQ(table.GetRow(1)->GetSet(ZTK_TableRow::kLocked)->GetName(), "ROW01_lock");

  const struct {
    int state;
    bool normal, disabled, locked;
    // The state the row reports after SetState. The cases run in order on one row, so they depend
    // on each other: 2 comes after 1 and keeps 1 with the disabled set shown, and 3 comes after 6
    // and keeps 6 with nothing shown.
    int kept;
  } cases[] = {{4, false, false, true, 4}, {1, false, true, false, 1}, {2, false, true, false, 1},
               {0, true, false, false, 0}, {6, false, false, false, 6}, {3, false, false, false, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    row->SetState(c.state);
    EXPECT_EQ(row->GetState(), c.kept) << "states 2 and 3 keep the shown variant";
    EXPECT_EQ(row->GetSet(ZTK_TableRow::kNormal)->IsVisible(), c.normal);
    EXPECT_EQ(row->GetSet(ZTK_TableRow::kDisabled)->IsVisible(), c.disabled);
    EXPECT_EQ(row->GetSet(ZTK_TableRow::kLocked)->IsVisible(), c.locked);
  }

  // The alternative rows take the other prefix; flags 99 make every variant.
  ZTK_Table all;
  all.Setup(1, "MOV_table", true);
  ASSERT_TRUE(all.Create("ROW", 0, 0, 0, 0, ZTK_Table::kAllVariants, "HI"));
  // The alternative variant swaps the prefix "ROW" for "HI" and takes no suffix.
  EXPECT_STREQ(all.GetRow(0)->GetSet(ZTK_TableRow::kAlternative)->GetName(), "HI00");
  EXPECT_NE(all.GetRow(0)->GetSet(ZTK_TableRow::kDisabled), nullptr);
}

TEST(ZtkTable, RowNamesLongerThanTheClipNameLimitMakeNoRow) {
  ZTK_Table table;
  table.Setup(1, "MOV_table", true);
  // 19 + 2 digits fit, their "_lock" twin (26) does not.
  ASSERT_TRUE(table.Create("BTN_row_of_nineteen", 0, 1, 0, 0, ZTK_Table::kLockedVariant, ""));
  // Create still succeeds when one variant's name is too long; only that variant is left out.
  // Callers must therefore test GetSet for null even when its flag was given.
  EXPECT_NE(table.GetRow(0)->GetSet(ZTK_TableRow::kNormal), nullptr);
  EXPECT_EQ(table.GetRow(0)->GetSet(ZTK_TableRow::kLocked), nullptr);
  ListOfItems one = Items({"x"}, 4);  // locked: the row has no such clip, nothing shows
  table.SetModel(&one);
  // The row does not fall back to the normal set when the variant for its state is missing.
  EXPECT_EQ(table.GetRow(0)->GetVisibleSet(), nullptr);
  EXPECT_FALSE(table.GetRow(0)->GetSet(ZTK_TableRow::kNormal)->IsVisible());
}

TEST(ZtkTable, ColumnsWithoutContentAreHiddenNotEmptied) {
  ZTK_Table table;
  table.Setup(1, "MOV_table", true);
  ASSERT_TRUE(table.Create("BTN_row", 2, 2, 0, 0, 0, ""));
  ListOfItems list;
  // Widget column 1 is false and both labels have text, so the row starts with one hidden widget
  // and two shown labels.
  list.items.push_back({0, {true, false}, {"name", "time"}});
  table.SetModel(&list);
  ZTK_TableObjectSet* set = table.GetRow(0)->GetVisibleSet();
  EXPECT_TRUE(set->GetWidget(0)->IsVisible());
  EXPECT_FALSE(set->GetWidget(1)->IsVisible());
  EXPECT_TRUE(set->GetLabel(1)->IsVisible());
  // Once its text is empty, GetText answers false for column 1. That answer hides the label and
  // writes nothing into it, so the old "time" is still there. Only this column is refreshed, and
  // label 0 keeps "name".
  list.items[0].texts[1].clear();
  table.RefreshLabelColumn(1);
  EXPECT_FALSE(set->GetLabel(1)->IsVisible());
  EXPECT_EQ(LabelText(set->GetLabel(1)), "time") << "the hidden label keeps its text";
  EXPECT_EQ(LabelText(set->GetLabel(0)), "name");
}

TEST(ZtkTable, PartialRefreshesReachOnlyRowsThatExist) {
  ZTK_Table table;
  table.Setup(3, "MOV_table", true);
  ASSERT_TRUE(table.Create("BTN_row", 0, 1, 0, 0, ZTK_Table::kDisabledVariant, ""));
  ListOfItems list = Items({"a", "b", "c", "d", "e"});
  table.SetModel(&list);
  // A first item below 0 is allowed: row j shows item j - 1, and a row whose item is negative
  // stays empty in state 6.
  table.SetFirstItem(-1);  // row 0 shows nothing, rows 1 and 2 items 0 and 1
  EXPECT_EQ(table.GetRow(0)->GetState(), 6);
  // Forgets what the full refreshes asked, so the check below looks at the partial ones alone.
  list.asked.clear();
  // With first item -1, items 2, 9 and 40 would fall on rows 3, 10 and 41 of a table of three.
  // Item -1 would fall on row 0, but no list has such an item.
  for (int item : {-1, -5, 2, 9, 40}) table.RefreshItem(item);  // no row, or below 0
  table.RefreshItem(1);
  EXPECT_EQ(table.GetRow(2)->GetState(), 0);
  table.RefreshLabelColumn(0);
  table.RefreshWidgetColumn(0);
  // The two column refreshes pass over row 0 as well, whose item is -1, and must not ask the list
  // about it.
  for (int item : list.asked) EXPECT_GE(item, 0);
  // An item past the list's end on a row that exists shows the disabled row.
  table.SetFirstItem(3);
  // Row 1 shows item 4, the last of five. After this the last index is 3, so the refresh below
  // names an item that the row still holds and the list no longer has.
  list.items.pop_back();
  table.RefreshItem(4);
  EXPECT_EQ(table.GetRow(1)->GetState(), 1);
  EXPECT_TRUE(table.GetRow(1)->GetSet(ZTK_TableRow::kDisabled)->IsVisible());
}

TEST(ZtkListModelRegistry, MakesModelsByTypeName) {
  // The cast makes the lambda return a pointer to the base class and not to DynamicMetadataModel.
  ZTK_ListModelRegistry::Register("TestMetadataList", [] { return static_cast<ZTK_ListModel*>(new DynamicMetadataModel()); });
  ZTK_ListModel* made = ZTK_ListModelRegistry::Create("TestMetadataList");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<DynamicMetadataModel*>(made), nullptr);
  // The registry hands out a new object that the caller has to delete.
  delete made;
  // An unknown name and a null name both give null, so the result has to be tested before use.
  EXPECT_EQ(ZTK_ListModelRegistry::Create("NoSuchList"), nullptr);
  EXPECT_EQ(ZTK_ListModelRegistry::Create(nullptr), nullptr);
}

// ---- dynamic metadata model

using Widgets::DataView::ButtonList;

// Three button records: visible, hidden, visible; texts "KEY_A" to "KEY_C".
struct ButtonRecords {
  // The array is sized first, since the records written below exist only after Resize. Hiding the
  // middle record lets one list test both outcomes of a visibility query.
  ButtonList list;
  ButtonRecords() {
    list.buttons.Resize(3);
    const char* keys[] = {"KEY_A", "KEY_B", "KEY_C"};
    for (unsigned i = 0; i < 3; ++i) {
      list.buttons.Item(i)->Record().visible.value = i != 1;
      list.buttons.Item(i)->Record().text.value.SetKeyName(keys[i], 0);
    }
  }
};

// Builds an entry straight from its parts, without the text parsing that ModelQuerySet does. The
// function is kept as an id, so a name nobody registered is accepted here and fails only when the
// model is asked.
ModelQueryEntry Entry(KIV::uint32 column, const char* query, const char* function) {
  ModelQueryEntry entry;
  entry.column = column;
  entry.query = query;
  entry.function = CObjectId(function);
  return entry;
}

TEST(DynamicMetadataModel, ArrayItemsAnswerThroughTheRegisteredFunctions) {
  ButtonRecords records;
  DynamicMetadataModel model;
  EXPECT_TRUE(model.SetSourceModel(&records.list.buttons));
  EXPECT_EQ(model.GetLastIndex(), 2);
  // Columns 0 and 1 read the same property in opposite senses: for the hidden record 1, column 0
  // answers false and column 1 true.
  model.AddWidgetQuery(Entry(0, "Visible", "Widget"));
  model.AddWidgetQuery(Entry(1, "Visible", "WidgetNegated"));
  model.AddTextQuery(Entry(0, "Text", "TextEntry"));
  model.AddTextQuery(Entry(1, "Text", "NoSuchFunction"));
  model.SetStateQuery("Visible", CObjectId("Disableable"));
  EXPECT_TRUE(model.GetWidgetColumn(0, 0));
  EXPECT_FALSE(model.GetWidgetColumn(1, 0));
  EXPECT_TRUE(model.GetWidgetColumn(1, 1));
  EXPECT_EQ(model.GetItemState(0), 0);
  EXPECT_EQ(model.GetItemState(1), 1) << "a false value puts the row in its disabled variant";
  TextLib::TextEntry text;
  ASSERT_TRUE(model.GetText(2, 0, &text));
  EXPECT_EQ(text.GetKey(), CObjectId("KEY_C"));
  EXPECT_FALSE(model.GetText(2, 1, &text)) << "an unregistered function shows no text";
  // Items and columns out of range, and column -1.
  for (int item : {-1, 3}) EXPECT_FALSE(model.GetText(item, 0, &text));
  // Only columns 0 and 1 have entries. A column without one answers false, just like a column
  // whose value is false.
  EXPECT_FALSE(model.GetWidgetColumn(0, -1));
  EXPECT_FALSE(model.GetWidgetColumn(0, 2));
  // Item 1 had state 1 through the query; without a state query each item is in the normal state
  // 0.
  model.ResetStateQuery();
  EXPECT_EQ(model.GetItemState(0), 0);
}

// Result rows name their looks ("P_First_" the player's win, "Out_" a retired rider, "" a plain
// row); a numeric text names none. Each row's clip takes its item's name as its
// frame-state prefix, and a row scrolled onto an item without one gives the old name back.
TEST(DynamicMetadataModel, StateNamesOfArrayItemsBecomeTheRowsLooks) {
  Widgets::DataView::RegisterDataViewConverters();
  auto* prototype = new Widgets::DataView::GenericDataView();
  // The array makes its items after this prototype, so each of the five has a "State" text of its
  // own that can be set by name.
  prototype->AddChildByName("State", new Widgets::DataView::WrappedProperty<KIV::TString<char>>());
  Widgets::DataView::GenericDataViewArray rows(prototype);
  const char* states[] = {"P_First_", "Player_", "Out_", "", "1"};
  rows.Resize(5);
  for (unsigned i = 0; i < 5; ++i) rows.GetItem(i)->SetStringAt("State", KIV::TString<char>(states[i]));

  ModelQuerySet set;
  // The first word is the property to read and the second the kind of query, which here happen to
  // have the same name.
  ASSERT_TRUE(set.SetStateQuery("State,State"));
  DynamicMetadataModel model;
  set.ApplyTo(&model);
  ASSERT_TRUE(model.SetSourceModel(&rows));
  // The starting value shows whether a refused call wrote to the output. Item 4 holds the text
  // "1", and item 5 is past the last index.
  std::string name = "untouched";
  EXPECT_FALSE(model.GetItemStateName(4, &name)) << "a number is no name";
  EXPECT_FALSE(model.GetItemStateName(5, &name));
  EXPECT_EQ(name, "untouched");
  DynamicMetadataModel byNumber;
  ASSERT_TRUE(byNumber.SetSourceModel(&rows));
  // Item 0 does hold a name, "P_First_", so the refusal below comes from the query's kind and not
  // from the value.
  byNumber.SetStateQuery("State", CObjectId("Disableable"));
  EXPECT_FALSE(byNumber.GetItemStateName(0, &name)) << "only the \"State\" kind names states";

  ZTK_Table table;
  table.Setup(3, "MOV_table", true);
  ASSERT_TRUE(table.Create("BTN_row", 0, 1, 0, 0, ZTK_Table::kDisabledVariant, ""));
  table.SetModel(&model);
  // Reads the prefix from the clip that is really shown. "no clip" keeps a hidden row apart from a
  // plain one, whose prefix is empty.
  auto shown = [&](int j) {
    ZTK_TableObjectSet* clip = table.GetRow(j)->GetVisibleSet();
    return clip != nullptr ? std::string(clip->GetFrameStatePrefix().c_str()) : std::string("no clip");
  };
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(table.GetRow(j)->GetState(), 0);
    EXPECT_EQ(table.GetRow(j)->GetStateName(), states[j]);
    EXPECT_EQ(shown(j), states[j]);
  }
  // Rows 0 to 2 now show items 2, 3 and 4, whose texts are "Out_", "" and "1". Row 1 has to lose
  // "Player_" and row 2 "Out_", as the clips are used again for the new items.
  table.SetFirstItem(2);
  EXPECT_EQ(shown(0), "Out_");
  EXPECT_EQ(shown(1), "") << "the plain row no longer looks retired";
  EXPECT_EQ(shown(2), "") << "item 4 names no look: the row's old one is taken back";
  EXPECT_EQ(table.GetRow(2)->GetStateName(), "");
}

TEST(DynamicMetadataModel, ModelModeWithoutAModelAnswersNothingButKeepsTheHeldResults) {
  int rows[4] = {};
  KIV::MetadataQueryResult result;
  // The result holds the addresses of the array's elements, so the array has to outlive the result
  // and the model.
  for (int& row : rows) result.Add(&row);
  DynamicMetadataModel model;
  // The return value tells of a change in size against results already held. The first set has
  // nothing to compare with and so returns false.
  EXPECT_FALSE(model.SetQueryResult(result)) << "nothing held before";
  model.AddWidgetQuery(Entry(0, "", "Widget"));
  model.SetStateQuery("", CObjectId("State"));
  // A null source returns false but still switches the model to model mode. The last index 3 then
  // comes from the four results held before, while state and widget questions get the default
  // answers 0 and false.
  EXPECT_FALSE(model.SetSourceModel(nullptr));
  EXPECT_TRUE(model.IsModelMode());
  EXPECT_EQ(model.GetLastIndex(), 3);
  EXPECT_EQ(model.GetItemState(2), 0);
  EXPECT_FALSE(model.GetWidgetColumn(2, 0));
  // Results of a new size after results tell it.
  KIV::MetadataQueryResult two;
  two.Add(&rows[0]);
  two.Add(&rows[1]);
  // Going from four results to two returns true and leaves model mode. Giving the same two again
  // changes no size and returns false.
  EXPECT_TRUE(model.SetQueryResult(two));
  EXPECT_FALSE(model.IsModelMode());
  EXPECT_FALSE(model.SetQueryResult(two));
}

TEST(DynamicMetadataModel, NestedModelTakesWidgetAndTextQueriesButNotLaterImages) {
  ButtonRecords records;
  DynamicMetadataModel model;
  // The nested source is set before the queries, which makes the nested model that the later
  // widget and text queries are passed on to.
  model.SetNestedSourceModel(&records.list.buttons);
  ASSERT_NE(model.GetNested(), nullptr);
  // Item and column do not matter to the answer: one nested model serves all rows, so a change to
  // it is seen in each of them.
  EXPECT_EQ(model.GetNestedModel(0, 0), model.GetNested());
  EXPECT_EQ(model.GetNestedModel(5, 1), model.GetNested()) << "the same for every item";
  model.AddWidgetQuery(Entry(0, "Visible", "Widget"));
  model.AddTextQuery(Entry(0, "Text", "TextEntry"));
  model.AddImageQuery(Entry(0, "Image", "ImageQuery"));
  EXPECT_EQ(model.GetNested()->GetWidgetQueryCount(), 1);
  EXPECT_EQ(model.GetNested()->GetTextQueryCount(), 1);
  // The image query stays with the outer model, whose own count below is 1.
  EXPECT_EQ(model.GetNested()->GetImageQueryCount(), 0);
  EXPECT_EQ(model.GetImageQueryCount(), 1);
  EXPECT_TRUE(model.GetNested()->GetWidgetColumn(0, 0));
}

TEST(DynamicMetadataModel, NextAndPreviousStopOrWrapAtTheEnds) {
  int rows[3] = {};
  KIV::MetadataQueryResult result;
  for (int& row : rows) result.Add(&row);
  DynamicMetadataModel model;
  model.SetQueryResult(result);
  const struct {
    // A circular flag must be false or true for the same three results: from index 2 the next is 2
    // or 0, and from 0 the previous is 0 or 2. Steps that stay inside the list are alike in both
    // modes.
    bool circular;
    int next0, nextLast, prevFirst;
  } cases[] = {{false, 1, 2, 0}, {true, 1, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.circular);
    model.SetCircular(c.circular);
    EXPECT_EQ(model.GetNextIndex(0), c.next0);
    EXPECT_EQ(model.GetNextIndex(2), c.nextLast);
    EXPECT_EQ(model.GetPrevIndex(0), c.prevFirst);
    EXPECT_EQ(model.GetPrevIndex(2), 1);
  }
}

TEST(ModelQuerySet, ParsesTheDescriptorValuesAndTheLaterEntryOfAColumnStays) {
  ModelQuerySet set;
  EXPECT_TRUE(set.AddWidgetQuery("Visible, 2"));
  // The same column number replaces the earlier entry in its place, so the count is 2 after three
  // calls and column 2 is still at position 0. The position in the set is thus not the column
  // number.
  EXPECT_TRUE(set.AddWidgetQuery("Visible,2,WidgetNegated"));
  EXPECT_TRUE(set.AddWidgetQuery(" Enabled , 0 , Widget "));
  ASSERT_EQ(set.GetWidgetCount(), 2);
  EXPECT_STREQ(set.GetWidget(0).query.c_str(), "Visible");
  EXPECT_EQ(set.GetWidget(0).function, CObjectId("WidgetNegated"));
  EXPECT_STREQ(set.GetWidget(1).query.c_str(), "Enabled");
  // In turn: no text, no column, a column that is no number, no property name, a negative column
  // and a number with letters after it. A refused value leaves the set as it was.
  for (const char* bad : {"", "Visible", "Visible,x", ",3", "Visible,-1", "Visible,2x"}) {
    EXPECT_FALSE(set.AddWidgetQuery(bad)) << bad;
  }
  EXPECT_EQ(set.GetWidgetCount(), 2);
  EXPECT_FALSE(set.SetStateQuery(""));
  EXPECT_TRUE(set.AddTextQuery("Text,0"));
  EXPECT_TRUE(set.SetStateQuery("Visible,Disableable"));

  ButtonRecords records;
  DynamicMetadataModel model;
  // Column 5 is there to show that ApplyTo replaces the model's queries: the count afterwards is
  // 2, not 3.
  model.AddWidgetQuery(Entry(5, "Visible", "Widget"));  // cleared by the set
  set.ApplyTo(&model);
  // A null model is accepted and nothing happens.
  set.ApplyTo(nullptr);
  model.SetSourceModel(&records.list.buttons);
  EXPECT_EQ(model.GetWidgetQueryCount(), 2);
  // Record 0 is visible, so the plain query would give true here and the negated one gives false.
  EXPECT_FALSE(model.GetWidgetColumn(0, 2)) << "the later, negated entry of column 2";
  EXPECT_TRUE(model.GetWidgetColumn(1, 2));
  EXPECT_EQ(model.GetItemState(0), 0);
  EXPECT_EQ(model.GetItemState(1), 1) << "the hidden record is disabled";
  TextLib::TextEntry text;
  // "Text,0" names no function, so the one for text entries is used. Being hidden does not keep
  // record 1 from answering for its text.
  EXPECT_TRUE(model.GetText(1, 0, &text)) << "the default text function";
}

// ---- the query kinds, on the elements of a query result

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct QueryRow {
  GBool shown = true;
  GInt place = 0;
  GReal seconds = 0.0f;
  GChar* picture = nullptr;

  // The statics are filled on the first call and the same class object is returned from then on.
  // First() keeps later calls from making the properties again.
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(QueryRow), nullptr, 0, "table_tests::QueryRow", nullptr, 0, nullptr,
                                        nullptr, nullptr);
    static KIV::Metadata::Property s_p[4];
    if (build.First()) {
      // Each property joins the name a query uses to the place and size of the field. A new field
      // needs its own line here, a larger s_p and a higher count in SetProperties.
      MakeProperty<GBool>(s_p[0], "Shown", offsetof(QueryRow, shown), sizeof(GBool), false);
      MakeProperty<GInt>(s_p[1], "Place", offsetof(QueryRow, place), sizeof(GInt), false);
      MakeProperty<GReal>(s_p[2], "Seconds", offsetof(QueryRow, seconds), sizeof(GReal), false);
      MakeProperty<GChar*>(s_p[3], "Picture", offsetof(QueryRow, picture), sizeof(GChar*), false);
      s_class.SetProperties(s_p, 4);
    }
    return &s_class;
  }
};
#pragma GCC diagnostic pop

// Two result rows through a table of four widget, six text and one image slots, each slot a kind of
// query. A slot whose kind has no function for its category, or whose row has no value where the
// kind reads one, keeps what it showed.
TEST(DynamicMetadataModel, QueryKindsFillTheSlotsOfResultRows) {
  // The picture field is a pointer to non-const chars, so it cannot point at a string literal.
  // These arrays hold the text and must live as long as the rows.
  char bike[] = "IMG_bike";
  char empty[] = "";
  QueryRow rows[2];
  rows[0] = {true, 3, 65.25f, bike};
  // The second row is the opposite of the first where it matters: a false "Shown" for the disabled
  // state and an empty picture name.
  rows[1] = {false, 7, 1.5f, empty};
  // Kept for the program's life, as the metadata's own properties are (its accessor is never freed).
  static KIV::Metadata::Property& rowsProperty = *[] {
    // The lambda runs once, when the static reference is first set, so the property is made a
    // single time.
    static KIV::Metadata::Property made;
    MakeProperty<QueryRow>(made, "Rows", 0, sizeof(QueryRow), false);
    return &made;
  }();
  KIV::MetadataQueryResult result;
  // The result itself holds bare addresses. The property says that they point at QueryRow, whose
  // metadata gives "Shown" and the other names their meaning.
  result.SetProperty(&rowsProperty);
  for (QueryRow& row : rows) result.Add(&row);

  ModelQuerySet set;
  // Slots 0 and 1 read one property in both senses. Slot 2 uses a kind that exists for texts but
  // not for widgets, and slot 3 names a property the row does not have. The set accepts them all,
  // as it checks the form of a value and not its names.
  for (const char* query : {"Shown,0", "Shown,1,WidgetNegated", "Place,2,Number", "Missing,3"})
    ASSERT_TRUE(set.AddWidgetQuery(query)) << query;
  // "IndexPlusOne" works from the item's number, so its "x" need not be a property. "StaticText"
  // takes its first word as the text key itself. The last two have no answer, one for want of a
  // property and one for want of a function.
  for (const char* query : {"Place,0,Number", "Seconds,1,Time", "x,2,IndexPlusOne", "RACE_TITLE,3,StaticText",
                            "Missing,4,Number", "Place,5,NoSuchKind"})
    ASSERT_TRUE(set.AddTextQuery(query)) << query;
  ASSERT_TRUE(set.AddImageQuery("Picture,0"));
  ASSERT_TRUE(set.SetStateQuery("Shown,Disableable"));
  DynamicMetadataModel model;
  set.ApplyTo(&model);
  model.SetQueryResult(result);

  ZTK_Table table;
  table.Setup(2, "MOV_table", true);
  ASSERT_TRUE(table.Create("BTN_row", 4, 6, 1, 0, ZTK_Table::kDisabledVariant, ""));
  // What the slots showed before the model came: kept where the model has no answer.
  for (int j = 0; j < 2; ++j) {
    // Both sets are prepared because row 1 will show its disabled set once the model is in place.
    for (int state : {ZTK_TableRow::kNormal, ZTK_TableRow::kDisabled}) {
      ZTK_TableObjectSet* rowSet = table.GetRow(j)->GetSet(state);
      // Slot 2 starts shown and slot 3 hidden, so "unchanged" is tested in both directions: a
      // table that hid or showed every unanswered slot would fail on one of them.
      for (int w : {2, 3}) rowSet->GetWidget(w)->SetVisible(w == 2);
      for (int t : {4, 5}) {
        rowSet->GetLabel(t)->SetTextKey("KEPT", 0);
        rowSet->GetLabel(t)->SetVisible(true);
      }
    }
  }
  table.SetModel(&model);

  EXPECT_EQ(table.GetRow(0)->GetState(), 0);
  EXPECT_EQ(table.GetRow(1)->GetState(), 1) << "\"Disableable\": a false value";
  const struct {
    bool shown, negated;
    const char* place;
    const char* index;
    CObjectId image;
  } expected[] = {{true, false, "3", "1", CObjectId("IMG_bike")}, {false, true, "7", "2", CObjectId()}};
  for (int j = 0; j < 2; ++j) {
    SCOPED_TRACE(j);
    ZTK_TableObjectSet* row = table.GetRow(j)->GetVisibleSet();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetWidget(0)->IsVisible(), expected[j].shown);
    EXPECT_EQ(row->GetWidget(1)->IsVisible(), expected[j].negated);
    EXPECT_TRUE(row->GetWidget(2)->IsVisible()) << "\"Number\" is no widget kind: unchanged";
    EXPECT_FALSE(row->GetWidget(3)->IsVisible()) << "no value: unchanged";
    EXPECT_EQ(LabelText(row->GetLabel(0)), expected[j].place);
    // The key is the same for 65.25 and 1.5 seconds, as the label holds a format and the time goes
    // into it.
    EXPECT_EQ(row->GetLabel(1)->GetText().GetKey(), CObjectId("TIME_FORMAT_2"));
    EXPECT_EQ(LabelText(row->GetLabel(2)), expected[j].index);
    EXPECT_EQ(row->GetLabel(3)->GetText().GetKey(), CObjectId("RACE_TITLE"));
    // The old key and the visibility both stay. This differs from a list that answers false for an
    // empty text, where the label is hidden.
    for (int t : {4, 5}) {
      EXPECT_EQ(row->GetLabel(t)->GetText().GetKey(), CObjectId("KEPT")) << t;
      EXPECT_TRUE(row->GetLabel(t)->IsVisible()) << t;
    }
    EXPECT_EQ(row->GetImageId(0), expected[j].image) << "an empty text is the empty picture";
  }

  // On model items "IndexPlusOne" is no kind: nothing changes.
  ButtonRecords records;
  DynamicMetadataModel items;
  items.AddTextQuery(Entry(0, "", "IndexPlusOne"));
  items.SetSourceModel(&records.list.buttons);
  TextLib::TextEntry text;
  EXPECT_FALSE(items.GetText(0, 0, &text));
  // AnswersText tells the two kinds of false apart: here the query has no function for model items
  // at all, so a table leaves the label alone.
  EXPECT_FALSE(items.AnswersText(0, 0));
}

// The table view's rows: "BTN_row00" and its "_dis" variant always, "_lock" with "Lockable", the
// highlighted prefix with "Highlightable".
TEST(DynamicTableView, RowNamesAndStatesFollowHighlightableAndLockable) {
  const struct {
    bool highlightable, lockable;
    // The number of sets a row should have: two are always made, and each flag adds one, which
    // gives 4 with both.
    int states;
  } cases[] = {{false, false, 2}, {true, false, 3}, {false, true, 3}, {true, true, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.highlightable) + std::to_string(c.lockable));
    Widgets::DynamicTableView view(nullptr, "TablePage", nullptr);
    // The setters only store their values; the rows are made in Refresh, so number, flags and
    // prefix have to be set before it.
    view.SetNumRows(2);
    view.SetHighlightable(c.highlightable);
    view.SetLockable(c.lockable);
    view.SetHighlightedRowPrefix("BTN_hi");
    view.Refresh();
    ZTK_Table& table = view.GetTable();
    ASSERT_TRUE(table.IsCreated());
    // Row 1 is looked at and not row 0, so that the row number in the clip names is tested too.
    ZTK_TableRow* row = table.GetRow(1);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->GetSet(ZTK_TableRow::kNormal)->GetName(), "BTN_row01");
    ASSERT_NE(row->GetSet(ZTK_TableRow::kDisabled), nullptr);
    EXPECT_STREQ(row->GetSet(ZTK_TableRow::kDisabled)->GetName(), "BTN_row01_dis");
    int states = 0;
    // Counting the sets that are not null also catches a variant made without its flag, which the
    // name checks below would miss.
    for (int v = 0; v < ZTK_TableRow::kVariantCount; ++v) states += row->GetSet(v) != nullptr ? 1 : 0;
    EXPECT_EQ(states, c.states);
    if (c.lockable) {
      EXPECT_STREQ(row->GetSet(ZTK_TableRow::kLocked)->GetName(), "BTN_row01_lock");
    }
    if (c.highlightable) {
      // The highlighted prefix was set in all four cases, but a set with that name is made only
      // when the view is highlightable.
      EXPECT_STREQ(row->GetSet(ZTK_TableRow::kAlternative)->GetName(), "BTN_hi01");
    }
  }
}

}  // namespace table_tests
