#pragma once
// UITextEntryResolverProperty<T>: a bound parameter of a text entry resolver. The property is named
// after the parameter; whenever a value arrives from its binding (or it is asked to apply the one it
// holds) it hands (parameter name, value) to its resolver's setter for T, which fills the parameter
// and shows the text again.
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
class ITextEntryResolverProperty {
 public:
  virtual ~ITextEntryResolverProperty() = default;
  // Hands the last value received to the resolver; nothing before a value arrived.
  virtual void Apply() = 0;
  // Reads the binding again.
  virtual void Refresh() = 0;
  virtual UIGenericInterfaceProperty* AsProperty() = 0;
};

namespace resolver_detail {
template <class T>
using Handed = std::conditional_t<std::is_class_v<T>, const T&, T>;
}

template <class T>
class UITextEntryResolverProperty : public ITextEntryResolverProperty, public UIProperty<T, resolver_detail::Handed<T>> {
  using Base = UIProperty<T, resolver_detail::Handed<T>>;

 public:
  using G = resolver_detail::Handed<T>;
  using Value = typename Base::Value;
  using Name = KIV::TString<char>;

  UITextEntryResolverProperty(const char* name, const Name& parameterName, ITextEntryParameterSink* owner)
      : Base(name), m_parameter(parameterName), m_sink(owner) {}
  // The parameter's name is the property's name too.
  UITextEntryResolverProperty(const char* parameterName, ITextEntryParameterSink* owner)
      : UITextEntryResolverProperty(parameterName, Name(parameterName != nullptr ? parameterName : ""), owner) {}

  // The value is kept as a copy (a text pointer as a copy of its text): a model that is destroyed or
  // a converter's shared result that is overwritten later cannot change what Apply hands on.
  void Set(G v) override {
    if constexpr (std::is_same_v<T, const char*>) {
      m_null = v == nullptr;
      m_lastPointer = v;
      if (v != m_text.c_str()) m_text = v != nullptr ? v : "";
      Base::Set(m_null ? nullptr : m_text.c_str());
    } else {
      Base::Set(v);
    }
    m_received = true;
    Apply();
  }
  void Apply() override {
    if (m_sink == nullptr || !m_received) return;
    if constexpr (std::is_same_v<T, const char*>) {
      m_sink->SetParameter(m_parameter, m_null ? static_cast<const char*>(nullptr) : m_text.c_str());
    } else {
      m_sink->SetParameter(m_parameter, this->value);
    }
  }
  void Refresh() override { this->RefreshBinding(nullptr); }
  UIGenericInterfaceProperty* AsProperty() override { return this; }

  // A reflected value that counts as unchanged (equal, or for a text pointer the same pointer) is not
  // applied again.
  void AssignFromMetadata(KIV::MetadataQueryResult& result) override {
    if (result.IsEmpty() || result.GetResult(0) == nullptr) return;
    const void* address = result.GetResult(0);
    if constexpr (std::is_same_v<T, const char*>) {
      const char* text = *static_cast<const char* const*>(address);
      if (m_received && text == m_lastPointer) return;
      Set(text);
    } else {
      Value incoming{};
      if (!ReadReflected(result, address, &incoming)) return;
      if (m_received && incoming == this->value) return;
      Set(incoming);
    }
  }

  const Name& GetParameterName() const { return m_parameter; }
  bool HasReceived() const { return m_received; }

 private:
  template <class W>
  static bool Converted(const W& reflected, Value* out) {
    WrappedProperty<W> temporary(reflected);
    const Value* read = nullptr;
    if (!PeekAs<Value>(&temporary, &read) || read == nullptr) return false;
    *out = *read;
    return true;
  }
  static bool ReadReflected(KIV::MetadataQueryResult& result, const void* address, Value* out) {
    const KIV::Metadata::Property* described = result.GetProperty();
    const int code = described != nullptr ? static_cast<int>(described->GetXmlType()) : -1;
    switch (code) {
      case KIV::Metadata::kXmlInt: return Converted(*static_cast<const int*>(address), out);
      case KIV::Metadata::kXmlReal: return Converted(*static_cast<const float*>(address), out);
      case KIV::Metadata::kXmlBool: return Converted(*static_cast<const bool*>(address), out);
      case KIV::Metadata::kXmlInt8:
        return Converted(static_cast<int>(*static_cast<const unsigned char*>(address)), out);
      default: *out = *static_cast<const Value*>(address); return true;
    }
  }

  Name m_parameter;
  ITextEntryParameterSink* m_sink;
  bool m_received = false;
  // The copy of a text value, whether it was null, and the pointer it came by (compared, never read).
  KIV::TString<char> m_text;
  bool m_null = true;
  const char* m_lastPointer = nullptr;
};

}  // namespace Widgets::DataView
