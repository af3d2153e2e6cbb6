/*
 * Frees and fills the list of particle descriptions that a resource owns.
 */
#include "gamelibs/resources/ParticleResource.h"

#include "genericlib/MemoryHelpers.h"
#include "kiv/render/Particle.h"

namespace ResourceManagement {

void ParticleResource::DestroyObject(ParticleDescriptorList* list) {
  if (list == nullptr) return;
  // The list stores bare pointers, so the descriptions must go before it.
  for (KIV::Particle::XMLDescriptor* descriptor : *list) MemDelete(descriptor);
  MemDelete(list);
}

bool ParticleResource::AddDescriptor(KIV::Particle::XMLDescriptor* descriptor) {
  if (descriptor == nullptr) return false;
  if (m_object == nullptr) m_object = MemNew<ParticleDescriptorList>();
  // Both failures end here, so callers must drop their pointer either way.
  if (m_object == nullptr || !m_object->PushBack(descriptor)) {
    MemDelete(descriptor);
    return false;
  }
  return true;
}

}  // namespace ResourceManagement
