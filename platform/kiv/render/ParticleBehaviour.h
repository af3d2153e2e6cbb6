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
#include "kiv/render/Particle.h"

namespace KIV {
namespace Metadata {
class Class;
}
namespace Particle {

// A behaviour's parameters as one reflected record: each record's class bears its behaviour's name
// and has this engine class as its parent; the record answers the 64-bit hash of its full name.
class KIV_API BaseMetadata {
 public:
  virtual uint64 GetId() const = 0;
  // A new record with the same values, made with the engine allocator (null when it is short).
  virtual BaseMetadata* Copy() const = 0;
  virtual ~BaseMetadata();
  // The class every record's class derives from ("KIV::Particle::BaseMetadata", no properties).
  static Metadata::Class* GetMetadata();
};

class KIV_API IBehaviour : public Object, public ISerializable {
 public:
  ~IBehaviour() override;
  // The class identifier the behaviour is registered under.
  virtual uint32 GetClassID() const = 0;
  virtual const char* GetName() const = 0;
  // Copies the behaviour's values into another behaviour of the same class (false otherwise).
  virtual bool Copy(IBehaviour* other) const {
    (void)other;
    return false;
  }
  // The same for an instance of the system (the engine's copy of each built system).
  virtual bool Instance(IBehaviour* other) const { return Copy(other); }
  // Works on the particles of one emitter of the system, once per step.
  virtual void Step(ParticleBatch& batch) { (void)batch; }
  // Whether a step reads the batch's sizes (a behaviour that does not say, does).
  virtual bool ReadsSizes() const { return true; }
  // Whether a step writes the batch's sizes and changes nothing else, nor the behaviour itself. The
  // sizes reach nothing but the system's behaviours, so a system none of whose behaviours reads them
  // leaves such a step out.
  virtual bool WritesOnlySizes() const { return false; }
  // Whether a step reads nothing but the batch, the behaviour's own state and the matrices of render
  // objects (which a race step leaves alone): the world's particle pass may then step the system on the
  // render thread alongside the next race step. A behaviour that does not say, reads more.
  virtual bool StepsWithRender() const { return false; }
  // The emitter left the system: whatever the behaviour kept for it goes.
  virtual void ForgetEmitter(const Emitter* emitter) { (void)emitter; }
  virtual bool ReadParams(const ParamList& list) {
    (void)list;
    return true;
  }
  virtual bool WriteParams(ParamList& list) const {
    (void)list;
    return true;
  }
  // The behaviour's parameter record, or null when it has none.
  virtual BaseMetadata* GetParams() { return nullptr; }
};

using BehaviourRegistry = TRegistry<IBehaviour, unsigned int>;

class KIV_API BehaviourFactory {
 public:
  // A new behaviour of the class with one reference, or null for an unregistered class.
  static IBehaviour* Create(uint32 classId);
  // The class identifier of a behaviour name or of a hex literal ("0x1C335CE0"); 0 when unknown.
  static uint32 ClassIdOfName(const char* name);
  // Names the class for the file reader (done by each behaviour's unit at start-up).
  static void RegisterName(const char* name, uint32 classId);
};

}  // namespace Particle
}  // namespace KIV
