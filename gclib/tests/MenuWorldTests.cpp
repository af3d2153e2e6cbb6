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
#include "cameralib/TrackBehaviours.h"
#include "cameralib/cameras/SimpleAnimatedCamera.h"
#include "genericlib/MemoryHelpers.h"
#include "gclib/menuworld/MenuWorld.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "kiv/core/Hash.h"
#include "kiv/render/World.h"
#include "renderlib/scene/WorldScene.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace menuworld_tests {

// The sample menu's files, copied into the test's game folder the way the game finds them.
const char* const kMenuScene = "Data/Menu/MenuWorld.scn";

// Keeps the time step of each OnUpdate call in call order, so a test can check both how many times
// an instance was stepped and with what value. The two other callbacks have nothing to record.
struct StepRecorder : AnimKit::ActorUpdateCallBack {
  std::vector<float> steps;
  void OnUpdateVisibilityFlags(AnimKit::ActorInstance*, float) override {}
  void OnUpdate(AnimKit::ActorInstance*, float timeDelta) override { steps.push_back(timeDelta); }
  void OnRender(AnimKit::ActorInstance*, float) override {}
};

// Gives each test its own copy of the sample menu's folders under the relative path "Data", so
// kMenuScene and the paths inside the descriptor resolve. A test that stores its world in the
// member leaves the release to TearDown; a test that makes worlds in locals has to release them
// itself.
class MenuWorldTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    // The base set-up goes first because the relative "Data" paths below have to land in the
    // test's own folder.
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    namespace fs = std::filesystem;
    const fs::path data = fs::path(ZEPH_SAMPLE_DATA) / "Data";
    for (const char* folder : {"Menu", "Env", "Cameras"}) {
      // Makes the missing parent "Data" as well, and accepts a folder that is already there;
      // overwrite_existing does the same for the files, so a repeated copy is no error.
      fs::create_directories(fs::path("Data") / folder);
      fs::copy(data / folder, fs::path("Data") / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
  }
  void TearDown() override {
    // The world goes before the base class takes its folder down. The pointer stays null in tests
    // that never set it.
    if (world != nullptr) world->Release();
    xmltest::XmlFolderTest::TearDown();
  }
  MenuWorld* world = nullptr;
};

TEST_F(MenuWorldTest, TheRegistryMakesItAndTheSampleMenuLoadsOnce) {
  // The registry hands back a base pointer and the static_cast checks nothing at run time, so the
  // class id is compared as soon as null is ruled out.
  world = static_cast<MenuWorld*>(KIV::CWorldManager::Create(MenuWorld::kClassId));
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->GetClassID(), MenuWorld::kClassId);
  // On in a fresh world and off after InitFromScene: the pair shows that the descriptor's value
  // replaced the default, which a single check afterwards could not.
  EXPECT_TRUE(world->IsDynamicEnvMapOn());
  ASSERT_TRUE(world->InitFromScene(kMenuScene));
  EXPECT_FALSE(world->IsDynamicEnvMapOn());
  // Looks for the file name within the path, so the folder in front of it does not matter.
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

TEST_F(MenuWorldTest, TheSampleMenuShowsItsCameraWithTheMenuCategory) {
  world = static_cast<MenuWorld*>(MenuWorld::Create());
  ASSERT_TRUE(world->InitFromScene(kMenuScene));
  ASSERT_TRUE(world->Load());
  cameralib::MenuCameraMng& cameras = world->GetMenuCameras();
  // The world's general camera manager and its menu cameras are one object: a category set through
  // one is seen through the other.
  EXPECT_EQ(world->GetCameraManager(), &cameras);
  EXPECT_STREQ(cameras.GetName(), "MenuCameraMng");
  EXPECT_EQ(cameras.GetSetId(), CObjectId("MenuCameraMng"));
  ASSERT_EQ(cameras.GetChildCount(), 1);
  cameralib::CZL_Camera* shown = cameras.GetShownSimpleAnimatedCamera();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetNameId(), CObjectId("MenuCamera"));
  EXPECT_STREQ(shown->GetAfxVirtualCameraName(), "Menu");
  EXPECT_EQ(cameras.GetCategoryId(), CObjectId("Menu")) << "the manager's category is the one its camera names";
  EXPECT_STREQ(cameras.GetAfxCategories().GetNamePrefix(), "MenuWorld_AFX");
  EXPECT_EQ(cameras.GetAfxCategories().GetCategoryCount(), 3);
  const RenderLib::CZL_AfterEffectsConfig* menu = shown->GetAfxParams();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->Dof.Active);
  EXPECT_FLOAT_EQ(menu->Dof.FocusRange, 6.0f);
  EXPECT_FLOAT_EQ(menu->Dof.Intensity, 0.4f) << "from \"Default\"";

  // The pages switch the category by name; a name the flow file lacks changes nothing.
  EXPECT_TRUE(cameras.SetAfxCategory("MenuGarage"));
  EXPECT_STREQ(shown->GetAfxVirtualCameraName(), "MenuGarage");
  EXPECT_EQ(cameras.GetCategoryId(), CObjectId("MenuGarage"));
  const RenderLib::CZL_AfterEffectsConfig* garage = shown->GetAfxParams();
  ASSERT_NE(garage, nullptr);
  // The pointer changes with the category, so a caller has to fetch the parameters again after a
  // switch. FocusRange goes from 6 to 3 while Dof.Active stays true, because "MenuGarage" takes
  // what it does not set itself from "Menu", as "Menu" takes its Intensity of 0.4 from "Default".
  EXPECT_NE(garage, menu);
  EXPECT_FLOAT_EQ(garage->Dof.FocusRange, 3.0f);
  EXPECT_TRUE(garage->Dof.Active) << "from \"Menu\"";
  // The refused switch returns false and leaves the camera on the last good name, "MenuGarage",
  // rather than falling back to "Menu".
  EXPECT_FALSE(cameras.SetAfxCategory("NoSuchCategory"));
  EXPECT_STREQ(shown->GetAfxVirtualCameraName(), "MenuGarage");
}

TEST_F(MenuWorldTest, TheDefaultMenuSetIsOneSimpleAnimatedCameraOf45Degrees) {
  cameralib::MenuCameraMng cameras;
  // A set that was there goes whole.
  cameras.GetSetParams().AddCamera(MemNew<cameralib::CZL_SimpleAnimatedCamera::SZL_Params>());
  cameras.GetSetParams().AddCamera(MemNew<cameralib::CZL_SimpleAnimatedCamera::SZL_Params>());
  // Turns the two parameter entries into two child cameras. Without these the later count of 1
  // would not show that Setup clears an older set; it could be a plain first fill.
  cameras.TakeSet();
  ASSERT_EQ(cameras.GetChildCount(), 2);

  cameras.Setup();
  ASSERT_EQ(cameras.GetSetParams().m_psCameras.Count(), 1);
  // The dynamic_cast gives null for parameters of another type, so the assert below checks the
  // camera's kind as well as its presence.
  const auto* camera = dynamic_cast<const cameralib::CZL_SimpleAnimatedCamera::SZL_Params*>(cameras.GetSetParams().m_psCameras[0]);
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->m_fRadFocal, 45.0f);
  EXPECT_FALSE(camera->m_bShowHelmet);
  EXPECT_FALSE(camera->m_bShowCockpit);
  ASSERT_EQ(cameras.GetSetParams().m_oBehaviours.Count(), 1);
  const auto* external = dynamic_cast<const cameralib::CZL_ExternalSetBehav::SZL_Params*>(cameras.GetSetParams().m_oBehaviours[0]);
  ASSERT_NE(external, nullptr);
  EXPECT_FLOAT_EQ(external->m_fInterpolationDuration, 2.0f);
  // The manager works on its own set parameters and not on a copy, so the two getters return the
  // same address.
  EXPECT_EQ(cameras.GetParams(), &cameras.GetSetParams());
  EXPECT_EQ(cameras.GetChildCount(), 1);
  EXPECT_NE(cameras.GetShownSimpleAnimatedCamera(), nullptr);
  // No categories loaded: the name is not known.
  EXPECT_FALSE(cameras.SetAfxCategory("Menu"));
}

// A camera file that is missing or gives no camera: the menu shows the manager's default camera.
TEST_F(MenuWorldTest, WithoutItsCameraFileTheMenuShowsTheDefaultCamera) {
  // The empty string stands for no file at all, the other text for a file that parses but whose
  // root is no camera. Both have to end in the same default.
  for (const char* content : {"", "<NotACamera/>"}) {
    SCOPED_TRACE(content);
    // The fixture copied a good camera file, so it has to go before each pass.
    std::filesystem::remove("Data/Cameras/MenuCamera.xml");
    if (content[0] != '\0') Write("Data/Cameras/MenuCamera.xml", content);
    // A local and not the fixture's member, because each pass makes a world of its own and
    // releases it at the end of the pass.
    auto* menu = static_cast<MenuWorld*>(MenuWorld::Create());
    ASSERT_TRUE(menu->InitFromScene(kMenuScene));
    ASSERT_TRUE(menu->Load());
    cameralib::MenuCameraMng& cameras = menu->GetMenuCameras();
    ASSERT_EQ(cameras.GetChildCount(), 1);
    EXPECT_NE(cameras.GetShownSimpleAnimatedCamera(), nullptr);
    ASSERT_EQ(cameras.GetSetParams().m_psCameras.Count(), 1);
    const auto* camera =
        dynamic_cast<const cameralib::CZL_SimpleAnimatedCamera::SZL_Params*>(cameras.GetSetParams().m_psCameras[0]);
    ASSERT_NE(camera, nullptr);
    // The same 45 degrees that Setup gives in the test above, which tells the default from the
    // sample file's camera.
    EXPECT_FLOAT_EQ(camera->m_fRadFocal, 45.0f);
    menu->Release();
  }
}

TEST_F(MenuWorldTest, ADescriptorThatDoesNotReadLoadsNothing) {
  world = static_cast<MenuWorld*>(MenuWorld::Create());
  EXPECT_FALSE(world->InitFromScene("Data/Menu/NoSuchMenu.scn"));
  // Load after a failed InitFromScene has to refuse too, and leave the scene count at 0 instead of
  // a half-made world.
  EXPECT_FALSE(world->Load());
  EXPECT_EQ(world->GetSceneCount(), 0);
}

TEST_F(MenuWorldTest, TheKitStepsOncePerUpdateAndANegativeStepReachesItAsZero) {
  // The kit has to be up before the actor, its node and the instance are made and handed to its
  // manager.
  ASSERT_TRUE(GCLib::InitAnimationKit(1024 * 1024));
  world = static_cast<MenuWorld*>(MenuWorld::Create());
  ASSERT_TRUE(world->InitFromScene(kMenuScene));
  ASSERT_TRUE(world->Load());

  AnimKit::Actor* actor = new AnimKit::Actor("MenuRider");
  AnimKit::Node* root = new AnimKit::Node("Root", actor);
  // An index of -1 means that the node has no parent.
  root->SetParentIndex(-1);
  actor->AddNode(root);
  actor->PostCreateInit(true, false, false);
  AnimKit::GetActorManager()->RegisterActor(actor, 0);
  AnimKit::ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(actor, 0, false);
  ASSERT_NE(instance, nullptr);
  StepRecorder recorder;
  instance->SetIsEnabled(true);
  instance->SetCustomCallBack(&recorder);

  // Each pair is the step given and the step expected: 0.25 passes unchanged, -0.5 is raised to 0,
  // and 0 stays 0.
  const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) {
    // Emptied per case, so a size of 1 means one kit step for this Update. A zero step still has
    // to reach the instance; it is not skipped.
    recorder.steps.clear();
    float time = 0.0f, step = c.first;
    world->Update(time, step);
    EXPECT_FLOAT_EQ(world->GetLastKitStep(), c.second) << c.first;
    ASSERT_EQ(recorder.steps.size(), 1u) << c.first;
    EXPECT_FLOAT_EQ(recorder.steps[0], c.second) << c.first;
  }

  // The recorder lives on the stack, so the instance lets go of it before either is destroyed.
  // Then the instance goes before the actor it was made from, and each is unregistered before its
  // delete so that the manager keeps no pointer to freed memory.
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
    // A scene need not have a view of this index; those without one are passed over.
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
  // Without this the test would pass with no view checked at all, since the loop skips scenes that
  // have none.
  EXPECT_GT(views, 0);
  world->ApplyViewportSettings(7);  // an index no view has changes nothing and does not fail
}

}  // namespace menuworld_tests
