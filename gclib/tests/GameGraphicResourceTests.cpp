// The game's graphic resource manager: the particle-system type, the five commands (occlusion,
// shaders, particle files, the particle graphic component, fonts), the texture collection of a
// resource; the sample particle effect built on the resource worker; the sample graphic lists found by
// the database's keys.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "gamelibs/resources/CreateResourceWork.h"
#include "gamelibs/resources/GfxKivImport.h"
#include "gamelibs/resources/ResourceIdentifiers.h"
#include "gamelibs/resources/WorkingThread.h"
#include "gamelibs/textures/GfxFont.h"
#include "gamelibs/tests/PoolTestSupport.h"
#include "gclib/behaviours/ParticleSystemBehaviours.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/gfxkiv/GfxKivXml.h"
#include "gclib/resources/GameGraphicResourceManager.h"
#include "gclib/resources/ResourceTextureCollection.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Effect.h"
#include "kiv/render/Particle.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"

namespace gamegraphic_tests {

using ResourceManagement::FontResource;
using ResourceManagement::GraphicComponentResource;
using ResourceManagement::IGameGraphicResourceManager;
using ResourceManagement::ParticleResource;
using ResourceManagement::Resource;
using ResourceManagement::ResourceFiles;
using ResourceManagement::ResourceParam;
using ResourceManagement::ResourceWorkParams;

// Builds resources from a small resource list and checks the objects, packs and failures that
// result. The fixture writes the list and the particle files, then initialises the manager with
// the engine. A test adds whatever files its type refers to and calls Create, which forms an
// identifier from type and parameters and asks the manager for the resource; null means that
// creation failed. Results are examined through typed casts and through packs found by label. With
// sample data configured, two further tests run the shipped effect through the worker thread and
// compare the shipped graphic lists with the database tables.
const char* const kParticles = R"(<ParticleFile>
  <System Name="Smoke" MaxParticles="50" EmitRate="10" Life="1">
    <Behaviour Class="LocalParticlesBehaviour"><Param Key="szParentName" Value="Pipe"/></Behaviour>
  </System>
  <System Name="Dust" MaxParticles="80" EmitRate="20" Life="2"/>
  <Emitter Name="ExhaustEmitter" System="Smoke" EmitRate="12" Spread="3" Velocity="0,1,0" RatioProperty="1" GameTags="Exhaust"/>
</ParticleFile>)";

// At the top level, Params names what the caller must supply, and the bracketed name in a path is
// replaced by it; in a nested Resource, Params gives the value itself. An entry with an empty path
// and the label Cloned stands for a pack that is built, not read from disk. Bare differs from
// Effects in having a texture as its dependency and no Cloned entry. ParticleSystemResource is
// used here without being declared, because the manager brings that type itself.
const char* const kList = R"(<Resources MaxFilesNumber="32">
  <Resource Type="Texture" Params="TextureName">
    <File Path="Data/Graphic/[TextureName].dds" Label="Texture"/>
  </Resource>
  <Resource Type="Paint" CommandId="LoadFiles">
    <File Path="Data/Graphic/Plastics.dds" Label="Plastics"><Attribute Name="SwitchTexture" Value="Paint"/></File>
    <File Path="Data/Graphic/Rim.dds" Label="Rim"/>
  </Resource>
  <Resource Type="Occlusion" Params="NumOcclusion" CommandId="CreateOcclusion"><File Path="" Label="Cloned"/></Resource>
  <Resource Type="Shaders" CommandId="ImportShaders">
    <File Path="Media/Shaders/First.fx" Label="A"/>
    <File Path="Media/Shaders/Missing.fx" Label="B"/>
    <File Path="Media/Shaders/Third.fx" Label="C"/>
  </Resource>
  <Resource Type="Font" Params="FontName" CommandId="LoadFont"><File Path="Fonts/[FontName].fnt" Label="Font"/></Resource>
  <Resource Type="NoFont" CommandId="LoadFont"><File Path="Fonts/Small.fnt" Label="Glyphs"/></Resource>
  <Resource Type="Effects" CommandId="CreateParticleGraphicComponent">
    <File Path="Data/Fx/Fx_GraphicConfig.xml" Label="GraphicConfig"/>
    <File Path="" Label="Cloned"/>
    <Resource Type="ParticleSystemResource" Params="ParticleFileName=Data/Fx/Fx.pex"/>
  </Resource>
  <Resource Type="Bare" CommandId="CreateParticleGraphicComponent">
    <File Path="Data/Fx/Fx_GraphicConfig.xml" Label="GraphicConfig"/>
    <Resource Type="Texture" Params="TextureName=Rim"/>
  </Resource>
</Resources>)";

// Each test works with its own engine and manager.
class GameGraphicTest : public pooltest::PoolFolderTest {
 public:
  // The list has to be on disk before Init, which is given its path.
  void SetUp() override {
    PoolFolderTest::SetUp();
    GCLib::RegisterGraphicComponents();
    ASSERT_TRUE(MakeImage("Data/List.xml", kList));
    ASSERT_TRUE(MakeImage("Data/Fx/Fx_GraphicConfig.xml",
                          R"(<GraphicConfig m_szGraphicComponentName="Fx" m_uiCLassId="0xAEDF2B08"/>)"));
    Write("Data/Fx/Fx.pex", kParticles);
    ASSERT_TRUE(m_manager.Init("Data/List.xml", &m_engine));
  }
  // Turns name and value pairs into resource parameters, hashing each name to the identifier under
  // which the manager looks it up.
  static ResourceParam Param(std::initializer_list<std::pair<const char*, const char*>> attributes) {
    ResourceParam param;
    for (const auto& a : attributes) param.SetAttribute(CObjectId(a.first), a.second);
    return param;
  }
  // The identifier is made from the type, the parameters and a fixed 0, so a test that needs to
  // find a resource again can form it from the same three inputs.
  Resource* Create(const char* type, const ResourceParam& param) {
    const CObjectId typeId(type);
    return m_manager.CreateResourceOfType(m_manager.MakeResourceId(typeId, &param, 0), typeId, param);
  }

  // Declared before the manager, which receives its address in Init, so the engine is constructed
  // first and destroyed last.
  KIV::CEngine m_engine;
  IGameGraphicResourceManager m_manager;
};

TEST_F(GameGraphicTest, TheParticleTypeAndTheCommandsAreRegisteredOnce) {
  const ResourceParam param = Param({{"ParticleFileName", "Data/Fx/Fx.pex"}});
  // The list in Data/List.xml does not mention this type, so finding it shows that the manager
  // registered it.
  const auto* description = m_manager.FindDescription(CObjectId("ParticleSystemResource"), &param);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->commandId, CObjectId("LoadParticleFile"));
  const ResourceFiles files = m_manager.ResolveFiles(description, param);
  EXPECT_STREQ(files.Find(CObjectId("ParticleFile")).path.c_str(), "Data/Fx/Fx.pex");
  // The second file entry is the placeholder for the copies; its label is how the resource's own
  // pack is found later.
  EXPECT_EQ(files.Find(ResourceManagement::Ids::kCloned).label, ResourceManagement::Ids::kCloned);
  EXPECT_EQ(m_manager.FindDescription(CObjectId("ParticleSystemResource"), nullptr), nullptr) << "the file name is required";
  for (const char* command : {"CreateOcclusion", "ImportShaders", "LoadParticleFile", "CreateParticleGraphicComponent",
                              "LoadFont"}) {
    EXPECT_NE(m_manager.FindConstructorEntry(CObjectId(command)), nullptr) << command;
  }
  // Both names were found registered just above, and a further registration under them must report
  // false.
  EXPECT_FALSE(m_manager.RegisterFontCommand(CObjectId("LoadFont"), nullptr));
  EXPECT_FALSE(m_manager.RegisterParticleResourceCommand(CObjectId("LoadParticleFile"), nullptr));
  // A name that is not yet in use is accepted.
  EXPECT_TRUE(m_manager.RegisterGraphicComponentCommand(CObjectId("SomethingElse"),
                                                        &IGameGraphicResourceManager::CreateParticleGraphicComponent));
}

// The copies are whole systems: their emitters in them with the emitters' own parameters, and an
// instance of each behaviour; the loaded originals are only their pattern.
TEST_F(GameGraphicTest, AParticleFileIsCopiedIntoTheResourcesOwnWorld) {
  Resource* resource = Create("ParticleSystemResource", Param({{"ParticleFileName", "Data/Fx/Fx.pex"}}));
  ASSERT_NE(resource, nullptr);
  auto* particles = ResourceManagement::ResourceCast<ParticleResource>(resource);
  ASSERT_NE(particles, nullptr);
  ASSERT_NE(particles->GetObject(), nullptr);
  // The resource's object is a list with one entry for the one file read; that entry holds the
  // file's two systems and one emitter.
  ASSERT_EQ(particles->GetObject()->Count(), 1);
  EXPECT_EQ((*particles->GetObject())[0]->systems.size(), 2u);
  EXPECT_EQ((*particles->GetObject())[0]->emitters.size(), 1u);
  KIV::CResourcePack* copies = resource->FindPackByLabel(ResourceManagement::Ids::kCloned);
  KIV::CResourcePack* loaded = resource->FindPackByLabel(CObjectId("ParticleFile"));
  ASSERT_NE(copies, nullptr);
  ASSERT_NE(loaded, nullptr);
  // Two systems and one emitter make three objects.
  ASSERT_EQ(copies->GetObjects().GetSize(), 3);
  // Searches a pack by object name, so the test does not depend on the order of objects in either
  // pack; an absent name gives null.
  auto find = [](KIV::CResourcePack* pack, const char* name) {
    for (int i = 0; i < pack->GetObjects().GetSize(); ++i) {
      if (std::string(pack->GetObjects().GetAt(i)->GetName()) == name) return pack->GetObjects().GetAt(i);
    }
    return static_cast<KIV::CObject3d*>(nullptr);
  };
  for (const char* name : {"Smoke", "Dust", "ExhaustEmitter"}) {
    SCOPED_TRACE(name);
    KIV::CObject3d* original = find(loaded, name);
    KIV::CObject3d* copy = find(copies, name);
    ASSERT_NE(original, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    // This property keeps the loaded pattern out of drawing. The copy must lose it although other
    // properties, such as GameTags below, are carried over; a plain copy of all properties would
    // hide the effect.
    EXPECT_STREQ(original->GetProperty("Category"), "NotRenderable");
    EXPECT_EQ(copy->GetProperty("Category"), nullptr) << "the copies are drawn";
  }
  auto* smoke = dynamic_cast<KIV::Particle::CParticleSystem*>(find(copies, "Smoke"));
  auto* original = dynamic_cast<KIV::Particle::CParticleSystem*>(find(loaded, "Smoke"));
  auto* emitter = dynamic_cast<KIV::Particle::Emitter*>(find(copies, "ExhaustEmitter"));
  ASSERT_NE(smoke, nullptr);
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(smoke->GetNumEmitters(), 1);
  // The file links the emitter to its system by name. After copying, that link has to lead to the
  // copied system, and the original must not have gained the new emitter.
  EXPECT_TRUE(smoke->HasEmitter(emitter)) << "the copied emitter belongs to the copied system";
  EXPECT_FALSE(original->HasEmitter(emitter));
  EXPECT_EQ(smoke->GetBudget(), 50u);
  // The behaviour is looked up by its class identifier, which is what justifies the static cast.
  auto* local = static_cast<GameLib::LocalParticlesBehaviour*>(smoke->GetBehaviour(GameLib::LocalParticlesBehaviour::kClassId));
  ASSERT_NE(local, nullptr) << "the system's behaviour is copied";
  // A separate instance is required, with its parameters carried over: the parent name Pipe comes
  // from the file's Param element.
  EXPECT_NE(local, original->GetBehaviour(GameLib::LocalParticlesBehaviour::kClassId));
  EXPECT_STREQ(local->GetParentName(), "Pipe");
  EXPECT_STREQ(emitter->GetProperty("GameTags"), "Exhaust");
  // The emitter states 12 and its system 10; the emitter's own figure must win.
  EXPECT_FLOAT_EQ(emitter->GetEmissionRate(), 12.0f);
  EXPECT_FLOAT_EQ(emitter->GetParameter().rate, 12.0f) << "the emitter's own parameters";
  EXPECT_FLOAT_EQ(emitter->GetParameter().spread, 3.0f);
  // The file gives the emitter a RatioProperty, so it has a ratio handle; nothing is stated for
  // speed, so that handle stays at the no-handle value.
  EXPECT_NE(emitter->GetRatioHandle(), KIV::Particle::Emitter::kNoHandle);
  EXPECT_EQ(emitter->GetSpeedHandle(), KIV::Particle::Emitter::kNoHandle);
  // The copy emits from its emitter, at the emitter's rate and velocity.
  for (int i = 0; i < 10; ++i) smoke->Step(nullptr, 0.0f, 0.1f, 1.0f);
  // Ten steps of 0.1 second at 12 particles a second give 12. A step is worth 1.2 particles, so
  // the count may be off by one through the fraction. The system's rate of 10 would fall outside
  // the tolerance.
  EXPECT_NEAR(static_cast<double>(emitter->GetEmittedCount()), 12.0, 1.0);
  ASSERT_GT(emitter->GetParticleCount(), 0u);
  // Index 1 is the height of the first particle; the emitter's velocity is 0,1,0.
  EXPECT_GT(emitter->GetParticlePositions()[1], 0.0f) << "moved up by its velocity";
  resource->Release();

  // An emitter that names a system absent from its file makes the whole resource fail, just as a
  // missing file does.
  Write("Data/Fx/Bad.pex", "<ParticleFile><Emitter Name=\"E\" System=\"Nowhere\"/></ParticleFile>");
  EXPECT_EQ(Create("ParticleSystemResource", Param({{"ParticleFileName", "Data/Fx/Bad.pex"}})), nullptr);
  EXPECT_EQ(Create("ParticleSystemResource", Param({{"ParticleFileName", "Data/Fx/None.pex"}})), nullptr);
}

TEST_F(GameGraphicTest, TheParticleComponentNeedsParticleDependencies) {
  Resource* resource = Create("Effects", ResourceParam());
  ASSERT_NE(resource, nullptr);
  auto* component = ResourceManagement::ResourceCast<GraphicComponentResource>(resource);
  ASSERT_NE(component, nullptr);
  ASSERT_NE(component->GetObject(), nullptr);
  // The component carries its resource's 64-bit identifier, so the owner can be found from the
  // component.
  EXPECT_EQ(component->GetObject()->GetOwnerId(), resource->GetId().ToUInt64());
  KIV::CWorld* world = component->GetObject()->GetModelWorld();
  ASSERT_NE(world, nullptr);
  // The effect's own files hold no particles; these three objects arrive through the nested
  // ParticleSystemResource.
  EXPECT_EQ(world->GetObjects().GetSize(), 3) << "the dependency's systems and emitter";
  EXPECT_NE(resource->FindPackByLabel(ResourceManagement::Ids::kCloned), nullptr);
  resource->Release();

  // The texture is written so that the dependency itself can load. What makes creation fail is
  // then its kind, not a missing file.
  WriteTexture("Data/Graphic/Rim.dds");
  EXPECT_EQ(Create("Bare", ResourceParam()), nullptr) << "a texture is no particle resource";
}

TEST_F(GameGraphicTest, OcclusionObjectsComeInPairsAndNeedABaseTexture) {
  WriteTexture("Data/Graphic/Wheel.dds");
  // Holds the technique asked for by the cases, Mine, and the one the mirror material uses,
  // Env_HDR.
  Write("Media/Shaders/StencilWheelOcclusion.fx", "technique Generic_Front 1\ntechnique Env_HDR 1\ntechnique Mine 1\n");
  // One request: count is the text passed as NumOcclusion, and objects is the total expected, two
  // for each occlusion object.
  struct Case {
    const char* count;
    const char* texture;
    int objects;  // -1: nothing built
  };
  // A count of 2 gives four objects. Text that is no number counts as one and gives two. Zero and
  // negative counts build nothing, and neither does a missing base texture. The count 100000 is
  // cut to the maximum, so the total is twice that maximum.
  const Case cases[] = {{"2", "Wheel", 4}, {"x", "Wheel", 2}, {"0", "Wheel", -1}, {"-4", "Wheel", -1},
                        {"1", "Missing", -1}, {"100000", "Wheel", 2 * IGameGraphicResourceManager::kMaxOcclusionObjects}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Resource* resource = Create("Occlusion", Param({{"NumOcclusion", c.count}, {"OcclusionObjName", "Wheel"},
                                                    {"BaseTexture", c.texture}, {"ShaderTechnique", "Mine"}}));
    if (c.objects < 0) {
      EXPECT_EQ(resource, nullptr);
      continue;
    }
    ASSERT_NE(resource, nullptr);
    KIV::CResourcePack* world = resource->FindPackByLabel(ResourceManagement::Ids::kCloned);
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->GetObjects().GetSize(), c.objects);
    // Two materials are enough for any number of pairs: the capped case has the same two as the
    // single pair.
    ASSERT_EQ(world->GetMaterials().GetSize(), 2);
    KIV::Material* front = world->GetMaterials().GetAt(0);
    KIV::Material* env = world->GetMaterials().GetAt(1);
    // ShaderTechnique replaces the technique of the front material only; the mirror material keeps
    // Env_HDR.
    EXPECT_EQ(front->GetTechniqueName(), "Mine");
    EXPECT_EQ(env->GetTechniqueName(), "Env_HDR");
    EXPECT_EQ(std::string(env->GetName()), std::string(front->GetName()) + "_Env");
    // Objects are stored pair by pair, the front one first, so indexes 0 and 1 are the two halves
    // of pair 0 and share its number in their names.
    KIV::CObject3d* first = world->GetObjects().GetAt(0);
    KIV::CObject3d* mirror = world->GetObjects().GetAt(1);
    EXPECT_STREQ(first->GetName(), "Wheel_Model_0");
    EXPECT_STREQ(mirror->GetName(), "Wheel_Model_0_Env");
    EXPECT_STREQ(first->GetProperty("AlphaSortPriority"), "1");
    EXPECT_EQ(first->GetFlags() & 0x800000u, 0x800000u);
    // The mask covers two bits, 0x100000 and 0x80000. Comparing with the full mask requires both,
    // where a test for non-zero would pass with one.
    EXPECT_EQ(mirror->GetFlags() & 0x180000u, 0x180000u);
    ASSERT_NE(first->GetMesh(), nullptr);
    EXPECT_EQ(first->GetMesh()->GetMaterialAt(0), front);
    EXPECT_EQ(mirror->GetMesh()->GetMaterialAt(0), env);
    // The identifier is copied before Release, because the resource is not to be touched
    // afterwards and the manager still needs the identifier to let go of it.
    const CObjectId id = resource->GetId();
    resource->Release();
    m_manager.ReleaseResource(id);
  }
}

TEST_F(GameGraphicTest, ShadersLoadUntilTheFirstMissingFile) {
  Write("Media/Shaders/First.fx", "technique One 1\n");
  Write("Media/Shaders/Third.fx", "technique Three 1\n");
  // The second of three files is missing, so the resource fails as a whole, yet the first effect
  // remains imported, as the count of 1 shows.
  EXPECT_EQ(Create("Shaders", ResourceParam()), nullptr);
  EXPECT_EQ(m_manager.GetImportedEffectCount(), 1);
  // The list writes this path with forward slashes, but the imported effect is found under
  // backslashes.
  EXPECT_NE(m_manager.FindImportedEffect("Media\\Shaders\\First.fx"), nullptr);
  // Third.fx does exist on disk. Its absence here shows that loading stopped at the missing file
  // and did not skip over it.
  EXPECT_EQ(m_manager.FindImportedEffect("Media\\Shaders\\Third.fx"), nullptr);
}

TEST_F(GameGraphicTest, FontsNeedTheirFontFile) {
  // A minimal font with one glyph, character 65, which is the letter A looked up below.
  ASSERT_TRUE(MakeImage("Fonts/Small.fnt", R"(<font><info face="Small" size="12"/><common lineHeight="14" base="11" scaleW="64" scaleH="64" pages="1"/>
<pages><page id="0" file="Small_0.dds"/></pages><chars count="1"><char id="65" x="0" y="0" width="8" height="10" xoffset="0" yoffset="1" xadvance="9" page="0"/></chars></font>)"));
  // The page texture lies beside the font file, where the page entry's bare file name points.
  WriteTexture("Fonts/Small_0.dds", 64);
  Resource* font = Create("Font", Param({{"FontName", "Small"}}));
  ASSERT_NE(font, nullptr);
  auto* typed = ResourceManagement::ResourceCast<FontResource>(font);
  ASSERT_NE(typed, nullptr);
  ASSERT_NE(typed->GetObject(), nullptr);
  EXPECT_NE(typed->GetObject()->FindGlyph('A'), nullptr);
  EXPECT_EQ(typed->GetObject()->GetRefCount(), 1) << "only the resource holds the font";
  font->Release();
  EXPECT_EQ(Create("Font", Param({{"FontName", "Nothing"}})), nullptr);
  // This type refers to the same existing Small.fnt under the label Glyphs, so the label alone
  // causes the failure.
  EXPECT_EQ(Create("NoFont", ResourceParam()), nullptr) << "no file labelled \"Font\"";
}

TEST_F(GameGraphicTest, ATextureCollectionListsTheResourcesTextures) {
  WriteTexture("Data/Graphic/Plastics.dds");
  WriteTexture("Data/Graphic/Rim.dds");
  Resource* paint = Create("Paint", ResourceParam());
  ASSERT_NE(paint, nullptr);
  ResourceManagement::ResourceTextureCollection collection(&m_manager, paint, ResourceParam());
  // One entry for each of the resource's two files, in the order of the list.
  ASSERT_EQ(collection.GetCount(), 2);
  CObjectId id;
  KIV::ITexture* texture = nullptr;
  collection.GetEntry(0, id, texture);
  // The identifier comes from the value of the file's SwitchTexture attribute.
  EXPECT_EQ(id, CObjectId("Paint"));
  ASSERT_NE(texture, nullptr);
  // The texture's name is the file name without folder and extension.
  EXPECT_STREQ(texture->GetName(), "Plastics");
  collection.GetEntry(1, id, texture);
  EXPECT_EQ(id, CObjectId()) << "no \"SwitchTexture\"";
  EXPECT_NE(texture, nullptr);
  // An index equal to the count is out of range and must reset both outputs. The texture still
  // holds entry 1 at this point, so the null check proves that it was cleared.
  collection.GetEntry(2, id, texture);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(id, CObjectId());
  paint->Release();
}

#if defined(ZEPH_SAMPLE_DATA)
// Reads in binary mode so the bytes stay as shipped. A file that cannot be opened yields an empty
// string, not an error.
std::string ReadSample(const std::string& relative) {
  std::ifstream in(std::string(ZEPH_SAMPLE_DATA) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped effect and its component, made as the race's resource worker makes them: nothing is
// handed over before the frame's synchronisation point.
TEST_F(GameGraphicTest, TheSampleParticleEffectIsBuiltOnTheWorker) {
  const std::string pex = ReadSample("Data/Graphic/Particles/MX250_FX.pex");
  ASSERT_FALSE(pex.empty());
  // Replaces the fixture's small particle file under the same path, because the Effects type names
  // that path in the list.
  Write("Data/Fx/Fx.pex", pex);
  KIV::CThreadManager threads;
  WorkingThread worker;
  ASSERT_TRUE(worker.Start(&threads));
  // Records what the worker reports. The count tells a result that was never delivered from one
  // delivered more than once.
  struct Completion : WorkingThread::ResultFunctor {
    void operator()(unsigned int, WorkingThread::eWorkResult result, const unsigned int*) override {
      outcome = result;
      ++calls;
    }
    WorkingThread::eWorkResult outcome = WorkingThread::eWorkPending;
    int calls = 0;
  } completion;
  ResourceWorkParams params;
  params.typeId = CObjectId("Effects");
  // Formed as in Create, so that the finished resource can be looked up by this identifier after
  // the worker is done.
  params.resourceId = m_manager.MakeResourceId(params.typeId, &params.param, 0);
  ResourceManagement::GraphicResourceManagerBase* owner = &m_manager;
  // AddWork returns -1 when it does not accept the work.
  ASSERT_NE(worker.AddWork(ResourceManagement::kCreateResourceWorkId, owner, params, 0, &completion), -1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits until the queue is empty, the worker is idle and two resources exist: the component and
  // the particle resource it depends on. The deadline turns a stuck worker into a failed check
  // instead of a hanging test.
  while ((worker.GetQueuedCount() > 0 || worker.IsBusy() || m_manager.GetCreatedCount() < 2) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(completion.calls, 0) << "nothing before the synchronisation point";
  // Delivers the stored result on the calling thread; the completion has run exactly once when
  // this returns.
  threads.RunSyncPoint();
  ASSERT_EQ(completion.calls, 1);
  EXPECT_EQ(completion.outcome, WorkingThread::eWorkSucceeded);
  // The worker is stopped before the test walks through the objects it created.
  worker.Stop();
  auto* component = ResourceManagement::ResourceCast<GraphicComponentResource>(m_manager.FindCreatedResource(params.resourceId));
  ASSERT_NE(component, nullptr);
  ASSERT_NE(component->GetObject(), nullptr);
  KIV::CWorld* world = component->GetObject()->GetModelWorld();
  ASSERT_NE(world, nullptr);
  int systems = 0;
  // Collects the tags of all objects, separated by spaces, so one search covers the whole effect
  // and a failure prints everything that was found.
  std::string tags;
  for (int i = 0; i < world->GetObjects().GetSize(); ++i) {
    KIV::CObject3d* object = world->GetObjects().GetAt(i);
    // Emitters lie in the same world, so the cast picks out the systems to be counted.
    if (dynamic_cast<KIV::Particle::CParticleSystem*>(object) != nullptr) ++systems;
    if (const char* t = object->GetProperty("GameTags")) tags += std::string(t) + " ";
  }
  EXPECT_EQ(systems, 6);
  EXPECT_NE(tags.find("EXHAUST"), std::string::npos) << tags;
  EXPECT_NE(tags.find("RearWheel,SOFT_GROUND,OnContact"), std::string::npos) << tags;
  EXPECT_NE(tags.find("RearWheel,Water,DriveByWetAmount"), std::string::npos) << tags;
  EXPECT_NE(tags.find("FrontWheel"), std::string::npos) << tags;
}

// The four shipped graphic lists, imported as the race's resources import them, hold an entity for
// every graphic key the sample database gives a rider, team and bike, and for every helmet.
TEST_F(GameGraphicTest, TheSampleListsHoldEveryDatabaseKey) {
  // Pairs one shipped graphic list with the database table that refers to it. The label is what
  // the importer receives with the file, and the attribute is where the table keeps its graphic
  // keys.
  struct List {
    const char* file;
    const char* label;
    const char* table;
    const char* attribute;
    GfxKivXml* list;
    const char* extra;  // an entity no record names, that the database gives of its own
  };
  const List lists[] = {
      {"Data/Graphic/GfxKiv/Pilots.xml", "GfxKivPilotsXml", "Data/DB/DB_GameEntityPilots.xml", "GfxKiv_PilotEntity_Key",
       ZE_GfxKivPilotXml::GetInstance(), nullptr},
      {"Data/Graphic/GfxKiv/Teams.xml", "GfxKivTeamsXml", "Data/DB/DB_GameEntityTeams.xml", "GfxKiv_TeamEntity_Key",
       ZE_GfxKivTeamXml::GetInstance(), "GFX_Tarvex_No_Team"},
      {"Data/Graphic/GfxKiv/Vehicles.xml", "GfxKivVehicleXml", "Data/DB/DB_GameEntityVehicles.xml",
       "GfxKiv_VehicleEntity_Key", ZE_GfxKivVehicleXml::GetInstance(), nullptr},
      {"Data/Graphic/GfxKiv/Helmets.xml", "GfxKivHelmetXml", "Data/DB/MyZE/DB_Helmets.xml", "Key",
       ZE_GfxKivHelmetXml::GetInstance(), nullptr},
  };
  ResourceFiles files;
  for (const List& l : lists) {
    ASSERT_TRUE(MakeImage(l.file, ReadSample(l.file))) << l.file;
    ResourceManagement::FileDescriptor file;
    file.path = l.file;
    file.label = CObjectId(l.label);
    files.Add(file);
    // The lists are shared instances that outlive a test. Entries left from earlier use would
    // upset the exact counts below.
    l.list->Clear();
  }
  ASSERT_TRUE(ResourceManagement::ImportGfxKivXmlFiles(&m_manager, nullptr, files, ResourceParam()));
  for (const List& l : lists) {
    SCOPED_TRACE(l.file);
    const std::string table = ReadSample(l.table);
    // The leading space makes the attribute name match from its beginning. Without it, the
    // helmets' Key would also match the end of a longer name such as GfxKiv_PilotEntity_Key.
    const std::regex key(std::string(" ") + l.attribute + "=\"([^\"]+)\"");
    int keys = 0;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), key); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1];
      ++keys;
      const GfxKivXml::EntityNode* entity = l.list->FindEntry(CObjectId(name.c_str()));
      EXPECT_NE(entity, nullptr) << name;
    }
    // An unreadable table would give no matches, and the loop above would then pass without
    // checking anything.
    EXPECT_GE(keys, 2);
    if (l.extra != nullptr) {
      // The team of a player-made rider outside the career.
      EXPECT_NE(l.list->FindEntry(CObjectId(l.extra)), nullptr) << l.extra;
      ++keys;
    }
    // Together with the lookups this works in both directions: every key has an entity, and no
    // entity is left over. A key repeated in the table would be counted twice and fail here.
    EXPECT_EQ(static_cast<int>(l.list->GetAllEntries().size()), keys) << "one entity per key";
  }
  // Every rider has a category: the categories are the rosters' two.
  EXPECT_EQ(ZE_GfxKivPilotXml::GetInstance()->GetCategories().size(), 2u);
  // Empties the shared lists again, so that later tests in the same process do not see the shipped
  // entries.
  for (const List& l : lists) l.list->Clear();
}
#endif

}  // namespace gamegraphic_tests
