// The input configuration: action names, the game and platform configurations read from XML, the
// lookups and lists, and the sample configuration of the game folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/input/InputConfigurationManager.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/files/RamDrive.h"
#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace inputconfigtest {

namespace fs = std::filesystem;

// Copies the characters into a std::u16string, so comparisons look at the text and not at the
// address.
std::u16string Wide(const InputConfigName& name) { return std::u16string(name.c_str()); }

// Building a std::string from a null pointer is undefined. Null becomes the visible text "<null>"
// instead, so a missing value fails a comparison with a readable message.
std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string("<null>"); }

// Copies the actions in stored order into a std::vector, so the tests can compare the whole list,
// order and repeats included, with a literal.
std::vector<int> Actions(const DefaultGameControllerOptionsHelper& configuration) {
  KIV::CGrowableArray<KIV::int32> actions;
  configuration.GetActions(actions);
  return std::vector<int>(actions.begin(), actions.end());
}

// Keeps the order and the repeats of the list. The list tests rely on both, since a configuration
// may stand in it twice.
std::vector<std::u16string> Names(const InputConfigurationManager::ConfigurationList& list) {
  std::vector<std::u16string> names;
  for (const DefaultGameControllerOptionsHelper* configuration : list) names.push_back(Wide(configuration->GetName()));
  return names;
}

// The fixtures of data/input, parsed from their text through the folders device.
class InputConfigTest : public ::testing::Test {
 protected:
  // Changes three things that outlive one test: the default file device, the options of the shared
  // XML manager and the working directory. The old options and directory are stored before they
  // are overwritten, so that TearDown can put them back.
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    ASSERT_NE(CZL_XmlMng::GetInstance(), nullptr);
    // Must be read before the next call; read after it, the member would hold the test's own
    // option and TearDown would restore nothing.
    m_savedOptions = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    m_previous = fs::current_path();
    const char* data = std::getenv("ZEPH_TEST_DATA");
    // The tests name their files without a folder, such as "GameConfigs.xml", so the fixture
    // folder has to be the working directory. Without ZEPH_TEST_DATA the path is relative to the
    // directory the test starts in, which is why TearDown must go back: the next SetUp would
    // otherwise look for "data/input" inside data/input.
    fs::current_path(fs::path(data != nullptr ? data : "data") / "input");
  }
  void TearDown() override {
    CZL_XmlMng::GetInstance()->SetOptions(m_savedOptions);
    if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
    fs::current_path(m_previous);
    // The switch is static and would carry over into later tests. The motion test turns it on and
    // begins by expecting left and right to be reassignable, which needs it off.
    GameControllerOptionsHelper::SetMotionEnabled(false);
  }

  KIV::uint32 m_savedOptions = 0;
  fs::path m_previous;
};

// --- action names

TEST(InputActionNames, NamesGiveTheirNumbersIgnoringCase) {
  struct Case {
    const char* name;
    int action;
  };
  // The placeholders are numbered in sequence: number n is action 45 + n, so 1 gives 46, 10 gives
  // 55 and 15 gives 60. The result 61, equal to INPUT_ACTION_COUNT, stands for every text that is
  // not a name, null included.
  for (const Case& c : {Case{"INPUT_ACCELERATE", 0}, Case{"input_respawn", 25}, Case{"Input_Respawn", 25},
                        Case{"INPUT_REWIND", 36}, Case{"INPUT_SIDE_VIEW", 20}, Case{"INPUT_SIDE_VIEW_D", 24},
                        Case{"INPUT_EXTRA1", 26}, Case{"INPUT_TRICK_4", 35}, Case{"INPUT_PLACEHOLDER_1", 46},
                        Case{"input_placeholder_10", 55}, Case{"INPUT_PLACEHOLDER_15", 60},
                        // Not names: prefixes, extensions, blanks, the unnamed numbers and nothing.
                        Case{"INPUT_SIDE_VIEW_", 61}, Case{"INPUT_REWIND ", 61}, Case{"INPUT_PLACEHOLDER_16", 61},
                        Case{"INPUT_ACCELERATE_2", 61}, Case{"INPUT", 61}, Case{"", 61}, Case{nullptr, 61}}) {
    EXPECT_EQ(InputConfigurationManager::ActionFromName(c.name), c.action) << Text(c.name);
  }
}

// --- game configurations

TEST_F(InputConfigTest, GameConfigurationsByModeAndName) {
  InputConfigurationManager manager;
  ASSERT_TRUE(manager.LoadGameConfigurations("GameConfigs.xml"));
  // Counts the modes present, not the highest key: the lookups below find configurations in modes
  // 0 and 3, and none in mode 1.
  EXPECT_EQ(manager.GetModeCount(), 2);

  // The second "B" replaced the first; placeholders are actions but not counted.
  const DefaultGameControllerOptionsHelper* b = manager.FindGameConfiguration(u"B", 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Wide(b->GetName()), u"B");
  EXPECT_STREQ(b->GetKeyScript(), "Data\\Input\\B.qdl");
  EXPECT_STREQ(b->GetActionNamesTextEntry(), "ACTIONS_B");
  // 48 is the third placeholder (45 + 3). It stays in the list at its place, so the list has three
  // entries while the count below is 2.
  EXPECT_EQ(Actions(*b), (std::vector<int>{INPUT_RESPAWN, 48, INPUT_REWIND}));
  EXPECT_EQ(b->GetActionCount(), 2);
  // Only "Action" entries name unreassignable actions.
  ASSERT_EQ(b->GetUnreassignableActions().Count(), 1);
  EXPECT_FALSE(b->IsReassignable(INPUT_REWIND));
  // B has no pause action at all, yet the answer is true. IsReassignable tells only that an action
  // is not barred, not that the configuration contains it.
  EXPECT_TRUE(b->IsReassignable(INPUT_PAUSE));
  EXPECT_FALSE(b->IsWheel());
  EXPECT_FALSE(b->IsMove());

  // Element and attribute names in any case; an unknown action is 61.
  const DefaultGameControllerOptionsHelper* a = manager.FindGameConfiguration(u"A", 0);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->IsWheel());
  EXPECT_FALSE(a->IsMove());
  EXPECT_STREQ(a->GetKeyScript(), "Data\\Input\\A.qdl");
  // A configuration without this text gives an empty string, not null; EXPECT_STREQ would fail on
  // null. The platform libraries further down behave the other way.
  EXPECT_STREQ(a->GetActionNamesTextEntry(), "");
  // The unknown name is kept as INPUT_ACTION_COUNT and is counted too, giving 3. Code that uses an
  // action as an index has to check its range first.
  EXPECT_EQ(Actions(*a), (std::vector<int>{INPUT_LEFT, INPUT_RIGHT, INPUT_ACTION_COUNT}));
  EXPECT_EQ(a->GetActionCount(), 3);

  // "IsWheel" other than 1 is no wheel; actions of every list, the count of the last one.
  const DefaultGameControllerOptionsHelper* m = manager.FindGameConfiguration(u"M", 0);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->IsWheel());
  EXPECT_TRUE(m->IsMove());
  EXPECT_EQ(Actions(*m), (std::vector<int>{INPUT_ACCELERATE, INPUT_STEER, INPUT_PAUSE, INPUT_SCRUB, 60}));
  // The list above holds five actions while the count is 1, so GetActionCount is not the length of
  // the list and must not bound a loop over it.
  EXPECT_EQ(m->GetActionCount(), 1);

  // Lookups are exact: the mode, then the name (ordinal, case counts).
  EXPECT_NE(manager.FindGameConfiguration(u"A", 3), nullptr);
  EXPECT_EQ(manager.FindGameConfiguration(u"B", 3), nullptr);
  EXPECT_EQ(manager.FindGameConfiguration(u"a", 0), nullptr);
  EXPECT_EQ(manager.FindGameConfiguration(u"A", 1), nullptr);
  EXPECT_EQ(manager.FindGameConfiguration(nullptr, 0), nullptr);
  // Game and platform configurations are separate sets: a name loaded as one is not found as the
  // other.
  EXPECT_EQ(manager.FindPlatformConfiguration(u"A"), nullptr);
}

TEST_F(InputConfigTest, ReassigningLeftAndRightFollowsTheMotionSwitch) {
  InputConfigurationManager manager;
  ASSERT_TRUE(manager.LoadGameConfigurations("GameConfigs.xml"));
  const DefaultGameControllerOptionsHelper* a = manager.FindGameConfiguration(u"A", 0);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->IsReassignable(INPUT_LEFT));
  EXPECT_TRUE(a->IsReassignable(INPUT_RIGHT));
  // The pointer was fetched before the switch changes, and its answers still change. The switch is
  // read at the time of the call, not stored in the configuration at loading. INPUT_STEER shows
  // that other actions are unaffected.
  GameControllerOptionsHelper::SetMotionEnabled(true);
  EXPECT_FALSE(a->IsReassignable(INPUT_LEFT));
  EXPECT_FALSE(a->IsReassignable(INPUT_RIGHT));
  EXPECT_TRUE(a->IsReassignable(INPUT_STEER));
}

TEST_F(InputConfigTest, ListsInNameOrderWithWheelsAndMoveControllersTwice) {
  InputConfigurationManager manager;
  ASSERT_TRUE(manager.LoadGameConfigurations("GameConfigs.xml"));
  InputConfigurationManager::ConfigurationList list;
  manager.ListWheelConfigurations(list, 0);
  // Each of the three configurations comes once and the wheel A once more, next to its first
  // entry: 3 + 1 = 4.
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"A", u"A", u"B", u"M"}));
  // The same list is passed again without clearing. The call replaces its contents, as nothing of
  // the wheel list is left in the result.
  manager.ListMoveConfigurations(list, 0);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"A", u"B", u"M", u"M"}));
  // With both flags true only the wheel A and the move controller M remain, once each, and the
  // plain B drops out. With both false, below, each configuration comes twice whatever its kind.
  manager.ListConfigurations(list, 0, true, true);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"A", u"M"}));
  manager.ListConfigurations(list, 0, false, false);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"A", u"A", u"B", u"B", u"M", u"M"}));
  // An absent mode empties the list.
  manager.ListWheelConfigurations(list, 7);
  EXPECT_TRUE(list.IsEmpty());
}

TEST_F(InputConfigTest, ModeWithoutKeyIsModeZeroAndReplacesIt) {
  InputConfigurationManager manager;
  ASSERT_TRUE(manager.LoadGameConfigurations("ModeWithoutKey.xml"));
  EXPECT_EQ(manager.GetModeCount(), 1);
  EXPECT_NE(manager.FindGameConfiguration(u"Kept", 0), nullptr);
  // The later mode replaces the earlier one as a whole. The two are not merged, or this name would
  // still be found beside "Kept".
  EXPECT_EQ(manager.FindGameConfiguration(u"Replaced", 0), nullptr);
}

TEST_F(InputConfigTest, UnreadableFilesAddNothing) {
  InputConfigurationManager manager;
  EXPECT_FALSE(manager.LoadGameConfigurations("Missing.xml"));
  EXPECT_FALSE(manager.LoadGameConfigurations("Broken.xml"));
  EXPECT_FALSE(manager.LoadPlatformConfigurations("Broken.xml"));
  EXPECT_FALSE(manager.LoadGameConfigurations(nullptr));
  // A failed load returns false and leaves no partly read mode or configuration behind.
  EXPECT_EQ(manager.GetModeCount(), 0);
  EXPECT_EQ(manager.GetPlatformConfigurationCount(), 0);
  InputConfigurationManager::ConfigurationList list;
  manager.ListWheelConfigurations(list, 0);
  EXPECT_TRUE(list.IsEmpty());
}

// --- platform configurations

TEST_F(InputConfigTest, PlatformConfigurationsAndTheirButtons) {
  InputConfigurationManager manager;
  ASSERT_TRUE(manager.LoadPlatformConfigurations("PlatformConfigs.xml"));
  EXPECT_EQ(manager.GetPlatformConfigurationCount(), 2);
  const DefaultPlatformControllerOptionsHelper* pad = manager.FindPlatformConfiguration(u"DefaultPad");
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(Text(pad->GetIconLibrary()), "UI\\Icons\\Pad");
  EXPECT_EQ(Text(pad->GetControllerIconLibrary()), "UI\\Icons\\PadController");
  EXPECT_EQ(Text(pad->GetControllerLogo()), "Logo_Pad");
  // The later binding of PAD_A replaced its icon; its empty text left the earlier text.
  EXPECT_EQ(Text(pad->FindButtonIcon("PAD_A")), "Pad_A_Green");
  EXPECT_EQ(Text(pad->FindButtonText("PAD_A")), "BUTTON_A");
  // An empty icon adds only the text, a missing text only the icon.
  EXPECT_EQ(pad->FindButtonIcon("PAD_START"), nullptr);
  EXPECT_EQ(Text(pad->FindButtonText("PAD_START")), "BUTTON_START");
  EXPECT_EQ(Text(pad->FindButtonIcon("PAD_BACK")), "Pad_Back");
  EXPECT_EQ(pad->FindButtonText("PAD_BACK"), nullptr);
  // The icons are those of PAD_A and PAD_BACK, the texts those of PAD_A and PAD_START. The second
  // binding of PAD_A overwrote the entry and did not add one.
  EXPECT_EQ(pad->GetButtonIcons().Count(), 2);
  EXPECT_EQ(pad->GetButtonTexts().Count(), 2);
  // A key too long for the map is not kept (and matches nothing).
  EXPECT_EQ(pad->FindButtonIcon("PAD_NAME_FAR_TOO_LONG_FOR_A_BUTTON_KEY_WHICH_HOLDS_AT_MOST_SIXTY_THREE"), nullptr);
  // Also shows that the overlong key was not stored under an empty one.
  EXPECT_EQ(pad->FindButtonIcon(""), nullptr);
  EXPECT_EQ(pad->FindButtonIcon(nullptr), nullptr);

  // Absent libraries are null.
  const DefaultPlatformControllerOptionsHelper* keyboard = manager.FindPlatformConfiguration(u"Keyboard");
  ASSERT_NE(keyboard, nullptr);
  // Callers must test these getters for null before using the text.
  EXPECT_EQ(keyboard->GetIconLibrary(), nullptr);
  EXPECT_EQ(keyboard->GetControllerIconLibrary(), nullptr);
  EXPECT_EQ(keyboard->GetControllerLogo(), nullptr);
  EXPECT_EQ(manager.FindPlatformConfiguration(u"Wheel"), nullptr);
}

TEST_F(InputConfigTest, ActionIconComesFromTheFirstBoundInput) {
  InputConfigurationManager manager;
  ASSERT_TRUE(manager.LoadPlatformConfigurations("PlatformConfigs.xml"));
  const DefaultPlatformControllerOptionsHelper* pad = manager.FindPlatformConfiguration(u"DefaultPad");
  ASSERT_NE(pad, nullptr);
  // A manager of its own, with only the pad kind registered, is enough here: the icon lookup takes
  // the manager as an argument.
  KIV::CInputManager input;
  ASSERT_TRUE(input.RegisterDeviceKind(KIV::kInputDeviceKindPad));
  const int map = input.CreateActionMap("GameActionMap", 1);
  ASSERT_GT(map, 0);
  ASSERT_TRUE(input.AddAction(map, "Jump", {"PAD_A", "PAD_B"}));
  ASSERT_TRUE(input.AddAction(map, "Menu", {"PAD_X"}));
  ASSERT_TRUE(input.AddAction(map, "Nothing", {}));
  // The path runs from the map name, the hashed action name and the device to the action, then to
  // its first input, PAD_A, and from there to the icon stored for that key.
  EXPECT_EQ(Text(pad->GetActionIcon(&input, "GameActionMap", KIV::Hash64("Jump"), 1)), "Pad_A_Green");
  // PAD_X has no icon in this configuration, so a bound action can still give null. So do an
  // action without inputs, a device without the map and a null manager.
  EXPECT_EQ(pad->GetActionIcon(&input, "GameActionMap", KIV::Hash64("Menu"), 1), nullptr);
  EXPECT_EQ(pad->GetActionIcon(&input, "GameActionMap", KIV::Hash64("Nothing"), 1), nullptr);
  EXPECT_EQ(pad->GetActionIcon(&input, "GameActionMap", KIV::Hash64("Jump"), 2), nullptr);
  EXPECT_EQ(pad->GetActionIcon(nullptr, "GameActionMap", KIV::Hash64("Jump"), 1), nullptr);
}

TEST_F(InputConfigTest, ConfigurationsCopyEveryMember) {
  InputConfigurationManager manager;
  ASSERT_TRUE(manager.LoadGameConfigurations("GameConfigs.xml"));
  ASSERT_TRUE(manager.LoadPlatformConfigurations("PlatformConfigs.xml"));
  DefaultGameControllerOptionsHelper copy(*manager.FindGameConfiguration(u"B", 0));
  EXPECT_EQ(Actions(copy), (std::vector<int>{INPUT_RESPAWN, 48, INPUT_REWIND}));
  EXPECT_EQ(copy.GetActionCount(), 2);
  EXPECT_FALSE(copy.IsReassignable(INPUT_REWIND));
  EXPECT_STREQ(copy.GetKeyScript(), "Data\\Input\\B.qdl");
  // Assignment into an existing object is tried here, while the game configuration above goes
  // through the copy constructor.
  DefaultPlatformControllerOptionsHelper platform;
  platform = *manager.FindPlatformConfiguration(u"DefaultPad");
  EXPECT_EQ(Text(platform.FindButtonText("PAD_START")), "BUTTON_START");
  EXPECT_EQ(Text(platform.GetControllerLogo()), "Logo_Pad");
}

// --- the game's own configuration

#ifdef ZEPH_GAME_DIR
// The sample files of the game folder, read from their images in the archives as the game reads them:
// every device the device list can name has both configurations, and every button is an input the
// engine knows.
TEST(InputSampleConfiguration, EveryDeviceHasItsConfigurations) {
  const fs::path previous = fs::current_path();
  fs::current_path(ZEPH_GAME_DIR);
  ASSERT_NE(CMixerFileSystem::Create(), nullptr);
  ASSERT_TRUE(MountGameArchives(nullptr));
  {
    // The inner scope ends the manager's life before the archives are unmounted.
    InputConfigurationManager manager;
    EXPECT_TRUE(manager.LoadGameConfigurations("Data\\InputConfiguration.xml"));
    EXPECT_TRUE(manager.LoadPlatformConfigurations("Data\\InputIconConfiguration.xml"));
    struct Device {
      const char16_t* name;
      int inputType;
      bool wheel;
    };
    for (const Device& device : {Device{u"Keyboard", KIV::kInputDeviceTypeKeyboard, false},
                                 Device{u"DefaultPad", KIV::kInputDeviceTypePad, false},
                                 Device{KIV::kInputDefaultWheelName, KIV::kInputDeviceTypeWheel, true}}) {
      const std::u16string name(device.name);
      const DefaultGameControllerOptionsHelper* game = manager.FindGameConfiguration(device.name, 0);
      ASSERT_NE(game, nullptr);
      EXPECT_EQ(game->IsWheel(), device.wheel);
      EXPECT_GT(game->GetActionCount(), 0);
      // Compared as std::string, because EXPECT_NE on two char pointers would compare addresses.
      EXPECT_NE(std::string(game->GetKeyScript()), "");
      EXPECT_NE(std::string(game->GetActionNamesTextEntry()), "");
      // An unknown action name is stored as INPUT_ACTION_COUNT, so a misspelled name in the file
      // fails here.
      for (KIV::int32 action : game->GetActionList()) EXPECT_LT(action, INPUT_ACTION_COUNT);
      for (KIV::int32 action : game->GetUnreassignableActions()) EXPECT_LT(action, INPUT_ACTION_COUNT);

      const DefaultPlatformControllerOptionsHelper* platform = manager.FindPlatformConfiguration(device.name);
      ASSERT_NE(platform, nullptr);
      EXPECT_NE(platform->GetIconLibrary(), nullptr);
      EXPECT_NE(platform->GetControllerLogo(), nullptr);
      EXPECT_GT(platform->GetButtonTexts().Count(), 0);
      for (const auto& button : platform->GetButtonTexts()) {
        // The key has to be the engine's own name for an input of this device type, because icons
        // and texts are looked up by that name. The key is printed to show which entry is wrong.
        EXPECT_NE(KIV::FindInputDataByName(button.key.c_str(), device.inputType), nullptr) << button.key.c_str();
      }
      // An empty icon map passes this loop; only the texts are required to be present.
      for (const auto& button : platform->GetButtonIcons()) {
        EXPECT_NE(KIV::FindInputDataByName(button.key.c_str(), device.inputType), nullptr) << button.key.c_str();
      }
    }
    InputConfigurationManager::ConfigurationList wheels;
    manager.ListWheelConfigurations(wheels, 0);
    EXPECT_EQ(wheels.Count(), 4);  // three configurations, the wheel twice
  }
  UnmountGameArchives();
  fs::current_path(previous);
}
#endif

}  // namespace inputconfigtest
