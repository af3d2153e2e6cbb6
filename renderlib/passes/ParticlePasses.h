#pragma once
// The particle systems of the world, grouped by particle material: stepped with the first viewport's
// camera, gathered once a frame into each group's render data, sorted along the camera's near plane
// (on the world's scheduler when it runs tasks there) and drawn through the material's model.
#include <vector>

#include "kiv/core/Types.h"
#include "renderlib/passes/UtilityPasses.h"

namespace KIV {
class CEvent;
namespace Particle {
class CParticleSystem;
class IParticleMaterial;
class RenderData;
}  // namespace Particle
}  // namespace KIV

namespace RenderLib {

class ParticleRenderSection : public DefaultRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kParticle;
  // The material parameter that takes the scene's depth.
  static constexpr KIV::uint32 kDepthSemantic = 0x0D8FE120u;
  // Waits for the sort are bounded.
  static constexpr KIV::uint32 kSortWaitMs = 1000;

  struct Group {
    KIV::Particle::IParticleMaterial* material = nullptr;  // one reference
    KIV::Particle::RenderData* data = nullptr;              // owned
    std::vector<KIV::Particle::CParticleSystem*> systems;   // the pass holds them
    bool weather = false;
  };

  ParticleRenderSection() : DefaultRenderSection(kClassId) {}
  ~ParticleRenderSection() override;
  // The sort events, and the sort from the pass's sorter: by camera distance back to front
  // (direction -1), by inverse distance (+1), none for the material sorter or none at all.
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  // Particle systems only, each into the group of its material (a new group for a new material,
  // marked weather when the system's "GameTags" says "IsWeather"); false for one held already.
  bool AddObject(KIV::CObject3d* object) override;
  // The group's last system takes the group with it.
  bool RemoveObject(KIV::CObject3d* object) override;
  void RemoveAll() override;
  // Every system stepped for the first camera; the next sort plane is its near plane.
  int UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) override;
  // Each group's particles gathered from its shown systems; the sort started.
  void Refresh() override;
  // After the sort: each group with particles drawn through its material's meshes; 1.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // The camera-movement factor the materials' motion uses (0: none).
  void SetMovementFactor(float factor) { m_fMovementFactor = factor; }

  bool IsSorting() const { return m_bSort; }
  float GetSortDirection() const { return m_fDirection; }
  int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
  const Group& GetGroup(int index) const { return m_groups[static_cast<size_t>(index)]; }
  const float* GetSortPlane() const { return m_plane; }
  int GetSortRuns() const { return m_sortRuns; }
  // True when the object's "GameTags" text names "IsWeather".
  static bool IsWeatherSystem(const KIV::CObject3d* object);
  // The plane through the point at the camera's near distance along its view, facing along it.
  static void CameraSortPlane(KIV::CCamera* camera, float out[4]);

 private:
  int FindGroup(const KIV::Particle::IParticleMaterial* material) const;
  void WaitSortStarted();
  void WaitSortDone();
  void SortGroups();
  static void SortTask(void* pass);

  std::vector<Group> m_groups;
  KIV::CEvent* m_pSortStarted = nullptr;  // owned, auto-reset
  KIV::CEvent* m_pSortDone = nullptr;
  float m_plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  float m_nextPlane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  float m_fDirection = 1.0f;
  bool m_bSort = false;
  bool m_bSortCollected = true;
  bool m_bTaskPending = false;
  float m_previousView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_fMovementFactor = 0.0f;
  int m_sortRuns = 0;
  int m_steps = 0;
};

}  // namespace RenderLib
