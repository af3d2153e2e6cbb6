#pragma once
// CZL_AIManager: the race-wide owner of the AI. It holds the race's AI generator, initialises and
// resets every vehicle's AI component, runs their per-frame update in one pass and computes the
// rubber band (each computer rider's speed factor from its gap to the local human).
// One manager per vehicle manager, owned there and made on first use.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "vehicle/ZL_BaseVehicleManager.h"

struct AI_Parameters;
class CAbsRace;
class CZL_AIComponent;
class CZL_PlayManager;
class CZL_SampledSpline;

class CZL_AIManager : public CZL_GenericManager {
 public:
  static constexpr int kMaxVehicles = CZL_BaseVehicleManager::kMaxVehicles;
  static constexpr int kMaxSplines = 32;

  // Seeded with the clock's microseconds (the fixed clock under a fixed step): the race's generator
  // with their low word, the laps per try with their low and high words XOR-ed.
  CZL_AIManager();
  explicit CZL_AIManager(KIV::int32 seed);
  explicit CZL_AIManager(KIV::int64 microseconds);

  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;

  // Both counts to vehicleCount (at most 29), the list copied; flags bit 0 adds the ghosts to the
  // managed entries.
  void Setup(int vehicleCount, int ghostCount, KIV::uint32 flags, const KIV::CGrowableArray<CZL_BaseVehicle*>* list);
  // Every AI component's Init with the play manager's splines and network (none without one), then
  // the vehicle list and the managed-entry count.
  void InitAll(CAbsRace* race, const CZL_PlayManager* play);
  // At every start placement: new vehicle seeds, the components share this generator and reset.
  void ResetAll();
  // Input records of the computer riders cleared, lateral offsets and followers brought to the vehicles.
  void PreUpdate();
  // Human lists, clock, every component's Update, then the rubber band.
  void Update(float clock, float dt);
  void RubberBand();
  // The speed factor of a rider `gap` metres behind the reference at difficulty d.
  static float RubberBandFactor(const AI_Parameters* params, int difficulty, float gap);

  void GetRandomState(KIV::uint32& word) const { word = static_cast<KIV::uint32>(m_iRandom); }
  void SetRandomState(KIV::uint32 word) { m_iRandom = static_cast<KIV::int32>(word); }
  KIV::int32* GetRandom() { return &m_iRandom; }
  const KIV::CGrowableArray<CZL_PhysicsComponent*>& GetPhysicsList() const { return m_Physics; }

  static CZL_AIComponent* ComponentOf(const CZL_BaseVehicle* vehicle);

  // ---- the vehicle manager's steps ----
  using Clock = KIV::int64 (*)();
  // The clock that seeds every new manager (the game's clock, fixed under a fixed step); null: the
  // performance counter.
  static void SetSeedClock(Clock clock);
  // The vehicle manager's AI manager, made on first use (null when memory is short), or only the
  // one it has.
  static CZL_AIManager* Of(CZL_BaseVehicleManager& manager);
  static CZL_AIManager* Existing(CZL_BaseVehicleManager& manager);
  // At the race's vehicle set-up: the vehicle's AI component takes the race's parameter set (the
  // store's, made on first use); then the manager takes the vehicles.
  static void SetUpVehicle(CZL_BaseVehicle& vehicle);
  static void SetUpVehicles(CZL_BaseVehicleManager& manager, int ghostCount, KIV::uint32 flags);
  // At the race's start: the components' Init (vehicles put in place without the race's set-up are
  // taken without ghosts).
  static void InitRace(CZL_BaseVehicleManager& manager, CAbsRace* race);
  // The frame's pass before physics: input records cleared, followers brought to the vehicles, then
  // the components' update on the race time the play components receive and the rubber band.
  static void UpdateFrame(CZL_BaseVehicleManager& manager, float period, float accumulatedTime);

 private:
  // The vehicle's distance along the race (its play component's), 0 without one.
  static float TrackDistance(const CZL_BaseVehicle* vehicle);
  bool IsLocalHuman(const CZL_BaseVehicle* vehicle) const;
  // Hands every component of the loop the physics list, which Setup refills.
  void HandOutPhysicsList();

  KIV::int32 m_iRandom = 0;
  // The riders' first laps per try come from a generator of the race's own, seeded from the same
  // clock reading (its low and high words XOR-ed), so they draw again the same in a fixed-step run
  // whatever raced before, and draw nothing from the race's generator.
  KIV::int32 m_iLapsPerTryRandom = 0;
  CAbsRace* m_pRace = nullptr;
  KIV::CGrowableArray<CZL_PhysicsComponent*> m_Physics;  // in manager order, handed to the components
  CZL_SampledSpline* m_Splines[kMaxSplines] = {};
};

