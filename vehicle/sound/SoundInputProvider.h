#pragma once
// SoundInputProvider: the vehicle side of the vehicle's sound input. Once per presented frame it
// writes the vehicle's motion, status, engine, turbo and wheels (through the wheel filler of its wheel
// count) into the sound component's input, in the space of the nearest listener, and answers the
// sounds' requests; it keeps the strongest collision of the frame, notes gear changes and adds up the
// body parts' rattle. With co-driver voices it owns the co-driver voice input provider.
#include <memory>

#include "genericlib/events/Subscriber.h"
#include "physics/reflection/VehicleObservers.h"
#include "sound/game/SoundInput.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/sound/ISoundInputProvider.h"

class CZL_BaseVehicle;
class CZL_PhysicsComponent;
class CodriverVoiceInputProvider;
namespace Physics {
class DetachablePart;
}
namespace CollisionLib {
struct Material;
struct MaterialGroup;
}

// A wheel's material groups: the mask of every group holding its material and the last of them. Kept
// for the material bit found last while the catalogue's groups revision stays.
class SoundWheelGroups {
 public:
  // The last group holding the material (null for none or no material); mask gets every such group's bit.
  const CollisionLib::MaterialGroup* Of(const CollisionLib::Material* material, KIV::uint64& mask);

 private:
  void Renew(const CollisionLib::Material* material, KIV::uint32 revision);

  bool m_known = false;
  KIV::uint64 m_bit = 0;
  KIV::uint32 m_revision = 0;
  KIV::uint64 m_mask = 0;
  const CollisionLib::MaterialGroup* m_last = nullptr;
};

namespace VehicleSoundServices {
class SoundListenerSpace;
}

class IWheelsSoundFillInput {
 public:
  using SoundListenerSpace = VehicleSoundServices::SoundListenerSpace;
  virtual ~IWheelsSoundFillInput() = default;
  virtual void Start() {}
  // Writes the wheels into the vehicle's sound input in the listener's space, with what the
  // provider's frame has looked up already.
  virtual void Fill(IVehicleSoundInput& input, CZL_PhysicsComponent& physics, const SoundListenerSpace& space) = 0;
};

class WheelsSoundFillInputBike : public IWheelsSoundFillInput {
 public:
  // A bike's two wheels at most.
  explicit WheelsSoundFillInputBike(int wheelCount) : m_wheelCount(wheelCount < 2 ? wheelCount : 2) {}
  void Fill(IVehicleSoundInput& input, CZL_PhysicsComponent& physics, const SoundListenerSpace& space) override;

 private:
  int m_wheelCount;
  SoundWheelStatus m_record;
  SoundWheelGroups m_groups[2];
};

class WheelsSoundFillInputCar : public IWheelsSoundFillInput {
 public:
  // Splashes start above this vehicle speed (m/s).
  static constexpr float kSplashSpeed = 35.0f;
  explicit WheelsSoundFillInputCar(int wheelCount);
  void Fill(IVehicleSoundInput& input, CZL_PhysicsComponent& physics, const SoundListenerSpace& space) override;
  const SoundWheelStatus& GetRecord() const { return m_record; }

 private:
  int m_wheelCount;
  SoundWheelStatus m_record;
  // The ford's material of the catalogue in force; null while it has none.
  const CollisionLib::Material* Ford();

  bool m_dry[8] = {};
  SoundWheelGroups m_groups[8];
  KIV::uint64 m_stonyMask = 0;
  KIV::uint64 m_grassMask = 0;
  int m_fordIndex = -1;  // its index in the catalogue's materials, -1 until found
};

// Notes the exhaust's backfires until the engine record hands one over.
class BackfireObserver : public Physics::ExhaustEventObserver {
 public:
  void OnBackfire() override { pending = true; }
  void OnBackfireEffect() override {}
  void OnExhaustActive() override {}
  // The pending flag, cleared.
  bool Take() {
    const bool was = pending;
    pending = false;
    return was;
  }
  bool pending = false;
};

// Turns the damage notifications of a vehicle into the collision events of its sound input: a broken
// glass into event 0 while request 1 is raised, a broken light into event 1 while request 2 is.
class SoundInputCollisionObserver : public DamageObserver {
 public:
  explicit SoundInputCollisionObserver(IVehicleSoundInput* input = nullptr) : m_input(input) {}
  void SetInput(IVehicleSoundInput* input) { m_input = input; }
  void OnGlassBroken(const int& code) override;
  void OnLightBroken(const int& code) override;
  void OnDamage() override {}
  void OnScratch() override {}
  void OnDamageChanged() override {}
  void OnWreck() override {}

 private:
  IVehicleSoundInput* m_input;
};

class SoundInputProvider : public ISoundInputProvider,
                           public Physics::VehicleCollisionsObserver,
                           public Physics::GearboxEventsObserver,
                           public Physics::VehicleLifecycleObserver {
 public:
  static constexpr float kBlowOffSpeed = 15.0f;  // m/s
  static constexpr float kRpsToRpm = 9.549296f;
  static constexpr int kMaxBodyParts = 6;

  SoundInputProvider(CZL_BaseVehicle* vehicle, int wheelCount);
  ~SoundInputProvider() override;
  SoundInputProvider(const SoundInputProvider&) = delete;
  SoundInputProvider& operator=(const SoundInputProvider&) = delete;

  void Start() override;
  void Update(float elapsed) override;
  void OnCollision(const Physics::CollisionInfo& collision) override;
  void OnGearSkipped() override { m_gearChanged = true; }
  void OnStepped() override;

  CodriverVoiceInputProvider* GetCodriverVoiceInputProvider() const { return m_codriver.get(); }
  IWheelsSoundFillInput* GetWheelsFiller() const { return m_filler.get(); }
  bool HasPendingCollision() const { return m_pending; }
  const SoundCollisionRecord& GetPendingCollision() const { return m_collision; }
  float GetRattleTotal() const { return m_rattle; }
  int GetBodyPartCount() const { return m_bodyPartCount; }
  BackfireObserver& GetBackfireObserver() { return m_backfire; }
  SoundInputCollisionObserver* GetDamageCollisionObserver() { return m_hasDamageObserver ? &m_damageObserver : nullptr; }

 private:
  // features: the vehicle's, as ISoundAccess::GetFeatures gives them.
  void FillEngine(IVehicleSoundInput& input, CZL_PhysicsComponent& physics, KIV::uint32 features);
  void FillTurbo(IVehicleSoundInput& input, CZL_PhysicsComponent& physics);
  float PartDamage(const CObjectId& part) const;
  float NextRandom();

  CZL_BaseVehicle* m_vehicle;
  int m_wheelCount;
  std::unique_ptr<IWheelsSoundFillInput> m_filler;
  std::unique_ptr<CodriverVoiceInputProvider> m_codriver;
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_collisionSubscription;
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_grassSubscription;  // the bushes the bike touches
  SubscriberHelper<Physics::GearboxEventsObserver> m_gearSubscription;
  SubscriberHelper<Physics::VehicleLifecycleObserver> m_lifecycleSubscription;
  SoundInputCollisionObserver m_damageObserver;
  SubscriberHelper<DamageObserver> m_damageSubscription{&m_damageObserver};
  bool m_hasDamageObserver = false;
  bool m_damageBound = false;
  BackfireObserver m_backfire;
  SubscriberHelper<Physics::ExhaustEventObserver> m_backfireSubscription{&m_backfire};
  SoundCollisionRecord m_collision;
  bool m_pending = false;
  Physics::DetachablePart* m_bodyParts[kMaxBodyParts] = {};
  int m_bodyPartCount = 0;
  float m_rattle = 0.0f;
  float m_turboRange = 0.0f;
  float m_throttle = 0.0f;
  float m_throttleChange = 0.0f;
  bool m_gearChanged = false;
  KIV::int32 m_random = 1;
  int m_listener = 1;
};
