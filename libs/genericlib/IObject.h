#pragma once
// IObject: the common base of the program's long-lived objects (application, controllers, state
// machine states, race objects, caches).
//
// It gives them an ordered list of observers without duplicates, a notification call and a text
// command entry point. Observer lists do not allocate: they come from one program-wide pool of 128
// lists and 256 entries shared by all lists, taken on the first AddObserver. Observers are not owned.
//
// An observer that is destroyed while still registered is taken out of every list it is in, so it is
// never called afterwards (also when that happens inside a running notification).
//
// No locks: observers are added, removed and notified on the game thread only.
#include "genericlib/PooledList.h"
#include "kiv/core/Types.h"

namespace KIV {
class GVariant;
}

class IObject {
 public:
  static constexpr int kObserverListCount = 128;
  static constexpr int kObserverEntryCount = 256;

  IObject() = default;
  // Observer registrations belong to one object: a copy starts with none.
  IObject(const IObject&) : IObject() {}
  IObject& operator=(const IObject&) { return *this; }

  // Gives the observer list back to the pool and leaves every list this object observes.
  virtual ~IObject();
  // Destroys the object and frees it through the engine allocator (objects made with MemNew).
  virtual void Release();
  // Appends observer at the end unless it is already in the list (or null). When the pool has no
  // list or entry left the observer is not added.
  virtual void AddObserver(IObject* observer);
  // Removes observer if present; a running notification then goes on with the following observer.
  virtual void RemoveObserver(IObject* observer);
  // Empties the list; the list itself stays with the object.
  virtual void RemoveAllObservers();
  // Calls OnNotify(this, a, b) on every observer in order.
  virtual void Notify(int a, int b);
  // "Release" (any case) with no argument releases the object and answers 1; anything else answers 0.
  virtual int ExecuteCommand(const char* command, int argumentCount, const KIV::GVariant* arguments);
  // Called by the objects this one observes; does nothing here.
  virtual void OnNotify(IObject* source, int a, int b);

  // Notifications whose argument is an address (a record or an object, wider than an int here):
  // calls OnNotifyPointer(this, a, b) on every observer in order, as Notify does.
  void NotifyPointer(int a, const void* b);
  // Does nothing here; observers that read such arguments override it.
  virtual void OnNotifyPointer(IObject* source, int a, const void* b);

  const PooledList* GetObservers() const { return m_observers; }
  int GetObserverCount() const { return m_observers != nullptr ? m_observers->Count() : 0; }
  bool IsNotifying() const { return m_notifying != 0; }

  // The shared pool of observer lists; null once it was torn down at exit.
  static PooledList::Pool* GetObserverPool();

 protected:
  PooledList* m_observers = nullptr;
  KIV::uint8 m_notifying = 0;

 private:
  template <class Call>
  void NotifyEach(Call&& call);

  // Number of observer lists this object is in, so that its destructor only searches when needed.
  int m_observedCount = 0;
};
