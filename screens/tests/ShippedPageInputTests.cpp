// The pad bindings of the shipped page descriptors (data/Data/UI): every button a page's input
// behaviour names is one the menu's input script sends, and a press of it sends the page's action.
// A name outside that list maps no button, and its page's action never fires.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "movieplayer/input/ZL_ZInputCodes.h"
#include "widgets/behaviours/InputBehaviour.h"

namespace shipped_page_input_tests {

namespace fs = std::filesystem;
using Widgets::InputBehaviour;

// A path that cannot be opened gives an empty string rather than an error, so callers see a
// missing file as one without matches.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Cuts at each comma and keeps spaces as they are: "A,B" gives two items, "A,,B" three with an
// empty one in the middle, and an empty text gives none.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) items.push_back(item);
  return items;
}

InputBehaviour::Parameters Items(const std::vector<std::string>& texts) {
  InputBehaviour::Parameters items;
  for (const std::string& text : texts) items.PushBack(KIV::TString<char, KIV::FixedArray<char, 64>>(text.c_str()));
  return items;
}

// Remembers the actions its element receives.
class ActionLog : public Widgets::TBehaviour<Widgets::UIElement> {
 public:
  ActionLog() : TBehaviour("log", nullptr) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    actions.push_back(action);
    return false;
  }
  std::vector<CObjectId> actions;
};

// One input property of one page. items[0] is the button's name and items[1] the action to send;
// later items are handed to the behaviour but not checked by themselves.
struct Binding {
  std::string file;
  std::string key;    // "InputPressAction" or "InputReleaseAction"
  std::vector<std::string> items;
};

// Matches the raw text instead of parsing the XML, so a property counts only when Name comes
// directly before Value, with one space between and double quotes. Subfolders are not entered.
std::vector<Binding> ShippedBindings() {
  std::vector<Binding> bindings;
  const std::regex property(R"re(<Property Name="(InputPressAction|InputReleaseAction)" Value="([^"]*)")re");
  for (const auto& entry : fs::directory_iterator(std::string(ZEPH_SAMPLE_DATA) + "/UI")) {
    if (entry.path().extension() != ".xml") continue;
    const std::string text = ReadFile(entry.path());
    // The iterator points into text, which therefore has to be a named variable that outlives the
    // loop.
    for (std::sregex_iterator it(text.begin(), text.end(), property), end; it != end; ++it) {
      bindings.push_back({entry.path().filename().string(), (*it)[1].str(), Split((*it)[2].str())});
    }
  }
  return bindings;
}

// The input names the menu's script defines ("action NAME ...").
std::set<std::string> MenuScriptActions() {
  std::set<std::string> names;
  std::stringstream in(ReadFile(std::string(ZEPH_SAMPLE_DATA) + "/JoyMenuScript.qdl"));
  for (std::string line; std::getline(in, line);) {
    std::stringstream words(line);
    std::string word, name;
    if (words >> word >> name && word == "action") names.insert(name);
  }
  return names;
}

TEST(ShippedPageInput, EveryBoundButtonIsTheMenuScriptsAndItsPressSendsThePagesAction) {
  const std::set<std::string> script = MenuScriptActions();
  ASSERT_TRUE(script.count("ZL_BUTTON2") == 1) << "the menu script's pad Y";
  const std::vector<Binding> bindings = ShippedBindings();
  // A folder without matches would let the loop below pass without checking anything.
  ASSERT_GT(bindings.size(), 100u);
  for (const Binding& binding : bindings) {
    ASSERT_GE(binding.items.size(), 2u) << binding.file;
    const std::string where = binding.file + " " + binding.key + " \"" + binding.items[0] + "," + binding.items[1] + "\"";
    EXPECT_EQ(script.count(binding.items[0]), 1u) << where << ": not an input of the menu script";
    // A negative code has to be caught before the cast to an unsigned byte below, where -1 would
    // become 255. The loop then goes on, so one run reports every binding that maps no button.
    const int code = PadButtonFromName(binding.items[0].c_str());
    if (code < 0) {
      ADD_FAILURE() << where << ": maps no button";
      continue;
    }

    // Each binding gets its own element, behaviour and log, so an action sent for one cannot be
    // counted for another.
    Widgets::UIElementCommon element("page", nullptr);
    auto* input = new InputBehaviour("pad", nullptr);
    auto* log = new ActionLog();
    ASSERT_TRUE(element.AddChild(input));
    ASSERT_TRUE(element.AddChild(log));
    Widgets::InputRecord record;
    record.code = static_cast<KIV::uint8>(code);
    if (binding.key == "InputPressAction") {
      input->AddPressAction(Items(binding.items));
      input->OnInputPressed(record);
    } else {
      input->AddReleaseAction(Items(binding.items));
      input->OnInputReleased(record);
    }
    // Comparing the whole list also fails when the action is sent twice or another one comes with
    // it.
    EXPECT_EQ(log->actions, std::vector<CObjectId>{CObjectId(binding.items[1].c_str())}) << where;
  }
}

}  // namespace shipped_page_input_tests
