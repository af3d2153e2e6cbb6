#pragma once
// The particle systems of the world, grouped by particle material: stepped with the first viewport's
// camera, gathered once a frame into each group's render data, sorted along the camera's near plane
// (on the world's scheduler when it runs tasks there) and drawn through the material's model.
//
// The gathering and the sort a Refresh asks for run at the pass's first draw after it, which the
// engine may run on its render thread alongside the next race step (kiv/engine/Engine.h): they read
// only the systems' shown particles and hidden flags, which only the world's update (UpdateVisibility)
// and the render side write, and they write only the groups' render data, the sort plane and the
// materials' cloud values, which only the draw and this pass read. Every other entry of the pass first
// finishes a held render and then a gathering still pending, so each one finds the pass as a
// gathering done at the Refresh would have left it.
//
// Once the pass's world has an engine, the step of the systems that may step with the render
// (CParticleSystem::StepsWithRender) goes the same way, through a render-side synchronisation object
// of the engine's thread manager (kiv/threads/ThreadSync.h): UpdateVisibility keeps the camera and the
// times and the object steps those systems, in their order, just before the held render draws, or at
// the synchronisation point when the render is not held; the others step at once, as every system does
// at the step whose count the log tells (every 600th). That step reads the systems, their emitters and
// behaviours and the matrices of render objects: the race step writes none of them, but for a
// collision's emitter, whose behaviour finishes the held render first, as the behaviours' setters do,
// and the game reaches the rest only after the render is finished (the presentation). What it writes
// (particles, emission counts, the emitters' carry and marks) the game reads only then too. The
// pass's entries run a step still pending before their own work, so the systems meet every entry as
// the step at UpdateVisibility would have left them.
#include <vector>

#include "kiv/core/Types.h"
#include "renderlib/passes/UtilityPasses.h"

namespace KIV {
class CEvent;
class CThreadManager;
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
  // (direction -1), by inverse distance (+1), none for the material sorter or none at all. With a
  // world that has an engine with a thread manager, the synchronisation object of the step (once).
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  // Particle systems only, each into the group of its material (a new group for a new material,
  // marked weather when the system's "GameTags" says "IsWeather"); false for one held already.
  bool AddObject(KIV::CObject3d* object) override;
  // The group's last system takes the group with it.
  bool RemoveObject(KIV::CObject3d* object) override;
  void RemoveAll() override;
  // Every system stepped for the first camera (those that step with the render left to the step's
  // synchronisation object when there is one); the next sort plane is its near plane.
  int UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) override;
  // Each group's particles to be gathered from its shown systems and the sort started, at the first
  // draw or entry that comes next (FinishGathering).
  void Refresh() override;
  // The gathering a Refresh left, if any, then, after the sort: each group with particles drawn
  // through its material's meshes; 1.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // The camera-movement factor the materials' motion uses (0: none).
  void SetMovementFactor(float factor) {
    FinishGathering();
    m_fMovementFactor = factor;
  }
  // A held render finished, then the step UpdateVisibility left and the gathering a Refresh left, if
  // any.
  void FinishGathering();
  // Whether UpdateVisibility left a step to the synchronisation object (read as IsGatheringPending).
  bool IsStepPending() const { return m_bStepPending; }
  bool HasStepSync() const { return m_pStepSync != nullptr; }
  // Whether a Refresh's gathering still waits (read where no render is held, or on the drawing thread).
  bool IsGatheringPending() const { return m_bGatherPending; }

  bool IsSorting() const { return m_bSort; }
  float GetSortDirection() const { return m_fDirection; }
  int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
  // The group as the last Refresh's gathering leaves it (FinishGathering first).
  const Group& GetGroup(int index) {
    FinishGathering();
    return m_groups[static_cast<size_t>(index)];
  }
  const float* GetSortPlane() {
    FinishGathering();
    return m_plane;
  }
  int GetSortRuns() {
    FinishGathering();
    return m_sortRuns;
  }
  // True when the object's "GameTags" text names "IsWeather".
  static bool IsWeatherSystem(const KIV::CObject3d* object);
  // The plane through the point at the camera's near distance along its view, facing along it.
  static void CameraSortPlane(KIV::CCamera* camera, float out[4]);

 private:
  int FindGroup(const KIV::Particle::IParticleMaterial* material) const;
  // What Refresh asks for: each group's particles from its shown systems, the sort plane taken and the
  // sort started (on the world's scheduler only when mayUseWorker).
  void Gather(bool mayUseWorker = true);
  // The gathering left pending, on the thread that draws (no held render to finish there).
  void GatherIfPending() {
    if (m_bGatherPending) Gather();
  }
  // The step left pending: the systems that step with the render, in their order.
  void StepIfPending();
  class StepSync;
  friend class StepSync;
  // The groups let go, after the sort.
  void ReleaseGroups();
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
  // Set by Refresh, cleared by Gather: written on the game thread at the synchronisation point and by
  // the draw, on the render thread while a held render runs; read elsewhere only after finishing it.
  bool m_bGatherPending = false;
  // The step UpdateVisibility left (the same threads as m_bGatherPending; the synchronisation object
  // runs it), with its camera position and times.
  bool m_bStepPending = false;
  float m_stepPosition[3] = {0.0f, 0.0f, 0.0f};
  float m_stepTime = 0.0f;
  float m_stepFrameTime = 0.0f;
  StepSync* m_pStepSync = nullptr;  // the thread manager owns it
  float m_previousView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_fMovementFactor = 0.0f;
  int m_sortRuns = 0;
  int m_steps = 0;
};

}  // namespace RenderLib
