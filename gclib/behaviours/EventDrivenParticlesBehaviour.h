#pragma once
// GCLib::EventDrivenParticlesBehaviour: starts, changes and stops groups of particle emitters when
// named events arrive. Each graphic item of the behaviour is a group: its emitters are cloned into a
// number of slots (the behaviour parameter named like the item, default 10, at most 64), each slot's
// clones hanging from a holder object that a start event places. A start event picks the group by
// "m_oType" and a slot for its effect "m_oIdentifier": the one already showing that effect, else a
// free one, else the weakest active one. Update and stop events rescale a running effect's emission by
// their intensity; an intensity below 0.001 frees its slot. The event paths are the parameters
// "StartParticleEvent", "UpdateParticleEvent" and "StopParticleEvent".
#include "gclib/behaviours/GraphicBehaviour.h"
#include "kiv/core/ObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
class CObject3d;
class CWorld;
namespace Metadata {
class Class;
}
namespace Particle {
class Emitter;
class CParticleSystem;
}  // namespace Particle
}  // namespace KIV

namespace GCLib {

struct StartParticleEffectParams {
  CObjectId m_oType;
  CObjectId m_oIdentifier;
  KIV::GMatrix m_fTransformation = KIV::GMatrix::IDENTITY;
  float m_fIntesity = 1.0f;
  static KIV::Metadata::Class* GetMetadata();
};

// Laid out like the start record, as the challenges raise it on the update and stop paths: only the
// effect and its intensity are read (and reflected).
struct UpdateParticleEffectParams {
  CObjectId m_oType;
  CObjectId m_oIdentifier;
  KIV::GMatrix m_fTransformation = KIV::GMatrix::IDENTITY;
  float m_fIntesity = 1.0f;
  static KIV::Metadata::Class* GetMetadata();
};

class EventDrivenParticlesBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x72AD85DBu;
  static constexpr int kDefaultSlots = 10;
  static constexpr int kMaxSlots = 64;
  static constexpr float kFreeBelow = 0.001f;

  struct EventParticleSlot {
    CObjectId effectId;
    KIV::CGrowableArray<KIV::Particle::Emitter*> clones;  // one per emitter of the group
    KIV::CGrowableArray<KIV::Particle::CParticleSystem*> systems;  // the system of each clone
    KIV::CObject3d* holder = nullptr;
    float strength = 0.0f;
  };
  struct EventParticleGroup {
    CObjectId itemId;
    int activeSlots = 0;
    KIV::CGrowableArray<EventParticleSlot*> slots;
    KIV::CGrowableArray<float> baseRates;
    KIV::CGrowableArray<float> baseSpreads;
  };
  struct RampEntry {
    KIV::Particle::Emitter* emitter = nullptr;
    KIV::uint16 handle = 0xFFFF;
    float time = 0.0f;
  };

  EventDrivenParticlesBehaviour();
  ~EventDrivenParticlesBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  void Update(BehaviourInput* input) override;

  void OnStart(StartParticleEffectParams& params);
  void OnParticleEvent(UpdateParticleEffectParams& params);

  // The first particle system of the world's objects that holds the emitter, or null.
  static KIV::Particle::CParticleSystem* FindParticleSystemOfEmitter(KIV::CWorld* world, const KIV::Particle::Emitter* emitter);

  int GetGroupCount() const { return m_Groups.Count(); }
  const EventParticleGroup& GetGroup(int index) const { return *m_Groups[index]; }
  int GetRampCount() const { return m_Ramps.Count(); }
  const RampEntry& GetRamp(int index) const { return m_Ramps[index]; }

 private:
  void Clear();
  EventParticleGroup* FindGroup(const CObjectId& itemId) const;
  RegistryMethodHandler<EventDrivenParticlesBehaviour, StartParticleEffectParams> m_StartHandler;
  RegistryMethodHandler<EventDrivenParticlesBehaviour, UpdateParticleEffectParams> m_UpdateHandler;
  RegistryMethodHandler<EventDrivenParticlesBehaviour, UpdateParticleEffectParams> m_StopHandler;
  KIV::CGrowableArray<EventParticleGroup*> m_Groups;
  KIV::CGrowableArray<RampEntry> m_Ramps;
};

void RegisterEventDrivenParticlesBehaviour();

}  // namespace GCLib
