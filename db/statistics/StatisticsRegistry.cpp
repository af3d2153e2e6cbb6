/*
 * Keeps two process-wide registries. Statistics containers are stored by identifier as raw
 * pointers and mirrored by name in the engine's metadata registry, so Register and Unregister
 * change both together; a container must be unregistered before it is destroyed. Observers are
 * made by creators registered per class, owned by the registry's list, updated while active, and
 * deleted by Destroy or by the registry's destructor.
 */
#include "db/statistics/StatisticsRegistry.h"

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/MetadataRegistry.h"

namespace dblib {

// --- statistics

const KIV::uint64& Statistic::GetClassIdValue() {
  static const KIV::uint64 s_id = KIV::Hash64("Statistic");
  return s_id;
}

namespace {

// "Class_Id" reads nothing of the record, so it is answered without a call on it: plain records
// reflected under this class are not Statistic objects.
class ClassIdAccessor : public KIV::Metadata::Accessor {
 public:
  void* GetPointer(void* object, int index) const override {
    if (object == nullptr || index != 0) return nullptr;
    // The cast only fits the accessor's signature. The value is shared by the whole process, so
    // IsReadOnly() has to stay true.
    return const_cast<KIV::uint64*>(&Statistic::GetClassIdValue());
  }
  bool IsReadOnly() const override { return true; }
};

}  // namespace

KIV::Metadata::Class* Statistic::GetMetadata() {
  return DescribeClass<Statistic, 1, kNotCreatable>({"dblib::Statistic"}, [](ClassProperties& p) {
    static ClassIdAccessor s_classId;
    // Offset 0 stands for no member: the accessor ignores the object's contents and returns the
    // shared identifier.
    p.Add<GUInt64>("Class_Id", 0, sizeof(KIV::uint64), false, &s_classId);
  });
}

void StatisticsRegistry::Register(const char* name, Statistic* container, const KIV::Metadata::Class* metadataClass) {
  if (container == nullptr || container->GetId() == nullptr) return;
  Entry& entry = m_Entries[*container->GetId()];
  // A first registration creates an empty entry, whose zero-length name means there is nothing to
  // withdraw. This must come before the name is overwritten, or the old name could no longer be
  // found.
  if (entry.name.Length() > 0) KIV::MetadataRegistry::RemoveEntry(entry.name.c_str());
  entry.container = container;
  entry.name = name != nullptr ? name : "";
  entry.metadataClass = metadataClass;
  KIV::MetadataRegistry::AddEntry(entry.name.c_str(), container, metadataClass);
}

Statistic* StatisticsRegistry::Find(KIV::uint64 id) const {
  auto it = m_Entries.find(id);
  return it != m_Entries.end() ? it->second.container : nullptr;
}

void StatisticsRegistry::Unregister(Statistic* container) {
  if (container == nullptr || container->GetId() == nullptr) return;
  auto it = m_Entries.find(*container->GetId());
  // Another container registered since under the same identifier stays registered.
  if (it == m_Entries.end() || it->second.container != container) return;
  // Comes before the erase because the name's characters belong to the entry.
  KIV::MetadataRegistry::RemoveEntry(it->second.name.c_str());
  m_Entries.erase(it);
}

StatisticsRegistry& GetStatisticsRegistry() {
  static StatisticsRegistry* s_registry = new StatisticsRegistry();  // kept to the end of the process
  return *s_registry;
}

// --- observers

void Observer::Update(float) {}

ObserverRegistry::~ObserverRegistry() {
  for (Observer* observer : m_Observers) delete observer;
  m_Observers.Free();
}

// Registering a class again replaces its creator; observers already created stay as they are.
void ObserverRegistry::Register(const CObjectId& classId, Creator creator) { m_Creators[classId] = creator; }

Observer* ObserverRegistry::Create(const CObjectId& classId) {
  auto it = m_Creators.find(classId);
  if (it == m_Creators.end() || it->second == nullptr) return nullptr;
  Observer* observer = it->second();
  // An observer the list cannot take would have no owner, so it is deleted and the caller gets
  // null.
  if (observer != nullptr && !m_Observers.PushBack(observer)) {
    delete observer;
    return nullptr;
  }
  return observer;
}

void ObserverRegistry::Update(float elapsed) {
  // Count() is read again on each pass, so an observer appended by another's Update is reached in
  // the same frame if it is already active.
  for (int i = 0; i < m_Observers.Count(); ++i) {
    if (m_Observers[i]->IsActive()) m_Observers[i]->Update(elapsed);
  }
}

void ObserverRegistry::Destroy(Observer* observer) {
  for (int i = 0; i < m_Observers.Count(); ++i) {
    if (m_Observers[i] == observer) {
      // Unlisted before deletion, so the list never holds a dangling pointer while the destructor
      // runs.
      m_Observers.EraseAt(i);
      delete observer;
      return;
    }
  }
}

ObserverRegistry& GetObserverRegistry() {
  static ObserverRegistry s_registry;  // destroyed at process exit with the observers it holds
  return s_registry;
}

}  // namespace dblib
