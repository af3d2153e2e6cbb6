#pragma once
// CollisionAvoidanceProcessor ("CollisionAvoidanceProcessor"): the collision avoidance a bike AI
// component runs once a frame. It gathers the riders around as guidance contributors, plans the
// rider's lateral target and corrects steering and reference speed against the riders ahead. The
// stages are virtual; the base gathers nothing and plans nothing (DRCA does the work).
//
// The contributor list is reused frame after frame through the entries' free flags: once it has grown
// to the number of riders nothing is allocated. Main thread only.
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class CZL_BikeAIComponent;
class CZL_PhysicsComponent;

// One rider the avoidance reckons with.
struct AIGuidanceContributor {
  static constexpr int kKindRider = 2;

  const CZL_PhysicsComponent* vehicle = nullptr;  // not owned
  bool free = true;  // the list is read up to the first free entry
  KIV::int32 kind = 0;
  KIV::GVector3 Position;
  KIV::GVector3 Direction;
  KIV::GVector3 SpeedVector;
  float Radius = 1.0f;
  float SplineDistance = 0.0f;  // along the track ahead of the own rider; negative behind

  static KIV::Metadata::Class* GetMetadata();
};

class CollisionAvoidanceProcessor {
 public:
  static constexpr int kInitialContributors = 32;

  CollisionAvoidanceProcessor();
  virtual const KIV::uint64& GetClassID() const { return GetStaticClassID(); }
  virtual ~CollisionAvoidanceProcessor() = default;
  CollisionAvoidanceProcessor(const CollisionAvoidanceProcessor&) = delete;
  CollisionAvoidanceProcessor& operator=(const CollisionAvoidanceProcessor&) = delete;

  virtual void SetOwner(CZL_BikeAIComponent* owner) { m_pOwner = owner; }
  // Every contributor free.
  virtual void Reset() { FreeContributors(); }
  virtual void Gather() { FreeContributors(); }
  virtual void PlanLateral(float dt) { (void)dt; }
  virtual void AvoidVelocityObstacles(float dt) { (void)dt; }

  // Gather, PlanLateral, AvoidVelocityObstacles; nothing without an owner.
  void Update(float dt);
  // The first free contributor in its fresh state, appended when none is free; null only when the
  // list cannot grow.
  AIGuidanceContributor* AddContributor();

  CZL_BikeAIComponent* GetOwner() const { return m_pOwner; }
  const KIV::CGrowableArray<AIGuidanceContributor>& GetContributors() const { return m_GuidanceContributor; }
  // The contributors in use (those before the first free one).
  int CountInUse() const;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<AIGuidanceContributor> m_GuidanceContributor;

 protected:
  // From the first entry up to the first free one (free entries are always fresh).
  void FreeContributors();

  CZL_BikeAIComponent* m_pOwner = nullptr;
};
