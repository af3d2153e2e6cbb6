#include "flow/dialogs/DialogParamSource.h"

#include "flow/macro/MacroController.h"
#include "genericlib/modules/DataQueryModule.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/Type.h"

bool DialogQueryModuleText(CMacroController* controller, const char* source, KIV::TString<char16_t>& out) {
  if (controller == nullptr || source == nullptr) return false;
  auto* module = dynamic_cast<IDataQueryModule*>(controller->FindModule(IDataQueryModule::s_ClassID));
  if (module == nullptr) return false;
  KIV::TString<char16_t> text;
  if (!module->Query(const_cast<char*>(source), &text)) return false;
  out = text;
  return true;
}

bool DialogQueryMetadataText(const KIV::MetadataRegistryContext* context, const char* source,
                             KIV::TString<char>& out) {
  out.Clear();
  if (source == nullptr || source[0] == '\0') return false;
  KIV::MetadataQuery query(source, context);
  KIV::MetadataQueryResult result;
  if (!query.IsValid() || !query.Execute(result) || result.IsEmpty()) return false;
  const KIV::Metadata::Property* property = result.GetProperty();
  const KIV::Metadata::Type* type = property != nullptr ? property->GetTypeHandler() : nullptr;
  if (type == nullptr) return false;
  char buffer[512];
  if (!type->ToString(result.GetResult(0), buffer, static_cast<int>(sizeof(buffer)), property)) return false;
  out.Assign(buffer);
  return true;
}
