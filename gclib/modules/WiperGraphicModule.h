#pragma once
// GraphicModule::WiperGraphicModule: water thrown up by the player's wheels lands as drops on his
// view, and the wipers of his vehicle sweep them once they have been there a moment. The drops fade
// out over the fading time; a burst begins again only once the vehicle has gone some way from where
// the last one began.
#include "genericlib/CObjectId.h"
#include "gclib/component/WiperItem.h"
#include "gclib/modules/GraphicModule.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "renderlib/afx/ZL_DropManager.h"

class CGameWorld;
class CZL_BaseVehicle;

namespace KIV::Metadata {
class Class;
}

namespace RenderLib {
class CWorldScene;
}  // namespace RenderLib

namespace GCLib {
class GraphicComponentInterface;
}

namespace GraphicModule {

class WiperGraphicModule : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kWiperGraphicModule;

  // Reflected as "WiperGraphicModule::Configuration".
  struct Configuration {
    static KIV::Metadata::Class* GetMetadata();
    CObjectId m_DropSceneId{"RaceWaterDrop"};
    float m_FadingTime = 5.0f;
    float m_SpeedEmissionFactor = 1.3f;
    float m_DelayStartWiper = 0.35f;
    float m_MaxWiperDuration = 8.0f;
    float m_MinDistanceBetweenDrops = 100.0f;  // squared metres
    CObjectId m_RaceSceneId{"RaceScene"};      // not read from data
  };
  // One wiper of the player's vehicle.
  struct WiperEntry {
    float lastAngle = 0.0f;
    // The component's; the entry goes once the component no longer holds it under its identifier, as
    // it frees an item it removes.
    GCLib::WiperItem* item = nullptr;
    // The item's component is the vehicle's child of this role, looked up again at each update: the
    // child is its own resource's and may go before the vehicle.
    KIV::uint64 role = 0;
    KIV::uint64 itemId = 0;  // read here, not from an item that may be freed
  };

  ~WiperGraphicModule() override;

  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override;
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override;
  void OnWorldSet(KIV::CWorld* world) override;
  void OnWorldCleared() override;
  // The drops and their pass are bound and the player's vehicle is known.
  bool IsReady() const override { return m_pDrops != nullptr && m_iDropPass >= 0 && m_pVehicle != nullptr; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void LoadConfig(CZL_XmlElement* element) override;
  void Update(float time, float deltaTime) override;

  // Every vehicle is a candidate; the local player's one is kept with its wipers, now or at the first
  // update that finds it marked.
  void AddVehicle(CZL_BaseVehicle* vehicle);
  void RemoveVehicle(const CZL_BaseVehicle* vehicle);
  void SetWorld(CGameWorld* world);
  // The scene's water-drop pass and its drop manager; false while the scene or the pass is missing.
  bool BindDrops();
  // The drops and the pass (index in the scene) the module drives.
  void BindDrops(RenderLib::CWorldScene* scene, int pass, RenderLib::CZL_DropManager* drops);

  // The drop amount of this frame from the wheels' water and the speed (0 in the air).
  float ComputeEmission() const;
  const Configuration& GetConfig() const { return m_Config; }
  CZL_BaseVehicle* GetVehicle() const { return m_pVehicle; }
  int GetWiperCount() const { return m_Wipers.Count(); }
  const WiperEntry& GetWiper(int index) const { return m_Wipers[index]; }
  float GetIntensity() const { return m_fIntensity; }
  bool AreDropsActive() const { return m_bDropsActive; }
  bool IsWiping() const { return m_bWiping; }
  RenderLib::CZL_DropManager* GetDrops() const { return m_pDrops; }
  // The blades the drops are wiped by (the first two wipers, in lens coordinates).
  int GetBladeCount() const { return m_iBlades; }
  const RenderLib::CZL_DropManager::WiperBlade& GetBlade(int index) const { return m_Blades[index & 1]; }

  static void Register();

 private:
  void TakeVehicle(CZL_BaseVehicle* vehicle);
  void CollectWipers(GCLib::GraphicComponentInterface* component, KIV::uint64 role);
  // The vehicle's child of the role, in the body for the vehicle's role and in the cockpit otherwise.
  GCLib::GraphicComponentInterface* FindWiperComponent(KIV::uint64 role) const;
  void SetDropPass(bool on);
  // The blades take their items' angles and sweep parameters (pivot, start, end and whether they
  // sweep) and go to the drops.
  void DriveBlades();
  // Drops the wipers whose component has removed their item and lets go of their blades.
  void ForgetRemovedItems();

  Configuration m_Config;
  CGameWorld* m_pWorld = nullptr;
  RenderLib::CWorldScene* m_pDropScene = nullptr;  // the world's
  int m_iDropPass = -1;
  RenderLib::CZL_DropManager* m_pDrops = nullptr;  // the pass's
  KIV::CGrowableArray<CZL_BaseVehicle*> m_Candidates;
  CZL_BaseVehicle* m_pVehicle = nullptr;
  KIV::CGrowableArray<WiperEntry> m_Wipers;
  RenderLib::CZL_DropManager::WiperBlade m_Blades[2];  // the drops keep pointers to them
  int m_iBlades = 0;
  float m_fIntensity = 0.0f;
  bool m_bDropsActive = false;
  bool m_bWiping = false;
  float m_fStartTime = 0.0f;
  KIV::GVector3 m_vStart{0.0f, 0.0f, 0.0f};
  KIV::uint32 m_uFrames = 0;
  int m_iBursts = 0;
};

}  // namespace GraphicModule
