#pragma once
// DataView::TextsCheckDataView: the problems a page's check found, for the page to show: 25 error
// texts under "ErrorTexts" (with their own "Count") and the number found under "ErrorsCount". The
// page that runs the check fills both.
#include "genericlib/ClassID.h"
#include "genericlib/text/TextEntry.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedArray.h"
#include "widgets/dataview/WrappedProperty.h"

namespace Widgets::DataView {

class TextsCheckDataView : public IModel {
 public:
  static constexpr unsigned kErrorTexts = 25;

  TextsCheckDataView();
  TextsCheckDataView(const TextsCheckDataView&) = delete;
  TextsCheckDataView& operator=(const TextsCheckDataView&) = delete;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // A new default view, for the data-view creators by class name.
  static IModel* Create();
  static constexpr const char* kClassName = "TextsCheckDataView";

  WrappedArrayProperty<TextLib::TextEntry, WrappedProperty<TextLib::TextEntry>> errorTexts;
  WrappedProperty<unsigned int> errorsCount;
};

}  // namespace Widgets::DataView
