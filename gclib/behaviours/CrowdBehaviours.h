#pragma once
// The trackside crowd: spectators, photographers and marshals are instances of instancing models
// whose skeleton is driven by one shared animator per group, so every instance of a group plays what
// its animator plays. Four behaviours of the track's graphic component bring them to life:
// - CrowdCollAnimBehaviour: the spectators near a vehicle's collision play "StartCollisionAnim";
// - CrowdReactionBehaviour: the spectators near the observed vehicle play "StartBusyAnim";
// - PhotographersBehaviour: photographers near the vehicle play "StartPhotoAnim" and fire the flash
//   emitters in their hands;
// - CrowdLevelBehaviour: hides the "Medium" and "High" crowd groups by the crowd level (parameter
//   "Level", default 2).
// The instances of a category (the "PhyType" text of the models: "ReactionBehaviour1" collision,
// "ReactionBehaviour3" busy, "ReactionBehaviour2" photographers) are indexed by a key, their distance
// along the track spline (x 100, photographers in whole metres). A reaction plays the group's reaction
// animation in a window of the animator's timeline, blended in and out against its idle animation;
// the animator then rests for a cooldown before it reacts again.
#include "gclib/behaviours/ObserverBehaviour.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/render/Particle.h"

class CAbsRace;
class CZL_SampledSpline;
class CZL_SplineInfo;
namespace KIV {
class CAnimator;
class CInstancingLODModel3d;
class CObject3d;
class CWorld;
}  // namespace KIV

namespace GCLib {

// The key of a spline sample: resolution x its distance to the spline's end, truncated.
KIV::uint32 SplineDistanceKey(KIV::uint32 resolution, const CZL_SplineInfo& sample);

class CrowdReactionController {
 public:
  static constexpr KIV::uint32 kKeyScale = 100;

  struct CrowdInstance {
    KIV::uint32 key = 0;
    KIV::CInstancingLODModel3d* model = nullptr;
    KIV::CObject3d* bone = nullptr;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    KIV::CAnimator* animator = nullptr;
    KIV::int32 animationIndex = -1;
  };
  struct FlashUse {
    KIV::Particle::Emitter* emitter = nullptr;
    KIV::Particle::EmitterParam param;
    KIV::int32 instance = -1;
    bool firing = false;
  };
  struct PlayingReaction {
    KIV::CAnimator* animator = nullptr;
    float blend = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    KIV::int32 idle = -1;
    KIV::CGrowableArray<KIV::int32> instances;
    KIV::CGrowableArray<FlashUse> flashes;
  };
  struct Cooldown {
    KIV::int32 remaining = 0;
    KIV::CAnimator* animator = nullptr;
  };

  // The reaction animation's name, the blend step per update and the cooldown in updates.
  CrowdReactionController(const char* animation, float blendStep, KIV::int32 cooldown);
  ~CrowdReactionController();
  CrowdReactionController(const CrowdReactionController&) = delete;
  CrowdReactionController& operator=(const CrowdReactionController&) = delete;

  void SetSpline(const CZL_SampledSpline* spline) { m_pSpline = spline; }
  const CZL_SampledSpline* GetSpline() const { return m_pSpline; }
  // Indexes the instances of the category in the world's objects and animators; keys are the nearest
  // sample's distance times the key scale. Photographers name their hand bones (the first found
  // counts; a skeleton with none is skipped). Answers the number indexed.
  int Index(KIV::CWorld* world, const char* category, KIV::uint32 keyScale, const char* const* handBones = nullptr,
            int handBoneCount = 0);
  // Adds one instance in key order (a key already held is raised until it is free); its index.
  int AddInstance(const CrowdInstance& instance);
  void Clear();

  // The first indexed instance whose key is not below the key (the instance count when none is).
  int LowerBound(KIV::uint32 key) const;
  // Starts (or joins) the reaction of the instance's animator; false when it rests or is out of range.
  bool StartReaction(int instance);
  // Counts the cooldowns down, then blends every playing reaction and ends those outside their window.
  void Update();

  // Cooldowns counted per start attempt instead of per update, with this cooldown (photographers).
  void SetCountCooldownOnStart(bool on) { m_bCooldownOnStart = on; }
  // Flash emitters handed to the instances that join a reaction in turn (null: none).
  void SetFlashEmitters(KIV::CGrowableArray<KIV::Particle::Emitter*>* emitters,
                        KIV::CGrowableArray<KIV::Particle::EmitterParam>* params) {
    m_pFlashEmitters = emitters;
    m_pFlashParams = params;
  }
  int GetNextFlash() const { return m_iNextFlash; }

  KIV::uint64 GetAnimationId() const { return m_AnimationId; }
  float GetBlendStep() const { return m_fBlendStep; }
  KIV::int32 GetCooldown() const { return m_iCooldown; }
  int GetInstanceCount() const { return m_Instances.Count(); }
  const CrowdInstance& GetInstance(int index) const { return m_Instances[index]; }
  int GetPlayingCount() const { return m_Playing.Count(); }
  const PlayingReaction& GetPlaying(int index) const { return m_Playing[index]; }
  bool IsResting(const KIV::CAnimator* animator) const;
  int GetCooldownCount() const { return m_Cooldowns.Count(); }

 private:
  void CountDown(bool dropAtZero);

  KIV::uint64 m_AnimationId;
  float m_fBlendStep;
  KIV::int32 m_iCooldown;
  const CZL_SampledSpline* m_pSpline = nullptr;
  KIV::CGrowableArray<CrowdInstance> m_Instances;
  KIV::CGrowableArray<Cooldown> m_Cooldowns;
  KIV::CGrowableArray<PlayingReaction> m_Playing;
  bool m_bCooldownOnStart = false;
  KIV::CGrowableArray<KIV::Particle::Emitter*>* m_pFlashEmitters = nullptr;
  KIV::CGrowableArray<KIV::Particle::EmitterParam>* m_pFlashParams = nullptr;
  int m_iNextFlash = 0;
};

// What the track's crowd behaviours share: the track spline (the set one, else the current race's
// main spline) and the index built once the spline is known.
class CrowdTrackBehaviour {
 public:
  virtual ~CrowdTrackBehaviour() = default;
  // Re-indexes an attached behaviour.
  void SetTrackSpline(const CZL_SampledSpline* spline);
  const CZL_SampledSpline* GetTrackSpline() const;

 protected:
  // True once indexed (tries again while no spline is known).
  bool EnsureIndexed();
  virtual void BuildIndex() = 0;
  const CZL_SampledSpline* m_pTrackSpline = nullptr;
  KIV::CWorld* m_pCrowdWorld = nullptr;
  bool m_bIndexed = false;
};

class CrowdCollAnimBehaviour : public ObserverBehaviour<VehicleCollisionObs<CrowdCollAnimBehaviour>>, public CrowdTrackBehaviour {
 public:
  static constexpr KIV::uint32 kClassId = 0xB26EFD57u;
  static constexpr float kSquaredReactionDistance = 1000.0f;
  static constexpr float kMinimumSpeed = 20.0f * 1000.0f / 3600.0f;

  CrowdCollAnimBehaviour();
  ~CrowdCollAnimBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Update(BehaviourInput* input) override;
  VehicleCollisionObs<CrowdCollAnimBehaviour>& GetObserver() override;
  void OnVehicleCollision(const Physics::CollisionInfo& collision);
  // The collisions of every vehicle of the race reach the behaviour (an earlier race's are dropped).
  void SubscribeRace(CAbsRace* race);

  CrowdReactionController& GetController() { return m_Controller; }

 private:
  void BuildIndex() override;
  CrowdReactionController m_Controller;
  CAbsRace* m_pSubscribedRace = nullptr;
};

class CrowdReactionBehaviour : public GraphicBehaviourInterface, public CrowdTrackBehaviour {
 public:
  static constexpr KIV::uint32 kClassId = 0x74490EBCu;
  static constexpr KIV::uint32 kKeyWindow = 20 * CrowdReactionController::kKeyScale;
  static constexpr int kMaxExamined = 10;

  CrowdReactionBehaviour();
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  // The vehicle position is the input's physics matrix.
  void Update(BehaviourInput* input) override;
  void CheckProximity(const KIV::GVector3& position);

  CrowdReactionController& GetController() { return m_Controller; }

 private:
  void BuildIndex() override;
  // CheckProximity with the nearest sample found (none: nothing reacts).
  void ReactNear(const CZL_SplineInfo* sample);
  CrowdReactionController m_Controller;
};

class PhotographersBehaviour : public GraphicBehaviourInterface, public CrowdTrackBehaviour {
 public:
  static constexpr KIV::uint32 kClassId = 0x8D2AA628u;
  static constexpr KIV::uint32 kKeyWindow = 20;
  static constexpr KIV::int32 kCooldown = 340;

  PhotographersBehaviour();
  ~PhotographersBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Update(BehaviourInput* input) override;
  void CheckProximity(const KIV::GVector3& position);
  bool StartPhoto(int instance) { return m_Controller.StartReaction(instance); }
  void UpdateReactions() { m_Controller.Update(); }

  CrowdReactionController& GetController() { return m_Controller; }
  int GetFlashEmitterCount() const { return m_FlashEmitters.Count(); }
  KIV::Particle::Emitter* GetFlashEmitter(int index) const { return m_FlashEmitters[index]; }
  const KIV::Particle::EmitterParam& GetFlashParam(int index) const { return m_FlashParams[index]; }

 private:
  void BuildIndex() override;
  // CheckProximity with the nearest sample found (none: no photo starts).
  void PhotographNear(const CZL_SplineInfo* sample);
  void CollectFlashEmitters();
  void ReleaseFlashEmitters();
  KIV::CGrowableArray<KIV::Particle::EmitterParam> m_FlashParams;
  KIV::CGrowableArray<KIV::Particle::Emitter*> m_FlashEmitters;  // a reference held on each
  CrowdReactionController m_Controller;
};

class CrowdLevelBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xA7B8ADD0u;

  CrowdLevelBehaviour();
  KIV::uint32 GetClassId() const override { return kClassId; }
  // Collects the "High" and "Medium" groups of the items, then applies the level.
  bool Attach(GraphicComponentInterface* component) override;
  void Update(BehaviourInput* input) override { (void)input; }

  // 0: every object back at its base matrix, then "High" hidden; 1: every object back; 2: "High"
  // and "Medium" hidden; others: nothing.
  void SetLevel(KIV::int32 level);
  KIV::int32 GetLevel() const { return m_iLevel; }
  // The objects of the item's entries tagged with the level id that the level's group lacks; the
  // number added ("High": group 1, "Medium": group 0, others none).
  int CollectLevelObjects(const GraphicItem& item, KIV::uint64 levelId);
  const KIV::CGrowableArray<KIV::CObject3d*>& GetGroup(int group) const { return m_Groups[group]; }

 private:
  void Hide(int group);
  KIV::int32 m_iLevel = 2;
  KIV::CGrowableArray<KIV::CObject3d*> m_Groups[2];
  KIV::CGrowableArray<KIV::CObject3d*> m_Objects;
  KIV::CGrowableArray<KIV::GMatrix> m_BaseMatrices;
};

void RegisterCrowdBehaviours();

}  // namespace GCLib
