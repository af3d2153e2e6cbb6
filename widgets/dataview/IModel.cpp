/*
 * Holds the model tree and carries changes through it, from a write to the bound consumers.
 * SetChanged flags a model and marks it and its ancestors, so that Commit can skip unmarked
 * branches on its way down. A changed model is delivered to its own requesters or handed up
 * through next to the nearest model that has some. The notified flags last for the whole dispatch
 * and are cleared afterwards, which keeps a model from being delivered twice in one commit.
 * Lookups by name go through a hashed key into the sorted children list.
 */
#include "widgets/dataview/IModel.h"

#include <atomic>

#include "genericlib/StringTokenizer.h"
#include "kiv/core/Hash.h"
#include "widgets/dataview/ModelIds.h"

namespace Widgets::DataView {

namespace {

// One counter for the whole process: every model built takes the next value.
KIV::uint64 NextSerial() {
  // fetch_add returns the value before the addition, so the first model gets 0. Relaxed order is
  // enough because the number only has to be unique.
  static std::atomic<KIV::uint64> s_counter{0};
  return s_counter.fetch_add(1, std::memory_order_relaxed);
}

// Keys compare as unsigned 64-bit numbers.
bool KeyLess(const CObjectId& a, const CObjectId& b) { return a.ToUInt64() < b.ToUInt64(); }

}  // namespace

// ---- IModelChain

void IModelChain::Deliver() {
  // With A above B above C and requesters on A alone, a change in C passes through B to A, and A
  // alone is marked notified; a later change in B then stops at A.
  if (notified) return;
  bool hasRequesters = false;
  NotifyBinders(&hasRequesters);
  if (!hasRequesters && next != nullptr) {
    next->Deliver();
    return;
  }
  notified = true;
}

void IModelChain::PropagateSubtreeChanged() {
  for (IModelChain* model = this; model != nullptr; model = model->next) model->MarkSubtreeChanged();
}

// ---- IModel

IModel::IModel() : serial(NextSerial()) {}

IModel::IModel(const IModel& other) : IModelChain(other) { *this = other; }

// Children are shared, not cloned: both models then list the same pointers, while each child's
// next still leads to the parent it had.
IModel& IModel::operator=(const IModel& other) {
  if (this == &other) return *this;
  next = other.next;
  notified = other.notified;
  children = other.children;
  requesters = other.requesters;
  observers = other.observers;
  busy = other.busy;
  changed = other.changed;
  subtreeChanged = other.subtreeChanged;
  id = other.id;
  serial = other.serial;
  return *this;
}

IModel::~IModel() {
  children.Free();
  // Observers may take themselves out while they are told.
  while (observers.Count() > 0) {
    IModelBinder* observer = observers[0];
    observers.EraseAt(0);
    if (observer != nullptr) observer->OnModelDestroyed();
  }
  observers.Free();
  requesters.Free();
}

bool IModel::NotifyBinders(bool* hasRequesters) {
  // Set ahead of the busy check: a nested delivery started by a requester still learns that there
  // are requesters here, so Deliver does not hand the change on to the parent.
  if (hasRequesters != nullptr) *hasRequesters = requesters.Count() > 0;
  if (busy) return true;
  busy = true;
  bool result = false;
  // Indexes, not iterators: a requester may register or leave while it is told.
  for (int i = 0; i < requesters.Count(); ++i) {
    if (!requesters[i].pending && !subtreeChanged) continue;
    if (requesters[i].requester != nullptr && requesters[i].requester->OnModelChanged(this)) result = true;
  }
  busy = false;
  return result;
}

const ClassID& IModel::GetClassID() const { return IModelClassId(); }

// Scans because the list is sorted by key, and SetId can make a child's identifier differ from the
// key it is stored under.
IModel* IModel::FindChildById(CObjectId childId) const {
  for (const ChildEntry& entry : children) {
    if (entry.child != nullptr && entry.child->GetId() == childId) return entry.child;
  }
  return nullptr;
}

// With keys 10, 20, 30 and key 25, the middle entry 20 is below, so first becomes 2 with one entry
// left; 30 is not below, so the result is 2. A key above all others gives the count, so callers
// check the index before they use it.
int IModel::LowerBound(const CObjectId& key) const {
  int first = 0;
  int count = children.Count();
  while (count > 0) {
    const int half = count / 2;
    if (KeyLess(children[first + half].key, key)) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

IModel* IModel::GetChild(const CObjectId& key) const {
  const int index = LowerBound(key);
  return index < children.Count() && children[index].key == key ? children[index].child : nullptr;
}

// The cast selects the const overload; without it the function would call itself without end.
IModel* IModel::GetChild(const CObjectId& key) { return static_cast<const IModel*>(this)->GetChild(key); }

namespace {

template <class Model>
Model* WalkPath(Model* model, const char* path) {
  if (path == nullptr) return model;
  CStringTokenizer tokens(path, "/");
  for (; !tokens.atEnd && model != nullptr; tokens.Next()) model = model->GetChild(IModel::KeyOf(tokens.token));
  return model;
}

}  // namespace

IModel* IModel::FindByPath(const char* path) const { return const_cast<IModel*>(WalkPath<const IModel>(this, path)); }

IModel* IModel::FindByPath(const char* path) { return WalkPath<IModel>(this, path); }

IModel* IModel::ResolveSegment(const char* segment) { return GetChild(KeyOf(segment)); }

IModel* IModel::FindByPathText(const char* path) {
  IModel* model = this;
  if (path == nullptr) return model;
  CStringTokenizer tokens(path, "/");
  for (; !tokens.atEnd && model != nullptr; tokens.Next()) model = model->ResolveSegment(tokens.token);
  return model;
}

// Index 2 and path "Text" give "2/Text": an array model reads the first segment as a position, and
// the rest is looked up below that item.
IModel* IModel::FindAtIndex(const char* path, unsigned index) {
  KIV::TString<char> text;
  text.Format("%u/%s", index, path != nullptr ? path : "");
  return FindByPathText(text.c_str());
}

bool IModel::RemoveChild(const char* name) {
  const CObjectId key = KeyOf(name);
  const int index = LowerBound(key);
  if (index >= children.Count() || children[index].key != key) return false;
  return children.EraseAt(index);
}

bool IModel::RemoveChild(IModel* child) {
  for (int i = 0; i < children.Count(); ++i) {
    if (children[i].child == child) return children.EraseAt(i);
  }
  return false;
}

// Each child decides through its virtual Clone how it is copied. Null entries are left out, and
// requesters, observers and change flags are not carried over.
void IModel::CloneChildrenInto(IModel& copy) const {
  copy.id = id;
  for (const ChildEntry& entry : children) {
    if (entry.child != nullptr) copy.AddChild(entry.key, entry.child->Clone());
  }
}

IModel* IModel::Clone() const {
  auto* copy = new IModel();
  CloneChildrenInto(*copy);
  return copy;
}

const CObjectId& IModel::GetValueTypeId() const { return UnknownTypeId(); }

void IModel::DispatchPass() {
  if (changed) {
    Deliver();
    // Also clears every pending flag: values written back during the delivery stay undelivered.
    SetChanged(false);
  }
  if (!subtreeChanged) return;
  for (int i = 0; i < children.Count(); ++i) {
    if (children[i].child != nullptr) children[i].child->DispatchPass();
  }
  // Cleared after the children: until then the mark lets NotifyBinders tell this model's
  // requesters of a change handed up by an unbound child, for which their pending flags are not
  // set.
  subtreeChanged = false;
}

void IModel::ClearPass() {
  ClearNotified();
  for (int i = 0; i < children.Count(); ++i) {
    if (children[i].child != nullptr) children[i].child->ClearPass();
  }
}

// The notified flags are cleared in a second walk because a model may still be handed a change
// from below until the first walk has ended.
void IModel::Commit() {
  DispatchPass();
  ClearPass();
  // A change below with no requesters of its own was delivered to an ancestor, which marked itself.
  for (IModelChain* above = next; above != nullptr; above = above->next) above->ClearNotified();
}

void IModel::SetChanged(bool value) {
  changed = value;
  for (RequesterEntry& entry : requesters) entry.pending = value;
  if (value) PropagateSubtreeChanged();
}

// A false value clears the requester's pending flag but leaves changed alone, since others may
// still wait for the delivery.
void IModel::SetChangedFor(bool value, IDataRequester* requester) {
  changed = value || changed;
  for (RequesterEntry& entry : requesters) {
    if (entry.requester == requester) entry.pending = value;
  }
  if (changed) PropagateSubtreeChanged();
}

// Inserting at the lower bound keeps the list sorted, which the binary search needs. If the
// insertion fails, the child keeps its former parent and identifier.
void IModel::AddChild(const CObjectId& key, IModel* child) {
  const int index = LowerBound(key);
  if (index < children.Count() && children[index].key == key) {
    children[index].child = child;
  } else if (!children.Insert(index, ChildEntry{key, child})) {
    return;
  }
  if (child != nullptr) {
    child->next = this;
    child->id = key;
  }
}

void IModel::AddChildByName(const char* name, IModel* child) { AddChild(KeyOf(name), child); }

// Pending starts off because the requester pulls the current value right here.
bool IModel::AddBinder(IDataRequester* requester) {
  if (!requesters.PushBack(RequesterEntry{requester, false})) return false;
  return requester != nullptr && requester->OnModelChanged(this);
}

// Removes one entry: a requester registered twice needs two calls.
void IModel::RemoveBinder(IDataRequester* requester) {
  for (int i = 0; i < requesters.Count(); ++i) {
    if (requesters[i].requester == requester) {
      requesters.EraseAt(i);
      return;
    }
  }
}

void IModel::AddObserver(IModelBinder* binder) { observers.PushBack(binder); }

void IModel::RemoveObserver(IModelBinder* binder) { observers.Remove(binder); }

void IModel::DetachRequesters(bool recursive) {
  requesters.Clear();
  if (!recursive) return;
  for (const ChildEntry& entry : children) {
    if (entry.child != nullptr) entry.child->DetachRequesters(true);
  }
}

void IModel::DetachObservers() {
  // Taken out first: an observer may look at the list while it forgets.
  KIV::CGrowableArray<IModelBinder*> told;
  told = observers;
  observers.Clear();
  for (IModelBinder* observer : told) {
    if (observer != nullptr) observer->OnModelDestroyed();
  }
}

CObjectId IModel::KeyOf(const char* name) {
  return name != nullptr && name[0] != '\0' ? CObjectId(name) : CObjectId();
}

}  // namespace Widgets::DataView
