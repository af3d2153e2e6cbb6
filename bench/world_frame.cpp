// A race world's frame on the sample pipeline (the sample track's world XML) with 2,000 objects in
// its sorted passes, for one and two viewports: the synchronisation point, the update and the
// render per frame, as a share of the 16.7 ms frame. Then the culling of a scene whose passes draw
// the same objects: one frustum test per object (the scene's object groups) against one test per
// object and pass. Then the skin palettes of 22 skeletons of 40 joints: compiled as the palette
// task on the world's first scheduler (waited for by the render) against inline, and the transfer
// of 2,000 objects into the sample world (reaching its passes at the next synchronisation). Last,
// the frame of one viewport with the after-effect chain switched on by its configuration (rain,
// motion blur, bloom with colour table, depth of field, flares, vignetting) against the same frame
// with the chain off. And the sky's own work per frame: sixteen clouds of four shapes drifting,
// regulated and built into the frame's buffers, as a share of the 16.7 ms frame; and the whole race
// frame of one viewport (sky, clouds, shadow and height maps, reflection, environment map) likewise.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchRatio.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/Controller.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Skeleton.h"
#include "kiv/render/Manager.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/engine/Engine.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"
#include "renderlib/passes/SkyPasses.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"

namespace {

constexpr int kObjects = 2000;

// Object i's place in the 50-wide grid of objects four units apart, moved xOffset along x.
std::array<float, 16> GridMatrix(int i, float xOffset) {
  const float x = static_cast<float>(i % 50) * 4.0f - 100.0f + xOffset;
  const float z = static_cast<float>(i / 50) * 4.0f - 80.0f;
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, z, 1};
}
constexpr const char* kPasses[] = {"DynamicSection", "AlphaSection", "PhotoModeSection"};

bool g_ready = false;

// The sample world XML in a working folder of its own.
bool PrepareFolder() {
  if (g_ready) return true;
  std::ifstream in(ZEPH_SAMPLE_WORLD_XML);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  char folder[] = "/tmp/zeph_world_frame_XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) return false;
  std::ofstream("World.xml") << text.str();
  // The sky's effects and the track's cloud file beside the world XML, for the whole race frame.
  const std::string world = ZEPH_SAMPLE_WORLD_XML;
  const std::string data = world.substr(0, world.rfind("Data/Tracks/"));
  const std::string track = world.substr(0, world.find_last_of('/') + 1);
  mkdir("Media", 0700);
  mkdir("Media/Shaders", 0700);
  mkdir("Data", 0700);
  mkdir("Data/Graphic", 0700);
  mkdir("Data/Graphic/Textures", 0700);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{data + "Media/Shaders/SkyModel.fx", "Media/Shaders/SkyModel.fx"},
                                 {data + "Media/Shaders/CloudScattering.fx", "Media/Shaders/CloudScattering.fx"},
                                 {track + "CloudSection.xml", "CloudSection.xml"},
                                 {std::string(ZEPH_STAGED_DATA) + "/Data/Graphic/Textures/CloudAtlas.dds", "Data/Graphic/Textures/CloudAtlas.dds"},
                                 {std::string(ZEPH_STAGED_DATA) + "/Data/Graphic/Textures/CloudShadow.dds", "Data/Graphic/Textures/CloudShadow.dds"}}) {
    std::ifstream file(from, std::ios::binary);
    std::stringstream copy;
    copy << file.rdbuf();
    std::ofstream(to, std::ios::binary) << copy.str();
  }
  fuzzsupport::StartTextFileLayer();
  g_ready = true;
  return true;
}

struct BenchWorld {
  RenderLib::Base3dWorld* world = nullptr;
  std::vector<KIV::CObject3d*> objects;
  KIV::CMesh* mesh = nullptr;

  std::vector<KIV::CObject3d*> sky;
  KIV::ITexture* skyTexture = nullptr;
  KIV::Material* skyMaterial = nullptr;
  KIV::CMesh* skyMesh = nullptr;

  // whole: the race's other scenes too (shadow map, height map, reflection, environment map, as the
  // race world makes them for one viewport) and a sky box and dome in the sky passes.
  explicit BenchWorld(int viewports, RenderLib::PrivateRenderTargetManager* targets = nullptr, bool whole = false) {
    world = KIV::NewObject<RenderLib::Base3dWorld>("Bench");
    world->Attach(nullptr, targets);
    if (!world->LoadConfiguration("World.xml", "", "", viewports)) return;
    mesh = KIV::CMeshManager::Create("Mesh");
    for (int i = 0; i < kObjects; ++i) {
      auto* object = KIV::NewObject<KIV::CObject3d>("Object");
      object->SetLocalMatrix(GridMatrix(i, 0.0f).data());
      object->SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, 1.0f);
      object->SetMesh(mesh);
      for (const char* pass : kPasses) {
        if (RenderLib::CWorldRenderSection* section = world->FindRenderSection(pass)) section->AddObject(object);
      }
      objects.push_back(object);
    }
    const std::vector<KIV::CCamera*> cameras = world->GetCameras();
    for (int v = 0; v < static_cast<int>(cameras.size()); ++v) {
      cameras[static_cast<size_t>(v)]->SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
    }
    if (whole) {
      // The dome's material carries the in-scattering texture the gradient passes draw with.
      skyTexture = KIV::NewObject<KIV::ITexture2d>("Inscatter", 256, 64, 1, 0);
      skyMaterial = KIV::NewObject<KIV::Material>("SkyMat");
      skyMaterial->SetTexture(RenderLib::SkyGradientRenderSection::kInscatterResource, skyTexture);
      skyMesh = KIV::NewObject<KIV::CMesh>("SkyMesh", 4u);
      skyMesh->AddMaterial(skyMaterial);
      for (const char* pass : {"SkyboxSection", "SkySection", "ReflectionSkySection"}) {
        auto* object = KIV::NewObject<KIV::CObject3d>(pass);
        object->SetMesh(skyMesh);
        if (RenderLib::CWorldRenderSection* section = world->FindRenderSection(pass)) section->AddObject(object);
        sky.push_back(object);
      }
      world->CreateScene("Shadowmap", "RaceShadowmap", &cameras);
      world->CreateScene("Heightmap", "RaceHeightmap", &cameras);
      world->CreateScene("Reflection", "RaceReflection", &cameras);
      world->CreateScene("EnvMap", "RaceEnvMap", &cameras);
    }
    world->CreateScene("Race", "RaceScene", &cameras);
    world->SetEnabledAll(3);
    world->FindRenderSection("PhotoModeSection")->SetMask(3);
    world->SyncRenderState();
  }
  ~BenchWorld() {
    for (const char* pass : kPasses) {
      if (RenderLib::CWorldRenderSection* section = world->FindRenderSection(pass)) section->RemoveAll();
    }
    for (const char* pass : {"SkyboxSection", "SkySection", "ReflectionSkySection"}) {
      if (RenderLib::CWorldRenderSection* section = world->FindRenderSection(pass)) section->RemoveAll();
    }
    for (KIV::CObject3d* object : objects) object->Release();
    for (KIV::CObject3d* object : sky) object->Release();
    KIV::SafeRelease(skyMesh);
    KIV::SafeRelease(skyMaterial);
    KIV::SafeRelease(skyTexture);
    if (mesh != nullptr) mesh->Release();
    world->Release();
  }
};

void BM_WorldFrame(benchmark::State& state) {
  if (!PrepareFolder()) {
    state.SkipWithError("the sample world XML cannot be read");
    return;
  }
  BenchWorld bench(static_cast<int>(state.range(0)));
  KIV::CRenderDevice device;
  for (auto _ : state) {
    float time = 0.0f, frameTime = 1.0f / 60.0f;
    bench.world->Update(time, frameTime);
    bench.world->SyncRenderState();
    bench.world->Render(&device, nullptr, frameTime);
    device.ClearCallLog();
    device.ClearDrawLog();
  }
}

// The render targets of the after-effect passes (the built-in groups), made once.
RenderLib::PrivateRenderTargetManager* AfterEffectTargets() {
  static RenderLib::PrivateRenderTargetManager* targets = [] {
    static KIV::CEngine* engine = new KIV::CEngine();
    auto* made = new RenderLib::PrivateRenderTargetManager();
    RenderLib::RenderTargetParams params;
    params.width = 1280;
    params.height = 720;
    params.force16x9 = true;
    made->Configure(params);
    made->CreateTargets(engine);
    return made;
  }();
  return targets;
}

// One viewport's frame with its after-effects configuration handed over each frame.
void AfterEffectFrame(benchmark::State& state, bool on) {
  if (!PrepareFolder()) {
    state.SkipWithError("the sample world XML cannot be read");
    return;
  }
  BenchWorld bench(1, AfterEffectTargets());
  RenderLib::CZL_AfterEffectsConfig config;
  if (on) {
    config.Bloom.Bloom.BloomEnable = true;
    config.Bloom.CLUT.CLUTEnable = true;
    config.Dof.Active = true;
    config.MotionBlur.Active = true;
    config.Flare.GlowActive = config.Flare.FlaresActive = config.Flare.RadialGlowActive = true;
    config.Rain.Active = true;
    config.Vignetting.VignettingActive = true;
  }
  KIV::CRenderDevice device;
  for (auto _ : state) {
    float time = 0.0f, frameTime = 1.0f / 60.0f;
    bench.world->SetViewportPendingSettings(0, &config, nullptr);
    bench.world->Update(time, frameTime);
    bench.world->SyncRenderState();
    bench.world->Render(&device, nullptr, frameTime);
    device.ClearCallLog();
    device.ClearDrawLog();
  }
}

// The whole race frame of one viewport: the race view with its sky box, dome and sixteen clouds,
// the shadow map, the height map, the dynamic reflection and the environment map.
void BM_WholeRaceFrame(benchmark::State& state) {
  if (!PrepareFolder()) {
    state.SkipWithError("the sample world XML cannot be read");
    return;
  }
  BenchWorld bench(1, AfterEffectTargets(), true);
  KIV::CRenderDevice device;
  for (auto _ : state) {
    float time = 0.0f, frameTime = 1.0f / 60.0f;
    bench.world->Update(time, frameTime);
    bench.world->SyncRenderState();
    bench.world->Render(&device, nullptr, frameTime);
    device.ClearCallLog();
    device.ClearDrawLog();
  }
}

void BM_FrameWithAfterEffects(benchmark::State& state) { AfterEffectFrame(state, true); }
void BM_FrameWithoutAfterEffects(benchmark::State& state) { AfterEffectFrame(state, false); }

// A scene of three passes over the same objects, culled for one camera.
struct CullingScene {
  RenderLib::CDefaultWorldScene* scene = KIV::NewObject<RenderLib::CDefaultWorldScene>();
  std::vector<RenderLib::CWorldRenderSection*> sections;
  std::vector<KIV::CObject3d*> objects;
  KIV::CCamera* camera = KIV::CCameraManager::Create(RenderLib::Base3dWorld::kCameraClassId, 0);

  CullingScene() {
    camera->SetProjPerspectiveDeg(60.0f, 1.7777778f, 1.0f, 500.0f);
    for (int i = 0; i < kObjects; ++i) {
      auto* object = KIV::NewObject<KIV::CObject3d>("Object");
      if (object == nullptr) continue;
      object->SetLocalMatrix(GridMatrix(i, 0.0f).data());
      object->SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, 1.0f);
      objects.push_back(object);
    }
    std::vector<RenderLib::SceneSectionEntry> entries;
    for (int p = 0; p < 3; ++p) {
      auto* section = new RenderLib::CWorldRenderSection("Pass", RenderLib::SectionClass::kDefault);
      for (KIV::CObject3d* object : objects) section->AddObject(object);
      sections.push_back(section);
      RenderLib::SceneSectionEntry entry;
      entry.section = section;
      entry.visibilityCheck = RenderLib::kEachObject;
      entries.push_back(std::move(entry));
    }
    scene->AddEntries(entries);
    scene->ApplyCameras({camera});
  }
  ~CullingScene() {
    scene->Release();
    for (RenderLib::CWorldRenderSection* section : sections) {
      section->RemoveAll();
      delete section;
    }
    for (KIV::CObject3d* object : objects) object->Release();
    camera->Release();
  }
};

void BM_GroupCulling(benchmark::State& state) {
  CullingScene culling;
  for (auto _ : state) culling.scene->CullObjects(0);
  benchmark::DoNotOptimize(culling.scene->GetSectionEntry(0)->visibility[0][0]);
}

// Every pass one object in sixteen (125) is moved far out or back, and 24 of those are in the view at
// home, so about one answer in eighty changes: the culling writes the groups whose answers change
// beside passing the others over. The 125 moves are timed with the culling.
void BM_GroupCullingWithMoves(benchmark::State& state) {
  CullingScene culling;
  bool away = false;
  for (auto _ : state) {
    away = !away;
    for (size_t i = 0; i < culling.objects.size(); i += 16) {
      culling.objects[i]->SetLocalMatrix(GridMatrix(static_cast<int>(i), away ? 10000.0f : 0.0f).data());
    }
    culling.scene->CullObjects(0);
  }
  benchmark::DoNotOptimize(culling.scene->GetSectionEntry(0)->visibility[0][0]);
}

void BM_PerPassCulling(benchmark::State& state) {
  CullingScene culling;
  culling.camera->UpdateWorldFrustum();
  const KIV::CFrustum& frustum = culling.camera->GetWorldFrustum();
  std::vector<std::vector<KIV::uint8>> bytes(3, std::vector<KIV::uint8>(kObjects));
  for (auto _ : state) {
    for (size_t p = 0; p < culling.sections.size(); ++p) {
      const auto& list = culling.sections[p]->GetObjects();
      for (int i = 0; i < list.GetSize(); ++i) bytes[p][static_cast<size_t>(i)] = list.GetAt(i)->IsVisible(frustum) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(bytes[0][0]);
}

constexpr int kSkeletons = 22;
constexpr int kJoints = 40;

// A world rendering 22 skinned riders (two controllers on each skeleton), their joints bent.
struct SkinnedWorld {
  RenderLib::Base3dWorld* world = KIV::NewObject<RenderLib::Base3dWorld>("Skinned");
  std::vector<KIV::CObject3d*> objects;
  std::vector<KIV::CSkeleton*> skeletons;

  explicit SkinnedWorld(bool worker) {
    world->Attach(nullptr, nullptr);
    world->Initialize(1);
    std::vector<float> rest;
    std::vector<int> parents;
    for (int j = 0; j < kJoints; ++j) {
      rest.insert(rest.end(), {0.0f, 0.1f * static_cast<float>(j), 0.0f});
      parents.push_back(j - 1);
    }
    const float bend[16] = {0.995f, 0.0998f, 0, 0, -0.0998f, 0.995f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    KIV::TManager<KIV::CObject3d> manager;
    for (int s = 0; s < kSkeletons; ++s) {
      auto* skeleton = KIV::NewObject<KIV::CSkeleton>("Rider");
      skeleton->SetJoints(rest.data(), parents.data(), kJoints);
      for (int j = 0; j < kJoints; ++j) skeleton->SetJointPose(j, bend);
      skeletons.push_back(skeleton);
      for (int c = 0; c < 2; ++c) {
        auto* object = KIV::NewObject<KIV::CObject3d>("Skinned");
        auto* skin = KIV::NewObject<KIV::SkinController>();
        skin->SetSkeleton(0, skeleton);
        skin->SetTakesWorldPalette(true);
        object->SetController(skin);
        skin->Release();
        manager.Add(object);
        objects.push_back(object);
      }
    }
    world->TransferResources(&manager, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    world->SetSkinPaletteUseWorker(worker);
    world->SetEnabledAll(3);
    world->SyncRenderState();
  }
  ~SkinnedWorld() {
    world->Release();
    for (KIV::CObject3d* object : objects) object->Release();
    for (KIV::CSkeleton* skeleton : skeletons) skeleton->Release();
  }
};

// The palette step of a frame and the render that waits for it.
void SkinPalettes(benchmark::State& state, bool worker) {
  SkinnedWorld skinned(worker);
  KIV::CRenderDevice device;
  for (auto _ : state) {
    skinned.world->SyncRenderState();
    skinned.world->Render(&device, nullptr, 1.0f / 60.0f);
  }
  benchmark::DoNotOptimize(skinned.world->GetPaletteCompileCount());
}

void BM_SkinPalettesOnScheduler(benchmark::State& state) { SkinPalettes(state, true); }
void BM_SkinPalettesInline(benchmark::State& state) { SkinPalettes(state, false); }

// 2,000 objects of one category into the sample world, and out again, with the synchronisations
// that give them to the passes and take them out.
void BM_TransferObjects(benchmark::State& state) {
  if (!PrepareFolder()) {
    state.SkipWithError("the sample world XML cannot be read");
    return;
  }
  auto* world = KIV::NewObject<RenderLib::Base3dWorld>("Transfer");
  world->Attach(nullptr, nullptr);
  world->LoadConfiguration("World.xml", "", "", 1);
  KIV::TManager<KIV::CObject3d> manager;
  for (int i = 0; i < kObjects; ++i) {
    auto* object = KIV::NewObject<KIV::CObject3d>("Object");
    object->SetFlags(0x20);
    auto* properties = KIV::NewObject<KIV::PropertyCollection>();
    KIV::GVariant category;
    category.SetString("Track");
    properties->Insert("KIV_Category", category);
    object->SetUserData(properties);
    properties->Release();
    manager.Add(object);
    object->Release();
  }
  for (auto _ : state) {
    world->TransferResources(&manager, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    world->SyncRenderState();
    world->RemoveResources(&manager, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    world->SyncRenderState();
  }
  manager.RemoveAll();
  world->Release();
}

// Sixteen clouds over four card shapes, eight shown, seen from a camera turning slowly.
void BM_CloudsFrame(benchmark::State& state) {
  KIV::CEngine engine;
  RenderLib::CloudRenderSection clouds;
  clouds.Initialize(engine.GetRenderDevice(), nullptr);  // the buffers; the effect is not needed here
  RenderLib::CloudRenderSection::Configuration config;
  for (int k = 0; k < 4; ++k) {
    RenderLib::CloudRenderSection::ImpostorsEntry card;
    for (const KIV::GVector3& p : {KIV::GVector3{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) {
      RenderLib::CloudRenderSection::MetaCloudVertex vertex;
      vertex.pos = p;
      card.Vertex.PushBack(vertex);
    }
    for (int t = 0; t < 2; ++t) {
      RenderLib::CloudRenderSection::MetaCloudTriangle triangle;
      for (int i : {0, 1 + t, 2 + t}) triangle.idx.PushBack(i);
      card.Triangle.PushBack(triangle);
    }
    config.Impostor.PushBack(card);
  }
  RenderLib::CloudRenderSection::Clouds runtime;
  runtime.CloudLevel = 0.5f;
  for (int i = 0; i < 16; ++i) {
    RenderLib::CloudRenderSection::CloudRuntime cloud;
    cloud.Direction = 0.1f * static_cast<float>(i % 8);
    cloud.Elevation = 0.2f;
    cloud.Mass = 1.0f;
    cloud.Distance = 800.0f;
    cloud.Size = {300.0f, 100.0f};
    runtime.List.PushBack(cloud);
  }
  clouds.SetClouds(config, runtime, nullptr);
  clouds.SetWindSpeed(0.01f);
  float yaw = 0.0f;
  for (auto _ : state) {
    yaw += 0.001f;
    const float c = std::cos(yaw), s = std::sin(yaw);
    const float camera[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 2, 0, 1};
    clouds.UpdateMotion(1.0f / 60.0f);
    clouds.BuildGeometry(camera, nullptr);
    clouds.Refresh();
    benchmark::DoNotOptimize(clouds.GetVertexTotal());
  }
}

}  // namespace

BENCHMARK(BM_CloudsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeRaceFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupCulling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupCullingWithMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerPassCulling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinPalettesOnScheduler)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinPalettesInline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransferObjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithAfterEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithoutAfterEffects)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* run : {"BM_WorldFrame/1", "BM_WorldFrame/2", "BM_WholeRaceFrame"}) {
    const double frame = reporter.Time(run);
    if (frame >= 0.0) std::printf("%s: %.2f us, %.3f%% of the 16.7 ms frame\n", run, frame, 100.0 * frame / 16667.0);
  }
  const double sky = reporter.Time("BM_CloudsFrame");
  if (sky >= 0.0) std::printf("BM_CloudsFrame: %.2f us, %.3f%% of the 16.7 ms frame\n", sky, 100.0 * sky / 16667.0);
  std::printf("Culling three passes over 2,000 objects: object groups / one test per object and pass:\n");
  reporter.PrintRatio("one test per object", "BM_GroupCulling", "BM_PerPassCulling");
  std::printf("Skin palettes of 22 skeletons of 40 joints, scheduler task / inline:\n");
  reporter.PrintRatio("palette task on the scheduler", "BM_SkinPalettesOnScheduler", "BM_SkinPalettesInline");
  const double transfer = reporter.Time("BM_TransferObjects");
  if (transfer >= 0.0) std::printf("Transfer and removal of 2,000 objects with their synchronisations: %.2f us\n", transfer);
  std::printf("A one-viewport frame, after-effect chain on / off:\n");
  reporter.PrintRatio("after-effect chain", "BM_FrameWithAfterEffects", "BM_FrameWithoutAfterEffects");
  benchmark::Shutdown();
  return 0;
}
