#pragma once
// CZL_PlayComponent ("PlayComponent"): the play state of one race vehicle. It follows the vehicle
// along the track splines (which spline, where, how far to the finish line), counts laps,
// checkpoints and sectors, keeps the average speeds, pending overtakes, fall time and the per-vehicle
// counters of the results record, and owns the vehicle's ordered list of play elements.
//
// The play manager owns the list of race vehicles and drives every component once per simulation
// step; the discipline variants (motocross, rally, road racing) supply the distances. Main thread
// only.
#include "gamelib/play/PlayElement.h"
#include "vehicle/feedback/VehicleRumble.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/events/Subscriber.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/splines/CurveFollower.h"
#include "vehicle/GameObjectComponent.h"

class CAbsVehicleResults;
struct ForceFeedbackProperties;
class CZL_ChallengeSettings;
class CZL_GameConfig;
class CZL_PhysicsComponent;
class CZL_SampledSpline;
class CZL_SplineInfo;
class CZL_SplineLinkTable;
class VehicleModifierList;
struct GameConfigThresholds;

// The compact per-vehicle race state that goes into the vehicle's state stream.
class CZL_BasePlayReplayData {
 public:
  float m_fWreckValue = 0.0f;
  float m_fWheelieTime = 0.0f;     // timer A: the current wheelie stretch
  float m_fStoppieTime = 0.0f;     // timer B: the current stoppie stretch
  float m_fPowerSlideTime = 0.0f;  // "m_fPowerSlideTime" of the discipline components
  float m_fBurnOutAngle = 0.0f;    // yaw turned during the current zero burn-out, radians
  KIV::uint32 m_uiPendingOvertakes = 0;  // bit i: ahead of vehicle i in the standings, not yet on track
  KIV::uint8 m_uiSmallValue = 0;         // 3 bits
  KIV::int8 m_iPosition = 0;
  KIV::int8 m_iVehicleAhead = 0;
  KIV::int8 m_iVehicleBehind = 0;
  KIV::uint8 m_uiLapFlags = 2;  // bit 0: a lap end was reported; bit 1: set by Reset
  KIV::int16 m_iLap = -1;
  KIV::int16 m_iHighestLap = -1;
  float RaceDistance = 0.0f;
  bool m_bWheelieBooked = false;     // flag a
  bool m_bStoppieBooked = false;     // flag b
  bool m_bBurnOutBooked = false;
  bool m_bPowerSlideBooked = false;
};

// What the play code reads and sets of the vehicle model beyond its plain fields. Installed by the
// vehicle model's side; without it a vehicle never burns out or slides, has no set-up mark and its
// wrecked mark is not set.
class IPlayVehicleModelAccess {
 public:
  virtual ~IPlayVehicleModelAccess() = default;
  virtual bool IsZeroBurnOut(const CZL_PhysicsComponent& vehicle) = 0;
  // -1 when not driving.
  virtual int GetDriveState(const CZL_PhysicsComponent& vehicle) = 0;
  virtual float GetSlideMeasure(const CZL_PhysicsComponent& vehicle) = 0;
  virtual float GetSlideThreshold(const CZL_PhysicsComponent& vehicle) = 0;
  virtual bool GetSetupMark(const CZL_PhysicsComponent& vehicle) = 0;
  virtual void SetWreckedMark(CZL_PhysicsComponent& vehicle) = 0;
};
IPlayVehicleModelAccess* GetPlayVehicleModelAccess();
void SetPlayVehicleModelAccess(IPlayVehicleModelAccess* access);

class CZL_PlayComponent : public GameObjectComponent,
                          public Physics::VehicleCollisionsObserver,
                          public CZL_BasePlayReplayData {
 public:
  friend class CZL_PlayManager;
  // Vehicle flag bits of the physics vehicle read and set here.
  static constexpr KIV::uint16 kFlagHuman = 0x01;
  static constexpr KIV::uint16 kFlagOut = 0x08;
  static constexpr KIV::uint16 kFlagGone = 0x40;
  static constexpr KIV::uint16 kFlagFinished = 0x100;
  static constexpr float kPassedForwards = -0.8f;
  static constexpr int kSplineSlots = 32;

  CZL_PlayComponent();
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  ~CZL_PlayComponent() override;
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;

  virtual void Init(CZL_BaseVehicle* vehicle, CAbsVehicleResults* results, CZL_PhysicsComponent* physics);
  virtual void SetupSplines(const KIV::CGrowableArray<CZL_SampledSpline*>& splines, const CZL_SplineLinkTable* package,
                            int vehicleCount, const KIV::GVector3& startPosition,
                            const CZL_SampledSpline* startingSpline);
  virtual void Reset();
  virtual float GetRaceDistance() { return 0.0f; }
  virtual void UpdatePlayElements(float dt, CZL_BaseVehicle* const* vehicles, int count);
  // The pending overtakes of the first count vehicles are judged; a bit beyond them (a record read
  // for a larger field) is neither read nor cleared.
  virtual void DetectOvertakes(float dt, CZL_BaseVehicle* const* vehicles, int count, bool& overtook);
  virtual void ApplyStartHold();
  virtual void InitCheckpoints(int first, int count);
  virtual void OnEndLap() {}
  virtual void AddPlayElement(PlayElement* element, const PlayElement::Settings* settings,
                              const PlayElement::Params* params);
  virtual void InitLaps();
  void SetStartLaps(int start) {
    m_iStartLap = start;
    SetLaps(start, start);
  }
  virtual void UpdateDistanceFromFinish() {}
  virtual void UpdateStartDistances() {}
  // The vehicle's named modifiers, null for components without any.
  virtual VehicleModifierList* GetModifierList() { return nullptr; }

  // ---- play elements ----
  PlayElement* FindPlayElement(const CObjectId& id) const;
  void DeletePlayElements();
  void OnPlayElementsCreated();
  const KIV::CGrowableArray<PlayElement*>& GetPlayElements() const { return PlayElements; }
  // Whether one of its play elements of class T (told by class id) answers test.
  template <class T, class Test>
  bool AnyPlayElementOf(Test test) const {
    for (PlayElement* element : PlayElements) {
      if (element != nullptr && element->GetClassID() == T::StaticClassID() && test(*static_cast<const T*>(element))) return true;
    }
    return false;
  }

  // ---- per step ----
  void UpdateLap();
  void UpdateCheckpoints(float dt);
  void UpdateAverageSpeeds(float dt);
  void UpdateSideDistance();
  // This one's gap to vehicle other alone; the manager sets both sides of a pair at once through
  // UpdateGapWith and UpdateGapsAfter, so only the tests set a single side.
  void UpdateGap(int other, float otherDistanceFromFinish);
  // The gap to other (vehicle j, after self >= 0) into slot j, then other's gap back to this one
  // (slot self) as minus this one's to it, 0 where this one has no slot j.
  void UpdateGapWith(int self, int j, CZL_PlayComponent& other);
  // UpdateGapWith for every component j after self in the list, nulls skipped.
  void UpdateGapsAfter(int self, CZL_PlayComponent* const* components, int count);
  // UpdateGapsAfter for every row of a list of at most kMaxGapList components, none of them null;
  // false (nothing written) for a longer list or one with a null.
  static constexpr int kMaxGapList = 64;
  static bool UpdateGapsOfList(CZL_PlayComponent* const* components, int count);
  // Follows the vehicle to position (re-placed after a jump of more than 200 units), then the
  // distance from the finish and the track margins.
  void UpdateTracking(const KIV::GVector3& position) { UpdateTracking(position, FollowerSteps()); }
  // The same with the follower's step given, as FollowerSteps() told it (once for a whole field).
  void UpdateTracking(const KIV::GVector3& position, int followerSteps);
  // The follower walks towards position by at most the AI's follower step.
  void UpdateFollowerTo(const KIV::GVector3& position) { m_Follower.Update(position, FollowerSteps()); }
  // The AI's follower step (its number of nodes), or the default without one.
  static int FollowerSteps();

  // ---- queries and placement ----
  bool IsOutsideTrackEdges(float x) const { return x > m_fRightMargin || x > m_fLeftMargin; }
  bool IsBelowTrack() const;
  // The first sample more than distance beyond the start along the spline (the main spline when
  // none), with the vector to the next sample; false when there is none.
  bool FindSampleAhead(float distance, const CZL_SplineInfo*& sample, KIV::GVector3& direction,
                       const CZL_SampledSpline* spline = nullptr) const;
  void RelocateOnSpline(const KIV::GVector3& position, bool forceMain);
  // After the vehicle was put back at position, its follower re-placed there: the lateral offset and
  // the track margins of the new place at once, for whoever reads them before the next step's tracking.
  void RefreshPlaceAfterPutBack(const KIV::GVector3& position);
  float GetTrackPosition() const;
  float DistanceAfterFinish(float distance) const;
  // A spline point's distance to the end turned into the lap measure of DistanceFromFinishLine:
  // less the finish line's distance from the end, wrapped by the race's first spline when the point
  // lies between the end and the finish line (and the start is not beyond the line).
  float GetDistanceFromFinish(float distance) const;
  void SetChallengeSettings(CZL_ChallengeSettings* settings) { m_pChallengeSettings = settings; }
  CZL_ChallengeSettings* GetChallengeSettings() const { return m_pChallengeSettings; }
  void RestartSectors();
  // The sector the vehicle has just completed, from the checkpoint counters.
  int GetLastSectorIndex() const;
  // The main spline's sample nearest the start position, or null without a main spline.
  const CZL_SplineInfo* GetStartSample() const;
  bool IsInTimedSector() const { return PassedFirstCheckPoint && (CurrentSector & 1) != 0; }
  void FinishChallenge();
  void MarkPitExit() { OnExitPitLapsDone = m_iHighestLap; }
  void PlaceAtStart();
  // False (nothing placed) on a main spline without samples.
  bool PlaceAtRandomSample(KIV::int32& generator);
  void SetRaceVehicleData(const CZL_GameConfig* record);
  // Back at the race start: reset with the race's play record (the settings' game configuration),
  // the follower at the vehicle's physics start position (when it has physics), the laps from the start.
  void ResetToStart(const CAbsRaceSettings* settings, const CZL_PhysicsComponent* physics);
  void FinalizeResults();
  // At the vehicle's finish, once its lap times are all in its results ("Race/LapTimesUpdated"):
  // the challenge rules pay their stage bonuses then.
  void NotifyLapTimesRecorded();
  // The finish of the race: the challenge finished, the results final, the lap times announced.
  void FinishRace();
  // "StartingPosition" taken and the start distances computed again.
  void SetStartingPosition(const KIV::GVector3& position);
  // The grid position and the direction of the spline the rider starts on, handed to the vehicle's
  // physics as well (the physics alone without a play component).
  static void ApplyGridPosition(CZL_BaseVehicle& vehicle, const KIV::GVector3& position);
  // The 16-bit lap counter of the vehicle's play component, 0 without one.
  static int LapOf(const CZL_BaseVehicle& vehicle);

  // ---- access ----
  CZL_BaseVehicle* GetVehicle() const { return GetOwner(); }
  CZL_PhysicsComponent* GetPhysics() const { return m_pPhysics; }
  CAbsVehicleResults* GetResults() const { return Results; }
  const CZL_CurveFollower& GetFollower() const { return m_Follower; }
  CZL_CurveFollower& GetFollower() { return m_Follower; }
  const CZL_SampledSpline* GetMainSpline() const { return m_pMainSpline; }
  const KIV::CGrowableArray<CZL_SampledSpline*>& GetSplines() const { return m_Splines; }
  const CZL_SplineLinkTable* GetSplinePackage() const { return m_pPackage; }
  const CZL_SplineInfo* GetPreviousSample() const { return m_pPreviousSample; }
  int GetLap() const { return m_iLap; }
  // The flag byte of the record attached to the component that silences the pace notes; no rule of
  // the game sets it.
  bool ArePaceNotesMuted() const { return m_uiPaceNotesSilence != 0; }
  int GetHighestLap() const { return m_iHighestLap; }
  void SetLaps(int lap, int highest) {
    m_iLap = static_cast<KIV::int16>(lap);
    m_iHighestLap = static_cast<KIV::int16>(highest);
  }
  // The lap the rider starts the race on: 0 when the start begins the first lap, -1 when the grid
  // lies before the line and its first passage begins lap 0.
  int GetStartLap() const { return m_iStartLap; }
  // The grid slot the starting grid gave the rider (the AI reads its grid row from it).
  int GetGridSlot() const { return m_iGridSlot; }
  void SetGridSlot(int slot) { m_iGridSlot = slot; }
  int GetPosition() const { return m_iPosition; }
  void SetPosition(int position) { m_iPosition = static_cast<KIV::int8>(position); }
  // (Inline: the riders ask it of every other rider each frame.)
  float GetOpponentDistance(int other) const { return HasSlot(other) ? OpponentDistance[other] : 0.0f; }
  // Whether the gap list has a slot for that rider; unsigned, so a negative slot has none either.
  bool HasSlot(int slot) const {
    return OpponentDistance != nullptr && static_cast<unsigned>(slot) < static_cast<unsigned>(m_iOpponentCount);
  }
  int NumOpponentSlots() const { return m_iOpponentCount; }
  // The track margins (right, left; negative outside), false while the follower is on no sample.
  bool GetTrackMargins(float& right, float& left) const;
  // The follower's current sample of the vehicle's component, null without one.
  static const CZL_SplineInfo* CurrentSampleOf(const CZL_BaseVehicle* vehicle);
  float GetRightMargin() const { return m_fRightMargin; }
  float GetLeftMargin() const { return m_fLeftMargin; }
  void SetTrackMargins(float right, float left) {
    m_fRightMargin = right;
    m_fLeftMargin = left;
  }
  // The margins of position at the follower's place to the track borders, or with respawnBorders to
  // the respawn borders; false (nothing written) without a current sample.
  bool ComputeMargins(const KIV::GVector3& position, bool respawnBorders, float& right, float& left) const;
  PlayElement* GetWrongWayElement() const { return m_pWrongWayElement; }
  // The wrong-way element as a flag, or null.
  VehicleFlag* GetWrongWayFlag() const {
    return m_pWrongWayElement != nullptr ? m_pWrongWayElement->AsVehicleFlag() : nullptr;
  }
  // The vehicle's wrong-way flag is raised (false without one).
  bool IsWrongWayRaised() const;
  PlayElement* GetAnimElement() const { return m_pAnimElement; }
  const GameConfigThresholds* GetThresholds() const { return m_pThresholds; }
  // The vehicle flags of the physics vehicle (0 without one).
  KIV::uint16 GetVehicleFlags() const;
  void SetVehicleFlags(KIV::uint16 bits);
  bool IsVehicleActive() const;
  // The pad's rumble step for the vehicle's device; wheels are left to their force feedback.
  void UpdateRumble(KIV::CInputManager* input, int device, float dt);
  // A collision of the physics vehicle: the step's strongest impact for the pad, the front and side
  // magnitudes for the wheel's force feedback.
  void OnCollision(const Physics::CollisionInfo& collision) override;
  void ApplyRumble(KIV::CInputManager* input, int device, float duration);
  // Starts an effect of the pad's rumble manager.
  void PlayRumbleEffect(KIV::CInputManager* input, int device, const CObjectId& effect, float intensity, float duration);
  // With force feedback playing: every force of the device stopped.
  void StopForces(KIV::CInputManager* input, int device);
  // At race set-up: the force-feedback record of the device's maker, and its aligning-torque
  // coefficients on every wheel.
  void SetupForceFeedback(KIV::CInputManager* input, int device);
  // The wheel's forces for one step.
  void UpdateForceFeedback(KIV::CInputManager* input, int device, float dt);
  const ForceFeedbackProperties* GetForceFeedbackProperties() const { return m_pForceFeedbackProperties; }
  float GetSpeed() const;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  // The vehicle's play component, or null when it has none.
  static CZL_PlayComponent* Of(const CZL_BaseVehicle& vehicle);
  // The id of the main track spline, "AIGuidanceSpline".
  static const CObjectId& GuidanceSplineId();

  // ---- reflected ----
  KIV::CGrowableArray<PlayElement*> PlayElements;  // owned
  CAbsVehicleResults* Results = nullptr;
  float LaunchLinkPointDeltaFromEnd = 0.0f;
  float LaunchLinkPointDistanceFromEnd = 0.0f;
  bool ForceEndLap = false;
  KIV::int8 IdxAnotherCollider = 0;
  bool LastCollisionWithAnotherBike = false;
  KIV::int32 VehicleIndex = -1;
  bool TimeAttackMode = false;
  bool MarkEndLap = true;
  float ChallengeTime = 0.0f;
  float RaceTime = 0.0f;
  KIV::uint8 FirstCheckPoint = 255;
  KIV::uint8 NextCheckPoint = 255;
  KIV::uint8 CurrentSector = 2;
  KIV::uint8 NumOfCheckPoint = 0;
  bool PassedFirstCheckPoint = false;
  float FallTime = -1.0f;
  KIV::int32 NumOpponents = 0;
  float FinishLineDistanceFromEnd = 0.0f;
  float SideDistanceFromSpline = 0.0f;
  float DistanceFromFinishLine = 0.0f;
  float RealDistanceFromFinishLine = 0.0f;
  float PreviousDistanceFromFinishLine = 0.0f;
  float StartPosDistanceFromEnd = 0.0f;
  float StartPosDistanceFromFinish = 0.0f;
  KIV::int32 WrongWayLapsDone = -1;
  KIV::GVector3 StartingPosition;
  KIV::uint8 m_uiPaceNotesSilence = 0;
  float* OpponentDistance = nullptr;  // one per vehicle, owned
  float AverageSpeed = 0.0f;
  float RecentAverageSpeed = 0.0f;
  KIV::GVector3 StartPosition;
  KIV::GVector3 StartSight{0.0f, 0.0f, 1.0f};
  KIV::int32 StartTriangleIndex = -1;
  bool SkipPlayRules = false;
  KIV::int32 OnExitPitLapsDone = 0;
  float LastGeneratedTimeStamp = 0.0f;
  bool EnableForceFeedback = true;
  float FrontCollisionMagnitude = 0.0f;
  float SideCollisionMagnitude = 0.0f;
  float CollisionFeedbackTimer = 0.0f;
  float ForceFeedbackTerrainVibrationStrenght = 0.0f;
  float TerrainFriction = 0.0f;
  // The pad's rumble: its effect manager and the reflected rumble state ("RumbleDeltaSpeed",
  // "RumbleDir", "PlayingForceFeedback", "RumbleTerrainVibrationStrenght", "RumbleGearTimer",
  // "RumbleIgnoreGear").
  VehicleRumble m_Rumble;

 protected:
  // Code and value to the physics vehicle's listeners.
  void NotifyVehicle(int code, int value) const;
  void NotifyChange(int code, int value, bool decreased) const;
  // The race's phase (ERaceState_NotValid without a race).
  static int RacePhase();
  static bool RaceNotStarted();
  // The current race's settings, or null.
  static const CAbsRaceSettings* RaceSettings();
  CAbsVehicleData* VehicleData() const;
  bool IsChallengeHuman() const;
  void EndChallenge(int reason);
  // amount truncated to a multiple of 0.1 s plus 0.000001.
  static float BookedSeconds(float amount);
  // This one's side of its gaps to the others: its distance from the finish, its lap length and its
  // own gap list, read once for a whole row.
  struct GapRow {
    float own;
    float length;
    float half;  // 0.5 length
    float* gaps;
    unsigned slots;  // the own slots, 0 without a list
  };
  GapRow OwnGapRow() const;
  // UpdateGapWith with this one's side given.
  void UpdateGapPair(const GapRow& row, int self, int j, CZL_PlayComponent& other);
  void OnFall(CAbsRace::VehicleEventParams& params);
  // The track margins at the follower's place for position.
  void UpdateMargins(const KIV::GVector3& position);
  void ReleaseEvents();
  // The distance covered in the race from the laps, the distance to the line and the start
  // distance; also "RaceDistance" and "RealDistanceFromFinishLine" (the motocross and road-racing
  // components' race distance).
  float CoveredRaceDistance();
  // The race session's length from the start to the finish line, 0 without a session.
  static float RaceTotalDistance();

  CZL_PhysicsComponent* m_pPhysics = nullptr;
  const CZL_GameConfig* m_pRaceRecord = nullptr;
  const GameConfigThresholds* m_pThresholds = nullptr;
  CZL_ChallengeSettings* m_pChallengeSettings = nullptr;
  CZL_CurveFollower m_Follower;
  KIV::CGrowableArray<CZL_SampledSpline*> m_Splines;
  const CZL_SampledSpline* m_pMainSpline = nullptr;
  const CZL_SplineLinkTable* m_pPackage = nullptr;
  const CZL_SplineInfo* m_pPreviousSample = nullptr;
  int m_iOpponentCount = 0;
  KIV::int32 m_iGridSlot = 0;
  KIV::int32 m_iStartLap = -1;
  float m_fRightMargin = 0.0f;
  float m_fLeftMargin = 0.0f;
  PlayElement* m_pWrongWayElement = nullptr;
  PlayElement* m_pAnimElement = nullptr;
  const ForceFeedbackProperties* m_pForceFeedbackProperties = nullptr;
  RegistryMethodHandler<CZL_PlayComponent, CAbsRace::VehicleEventParams> m_FallHandler;
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_CollisionSubscription;
  EventRegistry::EventNode* m_pPartialTimesNode = nullptr;
  EventRegistry::EventNode* m_pLapTimesNode = nullptr;
  EventRegistry::EventNode* m_pOvertakeNode = nullptr;
  EventRegistry::EventNode* m_pCrashNode = nullptr;
};
