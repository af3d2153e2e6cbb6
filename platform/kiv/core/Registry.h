#pragma once
// KIV::TRegistry<T, Key>: creators of T keyed by an identifier (by default a 64-bit name hash).
//
// Registration usually happens during static initialisation, from registrar objects of many source
// files, so the registry itself is built on first use. Registering a key again replaces its creator.
// All operations are safe from any thread.
//
// The third argument is the creators' signature: most creators take nothing, some take what the
// object is built with (TRegistry<Component, uint32, Component*(uint32, uint32)>); Create passes the
// arguments on.
#include <map>
#include <mutex>
#include <utility>

#include "kiv/core/Types.h"

namespace KIV {

template <class T, class Key = uint64, class Signature = T*()>
class TRegistry;

template <class T, class Key, class... Args>
class TRegistry<T, Key, T*(Args...)> {
 public:
  using Creator = T* (*)(Args...);

  static TRegistry& Instance() {
    static TRegistry* registry = new TRegistry();  // lives for the whole process
    return *registry;
  }
  static TRegistry& GetInstance() { return Instance(); }

  void Register(Key key, Creator creator) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_creators[key] = creator;
  }
  bool Unregister(Key key) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_creators.erase(key) != 0;
  }
  // Null when the key is not registered.
  Creator Find(Key key) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_creators.find(key);
    return it == m_creators.end() ? nullptr : it->second;
  }
  bool Contains(Key key) const { return Find(key) != nullptr; }
  // A new object of the registered class, or null when the key is unknown or creation failed.
  T* Create(Key key, Args... args) const {
    Creator c = Find(key);
    return c != nullptr ? c(std::forward<Args>(args)...) : nullptr;
  }
  size_t Count() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_creators.size();
  }
  // Calls f(key, creator) for every entry in key order.
  template <class F>
  void ForEach(F&& f) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const auto& [key, creator] : m_creators) f(key, creator);
  }
  // The lock that guards the map, for callers that must keep a lookup and their own work together.
  std::recursive_mutex& GetLock() const { return m_lock; }

 private:
  TRegistry() = default;
  mutable std::recursive_mutex m_lock;
  std::map<Key, Creator> m_creators;
};

// Registers a creator during static initialisation: static KIV::TRegistrar<Base, Derived> r(key);
template <class T, class Derived, class Key = uint64>
struct TRegistrar {
  explicit TRegistrar(Key key) {
    TRegistry<T, Key>::Instance().Register(key, []() -> T* { return new Derived(); });
  }
};

}  // namespace KIV
