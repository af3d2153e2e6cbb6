#pragma once
// The decorator a binding text asks for, next to its model path: a name before the path
// ('IsEmpty{Player/Name}', 'Printf(%03d){Count}'), a map list after it ('{State}[0]=off [1]=on') or
// an operator on either side ('{Count}>3', '10-{Lap}'). At most one decorator per text.
#include "kiv/core/TString.h"

namespace Widgets::DataView {

class DataRequesterDecorator;

// openPos and closePos are the positions of the delimiters that open and close the path in text;
// hasPath tells whether the binding code found one. The caller owns the result; null when the text
// names no decorator.
DataRequesterDecorator* CreateDecorator(const KIV::TString<char>& text, int openPos, int closePos, bool hasPath);

}  // namespace Widgets::DataView
