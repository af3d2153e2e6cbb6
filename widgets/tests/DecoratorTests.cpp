// Decorators in binding texts: which one a text builds, and what a bound property receives through it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/dataview/decorators/CompareDataRequesterDecorator.h"
#include "widgets/dataview/decorators/CreateDecorator.h"
#include "widgets/dataview/decorators/ExtractArrayDecorator.h"
#include "widgets/dataview/decorators/MapConverterDecorator.h"
#include "widgets/dataview/decorators/TextDecorators.h"
#include "widgets/dataview/decorators/ValueDecorators.h"

namespace {

using namespace Widgets::DataView;
using TStr = KIV::TString<char>;
using TextLib::TextEntry;

// The decorator of a binding text whose path is the first "{...}".
DataRequesterDecorator* Make(const std::string& text) {
  // The first '{' and the first '}' are searched for independently. In "Printf(%03d){Count}" they
  // stand at 12 and 18; in "{Count}>3" at 0 and 6, so the operator and its operand follow the
  // path.
  const size_t open = text.find('{');
  const size_t close = text.find('}');
  // A brace that is not found goes in as -1, because npos would not fit the int parameters. The
  // last argument, whether there is a path, depends on the opening brace alone.
  return CreateDecorator(TStr(text.c_str()), open != std::string::npos ? static_cast<int>(open) : -1,
                         close != std::string::npos ? static_cast<int>(close) : -1, open != std::string::npos);
}

// What a stored property of type Out holds after binding, through the text's decorator, to a model
// holding in (initial when nothing was passed on).
template <class Out, class In>
Out Through(const std::string& text, const In& in, const Out& initial = Out{}) {
  // The property starts at initial, so a test that picks a value the decorator would not produce
  // can tell "nothing passed on" from a delivered result.
  UIProperty<Out> property("Shown", initial);
  DataRequesterDecorator* decorator = Make(text);
  // This is EXPECT and not ASSERT because the fatal macros return without a value, which does not
  // compile in a function returning Out. With a null decorator the binding therefore still runs.
  EXPECT_NE(decorator, nullptr) << text;
  // The decorator has to be in place before BindModel, since the value travels through it during
  // that call and GetStored is read straight after. The raw pointer is handed over here and not
  // deleted by this function.
  property.SetDecorator(decorator);
  WrappedProperty<In> source(in);
  property.BindModel(&source);
  // Out is returned by value, so the result is copied before source and property are destroyed at
  // the end of the function.
  return property.GetStored();
}

// Fixture for the tests that send values through a binding. The grammar tests above them use plain
// TEST, since they only look at the decorator that was built and never convert a value.
class DecoratorTest : public ::testing::Test {
 protected:
  // This runs before each test of the fixture, so the registration is repeated within one process
  // and has to tolerate that.
  void SetUp() override { RegisterDataViewConverters(); }
};

// ---- the grammar

enum class Built { kNone, kNegation, kIntToText, kIntToReal, kPosition, kTime, kRps, kOdd, kEven, kEmpty,
                   kNotEmpty, kSign, kPrintf, kExtract, kMap, kCompare };

// Names the class of a decorator by trying one dynamic_cast after another; the first match wins,
// so a class derived from an earlier one would be reported as the earlier one. Null and a class
// not listed here both give kNone, so a new decorator needs its own value in Built and its own
// line in this chain.
Built KindOf(DataRequesterDecorator* d) {
  if (d == nullptr) return Built::kNone;
  if (dynamic_cast<NegationDataRequesterDecorator*>(d)) return Built::kNegation;
  if (dynamic_cast<ConverterDataRequesterDecorator<int, TextEntry>*>(d)) return Built::kIntToText;
  if (dynamic_cast<ConverterDataRequesterDecorator<int, float>*>(d)) return Built::kIntToReal;
  if (dynamic_cast<IntToPositionTextEntry*>(d)) return Built::kPosition;
  if (dynamic_cast<RealToTimeTextEntry*>(d)) return Built::kTime;
  if (dynamic_cast<RpsToRpm*>(d)) return Built::kRps;
  // One class serves "IsOdd" and "IsEven", so the cast alone cannot tell them apart and the flag
  // decides. IsEmptyDecorator below works the same way with its negation.
  if (auto* odd = dynamic_cast<IsOddDecorator*>(d)) return odd->IsOdd() ? Built::kOdd : Built::kEven;
  if (auto* empty = dynamic_cast<IsEmptyDecorator*>(d)) return empty->IsNegated() ? Built::kNotEmpty : Built::kEmpty;
  if (dynamic_cast<SignDecorator*>(d)) return Built::kSign;
  if (dynamic_cast<PrintfDecorator*>(d)) return Built::kPrintf;
  if (dynamic_cast<ExtractArrayDecorator*>(d)) return Built::kExtract;
  if (dynamic_cast<MapConverterDecorator*>(d)) return Built::kMap;
  if (dynamic_cast<CompareDataRequesterDecorator*>(d)) return Built::kCompare;
  return Built::kNone;
}

// The table pins down which part of a text counts. A '!' before the path makes a negation even
// inside other text, as in "3!={x}", while "{x}!=3" is a comparison because the '!' comes after
// the path. A decorator's name is only recognised before the path: "{IsOdd}" and
// "{IsOddCount}IsEmpty" build nothing. Map entries are the reverse and count only after it.
TEST(CreateDecoratorTest, EachBindingTextBuildsItsDecorator) {
  const struct {
    const char* text;
    Built built;
  } cases[] = {
      {"{x}", Built::kNone},
      {"!{Visible}", Built::kNegation},
      {"IntToTextEntry{Lap}", Built::kIntToText},
      {"IntToReal{Lap}", Built::kIntToReal},
      {"PositionText{Pos}", Built::kPosition},
      {"PositionText(a,b){Pos}", Built::kPosition},
      {"TimeText(3,2){Time}", Built::kTime},
      {"RpsToRpm{Engine/Rps}", Built::kRps},
      {"IsOdd{N}", Built::kOdd},
      {"IsEven{N}", Built::kEven},
      {"IsEmpty{Name}", Built::kEmpty},
      {"IsNotEmpty{Name}", Built::kNotEmpty},
      {"Sign{Gap}", Built::kSign},
      {"Printf(%03d){Count}", Built::kPrintf},
      {"Printf(){Count}", Built::kNone},
      {"Printf{Count}", Built::kNone},
      {"ExtractArray(Name){Riders}", Built::kExtract},
      {"ExtractArray(){Riders}", Built::kNone},
      {"3!={x}", Built::kNegation},
      {"Printf(Hey!){x}", Built::kNegation},
      {"{x}!=3", Built::kCompare},
      {"{IsOdd}", Built::kNone},
      {"{IsOddCount}IsEmpty", Built::kNone},
      {"{Pos}[1]=Gold [2]=Silver", Built::kMap},
      {"[1]=Gold {Pos}", Built::kNone},
      {"{Count}>3", Built::kCompare},
      {"10-{Lap}", Built::kCompare},
  };
  for (const auto& c : cases) {
    // No property takes the decorator over here, so the unique_ptr deletes it after its kind has
    // been read. A null result is fine for both the pointer and KindOf.
    std::unique_ptr<DataRequesterDecorator> d(Make(c.text));
    EXPECT_EQ(KindOf(d.get()), c.built) << c.text;
  }
  // The brace positions 1 and 3 are right for this text, and its '!' would ask for a negation. The
  // false path flag alone makes the result null.
  std::unique_ptr<DataRequesterDecorator> none(CreateDecorator(TStr("!{x}"), 1, 3, false));
  EXPECT_EQ(none, nullptr) << "no path, no decorator";
}

// Each row gives a text and the parts its comparison decorator must report. An operand is an
// integer as far as its leading digits go, so "12abc" gives 12; "Bob" has none and stays a string;
// "NULL" becomes a pointer operand.
TEST(CreateDecoratorTest, OperatorsTakeTheirOperandFromTheSideTheyAreWrittenOn) {
  const struct {
    const char* text;
    const char* op;
    KIV::eVariantType type;
    int number;
    const char* operandText;
    // True when the operand stands to the right of the path, which matters for operators such as
    // "-" and "/". A NULL operand reports true on either side: "NULL=={a}" gives the same
    // decorator data as "{a}==NULL".
    bool after;
  } cases[] = {
      {"{a}==4", "==", KIV::kVariantInt, 4, "", true},   {"{a}!=4", "!=", KIV::kVariantInt, 4, "", true},
      {"{a}>=4", ">=", KIV::kVariantInt, 4, "", true},   {"4<={a}", "<=", KIV::kVariantInt, 4, "", false},
      {"{a}>-4", ">", KIV::kVariantInt, -4, "", true},   {"4<{a}", "<", KIV::kVariantInt, 4, "", false},
      {"{a}+4", "+", KIV::kVariantInt, 4, "", true},     {"4-{a}", "-", KIV::kVariantInt, 4, "", false},
      {"{a}*4", "*", KIV::kVariantInt, 4, "", true},     {"4/{a}", "/", KIV::kVariantInt, 4, "", false},
      {"{a}%4", "%", KIV::kVariantInt, 4, "", true},     {"{a}==Bob", "==", KIV::kVariantString, 0, "Bob", true},
      {"{a}==NULL", "==", KIV::kVariantPointer, 0, "", true}, {"NULL=={a}", "==", KIV::kVariantPointer, 0, "", true},
      {"{a}==12abc", "==", KIV::kVariantInt, 12, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<DataRequesterDecorator> d(Make(c.text));
    auto* compare = dynamic_cast<CompareDataRequesterDecorator*>(d.get());
    // A failed ASSERT leaves the whole test, so later rows are not run; the SCOPED_TRACE above
    // names the text that stopped it. The checks below need the pointer to be non-null.
    ASSERT_NE(compare, nullptr);
    EXPECT_STREQ(compare->GetOperator().c_str(), c.op);
    EXPECT_EQ(compare->GetOperand().GetType(), c.type);
    // number is compared for integer operands only. In the string and pointer rows its 0 just
    // fills the column.
    if (c.type == KIV::kVariantInt) {
      EXPECT_EQ(compare->GetOperand().GetInt(), c.number);
    }
    EXPECT_STREQ(compare->GetText().c_str(), c.operandText);
    EXPECT_EQ(compare->IsOperandAfter(), c.after);
  }
}

TEST(CreateDecoratorTest, ArgumentListsAndMapEntries) {
  // The arguments of TimeText are, in order, index, digits, gap format, always minutes, check
  // invalid and the invalid value. Index and digits come as a pair: "(3)" alone falls back to the
  // defaults 0 and 2, and so does a list of seven. Too large numbers keep their low bits: 70000 &
  // 0xFFFF is 4464 and 300 & 0xFF is 44.
  const struct {
    const char* text;
    unsigned index;
    unsigned digits;
    bool gap, alwaysMinutes, checkInvalid;
    float invalid;
  } times[] = {
      {"TimeText{t}", 0, 2, false, true, false, -1.0f},
      {"TimeText(3){t}", 0, 2, false, true, false, -1.0f},
      {"TimeText(3,2){t}", 3, 2, false, true, false, -1.0f},
      {"TimeText(3,2,1){t}", 3, 2, true, true, false, -1.0f},
      {"TimeText(3,2,0,0){t}", 3, 2, false, false, false, -1.0f},
      {"TimeText(3,2,0,0,1){t}", 3, 2, false, false, true, -1.0f},
      {"TimeText(3,2,0,0,1,-2.5){t}", 3, 2, false, false, true, -2.5f},
      {"TimeText(1,2,3,4,5,6,7){t}", 0, 2, false, true, false, -1.0f},
      {"TimeText(70000,300){t}", 70000 & 0xFFFF, 300 & 0xFF, false, true, false, -1.0f},
  };
  for (const auto& t : times) {
    SCOPED_TRACE(t.text);
    std::unique_ptr<DataRequesterDecorator> d(Make(t.text));
    auto* time = dynamic_cast<RealToTimeTextEntry*>(d.get());
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetIndex(), t.index);
    EXPECT_EQ(time->GetDigits(), t.digits);
    EXPECT_EQ(time->IsGapFormat(), t.gap);
    EXPECT_EQ(time->IsAlwaysMinutes(), t.alwaysMinutes);
    EXPECT_EQ(time->IsCheckInvalid(), t.checkInvalid);
    // Exact comparison works because -1.0 and -2.5 have exact float representations. A value such
    // as -2.6 in this column would depend on how the argument is parsed.
    EXPECT_EQ(time->GetInvalidValue(), t.invalid);
  }
  // An argument longer than the fixed texts is cut at their end.
  const std::string longMember(100, 'm');
  std::unique_ptr<DataRequesterDecorator> extract(Make("ExtractArray(" + longMember + ",x){R}"));
  // The 100 characters are cut to 63, and the second argument "x" does not end up in the member
  // name. The static_cast has no check of its own, so it relies on this text building an
  // ExtractArrayDecorator.
  EXPECT_EQ(std::string(static_cast<ExtractArrayDecorator*>(extract.get())->GetMember().c_str()), std::string(63, 'm'));
  // The third argument is 60 digits long, far beyond an int. Only the class of the result is
  // checked, not the flag such an argument yields.
  std::unique_ptr<DataRequesterDecorator> longTime(Make("TimeText(3,2," + std::string(60, '1') + ",0){t}"));
  EXPECT_NE(dynamic_cast<RealToTimeTextEntry*>(longTime.get()), nullptr);
  std::unique_ptr<DataRequesterDecorator> printf(Make("Printf(" + std::string(80, 'a') + "%d){n}"));
  // The format has 82 characters, of which 63 are kept, so the closing "%d" is cut off. The
  // decorator is built all the same.
  EXPECT_EQ(static_cast<PrintfDecorator*>(printf.get())->GetFormat().Length(), 63);

  // Eight entries are written and seven are kept, in their written order. Since "[a,b,c]=n" is
  // dropped, "[]=None" is entry 5 and "[2.5]=true" is entry 6.
  std::unique_ptr<DataRequesterDecorator> map(Make("{v}[1]=Gold [<10]=0 [10,20]=1 [>=20]=2 [<=3]=x [a,b,c]=n []=None [2.5]=true"));
  const auto& entries = static_cast<MapConverterDecorator*>(map.get())->GetEntries();
  // The key of three elements names no kind: that entry is skipped.
  ASSERT_EQ(entries.Count(), 7);
  using M = MapConverterDecorator;
  // Expected kinds by index in the kept list. "[>=20]" and "[<=3]" must be read with their
  // two-character operators, not as '>' or '<' followed by a key beginning with '='.
  const M::Kind kinds[] = {M::Equal, M::Less, M::Between, M::GreaterEqual, M::LessEqual, M::Default, M::Equal};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(entries[i].kind, kinds[i]) << i;
  EXPECT_EQ(entries[0].output.GetType(), KIV::kVariantString);
  EXPECT_EQ(entries[2].high.GetInt(), 20);
  // An entry with one bound keeps it in low, whichever way it points; high is the second number of
  // a range such as "[10,20]".
  EXPECT_EQ(entries[3].low.GetInt(), 20);
  EXPECT_EQ(entries[6].low.GetInt(), 2) << "'2.5' reads as the integer 2";
  EXPECT_EQ(entries[6].output.GetType(), KIV::kVariantBool);
  EXPECT_GE(entries.Capacity(), entries.Count());
  EXPECT_EQ(entries.Capacity(), 7) << "trimmed to the entries";

  const struct {
    const char* text;
    KIV::eVariantType type;
  } values[] = {{"7", KIV::kVariantInt}, {"-3x", KIV::kVariantInt}, {".5", KIV::kVariantReal},
                {"TRUE", KIV::kVariantBool}, {"False", KIV::kVariantBool}, {"Gold", KIV::kVariantString},
                {"", KIV::kVariantString}};
  // The type is chosen by how the text begins: "-3x" is an integer despite its tail, and ".5" is a
  // real because it starts with the point, while "2.5" above is an integer. The words true and
  // false count in any case.
  for (const auto& v : values) EXPECT_EQ(M::ParseValue(v.text).GetType(), v.type) << v.text;
}

// ---- the values passed on

TEST_F(DecoratorTest, ParityNegationAndArithmeticOnEitherSide) {
  // In C++ -3 % 2 is -1, so a parity test looking for a remainder of 1 would fail the -3 check
  // below. Negative numbers must have the same parity as their positive counterparts.
  EXPECT_TRUE(Through<bool>("IsOdd{N}", 7));
  EXPECT_FALSE(Through<bool>("IsOdd{N}", -4));
  EXPECT_TRUE(Through<bool>("IsOdd{N}", -3));
  EXPECT_FALSE(Through<bool>("IsEven{N}", 7));
  EXPECT_TRUE(Through<bool>("IsEven{N}", -4));
  EXPECT_FALSE(Through<bool>("!{Visible}", true));
  EXPECT_TRUE(Through<bool>("!{Visible}", 0)) << "an int read as a bool";
  // 100 comes out as 900, nine times the input, and not the 6000 that a factor of sixty would
  // give.
  EXPECT_EQ(Through<int>("RpsToRpm{Engine/Rps}", 100), 900);
  EXPECT_FLOAT_EQ(Through<float>("IntToReal{x}", 3), 3.0f);

  // An operand written on the left stays on the left: "3>{Count}" with 2 asks whether 3 > 2 and
  // gives true. The rows with 3 against 3 separate the strict operators from those that include
  // equality.
  const struct {
    const char* text;
    int value;
    bool flag;
  } comparisons[] = {{"{Count}>3", 3, false}, {"{Count}>3", 4, true}, {"3>{Count}", 2, true},
                     {"{Count}>=3", 3, true}, {"{Count}<=3", 4, false}, {"3<={Count}", 3, true},
                     {"{Count}<3", 2, true},  {"{Count}==3", 3, true}, {"{Count}!=3", 3, false}};
  for (const auto& c : comparisons) EXPECT_EQ(Through<bool>(c.text, c.value), c.flag) << c.text << " with " << c.value;

  // Division and remainder are integer ones and keep the written order: "{Total}/4" with 10 gives
  // 2, "25%{Total}" with 10 gives 5. In "{a}*-2" the '-' splits the text, so 3 becomes 3 - 2 = 1
  // and not -6. Adding 1 to INT32_MAX must wrap round to INT32_MIN.
  const struct {
    const char* text;
    int value;
    int result;
  } arithmetic[] = {{"{Lap}-1", 5, 4},   {"10-{Lap}", 4, 6},   {"{Total}/4", 10, 2},  {"40/{Total}", 10, 4},
                    {"{Total}%4", 10, 2}, {"25%{Total}", 10, 5}, {"{a}+2", 3, 5},       {"{a}*-2", 3, 1},  // "-" is looked for before "*"
                    {"{a}/0", 9, -99},    {"{a}%0", 9, -99},     {"7/{a}", 0, -99},     {"{a}*3", -4, -12},
                    {"{a}+1", INT32_MAX, INT32_MIN}};
  // A zero divisor delivers nothing: the property keeps what it held (-99).
  for (const auto& c : arithmetic) EXPECT_EQ(Through<int>(c.text, c.value, -99), c.result) << c.text << " with " << c.value;
}

TEST_F(DecoratorTest, TextAndPointerComparisons) {
  EXPECT_TRUE(Through<bool>("{Name}==Bob", TStr("Bob")));
  EXPECT_FALSE(Through<bool>("{Name}==Bob", TStr("bob"))) << "byte for byte";
  EXPECT_TRUE(Through<bool>("{Name}!=Bob", TStr("bob")));
  // A bool property starts as false, so this check holds both for a delivered false and for
  // nothing delivered.
  EXPECT_FALSE(Through<bool>("{Name}>Bob", TStr("Carl"))) << "only equality for texts";
  EXPECT_TRUE(Through<bool>("{Name}==", TStr(""))) << "an empty operand text";

  // target holds 0, so the checks with &target also tell a comparison of the address from one of
  // the int behind it, which would look like NULL.
  int target = 0;
  // The cast gives Through the type int* to deduce; a bare nullptr would make In std::nullptr_t.
  EXPECT_TRUE(Through<bool>("{Ptr}==NULL", static_cast<int*>(nullptr)));
  EXPECT_FALSE(Through<bool>("{Ptr}==NULL", &target));
  EXPECT_TRUE(Through<bool>("{Ptr}!=NULL", &target));
  EXPECT_FALSE(Through<bool>("{Ptr}>NULL", static_cast<int*>(nullptr)));
}

TEST_F(DecoratorTest, EmptinessSignAndPrintf) {
  EXPECT_TRUE(Through<bool>("IsEmpty{Name}", TStr("")));
  EXPECT_FALSE(Through<bool>("IsEmpty{Name}", TStr("Ann")));
  EXPECT_TRUE(Through<bool>("IsNotEmpty{Name}", TStr("Ann")));
  // A null C string counts as empty. The cast fixes the source's type as const char*, not TStr.
  EXPECT_TRUE(Through<bool>("IsEmpty{Name}", static_cast<const char*>(nullptr)));
  EXPECT_EQ(Through<int>("Sign{Gap}", -4, 17), 17) << "a sign passes nothing on";
  // The same holds for a real source: 17 is neither a sign nor a default value, so it can only be
  // the start value left untouched.
  EXPECT_EQ(Through<int>("Sign{Gap}", -4.5f, 17), 17);

  // A format is used only if it has exactly one conversion that suits the value; "%%" does not
  // count as one, so "%d%%" gives "50%". Two conversions, "%n", a '*' width, a length such as
  // "%ld", "%f" for an int and a width of 9999 all leave "keep". The refusals matter because a
  // printf conversion that does not match its argument is undefined behaviour.
  const struct {
    const char* text;
    int number;
    const char* shown;
  } ints[] = {{"Printf(%03d){Count}", 7, "007"},  {"Printf(No. %d!){n}", 7, ""},  // '!' makes it a negation
              {"Printf(%x){n}", 255, "ff"},       {"Printf(%-4i|){n}", 7, "7   |"},
              {"Printf(%d%%){n}", 50, "50%"},     {"Printf(%s){n}", 7, "keep"},
              {"Printf(%d %d){n}", 7, "keep"},    {"Printf(%n){n}", 7, "keep"},
              {"Printf(%ld){n}", 7, "keep"},      {"Printf(%*d){n}", 7, "keep"},
              {"Printf(no conversion){n}", 7, "keep"}, {"Printf(%f){n}", 7, "keep"},
              {"Printf(%9999d){n}", 7, "keep"}};
  for (const auto& c : ints) {
    if (std::string(c.text).find('!') != std::string::npos) continue;
    EXPECT_EQ(std::string(Through<TStr>(c.text, c.number, TStr("keep")).c_str()), c.shown) << c.text;
  }
  // 4000000000 is above INT32_MAX, 2147483647, so it shows correctly only if it stays unsigned on
  // its way to the format.
  EXPECT_STREQ(Through<TStr>("Printf(%u){n}", 4000000000u, TStr("keep")).c_str(), "4000000000");
  // The float nearest to 1.255 lies slightly below it, so two decimals round down to "1.25" and
  // not up to "1.26".
  EXPECT_STREQ(Through<TStr>("Printf(%.2f){n}", 1.255f, TStr("keep")).c_str(), "1.25");
  EXPECT_STREQ(Through<TStr>("Printf(%d){n}", 1.5f, TStr("keep")).c_str(), "keep") << "a real needs a real conversion";
  EXPECT_STREQ(Through<TStr>("Printf(<%s>){Name}", TStr("Ann"), TStr("keep")).c_str(), "<Ann>");
  EXPECT_STREQ(Through<TStr>("Printf(%s){Name}", TStr(""), TStr("keep")).c_str(), "keep") << "an empty result";
  EXPECT_STREQ(Through<TStr>("Printf(%s){Name}", static_cast<const char*>(nullptr), TStr("keep")).c_str(), "keep");
  // A width of 500 is accepted, unlike the 9999 above. The zero-padded result is then cut to 63
  // characters, so the final '1' is lost.
  const std::string wide = "Printf(%0500d){n}";
  EXPECT_EQ(Through<TStr>(wide, 1, TStr("keep")).Length(), 63) << "cut at the output's end";
}

TEST_F(DecoratorTest, MapListsWithRangesDefaultsAndIdentifiers) {
  const char* medals = "{Pos}[1]=Gold [2]=Silver [3]=Bronze []=None";
  EXPECT_STREQ(Through<TStr>(medals, 2).c_str(), "Silver");
  EXPECT_STREQ(Through<TStr>(medals, 7).c_str(), "None");
  // Without a "[]" entry a value that matches no key passes nothing on, so the start value stays;
  // the list above turns the same 7 into "None".
  EXPECT_STREQ(Through<TStr>("{Pos}[1]=Gold", 7, TStr("keep")).c_str(), "keep");

  // Bounds are exclusive in this list. 10 is neither below 10 nor inside "[10,20]", and 20 is
  // neither inside that range nor taken by "[>=20]", so both leave the -1. 15 and 25 fall clear of
  // the bounds and find their entries.
  const char* speeds = "{Speed}[<10]=0 [10,20]=1 [>=20]=2";
  const struct {
    int speed;
    int result;
  } bands[] = {{5, 0}, {10, -1}, {15, 1}, {20, -1}, {25, 2}};
  for (const auto& b : bands) EXPECT_EQ(Through<int>(speeds, b.speed, -1), b.result) << b.speed;
  // The key reads as 0 and the output as 1. The model's 0.25 matches because it is compared as an
  // integer too, and so becomes 0.
  EXPECT_FLOAT_EQ(Through<float>("{r}[0.5]=1.5", 0.25f, -1.0f), 1.0f) << "'0.5' and '1.5' read as integers";
  // Written with a leading point, key and output are reals. 0.5 matches ".5" by equality and takes
  // .25; the 0.25 of the next check falls to "[<.5]".
  EXPECT_FLOAT_EQ(Through<float>("{r}[.5]=.25 [<.5]=.75", 0.5f, -1.0f), 0.25f);
  EXPECT_FLOAT_EQ(Through<float>("{r}[.5]=.25 [<.5]=.75", 0.25f, -1.0f), 0.75f);
  EXPECT_TRUE(Through<bool>("{b}[true]=true []=false", true));
  // The start value is true here, so the expected false must have been delivered by the "[]"
  // entry.
  EXPECT_FALSE(Through<bool>("{b}[true]=true []=false", false, true));
  EXPECT_STREQ(Through<TStr>("{Name}[Ann]=A [Bob]=B", TStr("Bob")).c_str(), "B");
  EXPECT_EQ(Through<int>("{x}[a,b,c]=1 []=2", 0, -1), 2);

  // The key of a null model equals the id written as "__INVALID_HASH__". In this check and the
  // next the start value is the opposite of the expected one, so a map that passed nothing on
  // would fail both.
  EXPECT_FALSE(Through<bool>("{Id}[__INVALID_HASH__]=false []=true", IModel::KeyOf(nullptr), true));
  EXPECT_TRUE(Through<bool>("{Id}[__INVALID_HASH__]=false []=true", CObjectId("MX1"), false));
  EXPECT_EQ(Through<int>("{Id}[MX1]=1 [MX2]=2", CObjectId("MX2"), -1), 2);

  // A map without entries passes nothing on; a text without tokens builds none.
  EXPECT_EQ(Through<int>("{x}[", 3, -1), -1);
  std::unique_ptr<DataRequesterDecorator> none(MapConverterDecorator::Create(TStr(" [[ ")));
  EXPECT_EQ(none, nullptr);
}

// Suffix rows "s0" to "s3" of "NUMBER_SUFFIX", and a count of the entries built.
class SuffixTexts : public TextsManager {
 public:
  // Builds nothing and only counts, so a test can tell how often an entry was handed to the
  // manager.
  void BuildText(TextEntry*) override { ++built; }
  const char16_t* GetBuiltText(TextEntry*) override { return u""; }
  const char16_t* GetStringById(KIV::uint32, KIV::uint32, KIV::uint32) override { return u""; }
  const char16_t* GetString(const char* key, KIV::uint32 row) override {
    static const char16_t* const rows[] = {u"s0", u"s1", u"s2", u"s3"};
    // Another key or a row past 3 gives "?", so a wrong lookup shows up in the entry's parameter
    // instead of passing as a suffix.
    return std::string(key) == "NUMBER_SUFFIX" && row < 4 ? rows[row] : u"?";
  }
  bool HasString(const char*, KIV::uint32) override { return true; }
  int built = 0;
};

// Finds a parameter by name and returns a copy of its text, so the result outlives the entry.
// "<unset>" marks a name that was never set, which keeps it apart from one set to an empty text.
std::u16string Param(const TextEntry& entry, const char16_t* name) {
  for (const TextEntry::Param& param : entry.GetParams()) {
    if (param.name == name) return param.value.text.c_str();
  }
  return u"<unset>";
}

TEST_F(DecoratorTest, PositionsTakeTheirSuffixRow) {
  SuffixTexts texts;
  // The texts manager is global, and texts is a local of this test. The earlier manager is kept
  // here and put back at the end, before texts is destroyed.
  TextsManager* previous = TextLib::GetTextsManager();
  TextLib::SetTextsManager(&texts);
  // The last digit picks row 1, 2 or 3, unless the last two digits are 11 to 13, which take row 0
  // like any other number. So 22 gives "s2", while 112 ends in 12 and gives "s0".
  const struct {
    int n;
    const char16_t* suffix;
  } cases[] = {{1, u"s1"},  {21, u"s1"},  {101, u"s1"}, {2, u"s2"},  {22, u"s2"},  {3, u"s3"},  {11, u"s0"},
               {12, u"s0"}, {13, u"s0"}, {111, u"s0"}, {112, u"s0"}, {113, u"s0"}, {0, u"s0"}, {4, u"s0"}};
  for (const auto& c : cases) {
    UIComplexProperty<TextEntry> shown("Shown");
    shown.SetDecorator(Make("PositionText{Pos}"));
    WrappedProperty<int> position(c.n);
    shown.BindModel(&position);
    const TextEntry& entry = shown.GetStored();
    EXPECT_EQ(entry.GetKey(), CObjectId("NUMBER_SUFFIX")) << c.n;
    // Row 4 belongs to the whole entry and has the same key as the suffixes. Rows 0 to 3 are
    // looked up separately and go in as the "suffix" parameter.
    EXPECT_EQ(entry.GetRow(), 4);
    EXPECT_EQ(Param(entry, u"suffix"), c.suffix) << c.n;
    const std::string number = std::to_string(c.n);
    // std::to_string yields only ASCII here, so widening it character by character gives the right
    // UTF-16 text.
    EXPECT_EQ(Param(entry, u"pos"), std::u16string(number.begin(), number.end()));
  }
  // The table has 14 rows and each binding must cause exactly one build, so this number changes
  // with the table.
  EXPECT_EQ(texts.built, 14) << "each position built by the texts manager";
  // The checks above are EXPECT ones, so the test gets here even when one fails. An ASSERT would
  // return early and leave the global pointer on a destroyed manager.
  TextLib::SetTextsManager(previous);
}

TEST_F(DecoratorTest, TimesGapsAndTheInvalidTime) {
  // Binds one time value and returns a copy of the resulting entry. The copy is needed because
  // shown ends with the call, and because the decorator fills one shared entry that the next call
  // uses again.
  const auto Time = [](const char* text, float seconds) {
    UIComplexProperty<TextEntry> shown("Shown");
    shown.SetDecorator(Make(text));
    WrappedProperty<float> value(seconds);
    shown.BindModel(&value);
    return TextEntry(shown.GetStored());
  };
  // 75.25 s is 1 min, 15 s and 25 hundredths; the second argument, 2, sets the digits of "ms". The
  // value is exact in a float, so no rounding enters. The first argument comes back as the entry's
  // row.
  const TextEntry plain = Time("TimeText(3,2){t}", 75.25f);
  EXPECT_EQ(plain.GetKey(), CObjectId("TIME_FORMAT"));
  EXPECT_EQ(plain.GetRow(), 3);
  EXPECT_EQ(Param(plain, u"mm"), u"01");
  EXPECT_EQ(Param(plain, u"ss"), u"15");
  EXPECT_EQ(Param(plain, u"ms"), u"25");
  const TextEntry gap = Time("TimeText(3,2,1){t}", -0.5f);
  EXPECT_EQ(gap.GetKey(), CObjectId("TIME_GAP_FORMAT_1")) << "minutes always shown by default";
  EXPECT_EQ(Param(gap, u"sign"), u"-");
  // The fourth argument, 0, turns the fixed minutes off, and that alone moves the gap from
  // "TIME_GAP_FORMAT_1" to "TIME_GAP_FORMAT_2".
  const TextEntry shortGap = Time("TimeText(3,2,1,0){t}", -0.5f);
  EXPECT_EQ(shortGap.GetKey(), CObjectId("TIME_GAP_FORMAT_2"));
  // The fifth argument switches the check on and the sixth names the invalid time. The row is
  // still the index 3; only the key changes and no time parts are set.
  const TextEntry invalid = Time("TimeText(3,2,0,0,1,-1){t}", -1.0f);
  EXPECT_EQ(invalid.GetKey(), CObjectId("INVALID_TIME_FORMAT"));
  EXPECT_EQ(invalid.GetRow(), 3);
  EXPECT_TRUE(invalid.GetParams().IsEmpty()) << "the shared entry was cleared first";
  const TextEntry nearly = Time("TimeText(3,2,0,0,1,-1){t}", -1.001f);
  EXPECT_EQ(nearly.GetKey(), CObjectId("TIME_FORMAT")) << "compared exactly";
  const TextEntry none = Time("TimeText{t}", 5.0f);
  EXPECT_EQ(none.GetRow(), 0);
  EXPECT_EQ(Param(none, u"ms"), u"00");
  // Both calls must return the same object, not equal copies: it is the one entry the time
  // decorators write to.
  EXPECT_EQ(&RealToTimeTextEntry::SharedOutput(), &RealToTimeTextEntry::SharedOutput());
}

TEST_F(DecoratorTest, ExtractArrayTakesOneMemberOfEveryItem) {
  // The array gets a prototype view, and Resize creates the items from it. Each item then receives
  // its own "Name" child in the loop below.
  GenericDataViewArray riders(new GenericDataView());
  riders.Resize(3);
  const char* names[] = {"Ann", "Bob", "Cid"};
  for (unsigned i = 0; i < 3; ++i) {
    riders.GetItem(i)->AddChildByName("Name", new WrappedProperty<TStr>(TStr(names[i])));
  }
  UIModelProperty<IModel*> extracted("Names");
  IModel* received = nullptr;
  struct Owner {
    // Writes through a pointer to the test's variable, so received can be set to null before a
    // binding to see whether that binding delivers anything.
    void Take(IModel* m) { *out = m; }
    IModel** out;
  } owner{&received};
  // The setter must be bound before BindModel, because the extracted array arrives through it
  // during that call.
  extracted.BindSetter(&owner, &Owner::Take);
  extracted.SetDecorator(Make("ExtractArray(Name){Riders}"));
  extracted.BindModel(&riders);
  ASSERT_NE(received, nullptr);
  auto* array = dynamic_cast<GenericDataViewArray*>(received);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->GetCount(), 3u);
  // Starting at 0 lets a failed read show up in the check. The array answers "Count" and the item
  // indices "0" to "2" as paths, like other models.
  unsigned count = 0;
  ReadAs<unsigned int>(array->FindByPath("Count"), &count);
  EXPECT_EQ(count, 3u);
  for (unsigned i = 0; i < 3; ++i) {
    // Declared inside the loop so that it is null again for each item; a failed read cannot pass
    // with the name of the one before.
    const char* text = nullptr;
    ReadAsCString(array->FindByPath(std::to_string(i).c_str()), &text);
    EXPECT_STREQ(text, names[i]);
  }
  EXPECT_EQ(array->GetPrototype(), nullptr) << "the member models stay the source's";

  received = nullptr;
  GenericDataViewArray empty(new GenericDataView());
  extracted.BindModel(&empty);
  EXPECT_EQ(received, nullptr) << "an empty array passes nothing on";

  // A model that is no array is treated as a single item, so its member arrives as an array of
  // one.
  GenericDataView single;
  single.AddChildByName("Name", new WrappedProperty<TStr>(TStr("Solo")));
  extracted.BindModel(&single);
  ASSERT_NE(received, nullptr);
  array = static_cast<GenericDataViewArray*>(received);
  ASSERT_EQ(array->GetCount(), 1u);
  const char* text = nullptr;
  ReadAsCString(array->GetItem(0), &text);
  EXPECT_STREQ(text, "Solo");

  // An item without the member is left out, but the array is still passed on with a count of 0.
  // That differs from an empty source array, for which the setter is not called at all.
  GenericDataView memberless;
  received = nullptr;
  extracted.BindModel(&memberless);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(static_cast<GenericDataViewArray*>(received)->GetCount(), 0u) << "passed on empty";
}

}  // namespace
