// The resource model: reference counting, held objects, dependencies, type tests and the request
// parameter record.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceDescription.h"
#include "gamelibs/resources/ResourceParam.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Allocator.h"

// An object owned by its resource.
struct RtOwnedThing {
  // Constructions minus destructions. The tests read it to see when a resource destroys its
  // object, and expect 0 once the resource is gone. Copies would skip the increment but still run
  // the destructor, so objects of this type are handled by pointer.
  static int alive;
  RtOwnedThing() { ++alive; }
  ~RtOwnedThing() { --alive; }
};
int RtOwnedThing::alive = 0;

// An engine-like object with its own count.
struct RtCountedThing {
  // Starts at 1 for the test's own reference. Release just decrements and frees nothing, so these
  // objects can live on the stack and their count stays readable after the resource is gone.
  int refs = 1;
  void AddRef() { ++refs; }
  void Release() { --refs; }
};

namespace ResourceManagement {
// An explicit specialization has to be declared before the first use that would instantiate the
// template, so both stand ahead of the tests that name ResourceImpl and OwnedResourceImpl.
template <>
struct ResourceClassIdOf<RtOwnedThing> {
  static constexpr KIV::uint32 kValue = 0x12340001u;
};
template <>
struct ResourceClassIdOf<RtCountedThing> {
  // Differs from the id above, so a type test on the id can tell the two kinds of resource apart.
  static constexpr KIV::uint32 kValue = 0x12340002u;
};
}  // namespace ResourceManagement

using ResourceManagement::NewResource;
using ResourceManagement::OwnedResourceImpl;
using ResourceManagement::Resource;
using ResourceManagement::ResourceCast;
using ResourceManagement::ResourceDescription;
using ResourceManagement::ResourceImpl;
using ResourceManagement::ResourceParam;

// Reads the allocator's global count, which includes blocks that have nothing to do with the test.
// Compare two readings; a single one says nothing.
static KIV::uint64 RtBlocksInUse() {
  KIV::MemStatistics stats;
  KIV::IAllocator::Instance()->GetMemStatistics(&stats, 0);
  return stats.blocksInUse;
}

TEST(Resource, TheLastReferenceDestroysTheResourceAndItsObject) {
  // Taken before the first allocation, so the check at the end covers the resource itself as well
  // as both objects it holds in turn.
  const KIV::uint64 blocksBefore = RtBlocksInUse();
  // The resource hands back this same address from GetDescription, so the description is declared
  // first and stays in scope past the last Release.
  ResourceDescription description{CObjectId("RtType")};
  // The new resource arrives with a count of 1, which belongs to the caller and is given back by
  // the final Release.
  Resource* resource = NewResource<ResourceImpl<RtOwnedThing>>(CObjectId("rt_res"), &description, nullptr);
  ASSERT_NE(resource, nullptr);
  auto* typed = ResourceCast<ResourceImpl<RtOwnedThing>>(resource);
  ASSERT_EQ(typed, resource);
  // Ownership passes to the resource here; the test does not delete the object itself.
  typed->SetObject(MemNew<RtOwnedThing>());
  EXPECT_EQ(RtOwnedThing::alive, 1);
  EXPECT_EQ(resource->GetRefCount(), 1);
  EXPECT_EQ(resource->GetId(), CObjectId("rt_res"));
  EXPECT_EQ(resource->GetDescription(), &description);

  // The count goes 1, 2, 1. Reaching 1 again must leave the held object untouched.
  resource->AddRef();
  resource->Release();
  EXPECT_EQ(resource->GetRefCount(), 1);
  EXPECT_EQ(RtOwnedThing::alive, 1);

  // Replacing the object destroys the one it replaces.
  typed->SetObject(MemNew<RtOwnedThing>());
  // The new object is constructed before SetObject runs, so the counter goes 1, 2 and back to 1
  // when the old object is destroyed.
  EXPECT_EQ(RtOwnedThing::alive, 1);
  // Setting the object already held must not destroy it. Otherwise the counter would drop to 0 and
  // the resource would keep a dangling pointer.
  typed->SetObject(typed->GetObject());
  EXPECT_EQ(RtOwnedThing::alive, 1);

  // The count goes from 1 to 0, which destroys the resource and, through it, the second object.
  resource->Release();
  EXPECT_EQ(RtOwnedThing::alive, 0);
  EXPECT_EQ(RtBlocksInUse(), blocksBefore);
}

TEST(Resource, ReleaseObjectDestroysTheOwnedObjectOnce) {
  // NewResource returns the base pointer, so the cast restores the type that was just created. The
  // description may be null.
  auto* resource = static_cast<ResourceImpl<RtOwnedThing>*>(
      NewResource<ResourceImpl<RtOwnedThing>>(CObjectId("rt_res"), nullptr, nullptr));
  resource->SetObject(MemNew<RtOwnedThing>());
  // Destroys the object and clears the pointer while the resource itself lives on.
  resource->ReleaseObject();
  EXPECT_EQ(resource->GetObject(), nullptr);
  EXPECT_EQ(RtOwnedThing::alive, 0);
  // With no object held, the second call has nothing to do. A second destruction here or in the
  // final Release would take the counter to -1.
  resource->ReleaseObject();
  resource->Release();
  EXPECT_EQ(RtOwnedThing::alive, 0);
}

TEST(Resource, AnOwnedResourceHoldsOneCountedReference) {
  RtCountedThing first;
  RtCountedThing second;
  // Unlike ResourceImpl, which destroys its object, this kind shares it: it adds a reference on
  // SetObject and drops that one when the object is replaced or released.
  auto* resource = static_cast<OwnedResourceImpl<RtCountedThing>*>(
      NewResource<OwnedResourceImpl<RtCountedThing>>(CObjectId("rt_tex"), nullptr, nullptr));
  EXPECT_EQ(resource->GetClassID(), 0x12340002u);

  // The count becomes 2: one reference for the test and one for the resource.
  resource->SetObject(&first);
  EXPECT_EQ(first.refs, 2);
  resource->SetObject(nullptr);  // ignored: the object stays
  EXPECT_EQ(resource->GetObject(), &first);
  // The new object gains a reference and the old one loses the resource's, so first returns to 1
  // while second rises to 2.
  resource->SetObject(&second);
  EXPECT_EQ(first.refs, 1);
  EXPECT_EQ(second.refs, 2);

  resource->ReleaseObject();
  EXPECT_EQ(second.refs, 1);
  EXPECT_EQ(resource->GetObject(), nullptr);

  resource->SetObject(&first);
  resource->Release();  // the resource's reference goes with it
  EXPECT_EQ(first.refs, 1);
}

TEST(Resource, DependenciesAreCountedReferences) {
  // The lookup by type compares the id in a dependency's description, so the two dependencies get
  // different descriptions. The owner is created without one.
  ResourceDescription textureType{CObjectId("RtTexture")};
  ResourceDescription fontType{CObjectId("RtFont")};
  Resource* owner = NewResource<Resource>(CObjectId("owner"), nullptr, nullptr);
  Resource* texture = NewResource<Resource>(CObjectId("tex"), &textureType, nullptr);
  Resource* font = NewResource<Resource>(CObjectId("font"), &fontType, nullptr);

  EXPECT_TRUE(owner->AddDependency(texture));
  EXPECT_TRUE(owner->AddDependency(font));
  // Null is refused with false and adds no slot, so the list still holds two entries.
  EXPECT_FALSE(owner->AddDependency(nullptr));
  // One reference belongs to the creator and one to the owner.
  EXPECT_EQ(texture->GetRefCount(), 2);
  EXPECT_EQ(owner->FindDependency(CObjectId("font")), font);
  EXPECT_EQ(owner->FindDependency(CObjectId("none")), nullptr);
  EXPECT_EQ(owner->FindDependencyByType(CObjectId("RtTexture")), texture);
  EXPECT_EQ(owner->FindDependencyByType(CObjectId("RtSound")), nullptr);

  owner->RemoveDependencyAt(7);  // beyond the count: ignored
  // Removal does not keep the order: font moves from index 1 to index 0. A loop that removes while
  // walking forward has to look at the same index again.
  owner->RemoveDependencyAt(0);  // the last one takes its place
  EXPECT_EQ(texture->GetRefCount(), 1);
  ASSERT_EQ(owner->GetDependencyCount(), 1);
  EXPECT_EQ(owner->GetDependencyAt(0), font);

  // Destroying the owner drops its reference to font, leaving the creator's. Texture was let go by
  // the removal above.
  owner->Release();
  EXPECT_EQ(font->GetRefCount(), 1);
  texture->Release();
  font->Release();
}

TEST(Resource, CountsStayExactUnderConcurrentUse) {
  Resource* resource = NewResource<Resource>(CObjectId("shared"), nullptr, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The four threads make 80000 balanced pairs. The reference held by the test keeps the count
    // at 1 or more throughout, so no Release inside the loop can destroy the resource.
    threads.emplace_back([resource] {
      for (int i = 0; i < 20000; ++i) {
        resource->AddRef();
        resource->Release();
      }
    });
  }
  // The count is read after all threads have finished; a lost update would leave it at something
  // other than 1.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(resource->GetRefCount(), 1);
  resource->Release();
}

TEST(Resource, TypeTestsAndEntries) {
  Resource* plain = NewResource<Resource>(CObjectId("plain"), nullptr, nullptr);
  EXPECT_EQ(plain->GetClassID(), 0x90B624EDu);
  // A cast to another resource type gives null, as does a cast of null, so callers can test the
  // result alone.
  EXPECT_EQ(ResourceCast<ResourceImpl<RtOwnedThing>>(plain), nullptr);
  EXPECT_EQ(ResourceCast<Resource>(plain), plain);
  EXPECT_EQ(ResourceCast<Resource>(nullptr), nullptr);

  EXPECT_FALSE(plain->AreEntriesPrepared());
  EXPECT_TRUE(plain->AddEntry(CObjectId("EnvFile"), true));
  EXPECT_TRUE(plain->HasEntry(CObjectId("EnvFile")));
  EXPECT_FALSE(plain->HasEntry(CObjectId("AdjFile")));
  // Entry 0 exists but has no handle yet, while index 1 is past the end. Both give the same
  // invalid handle, so the result does not tell these cases apart.
  EXPECT_EQ(plain->GetEntryHandle(0), Resource::kInvalidHandle);
  EXPECT_EQ(plain->GetEntryHandle(1), Resource::kInvalidHandle);
  // The flag passed as true to AddEntry reads back as 1.
  EXPECT_EQ(plain->GetEntryAt(0).transfer, 1);
  plain->Release();

  // Ties the constant to the hash of the class name, so changing either one alone fails here.
  EXPECT_EQ(ResourceManagement::kParticleResourceClassId, KIV::Hash32("ParticleResource"));
}

// A custom parameter that counts its copies.
class RtCustomParam : public ResourceManagement::CustomParamBase {
 public:
  static int alive;
  explicit RtCustomParam(int value) : value(value) { ++alive; }
  // Copies have to be counted too, because Clone goes through this constructor while the
  // destructor decrements for every instance.
  RtCustomParam(const RtCustomParam& other) : CustomParamBase(other), value(other.value) { ++alive; }
  ~RtCustomParam() override { --alive; }
  // Allocates the copy and returns it through the base type; the receiver becomes its owner.
  CustomParamBase* Clone() const override { return MemNew<RtCustomParam>(*this); }
  int value;
};
int RtCustomParam::alive = 0;

TEST(ResourceParam, AttributesStaySortedAndUnique) {
  ResourceParam param;
  const CObjectId ids[] = {CObjectId("TrackName"), CObjectId("RiderId"), CObjectId("TeamId"), CObjectId("BikeModel")};
  for (const CObjectId& id : ids) EXPECT_TRUE(param.SetAttribute(id, "x"));
  // Setting an id again replaces its text, so the count stays at 4 instead of becoming 5.
  EXPECT_TRUE(param.SetAttribute(CObjectId("RiderId"), "Rider 7"));
  ASSERT_EQ(param.GetAttributeCount(), 4);
  // The comparison is strict, so one pass over neighbours shows both that the ids are sorted and
  // that none occurs twice.
  for (int i = 1; i < param.GetAttributeCount(); ++i) {
    EXPECT_TRUE(CObjectIdLess()(param.GetAttributeAt(i - 1).id, param.GetAttributeAt(i).id));
  }
  EXPECT_STREQ(param.GetAttribute(CObjectId("RiderId")).c_str(), "Rider 7");

  // Absent: an empty text, never null.
  EXPECT_STREQ(param.GetAttribute(CObjectId("LowQuality")).c_str(), "");
  EXPECT_FALSE(param.HasAttribute(CObjectId("LowQuality")));
  // An empty text is stored yet counts as not set, so HasAttribute cannot be used to find out
  // whether an entry exists.
  param.SetAttribute(CObjectId("LowQuality"), "");
  EXPECT_FALSE(param.HasAttribute(CObjectId("LowQuality")));  // present but empty
  param.SetAttribute(CObjectId("LowQuality"), "1");
  EXPECT_TRUE(param.HasAttribute(CObjectId("LowQuality")));
  param.RemoveAttribute(CObjectId("LowQuality"));
  // Removing an absent id is harmless, and the count is back to the four original attributes.
  param.RemoveAttribute(CObjectId("LowQuality"));
  EXPECT_FALSE(param.HasAttribute(CObjectId("LowQuality")));
  EXPECT_EQ(param.GetAttributeCount(), 4);

  const std::string longText(300, 'a');
  // The 300 characters are cut to 256 on storing.
  param.SetAttribute(CObjectId("TrackName"), longText.c_str());
  EXPECT_EQ(param.GetAttribute(CObjectId("TrackName")).Length(), 256);

  EXPECT_EQ(ResourceParam::GetEmpty().GetAttributeCount(), 0);
  EXPECT_EQ(ResourceParam::GetEmpty().GetCustom(), nullptr);
}

TEST(ResourceParam, CopiesAreDeepAndIndependent) {
  {
    ResourceParam leaf;
    leaf.SetAttribute(CObjectId("Colour"), "red");
    ResourceParam middle;
    // The component holds its own copy of leaf, so later changes to leaf do not reach it.
    middle.AddComponent(CObjectId("RtTexture"), leaf, CObjectId("suit"));
    middle.SetCustom(MemNew<RtCustomParam>(5));
    ResourceParam source;
    source.SetAttribute(CObjectId("RiderId"), "12");
    // Copying middle also clones its custom parameter, which is why three are alive after source
    // gets its own.
    source.AddComponent(CObjectId("RtRider"), middle, CObjectId());
    source.SetCustom(MemNew<RtCustomParam>(9));
    EXPECT_EQ(RtCustomParam::alive, 3);  // middle's, the component's clone, source's

    // Made on the heap so that it can be destroyed while source is still in use. It clones two
    // custom parameters, taking the counter from 3 to 5, and MemDelete brings it back to 3.
    auto* copy = MemNew<ResourceParam>(source);
    ASSERT_EQ(copy->GetComponentCount(), 1);
    const ResourceParam* copiedMiddle = copy->GetComponentAt(0).param;
    EXPECT_NE(copiedMiddle, source.GetComponentAt(0).param);
    EXPECT_STREQ(copiedMiddle->GetComponentAt(0).param->GetAttribute(CObjectId("Colour")).c_str(), "red");
    EXPECT_EQ(static_cast<const RtCustomParam*>(copy->GetCustom())->value, 9);
    EXPECT_NE(copy->GetCustom(), source.GetCustom());
    MemDelete(copy);

    // The source is intact.
    EXPECT_STREQ(source.GetAttribute(CObjectId("RiderId")).c_str(), "12");
    EXPECT_EQ(source.GetComponentAt(0).typeId, CObjectId("RtRider"));
    EXPECT_STREQ(source.GetComponentAt(0).param->GetComponentAt(0).param->GetAttribute(CObjectId("Colour")).c_str(),
                 "red");
    EXPECT_EQ(RtCustomParam::alive, 3);

    // Assignment replaces everything, the old custom parameter included; self-assignment is a no-op.
    ResourceParam target;
    target.SetAttribute(CObjectId("Old"), "1");
    target.SetCustom(MemNew<RtCustomParam>(1));
    target = source;
    EXPECT_FALSE(target.HasAttribute(CObjectId("Old")));
    EXPECT_EQ(static_cast<const RtCustomParam*>(target.GetCustom())->value, 9);
    ResourceParam& alias = target;
    // The reference names target itself. An assignment that cleared the target before copying
    // would lose the component checked next.
    target = alias;
    EXPECT_EQ(target.GetComponentCount(), 1);

    // Index 3 is beyond the single component and is ignored; index 0 then removes it from target
    // without touching source.
    target.RemoveComponent(3);
    target.RemoveComponent(0);
    EXPECT_EQ(target.GetComponentCount(), 0);
    EXPECT_EQ(source.GetComponentCount(), 1);
  }
  // The block above has ended, so all the records are destroyed and each custom parameter, clones
  // included, must be gone.
  EXPECT_EQ(RtCustomParam::alive, 0);
}
