/*
 * Turns a list of updaters with rates and phases into a repeating table of ticks and runs the race
 * from it. Loading creates a scheduler through its metadata, fills it from XML, builds the table
 * and only then replaces the global scheduler and its published times. On a scheduled frame the
 * race's own frame count selects the tick, and the tick's list gives the updaters to call, in
 * order. The pre-physics and post-physics updaters take their time step from those published
 * times, so a load has to come first for them to match the file.
 */
#include "gamelib/UpdateScheduler.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "challenges/RacePhysicsAccess.h"

namespace {

// Bounds of a description the game can run: beyond them a damaged file would make the table huge.
constexpr KIV::uint32 kMaxCycleTicks = 65536;
// Compared with a whole-number quotient: with a scheduler rate of 100, an updater rate of 102499
// gives 1024 and passes, while 102500 gives 1025 and is refused.
constexpr KIV::uint32 kMaxRepeatsPerTick = 1024;

const KIV::LogContext& SchedulerLog() {
  static const KIV::LogContext log("/GAME/RACE/SCHEDULER");
  return log;
}

constexpr SchedulerTimes kDefaultTimes{};
// Copied from a constexpr value, so the times are readable even while other start-up objects are
// being constructed.
SchedulerTimes g_times = kDefaultTimes;
UpdateScheduler* g_scheduler = nullptr;

void DeleteScheduler(UpdateScheduler* scheduler) {
  // The object was made by CreateInstance of the same class, so it goes back through that class's
  // instancer instead of a plain delete. Null is accepted, which lets the first load and a reset
  // without a scheduler call this freely.
  if (scheduler != nullptr) UpdateScheduler::GetMetadata()->GetInstancer()->Destroy(scheduler);
}

}  // namespace

// ---- updaters ---------------------------------------------------------------------------------

const KIV::uint64& BaseUpdater::GetStaticClassID() {
  // A function-local static is set on first use. The start-up array at the end reaches these ids
  // through GetMetadata, so they cannot depend on the initialization order of globals.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("BaseUpdater");
  return s_id;
}
const KIV::uint64& PhysicsUpdater::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("PhysicsUpdater");
  return s_id;
}
const KIV::uint64& PrePhysicsUpdater::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("PrePhysicsUpdater");
  return s_id;
}
const KIV::uint64& PostPhysicsUpdater::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("PostPhysicsUpdater");
  return s_id;
}

// Does nothing without a race or a vehicle manager. The step gets no time value from here.
void PhysicsUpdater::Update(CAbsRace* race) {
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (manager == nullptr) return;
  RacePhysicsAccess::Current().Step(*manager);
}

void PrePhysicsUpdater::Update(CAbsRace* race) {
  if (race == nullptr) return;
  // This is the duration of the whole cycle, not 1 / Frequency of this updater. The two agree when
  // the updater runs once per cycle: at 25 under a scheduler of 100, both are 0.04 s.
  const float period = GetLogicPeriod();
  if (RaceFsm* fsm = race->GetRaceFsm()) {
    RaceElement::StepInfo step;
    step.fDeltaTime = period;
    step.pRace = race;
    fsm->Update(&step);
  }
  if (CZL_BaseVehicleManager* manager = race->GetVehicleManager()) {
    // The recordings and the race machine (its changes, the race start) are done: the frame's
    // animation may advance beside the rest of the step.
    if (CZL_GraphicsManager* graphics = manager->GetGraphicsManager()) graphics->StartAnimationAhead();
    manager->PrePhysicsUpdate(period);
  }
}

// The vehicle work needs a manager, but the time limit and the clock are handled for any race. The
// limit is checked before the clock is ticked for this step.
void PostPhysicsUpdater::Update(CAbsRace* race) {
  if (race == nullptr) return;
  if (CZL_BaseVehicleManager* manager = race->GetVehicleManager()) manager->PostPhysicsUpdate(GetLogicPeriod());
  race->CheckTimeLimit();
  race->TickRaceClock();
}

// The updaters are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* BaseUpdater::GetMetadata() {
  using U = BaseUpdater;
  // The base has a pure virtual Update, so it is described as not creatable. The 3 equals the
  // number of properties added below, as the number does for the other classes described here;
  // adding a property means changing both.
  return DescribeClass<U, 3, kNotCreatable>({"BaseUpdater", nullptr, GetStaticClassID(), "ClassID"},
                                            [](ClassProperties& p) {
                                              // The member pointer names a virtual function, so
                                              // reading the property on a derived updater gives
                                              // the derived class's id.
                                              p.AddGetter<GUInt64, U>("ClassID", &U::GetClassID);
                                              p.Add<GInt>("Frequency", offsetof(U, Frequency), sizeof(GInt));
                                              p.Add<GInt>("Phase", offsetof(U, Phase), sizeof(GInt));
                                            });
}

// The class name is also the registered name through #U, so renaming an updater class changes the
// name its metadata carries. Asking for the base metadata in the argument list describes the base
// before the derived class.
#define ZEPH_UPDATER_METADATA(U)                                                                          \
  KIV::Metadata::Class* U::GetMetadata() {                                                                \
    return DescribeClass<U, 1>({#U, BaseUpdater::GetMetadata(), GetStaticClassID(), "ClassID"},          \
                               [](ClassProperties& p) { p.Add<GBool>("m_dummy", offsetof(U, m_dummy), sizeof(GBool)); }); \
  }
ZEPH_UPDATER_METADATA(PhysicsUpdater)
ZEPH_UPDATER_METADATA(PrePhysicsUpdater)
ZEPH_UPDATER_METADATA(PostPhysicsUpdater)
#undef ZEPH_UPDATER_METADATA

#pragma GCC diagnostic pop

// ---- the scheduler ----------------------------------------------------------------------------

UpdateScheduler::~UpdateScheduler() {
  // The list holds owning pointers, so the updaters must be deleted before the list that names
  // them is freed.
  for (BaseUpdater* updater : Updater) MemDelete(updater);
  m_Schedule.Free();
  Updater.Free();
}

bool UpdateScheduler::BuildSchedule() {
  // Clearing first means that a description refused by the checks below leaves no table from an
  // earlier build.
  m_Schedule.Clear();
  // Stays 1 when no physics updater is listed, which keeps the later division for the physics time
  // step valid.
  m_iPhysicsFrequency = 1;
  const KIV::uint32 frequency = static_cast<KIV::uint32>(Frequency);
  KIV::uint32 lowest = 1000000;
  bool any = false;
  for (const BaseUpdater* updater : Updater) {
    if (updater == nullptr) continue;
    if (updater->GetClassID() == PhysicsUpdater::GetStaticClassID()) m_iPhysicsFrequency = updater->Frequency;
    // The rate is a divisor in the table loop, so zero and negative values end the build here.
    if (updater->Frequency <= 0) return false;  // no period
    const KIV::uint32 rate = static_cast<KIV::uint32>(updater->Frequency);
    if (frequency != 0 && rate / frequency > kMaxRepeatsPerTick) return false;
    if (rate < lowest) lowest = rate;
    any = true;
  }
  if (!any || Frequency <= 0) return false;
  // Whole-number division: the slowest updater sets the cycle length. A scheduler at 100 with
  // updaters at 100 and 25 gives 100 / 25 = 4 ticks.
  const KIV::uint32 cycle = frequency / lowest;
  // Every updater faster than the scheduler: the cycle has no tick.
  if (cycle == 0 || cycle > kMaxCycleTicks || !m_Schedule.Resize(static_cast<int>(cycle))) return false;
  for (KIV::uint32 tick = 0; tick < cycle; ++tick) {
    KIV::CGrowableArray<KIV::int32>& list = m_Schedule[static_cast<int>(tick)];
    for (int j = 0; j < Updater.Count(); ++j) {
      const BaseUpdater* updater = Updater[j];
      if (updater == nullptr) continue;
      const KIV::uint32 rate = static_cast<KIV::uint32>(updater->Frequency);
      // A slower updater runs on one tick of each period. At 25 under 100 the period is 4, so
      // Phase 1 selects tick 1 of ticks 0 to 3. A Phase outside 0 to period - 1 matches no tick.
      if (rate < frequency) {
        if (tick % (frequency / rate) == static_cast<KIV::uint32>(updater->Phase)) list.PushBack(j);
      } else {
        // An updater at or above the scheduler's rate is listed several times in a row on each
        // tick: 200 under 100 gives two entries, an equal rate gives one.
        for (KIV::uint32 k = 0; k < rate / frequency; ++k) list.PushBack(j);
      }
    }
  }
  m_fTimeStep = 1.0f / static_cast<float>(frequency);
  // With 100 and 4 ticks: 0.01 x 4 = 0.04 s, later published as the logic period.
  m_fCycleDuration = m_fTimeStep * static_cast<float>(cycle);
  return true;
}

KIV::uint32 UpdateScheduler::GetFramePhase(const CAbsRace* race) const {
  const KIV::uint32 ticks = static_cast<KIV::uint32>(m_Schedule.Count());
  if (race == nullptr || ticks == 0) return 0;
  return static_cast<KIV::uint32>(race->ActualFrameCount) % ticks;
}

void UpdateScheduler::Update(CAbsRace* race) {
  if (race == nullptr) return;
  if (!m_Schedule.IsEmpty()) {
    // The list is a reference into this scheduler's table, so an updater must not load or reset
    // the global scheduler while it runs. Its indices need no null check, since BuildSchedule
    // leaves out null updaters.
    const KIV::CGrowableArray<KIV::int32>& list = m_Schedule[static_cast<int>(GetFramePhase(race))];
    for (int i = 0; i < list.Count(); ++i) Updater[list[i]]->Update(race);
  }
  // Counted after the updaters, so the count that selected the tick is not advanced by this
  // function until they finish. It also advances when the table is empty.
  race->ActualFrameCount += 1;
}

KIV::Metadata::Class* UpdateScheduler::GetMetadata() {
  using S = UpdateScheduler;
  return DescribeClass<S, 2>({"UpdateScheduler"}, [](ClassProperties& p) {
    p.Add<GInt>("Frequency", offsetof(S, Frequency), sizeof(GInt));
    // Marked as owned, in line with the destructor, which deletes the updaters.
    p.AddArray<BaseUpdater*>("Updater", offsetof(S, Updater), sizeof(S::Updater)).SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

// ---- the global scheduler ---------------------------------------------------------------------

const SchedulerTimes& GetSchedulerTimes() { return g_times; }

UpdateScheduler* GetUpdateScheduler() { return g_scheduler; }

bool LoadUpdateScheduler(const char* path) {
  if (path == nullptr) return false;
  const KIV::Metadata::Class* cls = UpdateScheduler::GetMetadata();
  // The new scheduler stays local until it has been read and its table built, so each failure
  // below destroys only this one.
  auto* scheduler = static_cast<UpdateScheduler*>(cls->CreateInstance());
  if (scheduler == nullptr) return false;
  XmlMetadataReader reader;
  if (reader.ReadFile(path, scheduler, cls) == nullptr) {
    SchedulerLog().Error("cannot read the update scheduler from %s", path);
    DeleteScheduler(scheduler);
    return false;
  }
  if (!scheduler->BuildSchedule()) {
    SchedulerLog().Error("%s gives no schedule: every updater needs a rate above 0 and not above the scheduler's",
                         path);
    DeleteScheduler(scheduler);
    return false;
  }
  // From here nothing can refuse the load. Pointers obtained earlier from GetUpdateScheduler end
  // with the old object and must be fetched again.
  DeleteScheduler(g_scheduler);
  g_scheduler = scheduler;
  // BuildSchedule has accepted only a positive Frequency, so neither this division nor the physics
  // one below divides by zero.
  g_times.timeStep = 1.0f / static_cast<float>(static_cast<KIV::uint32>(scheduler->Frequency));
  g_times.physicsTimeStep = 1.0f / static_cast<float>(static_cast<KIV::uint32>(scheduler->m_iPhysicsFrequency));
  g_times.logicPeriod = scheduler->m_fCycleDuration;
  g_times.logicRate = static_cast<float>(1.0 / static_cast<double>(scheduler->m_fCycleDuration));
  return true;
}

void ResetUpdateScheduler() {
  DeleteScheduler(g_scheduler);
  g_scheduler = nullptr;
  g_times = kDefaultTimes;
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedUpdateSchedulerClasses[];
// A const array at namespace scope has internal linkage by default; the extern declaration above
// makes this one visible to other translation units.
const KIV::Metadata::Class* const g_forcedUpdateSchedulerClasses[] = {
    BaseUpdater::GetMetadata(),
    UpdateScheduler::GetMetadata(),
    PhysicsUpdater::GetMetadata(),
    PrePhysicsUpdater::GetMetadata(),
    PostPhysicsUpdater::GetMetadata()};
