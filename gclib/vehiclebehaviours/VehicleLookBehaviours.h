#pragma once
// What a vehicle and its rider look like beyond their animation: colours and fading pushed to the
// materials, detachable parts kept on the displayed body, occluder boxes, transparency when a photo
// camera comes inside the bike, the checkpoint gate's particles and the rider's dirt and damage tint.
#include "cameralib/CameraMng.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "gamelib/playelements/CheckpointsCounter.h"
#include "vehicle/damage/DamageComponent.h"

class CZL_BaseVehicle;
class DirtyPart;

namespace KIV {
class CObject3d;
class Material;
namespace Particle {
class Emitter;
}
}  // namespace KIV

namespace GCLib {

class DetachableItem;

// Material parameters written through the material synchroniser. The materials are counted: an
// item may go, and its meshes with their materials.
using MaterialTargets = IndexedMaterials;

class ColorBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x5D8E1F9Au;
  // "DIFFUSE", "AMBIENT", "SPECULAR", "FADING_COLOR", "ENV_REFLECTIVITY", "FADING_RATIO".
  static constexpr int kParamCount = 6;
  static const char* ParamName(int i);

  ~ColorBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  void Update(BehaviourInput* input) override;
  int GetTargetCount(int param) const { return m_Targets[param].Count(); }
  KIV::int32 GetAppliedCounter() const { return m_iCounter; }

 private:
  void Collect();
  MaterialTargets m_Targets[kParamCount];
  float m_Colours[4][4];  // diffuse, ambient, specular, fading colour
  float m_fReflectivity = 1.0f;
  float m_fFadingRatio = 0.0f;
  KIV::int32 m_iCounter = -0x7FFFFFFF;
};

class AttachPartBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x38C4725Au;
  AttachPartBehaviour() { m_uiExecutionFlags = IF_BEHAVIOUR_INPUT_EXISTS; }
  ~AttachPartBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void SetGameObject(void* gameObject) override { SetVehicle(static_cast<CZL_BaseVehicle*>(gameObject)); }
  // None resets every detachable item.
  void SetVehicle(CZL_BaseVehicle* vehicle);
  void Update(BehaviourInput* input) override;
  int GetItemCount() const { return m_Items.Count(); }
  // The correction handed to the items: identity unless the body follows an external transform, then
  // the rigid inverse of the physics body times the displayed matrix.
  static KIV::GMatrix Correction(const KIV::GMatrix& body, bool external, const KIV::GMatrix& displayed);

 private:
  KIV::CGrowableArray<DetachableItem*> m_Items;
  CZL_BaseVehicle* m_pVehicle = nullptr;
};

class OcclusionBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x559CA188u;
  struct Config {
    static KIV::Metadata::Class* GetMetadata();
    char name[257] = {};
    KIV::GVector3 scale_{1, 1, 1};
    KIV::GVector3 offset_{0, 0, 0};
  };
  struct OccluderInfo {
    static KIV::Metadata::Class* GetMetadata();
    KIV::CObject3d* parent = nullptr;    // counted
    KIV::CObject3d* occluder = nullptr;  // counted
    KIV::GVector3 halfExtents;
    KIV::GVector3 relative;
    Config m_pConfig;
  };
  struct OccluderInfoArray {
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<OccluderInfo> oConfig;
  };

  OcclusionBehaviour();
  ~OcclusionBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  void Update(BehaviourInput*) override {}
  int GetOccluderCount() const { return m_Occluders.oConfig.Count(); }
  const OccluderInfo& GetOccluder(int i) const { return m_Occluders.oConfig[i]; }
  static KIV::GMatrix OccluderMatrix(const OccluderInfo& info);

 private:
  OccluderInfoArray m_Occluders;
};

class AlphaOnCameraCollisionBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xCB1C36F6u;
  class CameraListener : public cameralib::CZL_CameraMng::Listener {
   public:
    explicit CameraListener(AlphaOnCameraCollisionBehaviour* owner) : m_pOwner(owner) {}
    void OnCameraChanged(const cameralib::CZL_CameraMng::CameraSwitchParams& params) override;

   private:
    AlphaOnCameraCollisionBehaviour* m_pOwner;
  };

  AlphaOnCameraCollisionBehaviour();
  ~AlphaOnCameraCollisionBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  void Update(BehaviourInput* input) override;
  void SetCameraManager(cameralib::CZL_CameraMng* manager);
  cameralib::CZL_CameraMng* GetCameraManager() const { return m_pCameraManager; }
  void ComputeThreshold();
  // An object given here is kept even when it is not one of the items' (the rider watches its bike's);
  // the items' own root (or none) is followed through their changes as a root found there is. Called
  // after Attach (as the race does): the root is compared with the items' when it is given, and before
  // Attach there are no items, so even their own root would be kept as one from elsewhere.
  void SetRootObject(KIV::CObject3d* root);
  KIV::CObject3d* GetRootObject() const { return m_pRoot; }
  float GetThreshold() const { return m_fThreshold; }
  // The camera-inside flag for a squared distance.
  bool IsInside(float squaredDistance) const;

 private:
  // The first "ROOT" object of the items (null for none).
  KIV::CObject3d* ItemsRoot() const;
  // Holds the items' root, found again once they change while it is followed.
  void FindRoot();

  // Counted: the component frees a removed object while the behaviour still reads it each update.
  KIV::CObject3d* m_pRoot = nullptr;
  // False only once SetRootObject gave a root from elsewhere.
  bool m_bRootFromItems = true;
  float m_fThreshold = 0.0f;
  float m_fRadiusFactor = 2.0f;
  float m_fTransparencyLimit = 0.6f;
  KIV::uint8 m_LastFlags[2] = {0, 0};
  cameralib::CZL_CameraMng* m_pCameraManager = nullptr;
  CameraListener m_Listener{this};
  SubscriberHelper<cameralib::CZL_CameraMng::Listener> m_Subscription;
};

class CheckpointsParticlesBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xED38A73Eu;
  ~CheckpointsParticlesBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Update(BehaviourInput* input) override;
  void OnCheckpoint(CheckpointsCounter::CheckPointEventParams& params);
  int GetEmitterCount(int group) const { return m_Groups[group].emitters.Count(); }
  KIV::Particle::Emitter* GetEmitter(int group, int i) const { return m_Groups[group].emitters[i]; }

 private:
  struct Group {
    KIV::CGrowableArray<KIV::Particle::Emitter*> emitters;
    KIV::CGrowableArray<float> rates;  // two per emitter: rate, spread
  };
  RegistryMethodHandler<CheckpointsParticlesBehaviour, CheckpointsCounter::CheckPointEventParams> m_Handler;
  Group m_Groups[2];  // "LEFT", "RIGHT"
  bool m_bJustMoved = true;
};

class RiderDirtBehaviour : public GraphicBehaviourInterface, public DamageObserver {
 public:
  static constexpr KIV::uint32 kClassId = 0xEBBFCE53u;
  struct Zone {
    KIV::uint64 id = 0;
    float colour[4] = {1, 1, 1, 1};
    KIV::uint32 semantic = 0;
    int damageIndex = -1;
    MaterialTargets targets;
  };

  RiderDirtBehaviour();
  ~RiderDirtBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override { m_fLastMean = -1.0f; }
  void ClearGameObject() override;
  void SetGameObject(void* gameObject) override;
  void Update(BehaviourInput* input) override;
  // Watches the damage and dirt given (either may be null); what SetGameObject takes from the vehicle.
  void SetSources(DamageComponent* damage, DirtyPart* const rims[4], int fineType, int coarseType);
  void ApplyDamage();
  // Reads one zone text ("ColorRef=...|Semantic=..."); false when it names nothing.
  static bool ParseZone(const char* text, Zone& zone);
  float GetLastMean() const { return m_fLastMean; }
  int GetZoneCount() const { return m_Zones.Count(); }
  const Zone& GetZone(int i) const { return *m_Zones[i]; }
  // The rims' mean dirt, 0 without a rim.
  float DirtMean() const;

  void OnGlassBroken(const int&) override {}
  void OnLightBroken(const int&) override {}
  void OnDamage() override { ApplyDamage(); }
  void OnScratch() override {}
  void OnDamageChanged() override { ApplyDamage(); }
  void OnWreck() override {}

 private:
  void Push(const Zone& zone, float alpha) const;
  // Takes the damage and the rims of the vehicle set; true when a rim was found.
  bool BindVehicle();
  // The local player's rider says what his wheels ride on, what his rims carry and what his suit's
  // material took of the last values queued.
  void LogPlayersSuit(float mean);
  KIV::CGrowableArray<Zone*> m_Zones;
  CZL_BaseVehicle* m_pVehicle = nullptr;
  bool m_bBound = false;
  DamageComponent* m_pDamage = nullptr;
  SubscriberHelper<DamageObserver> m_Subscription;
  DirtyPart* m_Rims[4] = {nullptr, nullptr, nullptr, nullptr};
  int m_iFine = -1;
  int m_iCoarse = -1;
  float m_fLastMean = -1.0f;
  const void* m_pLoggedGround = nullptr;  // the player's ground last named
  bool m_bReadBack = false;               // the player's values were queued: read them back next update
};

}  // namespace GCLib
