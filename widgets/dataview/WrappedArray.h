#pragma once
// Lists and records in the model tree.
//  - WrappedArrayProperty<T, W>: an array model owning its element models W (each holding one T) by
//    value in one block; children "Count" and the decimal index of every element.
//  - WrappedDataViewProperty<T>: a model whose value T is itself a record (an IModel with named
//    members); lookups through it are answered by the record.
//  - WrappedDataViewArrayProperty<T>: the array of such wrappers.
// Records copy themselves with CopyFrom (their own members, re-registered under the same names).
#include <cstdio>
#include <new>
#include <type_traits>

#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/WrappedProperty.h"

namespace Widgets::DataView {

// A record of the model tree: answers "UNKNOWN_TYPE", is set neither from text nor by Assign.
template <class T>
  requires std::is_base_of_v<IModel, T>
struct ValueTraits<T> : PlainTraits<T> {};

template <class T>
class WrappedDataViewProperty : public WrappedProperty<T> {
 public:
  WrappedDataViewProperty() { this->AddChildByName(kChildName, &this->value); }
  WrappedDataViewProperty(const WrappedDataViewProperty&) = delete;
  WrappedDataViewProperty& operator=(const WrappedDataViewProperty&) = delete;

  const ClassID& GetClassID() const override { return IModelClassId(); }
  const CObjectId& GetValueTypeId() const override { return UnknownTypeId(); }
  // Answered by the record; the non-const lookups mark the wrapper changed (the caller may write).
  IModel* FindChildById(CObjectId id) const override { return MarkedConst()->value.FindChildById(id); }
  IModel* GetChild(const CObjectId& key) const override { return this->value.GetChild(key); }
  IModel* GetChild(const CObjectId& key) override {
    this->SetChanged(true);
    return this->value.GetChild(key);
  }
  IModel* FindByPath(const char* path) const override { return this->value.FindByPath(path); }
  IModel* FindByPath(const char* path) override {
    this->SetChanged(true);
    return this->value.FindByPath(path);
  }
  IModel* ResolveSegment(const char* segment) override {
    this->SetChanged(true);
    return this->value.ResolveSegment(segment);
  }
  // A wrapper around a fresh record: the source's member values are not read.
  IModel* Clone() const override { return new (std::nothrow) WrappedDataViewProperty<T>(); }
  void SetFromString(const char*) override {}
  void Assign(IModel*) override {}

  T& Record() { return this->value; }
  const T& Record() const { return this->value; }

  static constexpr const char* kChildName = "WrappedProperty";

 private:
  // The const lookup by identifier marks too: it is the one the element framework writes through.
  WrappedDataViewProperty* MarkedConst() const {
    auto* self = const_cast<WrappedDataViewProperty*>(this);
    self->SetChanged(true);
    return self;
  }
};

template <class T, class W = WrappedProperty<T>>
class WrappedArrayProperty : public IArrayModel {
 public:
  WrappedArrayProperty() {
    m_countModel.value = 0;
    m_countModel.SetChanged(true);
    AddChildByName("Count", &m_countModel);
  }
  // The elements as copies of the other's (storage exactly its count), a new marked "Count".
  // The consumer lists are not shared: only the serial and the parent link are taken.
  WrappedArrayProperty(const WrappedArrayProperty& other) : IArrayModel(other) {
    children.Clear();
    requesters.Clear();
    observers.Clear();
    m_countModel.value = 0;
    Resize(other.GetCount());
    CopyValuesFrom(other);
  }
  WrappedArrayProperty& operator=(const WrappedArrayProperty& other) {
    if (this == &other) return *this;
    Resize(other.GetCount());
    CopyValuesFrom(other);
    return *this;
  }
  ~WrappedArrayProperty() override {
    children.Clear();
    DestroyItems();
    ::operator delete(m_items, std::align_val_t{kAlign});
  }

  IModel* Clone() const override {
    auto* copy = new (std::nothrow) WrappedArrayProperty<T, W>();
    if (copy == nullptr) return nullptr;
    copy->Resize(GetCount());
    copy->CopyValuesFrom(*this);
    return copy;
  }
  bool IsNull() const override { return false; }
  void SetFromString(const char*) override {}
  void Assign(IModel*) override {}

  unsigned GetCount() const override { return m_count; }
  // Rebuilds every element with its default value; the storage grows to exactly count and is kept.
  void Resize(unsigned count) override {
    DestroyItems();
    children.Clear();
    AddChildByName("Count", &m_countModel);
    if (m_capacity < count) {
      void* block = ::operator new(sizeof(W) * count, std::align_val_t{kAlign}, std::nothrow);
      if (block == nullptr) {
        m_countModel.value = 0;
        m_countModel.SetChanged(true);
        SetChanged(true);
        return;
      }
      ::operator delete(m_items, std::align_val_t{kAlign});
      m_items = static_cast<W*>(block);
      m_capacity = count;
    }
    for (unsigned i = 0; i < count; ++i) new (&m_items[i]) W();
    m_count = count;
    m_countModel.value = count;
    m_countModel.SetChanged(true);
    char name[16];
    for (unsigned i = 0; i < count; ++i) {
      std::snprintf(name, sizeof(name), "%u", i);
      AddChildByName(name, &m_items[i]);
    }
    SetChanged(true);
  }
  IModel* GetItem(unsigned index) const override { return index < m_count ? &m_items[index] : nullptr; }
  void SwapItems(unsigned, unsigned) override {}

  W* Item(unsigned index) { return index < m_count ? &m_items[index] : nullptr; }
  unsigned GetCapacity() const { return m_capacity; }
  const WrappedProperty<unsigned int>& GetCountModel() const { return m_countModel; }

 protected:
  // Element i takes the source element's value (a record copies itself) and is marked changed.
  void CopyValuesFrom(const WrappedArrayProperty& other) {
    for (unsigned i = 0; i < m_count && i < other.m_count; ++i) {
      if constexpr (std::is_base_of_v<IModel, T>) {
        m_items[i].value.CopyFrom(other.m_items[i].value);
      } else if constexpr (std::is_same_v<T, const char*>) {
        // The copy keeps its own text: the source's may go first.
        m_items[i].SetFromString(other.m_items[i].value);
      } else {
        m_items[i].value = other.m_items[i].value;
      }
      m_items[i].SetChanged(true);
    }
  }

 private:
  static constexpr std::size_t kAlign = alignof(W) > 8 ? alignof(W) : 8;

  void DestroyItems() {
    for (unsigned i = 0; i < m_count; ++i) m_items[i].~W();
    m_count = 0;
  }

  W* m_items = nullptr;
  unsigned m_count = 0;
  unsigned m_capacity = 0;
  WrappedProperty<unsigned int> m_countModel;
};

template <class T>
class WrappedDataViewArrayProperty : public WrappedArrayProperty<T, WrappedDataViewProperty<T>> {
  using Base = WrappedArrayProperty<T, WrappedDataViewProperty<T>>;

 public:
  WrappedDataViewArrayProperty() = default;
  WrappedDataViewArrayProperty(const WrappedDataViewArrayProperty& other) : Base(other) {}
  WrappedDataViewArrayProperty& operator=(const WrappedDataViewArrayProperty& other) {
    Base::operator=(other);
    return *this;
  }

  // A base array of as many fresh records: the values are not copied.
  // A model of the same type with fresh default records.
  IModel* Clone() const override {
    auto* copy = new (std::nothrow) WrappedDataViewArrayProperty<T>();
    if (copy == nullptr) return nullptr;
    copy->Resize(this->GetCountModel().value);
    return copy;
  }
};

// The array models the page factory makes by type name ("list_int" ... "list_objectid"), each a new
// empty array.
const DataViewCreator* GetListDataViewCreators(int* count);

}  // namespace Widgets::DataView
