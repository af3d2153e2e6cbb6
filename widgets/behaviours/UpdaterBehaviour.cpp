/*
 * Both updaters answer the update request by walking the list's item widgets with one shared
 * helper and differ only in the function that gives an item its data index. UpdaterBehaviour
 * counts on from a start index, while NoneLinearUpdaterBehaviour computes a place in a grid
 * through DataIndexOf. The finished event is sent after the whole walk, so its receivers find the
 * items already bound.
 */
#include "widgets/behaviours/UpdaterBehaviour.h"

#include <cmath>
#include <string>

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/behaviours/BoundPropertyKey.h"

namespace Widgets {

namespace {

struct UpdaterNames {
  CObjectId needed{"UPDATE_NEEDED"}, finished{"UPDATE_FINISHED"};
};
const UpdaterNames& UpdaterN() {
  static const UpdaterNames s_names;
  return s_names;
}
[[maybe_unused]] const bool g_updaterIdsBuilt =
    (UpdaterBehaviourClassId(), NoneLinearUpdaterBehaviourClassId(), UpdaterN(), true);

// value brought into [low, low + span) by whole spans.
long long UpdaterWrap(long long value, long long low, long long span) {
  // The remainder takes the sign of the dividend, so a negative one is lifted by one span: -1 with
  // low 0 and span 5 becomes 4. The span must be above zero, which the callers check first.
  long long r = (value - low) % span;
  if (r < 0) r += span;
  return low + r;
}

// Item i shows data indexOf(i): hidden below 0 and from the data count on, else shown and bound to
// "<items source>/<index>".
template <class IndexOf>
void UpdaterBindItems(List& list, IndexOf indexOf) {
  const int dataCount = list.GetDataNumber();
  const std::string source = list.GetItemsSource();
  const int total = list.GetItemCount();
  for (int i = 0; i < total; ++i) {
    FastWidget* item = list.GetItem(i);
    if (item == nullptr) continue;
    const long long d = indexOf(i, dataCount);
    if (d < 0 || d >= dataCount) {
      // A hidden item is not bound again; it gets a new path the next time its index is in range.
      item->SetVisible(false);
      continue;
    }
    item->SetVisible(true);
    item->BindPath((source + "/" + std::to_string(d)).c_str());
  }
}

}  // namespace

const ClassID& UpdaterBehaviourClassId() {
  static const ClassID s_id("UpdaterBehaviour", &BehaviourClassId());
  return s_id;
}
const ClassID& NoneLinearUpdaterBehaviourClassId() {
  static const ClassID s_id("NoneLinearUpdaterBehaviour", &BehaviourClassId());
  return s_id;
}

// ---- UpdaterBehaviour

UpdaterBehaviour::UpdaterBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  // With both accessors bound, reading or writing the "Offset" property goes through m_offset.
  m_offsetProperty.BindSetter(this, &UpdaterBehaviour::SetOffset);
  m_offsetProperty.BindGetter(this, &UpdaterBehaviour::GetOffset);
  RegisterElement(&m_offsetProperty);
}

UpdaterBehaviour::~UpdaterBehaviour() { ClearElements(); }

void UpdaterBehaviour::SetOffset(int offset) {
  m_offset = offset;
  if (List* list = GetTarget(0)) list->SetOffset(offset);
}

void UpdaterBehaviour::AddDependency(const Parameters& items) {
  // Any count other than two is ignored, and a name given again replaces its earlier text.
  if (items.Count() != 2 || items[0].IsEmpty() || items[1].IsEmpty()) return;
  m_dependencies.InsertOrAssign(CObjectId(items[0].c_str()), KIV::TString<char>(items[1].c_str()));
}

bool UpdaterBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (action == UpdaterN().needed && GetTarget(0) != nullptr) UpdateItems();
  return false;
}

void UpdaterBehaviour::UpdateItems() {
  List* list = GetTarget(0);
  if (list == nullptr) return;
  // Widened before the subtraction so that extreme values cannot overflow. With current index 5
  // and offset 2, item 0 shows data 3 and item 1 shows data 4.
  const long long first = static_cast<long long>(list->GetCurrentIndex()) - m_offset;
  const bool circular = list->IsCircular();
  UpdaterBindItems(*list, [&](int i, int dataCount) {
    long long d = first + i;
    // In a circular list of 10, index -2 becomes 8; otherwise the item would be hidden. An empty
    // list skips the wrap, which would divide by zero, and all its items are then hidden.
    if (circular && dataCount != 0) d = UpdaterWrap(d, 0, dataCount);
    return d;
  });
  SendEvent(UpdaterN().finished, NoValue());
}

void UpdaterBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterBoundPropertyKeys(r, UpdaterBehaviourClassId(), {{"Offset", "0"}});
  using Functor = GSetPropretyFunctor1<UpdaterBehaviour, Parameters>;
  if (auto* functor = NewSetFunctor<Functor>(&UpdaterBehaviour::AddDependency)) {
    r.InsertProperty(UpdaterBehaviourClassId().GetId(), "BehavioursDependencies", functor, CPropertiesRegister::kNullValue);
  }
}

// ---- NoneLinearUpdaterBehaviour

NoneLinearUpdaterBehaviour::NoneLinearUpdaterBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  RegisterElement(&sizeOfLine);
}

NoneLinearUpdaterBehaviour::~NoneLinearUpdaterBehaviour() { ClearElements(); }

void NoneLinearUpdaterBehaviour::SetOffset(int offset) {
  m_offset = offset;
  if (List* list = GetTarget(0)) list->SetOffset(offset);
}

bool NoneLinearUpdaterBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (action == UpdaterN().needed && GetTarget(0) != nullptr) UpdateItems();
  return false;
}

// The vertical offset moves by whole lines and the horizontal one stays within the line reached.
// With lines of 3, current index 4, 20 data items and offset (2, 1), c is 4 + 3 = 7, its line
// starts at 6, and 7 + 2 = 9 wraps back to 6.
int NoneLinearUpdaterBehaviour::DataIndexOf(int item, int currentIndex, int dataCount) const {
  const long long line = sizeOfLine.GetStored();
  if (line < 1) return -1;
  // An item with no offset of its own uses zero and so lands on the current index.
  const KIV::GVector2 offset = item >= 0 && item < m_itemOffsets.Count() ? m_itemOffsets[item] : KIV::GVector2{0.0f, 0.0f};
  // Offsets beyond any list are no position: the item shows nothing.
  const double down = std::trunc(static_cast<double>(line) * static_cast<double>(offset.y));
  const double across = std::trunc(static_cast<double>(offset.x));
  // This check must come before the casts below, since converting a NaN or a value too large for
  // the integer type is undefined.
  if (!std::isfinite(down) || !std::isfinite(across) || std::fabs(down) > 1e9 || std::fabs(across) > 1e9) return -1;
  long long c = currentIndex + static_cast<long long>(down);
  // Wraps over the data count whether or not the list is circular, which also makes c non-negative
  // for the line division below.
  if (dataCount != 0) c = UpdaterWrap(c, 0, dataCount);
  const long long lo = (c / line) * line;
  // The last line may be only partly filled: with 5 data items, lines of 3, c 4 and one step
  // across, the result is 5, and UpdaterBindItems hides that item.
  const long long d = UpdaterWrap(c + static_cast<long long>(across), lo, line);
  return d < 0 || d > 0x7FFFFFFF ? -1 : static_cast<int>(d);
}

void NoneLinearUpdaterBehaviour::UpdateItems() {
  List* list = GetTarget(0);
  // A line of no items places nothing: no item is hidden, shown or bound.
  if (list == nullptr || sizeOfLine.GetStored() < 1) return;
  const int current = list->GetCurrentIndex();
  UpdaterBindItems(*list, [&](int i, int dataCount) { return static_cast<long long>(DataIndexOf(i, current, dataCount)); });
  SendEvent(UpdaterN().finished, NoValue());
}

void NoneLinearUpdaterBehaviour::RegisterProperties(CPropertiesRegister& r) {
  const CObjectId& c = NoneLinearUpdaterBehaviourClassId().GetId();
  RegisterBoundPropertyKeys(r, NoneLinearUpdaterBehaviourClassId(), {{"SizeOfLine", "3"}});
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<NoneLinearUpdaterBehaviour, int>>(&NoneLinearUpdaterBehaviour::SetOffset)) {
    r.InsertProperty(c, "Offset", f, "0");
  }
  using Vector = GSetPropretyFunctor1<NoneLinearUpdaterBehaviour, KIV::GVector2>;
  // Each use of this key appends one offset, so the order in the descriptor decides the item: the
  // first belongs to item 0.
  if (auto* f = NewSetFunctor<Vector>(&NoneLinearUpdaterBehaviour::AddNoneLinearOffset)) {
    r.InsertProperty(c, "AddNoneLinearOffset", f, CPropertiesRegister::kNullValue);
  }
}

}  // namespace Widgets
