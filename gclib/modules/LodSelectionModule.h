#pragma once
// GraphicModule::LodSelectionModule: every frame and for each camera view of the world (one, or two
// in split screen) the level of detail of every registered graphic object: the nearest visible
// objects of the best wished level take the few detailed slots of the view's pool, the others fall
// back to coarser levels; objects out of view are drawn at no level.
#include <vector>

#include "gclib/modules/GraphicModule.h"
#include "gclib/modules/SlotPool.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace KIV {
class CCamera;
class CObject3d;
class CWorld;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GCLib {
class BehaviourInput;
class GraphicComponentInterface;
class LodSelectionBehaviour;
}  // namespace GCLib

namespace GraphicModule {

class LodSelectionModule : public IGraphicModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kLodSelectionModule;
  static constexpr int kViews = 2;
  static constexpr int kLevels = 3;
  static constexpr float kReleaseTime = 1000000.0f;

  // Reflected as "LodSelectionModule::SlotConfig": the capacities of the pool's levels 0 to 2 (the
  // "Used" values are kept with the configuration only).
  struct SlotConfig {
    static KIV::Metadata::Class* GetMetadata();
    KIV::int32 lod0Slot = 0;
    KIV::int32 lod0UsedSlot = 0;
    KIV::int32 lod1Slot = 10;
    KIV::int32 lod1UsedSlot = 0;
    KIV::int32 lod2Slot = 14;
    KIV::int32 lod2UsedSlot = 0;
  };
  // Reflected as "LodSelectionModule::Config".
  struct Config {
    static KIV::Metadata::Class* GetMetadata();
    SlotConfig GraphicSlot;
    CObjectId ReferenceObjId;
    float ModelPositionOffset = 0.0f;
  };
  // One registered object in one view.
  struct LodEntry {
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    const void* key = nullptr;            // the registered component
    KIV::CObject3d* node = nullptr;       // the reference node the sphere belongs to
    GCLib::BehaviourInput* input = nullptr;
    GCLib::LodSelectionBehaviour* behaviour = nullptr;
    KIV::int32 wished = 0;
    float distance2 = 0.0f;
    bool visible = false;
  };
  // The order a view hands out its levels in: visible entries first, then by wished level, then
  // nearest first.
  static bool EntryPrecedes(const LodEntry& a, const LodEntry& b) {
    if (a.visible != b.visible) return a.visible;
    if (a.wished != b.wished) return a.wished < b.wished;
    return a.distance2 < b.distance2;
  }

  LodSelectionModule();
  ~LodSelectionModule() override;

  void OnNotify(const HandleParams& params) override;
  bool IsReady() const override { return m_pWorld != nullptr; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void LoadConfig(CZL_XmlElement* element) override;
  void Update(float time, float deltaTime) override;

  // A component with its behaviour input (code 2); false when it has no reference node or no
  // "LodSelection" behaviour.
  bool Register(GCLib::GraphicComponentInterface* component, GCLib::BehaviourInput* input);
  void Unregister(const void* key);
  void PushEntry(int view, const LodEntry& entry);
  void SetWorld(KIV::CWorld* world) { m_pWorld = world; }
  // The distances, visibility and wished levels of a view's entries for its camera; cameras: how
  // many views the world has (with two, each frustum is measured with doubled extents).
  void ComputeView(int view, KIV::CCamera* camera, int cameras);
  // The view's slots handed out afresh, nearest first, and the levels written to the inputs.
  void AssignLevels(int view);

  const Config& GetConfig() const { return m_Config; }
  // What the views handed out, told now and then.
  virtual void ReportViews(const std::vector<KIV::CCamera*>& cameras, int count);
  const std::vector<LodEntry>& GetEntries(int view) const { return m_Entries[view == 1 ? 1 : 0]; }
  const SlotPool& GetPool(int view) const { return m_Pools[view == 1 ? 1 : 0]; }

 protected:
  // Every view measured and its levels handed out; the number of views.
  int UpdateViews();
  // True on the frames the views are told (every 600th from the first).
  bool ReportDue(int views) { return views > 0 && m_iFrames++ % 600 == 0; }
  KIV::CWorld* GetWorld() const { return m_pWorld; }

 private:
  std::vector<LodEntry> m_Entries[kViews];
  Config m_Config;
  SlotPool m_Pools[kViews] = {SlotPool(kLevels, kReleaseTime), SlotPool(kLevels, kReleaseTime)};
  KIV::CWorld* m_pWorld = nullptr;
  int m_iFrames = 0;
};

// GraphicModule::AnimLodSelectionModule: the same per-view levels, and the riders' animation level
// from a pool of its own ("AnimSlot"): the riders drawn finest animate finest, as far as its slots go.
class AnimLodSelectionModule : public LodSelectionModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kAnimLodSelectionModule;

  AnimLodSelectionModule();
  KIV::uint64 GetClassId() const override { return kClassId; }
  void OnNotify(const HandleParams& params) override;
  void LoadConfig(CZL_XmlElement* element) override;
  void Update(float time, float deltaTime) override;
  // The animation levels of view 0's riders.
  void AssignAnimationLevels();
  // View 0's riders: how many are drawn and animated at each level, and the vehicles of the riders
  // animated in full.
  void ReportViews(const std::vector<KIV::CCamera*>& cameras, int count) override;

  const SlotConfig& GetAnimSlotConfig() const { return m_AnimSlot; }
  const SlotPool& GetAnimPool() const { return m_AnimPool; }
  void SetLevelOne(bool levelOne) { m_bLevelOne = levelOne; }

 private:
  SlotConfig m_AnimSlot;
  SlotPool m_AnimPool{kLevels, kReleaseTime};
  bool m_bLevelOne = false;
};

void RegisterLodSelectionModule();

}  // namespace GraphicModule
