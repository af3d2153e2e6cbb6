// Passes made from the world XML's section records: which records make a pass, what the pass keeps
// of its record, which objects it accepts, and the world's worker schedulers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/render/Object.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Effect.h"
#include "kiv/core/GrowableArray.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/world/Sorters.h"
#include "renderlib/world/WorldConfigXml.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace RenderLib;

// A pass kind of the tests, under its own class id.
constexpr KIV::uint32 kTestKind = 0x7E570001u;
constexpr KIV::uint32 kRefusingKind = 0x7E570002u;

// Adds nothing to the base class, so the checks see the base's own handling of a record. The name
// is empty because the world fills it in from the record's WRSectionName.
class TestPass : public CWorldRenderSection {
 public:
  TestPass() : CWorldRenderSection("", kTestKind) {}
};
// The -1 makes the world give up the pass after its creator has already run, a later point of
// failure than a missing creator.
class RefusingPass : public CWorldRenderSection {
 public:
  RefusingPass() : CWorldRenderSection("", kRefusingKind) {}
  int Initialize(KIV::CRenderDevice*, Base3dWorld*) override { return -1; }
};
// Registered only when the blit id has no creator yet, so that a final copy can be turned into a
// blit in this test program.
class BlitPass : public CWorldRenderSection {
 public:
  BlitPass() : CWorldRenderSection("", kBlitToViewportClassId) {}
};

// Each test writes its records to World.xml, reads them back through the metadata reader and hands
// one to a Base3dWorld, so parsing and creation are checked together. The creator registry is
// shared beyond a single test, which is why SetUp and TearDown must mirror each other. The fixture
// owns the configuration last read.
class RenderSectionCreationTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // The records carry their values as element text, such as the number in ClassId, so text
    // parsing is switched on before anything is read.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    auto* registry = CWorldRenderSection::GetRegistry();
    registry->Register(kTestKind, [] { return static_cast<CWorldRenderSection*>(MemNew<TestPass>()); });
    registry->Register(kRefusingKind, [] { return static_cast<CWorldRenderSection*>(MemNew<RefusingPass>()); });
    // Remembers whether the blit creator was there before. TearDown then removes it only if SetUp
    // added it, and a creator registered elsewhere survives the test.
    m_hadBlit = registry->Contains(kBlitToViewportClassId);
    if (!m_hadBlit) {
      registry->Register(kBlitToViewportClassId, [] { return static_cast<CWorldRenderSection*>(MemNew<BlitPass>()); });
    }
  }
  void TearDown() override {
    // The configuration goes back through the metadata's instancer, not through delete. A test
    // that reads no file, such as the cast category one, passes null here.
    sWorldXmlConfigXML::GetMetadata()->GetInstancer()->Destroy(m_config);
    auto* registry = CWorldRenderSection::GetRegistry();
    registry->Unregister(kTestKind);
    registry->Unregister(kRefusingKind);
    if (!m_hadBlit) registry->Unregister(kBlitToViewportClassId);
    xmltest::XmlFolderTest::TearDown();
  }
  // The records of the body of a "WorldXmlConfig" element.
  const sWorldXmlConfigXML& Read(const std::string& body) {
    Write("World.xml", "<?xml version=\"1.0\"?><WorldXmlConfig WorldName=\"T\">" + body + "</WorldXmlConfig>");
    // Frees the previous configuration, so a reference returned by an earlier Read, or a record
    // inside it, must not be used after the next call.
    sWorldXmlConfigXML::GetMetadata()->GetInstancer()->Destroy(m_config);
    XmlMetadataReader reader;
    m_config = static_cast<sWorldXmlConfigXML*>(reader.ReadFile("World.xml", nullptr, sWorldXmlConfigXML::GetMetadata()));
    EXPECT_NE(m_config, nullptr);
    // After a failed read the caller gets an empty configuration instead of a null dereference. It
    // has no section records, so Make returns null, and the expectation above has already marked
    // the test as failed.
    static const sWorldXmlConfigXML s_empty;
    return m_config != nullptr ? *m_config : s_empty;
  }
  // The pass the world makes of one section record (kind: the class id, as hexadecimal text).
  CWorldRenderSection* Make(Base3dWorld& world, const std::string& kind, const std::string& body) {
    // Every record made here is named "Pass", so two passes made in one world share their name and
    // name id.
    const sWorldXmlConfigXML& config =
        Read("<WorldRenderSection WRSectionName=\"Pass\"><ClassId>" + kind + "</ClassId>" + body + "</WorldRenderSection>");
    // Null from Make can mean that the record was not read as exactly one section, or that the
    // world refused it. Only the second is what the refusal cases are after.
    if (config.WorldRenderSection.Count() != 1) return nullptr;
    return world.CreateRenderSection(config.WorldRenderSection[0]);
  }
  // The text is always ten characters, such as 0x7E570001, so it fits the buffer with its
  // terminator.
  static std::string Hex(KIV::uint32 id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
  }
  sWorldXmlConfigXML* m_config = nullptr;
  bool m_hadBlit = false;
};

// Every case has one reason to be refused, and all of them run against the same world. The count
// at the end shows that no refused pass was left in its list, not even the one whose creator had
// run.
TEST_F(RenderSectionCreationTest, RecordsThatMakeNoPass) {
  Base3dWorld world("W");
  struct Case {
    std::string kind;
    std::string body;
    bool upscaling;
    const char* why;
  } const kCases[] = {
      {"Null", "", false, "the no-section class"},
      {Hex(kUpscalerClassId), "", false, "an upscaler with upscaling off"},
      {Hex(kTestKind), "<Platforms>Platform2</Platforms>", false, "another platform's pass"},
      {Hex(0x7E57FFFFu), "", false, "a class without a creator"},
      {Hex(kRefusingKind), "", false, "a pass whose initialisation answers -1"},
  };
  for (const Case& c : kCases) {
    world.SetUpscaling(c.upscaling);
    EXPECT_EQ(Make(world, c.kind, c.body), nullptr) << c.why;
  }
  EXPECT_EQ(world.GetSectionCount(), 0);
}

// The fixture registers no creator for the final copy id. The pass comes from the blit creator and
// carries the blit's class id, not the id written in the record.
TEST_F(RenderSectionCreationTest, FinalCopyIsABlitWithoutUpscaling) {
  Base3dWorld world("W");
  CWorldRenderSection* section = Make(world, Hex(kFinalCopyClassId), "");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->GetClassId(), kBlitToViewportClassId);
  EXPECT_EQ(world.GetSectionCount(), 1);
}

TEST_F(RenderSectionCreationTest, PassKeepsWhatItsRecordSays) {
  Base3dWorld world("W");
  // Set before the passes are made, because a pass takes its bias at creation. The first pass
  // overrides it with 1.5, the second falls back to -0.5.
  world.SetDefaultMipmapBias(-0.5f);
  // Of the two bias records the one for Platform2 is passed over although it comes first, so the
  // bias is 1.5 and not 9. The low quality distance is kept squared: 30 becomes 900.
  CWorldRenderSection* section = Make(world, Hex(kTestKind),
                                      "<Active>false</Active><EnableFovOverride>true</EnableFovOverride>"
                                      "<LowQualityDistance>30</LowQualityDistance><RepeatMode>Repeat</RepeatMode>"
                                      "<Reflection>Precomputed</Reflection><LowQualityLODFlag>Far</LowQualityLODFlag>"
                                      "<Sorting>Presort</Sorting><SortingFunctor>SortMeshesByMaterial</SortingFunctor>"
                                      "<EnableHDREncoding>true</EnableHDREncoding>"
                                      "<GlobalMipmapBias><FloatValue>9</FloatValue><Platform>Platform2</Platform></GlobalMipmapBias>"
                                      "<GlobalMipmapBias><FloatValue>1.5</FloatValue></GlobalMipmapBias>");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->GetName(), "Pass");
  EXPECT_EQ(section->GetNameId(), KIV::Hash64("Pass"));
  EXPECT_EQ(world.FindRenderSection(KIV::Hash64("Pass")), section);
  // "Active" false: no enable operation makes the pass render.
  EXPECT_EQ(section->GetAllowedMask(), 0u);
  // Asks for both bits, but the active mask is limited by the allowed one, which is 0 here. The
  // second pass, without an Active element, is allowed 3.
  section->SetMask(3);
  EXPECT_EQ(section->GetActiveMask(), 0u);
  EXPECT_TRUE(section->GetFovOverride());
  EXPECT_FLOAT_EQ(section->GetLowQualityDistanceSquared(), 900.0f);
  EXPECT_EQ(section->GetRepeatMode(), 1);
  EXPECT_EQ(section->GetReflectionMode(), 1);
  EXPECT_TRUE(section->HasLowQualityLODFlag());
  EXPECT_EQ(section->GetLowQualityLODFlag(), KIV::Hash64("Far"));
  EXPECT_TRUE(section->GetHDREncoding());
  EXPECT_FLOAT_EQ(section->GetMipmapBias(), 1.5f);
  EXPECT_EQ(section->GetWorld(), &world);
  // Sorting chooses the plug-in's class and SortingFunctor the sorter inside it. The plug-in also
  // points back to the pass that owns the record's settings.
  ASSERT_NE(section->GetPlugIn(), nullptr);
  EXPECT_EQ(section->GetPlugIn()->GetClassId(), CWRSPlugInInterface::kPresortId);
  EXPECT_EQ(section->GetPlugIn()->GetSection(), section);
  ASSERT_NE(section->GetPlugIn()->GetSorter(), nullptr);

  // Without a record mip-map bias the context's default holds; "None" sorting is the plain sort
  // without a sorter.
  CWorldRenderSection* plain = Make(world, Hex(kTestKind), "<SortingFunctor>SortMeshesByMaterial</SortingFunctor>");
  ASSERT_NE(plain, nullptr);
  EXPECT_FLOAT_EQ(plain->GetMipmapBias(), -0.5f);
  // -1 means that no distance was given; no squared distance can be negative, so it cannot be
  // mistaken for one.
  EXPECT_FLOAT_EQ(plain->GetLowQualityDistanceSquared(), -1.0f);
  EXPECT_EQ(plain->GetAllowedMask(), 3u);
  EXPECT_EQ(plain->GetPlugIn()->GetClassId(), CWRSPlugInInterface::kSortId);
  // The record names a functor but no Sorting, and the functor alone has no effect.
  EXPECT_EQ(plain->GetPlugIn()->GetSorter(), nullptr);
  // The second pass has the same name as the first and is still added as a separate one.
  EXPECT_EQ(world.GetSectionCount(), 2);
}

// The order matters: the effect file must exist before the material is created, and the material
// before the pass, which picks it up while its record is applied. A failed first attempt leaves
// null and does not prevent a later one.
TEST_F(RenderSectionCreationTest, LowResolutionPassesDrawWithTheWorldsGenericMaterial) {
  Base3dWorld world("W");
  world.CreateLowResMaterial();
  EXPECT_EQ(world.GetLowResMaterial(), nullptr);  // no effect file: no material
  Write("Media/Shaders/LowResMaterial.fx", "technique Generic 1\nparam g_Pass0_Texture\n");
  world.CreateLowResMaterial();
  KIV::Material* material = world.GetLowResMaterial();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetTechniqueName(), "Generic");
  CWorldRenderSection* section =
      Make(world, Hex(kTestKind), "<EnableLowResMaterial>true</EnableLowResMaterial><EnableGammaOnLowRes>true</EnableGammaOnLowRes>");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->GetOverrideMaterial(), material);
  EXPECT_TRUE(section->GetOverrideGamma());
  // Without the element the pass keeps no override, even though the world has the material by now.
  EXPECT_EQ(Make(world, Hex(kTestKind), "")->GetOverrideMaterial(), nullptr);
}

// State 37 switches separate alpha blending on, 38 gives the source and 39 the destination. In the
// second case 37 is 1, 38 is 5 and 39 comes twice, 6 then 7; the last one wins, giving 5 and 7.
// When the mask ends up off, both values stay 0 even if the record gave a source, as the first and
// last cases show.
TEST_F(RenderSectionCreationTest, AlphaMaskNeedsSeparateAlphaBlending) {
  auto state = [](int id, int value) {
    return "<RenderState><State>" + std::to_string(id) + "</State><TypeValue>Int</TypeValue><IntValue>" +
           std::to_string(value) + "</IntValue></RenderState>";
  };
  struct Case {
    std::string body;
    bool on;
    KIV::uint32 source, destination;
  } const kCases[] = {
      {"<AlphaMask>true</AlphaMask>" + state(38, 5), false, 0, 0},
      {"<AlphaMask>true</AlphaMask>" + state(37, 1) + state(38, 5) + state(39, 6) + state(39, 7), true, 5, 7},
      {"<AlphaMask>true</AlphaMask>" + state(37, 1), true, 0, 0},
      {"<AlphaMask>false</AlphaMask>" + state(37, 1) + state(38, 5), false, 0, 0},
  };
  Base3dWorld world("W");
  for (const Case& c : kCases) {
    CWorldRenderSection* section = Make(world, Hex(kTestKind), c.body);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetAlphaMask(), c.on) << c.body;
    EXPECT_EQ(section->GetAlphaMaskValues()[0], c.source) << c.body;
    EXPECT_EQ(section->GetAlphaMaskValues()[1], c.destination) << c.body;
  }
  // A mask that stays off does not refuse the pass: all four records made one.
  EXPECT_EQ(world.GetSectionCount(), 4);
}

// State names and value kinds are turned into numbers: Bool is kind 1 with true stored as 1, Enum
// is kind 3 with its value kept. The entries stay in record order, and since the middle one is
// dropped, the third record ends up at index 1.
TEST_F(RenderSectionCreationTest, RenderStateOverridesKeepKindStateAndValue) {
  Base3dWorld world("W");
  CWorldRenderSection* section = Make(world, Hex(kTestKind),
                                      "<RenderState><State>RENDERSTATE_ZWRITEENABLE</State><TypeValue>Bool</TypeValue>"
                                      "<BoolValue>true</BoolValue></RenderState>"
                                      "<RenderState><State>RENDERSTATE_CULLMODE</State><TypeValue>Int</TypeValue>"
                                      "<IntValue>3</IntValue><Platform>Platform2</Platform></RenderState>"
                                      "<RenderState><State>RENDERSTATE_SRCBLEND</State><TypeValue>Enum</TypeValue>"
                                      "<EnumValue>4</EnumValue></RenderState>");
  ASSERT_NE(section, nullptr);
  const auto& states = section->GetRenderStates();
  ASSERT_EQ(states.size(), 2u);  // the other platform's entry is left out
  EXPECT_EQ(states[0].kind, 1u);
  EXPECT_EQ(states[0].state, 2u);
  EXPECT_EQ(states[0].value, 1u);
  EXPECT_EQ(states[1].kind, 3u);
  EXPECT_EQ(states[1].state, 34u);
  EXPECT_EQ(states[1].value, 4u);
}

TEST_F(RenderSectionCreationTest, ObjectFlagsFileThePassAndMarkItsCategories) {
  Base3dWorld world("W");
  // The categories come with the world's configuration; a pass made without one only files its names.
  CWorldRenderSection* section =
      Make(world, Hex(kTestKind), "<ObjectFlag>Track</ObjectFlag><ObjectFlag>Undefined</ObjectFlag>");
  ASSERT_NE(section, nullptr);
  // GetSectionsByFlag appends to the list instead of replacing it. "TRACK" adds the pass despite
  // the different case, "undefined" adds it again and "Vehicle" adds nothing, hence the same pass
  // twice.
  std::vector<CWorldRenderSection*> found;
  world.GetSectionsByFlag("TRACK", found);
  world.GetSectionsByFlag("undefined", found);
  world.GetSectionsByFlag("Vehicle", found);
  EXPECT_EQ(found, (std::vector<CWorldRenderSection*>{section, section}));
}

// ShadowCast works the other way round from MainRender and EnvCast: it takes an object only when
// its bit, 0x20, is set, while they refuse one whose bit is set. Names match in any case, and an
// unknown or null name filters nothing, so even 0xFFFFFFFF is taken.
TEST_F(RenderSectionCreationTest, CastCategoryDecidesWhichObjectsThePassTakes) {
  struct Case {
    const char* filter;
    KIV::uint32 flags;
    bool taken;
  } const kCases[] = {
      {"ShadowCast", 0x0u, false},        {"ShadowCast", 0x20u, true},   {"shadowcast", 0x21u, true},
      {"MainRender", 0x80000u, false},    {"MainRender", 0x0u, true},    {"ZPrepass", 0x800000u, true},
      {"EnvCast", 0x200000u, false},      {"Unknown", 0xFFFFFFFFu, true}, {nullptr, 0x80000u, true},
  };
  for (const Case& c : kCases) {
    // A new pass for each case, so its changed mark starts unset. A refused object must leave it
    // unset, and only a real addition may raise it.
    CWorldRenderSection section("S", kTestKind);
    section.SetCastCategory(CastCategory::FromName(c.filter));
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>();
    object->SetFlags(c.flags);
    EXPECT_EQ(section.AddObject(object), c.taken) << (c.filter ? c.filter : "none") << " " << c.flags;
    EXPECT_EQ(section.Contains(object), c.taken);
    EXPECT_EQ(section.HaveObjectsChanged(), c.taken);
    if (c.taken) {
      EXPECT_FALSE(section.AddObject(object)) << "twice";
      EXPECT_TRUE(section.RemoveObject(object));
      EXPECT_FALSE(section.RemoveObject(object));
    }
    // A taken object has been removed from the pass by now, so the pass is not left holding it
    // when the test gives up its reference.
    object->Release();
  }
}

// A processor count of 0 is treated as 1, so there is always a worker. With 4 the list runs 3, 2,
// 1, 0.
TEST(WorldSchedulers, OneWorkerPerProcessorPinnedFromTheLast) {
  EXPECT_EQ(Base3dWorld::SchedulerProcessors(0), (std::vector<KIV::uint32>{0}));
  EXPECT_EQ(Base3dWorld::SchedulerProcessors(1), (std::vector<KIV::uint32>{0}));
  EXPECT_EQ(Base3dWorld::SchedulerProcessors(4), (std::vector<KIV::uint32>{3, 2, 1, 0}));

  // Fixes the count so that the expected worker list does not depend on the machine. The setting
  // is static and outlives the world, so it is put back to 0 at the end.
  Base3dWorld::SetSchedulerProcessorCount(1);
  {
    Base3dWorld world("W");
    EXPECT_TRUE(world.AreSchedulersStarted());
    EXPECT_EQ(world.GetScheduler().GetName(), "Base3dWorldScheduler");
    EXPECT_EQ(world.GetScheduler().GetWorkerCount(), 1u);
    EXPECT_EQ(world.GetScheduler().GetProcessorList(), (std::vector<KIV::uint32>{0}));
    EXPECT_EQ(world.GetSecondScheduler().GetName(), "Base3dWorldSecondScheduler");
    EXPECT_EQ(world.GetSecondScheduler().GetPriority(), -2);
    int runs = 0;
    world.RunOrScheduleTask([](void* a) { ++*static_cast<int*>(a); }, &runs);
    // The task may run on a worker and writes to a local of this test. The wait must come before
    // the counter is read and before it goes out of scope.
    world.GetScheduler().WaitForEndOfAllTasks();
    EXPECT_EQ(runs, 1);
  }
  Base3dWorld::SetSchedulerProcessorCount(0);
}

}  // namespace

namespace {

// The count and the number of records are separate. Going from 3 viewports to 1 and back to 3
// lowers only the count, so the multiplier and the pending settings written to record 2 are there
// again afterwards.
TEST(WorldViewports, RecordsGrowWithTheCountAndAreNeverShrunk) {
  RenderLib::Base3dWorld world("W");
  EXPECT_EQ(world.GetViewportRecord(0), nullptr);  // none before the world is initialised
  EXPECT_EQ(world.Initialize(3), 1);
  EXPECT_EQ(world.GetViewportCount(), 3);
  ASSERT_NE(world.GetViewportRecord(2), nullptr);
  world.GetViewportRecord(2)->shadowRangeMultiplier = 4.0f;
  KIV::CGrowableArray<RenderLib::CZL_AfterEffectsConfig> settings;
  // The record keeps the address of the array, as the comparison below shows, so the array has to
  // stay alive while the settings are pending.
  world.SetViewportPendingSettings(2, nullptr, &settings);
  world.SetViewportPendingSettings(3, nullptr, &settings);  // beyond the count: ignored
  world.SetViewportPendingSettings(-1, nullptr, &settings);
  EXPECT_EQ(world.GetViewportRecord(2)->pendingSceneSettings, &settings);

  // Fewer viewports: the count goes down, the records stay as they were.
  EXPECT_EQ(world.Initialize(1), 1);
  EXPECT_EQ(world.GetViewportCount(), 1);
  EXPECT_EQ(world.GetViewportRecordCapacity(), 3);
  // Access is limited by the count, 1, and not by the three records that still exist.
  EXPECT_EQ(world.GetViewportRecord(2), nullptr);
  EXPECT_EQ(world.Initialize(3), 1);
  EXPECT_FLOAT_EQ(world.GetViewportRecord(2)->shadowRangeMultiplier, 4.0f);
  EXPECT_EQ(world.GetViewportRecord(2)->pendingSceneSettings, &settings);
}

}  // namespace

namespace {

TEST(WorldColorTables, TablesComeFromTheWorldsTexturesWithTheNeutralOneLast) {
  RenderLib::Base3dWorld world("W");
  // The world's texture list holds its own reference, so the test drops its one straight away. The
  // returned pointer is borrowed and good only while the list keeps the texture.
  auto add = [&world](const char* name) {
    KIV::ITexture* texture = KIV::NewObject<KIV::ITexture>(name, 16u, 16u, 1u, 0u);
    world.GetTextures().Add(texture);
    texture->Release();
    return texture;
  };
  world.SetColorTables({KIV::Hash64("Dusk")});
  EXPECT_EQ(world.GetColorTableCount(), 0);  // nothing loaded, not even the neutral table

  KIV::ITexture* dusk = add("Dusk");
  KIV::ITexture* neutral = add("NeutralRGBTable");
  // Three ids give two tables: the repeated Dusk counts once, the missing one is skipped, and the
  // neutral table is added without being asked for.
  world.SetColorTables({KIV::Hash64("Dusk"), KIV::Hash64("Missing"), KIV::Hash64("Dusk")});
  EXPECT_EQ(world.GetColorTableCount(), 2);
  EXPECT_EQ(world.GetColorTable(KIV::Hash64("Dusk")), dusk);
  EXPECT_EQ(world.GetColorTable(KIV::Hash64("NeutralRGBTable")), neutral);
  EXPECT_EQ(world.GetColorTable(KIV::Hash64("Missing")), nullptr);

  // Each call replaces the earlier tables, so Dusk is gone afterwards.
  world.SetColorTables({});  // an empty list leaves the neutral table alone
  EXPECT_EQ(world.GetColorTableCount(), 1);
  EXPECT_EQ(world.GetColorTable(KIV::Hash64("NeutralRGBTable")), neutral);
}

}  // namespace

namespace {

// The world holds one reference to its source: the count is 1 with the test alone, 2 while set,
// and 1 again after null is set. Setting the source also puts both animators into state 1.
TEST(WorldSourceWorld, TheSourceWorldIsHeldAndItsAnimatorsStart) {
  KIV::CWorld* source = KIV::NewObject<KIV::CWorld>("Track");
  KIV::CAnimator* looped = KIV::NewObject<KIV::CAnimator>("Flag");
  looped->SetPlayFlags(KIV::CAnimator::kPlayLoop);
  KIV::CAnimator* plain = KIV::NewObject<KIV::CAnimator>("Gate");
  plain->SetPlayFlags(0);
  source->GetAnimators().Add(looped);
  source->GetAnimators().Add(plain);
  {
    RenderLib::Base3dWorld world("W");
    world.SetSourceWorld(source);
    EXPECT_EQ(world.GetSourceWorld(), source);
    EXPECT_EQ(source->GetRefCount(), 2);
    EXPECT_EQ(looped->GetState(), 1);
    EXPECT_EQ(looped->GetPlayMode(), 1);
    EXPECT_EQ(plain->GetState(), 1);
    EXPECT_EQ(plain->GetPlayMode(), 1);  // no play flags: flag 1
    world.SetSourceWorld(nullptr);
    EXPECT_EQ(source->GetRefCount(), 1);
    // Set once more so that the end of the scope, and not a call with null, has to give the
    // reference back.
    world.SetSourceWorld(source);
  }  // the world lets its source go
  EXPECT_EQ(source->GetRefCount(), 1);
  looped->Release();
  plain->Release();
  source->Release();
}

}  // namespace
