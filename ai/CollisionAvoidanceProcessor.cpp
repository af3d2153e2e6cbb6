/*
 * Keeps a pool of contributor records and runs the three avoidance stages over it on each Update.
 * Entries in use sit at the front of the array and the first free one ends the list, so clearing,
 * counting and adding all stop there. Gathering has to run first, because the later stages work
 * from the list it fills.
 */
#include "ai/CollisionAvoidanceProcessor.h"

#include <cstddef>

#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"

CollisionAvoidanceProcessor::CollisionAvoidanceProcessor() {
  m_GuidanceContributor.Reserve(kInitialContributors);
  // The entries start out free and wait for a gathering stage to claim them, so up to 32 riders
  // need no append.
  for (int i = 0; i < kInitialContributors; ++i) m_GuidanceContributor.PushBack(AIGuidanceContributor());
}

const KIV::uint64& CollisionAvoidanceProcessor::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CollisionAvoidanceProcessor");
  return s_id;
}

void CollisionAvoidanceProcessor::Update(float dt) {
  if (m_pOwner == nullptr) return;
  Gather();
  PlanLateral(dt);
  AvoidVelocityObstacles(dt);
}

void CollisionAvoidanceProcessor::FreeContributors() {
  for (AIGuidanceContributor& c : m_GuidanceContributor) {
    // Entries behind the first free one are already fresh, so with 3 in use the loop resets 3 and
    // leaves the rest alone.
    if (c.free) break;
    c = AIGuidanceContributor();
  }
}

int CollisionAvoidanceProcessor::CountInUse() const {
  int n = 0;
  while (n < m_GuidanceContributor.Count() && !m_GuidanceContributor[n].free) ++n;
  return n;
}

// The entry comes back still marked free. The caller has to clear that flag, or the next call
// hands out the same entry again.
AIGuidanceContributor* CollisionAvoidanceProcessor::AddContributor() {
  for (AIGuidanceContributor& c : m_GuidanceContributor) {
    if (c.free) {
      c = AIGuidanceContributor();
      return &c;
    }
  }
  if (!m_GuidanceContributor.PushBack(AIGuidanceContributor())) return nullptr;
  return &m_GuidanceContributor.Back();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* AIGuidanceContributor::GetMetadata() {
  using C = AIGuidanceContributor;
  // The count 5 matches the properties added below; vehicle, free and kind are not among them.
  return DescribeClass<C, 5>({"AIGuidanceContributor"}, [](ClassProperties& p) {
    p.Add<GVector3>("Position", offsetof(C, Position), sizeof(KIV::GVector3));
    p.Add<GVector3>("Direction", offsetof(C, Direction), sizeof(KIV::GVector3));
    p.Add<GVector3>("SpeedVector", offsetof(C, SpeedVector), sizeof(KIV::GVector3));
    p.Add<GReal>("Radius", offsetof(C, Radius), sizeof(GReal));
    p.Add<GReal>("SplineDistance", offsetof(C, SplineDistance), sizeof(GReal));
  });
}

KIV::Metadata::Class* CollisionAvoidanceProcessor::GetMetadata() {
  using C = CollisionAvoidanceProcessor;
  return DescribeClass<C, 2, kNotCreatable>(
      {"CollisionAvoidanceProcessor", nullptr, GetStaticClassID(), "ClassID"}, [](ClassProperties& p) {
        p.AddGetter<GUInt64, C>("ClassID", &C::GetClassID);
        p.AddArray<AIGuidanceContributor>("GuidanceContributor", offsetof(C, m_GuidanceContributor),
                                          sizeof(KIV::CGrowableArray<AIGuidanceContributor>));
      });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedCollisionAvoidanceProcessorClasses[];
const KIV::Metadata::Class* const g_forcedCollisionAvoidanceProcessorClasses[] = {
    AIGuidanceContributor::GetMetadata(),
    CollisionAvoidanceProcessor::GetMetadata()};

#pragma GCC diagnostic pop
