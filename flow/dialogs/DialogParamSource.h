#pragma once
// Where the parameters of a dialog raised by a menu state get their values: the macro controller's
// data-query module first, then a metadata query of the source name.
//
// A data-query module is asked with Query(source, text): the first argument is the source name
// (const char*), the second the KIV::TString<char16_t> that receives the text; true when it answered.
#include "kiv/core/TString.h"

class CMacroController;

namespace KIV {
class MetadataRegistryContext;
}

// The module's text for the source; false without a controller, a module or an answer.
bool DialogQueryModuleText(CMacroController* controller, const char* source, KIV::TString<char16_t>& out);
// The first value the source names in the context, as text; false (out empty) when nothing is found or
// it cannot be printed.
bool DialogQueryMetadataText(const KIV::MetadataRegistryContext* context, const char* source,
                             KIV::TString<char>& out);
