#pragma once
// The state animation module: small state machines of skeletal animations on animated track objects
// (the flag marshals). Its element lists the states, each with an animation and transitions:
//
//   <Module Name="StateAnimation" ClassId="0x59A7011E7BFA789F">
//     <State Name="Idle"><Animation type="Loop">MarshalIdle</Animation><Transition to="Wave" type="StartCicle"/></State>
//     <State Name="Wave"><Animation>MarshalWave</Animation><Transition to="Idle" type="AnimationFinished"/></State>
//   </Module>
//
// At world load it collects the animators that carry a state's animation and orders them by their
// place along the main track spline; a flag zone event ("Race/YellowFlag", "Race/GreenFlag",
// "Race/BlueFlag", "Race/Chequered") starts the machine of every animator inside the zone's stretch,
// and the end of the zone moves them on along "StartCicle". Each frame an instance whose animator has
// stopped follows its state's "AnimationFinished" transition.
#include "gamelib/raceelements/FlagsNotifierRaceElement.h"
#include "gclib/modules/GraphicModule.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"

class CAbsRace;
class CZL_SampledSpline;
namespace KIV {
class CAnimator;
class CWorld;
}  // namespace KIV

namespace GraphicModule {

class StateAnimationModule : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kStateAnimationModule;

  enum TransitionType : KIV::int32 { kStartCicle = 0, kEndCicle = 1, kAnimationFinished = 2 };

  struct StateTransition {
    KIV::int32 type = kStartCicle;
    CObjectId targetName;
    KIV::int32 targetIndex = -1;
  };
  struct AnimationState {
    CObjectId name;
    CObjectId animation = CObjectId("");
    bool loop = false;
    KIV::int32 animationIndex = -1;
    KIV::CGrowableArray<StateTransition> transitions;
  };
  struct PlacedAnimator {
    float key = 0.0f;
    KIV::CAnimator* animator = nullptr;
  };
  struct AnimationInstance {
    KIV::int32 zoneId = 0;
    KIV::int32 priority = 0;
    KIV::int32 state = 0;
    KIV::CAnimator* animator = nullptr;
  };

  StateAnimationModule();
  ~StateAnimationModule() override;

  // 4 the world (its animators collected), 6 the race (its main spline); after either the animators
  // are placed once both are known.
  void OnWorldSet(KIV::CWorld* world) override;
  void OnRaceSet(CAbsRace* race) override;
  bool IsReady() const override { return m_Placed.Count() > 0; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  // Every active instance back to state 0.
  void Reset() override;
  void LoadConfig(CZL_XmlElement* element) override;
  void Update(float time, float deltaTime) override;

  // The stretch a zone event names, with its colour (not used).
  void OnZone(const float colour[4], const FlagZoneDescriptor& zone);
  // False (nothing changed) for a state index outside the states.
  bool SetState(AnimationInstance& instance, int index);
  // The target of the first "StartCicle" transition of a state; -1 when it has none.
  int FindTransitionTarget(int state, KIV::int32 type = kStartCicle) const;

  // The spline the animators are placed along when no race gives one (a world shown without a race).
  void SetTrackSpline(const CZL_SampledSpline* spline);

  int GetStateCount() const { return m_States.Count(); }
  const AnimationState& GetState(int index) const { return m_States[index]; }
  int GetAnimatorCount() const { return m_Animators.Count(); }
  int GetPlacedCount() const { return m_Placed.Count(); }
  const PlacedAnimator& GetPlaced(int index) const { return m_Placed[index]; }
  int GetInstanceCount() const { return m_Instances.Count(); }
  const AnimationInstance& GetInstance(int index) const { return m_Instances[index]; }

  static void Register();

 private:
  void OnYellow(FlagZoneDescriptor& zone);
  void OnGreen(FlagZoneDescriptor& zone);
  void OnBlue(FlagZoneDescriptor& zone);
  void OnChequered(FlagZoneDescriptor& zone);
  void CollectAnimators();
  void PlaceAnimators();
  const CZL_SampledSpline* MainSpline() const;
  // Collects and places the animators again when the world's content changed.
  void Refresh();

  KIV::CGrowableArray<PlacedAnimator> m_Placed;
  KIV::CGrowableArray<AnimationState> m_States;
  KIV::CGrowableArray<AnimationInstance> m_Instances;
  RegistryMethodHandler<StateAnimationModule, FlagZoneDescriptor> m_Yellow;
  RegistryMethodHandler<StateAnimationModule, FlagZoneDescriptor> m_Green;
  RegistryMethodHandler<StateAnimationModule, FlagZoneDescriptor> m_Blue;
  RegistryMethodHandler<StateAnimationModule, FlagZoneDescriptor> m_Chequered;
  KIV::CGrowableArray<KIV::CAnimator*> m_Animators;  // sorted, distinct
  KIV::CWorld* m_pWorld = nullptr;
  CAbsRace* m_pRace = nullptr;
  const CZL_SampledSpline* m_pSpline = nullptr;
  int m_iSeenAnimators = -1;
  KIV::CWorld* m_pSeenSource = nullptr;
};

}  // namespace GraphicModule
