/*
 * Keeps a list of models cloned from one prototype and makes them reachable by index, as children
 * keyed by the index text, beside a "Count" child. Resize rebuilds all items and SwapItems
 * exchanges two, and both renew the "ItemIndex" of items that can carry one. The array owns the
 * prototype and the items, while the count model is a member and must not be deleted as a child.
 */
#include "widgets/dataview/GenericDataViewArray.h"

#include <cstdio>

namespace Widgets::DataView {

namespace {

constexpr const char* kCountName = "Count";
constexpr const char* kItemIndexName = "ItemIndex";

// Index 12 gets the identifier of the text "12", the same key a lookup by that name would use.
CObjectId IndexKey(unsigned index) {
  char text[16];
  std::snprintf(text, sizeof(text), "%d", static_cast<int>(index));
  return CObjectId(text);
}

}  // namespace

const ClassID& IArrayModel::GetClassID() const { return IArrayModelClassId(); }

// "12" and "012" both give item 12, while "1a" is looked up as an ordinary name.
IModel* IArrayModel::ResolveSegment(const char* segment) {
  if (segment == nullptr || segment[0] < '0' || segment[0] > '9') return IModel::ResolveSegment(segment);
  unsigned long long index = 0;
  for (const char* c = segment; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return IModel::ResolveSegment(segment);
    index = index * 10 + static_cast<unsigned>(*c - '0');
    // Tested after each digit, so the 64-bit sum cannot overflow however long the segment is.
    if (index > 0xffffffffull) return nullptr;  // no array holds that many
  }
  return GetItem(static_cast<unsigned>(index));
}

GenericDataViewArray::GenericDataViewArray(IModel* prototype) : m_pPrototype(prototype) {
  m_countModel.value = 0;
  m_countModel.SetChanged(true);
  AddChildByName(kCountName, &m_countModel);
}

GenericDataViewArray::~GenericDataViewArray() {
  delete m_pPrototype;
  m_pPrototype = nullptr;
  Clear();
  // Clear puts the count model back among the children, so they are emptied once more before that
  // member is destroyed.
  children.Clear();
  m_items.Free();
}

// The copy's items are fresh clones of the prototype; the values held in this array's items are
// not carried over.
IModel* GenericDataViewArray::Clone() const {
  auto* copy = new GenericDataViewArray(m_pPrototype != nullptr ? m_pPrototype->Clone() : nullptr);
  copy->id = id;
  if (GetCount() > 0) copy->Resize(GetCount());
  return copy;
}

void GenericDataViewArray::Clear() {
  for (IModel* item : m_items) delete item;
  m_items.Clear();
  children.Clear();
  AddChildByName(kCountName, &m_countModel);
}

void GenericDataViewArray::AddItemChild(IModel* item, unsigned index) { AddChild(IndexKey(index), item); }

void GenericDataViewArray::Resize(unsigned count) {
  if (m_pPrototype == nullptr) return;
  // The old items are deleted even when the count stays the same, so item pointers taken earlier
  // end here.
  Clear();
  if (!m_items.Reserve(static_cast<int>(count))) return;
  m_countModel.value = count;
  m_countModel.SetChanged(true);
  for (unsigned i = 0; i < count; ++i) {
    IModel* item = m_pPrototype->Clone();
    if (item == nullptr || !m_items.PushBack(item)) {
      delete item;
      break;
    }
    SetItemIndex(item, i);
    AddItemChild(item, i);
  }
  SetChanged(true);
}

IModel* GenericDataViewArray::GetItem(unsigned index) const {
  return index < GetCount() ? m_items[static_cast<int>(index)] : nullptr;
}

void GenericDataViewArray::SetItemIndex(IModel* item, unsigned index) {
  // Only items of the generic view class, or derived from it, take the extra child; others are
  // left as they are.
  if (item == nullptr || !item->GetClassID().IsA(GenericDataViewClassId())) return;
  if (item->GetChild(IModel::KeyOf(kItemIndexName)) == nullptr) {
    // Allocated because the view deletes its children.
    item->AddChildByName(kItemIndexName, new WrappedProperty<unsigned int>(0u));
  }
  item->SetValueAt<unsigned int>(kItemIndexName, &index);
}

void GenericDataViewArray::SwapItems(unsigned a, unsigned b) {
  if (a >= GetCount() || b >= GetCount()) return;
  IModel*& first = m_items[static_cast<int>(a)];
  IModel*& second = m_items[static_cast<int>(b)];
  IModel* held = first;
  first = second;
  second = held;
  for (unsigned index : {a, b}) {
    IModel* item = m_items[static_cast<int>(index)];
    item->DetachRequesters(true);
    item->SetChanged(true);
    SetItemIndex(item, index);
    // The item is stored under its new place's key; its own identifier stays as it was.
    const CObjectId key = IndexKey(index);
    const int at = LowerBound(key);
    if (at < children.Count() && children[at].key == key) {
      children[at].child = item;
    } else {
      // Inserting at the lower bound keeps the children sorted by key.
      children.Insert(at, ChildEntry{key, item});
    }
  }
  SetChanged(true);
}

}  // namespace Widgets::DataView
