#pragma once
// The statistics registry (containers found by identifier and published by name in the engine's
// metadata registry, where the query conditions read them) and the observer registry (observers
// created by class identifier, updated every frame).
#include <map>

#include "genericlib/CObjectId.h"
#include "genericlib/IObject.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace dblib {

// The base of the statistics records.
class Statistic {
 public:
  virtual ~Statistic() = default;
  // The identifier under which the record is registered.
  virtual const KIV::uint64* GetId() const = 0;

  // The reflected base of every statistics record: one read-only property, "Class_Id", which yields
  // the identifier of "Statistic" whatever the record.
  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& GetClassIdValue();
};

class StatisticsRegistry {
 public:
  struct Entry {
    Statistic* container = nullptr;  // not owned
    KIV::TString<char> name;
    const KIV::Metadata::Class* metadataClass = nullptr;
  };

  // Stores (or overwrites) the entry of the container's identifier and publishes the container
  // under name. A name registered before for the same identifier is withdrawn first, so that no
  // query can reach a container that may be gone.
  void Register(const char* name, Statistic* container, const KIV::Metadata::Class* metadataClass);
  // The container registered under id, or null.
  Statistic* Find(KIV::uint64 id) const;
  // Withdraws the container's name and forgets it; nothing for a container that is not (or no
  // longer) the one registered under its identifier.
  void Unregister(Statistic* container);
  int Count() const { return static_cast<int>(m_Entries.size()); }

 private:
  std::map<KIV::uint64, Entry> m_Entries;
};

StatisticsRegistry& GetStatisticsRegistry();

// An observer of the game's statistics; updated every frame while active.
class Observer : public IObject {
 public:
  virtual void Reserved() {}
  virtual void Update(float elapsed);
  bool IsActive() const { return m_bActive; }
  void SetActive(bool active) { m_bActive = active; }

 protected:
  bool m_bActive = false;
};

class ObserverRegistry {
 public:
  using Creator = Observer* (*)();

  ObserverRegistry() { m_Observers.Reserve(32); }
  ~ObserverRegistry();
  ObserverRegistry(const ObserverRegistry&) = delete;
  ObserverRegistry& operator=(const ObserverRegistry&) = delete;

  void Register(const CObjectId& classId, Creator creator);
  // A new observer, listed and owned by the registry; null for an unregistered class.
  Observer* Create(const CObjectId& classId);
  // Update(elapsed) of every active observer, in creation order.
  void Update(float elapsed);
  // Unlists and deletes the observer; an observer that is not listed is left alone.
  void Destroy(Observer* observer);
  int Count() const { return m_Observers.Count(); }

 private:
  std::map<CObjectId, Creator, CObjectIdLess> m_Creators;
  KIV::CGrowableArray<Observer*> m_Observers;
};

ObserverRegistry& GetObserverRegistry();

}  // namespace dblib
