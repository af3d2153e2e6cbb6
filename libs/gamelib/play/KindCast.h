#pragma once
// A component as one of a family of component classes (T and the classes derived from it), by its
// class identifier. The family's own class, and the derived class last found to be one (a class's
// ancestry never changes), answer without the family lookup; other classes go through it.
#include <atomic>
#include <typeinfo>

#include "kiv/core/Types.h"
#include "vehicle/GameObjectComponent.h"

template <class T>
T* KindCast(GameObjectComponent* component, std::atomic<const KIV::uint64*>& lastDerived) {
  if (component == nullptr) return nullptr;
  const KIV::uint64& kind = T::GetStaticClassID();
  const KIV::uint64& id = component->GetClassID();
  if (id == kind || &id == lastDerived.load(std::memory_order_relaxed)) return static_cast<T*>(component);
  if (!component->IsOfKind(kind)) return nullptr;
  lastDerived.store(&id, std::memory_order_relaxed);
  return static_cast<T*>(component);
}

// The same answer, with the dynamic type last found to be of the family answering first, without
// a virtual call. Only a yes is kept: a class found to be of the family stays so once described,
// while a no may turn into a yes when the class is described later.
// The lookup is out of line, so that the common answer saves and restores no registers.
template <class T>
__attribute__((noinline)) T* KindCastByLookup(GameObjectComponent* component,
                                              std::atomic<const KIV::uint64*>& lastDerived,
                                              std::atomic<const std::type_info*>& lastType) {
  T* cast = KindCast<T>(component, lastDerived);
  if (cast != nullptr) lastType.store(&typeid(*component), std::memory_order_relaxed);
  return cast;
}

template <class T>
T* KindCast(GameObjectComponent* component, std::atomic<const KIV::uint64*>& lastDerived,
            std::atomic<const std::type_info*>& lastType) {
  if (component == nullptr) return nullptr;
  if (&typeid(*component) == lastType.load(std::memory_order_relaxed)) return static_cast<T*>(component);
  return KindCastByLookup<T>(component, lastDerived, lastType);
}
