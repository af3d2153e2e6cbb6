#pragma once
// GraphicModule::PhantomModule: shows the race's ghosts. One entry per ghost participant; every frame
// the ghosts are sorted by their depth in front of camera 0, the nearest ones in range hold the few
// slots of the pool and are drawn, faded in and out with the depth and tinted with their colour and a
// hue-shifted copy of it. Its "PhantomVisible" switch is published as
// "GraphicsManager.Modules.PhantomModule".
//
// The trail of the ghost named by the last follow event is drawn into the module's world; a race world
// of the engine gives the drawer its resources and the thread manager that runs its scheduler. The
// trail shows the chunk of the ghost's run at its time and the chunks beside it: from the start when
// it is followed, then, for a ghost that something plays (its clock), at the clock's time each update.
//
//   <Module ClassId="0x317DFBDA9329E835" Name="Phantom" m_fadeInMinDistance="15" .../>
#include "challenges/Phantom.h"
#include "challenges/PhantomsRegister.h"
#include "gclib/modules/GraphicModule.h"
#include "gclib/modules/SlotPool.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

#include <memory>
#include <vector>

class CAbsRace;
class DeviceResourceSource;
class DrawablePhantomSpline;
class IGraphicResourceSource;

namespace KIV {
class CObject3d;
class CThreadManager;
class CWorld;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GCLib {
class BufferController;
class GraphicComponentInterface;
}

namespace GraphicModule {

class PhantomModule : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kPhantomModule;
  static constexpr const char* kRegistryName = "GraphicsManager.Modules.PhantomModule";
  static constexpr float kNewDepth = 100000.0f;
  static constexpr float kReleasedDepth = 1.0e9f;

  // The module's parameters (reflected as "Module").
  struct Config {
    float m_fadeInMinDistance = 15.0f;
    float m_fadeInMaxDistance = 20.0f;
    float m_fadeOutMinDistance = 200.0f;
    float m_fadeOutMaxDistance = 210.0f;
    float m_fSlotReleaseTime = 1.0f;
    KIV::int32 m_SlotPhantomNumber = 5;
    float m_HueShift = 0.0f;
    float m_Reflectivity = 0.0f;
    CObjectId m_ExcludedPhanthom;
    float m_SplineEdgeLength = 2.0f;
    float m_SplineYOffset = 0.1f;
    static KIV::Metadata::Class* GetMetadata();
  };

  struct PhantomEntry {
    CObjectId participant;
    CObjectId key;
    Phantom* ghost = nullptr;
    GCLib::BufferController* graphic = nullptr;  // not owned
    KIV::GVector4 colour;
    KIV::GVector4 shiftedColour;
    const void* owner = nullptr;  // what holds the ghost's slot
    float depth = kNewDepth;
  };

  class PhantomObserver : public PhantomsRegisterObserver {
   public:
    explicit PhantomObserver(PhantomModule* owner) : m_pOwner(owner) {}
    void OnPhantomAdded(Phantom* phantom) override { m_pOwner->OnGhostRegistered(phantom); }
    void OnPhantomRemoved(const CObjectId& participant) override { m_pOwner->OnGhostUnregistered(participant); }
    void OnPhantomHandedOver(const CObjectId& a, const CObjectId& b, KIV::uint64 key) override {
      m_pOwner->OnGhostHandedOver(a, b, CObjectId::FromUInt64(key));
    }

   private:
    PhantomModule* m_pOwner;
  };

  class PhantomModuleEventsObserver : public PhantomEventsObserver {
   public:
    explicit PhantomModuleEventsObserver(PhantomModule* owner) : m_pOwner(owner) {}
    void OnTrajectorySet(const CObjectId& participant) override { m_pOwner->OnFollowGhost(participant); }

   private:
    PhantomModule* m_pOwner;
  };

  PhantomModule();
  ~PhantomModule() override;

  // 4: the world (camera 0 gives the view); 6: the race (its ghost register and ghosts).
  void OnWorldSet(KIV::CWorld* world) override;
  void OnWorldCleared() override;
  void OnRaceSet(CAbsRace* race) override;
  bool IsReady() const override { return m_pWorld != nullptr && m_pRegister != nullptr; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void LoadConfig(CZL_XmlElement* element) override;
  void Update(float time, float deltaTime) override;

  // The register's calls.
  void OnGhostRegistered(Phantom* ghost);
  void OnGhostUnregistered(const CObjectId& participant);
  void OnGhostHandedOver(const CObjectId& a, const CObjectId& b, const CObjectId& key);
  void OnFollowGhost(const CObjectId& participant);

  // Subscribes to the register, one entry per ghost it holds (null detaches).
  void SetRegister(PhantomsRegister* ghosts);
  // The world the ghosts are seen in (camera 0) and their trail is drawn into; a new world ends the
  // drawer of the previous one.
  void SetWorld(KIV::CWorld* world);
  // A trail drawer into the module's world over these resources, its scheduler run by threads (the
  // previous one goes); false without a world or thread manager.
  bool CreateSplineDrawer(IGraphicResourceSource* source, KIV::CThreadManager* threads);
  DrawablePhantomSpline* GetSplineDrawer() const { return m_pSpline.get(); }
  // An entry for the participant, its slot held by owner (null: the entry itself is not drawn).
  PhantomEntry* AddEntry(const CObjectId& participant, const void* owner);
  void SetGraphic(const CObjectId& participant, GCLib::BufferController* graphic);
  // The ghost's drawn model in the world: its root objects (a bike's and its rider's) are placed at
  // the ghost and hidden with it, through their buffer controllers; the first root's controller is
  // the entry's graphic. The model is hidden until its ghost is drawn. False (nothing kept) without
  // an entry of the participant or a root object.
  bool SetGraphicObjects(const CObjectId& participant, KIV::CObject3d* const* roots, int count);
  // The same with the root objects of a component and of its children (a bike-and-rider pair's).
  bool SetGraphicComponent(const CObjectId& participant, const GCLib::GraphicComponentInterface* component);
  int GetDrawnModelCount() const { return static_cast<int>(m_Models.size()); }

  void ComputeDepths();
  float Fade(const PhantomEntry& entry) const;
  const PhantomTrajectory* FindTrajectory(const CObjectId& participant) const;

  const Config& GetConfig() const { return m_Config; }
  int GetEntryCount() const { return m_Entries.Count(); }
  const PhantomEntry& GetEntry(int index) const { return m_Entries[index]; }
  const PhantomEntry* FindEntry(const CObjectId& participant) const;
  const SlotPool& GetPool() const { return m_Pool; }
  const CObjectId& GetFollowed() const { return m_Followed; }
  // The clock of the followed ghost's player: each update shows the trail around its time (null:
  // nothing plays the ghost and the trail stays at its start).
  const PhantomClock* GetFollowedClock() const { return m_pFollowedClock; }

  bool PhantomVisible = true;
  static KIV::Metadata::Class* GetMetadata();

  static void Register();

 private:
  PhantomEntry* Find(const CObjectId& participant);
  void Prepare(PhantomEntry& entry);
  void HideGraphic(PhantomEntry& entry);
  // What the graphic holds reaches its model's objects: the hidden flag in both views, the pose
  // while shown.
  void ApplyToModel(const GCLib::BufferController* graphic);
  void DestroySplineDrawer();

  struct DrawnModel {
    GCLib::BufferController* graphic = nullptr;  // the first root's
    std::vector<KIV::CObject3d*> roots;          // a reference held on each
  };
  std::vector<DrawnModel> m_Models;

  KIV::CGrowableArray<PhantomEntry> m_Entries;
  SlotPool m_Pool;
  PhantomObserver m_RegisterObserver;
  PhantomModuleEventsObserver m_EventsObserver;
  SubscriberHelper<PhantomsRegisterObserver> m_RegisterSubscription;
  SubscriberHelper<PhantomEventsObserver> m_EventsSubscription;  // every registered ghost's events
  KIV::CWorld* m_pWorld = nullptr;
  CObjectId m_Followed;
  const PhantomClock* m_pFollowedClock = nullptr;  // the followed ghost's, while its trail runs
  PhantomsRegister* m_pRegister = nullptr;
  std::unique_ptr<DeviceResourceSource> m_pEngineSource;  // the engine world's resources for the drawer
  std::unique_ptr<DrawablePhantomSpline> m_pSpline;
  Config m_Config;
};

}  // namespace GraphicModule
