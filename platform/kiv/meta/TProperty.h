#pragma once
// Named values with listeners: a TProperty<T> holds one value under a 64-bit name identifier and hands
// every value it is given to its listeners (GFunctor1<T>, not owned); a PropertyArray owns a list of
// them and finds one by name identifier.
#include <vector>

#include "kiv/core/Functor.h"
#include "kiv/core/Types.h"

namespace KIV {

class IProperty {
 public:
  explicit IProperty(uint64 nameId) : m_nameId(nameId) {}
  virtual ~IProperty() = default;
  IProperty(const IProperty&) = delete;
  IProperty& operator=(const IProperty&) = delete;

  uint64 GetNameId() const { return m_nameId; }
  // A new property (caller owns it) with the same name and value and no listeners.
  virtual IProperty* Clone() const = 0;

 private:
  uint64 m_nameId;
};

template <class T>
class TProperty : public IProperty {
 public:
  TProperty(uint64 nameId, const T& value) : IProperty(nameId), m_value(value) {}

  const T& GetValue() const { return m_value; }
  // Stored, then handed to each listener in the order they were added.
  void SetValue(const T& value) {
    m_value = value;
    for (GFunctor1<T>* listener : m_listeners) (*listener)(m_value);
  }
  void AddListener(GFunctor1<T>* listener) {
    if (listener != nullptr) m_listeners.push_back(listener);
  }
  int GetListenerCount() const { return static_cast<int>(m_listeners.size()); }
  IProperty* Clone() const override { return new TProperty<T>(GetNameId(), m_value); }

 private:
  T m_value;
  std::vector<GFunctor1<T>*> m_listeners;
};

class PropertyArray {
 public:
  PropertyArray() = default;
  ~PropertyArray() { Clear(); }
  PropertyArray(const PropertyArray&) = delete;
  PropertyArray& operator=(const PropertyArray&) = delete;

  // Owned from here; null is ignored.
  void Add(IProperty* property) {
    if (property != nullptr) m_properties.push_back(property);
  }
  // The first property of that name, or null.
  IProperty* Find(uint64 nameId) const {
    for (IProperty* property : m_properties) {
      if (property->GetNameId() == nameId) return property;
    }
    return nullptr;
  }
  template <class T>
  TProperty<T>* FindAs(uint64 nameId) const {
    return dynamic_cast<TProperty<T>*>(Find(nameId));
  }
  int Count() const { return static_cast<int>(m_properties.size()); }
  IProperty* GetAt(int index) const { return m_properties[static_cast<size_t>(index)]; }
  void Clear() {
    for (IProperty* property : m_properties) delete property;
    m_properties.clear();
  }

 private:
  std::vector<IProperty*> m_properties;
};

}  // namespace KIV
