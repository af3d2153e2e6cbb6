#pragma once
// The crew seated in a cockpit, driver and co-driver, animated by mixing short animations of the
// crew's animator from the cockpit input: gear changes, handbrake, steering, body lean, bumps,
// crashes, the end of a race and the co-driver's pace notes. The animations are found by name in the
// animator; the behaviour parameter "AnimationList" names the list file (an AnimationsInfoList) that
// files each one under its group ("GearUp", "SteeringLeft", ..., the empty group for pace notes)
// and tells which play as delta animations.
#include "cameralib/SecondOrderFilter.h"
#include "challenges/CodriverListener.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/GrowableArray.h"
#include "physics/reflection/VehicleObservers.h"

namespace KIV {
class CAnimation;
class CAnimator;
}  // namespace KIV

namespace GCLib {

class CockpitBehaviourInput;

// One animation of the crew's animator as a channel plays it.
class CrewAnimation {
 public:
  void Bind(KIV::CAnimator* animator, KIV::CAnimation* animation);
  // Adds the animation to the animator when it does not hold it.
  void Play();
  void Stop();
  void SetBlend(float weight);
  void SetTime(float seconds);
  float GetTime() const;
  void SetNormalisedTime(float u);
  float GetNormalisedTime() const;
  bool IsDelta() const;
  bool IsAdded() const { return m_bAdded; }
  float GetEndTime() const { return m_fEnd; }
  void Release();
  KIV::CAnimation* GetAnimation() const { return m_pAnimation; }
  // The animation's index in the animator, -1 when it does not hold it.
  int Index() const;

 private:
  KIV::CAnimator* m_pAnimator = nullptr;
  KIV::CAnimation* m_pAnimation = nullptr;
  float m_fStart = 0.0f;
  float m_fEnd = 0.0f;
  bool m_bActive = false;
  bool m_bAdded = false;
};

class CrewAnimationsBehaviour : public GraphicBehaviourInterface {
 public:
  enum Group : int {
    kGearDown = 0, kGearUp, kHandbrake, kLeverDown, kLeverUp, kSteeringLeft, kSteeringRight, kBodyLeft, kBodyRight,
    kCrash, kEndBad, kEndGood, kBump, kPacenote, kGroupCount
  };
  static constexpr KIV::uint32 kRandomMask = 0x075BD923u;
  static constexpr float kLeanScale = 14.715f;
  static constexpr float kLeanStep = 0.016f;
  static constexpr float kMaxLean = 0.4f;

  class CollisionListener : public Physics::VehicleCollisionsObserver {
   public:
    explicit CollisionListener(CrewAnimationsBehaviour* owner) : m_pOwner(owner) {}
    ~CollisionListener() override { m_Subscription.UnsubscribeAll(); }
    void OnCollision(const Physics::CollisionInfo& collision) override;
    SubscriberHelper<Physics::VehicleCollisionsObserver>& GetSubscription() { return m_Subscription; }

   private:
    CrewAnimationsBehaviour* m_pOwner;
    SubscriberHelper<Physics::VehicleCollisionsObserver> m_Subscription{this};
  };

  CrewAnimationsBehaviour();
  ~CrewAnimationsBehaviour() override;
  // The base attach, then the animations loaded (their result).
  bool Attach(GraphicComponentInterface* component) override;
  // The vehicle (a CZL_BaseVehicle): its collisions ask for the crash animation.
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override;
  void Update(BehaviourInput* input) override;

  // True when loaded; false (tried again next time) when the list cannot be read.
  virtual bool LoadAnimations();
  virtual void ResetAnimations();

  // The animator the crew plays on (the first of the component's model world at attach).
  void SetAnimator(KIV::CAnimator* animator) { m_pAnimator = animator; }
  KIV::CAnimator* GetAnimator() const { return m_pAnimator; }
  // Files an animation under a group; false when it is there already (or the group is unknown).
  bool AddToGroup(KIV::uint64 groupId, KIV::CAnimation* animation, bool delta);
  int GetGroupSize(int group) const { return m_Groups[group].Count(); }
  CrewAnimation& GetHandle(int group, int index) { return m_Groups[group][index]; }
  static int GroupOfId(KIV::uint64 groupId);

  void RequestCrash() { m_bCrashRequest = true; }
  Physics::VehicleCollisionsObserver& GetCollisionListener() { return m_Collisions; }
  void SetEndKind(int kind) { m_iEndKind = kind; }
  // The lean the filter gives for the lateral acceleration, and the normalised time it plays at.
  float GetLastLean() const { return m_fLastLean; }
  float GetLeanOutput() const { return m_Lean.m_Position; }
  bool IsLoaded() const { return m_bLoaded; }
  // The animation list's file name (the "AnimationList" parameter).
  const char* GetListName() const;

 protected:
  static CockpitBehaviourInput* CockpitOf(BehaviourInput* input);
  // A random index into a group of that size.
  int RandomIndex(int size);
  // Advances a playing channel's handle; false (handle stopped) when it has reached its end.
  static bool Advance(CrewAnimation& handle, float dt);
  // The filtered lean (both variants share the filter step).
  float StepLean(const CockpitBehaviourInput& input);
  void Restart();

  KIV::CGrowableArray<CrewAnimation> m_Groups[kGroupCount];
  // A reference on every filed animation: a stopped one leaves the animator and comes back.
  KIV::CGrowableArray<KIV::CAnimation*> m_Held;
  KIV::CAnimator* m_pAnimator = nullptr;
  bool m_bLoaded = false;
  KIV::int32 m_iRandom = 0;
  int m_iBump = 1, m_iCrash = 1, m_iPacenote = 1;  // 1 idle, 0 playing
  int m_iBumpPick = 0, m_iEndPick = -1, m_iPacenotePick = 0;
  int m_iEndKind = 0;
  bool m_bCrashRequest = false;
  float m_fImpact = 0.0f;
  SmorzerState m_Lean;
  float m_fLastLean = 0.0f;
  CollisionListener m_Collisions{this};
};

class CrewDriverBehaviour : public CrewAnimationsBehaviour {
 public:
  static constexpr KIV::uint32 kClassId = 0xB6312F3Fu;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override { ResetAnimations(); }
  void Update(BehaviourInput* input) override;
  void ResetAnimations() override;

  int GetGearDirection() const { return m_iGearDirection; }
  bool IsSteeringActive() const { return m_bSteeringActive; }
  bool IsTurningLeft() const { return m_bLeft; }
  void SetGearStyle(int style) { m_iGearStyle = style; }

 private:
  void Steering(const CockpitBehaviourInput& input);
  // True while the handbrake animation holds the frame.
  bool Handbrake(const CockpitBehaviourInput& input, float dt);
  void Gear(const CockpitBehaviourInput& input, float dt);
  void Lean(float c);

  int m_iGearStyle = 1;
  int m_iGearDirection = 0;
  int m_iLastGear = 0;
  int m_iHandbrake = 0;  // 0 idle, 1 playing
  bool m_bSteeringActive = false;
  bool m_bLeft = false;
};

class CrewCodriverBehaviour : public CrewAnimationsBehaviour {
 public:
  static constexpr KIV::uint32 kClassId = 0x874731CAu;

  class PacenoteListener : public CodriverListener {
   public:
    explicit PacenoteListener(CrewCodriverBehaviour* owner) : m_pOwner(owner) {}
    void OnNotification(const CodriverNotification& notification) override;

   private:
    CrewCodriverBehaviour* m_pOwner;
  };

  ~CrewCodriverBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override { ResetAnimations(); }
  // The vehicle's collisions as for the driver, and the pace notes its co-driver calls.
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override;
  void Update(BehaviourInput* input) override;
  void ResetAnimations() override;
  CodriverListener& GetPacenoteListener() { return m_Pacenotes; }
  // True while the listener hears a co-driver.
  bool HearsCodriver() const { return m_PacenoteSubscription.IsSubscribed(); }
  void RequestPacenote() { m_bPacenoteRequest = true; }

 private:
  void Lean(float c);
  PacenoteListener m_Pacenotes{this};
  SubscriberHelper<CodriverListener> m_PacenoteSubscription{&m_Pacenotes};
  bool m_bPacenoteRequest = false;
};

void RegisterCrewBehaviours();

}  // namespace GCLib
