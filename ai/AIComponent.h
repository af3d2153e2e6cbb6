#pragma once
// CZL_AIComponent ("AIComponent"): the per-vehicle component that drives a race vehicle without a
// human and supervises a human-ridden one. It follows one of the track's named splines, keeps one
// speed table per spline (the highest speed allowed at every sample, dry and wet), finds a target
// ahead every frame, derives the target speed and lets its state machine write the vehicle's input
// record. Subclasses provide the machine, the steering and the mode switches.
//
// Main thread only; the splines, the spline network, the race and the parameter record are borrowed.
#include <optional>
#include <typeinfo>
#include <vector>
#include "genericlib/CObjectId.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/MapArray.h"
#include "gamelib/GameFSM.h"
#include "physics/splines/CurveFollower.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/GameObjectComponent.h"

struct AI_Parameters;
struct AutoBrakePars;
struct CZL_AI_CollParameters;
struct Driver_AIConfig;
struct Track_AIConfig;
class CAbsRace;
class CZL_PhysicsComponent;
class CZL_PlayComponent;
namespace CollisionLib {
class Terrain;
class TerrainFollower;
struct Material;
struct MaterialGroup;
}  // namespace CollisionLib

// A float into a state record as the 32 bits ReadFloat reads back.
namespace NET {
class BitRun;
}  // namespace NET

void AIWriteFloat(NET::BitStream& stream, float value);
// |a x b|, negative when a.x b.z - a.z b.x > 0 (b turned to that side of a).
float AISignedCrossLength(const KIV::GVector3& a, const KIV::GVector3& b);

class CZL_AIComponent : public GameObjectComponent {
 public:
  class PIDController {
   public:
    PIDController() { Reset(); }
    // The running error terms back to 0; the previous output stays.
    void Reset() {
      m_fTotalError = 0.0f;
      m_fPrevError = 0.0f;
    }
    // One step with error e over dt; the answer is clamped to -1..1.
    float Update(float error, float dt);
    void SetGains(float p, float i, float d, float maxError, float maxDeltaOutput);
    void WriteState(NET::BitStream& stream) const;
    void ReadState(const NET::BitStream& stream);
    static KIV::Metadata::Class* GetMetadata();

    float m_fProportionalParam = 1.0f;
    float m_fIntegralParam = 0.0f;
    float m_fDerivativeParam = 0.0f;
    float m_fMaxError = 0.0f;
    float m_fMaxDeltaOutput = 9999.0f;
    float m_fTotalError = 0.0f;
    float m_fPrevError = 0.0f;
    float m_fPrevOutput = 0.0f;
  };

  // Two rows of the spline's sample count: row 0 dry, row 1 wet; -1 until the profile is built.
  struct SpeedTable {
    explicit SpeedTable(int count);
    ~SpeedTable() { delete[] values; }
    SpeedTable(const SpeedTable&) = delete;
    SpeedTable& operator=(const SpeedTable&) = delete;
    float* Row(int row) { return values + row * count; }
    const float* Row(int row) const { return values + row * count; }
    float* values = nullptr;
    int count = 0;
    KIV::uint8 computed = 0;
  };

  static constexpr float kMinTargetSpeed = 5.0f;
  static constexpr float kStraightCap = 150.0f;
  static constexpr float kTemporaryControlSeconds = 5.0f;
  static constexpr int kMaxHumans = 29;

  CZL_AIComponent();
  ~CZL_AIComponent() override;
  CZL_AIComponent(const CZL_AIComponent&) = delete;
  CZL_AIComponent& operator=(const CZL_AIComponent&) = delete;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  // The state record, its fields gathered in one run that the derived components' fields join.
  void WriteState(NET::BitStream& stream) const override;
  virtual void WriteFields(NET::BitRun& run) const;
  void ReadState(NET::BitStream& stream) override;

  // Once per race. splines: the track's splines (borrowed); network: the play manager's links.
  virtual void Init(CAbsRace* race, CZL_SampledSpline* const* splines, int count, const CZL_SplineLinkTable* network,
                    const KIV::GVector3& startPosition);
  // The speed profile of one spline.
  virtual void PrepareSpline(const CObjectId& splineId);
  // The reflected action "ComputeVelocities": every spline's profile again, in map order.
  void ComputeVelocities();
  virtual void SetHumanControlled() = 0;
  virtual void StartAIDriving() = 0;
  // The vehicle's controller flags to AI-driven.
  virtual void TakeControl(float duration);
  virtual void SetRemoteGhost() = 0;
  virtual void Update(KIV::int32* random, float dt);
  virtual KIV::int8 ComputeSteer(const CZL_SplineInfo* target, float side) = 0;
  virtual void Reset();
  virtual void RequestRespawn(const CZL_SplineInfo* sample, int value) = 0;
  // Whether the vehicle may be respawned now, and whether where it is (the flags ask with both checks
  // on). The generic component allows neither.
  virtual bool MayRespawn() const { return false; }
  virtual bool MayRespawnHere(bool checkFirst, bool checkSecond) const {
    (void)checkFirst;
    (void)checkSecond;
    return false;
  }
  virtual void OnEnterBox();
  virtual void OnLeaveBox(bool toRace);
  virtual void OnEnterPit();
  virtual void OnExitPit();
  virtual void BuildStateMachine() = 0;
  virtual float GetTargetSpeed(float lookAheadTime, bool withModifiers) const;
  virtual void FollowSpeedOf(const Physics::Vehicle& other);
  virtual void SetSpline(const CObjectId& id, bool force);
  virtual bool IsOnMainSpline() const { return true; }
  virtual bool IsInPitZone(bool checkSides, bool requireZone) const;
  virtual bool IsInPaddockArea() const { return false; }
  // Leaves both outputs unchanged.
  virtual void GetSampleSpeedOverride(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample, float& speed,
                                      float& maxSpeed) const;
  // True when the look-ahead ran past the end of an open spline (also kept as the end-reached flag).
  virtual bool FindTarget(const CZL_SplineInfo*& sample, const CZL_SampledSpline*& spline, KIV::GVector3& point);
  virtual float GetLookAheadNodes() const;
  virtual void UpdateRiderHints(KIV::int32* random) { (void)random; }

  // The names other parts of the game use.
  void RequestState(const CObjectId& id) { m_FSM.SetState(id); }
  void RequestStateByName(const char* name) { m_FSM.ForceState(name); }
  void SelectSpline(const CObjectId& id, bool force) { SetSpline(id, force); }
  void ResumeDriving() { StartAIDriving(); }
  void SetRemoteDriving() { SetRemoteGhost(); }
  void EnterBox() { OnEnterBox(); }
  void LeaveBox(bool toRace) { OnLeaveBox(toRace); }
  // The session's start hooks. The flag is set by Reset while the AI rides a local human through a
  // running start; the mode is 0 before the lights, 1 for a standing start, 2 for a running one (its
  // five seconds of AI riding then count from the race's start).
  bool GetStartFlag() const { return m_bStartFlag != 0; }
  virtual void SetStartMode(int mode);
  int GetStartMode() const { return m_iStartMode; }
  const CZL_SampledSpline* FindSpline(const CObjectId& id) const;
  const SpeedTable* FindParamsById(const CObjectId& id) const;
  // Attaches the main follower and every change-spline follower at the position; the answers are the
  // main follower's point and the first change follower's (the main one's without any).
  void ResetFollowersAt(const KIV::GVector3& position, KIV::GVector3& pointA, KIV::GVector3& pointB);
  void ReattachFollowers(const KIV::GVector3& position, KIV::GVector3& pointA, KIV::GVector3& pointB) {
    ResetFollowersAt(position, pointA, pointB);
  }

  // QA automation: with the switch on, a local player's bike is taken over at each start as at a
  // running start, but until his pad gives its first input rather than for five seconds: the
  // participant stays a human (the race's human lists, his damage factors), his bike is AI-driven
  // (the HUD shows the autodrive). Off in the shipped game; the director turns it on with the menu
  // automation, whose runs have nobody at the pad.
  static void SetIdlePlayerAutopilot(bool on);
  static bool IsIdlePlayerAutopilotOn();
  bool IsRidingIdlePlayer() const { return m_bRidingIdlePlayer; }
  // A local player leaving his box in an automated run: the AI rides his bike from there until his
  // pad gives input, as it does from the grid.
  void RideIdlePlayerOutOfBox();
  // The player's first pad input: the bike is handed back to him (human-driven, human-controlled
  // state) for the rest of the run.
  void HandIdlePlayerBack();

  // The AI takes a human's vehicle over (grip boost of the track) and hands it back.
  void TakeOverByAI();
  void HandBackToHuman();
  bool AreAllWheelsOffGround() const;
  // The player's steering help: eases the steer towards the racing line, restricts steering away
  // from it and pushes the body back from the borders. Keeps its offset from frame to frame.
  void ApplyRoadAlignmentHelp();
  float GetHelpOffset() const { return m_fHelpOffset; }
  // The vehicle's riding-aid setting of that name as level / max(levels, 1); -1 when it has none.
  float AssistLevel(const char* name) const;
  bool IsBlockedFor(int frames) const { return m_iBlockedCounter > KIV::uint32(frames > 0 ? frames : 0); }
  // Fires "Race/Vehicle/EnterPitLane" or "Race/Vehicle/ExitPitLane" when the state changes.
  virtual void SetInPitLane(bool inPitLane);
  bool IsInPitLane() const { return m_bInPitLane; }
  bool IsInBox() const { return m_bInBox; }
  // In its wait to be put back: the rules that ask for a put-back repeat their request every update
  // while they hold, and the point of the first request stands.
  bool IsWaitingToRespawn() const;
  // Set when an elimination race takes the rider out.
  void SetEliminated(bool eliminated) { m_bEliminated = eliminated; }
  bool IsEliminated() const { return m_bEliminated; }

  // The throttle (0..127) that brings the vehicle up to v, fraction a of v being the ramp.
  int ThrottleFromSpeed(float a, float v) const;
  // The brake (0..127) that brings the vehicle down to v.
  int BrakeFromSpeed(float v) const;
  // The sample index `steps` places on: wrapping on a closed spline, the last sample (pastEnd set)
  // when that runs past the end of an open one.
  static int StepAlong(const CZL_SampledSpline& spline, int index, int steps, bool& pastEnd);
  // 1 / radius of the circle through the samples ten before and after; signed by the turn.
  static float ComputeInvRadius(const CZL_SampledSpline& spline, int index);

  // The first other vehicle the rider must react to, or null.
  const CZL_PhysicsComponent* FindVehicleToAvoid() const;
  bool MustReact(const CZL_PhysicsComponent& other, const CZL_AI_CollParameters& params) const;
  float TimeToCollision(const CZL_PhysicsComponent& other, const CZL_AI_CollParameters& params) const;

  // ---- set by the AI manager every frame or at installation ----
  void SetVehicles(CZL_PhysicsComponent* const* vehicles, int count, int ownIndex);
  void SetClock(float clock) { m_fClock = clock; }
  void SetRubberBandFactor(float factor) { m_fRubberBandFactor = factor; }
  void SetLateralOffset(float offset) { m_fLateralOffset = offset; }
  void SetStartClock(float clock) { m_fStartClock = clock; }
  void SetRemote(bool remote);
  // The main follower and every change-spline follower brought to the position: re-placed on their
  // splines beyond 200 m, otherwise stepped towards it by at most "FollowerNOfNodes" samples.
  void MoveFollowersTo(const KIV::GVector3& position);
  // The local human vehicles' indices (the first kMaxHumans).
  void SetHumans(const int* indices, int count);
  int GetHumanCount() const { return m_iHumanCount; }
  int GetHuman(int i) const { return i >= 0 && i < m_iHumanCount ? m_Humans[i] : -1; }
  float GetLateralOffset() const { return m_fLateralOffset; }
  bool IsRemote() const { return m_bIsRemote; }
  void SetRandom(KIV::int32* random) { m_pRandom = random; }
  // The race's generator of the first laps per try, lent by the manager for the length of Init
  // (null outside it: a component set up alone draws none).
  void ShareLapsPerTryRandom(KIV::int32* random) { m_pLapsPerTryRandom = random; }
  KIV::int32* GetLapsPerTryRandom() const { return m_pLapsPerTryRandom; }
  float GetRubberBandFactor() const { return m_fRubberBandFactor; }

  // ---- links ----
  CZL_PhysicsComponent* GetPhysics() const;
  // The owner's play component; inside an Update the one looked up as the step began.
  CZL_PlayComponent* GetPlay() const;
  // The rider's distances to the left and right track borders, and the smaller of the two, each
  // from one lookup of his play component (0 without one).
  float LeftBorderDistance() const;
  float RightBorderDistance() const;
  float NarrowerBorderDistance() const;
  // The track distance from the rider of `play` to `other` (ahead positive); 0 without a play
  // component. TrackGapTo with the rider's play component looked up once, for loops over the field.
  static float GapVia(const CZL_PlayComponent* play, const CZL_PhysicsComponent& other);
  CAbsRace* GetRace() const { return m_pRace; }
  // Inline: asked many times per rider and frame, and nearly always his own set.
  const AI_Parameters* GetParams() const { return m_poAIParams != nullptr ? m_poAIParams : StoreParams(); }
  GameFSM& GetFSM() { return m_FSM; }
  const GameFSM& GetFSM() const { return m_FSM; }
  const CZL_CurveFollower& GetFollower() const { return m_Follower; }
  // The main follower's current sample as an index of its spline (0 without one): the follower
  // keeps its sample, not its index, up to date.
  int FollowerIndex() const;
  const CObjectId& GetCurrentSplineId() const { return m_CurrentSplineId; }
  const CZL_SampledSpline* GetCurrentSpline() const { return FindSpline(m_CurrentSplineId); }
  const CZL_SplineInfo* GetTargetSample() const { return m_pTargetSample; }
  const KIV::GVector3& GetTargetPoint() const { return m_vTargetPoint; }
  const KIV::GVector3& GetAimPoint() const { return m_vAimPoint; }
  void SetAimPoint(const KIV::GVector3& point) { m_vAimPoint = point; }
  const KIV::GVector3& GetRetirePoint() const { return m_vRetirePoint; }
  void SetRetirePoint(const KIV::GVector3& point) { m_vRetirePoint = point; }
  bool IsEndReached() const { return m_bEndReached; }
  float GetCurrentTargetSpeed() const { return m_fTargetSpeed; }
  // The collision avoidance adapts the frame's target speed.
  void SetCurrentTargetSpeed(float speed) { m_fTargetSpeed = speed; }
  void SetSpeedMultiplier(float m) { m_fSpeedMultiplier = m; }
  float GetDt() const { return m_fDt; }
  float GetClock() const { return m_fClock; }
  float GetStartClock() const { return m_fStartClock; }
  KIV::int32* GetRandom() const { return m_pRandom; }
  KIV::uint32 GetBlockedCounter() const { return m_iBlockedCounter; }
  void ClearBlockedCounter() { m_iBlockedCounter = 0; }
  // After the vehicle was put back on the track: the blocked check measures a fresh window from
  // where it stands now (taken at the next update, once the play side has followed the move).
  void RestartBlockedCheck();
  bool IsUnderTemporaryControl() const { return m_bTemporaryControl; }
  float GetTemporaryControlTimer() const { return m_fTemporaryControlTimer; }
  const CZL_PhysicsComponent* GetTargetVehicle() const { return m_pTargetVehicle; }
  void SetTargetVehicle(const CZL_PhysicsComponent* vehicle) { m_pTargetVehicle = vehicle; }
  int GetOvertakeSide() const { return m_iOvertakeSide; }
  void SetOvertakeSide(int side) { m_iOvertakeSide = side; }
  const Physics::Vehicle::Input& GetPreviousInput() const { return m_PreviousInput; }
  float GetFrontBrakeStart() const { return m_fFrontBrakeStart; }
  float GetRearBrakeStart() const { return m_fRearBrakeStart; }
  int GetOwnIndex() const { return m_iOwnIndex; }
  int GetVehicleCount() const { return m_iVehicleCount; }
  CZL_PhysicsComponent* GetVehicle(int i) const { return i >= 0 && i < m_iVehicleCount ? m_ppVehicles[i] : nullptr; }
  const KIV::CGrowableArray<CZL_CurveFollower*>& GetChangeFollowers() const { return m_ChangeFollowers; }
  bool HasChangeSplines() const { return m_bHasChangeSplines; }
  const CZL_SplineLinkTable* GetNetwork() const { return m_pNetwork; }
  bool IsHumanDriven() const;
  bool IsAIDriven() const;
  // The flag tests on a physics component already at hand; false for null.
  static bool IsHumanDriven(const CZL_PhysicsComponent* physics);
  static bool IsAIDriven(const CZL_PhysicsComponent* physics);
  bool GetMoveTargetAtStart() const { return m_bMoveTargetAtStart; }
  void SetMoveTargetAtStart(bool move) { m_bMoveTargetAtStart = move; }
  const CZL_SplineInfo* GetRespawnSample() const { return m_pRespawnSample; }
  void SetRespawnSample(const CZL_SplineInfo* sample, int value) {
    m_pRespawnSample = sample;
    m_iRespawnValue = value;
  }
  int GetRespawnValue() const { return m_iRespawnValue; }
  // The vehicle's width, height and length as the AI reckons with them.
  const KIV::GVector3& GetBoxSize() const { return m_vBoxSize; }
  // The terrain the rider drives on from now; a component keeping anything made by the old one
  // lets it go here.
  virtual void SetTerrain(CollisionLib::Terrain* terrain) { m_pTerrain = terrain; }

  // The ground a terrain follower found under each sample of a spline, from its walk along the
  // spline. Over an adjacency map the walk goes by the samples' x and z alone, so the riders set up
  // together can share one walk per spline and terrain: the first rider walks, the others lift each
  // sample by the height it found and take the sample's curvature as the first one computed it.
  // A ground lives for one set-up of the riders, so every walk and plan in it is of the same load.
  struct SplineGround {
    struct Sample {
      float height;  // the follower's height there
      KIV::GVector3 normal;
      const CollisionLib::Material* material;
      bool valid;  // the follower had a valid height
      float invRadius;  // ComputeInvRadius there, which also goes by x and z alone
    };
    struct Walk {
      const CZL_SampledSpline* spline;
      const CollisionLib::Terrain* terrain;
      std::vector<Sample> samples;
    };
    std::vector<Walk> walks;
    // What the corner speeds read of one sample once it lies on the terrain: compared bit for bit.
    struct Corner {
      const CollisionLib::Material* material;
      float speed, maxSpeed;  // the rider's speed override there, -1 where it sets none
      float endDistance, invRadius, normalY;
      KIV::uint32 zero;  // no padding in a compared record
    };
    // The tyres' grip on one material, as the corner speeds asked for it.
    struct TyreGrip {
      const CollisionLib::Material* material;
      float grip[4];
    };
    // A braking pass over a plan's rows: its deceleration's bits, the lifted points it measured
    // (x, y, z of every sample) and the rows it left.
    struct Braked {
      KIV::uint32 deceleration;
      bool closed;
      std::vector<float> points;
      std::vector<float> rows;
    };
    // A spline's speed plan before its braking pass, from a fresh table: the corner speeds of both
    // rows and the braking grip of every sample. A rider whose every input has the same bits (the
    // kind of rider, his gravity, parameters and track, his tyres' grip on each material the plan
    // met, and every sample's record) takes the rows and grips instead of working them out again;
    // the braking pass, which goes by his own braking skill and the lifted points, is taken too
    // where a pass over the plan had the same deceleration and points.
    struct Plan {
      const CZL_SampledSpline* spline;
      const CollisionLib::Terrain* terrain;
      const std::type_info* kind;
      const void* params;
      const void* track;
      bool hasPhysics;
      KIV::uint32 gravity, normalLimit, fakeInvRadius;
      std::vector<TyreGrip> tyres;
      std::vector<Corner> corners;
      std::vector<float> rows;   // the table's values, both rows
      std::vector<float> brake;  // two per sample, dry and wet
      std::vector<Braked> braked;
    };
    std::vector<Plan> plans;
  };
  // Shared walks for the splines prepared until it is set back to null (not owned).
  void ShareSplineGround(SplineGround* ground) { m_pSplineGround = ground; }
  // The spline owner's stamp for the splines of the next Init. The owner renews it when it reloads
  // them, also into the same objects: a spline under a new stamp gets a new table, followers and
  // walk, as one handed over as another object does.
  void SetSplineStamp(KIV::uint32 stamp) { m_uSplineStamp = stamp; }

  static const KIV::uint64& GetStaticClassID();
  // The component as an AI component, null for null or a component of another kind.
  static CZL_AIComponent* Of(GameObjectComponent* component);
  static KIV::Metadata::Class* GetMetadata();
  static const CObjectId& GuidanceSplineId();

  // Reflected, in this order.
  AI_Parameters* m_poAIParams = nullptr;
  PIDController m_SteerSpeedDir;
  PIDController m_SteerDirection;
  PIDController m_SteerLateralDist;
  const Driver_AIConfig* m_pDriverSkills = nullptr;
  float m_fPreTurnLegOutAmount = 0.0f;
  float m_fPreTurnFootOutAmount = 0.0f;
  bool m_bIsRemote = false;

  // Driving modes and requests the states, the race and the manoeuvres set; all off by default.
  bool m_bFollowMode = false;  // ride behind a given vehicle (warm-up and parade laps)
  int m_iFollowKind = 0;
  const CZL_PhysicsComponent* m_pFollowTarget = nullptr;
  float m_fFollowDistance = 0.0f;
  KIV::uint8 m_bAvoidanceLock = 0;  // no avoiding or overtaking while set
  KIV::uint8 m_bLocalTakeOver = 0;  // a remote rider's bike is taken over here
  bool m_bRetireRequest = false;
  bool m_bRubberBandOn = false;
  bool m_bFollowFlag = false;
  bool m_bHoldPosition = false;
  float m_fHoldPositionClock = 0.0f;
  bool m_bPitExit = false;
  float m_fPitExitClock = 0.0f;
  bool m_bRespawning = false;
  bool m_bNearFinishLine = false;
  float m_fNearFinishLineClock = 0.0f;
  bool m_bBroken = false;
  float m_fBrokenClock = 0.0f;
  float m_fStartTime = 0.0f;
  float m_fStartDelay = 0.0f;
  bool m_bRemoteFinished = false;

 protected:
  // Odd while PrepareSpline runs, and one more at each start and end of a run: what an override
  // works out once for a whole preparation can be kept under the run's value.
  KIV::uint32 m_uSplinePreparation = 0;
  KIV::uint32 m_uSplineStamp = 0;
  KIV::uint32 m_uInitStamp = 0;  // the stamp the kept tables and followers were made under
  const AutoBrakePars& BrakeHelp() const;
  // The share of his braking a leaned rider has left: his tyres spend tan(lean) of their grip on the
  // corner (1 - tan(lean) / grip, not clamped; upright 1).
  static float BrakeShareLeftByLean(const CZL_PhysicsComponent& physics);
  // MustReact for a look over the field, for an other the rider (own, his physics) is already known
  // to be faster than: play is the rider's play component and gap the track gap to other through it
  // (GapVia); the share of his braking his lean leaves depends on his own bike alone, worked out on
  // first need and kept by the caller across the field. Inlined into that look, which asks it for
  // most of the field every step; defined in the component's source only.
  [[gnu::always_inline]] inline bool MustReact(const CZL_PhysicsComponent& own, const CZL_PhysicsComponent& other,
                                               const CZL_AI_CollParameters& params, const CZL_PlayComponent* play,
                                               float gap, std::optional<float>& brakeShare) const;
  // TimeToCollision with the rider's physics, his play component and the track gap to other through it.
  [[gnu::always_inline]] inline static float TimeToCollision(const CZL_PhysicsComponent& own,
                                                             const CZL_PhysicsComponent& other,
                                                             const CZL_AI_CollParameters& params,
                                                             const CZL_PlayComponent* play, float gap);
  // The curvature a sample's speed limit is taken from (normalY: the terrain normal's Y there).
  virtual float CurvatureForSpeed(const CZL_SplineInfo& sample, float normalY) const;
  void FireVehicleEvent(EventRegistry::EventNode* node, int index) const;
  // The difficulty level of the race, or -1.
  int DifficultyLevel() const;
  bool IsWetRace() const;
  void UpdateBlocked();
  // The throttle scale of the rubber band, 1 - (1 - h) x its activation ramp (1 in follow mode): h is
  // the difficulty's straight multiplier on a straight current sample, else the rubber-band factor.
  float RubberBandThrottleScale(const CZL_SplineInfo* current) const;
  float TrackGapTo(const CZL_PhysicsComponent& other) const;
  float TrackDistance() const;

  CAbsRace* m_pRace = nullptr;
  CollisionLib::Terrain* m_pTerrain = nullptr;
  SplineGround* m_pSplineGround = nullptr;
  // Keeps the owner's play component for one Update, which asks for it several times a step and
  // hands the owner no other; an Update run inside another keeps the outer one's.
  class StepPlay {
   public:
    explicit StepPlay(CZL_AIComponent& ai) : m_ai(ai), m_outer(ai.m_pStepPlay != nullptr) {
      if (!m_outer) ai.m_pStepPlay = ai.LookUpPlay();
    }
    ~StepPlay() {
      if (!m_outer) m_ai.m_pStepPlay = nullptr;
    }
    StepPlay(const StepPlay&) = delete;
    StepPlay& operator=(const StepPlay&) = delete;

   private:
    CZL_AIComponent& m_ai;
    bool m_outer;
  };
  KIV::int32* m_pRandom = nullptr;
  KIV::int32* m_pLapsPerTryRandom = nullptr;
  float m_fDt = 0.0f;
  CZL_PhysicsComponent* const* m_ppVehicles = nullptr;
  int m_iVehicleCount = 0;
  int m_iOwnIndex = 0;
  KIV::MapArray<CObjectId, CZL_SampledSpline*, CObjectIdLess> m_Splines;
  KIV::MapArray<CObjectId, SpeedTable*, CObjectIdLess> m_SpeedTables;  // owned tables
  int m_iSplineCount = 0;
  const CZL_SplineLinkTable* m_pNetwork = nullptr;
  CObjectId m_CurrentSplineId;
  CZL_CurveFollower m_Follower;
  const CZL_SplineInfo* m_pTargetSample = nullptr;
  KIV::GVector3 m_vTargetPoint;
  KIV::GVector3 m_vAimPoint;
  KIV::GVector3 m_vRetirePoint;
  bool m_bEndReached = false;
  KIV::CGrowableArray<CZL_CurveFollower*> m_ChangeFollowers;  // owned
  bool m_bHasChangeSplines = false;
  GameFSM m_FSM;
  float m_fTargetSpeed = 0.0f;
  float m_fSpeedMultiplier = 1.0f;
  float m_fRubberBandFactor = 1.0f;
  float m_fDecelerationCapacity = 1.0f;
  KIV::GVector3 m_vBoxSize;
  KIV::uint32 m_iBlockedCounter = 0;
  bool m_bEliminated = false;
  KIV::uint32 m_iFrameCounter = 0;
  float m_fLastDistance = 0.0f;
  float m_fCoveredDistance = 0.0f;
  bool m_bTemporaryControl = false;
  bool m_bRidingIdlePlayer = false;
  KIV::uint8 m_bStartFlag = 0;
  int m_iStartMode = 0;
  float m_fTemporaryControlTimer = 0.0f;
  float m_fTemporaryControlDuration = kTemporaryControlSeconds;
  bool m_bInBox = false;
  bool m_bInPitLane = false;
  const CZL_SplineInfo* m_pRespawnSample = nullptr;
  int m_iRespawnValue = 0;
  const CZL_PhysicsComponent* m_pTargetVehicle = nullptr;
  int m_iOvertakeSide = 0;
  float m_fLateralOffset = 0.0f;
  float m_fHelpOffset = 0.0f;  // the road-alignment help, -1..1
  int m_Humans[kMaxHumans] = {};
  int m_iHumanCount = 0;
  float m_fClock = 0.0f;
  float m_fStartClock = 0.0f;
  float m_fFrontBrakeStart = 0.0f;
  float m_fRearBrakeStart = 0.0f;
  Physics::Vehicle::Input m_PreviousInput{};
  float m_fOutOfTrackSelf = 0.0f;
  bool m_bMoveTargetAtStart = false;
  const CollisionLib::MaterialGroup* m_pPitTerrains = nullptr;
  EventRegistry::EventNode* m_pEnterPitLaneEvent = nullptr;
  EventRegistry::EventNode* m_pExitPitLaneEvent = nullptr;
  EventRegistry::EventNode* m_pEnterPitEvent = nullptr;
  EventRegistry::EventNode* m_pExitPitEvent = nullptr;

 private:
  CZL_PlayComponent* LookUpPlay() const;
  CZL_PlayComponent* m_pStepPlay = nullptr;  // null outside an Update
  // The AI store's set, null without a store: GetParams' answer for a rider without his own.
  static const AI_Parameters* StoreParams();
  // Under a new stamp: the lines not in splines[0..count) are gone with their tables and change
  // followers, as their objects may carry another line's samples now.
  void DropSplinesMissingFrom(CZL_SampledSpline* const* splines, int count);
  // The steps of PrepareSpline.
  struct SampleGrip;
  struct TyreGripMemo;
  static SampleGrip GripAt(const CZL_SplineInfo& sample, const CZL_PhysicsComponent* physics,
                           const CollisionLib::Material* material, const Track_AIConfig* track, float gravity,
                           TyreGripMemo& memo);
  // Both rows of the sample's entry lowered to the speed its corner allows with that grip.
  // corner: the sample's record, its speed override asked when the sample was lifted.
  void StoreCornerSpeeds(const CZL_SplineInfo& sample, int index, const SplineGround::Corner& corner,
                         const SampleGrip& grip, float gravity, const AI_Parameters* params, SpeedTable& table) const;
  // The rider's braking deceleration multiplier, from the braking skill between the parameters' bounds.
  float BrakingDeceleration(const AI_Parameters* params) const;
  // From the last sample back, each entry lowered to what braking at a reaches the next sample's speed.
  // Whether a plan was made from the inputs of key, corners and the vehicle's tyres, bit for bit.
  static bool SamePlanInputs(const SplineGround::Plan& plan, const SplineGround::Plan& key,
                             const std::vector<SplineGround::Corner>& corners, const CZL_PhysicsComponent* physics);
  // brake: the braking grip of each sample, dry and wet.
  static void LimitSpeedsByBraking(const CZL_SampledSpline& spline, const float* brake, float a, SpeedTable& table);
  // The same over the rows of a shared plan (or none): a pass the plan kept with the same
  // deceleration and points is taken, a new one kept.
  static void LimitSpeedsByBraking(const CZL_SampledSpline& spline, const float* brake, float a, SpeedTable& table,
                                   SplineGround::Plan* plan);
};
