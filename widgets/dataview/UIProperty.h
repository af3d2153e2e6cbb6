#pragma once
// The typed bound properties. UIInterfaceProperty<T, G, S> keeps no value: it hands values to its
// owner through a setter functor and reads them through a getter functor (G is the type they are
// handed in: T, or a const reference to it; S is carried for the owner's registration only).
// UIProperty stores its value; UIComplexProperty is the stored form of compound values;
// UIModelProperty hands the bound node itself to its owner.
//
// A value set from code goes to the setter and is written back into the bound model; a value that
// came from the model goes to the setter only, never back.
#include <type_traits>

#include "genericlib/text/CsvList.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/dataview/TStringConverter.h"
#include "widgets/dataview/UIGenericInterfaceProperty.h"
#include "widgets/dataview/WrappedProperty.h"

namespace Widgets::DataView {

namespace property_detail {


// How a property of type T is set from text.
template <class T>
struct TextRule {
  static T Parse(const char* text) {
    T value = ValueTraits<T>::Default();
    ValueTraits<T>::Parse(text, value);
    return value;
  }
};
template <>
struct TextRule<short> {
  static short Parse(const char* text) {
    return static_cast<short>(wrapped_detail::ParseVariant(text, KIV::kVariantInt).GetInt());
  }
};
// The text itself, valid only while the property hands it on.
template <>
struct TextRule<const char*> {
  static const char* Parse(const char* text) { return text; }
};
template <>
struct TextRule<KIV::GMatrix> {
  static KIV::GMatrix Parse(const char* text) { return TStringConverter<KIV::GMatrix>(text).Get(); }
};
template <>
struct TextRule<IModel*> {
  static IModel* Parse(const char* text) { return TStringConverter<IModel*>(text).Get(); }
};
template <>
struct TextRule<ISkinManager*> {
  static ISkinManager* Parse(const char* text) { return TStringConverter<ISkinManager*>(text).Get(); }
};
// Comma-separated items, each trimmed; empty items skipped.
template <int N>
struct StringArrayRule {
  static StringArray<N> Parse(const char* text) { return CsvStringList<N>(text != nullptr ? text : "").GetItems(); }
};
template <>
struct TextRule<StringArray<32>> : StringArrayRule<32> {};
template <>
struct TextRule<StringArray<64>> : StringArrayRule<64> {};
template <>
struct TextRule<StringArray<128>> : StringArrayRule<128> {};
template <>
struct TextRule<StringArray<256>> : StringArrayRule<256> {};

// The value Get answers without a getter: one per type, never changed.
template <class T>
const T& DefaultOf() {
  static const T s_default{};
  return s_default;
}

template <>
inline const CObjectId& DefaultOf<CObjectId>() {
  static const CObjectId s_empty = IModel::KeyOf(nullptr);
  return s_empty;
}

}  // namespace property_detail

template <class T, class G = T, class S = T>
class UIInterfaceProperty : public UIGenericInterfaceProperty {
 public:
  using Value = std::remove_cvref_t<T>;
  using SetterFunctor = KIV::GFunctor1<G>;
  using GetterFunctor = KIV::GRetFunctor<G>;

  explicit UIInterfaceProperty(const char* name) : UIGenericInterfaceProperty(name) {}
  ~UIInterfaceProperty() override {
    delete setter;
    delete getter;
  }

  // The first binding stays: a property already given a setter (getter) ignores the next one.
  template <class Class>
  void BindSetter(Class* owner, void (Class::*member)(G)) {
    if (setter != nullptr) return;
    auto* functor = new UIPropertyFunctor1C<Class, G>(member);
    functor->SetOwner(owner);
    setter = functor;
  }
  template <class Class>
  void BindGetter(Class* owner, G (Class::*member)()) {
    if (getter != nullptr) return;
    auto* functor = new UIPropertyFunctorR<Class, G>(member);
    functor->SetOwner(owner);
    getter = functor;
  }

  // With a setter: hands v to it, then writes v back. Without one: nothing.
  virtual void Set(G v) {
    if (setter == nullptr) return;
    (*setter)(v);
    WriteValueBack(v);
    NotifyListeners();
  }
  virtual bool HasValue() const { return getter != nullptr; }
  virtual G Get() {
    if (getter != nullptr) return getter->Call();
    return property_detail::DefaultOf<Value>();
  }

  bool OnModelChanged(IModel* m) override {
    if (PassToDecorator(m)) return true;
    inDecorator = false;
    if (m == nullptr || m->IsNull()) return false;
    const Value* read = nullptr;
    if (!PeekAs<Value>(m, &read)) return true;
    // A converted read lives in a scratch shared by all readers of the type: take a copy first.
    const Value value = *read;
    if (setter != nullptr) {
      (*setter)(value);
      NotifyListeners();
    } else {
      Set(value);
    }
    return true;
  }

  void SetFromString(const char* text) override {
    if constexpr (std::is_same_v<Value, CObjectId> && std::is_reference_v<G>) {
      // The variant form: "0x" and sixteen hex digits is the identifier itself, any other text a name.
      Set(wrapped_detail::ParseVariant(text, KIV::kVariantObjectId).GetId());
    } else {
      Set(property_detail::TextRule<Value>::Parse(text));
    }
  }

  // The first value of the result, as the model its metadata type code describes; an empty result
  // changes nothing.
  void AssignFromMetadata(KIV::MetadataQueryResult& result) override {
    if (result.IsEmpty() || result.GetResult(0) == nullptr) return;
    const void* address = result.GetResult(0);
    const KIV::Metadata::Property* described = result.GetProperty();
    const int code = described != nullptr ? static_cast<int>(described->GetXmlType()) : -1;
    switch (code) {
      case KIV::Metadata::kXmlInt: Deliver(WrappedProperty<int>(*static_cast<const int*>(address))); break;
      case KIV::Metadata::kXmlReal: Deliver(WrappedProperty<float>(*static_cast<const float*>(address))); break;
      case KIV::Metadata::kXmlBool: Deliver(WrappedProperty<bool>(*static_cast<const bool*>(address))); break;
      case KIV::Metadata::kXmlInt8:
        Deliver(WrappedProperty<int>(static_cast<int>(*static_cast<const unsigned char*>(address))));
        break;
      case KIV::Metadata::kXmlUInt64: Deliver(WrappedProperty<CObjectId>(*static_cast<const CObjectId*>(address))); break;
      default:
        if constexpr (std::is_same_v<Value, const char*>) {
          Deliver(WrappedProperty<const char*>(*static_cast<const char* const*>(address)));
        } else {
          Deliver(WrappedProperty<Value>(*static_cast<const Value*>(address)));
        }
        break;
    }
  }

  SetterFunctor* GetSetter() const { return setter; }
  GetterFunctor* GetGetter() const { return getter; }

 protected:
  // A model on its way in goes through the decorator first, which hands the transformed value back
  // to this property; true when it took the model.
  bool PassToDecorator(IModel* m) {
    if (decorator == nullptr || inDecorator) return false;
    inDecorator = true;
    decorator->OnModelChanged(m);
    inDecorator = false;
    return true;
  }
  void WriteValueBack(G v) {
    if (model == nullptr || decorator != nullptr) return;
    WrappedProperty<Value> temporary(v);
    WriteBack(temporary);
  }
  template <class Model>
  void Deliver(Model&& temporary) {
    temporary.SetChanged(true);
    OnModelChanged(&temporary);
  }

  SetterFunctor* setter = nullptr;
  GetterFunctor* getter = nullptr;
};

template <class T, class G = T, class S = T>
class UIProperty : public UIInterfaceProperty<T, G, S> {
  using Base = UIInterfaceProperty<T, G, S>;

 public:
  using Value = typename Base::Value;

  // Starts at the type's default; a matrix starts at zero.
  explicit UIProperty(const char* name) : Base(name), value(property_detail::DefaultOf<Value>()) {}
  UIProperty(const char* name, const Value& initial) : Base(name), value(initial) {}

  // Without a setter the value is stored, written back, and the listeners are told.
  void Set(G v) override {
    if (this->setter != nullptr) {
      Base::Set(v);
      return;
    }
    value = v;
    this->WriteValueBack(value);
    this->NotifyListeners();
  }
  bool HasValue() const override { return true; }
  G Get() override {
    if (this->getter != nullptr) return this->getter->Call();
    return value;
  }
  const Value& GetStored() const { return value; }

 protected:
  Value value;
};

template <class T, class S = T>
class UIComplexProperty : public UIProperty<T, const T&, S> {
 public:
  using UIProperty<T, const T&, S>::UIProperty;
};

template <class T>
class UIModelProperty;

// Hands the bound node itself to the owner: no conversion, no null test, no fallback.
template <>
class UIModelProperty<IModel*> : public UIInterfaceProperty<IModel*, IModel*, IModel*> {
 public:
  using UIInterfaceProperty::UIInterfaceProperty;

  bool OnModelChanged(IModel* m) override {
    if (PassToDecorator(m)) return true;
    if (setter != nullptr) (*setter)(m);
    inDecorator = false;
    return true;
  }
};

}  // namespace Widgets::DataView
