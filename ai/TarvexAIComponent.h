#pragma once
// TarvexAIComponent ("TarvexAIComponent", base "BikeAIComponent"): the road-racing rider. On the
// bike's laws it adds the race weekend: the pit lane and the pit box (entering, parking, waiting,
// leaving), lap times generated while time is skipped, the warm-up lap, wrecked bikes, blue flags with
// a debug switch, zones of the track's AI configuration and the road-racing look-ahead. Its machine is
// TarvexAIFSM. Main thread only.
#include "ai/BikeAIComponent.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/RegistryMethodHandler.h"

class TarvexAIComponent : public CZL_BikeAIComponent {
 public:
  static constexpr float kPitLaneLimit = 16.666668f;   // 60 km/h
  static constexpr float kOtherSplineLimit = 6.9444447f;  // 25 km/h
  static constexpr float kApproachCap = 69.44445f;     // 250 km/h
  static constexpr int kBoxSplines = 10;
  static constexpr int kMaxBoxDraws = 1000;

  TarvexAIComponent();
  ~TarvexAIComponent() override;
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;
  void Init(CAbsRace* race, CZL_SampledSpline* const* splines, int count, const CZL_SplineLinkTable* network,
            const KIV::GVector3& startPosition) override;
  void Update(KIV::int32* random, float dt) override;
  void Reset() override;
  void RequestRespawn(const CZL_SplineInfo* sample, int value) override;
  void OnEnterBox() override;
  // The base's switch: into the pit lane while the race runs, else onto the grid.
  void OnLeaveBox(bool toRace) override { LeaveBox(toRace ? 1 : 0); }
  void OnEnterPit() override;
  void OnExitPit() override { ExitPit(1); }
  void BuildStateMachine() override;
  bool IsOnMainSpline() const override;
  bool IsInPitZone(bool checkWidth, bool requireZone) const override;
  bool IsInPaddockArea() const override;
  void GetSampleSpeedOverride(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample, float& speed,
                              float& maxSpeed) const override;
  float GetLookAheadNodes() const override;
  virtual void GoToPostWrecked();

  // Out of the box: kind 0 onto the grid, 1 into the pit lane, 2 onto the grid or a running start.
  void LeaveBox(int kind);
  void ExitPit(int kind);

  // The box entry spline: the first existing one, or a random one (at most 1000 draws); null when
  // none is found.
  const CZL_SampledSpline* ChooseBoxEntry(bool random) const;
  // The partner of the follower's entry spline, else the first existing or a random exit.
  const CZL_SampledSpline* ChooseBoxExit(bool random) const;
  bool ChooseBlueFlagSide(const CZL_PhysicsComponent& lapping) const;
  void MoveToBlueFlagSide(bool right);

  void SetInBoxFlag(bool inBox) { m_bInBox = inBox; }
  bool IsWarmUp() const { return m_bWarmUp; }
  float GetWarmUpStartOffset() const { return m_fWarmUpStartOffset; }
  bool IsNearTargetMode() const { return m_bNearTarget; }
  float GetTimeOnTrack() const { return m_fTimeOnTrack; }
  float GetLapTimeThreshold() const { return m_fLapTimeThreshold; }
  // The participant's status flags (0x01 human-driven, 0x02 remote, 0x20 computer-ridden).
  KIV::uint8 StatusFlags() const;
  bool IsLocalHumanParticipant() const { return (StatusFlags() & 0x03) == 0x01; }
  // "Race/Session/TimeSkipped".
  void OnTimeSkipped(CAbsRace::RaceEventParams& params);
  void DrawLapTimeThreshold();
  float Uniform() const;
  void RaiseVehicleEvent(EventRegistry::EventNode* node) const { FireVehicleEvent(node, m_iOwnIndex); }
  EventRegistry::EventNode* GetTechnicalProblemEvent() const { return m_pTechnicalProblemEvent; }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  static const CObjectId& PaddockSplineId();

  // Reflected, in this order.
  float m_BlueFlagStraightDetectionRadius = 0.0f;
  bool m_UseDebugBlueFlag = false;
  bool m_DebugBlueFlagOn = false;
  float m_fStartAvoidanceTimeAfterStart = 0.0f;
  bool m_bDummy = false;

 private:
  void StartWarmUp();
  void EndWarmUp();
  void UpdateTrackZones();
  // The pit-entry bookkeeping of OnEnterPit and OnEnterBox (box: the box's own spline choice).
  void EnterPitCommon(bool box);
  void LeaveBoxCommon(int kind, bool box);
  const CZL_SampledSpline* ChooseNumbered(const char* prefix, bool random) const;

  RegistryMethodHandler<TarvexAIComponent, CAbsRace::RaceEventParams> m_TimeSkippedHandler;
  float m_fTimeOnTrack = 0.0f;
  float m_fLapTimeThreshold = 0.0f;
  float m_fSavedSpeedFactor = 1.0f;
  bool m_bWarmUp = false;
  float m_fWarmUpStartOffset = 0.0f;
  EventRegistry::EventNode* m_pTechnicalProblemEvent = nullptr;
  bool m_bNearTarget = false;
};
