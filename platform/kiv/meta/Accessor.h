#pragma once
// KIV::Metadata::Accessor: how a property reaches its elements inside an object.
//
// GetPointer turns an object address and an element index into the element's address (null when the
// object is null or the element does not exist). The base class answers for a fixed member: one
// element, not resizable. Accessors are allocated once per property and live until exit.
//
//   MemberAccessor          a member at a byte offset; every index gives the member itself
//   MemberArrayAccessor     a fixed array of N elements at a byte offset
//   GetterAccessor          a read-only value returned by a member function of the owning class
// The program adds its own (growable arrays, maps) on top of MemberAccessor.
#include <cstddef>
#include <functional>
#include <type_traits>

#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {

class KIV_API Accessor {
 public:
  Accessor() = default;
  Accessor(const Accessor&) = delete;
  Accessor& operator=(const Accessor&) = delete;
  virtual ~Accessor();

  virtual void* GetPointer(void* object, int index) const = 0;
  // Elements the property has in this object.
  virtual int GetCount(const void* object) const;
  // Sets the number of elements; false when the member cannot change size (or could not grow).
  virtual bool Resize(void* object, int count) const;
  virtual bool IsResizable() const;
  // True for values that cannot be written (they are computed by a getter): readers must not store
  // into the address GetPointer gives.
  virtual bool IsReadOnly() const;
  // Called by a reader once it has written every element of the property in this object: an
  // accessor whose elements keep an order (maps sorted by key) restores it here.
  virtual void EndUpdate(void* object) const;
};

class KIV_API MemberAccessor : public Accessor {
 public:
  explicit MemberAccessor(size_t offset) : m_offset(offset) {}

  // The member at the offset; the index is ignored.
  void* GetPointer(void* object, int index) const override;
  size_t GetOffset() const { return m_offset; }

 protected:
  void* Member(void* object) const { return object == nullptr ? nullptr : static_cast<char*>(object) + m_offset; }
  const void* Member(const void* object) const {
    return object == nullptr ? nullptr : static_cast<const char*>(object) + m_offset;
  }

 private:
  size_t m_offset;
};

// A fixed array of N elements of T inside the record.
template <class T, int N = 1>
class MemberArrayAccessor : public MemberAccessor {
  static_assert(N > 0, "a fixed array has at least one element");

 public:
  explicit MemberArrayAccessor(size_t offset) : MemberAccessor(offset) {}

  void* GetPointer(void* object, int index) const override {
    void* member = Member(object);
    if (member == nullptr || index < 0 || index >= N) return nullptr;
    return static_cast<char*>(member) + sizeof(T) * static_cast<size_t>(index);
  }
  int GetCount(const void*) const override { return N; }
};

// A value computed by a member function of X. The getter returns a reference or a pointer to a value
// of T's size (for example a CObjectId for a 64-bit property); element 0 is that value.
template <class T, class X>
class GetterAccessor : public Accessor {
 public:
  template <class R>
  explicit GetterAccessor(R (X::*getter)() const) : m_call(Bind(getter)) {}
  template <class R>
  explicit GetterAccessor(R (X::*getter)()) : m_call(Bind(getter)) {}

  void* GetPointer(void* object, int index) const override {
    if (object == nullptr || index != 0) return nullptr;
    return m_call(static_cast<X*>(object));
  }
  bool IsReadOnly() const override { return true; }

 private:
  template <class R>
  static void* AddressOf(R&& result) {
    using Value = std::remove_cvref_t<R>;
    if constexpr (std::is_pointer_v<Value>) {
      static_assert(sizeof(std::remove_pointer_t<Value>) == sizeof(T), "the getter's value has the property's size");
      return const_cast<void*>(static_cast<const void*>(result));
    } else {
      static_assert(std::is_lvalue_reference_v<R>, "the getter returns a reference or a pointer");
      static_assert(sizeof(Value) == sizeof(T), "the getter's value has the property's size");
      return const_cast<void*>(static_cast<const void*>(&result));
    }
  }

  template <class Getter>
  static std::function<void*(X*)> Bind(Getter getter) {
    return [getter](X* object) -> void* { return AddressOf((object->*getter)()); };
  }

  std::function<void*(X*)> m_call;
};

}  // namespace Metadata
}  // namespace KIV
