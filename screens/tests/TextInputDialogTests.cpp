// The text-entry request that pages raise: texts looked up by key, the default text and the
// maximum length handed to the keyboard dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "screens/common/TextInputDialog.h"

namespace text_input_dialog_tests {

// Knows one title key; every other key has no text.
class TitleOnlyTexts : public TextsManager {
 public:
  void BuildText(TextLib::TextEntry*) override {}
  const char16_t* GetBuiltText(TextLib::TextEntry*) override { return nullptr; }
  const char16_t* GetStringById(KIV::uint32, KIV::uint32, KIV::uint32) override { return nullptr; }
  // The key is compared by content, not by pointer. It has to be non-null here, because a
  // std::string can't be built from a null pointer.
  const char16_t* GetString(const char* key, KIV::uint32) override {
    return std::string(key) == "EDIT_SETTING_TITLE" ? u"Name the set-up" : nullptr;
  }
  bool HasString(const char* key, KIV::uint32 row) override { return GetString(key, row) != nullptr; }
};

// Reads one parameter as wide text. A parameter of another type comes back as a marker text
// instead of an empty one, so a check against u"" can't pass by accident on a value that was
// stored with the wrong type.
std::u16string WideParam(const DialogManager::DialogParams& params, const char* name) {
  const KIV::GVariant& value = params.Get(name);
  return value.GetType() == KIV::kVariantWString ? std::u16string(value.GetWString().c_str()) : u"(not a wide text)";
}

class TextInputParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The texts manager is one pointer shared by the whole program, so the previous one is kept
    // and put back in TearDown. Without that, later tests would look up texts through a destroyed
    // fixture member.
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
  // All four parameters are present even though the description key has no text: the missing text
  // is stored as an empty wide string, not left out.
  EXPECT_EQ(params.GetCount(), 4);
  EXPECT_EQ(WideParam(params, "Title"), u"Name the set-up");
  EXPECT_EQ(WideParam(params, "Text"), u"Sand setup");
  EXPECT_EQ(WideParam(params, "Desc"), u"") << "a key without a text";
  EXPECT_EQ(params.Get("MaxLenText").GetInt(), 12);
}

TEST_F(TextInputParamsTest, NoDefaultTextAndNoTextsManagerGiveEmptyTexts) {
  TextLib::SetTextsManager(nullptr);
  DialogManager::DialogParams params;
  // The title key is one that the fixture's texts do know, so its empty result comes from the
  // missing manager and not from an unknown key. The null default text and the null description
  // key must also end as empty wide texts.
  Screens::BuildTextInputParams("EDIT_SETTING_TITLE", nullptr, nullptr, 8, params);
  EXPECT_EQ(WideParam(params, "Title"), u"");
  EXPECT_EQ(WideParam(params, "Text"), u"");
  EXPECT_EQ(WideParam(params, "Desc"), u"");
  EXPECT_EQ(params.Get("MaxLenText").GetInt(), 8);
}

// The keyboard pages' keys have texts in the shipped dictionary; without one the dialog opens blank.
TEST(ShippedTextInputTexts, EveryKeyboardDialogHasATitleAndADescription) {
  namespace fs = std::filesystem;
  ASSERT_NE(CMixerFileSystem::Create(), nullptr);
  SetDefaultFileDevice(kFileDeviceFolders);
  const fs::path dir = fs::temp_directory_path() / "zeph_text_input_texts";
  fs::create_directories(dir);
  // Overwriting lets a copy left in this fixed folder by an interrupted run be replaced instead of
  // making the copy throw.
  fs::copy_file(fs::path(ZEPH_STAGED_TEXTS) / "Game.ztd", dir / "Game.ztd", fs::copy_options::overwrite_existing);
  // Dictionaries are named relative to the game folder, here the working folder.
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  CZL_ZTextDictionaryList list;
  list.AddDictionary("Game.ztd");
  // The manager is built on a pointer to the list. Locals are destroyed in reverse order, so the
  // list has to be declared first to outlive it.
  DefaultTextsManager texts(&list);
  TextsManager* saved = TextLib::GetTextsManager();
  TextLib::SetTextsManager(&texts);
  const struct {
    const char* title;
    const char* desc;
  } dialogs[] = {{"EDIT_SETTING_TITLE", "EDIT_SETTING_DESC"},
                 {"RiderNameDlg", "RiderNameDlg"},
                 {"RiderSurnameDlg", "RiderSurnameDlg"},
                 {"RiderNickNameDlg", "RiderNickNameDlg"}};
  for (const auto& dialog : dialogs) {
    DialogManager::DialogParams params;
    Screens::BuildTextInputParams(dialog.title, u"", dialog.desc, 16, params);
    EXPECT_NE(WideParam(params, "Title"), u"") << dialog.title;
    EXPECT_NE(WideParam(params, "Desc"), u"") << dialog.desc;
  }
  DialogManager::DialogParams surname;
  Screens::BuildTextInputParams("RiderSurnameDlg", u"", nullptr, 16, surname);
  EXPECT_EQ(WideParam(surname, "Title"), u"The rider's surname");
  // The order matters: the shared pointer is restored while the local manager still exists, and
  // the working folder is changed back before the temporary one, which was current until then, is
  // deleted.
  TextLib::SetTextsManager(saved);
  list.UnloadAll();
  fs::current_path(previous);
  fs::remove_all(dir);
}

}  // namespace text_input_dialog_tests
