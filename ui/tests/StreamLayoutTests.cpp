// Rows, columns and the sorted column: placing, sizes, the sliding rows and their sorting steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/StreamLayout.h"

using KIV::GVector3;

namespace streamtest {

// With the anchor None a child is placed by the stream; with another anchor it falls to the
// default pass. Tests use the returned pointer to read or change the row, never to delete it.
UI::Widget* AddRow(UI::Container& parent, GVector3 size, UI::Widget::Anchor anchor = UI::Widget::None) {
  UI::Widget* w = MemNew<UI::Widget>();
  w->Size = size;
  w->m_Anchor = anchor;
  parent.AddChild(w);
  return w;
}

// Game values for the sorted column, published as "SortTest/Values".
struct SortValues {
  KIV::CGrowableArray<KIV::GInt> Values;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<SortValues, 1>({"StreamLayoutTestValues"}, [](ClassProperties& p) {
      p.AddArray<GInt>("Values", offsetof(SortValues, Values), sizeof(SortValues::Values));
    });
  }
};

class SortedColumnTest : public ::testing::Test {
 protected:
  // The registry gets the address of a fixture member, so TearDown must take the entry out before
  // the fixture goes.
  void SetUp() override { KIV::MetadataRegistry::AddEntry("SortTest", &values, SortValues::GetMetadata()); }
  void TearDown() override { KIV::MetadataRegistry::RemoveEntry("SortTest"); }

  // A column of rows 10 high, one per value, with the layout reading the values.
  UI::VerticalSortedStreamLayout& Column(std::initializer_list<int> v, int rows = -1) {
    values.Values.Clear();
    for (int x : v) values.Values.PushBack(x);
    if (rows < 0) rows = static_cast<int>(v.size());
    // Rows are added to whatever the container already holds, so a test that calls this twice has
    // to delete the children in between.
    for (int i = 0; i < rows; ++i) AddRow(container, {40, 10, 0});
    auto* layout = MemNew<UI::VerticalSortedStreamLayout>();
    layout->SortQuery.SetText("SortTest/Values");
    // The former layout is deleted before its pointer is overwritten, which also ends the life of
    // a reference returned by an earlier call.
    MemDelete(container.m_pLayout);
    container.m_pLayout = layout;
    return *layout;
  }
  std::vector<float> Ys() const {
    std::vector<float> ys;
    for (const UI::Widget* w : container.Children) ys.push_back(w->Position.y);
    return ys;
  }
  // Applies until an apply neither moves a row nor swaps two; answers the number of swaps (counted
  // from query order when a reset is pending) and checks that each began with every row at rest.
  int SortToRest(UI::VerticalSortedStreamLayout& layout, int maxApplies) {
    int swaps = 0;
    bool reset = layout.IsResetPending();
    std::vector<int> order(layout.GetRowOrder().begin(), layout.GetRowOrder().end());
    // A pending reset makes the next apply start from query order, so swaps are counted against 0,
    // 1, 2 and so on, not against the order left from before.
    if (reset) {
      order.clear();
      for (int i = 0; i < container.Children.Count(); ++i) order.push_back(i);
    }
    for (int i = 0; i < maxApplies; ++i) {
      const std::vector<float> before = Ys();
      layout.Apply(&container);
      const std::vector<float> after = Ys();
      const std::vector<int> now(layout.GetRowOrder().begin(), layout.GetRowOrder().end());
      if (now != order) {
        ++swaps;
        // The resetting apply may snap, swap and slide in one go, so only later swaps can be held
        // to unchanged positions.
        if (!reset) {
          EXPECT_EQ(after, before) << "swap " << swaps << " began while a row was moving";
        }
      } else if (after == before && !reset) {
        // Running out of maxApplies ends the loop as well, without a failure, so callers check the
        // final state themselves.
        break;
      }
      reset = false;
      order = now;
    }
    return swaps;
  }

  SortValues values;
  UI::Container container;
};

}  // namespace streamtest

using streamtest::AddRow;
using streamtest::SortedColumnTest;

// y runs downward as negative numbers. The first streamed child starts at the border (5, -3), the
// next at 5 + 10 + 2 = 17. The corner child ignores both and sits at 100 - 6 = 94 and -(40 - 6) =
// -34.
TEST(StreamLayout, RowPlacesUnanchoredChildrenFromTheBorderWithTheGap) {
  UI::Container row;
  auto* layout = MemNew<UI::HorizontalStreamLayout>();
  layout->Border = {5, 3, 0};
  layout->Gap = {2, 0, 0};
  row.m_pLayout = layout;
  UI::Widget* a = AddRow(row, {10, 4, 0});
  UI::Widget* corner = AddRow(row, {6, 6, 0}, UI::Widget::BottomRight);
  UI::Widget* b = AddRow(row, {20, 8, 0});
  row.Size = {100, 40, 0};
  row.ApplyLayout();
  EXPECT_FLOAT_EQ(a->Position.x, 5.0f);
  EXPECT_FLOAT_EQ(a->Position.y, -3.0f);
  EXPECT_FLOAT_EQ(b->Position.x, 17.0f);
  EXPECT_FLOAT_EQ(b->Position.y, -3.0f);
  EXPECT_FLOAT_EQ(corner->Position.x, 94.0f) << "anchored children take the default pass";
  EXPECT_FLOAT_EQ(corner->Position.y, -34.0f);

  // The anchored 6 x 6 child adds nothing to the length: 10 + 2 + 20 + 2 x 5 = 42. The height is 8
  // + 2 x 3 = 14.
  const GVector3 size = layout->ComputeSize(&row);
  EXPECT_FLOAT_EQ(size.x, 42.0f) << "10 + 2 + 20 beats the widest extent, plus twice the border";
  EXPECT_FLOAT_EQ(size.y, 14.0f) << "tallest extent plus twice the border";

  row.Children[0]->Size.x = 0.0f;  // a leading child of no length adds no gap
  EXPECT_FLOAT_EQ(layout->ComputeSize(&row).x, 30.0f);
}

// The stream is centred as one block: the row leaves 100 - 32 = 68 spare, so it starts 34 in, plus
// the border of 1. Both its children share the top edge at -16; the 4 high one is not centred
// against the 8 high one.
TEST(StreamLayout, CentredStreamsShareTheSpareRoom) {
  struct Case {
    bool horizontal;
    GVector3 expectFirst, expectSecond;
  } const cases[] = {
      // sizes 10x4 and 20x8, border 1: the row is 32 x 10, the column 22 x 14 in a 100 x 40 box
      {true, {1 + 34, -1 - 15, 0}, {1 + 34 + 10, -1 - 15, 0}},
      {false, {1 + 39, -1 - 13, 0}, {1 + 39, -1 - 13 - 4, 0}},
  };
  for (const Case& c : cases) {
    UI::Container box;
    UI::StreamLayout* layout = nullptr;
    if (c.horizontal) {
      auto* h = MemNew<UI::HorizontalStreamLayout>();
      h->Center = true;
      layout = h;
    } else {
      auto* v = MemNew<UI::VerticalStreamLayout>();
      v->Center = true;
      layout = v;
    }
    layout->Border = {1, 1, 0};
    box.m_pLayout = layout;
    UI::Widget* a = AddRow(box, {10, 4, 0});
    UI::Widget* b = AddRow(box, {20, 8, 0});
    box.Size = {100, 40, 0};
    box.ApplyLayout();
    EXPECT_FLOAT_EQ(a->Position.x, c.expectFirst.x) << c.horizontal;
    EXPECT_FLOAT_EQ(a->Position.y, c.expectFirst.y) << c.horizontal;
    EXPECT_FLOAT_EQ(b->Position.x, c.expectSecond.x) << c.horizontal;
    EXPECT_FLOAT_EQ(b->Position.y, c.expectSecond.y) << c.horizontal;
  }
}

// The caller deletes a clone. The column's copy keeps border, gap and centring, while the sorted
// column's copy keeps the gap and the query but not all of its settings.
TEST(StreamLayout, ClonesKeepTheirKindAndSettings) {
  UI::VerticalStreamLayout column;
  column.Border = {1, 2, 3};
  column.Gap = {0, 4, 0};
  column.Center = true;
  UI::Layout* copy = column.Clone();
  auto* v = dynamic_cast<UI::VerticalStreamLayout*>(copy);
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v->Border.y, 2.0f);
  EXPECT_FLOAT_EQ(v->Gap.y, 4.0f);
  EXPECT_TRUE(v->Center);
  MemDelete(copy);

  UI::VerticalSortedStreamLayout sorted;
  sorted.Gap = {0, 3, 0};
  sorted.SortQuery.SetText("SortTest/Values");
  sorted.Speed = 9.0f;
  sorted.EnableSort = false;
  sorted.ResetEvent = "UI/Test";
  copy = sorted.Clone();
  auto* s = dynamic_cast<UI::VerticalSortedStreamLayout*>(copy);
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->Gap.y, 3.0f);
  EXPECT_STREQ(s->SortQuery.GetText(), "SortTest/Values");
  // The source had 9, false and an event name here: speed, sorting switch and reset event do not
  // travel to the clone, which also starts with a reset pending.
  EXPECT_FLOAT_EQ(s->Speed, 1.0f);
  EXPECT_TRUE(s->EnableSort);
  EXPECT_TRUE(s->ResetEvent.IsEmpty());
  EXPECT_TRUE(s->IsResetPending());
  MemDelete(copy);

  UI::StreamLayout plain;
  EXPECT_EQ(plain.Clone(), nullptr) << "a plain stream layout's container uses the default";
}

// Three pairs are out of order and each swap mends one; exchanging the two outer rows directly
// would take a single swap. At Speed 3 a slide of 10 takes four applies (3, 3, 3, 1), so 400 is
// ample.
TEST_F(SortedColumnTest, DescendingValuesReachAscendingOrderInThreeSwapsBegunAtRest) {
  UI::VerticalSortedStreamLayout& layout = Column({30, 20, 10});
  layout.Speed = 3.0f;
  const int swaps = SortToRest(layout, 400);
  EXPECT_EQ(swaps, 3);
  // Row i shows the child of the i-th smallest value.
  EXPECT_EQ(std::vector<int>(layout.GetRowOrder().begin(), layout.GetRowOrder().end()), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(Ys(), (std::vector<float>{-20, -10, 0}));
}

// Rows are 10 high with a gap of 2, so neighbours stand 12 apart and a swap at Speed 4 takes three
// applies to slide.
TEST_F(SortedColumnTest, RowsSlideBySpeedAndTheResetEventSnapsThemBack) {
  UI::VerticalSortedStreamLayout& layout = Column({20, 10});
  layout.Speed = 4.0f;
  layout.Gap = {0, 2, 0};
  layout.ResetEvent = "UI/SortTest/Reset";
  layout.Apply(&container);  // reset in query order (0, -12), the first swap, the first slide
  EXPECT_EQ(Ys(), (std::vector<float>{-4, -8})) << "each row at most Speed toward its place";
  layout.Apply(&container);
  EXPECT_EQ(Ys(), (std::vector<float>{-8, -4}));
  layout.Apply(&container);
  EXPECT_EQ(Ys(), (std::vector<float>{-12, 0})) << "12 units take three applies";

  values.Values[0] = 5;  // the values are read afresh: the rows swap back
  SortToRest(layout, 50);
  EXPECT_EQ(Ys(), (std::vector<float>{0, -12}));

  values.Values[0] = 50;
  // Two applies are needed to see movement: outside a reset the apply that swaps leaves the
  // positions alone, and the next one slides.
  layout.Apply(&container);
  layout.Apply(&container);
  EXPECT_NE(Ys(), (std::vector<float>{0, -12}));
  EventRegistry::GetInstance()->RaiseEvent("UI/SortTest/Reset", nullptr, nullptr);
  EXPECT_TRUE(layout.IsResetPending());
  values.Values[0] = 1;  // in order again: the reset leaves nothing to slide
  // A stray x shows that the reset writes this coordinate too, not just y.
  container.Children[1]->Position.x = 77.0f;
  layout.Apply(&container);
  EXPECT_EQ(Ys(), (std::vector<float>{0, -12})) << "the reset places the rows in query order at once";
  EXPECT_EQ(container.Children[1]->Position.x, 0.0f);
  EXPECT_FALSE(layout.IsResetPending());
}

TEST_F(SortedColumnTest, ResultsDecideWhichRowsShow) {
  {
    UI::VerticalSortedStreamLayout& layout = Column({}, 3);
    layout.Apply(&container);
    for (const UI::Widget* w : container.Children) EXPECT_FALSE(w->Visible) << "no results hide every row";
    EXPECT_EQ(layout.GetResultCount(), 0);
  }
  container.DeleteChildren();
  {
    // Two values for three rows: child 1 holds the 1 and goes to the top, child 0 holds the 3 and
    // goes to -10.
    UI::VerticalSortedStreamLayout& layout = Column({3, 1}, 3);
    layout.Apply(&container);
    EXPECT_TRUE(container.Children[0]->Visible);
    EXPECT_TRUE(container.Children[1]->Visible);
    EXPECT_FALSE(container.Children[2]->Visible) << "a row without a value is hidden";
    SortToRest(layout, 40);
    EXPECT_EQ(Ys()[0], -10.0f);
    EXPECT_EQ(Ys()[1], 0.0f);
  }
  container.DeleteChildren();
  {
    // More values than rows: the rows keep their places.
    UI::VerticalSortedStreamLayout& layout = Column({9, 8, 7}, 2);
    layout.Apply(&container);
    // Moved by hand after the first apply: with three values for two rows the layout neither
    // slides the row back nor sorts the descending values.
    container.Children[0]->Position.y = -50.0f;
    for (int i = 0; i < 5; ++i) layout.Apply(&container);
    EXPECT_EQ(container.Children[0]->Position.y, -50.0f);
  }
}

TEST_F(SortedColumnTest, TwelveRowsSortIntoOrder) {
  UI::VerticalSortedStreamLayout& layout = Column({12, 3, 11, 10, 9, 8, 1, 7, 6, 5, 4, 2});
  // Farther than any slide here, since the first and last places are 110 apart, so one apply
  // completes a slide.
  layout.Speed = 1000.0f;
  SortToRest(layout, 2000);
  ASSERT_EQ(layout.GetRowOrder().Count(), 12);
  for (int p = 1; p < 12; ++p) {
    EXPECT_LE(values.Values[layout.GetRowOrder()[p - 1]], values.Values[layout.GetRowOrder()[p]]) << p;
  }
  for (int p = 0; p < 12; ++p) {
    // For p = 0 the expected value is -0.0f, which compares equal to 0.
    EXPECT_EQ(container.Children[layout.GetRowOrder()[p]]->Position.y, -10.0f * p);
  }
}

TEST_F(SortedColumnTest, SizeCountsEveryRowAndTheGapsBetweenChildren) {
  UI::VerticalSortedStreamLayout& layout = Column({1, 2, 3});
  layout.Border = {1, 2, 0};
  layout.Gap = {0, 5, 0};
  AddRow(container, {90, 3, 0}, UI::Widget::TopLeft);
  const GVector3 size = layout.ComputeSize(&container);
  EXPECT_FLOAT_EQ(size.x, 92.0f) << "widest extent (anchored included) and twice the border";
  // Four children give three gaps. The anchored one counts for a gap but its height of 3 is not
  // added: 10 + 30 + 4 + 15 = 59.
  EXPECT_FLOAT_EQ(size.y, 10 + 30 + 4 + 3 * 5) << "extent, rows, border and a gap per child after the first";
}
