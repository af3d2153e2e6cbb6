// The photo mode page: the free camera switched on and off round the page, the snapshot's lock on
// the exit, and the camera's moves and holds told to the page's behaviours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cameralib/CameraMng.h"
#include "flow/macro/MacroController.h"
#include "modules/ModuleInterfaces.h"
#include "screens/race/PauseDialogController.h"
#include "screens/race/PhotoModeController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

// What the page asks of the photo camera, with the number of labels sent by then.
class PhotoFreeCamera : public IFreeCameraModule {
 public:
  // Keeps a reference to the sink, which must outlive the camera; the fixture therefore declares
  // sink first.
  explicit PhotoFreeCamera(const pagetest::LabelSink& sink) : m_sink(sink) {}
  const ClassID& GetClassID() const override {
    static const ClassID s_id("TestPhotoFreeCamera", &IFreeCameraModule::s_ClassID);
    return s_id;
  }
  // The label count makes the order of two separate recorders visible. SetMode(0) before any label
  // gives "mode 0 after 0 label(s)"; had BACK been sent first, it would read "after 1 label(s)".
  void SetMode(KIV::int32 mode) override { calls.push_back("mode " + std::to_string(mode) + Labels()); }
  void ResetEffects() override { calls.push_back("reset" + Labels()); }
  std::vector<std::string> calls;

 private:
  std::string Labels() const { return " after " + std::to_string(m_sink.labels.size()) + " label(s)"; }
  const pagetest::LabelSink& m_sink;
};

// Replaces the measured movement by a value set by the test, so the page's threshold can be tried
// without a race or a real camera.
class PhotoMovingManager : public cameralib::CZL_CameraMng {
 public:
  float GetMovementValue() const override { return value; }
  float value = 0.0f;
};

class PhotoBehaviourRecorder : public Widgets::IActionProvider {
 public:
  // Called from the constructor, this runs the class's own RegisterActions, not one of a further
  // derived class. The handler captures this, so the recorder must not be moved or copied
  // afterwards.
  PhotoBehaviourRecorder() { RegisterActions(); }
  void RegisterActions() override {
    m_send.handler = [this](const Parameters& p) {
      if (p.Count() > 0) sent.push_back(p[0].GetId());
    };
  }
  // A reference has to be returned for any id, so unknown actions get an entry for which no
  // handler was set.
  const ActionEntry& FindAction(const CObjectId& id) const override {
    return id == CObjectId("SendBehaviourAction") ? m_send : m_none;
  }
  std::vector<CObjectId> sent;

 private:
  ActionEntry m_send, m_none;
};

class PhotoModePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pages are made by class name, so their controllers must be registered with the factory
    // before MakePage.
    RegisterRaceScreenControllers(CFSMFactory::GetInstance());
    macro.AddModule(&camera);
    page = pagetest::MakePage("PhotoModeController", &macro, &sink);
    // A fatal failure in SetUp makes the framework skip the test body, so the tests may use page
    // and photo unchecked.
    ASSERT_NE(page, nullptr);
    // A typed view of the same object, owned by page and valid until page is reset.
    photo = static_cast<PhotoModeController*>(page.get());
  }
  void TearDown() override {
    page.reset();
    macro.RemoveModule(&camera);
  }
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  PhotoFreeCamera camera{sink};
  pagetest::PagePtr page;
  PhotoModeController* photo = nullptr;
};

TEST_F(PhotoModePageTest, ThePageSwitchesThePhotoCameraOnAndLeavesItWithTheEffectsResetBeforeGoingBack) {
  EXPECT_EQ(page->GetClassID().GetId(), CObjectId("PhotoModeController"));
  page->OnEnter();
  EXPECT_EQ(camera.calls, std::vector<std::string>{"mode 1 after 0 label(s)"});
  pagetest::Act(*page, "NEXT_PRESET");
  EXPECT_EQ(camera.calls.size(), 1u) << "other actions are ignored";
  pagetest::Act(*page, "EXIT");
  // Both camera calls show 0 labels although BACK is sent in the end, which proves that the mode
  // and the effects are put back before the page asks to leave.
  EXPECT_EQ(camera.calls, (std::vector<std::string>{"mode 1 after 0 label(s)", "mode 0 after 0 label(s)",
                                                    "reset after 0 label(s)"}));
  EXPECT_EQ(sink.labels, pagetest::Labels{"BACK"});
}

TEST_F(PhotoModePageTest, ASnapshotKeepsPhotoModeOnAndLocksTheExit) {
  page->OnEnter();
  pagetest::Act(*page, "TAKE_SNAPSHOT");
  EXPECT_TRUE(photo->IsSnapshotRequested());
  EXPECT_EQ(camera.calls.back(), "mode 2 after 0 label(s)");
  pagetest::Act(*page, "EXIT");
  // The two calls are the mode 1 of entering and the mode 2 of the snapshot; EXIT must add none.
  EXPECT_EQ(camera.calls.size(), 2u);
  EXPECT_TRUE(sink.labels.empty()) << "no way back once a snapshot was asked for";
}

TEST_F(PhotoModePageTest, WithoutTheFreeCameraThePageStillGoesBack) {
  macro.RemoveModule(&camera);
  pagetest::PagePtr alone = pagetest::MakePage("PhotoModeController", &macro, &sink);
  alone->OnEnter();
  pagetest::Act(*alone, "TAKE_SNAPSHOT");
  EXPECT_TRUE(static_cast<PhotoModeController*>(alone.get())->IsSnapshotRequested());
  // A second page is needed because a snapshot request locks the exit of the page that made it.
  pagetest::PagePtr other = pagetest::MakePage("PhotoModeController", &macro, &sink);
  other->OnEnter();
  pagetest::Act(*other, "EXIT");
  EXPECT_EQ(sink.labels, pagetest::Labels{"BACK"});
  EXPECT_TRUE(camera.calls.empty());
  // Put back so that the removal in TearDown finds the state that SetUp left.
  macro.AddModule(&camera);
}

TEST_F(PhotoModePageTest, TheBehavioursHearWhenTheCameraStartsAndStopsMoving) {
  PhotoBehaviourRecorder behaviours;
  page->AddViewProvider(CObjectId("PhotoModePage"), &behaviours);
  page->OnEnter();
  // No race, no manager: nothing to watch.
  page->Update(0.016f);
  EXPECT_TRUE(behaviours.sent.empty());

  PhotoMovingManager manager;
  photo->SetCameraManager(&manager);
  const CObjectId modify("MODIFY_CAMERA_START"), hold("HOLD_CAMERA_START");
  // sent is the whole history, not the step's own message. The repeated 0.5 adds nothing, since a
  // message goes out on a change and not on each update, and the first 0.0 adds nothing because
  // the camera counts as still from the start.
  struct Step {
    float value;
    std::vector<CObjectId> sent;  // all sent so far
  } steps[] = {
      {0.0f, {}},
      {0.5f, {modify}},
      {0.5f, {modify}},
      {0.0f, {modify, hold}},
      {0.0001f, {modify, hold}},  // exactly at the threshold: neither
      {0.0f, {modify, hold}},
      {0.2f, {modify, hold, modify}},
      {0.00005f, {modify, hold, modify, hold}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.value);
    manager.value = step.value;
    // A time step of zero shows that the messages depend on the movement value and not on elapsed
    // time.
    page->Update(0.0f);
    EXPECT_EQ(behaviours.sent, step.sent);
  }
}

}  // namespace
