#pragma once
// An AI component whose answers the test sets, for the flags and play elements that ask a vehicle's
// AI component: its pits and pit-lane state, respawn permissions and requests, follower, size and
// speed profile, step length, blocked counter, spline choice, control and elimination; and for the
// race elements its start flag and mode, its box entries and machine states named as the race asks
// for them. The public fields are the component's own state (references to it) or record what was
// asked.
#include <initializer_list>
#include <vector>

#include "ai/AIComponent.h"
#include "physics/splines/SampledSpline.h"

namespace aitest {

class TestAIComponent : public CZL_AIComponent {
 public:
  struct Request {
    const CZL_SplineInfo* sample;
    int displacement;
  };

  // A machine state that only carries its name.
  class NamedState : public GameFSMState {
   public:
    explicit NamedState(const char* name) : GameFSMState(CObjectId(name)) {}
    void Update() override {}
  };

  TestAIComponent() {
    m_fDt = 0.1f;
    m_vBoxSize = KIV::GVector3{2.0f, 1.0f, 2.0f};
  }

  void SetHumanControlled() override {}
  void StartAIDriving() override {}
  void SetRemoteGhost() override {}
  KIV::int8 ComputeSteer(const CZL_SplineInfo*, float) override { return 0; }
  void BuildStateMachine() override {}

  bool MayRespawn() const override { return mayRespawn; }
  bool MayRespawnHere(bool checkFirst, bool checkSecond) const override {
    return mayRespawnHere && checkFirst && checkSecond;
  }
  void RequestRespawn(const CZL_SplineInfo* sample, int displacement) override {
    requests.push_back({sample, displacement});
  }
  void SetInPitLane(bool value) override {
    CZL_AIComponent::SetInPitLane(value);
    ++pitLaneSets;
  }
  void SetSpline(const CObjectId& id, bool force) override {
    selected = id;
    forced = force;
  }
  void TakeControl(float duration) override { control = duration; }
  void SetStartMode(int mode) override {
    CZL_AIComponent::SetStartMode(mode);
    modes.push_back(mode);
  }
  void OnEnterBox() override {
    CZL_AIComponent::OnEnterBox();
    ++boxes;
  }

  // The machine gets one state of each name (none current).
  void AddStates(std::initializer_list<const char*> names) {
    for (const char* name : names) m_FSM.AddState(new NamedState(name));
  }
  // The machine's current state, the empty identifier without one.
  CObjectId State() const {
    const GameFSMState* current = m_FSM.GetCurrentState();
    return current != nullptr ? current->GetNameId() : CObjectId();
  }
  float SpeedMultiplier() const { return m_fSpeedMultiplier; }

  // The component's own follower (unattached until the test attaches it).
  CZL_CurveFollower& Follower() { return m_Follower; }
  // The speed table of the spline made from `profile` and `wetProfile` (the dry row when the wet
  // one is not as long).
  void UseProfile(const CZL_SampledSpline& spline) { UseProfile(spline.Id); }
  void UseProfile(const CObjectId& splineId) {
    ClearProfile();
    if (profile.empty()) return;
    auto* table = new SpeedTable(int(profile.size()));
    for (size_t i = 0; i < profile.size(); ++i) {
      table->Row(0)[i] = profile[i];
      table->Row(1)[i] = wetProfile.size() == profile.size() ? wetProfile[i] : profile[i];
    }
    table->computed = 1;
    m_SpeedTables.InsertOrAssign(splineId, table);
  }

  // ---- the flags' questions ----
  bool& inPits = m_bInBox;
  bool& inPitLane = m_bInPitLane;
  bool mayRespawn = false;
  bool mayRespawnHere = false;
  std::vector<float> profile;     // the dry row
  std::vector<float> wetProfile;  // the wet row when as long as the dry one
  int pitLaneSets = 0;
  std::vector<Request> requests;

  // ---- the play elements' questions ----
  float& step = m_fDt;
  KIV::uint32& blocked = m_iBlockedCounter;
  CObjectId selected;
  bool forced = false;
  float control = -1.0f;
  float& targetSpeed = m_fTargetSpeed;
  bool& eliminated = m_bEliminated;
  CObjectId& currentSpline = m_CurrentSplineId;  // the guidance spline it follows

  // ---- the race elements' questions ----
  KIV::uint8& startFlag = m_bStartFlag;
  std::vector<int> modes;  // every start mode told, in order
  int boxes = 0;           // box entries

 private:
  void ClearProfile() {
    for (auto& entry : m_SpeedTables) delete entry.value;
    m_SpeedTables.Clear();
  }
};

}  // namespace aitest
