#pragma once
// UITextEntryResolverProperty<T>: a bound parameter of a text entry resolver. The property is named
// after the parameter; whenever a value arrives from its binding (or it is asked to apply the one it
// holds) it hands (parameter name, value) to its resolver's setter for T, which fills the parameter
// and shows the text again. A text pointer is kept as a copy: the model's own may not outlive the call.
#include <type_traits>

#include "genericlib/text/TextEntry.h"
#include "kiv/core/TString.h"
#include "widgets/dataview/UIProperty.h"

namespace Widgets::DataView {

// What the parameters of a resolver call: one setter per parameter type.
class ITextEntryParameterSink {
 public:
  using Name = KIV::TString<char>;
  virtual ~ITextEntryParameterSink() = default;
  virtual void SetParameter(const Name& name, int value) = 0;
  virtual void SetParameter(const Name& name, unsigned int value) = 0;
  virtual void SetParameter(const Name& name, float value) = 0;
  // Null leaves the parameter as it was.
  virtual void SetParameter(const Name& name, const char* value) = 0;
  virtual void SetParameter(const Name& name, const KIV::TString<char>& value) = 0;
  virtual void SetParameter(const Name& name, const TextLib::TextEntry& value) = 0;
};

// The untyped side the resolver keeps its parameters by.
class ITextEntryResolverParameter {
 public:
  virtual ~ITextEntryResolverParameter() = default;
  virtual void ApplyValue() = 0;
  virtual UIGenericInterfaceProperty* AsProperty() = 0;
};

namespace resolver_detail {
template <class T>
using Handed = std::conditional_t<std::is_class_v<T>, const T&, T>;
}

template <class T>
class UITextEntryResolverProperty : public UIProperty<T, resolver_detail::Handed<T>>, public ITextEntryResolverParameter {
  using Base = UIProperty<T, resolver_detail::Handed<T>>;

 public:
  using G = resolver_detail::Handed<T>;

  UITextEntryResolverProperty(const char* parameterName, ITextEntryParameterSink* sink)
      : Base(parameterName), m_parameter(parameterName != nullptr ? parameterName : ""), m_sink(sink) {}

  void Set(G v) override {
    if constexpr (std::is_same_v<T, const char*>) {
      m_null = v == nullptr;
      if (v != m_text.c_str()) m_text = v != nullptr ? v : "";
      Base::Set(m_null ? nullptr : m_text.c_str());
    } else {
      Base::Set(v);
    }
    ApplyValue();
  }
  void ApplyValue() override {
    if (m_sink == nullptr) return;
    if constexpr (std::is_same_v<T, const char*>) {
      m_sink->SetParameter(m_parameter, m_null ? static_cast<const char*>(nullptr) : m_text.c_str());
    } else {
      m_sink->SetParameter(m_parameter, this->value);
    }
  }
  UIGenericInterfaceProperty* AsProperty() override { return this; }
  const KIV::TString<char>& GetParameterName() const { return m_parameter; }

 private:
  KIV::TString<char> m_parameter;
  ITextEntryParameterSink* m_sink;
  // The copy of a text value, and whether the value was null.
  KIV::TString<char> m_text;
  bool m_null = true;
};

}  // namespace Widgets::DataView
