// Typing on the PC keyboard: the key poll's press, repeat and release timing, and the text edit's
// accepted characters, case, length limits, masking and empty text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/input/Keyboard.h"
#include "widgets/input/TextEdit.h"
#include "widgets/input/ZL_PCKeyboard.h"

namespace text_edit_tests {

using Widgets::Utils::TextEdit;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

struct NotificationLog : IObject {
  void OnNotify(IObject*, int kind, int key) override { seen.emplace_back(kind, key); }
  std::vector<std::pair<int, int>> seen;
};

// Every test starts with every key up, the US layout and no input manager behind the keyboard.
class KeyboardTest : public testing::Test {
 protected:
  void SetUp() override {
    m_followed = KIV::CKeyboard::Get().GetFollowedInputManager();
    KIV::CKeyboard::Get().FollowInputManager(nullptr);
    KIV::CKeyboard::Get().ReleaseAll();
    KIV::CKeyboard::Get().ResetLayout();
  }
  void TearDown() override {
    KIV::CKeyboard::Get().ReleaseAll();
    KIV::CKeyboard::Get().ResetLayout();
    KIV::CKeyboard::Get().FollowInputManager(m_followed);
  }
  static void Key(int key, bool down) { KIV::CKeyboard::Get().SetKeyDown(key, down); }
  // One key pressed and let go over the frames of the text edit.
  static void Tap(TextEdit& edit, int key) {
    Key(key, true);
    edit.OnFrame(1.0f / 60.0f);
    Key(key, false);
    edit.OnFrame(1.0f / 60.0f);
  }
  static void Type(TextEdit& edit, const std::string& keys) {
    for (char c : keys) Tap(edit, c == ' ' ? KIV::CKeyboard::kKeySpace : c);
  }

 private:
  const KIV::CInputManager* m_followed = nullptr;
};

TEST_F(KeyboardTest, AHeldKeyRepeatsAfterAPauseThenSteadily) {
  CZL_PCKeyboard keyboard;
  NotificationLog log;
  keyboard.AddObserver(&log);
  Key('A', true);
  std::vector<int> pressFrames;
  const float dt = 0.0625f;  // exact in binary, so the sums below are exact
  for (int frame = 0; frame < 12; ++frame) {
    log.seen.clear();
    keyboard.Update(dt);
    if (!log.seen.empty()) {
      ASSERT_EQ(log.seen, (std::vector<std::pair<int, int>>{{1, 'A'}, {2, 'A'}})) << frame;
      pressFrames.push_back(frame);
    }
  }
  EXPECT_EQ(keyboard.GetChar(), u'a');
  // At once; after 0.3 s of holding (timer compared before the frame's time is added); then every 0.05 s.
  EXPECT_EQ(pressFrames, (std::vector<int>{0, 6, 8, 10}));

  Key('A', false);
  log.seen.clear();
  keyboard.Update(dt);
  EXPECT_EQ(log.seen, (std::vector<std::pair<int, int>>{{0, 'A'}})) << "one release notification";
  EXPECT_EQ(keyboard.GetKey('A').state, CZL_PCKeyboard::kReleased);
  log.seen.clear();
  keyboard.Update(dt);
  EXPECT_TRUE(log.seen.empty());
  EXPECT_EQ(keyboard.GetKey('A').state, CZL_PCKeyboard::kIdle);
}

TEST_F(KeyboardTest, MouseButtonsNeverNotify) {
  CZL_PCKeyboard keyboard;
  NotificationLog log;
  keyboard.AddObserver(&log);
  for (int button : {1, 2, 4}) Key(button, true);
  for (int frame = 0; frame < 40; ++frame) keyboard.Update(0.02f);
  EXPECT_TRUE(log.seen.empty());
}

TEST_F(KeyboardTest, KeysPressedThroughTheInputManagerType) {
  KIV::CInputManager manager;
  ASSERT_TRUE(manager.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard));
  KIV::CKeyboard::Get().FollowInputManager(&manager);
  TextEdit edit("EDIT", nullptr, "TXT_text_input");
  edit.SetCaseSensitive(true);
  ASSERT_TRUE(manager.SetInputState(KIV::kInputKeyboardDevice, 21 + ('H' - 'A'), KIV::kInputFullValue));
  ASSERT_TRUE(manager.SetInputState(KIV::kInputKeyboardDevice, 9, KIV::kInputFullValue));  // left shift
  edit.OnFrame(1.0f / 60.0f);
  EXPECT_EQ(Narrow(edit.GetText()), "H");
  KIV::CKeyboard::Get().FollowInputManager(nullptr);
}

TEST_F(KeyboardTest, LettersAreUpperCasedUnlessCaseSensitive) {
  for (bool caseSensitive : {false, true}) {
    TextEdit edit("EDIT", nullptr, "TXT_text_input");
    edit.SetCaseSensitive(caseSensitive);
    Type(edit, "A1 B");
    EXPECT_EQ(Narrow(edit.GetText()), caseSensitive ? "a1 b" : "A1 B");
  }
}

TEST_F(KeyboardTest, OnlyAcceptedCharactersAreTypedButBackspaceAlwaysWorks) {
  const std::u16string digits = u"0123456789";
  TextEdit edit("EDIT", digits.c_str(), "TXT_text_input");
  Type(edit, "1A2");
  EXPECT_EQ(Narrow(edit.GetText()), "12");
  Tap(edit, KIV::CKeyboard::kKeyBackspace);
  EXPECT_EQ(Narrow(edit.GetText()), "1");
  Tap(edit, KIV::CKeyboard::kKeyBackspace);
  Tap(edit, KIV::CKeyboard::kKeyBackspace);  // on the empty text: nothing
  EXPECT_EQ(Narrow(edit.GetText()), "");

  KIV::CKeyboard::Get().SetKeyChar('Q', 0, 0);  // a key that types nothing
  TextEdit all("EDIT", nullptr, "TXT_text_input");
  Tap(all, 'Q');
  EXPECT_EQ(Narrow(all.GetText()), "");
}

TEST_F(KeyboardTest, BothLengthLimitsHoldAndTheBufferIsNeverOverrun) {
  const struct {
    int maxLength;
    int typedLength;
  } cases[] = {{32, 32}, {0, 62}, {200, 62}, {5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxLength);
    TextEdit edit("EDIT", nullptr, "TXT_text_input");
    edit.SetMaxLength(static_cast<KIV::uint8>(c.maxLength));
    int accepted = 0;
    for (int i = 0; i < 80; ++i) accepted += edit.AppendChar(u'A' + static_cast<char16_t>(i % 26)) ? 1 : 0;
    EXPECT_EQ(accepted, c.typedLength);
    EXPECT_EQ(edit.GetLength(), c.typedLength);
  }
  TextEdit edit("EDIT", nullptr, "TXT_text_input");
  const std::u16string longText(100, u'Z');
  edit.SetText(longText.c_str());
  EXPECT_EQ(edit.GetLength(), 63) << "a set text keeps at most 63 characters";
  edit.SetMaxLength(0);
  EXPECT_FALSE(edit.AppendChar(u'Y'));
}

TEST_F(KeyboardTest, AMaskedTextShowsMaskCharactersAndKeepsWhatWasTyped) {
  for (char16_t mask : {u'*', u'X'}) {
    TextEdit edit("EDIT", nullptr, "TXT_text_input");
    if (mask != u'*') edit.SetMaskCharacter(mask);
    edit.SetMasked(true);
    edit.SetText(u"SECRT");
    EXPECT_EQ(Narrow(edit.GetDisplayEntry().GetText(nullptr)), std::string(5, static_cast<char>(mask)));
    EXPECT_EQ(Narrow(edit.GetLabel().GetText().GetText(nullptr)), std::string(5, static_cast<char>(mask)));
    EXPECT_EQ(Narrow(edit.GetText()), "SECRT");
  }
}

TEST_F(KeyboardTest, AnEmptyTextShowsTheEmptyStringTextAndTheCaretWaitsForTheLayout) {
  TextEdit edit("EDIT", nullptr, "TXT_text_input");
  EXPECT_EQ(edit.GetLabel().GetText().GetKey(), CObjectId("EMPTY_STRING"));
  edit.SetText(u"AB");
  EXPECT_FALSE(edit.GetLabel().GetText().GetKey() == CObjectId("EMPTY_STRING"));
  edit.Clear();
  EXPECT_EQ(edit.GetLabel().GetText().GetKey(), CObjectId("EMPTY_STRING"));
  // Unbound: the caret shows on the third frame after the change, and only while the text is empty.
  EXPECT_FALSE(edit.GetCaret().IsVisible());
  edit.OnFrame(0.0f);
  edit.OnFrame(0.0f);
  EXPECT_FALSE(edit.GetCaret().IsVisible());
  edit.OnFrame(0.0f);
  EXPECT_TRUE(edit.GetCaret().IsVisible());
  EXPECT_EQ(edit.GetCaretCountdown(), -1);
  edit.SetText(u"A");
  for (int i = 0; i < 4; ++i) edit.OnFrame(0.0f);
  EXPECT_FALSE(edit.GetCaret().IsVisible());
}

TEST_F(KeyboardTest, BuiltInCharacterSets) {
  TextEdit edit("EDIT", u"", "TXT_text_input");
  EXPECT_TRUE(edit.GetAcceptedCharacters().empty());
  const struct {
    int mode;
    size_t count;
  } sets[] = {{0, 26}, {1, 26}, {2, 52}, {3, 10}, {4, 35}, {5, 23}, {6, 120}, {7, 0}};
  for (const auto& set : sets) {
    edit.SetAcceptedCharacters(u"");
    edit.AddCharacterSet(set.mode);
    EXPECT_EQ(edit.GetAcceptedCharacters().size(), set.count) << set.mode;
  }
  TextEdit all("EDIT", nullptr, "TXT_text_input");
  EXPECT_EQ(all.GetAcceptedCharacters().size(), 120u);
  EXPECT_EQ(all.GetAcceptedCharacters().front(), u'a');
}

}  // namespace text_edit_tests
