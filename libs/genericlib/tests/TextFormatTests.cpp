// Text entry formatting: numbers as the entry's own text, numeric parameters, time splitting and the
// time, day and ordinal parameters, and the names of controls and keyboard keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "genericlib/text/ZtdWriter.h"

namespace textformat {

namespace fs = std::filesystem;
using TextLib::TextEntry;

std::u16string Own(const TextEntry& entry) {
  return entry.GetOwnText() != nullptr ? std::u16string(entry.GetOwnText()->c_str()) : std::u16string(u"<none>");
}

// The value of the named parameter, or "<unset>".
std::u16string Param(const TextEntry& entry, const char16_t* name) {
  // The first parameter with a matching name wins. The "<unset>" marker differs from an empty
  // value, which matters for "ms": with no decimals it is set to empty text, not left out.
  for (const TextEntry::Param& param : entry.GetParams()) {
    if (param.name.Equals(name)) return param.value.text.c_str();
  }
  return u"<unset>";
}

// SetInt and SetReal replace the key with the formatted text, while SetIntPadded writes the text
// and leaves the key in place.
TEST(TextFormat, NumbersBecomeTheOwnText) {
  TextEntry entry = TextEntry::FromKey("LAP", 2);
  entry.SetParamUInt(u"cur", 1);
  // Setting up the entry may leave its changed mark on. Clearing it here means that the mark
  // checked below can come only from SetInt.
  entry.ClearTextChanged();
  entry.SetInt(42, 0);
  EXPECT_EQ(Own(entry), u"42");
  EXPECT_TRUE(entry.GetKey().IsEmpty());
  EXPECT_EQ(entry.GetRow(), 2);                 // row and parameters stay
  EXPECT_EQ(entry.GetParams().Count(), 1);
  EXPECT_EQ(entry.GetReservedLength(), 16u);
  EXPECT_TRUE(entry.IsTextChanged());

  // The second argument sizes the reserve by its digits, without the sign: 1000 gives 4 and -99999
  // gives 5, where 0 gave 16 above. It does not cap the text, as 123456 needs six units against a
  // reserve of 5 and still comes out whole.
  TextEntry hinted;
  hinted.SetInt(-7, 1000);
  EXPECT_EQ(Own(hinted), u"-7");
  EXPECT_EQ(hinted.GetReservedLength(), 4u);
  hinted.SetInt(123456, -99999);
  EXPECT_EQ(Own(hinted), u"123456");
  EXPECT_EQ(hinted.GetReservedLength(), 5u);

  TextEntry real = TextEntry::FromKey("LAP", 0);
  real.SetReal(3.14159f);
  EXPECT_EQ(Own(real), u"3.1");
  EXPECT_TRUE(real.GetKey().IsEmpty());
  // One decimal rounds -0.04 to zero, but the sign stays in the text.
  real.SetReal(-0.04f);
  EXPECT_EQ(Own(real), u"-0.0");

  TextEntry padded = TextEntry::FromKey("LAP", 0);
  padded.SetIntPadded(7, 3);
  EXPECT_EQ(Own(padded), u"007");
  EXPECT_EQ(padded.GetKey(), CObjectId("LAP"));  // the key is not touched
  // The width counts the sign: a width of 4 gives "-005", one sign and three digits.
  padded.SetIntPadded(-5, 4);
  EXPECT_EQ(Own(padded), u"-005");
}

// HoldsInt says whether SetInt(value, 0) would leave the entry as it is but for the changed mark: it
// agrees with what SetInt does to a copy.
TEST(TextFormat, HoldsIntExactlyWhenSetIntWouldChangeNothingButTheMark) {
  // Builds the entry through SetInt itself, so its text, empty key and reserve of 16 are the state
  // that HoldsInt has to recognise.
  const auto formatted = [](KIV::int32 value) {
    TextEntry entry;
    entry.SetInt(value, 0);
    return entry;
  };
  // Parameters play no part in the answer, because SetInt leaves them alone.
  const auto withParam = [&](KIV::int32 value) {
    TextEntry entry = formatted(value);
    entry.SetParamUInt(u"cur", 3);
    return entry;
  };
  // Puts the same state together by hand, so that one part at a time can be made wrong. The key
  // given first has to survive SetLiteral, or the case with "LAP" would have nothing to differ in.
  const auto literal = [](const char16_t* text, const char* keyName, KIV::uint32 room) {
    TextEntry entry = TextEntry::FromKey(keyName, 1);
    entry.SetLiteral(text);
    entry.ReserveText(room);
    return entry;
  };
  // The lowest value, -2147483648, has no positive counterpart in 32 bits, so digits cannot be
  // taken from a plain negation of it.
  const KIV::int32 lowest = std::numeric_limits<KIV::int32>::min();
  const KIV::int32 highest = std::numeric_limits<KIV::int32>::max();
  const struct {
    const char* what;
    TextEntry entry;
    KIV::int32 value;
    bool holds;
  } cases[] = {
      {"its number", formatted(42), 42, true},
      {"its number with a parameter", withParam(42), 42, true},
      {"zero", formatted(0), 0, true},
      {"a negative number", formatted(-7), -7, true},
      {"the lowest number", formatted(lowest), lowest, true},
      {"the highest number", formatted(highest), highest, true},
      {"its digits and room as a literal", literal(u"42", "", 16), 42, true},
      {"the number's negative", formatted(42), -42, false},
      {"a number of fewer digits", formatted(42), 4, false},
      {"a number of more digits", formatted(42), 420, false},
      {"a negative for its positive", formatted(-7), 7, false},
      {"no text", TextEntry(), 0, false},
      {"its digits under a key", literal(u"42", "LAP", 16), 42, false},
      {"its digits with too little room", literal(u"42", "", 15), 42, false},
      {"its digits with leading zeros", literal(u"042", "", 16), 42, false},
  };
  // Each case is checked twice against the same flag: once by asking HoldsInt, once by running
  // SetInt and comparing. A change to what SetInt touches therefore has to be matched in HoldsInt.
  for (const auto& c : cases) {
    EXPECT_EQ(c.entry.HoldsInt(c.value), c.holds) << c.what;
    // SetInt works on a copy, so the case's entry stays as the state to compare with.
    TextEntry after(c.entry);
    after.SetInt(c.value, 0);
    const bool unchanged = Own(after) == Own(c.entry) && after.GetKey() == c.entry.GetKey() &&
                           after.GetReservedLength() == c.entry.GetReservedLength();
    EXPECT_EQ(unchanged, c.holds) << c.what << ": SetInt on a copy";
  }
}

TEST(TextFormat, NumericParameters) {
  TextEntry entry;
  // 4000000000 is above the signed 32-bit maximum of 2147483647, so it would come out negative if
  // it passed through a signed type.
  entry.SetParamUInt(u"u", 4000000000u);
  entry.SetParamInt(u"i", -12);
  // Rounding to one decimal carries through the whole number: 9.96 becomes 10.0 and gains a digit.
  entry.SetParamReal1(u"r", 9.96f);
  EXPECT_EQ(Param(entry, u"u"), u"4000000000");
  EXPECT_EQ(Param(entry, u"i"), u"-12");
  EXPECT_EQ(Param(entry, u"r"), u"10.0");
  EXPECT_TRUE(entry.IsParamsChanged());
}

// Half a thousandth is added before the cut, so 75.4321 becomes 75.4326 and yields 432. A negative
// time is split by its magnitude, NaN gives zeros, and from 6000 seconds on the result stays at
// 99:59.999.
TEST(TextFormat, SplitsSecondsIntoMinutesSecondsAndThousandths) {
  const struct {
    float seconds;
    KIV::uint32 minutes, wholeSeconds, thousandths;
  } cases[] = {
      {75.4321f, 1, 15, 432},
      {59.9996f, 1, 0, 0},  // the 0.0005 rounding carries into the minute
      {0.0f, 0, 0, 0},
      {-12.5f, 0, 12, 500},
      {5999.0f, 99, 59, 0},
      {6000.0f, 99, 59, 999},
      {123456.0f, 99, 59, 999},
      {std::numeric_limits<float>::infinity(), 99, 59, 999},
      {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
  };
  for (const auto& c : cases) {
    // No case expects 7 in a column, so an output that the call fails to write shows up as a
    // mismatch.
    KIV::uint32 m = 7, s = 7, t = 7;
    SplitSecondsToMinSecMs(c.seconds, &m, &s, &t);
    EXPECT_EQ(m, c.minutes) << c.seconds;
    EXPECT_EQ(s, c.wholeSeconds) << c.seconds;
    EXPECT_EQ(t, c.thousandths) << c.seconds;
  }
}

// This split drops the fraction instead of rounding, and a negative time gives zeros rather than
// its magnitude. 90061 is 86400 + 3600 + 60 + 1, one of each unit. 1e12 is held at the 32-bit
// maximum, 4294967295 seconds: 49710 days leave 23295 seconds, which are 6 hours and 28 minutes.
TEST(TextFormat, SplitsSecondsIntoDaysHoursMinutes) {
  const struct {
    float seconds;
    KIV::uint32 days, hours, minutes;
  } cases[] = {{90061.0f, 1, 1, 1}, {59.9f, 0, 0, 0}, {3600.0f, 0, 1, 0}, {-5.0f, 0, 0, 0}, {1e12f, 49710, 6, 28}};
  for (const auto& c : cases) {
    KIV::uint32 d = 7, h = 7, m = 7;
    SplitSecondsToDaysHoursMinutes(c.seconds, &d, &h, &m);
    EXPECT_EQ(d, c.days) << c.seconds;
    EXPECT_EQ(h, c.hours) << c.seconds;
    EXPECT_EQ(m, c.minutes) << c.seconds;
  }
}

TEST(TextFormat, TimeSecondsFillTheTimeParameters) {
  TextEntry entry;
  // The 432 thousandths are shown with as many digits as there are decimals: "4" for one, "43" for
  // two, "432" for three.
  TextEntry::SetTimeSeconds(entry, 75.4321f, 2, "TIME_FORMAT_1", 0);
  EXPECT_EQ(entry.GetKey(), CObjectId("TIME_FORMAT_1"));
  EXPECT_EQ(Param(entry, u"mm"), u"01");
  EXPECT_EQ(Param(entry, u"ss"), u"15");
  EXPECT_EQ(Param(entry, u"ms"), u"43");
  EXPECT_EQ(Param(entry, u"sign"), u"+");

  // For -3.05 the sign goes into its own parameter, and the 50 thousandths keep their leading zero
  // as "05". With no decimals "ms" is expected to be empty, and a half rounds up: 125.5 seconds
  // become 02:06.
  const struct {
    float seconds;
    KIV::uint8 decimals;
    const char16_t *mm, *ss, *ms, *sign;
  } cases[] = {
      {75.4321f, 1, u"01", u"15", u"4", u"+"},
      {75.4321f, 3, u"01", u"15", u"432", u"+"},
      {-3.05f, 2, u"00", u"03", u"05", u"-"},
      {59.2f, 0, u"00", u"59", u"", u"+"},    // rounds down to the nearest second
      {59.6f, 0, u"01", u"00", u"", u"+"},    // rounds up, carrying into the minute
      {125.5f, 0, u"02", u"06", u"", u"+"},
      {5999.7f, 0, u"99", u"59", u"", u"+"},  // the largest time shown stays 99:59
      {7000.0f, 0, u"99", u"59", u"", u"+"},
      {7000.0f, 3, u"99", u"59", u"999", u"+"},
  };
  for (const auto& c : cases) {
    TextEntry time;
    TextEntry::SetTimeSeconds(time, c.seconds, c.decimals, "TIME_FORMAT_1", 0);
    // The cast makes the message show the decimals as a number, since an 8-bit unsigned char would
    // be streamed as a character.
    EXPECT_EQ(Param(time, u"mm"), c.mm) << c.seconds << " " << int(c.decimals);
    EXPECT_EQ(Param(time, u"ss"), c.ss) << c.seconds << " " << int(c.decimals);
    EXPECT_EQ(Param(time, u"ms"), c.ms) << c.seconds << " " << int(c.decimals);
    EXPECT_EQ(Param(time, u"sign"), c.sign) << c.seconds;
  }
}

TEST(TextFormat, TimeFlagsChooseTheParameters) {
  TextEntry seconds;
  // The numbers are minutes, seconds and thousandths, followed by the decimals. With the seconds
  // flag alone, the minutes and the sign are not created at all.
  TextEntry::SetTime(seconds, 3, 7, 250, 2, false, TextEntry::kTimeSeconds, "TIME_FORMAT_3", 0);
  EXPECT_EQ(Param(seconds, u"mm"), u"<unset>");
  EXPECT_EQ(Param(seconds, u"ss"), u"07");
  EXPECT_EQ(Param(seconds, u"ms"), u"25");
  EXPECT_EQ(Param(seconds, u"sign"), u"<unset>");

  TextEntry signOnly;
  // With no fraction to show and only the sign flag, the count of 1 proves that neither seconds
  // nor "ms" were added.
  TextEntry::SetTime(signOnly, 3, 7, 0, 2, true, TextEntry::kTimeSign, "TIME_FORMAT_3", 0);
  EXPECT_EQ(signOnly.GetParams().Count(), 1);
  EXPECT_EQ(Param(signOnly, u"sign"), u"-");

  // No decimals and a fraction: seconds are always set; a carry also sets the minutes.
  TextEntry carry;
  // 900 thousandths round 59 seconds up to 60, which turns 3:59 into 4:00. Had the minutes been
  // left out here, the display would show 00 seconds beside a stale minute.
  TextEntry::SetTime(carry, 3, 59, 900, 0, false, 0, "TIME_FORMAT_3", 0);
  EXPECT_EQ(Param(carry, u"mm"), u"04");
  EXPECT_EQ(Param(carry, u"ss"), u"00");
  EXPECT_EQ(Param(carry, u"ms"), u"");

  // The key is set only when it differs, so the row and parameters of the same key stay.
  TextEntry same = TextEntry::FromKey("TIME_FORMAT_1", 3);
  // The last argument asks for row 0, but the entry already has this key, so its row 3 stays.
  TextEntry::SetTime(same, 1, 2, 3, 3, false, 7, "TIME_FORMAT_1", 0);
  EXPECT_EQ(same.GetRow(), 3);
  same.ClearTextChanged();
  // The first SetTime marked the entry as changed. The two calls here put it back to rest, so the
  // checks below see only what the repeated calls do.
  same.BuildText(nullptr);
  TextEntry::SetTime(same, 1, 2, 3, 3, false, 7, "TIME_FORMAT_1", 0);
  EXPECT_FALSE(same.IsParamsChanged());  // unchanged values
  // Only the thousandths differ, 4 instead of 3, and that is enough to set the mark.
  TextEntry::SetTime(same, 1, 2, 4, 3, false, 7, "TIME_FORMAT_1", 0);
  EXPECT_TRUE(same.IsParamsChanged());

  TextEntry days;
  // Days, hours and minutes are written without padding, so "mm" is "9" here but would be "09" in
  // a time. The entry had no key yet, so the row passed in is taken.
  TextEntry::SetDaysHoursMinutes(days, 2, 5, 9, "TIME_FORMAT_4", 1);
  EXPECT_EQ(days.GetKey(), CObjectId("TIME_FORMAT_4"));
  EXPECT_EQ(days.GetRow(), 1);
  EXPECT_EQ(Param(days, u"dd"), u"2");
  EXPECT_EQ(Param(days, u"hh"), u"5");
  EXPECT_EQ(Param(days, u"mm"), u"9");
}

// A dictionary list with the ordinal suffixes and button names, and the texts manager over it.
class TextFormatDictionaryTest : public ::testing::Test {
 public:
  // The order matters: the file device and roots are set first, then the process moves into a
  // fresh folder so that the relative name "Format.ztd" resolves there. The dictionary is written,
  // then loaded, and the manager over it is registered last. A failed ASSERT skips the test body,
  // but TearDown still runs.
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    SetPatchRoot("");
    SetLocalisationFolder("");
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zeph_format_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_previousFolder = fs::current_path();
    fs::current_path(m_root);

    TextLib::ZtdWriter writer;
    // The rows of this key follow the order of adding, so th, st, nd and rd become rows 0 to 3 and
    // the row equals the last digit for 1, 2 and 3.
    for (const char16_t* suffix : {u"th", u"st", u"nd", u"rd"}) ASSERT_TRUE(writer.AddText("NUMBER_SUFFIX", suffix, nullptr));
    // Two placeholders stand back to back, and their names have to match those passed to
    // SetOrdinal.
    ASSERT_TRUE(writer.AddText("POSITION", u"%%pos%%%%suffix%%", nullptr));
    ASSERT_TRUE(writer.AddText("BUTTON_NAME_KEY_RETURN", u"Enter key", nullptr));
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(writer.Write(&image, nullptr));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before AddDictionary opens it.
    std::ofstream("Format.ztd", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    m_list.AddDictionary("Format.ztd");
    ASSERT_NE(m_list.GetSlot(0), nullptr);
    m_dictionary = CZL_ZTextDictionary::Load(&m_list, "Menu\\Hud.kzf", nullptr);  // answers from the list
    ASSERT_NE(m_dictionary, nullptr);
    // SetOrdinal is given no dictionary, so it reaches the suffixes through this registered
    // manager.
    TextLib::SetTextsManager(&m_manager);
  }
  // Teardown goes from user to source: the manager is detached first, then the dictionary that
  // answers from the list is unloaded, then the list.
  void TearDown() override {
    TextLib::SetTextsManager(nullptr);
    // The pointer is still null when SetUp stopped before loading.
    if (m_dictionary != nullptr) m_dictionary->Unload();
    m_list.UnloadAll();
    // Once everything is unloaded, each pooled reader has to be free again, so a file left open by
    // a test fails here.
    EXPECT_EQ(CEnFile::CountFreeReaders(), CEnFile::kReaderPoolSize);
    // The process leaves the temporary folder before it is deleted. The error_code overload keeps
    // a failed deletion from throwing.
    fs::current_path(m_previousFolder);
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  // The list is declared before the manager that holds its address. Members are destroyed in
  // reverse order, so the list outlives the manager.
  CZL_ZTextDictionaryList m_list;
  DefaultTextsManager m_manager{&m_list};
  CZL_ZTextDictionary* m_dictionary = nullptr;
  std::string m_root;
  fs::path m_previousFolder;
};

// The last digit picks the suffix unless the last two digits are 11 to 13: 21 gives "st", but 11
// and 111 give "th". 1001 ends in 01 and is back to "st".
TEST_F(TextFormatDictionaryTest, OrdinalsPickTheSuffixRow) {
  const struct {
    KIV::uint32 number;
    const char16_t* suffix;
  } cases[] = {{1, u"st"},  {2, u"nd"},  {3, u"rd"},  {4, u"th"},   {11, u"th"},  {12, u"th"},  {13, u"th"},
               {21, u"st"}, {22, u"nd"}, {0, u"th"},  {111, u"th"}, {112, u"th"}, {123, u"rd"}, {1001, u"st"}};
  for (const auto& c : cases) {
    TextEntry entry;
    TextEntry::SetOrdinal("POSITION", 0, u"pos", u"suffix", c.number, entry);
    EXPECT_EQ(entry.GetKey(), CObjectId("POSITION"));
    EXPECT_EQ(Param(entry, u"suffix"), c.suffix) << c.number;
    EXPECT_EQ(Param(entry, u"pos"), KIV::TString<char16_t>::FromNarrow(std::to_string(c.number).c_str()).c_str());
    // Expands the dictionary's text with both parameters into the entry's own text, so 21 reads
    // "21st".
    entry.BuildDisplayText(m_dictionary, CObjectId());
    EXPECT_EQ(Own(entry), KIV::TString<char16_t>::FromNarrow(std::to_string(c.number).c_str()).c_str() +
                              std::u16string(c.suffix));
  }
  // Without a texts manager the suffix is the (empty) marker.
  TextLib::SetTextsManager(nullptr);
  // With the manager still in place, 2 would give "nd". This part comes after the loop because the
  // loop needs the manager.
  TextEntry entry;
  TextEntry::SetOrdinal("POSITION", 0, u"pos", u"suffix", 2, entry);
  EXPECT_EQ(Param(entry, u"suffix"), u"");
}

TEST_F(TextFormatDictionaryTest, ButtonNamesComeFromTheDictionaryOrTheKeyboardKey) {
  // Control 1 is the engine's "KEY_RETURN": its "BUTTON_NAME_KEY_RETURN" text names it by key.
  TextEntry named;
  // The old literal has to give way to the key, or GetText would still return "old" below.
  named.SetLiteral(u"old");
  TextEntry::SetButtonName(named, &m_list, 13, 1);
  EXPECT_EQ(named.GetKey(), CObjectId("BUTTON_NAME_KEY_RETURN"));
  EXPECT_EQ(named.GetRow(), 0);
  EXPECT_EQ(KIV::TString<char16_t>(named.GetText(&m_list)).c_str(), std::u16string(u"Enter key"));

  // Control 2 ("KEY_SPACE") has no text, control 9999 no descriptor: the keyboard key names them.
  const struct {
    // The key number decides the name when the control gives none. Numbers without a name, such as
    // 7 and 255, show "[?]".
    KIV::uint32 virtualKey;
    KIV::uint32 control;
    const char16_t* name;
  } cases[] = {{32, 2, u"Space"},      {13, 9999, u"Enter"}, {37, 9999, u"Left"},        {65, 9999, u"A"},
               {112, 9999, u"F1"},     {100, 9999, u"Num 4"}, {163, 9999, u"Right Ctrl"}, {191, 9999, u"/"},
               {7, 9999, u"[?]"},      {255, 9999, u"[?]"}};
  for (const auto& c : cases) {
    // Starting under another key shows that this fallback writes the own text alone.
    TextEntry entry = TextEntry::FromKey("OTHER", 0);
    TextEntry::SetButtonName(entry, &m_list, c.virtualKey, c.control);
    EXPECT_EQ(Own(entry), c.name) << c.virtualKey;
    EXPECT_EQ(entry.GetKey(), CObjectId("OTHER"));  // the key is not touched
  }
  TextEntry entry;
  // Control 1 has a text in the dictionary, but with a null dictionary there is nowhere to look it
  // up, so key 65 supplies "A".
  TextEntry::SetButtonName(entry, nullptr, 65, 1);
  EXPECT_EQ(Own(entry), u"A");
  entry.ClearTextChanged();
  // The control differs from the call before, but the resulting name is still "A", and an equal
  // text does not set the mark.
  TextEntry::SetButtonName(entry, nullptr, 65, 9999);
  EXPECT_FALSE(entry.IsTextChanged());
  TextEntry::SetButtonName(entry, nullptr, 66, 9999);
  EXPECT_TRUE(entry.IsTextChanged());
  EXPECT_EQ(Own(entry), u"B");
}

}  // namespace textformat
