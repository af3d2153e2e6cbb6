#pragma once
// TStringConverter<T>: a short-lived parser that turns a text from a descriptor or a script into a
// value of type T for a set-from-text operation; built from the text, read once, let go.
#include <cstdlib>
#include <cstring>

#include "genericlib/math/GMatrix.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"
#include "widgets/dataview/WrappedProperty.h"

namespace Widgets::DataView {

template <class T>
class TStringConverter;

template <>
class TStringConverter<KIV::TString<char>> {
 public:
  explicit TStringConverter(const char* text) : m_value(text != nullptr ? text : "") {}
  KIV::TString<char> Get() const { return m_value; }

 private:
  KIV::TString<char> m_value;
};

template <int N>
class TStringConverter<FixedString<N>> {
 public:
  explicit TStringConverter(const char* text) : m_value(text != nullptr ? text : "") {}
  const FixedString<N>& Get() const { return m_value; }

 private:
  FixedString<N> m_value;
};

// The flag and the number are read from the work value, as the engine parsed it.
template <>
class TStringConverter<bool> {
 public:
  explicit TStringConverter(const char* text) { m_work.FromString(text != nullptr ? text : "", KIV::kVariantBool); }
  const KIV::GVariant& GetVariant() const { return m_work; }

 private:
  KIV::GVariant m_work;
};

template <>
class TStringConverter<float> {
 public:
  explicit TStringConverter(const char* text) { m_work.FromString(text != nullptr ? text : "", KIV::kVariantReal); }
  const KIV::GVariant& GetVariant() const { return m_work; }

 private:
  KIV::GVariant m_work;
};

// Up to 16 numbers separated by spaces, row by row from the identity; an item that is no number
// gives 0, missing ones keep the identity, further ones are ignored.
template <>
class TStringConverter<KIV::GMatrix> {
 public:
  explicit TStringConverter(const char* text) : m_value(KIV::GMatrix::IDENTITY) {
    const char* at = text != nullptr ? text : "";
    for (int i = 0; i < 16; ++i) {
      while (*at == ' ') ++at;
      if (*at == '\0') break;
      const char* end = std::strchr(at, ' ');
      const KIV::TString<char> item(at, end != nullptr ? static_cast<int>(end - at) : static_cast<int>(std::strlen(at)));
      m_value.m[i / 4][i % 4] = static_cast<float>(std::atof(item.c_str()));
      if (end == nullptr) break;
      at = end;
    }
  }
  const KIV::GMatrix& Get() const { return m_value; }

 private:
  KIV::GMatrix m_value;
};

// A pointer cannot be given as text.
template <>
class TStringConverter<IModel*> {
 public:
  explicit TStringConverter(const char*) {}
  IModel* Get() const { return nullptr; }
};
template <>
class TStringConverter<ISkinManager*> {
 public:
  explicit TStringConverter(const char*) {}
  ISkinManager* Get() const { return nullptr; }
};

}  // namespace Widgets::DataView
