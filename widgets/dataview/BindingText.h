#pragma once
// The two binding forms of a descriptor property's value: a model path between braces
// ("{Player/Name}", "IsEmpty{Name}", "{Count}>3") and a data request between dollar signs
// ("$Ranking$"), each with the decorator the text names around it.
#include "kiv/core/TString.h"

namespace Widgets::DataView {

class DataRequesterDecorator;

// ok: the text is a model binding, path the text between the first "{" and the last "}". A text
// beginning with two backslashes is never one; nor is a text holding a "," when no decorator could
// be read from it. The caller owns the decorator (null when the text names none).
DataRequesterDecorator* ParseModelBinding(const char* text, KIV::TString<char>& path, bool& ok);
// The same between the first and the last "$", without the backslash rule.
DataRequesterDecorator* ParseRequestBinding(const char* text, KIV::TString<char>& request, bool& ok);

}  // namespace Widgets::DataView
