/*
 * Turns the value of one model into the value type of another. Convert looks up the pair of value
 * type ids by binary search and calls the function stored for it; most of these go through
 * ConvertWith, which reads the source, applies a small rule to the target's value and marks the
 * target changed. The functions cast the target without a check, so the ids a function is
 * registered under must match its template arguments. The map instance has to exist before
 * RegisterDataViewConverters runs, and a pair that was not registered is refused.
 */
#include "widgets/dataview/DataViewConverterMap.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <type_traits>

#include "genericlib/StringTokenizer.h"
#include "widgets/dataview/WrappedProperty.h"

namespace Widgets::DataView {

namespace {

// The source type decides first and the target only breaks ties, so (1, 9) comes before (2, 0).
// LowerBound finds entries only while the array is kept in this order.
bool KeyLess(const CObjectId& s1, const CObjectId& t1, const CObjectId& s2, const CObjectId& t2) {
  if (s1.ToUInt64() != s2.ToUInt64()) return s1.ToUInt64() < s2.ToUInt64();
  return t1.ToUInt64() < t2.ToUInt64();
}

}  // namespace

DataViewConverterMap::~DataViewConverterMap() { m_converters.Free(); }

// Returns the index of the first entry not below the pair, or Count() when all are below, so
// callers must check both the range and the keys. Looking for the third of four entries: half is 2
// and entry 2 is not below, so count becomes 2; then entry 1 is below, so first becomes 2 and
// count 0, and 2 is returned.
int DataViewConverterMap::LowerBound(const CObjectId& sourceType, const CObjectId& targetType) const {
  int first = 0;
  int count = m_converters.Count();
  while (count > 0) {
    const int half = count / 2;
    const Entry& e = m_converters[first + half];
    if (KeyLess(e.sourceType, e.targetType, sourceType, targetType)) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

void DataViewConverterMap::Register(const CObjectId& sourceType, const CObjectId& targetType, ConverterFunction converter) {
  const int index = LowerBound(sourceType, targetType);
  if (index < m_converters.Count() && m_converters[index].sourceType == sourceType &&
      m_converters[index].targetType == targetType) {
    // A known pair is replaced in place, which keeps each pair in the table once.
    m_converters[index].converter = converter;
    return;
  }
  // Inserting at the lower bound keeps the array sorted without a separate sort.
  m_converters.Insert(index, Entry{sourceType, targetType, converter});
}

// A source and target of the same value type need an entry like any other pair, and
// RegisterDataViewConverters enters none for plain value to the same plain value; such a read has
// to be handled before it comes here.
bool DataViewConverterMap::Convert(IModel* source, IModel* target) const {
  if (source == nullptr || target == nullptr) return false;
  const CObjectId& sourceType = source->GetValueTypeId();
  const CObjectId& targetType = target->GetValueTypeId();
  const int index = LowerBound(sourceType, targetType);
  if (index >= m_converters.Count() || m_converters[index].sourceType != sourceType ||
      m_converters[index].targetType != targetType || m_converters[index].converter == nullptr) {
    return false;
  }
  return m_converters[index].converter(source, target);
}

// ---- the converters

namespace {

// The value a source holds, or for a pointer type the value it points to.
template <class S>
const auto& Pointee(const S& value) {
  if constexpr (std::is_pointer_v<S>) {
    return *value;
  } else {
    return value;
  }
}

// The common frame: a null pointer source converts to nothing; an unreadable source is handled
// without a change.
template <class S, class D, class Rule>
bool ConvertWith(IModel* source, IModel* target, Rule rule) {
  // The null test comes first because Pointee dereferences a pointer source without looking.
  if (source->IsNull()) return false;
  const S* read = nullptr;
  // True here means handled, not written: the target keeps its old value and is not marked
  // changed, so a caller cannot tell the two apart by the result.
  if (!PeekAs<S>(source, &read) || read == nullptr) return true;
  // The cast holds only because the map picked this function by the target's value type id.
  rule(Pointee(*read), static_cast<WrappedProperty<D>*>(target)->value);
  // Set after each write, even when the new value equals the old one.
  target->SetChanged(true);
  return true;
}

// Follows static_cast: the int -1 becomes the unsigned 4294967295, and the int 16777217 becomes
// the float 16777216, since a float has 24 bits of precision.
template <class S, class D>
bool Copy(IModel* source, IModel* target) {
  return ConvertWith<S, D>(source, target, [](const auto& from, D& to) { to = static_cast<D>(from); });
}

// Out of range and NaN have no defined conversion: the nearest representable value, 0 for NaN.
template <class I>
I FloatToInteger(float value) {
  // NaN compares false with both limits below, so without this test it would reach the final cast.
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(static_cast<double>(value));
  if (truncated <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  // The comparison must include equality: the largest 64-bit integer has no exact double and
  // rounds up to 2^63, a value the cast below could not represent.
  if (truncated >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(truncated);
}

// Takes float and float* models alike, as the rule sees only the pointed-to number.
template <class S>
bool RealToInteger(IModel* source, IModel* target) {
  return ConvertWith<S, int>(source, target, [](float from, int& to) { to = FloatToInteger<int>(from); });
}

// Truncated as a 64-bit integer, of which the low 32 bits are kept (-1.5 gives 4294967295).
template <class S>
bool RealToUInteger(IModel* source, IModel* target) {
  // Going through 64 bits lets large values wrap instead of stopping at a limit: 5e9 becomes
  // 5000000000, whose low 32 bits are 705032704.
  return ConvertWith<S, unsigned int>(source, target, [](float from, unsigned int& to) {
    to = static_cast<unsigned int>(static_cast<KIV::uint64>(FloatToInteger<KIV::int64>(from)) & 0xFFFFFFFFull);
  });
}

// Any value but 0 is true, negative ones included.
bool IntegerToBoolean(IModel* source, IModel* target) {
  return ConvertWith<int, bool>(source, target, [](int from, bool& to) { to = from != 0; });
}

bool IntegerToString(IModel* source, IModel* target) {
  if (source->GetValueTypeId() != ValueTypeId(ValueType::kInteger) ||
      target->GetValueTypeId() != ValueTypeId(ValueType::kString)) {
    return false;
  }
  return ConvertWith<int, KIV::TString<char>>(source, target, [](int from, KIV::TString<char>& to) {
    // The longest result, "-2147483648", takes 12 characters with its terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", from);
    to = text;
  });
}

// Used for pointers to strings, which ConvertWith follows; the target receives its own string
// value, not the pointer.
template <class S>
bool TextToString(IModel* source, IModel* target) {
  return ConvertWith<S, KIV::TString<char>>(source, target,
                                           [](const KIV::TString<char>& from, KIV::TString<char>& to) { to = from; });
}

// The converters that check both types themselves before anything else.
bool IsPair(IModel* source, IModel* target, ValueType from, ValueType to) {
  return source->GetValueTypeId() == ValueTypeId(from) && target->GetValueTypeId() == ValueTypeId(to);
}

using TextLib::NonLocalizableTextEntry;
using TextLib::TextEntry;

// Handles signed and unsigned sources and pointers to them; the unsigned 4294967295 is shown as
// -1.
template <class S>
bool IntegerToTextEntry(IModel* source, IModel* target) {
  return ConvertWith<S, TextEntry>(source, target, [](const auto& from, TextEntry& to) {
    // An unsigned value shows as the signed integer of the same bits.
    to.SetInt(static_cast<KIV::int32>(from), 0);
  });
}

// The compiler does not tie kFrom to S, so the table must name both for the same type: kFrom
// guards the call, S decides how the source is read.
template <class S, ValueType kFrom>
bool CheckedIntegerToTextEntry(IModel* source, IModel* target) {
  if (!IsPair(source, target, kFrom, ValueType::kTextEntry)) return false;
  return IntegerToTextEntry<S>(source, target);
}

// The number is handed to the entry as a real, so its formatting is left to the entry and not
// fixed here.
template <class S>
bool RealToTextEntry(IModel* source, IModel* target) {
  return ConvertWith<S, TextEntry>(source, target, [](float from, TextEntry& to) { to.SetReal(from); });
}

// The target points at the source string's own characters (valid while the string is unchanged).
template <class S>
bool StringToCharPointer(IModel* source, IModel* target) {
  // Same null and unreadable rules as ConvertWith. The target gets a pointer and no copy, so it
  // must be converted again after the source string changes.
  if (source->IsNull()) return false;
  const S* read = nullptr;
  if (!PeekAs<S>(source, &read) || read == nullptr) return true;
  static_cast<WrappedProperty<const char*>*>(target)->value = Pointee(*read).c_str();
  target->SetChanged(true);
  return true;
}

// Adds the type check for plain string sources; the pointer-to-string form is registered without
// it.
bool CheckedStringToCharPointer(IModel* source, IModel* target) {
  if (!IsPair(source, target, ValueType::kString, ValueType::kConstCharPtr)) return false;
  return StringToCharPointer<KIV::TString<char>>(source, target);
}

// Written out instead of using ConvertWith, whose Pointee would turn the character pointer into a
// single character.
bool CharPointerToString(IModel* source, IModel* target) {
  if (source->IsNull()) return false;
  const char* const* read = nullptr;
  if (!PeekAs<const char*>(source, &read) || read == nullptr) return true;
  static_cast<WrappedProperty<KIV::TString<char>>*>(target)->value = *read;
  target->SetChanged(true);
  return true;
}

// A key name, optionally a comma and an index; an index that is no 16-bit number stays 0.
void SetFromKeyText(const char* text, IModel* target, TextEntry& entry) {
  if (text == nullptr) return;
  CStringTokenizer items(text, ",");
  target->SetChanged(true);
  // The name is used before Next moves the tokenizer to the index, and index 0 is set first so
  // that it stands when no number follows.
  entry.SetKeyName(items.atEnd ? "" : items.token, 0);
  if (items.atEnd) return;
  items.Next();
  if (items.atEnd) return;
  std::istringstream number(items.token);
  KIV::uint16 index = 0;
  if (number >> index) {
    target->SetChanged(true);
    // Sets the same key again, now with the index that was read.
    entry.SetKey(entry.GetKey(), index);
  }
}

// Reads string sources, pointers to strings and character pointers, and leaves the parsing to
// SetFromKeyText.
template <class S>
bool KeyTextToTextEntry(IModel* source, IModel* target) {
  if (source->IsNull()) return false;
  const S* read = nullptr;
  if (!PeekAs<S>(source, &read) || read == nullptr) return true;
  TextEntry& entry = static_cast<WrappedProperty<TextEntry>*>(target)->value;
  // Here the source value is itself the text; the other types reach theirs through c_str().
  if constexpr (std::is_same_v<S, const char*>) {
    SetFromKeyText(*read, target, entry);
  } else {
    SetFromKeyText(Pointee(*read).c_str(), target, entry);
  }
  return true;
}

// As with the integer form, kFrom and S must name the same type.
template <class S, ValueType kFrom>
bool CheckedKeyTextToTextEntry(IModel* source, IModel* target) {
  if (!IsPair(source, target, kFrom, ValueType::kTextEntry)) return false;
  return KeyTextToTextEntry<S>(source, target);
}

// The rule takes its source as a const TextEntry&, so one body serves both entry types on either
// side, and copying goes through Assign.
template <class S, class D>
bool EntryCopy(IModel* source, IModel* target) {
  return ConvertWith<S, D>(source, target, [](const TextEntry& from, D& to) { to.Assign(from); });
}

// Ids of the type itself, of a pointer to it and of a pointer to const, shortened so that each
// table row stays readable.
const CObjectId& V(ValueType type) { return ValueTypeId(type); }
const CObjectId& P(ValueType type) { return PointerTypeId(type); }
const CObjectId& C(ValueType type) { return ConstPointerTypeId(type); }

}  // namespace

void RegisterDataViewConverters() {
  DataViewConverterMap* map = DataViewConverterMap::GetInstance();
  // Without a map instance nothing is registered and nothing is reported. Running this again only
  // replaces each pair by itself.
  if (map == nullptr) return;
  using VT = ValueType;
  using TStr = KIV::TString<char>;
  // In each row the function's first template argument must be the source type and the second, if
  // it has one, the target type; a wrong target would write through a wrong cast. The ids are held
  // by reference, so they must live until the loop below ends.
  const struct {
    const CObjectId& source;
    const CObjectId& target;
    ConverterFunction converter;
  } pairs[] = {
      {V(VT::kInteger), V(VT::kUInteger), &Copy<int, unsigned int>},
      {V(VT::kUInteger), V(VT::kInteger), &Copy<unsigned int, int>},
      {P(VT::kInteger), V(VT::kInteger), &Copy<int*, int>},
      {P(VT::kInteger), V(VT::kUInteger), &Copy<int*, unsigned int>},
      {P(VT::kUInteger), V(VT::kUInteger), &Copy<unsigned int*, unsigned int>},
      {P(VT::kUInteger), V(VT::kInteger), &Copy<unsigned int*, int>},
      {P(VT::kUInteger8), V(VT::kUInteger8), &Copy<unsigned char*, unsigned char>},
      {P(VT::kReal), V(VT::kReal), &Copy<float*, float>},
      {P(VT::kBoolean), V(VT::kBoolean), &Copy<bool*, bool>},
      {P(VT::kObjectId), V(VT::kObjectId), &Copy<CObjectId*, CObjectId>},
      {C(VT::kInteger), V(VT::kInteger), &Copy<const int*, int>},
      {C(VT::kInteger), V(VT::kUInteger), &Copy<const int*, unsigned int>},
      {C(VT::kUInteger), V(VT::kUInteger), &Copy<const unsigned int*, unsigned int>},
      {C(VT::kUInteger), V(VT::kInteger), &Copy<const unsigned int*, int>},
      {C(VT::kUInteger8), V(VT::kUInteger8), &Copy<const unsigned char*, unsigned char>},
      {C(VT::kReal), V(VT::kReal), &Copy<const float*, float>},
      {C(VT::kBoolean), V(VT::kBoolean), &Copy<const bool*, bool>},
      {C(VT::kObjectId), V(VT::kObjectId), &Copy<const CObjectId*, CObjectId>},
      {V(VT::kInteger), V(VT::kReal), &Copy<int, float>},
      {C(VT::kInteger), V(VT::kReal), &Copy<const int*, float>},
      {V(VT::kUInteger), V(VT::kReal), &Copy<unsigned int, float>},
      {C(VT::kUInteger), V(VT::kReal), &Copy<const unsigned int*, float>},
      {V(VT::kReal), V(VT::kInteger), &RealToInteger<float>},
      {P(VT::kReal), V(VT::kInteger), &RealToInteger<float*>},
      {V(VT::kReal), V(VT::kUInteger), &RealToUInteger<float>},
      {P(VT::kReal), V(VT::kUInteger), &RealToUInteger<float*>},
      {V(VT::kInteger), V(VT::kBoolean), &IntegerToBoolean},
      {V(VT::kInteger), V(VT::kString), &IntegerToString},
      {P(VT::kString), V(VT::kString), &TextToString<TStr*>},
      {C(VT::kString), V(VT::kString), &TextToString<const TStr*>},
      {C(VT::kVector2), V(VT::kVector2), &Copy<const KIV::GVector2*, KIV::GVector2>},
      {C(VT::kVector4), V(VT::kVector4), &Copy<const KIV::GVector4*, KIV::GVector4>},
      {V(VT::kInteger), V(VT::kTextEntry), &CheckedIntegerToTextEntry<int, VT::kInteger>},
      {V(VT::kUInteger), V(VT::kTextEntry), &CheckedIntegerToTextEntry<unsigned int, VT::kUInteger>},
      {C(VT::kInteger), V(VT::kTextEntry), &IntegerToTextEntry<const int*>},
      {C(VT::kUInteger), V(VT::kTextEntry), &IntegerToTextEntry<const unsigned int*>},
      {V(VT::kReal), V(VT::kTextEntry), &RealToTextEntry<float>},
      {P(VT::kReal), V(VT::kTextEntry), &RealToTextEntry<float*>},
      {C(VT::kReal), V(VT::kTextEntry), &RealToTextEntry<const float*>},
      {V(VT::kString), V(VT::kConstCharPtr), &CheckedStringToCharPointer},
      {C(VT::kString), V(VT::kConstCharPtr), &StringToCharPointer<const TStr*>},
      {V(VT::kConstCharPtr), V(VT::kString), &CharPointerToString},
      {V(VT::kString), V(VT::kTextEntry), &CheckedKeyTextToTextEntry<TStr, VT::kString>},
      {V(VT::kConstCharPtr), V(VT::kTextEntry), &CheckedKeyTextToTextEntry<const char*, VT::kConstCharPtr>},
      {C(VT::kString), V(VT::kTextEntry), &KeyTextToTextEntry<const TStr*>},
      {V(VT::kNonLocTextEntry), V(VT::kTextEntry), &EntryCopy<NonLocalizableTextEntry, TextEntry>},
      {P(VT::kTextEntry), V(VT::kTextEntry), &EntryCopy<TextEntry*, TextEntry>},
      {P(VT::kNonLocTextEntry), V(VT::kTextEntry), &EntryCopy<NonLocalizableTextEntry*, TextEntry>},
      {C(VT::kTextEntry), V(VT::kTextEntry), &EntryCopy<const TextEntry*, TextEntry>},
      {C(VT::kNonLocTextEntry), V(VT::kTextEntry), &EntryCopy<const NonLocalizableTextEntry*, TextEntry>},
      {P(VT::kNonLocTextEntry), V(VT::kNonLocTextEntry), &EntryCopy<NonLocalizableTextEntry*, NonLocalizableTextEntry>},
      {C(VT::kNonLocTextEntry), V(VT::kNonLocTextEntry),
       &EntryCopy<const NonLocalizableTextEntry*, NonLocalizableTextEntry>},
  };
  // Row order does not matter, as Register puts each pair in its sorted place.
  for (const auto& pair : pairs) map->Register(pair.source, pair.target, pair.converter);
}

}  // namespace Widgets::DataView
