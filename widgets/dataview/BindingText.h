#pragma once
// The two binding forms of a descriptor property's value: a model path between braces
// ("{Player/Name}", "IsEmpty{Name}", "{Count}>3") and a metadata query between dollar signs
// ("$Game.Player.Name$"), each with the decorator the text names around it.
#include "kiv/core/TString.h"

namespace Widgets::DataView {

class DataRequesterDecorator;

// found: the text is a brace binding, path the text between the first "{" and the last "}" (a
// last "}" before the first "{" is none). A text beginning with two backslashes is never one; nor
// is a text holding a "," when no decorator could be read from it. The caller owns the decorator
// (null when the text names none).
DataRequesterDecorator* ParseBraceBinding(const char* text, KIV::TString<char>& path, bool& found);
// The same between the first and the last "$", without the backslash rule; the two signs must be
// less than 255 characters apart (the longest query a value holds).
DataRequesterDecorator* ParseDollarBinding(const char* text, KIV::TString<char>& path, bool& found);

// The names the framework's services give the two parsers.
inline DataRequesterDecorator* ParseModelBinding(const char* text, KIV::TString<char>& path, bool& ok) {
  return ParseBraceBinding(text, path, ok);
}
inline DataRequesterDecorator* ParseRequestBinding(const char* text, KIV::TString<char>& request, bool& ok) {
  return ParseDollarBinding(text, request, ok);
}

}  // namespace Widgets::DataView
