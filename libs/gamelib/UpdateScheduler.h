#pragma once
// The update scheduler: runs the race's physics and logic work at fixed rates, decoupled from the
// display frame. A description of updaters (each with its rate and phase) becomes a repeating table of
// ticks; every scheduled frame runs the updaters of the current tick in file order and counts the tick
// in the race's ActualFrameCount.
//
// One global scheduler is read at start-up from "Data/RaceSchedulerConfiguration.xml"; loading it
// also publishes the four time values the race, vehicle and HUD code use.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class CAbsRace;

class BaseUpdater {
 public:
  BaseUpdater() = default;
  virtual const KIV::uint64& GetClassID() const { return GetStaticClassID(); }
  virtual ~BaseUpdater() = default;
  virtual void Update(CAbsRace* race) = 0;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 Frequency = 60;  // updates per second
  KIV::int32 Phase = 0;       // the tick within its period on which a slower updater runs
};

// One step of the physics simulation of the race's vehicles.
class PhysicsUpdater : public BaseUpdater {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Update(CAbsRace* race) override;
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  bool m_dummy = false;
};

// The race state machine's and the vehicle manager's work before the physics step.
class PrePhysicsUpdater : public BaseUpdater {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Update(CAbsRace* race) override;
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  bool m_dummy = false;
};

// The vehicle manager's work after the physics step, then the race's time limit and clock.
class PostPhysicsUpdater : public BaseUpdater {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Update(CAbsRace* race) override;
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  bool m_dummy = false;
};

class UpdateScheduler {
 public:
  UpdateScheduler() = default;
  // Deletes its updaters, then frees the schedule and the updater list.
  ~UpdateScheduler();
  UpdateScheduler(const UpdateScheduler&) = delete;
  UpdateScheduler& operator=(const UpdateScheduler&) = delete;

  // Builds the tick table from the updaters. False, with an empty table, when the description cannot
  // give one: no updater, a "Frequency" of 0 (scheduler or updater) or a cycle of no tick.
  bool BuildSchedule();
  // ActualFrameCount modulo the ticks of the cycle (0 without a table).
  KIV::uint32 GetFramePhase(const CAbsRace* race) const;
  // Runs the updaters of the current tick, then counts the tick in the race's ActualFrameCount.
  void Update(CAbsRace* race);

  int GetTickCount() const { return m_Schedule.Count(); }
  // The updater indices of a tick, in the order they run (null past the table).
  const KIV::CGrowableArray<KIV::int32>* GetTick(int tick) const {
    return tick >= 0 && tick < m_Schedule.Count() ? &m_Schedule[tick] : nullptr;
  }

  static KIV::Metadata::Class* GetMetadata();

  float m_fTimeStep = 0.0f;       // 1 / Frequency
  float m_fCycleDuration = 0.0f;  // time step x ticks of the cycle
  KIV::int32 Frequency = 60;
  KIV::int32 m_iPhysicsFrequency = 1;
  KIV::CGrowableArray<BaseUpdater*> Updater;  // owned, file order
  KIV::CGrowableArray<KIV::CGrowableArray<KIV::int32>> m_Schedule;
};

// The values published by the last successful LoadUpdateScheduler (before it: 0.04, 0.01, 0.04, 50).
struct SchedulerTimes {
  float timeStep = 0.04f;         // 1 / scheduler frequency
  float physicsTimeStep = 0.01f;  // 1 / physics updater frequency
  float logicPeriod = 0.04f;      // the cycle duration: the race's logic step
  float logicRate = 50.0f;        // 1 / logic period
};
const SchedulerTimes& GetSchedulerTimes();
inline float GetLogicPeriod() { return GetSchedulerTimes().logicPeriod; }

// The global scheduler, or null before the first successful load.
UpdateScheduler* GetUpdateScheduler();
// Replaces the global scheduler with the one of the file and publishes its times. A file that cannot
// be read or gives no schedule is refused with an error: the previous scheduler and times stay.
bool LoadUpdateScheduler(const char* path);
// Drops the global scheduler and restores the values of before the first load.
void ResetUpdateScheduler();
