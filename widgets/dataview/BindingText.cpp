/*
 * Cuts the path or query out of a binding text and has CreateDecorator read what stands around it.
 * Both public parsers share ParseBetween and differ in their signs, the length limit and the
 * backslash rule.
 */
#include "widgets/dataview/BindingText.h"

#include <cstring>

#include "widgets/dataview/decorators/CreateDecorator.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace Widgets::DataView {

namespace {

// The longest text a fixed 256-character string holds.
constexpr long kMaxDollarSpan = 255;

DataRequesterDecorator* ParseBetween(const char* text, char open, char close, long maxSpan, KIV::TString<char>& inner,
                                     bool& found) {
  found = false;
  inner = "";
  if (text == nullptr) return nullptr;
  const char* first = std::strchr(text, open);
  const char* last = std::strrchr(text, close);
  // In "IsEmpty{Name}" the braces stand at 7 and 12, so inner takes the 4 characters from 8 on. A
  // lone "$" is both first and last and is refused here.
  if (first == nullptr || last == nullptr || last <= first) return nullptr;
  // A maxSpan of 0 means no limit.
  if (maxSpan > 0 && last - first >= maxSpan) return nullptr;
  inner = KIV::TString<char>(first + 1, static_cast<int>(last - first - 1));
  found = true;
  const KIV::TString<char> whole(text);
  DataRequesterDecorator* decorator =
      CreateDecorator(whole, static_cast<int>(first - text), static_cast<int>(last - text), true);
  // inner keeps its text when found turns false here, so callers must test found, not the path.
  if (decorator == nullptr && std::strchr(text, ',') != nullptr) found = false;
  return decorator;
}

}  // namespace

DataRequesterDecorator* ParseBraceBinding(const char* text, KIV::TString<char>& path, bool& found) {
  if (text != nullptr && text[0] == '\\' && text[1] == '\\') {
    found = false;
    path = "";
    return nullptr;
  }
  return ParseBetween(text, '{', '}', 0, path, found);
}

DataRequesterDecorator* ParseDollarBinding(const char* text, KIV::TString<char>& path, bool& found) {
  return ParseBetween(text, '$', '$', kMaxDollarSpan, path, found);
}

}  // namespace Widgets::DataView
