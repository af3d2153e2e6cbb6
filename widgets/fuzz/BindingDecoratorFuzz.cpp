// Fuzz target of the binding texts: any text into CreateDecorator (the path taken as its first
// "{...}", or the whole text), then the decorator between a bound property and an int, a real, a
// text, an identifier and an array model. Nothing may crash, leak or overflow.
#include <cstdint>
#include <string>

#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/dataview/decorators/CreateDecorator.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace {

using namespace Widgets::DataView;
using TStr = KIV::TString<char>;

DataRequesterDecorator* Make(const std::string& text) {
  size_t open = text.find('{');
  size_t close = open != std::string::npos ? text.find('}', open) : std::string::npos;
  if (close == std::string::npos) {
    open = 0;
    close = text.size();
  }
  return CreateDecorator(TStr(text.c_str()), static_cast<int>(open), static_cast<int>(close), !text.empty());
}

// Every property form the decorators hand values to, bound through one decorator each.
template <class Property>
void Feed(const std::string& text, IModel& model) {
  Property property("P");
  property.SetDecorator(Make(text));
  property.BindModel(&model);
  model.SetChanged(true);
  model.Commit();
}

template <class Model>
void FeedAll(const std::string& text, Model& model) {
  Feed<UIProperty<int>>(text, model);
  Feed<UIProperty<float>>(text, model);
  Feed<UIProperty<bool>>(text, model);
  Feed<UIProperty<TStr>>(text, model);
  Feed<UIProperty<const char*>>(text, model);
  Feed<UIComplexProperty<TextLib::TextEntry>>(text, model);
  Feed<UIModelProperty<IModel*>>(text, model);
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
  WrappedProperty<const char*> nullText;
  WrappedProperty<CObjectId> id(CObjectId(text.c_str()));
  GenericDataViewArray rows(new GenericDataView());
  rows.Resize(3);
  for (unsigned i = 0; i < 3; ++i) {
    rows.GetItem(i)->AddChildByName("Name", new WrappedProperty<TStr>(TStr(text.c_str())));
    rows.GetItem(i)->AddChildByName("N", new WrappedProperty<int>(static_cast<int>(i)));
  }
  FeedAll(text, number);
  FeedAll(text, real);
  FeedAll(text, string);
  FeedAll(text, nullText);
  FeedAll(text, id);
  FeedAll(text, rows);
  return 0;
}
