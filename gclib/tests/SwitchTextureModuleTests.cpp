// The camera-target texture switch: which resources of the set go to low quality, when the module is
// ready, how it reads its types, and what it applies.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gclib/modules/SwitchTextureModule.h"
#include "gamelib/RaceServices.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "libs/gamelib/tests/RaceTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "libs/xmllib/tests/XmlTestSupport.h"

namespace {

using GraphicModule::CameraTargetSwitchTextureModule;
using ResourceManagement::ResourceParam;

// A set manager with fixed resources per type; it records what it is asked to apply.
class FakeSetManager : public ResourceManagement::ISetManager {
 public:
  struct Held {
    CObjectId id;
    ResourceParam param;
  };
  // Keyed by the type's 64-bit identifier. The vector keeps the order of the Add calls, which the
  // tests expect to find again in the module's requests.
  std::map<KIV::uint64, std::vector<Held>> resources;
  std::map<KIV::uint64, CObjectId> owners;
  CObjectId currentSet{"Race"};
  // Stays null until the fixture's Make points it at its own list; without it the requests are
  // accepted but not recorded.
  std::vector<ResourceManagement::ResourceRequestSet>* applied = nullptr;

  bool ApplySetData(const ResourceManagement::ResourceRequestSet& request) override {
    // Stores a copy, so what was applied earlier stays as it was when the module changes its
    // request later.
    if (applied != nullptr) applied->push_back(request);
    return true;
  }
  unsigned ListResources(const CObjectId& typeId, std::vector<CObjectId>& out) override {
    unsigned n = 0;
    // Looking up an unknown type adds an empty list for it and reports 0. The results are appended
    // to whatever the caller's vector already holds.
    for (const Held& held : resources[typeId.ToUInt64()]) {
      out.push_back(held.id);
      ++n;
    }
    return n;
  }
  const ResourceParam* FindResourceParam(const CObjectId& typeId, const CObjectId& resourceId) override {
    for (const Held& held : resources[typeId.ToUInt64()]) {
      // The pointer leads into the stored vector and holds only until another resource is added to
      // the same type.
      if (held.id == resourceId) return &held.param;
    }
    return nullptr;
  }
  CObjectId GetCurrentSetId() override { return currentSet; }
  CObjectId GetTypeOwner(const CObjectId& typeId) override {
    auto it = owners.find(typeId.ToUInt64());
    return it != owners.end() ? it->second : CObjectId();
  }

  // A null participant leaves the attribute out altogether, which is the case of a resource that
  // names nobody. Each call also makes "Race" the owner of the type, matching currentSet, so a
  // test that wants another owner must set it after Add.
  void Add(const char* type, const char* name, const char* participant, bool lowQuality = false) {
    Held held;
    held.id = CObjectId(name);
    if (participant != nullptr) held.param.SetAttribute(CObjectId("ParticipantId"), participant);
    if (lowQuality) held.param.SetAttribute(CObjectId("LowQuality"), "LowQuality");
    resources[CObjectId(type).ToUInt64()].push_back(held);
    owners[CObjectId(type).ToUInt64()] = CObjectId("Race");
  }
};

class FixedTarget : public GraphicModule::ICameraTarget {
 public:
  // Keeps the address and not the value, so a test moves the camera by assigning its own variable
  // between two updates. That variable must live as long as the module asks for the target.
  explicit FixedTarget(KIV::uint64* id) : m_pId(id) {}
  KIV::uint64 GetTargetId() const override { return *m_pId; }
  void SetRace(CAbsRace* race) override { lastRace = race; }
  CAbsRace* lastRace = nullptr;

 private:
  KIV::uint64* m_pId;
};

class SwitchTextureModuleTest : public xmltest::XmlFolderTest {
 protected:
  // A module over the fake, following *target (all ones: no race yet).
  CameraTargetSwitchTextureModule* Make(FakeSetManager* sets, KIV::uint64* target) {
    sets->applied = &m_applied;
    m_target = new FixedTarget(target);
    m_module.reset(new CameraTargetSwitchTextureModule(sets, m_target));
    return m_module.get();
  }
  void Configure(const std::string& body) {
    // The counter gives each document its own file name, so one test can configure several
    // modules.
    CZL_XmlDoc* doc = Parse("Data/Module" + std::to_string(m_docs++) + ".xml", "<Module>" + body + "</Module>");
    ASSERT_NE(doc, nullptr);
    m_module->LoadConfig(doc->GetRoot());
  }
  // The race and the world as the graphic manager sends them.
  void Start(const void* race) {
    // Notification 6 carries the race and 4 the world. Neither value is a real object (the race is
    // the address of an int, the world the number 1), so this works only while the module passes
    // them on or compares them without reading through them. The tests that list types call
    // Configure first, because the requests are already there when Start returns.
    m_module->OnNotify(GraphicModule::NotifyParams<6>(nullptr, reinterpret_cast<std::uintptr_t>(race)));
    m_module->OnNotify(GraphicModule::NotifyParams<4>(nullptr, 1));
  }
  // Which requests carry "LowQuality", by participant text ("-" for none).
  std::map<std::string, bool> LowByParticipant() const {
    std::map<std::string, bool> out;
    for (const auto& request : m_module->GetRequest().requests) {
      const std::string who = request.param.HasAttribute(CObjectId("ParticipantId"))
                                  ? request.param.GetAttribute(CObjectId("ParticipantId")).c_str()
                                  : "-";
      out[who] = CameraTargetSwitchTextureModule::IsLowQuality(request);
    }
    return out;
  }

  std::unique_ptr<CameraTargetSwitchTextureModule> m_module;
  FixedTarget* m_target = nullptr;
  std::vector<ResourceManagement::ResourceRequestSet> m_applied;
  int m_docs = 0;
  int m_race = 0;  // stands for the race object
};

TEST_F(SwitchTextureModuleTest, BeforeARaceEveryResourceButTheAllOnesOneGoesLow) {
  auto* sets = new FakeSetManager();
  sets->Add("RiderWithTextures", "r1", "A1");
  sets->Add("RiderWithTextures", "r2", "FFFFFFFFFFFFFFFF");
  sets->Add("RiderWithTextures", "r3", nullptr);  // names no participant
  KIV::uint64 target = ~0ull;
  CameraTargetSwitchTextureModule* module = Make(sets, &target);
  EXPECT_EQ(module->GetParticipantText(), "33FF64F132C2B49D");
  EXPECT_EQ(module->GetLastTargetId(), KIV::Hash64(""));
  Configure("<ResourceTypes><ResourceType ID=\"RiderWithTextures\"/></ResourceTypes>");
  Start(&m_race);
  EXPECT_EQ(m_target->lastRace, reinterpret_cast<CAbsRace*>(&m_race));
  ASSERT_TRUE(module->IsReady());

  // The module starts with a last target of its own that differs from the camera's, so the first
  // update counts as a change and switches even though no bike is followed yet.
  module->Update(0.0f, 1.0f / 60);
  EXPECT_EQ(module->GetParticipantText(), "FFFFFFFFFFFFFFFF");
  // The target's text is compared with each resource's "ParticipantId": only "r2" spells the
  // all-ones identifier. "r3" has no such attribute, so it cannot match and goes low too.
  const std::map<std::string, bool> expected{{"A1", true}, {"FFFFFFFFFFFFFFFF", false}, {"-", true}};
  EXPECT_EQ(LowByParticipant(), expected);
  ASSERT_EQ(m_applied.size(), 1u);
  EXPECT_EQ(m_applied[0].setId, CObjectId("Race"));
  // The whole set is applied, including the entry that keeps full quality.
  EXPECT_EQ(m_applied[0].requests.size(), 3u);

  module->Update(0.0f, 1.0f / 60);
  EXPECT_EQ(m_applied.size(), 1u) << "an unchanged target switches nothing";
}

TEST_F(SwitchTextureModuleTest, FollowingAnotherBikeMovesFullQualityToIt) {
  auto* sets = new FakeSetManager();
  // The flags start the wrong way round: "A1" is followed but marked low and "1F" is not marked.
  // The first update therefore has to clear one flag and set the other for each type.
  sets->Add("RiderWithTextures", "r1", "A1", true);
  sets->Add("RiderWithTextures", "r2", "1F");
  sets->Add("BikeTextures", "b1", "A1", true);
  sets->Add("BikeTextures", "b2", "1F");
  KIV::uint64 target = 0xA1;
  CameraTargetSwitchTextureModule* module = Make(sets, &target);
  Configure("<ResourceTypes><ResourceType ID=\"RiderWithTextures\"/><ResourceType ID=\"BikeTextures\"/></ResourceTypes>");
  Start(&m_race);

  module->Update(0.0f, 0.1f);
  // This reference is used again after the second update, so the switch has to change the entries
  // in place and not rebuild the list.
  const auto& requests = module->GetRequest().requests;
  ASSERT_EQ(requests.size(), 4u);
  // Types in list order, then resources in the manager's order.
  EXPECT_EQ(requests[0].typeId, CObjectId("RiderWithTextures"));
  EXPECT_EQ(requests[2].typeId, CObjectId("BikeTextures"));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The order is r1 (A1), r2 (1F), b1 (A1), b2 (1F). While A1 is followed the odd entries are
    // low; with 1F as target, further down, it is the even ones.
    EXPECT_EQ(CameraTargetSwitchTextureModule::IsLowQuality(requests[i]), i % 2 == 1);
  }

  target = 0x1F;
  module->Update(0.0f, 0.1f);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CameraTargetSwitchTextureModule::IsLowQuality(requests[i]), i % 2 == 0);
  }
  EXPECT_EQ(module->GetParticipantText(), "1F");
  EXPECT_EQ(m_applied.size(), 2u);
}

TEST_F(SwitchTextureModuleTest, AnEntryAlreadyInItsStateIsLeftAsItIs) {
  // Both resources already have the quality the target 0xA1 asks for, so the update should neither
  // add nor remove an attribute.
  auto* sets = new FakeSetManager();
  sets->Add("RiderWithTextures", "r1", "A1");
  sets->Add("RiderWithTextures", "r2", "1F", true);
  KIV::uint64 target = 0xA1;
  CameraTargetSwitchTextureModule* module = Make(sets, &target);
  Configure("<ResourceTypes><ResourceType ID=\"RiderWithTextures\"/></ResourceTypes>");
  Start(&m_race);
  module->Update(0.0f, 0.1f);
  const auto& requests = module->GetRequest().requests;
  ASSERT_EQ(requests.size(), 2u);
  // The counts follow from Add: "r1" has only its "ParticipantId", while "r2" has that and
  // "LowQuality". Marking "r2" a second time must not make it three.
  EXPECT_EQ(requests[0].param.GetAttributeCount(), 1) << "the full-quality one gains nothing";
  EXPECT_EQ(requests[1].param.GetAttributeCount(), 2) << "the low-quality one keeps one attribute";
  EXPECT_STREQ(requests[1].param.GetAttribute(CObjectId("LowQuality")).c_str(), "LowQuality");
}

TEST_F(SwitchTextureModuleTest, TypesAreReadOnceAndReadinessNeedsTypesResourcesAndTheRaceOwner) {
  struct Case {
    const char* name;
    std::string config;
    bool withRace;
    const char* owner;  // of "RiderWithTextures"
    bool ready;
  };
  const std::string twice =
      "<ResourceTypes><ResourceType ID=\"RiderWithTextures\"/><ResourceType ID=\"RiderWithTextures\"/></ResourceTypes>";
  // Each of the not-ready rows takes away one condition from the first row, so a wrong result
  // points at the condition that is not checked.
  const Case cases[] = {
      {"a type listed twice, race set", twice, true, "Race", true},
      {"no types element", "", true, "Race", false},
      {"empty types", "<ResourceTypes/>", true, "Race", false},
      {"the type held by another set", twice, true, "Menu", false},
      {"no race", twice, false, "Race", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* sets = new FakeSetManager();
    sets->Add("RiderWithTextures", "r1", "A1");
    // Replaces the "Race" that Add has just written. The owner is compared with the manager's
    // current set, so "Menu" keeps the module from being ready.
    sets->owners[CObjectId("RiderWithTextures").ToUInt64()] = CObjectId(c.owner);
    KIV::uint64 target = 0xA1;
    CameraTargetSwitchTextureModule* module = Make(sets, &target);
    Configure(c.config);
    Start(c.withRace ? &m_race : nullptr);
    EXPECT_EQ(module->IsReady(), c.ready);
    // One bound serves all rows: the type listed twice is kept once, and the rows without types
    // have none.
    EXPECT_LE(module->GetResourceTypes().Count(), 1);
  }
}

TEST_F(SwitchTextureModuleTest, AnUpdateSwitchesWhetherReadyOrNot) {
  auto* sets = new FakeSetManager();
  KIV::uint64 target = 0xA1;
  CameraTargetSwitchTextureModule* module = Make(sets, &target);
  // Configure is left out, so there are no types and the request is empty. Update still follows
  // the target and changes the participant text, but ApplySetData is not called.
  Start(nullptr);
  EXPECT_FALSE(module->IsReady());
  module->Update(0.0f, 0.1f);
  EXPECT_EQ(module->GetParticipantText(), "A1");
  EXPECT_TRUE(m_applied.empty()) << "an empty request applies nothing";
}

TEST_F(SwitchTextureModuleTest, EachRequestDropsItsSecondSubResourceOnlyWhenItHasOne) {
  auto* sets = new FakeSetManager();
  sets->Add("RiderWithTextures", "one", "A1");
  sets->Add("RiderWithTextures", "three", "1F");
  // Taken after both Add calls, since a further one could move the entries. The components have to
  // be in place before Start, when the module builds its requests from these parameters.
  auto& held = sets->resources[CObjectId("RiderWithTextures").ToUInt64()];
  held[0].param.AddComponent(CObjectId("Rider"), ResourceParam(), CObjectId());
  // The second of Bike, Rider, Helmet is dropped, leaving Bike and Helmet. The first resource
  // keeps its only component although that is a "Rider" as well, so the choice goes by position
  // and not by type.
  for (const char* type : {"Bike", "Rider", "Helmet"}) held[1].param.AddComponent(CObjectId(type), ResourceParam(), CObjectId());
  KIV::uint64 target = 0xA1;
  CameraTargetSwitchTextureModule* module = Make(sets, &target);
  Configure("<ResourceTypes><ResourceType ID=\"RiderWithTextures\"/></ResourceTypes>");
  Start(&m_race);
  // There has been no Update yet: the component is dropped when the request is built, not when the
  // quality is switched.
  const auto& requests = module->GetRequest().requests;
  ASSERT_EQ(requests.size(), 2u);
  ASSERT_EQ(requests[0].param.GetComponentCount(), 1);
  ASSERT_EQ(requests[1].param.GetComponentCount(), 2);
  EXPECT_EQ(requests[1].param.GetComponentAt(0).typeId, CObjectId("Bike"));
  EXPECT_EQ(requests[1].param.GetComponentAt(1).typeId, CObjectId("Helmet"));
}

// The race camera as the module sees it: viewport 0 follows one vehicle.
class FollowingCameras : public RaceServices::IRaceCameraAccess {
 public:
  bool SetNextCameraUpParents(CAbsRace&, const char*) override { return false; }
  // Only viewport 0 answers, so a target that asked for another one would find no vehicle.
  CZL_BaseVehicle* GetFollowedObject(CAbsRace&, int viewport) override { return viewport == 0 ? followed : nullptr; }
  CZL_BaseVehicle* followed = nullptr;
};

TEST(CameraTargetTest, TheRaceCameraFollowsAVehicleByItsParticipantKey) {
  // The access is global and is about to point at a local object, so the previous one is put back
  // at the end; otherwise later tests would call into a destroyed one. The test uses only EXPECT,
  // so a failed check does not skip that step.
  RaceServices::IRaceCameraAccess* before = RaceServices::GetRaceCameraAccess();
  FollowingCameras cameras;
  RaceServices::SetRaceCameraAccess(&cameras);
  racetest::TestRace race;
  CZL_BaseVehicle* vehicle = MemNew<CZL_BaseVehicle>();
  GraphicModule::CameraTarget target;
  target.SetRace(&race);
  EXPECT_EQ(target.GetTargetId(), ~0ull) << "no followed vehicle yet";
  cameras.followed = vehicle;
  // A participant known by name gives the hash of the name; one made from a number, below, gives
  // that number unchanged.
  vehicle->ParticipantId = ParticipantId::ParticipantIdFromId(CObjectId("Rider7"));
  EXPECT_EQ(target.GetTargetId(), KIV::Hash64("Rider7"));
  vehicle->ParticipantId = ParticipantId::ParticipantIdFromGuid(0xA1);
  EXPECT_EQ(target.GetTargetId(), 0xA1ull) << "a participant's own identifier when it has one";
  target.SetRace(nullptr);
  // The camera still follows the vehicle here, so the all-ones answer comes from the missing race
  // alone.
  EXPECT_EQ(target.GetTargetId(), ~0ull);
  MemDelete(vehicle);
  RaceServices::SetRaceCameraAccess(before);
}

TEST(CameraTargetTest, TargetsWithoutSourceAndFixedNames) {
  GraphicModule::CameraTarget camera;
  EXPECT_EQ(camera.GetTargetId(), ~0ull);
  GraphicModule::BeholderCameraTarget fixed;
  EXPECT_EQ(fixed.GetTargetId(), KIV::Hash64(""));
  fixed.TargetName = "PitLaneCam";
  EXPECT_EQ(fixed.GetTargetId(), KIV::Hash64("PitLaneCam"));
  // The text is upper-case hexadecimal without leading zeros, the same form as the "A1" and "1F"
  // that the resources above carry.
  EXPECT_EQ(GraphicModule::ParticipantIdText(0x0123ABull), "123AB");
}

TEST(CameraTargetSwitchTextureRegistry, TheClassIdentifierMakesTheModule) {
  CameraTargetSwitchTextureModule::Register();
  std::unique_ptr<GraphicModule::IGraphicModule> made(
      GraphicModule::ModuleRegistry::Instance().Create(0x2BA4D9777B801A2Bull));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), 0x2BA4D9777B801A2Bull);
  // A module made by the registry has no types and no race yet, so it cannot be ready.
  EXPECT_FALSE(made->IsReady());
  // The registry is shared by the whole process, so the class is taken out again to leave nothing
  // behind for other tests.
  GraphicModule::ModuleRegistry::Instance().Unregister(0x2BA4D9777B801A2Bull);
}

}  // namespace
