// A hand-built graphic component in the race's game world: its behaviours' matrices, levels,
// hidden flags and material values reach the engine objects through the engine's synchronisation
// point and the scenes' view hooks, and not before.
#include <gtest/gtest.h>

#include <memory>

#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/behaviours/SimpleBehaviours.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/WorldScene.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace graphic_frame_tests {

constexpr KIV::uint32 kTint = 0x2EE1C0DEu;
KIV::uint64 Id(const char* name) { return KIV::Hash64(name); }

class GraphicFrame : public xmltest::XmlFolderTest {};

TEST_F(GraphicFrame, ComponentWritesReachTheGameWorldsObjectsAtTheSynchronisationPoint) {
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  // The race's main scene with one pass.
  Write("World.xml", "<WorldXmlConfig WorldName=\"Frame\"><WorldRenderSection ClassId=\"Default\" "
                     "WRSectionName=\"DynamicSection\"/><Scene Type=\"Race\"><RenderSectionName "
                     "Name=\"DynamicSection\"/></Scene></WorldXmlConfig>");
  // The engine (with its thread manager) outlives the command pool that joins it: it is the
  // program's engine for this test program.
  static KIV::CEngine* engine = new KIV::CEngine();
  KIV::CThreadManager* threads = engine->GetThreadManager();
  ASSERT_NE(threads, nullptr);
  GCLib::BufferControllersManager* pool = GCLib::GetGraphicCommandPool();
  ASSERT_TRUE(pool->Init(threads, 2500));
  EXPECT_FALSE(pool->Init(threads, 2500)) << "once";
  ASSERT_TRUE(GCLib::MaterialSynchronizerController::GetInstance()->Attach(threads));

  RenderLib::PrivateRenderTargetManager targets;
  RenderLib::RenderTargetParams params;
    params.width = 64;
    params.height = 64;
    targets.Configure(params);
    targets.CreateTargets(engine);
  KIV::CRenderDevice device;
  CGameWorld* world = static_cast<CGameWorld*>(CGameWorld::Create());
  world->Attach(engine, &targets);
  ASSERT_TRUE(world->LoadConfiguration("World.xml", "", "", 1));
  world->SetCurrentCamera(nullptr, 0);  // the test's camera is the only one
  KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
  world->AddCamera(camera);
  camera->Release();
  world->SetupRaceScenes();
  world->OnWorldLoaded();
  world->SyncRenderState();  // the scenes join the world
  auto graphics = std::make_unique<CZL_GraphicsManager>(1);
  graphics->SetWorld(world);
  ASSERT_GT(world->GetSceneCount(), 0);
  for (int i = 0; i < world->GetSceneCount(); ++i) EXPECT_TRUE(world->GetSceneAt(i)->HasViewHooks());

  // The bike: a level-of-detail body with a painted material, and a wheel.
  KIV::MaterialParamsRegistry::Instance()->RegisterParamByName("0x2EE1C0DE", KIV::MaterialParamsRegistry::kTypeFloat4);
  KIV::Material* paint = KIV::NewObject<KIV::Material>("Paint");
  paint->DeclareParam(kTint, 16);
  KIV::CMesh* mesh = KIV::CMeshManager::Create("BodyMesh");
  mesh->AddMaterial(paint);
  auto* body = KIV::NewObject<KIV::CLODModel3d>("Body");
  body->AddLevel(0.0f, mesh);
  body->AddLevel(30.0f, mesh);
  mesh->Release();
  KIV::CObject3d* wheel = KIV::NewObject<KIV::CObject3d>("Wheel");

  auto component = std::unique_ptr<GCLib::GraphicComponent>(
      static_cast<GCLib::GraphicComponent*>(GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, GCLib::BehaviourInput::kClassId)));
  ASSERT_NE(component, nullptr);
  component->AddObject3d(body, nullptr);
  component->AddObject3d(wheel, nullptr);
  const GCLib::GraphicItemObjectDesc chassis[] = {{"Body", "", nullptr, 0}, {"Wheel", "", nullptr, 0}};
  component->CreateGraphicItem("Chassis", chassis, 2, "", GCLib::GraphicItem::kClassId);
  const GCLib::GraphicItemObjectDesc wheelOnly[] = {{"Wheel", "", nullptr, 0}};
  component->CreateGraphicItem("WheelItem", wheelOnly, 1, "WHEEL", GCLib::GraphicItem::kClassId);
  component->AddGroup("Race");
  struct Link {
    KIV::uint32 classId;
    const char* name;
    const char* item;
  };
  for (const Link& link : {Link{GCLib::SetPhysicPositionBehaviour::kClassId, "Position", "Chassis"},
                           Link{GCLib::HiddenBehaviour::kClassId, "Hide", "WheelItem"},
                           Link{GCLib::LodSelectionBehaviour::kClassId, "Lod", "Chassis"}}) {
    ASSERT_NE(component->AddBehaviour(link.classId, link.name, nullptr, nullptr, 0), nullptr) << link.name;
    component->LinkBehaviourToGraphicItem(Id(link.name), Id(link.item));
    component->AddBehaviourToGroup(Id(link.name), Id("Race"), 1);
  }
  component->SetGroupActive(Id("Race"), 0);
  const GCLib::MaterialParamHandle tint = component->AcquireMaterialParam(component->FindMaterialIndexByName("Paint"), kTint, nullptr);
  ASSERT_TRUE(tint.IsValid());

  // One game frame: the race's graphic manager gives the component its input, the owner's fillers
  // write into it, the manager updates the component (attaching its behaviours first).
  graphics->RegisterGraphicComponent(component.get());
  CZL_GraphicsManager::ComponentEntry* entry = graphics->FindEntry(component.get());
  ASSERT_NE(entry, nullptr);
  GCLib::BehaviourInput* input = entry->input;
  ASSERT_NE(input, nullptr);
  input->m_PhysicsMatrix.m[3][0] = 3.0f;
  input->m_PhysicsMatrix.m[3][2] = 7.0f;
  input->m_bHide[0] = true;
  input->m_iRequestedLod[0] = 1;
  graphics->Update();
  EXPECT_TRUE(component->AreBehavioursAttached());
  EXPECT_EQ(input->m_iViewCount, 1) << "the world's one camera";
  GCLib::MaterialParamValue* value = component->GetMaterialParamRecord(tint);
  value->floats[0] = 0.25f;
  value->floats[3] = 1.0f;
  component->ResubmitMaterialParams();
  EXPECT_FLOAT_EQ(body->GetLocalMatrix()[12], 0.0f);
  EXPECT_EQ(paint->GetParamRaw(kTint), nullptr);

  // The engine's synchronisation point (its thread manager), then the world's frame draws its views.
  threads->RunSyncPoint();
  EXPECT_FLOAT_EQ(body->GetLocalMatrix()[12], 3.0f);
  EXPECT_FLOAT_EQ(wheel->GetLocalMatrix()[14], 7.0f);
  ASSERT_NE(paint->GetParamRaw(kTint), nullptr);
  EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(paint->GetParamRaw(kTint)->data()), 0.25f);
  EXPECT_EQ(wheel->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
  float time = 0.0f, dt = 1.0f / 60.0f;
  world->Update(time, dt);
  world->SyncRenderState();
  world->Render(&device, nullptr, dt);
  EXPECT_NE(wheel->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
  EXPECT_EQ(body->GetActiveLOD(), 1);
  EXPECT_EQ(body->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);

  graphics->UnregisterGraphicComponent(component.get());
  component.reset();
  graphics->SetWorld(nullptr);
  graphics.reset();
  threads->RunSyncPoint();
  threads->RunSyncPoint();
  GCLib::MaterialSynchronizerController::DestroyInstance();
  threads->RunSyncPoint();
  world->Release();
  EXPECT_EQ(body->GetRefCount(), 1);
  body->Release();
  wheel->Release();
  paint->Release();
}

}  // namespace graphic_frame_tests
