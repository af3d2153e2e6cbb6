// The two binding parsers of descriptor values: what is a binding, the path they read, and when a
// decorator comes with it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "widgets/dataview/BindingText.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace binding_text_tests {

using Widgets::DataView::DataRequesterDecorator;

struct Parsed {
  bool found;
  std::string path;
  bool decorated;
};

template <class Parse>
Parsed ParseWith(Parse parse, const char* text) {
  KIV::TString<char> path("stale");
  bool found = true;
  std::unique_ptr<DataRequesterDecorator> decorator(parse(text, path, found));
  return Parsed{found, path.c_str(), decorator != nullptr};
}

TEST(BindingTextTest, BracesMarkModelPaths) {
  const struct {
    const char* text;
    Parsed expected;
  } cases[] = {
      {"{Player/Name}", {true, "Player/Name", false}},
      {"IsEmpty{Name}", {true, "Name", true}},
      {"{Count}>3", {true, "Count", true}},
      {"{a{b}c}", {true, "a{b}c", false}},  // first "{" to last "}"
      {"{}", {true, "", false}},
      {"}x{", {false, "", false}},          // the last "}" before the first "{"
      {"{open", {false, "", false}},
      {"plain", {false, "", false}},
      {"\\\\{escaped}", {false, "", false}},  // two backslashes: text
      {"\\{one}", {true, "one", false}},      // one backslash is not the escape
      {"{a,b}", {false, "a,b", false}},       // a comma and no decorator: text
      {"PositionText(a,b){Pos}", {true, "Pos", true}},
      {"", {false, "", false}},
  };
  for (const auto& c : cases) {
    const Parsed got = ParseWith(&Widgets::DataView::ParseBraceBinding, c.text);
    EXPECT_EQ(got.found, c.expected.found) << c.text;
    EXPECT_EQ(got.path, c.expected.path) << c.text;
    EXPECT_EQ(got.decorated, c.expected.decorated) << c.text;
  }
  bool found = true;
  KIV::TString<char> path;
  EXPECT_EQ(Widgets::DataView::ParseBraceBinding(nullptr, path, found), nullptr);
  EXPECT_FALSE(found);
}

TEST(BindingTextTest, DollarSignsMarkQueries) {
  const std::string longest = "$" + std::string(254, 'q') + "$";  // 255 apart: too far
  const std::string fits = "$" + std::string(253, 'q') + "$";
  const struct {
    std::string text;
    Parsed expected;
  } cases[] = {
      {"$Game.Player.Name$", {true, "Game.Player.Name", false}},
      {"$a$b$", {true, "a$b", false}},
      {"$single", {false, "", false}},
      {"$", {false, "", false}},
      {"$$", {true, "", false}},
      {"\\\\$kept$", {true, "kept", false}},  // no backslash rule for queries
      {"$a,b$", {false, "a,b", false}},
      {"!$Visible$", {true, "Visible", true}},
      {fits, {true, std::string(253, 'q'), false}},
      {longest, {false, "", false}},
  };
  for (const auto& c : cases) {
    const Parsed got = ParseWith(&Widgets::DataView::ParseDollarBinding, c.text.c_str());
    EXPECT_EQ(got.found, c.expected.found) << c.text;
    EXPECT_EQ(got.path, c.expected.path) << c.text;
    EXPECT_EQ(got.decorated, c.expected.decorated) << c.text;
  }
}

}  // namespace binding_text_tests
