// Fuzz target of the property values of page descriptors: any text through the model-binding and
// the data-request parsers, and each decorator they give between bound properties of every value
// form and an int, a real, a text and an array model. Nothing may crash, leak or overflow.
#include <cstdint>
#include <string>

#include "widgets/dataview/BindingText.h"
#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace {

using namespace Widgets::DataView;
using TStr = KIV::TString<char>;

template <class Property>
void Feed(DataRequesterDecorator* (*parse)(const char*, TStr&, bool&), const std::string& text, IModel& model) {
  TStr inner;
  bool ok = false;
  DataRequesterDecorator* decorator = parse(text.c_str(), inner, ok);
  Property property("P");
  property.SetDecorator(decorator);
  property.BindModel(&model);
  model.SetChanged(true);
  model.Commit();
}

template <class Model>
void FeedAll(const std::string& text, Model& model) {
  for (auto* parse : {&ParseModelBinding, &ParseRequestBinding}) {
    Feed<UIProperty<int>>(parse, text, model);
    Feed<UIProperty<float>>(parse, text, model);
    Feed<UIProperty<bool>>(parse, text, model);
    Feed<UIProperty<TStr>>(parse, text, model);
    Feed<UIComplexProperty<TextLib::TextEntry>>(parse, text, model);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  static const bool s_registered = (RegisterDataViewConverters(), true);
  (void)s_registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  WrappedProperty<int> number(static_cast<int>(size) - 7);
  WrappedProperty<float> real(static_cast<float>(size) * 0.37f - 3.0f);
  WrappedProperty<TStr> string(TStr(text.c_str()));
  FeedAll(text, number);
  FeedAll(text, real);
  FeedAll(text, string);
  GenericDataViewArray array(new WrappedProperty<int>(3));
  array.Resize(static_cast<unsigned>(size % 5));
  FeedAll(text, array);
  return 0;
}
