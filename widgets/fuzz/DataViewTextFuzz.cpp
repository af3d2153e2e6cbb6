// Fuzz target of the value models' text forms: any text into SetFromString of every creator's
// model (the text-entry parsers among them), then every registered converter from each filled model
// into a model of every creator's type. Nothing may crash, read out of bounds or leak.
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/WrappedProperty.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Widgets::DataView;
  if (size > 4096) return 0;
  static const bool s_registered = (RegisterDataViewConverters(), true);
  (void)s_registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  int count = 0;
  const DataViewCreator* creators = GetDataViewCreators(&count);
  std::vector<IModel*> filled;
  for (int i = 0; i < count; ++i) {
    IModel* model = creators[i].create();
    if (model == nullptr) continue;
    model->SetFromString(text.c_str());
    filled.push_back(model);
  }
  // The key-text and character-pointer converters read texts too.
  WrappedProperty<KIV::TString<char>> string{KIV::TString<char>(text.c_str())};
  filled.push_back(string.Clone());
  WrappedProperty<const KIV::TString<char>*> pointer(&string.value);
  for (IModel* source : filled) {
    for (int i = 0; i < count; ++i) {
      IModel* target = creators[i].create();
      if (target == nullptr) continue;
      target->Assign(source);
      target->Assign(&pointer);
      IModel* clone = target->Clone();
      delete clone;
      delete target;
    }
  }
  for (IModel* model : filled) delete model;
  return 0;
}
