#pragma once
// GraphicModule::AnimKitModule: steps every actor instance of the animation kit once per frame and
// keeps the per-vehicle joint matrices that the riders write. While it lives it is published in the
// metadata registry as "GraphicsManager.Modules.AnimKit", so cameras and effects reach the matrices
// by the paths "GraphicsManager.Modules.AnimKit/JointWorldMatrix" (and "SecondJointWorldMatrix").
#include <memory>
#include <string>

#include "animation/mcore/Matrix.h"
#include "gclib/modules/GraphicModule.h"

namespace KIV::Metadata {
class Class;
}

namespace GraphicModule {

class AnimKitModule : public IGraphicModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kAnimKitModule;
  // One slot per vehicle of the largest race field (the race's own limit): a rider beyond the
  // slots had no head for the helmet view, which then stood still where the last camera left it.
  static constexpr int kVehicleSlots = 29;
  static constexpr const char* kRegistryName = "GraphicsManager.Modules.AnimKit";

  AnimKitModule();
  ~AnimKitModule() override;
  static void Register();
  static KIV::Metadata::Class* GetMetadata();

  // A world set (code 4) attaches the module; other notifications are ignored.
  void OnNotify(const HandleParams& params) override;
  bool IsReady() const override { return m_pAttached != nullptr; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  // The frame's step; when the step was started ahead, waits for it instead (see StartAhead).
  void Update(float time, float deltaTime) override;
  // Advances the kit's actor instances: a step below -2 s counts as 0, any other as its magnitude.
  // Then what the advance left for the game (the riders' poses to their buffers and bodies, the
  // motion events) is handed over, in the order the kit made it.
  void Step(float timeStep);
  // Starts the advance of Step(timeStep) on the module's own thread, beside the caller's work, which
  // must touch nothing the kit reads or writes; the next Update waits for it and hands its products
  // over. False, and nothing started, when the kit runs inline (ZEPH_ANIM_INLINE=1) or is ahead already.
  bool StartAhead(float timeStep);
  // Waits for an advance started ahead and hands its products over (nothing when none is); an advance
  // its thread has not taken up yet is made here instead (ZEPH_ANIM_NO_TAKEBACK=1: waited for).
  void FinishAhead();
  bool IsAhead() const { return m_bAhead; }
  // Advances that an Update found started with another step than its own (none in a play).
  int GetAheadMismatches() const { return m_iAheadMismatches; }

  float GetTimeStep() const { return m_TimeStep; }
  MCore::Matrix JointWorldMatrix[kVehicleSlots];
  MCore::Matrix SecondJointWorldMatrix[kVehicleSlots];

 private:
  void Advance(float timeStep);

  class Worker;
  const void* m_pAttached = nullptr;
  float m_TimeStep = 0.0f;
  bool m_bAhead = false;
  float m_fAheadStep = 0.0f;
  int m_iAheadMismatches = 0;
  int m_iUpdates = 0;
  int m_iAheadUpdates = 0;
  int m_iAheadWaits = 0;  // advances the frame found still running
  int m_iTakenBack = 0;  // advances the frame made itself, its thread not having taken them up
  std::string m_HeldLines;  // the worker's log lines, printed at the hand-over
  std::unique_ptr<Worker> m_pWorker;
};

}  // namespace GraphicModule

namespace GCLib {
// What the kit's advance leaves for the game, kept in order until the advance is over: the kit may
// advance on another thread while the race steps, and these reach race and render state.
namespace AnimationHandOver {
using Action = void (*)(void* owner, const char* text);
void Defer(Action action, void* owner, const char* text = nullptr);
// Drops what an owner that goes away left (under the animation lock, as the advance holds it).
void Forget(const void* owner);
// Runs what was deferred, in order, on the calling thread.
void Run();
// Set by the module while an advance started ahead runs. What must not happen meanwhile (the
// advance reads what it changes) says so, and is counted and logged as an error.
void SetAdvancingAhead(bool on);
void NoteWhileAhead(const char* what);
int GetNotedWhileAhead();
}  // namespace AnimationHandOver
}  // namespace GCLib
