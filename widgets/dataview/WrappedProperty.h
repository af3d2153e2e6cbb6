#pragma once
// WrappedProperty<T>: the leaf of the model tree, holding one value of type T, or, over a pointer
// type, viewing one value that lives elsewhere (never owned, never written through). Writers put a
// value in with Assign, which reads the source as T (directly when the types match, otherwise
// through the converter map) and marks the model changed; SetFromString parses a text and marks
// nothing. PeekAs and ReadAs are the typed readers every consumer uses.
#include <type_traits>

#include "genericlib/math/GColor.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "genericlib/text/NonLocalizableTextEntry.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"
#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/ModelIds.h"
#include "widgets/dataview/TextEntryParser.h"

class ISkinManager;

namespace Widgets::DataView {

// What differs per value type: its type identifier, its default and its text rule.
template <class T>
struct ValueTraits;

namespace wrapped_detail {

// A variant parse of the text into the value of the requested type.
inline KIV::GVariant ParseVariant(const char* text, KIV::eVariantType type) {
  KIV::GVariant variant;
  variant.FromString(text != nullptr ? text : "", type);
  return variant;
}

template <ValueType kType, class T>
struct ValueTypeOf {
  static const CObjectId& TypeId() { return ValueTypeId(kType); }
  static T Default() { return T{}; }
};
template <ValueType kType, class T>
struct PointerOf {
  static const CObjectId& TypeId() { return PointerTypeId(kType); }
  static T Default() { return nullptr; }
  static void Parse(const char*, T& value) { value = nullptr; }
};
template <ValueType kType, class T>
struct ConstPointerOf {
  static const CObjectId& TypeId() { return ConstPointerTypeId(kType); }
  static T Default() { return nullptr; }
  static void Parse(const char*, T& value) { value = nullptr; }
};

}  // namespace wrapped_detail

template <>
struct ValueTraits<int> : wrapped_detail::ValueTypeOf<ValueType::kInteger, int> {
  static void Parse(const char* text, int& value) { value = wrapped_detail::ParseVariant(text, KIV::kVariantInt).GetInt(); }
};
template <>
struct ValueTraits<unsigned int> : wrapped_detail::ValueTypeOf<ValueType::kUInteger, unsigned int> {
  static void Parse(const char* text, unsigned int& value) {
    value = wrapped_detail::ParseVariant(text, KIV::kVariantUInt).GetUInt();
  }
};
template <>
struct ValueTraits<unsigned char> : wrapped_detail::ValueTypeOf<ValueType::kUInteger8, unsigned char> {
  static void Parse(const char* text, unsigned char& value) {
    value = static_cast<unsigned char>(wrapped_detail::ParseVariant(text, KIV::kVariantUInt).GetUInt() & 0xFFu);
  }
};
template <>
struct ValueTraits<float> : wrapped_detail::ValueTypeOf<ValueType::kReal, float> {
  static void Parse(const char* text, float& value) { value = wrapped_detail::ParseVariant(text, KIV::kVariantReal).GetReal(); }
};
template <>
struct ValueTraits<bool> : wrapped_detail::ValueTypeOf<ValueType::kBoolean, bool> {
  static void Parse(const char* text, bool& value) { value = wrapped_detail::ParseVariant(text, KIV::kVariantBool).GetBool(); }
};
template <>
struct ValueTraits<KIV::TString<char>> : wrapped_detail::ValueTypeOf<ValueType::kString, KIV::TString<char>> {
  static void Parse(const char* text, KIV::TString<char>& value) { value = text != nullptr ? text : ""; }
};
template <>
struct ValueTraits<CObjectId> : wrapped_detail::ValueTypeOf<ValueType::kObjectId, CObjectId> {
  static void Parse(const char* text, CObjectId& value) { value = IModel::KeyOf(text); }
};

template <>
struct ValueTraits<TextLib::TextEntry> : wrapped_detail::ValueTypeOf<ValueType::kTextEntry, TextLib::TextEntry> {
  static void Parse(const char* text, TextLib::TextEntry& value) {
    value.Assign(wrapped_detail::TextEntryParser<TextLib::TextEntry>(text).Get());
  }
};
template <>
struct ValueTraits<TextLib::NonLocalizableTextEntry>
    : wrapped_detail::ValueTypeOf<ValueType::kNonLocTextEntry, TextLib::NonLocalizableTextEntry> {
  static void Parse(const char* text, TextLib::NonLocalizableTextEntry& value) {
    value.Assign(wrapped_detail::TextEntryParser<TextLib::NonLocalizableTextEntry>(text).Get());
  }
};
template <>
struct ValueTraits<KIV::GVector2> : wrapped_detail::ValueTypeOf<ValueType::kVector2, KIV::GVector2> {
  static void Parse(const char* text, KIV::GVector2& value) {
    float v[2] = {0.0f, 0.0f};
    wrapped_detail::ParseVariant(text, KIV::kVariantVector2).GetVector(v, 2);
    value.x = v[0];
    value.y = v[1];
  }
};
template <>
struct ValueTraits<KIV::GVector4> : wrapped_detail::ValueTypeOf<ValueType::kVector4, KIV::GVector4> {
  static void Parse(const char* text, KIV::GVector4& value) {
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    wrapped_detail::ParseVariant(text, KIV::kVariantVector4).GetVector(v, 4);
    value.Set(v[0], v[1], v[2], v[3]);
  }
};
// The fixed strings of 32, 64 and 128 characters (a longer text is cut as the string cuts it).
template <int N>
using FixedString = KIV::TString<char, KIV::FixedArray<char, N>>;
template <int N, ValueType kType>
struct FixedStringTraits : wrapped_detail::ValueTypeOf<kType, FixedString<N>> {
  static void Parse(const char* text, FixedString<N>& value) { value = text != nullptr ? text : ""; }
};
template <>
struct ValueTraits<FixedString<32>> : FixedStringTraits<32, ValueType::kString32> {};
template <>
struct ValueTraits<FixedString<64>> : FixedStringTraits<64, ValueType::kString64> {};
template <>
struct ValueTraits<FixedString<128>> : FixedStringTraits<128, ValueType::kString128> {};

// Plain values without a type name of their own: they answer "UNKNOWN_TYPE", parse and assign
// nothing, and are read only from a model of that very type.
template <class T>
struct PlainTraits {
  static const CObjectId& TypeId() { return UnknownTypeId(); }
  static T Default() { return T{}; }
  static void Parse(const char*, T&) {}
  static constexpr bool kPlain = true;
};
template <>
struct ValueTraits<short> : PlainTraits<short> {};
template <>
struct ValueTraits<KIV::GColor> : PlainTraits<KIV::GColor> {};
template <>
struct ValueTraits<const KIV::GColor*> : PlainTraits<const KIV::GColor*> {};
template <>
struct ValueTraits<KIV::GMatrix> : PlainTraits<KIV::GMatrix> {
  static KIV::GMatrix Default() { return KIV::GMatrix::IDENTITY; }
};
template <>
struct ValueTraits<IModel*> : PlainTraits<IModel*> {};
template <>
struct ValueTraits<ISkinManager*> : PlainTraits<ISkinManager*> {};

// The string lists of widget settings: a growable array of fixed strings of N characters (32, 64,
// 128 or 256), plain values too.
template <int N>
using StringArray = KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, N>>>;
template <>
struct ValueTraits<StringArray<32>> : PlainTraits<StringArray<32>> {};
template <>
struct ValueTraits<StringArray<64>> : PlainTraits<StringArray<64>> {};
template <>
struct ValueTraits<StringArray<128>> : PlainTraits<StringArray<128>> {};
template <>
struct ValueTraits<StringArray<256>> : PlainTraits<StringArray<256>> {};

namespace wrapped_detail {
template <class T>
concept PlainValue = requires { ValueTraits<T>::kPlain; };
}  // namespace wrapped_detail

// The text a model of this type parses is its own copy (see WrappedProperty<const char*>).
template <>
struct ValueTraits<const char*> : wrapped_detail::ValueTypeOf<ValueType::kConstCharPtr, const char*> {
  static const char* Default() { return nullptr; }
};

#define WIDGETS_POINTER_TRAITS(Type, Kind)                                                               \
  template <>                                                                                            \
  struct ValueTraits<Type*> : wrapped_detail::PointerOf<ValueType::Kind, Type*> {};                      \
  template <>                                                                                            \
  struct ValueTraits<const Type*> : wrapped_detail::ConstPointerOf<ValueType::Kind, const Type*> {};
WIDGETS_POINTER_TRAITS(int, kInteger)
WIDGETS_POINTER_TRAITS(unsigned int, kUInteger)
WIDGETS_POINTER_TRAITS(unsigned char, kUInteger8)
WIDGETS_POINTER_TRAITS(float, kReal)
WIDGETS_POINTER_TRAITS(bool, kBoolean)
WIDGETS_POINTER_TRAITS(KIV::TString<char>, kString)
WIDGETS_POINTER_TRAITS(CObjectId, kObjectId)
WIDGETS_POINTER_TRAITS(TextLib::TextEntry, kTextEntry)
WIDGETS_POINTER_TRAITS(TextLib::NonLocalizableTextEntry, kNonLocTextEntry)
#undef WIDGETS_POINTER_TRAITS
template <>
struct ValueTraits<const KIV::GVector2*> : wrapped_detail::ConstPointerOf<ValueType::kVector2, const KIV::GVector2*> {};
template <>
struct ValueTraits<const KIV::GVector4*> : wrapped_detail::ConstPointerOf<ValueType::kVector4, const KIV::GVector4*> {};

template <class T>
class WrappedProperty;

// Points out at a T holding the source's value: the source's own when it holds a T, else a
// long-lived scratch converted into; false when no converter serves (out is left as it was).
template <class T>
bool PeekAs(IModel* source, const T** out);
// The source's value as a T, or the default of T when it cannot be read; always true.
template <class T>
bool ReadAs(IModel* source, T* out);

template <class T>
class WrappedProperty : public IModel {
 public:
  WrappedProperty() : value(ValueTraits<T>::Default()) {}
  explicit WrappedProperty(const T& initial) : value(initial) {}
  // A fresh model (own serial, no links) holding the other's value, marked changed.
  WrappedProperty(const WrappedProperty& other) : IModel(), value(other.value) { SetChanged(true); }
  WrappedProperty& operator=(const WrappedProperty&) = delete;

  IModel* Clone() const override {
    auto* copy = new WrappedProperty<T>();
    copy->value = value;
    return copy;
  }
  const CObjectId& GetValueTypeId() const override { return ValueTraits<T>::TypeId(); }
  bool IsNull() const override {
    if constexpr (std::is_pointer_v<T>) {
      return value == nullptr;
    } else {
      return false;
    }
  }
  void SetFromString(const char* text) override { ValueTraits<T>::Parse(text, value); }
  // A source that cannot be read leaves the value; the model is marked changed in every case.
  void Assign(IModel* source) override {
    if constexpr (wrapped_detail::PlainValue<T>) {
      (void)source;
    } else {
      const T* read = &value;
      PeekAs<T>(source, &read);
      if (read != &value) value = *read;
      SetChanged(true);
    }
  }

  T GetValue() const { return value; }
  T& ValueRef() { return value; }
  const T& ValueRef() const { return value; }
  void SetValue(const T& v) {
    value = v;
    SetChanged(true);
  }

  T value;
};

// The text model: a parsed text is kept in the model's own copy (freed with the model; a clone
// makes its own), so the pointer never outlives its characters; an assigned pointer is taken as it is.
template <>
class WrappedProperty<const char*> : public IModel {
 public:
  WrappedProperty() = default;
  explicit WrappedProperty(const char* initial) : value(initial) {}
  WrappedProperty(const WrappedProperty&) = delete;
  WrappedProperty& operator=(const WrappedProperty&) = delete;

  IModel* Clone() const override {
    auto* copy = new WrappedProperty<const char*>();
    if (value != nullptr && value == m_owned.c_str()) {
      copy->SetFromString(value);
    } else {
      copy->value = value;
    }
    return copy;
  }
  const CObjectId& GetValueTypeId() const override { return ValueTraits<const char*>::TypeId(); }
  bool IsNull() const override { return value == nullptr; }
  void SetFromString(const char* text) override {
    if (text == nullptr) {
      value = nullptr;
      return;
    }
    m_owned = text;
    value = m_owned.c_str();
  }
  void Assign(IModel* source) override;

  const char* GetValue() const { return value; }
  const char*& ValueRef() { return value; }

  const char* value = nullptr;

 private:
  KIV::TString<char> m_owned;
};

template <class T>
bool PeekAs(IModel* source, const T** out) {
  if (source == nullptr || out == nullptr) return false;
  if constexpr (wrapped_detail::PlainValue<T>) {
    // "UNKNOWN_TYPE" is shared by every plain model: only a model of this very type serves.
    auto* model = dynamic_cast<WrappedProperty<T>*>(source);
    if (model == nullptr) return false;
    *out = &model->value;
    return true;
  }
  if (source->GetValueTypeId() == ValueTraits<T>::TypeId()) {
    *out = &static_cast<WrappedProperty<T>*>(source)->value;
    return true;
  }
  // Shared by every reader of T: valid until the next converting read of T.
  static WrappedProperty<T> s_scratch;
  DataViewConverterMap* map = DataViewConverterMap::GetInstance();
  if (map == nullptr || !map->Convert(source, &s_scratch)) return false;
  *out = &s_scratch.value;
  return true;
}

template <class T>
bool ReadAs(IModel* source, T* out) {
  if (out == nullptr) return true;
  if constexpr (wrapped_detail::PlainValue<T>) {
    const T* read = nullptr;
    *out = PeekAs<T>(source, &read) ? *read : ValueTraits<T>::Default();
    return true;
  }
  if (source != nullptr && source->GetValueTypeId() == ValueTraits<T>::TypeId()) {
    *out = static_cast<WrappedProperty<T>*>(source)->value;
    return true;
  }
  WrappedProperty<T> temporary;
  if (DataViewConverterMap* map = DataViewConverterMap::GetInstance(); map != nullptr && source != nullptr) {
    map->Convert(source, &temporary);
  }
  *out = temporary.value;
  return true;
}

inline bool TryGetBool(IModel* source, bool* out) { return ReadAs<bool>(source, out); }

// The model's value as T, reported: the reference form points at the model's own value or at the
// program-wide scratch of T (valid until the next converting read of T); the copy form fills out.
// Both answer false, leaving out alone, when the types differ and no converter takes the pair.
template <class T>
bool GetModelValue(IModel* model, const T** out) {
  return PeekAs<T>(model, out);
}
template <class T>
bool GetModelValue(IModel* model, T* out) {
  if (model == nullptr || out == nullptr) return false;
  if constexpr (wrapped_detail::PlainValue<T>) {
    const T* read = nullptr;
    if (!PeekAs<T>(model, &read)) return false;
    *out = *read;
    return true;
  } else {
    if (model->GetValueTypeId() == ValueTraits<T>::TypeId()) {
      *out = static_cast<WrappedProperty<T>*>(model)->value;
      return true;
    }
    WrappedProperty<T> temporary;
    DataViewConverterMap* map = DataViewConverterMap::GetInstance();
    if (map == nullptr || !map->Convert(model, &temporary)) return false;
    *out = temporary.value;
    return true;
  }
}
// The source's text: a text model's own pointer, else the text a converter points at (the source's
// own characters, valid while the source is unchanged); null when it cannot be read. Always true.
inline bool ReadAsCString(IModel* source, const char** out);

// The value models the page factory makes by type name ("int", "uint", ... "objectid"), each a new
// default model (deleted by whoever holds it).
struct DataViewCreator {
  const char* typeName;
  IModel* (*create)();
};
// The 17 creators, in table order; count receives their number.
const DataViewCreator* GetDataViewCreators(int* count);

inline void WrappedProperty<const char*>::Assign(IModel* source) {
  const char* const* read = &value;
  PeekAs<const char*>(source, &read);
  if (read != &value) value = *read;
  SetChanged(true);
}

inline bool ReadAsCString(IModel* source, const char** out) { return ReadAs<const char*>(source, out); }


// ---- the path setters: the caller's value handed over by pointer, converted by the target

template <class T>
void IModel::SetValueAt(const char* path, const T* value) {
  IModel* target = FindByPath(path);
  if (target == nullptr) return;
  WrappedProperty<const T*> carrier(value);
  carrier.SetChanged(true);
  target->Assign(&carrier);
}

template <class T>
void IModel::SetValueAtIndex(unsigned index, const T* value) {
  if (!GetClassID().IsA(IArrayModelClassId())) return;
  IModel* target = static_cast<IArrayModel*>(this)->GetItem(index);
  if (target == nullptr) return;
  WrappedProperty<const T*> carrier(value);
  carrier.SetChanged(true);
  target->Assign(&carrier);
}

inline void IModel::SetStringAt(const char* path, KIV::TString<char> value) {
  IModel* target = FindByPath(path);
  if (target == nullptr) return;
  // The string dies with this call, so a text model cannot view it: it keeps its own copy.
  if (target->GetValueTypeId() == ValueTraits<const char*>::TypeId()) {
    target->SetFromString(value.c_str());
    target->SetChanged(true);
    return;
  }
  WrappedProperty<KIV::TString<char>*> carrier(&value);
  carrier.SetChanged(true);
  target->Assign(&carrier);
}

inline void IModel::SetBoolAt(const char* path, bool value) {
  IModel* target = FindByPath(path);
  if (target == nullptr) return;
  WrappedProperty<bool*> carrier(&value);
  carrier.SetChanged(true);
  target->Assign(&carrier);
}

}  // namespace Widgets::DataView
