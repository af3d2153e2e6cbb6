#pragma once
// The model tree of the screens. Game code writes values into the tree by slash-separated paths and
// then commits; the commit tells every bound consumer which nodes changed, and each consumer pulls the
// new value itself. A change in a node nobody is bound to reaches its nearest bound ancestor, and a
// model is delivered at most once per commit.
//
// Children are kept sorted by the 64-bit hash of their names and found by binary search; no strings
// are stored. A plain IModel does not own its children. Main thread only; nothing locks.
#include "genericlib/ClassID.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

#include "kiv/core/TString.h"

namespace KIV {
class MetadataQueryResult;
}  // namespace KIV

class IDataRequester;

namespace Widgets::DataView {

class IModel;
class IModelBinder;
class DataRequesterDecorator;

}  // namespace Widgets::DataView

// A consumer of a model: told when the model it is registered with has changed.
class IDataRequester {
 public:
  virtual ~IDataRequester() = default;
  // Views pass these on to their child views and widgets; bound properties do nothing.
  virtual void RequestChildViewData(void* argument) { (void)argument; }
  virtual void RequestData(void* argument) { (void)argument; }
  // The model changed: pull its value. The results of one delivery are ORed.
  virtual bool OnModelChanged(Widgets::DataView::IModel* model) = 0;
};

namespace Widgets::DataView {

// The link of a model to the model above it, and the delivery of a commit along it.
class IModelChain {
 public:
  virtual ~IModelChain() = default;
  // Tells the model's requesters; hasRequesters is set to whether it has any.
  virtual bool NotifyBinders(bool* hasRequesters) = 0;
  virtual void MarkSubtreeChanged() = 0;

  // Delivers this model's change once per commit: to its own requesters, or, when it has none, to
  // its parent's instead.
  void Deliver();
  // Marks this model and every model above it.
  void PropagateSubtreeChanged();
  void ClearNotified() { notified = false; }

  IModelChain* next = nullptr;
  bool notified = false;
};

class IModel : public IModelChain {
 public:
  struct ChildEntry {
    CObjectId key;
    IModel* child;
  };
  struct RequesterEntry {
    IDataRequester* requester;
    bool pending;
  };

  // A new serial from the process-wide counter; the empty-name identifier.
  IModel();
  // Shares the serial; copies links, lists, flags and identifier (the same child pointers).
  IModel(const IModel& other);
  IModel& operator=(const IModel& other);
  // Forgets the children (not deleted here), tells every observer the model is going.
  ~IModel() override;

  bool NotifyBinders(bool* hasRequesters) override;
  void MarkSubtreeChanged() override { subtreeChanged = true; }
  virtual const ClassID& GetClassID() const;
  // The first child whose own identifier equals id (a linear scan), or null.
  virtual IModel* FindChildById(CObjectId id) const;
  // The child stored under key, or null.
  virtual IModel* GetChild(const CObjectId& key) const;
  virtual IModel* GetChild(const CObjectId& key);
  // The model at a "/"-separated path below this one (leading and doubled separators ignored; the
  // model itself for an empty path); null at the first missing segment.
  virtual IModel* FindByPath(const char* path) const;
  virtual IModel* FindByPath(const char* path);
  // The same walk, each segment resolved as text by the model it is asked of (ResolveSegment).
  IModel* FindByPathText(const char* path);
  // The path below the element at index of this (array) model: "<index>/<path>" as text.
  IModel* FindAtIndex(const char* path, unsigned index);
  // One path segment given as text: the child of that name; an array model reads a decimal segment
  // as the index of an element.
  virtual IModel* ResolveSegment(const char* segment);
  // Take the entry out; the child is neither deleted nor unlinked.
  virtual bool RemoveChild(const char* name);
  virtual bool RemoveChild(IModel* child);
  virtual const CObjectId& GetId() const { return id; }
  // The model's own identifier (a page's data view takes the identifier of its descriptor's name).
  void SetId(const CObjectId& value) { id = value; }
  // A deep copy of the tree below, with a new serial.
  virtual IModel* Clone() const;
  virtual const CObjectId& GetValueTypeId() const;
  virtual bool IsNull() const { return false; }
  virtual void SetFromString(const char* text) { (void)text; }
  virtual void Assign(IModel* source) { (void)source; }

  // Delivers every pending change of the tree below and clears the change marks.
  void Commit();
  void SetChanged(bool value);
  void SetChangedFor(bool value, IDataRequester* requester);
  // Stores child under key (an existing entry's child is replaced, not deleted nor unlinked).
  void AddChild(const CObjectId& key, IModel* child);
  void AddChildByName(const char* name, IModel* child);
  // Registers the requester and has it pull the value at once; its answer.
  bool AddBinder(IDataRequester* requester);
  void RemoveBinder(IDataRequester* requester);
  void AddObserver(IModelBinder* binder);
  void RemoveObserver(IModelBinder* binder);
  // Forgets the requesters without telling them; with recursive, below too.
  void DetachRequesters(bool recursive);
  // Every observer forgets the model (without unregistering); the list is emptied.
  void DetachObservers();

  // The model at path takes the caller's value, converted to its own type, and is marked changed
  // (delivered at the next commit); nothing without such a model. Defined with WrappedProperty.
  template <class T>
  void SetValueAt(const char* path, const T* value);
  // The same for the item at index of an array model; nothing on other models.
  template <class T>
  void SetValueAtIndex(unsigned index, const T* value);
  void SetStringAt(const char* path, KIV::TString<char> value);
  void SetBoolAt(const char* path, bool value);

  const KIV::CGrowableArray<ChildEntry>& GetChildren() const { return children; }
  const KIV::CGrowableArray<RequesterEntry>& GetRequesters() const { return requesters; }
  int GetObserverCount() const { return observers.Count(); }
  IModel* GetParent() const { return static_cast<IModel*>(next); }
  bool IsChanged() const { return changed; }
  bool IsSubtreeChanged() const { return subtreeChanged; }
  bool HasChangedChildren() const { return subtreeChanged; }
  bool IsBusy() const { return busy; }
  KIV::uint64 GetSerial() const { return serial; }

  // The key of a child name: its hash, the empty-name identifier for a null or empty name.
  static CObjectId KeyOf(const char* name);

 protected:
  // The children cloned under their keys into copy (the clone algorithm's common part).
  void CloneChildrenInto(IModel& copy) const;
  // Index of the first entry whose key is not below key.
  int LowerBound(const CObjectId& key) const;

  KIV::CGrowableArray<ChildEntry> children;
  KIV::CGrowableArray<RequesterEntry> requesters;
  KIV::CGrowableArray<IModelBinder*> observers;
  bool busy = false;
  bool changed = false;
  bool subtreeChanged = false;
  CObjectId id;
  KIV::uint64 serial = 0;

 private:
  void DispatchPass();
  void ClearPass();
};

// Commits the model, when not null, as the guard goes out of scope.
class ModelCommitGuard {
 public:
  explicit ModelCommitGuard(IModel* model) : m_pModel(model) {}
  ~ModelCommitGuard() {
    if (m_pModel != nullptr) m_pModel->Commit();
  }
  ModelCommitGuard(const ModelCommitGuard&) = delete;
  ModelCommitGuard& operator=(const ModelCommitGuard&) = delete;

 private:
  IModel* m_pModel;
};

// The interface of everything that binds to models: widget elements and bound properties.
class IModelBinder {
 public:
  using IdList = KIV::CGrowableArray<CObjectId>;

  virtual ~IModelBinder() = default;
  virtual const KIV::uint64& GetId() const = 0;
  virtual void AssignFromMetadata(KIV::MetadataQueryResult& result) = 0;
  virtual void BindPath(const char* path) = 0;
  virtual void BindModel(IModel* model) = 0;
  virtual void RefreshBinding(IModel* context) = 0;
  virtual void SetDecorator(DataRequesterDecorator* decorator) = 0;
  virtual void OnModelDestroyed() = 0;
  virtual bool AttachToChildElement(void* argument, void* handler, DataRequesterDecorator* decorator,
                                    const CObjectId& childId) = 0;
  virtual bool BindChildPath(const KIV::TString<char>& path, DataRequesterDecorator* decorator,
                             const CObjectId& childId) = 0;
  virtual void SetProvider(IModelBinder* provider) = 0;
  virtual IModelBinder* GetProvider() const = 0;
  virtual IModel* ResolveInProvider(const IdList& path) = 0;
  virtual IModel* FindInProvider(const char* path) = 0;
  virtual IModel* Resolve(const IdList& path) = 0;
  virtual IModel* Find(const char* path) = 0;
  virtual IModelBinder* FindChildElement(const CObjectId& id) = 0;
  virtual IModelBinder* FindChildElementByName(const char* name) = 0;
  virtual IModelBinder* GetChildElement(unsigned index) = 0;
  virtual void RegisterElement(IModelBinder* element) = 0;
  virtual unsigned GetChildElementCount() const = 0;
  virtual void RegisterBindableProperties() = 0;
};

}  // namespace Widgets::DataView
