/*
 * Places a container's children in a row or a column and works out the room they need; y runs
 * downwards into negative values. The row and the plain column share ApplyStream and StreamSize,
 * told apart by a direction flag. The sorted column keeps state between calls: Reset runs the
 * query and fills m_RowOrder, SortStep swaps entries of that table, and Apply moves the children
 * towards the places the table gives them. Sorting and sliding advance only through Apply, so a
 * new order is reached over several calls.
 */
#include "ui/widgets/StreamLayout.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/Type.h"
#include "ui/widgets/Container.h"

namespace UI {

// The id is the hash of the class name as written in the macro argument, computed at the first
// call and kept in a static, so the returned reference stays valid. Renaming a class changes its
// id.
#define UI_DEFINE_LAYOUT_ID(NAME)                       \
  const KIV::uint64& NAME::StaticClassId() {            \
    static const KIV::uint64 s_id = KIV::Hash64(#NAME); \
    return s_id;                                        \
  }                                                     \
  const KIV::uint64& NAME::GetClassId() const { return StaticClassId(); }

UI_DEFINE_LAYOUT_ID(StreamLayout)
UI_DEFINE_LAYOUT_ID(HorizontalStreamLayout)
UI_DEFINE_LAYOUT_ID(VerticalStreamLayout)
UI_DEFINE_LAYOUT_ID(VerticalSortedStreamLayout)

#undef UI_DEFINE_LAYOUT_ID

namespace {

// Rows (horizontal) or columns: the unanchored children one after another from the border, the
// stream centred in the container when asked.
void ApplyStream(StreamLayout& layout, Container* container, bool horizontal, bool center) {
  if (container == nullptr) return;
  KIV::GVector3 cursor{layout.Border.x, -layout.Border.y, 0.0f};
  // ComputeSize already counts both borders, so half the free room is added on top of the border
  // in cursor. With a container 100 wide, a border of 10 and children filling 60, the size is 80
  // and the row starts at 10 + 10 = 20, leaving 20 on either side.
  if (center) {
    const KIV::GVector3 size = layout.ComputeSize(container);
    cursor.x += (container->Size.x - size.x) * 0.5f;
    cursor.y -= (container->Size.y - size.y) * 0.5f;
  }
  for (Widget* child : container->Children) {
    if (child == nullptr || child->m_Anchor != Widget::None) continue;
    child->Position = cursor;
    if (horizontal) {
      cursor.x += child->Size.x + layout.Gap.x;
    } else {
      cursor.y -= child->Size.y + layout.Gap.y;
    }
  }
  // The qualified name skips virtual dispatch; a plain call would enter the override again and
  // recurse without end.
  layout.DefaultLayout::Apply(container);
}

// Along the stream the larger of the default layout's size and the summed length counts; across it
// the default size stands. Borders are added last, once for each side. Lengths of 30, 20 and 10
// with a gap of 5 give 70.
KIV::GVector3 StreamSize(StreamLayout& layout, Container* container, bool horizontal) {
  KIV::GVector3 size = layout.DefaultLayout::ComputeSize(container);
  if (container == nullptr) return size;
  float length = 0.0f;
  for (const Widget* child : container->Children) {
    if (child == nullptr || child->m_Anchor != Widget::None) continue;
    if (length > 0.0f) length += horizontal ? layout.Gap.x : layout.Gap.y;
    length += horizontal ? child->Size.x : child->Size.y;
  }
  float& stream = horizontal ? size.x : size.y;
  stream = std::max(stream, length);
  size.x += 2.0f * layout.Border.x;
  size.y += 2.0f * layout.Border.y;
  size.z += 2.0f * layout.Border.z;
  return size;
}

// T must have a Center member, so the sorted column, which has none, writes its own Clone.
template <typename T>
Layout* CloneStream(const T& source) {
  T* copy = MemNew<T>();
  if (copy == nullptr) return nullptr;
  copy->Border = source.Border;
  copy->Gap = source.Gap;
  copy->Center = source.Center;
  return copy;
}

}  // namespace

void HorizontalStreamLayout::Apply(Container* container) { ApplyStream(*this, container, true, Center); }
KIV::GVector3 HorizontalStreamLayout::ComputeSize(Container* container) { return StreamSize(*this, container, true); }
Layout* HorizontalStreamLayout::Clone() const { return CloneStream(*this); }

void VerticalStreamLayout::Apply(Container* container) { ApplyStream(*this, container, false, Center); }
KIV::GVector3 VerticalStreamLayout::ComputeSize(Container* container) { return StreamSize(*this, container, false); }
Layout* VerticalStreamLayout::Clone() const { return CloneStream(*this); }

// The handler points back to this very layout, so a layout must not be duplicated member by
// member; Clone builds a new one with its own handler.
VerticalSortedStreamLayout::VerticalSortedStreamLayout() : m_ResetHandler(this) {}

VerticalSortedStreamLayout::~VerticalSortedStreamLayout() { m_ResetHandler.Leave(); }

Layout* VerticalSortedStreamLayout::Clone() const {
  VerticalSortedStreamLayout* copy = MemNew<VerticalSortedStreamLayout>();
  if (copy == nullptr) return nullptr;
  copy->Border = Border;
  copy->Gap = Gap;
  copy->SortQuery.SetText(SortQuery.GetText());
  return copy;
}

// Needs a container that is not null, which Apply checks first. Starts over from child order: with
// 5 children and 3 results, children 0 to 2 are stacked and shown, 3 and 4 are hidden.
void VerticalSortedStreamLayout::Reset(Container* container) {
  m_SortResults.Clear();
  SortQuery.Execute(m_SortResults, KIV::MetadataRegistry::GetInstance());
  const int n = container->Children.Count();
  const int r = m_SortResults.GetNumOfResults();
  // One entry per child: a column of any length keeps its order inside the table.
  m_RowOrder.Clear();
  for (int i = 0; i < n; ++i) {
    // A failed push leaves the table shorter than the child list, so its readers also limit
    // themselves to its Count.
    if (!m_RowOrder.PushBack(i)) break;
  }
  KIV::GVector3 target{Border.x, -Border.y, 0.0f};
  for (int i = 0; i < n; ++i) {
    Widget* child = container->Children[i];
    if (child == nullptr) continue;
    if (i < r) {
      child->Position = target;
      target.y -= child->Size.y + Gap.y;
      child->Visible = true;
    } else {
      child->Visible = false;
    }
  }
  m_ResetHandler.Subscribe(ResetEvent.IsEmpty() ? nullptr : ResetEvent.c_str());
  SortStep();
  m_bReset = false;
}

// One step of a bubble sort from the top: the first pair out of order is swapped and the rest
// waits for the next call. Values 3, 1, 2 are shown as 1, 3, 2, then as 1, 2, 3. Only the table
// changes, not the children or the results.
void VerticalSortedStreamLayout::SortStep() {
  const KIV::Metadata::Property* property = m_SortResults.GetProperty();
  const KIV::Metadata::Type* type = property != nullptr ? property->GetTypeHandler() : nullptr;
  if (type == nullptr) return;
  // Results past the rows have no row to compare.
  const int rows = std::min(m_SortResults.GetNumOfResults(), m_RowOrder.Count());
  for (int p = 1; p < rows; ++p) {
    const void* upper = m_SortResults.GetVoidPtr(m_RowOrder[p - 1]);
    const void* lower = m_SortResults.GetVoidPtr(m_RowOrder[p]);
    if (upper == nullptr || lower == nullptr) continue;
    // Equal values are not greater, so ties keep their order instead of being swapped back and
    // forth.
    if (type->Compare(upper, lower, property) == KIV::Metadata::kCompareGreater) {
      std::swap(m_RowOrder[p - 1], m_RowOrder[p]);
      return;
    }
  }
}

void VerticalSortedStreamLayout::Apply(Container* container) {
  if (container == nullptr) return;
  if (m_bReset) Reset(container);
  const int n = container->Children.Count();
  const int r = m_SortResults.GetNumOfResults();
  bool moved = false;
  // A speed that is not positive would never bring a row home: such rows jump.
  const float speed = Speed > 0.0f ? static_cast<float>(Speed) : std::numeric_limits<float>::infinity();
  if (r <= n) {
    KIV::GVector3 target{Border.x, -Border.y, 0.0f};
    const int rows = std::min(r, m_RowOrder.Count());
    for (int p = 0; p < rows; ++p) {
      const int c = m_RowOrder[p];
      // The table dates from the last reset, so an index may lie beyond a container that has lost
      // children since.
      Widget* child = c >= 0 && c < n ? container->Children[c] : nullptr;
      if (child == nullptr) continue;
      KIV::GVector3& at = child->Position;
      if (at.x != target.x || at.y != target.y || at.z != target.z) {
        at.x = target.x;
        at.z = target.z;
        // x and z jump, while y slides and is clamped to the target. From -10 towards -40 at speed
        // 8 the first step gives max(-40, -18) = -18. The clamp makes the last step land exactly
        // on the target, which the exact comparison above relies on.
        at.y = at.y > target.y ? std::max(target.y, at.y - speed) : std::min(target.y, at.y + speed);
        moved = true;
      }
      target.y -= child->Size.y + Gap.y;
    }
  }
  // moved is also set in the call in which a row lands, so the next swap waits for an Apply that
  // finds the rows at rest.
  if (r > 0 && !moved && EnableSort) SortStep();
  DefaultLayout::Apply(container);
}

KIV::GVector3 VerticalSortedStreamLayout::ComputeSize(Container* container) {
  KIV::GVector3 size = DefaultLayout::ComputeSize(container);
  if (container == nullptr) return size;
  for (const Widget* child : container->Children) {
    if (child == nullptr || child->m_Anchor != Widget::None) continue;
    size.x = std::max(size.x, child->Size.x);
    size.y += child->Size.y;
    size.z = std::max(size.z, child->Size.z);
  }
  size.x += 2.0f * Border.x;
  size.y += 2.0f * Border.y;
  size.z += 2.0f * Border.z;
  const int n = container->Children.Count();
  // Without the test an empty container would have one gap taken off its height.
  if (n > 0) size.y += static_cast<float>(n - 1) * Gap.y;
  return size;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The number in the template arguments equals the number of properties added, here and in the
// classes below; keep the two in step.
KIV::Metadata::Class* StreamLayout::GetMetadata() {
  using S = StreamLayout;
  return DescribeClass<S, 2, kNotCreatable>({"StreamLayout", Layout::GetMetadata(), StaticClassId(), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.Add<GVector3>("Border", offsetof(S, Border), sizeof(GVector3));
                                              p.Add<GVector3>("Gap", offsetof(S, Gap), sizeof(GVector3));
                                            });
}

KIV::Metadata::Class* HorizontalStreamLayout::GetMetadata() {
  using H = HorizontalStreamLayout;
  return DescribeClass<H, 1>({"HorizontalStreamLayout", StreamLayout::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GBool>("Center", offsetof(H, Center), sizeof(GBool)); });
}

KIV::Metadata::Class* VerticalStreamLayout::GetMetadata() {
  using V = VerticalStreamLayout;
  return DescribeClass<V, 1>({"VerticalStreamLayout", StreamLayout::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GBool>("Center", offsetof(V, Center), sizeof(GBool)); });
}

KIV::Metadata::Class* VerticalSortedStreamLayout::GetMetadata() {
  using V = VerticalSortedStreamLayout;
  return DescribeClass<V, 4>(
      {"VerticalSortedStreamLayout", StreamLayout::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
        p.Add<GBool>("EnableSort", offsetof(V, EnableSort), sizeof(GBool));
        p.Add<Query>("SortQuery", offsetof(V, SortQuery), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
        p.Add<GReal>("Speed", offsetof(V, Speed), sizeof(GReal));
        p.Add<GString>("ResetEvent", offsetof(V, ResetEvent), sizeof(GString));
      });
}

#pragma GCC diagnostic pop

}  // namespace UI
