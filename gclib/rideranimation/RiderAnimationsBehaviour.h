#pragma once
// GCLib::RiderAnimationsBehaviour: animates one rider. It makes the rider's actor from the loaded
// animation project, binds the rider's skinned models to it and, every frame, turns the rider input
// (the bike's speed, lean, brakes, the rider's tuck, fall and requests) into the blend setup's
// parameters by name, places the model and the actor, and hands a fallen rider to the ragdoll. The
// kit's frame then advances the actor through the rider callback, which writes the palettes, the
// bounding box and the joint world matrices back.
#include <cstdint>
#include <vector>

#include "animation/mcore/Matrix.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/rideranimation/AKITActorObject.h"
#include "gclib/rideranimation/ActorInstanceCallbacks.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/RiderAnimationParams.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/render/BoundingBox.h"

class CZL_BaseVehicle;

namespace AnimKit {
class BlendSetupInstance;
}
namespace KIV {
class CObject3d;
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace MCore {
class Attribute;
}
namespace Physics {
class Rider;
class World;
}
namespace ResourceManagement {
class GraphicResourceManagerBase;
}

class CZL_PhysicsComponent;

namespace GCLib {

class AKITProject;
class RiderBehaviourInput;

// The values the game feeds the blend setup: each property feeds the parameter of its name.
struct RiderComponentEFxInput {
  float Speed = 0, BikeSpeed = 0, Lean = 0, BikeLean = 0, RiderElevation = 0, RiderWeight = 0, TuckedIn = 0,
        BikeElevation = 0, Accelerator = 0, EFXValueForaGamba = 0;
  bool BrakeRear = false;
  float BrakeFront = 0, Clutch = 0, ChangeGear = 0, PreTurnLegOut = 0, FootOut = 0;
  bool ActivateJump = false, ActivateBurnout = false, ActivateReverse = false, ActivateLookBack = false,
       ActivateFall = false;
  KIV::int32 PoseBeforeStart = 0;
  bool ActivatePoseBeforeStart = false, ActivateEndRace = false, ActivateEndStartingGrid = false,
       ActivateEndRaceGood = false, ActivateEndRaceBad = false, ActivateIdle = false;
  KIV::int32 TypeTurn = 0, TypeWin = 0, TypeLose = 0, ForceAnim = 0;
  float EstimateFallImpactTime = 0;
  bool FallTrackCollision = false;
  KIV::GVector3 InitialSpeedVec{0, 0, 0};
  KIV::int32 TypeAnimFall = 0, TypeTerrain = 0, TypeAnimWobble = 0, TypeAnimBadEvents = 0;
  float SkidLeft = 0, SkidRight = 0;
  KIV::int32 TrickAnim = 0, SpecialAnim = 0;
  float TrickAnimTime = 0;
  KIV::int32 TypeSGrid = 0, LOD = 0, TypeAnimLineCross = 0;
  bool IsFlying = false;
  KIV::int32 RandomValue = 0;
  static KIV::Metadata::Class* GetMetadata();
};

// The inverse-kinematics targets, in the rider's frame.
struct RiderComponentEFxIK {
  KIV::GVector3 LeftHandlePosition{0, 0, 0}, RightHandlePosition{0, 0, 0}, LeftHandleRotation{0, 0, 0},
      RightHandleRotation{0, 0, 0}, LeftFootPosition{0, 0, 0}, RightFootPosition{0, 0, 0},
      LeftHandlePositionOffset{0, 0, 0}, RightHandlePositionOffset{0, 0, 0}, LeftFootPositionOffset{0, 0, 0},
      RightFootPositionOffset{0, 0, 0};
  static KIV::Metadata::Class* GetMetadata();
};

// Blend-setup parameters paired with the record members of their names, one list per value type.
class AKITParameterBinding {
 public:
  // Pairs every parameter of the instance's setup with the record's property of the same name and
  // the same value type; others are left out.
  void Build(void* record, const KIV::Metadata::Class* cls, AnimKit::BlendSetupInstance* instance);
  // Copies each member's value into its parameter.
  void Apply() const;
  void Clear();
  int GetPairCount() const;
  // Whether a parameter takes its value from that member of the record.
  bool Reads(const void* member) const;

 private:
  struct Pair {
    MCore::Attribute* attribute;
    const void* source;
  };
  std::vector<Pair> m_pairs[6];  // float, int32, bool, vector 2, 3, 4
};

class RiderAnimationsBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xAEFDBBBEu;
  using AnimationParams = rideranim::AnimationParams;
  using AnimRiderParams = rideranim::AnimRiderParams;
  static constexpr int kLeanWindow = 30;
  static constexpr int kVehicleSlots = GraphicModule::AnimKitModule::kVehicleSlots;

  // The behaviour's model is the object of its first graphic item named by behaviourModelId (the
  // item's first object when none is named); modelIds are the skinned models bound to the actor
  // (the behaviour's model when none are given).
  explicit RiderAnimationsBehaviour(KIV::uint64 behaviourModelId = 0, std::vector<KIV::uint64> modelIds = {});
  ~RiderAnimationsBehaviour() override;

  bool Attach(GraphicComponentInterface* component) override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  void Reset() override;
  // The vehicle (a CZL_BaseVehicle) the rider rides: its ragdoll, its physics rider, the joint
  // destinations of its vehicle slot.
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override;
  void Update(BehaviourInput* input) override;

  // The bike's reference objects (feet, handles, handlebar bone, rider position); null clears them.
  void LinkBike(GraphicComponentInterface* bike);
  // Links every rider animation behaviour of the rider's component to the bike (null unlinks);
  // the number of behaviours linked.
  static int LinkRiderToBike(GraphicComponentInterface* rider, GraphicComponentInterface* bike);
  // Whether one of the rider component's animation behaviours is placed on a bike node.
  static bool IsSeatedOnBike(const GraphicComponentInterface* rider);
  // Whether one of the rider component's animation behaviours found both handles, both foot
  // rests and the handlebar bone on its bike.
  static bool ReachesBike(const GraphicComponentInterface* rider);
  // After the kit advanced the actor: palettes and box; the rest is handed over after the advance.
  void PostUpdate();
  // One frame's mapping of the input to the parameter record (the time step is the input's).
  void MapInputs(const RiderBehaviourInput& input);

  bool IsAnimatedThisFrame() const { return m_bAnimate; }
  // Whether the drawn body takes this frame's pose (its skin palette): seen in a view, not hidden,
  // and at a drawn level that is still skinned. The pose itself is made for every rider.
  bool IsSkinnedThisFrame() const { return m_bSkinned; }
  // The animation level the rider is drawn at (the input's, handed out by the level-of-detail slots).
  KIV::int32 GetDrawnLevel() const { return m_iDrawnLevel; }
  // The index of the vehicle the rider rides (-1 before he is handed one).
  int GetVehicleIndex() const { return m_iVehicleIndex; }
  bool IsReplayPlayback() const { return m_bReplayPlayback; }
  bool IsPlayer() const { return m_bPlayer; }
  void SetPlayer(bool player) { m_bPlayer = player; }
  const RiderComponentEFxInput& GetInputRecord() const { return m_Input; }
  RiderComponentEFxInput& GetInputRecord() { return m_Input; }
  // The targets as last computed. A grip's turn that no parameter reads (the shipped setup reads
  // none) is made from the grip's kept aim here, when asked for, instead of on every frame: the
  // turns in the record are current as of this call, and a reference kept past a later update shows
  // that update's places but not its unread turns until asked again. The record is written by the
  // updates with no lock, so ask for it and read it on the update thread only.
  const RiderComponentEFxIK& GetIKRecord();
  AKITActorObject& GetActorObject() { return m_Actor; }
  RiderAnimCallBack& GetCallBack() { return m_CallBack; }
  KIV::CObject3d* GetRiderModel() const { return m_pRiderModel; }
  // The bike node the riding rider is placed on (null until linked to a bike that has one).
  KIV::CObject3d* GetRiderPosition() const { return m_pRiderPos; }
  const MCore::Matrix& GetPlacement() const { return m_Placement; }
  const AKITParameterBinding& GetInputBinding() const { return m_InputBinding; }
  const AKITParameterBinding& GetIKBinding() const { return m_IKBinding; }
  const KIV::CAABoundingBox& GetBox() const { return m_Box; }
  // The joint world matrix destination (the dummy while unbound) and the joint it takes.
  const KIV::GMatrix* GetJointDestination(int which) const { return m_JointDest[which & 1]; }
  int GetJointIndex(int which) const { return m_JointIndex[which & 1]; }
  const KIV::GMatrix& GetDummyMatrix() const { return m_Dummy; }
  // How far the posed hands are from the bike's grips and the feet from its foot rests (the larger
  // of each pair, metres, in the world); false without a bike's grips and rests or the kit's limbs.
  bool MeasureReach(float& hands, float& feet) const;

  // Where the behaviours find the animation resources; the set manager's when none is given.
  static void SetResourceManager(ResourceManagement::GraphicResourceManagerBase* manager);
  // What tells the behaviours that the race plays recorded frames back (none: never).
  static void SetReplayPlaybackQuery(bool (*query)());

 private:
  struct BoundModel {
    KIV::CObject3d* object = nullptr;
    int row = -1;
    KIV::CGrowableArray<KIV::GMatrix> palette;
    // The palette's floats as the advance left them, copied where the advance ran (it may be another
    // thread): the hand-over gives the buffers this storage instead of copying the palette there.
    std::vector<float> staged;
    bool isStaged = false;
  };

  AKITProject* FindProject(KIV::uint64 typeId, KIV::uint64 labelId) const;
  float LeanAverage(float* window, int& next, int size, float value);
  void ComputeIK();
  // Makes each grip's turn still owed from its kept aim.
  void MakePendingGripTurns();
  void PlaceAndRagdoll(RiderBehaviourInput& input);
  // Tells, once a rider has ridden a while, how close his limbs stayed to the grips and rests.
  void WatchReach();
  // Tells each state of his blend setup the first time he enters it (while the rider log is on).
  void WatchStates();
  // Every node's local transform of the actor instance is finite.
  bool PoseIsFinite() const;
  // Where the pose made in PostUpdate goes: the models' buffers, the physics rider's body box, the
  // joints' world matrices; the reach watch.
  void HandOverPose();
  // The pelvis's height above the terrain under it (false when no ground is found below).
  bool PelvisAboveGround(const MCore::Vector3& pelvis, float& height) const;
  // The skeleton joints of the two joint-matrix names on the rider's model (0 when unnamed).
  void FindJointIndices();
  const rideranim::AnimRiderParams& RiderParams() const;
  void OnGateSelectionBegin();
  void OnGateSelectionEnd();
  static const KIV::CSkeleton* RiderSkeleton(const KIV::CObject3d* model);

  bool m_bPlayer = false;
  KIV::int32 m_iRandomState = 0;
  float m_LeanWindow[kLeanWindow] = {};
  int m_iLeanNext = 0;
  float m_BikeLeanWindow[kLeanWindow] = {};
  int m_iBikeLeanNext = 0;
  KIV::CObject3d* m_pRiderModel = nullptr;
  KIV::CObject3d* m_pRightFoot = nullptr;
  KIV::CObject3d* m_pLeftFoot = nullptr;
  KIV::CObject3d* m_pRightHandle = nullptr;
  KIV::CObject3d* m_pLeftHandle = nullptr;
  KIV::CObject3d* m_pHandleBone = nullptr;
  KIV::CObject3d* m_pRiderPos = nullptr;
  MCore::Matrix m_StandardPose;
  MCore::Matrix m_RiderFrame;
  KIV::GVector3 m_StandardPoseOffset{0, 0, 0};
  KIV::CObject3d* m_pBoundsReference = nullptr;
  MCore::Matrix m_Placement;
  std::vector<std::pair<KIV::GMatrix, KIV::CObject3d*>> m_Attached;
  bool m_bReplayPlayback = false;
  bool m_bAnimate = false;
  bool m_bSkinned = false;
  KIV::int32 m_iDrawnLevel = 0;
  Physics::Rider* m_pPhysicsRider = nullptr;
  // The vehicle's physics: its rider element may come after the behaviour was handed the vehicle.
  CZL_PhysicsComponent* m_pPhysics = nullptr;
  Physics::World* m_pRagdollWorld = nullptr;  // the vehicle's physics world, for the ragdoll
  int m_iVehicleIndex = -1;                    // the vehicle's index, for the log
  int m_iRagdollFrames = 0;                    // frames the running ragdoll has driven the rider
  bool m_bReachLogged = false;                 // the first reach targets on the bike were told
  bool m_bFallen = false;                      // the last input's fallen flag
  bool m_bDrawnRiding = false;                 // the last placement posed him riding
  MCore::Vector3 m_DrawnOrigin{0, 0, 0};       // where that placement drew the pose's origin
  int m_iSteadyRideFrames = 0;                 // frames posed riding (no transition), up to the report
  int m_iWatchedStateName = -1;                // the name id of the state last watched, and whether
  bool m_bWatchedStateRides = false;           // that name is the riding state's
  float m_fWorstHandReach = 0.0f;              // over those frames
  float m_fWorstFootReach = 0.0f;
  int m_iHandsHeldFrames = 0;                  // of those, the frames with both hands on the grips
  int m_iSkinnedFrames = 0;                    // of those, the frames his drawn body was skinned
  int m_iFullFrames = 0;                       // ... and drawn at animation level 0
  int m_iSkinnedHandsHeldFrames = 0;           // ... and drawn with both hands on the grips
  float m_fWorstSkinnedHandReach = 0.0f;
  int m_iFeetHeldFrames = 0;                   // and with both feet on the foot rests
  static constexpr uint32_t kGeometryLevelsTold = 3;
  int m_iGeometryLevelFrames[kGeometryLevelsTold] = {0, 0, 0};  // of those, by the instance's geometry level
  int m_iFinitePoseFrames = 0;                 // ... and with every node's transform finite
  std::vector<int> m_EnteredStates;            // the name ids of the states told
  RiderComponentEFxInput m_Input;
  RiderComponentEFxIK m_IK;
  AKITParameterBinding m_InputBinding;
  AKITParameterBinding m_IKBinding;
  // Per grip (left, right): whether the IK binding reads its turn, and, when it does not, the factors
  // of the aim the turn is made from once asked for, pending until then: the grip's local matrix with
  // its offset, the handlebar's matrix and the rider frame's inverse, multiplied in that order.
  struct GripAimFactors {
    MCore::Matrix local;
    MCore::Matrix handle;
    MCore::Matrix reference;
  };
  bool m_GripTurnRead[2] = {true, true};
  bool m_GripTurnPending[2] = {false, false};
  GripAimFactors m_GripAim[2];
  RiderAnimCallBack m_CallBack;
  AKITActorObject m_Actor;
  std::vector<BoundModel> m_Models;
  float m_fAngleMin = 0.0f;
  float m_fAngleMax = 1.0f;
  float m_fSpeedNormalizer = 0.015f;
  float m_fTuckPressTimer = 0.0f;
  float m_fTuckReleaseTimer = 0.0f;
  float m_fTimeStep = 0.0f;
  bool m_bParamsDirty = false;
  std::vector<KIV::uint64> m_ModelIds;
  KIV::uint64 m_uiBehaviourModelId;
  KIV::GMatrix m_Dummy = KIV::GMatrix::IDENTITY;
  KIV::GMatrix* m_JointDest[2] = {&m_Dummy, &m_Dummy};
  int m_JointIndex[2] = {0, 0};
  // The actor's nodes of the left and right hand, then the left and right foot (-1: none), found
  // once its instance is made: the instance and its nodes stay until the behaviour goes.
  int m_ReachNodes[4] = {-1, -1, -1, -1};
  // The inverse of each joint's bind matrix, kept with the bind matrix it was taken from: the bind
  // pose does not move, and inverting it was a general 4 x 4 inverse per joint per frame.
  float m_JointBind[2][16] = {};
  MCore::Matrix m_JointBindInverse[2];
  bool m_JointBindKnown[2] = {false, false};
  KIV::CAABoundingBox m_Box;
  // From the frame the box is measured in to the physics rider's body frame, in which his fall
  // tests the ground with it: the box's frame is the actor's, which stands under the body.
  MCore::Matrix m_BoxToBody;
  bool m_bBoxOnOrigin = true;  // that frame is the pose's, whose origin it stands on
  RegistryMethodHandler<RiderAnimationsBehaviour, void> m_GateBegin;
  RegistryMethodHandler<RiderAnimationsBehaviour, void> m_GateEnd;
};

// Registers the behaviour's creator (done at start-up; safe to call again).
void RegisterRiderAnimationsBehaviour();

}  // namespace GCLib
