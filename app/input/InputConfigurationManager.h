#pragma once
// The input configuration: for every kind of controller the game knows, the game actions it offers
// and how its buttons are presented.
//
// InputConfigurationManager reads it once at start from two XML files:
// - "Data\InputConfiguration.xml": the game configurations (DefaultGameControllerOptionsHelper),
//   grouped by a mode number and named by controller: the action list, the actions that cannot be
//   reassigned, the key-script file, the text entry that names the actions, whether the controller
//   is a wheel or a motion controller;
//     <Root> <Mode key="0"> <Configuration key="Keyboard" IsWheel="0" IsMove="0">
//       <KeyScript key="..."/> <ActionNamesTextEntry key="..."/>
//       <ActionList> <Action key="INPUT_ACCELERATE"/> <PlaceholderAction key="INPUT_PLACEHOLDER_1"/> ...
//       <UnReassignableActions> <Action key="INPUT_PAUSE"/> ...
// - "Data\InputIconConfiguration.xml": the platform configurations
//   (DefaultPlatformControllerOptionsHelper): icon libraries, controller logo, and per button (an
//   engine input name such as "PAD_A" or "KEY_RETURN") its icon and its text key;
//     <Root> <Configuration key="DefaultPad"> <IconLibrary key="..."/> <ControllerIconLibrary key="..."/>
//       <ControllerLogo key="..."/> <ButtonPresentationBindings> <Button key="PAD_A" icon="..." text="..."/>
// Element and attribute names compare ignoring case; comment and text nodes are skipped. Action
// names become InputAction numbers through ActionFromName.
//
// Filled during the application start, read-only afterwards; main thread only.
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace KIV {
class CInputManager;
}

// The game's input actions. 37 to 45 have no name.
enum InputAction : int {
  INPUT_ACCELERATE = 0,
  INPUT_FRONTBRAKE = 1,
  INPUT_REVERSE = 2,
  INPUT_STEER = 3,
  INPUT_LEFT = 4,
  INPUT_RIGHT = 5,
  INPUT_SHIFTUP = 6,
  INPUT_SHIFTDOWN = 7,
  INPUT_REARBRAKE = 8,
  INPUT_DRIVER_UP = 9,
  INPUT_DRIVER_DOWN = 10,
  INPUT_DRIVER_LEFT = 11,
  INPUT_DRIVER_RIGHT = 12,
  INPUT_GESTURE = 13,
  INPUT_CAMERA_LEFT = 14,
  INPUT_CAMERA_RIGHT = 15,
  INPUT_CAMERA_BACK = 16,
  INPUT_CAMERA_CYCLE = 17,
  INPUT_ONLINE_TALK = 18,
  INPUT_PAUSE = 19,
  INPUT_SIDE_VIEW = 20,
  INPUT_SIDE_VIEW_R = 21,
  INPUT_SIDE_VIEW_L = 22,
  INPUT_SIDE_VIEW_U = 23,
  INPUT_SIDE_VIEW_D = 24,
  INPUT_RESPAWN = 25,
  INPUT_EXTRA1 = 26,
  INPUT_EXTRA2 = 27,
  INPUT_EXTRA3 = 28,
  INPUT_USE_ENERGY_DRINK = 29,
  INPUT_SCRUB = 30,
  INPUT_TRICK_START = 31,
  INPUT_TRICK_1 = 32,
  INPUT_TRICK_2 = 33,
  INPUT_TRICK_3 = 34,
  INPUT_TRICK_4 = 35,
  INPUT_REWIND = 36,
  INPUT_PLACEHOLDER_1 = 46,
  INPUT_PLACEHOLDER_2 = 47,
  INPUT_PLACEHOLDER_3 = 48,
  INPUT_PLACEHOLDER_4 = 49,
  INPUT_PLACEHOLDER_5 = 50,
  INPUT_PLACEHOLDER_6 = 51,
  INPUT_PLACEHOLDER_7 = 52,
  INPUT_PLACEHOLDER_8 = 53,
  INPUT_PLACEHOLDER_9 = 54,
  INPUT_PLACEHOLDER_10 = 55,
  INPUT_PLACEHOLDER_11 = 56,
  INPUT_PLACEHOLDER_12 = 57,
  INPUT_PLACEHOLDER_13 = 58,
  INPUT_PLACEHOLDER_14 = 59,
  INPUT_PLACEHOLDER_15 = 60,
  // Also the number of a name that is not an action.
  INPUT_ACTION_COUNT = 61,
};

// Texts of the configurations: names are wide, file names and keys 8-bit; every text holds at most
// 63 characters.
using InputConfigName = KIV::TString<char16_t, KIV::FixedArray<char16_t, 64>>;
using InputConfigText = KIV::TString<char, KIV::FixedArray<char, 64>>;
using InputButtonText = KIV::TString<char, KIV::FixedArray<char, 64>>;

// What the controller-options pages ask of a game controller configuration.
class GameControllerOptionsHelper {
 public:
  virtual ~GameControllerOptionsHelper();
  // Copies the actions, in file order, into out (which is emptied first).
  virtual void GetActions(KIV::CGrowableArray<KIV::int32>& out) const = 0;
  // False for INPUT_LEFT and INPUT_RIGHT while motion control is on, false for an action the
  // configuration does not let the player reassign, true otherwise.
  virtual bool IsReassignable(KIV::int32 action) const = 0;
  virtual const char* GetActionNamesTextEntry() const = 0;
  // The number of "Action" entries (placeholders not counted): the pages show this many actions.
  virtual KIV::int32 GetActionCount() const = 0;

  // The switch the controller page sets while motion control is on (off at start).
  static void SetMotionEnabled(bool enabled);
  static bool IsMotionEnabled();
};

class DefaultGameControllerOptionsHelper : public GameControllerOptionsHelper {
 public:
  DefaultGameControllerOptionsHelper() = default;
  DefaultGameControllerOptionsHelper(const DefaultGameControllerOptionsHelper&) = default;
  DefaultGameControllerOptionsHelper& operator=(const DefaultGameControllerOptionsHelper&) = default;
  ~DefaultGameControllerOptionsHelper() override;

  void GetActions(KIV::CGrowableArray<KIV::int32>& out) const override;
  bool IsReassignable(KIV::int32 action) const override;
  const char* GetActionNamesTextEntry() const override { return m_actionNamesTextEntry.c_str(); }
  KIV::int32 GetActionCount() const override { return m_actionCount; }

  const KIV::CGrowableArray<KIV::int32>& GetActionList() const { return m_actions; }
  const KIV::CGrowableArray<KIV::int32>& GetUnreassignableActions() const { return m_unreassignable; }
  const InputConfigName& GetName() const { return m_name; }
  const char* GetKeyScript() const { return m_keyScript.c_str(); }
  bool IsWheel() const { return m_bIsWheel != 0; }
  bool IsMove() const { return m_bIsMove != 0; }

 private:
  friend class InputConfigurationManager;

  KIV::CGrowableArray<KIV::int32> m_actions;
  KIV::CGrowableArray<KIV::int32> m_unreassignable;
  KIV::int32 m_actionCount = 0;
  InputConfigName m_name;
  InputConfigText m_keyScript;
  InputConfigText m_actionNamesTextEntry;
  KIV::uint8 m_bIsWheel = 0;
  KIV::uint8 m_bIsMove = 0;
};

// What the controller-options pages ask of a platform configuration. Absent texts are null.
class PlatformControllerOptionsHelper {
 public:
  virtual ~PlatformControllerOptionsHelper();
  virtual const char* GetIconLibrary() const = 0;
  virtual const char* GetControllerIconLibrary() const = 0;
  virtual const char* GetControllerLogo() const = 0;
  // The icon of the first input bound to the action (by its identifier) in the action map of that
  // name and device slot.
  virtual const char* GetActionIcon(const KIV::CInputManager* manager, const char* mapName, KIV::uint64 actionId,
                                          int device) const = 0;
  // By engine input name ("PAD_A").
  virtual const char* FindButtonIcon(const char* button) const = 0;
  virtual const char* FindButtonText(const char* button) const = 0;
};

class DefaultPlatformControllerOptionsHelper : public PlatformControllerOptionsHelper {
 public:
  using ButtonMap = KIV::MapArray<InputButtonText, InputButtonText>;

  DefaultPlatformControllerOptionsHelper() = default;
  DefaultPlatformControllerOptionsHelper(const DefaultPlatformControllerOptionsHelper&) = default;
  DefaultPlatformControllerOptionsHelper& operator=(const DefaultPlatformControllerOptionsHelper&) = default;
  ~DefaultPlatformControllerOptionsHelper() override;

  const char* GetIconLibrary() const override;
  const char* GetControllerIconLibrary() const override;
  const char* GetControllerLogo() const override;
  const char* GetActionIcon(const KIV::CInputManager* manager, const char* mapName, KIV::uint64 actionId,
                                  int device) const override;
  const char* FindButtonIcon(const char* button) const override;
  const char* FindButtonText(const char* button) const override;

  const InputConfigName& GetName() const { return m_name; }
  const ButtonMap& GetButtonIcons() const { return m_buttonIcons; }
  const ButtonMap& GetButtonTexts() const { return m_buttonTexts; }

 private:
  friend class InputConfigurationManager;

  InputConfigName m_name;
  InputConfigText m_iconLibrary;
  InputConfigText m_controllerIconLibrary;
  InputConfigText m_controllerLogo;
  ButtonMap m_buttonIcons;
  ButtonMap m_buttonTexts;
};

class InputConfigurationManager : public KIV::TSingleton<InputConfigurationManager> {
 public:
  using GameConfigurationMap = KIV::MapArray<InputConfigName, DefaultGameControllerOptionsHelper>;
  using ConfigurationList = KIV::CGrowableArray<const DefaultGameControllerOptionsHelper*>;

  InputConfigurationManager() = default;
  InputConfigurationManager(const InputConfigurationManager&) = delete;
  InputConfigurationManager& operator=(const InputConfigurationManager&) = delete;
  ~InputConfigurationManager();

  // Reads the game configurations. A file that cannot be opened or parsed adds nothing and answers
  // false. A configuration repeated within a mode, and a repeated mode, replace the earlier one; a
  // "Mode" without "key" is mode 0.
  bool LoadGameConfigurations(const char* path);
  // Reads the platform configurations, the same way with one level.
  bool LoadPlatformConfigurations(const char* path);
  // Fill a configuration from one "Configuration" element. A name too long for its field is
  // reported and cut; other texts too long for their fields are reported and left empty (an action
  // name then counts as unknown).
  static void ReadGameConfiguration(CZL_XmlElement* element, DefaultGameControllerOptionsHelper& configuration);
  static void ReadPlatformConfiguration(CZL_XmlElement* element, DefaultPlatformControllerOptionsHelper& configuration);

  // The InputAction of a name, ignoring case; INPUT_ACTION_COUNT (61) for any other name.
  static int ActionFromName(const char* name);

  // Null when absent (also for null names).
  const DefaultPlatformControllerOptionsHelper* FindPlatformConfiguration(const char16_t* name) const;
  const DefaultGameControllerOptionsHelper* FindGameConfiguration(const char16_t* name, int mode) const;
  // The game configurations of the mode in name order into out (emptied first): each is listed once
  // when wantWheel is false or it is a wheel, and once more when wantMove is false or it is a Move
  // controller. An absent mode gives an empty list.
  void ListConfigurations(ConfigurationList& out, int mode, bool wantWheel, bool wantMove) const;
  // Every configuration of the mode, a wheel configuration twice in a row.
  void ListWheelConfigurations(ConfigurationList& out, int mode) const;
  // Every configuration of the mode, a Move configuration twice in a row.
  void ListMoveConfigurations(ConfigurationList& out, int mode) const;

  int GetPlatformConfigurationCount() const { return m_platformConfigurations.Count(); }
  int GetModeCount() const { return m_gameConfigurations.Count(); }
  // Null for an absent mode.
  const GameConfigurationMap* FindMode(int mode) const { return m_gameConfigurations.Find(mode); }

 private:
  KIV::MapArray<InputConfigName, DefaultPlatformControllerOptionsHelper> m_platformConfigurations;
  KIV::MapArray<KIV::int32, GameConfigurationMap> m_gameConfigurations;
};
