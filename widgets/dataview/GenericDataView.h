#pragma once
// GenericDataView: a model that holds nothing but named children, and owns them: removing a child
// deletes it, and so does the view's destruction.
#include "widgets/dataview/IModel.h"

namespace Widgets::DataView {

class GenericDataView : public IModel {
 public:
  GenericDataView() = default;
  // Deletes every child.
  ~GenericDataView() override;
  GenericDataView(const GenericDataView&) = delete;
  GenericDataView& operator=(const GenericDataView&) = delete;

  const ClassID& GetClassID() const override;
  // The argument is resolved as a path; the found model, when it is a child of this view, is removed
  // and deleted.
  bool RemoveChild(const char* path) override;
  // Deletes the child when it was one.
  bool RemoveChild(IModel* child) override;
  IModel* Clone() const override;
};

}  // namespace Widgets::DataView
