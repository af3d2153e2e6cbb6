// The creators of the AI and vehicle parameter records: one record and arrays of records start with
// the same defaults, in the engine's aligned array block.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "ai/AIParameters.h"
#include "genericlib/math/Vector3Array.h"
#include "kiv/core/Allocator.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "physics/data/TyresCatalog.h"

namespace ai_record_defaults_tests {

using KIV::Metadata::ArrayHeader;
using KIV::Metadata::GetArrayHeader;

// Takes the allocator's count of live blocks, signed so that two readings can be compared or
// subtracted. A test reads it before and after its work, and equal readings mean each block it
// obtained was returned.
KIV::int64 BlocksInUse() {
  KIV::MemStatistics s;
  KIV::IAllocator::Instance()->GetMemStatistics(&s, 0);
  return static_cast<KIV::int64>(s.blocksInUse);
}

// The number, real and flag properties of two records hold the same bytes.
void ExpectSameValues(const KIV::Metadata::Class* cls, const void* a, const void* b, int element) {
  // Walking the properties rather than comparing whole records leaves padding and unreflected
  // fields out of the result. Properties of other types are skipped, so a difference in one of
  // those doesn't fail the test.
  for (int i = 0; i < cls->GetPropertyCount(); ++i) {
    const KIV::Metadata::Property* p = cls->GetPropertyAt(i);
    const KIV::Metadata::XmlType type = p->GetXmlType();
    size_t size = 0;
    if (type == KIV::Metadata::kXmlInt || type == KIV::Metadata::kXmlReal || type == KIV::Metadata::kXmlSpeed ||
        type == KIV::Metadata::kXmlAngle) {
      size = 4;
    } else if (type == KIV::Metadata::kXmlBool) {
      size = 1;
    } else {
      continue;
    }
    // GetPointer takes a non-const object, hence the casts; the records are only read here.
    const void* va = p->GetAccessor()->GetPointer(const_cast<void*>(a), 0);
    const void* vb = p->GetAccessor()->GetPointer(const_cast<void*>(b), 0);
    // The comparison is bitwise: 0.0f and -0.0f count as different, while identical NaN patterns
    // count as equal.
    EXPECT_EQ(std::memcmp(va, vb, size), 0) << cls->GetName() << "." << p->GetName() << " of element " << element;
  }
}

TEST(AIRecordDefaultsTest, OneRecordAndEveryArrayElementStartAlikeInTheAlignedBlock) {
  const KIV::Metadata::Class* classes[] = {
      RiderAnimationParams::GetMetadata(),  QualifyingBehaviourParams::GetMetadata(),
      CounterSteerPars::GetMetadata(),      RoadAlignmentPars::GetMetadata(),
      AIRubberbandPars::GetMetadata(),      Driver_AIConfig::FavouriteTrack::GetMetadata(),
      AIDifficultyModifiers::GetMetadata(), FollowStartSplineParam::GetMetadata(),
      AI_TargetDistance::GetMetadata(),     WarmUpLapParams::GetMetadata(),
      FallEventsLowSideEntry::GetMetadata(), CustomRallyParams::GetMetadata(),
      Physics::TyreProperties::GripProperties::Grip::GetMetadata(),
  };
  // Read after the GetMetadata calls above, so anything they allocate belongs to the baseline and
  // isn't taken for a leak.
  const KIV::int64 before = BlocksInUse();
  for (const KIV::Metadata::Class* cls : classes) {
    SCOPED_TRACE(cls->GetName());
    const KIV::Metadata::Instancer* instancer = cls->GetInstancer();
    ASSERT_NE(instancer, nullptr);
    void* one = instancer->Create();
    ASSERT_NE(one, nullptr);
    char* first = static_cast<char*>(instancer->CreateArray(3));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % KIV::Metadata::kArrayAlignment, 0u);
    const ArrayHeader* header = GetArrayHeader(first);
    EXPECT_EQ(header->count, 3u);
    EXPECT_EQ(header->elementSize, cls->GetSize());
    // The header must fit between the block's start and the first element. With the next check,
    // the padding beyond the header is 0 to kArrayAlignment - 1 bytes.
    EXPECT_LE(static_cast<char*>(header->block) + sizeof(ArrayHeader), first);
    EXPECT_LT(first - static_cast<char*>(header->block), static_cast<std::ptrdiff_t>(KIV::Metadata::kArrayAlignment + sizeof(ArrayHeader)));
    // The record type isn't known statically here, so elements are found by byte offset: 0,
    // elementSize and 2 * elementSize.
    for (int i = 0; i < 3; ++i) ExpectSameValues(cls, one, first + i * header->elementSize, i);
    instancer->DestroyArray(first);
    instancer->Destroy(one);

    // A count of zero still yields a block with a header, which has to be destroyed or the final
    // block count would be off.
    void* none = instancer->CreateArray(0);
    ASSERT_NE(none, nullptr) << "no records is a valid block";
    EXPECT_EQ(GetArrayHeader(none)->count, 0u);
    instancer->DestroyArray(none);
    // Both destroyers have to accept null as a no-op.
    instancer->DestroyArray(nullptr);
    instancer->Destroy(nullptr);
  }
  EXPECT_EQ(BlocksInUse(), before) << "every block went back";
}

// The comparison between records would pass if all of them shared the same wrong default, so this
// test pins actual values.
TEST(AIRecordDefaultsTest, TheCreatorsWriteTheTuningDefaults) {
  auto* q = static_cast<QualifyingBehaviourParams*>(QualifyingBehaviourParams::GetMetadata()->CreateInstance());
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->MinTimeOnTrackToGenerateTime, 1.0f);
  EXPECT_EQ(q->MaxTimeOnTrackToGenerateTime, 0.0f);
  EXPECT_EQ(q->MinLapsPerTry, 2);
  EXPECT_EQ(q->PitlaneSplineDelta, 5);
  DestroyAIRecord(q);

  auto* tracks = static_cast<DriverFavouriteTrack*>(DriverFavouriteTrack::GetMetadata()->GetInstancer()->CreateArray(2));
  ASSERT_NE(tracks, nullptr);
  // Index 1 shows that the creator initialises elements past the first.
  EXPECT_EQ(tracks[1].TrackId, CObjectId(""));
  DriverFavouriteTrack::GetMetadata()->GetInstancer()->DestroyArray(tracks);

  auto* modifiers = static_cast<AIDifficultyModifiers*>(AIDifficultyModifiers::GetMetadata()->CreateInstance());
  ASSERT_NE(modifiers, nullptr);
  EXPECT_EQ(modifiers->ScrubProbModifier, 1.0f);
  EXPECT_EQ(modifiers->BStartProbModifier, 1.0f);
  // ExpectSameValues sees reflected properties only, so it compares at most these two; other
  // fields need direct checks like those above.
  EXPECT_EQ(AIDifficultyModifiers::GetMetadata()->GetPropertyCount(), 2) << "the last three are not reflected";
  DestroyAIRecord(modifiers);

  auto* warmUp = static_cast<WarmUpLapParams*>(WarmUpLapParams::GetMetadata()->CreateInstance());
  ASSERT_NE(warmUp, nullptr);
  EXPECT_FLOAT_EQ(warmUp->MaxSpeedMultiplierInWarmUpLap, 0.6f);
  EXPECT_FALSE(warmUp->ReduceOvertakesInWarmUp);
  DestroyAIRecord(warmUp);
}

TEST(AIRecordDefaultsTest, ZeroedVectorTablesAndOverflowingBlocks) {
  const KIV::int64 before = BlocksInUse();
  KIV::GVector3* table = AllocateZeroedVector3Array(5);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(GetArrayHeader(table)->count, 5u);
  EXPECT_EQ(GetArrayHeader(table)->elementSize, 12u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(table[i].x == 0.0f && table[i].y == 0.0f && table[i].z == 0.0f) << i;
  // The elements start past the beginning of their block, so the array must go back through
  // DeleteArray, not a plain delete[].
  KIV::Metadata::DeleteArray(table);
  KIV::GVector3* empty = AllocateZeroedVector3Array(0);
  ASSERT_NE(empty, nullptr);
  KIV::Metadata::DeleteArray(empty);
  // A negative count gives null, unlike zero, which gives an empty array that must be freed.
  EXPECT_EQ(AllocateZeroedVector3Array(-1), nullptr);

  // A block size past the address range is refused, not wrapped round to a short block.
  struct Huge {
    char bytes[size_t{1} << 34];
  };
  // The product is 2^34 * (2^31 - 1) = 2^65 - 2^34 bytes, more than a 64-bit size_t can hold. Huge
  // is never instantiated; only its size matters.
  EXPECT_EQ(KIV::Metadata::AlignedNewArray<Huge>(INT_MAX), nullptr);
  // Also shows that the two refused requests left no block behind.
  EXPECT_EQ(BlocksInUse(), before);
}

}  // namespace ai_record_defaults_tests
