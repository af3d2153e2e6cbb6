// How camera records are described to the reflection layer and made and released in arrays.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cameralib/Behaviour.h"
#include "cameralib/CameraSet.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Allocator.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"
#include "renderlib/afx/ZL_Bloom.h"

namespace recordreflection_tests {

// These tests check how records are built and released in arrays, and how the property makers
// describe a member to the reflection layer. The array tests follow object lifetimes through two
// pieces of shared state: a log that the destructors write to, and static counters that number the
// elements as they are constructed. Both outlive a single test, so a test zeroes the counter and
// empties the log before the step it measures. Allocator statistics taken before and after show
// whether every block went back. The property tests fill a descriptor from an offset and a size,
// read it back, and release its accessor.
KIV::MemStatistics Stats() {
  KIV::MemStatistics s;
  KIV::IAllocator::Instance()->GetMemStatistics(&s, 0);
  return s;
}

// The reference lets destructors append and tests clear the same vector. Entries stay until
// someone clears them, so a comparison without a preceding clear would also see elements from
// earlier tests.
std::vector<int>& DestroyedOrder() {
  static std::vector<int> order;
  return order;
}

// A 36-byte record (as the key frames are) whose elements know their index.
struct Record36 {
  // Numbers follow construction order, and start at 0 only if the test resets s_next first.
  Record36() : index(s_next++) {}
  ~Record36() { DestroyedOrder().push_back(index); }
  int index;
  float payload[8] = {};
  static inline int s_next = 0;
};
// Four bytes of index plus eight floats make 36. That is no multiple of 16, so in a 16-aligned
// array only the first element is sure of the alignment; the second begins at offset 36.
static_assert(sizeof(Record36) == 36);

TEST(RecordArrays, ACountedArrayIsAlignedWithItsHeaderInFrontAndIsDestroyedLastToFirst) {
  // Comparing against a snapshot keeps blocks that other code still holds out of the result.
  const KIV::MemStatistics before = Stats();
  Record36::s_next = 0;
  DestroyedOrder().clear();
  Record36* first = cameralib::CreateRecordArray<Record36>(3, __FILE__, __LINE__, "test", 16);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 16, 0u);
  const KIV::Metadata::ArrayHeader* header = KIV::Metadata::GetArrayHeader(first);
  EXPECT_EQ(header->count, 3u);
  EXPECT_EQ(header->elementSize, 36u);
  const auto block = reinterpret_cast<std::uintptr_t>(header->block);
  // The two bounds pin the layout: the header fits between the block's start and the first
  // element, and rounding up to 16 adds at most 15 bytes of padding.
  EXPECT_GE(reinterpret_cast<std::uintptr_t>(first), block + sizeof(KIV::Metadata::ArrayHeader));
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(first), block + 16 + sizeof(KIV::Metadata::ArrayHeader));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(first[i].index, i) << "constructed in index order";

  cameralib::DestroyRecordArray(first, __FILE__, __LINE__, "test");
  // The release call is given no count, yet all three elements must appear, the last one first.
  EXPECT_EQ(DestroyedOrder(), (std::vector<int>{2, 1, 0}));
  const KIV::MemStatistics after = Stats();
  EXPECT_EQ(after.blocksInUse, before.blocksInUse) << "the block the allocator returned is freed";
  EXPECT_EQ(after.kindMismatches, before.kindMismatches) << "as an array block";
  // Edge cases: releasing null must be harmless, and a negative count must give null instead of an
  // array.
  cameralib::DestroyRecordArray<Record36>(nullptr, "", 0, "");
  EXPECT_EQ(cameralib::CreateRecordArray<Record36>(-1, "", 0, "", 16), nullptr);
}

// Records that answer their class: one release serves every derived record of a counted array.
struct Base {
  virtual const CObjectId& GetClassID() const { return cameralib::kNoCameraTypeId; }
  // Base logs the bare tag and Derived logs 100 plus the tag, so a log shows which destructors ran
  // and in what order.
  virtual ~Base() { DestroyedOrder().push_back(tag); }
  int tag = 0;
};
// The three doubles make Derived larger than Base, so an array walk that stepped by sizeof(Base)
// would land inside an element.
struct Derived : Base {
  Derived() { tag = s_next++; }
  ~Derived() override { DestroyedOrder().push_back(100 + tag); }
  double extra[3] = {};
  static inline int s_next = 0;
};

TEST(RecordArrays, TheSharedReleaseRunsEachVirtualDestructorLastToFirst) {
  const KIV::MemStatistics before = Stats();
  Derived::s_next = 0;
  DestroyedOrder().clear();
  const cameralib::RecordInstancer<Derived> instancer;
  auto* first = static_cast<Derived*>(instancer.CreateArray(2));
  ASSERT_NE(first, nullptr);
  DestroyArrayWithHeader(static_cast<Base*>(first));  // through the base, as the instancers share it
  // Element 1 goes first: ~Derived logs 101, then ~Base logs 1. Element 0 follows with 100 and 0.
  // A missing virtual call would lose the entries above 99.
  EXPECT_EQ(DestroyedOrder(), (std::vector<int>{101, 1, 100, 0}));
  // A single record uses Create and Destroy, never the array pair; kindMismatches below would show
  // a mix-up. It runs after the log comparison because its own destructor logs 102 and 2.
  void* single = instancer.Create();
  instancer.Destroy(single);
  instancer.Destroy(nullptr);
  instancer.DestroyArray(nullptr);
  const KIV::MemStatistics after = Stats();
  EXPECT_EQ(after.blocksInUse, before.blocksInUse);
  EXPECT_EQ(after.kindMismatches, before.kindMismatches);
}

TEST(RecordArrays, RecordsHeldByValueAndTheWaveListResize) {
  DestroyedOrder().clear();
  Record36::s_next = 0;
  KIV::CGrowableArray<Record36> records;
  ASSERT_TRUE(records.Resize(3));
  // Cleared a second time so that anything destroyed during Resize cannot mix with the entries
  // under test.
  DestroyedOrder().clear();
  // This order is the reverse of the counted arrays above, so code that depends on destruction
  // order cannot swap one release for the other.
  cameralib::DestroyRecordsInPlace(records);
  EXPECT_EQ(records.Count(), 0);
  EXPECT_EQ(DestroyedOrder(), (std::vector<int>{0, 1, 2})) << "in index order";

  struct Wave {
    float values[6] = {1, 2, 3, 4, 5, 6};
  };
  KIV::CGrowableArray<Wave> waves;
  ASSERT_TRUE(cameralib::ResizeWaveArray(waves, 5));
  EXPECT_EQ(waves.Count(), 5);
  EXPECT_EQ(waves.Capacity(), 5) << "grown to exactly n";
  // The last value of the last element shows that new waves get their member initialisers, not
  // zeroed memory.
  EXPECT_EQ(waves[4].values[5], 6.0f);
  // Shrinking lowers the count but keeps the storage, so the capacity remains 5.
  ASSERT_TRUE(cameralib::ResizeWaveArray(waves, 2));
  EXPECT_EQ(waves.Count(), 2);
  EXPECT_EQ(waves.Capacity(), 5);
}

// ---- property makers ----------------------------------------------------------------------------

enum class Mode : int { kA = 0, kB = 1 };
// The argument only selects the overload by its type; its value is unused. The static object gives
// every call the same pointer, which the enum test compares. The item count passed must match
// kItems.
const KIV::Metadata::Enum* GetEnumMetadata(Mode) {
  static const KIV::Metadata::XmlEnumItem kItems[] = {{"kA", 0}, {"kB", 1}};
  static const KIV::Metadata::Enum s_enum("recordreflection_tests::Mode", kItems, 2);
  return &s_enum;
}

// No Sample is ever constructed here; only its member offsets and sizes are used.
struct Sample {
  char text[32] = {};
  KIV::GVector2 v2;
  KIV::GVector3 points[2];
  Mode mode = Mode::kA;
  RenderLib::CZL_Bloom::BloomParamGroup bloom[2];
};

TEST(PropertyMakers, EachKindGetsItsCodeCountAndHandler) {
  // One descriptor serves all kinds in turn, so each accessor is released before the next maker
  // fills p again.
  KIV::Metadata::Property p;
  MakeProperty<GChar[32]>(p, "text", offsetof(Sample, text), sizeof(Sample::text), false);
  EXPECT_EQ(p.GetXmlType(), 6);
  EXPECT_EQ(p.GetCount(), 32);
  ASSERT_NE(p.GetTypeHandler(), nullptr);
  EXPECT_STREQ(p.GetTypeHandler()->GetName(), "KIV::GChar*");
  ReleasePropertyAccessor(p);

  MakeProperty<GVector2>(p, "v2", offsetof(Sample, v2), sizeof(Sample::v2), true);
  EXPECT_EQ(p.GetXmlType(), 18);
  EXPECT_EQ(p.GetCount(), 1);
  EXPECT_TRUE(p.IsKey());
  EXPECT_FALSE(p.IsIndirect());
  EXPECT_STREQ(p.GetTypeHandler()->GetName(), "KIV::GVector2");
  ReleasePropertyAccessor(p);
  EXPECT_STREQ(KIV::Metadata::MetadataTypeHandler<GVector4>::Instance()->GetName(), "KIV::GVector4");
  EXPECT_EQ(XmlKindOf<GVector2>(), 18);

  // The code describes one element and the count gives the array length: two vectors, so 2.
  MakeProperty<GVector3[2]>(p, "points", offsetof(Sample, points), sizeof(Sample::points), false);
  EXPECT_EQ(p.GetXmlType(), 14);
  EXPECT_EQ(p.GetCount(), 2);
  ReleasePropertyAccessor(p);

  MakeEnumProperty<Mode>(p, "mode", offsetof(Sample, mode), sizeof(Sample::mode), false);
  EXPECT_EQ(p.GetXmlType(), 9);
  EXPECT_EQ(p.GetClass(), nullptr);
  // For an enum the metadata object itself is the type handler, and the class stays null. A group
  // member, tested below, is the other way round.
  EXPECT_EQ(p.GetTypeHandler(), GetEnumMetadata(Mode::kA));
  EXPECT_EQ(p.GetCount(), 1);
  ReleasePropertyAccessor(p);
}

TEST(PropertyMakers, AGroupMemberCountsWholeGroups) {
  using Group = RenderLib::CZL_Bloom::BloomParamGroup;
  KIV::Metadata::Property p;
  MakeProperty<Group>(p, "BloomParams", offsetof(Sample, bloom), sizeof(Group), false);
  EXPECT_EQ(p.GetXmlType(), 8);
  EXPECT_EQ(p.GetClass(), Group::GetMetadata());
  EXPECT_EQ(p.GetTypeHandler(), nullptr);
  EXPECT_EQ(p.GetCount(), 1);
  ReleasePropertyAccessor(p);
  // The count comes from the size passed in, not from the type: twice sizeof(Group) gives 2
  // although the template argument is still a single Group.
  MakeProperty<Group>(p, "BloomParams", offsetof(Sample, bloom), 2 * sizeof(Group), false);
  EXPECT_EQ(p.GetCount(), 2);
  ReleasePropertyAccessor(p);
}

TEST(PropertyMakers, TheClassIdentifierReadsTheRecordsTypeAndCannotBeWritten) {
  const KIV::Metadata::Class* cls = cameralib::CZL_Behaviour::SZL_Params::GetMetadata();
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->GetName(), "Behaviour");
  const KIV::Metadata::Property* id = cls->GetProperty("m_uiClassId");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->GetXmlType(), 11);
  EXPECT_EQ(id->GetClass(), nullptr);
  EXPECT_EQ(id->GetTypeHandler(), KIV::Metadata::MetadataTypeHandler<GUInt64>::Instance());
  ASSERT_NE(id->GetAccessor(), nullptr);
  EXPECT_TRUE(id->GetAccessor()->IsReadOnly());

  cameralib::CZL_Behaviour::SZL_Params record;
  // The accessor yields an address, which is read while the record is still alive.
  const void* value = id->GetAccessor()->GetPointer(&record, 0);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*static_cast<const KIV::uint64*>(value),
            cameralib::GetCameraTypeId(cameralib::ECameraType::CamBehaviour).ToUInt64());
}

TEST(PropertyMakers, TheCameraReferenceRecordIsReflectedWithItsPath) {
  const KIV::Metadata::Class* cls = cameralib::CZL_CameraReferenceSet::SZL_Reference::GetMetadata();
  EXPECT_STREQ(cls->GetName(), "CameraReference");
  EXPECT_EQ(cls->GetParent(), nullptr);
  EXPECT_EQ(cls->GetTypeKey(), 0u);
  ASSERT_NE(cls->GetProperty("szCameraPath"), nullptr);
  ASSERT_NE(cls->GetInstancer(), nullptr);
  void* array = cls->GetInstancer()->CreateArray(4);
  ASSERT_NE(array, nullptr);
  // Index 3 is the last of the four, so an empty path there shows that construction reached the
  // end of the array.
  EXPECT_EQ(static_cast<cameralib::CZL_CameraReferenceSet::SZL_Reference*>(array)[3].szCameraPath.Length(), 0);
  cls->GetInstancer()->DestroyArray(array);
}

TEST(RecordArrays, AnArrayOfAfterEffectConfigurationsIsBuiltWithEachElementsDefaults) {
  const KIV::MemStatistics before = Stats();
  const KIV::Metadata::Instancer* instancer = RenderLib::CZL_AfterEffectsConfig::GetMetadata()->GetInstancer();
  ASSERT_NE(instancer, nullptr);
  auto* configs = static_cast<RenderLib::CZL_AfterEffectsConfig*>(instancer->CreateArray(3));
  ASSERT_NE(configs, nullptr);
  EXPECT_EQ(KIV::Metadata::GetArrayHeader(configs)->count, 3u);
  EXPECT_EQ(KIV::Metadata::GetArrayHeader(configs)->elementSize, sizeof(RenderLib::CZL_AfterEffectsConfig));
  {
    // The inner block destroys this object before the closing statistics are taken, so memory it
    // may hold is not counted as a leak.
    const RenderLib::CZL_AfterEffectsConfig defaults;
    EXPECT_EQ(configs[2].Haze.DeadZone, defaults.Haze.DeadZone);
  }
  EXPECT_EQ(configs[2].Haze.FarStrength, 0.5f);
  instancer->DestroyArray(configs);
  const KIV::MemStatistics after = Stats();
  EXPECT_EQ(after.blocksInUse, before.blocksInUse);
  EXPECT_EQ(after.kindMismatches, before.kindMismatches);
}

}  // namespace recordreflection_tests
