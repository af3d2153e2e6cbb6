// The game's graphic resource manager: its constructors registered once, the pit box and its
// mechanic name textures, the rider's model dependency, the rider colour's tint and the
// customisation textures' sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "gamelibs/loading/CustomParams.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "gamelibs/loading/ZE_GraphicResourceManager.h"
#include "gamelibs/textures/ComposedTexture.h"
#include "gamelibs/textures/TextureWriter.h"
#include "gamelibs/tests/PoolTestSupport.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/menuworld/MenuWorld.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/WorldRenderSection.h"

namespace {

using ResourceManagement::BoxResource;
using ResourceManagement::Resource;
using ResourceManagement::ResourceCast;
using ResourceManagement::ResourceParam;
using ResourceManagement::TextureResource;
using ResourceManagement::ZE_GraphicResourceManager;

// Type names double as the test cases: a type that builds sits next to variants that each lack one
// part. Nested Resource elements are dependencies, while a File's Label is the key a test later
// gives to FindPackByLabel. Several paths, such as Data/Missing.bin, are never written by the
// tests, so those types exist to be refused. Changing a label or a nesting here changes what a
// test further down proves.
const char* const kList = R"(<Resources MaxFilesNumber="32">
  <Resource Type="Box" CommandId="CreateBox">
    <File Path="Data/Box.bin" Label="BoxWorld"/>
    <File Path="Data/Mech0.dds" Label="mechText000"/>
    <File Path="Data/Mech1.dds" Label="mechText001"/>
  </Resource>
  <Resource Type="PlainBox" CommandId="CreateBox"><File Path="Data/Box.bin" Label="BoxWorld"/></Resource>
  <Resource Type="NoBox" CommandId="CreateBox"><File Path="Data/Missing.bin" Label="BoxWorld"/></Resource>
  <Resource Type="LoneRider" CommandId="CreateRider"><File Path="" Label="Cloned"/></Resource>
  <Resource Type="LoneCockpit" CommandId="CreateBikeCockpit">
    <File Path="Data/Hands_GraphicConfig.xml" Label="GraphicConfig"/>
    <File Path="Data/Hands_BehaviourConfig.xml" Label="BehaviourConfig"/>
  </Resource>
  <Resource Type="MechGc" CommandId="LoadFiles"><File Path="Data/Mech.bin" Label="MechWorld"/></Resource>
  <Resource Type="Mechanic" CommandId="CreateCharacter"><Resource Type="MechGc"/></Resource>
  <Resource Type="LoneMechanic" CommandId="CreateCharacter"/>
  <Resource Type="UncompressedTexture" Params="Width,Height" CommandId="CreateUncompressedTexture"/>
  <Resource Type="CompressedSuitTexture" CommandId="CreateCompressedTexture"/>
  <Resource Type="CompressedOnlineSuitTexture" CommandId="CreateOnlineCompressedTexture"/>
  <Resource Type="WriterFont" CommandId="LoadFont"><File Path="Data/Fonts/Writer.fnt" Label="Font"/></Resource>
  <Resource Type="NickWriter" CommandId="LoadTextureWriter">
    <Resource Type="WriterFont"/><File Path="Data/Format.xml" Label="WriterConfig"/>
  </Resource>
  <Resource Type="PlainWriter" CommandId="LoadTextureWriter"><Resource Type="WriterFont"/></Resource>
  <Resource Type="BadFormatWriter" CommandId="LoadTextureWriter">
    <Resource Type="WriterFont"/><File Path="Data/NoFormat.xml" Label="WriterConfig"/>
  </Resource>
  <Resource Type="FontlessWriter" CommandId="LoadTextureWriter"><File Path="Data/Format.xml" Label="WriterConfig"/></Resource>
  <Resource Type="RiderGC" CommandId="LoadFiles"><File Path="Data/Rider.bin" Label="RiderBin"/></Resource>
  <Resource Type="UncompressedNickTexture" CommandId="LoadFiles"><Resource Type="UncompressedTexture"/></Resource>
  <Resource Type="UncompressedNumberTexture" CommandId="LoadFiles"><Resource Type="UncompressedTexture"/></Resource>
  <Resource Type="CustomSuit" Params="Case" CommandId="WriteCustomTexture">
    <Resource Type="UncompressedTexture"/><Resource Type="UncompressedNickTexture"/>
    <Resource Type="UncompressedNumberTexture"/><Resource Type="SuitComposer"/><Resource Type="RiderGC"/>
    <File Path="Data/SuitArt.dds" Label="SuitTexture"/>
  </Resource>
  <Resource Type="ComposerlessSuit" CommandId="WriteCustomTexture">
    <Resource Type="UncompressedTexture"/><Resource Type="UncompressedNumberTexture"/><Resource Type="RiderGC"/>
    <File Path="Data/SuitArt.dds" Label="SuitTexture"/>
  </Resource>
  <Resource Type="ArtlessSuit" CommandId="WriteCustomTexture">
    <Resource Type="UncompressedTexture"/><Resource Type="UncompressedNumberTexture"/>
    <Resource Type="SuitComposer"/><Resource Type="RiderGC"/><File Path="Data/NoArt.dds" Label="SuitTexture"/>
  </Resource>
  <Resource Type="SuitComposer" CommandId="LoadTextureComposer">
    <File Path="Data/Layers.xml" Label="ComposerConfig"/><File Path="Data/Tex/" Label="TexturePath"/>
  </Resource>
  <Resource Type="BareComposer" CommandId="LoadTextureComposer"><File Path="Data/None.xml" Label="ComposerConfig"/></Resource>
  <Resource Type="NickText" Params="Text,Color" CommandId="WriteUncompressedTexture">
    <Resource Type="UncompressedTexture"/><Resource Type="NickWriter"/>
  </Resource>
  <Resource Type="WriterlessText" Params="Text,Color" CommandId="WriteUncompressedTexture">
    <Resource Type="UncompressedTexture"/>
  </Resource>
  <Resource Type="RiderGc" CommandId="LoadFiles"><File Path="Data/Tinted.bin" Label="RiderBin"/></Resource>
  <Resource Type="CustomRider" CommandId="CreateCustomRider">
    <File Path="Data/Tinted_GraphicConfig.xml" Label="GraphicConfig"/>
    <File Path="Data/Tinted_BehaviourConfig.xml" Label="BehaviourConfig"/>
    <File Path="" Label="Cloned"/>
    <Resource Type="RiderGc"/>
  </Resource>
  <Resource Type="MenuWorld" CommandId="CreateMenuWorld">
    <File Path="Data/Menu/Menu.scn" Label="MenuWorldSceneFile"/><File Path="Data/Menu/Cube.dds" Label="Cubemap"/>
  </Resource>
  <Resource Type="PacklessMenuWorld" CommandId="CreateMenuWorld"><File Path="Data/Menu/NoPack.scn" Label="MenuWorldSceneFile"/></Resource>
  <Resource Type="NoMenuWorld" CommandId="CreateMenuWorld"><File Path="Data/Menu/None.scn" Label="MenuWorldSceneFile"/></Resource>
</Resources>)";

// Gives each test a fresh engine and manager over a temporary folder with the list and two
// archives in it. Files that only one test needs are written by that test before it calls Create,
// so a path that nobody writes behaves as a missing file.
class ZeManagerTest : public pooltest::PoolFolderTest {
 public:
  void SetUp() override {
    PoolFolderTest::SetUp();
    // The list has to be on disk before Initialise gets its path, and the ASSERT stops the test
    // here rather than letting each Create fail later for an unclear reason.
    ASSERT_TRUE(MakeImage("Data/List.xml", kList));
    WriteArchive("Data/Box.bin", {"BoxTex"});
    WriteArchive("Data/Mech.bin", {"MechTex"}, false, "Mech");
    ASSERT_TRUE(m_manager.Initialise("Data/List.xml", &m_engine));
  }
  // The id is made from the type together with the request's parameters, so two calls with equal
  // parameters ask for the same resource. Returns nullptr when the type's constructor refuses;
  // otherwise the caller ends with Drop.
  Resource* Create(const char* type, const ResourceParam& param = ResourceParam()) {
    const CObjectId id = m_manager.MakeResourceId(CObjectId(type), &param, 0);
    return m_manager.CreateResourceOfType(id, CObjectId(type), param);
  }
  // The id is copied out first because the pointer must not be used after Release, and the manager
  // is then told by id. Tests that create the same type and parameters twice rely on this to start
  // again from nothing.
  void Drop(Resource* resource) {
    const CObjectId id = resource->GetId();
    resource->Release();
    m_manager.ReleaseResource(id);
  }

  // Members are destroyed in reverse order of declaration, so the manager goes first, while the
  // engine it was initialised with still exists. Swapping these two lines would turn that round.
  KIV::CEngine m_engine;
  ZE_GraphicResourceManager m_manager;
};

TEST_F(ZeManagerTest, InitialiseRegistersTheGamesConstructorsOnce) {
  // The length of this table is also the expected count below, 24 names. A newly registered
  // constructor therefore fails the test until its name is added here, even if nothing else uses
  // it yet.
  const char* const names[] = {"CreateBox", "CreateTrack", "LinkBikeAndRider", "AnimKitInit", "CreateRider",
                               "CreateRiderGeometries", "CreateRaceRider", "CreateRaceBike", "CreateCustomRider",
                               "CreateBike", "CreateBikeCockpit",
                               "CreateCustomBike", "CreateCharacter", "CreateEventSounds", "CreateUncompressedTexture",
                               "CreateCompressedTexture", "LoadTextureWriter", "WriteCustomTexture",
                               "ImportGfxKivXmlFiles",
                               "CreateOnlineCompressedTexture",
                               "LoadTextureComposer", "CopyCompressedToSuitTexture", "WriteUncompressedTexture",
                               "CreateMenuWorld"};
  for (const char* name : names) EXPECT_NE(m_manager.FindConstructorEntry(CObjectId(name)), nullptr) << name;
  // The count covers the 24 commands of the table. The particle command checked next is found as
  // well but is not in the table, so GetRegisteredCount leaves out the commands that come from the
  // game layer.
  EXPECT_EQ(m_manager.GetRegisteredCount(), static_cast<int>(sizeof(names) / sizeof(names[0])));
  EXPECT_NE(m_manager.FindConstructorEntry(CObjectId("CreateParticleGraphicComponent")), nullptr)
      << "the game layer's commands stay";
  ASSERT_NE(m_manager.GetComposedTextureRender(), nullptr);

  CComposedTextureRender* renderer = m_manager.GetComposedTextureRender();
  // The second call names another list, which this test never writes, and still returns true.
  // Together with the checks after it, this shows that a repeated call returns before it reads a
  // list or replaces the renderer.
  EXPECT_TRUE(m_manager.Initialise("Data/Other.xml", &m_engine));
  EXPECT_EQ(m_manager.GetRegisteredCount(), static_cast<int>(sizeof(names) / sizeof(names[0])));
  EXPECT_EQ(m_manager.GetComposedTextureRender(), renderer) << "nothing is made again";
  EXPECT_EQ(m_manager.FindDescription(CObjectId("Box"), nullptr) != nullptr, true) << "the first list stays";
}

TEST_F(ZeManagerTest, TheMenuWorldTakesItsScenePackAndCubeAndClipsItsReflectionsAtTheFloor) {
  // The first two sections carry the exact names that get a clip plane when the menu world is
  // made. StageSection is there as the control and must come out without one.
  ASSERT_TRUE(MakeImage("Data/Menu/World.xml", R"(<?xml version="1.0"?><WorldXmlConfig WorldName="Menu">
    <WorldRenderSection ClassId="Default" WRSectionName="ReflectionOpaqueSection"/>
    <WorldRenderSection ClassId="Default" WRSectionName="ReflectionAlphaSection"/>
    <WorldRenderSection ClassId="Default" WRSectionName="StageSection"/>
    <Scene Type="Reflection" ClassId="Reflection"><RenderSectionName Name="ReflectionOpaqueSection"/></Scene>
    <Scene Type="Menu"><RenderSectionName Name="StageSection"/></Scene></WorldXmlConfig>)"));
  Write("Data/Menu/Menu.scn", "[SceneDatabase]\nScnFile0=Menu.bin\nRenderPipeFile=World.xml\n");
  // Differs from Menu.scn in its scene pack alone: Missing.bin does not exist, but World.xml does.
  // The refusal of PacklessMenuWorld at the end can then be put down to the pack.
  Write("Data/Menu/NoPack.scn", "[SceneDatabase]\nScnFile0=Missing.bin\nRenderPipeFile=World.xml\n");
  WriteArchive("Data/Menu/Menu.bin", {"StageTex"}, false, "Stage");
  // The cube is named by the "Cubemap" label of the MenuWorld type, so it has to exist before
  // Create for the environment checks further down to hold.
  WriteTexture("Data/Menu/Cube.dds");

  Resource* resource = Create("MenuWorld");
  ASSERT_NE(resource, nullptr);
  auto* held = ResourceCast<ResourceManagement::MenuWorldResource>(resource);
  ASSERT_NE(held, nullptr);
  auto* world = dynamic_cast<MenuWorld*>(held->GetObject());
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->GetClassID(), MenuWorld::kClassId);
  EXPECT_EQ(world->GetRefCount(), 1) << "the resource holds the only reference";
  EXPECT_FALSE(world->IsDynamicEnvMapOn());
  // Two Scene elements stand in World.xml, so a count of 2 shows that the render description named
  // in the scene file was read, not just the pack.
  EXPECT_EQ(world->GetSceneCount(), 2);
  // The pack's objects moved into the world with bit 0 set.
  KIV::CObject3d* stage = nullptr;
  // The search goes by name instead of taking index 0, so the test does not depend on where in the
  // world's list the pack's object is put.
  for (int i = 0; i < world->GetObjects().GetSize(); ++i) {
    if (std::string(world->GetObjects().GetAt(i)->GetName()) == "Stage") stage = world->GetObjects().GetAt(i);
  }
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->GetFlags() & 1u, 1u);
  EXPECT_NE(resource->FindPackByLabel(CObjectId("MenuWorldSceneFile")), nullptr);
  for (const char* name : {"ReflectionOpaqueSection", "ReflectionAlphaSection"}) {
    RenderLib::CWorldRenderSection* section = world->FindRenderSection(name);
    ASSERT_NE(section, nullptr) << name;
    EXPECT_TRUE(section->IsClipPlaneEnabled()) << name;
    // Component 1 is the y part of the plane's normal and component 3 its distance, so 1 and 0
    // describe the plane y = 0, the floor of the test's title. Both reflection sections need the
    // same plane.
    EXPECT_EQ(section->GetClipPlane()[1], 1.0f) << name;
    EXPECT_EQ(section->GetClipPlane()[3], 0.0f) << name;
  }
  EXPECT_FALSE(world->FindRenderSection("StageSection")->IsClipPlaneEnabled());
  ASSERT_NE(world->GetEnvironmentCube(), nullptr);
  EXPECT_TRUE(world->IsEnvironmentChanged());
  EXPECT_NE(resource->FindPackByLabel(CObjectId("Cubemap")), nullptr);
  Drop(resource);

  // Without its descriptor or its scene pack there is no menu world.
  EXPECT_EQ(Create("NoMenuWorld"), nullptr);
  EXPECT_EQ(Create("PacklessMenuWorld"), nullptr);
}

TEST_F(ZeManagerTest, APitBoxLoadsItsMechanicTextsUpToTheFirstMissingOne) {
  WriteTexture("Data/Mech0.dds");  // mechText001's file is missing
  Resource* box = Create("Box");
  ASSERT_NE(box, nullptr);
  BoxResource* held = ResourceCast<BoxResource>(box);
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held->GetObject(), nullptr);
  // The box's object must be the one from the pack loaded under "BoxWorld". Comparing the packs by
  // address shows that no second copy of the world was loaded for it.
  EXPECT_EQ(held->GetObject()->GetPack(), box->FindPackByLabel(CObjectId("BoxWorld")));
  EXPECT_NE(box->FindPackByLabel(CObjectId("mechText000")), nullptr);
  // The second text's file is missing, so its label has no pack, yet the box itself was made. A
  // missing mechanic text ends the loading of texts without failing the resource.
  EXPECT_EQ(box->FindPackByLabel(CObjectId("mechText001")), nullptr);
  Drop(box);

  Resource* plain = Create("PlainBox");
  ASSERT_NE(plain, nullptr) << "a box without a first mechanic text still loads";
  // PlainBox lists the box world and no texts, so exactly one entry is expected. A failed attempt
  // at "mechText000" must not leave an empty entry behind.
  EXPECT_EQ(plain->GetEntryCount(), 1);
  Drop(plain);

  EXPECT_EQ(Create("NoBox"), nullptr) << "a box world that does not load fails";
}

// A texture writer draws with the font it depends on and takes the format of its settings file; a
// settings file that does not read leaves the default format; without a font there is no writer.
TEST_F(ZeManagerTest, ATextureWriterTakesItsFontAndItsFormat) {
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);  // the font and format files are plain XML
  KIV::DdsInfo info;
  info.width = 256;
  info.height = 64;
  std::vector<KIV::uint8> page;
  KIV::WriteDds(info, page, 0);
  // The font file below names its page Writer_0.png, while the picture on disk is Writer_0.dds.
  // The two share a base name and differ in extension; renaming only one of them would break the
  // pair.
  WriteBytes("Data/Fonts/Writer_0.dds", page);
  Write("Data/Fonts/Writer.fnt",
        "<font><pages><page file=\"Writer_0.png\"/></pages><chars>"
        "<char id=\"65\" x=\"0\" y=\"0\" width=\"32\" height=\"32\" xoffset=\"0\" yoffset=\"0\" xadvance=\"32\" "
        "page=\"0\"/></chars></font>");
  // The values are chosen to differ from the writer's defaults. The loop below checks that a
  // writer without this file has neither eRIGHT nor 0.9, so a default changed to one of these
  // values would make that check fail.
  Write("Data/Format.xml",
        "<TextFormat m_fFontDimension=\"0.75\" m_oStartPoint_horiz=\"0.9\" m_oStartPoint_vert=\"0.5\" "
        "m_iTextAlignment=\"eRIGHT\"/>");
  Resource* nick = Create("NickWriter");
  ASSERT_NE(nick, nullptr);
  Resource* font = nick->FindDependencyByType(CObjectId("WriterFont"));
  ASSERT_NE(font, nullptr);
  auto* fontHeld = ResourceCast<ResourceManagement::FontResource>(font);
  ASSERT_NE(fontHeld, nullptr);
  auto* held = ResourceCast<ResourceManagement::WriterResource>(nick);
  ASSERT_NE(held, nullptr);
  TextureWriter* writer = held->GetObject();
  ASSERT_NE(writer, nullptr);
  // Compared by address: the writer must use the very font object held by its WriterFont
  // dependency, not one loaded a second time.
  EXPECT_EQ(writer->GetFont(), fontHeld->GetObject());
  EXPECT_EQ(writer->GetAlignment(), TextFormat::eRIGHT);
  EXPECT_FLOAT_EQ(writer->GetStartX(), 0.9f);
  EXPECT_FLOAT_EQ(writer->GetFontDimension(), 0.75f);

  // PlainWriter lists no settings file, and BadFormatWriter names one that is never written. Both
  // must still give a writer, with the font but without the format values that the first writer
  // took.
  for (const char* type : {"PlainWriter", "BadFormatWriter"}) {
    Resource* plain = Create(type);
    ASSERT_NE(plain, nullptr) << type;
    TextureWriter* defaults = ResourceCast<ResourceManagement::WriterResource>(plain)->GetObject();
    ASSERT_NE(defaults, nullptr) << type;
    EXPECT_EQ(defaults->GetFont(), fontHeld->GetObject()) << type;
    EXPECT_NE(defaults->GetAlignment(), TextFormat::eRIGHT) << type << ": the default format";
    EXPECT_NE(defaults->GetStartX(), 0.9f) << type;
    Drop(plain);
  }
  // The first writer is dropped after the loop because the loop compares against the font held by
  // that writer's dependency. Dropping it earlier would take away the reference this test relies
  // on to keep fontHeld valid.
  Drop(nick);

  EXPECT_EQ(Create("FontlessWriter"), nullptr) << "a writer needs a font";
}

// A nickname or number drawn into a working texture: the writer queues the text once a texture and a
// writer are both there; without the writer nothing is written and the request fails.
TEST_F(ZeManagerTest, AnUncompressedTextureIsWrittenThroughItsWriter) {
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  KIV::DdsInfo info;
  info.width = 256;
  info.height = 64;
  std::vector<KIV::uint8> page;
  KIV::WriteDds(info, page, 0);
  WriteBytes("Data/Fonts/Writer_0.dds", page);
  Write("Data/Fonts/Writer.fnt",
        "<font><pages><page file=\"Writer_0.png\"/></pages><chars>"
        "<char id=\"65\" x=\"0\" y=\"0\" width=\"32\" height=\"32\" xoffset=\"0\" yoffset=\"0\" xadvance=\"32\" "
        "page=\"0\"/></chars></font>");
  Write("Data/Format.xml", "<TextFormat m_fFontDimension=\"0.75\"/>");
  ResourceParam param;
  param.SetAttribute(CObjectId("Text"), "AA");
  param.SetAttribute(CObjectId("Color"), "FF8000");
  // The size goes into a parameter set of its own, because Width and Height are parameters of the
  // texture and not of the text. AddComponent attaches it under the dependency's type name, and
  // that is how it reaches the texture's constructor.
  ResourceParam sized;
  sized.SetAttribute(CObjectId("Width"), "128");
  sized.SetAttribute(CObjectId("Height"), "32");
  param.AddComponent(CObjectId("UncompressedTexture"), sized, CObjectId());
  Resource* text = Create("NickText", param);
  ASSERT_NE(text, nullptr);
  Resource* writerResource = text->FindDependencyByType(CObjectId("NickWriter"));
  ASSERT_NE(writerResource, nullptr);
  // The writer belongs to the dependency, not to the text resource, so the pending state has to be
  // read through NickWriter. The text resource gives no direct sign that anything was queued.
  TextureWriter* writer = ResourceCast<ResourceManagement::WriterResource>(writerResource)->GetObject();
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->IsPending()) << "the text waits for the synchronisation point";
  Drop(text);
  // Uses the same parameters as the request that succeeded, so the missing NickWriter dependency
  // is the one difference that can explain the refusal.
  EXPECT_EQ(Create("WriterlessText", param), nullptr);
}

// A suit request as the customisation makes it: the working texture, the number and/or nickname
// (each over a texture of its own), the composer and the rider models, as chosen.
ResourceParam SuitRequest(const char* testCase, bool working, bool nick, bool number, bool composer) {
  ResourceParam param;
  param.SetAttribute(CObjectId("Case"), testCase);
  // Makes a square size: side "64" gives Width and Height of 64. The sides are text because
  // request attributes are passed as strings.
  auto texture = [](const char* side) {
    ResourceParam sized;
    sized.SetAttribute(CObjectId("Width"), side);
    sized.SetAttribute(CObjectId("Height"), side);
    return sized;
  };
  if (working) param.AddComponent(CObjectId("UncompressedTexture"), texture("64"), CObjectId());
  // Nickname, number and working texture get sides of 16, 32 and 64. Since the three differ, a
  // test can tell from the width alone which texture it was handed.
  for (const auto& [wanted, type, side] : {std::tuple{nick, "UncompressedNickTexture", "16"},
                                           std::tuple{number, "UncompressedNumberTexture", "32"}}) {
    if (!wanted) continue;
    ResourceParam written;
    // The size sits two levels down: the suit's request holds the number's request, and that holds
    // the size of the number's own UncompressedTexture. Added directly to the suit, it would be
    // the size of the suit's working texture.
    written.AddComponent(CObjectId("UncompressedTexture"), texture(side), CObjectId());
    param.AddComponent(CObjectId(type), written, CObjectId());
  }
  if (composer) param.AddComponent(CObjectId("SuitComposer"), ResourceParam(), CObjectId());
  param.AddComponent(CObjectId("RiderGC"), ResourceParam(), CObjectId());
  return param;
}

// Looks one level below the suit, at the texture that a nickname or number resource depends on.
// The same type name searched on the suit itself gives the suit's working texture instead, so the
// caller has to pass the right dependency. A null dependency, or one that holds no texture, gives
// nullptr.
KIV::ITexture* WorkingTextureOf(Resource* dependency) {
  Resource* texture = dependency != nullptr ? dependency->FindDependencyByType(CObjectId("UncompressedTexture")) : nullptr;
  TextureResource* held = ResourceCast<TextureResource>(texture);
  return held != nullptr ? held->GetObject() : nullptr;
}

// A suit with a number and no nickname is composed into the working texture over the artwork: the
// number fills "custom_number", "custom_nick" is switched off, and the composition waits for the
// next synchronisation point. Without its working texture, without both texts, without a composer
// or without its artwork no suit is written.
TEST_F(ZeManagerTest, ASuitIsComposedFromItsNumberAndNicknameIntoTheWorkingTexture) {
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  // All three layers start with the same picture. A changed texture on "custom_number" or
  // "custom_nick" can then only come from the suit's constructor, and "pattern" shows that layers
  // with other names are left as loaded.
  Write("Data/Layers.xml",
        "<Layers><Layer2D name=\"pattern\" texture=\"Nick\"/><Layer2D name=\"custom_nick\" texture=\"Nick\"/>"
        "<Layer2D name=\"custom_number\" texture=\"Nick\"/></Layers>");
  std::vector<KIV::uint8> picture;
  KIV::WriteTga(32, 16, picture);
  // The layer file says "Nick" and the composer adds the folder and ".tga", so the picture has to
  // be stored under exactly this name.
  WriteBytes("Data/Tex/Nick.tga", picture);
  WriteArchive("Data/Rider.bin", {"RiderTex"});
  WriteTexture("Data/SuitArt.dds", 64);

  Resource* suit = Create("CustomSuit", SuitRequest("number only", true, false, true, true));
  ASSERT_NE(suit, nullptr);
  auto* composerHeld = ResourceCast<ResourceManagement::ComposerResource>(
      suit->FindDependencyByType(CObjectId("SuitComposer")));
  ASSERT_NE(composerHeld, nullptr);
  CComposedTexture* composer = composerHeld->GetObject();
  ASSERT_NE(composer, nullptr);
  auto* working = ResourceCast<TextureResource>(suit->FindDependencyByType(CObjectId("UncompressedTexture")));
  ASSERT_NE(working, nullptr);
  // The composer must draw into the texture the request asked for. The width of 64 checked next
  // shows that this is the suit's own texture and not the number's, which is 32 wide.
  EXPECT_EQ(composer->GetOutputTexture(), working->GetObject());
  EXPECT_EQ(working->GetObject()->GetWidth(), 64u);
  ASSERT_NE(composer->GetBaseTexture(), nullptr);
  EXPECT_NE(suit->FindPackByLabel(CObjectId("SuitTexture")), nullptr) << "the artwork is the suit's entry";
  KIV::ITexture* number = WorkingTextureOf(suit->FindDependencyByType(CObjectId("UncompressedNumberTexture")));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->GetWidth(), 32u);
  // The layer was loaded with the Nick picture, so finding the number's texture here proves the
  // replacement and not merely that the layer exists.
  EXPECT_EQ(composer->FindLayer("custom_number")->m_texture, number);
  EXPECT_TRUE(composer->FindLayer("custom_number")->m_enabled);
  // Clearing the texture and switching the layer off both matter: a layer left as loaded would
  // draw the file's own picture on a suit that has no nickname.
  EXPECT_EQ(composer->FindLayer("custom_nick")->m_texture, nullptr);
  EXPECT_FALSE(composer->FindLayer("custom_nick")->m_enabled);
  EXPECT_TRUE(composer->FindLayer("pattern")->m_enabled) << "other layers keep their pictures";
  EXPECT_NE(composer->GetPendingCommand(), nullptr) << "the composition runs at the synchronisation point";
  // Create has only queued the composition. Running the synchronisation point executes the
  // command, which clears the composer's pending pointer when it has finished, as the next line
  // checks.
  m_engine.GetThreadManager()->RunSyncPoint();
  EXPECT_EQ(composer->GetPendingCommand(), nullptr);
  Drop(suit);

  struct Refused {
    const char* name;
    bool working, nick, number, composer;
  };
  // Each row leaves out one requirement and keeps the others. The first has both texts and a
  // composer but no working texture; the second has the working texture and the composer but
  // neither text.
  for (const Refused& c : {Refused{"no working texture", false, true, true, true},
                           Refused{"no nickname nor number", true, false, false, true}}) {
    EXPECT_EQ(Create("CustomSuit", SuitRequest(c.name, c.working, c.nick, c.number, c.composer)), nullptr) << c.name;
  }
  // CustomSuit names SuitComposer among its dependencies in the list, so the case without a
  // composer uses a type that does not name it.
  EXPECT_EQ(Create("ComposerlessSuit", SuitRequest("", true, true, true, false)), nullptr) << "no composer";
  EXPECT_EQ(Create("ArtlessSuit", SuitRequest("", true, false, true, true)), nullptr) << "the artwork does not load";
}

// The suit composer reads its layers from its own file and their pictures from its folder (a layer
// without a picture or whose picture is missing is left out). Without a layer file the composer is
// still made, empty.
TEST_F(ZeManagerTest, ASuitComposerHoldsTheLayersOfItsFile) {
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);  // the layer file is plain XML
  // Four layers of which two can load: "no picture" has no texture attribute and "gone" names a
  // file that is not written. They stand between the good ones, so the test also shows that
  // loading carries on past a failed layer.
  Write("Data/Layers.xml",
        "<Layers><Layer2D name=\"custom_nick\" texture=\"Nick\"/><Layer2D name=\"no picture\"/>"
        "<Layer2D name=\"gone\" texture=\"Gone\"/><Layer2D name=\"custom_number\" texture=\"Number\"/></Layers>");
  std::vector<KIV::uint8> picture;
  KIV::WriteTga(32, 16, picture);
  WriteBytes("Data/Tex/Nick.tga", picture);
  WriteBytes("Data/Tex/Number.tga", picture);
  Resource* resource = Create("SuitComposer");
  ASSERT_NE(resource, nullptr);
  auto* held = ResourceCast<ResourceManagement::ComposerResource>(resource);
  ASSERT_NE(held, nullptr);
  CComposedTexture* composer = held->GetObject();
  ASSERT_NE(composer, nullptr);
  // An ASSERT and not an EXPECT, since the loop below indexes layers 0 and 1. The indices also
  // check order: the survivors close up but keep the sequence of the file, which is the order they
  // are drawn in.
  ASSERT_EQ(composer->GetLayerCount(), 2);
  const char* const names[] = {"custom_nick", "custom_number"};
  const char* const pictures[] = {"Nick", "Number"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(composer->GetLayer(i)->m_name, names[i]);
    EXPECT_TRUE(composer->GetLayer(i)->m_enabled);
    ASSERT_NE(composer->GetLayer(i)->m_texture, nullptr);
    // The texture is named after the attribute, without the folder or the ".tga" that were added
    // to find its file.
    EXPECT_STREQ(composer->GetLayer(i)->m_texture->GetName(), pictures[i]);
  }
  Drop(resource);

  Resource* bare = Create("BareComposer");
  ASSERT_NE(bare, nullptr);
  auto* empty = ResourceCast<ResourceManagement::ComposerResource>(bare);
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(empty->GetObject(), nullptr);
  // LoadLayers reports success when its file does not open, so the result is a composer with zero
  // layers and not a refusal.
  EXPECT_EQ(empty->GetObject()->GetLayerCount(), 0);
  Drop(bare);
}

// A player-made rider is tinted by the rider colour of his request's configuration; a request without
// one takes the number colour of the first menu rider; with neither his materials keep their colours.
TEST_F(ZeManagerTest, ACustomRidersMaterialsTakeHisColourOrTheMenuRidersOrKeepTheirOwn) {
  KIV::ArchiveContent content;
  for (const char* name : {"Rider", "Rider_Lod"}) content.materials.push_back({name, {}, {}});
  // The one mesh uses both materials, so the normal and the distant version of the rider are in
  // the same model world and a single load serves both checks.
  content.meshes.push_back({"BodyMesh", 8, {"Rider", "Rider_Lod"}});
  KIV::ArchiveObjectRecord body;
  // The graphic configuration below finds the object by this name, so the two strings have to stay
  // equal.
  body.name = "RIDER_ROOT";
  body.classId = KIV::kClassObject3d;
  body.mesh = "BodyMesh";
  content.objects.push_back(body);
  std::vector<KIV::uint8> bytes;
  ASSERT_TRUE(KIV::WriteArchive(content, bytes));
  WriteBytes("Data/Tinted.bin", bytes);
  ASSERT_TRUE(MakeImage("Data/Tinted_GraphicConfig.xml",
                        "<GraphicConfig m_szGraphicComponentName=\"Tinted\" m_uiCLassId=\"0x310C67D8\">"
                        "<m_pObjsInfoList m_szObject3dName=\"RIDER_ROOT\" m_szObjectLogicalName=\"Rider\"/>"
                        "</GraphicConfig>"));
  ASSERT_TRUE(MakeImage("Data/Tinted_BehaviourConfig.xml",
                        "<BehaviourConfig m_BehaviourConfigurationName=\"Tinted\" InputClassId=\"0xCAAE59851D2513B6\"/>"));

  MenuSelectionData menu;
  OfficialPilotMetadata first;
  // Picked so that each channel is recognisable after division by 255: 51 becomes 0.2, 255 becomes
  // 1, and the alpha of 128 becomes about 0.502. An alpha other than 255 shows that it is carried
  // over and not forced to 1.
  first.NumberColor = KIV::GColor(0, 51, 255, 128);
  ASSERT_TRUE(menu.RiderData.PushBack(first));
  // The first row offers both colours and expects the request's own, which proves the precedence.
  // The second offers only the menu rider's colour and the third offers none.
  const struct {
    const char* what;
    bool custom;
    bool menuRiders;
    bool tinted;
    float tint[4];
  } cases[] = {
      {"his own colour", true, true, true, {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
      {"the menu rider's number colour", false, true, true, {0.0f, 0.2f, 1.0f, 128.0f / 255.0f}},
      {"no colour to take", false, false, false, {}},
  };
  for (const auto& c : cases) {
    if (c.menuRiders) {
      // The registry is given the address of a local variable, so the entry must not outlive this
      // test.
      ASSERT_TRUE(KIV::MetadataRegistry::AddEntry(Resources3dModule::kMenuRidersEntry, &menu,
                                                  MenuSelectionData::GetMetadata()));
    }
    ResourceParam param;
    if (c.custom) {
      ResourceManagement::VehicleConfigRecord record;
      const KIV::uint8 orange[4] = {255, 128, 0, 255};
      // The bytes are red, green, blue and alpha in that order; the middle 128 is what the table
      // expects as 128/255 in the green channel.
      std::memcpy(record.m_RiderColor, orange, sizeof orange);
      param.SetCustom(MemNew<ResourceManagement::VehicleConfigParam>(record));
    }
    Resource* rider = Create("CustomRider", param);
    // Removed before the first check on the rider. A failing ASSERT leaves the function at once,
    // and the registry would then keep the address of a local that is gone.
    if (c.menuRiders) KIV::MetadataRegistry::RemoveEntry(Resources3dModule::kMenuRidersEntry);
    ASSERT_NE(rider, nullptr) << c.what;
    auto* component = ResourceCast<ResourceManagement::GraphicComponentResource>(rider);
    ASSERT_NE(component, nullptr) << c.what;
    ASSERT_NE(component->GetObject(), nullptr) << c.what;
    KIV::CWorld* world = component->GetObject()->GetModelWorld();
    ASSERT_NE(world, nullptr) << c.what;
    const struct {
      const char* material;
      // The two materials take the same colour under different parameter names, so tinting one of
      // them does not imply that the other is tinted.
      const char* parameter;
    } targets[] = {{"Rider", "rider_color"}, {"Rider_Lod", "rider_LOD_color"}};
    for (const auto& t : targets) {
      const KIV::Material* material = world->GetMaterials().Find(KIV::Hash64(t.material));
      ASSERT_NE(material, nullptr) << c.what << ": " << t.material;
      // Starts at -1, which no colour channel can hold, so a parameter that is reported as present
      // but never filled in cannot pass.
      float value[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
      EXPECT_EQ(material->GetParameter(KIV::Hash32(t.parameter), value), c.tinted) << c.what << ": " << t.parameter;
      if (!c.tinted) continue;
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(value[k], c.tint[k], 1e-5f) << c.what << ": " << t.parameter << " " << k;
    }
    // Needed between the cases: the second and third make identical requests and so have the same
    // id. A rider kept from the second would already carry the menu rider's colour when the third
    // expects none.
    Drop(rider);
  }
}

TEST_F(ZeManagerTest, ARiderWithoutItsModelOrHandsWithoutTheirBikeAreNotBuilt) {
  for (const char* type : {"LoneRider", "LoneCockpit"}) {
    EXPECT_EQ(Create(type), nullptr) << type;
    // The fixture gives each test a new manager, so zero means that the refused types left nothing
    // registered, neither themselves nor a dependency.
    EXPECT_EQ(m_manager.GetCreatedCount(), 0) << type;
  }
}

// A character shares its source's objects in a world of its own, which the race world takes whole.
TEST_F(ZeManagerTest, ACharacterIsAWorldOverItsSourcesObjectsAndNeedsTheSource) {
  Resource* mechanic = Create("Mechanic");
  ASSERT_NE(mechanic, nullptr);
  Resource* source = mechanic->FindDependencyByType(CObjectId("MechGc"));
  ASSERT_NE(source, nullptr);
  KIV::CResourcePack* sourcePack = source->FindPackByLabel(CObjectId("MechWorld"));
  ASSERT_NE(sourcePack, nullptr);
  // The pack labelled "Cloned" is itself a world, hence the cast from pack to world. It stands
  // beside the source's pack and refers to the same objects.
  auto* world = dynamic_cast<KIV::CWorld*>(mechanic->FindPackByLabel(CObjectId("Cloned")));
  ASSERT_NE(world, nullptr);
  EXPECT_STREQ(world->GetName(), ZE_GraphicResourceManager::kClonedCharacterName);
  ASSERT_EQ(world->GetObjects().GetSize(), 1);
  KIV::CObject3d* object = world->GetObjects().GetAt(0);
  EXPECT_STREQ(object->GetName(), "Mech");
  // The same address in both containers proves the sharing. Any change made to the object through
  // the character's world is therefore also a change to the source's object.
  EXPECT_EQ(sourcePack->GetManager(KIV::kPackObjects)->GetObjectAt(0), object) << "shared, not copied";
  EXPECT_EQ(object->GetFlags() & 0x2u, 0x2u);

  KIV::CWorld target("Race");
  mechanic->TransferToWorld(&target, Resource::kTransferAll);
  EXPECT_TRUE(target.GetObjects().ContainsObject(object));
  // The target is a local world that now refers to the character's objects. They are taken out
  // before Drop, so that it no longer lists them when the resource that brought them is released.
  mechanic->RemoveFromWorld(&target);
  Drop(mechanic);

  // The count is taken just before the attempt and compared afterwards, not with zero, because
  // resources made earlier in this test may still be counted.
  const int created = m_manager.GetCreatedCount();
  EXPECT_EQ(Create("LoneMechanic"), nullptr) << "a character without a source fails";
  EXPECT_EQ(m_manager.GetCreatedCount(), created) << "and registers nothing";
}

TEST(ZeRiderTint, TheColourIsSixHexDigitsAndAnythingElseTintsWhite) {
  const struct {
    const char* text;
    // Expected values are the hex pairs divided by 255: "80" is 128, giving 0.50196, and "10" is
    // 16, giving 0.062745. Lower-case digits count too. Four digits, five digits or one bad digit
    // at either end all turn the whole colour white, not just the bad channel.
    float r, g, b;
  } cases[] = {{"FF8000", 1.0f, 0.50196f, 0.0f}, {"00ff10", 0.0f, 1.0f, 0.062745f}, {"GG0000", 1.0f, 1.0f, 1.0f},
               {"FF80", 1.0f, 1.0f, 1.0f},       {"12345", 1.0f, 1.0f, 1.0f},     {"FF80ZZ", 1.0f, 1.0f, 1.0f}};
  for (const auto& c : cases) {
    float tint[4] = {};
    // A malformed colour still returns true, because white is a valid tint to apply. Only the
    // empty string below returns false, and then the output array is not written.
    ASSERT_TRUE(ZE_GraphicResourceManager::ParseTint(c.text, tint)) << c.text;
    EXPECT_NEAR(tint[0], c.r, 1e-4f) << c.text;
    EXPECT_NEAR(tint[1], c.g, 1e-4f) << c.text;
    EXPECT_NEAR(tint[2], c.b, 1e-4f) << c.text;
    EXPECT_EQ(tint[3], 1.0f) << c.text;
  }
  float untouched[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  EXPECT_FALSE(ZE_GraphicResourceManager::ParseTint("", untouched)) << "an empty colour leaves the rider untinted";
  EXPECT_EQ(untouched[0], 0.5f);
}

TEST_F(ZeManagerTest, TheWorkingTextureTakesItsSizeFromTheRequestWithinLimits) {
  const struct {
    const char* width;
    const char* height;
    // The rows probe both edges: 4096 and 1 are accepted, 4097 and 0 are not. The others are
    // refused as text: a negative number, letters, an empty value, a trailing "x", and
    // 99999999999, which does not fit in 32 bits and must not wrap round into the permitted range.
    bool made;
  } cases[] = {{"1024", "1024", true}, {"512", "256", true},  {"4096", "1", true},  {"0", "512", false},
               {"4097", "512", false}, {"512", "-4", false}, {"abc", "512", false}, {"512", "", false},
               {"99999999999", "512", false}, {"512x", "512", false}};
  for (const auto& c : cases) {
    ResourceParam param;
    param.SetAttribute(CObjectId("Width"), c.width);
    param.SetAttribute(CObjectId("Height"), c.height);
    Resource* resource = Create("UncompressedTexture", param);
    EXPECT_EQ(resource != nullptr, c.made) << c.width << " x " << c.height;
    // Refused rows leave here before std::stoul below, which would throw on texts such as "abc" or
    // the empty string.
    if (resource == nullptr) continue;
    KIV::ITexture* texture = ResourceCast<TextureResource>(resource)->GetObject();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), static_cast<KIV::uint32>(std::stoul(c.width)));
    EXPECT_EQ(texture->GetHeight(), static_cast<KIV::uint32>(std::stoul(c.height)));
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(texture->GetFormat(), 2u);
    Drop(resource);
  }
}

TEST_F(ZeManagerTest, SuitTexturesAreFullChainsOfTheirSide) {
  const struct {
    const char* type;
    KIV::uint32 side;
    // A full chain halves the side down to 1, so it has log2(side) + 1 levels: 1024 is 2 to the
    // power 10 and gives 11, and 512 gives 10.
    KIV::uint32 levels;
    const char* name;
  } cases[] = {{"CompressedSuitTexture", 1024, 11, "CustomSuitTexture"},
               {"CompressedOnlineSuitTexture", 512, 10, "CustomSuitTextureOnline"}};
  for (const auto& c : cases) {
    // No parameters are passed: unlike the uncompressed working texture, these types get their
    // size from their constructor and not from the request.
    Resource* resource = Create(c.type);
    ASSERT_NE(resource, nullptr) << c.type;
    KIV::ITexture* texture = ResourceCast<TextureResource>(resource)->GetObject();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), c.side);
    EXPECT_EQ(texture->GetHeight(), c.side);
    EXPECT_EQ(texture->GetLevelCount(), c.levels);
    EXPECT_EQ(texture->GetFormat(), 52u);
    EXPECT_STREQ(texture->GetName(), c.name);
    Drop(resource);
  }
}

}  // namespace
