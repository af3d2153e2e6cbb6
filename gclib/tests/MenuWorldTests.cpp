// The menu world: made by the world registry, loaded once from the sample menu's descriptor, and
// stepping the animation kit's actor instances with the frame's step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/Node.h"
#include "animation/kit/AnimKitManager.h"
#include "gclib/menuworld/MenuWorld.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "kiv/core/Hash.h"
#include "kiv/render/World.h"
#include "renderlib/scene/WorldScene.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace menuworld_tests {

// The sample menu's files, copied into the test's game folder the way the game finds them.
const char* const kMenuScene = "Data/Menu/MenuWorld.scn";

struct StepRecorder : AnimKit::ActorUpdateCallBack {
  std::vector<float> steps;
  void OnUpdateVisibilityFlags(AnimKit::ActorInstance*, float) override {}
  void OnUpdate(AnimKit::ActorInstance*, float timeDelta) override { steps.push_back(timeDelta); }
  void OnRender(AnimKit::ActorInstance*, float) override {}
};

class MenuWorldTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    namespace fs = std::filesystem;
    const fs::path data = fs::path(ZEPH_SAMPLE_DATA) / "Data";
    for (const char* folder : {"Menu", "Env", "Cameras/Afx"}) {
      fs::create_directories(fs::path("Data") / folder);
      fs::copy(data / folder, fs::path("Data") / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
  }
  void TearDown() override {
    if (world != nullptr) world->Release();
    xmltest::XmlFolderTest::TearDown();
  }
  MenuWorld* world = nullptr;
};

TEST_F(MenuWorldTest, TheRegistryMakesItAndTheSampleMenuLoadsOnce) {
  world = static_cast<MenuWorld*>(KIV::CWorldManager::Create(MenuWorld::kClassId));
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->GetClassID(), MenuWorld::kClassId);
  EXPECT_TRUE(world->IsDynamicEnvMapOn());
  ASSERT_TRUE(world->InitFromScene(kMenuScene));
  EXPECT_FALSE(world->IsDynamicEnvMapOn());
  EXPECT_NE(std::string(world->GetFiles().GetPath("ScnFile0")).find("MenuScene.bin"), std::string::npos);
  EXPECT_NE(std::string(world->GetFiles().GetPath("AfxFlowFile")).find("MenuWorld_AfxFlow.xml"), std::string::npos);

  ASSERT_TRUE(world->Load());
  EXPECT_TRUE(world->IsLoaded());
  ASSERT_EQ(world->GetSceneCount(), 2);
  RenderLib::CWorldScene* reflection = world->FindScene(KIV::Hash64("Reflection"));
  ASSERT_NE(reflection, nullptr);
  EXPECT_NE(world->FindScene(KIV::Hash64("Menu")), nullptr);
  EXPECT_NE(world->FindRenderSection("ReflectionOpaqueSection"), nullptr);
  // Configured already: a second load makes no further scenes.
  EXPECT_TRUE(world->Load());
  EXPECT_EQ(world->GetSceneCount(), 2);

  // Every update asks the reflection scene to reset its reflections.
  reflection->m_bResetReflections = false;
  float time = 0.0f, step = 1.0f / 60.0f;
  world->Update(time, step);
  EXPECT_TRUE(reflection->m_bResetReflections);
}

TEST_F(MenuWorldTest, ADescriptorThatDoesNotReadLoadsNothing) {
  world = static_cast<MenuWorld*>(MenuWorld::Create());
  EXPECT_FALSE(world->InitFromScene("Data/Menu/NoSuchMenu.scn"));
  EXPECT_FALSE(world->Load());
  EXPECT_EQ(world->GetSceneCount(), 0);
}

TEST_F(MenuWorldTest, TheKitStepsOncePerUpdateAndANegativeStepReachesItAsZero) {
  ASSERT_TRUE(GCLib::InitAnimationKit(1024 * 1024));
  world = static_cast<MenuWorld*>(MenuWorld::Create());
  ASSERT_TRUE(world->InitFromScene(kMenuScene));
  ASSERT_TRUE(world->Load());

  AnimKit::Actor* actor = new AnimKit::Actor("MenuRider");
  AnimKit::Node* root = new AnimKit::Node("Root", actor);
  root->SetParentIndex(-1);
  actor->AddNode(root);
  actor->PostCreateInit(true, false, false);
  AnimKit::GetActorManager()->RegisterActor(actor, 0);
  AnimKit::ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(actor, 0, false);
  ASSERT_NE(instance, nullptr);
  StepRecorder recorder;
  instance->SetIsEnabled(true);
  instance->SetCustomCallBack(&recorder);

  const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) {
    recorder.steps.clear();
    float time = 0.0f, step = c.first;
    world->Update(time, step);
    EXPECT_FLOAT_EQ(world->GetLastKitStep(), c.second) << c.first;
    ASSERT_EQ(recorder.steps.size(), 1u) << c.first;
    EXPECT_FLOAT_EQ(recorder.steps[0], c.second) << c.first;
  }

  instance->SetCustomCallBack(nullptr);
  AnimKit::GetActorManager()->UnregisterActorInstance(instance);
  delete instance;
  AnimKit::GetActorManager()->UnregisterActor(actor);
  delete actor;
}

TEST_F(MenuWorldTest, ViewportSettingsAreFixedForEveryViewOfTheIndex) {
  world = static_cast<MenuWorld*>(MenuWorld::Create());
  ASSERT_TRUE(world->InitFromScene(kMenuScene));
  ASSERT_TRUE(world->Load());
  world->ApplyViewportSettings(0);
  int views = 0;
  for (int i = 0; i < world->GetSceneCount(); ++i) {
    const RenderLib::CWorldScene::Viewport* view = world->GetSceneAt(i)->GetViewport(0);
    if (view == nullptr) continue;
    ++views;
    EXPECT_TRUE(view->renderSettings.enabled);
    EXPECT_EQ(view->renderSettings.mode, 1);
    EXPECT_FLOAT_EQ(view->renderSettings.scales[0], 1.0f);
    EXPECT_FLOAT_EQ(view->renderSettings.scales[1], 0.0f);
    EXPECT_FLOAT_EQ(view->renderSettings.scales[2], 1.0f);
    EXPECT_EQ(view->renderSettings.flag, 1);
    EXPECT_EQ(view->renderSettings.secondFlag, 0);
  }
  EXPECT_GT(views, 0);
  world->ApplyViewportSettings(7);  // an index no view has changes nothing and does not fail
}

}  // namespace menuworld_tests
