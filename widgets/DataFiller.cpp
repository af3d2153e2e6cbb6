/*
 * Turns descriptor keys into writes on data models. Registration ties three key names to setters
 * of DataFiller; when a key is applied, its setter receives the list of texts, looks up the model
 * by the first one and acts on it with the rest. Too few texts or a failed lookup end the call
 * without a change. The test filler is registered separately, on the page factory, where
 * FillFunction can reach it by name.
 */
#include "widgets/DataFiller.h"

#include <cstdlib>

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/descriptors/PageFactory.h"

namespace Widgets {

const ClassID& DataFillerClassId() {
  static const ClassID s_id("DataFiller", &PluginClassId());
  return s_id;
}

void DataFiller::Resize(const DataView::StringArray<256>& values) {
  if (values.Count() < 2) return;
  // The cast covers two cases at once: a path that leads nowhere stays null, and a model that is
  // no array becomes null.
  auto* array = dynamic_cast<DataView::IArrayModel*>(FindInProvider(values[0].c_str()));
  if (array == nullptr) return;
  // The leading digits of the count; a text that is no number gives 0.
  const long count = std::strtol(values[1].c_str(), nullptr, 10);
  // A negative count is cut to 0 before the cast; "-3" would otherwise turn into a huge unsigned
  // size.
  array->Resize(count > 0 ? static_cast<unsigned>(count) : 0u);
}

void DataFiller::Fill(const DataView::StringArray<256>& values) {
  if (values.Count() < 2) return;
  if (DataView::IModel* model = FindInProvider(values[0].c_str())) model->SetFromString(values[1].c_str());
}

void DataFiller::FillFunction(const DataView::StringArray<64>& values) {
  if (values.Count() < 2) return;
  DataView::IModel* model = FindInProvider(values[0].c_str());
  Descriptors::CPageFactory* factory = Descriptors::CPageFactory::GetInstance();
  if (model == nullptr || factory == nullptr) return;
  // A missing third text is passed as an empty argument, so the filler gets a valid string either
  // way.
  factory->ApplyFillFunction(CObjectId(values[1].c_str()), model, values.Count() > 2 ? values[2].c_str() : "");
}

namespace {

template <class T>
void Enter(CPropertiesRegister& r, const char* name, typename GSetPropretyFunctor1<DataFiller, T>::Setter setter) {
  auto* functor = NewSetFunctor<GSetPropretyFunctor1<DataFiller, T>>(setter);
  if (functor != nullptr) r.InsertProperty(DataFillerClassId().GetId(), name, functor, CPropertiesRegister::kNullValue);
}

class TestFiller : public Descriptors::IDataViewFiller {
 public:
  void Fill(DataView::IModel* model, const char*) override {
    static const CObjectId kTextEntry("textentry");
    // A model of another value type is left as it is.
    if (model == nullptr || !(model->GetValueTypeId() == kTextEntry)) return;
    model->SetFromString("FILL_TEST");
    model->SetChanged(true);
  }
};

}  // namespace

void RegisterDataFillerProperties(CPropertiesRegister& r) {
  using List = DataView::StringArray<256>;
  Enter<List>(r, "Resize", &DataFiller::Resize);
  Enter<List>(r, "Fill", &DataFiller::Fill);
  Enter<DataView::StringArray<64>>(r, "FillFunction", &DataFiller::FillFunction);
}

void RegisterTestFiller() {
  // Static, so the pointer handed to the factory stays valid after this function returns. The
  // factory must exist by then, or nothing is registered.
  static TestFiller s_filler;
  if (Descriptors::CPageFactory* factory = Descriptors::CPageFactory::GetInstance()) {
    factory->RegisterFiller(&s_filler, CObjectId("FillTest"));
  }
}

}  // namespace Widgets
