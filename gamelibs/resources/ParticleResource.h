#pragma once
// ResourceManagement::ParticleResource: a resource holding the particle descriptions read from its
// particle files (one description per file), which the particle components build their systems from.
// The resource owns the list and every description in it.
#include "gamelibs/resources/Resource.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
namespace Particle {
struct XMLDescriptor;
}
}  // namespace KIV

namespace ResourceManagement {

using ParticleDescriptorList = KIV::CGrowableArray<KIV::Particle::XMLDescriptor*>;

template <>
struct ResourceClassIdOf<ParticleDescriptorList> {
  static constexpr KIV::uint32 kValue = kParticleResourceClassId;
};

class ParticleResource : public ResourceImpl<ParticleDescriptorList> {
 public:
  using ResourceImpl::ResourceImpl;
  // The base's destructor would free only the list: the descriptions go here.
  ~ParticleResource() override { ReleaseObject(); }
  // Frees every description, then the list.
  void DestroyObject(ParticleDescriptorList* list) override;
  // Appends a description (taken over; MemNew'd), making the list on first use. False, with the
  // description freed, when memory is short.
  bool AddDescriptor(KIV::Particle::XMLDescriptor* descriptor);
};

}  // namespace ResourceManagement
