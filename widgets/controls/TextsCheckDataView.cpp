#include "widgets/controls/TextsCheckDataView.h"

#include <new>

namespace Widgets::DataView {

namespace {
// Built when the program starts, with the model tree's own identifiers.
[[maybe_unused]] const ClassID& g_textsCheckId = TextsCheckDataView::StaticClassId();
}  // namespace

const ClassID& TextsCheckDataView::StaticClassId() {
  static const ClassID s_id(kClassName, nullptr);
  return s_id;
}

TextsCheckDataView::TextsCheckDataView() {
  AddChildByName("ErrorTexts", &errorTexts);
  errorTexts.Resize(kErrorTexts);
  errorsCount.value = 0;
  AddChildByName("ErrorsCount", &errorsCount);
}

IModel* TextsCheckDataView::Create() { return new (std::nothrow) TextsCheckDataView(); }

}  // namespace Widgets::DataView
