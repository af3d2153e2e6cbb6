#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/LauncherMessageBox.h"
#include "launcher/LauncherResources.h"
#include "launcher/SystemLanguage.h"
#include "launcher/ZL_Localizator.h"
#include "LauncherTestSupport.h"

namespace {

using VestibuleTest::ScopedEnv;

// Every identifier some part of the launcher asks for.
const char* const kAskedIdentifiers[] = {
    "MAINDLG_CAPTION", "PLAY", "DEFAULT", "EXIT", "PATCH", "DXMODULEINIT_FAILED", "DXSHADERVERSION_FAILED",
    "DXVIDEOCARDMEMORY_WARNING_A", "DXVIDEOCARDMEMORY_WARNING_B", "CANNOTSAVECONFIG",
    "LANGUAGESETTINGSDLG_CAPTION", "VIDEOSETTINGSDLG_CAPTION", "AUDIOSETTINGSDLG_CAPTION",
    "GFXSETTINGSDLG_CAPTION", "NETWORKSETTINGSDLG_CAPTION", "DISABLESOUND", "VOICESNUMBER",
    "VOICESNUMBER_DESCRIPTION", "SPEAKERCONFIG", "FOG", "DOF", "WETFX", "BLUR", "PARTICLES", "DYNSHADOWS",
    "HIRESTEXTURES", "POSTRENDER", "HEIGHTMAP_QUALITY_SETTING", "HEIGHTMAP_QUALITY_NORMAL",
    "HEIGHTMAP_QUALITY_HIGH", "DEVICESDESCRIPTION", "RESOLUTIONS", "REFRESHES", "WINDOWED", "VSYNCH", "HZ",
    "GAMESPYID", "GAMESPYEMAIL", "GAMESPYPASSWORD", "GAMESPYCONFIRMPASSWORD", "NETWORK_VALIDATE",
    "NETWORK_VALIDATING", "NETWORK_ERROR", "NETWORK_FAILED", "NETWORK_SUCCESS", "NETWORK_NO_NICK",
    "NETWORK_NO_EMAIL", "NETWORK_NO_PASSWORD", "NICK_LONG", "NICK_SHORT", "NICK_INVALID", "EMAIL_LONG",
    "EMAIL_SHORT", "EMAIL_INVALID", "PASSWORD_LONG", "PASSWORD_SHORT", "PASSWORD_NOT_MATCH",
    "NETWORK_PARAMETER_ERROR", "NETWORK_NEW_USER_BAD_NICK_ERROR", "NETWORK_CREATE_ACCOUNT",
    "NETWORK_CREATE_ACCOUNT_OK", "NETWORK_CREATE_ACCOUNT_CANCEL", "NETWORK_CREATE_ACCOUNT_SUCCESS",
    "EMAIL_SUBJECT", "EMAIL_CONTENT"};

const unsigned kShippedLanguages[] = {9, 12, 16, 7, 10, 25, 21, 101, 102, 103};

std::u16string U(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

// Records the message boxes shown while it lives.
class MessageRecorder {
 public:
  MessageRecorder() {
    Vestibule::SetLauncherMessageSink(
        [this](const std::u16string& text, const std::u16string&, unsigned) { texts.push_back(text); });
  }
  ~MessageRecorder() { Vestibule::SetLauncherMessageSink(nullptr); }
  std::vector<std::u16string> texts;
};

class ShippedTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScopedEnv lcAll("LC_ALL", "C");
    ASSERT_TRUE(tables.LoadFromResource(Vestibule::GetVestibuleModule(), Vestibule::kStringTablesResource));
  }
  CZL_Localizator tables;
};

TEST_F(ShippedTablesTest, EveryLanguageAnswersEveryAskedIdentifier) {
  for (unsigned language : kShippedLanguages) {
    ASSERT_TRUE(tables.SetLanguage(language)) << language;
    const CZL_Localizator::StringTable& table = tables.GetLanguages().at(language);
    for (const char* id : kAskedIdentifiers) {
      ASSERT_EQ(table.count(U(id)), 1u) << "language " << language << " lacks " << id;
      EXPECT_FALSE(table.at(U(id)).empty()) << "language " << language << " " << id;
    }
  }
  EXPECT_EQ(tables.GetLanguages().size(), std::size(kShippedLanguages));
}

TEST_F(ShippedTablesTest, EnglishTextsAndMissingIdentifiers) {
  ASSERT_TRUE(tables.SetLanguage(9));
  EXPECT_EQ(tables.GetString("HZ"), u" Hz");
  EXPECT_EQ(tables.GetString("DEFAULT_HZ"), u"DEFAULT_HZ");
  EXPECT_EQ(tables.GetString("PATCH"), u"UPDATES");
  EXPECT_EQ(tables.GetString("MAINDLG_CAPTION"), u"ZEPH");
  EXPECT_EQ(tables.GetString("CANNOTSAVECONFIG"), u"Cannot save Config.ini");
  EXPECT_EQ(tables.GetString("VSYNCH"), u"Wait for VSync");
  EXPECT_EQ(tables.GetString("NETWORK_NEW_USER_BAD_NICK_ERROR"), u"A profile with that nick already exists.");
  EXPECT_EQ(tables.GetString("DXSHADERVERSION_FAILED"),
            u" ZEPH requires a graphic card that supports Shader Model 3.0 (Pixel Shader and Vertex Shader 3.0).");
  // Line breaks written as character references arrive as CR LF; the greeting takes the name.
  const std::u16string mail = tables.GetString("EMAIL_CONTENT");
  EXPECT_NE(mail.find(u"%s,\r\n"), std::u16string::npos);
  EXPECT_NE(tables.GetString("README_FILENAME"), u"README_FILENAME");
}

TEST_F(ShippedTablesTest, OtherLanguagesAndTheirGaps) {
  // Warnings keep their leading space in every language.
  for (unsigned language : kShippedLanguages) {
    ASSERT_TRUE(tables.SetLanguage(language));
    for (const char* id : {"DXSHADERVERSION_FAILED", "DXVIDEOCARDMEMORY_WARNING_A", "DXVIDEOCARDMEMORY_WARNING_B"}) {
      EXPECT_EQ(tables.GetString(id).substr(0, 1), u" ") << language << " " << id;
    }
    // English alone names the read-me file; the three regional variants carry no language names.
    EXPECT_EQ(tables.GetString("README_FILENAME") == u"README_FILENAME", language != 9) << language;
    EXPECT_EQ(tables.GetString("LANG_21") == u"LANG_21", language > 100) << language;
  }
  for (unsigned language : {12u, 16u, 7u, 10u}) {
    ASSERT_TRUE(tables.SetLanguage(language));
    EXPECT_EQ(tables.GetString("HZ"), u"Hz") << language;
  }
  ASSERT_TRUE(tables.SetLanguage(12));
  EXPECT_EQ(tables.GetString("PLAY"), u"JOUER");
  ASSERT_TRUE(tables.SetLanguage(25));
  EXPECT_EQ(tables.GetString("EXIT"), u"ВЫХОД");
}

TEST_F(ShippedTablesTest, UnknownLanguageLeavesTheCurrentOne) {
  ASSERT_TRUE(tables.SetLanguage(16));
  EXPECT_FALSE(tables.SetLanguage(8));
  EXPECT_FALSE(tables.SetLanguage(0));
  EXPECT_EQ(tables.GetLanguage(), 16u);
  EXPECT_EQ(tables.GetString("PLAY"), u"GIOCA");
}

const char kSmallDocument[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<StarterStringTables>\r\n"
    "\t<!-- comment -->\r\n"
    "\t<Language LangID=\"9\" Lang=\"English\">\r\n"
    "\t\t<String ID=\"PLAY\" Value=\"PLAY\"/>\r\n"
    "\t\t<String ID=\"PLAY\" Value=\"second\"/>\r\n"
    "\t\t<String ID=\"EXIT\" Value=\"EXIT\"/>\r\n"
    "\t</Language>\r\n"
    "\t<Language LangID=\"12\" Lang=\"French\">\r\n"
    "\t\t<String ID=\"PLAY\" Value=\"JOUER\"/>\r\n"
    "\t</Language>\r\n"
    "\t<Anything LangID=\"12\" Lang=\"French again\">\r\n"
    "\t\t<Other ID=\"EXIT\" Value=\"QUITTER\"/>\r\n"
    "\t</Anything>\r\n"
    "</StarterStringTables>\r\n";

TEST(LocalizatorParseTest, DuplicateIdentifierWarnsOnceAndKeepsTheFirstText) {
  MessageRecorder messages;
  CZL_Localizator tables;
  ASSERT_TRUE(tables.Parse(kSmallDocument, sizeof kSmallDocument - 1));
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], u"Warning: StringID PLAYduplicated");
  ASSERT_TRUE(tables.SetLanguage(9));
  EXPECT_EQ(tables.GetString("PLAY"), u"PLAY");
  // Element names are not looked at, and two elements of one number share a table.
  ASSERT_TRUE(tables.SetLanguage(12));
  EXPECT_EQ(tables.GetString("PLAY"), u"JOUER");
  EXPECT_EQ(tables.GetString("EXIT"), u"QUITTER");
}

TEST(LocalizatorParseTest, ByteOrderMarkIsSkipped) {
  const std::string withMark = std::string("\xEF\xBB\xBF") + kSmallDocument;
  CZL_Localizator plain;
  CZL_Localizator marked;
  ASSERT_TRUE(plain.Parse(kSmallDocument, sizeof kSmallDocument - 1));
  ASSERT_TRUE(marked.Parse(withMark.data(), withMark.size()));
  EXPECT_EQ(plain.GetLanguages(), marked.GetLanguages());
}

TEST(LocalizatorParseTest, BadInputFailsAndAddsNothing) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"two bytes that begin like a mark", std::string("\xEF\xBB", 2)},
      {"mark only", std::string("\xEF\xBB\xBF")},
      {"truncated", std::string(kSmallDocument, 120)},
      {"not XML", "StarterStringTables"},
      {"two roots", "<a/><b/>"},
      {"bad UTF-8", "<StarterStringTables><Language LangID=\"9\"><String ID=\"A\" Value=\"\xC3\x28\"/>"
                    "</Language></StarterStringTables>"},
      {"zero byte first", std::string("\0<a/>", 5)},
  };
  for (const Case& c : cases) {
    CZL_Localizator tables;
    EXPECT_FALSE(tables.Parse(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_TRUE(tables.GetLanguages().empty()) << c.name;
  }
  CZL_Localizator tables;
  EXPECT_FALSE(tables.Parse(nullptr, 10));
  EXPECT_FALSE(tables.Parse(kSmallDocument, 0));
}

TEST(LocalizatorParseTest, ElementsWithoutTheirAttributesAreSkipped) {
  const char document[] =
      "<StarterStringTables>"
      "<Language Lang=\"no number\"><String ID=\"A\" Value=\"a\"/></Language>"
      "<Language LangID=\"x9\"><String ID=\"A\" Value=\"a\"/></Language>"
      "<Language LangID=\"99999999999\"><String ID=\"A\" Value=\"a\"/></Language>"
      "<Language LangID=\"9\"><String ID=\"B\"/><String Value=\"c\"/><String ID=\"D\" Value=\"d\"/></Language>"
      "</StarterStringTables>";
  CZL_Localizator tables;
  ASSERT_TRUE(tables.Parse(document, sizeof document - 1));
  ASSERT_EQ(tables.GetLanguages().size(), 1u);
  ASSERT_TRUE(tables.SetLanguage(9));
  EXPECT_EQ(tables.GetString("B"), u"B");
  EXPECT_EQ(tables.GetString("D"), u"d");
  EXPECT_EQ(tables.GetLanguages().at(9).size(), 1u);
}

TEST(LocalizatorResourceTest, StartsInTheSystemLanguageOrEnglish) {
  struct Case {
    const char* locale;
    unsigned expected;
  };
  const Case cases[] = {{"pl_PL.UTF-8", 21}, {"de_DE", 7}, {"ru_RU.UTF-8", 25}, {"ja_JP.UTF-8", 9},
                        {"C", 9},           {"en_US", 9}, {"", 9}};
  for (const Case& c : cases) {
    ScopedEnv lcAll("LC_ALL", c.locale);
    ScopedEnv lcMessages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", nullptr);
    CZL_Localizator tables;
    ASSERT_TRUE(tables.LoadFromResource(Vestibule::GetVestibuleModule(), Vestibule::kStringTablesResource));
    EXPECT_EQ(tables.GetLanguage(), c.expected) << c.locale;
  }
  ScopedEnv lcAll("LC_ALL", nullptr);
  ScopedEnv lcMessages("LC_MESSAGES", "it_IT.UTF-8");
  ScopedEnv lang("LANG", "fr_FR.UTF-8");
  CZL_Localizator tables;
  ASSERT_TRUE(tables.LoadFromResource(Vestibule::GetVestibuleModule(), Vestibule::kStringTablesResource));
  EXPECT_EQ(tables.GetLanguage(), 16u);
}

TEST(LocalizatorResourceTest, MissingOrEmptyResourceFails) {
  const unsigned char bytes[] = "<StarterStringTables/>";
  const Vestibule::LauncherResource resources[] = {
      {Vestibule::kResourceTypeHtml, 129, bytes, sizeof bytes - 1},
      {Vestibule::kResourceTypeHtml, 130, bytes, 0},
      {10, 131, bytes, sizeof bytes - 1},
  };
  const Vestibule::LauncherResourceModule module = {resources, 3};
  CZL_Localizator tables;
  EXPECT_FALSE(tables.LoadFromResource(&module, 128));
  EXPECT_FALSE(tables.LoadFromResource(&module, 130));
  EXPECT_FALSE(tables.LoadFromResource(&module, 131));  // another resource type
  EXPECT_FALSE(tables.LoadFromResource(nullptr, 128));
  // A document without English and without the system's language loads, and keeps language 0.
  ScopedEnv lcAll("LC_ALL", "C");
  ASSERT_TRUE(tables.LoadFromResource(&module, 129));
  EXPECT_EQ(tables.GetLanguage(), 0u);
  EXPECT_EQ(tables.GetString("PLAY"), u"PLAY");
}

TEST(LocalizatorResourceTest, ReloadingForgetsTheOldTables) {
  const unsigned char first[] =
      "<StarterStringTables><Language LangID=\"7\"><String ID=\"A\" Value=\"a\"/></Language></StarterStringTables>";
  const unsigned char second[] =
      "<StarterStringTables><Language LangID=\"9\"><String ID=\"B\" Value=\"b\"/></Language></StarterStringTables>";
  const Vestibule::LauncherResource resources[] = {
      {Vestibule::kResourceTypeHtml, 1, first, sizeof first - 1},
      {Vestibule::kResourceTypeHtml, 2, second, sizeof second - 1},
  };
  const Vestibule::LauncherResourceModule module = {resources, 2};
  ScopedEnv lcAll("LC_ALL", "de_DE");
  CZL_Localizator tables;
  ASSERT_TRUE(tables.LoadFromResource(&module, 1));
  EXPECT_EQ(tables.GetLanguage(), 7u);
  ASSERT_TRUE(tables.LoadFromResource(&module, 2));
  EXPECT_FALSE(tables.HasLanguage(7));
  EXPECT_EQ(tables.GetLanguage(), 9u);
  EXPECT_EQ(tables.GetString("B"), u"b");
}

TEST(SystemLanguageTest, LocaleNames) {
  struct Case {
    const char* locale;
    unsigned expected;
  };
  const Case cases[] = {{"pl_PL.UTF-8", 21}, {"PL", 21},     {"pt_BR", 22}, {"cs_CZ.UTF-8", 5},
                        {"zh-CN", 4},        {"C", 0},       {"POSIX", 0},  {"", 0},
                        {"english", 0},      {"x", 0},       {nullptr, 0},  {"sr@latin", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Vestibule::PrimaryLanguageFromLocaleName(c.locale), c.expected) << (c.locale ? c.locale : "null");
  }
}

}  // namespace
