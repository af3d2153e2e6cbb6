// The shared render targets: the configuration file's groups and their size rules, the targets
// created from them, the sets handed to passes, depth copies, the scene clear and the one-time clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Singleton.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderTargets.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/targets/ClearRenderTargetsHelper.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetManager.h"
#include "renderlib/targets/RenderTargetSet.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using RenderLib::PrivateRenderTargetManager;
using RenderLib::RenderTargetConfiguration;
using RenderLib::RenderTargetNames;
using RenderLib::RenderTargetParams;
using RenderLib::RenderTargetSet;

// Every configuration built here forces 16:9, so a requested height may not be the one that
// results: 1920 by 1200 gives a scene 1080 high, since 1920 * 9 / 16 = 1080. The other sizes used
// in these tests already have that shape and pass through unchanged. A null path leaves the
// manager on its built-in groups instead of a file.
RenderTargetParams Params(KIV::uint32 width, KIV::uint32 height, KIV::uint32 supersampling = 0,
                          const char* path = nullptr) {
  RenderTargetParams params;
  params.width = width;
  params.height = height;
  params.force16x9 = true;
  params.supersampling = supersampling;
  params.configPath = path;
  return params;
}

// A missing texture reads as 0 by 0, so a size comparison on it fails with a readable message
// instead of dereferencing null.
std::pair<KIV::uint32, KIV::uint32> Size(const KIV::ITexture* texture) {
  return texture != nullptr ? std::make_pair(texture->GetWidth(), texture->GetHeight()) : std::make_pair(0u, 0u);
}

// Checks the size arithmetic on a bare configuration, with no device or engine. At 1280 by 720, 33
// percent is 422.4 by 237.6, and the percentage rule is expected to give 424 by 240, the next
// multiples of four. The power-of-two rule takes the same share to 512 by 256.
TEST(RenderTargetSizes, GroupRulesAndPowersOfTwo) {
  RenderTargetConfiguration config;
  config.width = 1280;
  config.height = 720;
  struct Case {
    KIV::int32 behaviour, width, height;
    KIV::uint32 w, h;
  };
  for (const Case& c : {Case{RenderLib::kSizeScreenPercentage, 50, 50, 640, 360},
                        Case{RenderLib::kSizeScreenPercentage, 33, 33, 424, 240},
                        Case{RenderLib::kSizeClosestPowerOf2OfScreenPercentage, 33, 33, 512, 256},
                        Case{RenderLib::kSizeAbsoluteValue, 300, 20, 300, 20},
                        Case{RenderLib::kSizeApplicationDefined, 300, 20, 7, 9},
                        Case{17, 300, 20, 7, 9}}) {
    RenderLib::RenderTargetSectionEntry entry;
    entry.SizeBehaviour = c.behaviour;
    entry.Width = c.width;
    entry.Height = c.height;
    // The starting values 7 and 9 match no computed size, so they show when ComputeSize leaves its
    // outputs alone. That is the expected result for application-defined sizes, where the caller's
    // size stands, and for 17, a behaviour outside the named ones.
    KIV::uint32 w = 7, h = 9;
    config.ComputeSize(entry, w, h);
    EXPECT_EQ(w, c.w) << "behaviour " << c.behaviour << " " << c.width;
    EXPECT_EQ(h, c.h) << "behaviour " << c.behaviour << " " << c.height;
  }
  // An odd result exercises the rounding again: half of 1366 is 683, which must become 684. A
  // multiple of eight would have been 688, so this case fixes the step at four.
  config.width = 1366;
  RenderLib::RenderTargetSectionEntry half;
  half.SizeBehaviour = RenderLib::kSizeScreenPercentage;
  half.Width = 50;
  KIV::uint32 w = 0, h = 0;
  config.ComputeSize(half, w, h);
  EXPECT_EQ(w, 684u);

  // Halfway values go down: 3 gives 2, 6 gives 4, 12 gives 8 and 96 gives 64, while 97 is already
  // past the middle and gives 128. Zero gives 1, so the result is not zero even for empty input.
  // The two largest inputs check the top of the 32-bit range, where the next power, 2 to the 32nd,
  // no longer fits the type.
  const std::pair<KIV::uint32, KIV::uint32> powers[] = {{0, 1},  {1, 1},  {2, 1},     {3, 2},     {6, 4},
                                                        {7, 8},  {12, 8}, {96, 64},   {97, 128},  {683, 512},
                                                        {3000000000u, 0x80000000u}, {0x7FFFFFFFu, 0x80000000u}};
  for (const auto& [n, power] : powers) EXPECT_EQ(RenderLib::ClosestPowerOf2(n), power) << n;
}

// Feeds configuration text through the same Configure call that the other tests use, so parsing
// and the rules applied after it are tested together. No targets are created, which is why no
// engine is needed.
class RenderTargetFileTest : public xmltest::XmlFolderTest {
 protected:
  RenderTargetConfiguration Read(const std::string& body) {
    const std::string text = "<?xml version=\"1.0\"?>\n<RenderTargetConfig>" + body + "</RenderTargetConfig>\n";
    // EXPECT rather than ASSERT, because the fatal gtest macros return without a value and so do
    // not compile in a function that returns one.
    EXPECT_TRUE(MakeImage("Targets.xml", text));
    PrivateRenderTargetManager manager;
    manager.Configure(Params(1280, 720, 0, "Targets.xml"));
    // Returned as a copy: the manager that owns the configuration is destroyed when this function
    // ends, so a pointer or reference to it would dangle in the test.
    return *manager.GetConfiguration();
  }
};

// Groups and size behaviours can be written as a name or a number. The second section's "3" is the
// same group as the first one's "DynamicReflection", so its values replace the earlier ones:
// disabled, a screen percentage, width 25. The auxiliary section is disabled in the text, yet an
// enabled radial glow turns it on and leaves its width of 4 alone.
TEST_F(RenderTargetFileTest, LaterSectionsWinAndTheRadialGlowBringsTheAuxiliaryTargets) {
  const RenderTargetConfiguration config = Read(
      "<RenderTargetSection RenderTargetGroup=\"DynamicReflection\" Enabled=\"true\" SizeBehaviour=\"1\" Width=\"8\" Height=\"8\"/>"
      "<RenderTargetSection RenderTargetGroup=\"3\" Enabled=\"false\" SizeBehaviour=\"ScreenPercentage\" Width=\"25\" Height=\"20\"/>"
      "<RenderTargetSection RenderTargetGroup=\"AuxiliaryTargets\" Enabled=\"false\" SizeBehaviour=\"AbsoluteValue\" Width=\"4\" Height=\"4\"/>"
      "<RenderTargetSection RenderTargetGroup=\"RadialGlow\" Enabled=\"true\" SizeBehaviour=\"AbsoluteValue\" Width=\"64\" Height=\"32\"/>"
      "<ShadowRenderTargetSection Enabled=\"true\" Width=\"1024\" Height=\"512\" Blurring=\"true\"/>");
  const RenderLib::RenderTargetSectionEntry* dynamic = config.FindGeneric(RenderLib::kGroupDynamicReflection);
  ASSERT_NE(dynamic, nullptr);
  EXPECT_FALSE(dynamic->Enabled);
  EXPECT_EQ(dynamic->SizeBehaviour, RenderLib::kSizeScreenPercentage);
  EXPECT_EQ(dynamic->Width, 25);
  EXPECT_TRUE(config.HasTarget(RenderLib::kGroupAuxiliaryTargets)) << "enabled by the radial glow";
  EXPECT_EQ(config.FindGeneric(RenderLib::kGroupAuxiliaryTargets)->Width, 4) << "its own size stays";
  EXPECT_FALSE(config.HasTarget(RenderLib::kGroupEnvironment)) << "a file replaces the built-in table";
  // The shadow section gives only its size, its enabled flag and blurring. The group, the mapping
  // mode and the depth bits checked below are therefore the defaults that the reader must fill in.
  const RenderLib::ShadowTargetSectionEntry* shadow = config.FindShadow(RenderLib::kGroupShadow);
  ASSERT_NE(shadow, nullptr) << "a shadow section without a group is group 7";
  EXPECT_EQ(shadow->ShadowmappingMode, RenderLib::kShadowCascadedUniform);
  EXPECT_EQ(shadow->DepthBits, 24);
  EXPECT_EQ(shadow->blurKind, 7);

  // With no auxiliary section in the text at all, the radial glow must create one, and its own 64
  // by 32 is then the only size available to copy.
  const RenderTargetConfiguration added = Read(
      "<RenderTargetSection RenderTargetGroup=\"RadialGlow\" Enabled=\"true\" SizeBehaviour=\"AbsoluteValue\" Width=\"64\" Height=\"32\"/>");
  const RenderLib::RenderTargetSectionEntry* aux = added.FindGeneric(RenderLib::kGroupAuxiliaryTargets);
  ASSERT_NE(aux, nullptr) << "added with the radial glow's values";
  EXPECT_TRUE(aux->Enabled);
  EXPECT_EQ(aux->Width, 64);
  EXPECT_EQ(aux->Height, 32);
}

// Each section says Enabled="true", so a disabled result comes from the numbers alone. A usable
// section yields one side length for both width and height. A nearly zero range, a zero or
// negative density, or a result far too large switches the target off instead of clamping it. The
// NaN case matters separately because ordered comparisons with NaN are false, so a plain "too
// large" or "too small" test would let it through.
TEST_F(RenderTargetFileTest, TheHeightMapIsSizedOrSwitchedOff) {
  struct Case {
    const char* attributes;
    bool enabled;
    KIV::int32 side;
  };
  for (const Case& c : {Case{"GridSize=\"10\" Range=\"100\" CellsPerMeter=\"2\"", true, 240},
                        Case{"GridSize=\"0.3\" Range=\"10\" CellsPerMeter=\"3\"", true, 32},
                        Case{"GridSize=\"10\" Range=\"0.0005\" CellsPerMeter=\"2\"", false, 0},
                        Case{"GridSize=\"10\" Range=\"100\" CellsPerMeter=\"0\"", false, 0},
                        Case{"GridSize=\"1e30\" Range=\"100\" CellsPerMeter=\"2\"", false, 0},
                        Case{"GridSize=\"10\" Range=\"100\" CellsPerMeter=\"-2\"", false, 0},
                        Case{"GridSize=\"2000\" Range=\"1000\" CellsPerMeter=\"2\"", false, 0},
                        Case{"GridSize=\"nan\" Range=\"100\" CellsPerMeter=\"2\"", false, 0}}) {
    SCOPED_TRACE(c.attributes);
    const RenderTargetConfiguration config =
        Read(std::string("<HeightmapRenderTargetSection Enabled=\"true\" ") + c.attributes + "/>");
    EXPECT_EQ(config.heightmap.Enabled, c.enabled);
    // For a disabled height map only the flag is promised; its size is left unchecked, so the 0 in
    // those cases is a filler.
    if (c.enabled) {
      EXPECT_EQ(config.heightmap.Width, c.side);
      EXPECT_EQ(config.heightmap.Height, c.side);
    }
  }
}

// The failure setting is static and so shared by every test in the process. It is cleared before
// and after each one, so that a test which stops early cannot make the next test's creations fail.
// gtest builds a new fixture object per test, which gives each its own engine, and managers local
// to a test body are destroyed before that engine.
class RenderTargetManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { KIV::CTextureManager::SetFailingCreation(0); }
  void TearDown() override { KIV::CTextureManager::SetFailingCreation(0); }
  KIV::CRenderDevice* Device() { return engine.GetRenderDevice(); }
  KIV::CEngine engine;
};

// Covers a whole life of the targets with the default table: created, asked for again, released
// and created once more.
TEST_F(RenderTargetManagerTest, WithoutAFileTheBuiltInGroupsAreCreated) {
  PrivateRenderTargetManager manager;
  manager.Configure(Params(1280, 720));
  ASSERT_TRUE(manager.CreateTargets(&engine));
  // These ids have no target under the built-in groups, and asking for one answers null rather
  // than failing, so callers have to expect null for a valid id too.
  for (int id : {61, 62, 42, 32, 33, 34, 58, 28, 29, 30, 31, 18, 63}) EXPECT_EQ(manager.GetTarget(id), nullptr) << id;
  struct Case {
    int id;
    const char* name;
    KIV::uint32 w, h;
  };
  // A sample across the groups that ties each id to its name and size. The ids are fixed positions
  // that passes rely on, so inserting a target in the middle would shift the later ones and show
  // up here. HalfScene follows the screen, 640 by 360 from 1280 by 720, while EnvironmentMap is
  // 128 by 128.
  for (const Case& c : {Case{0, "SceneTarget", 1280, 720}, Case{2, "SceneTargetDepth", 1280, 720},
                        Case{6, "SceneDepthForAFXs", 1280, 720}, Case{8, "Flinx2dColorTextureAA", 1280, 720},
                        Case{14, "EnvironmentMap", 128, 128}, Case{16, "HalfScene", 640, 360},
                        Case{20, "RearviewMirror", 256, 256}, Case{23, "DynamicReflection", 512, 256},
                        Case{27, "DynamicReflectionLowRes", 2, 2}, Case{35, "ShadowMapDepth", 2304, 768},
                        Case{39, "ShadowMap", 512, 512}, Case{41, "ShadowMapWorkBlurLowRes", 512, 512},
                        Case{43, "Glows", 512, 256}, Case{45, "BloomAux1", 512, 256}, Case{51, "DOFAux", 256, 128},
                        Case{54, "FlareAux1", 256, 256}, Case{56, "Drops", 512, 256}, Case{59, "Screenshot", 1280, 720},
                        Case{60, "IconScreenShot", 320, 176}, Case{64, "RTScreen", 512, 256}}) {
    const KIV::ITexture* texture = manager.GetTarget(c.id);
    ASSERT_NE(texture, nullptr) << c.id;
    EXPECT_STREQ(texture->GetName(), c.name) << c.id;
    EXPECT_EQ(Size(texture), std::make_pair(c.w, c.h)) << c.id;
  }
  // Without multisampling the second group of scene ids refers to the same textures as the first.
  // Code that walks all ids must therefore be ready to meet one object twice.
  EXPECT_EQ(manager.GetTarget(3), manager.GetTarget(0)) << "the same objects without multisampling";
  EXPECT_EQ(manager.GetTarget(7), manager.GetTarget(6));
  EXPECT_EQ(manager.GetTarget(37), nullptr) << "the hi-res shadow map does not blur";
  // Not every id is a texture made for the manager: 12 is the device's display buffer and 38 its
  // placeholder texture, which stands in wherever no shadow map is wanted.
  EXPECT_EQ(manager.GetTarget(12), Device()->GetDisplayBuffer(0, 0, 1));
  EXPECT_EQ(manager.GetTarget(38), Device()->GetPlaceholderTexture());
  // A repeated call on a manager that already has its targets answers true, so callers need not
  // check first.
  EXPECT_TRUE(manager.CreateTargets(&engine)) << "once";
  // The valid ids run from 0 to 64; one step outside at either end answers null.
  EXPECT_EQ(manager.GetTarget(-1), nullptr);
  EXPECT_EQ(manager.GetTarget(65), nullptr);
  // Released (the world gone), the targets are made again for the next one.
  manager.ReleaseAll();
  EXPECT_EQ(manager.GetTarget(0), nullptr);
  ASSERT_TRUE(manager.CreateTargets(&engine));
  EXPECT_NE(manager.GetTarget(0), nullptr);
  EXPECT_NE(manager.GetTextureUtils(), nullptr);
}

// Mode 1 doubles only the width and mode 2 doubles both sides, so 1920 by 1080 becomes 3840 by
// 1080 and then 3840 by 2160. The viewport has to grow with the scene targets, or a pass would
// fill only part of them. Target 8 keeps the size of the back buffer in every mode.
TEST_F(RenderTargetManagerTest, SupersamplingWidensTheSceneTargetsAndItsViewport) {
  struct Case {
    KIV::uint32 supersampling, w, h;
    KIV::SViewport viewport;
  };
  for (const Case& c : {Case{0, 1920, 1080, {0, 0, 1920, 1080, 0.0f, 1.0f}},
                        Case{1, 3840, 1080, {0, 0, 3840, 1080, 0.0f, 1.0f}},
                        Case{2, 3840, 2160, {0, 0, 3840, 2160, 0.0f, 1.0f}}}) {
    PrivateRenderTargetManager manager;
    manager.Configure(Params(1920, 1200, c.supersampling));
    ASSERT_TRUE(manager.CreateTargets(&engine));
    EXPECT_EQ(Size(manager.GetTarget(0)), std::make_pair(c.w, c.h)) << c.supersampling;
    EXPECT_EQ(Size(manager.GetTarget(8)), std::make_pair(1920u, 1080u)) << "the back buffer, 16:9";
    const KIV::SViewport* v = manager.GetViewport();
    EXPECT_EQ(v->x, c.viewport.x);
    EXPECT_EQ(v->y, c.viewport.y);
    EXPECT_EQ(v->width, c.viewport.width) << c.supersampling;
    EXPECT_EQ(v->height, c.viewport.height) << c.supersampling;
  }
}

// Creation is all or nothing. The failure is placed at several depths, so that it strikes both
// with nothing made yet and with many targets already held.
TEST_F(RenderTargetManagerTest, AFailedCreationReleasesEveryTargetAndAnswersFalse) {
  for (int n : {1, 3, 5, 20}) {
    SCOPED_TRACE(n);
    PrivateRenderTargetManager manager;
    manager.Configure(Params(1280, 720));
    // Set again for each new manager and before CreateTargets, so that every round meets its own
    // failure.
    KIV::CTextureManager::SetFailingCreation(n);
    EXPECT_FALSE(manager.CreateTargets(&engine));
    EXPECT_FALSE(manager.AreTargetsCreated());
    // The check covers all ids, including those that refer to the device's own textures, so
    // nothing may stay behind from the part that succeeded.
    for (int id = 0; id < PrivateRenderTargetManager::kTargetCount; ++id) EXPECT_EQ(manager.GetTarget(id), nullptr) << id;
  }
}

// A pass cannot sample the texture it is drawing into, so the scene has two colour targets that
// change places. A build naming the scene as both input and output reads the one written last and
// writes the other. The manager remembers the current one between calls, which makes the order of
// builds significant.
TEST_F(RenderTargetManagerTest, SceneTargetsAlternateWhenAPassReadsAndWritesTheScene) {
  PrivateRenderTargetManager manager;
  manager.Configure(Params(640, 360));
  ASSERT_TRUE(manager.CreateTargets(&engine));
  RenderTargetNames both;
  both.output = RenderLib::kColorDefault;
  both.input = RenderLib::kColorDefault;
  std::vector<const KIV::ITexture*> written, read;
  for (int i = 0; i < 4; ++i) {
    RenderTargetSet set;
    manager.BuildTargetSet(0, both, set);
    written.push_back(set.colour[0]);
    read.push_back(set.inputColour);
    EXPECT_EQ(set.colourCount, 1);
    EXPECT_EQ(set.mode, 0);
  }
  const KIV::ITexture* s0 = manager.GetTarget(0);
  const KIV::ITexture* s1 = manager.GetTarget(1);
  // The first build reads target 0 and writes 1, the second reads that 1 and writes 0, and so on:
  // each input is the previous output, which keeps the chain of passes connected.
  EXPECT_EQ(written, (std::vector<const KIV::ITexture*>{s1, s0, s1, s0}));
  EXPECT_EQ(read, (std::vector<const KIV::ITexture*>{s0, s1, s0, s1}));

  struct Case {
    RenderTargetNames names;
    int colour0, colour1, count, depth, input, inputDepth;
  };
  // Each row lists the names for output, output depth, input, input depth and shadow map, then the
  // expected target ids, with -1 for null. Output 11 writes 23 and 26; when 11 is also the input,
  // 27 is read instead, since 23 is being written. Depth names resolve differently by direction:
  // name 1 is target 2 when written and 6 when read. Output 14 has no target here, yet still
  // counts as one colour output.
  for (const Case& c : {Case{{11, 0, 11, 0, 0}, 23, 26, 2, -1, 27, -1},
                        Case{{11, 6, 0, 6, 0}, 23, 26, 2, 25, -1, 26},
                        Case{{15, 0, 11, 0, 0}, 43, -1, 1, -1, 23, -1},
                        Case{{14, 0, 0, 0, 0}, -1, -1, 1, -1, -1, -1},
                        Case{{0, 1, 0, 1, 0}, -1, -1, 0, 2, -1, 6},
                        Case{{24, 3, 6, 10, 0}, -1, -1, 0, 15, 16, 19}}) {
    RenderTargetSet set;
    manager.BuildTargetSet(0, c.names, set);
    const auto target = [&](int id) { return id < 0 ? nullptr : manager.GetTarget(id); };
    EXPECT_EQ(set.colour[0], target(c.colour0)) << c.names.output;
    EXPECT_EQ(set.colour[1], target(c.colour1)) << c.names.output;
    EXPECT_EQ(set.colourCount, c.count) << c.names.output;
    EXPECT_EQ(set.depthStencil, target(c.depth)) << c.names.output;
    EXPECT_EQ(set.inputColour, target(c.input)) << c.names.output;
    EXPECT_EQ(set.inputDepth, target(c.inputDepth)) << c.names.output;
  }
}

// A built set holds one reference on each of its targets, and building into a set that holds others
// gives those back: the counts return to the manager's own when the set goes.
TEST_F(RenderTargetManagerTest, ABuiltSetHoldsOneReferenceOnEachTarget) {
  // The counts are compared with values taken before any set exists, so the test does not depend
  // on how many references the manager itself holds.
  PrivateRenderTargetManager manager;
  manager.Configure(Params(640, 360));
  ASSERT_TRUE(manager.CreateTargets(&engine));
  const int reflection = manager.GetTarget(23)->GetRefCount();
  const int halo = manager.GetTarget(44)->GetRefCount();
  const int depth = manager.GetTarget(25)->GetRefCount();
  {
    RenderTargetSet set;
    RenderTargetNames names;
    names.output = RenderLib::kColorReflection;
    names.outputDepth = RenderLib::kDepthReflection;
    manager.BuildTargetSet(0, names, set);
    EXPECT_EQ(manager.GetTarget(23)->GetRefCount(), reflection + 1);
    EXPECT_EQ(manager.GetTarget(25)->GetRefCount(), depth + 1);
    // The reflection target moves from output to input in the same set. Its old hold must be
    // dropped and a new one taken, which leaves the count where it was, while the depth target
    // falls back to its starting count. The second colour slot must also be emptied, because the
    // halo output fills only the first.
    names.output = RenderLib::kColorHalo;
    names.outputDepth = RenderLib::kDepthNull;
    names.input = RenderLib::kColorReflection;
    manager.BuildTargetSet(0, names, set);
    EXPECT_EQ(set.colour[0], manager.GetTarget(44));
    EXPECT_EQ(set.inputColour, manager.GetTarget(23));
    EXPECT_EQ(manager.GetTarget(44)->GetRefCount(), halo + 1);
    EXPECT_EQ(manager.GetTarget(23)->GetRefCount(), reflection + 1) << "the input's hold replaces the output's";
    EXPECT_EQ(manager.GetTarget(25)->GetRefCount(), depth);
    EXPECT_EQ(set.colour[1], nullptr);
    EXPECT_EQ(set.depthStencil, nullptr);
    EXPECT_EQ(set.colourCount, 1);
    // Built again from the same names, as a pass is each frame: every target keeps its one hold.
    manager.BuildTargetSet(0, names, set);
    EXPECT_EQ(manager.GetTarget(44)->GetRefCount(), halo + 1);
    EXPECT_EQ(manager.GetTarget(23)->GetRefCount(), reflection + 1);
  }
  EXPECT_EQ(manager.GetTarget(23)->GetRefCount(), reflection);
  EXPECT_EQ(manager.GetTarget(44)->GetRefCount(), halo);
}

// A texture that counts its destruction.
struct CountedTexture : KIV::ITexture2d {
  explicit CountedTexture(int* freed) : KIV::ITexture2d("Counted", 4, 4, 1, 0), freed(freed) {}
  ~CountedTexture() override { ++*freed; }
  int* freed;
};

// A set that is a texture's last holder gives it back when rebuilt without it: freed once, and not
// again when the set goes.
TEST_F(RenderTargetManagerTest, ARebuiltSetFreesATextureItHeldLast) {
  PrivateRenderTargetManager manager;
  manager.Configure(Params(640, 360));
  ASSERT_TRUE(manager.CreateTargets(&engine));
  int freed = 0;
  CountedTexture* texture = KIV::NewObject<CountedTexture>(&freed);
  ASSERT_NE(texture, nullptr);
  // SetTarget takes a reference of its own, so the creating reference can be released straight
  // after it. In the opposite order the texture would be destroyed before the manager had it.
  manager.SetTarget(44, texture);
  texture->Release();
  {
    RenderTargetSet set;
    RenderTargetNames names;
    names.output = RenderLib::kColorHalo;
    manager.BuildTargetSet(0, names, set);
    ASSERT_EQ(set.colour[0], texture);
    // With the manager's reference gone, the set is the last holder. The rebuild below finds
    // nothing under id 44, empties the slot and so frees the texture.
    manager.SetTarget(44, nullptr);
    EXPECT_EQ(freed, 0) << "the set still holds it";
    manager.BuildTargetSet(0, names, set);
    EXPECT_EQ(set.colour[0], nullptr);
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 1);
}

// A set holding another's outputs keeps each one alive while it holds it: a texture replaced in it is
// given back once, one kept is not counted again, and the set's going gives back the last.
TEST(RenderTargetSetTest, HeldOutputsAreCountedAsTheyChange) {
  int freed[3] = {0, 0, 0};
  CountedTexture* a = KIV::NewObject<CountedTexture>(&freed[0]);
  CountedTexture* b = KIV::NewObject<CountedTexture>(&freed[1]);
  CountedTexture* depth = KIV::NewObject<CountedTexture>(&freed[2]);
  {
    RenderTargetSet held;
    {
      RenderTargetSet first;
      first.colour[0] = a;
      first.depthStencil = depth;
      // Assigning to a field does not count a reference, but the set's destructor releases what
      // its fields point to. Each hand-made assignment therefore needs its own AddRef, or the
      // destructor would give back a reference the set never had.
      a->AddRef();
      depth->AddRef();
      held.HoldOutputsOf(first);
    }
    // By now texture a had three references: creation, the first set and the held set. The first
    // set is gone and this drops the creating one, so the held set alone keeps it alive.
    a->Release();
    EXPECT_EQ(freed[0], 0) << "the held set keeps it";
    EXPECT_EQ(held.colour[0], a);
    {
      RenderTargetSet second;
      second.colour[1] = b;
      second.depthStencil = depth;
      b->AddRef();
      depth->AddRef();
      EXPECT_FALSE(held.SameOutputs(second));
      // Replaces a by b in the held set, so a loses its last reference here. The depth texture is
      // in both sets and must come out with exactly one hold from the held set, neither dropped
      // nor doubled.
      held.HoldOutputsOf(second);
      EXPECT_TRUE(held.SameOutputs(second));
      second.depthStencil = nullptr;
      EXPECT_FALSE(held.SameOutputs(second)) << "the depth-stencil alone differs";
      // The pointer has to be put back before the set ends. Otherwise its destructor would skip
      // the reference added above and the depth texture would never be freed, failing the last
      // check.
      second.depthStencil = depth;
      EXPECT_EQ(freed[0], 1) << "replaced: given back";
      EXPECT_EQ(held.colour[0], nullptr);
      EXPECT_EQ(held.colour[1], b);
    }
    b->Release();
    depth->Release();
    EXPECT_EQ(freed[1], 0);
    EXPECT_EQ(freed[2], 0) << "kept through both: still held once";
  }
  EXPECT_EQ(freed[0], 1);
  EXPECT_EQ(freed[1], 1);
  EXPECT_EQ(freed[2], 1);
}

// Shadow maps are registered per viewport and reach a pass through BuildTargetSet, together with
// their shading data. Two viewports exist here, 0 and 1.
TEST_F(RenderTargetManagerTest, ShadowMapsPerViewportAndTheirGuards) {
  PrivateRenderTargetManager manager;
  manager.Configure(Params(640, 360));
  ASSERT_TRUE(manager.CreateTargets(&engine));
  manager.SetViewportCount(2);
  manager.ResetViewportShadowMaps();
  KIV::ShadowmapShadingData data;
  // A cascade count of 3 serves as a marker: it differs from the default of 0, so it shows whether
  // the registered data travelled with the texture.
  data.cascadeCount = 3;
  manager.SetViewportShadowMap(1, manager.GetTarget(36), data);
  // The refused calls come after the valid one on purpose: viewport 1 must still answer target 36,
  // so a rejected texture leaves the earlier registration in place. Viewport 0 was never given a
  // map and answers the placeholder, 38.
  manager.SetViewportShadowMap(1, manager.GetTarget(0), data);  // not a shadow target
  manager.SetViewportShadowMap(2, manager.GetTarget(39), data);  // no such viewport
  manager.SetViewportShadowMap(-1, manager.GetTarget(39), data);
  EXPECT_EQ(manager.GetViewportShadowTexture(0, false), manager.GetTarget(38));
  EXPECT_EQ(manager.GetViewportShadowTexture(1, false), manager.GetTarget(36));
  EXPECT_EQ(manager.GetViewportShadowTexture(1, true), manager.GetTarget(38));
  RenderTargetNames names;
  names.inputShadowMap = RenderLib::kShadowMapDefault;
  RenderTargetSet set;
  manager.BuildTargetSet(1, names, set);
  EXPECT_EQ(set.shadowMap, manager.GetTarget(36));
  EXPECT_EQ(set.shading.cascadeCount, 3);
  // Asking for no shadow map still binds the placeholder texture, and the shading data goes back
  // to its defaults even though viewport 1 has a map registered.
  names.inputShadowMap = RenderLib::kShadowMapNull;
  manager.BuildTargetSet(1, names, set);
  EXPECT_EQ(set.shadowMap, manager.GetTarget(38));
  EXPECT_EQ(set.shading.cascadeCount, 0);
  // The set is filled with real shadow data once more, so that the following build for viewport 5
  // has something to clear. That viewport gets null rather than the placeholder.
  names.inputShadowMap = RenderLib::kShadowMapDefault;
  manager.BuildTargetSet(1, names, set);
  ASSERT_EQ(set.shading.cascadeCount, 3);
  // Built over a set that held a viewport's shadow map: nothing of it stays.
  manager.BuildTargetSet(5, names, set);
  EXPECT_EQ(set.shadowMap, nullptr) << "a viewport beyond the count has none";
  EXPECT_EQ(set.shading, KIV::ShadowmapShadingData());
}

// A depth copy is pending until it is made, and repeated requests do nothing until
// ResetDepthCopies marks it pending again. Several passes can therefore ask for the same copy
// without paying for it twice, provided the reset happens each frame; without it, later frames
// would read an old depth.
TEST_F(RenderTargetManagerTest, EachDepthCopyBlitsOnceAFrame) {
  PrivateRenderTargetManager manager;
  manager.Configure(Params(640, 360));
  ASSERT_TRUE(manager.CreateTargets(&engine));
  KIV::TextureUtils* utils = manager.GetTextureUtils();
  ASSERT_NE(utils, nullptr);
  // Emptied after the targets are created, so that the log holds only what the copies do.
  Device()->ClearCallLog();
  KIV::CRenderDeviceTargetContext context(Device());
  EXPECT_TRUE(manager.IsDepthCopyPending(1));
  manager.CopyDepth(1, &context);
  manager.CopyDepth(1, &context);
  EXPECT_EQ(utils->GetBlitDepthCount(), 1);
  EXPECT_FALSE(manager.IsDepthCopyPending(1));
  manager.CopyDepth(9, &context);  // no such key
  EXPECT_EQ(utils->GetBlitDepthCount(), 1);
  manager.ResetDepthCopies();
  manager.CopyDepth(1, &context);
  EXPECT_EQ(utils->GetBlitDepthCount(), 2);
  const std::vector<std::string> log = Device()->GetCallLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "BlitDepth SceneDepthForAFXs 0 0 1 1"), log.end())
      << "the whole viewport of the scene";
  EXPECT_NE(std::find(log.begin(), log.end(), "SetRenderTarget 0 HalfSceneDepth"), log.end());
}

// RequestSceneClear only sets a flag; the clear happens when a set is next applied, and the flag
// is then dropped. With target 6 present, it needs a clear to white of its own, after which the
// pass's targets must be bound again. Without it, that step is skipped.
TEST_F(RenderTargetManagerTest, APendingSceneClearIsConsumedByTheNextBinding) {
  struct Case {
    bool target6;
    long whiteClears;
    const char* lastColour;
  };
  for (const Case& c : {Case{true, 1, "SetRenderTarget 1 SceneDepthForAFXs"}, Case{false, 0, "SetRenderTarget 0 SceneTarget"}}) {
    SCOPED_TRACE(c.target6);
    PrivateRenderTargetManager manager;
    manager.Configure(Params(640, 360));
    ASSERT_TRUE(manager.CreateTargets(&engine));
    // Removed before the set is built, because a set keeps the textures it found at that moment.
    if (!c.target6) manager.SetTarget(6, nullptr);
    RenderTargetNames names;
    names.output = RenderLib::kColorDefault;
    names.outputDepth = RenderLib::kDepthDefault;
    RenderTargetSet set;
    manager.BuildTargetSet(0, names, set);
    KIV::CRenderDeviceTargetContext context(Device());
    manager.RequestSceneClear();
    Device()->ClearCallLog();
    manager.ApplyTargetSet(set, &context);
    EXPECT_FALSE(manager.IsSceneClearRequested());
    std::vector<std::string> log = Device()->GetCallLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Clear 7 FFFFFFFF 1 0"), c.whiteClears);
    std::vector<std::string> targets;
    for (const std::string& line : log) {
      if (line.rfind("SetRenderTarget", 0) == 0) targets.push_back(line);
    }
    ASSERT_FALSE(targets.empty());
    // The last binding shows the state the pass will draw with: the scene's depth texture in the
    // second slot if it exists, otherwise the scene colour in the first.
    EXPECT_EQ(targets.back(), c.lastColour);
    Device()->ClearCallLog();
    // Applying the same set again must not clear, or the pass would wipe what had been drawn into
    // the scene.
    manager.ApplyTargetSet(set, &context);
    log = Device()->GetCallLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("Clear", 0) == 0; }), 0);
  }
}

// CreateTargets leaves the first clear to the thread manager's next synchronisation point, so
// nothing is cleared until RunSyncPoint. The device logs are emptied in between to keep creation
// out of them.
TEST_F(RenderTargetManagerTest, TheFirstSynchronisationClearsEveryTargetOnceInOrder) {
  PrivateRenderTargetManager manager;
  manager.Configure(Params(640, 360));
  ASSERT_TRUE(manager.CreateTargets(&engine));
  Device()->ClearCallLog();
  Device()->ClearDrawLog();
  const KIV::uint32 clearColour = Device()->GetClearColor();
  // A grey that is neither black nor white makes the clears tell themselves apart: those using the
  // device's colour cannot be counted among the black cube faces or the white shadow maps below.
  Device()->SetClearColor(0xFF202020u);
  engine.GetThreadManager()->RunSyncPoint();
  Device()->SetClearColor(clearColour);
  const std::vector<std::string> log = Device()->GetCallLog();
  std::vector<std::string> markers;
  for (const std::string& line : log) {
    // The prefix with its space is 12 characters long, so what remains is the label alone.
    if (line.rfind("BeginMarker ", 0) == 0) markers.push_back(line.substr(12));
  }
  ASSERT_GE(markers.size(), 4u);
  EXPECT_EQ(markers.front(), "Clear Render Targets");
  EXPECT_EQ(markers[1], "Clear SceneColorTexture [0] e [1]");
  EXPECT_EQ(markers.back(), "End Of Clear Render Targets");
  // Gives a label's position among the markers; a label that does not occur gives the length of
  // the list.
  const auto at = [&](const char* label) { return std::find(markers.begin(), markers.end(), label) - markers.begin(); };
  EXPECT_LT(at("Clear Bloom"), at("Clear RTScreen"));
  EXPECT_LT(at("Clear ShadowMapStencil"), at("Clear EnvMap and EnvDepthStencil"));
  EXPECT_LT(at("Clear EnvMap and EnvDepthStencil"), at("Clear WorkBufferHeightmap"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "Clear 7 00000000 1 0"), 6) << "six cube faces in black";
  EXPECT_EQ(std::count(log.begin(), log.end(), "Clear 6 FFFFFFFF 1 0"), 0) << "the shadow maps have colour textures";
  const std::vector<KIV::CRenderDevice::DrawCall> draws = Device()->GetDrawLog();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.front().call, "BeginScene");
  EXPECT_EQ(draws.front().label, "ClearAllRenderTargets");
  EXPECT_EQ(draws.back().call, "EndScene");
  // The scene pair is not cleared twice: 3, 4 and 5 are 0, 1 and 2.
  const long sceneBinds = std::count(log.begin(), log.end(), "SetRenderTarget 0 SceneTarget");
  EXPECT_EQ(sceneBinds, 2);

  // The clear removes itself after running. If it ran at every synchronisation, it would erase the
  // contents of targets that are kept from frame to frame.
  Device()->ClearCallLog();
  engine.GetThreadManager()->RunSyncPoint();
  EXPECT_TRUE(Device()->GetCallLog().empty()) << "the clear ran once";
}

// The service passes its calls on to the one shared manager, which outlives it: after
// DestroyInstance the shared manager can still be asked, but has no targets. Destroying the
// service inside the test also matters for the fixture, whose engine ends with the test while the
// shared manager remains.
TEST_F(RenderTargetManagerTest, TheServiceForwardsToTheSharedManagerAndReleasesItsTargets) {
  RenderLib::RenderTargetManager* service = RenderLib::RenderTargetManager::GetInstance();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->GetShared(), PrivateRenderTargetManager::GetShared());
  service->Configure(Params(320, 180));
  ASSERT_TRUE(service->CreateTargets(&engine));
  EXPECT_EQ(Size(PrivateRenderTargetManager::GetShared()->GetMainTarget()), std::make_pair(320u, 180u));
  KIV::TSingleton<RenderLib::RenderTargetManager>::DestroyInstance();
  EXPECT_EQ(PrivateRenderTargetManager::GetShared()->GetMainTarget(), nullptr);
  EXPECT_FALSE(PrivateRenderTargetManager::GetShared()->AreTargetsCreated());
}

}  // namespace
