/*
 * Builds reflected classes once, links them into families and answers lookups on them. A
 * BuildGuard holds one shared recursive lock while its class is not yet built; the Class
 * constructor follows the parents to the root and appends the class to the chain that starts
 * there. Property and action lookups climb from a class towards its root, while type resolution
 * reads a key out of an object and searches the family chain from the root.
 */
#include "kiv/meta/Class.h"

#include <cstring>
#include <mutex>

namespace KIV {
namespace Metadata {

namespace class_detail {
// Guards the family chains while classes are built or destroyed; readers walk them without it.
std::mutex& FamilyLock() {
  static std::mutex lock;
  return lock;
}

// Recursive: a builder calls the builders of its parent and of its properties' classes. Never
// destroyed: a class may be named for the first time while the program exits.
std::recursive_mutex& BuildLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}
}  // namespace class_detail

BuildGuard::BuildGuard(BuildOnce& once) : m_once(once) {
  // This acquire load pairs with the release store in the destructor, so a caller that sees kBuilt
  // also sees the filled properties.
  if (once.IsBuilt()) return;
  class_detail::BuildLock().lock();
  m_locked = true;
  // Building means this thread builds it already (any other would hold the lock): the call from
  // inside the fill gets the class as far as it is.
  if (once.m_state.load(std::memory_order_relaxed) != BuildOnce::kUnbuilt) return;
  once.m_state.store(BuildOnce::kBuilding, std::memory_order_relaxed);
  m_first = true;
}

BuildGuard::~BuildGuard() {
  // Marked built before unlocking, so a thread waiting in the constructor finds kBuilt and leaves
  // First() false. A nested guard only gives back its own level of the lock.
  if (m_first) m_once.m_state.store(BuildOnce::kBuilt, std::memory_order_release);
  if (m_locked) class_detail::BuildLock().unlock();
}

Class::Class(uint32 size, Property* properties, int propertyCount, const char* name, const Class* parent,
             uint64 typeKey, const char* typeKeyPropertyName, const Instancer* instancer,
             ActionContainerBase* actions)
    : Type(name, size),
      m_properties(properties),
      m_propertyCount(properties != nullptr && propertyCount > 0 ? propertyCount : 0),
      m_parent(parent),
      m_typeKey(typeKey),
      m_typeKeyPropertyName(typeKeyPropertyName),
      m_instancer(instancer),
      m_actions(actions),
      m_root(this) {
  // A class without a parent stays its own root and heads its chain without joining it.
  for (const Class* c = parent; c != nullptr; c = c->m_parent) m_root = c;
  if (parent != nullptr) JoinFamily();
}

Class::~Class() {
  if (m_parent != nullptr) LeaveFamily();
}

void Class::JoinFamily() {
  std::lock_guard<std::mutex> guard(class_detail::FamilyLock());
  const Class* last = m_root;
  while (const Class* next = last->m_nextInFamily.load(std::memory_order_relaxed)) last = next;
  // Publishes the class last: a reader that reaches it through GetNextInFamily, without the lock,
  // sees the members set before this store.
  last->m_nextInFamily.store(this, std::memory_order_release);
}

void Class::LeaveFamily() {
  std::lock_guard<std::mutex> guard(class_detail::FamilyLock());
  for (const Class* c = m_root; c != nullptr; c = c->m_nextInFamily.load(std::memory_order_relaxed)) {
    if (c->m_nextInFamily.load(std::memory_order_relaxed) == this) {
      // With root, A, B, C in the chain, removing B makes A point to C. The walk starts at m_root,
      // so the root must outlive this class.
      c->m_nextInFamily.store(m_nextInFamily.load(std::memory_order_relaxed), std::memory_order_release);
      break;
    }
  }
  m_nextInFamily.store(nullptr, std::memory_order_relaxed);
}

void Class::SetProperties(Property* properties, int count) {
  m_properties = properties;
  m_propertyCount = properties != nullptr && count > 0 ? count : 0;
}

int Class::GetTotalProperties() const {
  int total = 0;
  for (const Class* c = this; c != nullptr; c = c->m_parent) total += c->m_propertyCount;
  return total;
}

const Property* Class::GetPropertyByIndex(int index) const {
  if (index < 0) return nullptr;
  for (const Class* c = this; c != nullptr; c = c->m_parent) {
    if (index < c->m_propertyCount) return &c->m_properties[index];
    // With 3 own properties and 2 in the parent, index 4 becomes 1, the parent's second; index 5
    // becomes 2 and ends as null.
    index -= c->m_propertyCount;
  }
  return nullptr;
}

const Property* Class::GetProperty(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const Class* c = this; c != nullptr; c = c->m_parent) {
    for (int i = 0; i < c->m_propertyCount; ++i) {
      if (std::strcmp(c->m_properties[i].GetName(), name) == 0) return &c->m_properties[i];
    }
  }
  return nullptr;
}

const Property* Class::GetIdentifierProperty() const {
  for (const Class* c = this; c != nullptr; c = c->m_parent) {
    for (int i = 0; i < c->m_propertyCount; ++i) {
      if (c->m_properties[i].IsKey()) return &c->m_properties[i];
    }
  }
  return nullptr;
}

const Class* Class::GetRoot() const { return m_root; }

bool Class::IsA(const Class* other) const {
  if (other == nullptr) return false;
  for (const Class* c = this; c != nullptr; c = c->m_parent) {
    if (c == other) return true;
  }
  return false;
}

const Property* Class::GetTypeKeyProperty() const {
  // Only the root's name counts; one given to a derived class is not consulted here.
  const char* name = m_root->m_typeKeyPropertyName;
  return name != nullptr ? m_root->GetProperty(name) : nullptr;
}

const Class* Class::FindInFamily(uint64 typeKey) const {
  for (const Class* c = m_root; c != nullptr; c = c->GetNextInFamily()) {
    if (c->m_typeKey == typeKey) return c;
  }
  return nullptr;
}

const Class* Class::ResolveType(const void* object, uint64* typeKey) const {
  if (typeKey != nullptr) *typeKey = 0;
  const Property* key = GetTypeKeyProperty();
  if (object == nullptr || key == nullptr) return this;
  const void* value = key->GetDataPtr(object, 0);
  if (value == nullptr) return this;
  uint64 v = 0;
  const uint32 size = key->GetElementSize();
  if (size == sizeof(uint32)) {
    uint32 narrow = 0;
    std::memcpy(&narrow, value, sizeof(narrow));
    // A 4-byte key is widened with zeros, so 0xFFFFFFFF becomes 4294967295 and must match a class
    // key of that value.
    v = narrow;
  } else if (size == sizeof(uint64)) {
    std::memcpy(&v, value, sizeof(v));
  } else {
    return this;
  }
  if (typeKey != nullptr) *typeKey = v;
  // The search covers the whole family, so the result may be an ancestor or sibling of this class.
  const Class* found = FindInFamily(v);
  return found != nullptr ? found : this;
}

void* Class::CreateInstance() const { return m_instancer != nullptr ? m_instancer->Create() : nullptr; }

const Action* Class::GetAction(const char* name) const {
  for (const Class* c = this; c != nullptr; c = c->m_parent) {
    if (c->m_actions == nullptr) continue;
    if (const Action* action = c->m_actions->FindAction(name)) return action;
  }
  return nullptr;
}

Class* Class::GetMetadata() {
  // Declared before s_class, which keeps its address, so it is constructed earlier and destroyed
  // later.
  static ActionContainer<Class> s_actions;
  static Class s_class(sizeof(Class), nullptr, 0, "KIV::Metadata::Class", nullptr, 0, nullptr, nullptr, &s_actions);
  return &s_class;
}

Instancer::~Instancer() = default;

}  // namespace Metadata
}  // namespace KIV
