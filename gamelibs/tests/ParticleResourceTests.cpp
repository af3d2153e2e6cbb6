// The particle resource owns its descriptions: they go with the held list.
#include <gtest/gtest.h>

#include "gamelibs/resources/ParticleResource.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Particle.h"

namespace {

// Two readings of the allocator's count of live blocks can be compared, so a block taken between
// them and not given back shows as a difference.
KIV::uint64 BlocksInUse() {
  KIV::MemStatistics stats;
  KIV::IAllocator::Instance()->GetMemStatistics(&stats, 0);
  return stats.blocksInUse;
}

TEST(ParticleResource, TheDescriptionsGoWithTheResource) {
  using ResourceManagement::ParticleResource;
  // Objects made once on first use are not counted.
  ResourceManagement::NewResource<ParticleResource>(CObjectId("warm"), nullptr, nullptr)->Release();
  // The baseline is read after the warm resource is released, so what its creation leaves
  // allocated for good stands in both readings.
  const KIV::uint64 before = BlocksInUse();
  auto* resource = static_cast<ParticleResource*>(
      ResourceManagement::NewResource<ParticleResource>(CObjectId("particles"), nullptr, nullptr));
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->GetClassID(), KIV::Hash32("ParticleResource"));
  EXPECT_EQ(ResourceManagement::ResourceCast<ParticleResource>(resource), resource);
  for (int i = 0; i < 3; ++i) {
    auto* descriptor = MemNew<KIV::Particle::XMLDescriptor>();
    descriptor->systems.resize(2);
    // The test frees none of its descriptions itself, so the final count matches only if the
    // resource deletes them.
    ASSERT_TRUE(resource->AddDescriptor(descriptor));
  }
  ASSERT_NE(resource->GetObject(), nullptr);
  EXPECT_EQ(resource->GetObject()->Count(), 3);
  resource->ReleaseObject();
  EXPECT_EQ(resource->GetObject(), nullptr);
  // Adding after ReleaseObject must work with no list held. This last description leaves through
  // Release instead of ReleaseObject.
  ASSERT_TRUE(resource->AddDescriptor(MemNew<KIV::Particle::XMLDescriptor>()));
  resource->Release();
  EXPECT_EQ(BlocksInUse(), before);
}

}  // namespace
