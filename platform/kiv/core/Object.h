#pragma once
// KIV::ISerializable, KIV::IdObject, KIV::IdNamedObject: counted objects named by an identifier, as the
// game's own tables keep them, and KIV::TIdManager<T>, an ordered list of such objects holding one
// reference to each. The engine's 3D objects and their managers are kiv/render/Object.h and Manager.h;
// these keep other names so that both can live in one program.
#include <atomic>

#include "kiv/core/ObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {

class ISerializable {
 public:
  virtual ~ISerializable() = default;
};

class IdObject : public ISerializable {
 public:
  IdObject() = default;
  IdObject(const IdObject&) = delete;
  IdObject& operator=(const IdObject&) = delete;
};

// Starts with one reference (the creator's); Release deletes the object at zero.
class IdNamedObject : public IdObject {
 public:
  void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
  // True when this call deleted the object.
  bool Release() {
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
    delete this;
    return true;
  }
  int GetRefCount() const { return m_refCount.load(std::memory_order_relaxed); }

  const CObjectId& GetId() const { return m_id; }
  void SetId(const CObjectId& id) { m_id = id; }
  void SetIdByName(const char* name) { m_id = CObjectId(name != nullptr ? name : ""); }

 private:
  std::atomic<int32> m_refCount{1};
  CObjectId m_id{""};
};

// T derives IdNamedObject. Add takes over the caller's reference.
template <class T>
class TIdManager : public ISerializable {
 public:
  ~TIdManager() override { ReleaseAll(); }

  // False (the reference stays with the caller) when memory runs out or object is null.
  bool Add(T* object) { return object != nullptr && m_objects.PushBack(object); }
  int Count() const { return m_objects.Count(); }
  T* At(int index) const { return index >= 0 && index < m_objects.Count() ? m_objects[index] : nullptr; }
  // The first object with that identifier, or null.
  T* Find(const CObjectId& id) const {
    for (T* object : m_objects) {
      if (object->GetId() == id) return object;
    }
    return nullptr;
  }
  void ReleaseAll() {
    // From the end, so that an object's destructor never sees a half-emptied list.
    while (!m_objects.IsEmpty()) {
      T* object = m_objects[m_objects.Count() - 1];
      m_objects.PopBack();
      object->Release();
    }
    m_objects.Free();
  }

 protected:
  KIV::CGrowableArray<T*> m_objects;
};

}  // namespace KIV
