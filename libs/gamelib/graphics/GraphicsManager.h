#pragma once
// CZL_GraphicsManager: the race's vehicle graphic manager, owned by the vehicle manager. It holds
// the race-wide graphic modules of "Data/GraphicManager.xml", the vehicles whose graphics it serves
// with their graphic component entries, and the drawables the race shows besides models (the drawn
// splines and one drawn line). It tells the modules when vehicles, components, the world and the
// race come and go, switches the components' "Race" and "Pause" behaviour groups, runs modules and
// components once per frame on a clock taken from the race and centres the drawn track line on the
// followed vehicle.
//
// It calls the vehicles' graphic components (slot 0 and 1, with their children) itself; the
// class-specific behaviour links, rider bones, the physics vehicle's wheel hand-over, named models and
// race cameras are reached through GraphicsManagerServices.
#include <utility>

#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CAbsRace;
class CGameWorld;
class CZL_AdjMap;
class CZL_BaseVehicle;
class CZL_SampledSpline;
class IGraphicResourceSource;
class PhysicsSimulation;
namespace GCLib {
class BehaviourInput;
class GraphicComponentInterface;
}  // namespace GCLib
namespace GraphicModule {
class AnimKitModule;
class IGraphicModule;
}  // namespace GraphicModule
namespace KIV {
class CObject3d;
class CRenderDevice;
class CZL_DrawableLine;
class CZL_DrawableSpline;
}  // namespace KIV
namespace RenderLib {
class CThreadReflectionMatrix;
}

class CZL_GraphicsManager {
 public:
  static constexpr const char* kModulesFile = "Data/GraphicManager.xml";
  static constexpr KIV::uint32 kDefaultSplineColour = 0x80FFFFFFu;
  static constexpr int kDrawableCapacity = 32;

  // The behaviour classes that are linked to their vehicle.
  static constexpr KIV::uint32 kDeformationBehaviour = 0x1CA9F504u;
  static constexpr KIV::uint32 kLightBehaviour = 0x37391895u;
  static constexpr KIV::uint32 kAttachPartBehaviour = 0x38C4725Au;
  static constexpr KIV::uint32 kCameraBasedLodBehaviour = 0x7572536Au;
  static constexpr KIV::uint32 kDirtBehaviour = 0xBC46F180u;
  static constexpr KIV::uint32 kDirtWheelBehaviour = 0xF19BDE1Du;
  static constexpr KIV::uint32 kCrewCodriverBehaviour = 0x874731CAu;
  static constexpr KIV::uint32 kLeverBehaviour = 0xB33715A4u;

  struct ComponentEntry {
    GCLib::BehaviourInput* input = nullptr;  // owned
    GCLib::GraphicComponentInterface* component = nullptr;
  };
  // A vehicle's reflecting objects mirror with one matrix, owned by the engine's thread manager.
  struct ReflectionEntry {
    CZL_BaseVehicle* vehicle = nullptr;
    RenderLib::CThreadReflectionMatrix* matrix = nullptr;
  };
  // The flag of the 3D objects that reflect dynamically.
  static constexpr KIV::uint32 kDynamicReflectionFlag = 0x200000u;

  // Loads the modules of "Data/GraphicManager.xml" (none when it is missing or does not parse).
  explicit CZL_GraphicsManager(int viewCount);
  ~CZL_GraphicsManager();
  CZL_GraphicsManager(const CZL_GraphicsManager&) = delete;
  CZL_GraphicsManager& operator=(const CZL_GraphicsManager&) = delete;

  // The modules of a document ("Module" elements of the root); false when it does not load.
  bool LoadModules(const char* path);
  // The module of that name (null when it has another class), or a new one of the class.
  GraphicModule::IGraphicModule* GetOrCreateModule(const CObjectId& name, KIV::uint64 classId,
                                                   const CObjectId& attribute);
  GraphicModule::IGraphicModule* FindByClassId(KIV::uint64 classId) const;
  int GetModuleCount() const { return m_Modules.Count(); }
  GraphicModule::IGraphicModule* GetModule(int index) const {
    return index >= 0 && index < m_Modules.Count() ? m_Modules[index] : nullptr;
  }
  const KIV::CGrowableArray<KIV::int32>& GetStandardModules() const { return m_StandardModules; }

  void SetRace(CAbsRace* race);
  CAbsRace* GetRace() const { return m_pRace; }
  void SetWorld(CGameWorld* world);
  CGameWorld* GetWorld() const { return m_pWorld; }

  void AddVehicle(CZL_BaseVehicle* vehicle);
  void AddAllVehicles();
  void RemoveVehicle(CZL_BaseVehicle* vehicle);
  const KIV::CGrowableArray<CZL_BaseVehicle*>& GetVehicles() const { return m_Vehicles; }
  void RegisterGraphicComponent(GCLib::GraphicComponentInterface* component);
  void UnregisterGraphicComponent(GCLib::GraphicComponentInterface* component);
  ComponentEntry* FindEntry(GCLib::GraphicComponentInterface* component);
  int GetRegisteredCount() const { return m_iRegistered; }
  int GetEntryCount() const { return m_Entries.Count(); }
  const ComponentEntry& GetEntry(int index) const { return m_Entries[index]; }
  // The track's own graphic components (its crowd, its effects), owned from here on: registered like
  // the vehicles' and, every frame, given the followed vehicle's position as their input's matrix,
  // since the track side reacts to the bike on show. Destroyed by DetachAll and with the manager.
  void AddTrackComponent(GCLib::GraphicComponentInterface* component);
  void RemoveTrackComponents();
  int GetTrackComponentCount() const { return m_TrackComponents.Count(); }
  GCLib::GraphicComponentInterface* GetTrackComponent(int index) const { return m_TrackComponents[index]; }

  // The result of the last group change (0 without registered components).
  int SetBehaviourGroups(int raceState, int pauseState);
  void DetachAll();
  void SetupWheelItems();
  void HookBehaviours();
  void StartForRace(PhysicsSimulation* simulation);
  // Every vehicle whose "Vehicle" model has flagged objects gets a reflection matrix, registered with
  // the world for each of those objects and run by the engine's thread manager; needs a world whose
  // engine has a thread manager.
  void AddDynamicReflections();
  // The world forgets every matrix's objects and the thread manager drops the matrices.
  void RemoveDynamicReflections();
  int GetReflectionCount() const { return m_Reflections.Count(); }
  const ReflectionEntry& GetReflection(int index) const { return m_Reflections[index]; }
  void Reset();
  // The drawn line (flag 0), then every drawn spline (flag 1), into the world.
  void TransferObjects();

  // Fills the drawn line with one quad across the spline at each distance (ascending; a distance
  // beyond the spline's length ends the list), each strip stopping where the asphalt ends.
  bool CreateDrawLine(KIV::CRenderDevice* device, float thickness, float lift, const float* distances, int count,
                      KIV::uint32 colour, const CZL_AdjMap* map, const CZL_SampledSpline* spline);
  // custom false: the game file settings' width and height and the colour 0x80FFFFFF.
  KIV::CZL_DrawableSpline* AddDrawableSpline(IGraphicResourceSource* source, const CZL_SampledSpline& spline,
                                             bool custom, float width, float height, KIV::uint32 colour);
  void SetSplineColour(const CObjectId& splineId, KIV::uint32 colour);
  int GetDrawableCount() const { return m_Drawables.Count(); }
  KIV::CZL_DrawableSpline* GetDrawable(int index) const { return m_Drawables[index]; }
  KIV::CZL_DrawableLine* GetDrawLine() const { return m_pDrawLine; }

  void Update();
  // After the race machine's update in a step: the animation kit's advance of this frame's update
  // starts on the kit's own thread, beside the rest of the step, when the step is the frame's last
  // (allowed below), no ragdoll drives a rider and the kit's step is known: the clock the update will
  // read once the step ticked it (the race not started: its next frame count). True when it started.
  bool StartAnimationAhead();
  // Waits for an advance started ahead and hands its products over (the graphics go, or the
  // frame's update does not come); whether one was running.
  bool FinishAnimationAhead();
  // Set by the step controller around each step: whether the frame's graphics update follows it.
  static void AllowAnimationAhead(bool allowed);
  // The vehicle view step (the end of Update): the game-side buffer of the world's thread data gets
  // one record per race view, of the first two, that follows a vehicle: the view's camera, the
  // capture point at the bike's "Vehicle" chassis (its physics position without one) and its yaw
  // frame; the buffer's record count says how many.
  void UpdateVehicleViews();
  float GetLastTime() const { return m_fLastTime; }
  float GetTimeOffset() const { return m_fTimeOffset; }
  bool AreScenesPending() const { return m_bScenesPending; }

  // The material test of the checkpoint strips: "TARMAC", "TUNNEL", "TARMAC1", "TARMAC2" or "WET".
  static bool IsAsphalt(const CZL_AdjMap* map, int triangleIndex);

 private:
  // Every module's OnNotify with a NotifyParams<N> record, in creation order.
  template <int N>
  void Broadcast(std::uintptr_t argument);
  void HookScenes();
  void UnhookBehaviours(GCLib::GraphicComponentInterface* component);
  void HookComponentBehaviours(GCLib::GraphicComponentInterface* component, CZL_BaseVehicle& vehicle);
  void BindWheels(CZL_BaseVehicle& vehicle, GCLib::GraphicComponentInterface* component);
  struct FrameClock {
    float time, step, offset;
  };
  // The update's time and step from the race's clock (and the offset the clock then has).
  FrameClock ClockOf(bool started, float raceTime, KIV::int32 frameCount) const;
  // The animation kit's module when only modules that share nothing with it update before it.
  GraphicModule::AnimKitModule* AheadAnimationKit() const;

  KIV::CGrowableArray<GraphicModule::IGraphicModule*> m_Modules;
  KIV::CGrowableArray<KIV::int32> m_StandardModules;
  KIV::CGrowableArray<CZL_BaseVehicle*> m_Vehicles;
  KIV::int32 m_iRegistered = 0;
  KIV::CGrowableArray<ComponentEntry> m_Entries;
  KIV::CGrowableArray<GCLib::GraphicComponentInterface*> m_TrackComponents;  // owned
  KIV::CGrowableArray<ReflectionEntry> m_Reflections;
  CAbsRace* m_pRace = nullptr;
  int m_iCameraLods = 0;  // camera-based levels of detail bound by the last hook
  float m_fLastTime = 0.0f;
  float m_fTimeOffset = 0.0f;
  KIV::int32 m_iViewCount = 0;
  KIV::CGrowableArray<KIV::CZL_DrawableSpline*> m_Drawables;
  KIV::CZL_DrawableLine* m_pDrawLine = nullptr;
  bool m_bScenesPending = false;
  CGameWorld* m_pWorld = nullptr;
};

// The graphic modules' name for the manager: the set that creates them, notifies them and runs them.
using GraphicModuleSet = CZL_GraphicsManager;
