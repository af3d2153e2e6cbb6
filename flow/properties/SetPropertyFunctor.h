#pragma once
// Typed property setters of the classes that are created by name from descriptors (menu machines,
// menu states, automation items, widgets and their behaviours), and their registration in a
// CPropertiesRegister.
//
// GSetPropretyFunctor1<C, T> turns a value text into a call of a setter member of C taking a T
// (a const reference for the class types). The text is read through a work variant of the type's
// code, or through the type's parser:
//   text (KIV::TString<char>)   the text itself (the shared empty text when the variant holds none)
//   const char*                 the characters of the text: valid during the call only, a setter that
//                               keeps them copies them
//   CObjectId                   "0x" and 16 hexadecimal digits, else a name (hashed); the shared empty
//                               identifier when the variant holds none
//   bool, int, unsigned, float  the engine's variant reading of the text; short takes the int's low 16
//                               bits, unsigned char the unsigned int's low 8 bits
//   GVector2, GVector3, GVector4  components separated by ','; zero when the variant holds none
//   TextLib::TextEntry          "key" or "key,index"
//   CsvStringList<N> / StringArray<N>  comma-separated texts (trimmed, no empty tokens) cut to N - 1
//                               characters, two leading backslashes of the first dropped
//   CsvUIntList / the unsigned list    comma-separated unsigned numbers
//
// The register hands the object as an untyped pointer: the pointer to the root class of the family
// (the class named by C::PropertyRoot when C declares it, else C), which the setter turns back into C.
// Factories therefore pass a State* for every menu state class and a MenuFSM* for menu machines.
//
// One functor serves every object of its class: SetTarget and the call are one step, on the main
// thread, never interleaved with another use of the same functor.
#include <type_traits>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "genericlib/properties/SetFunctor.h"
#include "genericlib/text/CsvList.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"
#include "widgets/dataview/TextEntryParser.h"

template <class C, class = void>
struct PropertyTargetRoot {
  using type = C;
};
template <class C>
struct PropertyTargetRoot<C, std::void_t<typename C::PropertyRoot>> {
  using type = typename C::PropertyRoot;
};

namespace set_property_detail {

template <class T>
struct IsCsvStringList : std::false_type {};
template <int N>
struct IsCsvStringList<CsvStringList<N>> : std::true_type {};

// The growable array of fixed strings of N characters that a list setter may take directly.
template <class T>
struct StringArrayWidth : std::integral_constant<int, 0> {};
template <int N>
struct StringArrayWidth<KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, N>>>>
    : std::integral_constant<int, N> {};

template <class T>
inline constexpr bool kUnsupported = false;

// The work variant of a text read as type.
inline KIV::GVariant Parse(const char* text, KIV::eVariantType type) {
  KIV::GVariant variant;
  variant.FromString(text, type);
  return variant;
}

inline KIV::GVector2 Vector2Of(const KIV::GVariant& variant) {
  float v[2] = {0.0f, 0.0f};
  variant.GetVector(v, 2);
  return KIV::GVector2{v[0], v[1]};
}
inline KIV::GVector3 Vector3Of(const KIV::GVariant& variant) {
  float v[3] = {0.0f, 0.0f, 0.0f};
  if (variant.GetType() == KIV::kVariantVector3) variant.GetVector(v, 3);
  return KIV::GVector3{v[0], v[1], v[2]};
}
inline KIV::GVector4 Vector4Of(const KIV::GVariant& variant) {
  float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (variant.GetType() == KIV::kVariantVector4) variant.GetVector(v, 4);
  KIV::GVector4 out;
  out.x = v[0];
  out.y = v[1];
  out.z = v[2];
  out.w = v[3];
  return out;
}

}  // namespace set_property_detail

// Hands the value the text gives for an argument of type T to apply (one call; the value lives
// during it only, which is what lets a const char* point into the work variant).
template <class T, class Apply>
void ApplyPropertyText(const char* text, Apply&& apply) {
  using namespace set_property_detail;
  using V = std::remove_cv_t<T>;
  if (text == nullptr) text = "";
  if constexpr (std::is_same_v<V, KIV::TString<char>>) {
    const KIV::GVariant variant = Parse(text, KIV::kVariantString);
    apply(variant.GetType() == KIV::kVariantString ? variant.GetString() : KIV::GVariant::s_s);
  } else if constexpr (std::is_same_v<V, const char*>) {
    const KIV::GVariant variant = Parse(text, KIV::kVariantString);
    apply(variant.GetString().c_str());
  } else if constexpr (std::is_same_v<V, CObjectId>) {
    const KIV::GVariant variant = Parse(text, KIV::kVariantObjectId);
    apply(variant.GetType() == KIV::kVariantObjectId ? variant.GetId() : KIV::GVariant::s_id);
  } else if constexpr (std::is_same_v<V, bool>) {
    apply(Parse(text, KIV::kVariantBool).GetBool());
  } else if constexpr (std::is_same_v<V, int>) {
    apply(Parse(text, KIV::kVariantInt).GetInt());
  } else if constexpr (std::is_same_v<V, short>) {
    apply(static_cast<short>(static_cast<KIV::uint16>(static_cast<KIV::uint32>(Parse(text, KIV::kVariantInt).GetInt()))));
  } else if constexpr (std::is_same_v<V, unsigned int>) {
    apply(Parse(text, KIV::kVariantUInt).GetUInt());
  } else if constexpr (std::is_same_v<V, unsigned char>) {
    apply(static_cast<unsigned char>(Parse(text, KIV::kVariantUInt).GetUInt() & 0xFFu));
  } else if constexpr (std::is_same_v<V, float>) {
    apply(Parse(text, KIV::kVariantReal).GetReal());
  } else if constexpr (std::is_same_v<V, KIV::GVector2>) {
    apply(Vector2Of(Parse(text, KIV::kVariantVector2)));
  } else if constexpr (std::is_same_v<V, KIV::GVector3>) {
    apply(Vector3Of(Parse(text, KIV::kVariantVector3)));
  } else if constexpr (std::is_same_v<V, KIV::GVector4>) {
    apply(Vector4Of(Parse(text, KIV::kVariantVector4)));
  } else if constexpr (std::is_same_v<V, TextLib::TextEntry>) {
    const Widgets::DataView::wrapped_detail::TextEntryParser<TextLib::TextEntry> parser(text);
    apply(parser.Get());
  } else if constexpr (IsCsvStringList<V>::value || std::is_same_v<V, CsvUIntList>) {
    const V list(text);
    apply(list);
  } else if constexpr (StringArrayWidth<V>::value != 0) {
    const CsvStringList<StringArrayWidth<V>::value> list(text);
    apply(list.GetItems());
  } else if constexpr (std::is_same_v<V, KIV::CGrowableArray<KIV::uint32>>) {
    const CsvUIntList list(text);
    apply(list.GetItems());
  } else {
    static_assert(kUnsupported<T>, "no text conversion for this argument type");
  }
}

// The value a text gives for an argument of type T (not for const char*, whose characters live only
// during ApplyPropertyText).
template <class T>
std::remove_cv_t<T> PropertyValueFromText(const char* text) {
  static_assert(!std::is_same_v<std::remove_cv_t<T>, const char*>, "a text pointer lives during the call only");
  std::remove_cv_t<T> value{};
  ApplyPropertyText<T>(text, [&value](const auto& v) { value = v; });
  return value;
}

template <class C, class T>
class GSetPropretyFunctor1 : public GSetFunctor {
 public:
  using Argument = std::conditional_t<std::is_scalar_v<T>, T, const T&>;
  using Setter = void (C::*)(Argument);
  using Root = typename PropertyTargetRoot<C>::type;
  static_assert(std::is_base_of_v<Root, C>, "the root of a property family is a base of its classes");

  explicit GSetPropretyFunctor1(Setter setter) : m_setter(setter) {}
  ~GSetPropretyFunctor1() override = default;

  // The calls without a text do nothing.
  virtual void Invoke() { Execute(); }
  virtual void Execute() {}
  void Call() override { Invoke(); }

  using GSetFunctor::operator();
  // Applies the text to the target through the setter.
  void operator()(const char* text) override {
    C* target = m_pObject;
    if (target == nullptr || m_setter == nullptr) return;
    if constexpr (std::is_same_v<std::remove_cv_t<T>, const char*>) {
      // The characters live in the work variant: the setter is called while it lives.
      const Setter setter = m_setter;
      ApplyPropertyText<T>(text, [target, setter](Argument value) { (target->*setter)(value); });
    } else {
      const std::remove_cv_t<T> value = PropertyValueFromText<T>(text);
      (target->*m_setter)(value);
    }
  }
  virtual void SetTarget(C* object) { m_pObject = object; }
  // A new functor of the same class, target and setter, from the engine allocator; null when that
  // gives no memory.
  GSetPropretyFunctor1* Clone() const override {
    GSetPropretyFunctor1* copy = NewSetFunctor<GSetPropretyFunctor1>(m_setter);
    if (copy != nullptr) copy->m_pObject = m_pObject;
    return copy;
  }
  virtual void Bind(Setter setter) { m_setter = setter; }
  void Call(const char* text) override { (*this)(text); }

  void SetTargetObject(void* object) override { SetTarget(static_cast<C*>(static_cast<Root*>(object))); }
  C* GetTarget() const { return m_pObject; }

 private:
  C* m_pObject = nullptr;
  Setter m_setter;
};

template <class C, class = void>
struct PropertyClassIdOf {
  static const ClassID& Get() { return C::StaticClassId(); }
};
template <class C>
struct PropertyClassIdOf<C, std::void_t<decltype(C::s_ClassID)>> {
  static const ClassID& Get() { return C::s_ClassID; }
};

template <class Class, class T>
void CPropertiesRegister::RegisterProperty(const char* name, typename PropertySetterOf<Class, T>::type setter,
                                           const char* defaultText) {
  static_assert(
      std::is_same_v<typename PropertySetterOf<Class, T>::type, typename GSetPropretyFunctor1<Class, T>::Setter>,
      "one setter type for the register and the functor");
  // The entry is made even when the functor is not: it then answers as an unregistered property.
  GSetPropretyFunctor1<Class, T>* functor = NewSetFunctor<GSetPropretyFunctor1<Class, T>>(setter);
  InsertProperty(PropertyClassIdOf<Class>::Get().GetId(), name, functor, defaultText);
}
