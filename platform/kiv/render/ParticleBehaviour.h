#pragma once
// KIV::Particle::IBehaviour: what a particle system runs on its particles besides the engine's own
// work. Behaviours are counted engine objects (one reference at creation, the last Release frees
// them) that can be saved with their system. The engine creates them by class identifier through
// KIV::TRegistry<KIV::Particle::IBehaviour, unsigned int>, where each behaviour's unit registers its
// creator at start-up; creators make the object with NewObject.
#include "kiv/core/Object.h"
#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace KIV {
namespace Particle {

class KIV_API IBehaviour : public Object, public ISerializable {
 public:
  ~IBehaviour() override;
  // The class identifier the behaviour is registered under.
  virtual uint32 GetClassID() const = 0;
  virtual const char* GetName() const = 0;
};

using BehaviourRegistry = TRegistry<IBehaviour, unsigned int>;

class KIV_API BehaviourFactory {
 public:
  // A new behaviour of the class with one reference, or null for an unregistered class.
  static IBehaviour* Create(uint32 classId);
};

}  // namespace Particle
}  // namespace KIV
