// The controller page over the sample input configurations and key scripts, with the engine's input
// manager arranged as the game keeps it: the keyboard is the active device, its "GameActionMap" in
// device slot 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ZL_App.h"
#include "app/input/InputConfigurationManager.h"
#include "app/input/InputDeviceObserver.h"
#include "app/input/ZL_InputDeviceSwitcher.h"
#include "db/tests/DbTestSupport.h"
#include "flow/macro/MacroController.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/input/InputManager.h"
#include "screens/options/ControllerOptionsController.h"
#include "screens/options/ControllerOptionsView.h"
#include "screens/options/OptionsPages.h"
#include "screens/tests/PageTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs the page controller against a real input manager, without a movie. Tests send actions to
// the page, feed key states frame by frame, and compare three things: the page's record, the
// engine's bindings and the labels sent to the sink.
class ControllerOptionsTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    fs::create_directories("Data");
    for (const char* file : {"InputConfiguration.xml", "InputIconConfiguration.xml", "JoyKeyboardScript.qdl", "JoyGameScript1.qdl"}) {
      // The files are copied into the test's own folder because they are loaded through relative
      // "Data" paths.
      fs::copy_file(fs::path(ZEPH_SAMPLE_DATA) / file, fs::path("Data") / file);
    }
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    InputConfigurationManager* configurations = InputConfigurationManager::GetInstance();
    ASSERT_TRUE(configurations->LoadGameConfigurations("Data\\InputConfiguration.xml"));
    ASSERT_TRUE(configurations->LoadPlatformConfigurations("Data\\InputIconConfiguration.xml"));
    input.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard);
    input.RegisterDeviceKind(KIV::kInputDeviceKindPad);
    // Each script is loaded into its own device's slot first: the keyboard's into the keyboard
    // slot, the pad's into slot 0. SwapDevice then exchanges the two, which is why Bound finds the
    // keyboard's keys in slot 0.
    ASSERT_GE(input.LoadActionMap("GameActionMap", "Data\\JoyKeyboardScript.qdl", KIV::kInputKeyboardDevice, nullptr), 0);
    ASSERT_GE(input.LoadActionMap("GameActionMap", "Data\\JoyGameScript1.qdl", 0, nullptr), 0);
    ASSERT_TRUE(input.SwapDevice("GameActionMap", 0, KIV::kInputKeyboardDevice));
    // The switcher has to name the same device as the swap above, since the tests expect the page
    // to open with the keyboard selected.
    CZL_InputDeviceSwitcher::GetInstance()->SwapTo(KIV::kInputKeyboardDevice);
    InputDeviceObserver::GetInstance()->AttachInputManager(&input);
    // Brought up to date before the page is made, because tests read the device rows straight
    // after SetUp without another update.
    InputDeviceObserver::GetInstance()->Update(true);
    RegisterOptionsPageControllers(CFSMFactory::GetInstance());
    page = pagetest::MakePage("ControllerOptionsController", &macro, &sink, &context);
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    // The page goes first, while the observer, the configurations and the factory it was made with
    // still exist.
    page.reset();
    // The input manager is a member of the fixture, so the observer must drop its pointer before
    // the fixture is destroyed.
    InputDeviceObserver::GetInstance()->AttachInputManager(nullptr);
    KIV::TSingleton<InputDeviceObserver>::DestroyInstance();
    KIV::TSingleton<InputConfigurationManager>::DestroyInstance();
    // The switcher is not destroyed with the other singletons, so its device is set back to 0 for
    // the next test.
    CZL_InputDeviceSwitcher::GetInstance()->SwapTo(0);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    dbtest::DbFolderTest::TearDown();
  }
  ControllerOptionsController& Page() { return static_cast<ControllerOptionsController&>(*page); }
  // Looks a row up by its action, so the tests do not depend on the order of the configuration. An
  // action that is not listed gives -1, which callers check before they index with it.
  int RowOf(const char* actionName) {
    const int action = InputConfigurationManager::ActionFromName(actionName);
    const auto& rows = Page().GetInputInfo().keyRows;
    for (int i = 0; i < rows.Count(); ++i) {
      if (rows[i].action == action) return i;
    }
    return -1;
  }
  // The name must be one the keyboard table knows; the result is used without a null check.
  static int Code(const char* key) { return KIV::FindInputDataByName(key, KIV::kInputDeviceTypeKeyboard)->m_iCode; }
  // One frame: the keys' states, the engine's action update, the page's update.
  void Frame(std::initializer_list<const char*> down = {}) {
    // Clearing the states first means that a key left out of the list counts as released.
    // Frame({"KEY_F"}) followed by Frame() is therefore a complete press and release.
    for (int code = 0; code < KIV::kInputCodeCount; ++code) input.SetInputState(KIV::kInputKeyboardDevice, code, 0);
    for (const char* key : down) input.SetInputState(KIV::kInputKeyboardDevice, Code(key), KIV::kInputFullValue);
    // The engine's actions are updated before the page, so the page sees a key together with the
    // action it triggers. One test below turns this order round on purpose.
    input.Update(1.0f / 60.0f);
    page->Update(1.0f / 60.0f);
  }
  // Reads the first binding from the engine's own map in slot 0 and not from the page's record, so
  // a change shown on the page but not applied would be noticed. A missing action or binding gives
  // an empty string.
  std::string Bound(const char* action) {
    const KIV::SInputAction* found = input.FindInputAction("GameActionMap", KIV::Hash64(action), 0);
    return found != nullptr && found->GetBinding(0) != nullptr ? found->GetBinding(0)->m_szName : "";
  }

  KIV::CInputManager input;
  KIV::MetadataRegistryContext context;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  // Declared last and so destroyed first; the macro controller, the sink and the context it was
  // made with outlive it.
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
  // Holding the button longer changes nothing: a key that was already down when the edit began
  // must not become the new binding.
  Frame({"KEY_RETURN"});
  EXPECT_TRUE(Page().GetInputInfo().editing);
  // This frame also releases KEY_RETURN, because Frame clears the keys it is not given. The
  // capture is open from here on, so KEY_ESCAPE is refused for its own action and not for being
  // too early.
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
  // The record and the engine's map are checked separately, since the page has to update both.
  EXPECT_EQ(Page().GetInputInfo().keyRows[accelerate].inputCode, Code("KEY_F"));
  EXPECT_EQ(Bound("MODE0_GOTO_PAUSE"), "KEY_ESCAPE");
}

TEST_F(ControllerOptionsTest, AKeyOfAnotherActionSwapsTheTwoAndUndoRestoresTheWholeMap) {
  const int accelerate = RowOf("INPUT_ACCELERATE");
  const int brake = RowOf("INPUT_FRONTBRAKE");
  pagetest::Act(*page, "START_EDIT", brake);
  // A frame with nothing held comes first, so that the following press counts as a new one.
  Frame();
  Frame({"KEY_UP"});  // the accelerator's key
  Frame();
  EXPECT_FALSE(Page().GetInputInfo().editing);
  // The brake had KEY_DOWN and the accelerator KEY_UP. Giving KEY_UP to the brake leaves the
  // accelerator without a key, so it receives KEY_DOWN and neither action ends up unbound.
  EXPECT_EQ(Bound("MODE0_FRONTBRAKE"), "KEY_UP");
  EXPECT_EQ(Bound("MODE0_ACCELERATE"), "KEY_DOWN") << "the other action takes the edited one's key";
  EXPECT_EQ(Page().GetInputInfo().keyRows[accelerate].inputCode, Code("KEY_DOWN"));
  EXPECT_EQ(Page().GetInputInfo().keyRows[brake].inputCode, Code("KEY_UP"));

  pagetest::Act(*page, "DO_CANCEL_MODIFICATIONS");
  EXPECT_TRUE(sink.labels.empty()) << "ignored in the frame the edit ended";
  // The page has to see one more update before it accepts commands again; otherwise the key press
  // that ended the edit could also leave the page.
  Frame();
  pagetest::Act(*page, "DO_CANCEL_MODIFICATIONS");
  EXPECT_EQ(sink.labels, (pagetest::Labels{"LOSE_CHANGES_DLG"}));
  pagetest::Act(*page, "DLG_LOSE_YES");
  EXPECT_EQ(sink.labels.back(), "BACK");
  // Both actions return to their first keys although only the brake was edited, so the undo has to
  // cover the action that was changed by the swap as well.
  EXPECT_EQ(Bound("MODE0_ACCELERATE"), "KEY_UP");
  EXPECT_EQ(Bound("MODE0_FRONTBRAKE"), "KEY_DOWN");
  EXPECT_FALSE(Page().GetInputInfo().modified);
}

// A key pressed within the frame (after the engine's action update, as a scripted press is) is seen
// before its action: it is still the other action's, so the two swap, and the key of an action that
// cannot be reassigned is still ignored.
TEST_F(ControllerOptionsTest, AKeySeenBeforeItsActionIsStillAnotherActionsKey) {
  const int accelerate = RowOf("INPUT_ACCELERATE");
  const int shiftUp = RowOf("INPUT_SHIFTUP");
  ASSERT_GE(shiftUp, 0);
  const auto pressWithinFrame = [&](const char* key) {
    // The state is set after the engine's last update, so the page sees the key down while its
    // action is still idle. The first Frame then lets the engine catch up and the second one
    // releases the key.
    input.SetInputState(KIV::kInputKeyboardDevice, Code(key), KIV::kInputFullValue);
    page->Update(1.0f / 60.0f);
    Frame({key});
    Frame();
  };
  pagetest::Act(*page, "START_EDIT", accelerate);
  Frame();
  pressWithinFrame("KEY_ESCAPE");
  EXPECT_TRUE(Page().GetInputInfo().editing) << "the pause key is not taken";
  EXPECT_EQ(Bound("MODE0_GOTO_PAUSE"), "KEY_ESCAPE");
  pressWithinFrame("KEY_A");
  EXPECT_FALSE(Page().GetInputInfo().editing);
  EXPECT_EQ(Bound("MODE0_ACCELERATE"), "KEY_A");
  // KEY_A belonged to the shift and KEY_UP to the accelerator. Had the page judged by active
  // actions alone, KEY_A would have looked free and both actions would have ended up on it.
  EXPECT_EQ(Bound("MODE0_SHIFTUP"), "KEY_UP") << "the shift takes the accelerator's former key";
  EXPECT_EQ(Page().GetInputInfo().keyRows[shiftUp].inputCode, Code("KEY_UP"));
}

TEST_F(ControllerOptionsTest, LeavingWithoutChangesSendsBackAndPadsComeAndGoFromTheDeviceList) {
  pagetest::Act(*page, "DO_CANCEL_MODIFICATIONS");
  EXPECT_EQ(sink.labels, (pagetest::Labels{"BACK"}));
  ASSERT_TRUE(input.ConnectPad(1));
  // A connection reaches the page in two steps: the manager's update takes it in, then the
  // observer's update reports it. Leaving out either one would leave the device rows as they were.
  input.Update(0.0f);
  InputDeviceObserver::GetInstance()->Update(false);
  const auto& rows = Page().GetInputInfo().deviceRows;
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows[1].deviceKey, 1);
  // The pad sits in slot 1 but is the only one connected, so it gets place 1, right after the
  // keyboard. Places count the connected devices, while deviceKey keeps the slot.
  EXPECT_EQ(rows[1].position, 1);
  EXPECT_EQ(rows[1].nameTextIndex, 1);
  ASSERT_TRUE(input.DisconnectPad(1));
  input.Update(0.0f);
  InputDeviceObserver::GetInstance()->Update(false);
  EXPECT_EQ(Page().GetInputInfo().deviceRows.Count(), 1) << "a disconnected pad is not offered";
}

// While a key is awaited the page's command buttons are off; they come back when the key is taken,
// and when a device ends the edit. The wheel's button stays off for the keyboard.
TEST_F(ControllerOptionsTest, TheCommandButtonsAreOffWhileAKeyIsAwaited) {
  // The buttons that switch together with an edit. PCBTN_extra2 is kept out because it depends on
  // the kind of device chosen.
  const char* const commands[] = {"PCBTN_back", "PCBTN_confirm", "PCBTN_extra1", "PCBTN_start"};
  for (const char* button : commands) EXPECT_TRUE(Page().IsNavButtonEnabled(button)) << button;
  EXPECT_FALSE(Page().IsNavButtonEnabled("PCBTN_extra2")) << "the keyboard is no wheel";
  EXPECT_FALSE(Page().IsNavButtonEnabled("PCBTN_extra3"));

  pagetest::Act(*page, "START_EDIT", RowOf("INPUT_ACCELERATE"));
  for (const char* button : commands) EXPECT_FALSE(Page().IsNavButtonEnabled(button)) << button;
  Frame();
  Frame({"KEY_F"});
  Frame();
  ASSERT_FALSE(Page().GetInputInfo().editing);
  for (const char* button : commands) EXPECT_TRUE(Page().IsNavButtonEnabled(button)) << button;

  // A second edit with no key pressed: this time only the new device can end it, so the buttons
  // must come back on that path too.
  pagetest::Act(*page, "START_EDIT", RowOf("INPUT_ACCELERATE"));
  Frame();
  ASSERT_TRUE(input.ConnectPad(1));
  input.Update(0.0f);
  InputDeviceObserver::GetInstance()->Update(false);
  EXPECT_FALSE(Page().GetInputInfo().editing) << "a device ends the edit";
  for (const char* button : commands) EXPECT_TRUE(Page().IsNavButtonEnabled(button)) << button;
}

// A pad plugged in after a change asks once whether the changes count; "no" forgets them, so
// leaving asks nothing (the bindings stay as changed). A pad plugged in without a change asks nothing.
TEST_F(ControllerOptionsTest, ADevicePluggedInAfterAChangeAsksOnceWhetherTheChangesCount) {
  // Connects or disconnects a pad and carries the event through to the page. The assertion inside
  // leaves only this lambda, so a failure is reported but the test goes on.
  const auto plug = [&](int slot, bool in) {
    ASSERT_TRUE(in ? input.ConnectPad(slot) : input.DisconnectPad(slot));
    input.Update(0.0f);
    InputDeviceObserver::GetInstance()->Update(false);
  };
  plug(1, true);
  EXPECT_TRUE(sink.labels.empty()) << "nothing changed yet";
  // Unplugged again so that the plug after the edit is a new connection and raises its event.
  plug(1, false);

  pagetest::Act(*page, "START_EDIT", RowOf("INPUT_ACCELERATE"));
  Frame();
  Frame({"KEY_F"});
  Frame();
  ASSERT_TRUE(Page().GetInputInfo().modified);
  plug(1, true);
  EXPECT_EQ(sink.labels, (pagetest::Labels{"SHOW_NEW_DEVICE_DLG"}));
  plug(2, true);
  EXPECT_EQ(sink.labels.size(), 1u) << "asked once";

  pagetest::Act(*page, "SAVE_OLD_CHANGES_NO");
  EXPECT_FALSE(Page().GetInputInfo().modified);
  EXPECT_EQ(Page().GetInputInfo().deviceRows.Count(), 3) << "the rows are built again";
  // The edit ended in the page's last update, and a leave command is ignored until another one has
  // run.
  Frame();
  pagetest::Act(*page, "DO_CANCEL_MODIFICATIONS");
  EXPECT_EQ(sink.labels.back(), "BACK");
  // Forgetting the changes only clears the mark that they exist; unlike the answer "DLG_LOSE_YES",
  // it does not put the old key back.
  EXPECT_EQ(Bound("MODE0_ACCELERATE"), "KEY_F");
}

// The view reads the page's record as "Controller/InputInfo": a row per action, the focus on the
// first row that can be reassigned, the reset button after the last row, the keyboard's key names.
TEST_F(ControllerOptionsTest, TheViewShowsThePagesRecordAndFollowsAnEdit) {
  // Made without a movie, so the test looks at the view's row records and not at clips.
  ControllerOptionsView view(nullptr, "ControllerOptionsPage", nullptr);
  // The addresses are compared because the view must read the page's own record through the
  // context, not a copy that could fall behind.
  ASSERT_EQ(ControllerOptionsView::FindInputInfo(&context), &Page().GetInputInfo());
  view.RequestData(&context);
  const ControllerOptionsInputInfo& info = Page().GetInputInfo();
  ASSERT_GT(info.keyRows.Count(), 0);
  EXPECT_EQ(view.GetSelectorPosition(), 0) << "the keyboard is the selector's first entry";
  EXPECT_EQ(view.GetResetRow(), info.keyRows.Count());
  EXPECT_EQ(view.GetRow(view.GetResetRow()).menuTextKey, KIV::TString<char>("RESET_TO_DEFAULT"));
  const int accelerate = RowOf("INPUT_ACCELERATE");
  const int pause = RowOf("INPUT_PAUSE");
  EXPECT_EQ(view.GetRow(accelerate).state, ControllerOptionsView::kRowDefault);
  EXPECT_EQ(view.GetRow(pause).state, ControllerOptionsView::kRowDisabled);
  EXPECT_FALSE(view.GetRow(pause).selectable);
  EXPECT_EQ(view.GetRow(accelerate).value.GetText(nullptr), KIV::TString<char16_t>(u"Up")) << "the key's own name";
  EXPECT_EQ(view.GetRow(accelerate).menuTextKey, info.keyRows[accelerate].actionNamesTextKey);
  EXPECT_EQ(view.GetRow(accelerate).menuTextIndex, info.keyRows[accelerate].action);
  EXPECT_FALSE(view.IsHintShown());

  pagetest::Act(*page, "START_EDIT", accelerate);
  // The view does not refresh itself in this test; each change of the record needs a new
  // RequestData before the rows are compared.
  view.RequestData(&context);
  EXPECT_TRUE(view.IsHintShown());
  EXPECT_EQ(view.GetRow(accelerate).state, ControllerOptionsView::kRowSelected);
  EXPECT_FALSE(view.GetRow(accelerate).valueShown) << "the edited row waits for its new key";
  EXPECT_TRUE(view.GetRow(accelerate).icon.IsEmpty());
  Frame();
  Frame({"KEY_F"});
  Frame();
  view.RequestData(&context);
  EXPECT_FALSE(view.IsHintShown());
  EXPECT_EQ(view.GetRow(accelerate).value.GetText(nullptr), KIV::TString<char16_t>(u"F"));
  // The data was requested three times by now, so a library loaded on each request would push the
  // count above the number of libraries.
  EXPECT_EQ(view.GetLibraryLoads(), static_cast<int>(view.GetLoadedLibraries().size())) << "each library loaded once";

  // The info reference points into the page and must not be used after this line; the context
  // lives on and may only lose its entry.
  page.reset();
  EXPECT_EQ(ControllerOptionsView::FindInputInfo(&context), nullptr) << "the page's entry leaves with it";
}

// A record made by hand: rows beyond 26 are not shown, a pad's values are the pads' key names, a
// row without an action name stays hidden, no device row disables the selector.
TEST(ControllerOptionsViewTest, RowsDevicesAndTheSelectorFollowTheRecord) {
  ControllerOptionsInputInfo info;
  info.selectedDevice = 1;
  info.iconLibrary = "PadIcons";
  // Thirty rows run four past the 26 the view holds. Row 3 has no action name and row 5 cannot be
  // reassigned, and the codes start at 6, so row 0 must show key name 6.
  for (int i = 0; i < 30; ++i) {
    ControllerKeyRow row;
    row.actionNamesTextKey = i == 3 ? "" : "CONTROLLER_ACTIONS_PAD";
    row.action = static_cast<KIV::int16>(i);
    row.inputCode = 6 + i;
    row.reassignable = i != 5;
    info.keyRows.PushBack(row);
  }
  // Key 4 is the keyboard and goes to place 0; pads 0 and 1 go to places 1 and 2. With device 1
  // selected the selector must therefore stand at 2, and place 4, which has no row, reads as not
  // connected.
  for (int key : {4, 0, 1}) {
    ControllerDeviceRow device;
    device.deviceKey = key;
    device.position = key == 4 ? 0 : key + 1;
    device.nameTextKey = "INPUT_DEVICES_NAMES";
    device.nameTextIndex = key == 4 ? 0 : key + 1;
    info.deviceRows.PushBack(device);
  }
  ControllerOptionsView view(nullptr, "ControllerOptionsPage", nullptr);
  view.Show(info);
  EXPECT_EQ(view.GetSelectorPosition(), 2);
  EXPECT_FALSE(view.IsDeviceMissing());
  EXPECT_EQ(view.GetRow(25).state, ControllerOptionsView::kRowDefault);
  EXPECT_EQ(view.GetResetRow(), -1) << "26 rows fill the list";
  EXPECT_EQ(view.GetRow(0).value.GetKey(), CObjectId("JOY_KEY_NAMES"));
  EXPECT_EQ(view.GetRow(0).value.GetRow(), 6);
  EXPECT_EQ(view.GetRow(3).state, ControllerOptionsView::kRowHidden);
  EXPECT_EQ(view.GetRow(5).state, ControllerOptionsView::kRowDisabled);
  EXPECT_EQ(view.GetFocusRow(), 0);
  EXPECT_EQ(view.GetDeviceText(2).GetKey(), CObjectId("INPUT_DEVICES_NAMES"));
  EXPECT_EQ(view.GetDeviceText(4).GetKey(), CObjectId("DEVICE_NOT_CONNECTED"));
  view.Show(info);
  EXPECT_EQ(view.GetLibraryLoads(), 1) << "a library already loaded is not loaded again";

  info.keyRows.Clear();
  info.keyRows.PushBack(ControllerKeyRow{});
  info.keyRows[0].actionNamesTextKey = "CONTROLLER_ACTIONS_PAD";
  info.keyRows[0].reassignable = true;
  view.Show(info);
  EXPECT_EQ(view.GetResetRow(), 1) << "the reset button follows the last row";
  // The key row is still in the record, but with no device to match, the reset button moves up
  // from row 1 to row 0.
  info.deviceRows.Clear();
  view.Show(info);
  EXPECT_EQ(view.GetSelectorPosition(), -1);
  EXPECT_TRUE(view.IsDeviceMissing());
  EXPECT_EQ(view.GetRow(0).menuTextKey, KIV::TString<char>("RESET_TO_DEFAULT")) << "no key row without the device";
}

// Two pads, each with its own bindings, through the game's own input manager: choosing the second
// pad brings its maps into the game's slot and the page lists its keys; giving up the changes puts
// the first pad back.
class ControllerTwoPadsTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    fs::create_directories("Data");
    for (const char* file : {"InputConfiguration.xml", "InputIconConfiguration.xml", "JoyGameScript1.qdl"}) {
      fs::copy_file(fs::path(ZEPH_SAMPLE_DATA) / file, fs::path("Data") / file);
    }
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    InputConfigurationManager* configurations = InputConfigurationManager::GetInstance();
    ASSERT_TRUE(configurations->LoadGameConfigurations("Data\\InputConfiguration.xml"));
    ASSERT_TRUE(configurations->LoadPlatformConfigurations("Data\\InputIconConfiguration.xml"));
    ASSERT_TRUE(engine.RegisterInputDevice(KIV::kInputDeviceKindKeyboard));
    ASSERT_TRUE(engine.RegisterInputDevice(KIV::kInputDeviceKindPad));
    // The engine is published through the app object, and its own input manager is used
    // throughout. Both are members of the fixture, so TearDown has to clear the app pointer again.
    app.SetEngine(&engine);
    CZL_App::SetApp(&app);
    for (int slot : {0, 1}) {
      ASSERT_GE(Input().LoadActionMap("GameActionMap", "Data\\JoyGameScript1.qdl", slot, nullptr), 0);
      ASSERT_TRUE(Input().ConnectPad(slot));
    }
    // The second pad accelerates with X.
    const KIV::SInputData* x = KIV::FindInputDataByName("PAD_X", KIV::kInputDeviceTypePad);
    // Both slots were loaded from the same script. Without this one difference a swap of the two
    // maps could not be seen.
    ASSERT_TRUE(Input().ChangeInputAction("GameActionMap", KIV::Hash64("MODE0_ACCELERATE"), 1, &x, 1));
    Input().Update(0.0f);
    CZL_InputDeviceSwitcher::GetInstance()->SwapTo(0);
    InputDeviceObserver::GetInstance()->AttachInputManager(&Input());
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
    // Cleared only after the page is gone and the observer is detached, so neither outlives the
    // app it was set up with.
    CZL_App::SetApp(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    dbtest::DbFolderTest::TearDown();
  }
  KIV::CInputManager& Input() { return *engine.GetInputManager(); }
  ControllerOptionsController& Page() { return static_cast<ControllerOptionsController&>(*page); }
  // Takes the slot and not the action, because these tests ask which pad's maps lie where: PAD_X
  // marks the second pad's and PAD_RIGHT_TRIGGER the first one's.
  std::string Bound(int slot) {
    const KIV::SInputAction* found = Input().FindInputAction("GameActionMap", KIV::Hash64("MODE0_ACCELERATE"), slot);
    return found != nullptr && found->GetBinding(0) != nullptr ? found->GetBinding(0)->m_szName : "";
  }
  int AcceleratorCode() {
    const int action = InputConfigurationManager::ActionFromName("INPUT_ACCELERATE");
    for (const ControllerKeyRow& row : Page().GetInputInfo().keyRows) {
      if (row.action == action) return row.inputCode;
    }
    return -1;
  }
  static int PadCode(const char* name) { return KIV::FindInputDataByName(name, KIV::kInputDeviceTypePad)->m_iCode; }

  // Declared before app, which points to it, and so destroyed after it.
  KIV::CEngine engine;
  CZL_App app;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::PagePtr page;
};

TEST_F(ControllerTwoPadsTest, ChoosingTheOtherPadSwapsItsKeysInAndGivingUpPutsTheFirstBack) {
  const auto& devices = Page().GetInputInfo().deviceRows;
  ASSERT_EQ(devices.Count(), 3) << "the keyboard and two pads";
  EXPECT_EQ(Page().GetInputInfo().selectedDevice, 0);
  EXPECT_EQ(AcceleratorCode(), PadCode("PAD_RIGHT_TRIGGER"));

  // The value is a place in the selector and not a slot: 0 is the keyboard, 1 the pad in slot 0
  // and 2 the pad in slot 1.
  pagetest::Act(*page, "DEVICE_CHANGED", 2);  // the second pad's place in the selector
  EXPECT_EQ(Page().GetInputInfo().selectedDevice, 1);
  EXPECT_EQ(CZL_InputDeviceSwitcher::GetInstance()->GetDevice(), 1);
  EXPECT_EQ(Bound(0), "PAD_X") << "the game's slot holds the second pad's maps";
  EXPECT_EQ(Bound(1), "PAD_RIGHT_TRIGGER") << "and the first pad's went to its own slot";
  EXPECT_EQ(AcceleratorCode(), PadCode("PAD_X"));
  // Choosing another device already counts as a change, because it moves maps between slots. That
  // is why leaving below asks first.
  EXPECT_TRUE(Page().GetInputInfo().modified);

  pagetest::Act(*page, "DO_CANCEL_MODIFICATIONS");
  EXPECT_EQ(sink.labels, (pagetest::Labels{"LOSE_CHANGES_DLG"}));
  pagetest::Act(*page, "DLG_LOSE_YES");
  EXPECT_EQ(sink.labels.back(), "BACK");
  EXPECT_EQ(CZL_InputDeviceSwitcher::GetInstance()->GetDevice(), 0);
  // Giving up must undo the swap in both slots and switch the device back; doing only one of these
  // would leave the first pad playing with the second one's keys.
  EXPECT_EQ(Bound(0), "PAD_RIGHT_TRIGGER");
  EXPECT_EQ(Bound(1), "PAD_X");
}

// Unplugging the chosen pad asks for it once (another pad going asks nothing); once it is back,
// "RETRY_NO_DEVICE" lists its rows again.
TEST_F(ControllerTwoPadsTest, UnpluggingTheChosenPadAsksForItAndRetryLooksAgain) {
  const auto plug = [&](int slot, bool in) {
    ASSERT_TRUE(in ? Input().ConnectPad(slot) : Input().DisconnectPad(slot));
    Input().Update(0.0f);
    InputDeviceObserver::GetInstance()->Update(false);
  };
  ASSERT_EQ(Page().GetInputInfo().selectedDevice, 0);
  // The other pad goes first, so the check shows that the request depends on which pad left and
  // not on a pad leaving at all.
  plug(1, false);
  EXPECT_TRUE(sink.labels.empty()) << "not the chosen pad";
  plug(0, false);
  EXPECT_EQ(sink.labels, (pagetest::Labels{"NO_DEVICE_DLG"}));
  ControllerOptionsView view(nullptr, "ControllerOptionsPage", nullptr);
  view.Show(Page().GetInputInfo());
  EXPECT_TRUE(view.IsDeviceMissing());

  plug(0, true);
  pagetest::Act(*page, "RETRY_NO_DEVICE");
  // Neither the returning pad nor the retry adds a label; the one in the sink is still the request
  // from the unplugging.
  EXPECT_EQ(sink.labels.size(), 1u);
  ASSERT_GT(Page().GetInputInfo().keyRows.Count(), 0);
  EXPECT_EQ(AcceleratorCode(), PadCode("PAD_RIGHT_TRIGGER"));
  view.Show(Page().GetInputInfo());
  EXPECT_FALSE(view.IsDeviceMissing());
}

// The page's device selector ("DEVICE") runs over the connected devices only: with the first pad
// gone, a move right from the keyboard chooses the second pad and brings its maps in; a move past
// the last device keeps it.
TEST_F(ControllerTwoPadsTest, TheDeviceSelectorOffersOnlyConnectedDevices) {
  // The change goes out as an event through the registry, as a moved selector sends it, and not as
  // an action on the page.
  const auto move = [](float value) {
    Widgets::ProgressEventParam param;
    param.m_szName = "DEVICE";
    param.m_fValue = value;
    EventRegistry::GetInstance()->RaiseEvent(Screens::kProgressChanged, Widgets::ProgressEventParam::GetMetadata(), &param);
  };
  page->OnEnter();
  ASSERT_TRUE(Input().DisconnectPad(0));
  Input().Update(0.0f);
  InputDeviceObserver::GetInstance()->Update(false);
  ASSERT_EQ(Page().GetInputInfo().deviceRows.Count(), 2) << "the keyboard and the second pad";

  // The value indexes the connected devices: 0 is the keyboard (key 4) and 1 the pad in slot 1.
  // With two rows in the list, 2 and 3 lie outside it and leave the choice alone.
  move(0.0f);
  EXPECT_EQ(Page().GetInputInfo().selectedDevice, 4) << "the keyboard";
  move(1.0f);
  EXPECT_EQ(Page().GetInputInfo().selectedDevice, 1) << "the second pad, not the one that went";
  EXPECT_EQ(Bound(0), "PAD_X") << "the game's slot holds the second pad's maps";
  move(2.0f);
  EXPECT_EQ(Page().GetInputInfo().selectedDevice, 1) << "nothing past the last device";
  move(3.0f);
  EXPECT_EQ(Page().GetInputInfo().selectedDevice, 1);
}

// Only a wheel has further settings: the extra button's "ADVANCED_SETTINGS" sends that label for the
// chosen wheel, and nothing for a pad or while a key is awaited.
TEST_F(ControllerTwoPadsTest, TheExtraButtonOpensFurtherSettingsOnlyForAWheel) {
  // The wheel flag is part of the description given on connecting, so the pad has to be taken out
  // and put back in as a wheel.
  ASSERT_TRUE(Input().DisconnectPad(1));
  KIV::SInputPadDesc wheel;
  wheel.m_bWheel = true;
  ASSERT_TRUE(Input().ConnectPad(1, wheel));
  Input().Update(0.0f);
  InputDeviceObserver::GetInstance()->Update(false);
  // Drops labels sent while the devices were being exchanged, so the checks below hear only the
  // extra button.
  sink.labels.clear();

  EXPECT_FALSE(Page().IsNavButtonEnabled("PCBTN_extra2")) << "the first pad is no wheel";
  pagetest::Act(*page, "ADVANCED_SETTINGS");
  EXPECT_TRUE(sink.labels.empty());

  pagetest::Act(*page, "DEVICE_CHANGED", 2);
  ASSERT_EQ(Page().GetInputInfo().selectedDevice, 1);
  ASSERT_TRUE(Page().GetInputInfo().wheel);
  EXPECT_TRUE(Page().IsNavButtonEnabled("PCBTN_extra2"));
  pagetest::Act(*page, "START_EDIT", 0);
  EXPECT_TRUE(Page().IsNavButtonEnabled("PCBTN_extra2")) << "it follows the wheel, even while a key is awaited";
  pagetest::Act(*page, "ADVANCED_SETTINGS");
  EXPECT_TRUE(sink.labels.empty()) << "the press belongs to the capture";

  Input().Update(0.0f);
  page->Update(1.0f / 60.0f);
  InputDeviceObserver::GetInstance()->Update(false);
  // The pad that leaves is not the chosen wheel, so the edit ends while the wheel stays selected
  // and its button can be tried again.
  ASSERT_TRUE(Input().DisconnectPad(0));  // a device event ends the edit
  Input().Update(0.0f);
  InputDeviceObserver::GetInstance()->Update(false);
  ASSERT_FALSE(Page().GetInputInfo().editing);
  // The command would still be ignored in the frame that ended the edit, so one page update has to
  // pass first.
  page->Update(1.0f / 60.0f);
  // The device event may have sent a label of its own, since choosing the wheel counted as a
  // change; it is dropped before the last check.
  sink.labels.clear();
  pagetest::Act(*page, "ADVANCED_SETTINGS");
  EXPECT_EQ(sink.labels, (pagetest::Labels{"ADVANCED_SETTINGS"}));
}

}  // namespace
