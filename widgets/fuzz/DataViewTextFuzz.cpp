// Fuzz target of the value models' text forms: any text into SetFromString of every creator's
// model (the text-entry parsers among them), then every registered converter from each filled model
// into a model of every creator's type; then the same text into every bound-property form and into
// the elements of every list creator's array. Nothing may crash, read out of bounds or leak.
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/dataview/WrappedArray.h"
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

  // The bound properties' text forms, each bound to a value model so the write-back runs too.
  WrappedProperty<int> bound(0);
  const auto feed = [&](UIGenericInterfaceProperty& property) {
    property.BindModel(&bound);
    property.SetFromString(text.c_str());
    property.BindModel(nullptr);
  };
  {
    UIProperty<bool> b("b");
    UIProperty<int> i("i");
    UIInterfaceProperty<short> s("s");
    UIProperty<unsigned int> u("u");
    UIInterfaceProperty<unsigned char> uc("uc");
    UIProperty<float> f("f");
    UIInterfaceProperty<const char*> c("c");
    UIComplexProperty<KIV::TString<char>> t("t");
    UIComplexProperty<KIV::TString<char>, const char*> tc("tc");
    UIInterfaceProperty<KIV::TString<char>> tv("tv");
    UIComplexProperty<TextLib::TextEntry> e("e");
    UIInterfaceProperty<TextLib::TextEntry> ev("ev");
    UIComplexProperty<CObjectId> id("id");
    UIProperty<CObjectId> idv("idv");
    UIComplexProperty<KIV::GVector2> v2("v2");
    UIComplexProperty<KIV::GVector4> v4("v4");
    UIComplexProperty<KIV::GMatrix> m("m");
    UIModelProperty<IModel*> model("model");
    UIInterfaceProperty<StringArray<32>, const StringArray<32>&> l32("l32");
    UIInterfaceProperty<StringArray<64>, const StringArray<64>&> l64("l64");
    UIInterfaceProperty<StringArray<128>, const StringArray<128>&> l128("l128");
    UIInterfaceProperty<StringArray<256>, const StringArray<256>&> l256("l256");
    UIGenericInterfaceProperty* all[] = {&b,  &i,  &s,  &u,  &uc,    &f,   &c,   &t,   &tc,  &tv, &e,
                                         &ev, &id, &idv, &v2, &v4, &m, &model, &l32, &l64, &l128, &l256};
    for (UIGenericInterfaceProperty* property : all) feed(*property);
  }
  const DataViewCreator* lists = GetListDataViewCreators(&count);
  for (int i = 0; i < count; ++i) {
    auto* array = static_cast<IArrayModel*>(lists[i].create());
    if (array == nullptr) continue;
    array->Resize(2);
    array->GetItem(1)->SetFromString(text.c_str());
    IModel* clone = array->Clone();
    delete clone;
    delete array;
  }
  return 0;
}
