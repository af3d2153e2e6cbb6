/*
 * Turns a binding text into at most one decorator object, trying three notations in a fixed order.
 * A known name in front of the path comes first, then a bracketed map list after it, then an
 * operator on either side. A step that yields nothing hands over to the next, so their order
 * decides how an ambiguous text is read. Argument lists in parentheses are cut out and split by
 * small helpers before the decorator is built. Allocation does not throw, so a null result can
 * mean lack of memory as well as a text without a decorator.
 */
#include "widgets/dataview/decorators/CreateDecorator.h"

#include <cstdlib>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "genericlib/StringTokenizer.h"
#include "kiv/meta/GVariant.h"
#include "widgets/dataview/decorators/CompareDataRequesterDecorator.h"
#include "widgets/dataview/decorators/ExtractArrayDecorator.h"
#include "widgets/dataview/decorators/MapConverterDecorator.h"
#include "widgets/dataview/decorators/TextDecorators.h"
#include "widgets/dataview/decorators/ValueDecorators.h"

namespace Widgets::DataView {

namespace {

using Text32 = KIV::TString<char, KIV::FixedArray<char, 32>>;

// The argument text: after the first '(' (from the start without one) up to the first ')'; empty
// without a ')'.
std::string ArgumentText(const std::string& text) {
  const size_t open = text.find('(');
  const size_t from = open != std::string::npos ? open + 1 : 0;
  const size_t close = text.find(')');
  // Covers "()" and a ')' that stands before the '(', where close - from would wrap around. In
  // "Printf(%03d){Count}" from is 7 and close is 11, which gives "%03d".
  if (close == std::string::npos || close <= from) return std::string();
  return text.substr(from, close - from);
}

// The elements of an argument text copied into a fixed text of N characters, each cut to N.
template <int N>
std::vector<std::string> Elements(const std::string& arguments) {
  // N bounds the whole list as well as each element: what lies beyond the cut is lost before the
  // split.
  const KIV::TString<char, KIV::FixedArray<char, N>> copy(arguments.c_str());
  std::vector<std::string> elements;
  for (CStringTokenizer items(copy.c_str(), ","); !items.atEnd; items.Next()) {
    const KIV::TString<char, KIV::FixedArray<char, N>> element(items.token);
    elements.emplace_back(element.c_str());
  }
  return elements;
}

bool ReadBool(const std::string& text) {
  KIV::GVariant value;
  value.FromString(text.c_str(), KIV::kVariantBool);
  return value.GetBool();
}

DataRequesterDecorator* MakeTimeText(const std::string& arguments) {
  const std::vector<std::string> e = Elements<32>(arguments);
  // These defaults stay in force unless two to six arguments are given, so a bare "TimeText{Lap}"
  // shows two digits, no gap format and no invalid check.
  KIV::uint16 index = 0;
  KIV::uint8 digits = 2;
  bool gap = false;
  bool alwaysMinutes = true;
  bool checkInvalid = false;
  float invalid = -1.0f;
  if (e.size() >= 2 && e.size() <= 6) {
    // atoi gives 0 for text that is no number, and the casts keep only the low 16 and 8 bits, so a
    // digits argument of 256 becomes 0.
    index = static_cast<KIV::uint16>(std::atoi(e[0].c_str()));
    digits = static_cast<KIV::uint8>(std::atoi(e[1].c_str()));
    if (e.size() >= 3) gap = ReadBool(e[2]);
    if (e.size() >= 4) alwaysMinutes = ReadBool(e[3]);
    if (e.size() >= 5) checkInvalid = ReadBool(e[4]);
    if (e.size() == 6) {
      KIV::GVariant value;
      value.FromString(e[5].c_str(), KIV::kVariantReal);
      invalid = value.GetReal();
    }
  }
  return new (std::nothrow) RealToTimeTextEntry(index, digits, gap, alwaysMinutes, checkInvalid, invalid);
}

// which is the position of the name in kNames, so the cases and that list must change together.
DataRequesterDecorator* MakeNamed(int which, const std::string& text) {
  switch (which) {
    case 0: return new (std::nothrow) NegationDataRequesterDecorator();
    case 1: return new (std::nothrow) ConverterDataRequesterDecorator<int, TextLib::TextEntry>();
    case 2: return new (std::nothrow) ConverterDataRequesterDecorator<int, float>();
    case 3:
      (void)Elements<16>(ArgumentText(text));  // read and ignored
      return new (std::nothrow) IntToPositionTextEntry();
    case 4: return MakeTimeText(ArgumentText(text));
    case 5: return new (std::nothrow) RpsToRpm();
    case 6: return new (std::nothrow) IsOddDecorator(true);
    case 7: return new (std::nothrow) IsOddDecorator(false);
    case 8: return new (std::nothrow) IsEmptyDecorator(false);
    case 9: return new (std::nothrow) IsEmptyDecorator(true);
    case 10: return new (std::nothrow) SignDecorator();
    case 11: {
      // The format is taken whole rather than split, so commas in it survive. Without a format the
      // result is null and CreateDecorator goes on to the map and operator steps.
      const std::string format = ArgumentText(text);
      if (format.empty()) return nullptr;
      return new (std::nothrow) PrintfDecorator(DecoratorText64(format.c_str()));
    }
    case 12: {
      const std::vector<std::string> e = Elements<64>(ArgumentText(text));
      if (e.empty()) return nullptr;
      return new (std::nothrow) ExtractArrayDecorator(DecoratorText64(e[0].c_str()));
    }
    default: return nullptr;
  }
}

constexpr const char* kNames[] = {"!",      "IntToTextEntry", "IntToReal", "PositionText", "TimeText",
                                  "RpsToRpm", "IsOdd",        "IsEven",    "IsEmpty",      "IsNotEmpty",
                                  "Sign",   "Printf",         "ExtractArray"};
// Positions in kNames, which the search in CreateDecorator uses to jump; they must follow any
// reordering of the list.
constexpr int kIsOdd = 6;
constexpr int kIsEven = 7;
constexpr int kIsEmpty = 8;

// Tried in this order, not by position in the text. The two-character operators come first, or
// "{Count}>=3" would be split at ">" with "=3" as its operand. ">" also precedes "-", so
// "{Count}>-5" keeps -5 as its operand.
constexpr const char* kOperators[] = {"==", "!=", ">=", "<=", ">", "<", "+", "-", "*", "/", "%"};

DataRequesterDecorator* MakeComparison(const char* op, const std::string& operandText, bool after) {
  if (operandText == "NULL") {
    KIV::GVariant null;
    null.SetPointer(nullptr);
    // The side is fixed here because null is only tested for equality, where the order of the two
    // values does not matter.
    return new (std::nothrow) CompareDataRequesterDecorator(op, null, true);
  }
  std::istringstream stream(operandText);
  int number = 0;
  // The read only tests whether the text starts with an integer; number itself is not used. A
  // number too large for int fails the test and becomes a text operand.
  if (stream >> number) {
    KIV::GVariant operand;
    operand.FromString(operandText.c_str(), KIV::kVariantInt);
    return new (std::nothrow) CompareDataRequesterDecorator(op, operand, after);
  }
  return new (std::nothrow) CompareDataRequesterDecorator(op, KIV::TString<char>(operandText.c_str()), after);
}

}  // namespace

DataRequesterDecorator* CreateDecorator(const KIV::TString<char>& text, int openPos, int closePos, bool hasPath) {
  if (!hasPath) return nullptr;
  const std::string whole(text.c_str(), static_cast<size_t>(text.Length()));
  // A position of zero or below becomes 0; with open at 0 nothing counts as standing before the
  // path.
  const size_t open = openPos > 0 ? static_cast<size_t>(openPos) : 0;
  const size_t close = closePos > 0 ? static_cast<size_t>(closePos) : 0;

  // The first name that occurs decides: before the path it builds its decorator, at or after it
  // ends the search, except for the parities, after which the search goes on with "IsEmpty".
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i) {
    // Looks at the first occurrence anywhere, the path included. In "{Count}!=3" the "!" is found
    // at 7, not before open at 0, so the names are given up and the operators get their turn.
    const size_t at = whole.find(kNames[i]);
    if (at == std::string::npos) continue;
    if (at < open) {
      if (DataRequesterDecorator* named = MakeNamed(i, whole)) return named;
      break;
    }
    if (i == kIsOdd || i == kIsEven) {
      // The loop increment then lands on "IsEmpty", so after "IsOdd" the name "IsEven" is not
      // looked for.
      i = kIsEmpty - 1;
      continue;
    }
    break;
  }

  // Must come before the operators: the keys of a map hold the same signs, and "{Speed}[<10]=0"
  // would otherwise become a "<" comparison with "10]=0".
  if (const size_t bracket = whole.find('[', close); bracket != std::string::npos) {
    if (DataRequesterDecorator* map = MapConverterDecorator::Create(text)) return map;
  }

  for (const char* op : kOperators) {
    // Starting at the closing delimiter keeps signs inside the path from counting as operators.
    // The test against open does the same for the other side: "10-{Lap}" has "-" at 2 and open at
    // 3, so "10" becomes the left operand.
    const size_t after = whole.find(op, close);
    if (after != std::string::npos) {
      return MakeComparison(op, whole.substr(after + std::char_traits<char>::length(op)), true);
    }
    const size_t before = whole.find(op);
    if (before != std::string::npos && before < open) {
      return MakeComparison(op, whole.substr(0, before), false);
    }
  }
  return nullptr;
}

}  // namespace Widgets::DataView
