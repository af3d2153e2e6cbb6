#pragma once
// Start-up objects: what the program builds before main and tears down after it.
//
// Most start-up objects are plain namespace-scope objects: identifiers (CObjectId from a literal),
// class identifiers (ClassID from the class name and its parents' addresses), strings, forced
// metadata (a pointer set to <Class>::GetMetadata()). The language builds them in definition order
// within a unit and the units in link order, and destroys them in reverse order through the exit list,
// interleaved with function-local statics built on first use. The code relies on these rules only:
// - whatever a start-up object reads from another one is defined earlier in its own unit;
// - what several units share is built on first use or has constant initialisation (for example
//   kEmptyObjectId), so the order of the units never matters to it;
// - a ClassID holds its parents by address, so it may be built before them; nothing walks the parent
//   lists before main.
//
// TStartupObject covers the live objects (pools, in-place singletons, locks) that code in other units
// may reach at any time, also before their own unit's turn or after their teardown: its storage has
// constant initialisation, the object is built once (by its start-up function or by the first user,
// whichever comes first) and its teardown joins the exit list at that moment. After the teardown the
// object stays gone: Get() answers null instead of a dead object, and nothing rebuilds it.
#include <cstdlib>
#include <new>
#include <utility>

namespace StaticInit {

// Hands a teardown to the run time's exit list, where it runs in reverse order of registration.
inline bool AtExit(void (*teardown)()) { return std::atexit(teardown) == 0; }

template <class T>
class TStartupObject {
 public:
  constexpr TStartupObject() {}
  // Deliberately empty: the teardown on the exit list destroys the object, at its place in the order.
  ~TStartupObject() {}
  TStartupObject(const TStartupObject&) = delete;
  TStartupObject& operator=(const TStartupObject&) = delete;

  // Builds the object unless it was built or torn down already, registering teardown (a function
  // that calls Teardown on this object) on the exit list. Returns the object, null after teardown.
  template <class... Args>
  T* Build(void (*teardown)(), Args&&... args) {
    if (m_state == kUnbuilt) {
      m_object = new (m_storage) T(std::forward<Args>(args)...);
      m_state = kBuilt;
      AtExit(teardown);
    }
    return Get();
  }

  void Teardown() {
    if (m_state == kBuilt) m_object->~T();
    m_object = nullptr;
    m_state = kTornDown;
  }

  T* Get() { return m_state == kBuilt ? m_object : nullptr; }
  bool IsBuilt() const { return m_state == kBuilt; }
  bool IsTornDown() const { return m_state == kTornDown; }

 private:
  enum State : unsigned char { kUnbuilt, kBuilt, kTornDown };

  alignas(T) unsigned char m_storage[sizeof(T)] = {};
  T* m_object = nullptr;
  State m_state = kUnbuilt;
};

}  // namespace StaticInit
