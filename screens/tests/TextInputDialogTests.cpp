// The text-entry request that pages raise: texts looked up by key, the default text and the
// maximum length handed to the keyboard dialog.
#include <gtest/gtest.h>

#include <string>

#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "screens/common/TextInputDialog.h"

namespace text_input_dialog_tests {

// Knows one title key; every other key has no text.
class TitleOnlyTexts : public TextsManager {
 public:
  void BuildText(TextLib::TextEntry*) override {}
  const char16_t* GetBuiltText(TextLib::TextEntry*) override { return nullptr; }
  const char16_t* GetStringById(KIV::uint32, KIV::uint32, KIV::uint32) override { return nullptr; }
  const char16_t* GetString(const char* key, KIV::uint32) override {
    return std::string(key) == "EDIT_SETTING_TITLE" ? u"Name the set-up" : nullptr;
  }
  bool HasString(const char* key, KIV::uint32 row) override { return GetString(key, row) != nullptr; }
};

std::u16string WideParam(const DialogManager::DialogParams& params, const char* name) {
  const KIV::GVariant& value = params.Get(name);
  return value.GetType() == KIV::kVariantWString ? std::u16string(value.GetWString().c_str()) : u"(not a wide text)";
}

class TextInputParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&m_texts);
  }
  void TearDown() override { TextLib::SetTextsManager(m_saved); }

  TitleOnlyTexts m_texts;
  TextsManager* m_saved = nullptr;
};

TEST_F(TextInputParamsTest, TextsComeFromTheirKeysAndAMissingOneIsEmpty) {
  DialogManager::DialogParams params;
  Screens::BuildTextInputParams("EDIT_SETTING_TITLE", u"Sand setup", "EDIT_SETTING_DESC", 12, params);
  EXPECT_EQ(params.GetCount(), 4);
  EXPECT_EQ(WideParam(params, "Title"), u"Name the set-up");
  EXPECT_EQ(WideParam(params, "Text"), u"Sand setup");
  EXPECT_EQ(WideParam(params, "Desc"), u"") << "a key without a text";
  EXPECT_EQ(params.Get("MaxLenText").GetInt(), 12);
}

TEST_F(TextInputParamsTest, NoDefaultTextAndNoTextsManagerGiveEmptyTexts) {
  TextLib::SetTextsManager(nullptr);
  DialogManager::DialogParams params;
  Screens::BuildTextInputParams("EDIT_SETTING_TITLE", nullptr, nullptr, 8, params);
  EXPECT_EQ(WideParam(params, "Title"), u"");
  EXPECT_EQ(WideParam(params, "Text"), u"");
  EXPECT_EQ(WideParam(params, "Desc"), u"");
  EXPECT_EQ(params.Get("MaxLenText").GetInt(), 8);
}

}  // namespace text_input_dialog_tests
