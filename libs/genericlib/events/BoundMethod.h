#pragma once
// BoundMethod<Owner, Args...>: one member function of Owner, kept with the call that fits its exact
// type, so that owners may bind methods that return something (the result is dropped) or take their
// record by const or non-const reference. The pointer is stored as bytes: a member-function pointer
// carries its this-adjustment, whatever the owner's bases.
#include <cstring>
#include <type_traits>

template <class Owner, class... Args>
class BoundMethod {
 public:
  template <class Method>
  void Set(Method method) {
    static_assert(std::is_member_function_pointer_v<Method>, "a member function of the owner");
    static_assert(sizeof(Method) <= sizeof(m_storage), "a member-function pointer fits the storage");
    if (method == nullptr) {
      m_invoke = nullptr;
      return;
    }
    std::memcpy(m_storage, &method, sizeof(Method));
    m_invoke = &Invoke<Method>;
  }

  bool IsSet() const { return m_invoke != nullptr; }

  // Only when IsSet().
  void Call(Owner* owner, Args... args) const { m_invoke(owner, m_storage, args...); }

 private:
  using Stored = void (Owner::*)();

  template <class Method>
  static void Invoke(Owner* owner, const unsigned char* storage, Args... args) {
    Method method;
    std::memcpy(&method, storage, sizeof(Method));
    (void)(owner->*method)(args...);
  }

  alignas(Stored) unsigned char m_storage[sizeof(Stored)] = {};
  void (*m_invoke)(Owner*, const unsigned char*, Args...) = nullptr;
};
