/*
 * Turns two XML files into in-memory tables of controller configurations and answers lookups from
 * them. A load opens the document through InputConfigOpen, walks its elements, fills one
 * configuration object per "Configuration" element and moves it into a map keyed by name; game
 * configurations have a further level keyed by mode number. The small readers in the first
 * namespace share one convention: a missing or oversized attribute becomes an empty text, so the
 * walk carries on. Loading has to come before the Find and List calls, because these hand out
 * pointers into the maps, which a later load may replace.
 */
#include "app/input/InputConfigurationManager.h"

#include <cstring>
#include <utility>

#include "genericlib/TextHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// The context is a function-local static, so it is built at the first message and does not depend
// on the initialisation order of other globals.
const KIV::LogContext& InputConfigLog() {
  static const KIV::LogContext log("/GAME/INPUT");
  return log;
}

// One switch shared by all game configurations. IsReassignable reads it at each call, so setting
// it changes the answers at once without touching loaded data.
bool g_bInputConfigMotionEnabled = false;

// Pairs the spelling used in the XML with its InputAction number. The numbers are written out, so
// a change to the enum has to be repeated in the table below.
struct InputActionName {
  const char* name;
  int action;
};

// In the order names are tried. "INPUT_REWIND" comes after "INPUT_RESPAWN" but is 36.
constexpr InputActionName kInputActionNames[] = {
    {"INPUT_ACCELERATE", 0},        {"INPUT_FRONTBRAKE", 1},      {"INPUT_REVERSE", 2},
    {"INPUT_STEER", 3},             {"INPUT_LEFT", 4},            {"INPUT_RIGHT", 5},
    {"INPUT_SHIFTUP", 6},           {"INPUT_SHIFTDOWN", 7},       {"INPUT_REARBRAKE", 8},
    {"INPUT_DRIVER_UP", 9},         {"INPUT_DRIVER_DOWN", 10},    {"INPUT_DRIVER_LEFT", 11},
    {"INPUT_DRIVER_RIGHT", 12},     {"INPUT_GESTURE", 13},        {"INPUT_CAMERA_LEFT", 14},
    {"INPUT_CAMERA_RIGHT", 15},     {"INPUT_CAMERA_BACK", 16},    {"INPUT_CAMERA_CYCLE", 17},
    {"INPUT_ONLINE_TALK", 18},      {"INPUT_PAUSE", 19},          {"INPUT_SIDE_VIEW", 20},
    {"INPUT_SIDE_VIEW_R", 21},      {"INPUT_SIDE_VIEW_L", 22},    {"INPUT_SIDE_VIEW_U", 23},
    {"INPUT_SIDE_VIEW_D", 24},      {"INPUT_RESPAWN", 25},        {"INPUT_EXTRA1", 26},
    {"INPUT_EXTRA2", 27},           {"INPUT_EXTRA3", 28},         {"INPUT_USE_ENERGY_DRINK", 29},
    {"INPUT_SCRUB", 30},            {"INPUT_TRICK_START", 31},    {"INPUT_TRICK_1", 32},
    {"INPUT_TRICK_2", 33},          {"INPUT_TRICK_3", 34},        {"INPUT_TRICK_4", 35},
    {"INPUT_REWIND", 36},           {"INPUT_PLACEHOLDER_1", 46},  {"INPUT_PLACEHOLDER_2", 47},
    {"INPUT_PLACEHOLDER_3", 48},    {"INPUT_PLACEHOLDER_4", 49},  {"INPUT_PLACEHOLDER_5", 50},
    {"INPUT_PLACEHOLDER_6", 51},    {"INPUT_PLACEHOLDER_7", 52},  {"INPUT_PLACEHOLDER_8", 53},
    {"INPUT_PLACEHOLDER_9", 54},    {"INPUT_PLACEHOLDER_10", 55}, {"INPUT_PLACEHOLDER_11", 56},
    {"INPUT_PLACEHOLDER_12", 57},   {"INPUT_PLACEHOLDER_13", 58}, {"INPUT_PLACEHOLDER_14", 59},
    {"INPUT_PLACEHOLDER_15", 60},
};

// Folds a to z only, so the result does not depend on the locale. The loop needs no end test for
// b: at its terminator the characters differ unless a has ended too. Both must be at their end to
// match, so "input_left" equals "INPUT_LEFT" but "INPUT_SIDE_VIEW" does not equal
// "INPUT_SIDE_VIEW_R".
bool InputConfigEqualsNoCase(const char* a, const char* b) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  while (*a != '\0' && upper(*a) == upper(*b)) {
    ++a;
    ++b;
  }
  return *a == '\0' && *b == '\0';
}

// Element children worth reading: comments and texts are passed over.
bool InputConfigIsNamed(CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr || element->IsText() || element->IsComment()) return false;
  return WStrCompareNoCase(element->GetNameW(), name) == 0;
}

// The value of the first attribute whose name equals `name` ignoring case, copied into out; false
// (out empty) when there is none.
bool InputConfigAttribute(CZL_XmlElement* element, const char16_t* name, KIV::TString<char16_t>& out) {
  // Cleared before the search, so that a caller ignoring the result never sees a value left from
  // an earlier read.
  out.Clear();
  const int count = element->GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    const char16_t* attributeName = element->GetAttributeName(i);
    if (attributeName == nullptr || WStrCompareNoCase(attributeName, name) != 0) continue;
    // The name lives in the element's output area, which the value is about to take.
    const KIV::TString<char16_t> exactName(attributeName);
    out = element->GetAttributeW(exactName.c_str());
    return true;
  }
  return false;
}

// The attribute narrowed into a buffer of `size` bytes; a value that does not fit is reported and
// read as empty.
template <int N>
void InputConfigNarrowAttribute(CZL_XmlElement* element, const char16_t* name, char (&out)[N]) {
  // Terminated first, because the return for an absent attribute leaves the buffer as it is here.
  out[0] = '\0';
  KIV::TString<char16_t> value;
  if (!InputConfigAttribute(element, name, value)) return;
  if (WStrToMultiByte(value.c_str(), out, N) < 0) {
    char attributeName[32];
    WStrToMultiByte(name, attributeName, sizeof attributeName);
    // One place of the buffer goes to the terminator, so a 64-byte buffer reports 63 as its limit.
    InputConfigLog().Error("input configuration: a value of \"%s\" is longer than %d characters", attributeName,
                           N - 1);
  }
}

// The 8-bit "key" attribute of a child (64-byte field).
void InputConfigReadKey(CZL_XmlElement* element, InputConfigText& out) {
  // As large as InputConfigText's own storage, so a value that fits here is not cut by the
  // assignment. Without a "key" attribute the field is emptied, even if an earlier element of the
  // same name had filled it.
  char text[64];
  InputConfigNarrowAttribute(element, u"key", text);
  out = text;
}

// True for the number 1 alone: "1" sets the flag, "0" and "2" do not. The text is widened again
// because the number parser takes 16-bit characters.
bool InputConfigFlag(CZL_XmlElement* element, const char16_t* name) {
  char text[32];
  InputConfigNarrowAttribute(element, name, text);
  KIV::TString<char16_t> wide;
  wide = text;
  return WStrToInt(wide.c_str()) == 1;
}

// Opens a configuration file for reading; null (reported) when it cannot be read.
CZL_XmlDoc* InputConfigOpen(const char* path) {
  // On success the document stays open and the caller has to Close it once it has finished with
  // the elements. Every failure returns null with nothing left open.
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr) return nullptr;
  CZL_XmlDoc* document = manager->OpenDocument(path, true);
  if (document == nullptr) {
    InputConfigLog().Error("%s: the input configuration cannot be opened", path);
    return nullptr;
  }
  // A document without a root counts as unreadable, which lets both loaders use GetRoot() without
  // a test of their own.
  if (!manager->ReadOrWrite(document, false) || document->GetRoot() == nullptr) {
    InputConfigLog().Error("%s: the input configuration cannot be read", path);
    // The caller gets null and could not close the document itself, so it is closed here.
    manager->Close(document);
    return nullptr;
  }
  return document;
}

}  // namespace

// ---- game configurations -------------------------------------------------------------------------

GameControllerOptionsHelper::~GameControllerOptionsHelper() = default;

void GameControllerOptionsHelper::SetMotionEnabled(bool enabled) { g_bInputConfigMotionEnabled = enabled; }
bool GameControllerOptionsHelper::IsMotionEnabled() { return g_bInputConfigMotionEnabled; }

DefaultGameControllerOptionsHelper::~DefaultGameControllerOptionsHelper() = default;

void DefaultGameControllerOptionsHelper::GetActions(KIV::CGrowableArray<KIV::int32>& out) const { out = m_actions; }

// The motion switch is tested before the configuration's own list, so steering left and right are
// locked while it is on even if the file allows them. Otherwise an action is free when Find gives
// a negative index, meaning it is not in the list.
bool DefaultGameControllerOptionsHelper::IsReassignable(KIV::int32 action) const {
  if (IsMotionEnabled() && (action == INPUT_LEFT || action == INPUT_RIGHT)) return false;
  return m_unreassignable.Find(action) < 0;
}

// ---- platform configurations ---------------------------------------------------------------------

PlatformControllerOptionsHelper::~PlatformControllerOptionsHelper() = default;
DefaultPlatformControllerOptionsHelper::~DefaultPlatformControllerOptionsHelper() = default;

// The pages expect null for an absent text, so an empty one is turned into null. The pointer
// refers to this object's own storage and lasts no longer than the configuration does.
const char* DefaultPlatformControllerOptionsHelper::GetIconLibrary() const {
  return m_iconLibrary.IsEmpty() ? nullptr : m_iconLibrary.c_str();
}

const char* DefaultPlatformControllerOptionsHelper::GetControllerIconLibrary() const {
  return m_controllerIconLibrary.IsEmpty() ? nullptr : m_controllerIconLibrary.c_str();
}

const char* DefaultPlatformControllerOptionsHelper::GetControllerLogo() const {
  return m_controllerLogo.IsEmpty() ? nullptr : m_controllerLogo.c_str();
}

// Goes from the action to its first binding, and from that binding's input name to the icon table.
// An unknown action, an action with nothing bound or a button without an icon each end in null.
// Further bindings of the same action are not considered.
const char* DefaultPlatformControllerOptionsHelper::GetActionIcon(const KIV::CInputManager* manager,
                                                                        const char* mapName, KIV::uint64 actionId,
                                                                        int device) const {
  if (manager == nullptr) return nullptr;
  const KIV::SInputAction* action = manager->FindInputAction(mapName, actionId, device);
  if (action == nullptr) return nullptr;
  const KIV::SInputData* input = action->GetBinding(0);
  return input != nullptr ? FindButtonIcon(input->m_szName) : nullptr;
}

namespace {

// Shared by the icon and text lookups. The result points into the map, so it must not be kept
// across a change to that map.
const char* InputConfigFindButton(const DefaultPlatformControllerOptionsHelper::ButtonMap& map, const char* button) {
  // A name longer than the map's keys cannot be in it (and must not match a cut one).
  if (button == nullptr || std::strlen(button) > static_cast<size_t>(InputButtonText::MaxLength())) return nullptr;
  const InputButtonText* value = map.Find(InputButtonText(button));
  return value != nullptr ? value->c_str() : nullptr;
}

}  // namespace

const char* DefaultPlatformControllerOptionsHelper::FindButtonIcon(const char* button) const {
  return InputConfigFindButton(m_buttonIcons, button);
}

const char* DefaultPlatformControllerOptionsHelper::FindButtonText(const char* button) const {
  return InputConfigFindButton(m_buttonTexts, button);
}

// ---- the manager ---------------------------------------------------------------------------------

InputConfigurationManager::~InputConfigurationManager() {
  // Ends the life of every configuration, and with it of all pointers given out by the Find and
  // List methods.
  m_gameConfigurations.Free();
  m_platformConfigurations.Free();
}

// Compares against the table entry by entry, so "input_rewind" gives 36. Null and unknown names
// give INPUT_ACTION_COUNT, which callers store like any other number.
int InputConfigurationManager::ActionFromName(const char* name) {
  if (name == nullptr) return INPUT_ACTION_COUNT;
  for (const InputActionName& entry : kInputActionNames) {
    if (InputConfigEqualsNoCase(entry.name, name)) return entry.action;
  }
  return INPUT_ACTION_COUNT;
}

// Expects a freshly built configuration, because actions are appended to whatever its lists
// already hold. The children may come in any order, and unknown elements are passed over.
void InputConfigurationManager::ReadGameConfiguration(CZL_XmlElement* element,
                                                      DefaultGameControllerOptionsHelper& configuration) {
  if (element == nullptr) return;
  KIV::TString<char16_t> name;
  InputConfigAttribute(element, u"key", name);
  // Checked on the unbounded string, since after the assignment to the fixed-size name the lost
  // characters could no longer be noticed. A name of 70 characters is reported and kept as its
  // first 63.
  if (name.Length() > InputConfigName::MaxLength()) {
    InputConfigLog().Error("input configuration: a configuration name is longer than %d characters",
                           InputConfigName::MaxLength());
  }
  configuration.m_name = name;
  configuration.m_bIsWheel = InputConfigFlag(element, u"IsWheel") ? 1 : 0;
  configuration.m_bIsMove = InputConfigFlag(element, u"IsMove") ? 1 : 0;

  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (InputConfigIsNamed(child, u"KeyScript")) {
      InputConfigReadKey(child, configuration.m_keyScript);
    } else if (InputConfigIsNamed(child, u"ActionNamesTextEntry")) {
      InputConfigReadKey(child, configuration.m_actionNamesTextEntry);
    } else if (InputConfigIsNamed(child, u"ActionList")) {
      // Placeholders enter the action list but not the count. The entries Action INPUT_ACCELERATE,
      // PlaceholderAction INPUT_PLACEHOLDER_1, Action INPUT_LEFT give the list 0, 46, 4 and a
      // count of 2.
      KIV::int32 count = 0;
      for (CZL_XmlElement* entry = child->GetFirstChild(); entry != nullptr; entry = entry->GetNext()) {
        const bool action = InputConfigIsNamed(entry, u"Action");
        if (!action && !InputConfigIsNamed(entry, u"PlaceholderAction")) continue;
        char actionName[64];
        InputConfigNarrowAttribute(entry, u"key", actionName);
        // An unknown name is stored as 61 instead of being dropped, so the later actions keep
        // their positions in the list.
        configuration.m_actions.PushBack(ActionFromName(actionName));
        if (action) ++count;
      }
      configuration.m_actionCount = count;
    } else if (InputConfigIsNamed(child, u"UnReassignableActions")) {
      for (CZL_XmlElement* entry = child->GetFirstChild(); entry != nullptr; entry = entry->GetNext()) {
        // Placeholders are not accepted here: a "PlaceholderAction" in this list is ignored.
        if (!InputConfigIsNamed(entry, u"Action")) continue;
        char actionName[64];
        InputConfigNarrowAttribute(entry, u"key", actionName);
        configuration.m_unreassignable.PushBack(ActionFromName(actionName));
      }
    }
  }
}

// Works like ReadGameConfiguration, but the children are single texts, where the last one of a
// kind wins, and a table of buttons that is filled entry by entry.
void InputConfigurationManager::ReadPlatformConfiguration(CZL_XmlElement* element,
                                                          DefaultPlatformControllerOptionsHelper& configuration) {
  if (element == nullptr) return;
  KIV::TString<char16_t> name;
  InputConfigAttribute(element, u"key", name);
  configuration.m_name = name;

  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (InputConfigIsNamed(child, u"IconLibrary")) {
      InputConfigReadKey(child, configuration.m_iconLibrary);
    } else if (InputConfigIsNamed(child, u"ControllerIconLibrary")) {
      InputConfigReadKey(child, configuration.m_controllerIconLibrary);
    } else if (InputConfigIsNamed(child, u"ControllerLogo")) {
      InputConfigReadKey(child, configuration.m_controllerLogo);
    } else if (InputConfigIsNamed(child, u"ButtonPresentationBindings")) {
      for (CZL_XmlElement* button = child->GetFirstChild(); button != nullptr; button = button->GetNext()) {
        if (!InputConfigIsNamed(button, u"Button")) continue;
        // These buffers hold 31 characters, fewer than InputButtonText can, so building the map
        // keys and values below never cuts a text.
        char key[32];
        char icon[32];
        char text[32];
        InputConfigNarrowAttribute(button, u"key", key);
        InputConfigNarrowAttribute(button, u"icon", icon);
        InputConfigNarrowAttribute(button, u"text", text);
        // No input has an empty name (a key too long for the map reads as empty).
        if (key[0] == '\0') continue;
        // A later binding of the same button replaces the earlier one.
        if (icon[0] != '\0') configuration.m_buttonIcons.InsertOrAssign(InputButtonText(key), InputButtonText(icon));
        // Icon and text are stored independently, so a button may have one without the other. An
        // empty text stores nothing and leaves the text of an earlier binding of that button in
        // place.
        if (text[0] != '\0') configuration.m_buttonTexts.InsertOrAssign(InputButtonText(key), InputButtonText(text));
      }
    }
  }
}

// False means the document could not be opened or read, and the loaded modes are then unchanged.
// Once it is open, faulty entries are reported or skipped and the result is true.
bool InputConfigurationManager::LoadGameConfigurations(const char* path) {
  CZL_XmlDoc* document = InputConfigOpen(path);
  if (document == nullptr) return false;
  for (CZL_XmlElement* mode = document->GetRoot()->GetFirstChild(); mode != nullptr; mode = mode->GetNext()) {
    if (!InputConfigIsNamed(mode, u"Mode")) continue;
    char key[16];
    InputConfigNarrowAttribute(mode, u"key", key);
    KIV::TString<char16_t> wideKey;
    wideKey = key;
    // Each mode is collected in its own map and stored as a whole, so a repeated mode replaces the
    // earlier one and is not merged with it. If mode 0 first lists "Keyboard" and "DefaultPad" and
    // a second block for mode 0 lists "Keyboard", "DefaultPad" is gone.
    GameConfigurationMap configurations;
    for (CZL_XmlElement* element = mode->GetFirstChild(); element != nullptr; element = element->GetNext()) {
      if (!InputConfigIsNamed(element, u"Configuration")) continue;
      DefaultGameControllerOptionsHelper configuration;
      ReadGameConfiguration(element, configuration);
      // Copied, because GetName() returns a reference into the object that the next line moves
      // away. The key must not depend on what the move leaves behind.
      const InputConfigName name = configuration.GetName();
      configurations.InsertOrAssign(name, std::move(configuration));
    }
    m_gameConfigurations.InsertOrAssign(WStrToInt(wideKey.c_str()), std::move(configurations));
  }
  // The document can go now: the configurations hold their own copies of all texts and keep no
  // element pointers.
  CZL_XmlMng::GetInstance()->Close(document);
  return true;
}

// Same course as LoadGameConfigurations without the mode level. Entries go straight into the
// member map, so a second file adds to the first and replaces configurations of equal name.
bool InputConfigurationManager::LoadPlatformConfigurations(const char* path) {
  CZL_XmlDoc* document = InputConfigOpen(path);
  if (document == nullptr) return false;
  for (CZL_XmlElement* element = document->GetRoot()->GetFirstChild(); element != nullptr;
       element = element->GetNext()) {
    if (!InputConfigIsNamed(element, u"Configuration")) continue;
    DefaultPlatformControllerOptionsHelper configuration;
    ReadPlatformConfiguration(element, configuration);
    const InputConfigName name = configuration.GetName();
    m_platformConfigurations.InsertOrAssign(name, std::move(configuration));
  }
  CZL_XmlMng::GetInstance()->Close(document);
  return true;
}

// The length test comes before the key is built. InputConfigName would cut a longer name to 63
// characters, and the cut name could then match a configuration that was not asked for.
const DefaultPlatformControllerOptionsHelper* InputConfigurationManager::FindPlatformConfiguration(
    const char16_t* name) const {
  if (name == nullptr || KIV::StrLen16(name) > InputConfigName::MaxLength()) return nullptr;
  return m_platformConfigurations.Find(InputConfigName(name));
}

// Looks up the mode first and the name within it, so the same controller name can have a different
// action list in each mode. An absent mode gives null just like an absent name.
const DefaultGameControllerOptionsHelper* InputConfigurationManager::FindGameConfiguration(const char16_t* name,
                                                                                          int mode) const {
  if (name == nullptr || KIV::StrLen16(name) > InputConfigName::MaxLength()) return nullptr;
  const GameConfigurationMap* configurations = m_gameConfigurations.Find(mode);
  return configurations != nullptr ? configurations->Find(InputConfigName(name)) : nullptr;
}

// The two tests are independent, not alternatives. With wantWheel true and wantMove false, a
// keyboard fails the first and passes the second, so it is listed once, while a wheel passes both
// and is listed twice. With both true, a configuration that is neither is left out. The list holds
// pointers into the mode's map, not copies.
void InputConfigurationManager::ListConfigurations(ConfigurationList& out, int mode, bool wantWheel,
                                                   bool wantMove) const {
  out.Clear();
  const GameConfigurationMap* configurations = m_gameConfigurations.Find(mode);
  if (configurations == nullptr) return;
  for (const GameConfigurationMap::Entry& entry : *configurations) {
    if (!wantWheel || entry.value.IsWheel()) out.PushBack(&entry.value);
    if (!wantMove || entry.value.IsMove()) out.PushBack(&entry.value);
  }
}

// With wantMove off the second test passes for every configuration, which is why those that are
// not wheels appear as well.
void InputConfigurationManager::ListWheelConfigurations(ConfigurationList& out, int mode) const {
  ListConfigurations(out, mode, true, false);
}

void InputConfigurationManager::ListMoveConfigurations(ConfigurationList& out, int mode) const {
  ListConfigurations(out, mode, false, true);
}
