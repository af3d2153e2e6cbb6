#pragma once
// GraphicModule::ParticleModule: drives the particle emitters of race vehicles. It loads a particle
// world from the particle resource its "ResourceFilter" names, finds the template emitters by their
// "GameTags" (exhaust "EXHAUST", engine smoke "EngineSmoke", visibility "FollowInputVisibility", and
// per wheel name the emitters of each material group or "Water"), clones them for every vehicle that
// joins, and sets every clone's emission once per frame from exhaust events, engine damage,
// visibility and each wheel's contact, speed, ground material, wetness and hardness. The emission of
// wheel emitters is scaled by the "EmitterRatio" of the vehicle's level of detail (lod0 to lod9).
//
//   <Module ClassId="0x6F4DF3757846CD48" Name="ParticleModule">
//     <ResourceFilter>MX250_FX</ResourceFilter>
//     <EmitterRatio><lod0>1</lod0> ... <lod9>0.1</lod9></EmitterRatio>
//   </Module>
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GMatrix.h"
#include "gclib/modules/GraphicModule.h"
#include "kiv/core/GrowableArray.h"
#include "physics/reflection/VehicleObservers.h"
#include "vehicle/damage/DamagePartsStamp.h"

namespace KIV {
class CWorld;
namespace Particle {
class CParticleSystem;
class Emitter;
}  // namespace Particle
}  // namespace KIV
namespace CollisionLib {
struct MaterialGroup;
}
namespace GCLib {
class BehaviourInputVehicle;
class GraphicComponentInterface;
}  // namespace GCLib
namespace Physics {
class Vehicle;
}
class CZL_BaseVehicle;
class DamageComponent;

namespace GraphicModule {

// What the module asks of the game's particle resources (the game installs it; none: the world
// stays empty and the module has nothing to drive).
class ParticleResourceAccess {
 public:
  virtual ~ParticleResourceAccess() = default;
  // Builds the particle systems of the named particle resource into the world; false when none.
  virtual bool AddParticleObjects(const char* resourceName, KIV::CWorld* world) = 0;
  static ParticleResourceAccess* Get();
  static void Install(ParticleResourceAccess* access);
};

class ParticleModule : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kParticleModule;
  static constexpr int kLodLevels = 10;
  static constexpr int kWheelSets = 4;
  static constexpr KIV::uint16 kNoHandle = 0xFFFF;

  // Parallel arrays, one entry per emitter.
  struct EmitterGroup {
    KIV::CGrowableArray<KIV::Particle::Emitter*> emitters;  // a reference held on each
    KIV::CGrowableArray<KIV::GMatrix> baseMatrices;
    KIV::CGrowableArray<float> baseRates;
    KIV::CGrowableArray<float> baseSpreads;
    KIV::CGrowableArray<KIV::uint16> rateHandles;
    KIV::CGrowableArray<KIV::uint16> speedHandles;
    KIV::CGrowableArray<KIV::uint8> onContact;
    KIV::CGrowableArray<KIV::uint8> skid;
    KIV::CGrowableArray<KIV::uint8> wetDriven;
    KIV::CGrowableArray<float> hardness;
    KIV::CGrowableArray<float> rampStart;
    KIV::CGrowableArray<float> rampEnd;

    EmitterGroup() = default;
    EmitterGroup(const EmitterGroup& other) { *this = other; }
    EmitterGroup& operator=(const EmitterGroup& other);
    ~EmitterGroup() { Release(); }
    int Count() const { return emitters.Count(); }
    // Appends an emitter with its parameters, matrix and handles (flags off, ramp 1 to 10).
    void Append(KIV::Particle::Emitter* emitter);
    // Copies every array; the clones (new emitters initialised from these, each added to the system
    // that holds its template) replace the emitters. Stops at the first emitter that fails.
    int Clone(const EmitterGroup& templates, KIV::CWorld* world);
    // Drops the emitters and empties every array.
    void Release();
    // The emission of every emitter from (a, b, c, d): see the module's frame.
    void SetEmission(float a, float b, float c, float d);
    // Every emitter at (base x factor, spread x factor).
    void SetBase(float factor);
    // The factor SetBase gave every emitter last, while baseSet holds: only the group sets its
    // emitters' rates (they are the group's own clones, or its templates), so they still have the
    // rates it gave, and the same factor again would give the same rates. Cleared by every other
    // setting of the rates and by a change of the emitters.
    float baseFactor = 0.0f;
    bool baseSet = false;
  };

  struct WheelEmitterSet {
    CObjectId wheelId = CObjectId::FromUInt64(0);
    KIV::CGrowableArray<const CollisionLib::MaterialGroup*> materialGroups;
    KIV::CGrowableArray<CObjectId> materialIds;
    KIV::CGrowableArray<EmitterGroup> groups;
    bool IsFree() const { return wheelId.ToUInt64() == 0; }
  };

  class VechicleContainer : public Physics::ExhaustEventObserver {
   public:
    VechicleContainer() = default;
    VechicleContainer(const VechicleContainer&) = delete;
    VechicleContainer& operator=(const VechicleContainer&) = delete;
    ~VechicleContainer() override;
    void OnBackfire() override {}
    void OnBackfireEffect() override { exhaustIntensity = 1.0f; }
    void OnExhaustActive() override { OnBackfire(); }

    CZL_BaseVehicle* vehicle = nullptr;
    GCLib::BehaviourInputVehicle* input = nullptr;
    GCLib::GraphicComponentInterface* component = nullptr;
    Physics::Vehicle* physics = nullptr;
    DamageComponent* damage = nullptr;
    EmitterGroup exhaust, engineSmoke, visibility;
    WheelEmitterSet wheels[kWheelSets];
    SubscriberHelper<Physics::ExhaustEventObserver> exhaustSubscription{this};
    float exhaustPeriod = 0.3f;
    float exhaustTimer = 0.3f;
    float exhaustIntensity = 0.0f;
    // What the log has told of this bike (first exhaust burst, and per wheel its first dirt, the first
    // time a jump stopped it and the first landing that started it again).
    bool toldExhaust = false;
    KIV::uint32 toldDirt = 0;      // one bit per wheel whose first throw was logged
    KIV::uint32 toldAirborne = 0;  // one bit per wheel whose dirt a jump stopped
    KIV::uint32 toldLanding = 0;   // one bit per wheel whose dirt came back after that jump
    bool toldSmoke = false;
    // The engine's damage as last read, kept while the damage component's parts are as stamped.
    float engineDamage = 0.0f;
    DamagePartsStamp damageStamp;
    KIV::uint32 emittedLastFrame = 0;  // the clones' emitted total at the last update out of every view
    bool hiddenLastFrame = false;       // out of every view at the last update
    KIV::uint32 hiddenFrames = 0;       // updates of the current spell out of every view
    KIV::uint32 hiddenEmitted = 0;      // what the clones emitted during that spell
  };

  ParticleModule();
  ~ParticleModule() override;

  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override;
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override;
  void OnWorldSet(KIV::CWorld* world) override;
  void OnWorldCleared() override;
  bool IsReady() const override { return m_bActive; }
  bool IsActive() const { return m_bActive; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void LoadConfig(CZL_XmlElement* element) override;
  void Update(float time, float deltaTime) override;

  // The filter and LOD ratios as read (also for tests).
  void SetResourceFilter(const char* name) { m_ResourceFilter = name != nullptr ? name : ""; }
  const std::string& GetResourceFilter() const { return m_ResourceFilter; }
  float GetLodRatio(int index) const { return index >= 0 && index < kLodLevels ? m_LodRatios[index] : 0.0f; }
  // The ratio of a level: levels 0 to 9 their entry; none (negative) or 10 and above the last one.
  float RatioOfLevel(KIV::int32 level) const;
  KIV::CWorld* GetParticleWorld() const { return m_pWorld; }

  // The world's scan: the particle resource's objects, the templates by tag, the systems enabled.
  void ScanWorld();
  // Base rates back on every template.
  void RestoreTemplates();
  // A vehicle row from its game object and the input of its "Vehicle" graphic component (false
  // when the vehicle has no physics object, no such component or no input).
  bool AddVehicle(CZL_BaseVehicle* vehicle, GCLib::BehaviourInputVehicle* input);
  void RemoveVehicle(const CZL_BaseVehicle* vehicle);
  // The set index of a wheel identifier; -1 when no set has it.
  int FindWheelSet(const CObjectId& wheelId) const;
  // The same, a free set taking an identifier none has; -1 when four others are in use.
  int ClaimWheelSet(const CObjectId& wheelId);

  const EmitterGroup& GetExhaustTemplates() const { return m_Exhaust; }
  const EmitterGroup& GetEngineSmokeTemplates() const { return m_EngineSmoke; }
  const EmitterGroup& GetVisibilityTemplates() const { return m_Visibility; }
  const WheelEmitterSet& GetWheelSet(int index) const { return m_Wheels[index]; }
  int GetVehicleCount() const { return m_Rows.Count(); }
  const VechicleContainer& GetVehicle(int index) const { return *m_Rows[index]; }

 private:
  int CollectByTag(EmitterGroup& group, const CObjectId& tag);
  void CollectWheelEmitters(const CObjectId& wheelId);
  void UpdateRow(VechicleContainer& row, int index);
  void ReleaseRow(VechicleContainer& row);

  std::string m_ResourceFilter;
  float m_LodRatios[kLodLevels] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
  bool m_bActive = false;
  KIV::CWorld* m_pWorld = nullptr;
  KIV::CGrowableArray<KIV::Particle::Emitter*> m_AllEmitters;
  EmitterGroup m_Exhaust, m_EngineSmoke, m_Visibility;
  WheelEmitterSet m_Wheels[kWheelSets];
  KIV::CGrowableArray<VechicleContainer*> m_Rows;
  int m_iFrames = 0;
  KIV::uint32 m_uiCulledEmitted = 0;  // emitted by bikes out of every view since the last report
};

// Registers the module with the module registry (done at start-up; safe to call again).
void RegisterParticleModule();

}  // namespace GraphicModule
