#pragma once
// The game's own particle-system behaviours, created by class identifier by the engine's particle
// factory when it builds a system from its description:
// - GameLib::TerrainParticlesBehaviour puts new particles on the ground (plus an offset);
// - GameLib::LocalParticlesBehaviour carries particles from a moving parent node into the world;
// - GameLib::ConstSizeParticlesBehaviour sizes particles over their life and shrinks those near a
//   reference object;
// - GameLib::PositionParticlesBehaviour spawns particles at stored positions and carries live ones
//   along when the emitter moves.
// Their parameters are (key, value) texts: "m_Value"; "szParentName"; "StartSize" and "EndSize".
#include <vector>

#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/render/ParticleBehaviour.h"

namespace KIV {
class CObject3d;
class CCamera;
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace CollisionLib {
class Terrain;
class TerrainFollower;
class MultiHeighMapTerrain;
}  // namespace CollisionLib

namespace GameLib {

// What the terrain behaviour asks of the race (installed by the race's side; none: the behaviour
// works as without a race).
class ParticleRaceAccess {
 public:
  virtual ~ParticleRaceAccess() = default;
  // The position of the race's current camera; false when there is no race.
  virtual bool GetCameraPosition(KIV::GVector3& out) const = 0;
  // The triangle of the terrain under the track spline's sample nearest to the point, or -1; `seat`
  // gets that sample's point (on the triangle), where a follower is seated.
  virtual int FindNearestTrackTriangle(const KIV::GVector3& point, KIV::GVector3& seat) const = 0;
  static ParticleRaceAccess* Get();
  static void Install(ParticleRaceAccess* access);
};

class TerrainParticlesBehaviour : public KIV::Particle::IBehaviour {
 public:
  static constexpr KIV::uint32 kClassId = 0xB8B10A5Du;
  static constexpr float kBelowTrack = -1000000.0f;
  // The ground offset of new particles ("m_Value").
  struct YOffset : KIV::Particle::BaseMetadata {
    float m_Value = 0.0f;
    KIV::uint64 GetId() const override;
    BaseMetadata* Copy() const override;
    static KIV::Metadata::Class* GetMetadata();
  };
  TerrainParticlesBehaviour();
  ~TerrainParticlesBehaviour() override;
  KIV::uint32 GetClassID() const override { return kClassId; }
  const char* GetName() const override { return "TerrainParticlesBehaviour"; }
  bool Copy(IBehaviour* other) const override;
  void Step(KIV::Particle::ParticleBatch& batch) override;
  bool ReadsSizes() const override { return false; }
  bool ReadParams(const KIV::Particle::ParamList& list) override;
  bool WriteParams(KIV::Particle::ParamList& list) const override;
  YOffset* GetParams() override { return &m_Params; }

  // A new terrain drops the follower; a multi-height-map terrain is also kept as the height map.
  void SetTerrain(CollisionLib::Terrain* terrain);
  CollisionLib::Terrain* GetTerrain() const { return m_pTerrain; }
  bool HasFollower() const { return m_pFollower != nullptr; }
  bool IsFollowerValid() const { return m_bFollowerValid; }
  // How many times the follower was re-seated (each reposition).
  int GetRepositionCount() const { return m_iRepositions; }

 private:
  void Reposition(const KIV::GVector3& position, bool race);
  YOffset m_Params;
  CollisionLib::Terrain* m_pTerrain = nullptr;
  CollisionLib::MultiHeighMapTerrain* m_pHeightMap = nullptr;
  CollisionLib::TerrainFollower* m_pFollower = nullptr;
  bool m_bFollowerValid = false;
  float m_LastReference[3] = {1000000.0f, 1000000.0f, 1000000.0f};
  int m_iRepositions = 0;
};

class LocalParticlesBehaviour : public KIV::Particle::IBehaviour {
 public:
  static constexpr KIV::uint32 kClassId = 0x1C335CE0u;
  static constexpr int kNameLength = 256;
  // The name of the node the particles follow ("szParentName").
  struct ParentName : KIV::Particle::BaseMetadata {
    char szParentName[kNameLength] = {};
    KIV::uint64 GetId() const override;
    BaseMetadata* Copy() const override;
    static KIV::Metadata::Class* GetMetadata();
  };
  KIV::uint32 GetClassID() const override { return kClassId; }
  const char* GetName() const override { return "LocalParticlesBehaviour"; }
  bool Copy(IBehaviour* other) const override;
  void Step(KIV::Particle::ParticleBatch& batch) override;
  bool ReadsSizes() const override { return false; }
  // Its step reads the nodes' matrices and its own follows: the setters below finish a held render.
  bool StepsWithRender() const override { return true; }
  bool ReadParams(const KIV::Particle::ParamList& list) override;
  bool WriteParams(KIV::Particle::ParamList& list) const override;
  void ForgetEmitter(const KIV::Particle::Emitter* emitter) override;
  ParentName* GetParams() override { return &m_Params; }
  const char* GetParentName() const { return m_Params.szParentName; }
  // The node the particles follow (not counted; null clears it).
  void SetParent(KIV::CObject3d* parent);
  KIV::CObject3d* GetParent() const { return m_pParent; }
  // The node one emitter's particles follow instead (the emitters of a system may belong to
  // different vehicles); null gives the emitter back to the system's parent.
  void SetParent(const KIV::Particle::Emitter* emitter, KIV::CObject3d* parent);
  KIV::CObject3d* GetParent(const KIV::Particle::Emitter* emitter) const;

 private:
  // What one emitter's particles follow, and that node's matrix at their last step.
  struct Follow {
    const KIV::Particle::Emitter* emitter = nullptr;
    KIV::CObject3d* parent = nullptr;  // null: the system's parent
    KIV::GMatrix previous = KIV::GMatrix::IDENTITY;
  };
  // The follow's index (the count when the emitter has none), searched from the last one found.
  size_t FollowIndex(const KIV::Particle::Emitter* emitter) const;
  Follow* FindFollow(const KIV::Particle::Emitter* emitter);
  ParentName m_Params;
  KIV::CObject3d* m_pParent = nullptr;
  KIV::GMatrix m_Previous = KIV::GMatrix::IDENTITY;
  std::vector<Follow> m_Follows;
  size_t m_nextFollow = 0;  // where the next search starts: one past the last follow found
};

class ConstSizeParticlesBehaviour : public KIV::Particle::IBehaviour {
 public:
  static constexpr KIV::uint32 kClassId = 0x9F71A81Au;
  // The particles' size at birth and at the end of their life ("m_StartSize", "m_EndSize").
  struct Size : KIV::Particle::BaseMetadata {
    float m_StartSize[2] = {1.0f, 1.0f};
    float m_EndSize[2] = {1.0f, 1.0f};
    KIV::uint64 GetId() const override;
    BaseMetadata* Copy() const override;
    static KIV::Metadata::Class* GetMetadata();
  };
  KIV::uint32 GetClassID() const override { return kClassId; }
  const char* GetName() const override { return "ConstSizeParticlesBehaviour"; }
  bool Copy(IBehaviour* other) const override;
  void Step(KIV::Particle::ParticleBatch& batch) override;
  // Its step sets every particle's size and nothing else.
  bool ReadsSizes() const override { return false; }
  bool WritesOnlySizes() const override { return true; }
  // Its step reads the reference's matrix: the setters below finish a held render.
  bool StepsWithRender() const override { return true; }
  bool ReadParams(const KIV::Particle::ParamList& list) override;
  bool WriteParams(KIV::Particle::ParamList& list) const override;
  Size* GetParams() override { return &m_Params; }
  // The object near which particles shrink (not counted; the camera in a race).
  void SetReference(KIV::CObject3d* reference);
  KIV::CObject3d* GetReference() const { return m_pReference; }
  // A camera as the reference (not counted; the ambient particles hand theirs over every update).
  void SetReferenceCamera(KIV::CCamera* camera);
  KIV::CCamera* GetReferenceCamera() const { return m_pReferenceCamera; }

 private:
  Size m_Params;
  KIV::CObject3d* m_pReference = nullptr;
  KIV::CCamera* m_pReferenceCamera = nullptr;
};

class PositionParticlesBehaviour : public KIV::Particle::IBehaviour {
 public:
  static constexpr KIV::uint32 kClassId = 0x8E842F38u;
  KIV::uint32 GetClassID() const override { return kClassId; }
  const char* GetName() const override { return "PositionParticlesBehaviour"; }
  // Copy and Instance both hand over the spawn positions.
  bool Copy(IBehaviour* other) const override;
  void Step(KIV::Particle::ParticleBatch& batch) override;
  // Its step reads only its own positions and matrices: the setters below finish a held render.
  bool StepsWithRender() const override { return true; }
  void AddPosition(float x, float y, float z);
  int GetPositionCount() const { return static_cast<int>(m_Positions.size()); }
  KIV::uint32 GetNextSpawnIndex() const { return m_uiNext; }
  void SetEmitterMatrix(const KIV::GMatrix& matrix);

 private:
  std::vector<KIV::GVector3> m_Positions;
  KIV::uint32 m_uiNext = 0;
  KIV::GMatrix m_Emitter = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_PreviousInverse = KIV::GMatrix::IDENTITY;
};

// Registers the four behaviours with the engine's behaviour registry and their names with the file
// reader (done at start-up; safe to call again).
void RegisterParticleSystemBehaviours();

}  // namespace GameLib
