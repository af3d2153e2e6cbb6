#pragma once
// GCLib::CollisionParticlesBehaviour: fires particle emitters of a graphic component where its
// vehicle collides, chosen by the contact's material. Each behaviour parameter names an emitter of
// the behaviour's graphic items by its id and holds "material,mode,x,y,z,duration": the catalogue
// material whose bits the contact must share, the offset mode (1: the offset turns with the vehicle),
// the offset and the number of updates the emitter runs (default 1). A collision of at least 0.1 m/s
// fires every matching emitter not already running a stronger emission; its rate follows the
// strength (w = 1 - exp(-strength / 10000)), or its ratio property takes the strength.
#include "gclib/behaviours/ObserverBehaviour.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "physics/reflection/VehicleObservers.h"

namespace KIV {
namespace Particle {
class Emitter;
}
}  // namespace KIV
namespace CollisionLib {
struct Material;
}

namespace GCLib {

class CollisionParticlesBehaviour : public ObserverBehaviour<VehicleCollisionObs<CollisionParticlesBehaviour>> {
 public:
  static constexpr KIV::uint32 kClassId = 0x6204A191u;
  static constexpr float kMinimumSpeed = 0.1f;
  static constexpr float kCurveScale = 10000.0f;

  struct CollisionEmitterRecord {
    float rate = 0.0f;
    float spread = 0.0f;
    KIV::int32 mode = 0;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    KIV::int32 duration = 1;
    KIV::GMatrix baseMatrix = KIV::GMatrix::IDENTITY;
    KIV::uint16 ratioHandle = 0xFFFF;
    KIV::uint16 speedHandle = 0xFFFF;
    float strength = 0.0f;
    // Where the last collision placed it.
    KIV::GMatrix contactFrame = KIV::GMatrix::IDENTITY;
    bool told = false;       // whether the log has told of its first hit
    bool toldEnd = false;    // and of the end of its first emission
    KIV::uint32 emittedAtFire = 0;  // the emitter's total when it fired
  };

  CollisionParticlesBehaviour();
  ~CollisionParticlesBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  // The vehicle (a CZL_BaseVehicle): its physics' collisions reach the behaviour.
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override;
  void Update(BehaviourInput* input) override;
  VehicleCollisionObs<CollisionParticlesBehaviour>& GetObserver() override;
  void OnVehicleCollision(const Physics::CollisionInfo& collision);

  // "material,mode[,x,y,z[,duration]]": false when the material name or the mode is missing, or a
  // number is malformed; the record keeps what it had then.
  static bool ParseEmitterParameter(const char* text, char* material, int materialSize, CollisionEmitterRecord& record);
  // The placement frame of a hit (rows n x X, X, n), and g = |d x n| for the hit direction d.
  static KIV::GMatrix CollisionFrame(const KIV::GVector3& direction, const KIV::GVector3& normal, float& glancing);

  int GetEmitterCount() const { return m_Emitters.Count(); }
  KIV::Particle::Emitter* GetEmitter(int index) const { return m_Emitters[index]; }
  const CollisionEmitterRecord& GetRecord(int index) const { return m_Records[index]; }
  KIV::int32 GetRemaining(int index) const { return m_Remaining[index]; }

 private:
  void Clear();
  KIV::CGrowableArray<const CollisionLib::Material*> m_Materials;
  KIV::CGrowableArray<KIV::Particle::Emitter*> m_Emitters;  // a reference held on each
  KIV::CGrowableArray<CollisionEmitterRecord> m_Records;
  const CollisionLib::Material* m_pMetal = nullptr;
  KIV::CGrowableArray<KIV::int32> m_Remaining;
  float m_fCurveScale = kCurveScale;
};

void RegisterCollisionParticlesBehaviour();

}  // namespace GCLib
