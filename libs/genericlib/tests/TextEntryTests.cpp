// Text entries: construction and copying, keys and literal texts, parameters and their substitution,
// building for the list and for display, QA resolution, reading from XML and the reflected class.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "genericlib/text/ZtdWriter.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "xmllib/ZL_XmlDoc.h"

namespace textentry {

namespace fs = std::filesystem;
using TextLib::TextEntry;
using Keys = std::vector<std::pair<std::string, std::vector<std::u16string>>>;

CObjectId Id(const char* name) { return CObjectId(name); }
// A null pointer becomes "<null>", because building a std::u16string from null is undefined; a
// missing text then shows up as a failed comparison instead of a crash.
std::u16string W(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(u"<null>"); }
std::u16string Own(const TextEntry& entry) {
  return entry.GetOwnText() != nullptr ? std::u16string(entry.GetOwnText()->c_str()) : std::u16string(u"<none>");
}

// Rows are added under their name in vector order, so the position in the vector is the row number
// the tests ask for: NAME row 0 is "Rider", row 1 is "Second rider".
std::vector<std::uint8_t> MakeImage(const Keys& keys) {
  TextLib::ZtdWriter writer;
  for (const auto& [name, rows] : keys) {
    // EXPECT is used because the ASSERT macros return without a value, which does not compile in a
    // function that returns the image.
    for (const std::u16string& row : rows) EXPECT_TRUE(writer.AddText(name, row, nullptr));
  }
  std::vector<std::uint8_t> image;
  EXPECT_TRUE(writer.Write(&image, nullptr));
  return image;
}

// A global dictionary made in memory (a movie file's dictionary when an owner is given).
CZL_ZTextDictionary* MakeDictionary(const Keys& keys, CZL_ZTextDictionaryList* list = nullptr,
                                    const char* owner = nullptr) {
  const std::vector<std::uint8_t> image = MakeImage(keys);
  // Either the owner or the file name "Entry.ztd" is passed, never both: giving an owner turns the
  // file name into null.
  return CZL_ZTextDictionary::FromImage(list, owner, owner != nullptr ? nullptr : "Entry.ztd", image.data(),
                                        static_cast<KIV::uint32>(image.size()));
}

// CHAIN puts zzz before max in the text although max sorts first, so the order of substitution can
// be told from the order of placeholders. EMPTY has a row whose text is empty, which is not the
// same case as a key that is absent.
const Keys kTexts = {
    {"LAP", {u"Lap %%cur%% of %%max%%"}},
    {"RACE", {u"Race"}},
    {"NAME", {u"Rider", u"Second rider"}},
    {"HELLO", {u"Hello %%who%%!"}},
    {"CHAIN", {u"%%zzz%% / %%max%%"}},
    {"EMPTY", {u""}},
};

// Offers the same texts through two routes: m_list loads them from a file for BuildText and
// GetText, m_dictionary holds them in memory for BuildDisplayText and Resolve. It also saves the
// global settings of TextLib that tests change, so that tests do not affect one another.
class TextEntryTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The globals are saved ahead of the first ASSERT. GoogleTest runs TearDown even when SetUp
    // stops at a fatal failure, and TearDown writes these members back without a check.
    m_qa = TextLib::QATexts;
    std::memcpy(m_marker, TextLib::UndefinedText, sizeof m_marker);
    m_maxParams = TextLib::MaxTextParams;
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    SetPatchRoot("");
    SetLocalisationFolder("");
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/zeph_entries_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_previousFolder = fs::current_path();
    // Tests open "Texts.ztd" and "Entries.xml" by relative name, so the folder must be switched
    // before the first file is written or loaded.
    fs::current_path(m_root);
    const std::vector<std::uint8_t> image = MakeImage(kTexts);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before AddDictionary reads it.
    std::ofstream("Texts.ztd", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    m_list.AddDictionary("Texts.ztd");
    // Stops here if the file did not load; otherwise the lookups through m_list would fail later
    // with less obvious messages.
    ASSERT_NE(m_list.GetSlot(0), nullptr);
    m_dictionary = MakeDictionary(kTexts);
    ASSERT_NE(m_dictionary, nullptr);
  }

  void TearDown() override {
    // Still null if SetUp stopped before the dictionary was made.
    if (m_dictionary != nullptr) m_dictionary->Unload();
    m_list.UnloadAll();
    TextLib::QATexts = m_qa;
    std::memcpy(TextLib::UndefinedText, m_marker, sizeof m_marker);
    TextLib::MaxTextParams = m_maxParams;
    // Checked after both unloads, so a reader still held by a dictionary, a list or an XML
    // document shows up in the test that took it. EXPECT lets the remaining cleanup run.
    EXPECT_EQ(CEnFile::CountFreeReaders(), CEnFile::kReaderPoolSize);
    // Leaves the temporary folder before deleting it, so the process does not keep a removed
    // working directory.
    fs::current_path(m_previousFolder);
    std::error_code ec;
    // The overload with an error code reports a failed removal without throwing out of TearDown.
    fs::remove_all(m_root, ec);
  }

  CZL_ZTextDictionaryList m_list;
  CZL_ZTextDictionary* m_dictionary = nullptr;
  bool m_qa = false;
  char16_t m_marker[TextLib::kUndefinedTextSize] = {};
  KIV::uint32 m_maxParams = 0;
  std::string m_root;
  fs::path m_previousFolder;
};

// --- construction and state

TEST_F(TextEntryTest, StartsWithBothChangedFlagsAndNoText) {
  const TextEntry empty;
  EXPECT_TRUE(empty.GetKey().IsEmpty());
  EXPECT_EQ(empty.GetRow(), 0);
  EXPECT_EQ(empty.GetOwnText(), nullptr);
  // The text and key flags are set from construction. Tests that want to see a later call raise a
  // flag therefore have to clear it first.
  EXPECT_TRUE(empty.IsTextChanged());
  EXPECT_TRUE(empty.IsKeyChanged());
  EXPECT_FALSE(empty.IsParamsChanged());
  EXPECT_FALSE(empty.IsCaseChanged());
  // No list at all gives null, while a list that has no text for the key gives the undefined
  // marker. Callers have to expect both results.
  EXPECT_EQ(empty.GetText(nullptr), nullptr);
  EXPECT_TRUE(TextLib::IsUndefinedText(empty.GetText(&m_list)));

  const TextEntry name = TextEntry::FromKey("NAME", 1);
  EXPECT_EQ(name.GetKey(), Id("NAME"));
  EXPECT_EQ(name.GetRow(), 1);
  EXPECT_EQ(W(name.GetText(&m_list)), u"Second rider");
  EXPECT_EQ(TextEntry::FromId(Id("RACE"), 0).GetKey(), Id("RACE"));
  EXPECT_EQ(TextEntry::FromKey(nullptr, 0).GetKey(), CObjectId());

  EXPECT_EQ(TextLib::EmptyStringEntry.GetKey(), Id("EMPTY_STRING"));
  EXPECT_EQ(TextLib::EmptyStringEntry.GetRow(), 0);
  EXPECT_EQ(TextLib::InvalidStringEntry.GetKey(), Id("INVALID_STRING"));
}

TEST_F(TextEntryTest, CopyTakesParamsTextAndFlagsButNotCaseChanged) {
  TextEntry entry = TextEntry::FromKey("LAP", 0);
  entry.SetParamUInt(u"cur", 3);
  entry.SetLiteral(u"own");
  entry.SetCaseChanged();
  // The flags are put in the state a new entry does not have: text changed is off and case changed
  // is on. A copy that merely kept its construction defaults would fail on the text flag.
  entry.ClearTextChanged();
  const TextEntry copy(entry);
  EXPECT_EQ(copy.GetKey(), Id("LAP"));
  EXPECT_EQ(Own(copy), u"own");
  // The texts are equal but the string objects differ, so each entry has its own text.
  EXPECT_NE(copy.GetOwnText(), entry.GetOwnText());
  ASSERT_EQ(copy.GetParams().Count(), 1);
  EXPECT_TRUE(copy.IsParamsChanged());
  EXPECT_FALSE(copy.IsTextChanged());
  EXPECT_FALSE(copy.IsCaseChanged());
  EXPECT_EQ(copy.GetReservedLength(), entry.GetReservedLength());
}

// --- building

TEST_F(TextEntryTest, BuildsPatternWithParameters) {
  TextEntry entry = TextEntry::FromKey("LAP", 0);
  entry.SetParamUInt(u"cur", 3);
  EXPECT_TRUE(entry.IsParamsChanged());
  entry.BuildText(&m_list);
  // A placeholder without its parameter stays as written.
  EXPECT_EQ(Own(entry), u"Lap 3 of %%max%%");
  entry.SetParamInt(u"max", 12);
  // Cleared so that the flag checked below can come only from this second build.
  entry.ClearTextChanged();
  entry.BuildText(&m_list);
  EXPECT_EQ(Own(entry), u"Lap 3 of 12");
  EXPECT_TRUE(entry.IsTextChanged());
  EXPECT_FALSE(entry.IsParamsChanged());

  // Unchanged values do not rebuild.
  entry.ClearTextChanged();
  entry.SetParamUInt(u"cur", 3);
  EXPECT_FALSE(entry.IsParamsChanged());
  entry.BuildText(&m_list);
  EXPECT_FALSE(entry.IsTextChanged());
  // The own text is now "Lap 3 of 12" with no placeholder left. The 4 can get in only if the build
  // starts again from the dictionary pattern, not from its previous result.
  entry.SetParamUInt(u"cur", 4);
  entry.BuildText(&m_list);
  EXPECT_EQ(Own(entry), u"Lap 4 of 12");
  EXPECT_EQ(W(entry.GetText(&m_list)), u"Lap 4 of 12");
}

TEST_F(TextEntryTest, SubstitutesInNameOrder) {
  TextEntry forward = TextEntry::FromKey("LAP", 0);
  forward.SetParamText(u"cur", u"%%max%%");  // "cur" sorts before "max": substituted again
  forward.SetParamText(u"max", u"12");
  // Parameters are applied one after another to the same text: cur turns "Lap %%cur%% of %%max%%"
  // into "Lap %%max%% of %%max%%", then max replaces both places with 12.
  forward.BuildText(&m_list);
  EXPECT_EQ(Own(forward), u"Lap 12 of 12");

  TextEntry backward = TextEntry::FromKey("CHAIN", 0);
  backward.SetParamText(u"zzz", u"%%max%%");  // "zzz" sorts after "max": stays as written
  backward.SetParamText(u"max", u"12");
  // Here max runs first and gives "%%zzz%% / 12"; zzz then inserts "%%max%%", and no later pass
  // looks for it.
  backward.BuildText(&m_list);
  EXPECT_EQ(Own(backward), u"%%max%% / 12");
  ASSERT_EQ(backward.GetParams().Count(), 2);
  EXPECT_EQ(std::u16string(backward.GetParams()[0].name.c_str()), u"max");
}

TEST_F(TextEntryTest, ReferencedParametersComeFromTheSameDictionaries) {
  TextEntry hello = TextEntry::FromKey("HELLO", 0);
  // The parameter stores a key and row, not the text. It is looked up during the build, in the
  // list passed to BuildText, which is how row 1 becomes "Second rider".
  hello.SetParamEntry(u"who", TextEntry::FromKey("NAME", 1));
  ASSERT_EQ(hello.GetParams().Count(), 1);
  EXPECT_EQ(hello.GetParams()[0].value.kind, TextEntry::kParamReference);
  hello.BuildText(&m_list);
  EXPECT_EQ(Own(hello), u"Hello Second rider!");

  // An entry with a literal text is passed as that text.
  TextEntry literal;
  literal.SetLiteral(u"Ann");
  hello.SetParamEntry(u"who", literal);
  EXPECT_EQ(hello.GetParams()[0].value.kind, TextEntry::kParamText);
  hello.BuildDisplayText(m_dictionary, CObjectId());
  EXPECT_EQ(Own(hello), u"Hello Ann!");
  // The same reference again is no change.
  hello.SetParamEntry(u"who", TextEntry::FromKey("NAME", 0));
  // The switch from the text "Ann" to a reference raised the parameter flag. This build clears it,
  // so the next call is tested from a clean state.
  hello.BuildText(&m_list);
  hello.SetParamEntry(u"who", TextEntry::FromKey("NAME", 0));
  EXPECT_FALSE(hello.IsParamsChanged());
}

TEST_F(TextEntryTest, BuildsDisplayTextWithLetterCase) {
  const struct {
    const char* caseName;
    const char16_t* expected;
  } cases[] = {{"UpperCase", u"RACE"}, {"LowerCase", u"race"}, {"TitleCase", u"Race"}, {nullptr, u"Race"}};
  // A null case name stands for no letter case and leaves the text as the dictionary has it.
  for (const auto& c : cases) {
    TextEntry entry = TextEntry::FromKey("RACE", 0);
    entry.BuildDisplayText(m_dictionary, CObjectId(c.caseName));
    EXPECT_EQ(Own(entry), c.expected) << (c.caseName != nullptr ? c.caseName : "none");
  }
  // Nothing to do when nothing changed; a change of case rebuilds.
  TextEntry entry = TextEntry::FromKey("RACE", 0);
  entry.BuildDisplayText(m_dictionary, CObjectId("UpperCase"));
  entry.ClearTextChanged();
  // The case passed in is not compared with the one used last time. LowerCase has no effect and
  // "RACE" stays until SetCaseChanged is called, so code that changes the case must raise that
  // flag itself.
  entry.BuildDisplayText(m_dictionary, CObjectId("LowerCase"));
  EXPECT_EQ(Own(entry), u"RACE");
  entry.SetCaseChanged();
  entry.BuildDisplayText(m_dictionary, CObjectId("LowerCase"));
  EXPECT_EQ(Own(entry), u"race");
  EXPECT_FALSE(entry.IsCaseChanged());
}

TEST_F(TextEntryTest, OwnTextServesAsPatternWhenTheKeyHasNoText) {
  TextEntry entry;
  entry.SetLiteral(u"Time: %%t%%");
  entry.SetParamText(u"t", u"1:05");
  // With an empty key the literal is the pattern, and the result then takes its place as own text:
  // "Time: %%t%%" becomes "Time: 1:05".
  entry.BuildText(&m_list);
  EXPECT_EQ(Own(entry), u"Time: 1:05");
  // An empty dictionary text reads like the (empty) marker: the own text is used too.
  TextEntry empty = TextEntry::FromKey("EMPTY", 0);
  empty.BuildDisplayText(m_dictionary, CObjectId());
  EXPECT_EQ(Own(empty), u"");
}

TEST_F(TextEntryTest, WorkBufferCutsLongTextsAndSubstitutions) {
  const std::u16string longText(3000, u'x');
  std::u16string many;
  for (int i = 0; i < 100; ++i) many += u"%%p%%";
  CZL_ZTextDictionary* dictionary = MakeDictionary({{"LONG", {longText}}, {"MANY", {many}}});
  ASSERT_NE(dictionary, nullptr);
  TextEntry entry = TextEntry::FromKey("LONG", 0);
  entry.BuildDisplayText(dictionary, CObjectId());
  // Of 3000 characters 2047 remain, which with the terminator makes 2048.
  EXPECT_EQ(Own(entry), std::u16string(2047, u'x'));

  TextEntry grown = TextEntry::FromKey("MANY", 0);
  // The pattern itself is 100 * 5 = 500 characters and fits; the values would need 100 * 60 =
  // 6000. The cut falls inside the 35th value, as 34 * 60 = 2040 leaves room for 7 more
  // characters, and no placeholder remains behind it.
  grown.SetParamText(u"p", std::u16string(60, u'y').c_str());
  grown.BuildDisplayText(dictionary, CObjectId());
  EXPECT_EQ(Own(grown), std::u16string(2047, u'y'));
  dictionary->Unload();

  // The same bound for ReplaceAll itself.
  char16_t buffer[8] = u"abab";
  // The size of 8 includes the terminator, leaving 7 characters. "abab" becomes "axyzab", and the
  // second replacement would make "axyzaxyz", so its last character is dropped. The cut
  // replacement still counts, hence 2.
  EXPECT_EQ(TextLib::ReplaceAll(buffer, 8, u"b", u"xyz"), 2);
  EXPECT_EQ(W(buffer), u"axyzaxy");
  char16_t same[8] = u"aaa";
  EXPECT_EQ(TextLib::ReplaceAll(same, 8, u"a", u"a"), 0);
  // An empty search text is refused with 0; it would otherwise match at every position.
  EXPECT_EQ(TextLib::ReplaceAll(same, 8, u"", u"b"), 0);
  EXPECT_EQ(TextLib::ReplaceAll(same, 8, u"a", u"aa"), 3);  // the replacement is not searched again
  EXPECT_EQ(W(same), u"aaaaaa");
}

TEST_F(TextEntryTest, PatternIsFetchedAgainAfterItsDictionaryIsUnloaded) {
  CZL_ZTextDictionary* first = MakeDictionary({{"GREETING", {u"Hello %%who%%"}}});
  ASSERT_NE(first, nullptr);
  TextEntry entry = TextEntry::FromKey("GREETING", 0);
  entry.SetParamText(u"who", u"Ann");
  entry.BuildDisplayText(first, CObjectId());
  EXPECT_EQ(Own(entry), u"Hello Ann");
  // The entry has already fetched its pattern from this dictionary, so from here on it must not
  // use what it fetched.
  first->Unload();

  CZL_ZTextDictionary* second = MakeDictionary({{"GREETING", {u"Hi %%who%%"}}});
  ASSERT_NE(second, nullptr);
  // The new value makes the next build necessary, while the key stays the same. The pattern
  // therefore has to be fetched again without any key change, and "Hi" instead of "Hello" shows
  // that it was.
  entry.SetParamText(u"who", u"Bob");
  entry.BuildDisplayText(second, CObjectId());
  EXPECT_EQ(Own(entry), u"Hi Bob");
  second->Unload();
}

// --- keys, literals, comparison

TEST_F(TextEntryTest, SetKeyKeepsParametersOnlyWhileNothingChanged) {
  TextEntry entry = TextEntry::FromKey("LAP", 0);
  entry.SetParamUInt(u"cur", 1);
  // Key and row are the same as before, yet the pending text flag alone is enough to drop the
  // parameters. Set the key first and the parameters after it.
  entry.SetKey(Id("LAP"), 0);  // text changed is still set from construction
  EXPECT_EQ(entry.GetParams().Count(), 0);

  entry.SetParamUInt(u"cur", 1);
  entry.ClearTextChanged();
  // With the flag cleared and the same key and row, the call does nothing, so the parameter
  // survives.
  entry.SetKey(Id("LAP"), 0);
  EXPECT_EQ(entry.GetParams().Count(), 1);
  EXPECT_FALSE(entry.IsTextChanged());
  EXPECT_FALSE(entry.IsKeyChanged());

  // The row is part of the key: a new row under the same name also drops the parameters and raises
  // both flags.
  entry.SetKey(Id("LAP"), 1);
  EXPECT_EQ(entry.GetParams().Count(), 0);
  EXPECT_TRUE(entry.IsTextChanged());
  EXPECT_TRUE(entry.IsKeyChanged());

  // An own text counts as a change and is emptied.
  entry.SetLiteral(u"literal");
  entry.ClearTextChanged();
  entry.SetKeyName("LAP", 1);
  EXPECT_EQ(Own(entry), u"");
  EXPECT_TRUE(entry.IsTextChanged());
}

TEST_F(TextEntryTest, SetLiteralAndClear) {
  TextEntry entry = TextEntry::FromKey("RACE", 0);
  entry.ClearTextChanged();
  entry.SetLiteral(nullptr);
  EXPECT_FALSE(entry.IsTextChanged());
  // Null and empty literals are no change for an entry that has no own text.
  entry.SetLiteral(u"");
  EXPECT_FALSE(entry.IsTextChanged());
  entry.SetLiteral(u"Mine");
  EXPECT_TRUE(entry.IsTextChanged());
  EXPECT_EQ(entry.GetKey(), Id("RACE"));
  // The key is still RACE, but the own text takes precedence over the dictionary text "Race".
  EXPECT_EQ(W(entry.GetText(&m_list)), u"Mine");
  EXPECT_EQ(entry.GetReservedLength(), 4u);
  entry.ClearTextChanged();
  entry.SetLiteral(u"Mine");
  EXPECT_FALSE(entry.IsTextChanged());

  entry.SetParamUInt(u"a", 1);
  // Brings the flags back to their construction state: text and key changed are set, and the
  // parameter flag raised by the line above is dropped.
  entry.Clear();
  EXPECT_TRUE(entry.GetKey().IsEmpty());
  EXPECT_EQ(entry.GetRow(), 0);
  EXPECT_EQ(Own(entry), u"");
  EXPECT_EQ(entry.GetParams().Count(), 0);
  EXPECT_TRUE(entry.IsTextChanged());
  EXPECT_TRUE(entry.IsKeyChanged());
  EXPECT_FALSE(entry.IsParamsChanged());
}

TEST_F(TextEntryTest, ComparesTextsOrKeysAndValues) {
  TextEntry a = TextEntry::FromKey("LAP", 0);
  TextEntry b = TextEntry::FromKey("LAP", 0);
  a.SetParamText(u"first", u"x");
  // Values are compared in sorted order, without their names, so two entries with different
  // parameter names can be equal.
  b.SetParamText(u"other", u"x");  // names are not compared
  EXPECT_TRUE(a == b);
  b.SetParamText(u"other", u"y");
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(TextEntry() == TextEntry());
  EXPECT_FALSE(TextEntry::FromKey("LAP", 0) == TextEntry::FromKey("LAP", 1));

  TextEntry c = TextEntry::FromKey("RACE", 0);
  TextEntry d = TextEntry::FromKey("NAME", 3);
  c.SetLiteral(u"same");
  d.SetLiteral(u"same");
  EXPECT_TRUE(c == d);  // both texts: only the texts count
  // Only one side has an own text. They differ even though both have the key RACE and row 0.
  EXPECT_FALSE(c == TextEntry::FromKey("RACE", 0));
}

TEST_F(TextEntryTest, AssignReportsWhetherTheShownTextMayHaveChanged) {
  TextEntry target = TextEntry::FromKey("RACE", 0);
  const TextEntry same = TextEntry::FromKey("RACE", 0);
  target.ClearTextChanged();
  // The source still has its own text flag set from construction, and the answer is false all the
  // same: the pending flag that counts is the target's.
  EXPECT_FALSE(target.Assign(same));
  EXPECT_FALSE(target.IsTextChanged());
  TextEntry flagged = TextEntry::FromKey("RACE", 0);
  EXPECT_TRUE(flagged.Assign(same));  // text changed was set from construction

  EXPECT_TRUE(target.Assign(TextEntry::FromKey("NAME", 0)));
  EXPECT_EQ(target.GetKey(), Id("NAME"));
  target.ClearTextChanged();
  TextEntry literal;
  literal.SetLiteral(u"Text");
  EXPECT_TRUE(target.Assign(literal));
  EXPECT_EQ(Own(target), u"Text");
  target.ClearTextChanged();
  // Assigning an equal literal a second time is no change.
  EXPECT_FALSE(target.Assign(literal));

  // Parameters always follow.
  TextEntry withParams = TextEntry::FromKey("LAP", 0);
  withParams.SetParamUInt(u"cur", 2);
  // The source has no own text, so the target's "Text" is emptied along with the change of key;
  // left in place, it would hide the new dictionary text.
  target.Assign(withParams);
  EXPECT_EQ(target.GetParams().Count(), 1);
  EXPECT_TRUE(target.IsParamsChanged());
  EXPECT_EQ(Own(target), u"");
}

TEST_F(TextEntryTest, AssignedKeyIsNotShownWithTheOldPattern) {
  TextEntry shown = TextEntry::FromKey("RACE", 0);
  shown.BuildDisplayText(m_dictionary, CObjectId());
  EXPECT_EQ(Own(shown), u"Race");
  TextEntry other = TextEntry::FromKey("NAME", 0);
  // Looking for a placeholder fetches the pattern and clears the key flag of this entry. Assign
  // then copies from an entry that no longer reports a new key, and the target must still give up
  // its old pattern "Race".
  EXPECT_FALSE(other.HasParamPlaceholder(m_dictionary, u"x"));  // fetches its own pattern
  EXPECT_FALSE(other.IsKeyChanged());
  shown.Assign(other);
  shown.BuildDisplayText(m_dictionary, CObjectId());
  EXPECT_EQ(Own(shown), u"Rider");

  // SetInt drops the key: a later build does not bring the old dictionary text back.
  TextEntry number = TextEntry::FromKey("LAP", 0);
  number.SetParamUInt(u"cur", 1);
  number.BuildText(&m_list);
  number.SetInt(42, 0);
  // The changed parameter gives the next build a reason to run. If the key were still LAP, the
  // result would be "Lap 2 of %%max%%".
  number.SetParamUInt(u"cur", 2);
  number.BuildText(&m_list);
  EXPECT_EQ(Own(number), u"42");
}

// --- parameters

TEST_F(TextEntryTest, ParametersStaySortedAndReserveTheLargestCount) {
  // Changed for this test; TearDown restores the saved value.
  TextLib::MaxTextParams = 20;
  TextEntry entry = TextEntry::FromKey("LAP", 0);
  // Five calls but four parameters, because the second "b" updates the existing one.
  for (const char16_t* name : {u"m", u"b", u"z", u"a", u"b"}) entry.SetParamText(name, name);
  ASSERT_EQ(entry.GetParams().Count(), 4);
  const char16_t* const order[] = {u"a", u"b", u"m", u"z"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::u16string(entry.GetParams()[i].name.c_str()), order[i]);
  // Room is reserved for the configured maximum of 20, not just for the four in use.
  EXPECT_GE(entry.GetParams().Capacity(), 20);

  TextEntry other = TextEntry::FromKey("LAP", 0);
  // Clears the flags first, so the one checked after copying comes from CopyParamsIfChanged.
  other.BuildText(&m_list);
  EXPECT_FALSE(other.IsParamsChanged());
  other.CopyParamsIfChanged(entry);
  EXPECT_TRUE(other.IsParamsChanged());
  EXPECT_EQ(other.GetParams().Count(), 4);
  other.SetParamText(u"a", u"a");
  other.BuildText(&m_list);
  // The parameters already match those of the source, so copying them again raises no flag.
  other.CopyParamsIfChanged(entry);
  EXPECT_FALSE(other.IsParamsChanged());

  EXPECT_TRUE(TextEntry::FromKey("LAP", 0).HasParamPlaceholder(m_dictionary, u"max"));
  // "ma" is a prefix of "max". The whole name between the percent signs has to match, and the
  // entry needs no parameters of its own for the search.
  EXPECT_FALSE(TextEntry::FromKey("LAP", 0).HasParamPlaceholder(m_dictionary, u"ma"));

  // A value longer than its fixed string keeps what fits.
  entry.SetParamText(u"long", std::u16string(100, u'q').c_str());
  // The names now sort as a, b, long, m, z, which puts "long" at index 2. 63 of its 100 characters
  // are kept.
  EXPECT_EQ(entry.GetParams()[2].value.text.Length(), 63);
}

TEST_F(TextEntryTest, ParamValueKindsAndDifferences) {
  const TextEntry::ParamValue unset;
  EXPECT_EQ(unset.kind, TextEntry::kParamUnset);
  // 0 is a valid row, so a value that refers to nothing has -1.
  EXPECT_EQ(unset.row, -1);
  EXPECT_TRUE(unset.GetKey().IsEmpty());
  const TextEntry::ParamValue text(u"abc");
  EXPECT_EQ(text.kind, TextEntry::kParamText);
  const TextEntry::ParamValue reference("NAME", 1);
  EXPECT_EQ(reference.kind, TextEntry::kParamReference);
  EXPECT_EQ(reference.GetKey(), Id("NAME"));
  EXPECT_TRUE(text.Differs(TextEntry::ParamValue(u"abd")));
  EXPECT_FALSE(text.Differs(TextEntry::ParamValue(u"abc")));
  EXPECT_FALSE(reference.Differs(TextEntry::ParamValue("NAME", 1)));
  // The key is the same; a different row is enough to count as a difference.
  EXPECT_TRUE(reference.Differs(TextEntry::ParamValue("NAME", 0)));

  TextEntry entry = TextEntry::FromKey("HELLO", 0);
  entry.SetParam(u"who", reference);
  entry.BuildText(&m_list);
  EXPECT_EQ(Own(entry), u"Hello Second rider!");
  entry.SetParam(u"who", reference);
  EXPECT_FALSE(entry.IsParamsChanged());
  // A parameter of no kind is left out of the substitution.
  entry.SetParam(u"who", unset);
  entry.BuildText(&m_list);
  EXPECT_EQ(Own(entry), u"Hello %%who%%!");
}

// --- QA mode

TEST_F(TextEntryTest, ResolveNamesMissingKeysInQAMode) {
  TextEntry known = TextEntry::FromKey("RACE", 0);
  EXPECT_EQ(W(known.Resolve(m_dictionary)), u"Race");
  TextEntry missing = TextEntry::FromKey("MISSING", 0);
  // Outside QA mode a missing key gives the marker, while a null dictionary gives null.
  EXPECT_TRUE(TextLib::IsUndefinedText(missing.Resolve(m_dictionary)));
  EXPECT_EQ(missing.Resolve(nullptr), nullptr);

  // Switches process-wide state; the flag and marker saved in SetUp undo it after the test.
  TextLib::EnableQATexts();
  EXPECT_TRUE(TextLib::QATexts);
  // A 64-bit id has at most 16 hex digits; with two # signs and the terminator that is 19
  // characters, so 32 are enough.
  char expected[32];
  std::snprintf(expected, sizeof expected, "#%llx#", static_cast<unsigned long long>(Id("MISSING").ToUInt64()));
  EXPECT_EQ(KIV::TString<char16_t>::FromNarrow(expected).c_str(), W(missing.Resolve(m_dictionary)));
  TextEntry none;
  // With no key there is no id worth showing, so the marker itself is returned and not a number
  // between # signs.
  EXPECT_EQ(W(none.Resolve(m_dictionary)), u"#UNDEF#");
  // A key that has the marker's own name is also shown as the marker, not as a hex id.
  TextEntry markerKey = TextEntry::FromKey("#UNDEF#", 0);
  EXPECT_EQ(W(markerKey.Resolve(m_dictionary)), u"#UNDEF#");

  // The marker is never stored by a display build.
  TextEntry shown = TextEntry::FromKey("MISSING", 0);
  // Resolve would return a visible text for this key, but the display build leaves the entry
  // without an own text, with or without a letter case.
  shown.BuildDisplayText(m_dictionary, CObjectId());
  EXPECT_EQ(shown.GetOwnText(), nullptr);
  shown.BuildDisplayText(m_dictionary, CObjectId("LowerCase"));
  EXPECT_EQ(shown.GetOwnText(), nullptr);
}

// --- XML and reflection

TEST_F(TextEntryTest, ReadsKeyAndRowFromXml) {
  // The options belong to the shared XML manager, so they are kept here and put back at the end of
  // the test.
  const KIV::uint32 options = CZL_XmlMng::GetInstance()->GetOptions();
  CZL_XmlMng::GetInstance()->SetOptions(options | CZL_AbsXmlMng::kOptionParseText);
  std::ofstream("Entries.xml") << "<Root><TEXT entry=\"NAME\" row=\"1\"/><Other entry=\"RACE\"/>"
                               << "<Text entry=\"" << std::string(130, 'k') << "\"/></Root>";
  CZL_XmlDoc* doc = CZL_XmlMng::GetInstance()->OpenDocument("Entries.xml", true);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(CZL_XmlMng::GetInstance()->ReadOrWrite(doc, false));
  CZL_XmlElement* first = doc->GetRoot()->GetChild(0);
  CZL_XmlElement* other = doc->GetRoot()->GetChild(1);
  CZL_XmlElement* tooLong = doc->GetRoot()->GetChild(2);

  TextEntry entry;
  // The element is written <TEXT> and asked for as "Text": the name is matched without regard to
  // letter case.
  EXPECT_TRUE(entry.ReadFromXml(first, u"Text"));
  EXPECT_EQ(entry.GetKey(), Id("NAME"));
  EXPECT_EQ(entry.GetRow(), 1);
  EXPECT_EQ(W(entry.GetText(&m_list)), u"Second rider");
  // This element has a valid entry attribute, so it is turned down for its name alone.
  EXPECT_FALSE(entry.ReadFromXml(other, u"Text"));
  // The name matches here, and the 130-character key is what makes the read fail.
  EXPECT_FALSE(entry.ReadFromXml(tooLong, u"Text"));
  // The failed reads have left the key from the first element untouched.
  EXPECT_EQ(entry.GetKey(), Id("NAME"));
  EXPECT_FALSE(entry.ReadFromXml(nullptr, u"Text"));
  // Closed before TearDown counts the free readers and removes the folder. The element pointers
  // were taken from this document and are not used after this.
  CZL_XmlMng::GetInstance()->Close(doc);
  CZL_XmlMng::GetInstance()->SetOptions(options);
}

TEST_F(TextEntryTest, ReflectedClassHasIdAndRow) {
  const KIV::Metadata::Class* metadata = TextEntry::GetMetadata();
  ASSERT_NE(metadata, nullptr);
  // Repeated calls return the same class object, so its address can be compared.
  EXPECT_EQ(metadata, TextEntry::GetMetadata());
  EXPECT_STREQ(metadata->GetName(), "TextEntry");
  ASSERT_EQ(metadata->GetPropertyCount(), 2);
  EXPECT_STREQ(metadata->GetPropertyAt(0)->GetName(), "ID");
  EXPECT_STREQ(metadata->GetPropertyAt(1)->GetName(), "Row");
  EXPECT_EQ(metadata->GetPropertyAt(0)->GetXmlType(), KIV::Metadata::kXmlStruct);
  EXPECT_EQ(metadata->GetPropertyAt(1)->GetXmlType(), KIV::Metadata::kXmlInt16);

  TextEntry entry = TextEntry::FromKey("NAME", 1);
  // The accessor returns an untyped pointer for this entry, so the casts below have to name the
  // exact field types: CObjectId for ID and a 16-bit integer for Row.
  void* key = metadata->GetPropertyAt(0)->GetAccessor()->GetPointer(&entry, 0);
  void* row = metadata->GetPropertyAt(1)->GetAccessor()->GetPointer(&entry, 0);
  EXPECT_EQ(*static_cast<CObjectId*>(key), Id("NAME"));
  EXPECT_EQ(*static_cast<KIV::uint16*>(row), 1);
}

}  // namespace textentry
