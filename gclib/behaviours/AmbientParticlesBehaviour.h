#pragma once
// GCLib::AmbientParticlesBehaviour: keeps the component's ambient emitters (entries tagged
// "AMBIENT": dust, insects, rain) at fixed places in front of the camera. Each emitter's place comes
// from the "EMITTERSPARAMS" item's vectors for it: "CameraOffset" (x and y across the view, as
// fractions of the view's half extents, and a depth beyond the near plane), "CameraMovTol" (the
// squared camera move per update above which the emitter is off, so a camera cut shows no streaks)
// and "CameraSpeedMultiplier". It also hands the camera to the constant-size particle behaviours
// and the race's terrain to the terrain particle behaviours of the component's particle systems.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
class CCamera;
namespace Metadata {
class Class;
}
class CWorld;
namespace Particle {
class Emitter;
class CParticleSystem;
}  // namespace Particle
}  // namespace KIV
namespace GameLib {
class ConstSizeParticlesBehaviour;
class TerrainParticlesBehaviour;
}  // namespace GameLib

namespace GCLib {

class AmbientParticlesBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x14CD3D23u;

  struct ParticlesParam {
    float rate = 0.0f;
    float spread = 0.0f;
    KIV::GVector3 vCameraOffset{0.0f, 0.0f, 0.0f};
    float rCameraMovTollerance = 0.0f;
    bool m_bendWithSpeed = false;
    float m_CameraSpeedMultiplier = 0.0f;
    KIV::GMatrix baseMatrix = KIV::GMatrix::IDENTITY;
    // Reflected as "ParticlesParam"; made by the behaviour only.
    static KIV::Metadata::Class* GetMetadata();
  };
  struct Params {
    Params() = default;
    ~Params() { Clear(); }
    Params(const Params&) = delete;
    Params& operator=(const Params&) = delete;
    void Clear();
    KIV::CGrowableArray<ParticlesParam*> PatriclesParams;  // owned
    // Reflected as "Params" (the array "PatriclesParams").
    static KIV::Metadata::Class* GetMetadata();
  };

  AmbientParticlesBehaviour();
  ~AmbientParticlesBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  // Hands the current race's terrain to the terrain particle behaviours again (nothing without a race).
  void Reset() override;
  void Update(BehaviourInput* input) override;
  // The emitters' places in front of the camera; nothing without a camera.
  void UpdateEmitters(KIV::CCamera* camera);

  // The camera frame: rows (Z x world Y, world Y, Z, position) unless the camera looks straight up
  // or down, then the identity.
  static KIV::GMatrix CameraFrame(const float* cameraWorld);
  // The first particle system of the world's objects that holds the emitter, or null.
  static KIV::Particle::CParticleSystem* FindParticleSystemOfEmitter(KIV::CWorld* world, const KIV::Particle::Emitter* emitter);
  // Multiplies every ambient emission (1 until a setting provides one).
  static void SetGlobalEmissionScale(float scale);
  static float GetGlobalEmissionScale();

  int GetEmitterCount() const { return m_Emitters.Count(); }
  KIV::Particle::Emitter* GetEmitter(int index) const { return m_Emitters[index]; }
  const ParticlesParam& GetParam(int index) const { return *m_Params.PatriclesParams[index]; }
  const Params& GetParams() const { return m_Params; }
  int GetConstSizeCount() const { return m_ConstSize.Count(); }
  int GetTerrainCount() const { return m_Terrain.Count(); }

 private:
  void Clear();
  Params m_Params;
  KIV::CGrowableArray<KIV::Particle::Emitter*> m_Emitters;  // a reference held on each
  KIV::GVector3 m_PreviousCamera{1.0f, 1.0f, 1.0f};
  KIV::CGrowableArray<GameLib::ConstSizeParticlesBehaviour*> m_ConstSize;
  KIV::CGrowableArray<GameLib::TerrainParticlesBehaviour*> m_Terrain;
  int m_iUpdates = 0;
};

void RegisterAmbientParticlesBehaviour();

}  // namespace GCLib
