#pragma once
// Typed property setters of the classes that are created by name from descriptors (menu machines,
// menu states, automation items), and their registration in a CPropertiesRegister.
//
// GSetPropretyFunctor1<C, T> turns a value text into a call of a setter member of C taking a T:
//   text (KIV::TString<char>)   the text itself
//   CObjectId                   an identifier: "0x" and 16 hexadecimal digits, else a name (hashed)
//   bool, int, unsigned, float  the engine's variant reading of the text
//   CsvStringList<N>            comma-separated texts (trimmed, no empty tokens) cut to N - 1 characters
//   CsvUIntList                 comma-separated unsigned numbers
//
// The register hands the object as an untyped pointer: the pointer to the root class of the family
// (the class named by C::PropertyRoot when C declares it, else C), which the setter turns back into C.
// Factories therefore pass a State* for every menu state class and a MenuFSM* for menu machines.
#include <type_traits>

#include "genericlib/text/CsvList.h"
#include "genericlib/CObjectId.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "genericlib/properties/SetFunctor.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"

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

template <class T>
inline constexpr bool kUnsupported = false;

}  // namespace set_property_detail

// The value a text gives for an argument of type T.
template <class T>
T PropertyValueFromText(const char* text) {
  if (text == nullptr) text = "";
  if constexpr (std::is_same_v<T, KIV::TString<char>>) {
    KIV::GVariant variant;
    variant.FromString(text, KIV::kVariantString);
    return variant.GetType() == KIV::kVariantString ? variant.GetString() : KIV::TString<char>();
  } else if constexpr (std::is_same_v<T, CObjectId>) {
    KIV::GVariant variant;
    variant.FromString(text, KIV::kVariantObjectId);
    return variant.GetType() == KIV::kVariantObjectId ? variant.GetId() : KIV::GVariant::s_id;
  } else if constexpr (std::is_same_v<T, bool>) {
    KIV::GVariant variant;
    variant.FromString(text, KIV::kVariantBool);
    return variant.GetBool();
  } else if constexpr (std::is_same_v<T, int>) {
    KIV::GVariant variant;
    variant.FromString(text, KIV::kVariantInt);
    return variant.GetInt();
  } else if constexpr (std::is_same_v<T, unsigned int>) {
    KIV::GVariant variant;
    variant.FromString(text, KIV::kVariantUInt);
    return variant.GetUInt();
  } else if constexpr (std::is_same_v<T, float>) {
    KIV::GVariant variant;
    variant.FromString(text, KIV::kVariantReal);
    return variant.GetReal();
  } else if constexpr (set_property_detail::IsCsvStringList<T>::value || std::is_same_v<T, CsvUIntList>) {
    return T(text);
  } else {
    static_assert(set_property_detail::kUnsupported<T>, "no text conversion for this argument type");
    return T();
  }
}

template <class C, class T>
class GSetPropretyFunctor1 : public GSetFunctor {
 public:
  using Argument = std::conditional_t<std::is_scalar_v<T>, T, const T&>;
  using Setter = void (C::*)(Argument);
  using Root = typename PropertyTargetRoot<C>::type;
  static_assert(std::is_base_of_v<Root, C>, "the root of a property family is a base of its classes");

  explicit GSetPropretyFunctor1(Setter setter) : m_setter(setter) {}

  void operator()(const char* text) override {
    if (m_pObject == nullptr || m_setter == nullptr) return;
    (m_pObject->*m_setter)(PropertyValueFromText<T>(text));
  }
  void SetTargetObject(void* object) override { m_pObject = static_cast<C*>(static_cast<Root*>(object)); }
  GSetFunctor* Clone() const override {
    GSetPropretyFunctor1* copy = NewSetFunctor<GSetPropretyFunctor1>(m_setter);
    if (copy != nullptr) copy->m_pObject = m_pObject;
    return copy;
  }
  void SetSetter(Setter setter) { m_setter = setter; }
  C* GetTargetObject() const { return m_pObject; }

 private:
  C* m_pObject = nullptr;
  Setter m_setter;
};

// Registers (or replaces) the property name of class C (identified by C::s_ClassID) with its setter
// and default text. False when the setter could not be allocated.
template <class C, class T>
bool RegisterProperty(CPropertiesRegister& propertiesRegister, const char* name,
                      typename GSetPropretyFunctor1<C, T>::Setter setter, const char* defaultText) {
  GSetPropretyFunctor1<C, T>* functor = NewSetFunctor<GSetPropretyFunctor1<C, T>>(setter);
  if (functor == nullptr) return false;
  propertiesRegister.InsertProperty(C::s_ClassID.GetId(), name, functor, defaultText);
  return true;
}
