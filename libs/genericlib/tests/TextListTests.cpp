// Bracketed key substitution (TextReplacer) and comma-separated lists (CsvStringList, CsvIntList).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/text/CsvList.h"
#include "genericlib/text/TextReplacer.h"

namespace textlist {

// Copies the items through c_str(), so a list compares by text with plain std::string values,
// whatever the size of its fixed strings.
template <class List>
std::vector<std::string> Items(const List& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.emplace_back(list[i].c_str());
  return items;
}

TEST(TextReplacer, ReplacesEveryBracketedKeyInInsertionOrder) {
  TextReplacer replacer(false, 0);
  replacer.AddKey("TRACK", "Valley");
  replacer.AddKey("LANGUAGE", "German");
  // With false as the first argument case counts, so "[track]" stays although TRACK is a key;
  // "[OTHER]" stays because no pair has that key.
  KIV::TString<char> text("Data\\[LANGUAGE]\\[TRACK]\\[TRACK].xml [track] [OTHER]");
  replacer.Apply(text);
  EXPECT_STREQ(text.c_str(), "Data\\German\\Valley\\Valley.xml [track] [OTHER]");

  // A value holding a later key is substituted again, one holding an earlier key is not.
  TextReplacer chained(false, 4);
  chained.AddKey("A", "[B]");
  chained.AddKey("B", "[A]b");
  // The pairs run one after the other over the whole text: A turns "[A]|[B]" into "[B]|[B]", then
  // B makes "[A]b|[A]b", and A's turn is over by then.
  KIV::TString<char> twice("[A]|[B]");
  chained.Apply(twice);
  EXPECT_STREQ(twice.c_str(), "[A]b|[A]b");

  // The same key twice keeps one pair with the second value.
  chained.AddKey("A", "x");
  // The pair also keeps its place at index 0, and that place decides when its turn comes in Apply.
  EXPECT_EQ(chained.GetCount(), 2);
  EXPECT_STREQ(chained.GetPair(0).key.c_str(), "[A]");
  EXPECT_STREQ(chained.GetPair(0).value.c_str(), "x");
  chained.Clear();
  EXPECT_EQ(chained.GetCount(), 0);
  KIV::TString<char> untouched("[A]");
  chained.Apply(untouched);
  EXPECT_STREQ(untouched.c_str(), "[A]");
}

TEST(TextReplacer, UpperCaseMatchesKeysInAnyCase) {
  TextReplacer replacer(true, 16);
  replacer.AddKey("language", "English");
  EXPECT_STREQ(replacer.GetPair(0).key.c_str(), "[LANGUAGE]");
  KIV::TString<char> text("sfx\\[Language]\\menu_[language].xml");
  replacer.Apply(text);
  // The text is upper-cased first; the value goes in as given.
  EXPECT_STREQ(text.c_str(), "SFX\\English\\MENU_English.XML");
  // A 16-character array holds 15 characters and the terminator, so "-tail" is lost before Apply
  // runs.
  KIV::TString<char, KIV::FixedArray<char, 16>> fixed("[language]-long-tail");
  replacer.Apply(fixed);
  EXPECT_STREQ(fixed.c_str(), "English-LONG");  // the fixed string held "[language]-long"
}

TEST(CsvList, StringItemsAreTrimmedAndNeverEmptyTokens) {
  // Spaces and tabs around an item go, and the empty tokens between and after the commas add no
  // item.
  const CsvStringList<32> list(" alpha , beta,,gamma ,\tdelta\t,,");
  EXPECT_TRUE(list.IsEmpty());  // the variant head is cleared
  EXPECT_EQ(Items(list), (std::vector<std::string>{"alpha", "beta", "gamma", "delta"}));
  EXPECT_EQ(CsvStringList<64>("").Count(), 0);
  EXPECT_EQ(CsvStringList<64>(",,,").Count(), 0);
  EXPECT_EQ(CsvStringList<64>(nullptr).Count(), 0);
}

TEST(CsvList, FirstItemLosesTwoLeadingBackslashes) {
  // Unescaped, the text is \\server\share, \\kept,\one: only the first item loses its pair of
  // backslashes.
  const CsvStringList<128> list("\\\\server\\share, \\\\kept,\\one");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"server\\share", "\\\\kept", "\\one"}));
  EXPECT_EQ(Items(CsvStringList<128>("\\")), (std::vector<std::string>{"\\"}));
  // A lone backslash is kept, but a first item of exactly two becomes an empty item that still
  // counts, unlike an empty token between commas.
  EXPECT_EQ(Items(CsvStringList<128>("\\\\")), (std::vector<std::string>{""}));
}

TEST(CsvList, LongItemsAreCutToTheFixedString) {
  const std::string longItem(40, 'x');
  // The 40 characters are cut to 31 plus the terminator, and the reader still goes on to the comma
  // and finds "y".
  const CsvStringList<32> list((longItem + ",y").c_str());
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(std::string(list[0].c_str()), std::string(31, 'x'));
  CsvStringList<256> parsed("a");
  // Parse adds to the items already held, so "a" stays in front.
  parsed.Parse("b;c", ';');
  EXPECT_EQ(Items(parsed), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(CsvList, IntegerItemsReadLikeTheStandardConversion) {
  // A token without leading digits gives 0, "42xyz" stops at the x and "0x10" after its first 0;
  // the empty token is dropped, so nine tokens give eight values.
  const CsvIntList list(" 12, -7 ,+3,abc, 42xyz,,  0x10, 99999999999, -99999999999");
  std::vector<int> values(list.GetItems().begin(), list.GetItems().end());
  EXPECT_EQ(values, (std::vector<int>{12, -7, 3, 0, 42, 0, 2147483647, -2147483647 - 1}));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(CsvIntList("").Count(), 0);
}

TEST(CsvList, DefaultListIsEmptyAndTextByIndexStopsAtTheEnd) {
  CsvStringList<32> list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_STREQ(list.GetText(0), "");
  list = CsvStringList<32>("a, b");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_STREQ(list.GetText(1), "b");
  EXPECT_STREQ(list.GetText(2), "");
  // An index outside the list, negative ones included, gives an empty string and not a null
  // pointer.
  EXPECT_STREQ(list.GetText(-1), "");
}

TEST(CsvList, UnsignedItemsKeepTheirBitsAndSaturate) {
  // "-1" keeps the bits of the int -1. Too large a value stops at 0xFFFFFFFF, and one far below
  // zero stops at the lowest int, whose bits are 0x80000000.
  const CsvUIntList list(" 12, -1 ,abc,,4294967295, 4294967296, -99999999999");
  std::vector<unsigned> values(list.GetItems().begin(), list.GetItems().end());
  EXPECT_EQ(values, (std::vector<unsigned>{12u, 0xFFFFFFFFu, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x80000000u}));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(CsvUIntList().Count(), 0);
  EXPECT_EQ(CsvUIntList(nullptr).Count(), 0);
}

}  // namespace textlist
