#pragma once
// OnlineRaceEventModule: the online race's end steps, handed on to the online game mode that its
// controller names (none until then: the steps do nothing).
#include "modules/online/BaseRaceEventModule.h"

// What an online game mode does at the end steps of its races.
class IOnlineRaceEventTarget {
 public:
  virtual ~IOnlineRaceEventTarget() = default;
  virtual void OnRaceCompleted(KIV::int32 value) = 0;
  virtual void OnRaceAbandoned(KIV::int32 value) = 0;
  virtual void OnRaceOver() = 0;
  virtual void OnRaceFinished() = 0;
  // The race's participant table from the current race's results.
  virtual void SnapshotRaceParticipants() = 0;
};

class OnlineRaceEventModule : public BaseRaceEventModule {
 public:
  static const ClassID s_ClassID;  // "OnlineRaceEventModule", parent "IRaceEventModule"

  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetTarget(IOnlineRaceEventTarget* target) { m_pTarget = target; }
  IOnlineRaceEventTarget* GetTarget() const { return m_pTarget; }

  void OnRaceCompleted(KIV::int32 value) override;
  void OnRaceAbandoned(KIV::int32 value) override;
  void OnRaceOver() override;
  void OnRaceFinished() override;
  void UpdateRaceParticipants() override;

 private:
  IOnlineRaceEventTarget* m_pTarget = nullptr;  // not owned
};
