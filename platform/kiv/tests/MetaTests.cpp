/*
 * Checks the metadata layer from the bottom up: type handlers that turn text into values in memory
 * and back, then enumerations, properties, accessors, and whole classes with their families,
 * actions and instancers. Small tables of cases drive the handler tests, which parse into a raw
 * buffer and print it again. The class tests use the builder functions for Shape, Circle, Square
 * and Lap, whose static objects live for the whole process and are therefore shared between tests.
 * The order in which those builders are first called fixes the family chain, so Circle must be
 * named before Square. The instancer tests compare allocator counts before and after, and reset
 * their static counters at the start.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TextCodec.h"
#include "kiv/meta/TypeHandlers.h"

// The shape records below are polymorphic; offsetof on them is what the engine's users do as well.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace meta_tests {

using namespace KIV;
using namespace KIV::Metadata;

// Returns the counts by value, so a test can keep one reading from before its work and compare it
// with a later one.
MemStatistics AllocatorStats() {
  MemStatistics s;
  IAllocator::Instance()->GetMemStatistics(&s, 0);
  return s;
}

constexpr XmlEnumItem kMergeItems[] = {
    {"None", 0}, {"Add", 1}, {"OverwriteByValue", 2}, {"Remove", 3}, {"RemoveByValue", 4},
};
// The 5 must agree with the number of rows in kMergeItems, since the items are passed with a
// separate count. The object is used both as an enumeration and directly as a type handler in the
// tables below.
const Enum kMergeEnum(Hash64("MergeAction"), kMergeItems, 5);

// A failed ToString is recorded but does not end the test, so the caller still compares whatever
// text was left in the buffer. A text that does not fit into 512 characters with its terminator
// counts as a failure here.
std::string Print(const Type* handler, const void* value, const Property* property = nullptr) {
  char out[512];
  EXPECT_TRUE(handler->ToString(value, out, sizeof(out), property));
  return out;
}

// --- Text forms of the handlers of plain values --------------------------------------------------

struct RoundTrip {
  const Type* handler;
  const char* text;
};

// Each text must already be in the form the handler prints, because the printed result is compared
// with the input character by character. Accepted spellings that print differently, such as 0x10
// for 16, belong in the table of OtherAcceptedTexts.
TEST(TypeHandlers, ParseThenPrintGivesTheTextBack) {
  const RoundTrip cases[] = {
      {MetadataTypeHandler<GInt>::Instance(), "-42"},
      {MetadataTypeHandler<GInt>::Instance(), "2147483647"},
      {MetadataTypeHandler<GInt16>::Instance(), "-32768"},
      {MetadataTypeHandler<GInt8>::Instance(), "-128"},
      {MetadataTypeHandler<GUInt8>::Instance(), "255"},
      {MetadataTypeHandler<GReal>::Instance(), "1.5"},
      {MetadataTypeHandler<GReal>::Instance(), "-0.1"},
      {MetadataTypeHandler<GReal>::Instance(), "1e+30"},
      {MetadataTypeHandler<GBool>::Instance(), "true"},
      {MetadataTypeHandler<GBool>::Instance(), "false"},
      {MetadataTypeHandler<GUInt64>::Instance(), "18446744073709551615"},
      {MetadataTypeHandler<CObjectId>::Instance(), "0x0123456789ABCDEF"},
      {MetadataTypeHandler<GVector2>::Instance(), "1,-2"},
      {MetadataTypeHandler<GVector3>::Instance(), "1,2.5,-3"},
      {MetadataTypeHandler<GVector4>::Instance(), "1,2,3,4"},
      {MetadataTypeHandler<GQuaternion>::Instance(), "0,0,0.5,1"},
      {MetadataTypeHandler<GMatrix>::Instance(), "1,0,0,0,0,1,0,0,0,0,1,0,10,20,30,1"},
      {MetadataTypeHandler<GColor>::Instance(), "0xFF00FF00"},
      {&s_HashMetadataTypeHandler, "0x1234ABCD"},
      {&s_TimeMetadataTypeHandler, "2.5"},
      {&s_DateMetadataTypeHandler, "3"},
      {&s_SpeedMetadataTypeHandler, "36"},
      {&s_AngleMetadataTypeHandler, "90"},
      {&kMergeEnum, "RemoveByValue"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(std::string(c.handler->GetName()) + " " + c.text);
    // The largest value in the table is the matrix, 16 floats of 4 bytes, which fills the 64 bytes
    // exactly. The buffer is aligned to 16 for the vector and matrix types; a larger type in the
    // table would need a larger buffer.
    alignas(16) unsigned char value[64] = {};
    // On success FromString returns the target address itself. The assertion stops the test on
    // failure, as printing a value that was never parsed would only add a misleading second error.
    ASSERT_EQ(c.handler->FromString(value, c.text, nullptr), value);
    EXPECT_EQ(Print(c.handler, value), c.text);
  }
}

TEST(TypeHandlers, MemoryFormsOfTheValues) {
  alignas(16) unsigned char value[64] = {};
  const Type* color = MetadataTypeHandler<GColor>::Instance();
  // The colour is one 32-bit number stored low byte first, so 0xFF00FF00 lies in memory as 00, FF,
  // 00, FF.
  ASSERT_NE(color->FromString(value, "0xFF00FF00", nullptr), nullptr);  // opaque green
  EXPECT_EQ(value[0], 0x00);
  EXPECT_EQ(value[1], 0xFF);
  EXPECT_EQ(value[2], 0x00);
  EXPECT_EQ(value[3], 0xFF);

  float f = 0.0f;
  ASSERT_NE(s_SpeedMetadataTypeHandler.FromString(&f, "36", nullptr), nullptr);
  EXPECT_FLOAT_EQ(f, 10.0f);  // km/h in text, m/s in memory
  // Degrees in text become radians in memory: 180 gives pi. The round trip above cannot show this,
  // since a handler that converted in neither direction would pass it too.
  ASSERT_NE(s_AngleMetadataTypeHandler.FromString(&f, "180", nullptr), nullptr);
  EXPECT_FLOAT_EQ(f, 3.14159265f);

  uint32 words[2] = {};
  ASSERT_NE(MetadataTypeHandler<CObjectId>::Instance()->FromString(words, "0x33FF64F132C2B49D", nullptr), nullptr);
  EXPECT_EQ(words[0], 0x32C2B49Du);  // low word first
  EXPECT_EQ(words[1], 0x33FF64F1u);
}

struct ParseCase {
  const Type* handler;
  const char* text;
  const char* printed;
};

// Hexadecimal texts give the bit pattern of the type, so 0xFFFF read as a 16-bit integer is -1,
// while the decimal 40000 is refused for the same type further down. An enumeration also takes
// numbers: 2 prints as its item name, and 9, which has no item, stays a number.
TEST(TypeHandlers, OtherAcceptedTexts) {
  const ParseCase cases[] = {
      {MetadataTypeHandler<GInt>::Instance(), "0x10", "16"},
      {MetadataTypeHandler<GInt>::Instance(), " +7 ", "7"},
      {MetadataTypeHandler<GInt>::Instance(), "0xFFFFFFFF", "-1"},
      {MetadataTypeHandler<GInt16>::Instance(), "0xFFFF", "-1"},
      {MetadataTypeHandler<GBool>::Instance(), "YES", "true"},
      {MetadataTypeHandler<GBool>::Instance(), "No", "false"},
      {MetadataTypeHandler<GBool>::Instance(), "7", "true"},
      {MetadataTypeHandler<GBool>::Instance(), "0", "false"},
      {MetadataTypeHandler<GReal>::Instance(), "2", "2"},
      {MetadataTypeHandler<GVector3>::Instance(), " 1 , 2 ,3", "1,2,3"},
      {MetadataTypeHandler<GColor>::Instance(), "255", "0x000000FF"},
      {&kMergeEnum, "2", "OverwriteByValue"},
      {&kMergeEnum, "9", "9"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::string(c.handler->GetName()) + " " + c.text);
    alignas(16) unsigned char value[64] = {};
    ASSERT_EQ(c.handler->FromString(value, c.text, nullptr), value);
    EXPECT_EQ(Print(c.handler, value), c.printed);
  }
}

// Decimal texts must give the same bits as the general parser, including the cases where a short
// cut through double or a wide mantissa would round differently.
TEST(TypeHandlers, DecimalRealsMatchTheGeneralParser) {
  std::vector<std::string> texts = {"0",          "-0",         "0.1",         "-0.1",       "0.3",
                                    "1.5",        "100.25",     "16777216",    "16777217",   "16777215.5",
                                    "0.0000000001", "0.00000000001", "3.4028235", "123456.789", "1.",
                                    ".5",         "-",          "1e3",         "007.50",     " 2.5 ",
                                    "+4.25",      "1.2.3",      "9999999.999", "0.16777216", "1677721.7"};
  // The first text walks through scattered whole parts: i = 1 gives 7919.1 and i = 13 gives
  // 2947.13. The second counts down from 16777216, which is 2 to the 24th, where a float runs out
  // of bits for fractions and rounding matters most. The product stays below 159 million, well
  // inside an int.
  for (int i = 0; i < 20000; ++i) {
    texts.push_back(std::to_string(i * 7919 % 100000) + "." + std::to_string(i % 1000));
    texts.push_back("-" + std::to_string(16777216 - i) + "." + std::to_string(i % 10));
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Both results start at -7, so a parser that reports success without writing its output is
    // caught when the bits are compared with the expected ones.
    float parsed = -7.0f;
    const bool accepted = TextCodec::ParseFloat(text.c_str(), &parsed);
    const char* b = text.c_str();
    const char* e = b + text.size();
    while (b < e && *b == ' ') ++b;
    while (e > b && e[-1] == ' ') --e;
    // std::from_chars takes neither leading spaces nor a plus sign, so the reference text is
    // trimmed by hand to match what ParseFloat accepts. A plus followed by a minus is left in
    // place and stays invalid, and so does a plus standing alone.
    if (e - b > 1 && *b == '+' && b[1] != '-') ++b;
    float expected = -7.0f;
    const auto result = std::from_chars(b, e, expected, std::chars_format::general);
    // The whole text must be used up. For 1.2.3 from_chars reads 1.2 and stops at the second
    // point, which is no error to it but must count as unreadable here.
    const bool valid = b != e && result.ec == std::errc() && result.ptr == e;
    ASSERT_EQ(accepted, valid);
    if (!valid) continue;
    uint32 got = 0;
    uint32 want = 0;
    // The bits are compared instead of the floats because 0 and -0 are equal as floats, and a lost
    // sign would go unnoticed.
    std::memcpy(&got, &parsed, sizeof got);
    std::memcpy(&want, &expected, sizeof want);
    EXPECT_EQ(got, want);
  }
}

// A text that is not a number is hashed by the 64-bit, object id and hash handlers, so data may
// name a thing instead of spelling out its key. The type keys of class families depend on this.
TEST(TypeHandlers, NamesReadAsTheirHashes) {
  uint64 key = 0;
  ASSERT_NE(MetadataTypeHandler<GUInt64>::Instance()->FromString(&key, "GenericQueryCondition", nullptr), nullptr);
  EXPECT_EQ(key, Hash64("GenericQueryCondition"));

  uint32 id[2] = {};
  const Type* idHandler = MetadataTypeHandler<CObjectId>::Instance();
  ASSERT_NE(idHandler->FromString(id, "DataQueryModule", nullptr), nullptr);
  // The low word comes first in memory. The high word is widened before the shift, because
  // shifting a 32-bit value by 32 is undefined.
  EXPECT_EQ(id[0] | (uint64{id[1]} << 32), Hash64("DataQueryModule"));
  ASSERT_NE(idHandler->FromString(id, "", nullptr), nullptr);
  EXPECT_EQ(Print(idHandler, id), "0x33FF64F132C2B49D");
  ASSERT_NE(idHandler->FromString(id, nullptr, nullptr), nullptr);
  EXPECT_EQ(Print(idHandler, id), "0x33FF64F132C2B49D");

  uint32 hash = 0;
  ASSERT_NE(s_HashMetadataTypeHandler.FromString(&hash, "Race", nullptr), nullptr);
  EXPECT_EQ(hash, Hash32("Race"));
}

// Parsing is all or nothing: null comes back and no byte of the target changes. For the vector
// text 1,2 this means that the two good components must not be written before the missing third is
// noticed.
TEST(TypeHandlers, UnreadableTextLeavesTheTargetAlone) {
  const RoundTrip cases[] = {
      {MetadataTypeHandler<GInt>::Instance(), "12abc"},
      {MetadataTypeHandler<GInt>::Instance(), ""},
      {MetadataTypeHandler<GInt>::Instance(), "2147483648"},
      {MetadataTypeHandler<GInt>::Instance(), "0x100000000"},
      {MetadataTypeHandler<GInt>::Instance(), "+-3"},
      {MetadataTypeHandler<GInt16>::Instance(), "40000"},
      {MetadataTypeHandler<GUInt8>::Instance(), "-1"},
      {MetadataTypeHandler<GUInt8>::Instance(), "256"},
      {MetadataTypeHandler<GReal>::Instance(), "1.5x"},
      {MetadataTypeHandler<GReal>::Instance(), "1,5"},
      {MetadataTypeHandler<GBool>::Instance(), "maybe"},
      {MetadataTypeHandler<GVector3>::Instance(), "1,2"},
      {MetadataTypeHandler<GVector3>::Instance(), "1,2,3,4"},
      {MetadataTypeHandler<GVector3>::Instance(), "1,,3"},
      {MetadataTypeHandler<GColor>::Instance(), "0x1FFFFFFFF"},
      {&s_AngleMetadataTypeHandler, "right"},
      {&kMergeEnum, "add"},  // item names are exact
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(std::string(c.handler->GetName()) + " '" + c.text + "'");
    unsigned char value[64];
    // The fill is a pattern none of the handlers has a reason to write, so even a partial write or
    // a write of zeros shows up in the byte check.
    std::memset(value, 0xAB, sizeof(value));
    EXPECT_EQ(c.handler->FromString(value, c.text, nullptr), nullptr);
    for (unsigned char byte : value) ASSERT_EQ(byte, 0xAB);
  }
  // Values other than text pointers are never made without a target.
  EXPECT_EQ(MetadataTypeHandler<GInt>::Instance()->FromString(nullptr, "1", nullptr), nullptr);
  EXPECT_EQ(MetadataTypeHandler<GString>::Instance()->FromString(nullptr, "x", nullptr), nullptr);
}

TEST(TypeHandlers, PrintingIsBoundedAndTerminated) {
  GString text("hello");
  char out[4];
  std::memset(out, 'x', sizeof(out));
  // Four bytes hold three characters and the terminator, so hello is cut to hel. False reports the
  // cut, yet the shortened text is still usable.
  EXPECT_FALSE(MetadataTypeHandler<GString>::Instance()->ToString(&text, out, sizeof(out), nullptr));
  EXPECT_STREQ(out, "hel");

  const float matrix[16] = {1.25f, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  char small[8];
  EXPECT_FALSE(MetadataTypeHandler<GMatrix>::Instance()->ToString(matrix, small, sizeof(small), nullptr));
  // A length below the buffer size proves that a terminator was written inside the buffer,
  // wherever the printing of the 16 numbers was cut off.
  EXPECT_LT(std::strlen(small), sizeof(small));

  char untouched = 'q';
  // With a size of 0 there is no room even for a terminator, so the byte behind the pointer must
  // keep its q.
  EXPECT_FALSE(MetadataTypeHandler<GInt>::Instance()->ToString(&matrix, &untouched, 0, nullptr));
  EXPECT_EQ(untouched, 'q');
  char none[8];
  // A null value is a failure, but the buffer still receives an empty text, so a caller that
  // ignores the result does not read uninitialised characters.
  EXPECT_FALSE(MetadataTypeHandler<GInt>::Instance()->ToString(nullptr, none, sizeof(none), nullptr));
  EXPECT_STREQ(none, "");
}

TEST(TypeHandlers, CompareAnswersEqualGreaterOrLess) {
  const int32 one = 1;
  const int32 two = 2;
  const Type* gint = MetadataTypeHandler<GInt>::Instance();
  EXPECT_EQ(gint->Compare(&one, &two, nullptr), kCompareLess);
  EXPECT_EQ(gint->Compare(&two, &one, nullptr), kCompareGreater);
  EXPECT_EQ(gint->Compare(&two, &two, nullptr), kCompareEqual);

  const GString abc("abc");
  const GString abd("abd");
  const GString ab("ab");
  const Type* gstring = MetadataTypeHandler<GString>::Instance();
  EXPECT_EQ(gstring->Compare(&abc, &abd, nullptr), kCompareLess);
  // When one text is the beginning of the other, the shorter one is the lesser.
  EXPECT_EQ(gstring->Compare(&abc, &ab, nullptr), kCompareGreater);

  // The top bit is set, so a comparison done on signed 64-bit numbers would take this for a
  // negative value and answer the wrong way round.
  const uint64 big = 0x8000000000000000ULL;
  const uint64 small = 1;
  EXPECT_EQ(MetadataTypeHandler<GUInt64>::Instance()->Compare(&big, &small, nullptr), kCompareGreater);

  // The first two components are equal and the third decides, so a comparison that looked at the
  // first component alone would fail here.
  const float v1[3] = {1, 2, 3};
  const float v2[3] = {1, 2, 4};
  EXPECT_EQ(MetadataTypeHandler<GVector3>::Instance()->Compare(&v1, &v2, nullptr), kCompareLess);
}

// --- Texts ----------------------------------------------------------------------------------------

TEST(TextHandlers, FixedTextIsCutToItsLengthAndNeverOverrun) {
  Property fixed("Key", kXmlText);
  // For text the count is the size of the character array, terminator included, and it is the one
  // thing that tells the handler where to stop.
  fixed.SetCount(19);
  fixed.SetTypeHandler(MetadataTypeHandler<GChar*>::Instance());
  // Both members are char arrays, so there is no padding and the guard begins at the byte right
  // after the text. One character too many, or a terminator written at index 19, changes a # sign.
  struct {
    char text[19];
    char guard[5];
  } record;
  std::memset(&record, '#', sizeof(record));

  ASSERT_EQ(fixed.ParseValue(record.text, "abcdefghijklmnopqrstuvwxyz"), record.text);
  EXPECT_STREQ(record.text, "abcdefghijklmnopqr");  // 18 characters and the terminator
  EXPECT_EQ(std::string(record.guard, 5), "#####");

  // A full array without terminator prints its 19 characters and stops there.
  std::memset(record.text, 'z', sizeof(record.text));
  char out[64];
  // The guard behind the text holds no zero byte, so printing that looked for a terminator instead
  // of obeying the count would run on into the # signs.
  EXPECT_TRUE(fixed.PrintValue(record.text, out, sizeof(out)));
  EXPECT_EQ(std::string(out), std::string(19, 'z'));
}

TEST(TextHandlers, TextPointersAreNewCopies) {
  Property pointer("Name", kXmlText);
  pointer.SetFlag(kPropertyIndirect, true);
  pointer.SetTypeHandler(MetadataTypeHandler<GChar*>::Instance());

  char* slot = nullptr;
  // The handler allocates the copy and returns it without touching the slot, so the result must be
  // stored by the caller or the text is lost. Whoever holds it releases it with FreeText.
  char* copy = static_cast<char*>(pointer.ParseValue(&slot, "Paddock"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(slot, nullptr);  // the caller stores the new text
  EXPECT_STREQ(copy, "Paddock");
  slot = copy;
  char out[32];
  EXPECT_TRUE(pointer.PrintValue(&slot, out, sizeof(out)));
  EXPECT_STREQ(out, "Paddock");
  FreeText(slot);

  char* none = nullptr;
  // A null pointer inside the slot is a valid empty text and prints successfully. This differs
  // from a null address for the value itself, which ToString reports as a failure for GInt above.
  EXPECT_TRUE(pointer.PrintValue(&none, out, sizeof(out)));
  EXPECT_STREQ(out, "");
}

TEST(TextHandlers, WideTextsWidenLatin1AndNarrowWithQuestionMarks) {
  Property wide("Title", kXmlWideText);
  wide.SetFlag(kPropertyIndirect, true);
  wide.SetTypeHandler(MetadataTypeHandler<GWChar*>::Instance());

  // No target is needed for an indirect text, as the result is a fresh copy. Each Latin-1 byte
  // becomes the code unit of the same number, so E9 turns into U+00E9.
  char16_t* copy = static_cast<char16_t*>(wide.ParseValue(nullptr, "caf\xE9"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"caf\u00E9");
  char out[32];
  EXPECT_TRUE(wide.PrintValue(&copy, out, sizeof(out)));
  EXPECT_STREQ(out, "caf\xE9");
  FreeText(copy);

  const char16_t* cjk = u"a\u4E2D\U0001F600b";  // one BMP character and one surrogate pair
  EXPECT_TRUE(wide.PrintValue(&cjk, out, sizeof(out)));
  // The surrogate pair is two code units but one character, so it gives a single question mark:
  // one for U+4E2D, one for the pair, and not three in all.
  EXPECT_STREQ(out, "a??b");

  GWString string;
  // The hexadecimal escape ends before the t because t is not a hexadecimal digit; a letter from a
  // to f in its place would be swallowed into the escape.
  ASSERT_NE(MetadataTypeHandler<GWString>::Instance()->FromString(&string, "\xE9t\xE9", nullptr), nullptr);
  EXPECT_EQ(std::u16string(string.c_str()), u"\u00E9t\u00E9");
  EXPECT_EQ(Print(MetadataTypeHandler<GWString>::Instance(), &string), "\xE9t\xE9");
}

// --- The handler objects --------------------------------------------------------------------------

struct HandlerCase {
  const Class* handler;
  // The same handler fetched through the free function; both ways must lead to one object, since
  // handlers are compared by address.
  const Class* again;
  const char* name;
  uint32 size;
};

// The identity of a handler is the 64-bit hash of its name, so changing a name changes the id as
// well. A basic type has no parent, no properties and no instancer, and code that walks classes
// must cope with that.
TEST(TypeHandlers, OneHandlerPerBasicType) {
  const HandlerCase cases[] = {
      {MetadataTypeHandler<GInt>::Instance(), GetMetadataTypeHandler<GInt>(), "KIV::GInt", 4},
      {MetadataTypeHandler<GReal>::Instance(), GetMetadataTypeHandler<GReal>(), "KIV::GReal", 4},
      {MetadataTypeHandler<GBool>::Instance(), GetMetadataTypeHandler<GBool>(), "KIV::GBool", 1},
      {MetadataTypeHandler<GInt16>::Instance(), GetMetadataTypeHandler<GInt16>(), "KIV::GInt16", 2},
      {MetadataTypeHandler<GUInt8>::Instance(), GetMetadataTypeHandler<GUInt8>(), "KIV::GUInt8", 1},
      {MetadataTypeHandler<GInt8>::Instance(), GetMetadataTypeHandler<GInt8>(), "KIV::GInt8", 1},
      {MetadataTypeHandler<GUInt64>::Instance(), GetMetadataTypeHandler<GUInt64>(), "KIV::GUInt64", 8},
      {MetadataTypeHandler<GVector2>::Instance(), GetMetadataTypeHandler<GVector2>(), "KIV::GVector2", 8},
      {MetadataTypeHandler<GVector3>::Instance(), GetMetadataTypeHandler<GVector3>(), "KIV::GVector3", 12},
      {MetadataTypeHandler<GVector4>::Instance(), GetMetadataTypeHandler<GVector4>(), "KIV::GVector4", 16},
      {MetadataTypeHandler<GQuaternion>::Instance(), GetMetadataTypeHandler<GQuaternion>(), "KIV::GQuaternion", 16},
      {MetadataTypeHandler<GMatrix>::Instance(), GetMetadataTypeHandler<GMatrix>(), "KIV::GMatrix", 64},
      {MetadataTypeHandler<GColor>::Instance(), GetMetadataTypeHandler<GColor>(), "KIV::GColor", 4},
      {MetadataTypeHandler<CObjectId>::Instance(), GetMetadataTypeHandler<CObjectId>(), "CObjectId", 8},
      {MetadataTypeHandler<GString>::Instance(), GetMetadataTypeHandler<GString>(), "GString", sizeof(GString)},
      {MetadataTypeHandler<GWString>::Instance(), GetMetadataTypeHandler<GWString>(), "GWString", sizeof(GWString)},
      {MetadataTypeHandler<GChar*>::Instance(), GetMetadataTypeHandler<GChar*>(), "KIV::GChar*", sizeof(char*)},
      {MetadataTypeHandler<GWChar*>::Instance(), GetMetadataTypeHandler<GWChar*>(), "KIV::GWChar*", sizeof(char16_t*)},
  };
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.handler, c.again);
    EXPECT_STREQ(c.handler->GetName(), c.name);
    EXPECT_EQ(c.handler->GetId(), Hash64(c.name));
    EXPECT_EQ(c.handler->GetSize(), c.size);
    EXPECT_EQ(c.handler->GetPropertyCount(), 0);
    EXPECT_EQ(c.handler->GetParent(), nullptr);
    EXPECT_EQ(c.handler->GetInstancer(), nullptr);
    EXPECT_EQ(c.handler->AsClass(), c.handler);
  }
  EXPECT_STREQ(Class::GetMetadata()->GetName(), "KIV::Metadata::Class");
  EXPECT_EQ(Class::GetMetadata()->GetSize(), sizeof(Class));
  EXPECT_EQ(Class::GetMetadata(), Class::GetMetadata());
}

// --- Enumerations ---------------------------------------------------------------------------------

TEST(Enums, ItemsByNameAndValue) {
  EXPECT_EQ(kMergeEnum.GetId(), Hash64("MergeAction"));
  EXPECT_EQ(kMergeEnum.GetSize(), 4u);
  EXPECT_EQ(kMergeEnum.GetItemCount(), 5);
  ASSERT_NE(kMergeEnum.FindByName("Remove"), nullptr);
  EXPECT_EQ(kMergeEnum.FindByName("Remove")->value, 3);
  EXPECT_EQ(kMergeEnum.FindByValue(4)->name, std::string("RemoveByValue"));
  // The items use the values 0 to 4, so 5 is the first value without an item and gives null
  // instead of a neighbour.
  EXPECT_EQ(kMergeEnum.FindByValue(5), nullptr);

  // The generic enumeration handler reads through the enumeration attached to the property.
  Property attached("Merge", kXmlEnum);
  // This handler knows no items of its own. It has to be reached through ParseValue and
  // PrintValue, which hand it the property and with it the attached enumeration.
  attached.SetTypeHandler(&s_EnumMetadataTypeHandler);
  attached.SetEnum(&kMergeEnum);
  int32 value = -1;
  ASSERT_NE(attached.ParseValue(&value, "Add"), nullptr);
  EXPECT_EQ(value, 1);
  char out[32];
  EXPECT_TRUE(attached.PrintValue(&value, out, sizeof(out)));
  EXPECT_STREQ(out, "Add");

  Property own("Merge", kXmlEnum);
  // When the type handler is itself an enumeration, GetEnum finds it without a separate call to
  // SetEnum.
  own.SetTypeHandler(&kMergeEnum);
  EXPECT_EQ(own.GetEnum(), &kMergeEnum);
  EXPECT_EQ(Property("Plain", kXmlInt).GetEnum(), nullptr);
}

// --- Properties and accessors ---------------------------------------------------------------------

TEST(Properties, EngineConstructorAndElementSizes) {
  // A default property has neither accessor nor handler, and the builders below hold static arrays
  // of such properties until they are filled. Each question must get a null or zero answer in that
  // state.
  const Property empty;
  EXPECT_STREQ(empty.GetName(), "");
  EXPECT_EQ(empty.GetAccessor(), nullptr);
  EXPECT_EQ(empty.GetDataPtr(&empty, 0), nullptr);
  EXPECT_EQ(empty.GetCount(&empty), 0);
  EXPECT_EQ(empty.ParseValue(nullptr, "1"), nullptr);

  Property p("Speed", kXmlReal);
  EXPECT_STREQ(p.GetName(), "Speed");
  EXPECT_EQ(p.GetXmlType(), kXmlReal);
  EXPECT_EQ(p.GetCount(), 1);
  EXPECT_EQ(p.GetFlags(), 0);
  EXPECT_EQ(p.GetClass(), nullptr);
  p.SetTypeHandler(MetadataTypeHandler<GReal>::Instance());
  EXPECT_EQ(p.GetElementSize(), 4u);
  p.SetFlag(kPropertyIndirect, true);
  // The indirect flag wins over the handler: the member holds a pointer, so an element is as large
  // as a pointer whatever it points to.
  EXPECT_EQ(p.GetElementSize(), sizeof(void*));
  p.SetFlag(kPropertyIndirect, false);
  p.SetClass(MetadataTypeHandler<GString>::Instance());
  // An attached class takes precedence over the 4-byte handler that is still set.
  EXPECT_EQ(p.GetElementSize(), sizeof(GString));
  Property text("Key", kXmlText);
  text.SetTypeHandler(MetadataTypeHandler<GChar*>::Instance());
  // The GChar* handler reports the size of a pointer, but the elements of a direct text are its
  // characters. Count times element size then gives the bytes of the array, such as 19 for a text
  // of 19.
  EXPECT_EQ(text.GetElementSize(), 1u);
}

struct Sample {
  // Moves the array away from offset 0, so an accessor that ignored its offset would return a
  // different address and fail.
  int32 before = 0;
  float values[3] = {1, 2, 3};
};

TEST(Accessors, MemberAndFixedArrayAddresses) {
  Sample s;
  MemberAccessor member(offsetof(Sample, values));
  EXPECT_EQ(member.GetPointer(&s, 0), &s.values[0]);
  EXPECT_EQ(member.GetPointer(&s, 2), &s.values[0]);  // a plain member has one address for every index
  EXPECT_EQ(member.GetPointer(nullptr, 0), nullptr);
  EXPECT_EQ(member.GetCount(&s), 1);
  EXPECT_FALSE(member.IsResizable());
  EXPECT_FALSE(member.Resize(&s, 4));
  EXPECT_FALSE(member.IsReadOnly());

  MemberArrayAccessor<float, 3> array(offsetof(Sample, values));
  EXPECT_EQ(array.GetPointer(&s, 2), &s.values[2]);
  // The valid indices are 0 to 2; both the index just past the end and a negative one give null
  // instead of an address outside the array.
  EXPECT_EQ(array.GetPointer(&s, 3), nullptr);
  EXPECT_EQ(array.GetPointer(&s, -1), nullptr);
  EXPECT_EQ(array.GetCount(&s), 3);
}

// --- Classes, families and actions ----------------------------------------------------------------

struct Shape {
  virtual ~Shape() = default;
  // Returns a reference to a static value, because the getter accessor hands out the address of
  // what it receives. A temporary would leave that address dangling.
  virtual const uint64& GetKind() const {
    static const uint64 kKind = Hash64("Shape");
    return kKind;
  }
  int32 id = 0;
  int32 counter = 0;
  void Bump() { ++counter; }
};

struct Circle : Shape {
  const uint64& GetKind() const override {
    static const uint64 kKind = Hash64("Circle");
    return kKind;
  }
  float radius = 2.0f;
  int Reset() {
    counter = 0;
    return 1;
  }
};

struct Square : Shape {
  const uint64& GetKind() const override {
    static const uint64 kKind = Hash64("Square");
    return kKind;
  }
  float side = 1.0f;
};

// Reports a key that belongs to no class in the family, which exercises the fallback of
// ResolveType.
struct Oddity : Shape {
  const uint64& GetKind() const override {
    static const uint64 kKind = Hash64("NoSuchShape");
    return kKind;
  }
};

MemberAccessor& ShapeIdAccessor() {
  static MemberAccessor accessor(offsetof(Shape, id));
  return accessor;
}

// Builds the root of the family on the first call and returns the same object afterwards. The
// static objects are constructed once by the language, and the guarded block then fills in the
// properties once.
Class* ShapeMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  // The guard is taken before the other statics and lives until the function returns, so callers
  // on other threads wait until SetProperties is done and do not receive a class without its
  // properties.
  const KIV::Metadata::BuildGuard build(s_built);
  static const ActionImpl<Shape> bump("Bump", &Shape::Bump);
  static const Action* const actions[] = {&bump};
  static ActionContainer<Shape> s_actions(actions, 1);
  // The root names the property that holds the type key, here Kind, and has a key of 0 itself. The
  // derived classes do the reverse: they pass their own key and leave the name null.
  static Class s_class(sizeof(Shape), nullptr, 0, "Shape", nullptr, 0, "Kind", nullptr, &s_actions);
  static GetterAccessor<uint64, Shape> kind(&Shape::GetKind);
  static Property s_properties[2];
  if (build.First()) {
    s_properties[0] = Property("Kind", kXmlUInt64);
    s_properties[0].SetAccessor(&kind);
    s_properties[0].SetTypeHandler(MetadataTypeHandler<GUInt64>::Instance());
    s_properties[1] = Property("Id", kXmlInt);
    // This flag makes Id the identifier property, which derived classes find through their parent.
    s_properties[1].SetFlag(kPropertyKey, true);
    s_properties[1].SetAccessor(&ShapeIdAccessor());
    s_properties[1].SetTypeHandler(MetadataTypeHandler<GInt>::Instance());
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

Class* CircleMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static const ActionImpl<Circle> reset("Reset", &Circle::Reset);
  static const Action* const actions[] = {&reset};
  static ActionContainer<Circle> s_actions(actions, 1);
  static InstancerImpl<Circle> s_instancer;
  // Asking for the parent inside the initialiser makes sure Shape is complete before Circle is
  // linked to it. The last arguments make Circle creatable and give it the Reset action.
  static Class s_class(sizeof(Circle), nullptr, 0, "Circle", ShapeMetadata(), Hash64("Circle"), nullptr, &s_instancer,
                       &s_actions);
  static MemberAccessor radius(offsetof(Circle, radius));
  static Property s_properties[1];
  if (build.First()) {
    s_properties[0] = Property("Radius", kXmlReal);
    s_properties[0].SetAccessor(&radius);
    s_properties[0].SetTypeHandler(MetadataTypeHandler<GReal>::Instance());
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

// There are no properties to fill after construction, so the one-time initialisation of function
// statics is enough and no build guard is needed. The null instancer means that no Square can be
// created through its metadata.
Class* SquareMetadata() {
  static ActionContainer<Square> s_actions;
  static Class s_class(sizeof(Square), nullptr, 0, "Square", ShapeMetadata(), Hash64("Square"), nullptr, nullptr,
                       &s_actions);
  return &s_class;
}

TEST(Classes, PropertiesAreNumberedOwnFirstThenInherited) {
  const Class* circle = CircleMetadata();
  EXPECT_EQ(circle->GetParent(), ShapeMetadata());
  EXPECT_EQ(circle->GetRoot(), ShapeMetadata());
  EXPECT_EQ(circle->GetPropertyCount(), 1);
  EXPECT_EQ(circle->GetTotalProperties(), 3);
  EXPECT_STREQ(circle->GetPropertyByIndex(0)->GetName(), "Radius");
  EXPECT_STREQ(circle->GetPropertyByIndex(1)->GetName(), "Kind");
  EXPECT_STREQ(circle->GetPropertyByIndex(2)->GetName(), "Id");
  EXPECT_EQ(circle->GetPropertyByIndex(3), nullptr);
  // The lookup returns the parent's own Property object, not a copy, so the addresses can be
  // compared.
  EXPECT_EQ(circle->GetProperty("Id"), &ShapeMetadata()->GetProperties()[1]);
  EXPECT_EQ(circle->GetProperty("id"), nullptr);  // names are exact
  EXPECT_EQ(circle->GetIdentifierProperty(), &ShapeMetadata()->GetProperties()[1]);
  EXPECT_EQ(circle->GetTypeKeyProperty(), &ShapeMetadata()->GetProperties()[0]);
  EXPECT_TRUE(circle->IsA(ShapeMetadata()));
  EXPECT_FALSE(ShapeMetadata()->IsA(circle));
  EXPECT_FALSE(circle->IsA(SquareMetadata()));
}

TEST(Classes, FamilyChainSelectsTheClassOfATypeKey) {
  // The first calls decide the order of the chain for the rest of the process. Each test that
  // names both classes asks for Circle before Square; a test that did the reverse could break the
  // expectations below, depending on which test runs first.
  const Class* circle = CircleMetadata();
  const Class* square = SquareMetadata();
  const Class* shape = ShapeMetadata();

  // The chain starts at the root, in order of construction.
  EXPECT_EQ(shape->GetNextInFamily(), circle);
  EXPECT_EQ(circle->GetNextInFamily(), square);
  EXPECT_EQ(square->GetNextInFamily(), nullptr);

  // A type-key attribute names the class; the 64-bit handler turns the name into its key.
  uint64 key = 0;
  ASSERT_NE(shape->GetTypeKeyProperty()->ParseValue(&key, "Square"), nullptr);
  EXPECT_EQ(shape->FindInFamily(key), square);
  // The search covers the whole family even when it is asked from Circle, and a key nobody has
  // gives null. Falling back to the class asked is left to ResolveType.
  EXPECT_EQ(circle->FindInFamily(Hash64("Triangle")), nullptr);

  Square object;
  uint64 read = 0;
  // Reads the key from the object through its Kind property, finds the class with that key in the
  // family, and also stores the key in the second argument.
  EXPECT_EQ(shape->ResolveType(&object, &read), square);
  EXPECT_EQ(read, Hash64("Square"));
  Oddity odd;
  EXPECT_EQ(circle->ResolveType(&odd, &read), circle);  // an unknown key keeps the class asked
  EXPECT_EQ(circle->ResolveType(nullptr, nullptr), circle);
  EXPECT_EQ(MetadataTypeHandler<GInt>::Instance()->ResolveType(&object, nullptr), MetadataTypeHandler<GInt>::Instance());

  // The type-key property is a read-only getter: it hands out the getter's value.
  const Property* kind = shape->GetTypeKeyProperty();
  EXPECT_TRUE(kind->GetAccessor()->IsReadOnly());
  EXPECT_EQ(kind->GetDataPtr(&object, 0), &object.GetKind());
  EXPECT_EQ(kind->GetDataPtr(&object, 1), nullptr);
}

// A builder whose fill takes a while, so that callers on other threads arrive while it runs; it
// calls itself from inside its fill, as a class whose property refers to the class does.
struct Lap {
  int32 number = 0;
  float time = 0.0f;
};
// Counts how often the fill runs. It is atomic so that two threads filling by mistake would give a
// count of 2 and not a data race.
std::atomic<int> g_lapFills{0};
const Class* g_lapFromInside = nullptr;
int g_lapPropertiesFromInside = -1;

Class* LapMetadata() {
  static constinit BuildOnce s_built;
  const BuildGuard build(s_built);
  static Class s_class(sizeof(Lap), nullptr, 0, "Lap", nullptr, 0, nullptr, nullptr, nullptr);
  static MemberAccessor number(offsetof(Lap, number));
  static MemberAccessor time(offsetof(Lap, time));
  static Property s_properties[2];
  if (build.First()) {
    ++g_lapFills;
    // The call to itself sits in the fill, after all the statics are constructed. Entering the
    // function again while one of its statics was still being initialised would be undefined
    // behaviour. The inner call gets false from First and returns at once.
    g_lapFromInside = LapMetadata();
    g_lapPropertiesFromInside = g_lapFromInside->GetPropertyCount();
    // Holds the build open long enough for the other threads to arrive and wait at the guard;
    // without it the fill could be over before they start.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    s_properties[0] = Property("Number", kXmlInt);
    s_properties[0].SetAccessor(&number);
    s_properties[0].SetTypeHandler(MetadataTypeHandler<GInt>::Instance());
    s_properties[1] = Property("Time", kXmlReal);
    s_properties[1].SetAccessor(&time);
    s_properties[1].SetTypeHandler(MetadataTypeHandler<GReal>::Instance());
    // Publishing the properties is the last step, so the inner call above sees a count of 0 and
    // never a half-filled table.
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

// The resource worker and the game thread may name a class first at the same time: one builds it
// once, and every caller gets it whole.
TEST(Classes, AClassNamedFromManyThreadsAtOnceIsBuiltOnceAndWholeForEach) {
  constexpr int kThreads = 8;
  std::atomic<bool> go{false};
  // Each thread writes to its own element, so the vectors need no lock. The -1 shows up if a
  // thread never stored its result.
  std::vector<int> counts(kThreads, -1);
  std::vector<const Class*> classes(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop variable moves on while the threads run.
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      classes[t] = LapMetadata();
      counts[t] = classes[t]->GetPropertyCount();
    });
  }
  // The threads spin until this moment, so that they reach the builder together instead of one
  // after another as they are created.
  go = true;
  // Joining also makes the plain vectors and globals written by the threads visible here, so they
  // can be read without atomics.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(g_lapFills.load(), 1);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(classes[t], LapMetadata()) << t;
    // A caller that was let through before the end of the fill would have counted 0 properties.
    EXPECT_EQ(counts[t], 2) << t;
  }
  EXPECT_STREQ(LapMetadata()->GetPropertyByIndex(1)->GetName(), "Time");
  // From inside its own fill the builder gave the class as far as it was, without building twice.
  EXPECT_EQ(g_lapFromInside, LapMetadata());
  EXPECT_EQ(g_lapPropertiesFromInside, 0);
}

TEST(Classes, ActionsAreFoundByNameOnTheClassAndItsParents) {
  Circle* circle = static_cast<Circle*>(CircleMetadata()->CreateInstance());
  ASSERT_NE(circle, nullptr);
  EXPECT_FLOAT_EQ(circle->radius, 2.0f);

  // Bump is registered with Shape alone, so the lookup has to go on from Circle to its parent.
  // Invoke then runs the Shape method on the Circle object.
  const Action* bump = CircleMetadata()->GetAction("Bump");
  ASSERT_NE(bump, nullptr);
  EXPECT_TRUE(bump->Invoke(circle));
  EXPECT_TRUE(bump->Invoke(circle));
  EXPECT_EQ(circle->counter, 2);
  const Action* reset = CircleMetadata()->GetAction("Reset");
  ASSERT_NE(reset, nullptr);
  EXPECT_TRUE(reset->Invoke(circle));
  EXPECT_EQ(circle->counter, 0);
  EXPECT_FALSE(reset->Invoke(nullptr));
  // The search goes from a class to its parents and not downwards, so the root does not see an
  // action of Circle.
  EXPECT_EQ(ShapeMetadata()->GetAction("Reset"), nullptr);
  EXPECT_EQ(CircleMetadata()->GetAction("Explode"), nullptr);
  EXPECT_EQ(SquareMetadata()->GetActionContainer()->GetActionCount(), 0);

  // The object goes back through the instancer that made it, which keeps allocation and release
  // paired; a plain delete would bypass it.
  CircleMetadata()->GetInstancer()->Destroy(circle);
  EXPECT_EQ(SquareMetadata()->CreateInstance(), nullptr);  // no instancer
}

// --- Instancers -----------------------------------------------------------------------------------

std::vector<int>& Events() {
  static std::vector<int> events;
  return events;
}

// Logs its index when built and -1 minus the index when destroyed. The offset keeps element 0
// apart: its events are 0 and -1, where a simple change of sign would give 0 twice.
struct Tracked {
  static int s_next;
  Tracked() : index(s_next++) { Events().push_back(index); }
  ~Tracked() { Events().push_back(-1 - index); }
  int index;
  double payload[3] = {};
};
int Tracked::s_next = 0;

TEST(Instancers, ArraysCarryTheirHeaderAndDestroyLastToFirst) {
  const MemStatistics before = AllocatorStats();
  InstancerImpl<Tracked> instancer;
  Events().clear();
  Tracked::s_next = 0;

  Tracked* first = static_cast<Tracked*>(instancer.CreateArray(3));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 32, 0u);
  const ArrayHeader* header = GetArrayHeader(first);
  EXPECT_EQ(header->count, 3u);
  EXPECT_EQ(header->elementSize, sizeof(Tracked));
  // The block is the start of the allocation. It may lie below the header, because the elements
  // are aligned to 32 bytes and the gap this needs comes first.
  EXPECT_LE(static_cast<char*>(header->block), reinterpret_cast<char*>(const_cast<ArrayHeader*>(header)));
  EXPECT_EQ(first[2].index, 2);

  instancer.DestroyArray(first);
  // The elements are built as 0, 1, 2 and destroyed as 2, 1, 0, which is logged as -3, -2, -1.
  EXPECT_EQ(Events(), (std::vector<int>{0, 1, 2, -3, -2, -1}));

  // An empty array is still a real block with a header, so it is not null and must be given back
  // like other arrays. A negative count gives null and allocates nothing that remains.
  Tracked* none = static_cast<Tracked*>(instancer.CreateArray(0));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(GetArrayHeader(none)->count, 0u);
  instancer.DestroyArray(none);
  EXPECT_EQ(instancer.CreateArray(-1), nullptr);
  instancer.DestroyArray(nullptr);
  instancer.Destroy(nullptr);

  Tracked* one = static_cast<Tracked*>(instancer.Create());
  ASSERT_NE(one, nullptr);
  instancer.Destroy(one);

  const MemStatistics after = AllocatorStats();
  EXPECT_EQ(after.blocksInUse, before.blocksInUse);
  // Arrays were released with DestroyArray and the single object with Destroy, so the allocator
  // must not have counted a new mismatch.
  EXPECT_EQ(after.kindMismatches, before.kindMismatches);
}

// Keeps the number of living objects in s_built and throws once two exist. The throw comes before
// the increment, and C++ runs no destructor for an object whose constructor threw, so the count
// stays exact.
struct Throwing {
  static int s_built;
  Throwing() {
    if (s_built == 2) throw 1;
    ++s_built;
  }
  ~Throwing() { --s_built; }
};
int Throwing::s_built = 0;

TEST(Instancers, AConstructorThatThrowsGivesNullAndLeaksNothing) {
  const MemStatistics before = AllocatorStats();
  InstancerImpl<Throwing> instancer;
  Throwing::s_built = 0;
  // The first two elements are built and the third throws. The instancer has to catch this,
  // destroy those two, free the block and return null instead of letting the exception out.
  EXPECT_EQ(instancer.CreateArray(4), nullptr);
  EXPECT_EQ(Throwing::s_built, 0);  // the two built elements were destroyed again
  // Presetting the count makes the very first constructor throw, which covers the single object
  // path, where there is nothing to destroy and just the memory to free.
  Throwing::s_built = 2;
  EXPECT_EQ(instancer.Create(), nullptr);
  EXPECT_EQ(AllocatorStats().blocksInUse, before.blocksInUse);
}

}  // namespace meta_tests

#pragma GCC diagnostic pop
