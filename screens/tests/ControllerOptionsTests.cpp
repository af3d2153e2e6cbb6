// The controller page over the sample input configurations and key scripts, with the engine's input
// manager arranged as the game keeps it: the keyboard is the active device, its "GameActionMap" in
// device slot 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/input/InputConfigurationManager.h"
#include "app/input/InputDeviceObserver.h"
#include "app/input/ZL_InputDeviceSwitcher.h"
#include "db/tests/DbTestSupport.h"
#include "flow/macro/MacroController.h"
#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"
#include "screens/options/ControllerOptionsController.h"
#include "screens/options/OptionsPages.h"
#include "screens/tests/PageTestSupport.h"

namespace {

namespace fs = std::filesystem;

class ControllerOptionsTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    fs::create_directories("Data");
    for (const char* file : {"InputConfiguration.xml", "InputIconConfiguration.xml", "JoyKeyboardScript.qdl", "JoyGameScript1.qdl"}) {
      fs::copy_file(fs::path(ZEPH_SAMPLE_DATA) / file, fs::path("Data") / file);
    }
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    InputConfigurationManager* configurations = InputConfigurationManager::GetInstance();
    ASSERT_TRUE(configurations->LoadGameConfigurations("Data\\InputConfiguration.xml"));
    ASSERT_TRUE(configurations->LoadPlatformConfigurations("Data\\InputIconConfiguration.xml"));
    input.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard);
    input.RegisterDeviceKind(KIV::kInputDeviceKindPad);
    ASSERT_GE(input.LoadActionMap("GameActionMap", "Data\\JoyKeyboardScript.qdl", KIV::kInputKeyboardDevice, nullptr), 0);
    ASSERT_GE(input.LoadActionMap("GameActionMap", "Data\\JoyGameScript1.qdl", 0, nullptr), 0);
    ASSERT_TRUE(input.SwapDevice("GameActionMap", 0, KIV::kInputKeyboardDevice));
    CZL_InputDeviceSwitcher::GetInstance()->SwapTo(KIV::kInputKeyboardDevice);
    InputDeviceObserver::GetInstance()->AttachInputManager(&input);
    InputDeviceObserver::GetInstance()->Update(true);
    RegisterOptionsPageControllers(CFSMFactory::GetInstance());
    page = pagetest::MakePage("ControllerOptionsController", &macro, &sink);
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    page.reset();
    InputDeviceObserver::GetInstance()->AttachInputManager(nullptr);
    KIV::TSingleton<InputDeviceObserver>::DestroyInstance();
    KIV::TSingleton<InputConfigurationManager>::DestroyInstance();
    CZL_InputDeviceSwitcher::GetInstance()->SwapTo(0);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    dbtest::DbFolderTest::TearDown();
  }
  ControllerOptionsController& Page() { return static_cast<ControllerOptionsController&>(*page); }
  int RowOf(const char* actionName) {
    const int action = InputConfigurationManager::ActionFromName(actionName);
    const auto& rows = Page().GetInputInfo().keyRows;
    for (int i = 0; i < rows.Count(); ++i) {
      if (rows[i].action == action) return i;
    }
    return -1;
  }
  static int Code(const char* key) { return KIV::FindInputDataByName(key, KIV::kInputDeviceTypeKeyboard)->m_iCode; }
  // One frame: the keys' states, the engine's action update, the page's update.
  void Frame(std::initializer_list<const char*> down = {}) {
    for (int code = 0; code < KIV::kInputCodeCount; ++code) input.SetInputState(KIV::kInputKeyboardDevice, code, 0);
    for (const char* key : down) input.SetInputState(KIV::kInputKeyboardDevice, Code(key), KIV::kInputFullValue);
    input.Update(1.0f / 60.0f);
    page->Update(1.0f / 60.0f);
  }
  std::string Bound(const char* action) {
    const KIV::SInputAction* found = input.FindInputAction("GameActionMap", KIV::Hash64(action), 0);
    return found != nullptr && found->GetBinding(0) != nullptr ? found->GetBinding(0)->m_szName : "";
  }

  KIV::CInputManager input;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::PagePtr page;
};

TEST_F(ControllerOptionsTest, TheKeyboardsActionsAreListedWithTheirKeys) {
  const ControllerOptionsInputInfo& info = Page().GetInputInfo();
  EXPECT_EQ(info.selectedDevice, KIV::kInputKeyboardDevice);
  EXPECT_EQ(info.deviceName, KIV::TString<char16_t>(u"Keyboard"));
  ASSERT_EQ(info.deviceRows.Count(), 1) << "no pad is connected";
  EXPECT_EQ(info.deviceRows[0].position, 0);
  const int accelerate = RowOf("INPUT_ACCELERATE");
  ASSERT_GE(accelerate, 0);
  EXPECT_EQ(info.keyRows[accelerate].inputCode, Code("KEY_UP"));
  EXPECT_EQ(info.keyRows[accelerate].descriptionTextKey, KIV::TString<char>("CONTROLLER_ACTIONS_KEYBOARD_DESC"));
  EXPECT_TRUE(info.keyRows[accelerate].reassignable);
  const int pause = RowOf("INPUT_PAUSE");
  ASSERT_GE(pause, 0);
  EXPECT_FALSE(info.keyRows[pause].reassignable);
}

TEST_F(ControllerOptionsTest, ARemappedKeyIsTakenOnlyAfterTheStartingButtonIsReleased) {
  const int accelerate = RowOf("INPUT_ACCELERATE");
  pagetest::Act(*page, "START_EDIT", accelerate);
  EXPECT_TRUE(Page().GetInputInfo().editing);
  Frame({"KEY_RETURN"});  // the confirm button that started the edit is still down
  Frame({"KEY_RETURN"});
  EXPECT_TRUE(Page().GetInputInfo().editing);
  Frame({"KEY_ESCAPE"});  // the pause action cannot be reassigned: ignored
  Frame();
  EXPECT_TRUE(Page().GetInputInfo().editing);
  Frame({"KEY_F"});
  Frame({"KEY_F"});
  EXPECT_TRUE(Page().GetInputInfo().editing) << "taken when released";
  Frame();
  EXPECT_FALSE(Page().GetInputInfo().editing);
  EXPECT_TRUE(Page().GetInputInfo().modified);
  EXPECT_EQ(Bound("MODE0_ACCELERATE"), "KEY_F");
  EXPECT_EQ(Page().GetInputInfo().keyRows[accelerate].inputCode, Code("KEY_F"));
  EXPECT_EQ(Bound("MODE0_GOTO_PAUSE"), "KEY_ESCAPE");
}

TEST_F(ControllerOptionsTest, AKeyOfAnotherActionSwapsTheTwoAndUndoRestoresTheWholeMap) {
  const int accelerate = RowOf("INPUT_ACCELERATE");
  const int brake = RowOf("INPUT_FRONTBRAKE");
  pagetest::Act(*page, "START_EDIT", brake);
  Frame();
  Frame({"KEY_UP"});  // the accelerator's key
  Frame();
  EXPECT_FALSE(Page().GetInputInfo().editing);
  EXPECT_EQ(Bound("MODE0_FRONTBRAKE"), "KEY_UP");
  EXPECT_EQ(Bound("MODE0_ACCELERATE"), "KEY_DOWN") << "the other action takes the edited one's key";
  EXPECT_EQ(Page().GetInputInfo().keyRows[accelerate].inputCode, Code("KEY_DOWN"));
  EXPECT_EQ(Page().GetInputInfo().keyRows[brake].inputCode, Code("KEY_UP"));

  pagetest::Act(*page, "DO_CANCEL_MODIFICATIONS");
  EXPECT_TRUE(sink.labels.empty()) << "ignored in the frame the edit ended";
  Frame();
  pagetest::Act(*page, "DO_CANCEL_MODIFICATIONS");
  EXPECT_EQ(sink.labels, (pagetest::Labels{"LOSE_CHANGES_DLG"}));
  pagetest::Act(*page, "DLG_LOSE_YES");
  EXPECT_EQ(sink.labels.back(), "BACK");
  EXPECT_EQ(Bound("MODE0_ACCELERATE"), "KEY_UP");
  EXPECT_EQ(Bound("MODE0_FRONTBRAKE"), "KEY_DOWN");
  EXPECT_FALSE(Page().GetInputInfo().modified);
}

TEST_F(ControllerOptionsTest, LeavingWithoutChangesSendsBackAndPadsComeAndGoFromTheDeviceList) {
  pagetest::Act(*page, "DO_CANCEL_MODIFICATIONS");
  EXPECT_EQ(sink.labels, (pagetest::Labels{"BACK"}));
  ASSERT_TRUE(input.ConnectPad(1));
  input.Update(0.0f);
  InputDeviceObserver::GetInstance()->Update(false);
  const auto& rows = Page().GetInputInfo().deviceRows;
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows[1].deviceKey, 1);
  EXPECT_EQ(rows[1].position, 1);
  EXPECT_EQ(rows[1].nameTextIndex, 1);
  ASSERT_TRUE(input.DisconnectPad(1));
  input.Update(0.0f);
  InputDeviceObserver::GetInstance()->Update(false);
  EXPECT_EQ(Page().GetInputInfo().deviceRows.Count(), 1) << "a disconnected pad is not offered";
}

}  // namespace
