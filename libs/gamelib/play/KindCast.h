#pragma once
// A component as one of a family of component classes (T and the classes derived from it), by its
// class identifier. The family's own class, and the derived class last found to be one (a class's
// ancestry never changes), answer without the family lookup; other classes go through it.
#include <atomic>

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
