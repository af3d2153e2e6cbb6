#include "widgets/dataview/BindingText.h"

#include <cstring>

#include "widgets/dataview/decorators/CreateDecorator.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace Widgets::DataView {

namespace {

DataRequesterDecorator* ParseBetween(const char* text, char open, char close, KIV::TString<char>& inner, bool& ok) {
  ok = false;
  inner = "";
  if (text == nullptr) return nullptr;
  const char* first = std::strchr(text, open);
  const char* last = std::strrchr(text, close);
  if (first == nullptr || last == nullptr || last <= first) return nullptr;
  inner = KIV::TString<char>(first + 1, static_cast<int>(last - first - 1));
  ok = true;
  const KIV::TString<char> whole(text);
  DataRequesterDecorator* decorator =
      CreateDecorator(whole, static_cast<int>(first - text), static_cast<int>(last - text), true);
  if (decorator == nullptr && std::strchr(text, ',') != nullptr) ok = false;
  return decorator;
}

}  // namespace

DataRequesterDecorator* ParseModelBinding(const char* text, KIV::TString<char>& path, bool& ok) {
  if (text != nullptr && text[0] == '\\' && text[1] == '\\') {
    ok = false;
    path = "";
    return nullptr;
  }
  return ParseBetween(text, '{', '}', path, ok);
}

DataRequesterDecorator* ParseRequestBinding(const char* text, KIV::TString<char>& request, bool& ok) {
  return ParseBetween(text, '$', '$', request, ok);
}

}  // namespace Widgets::DataView
