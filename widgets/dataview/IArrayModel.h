#pragma once
// IArrayModel: a model holding a numbered list of items.
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/ModelIds.h"

namespace Widgets::DataView {

class IArrayModel : public IModel {
 public:
  const ClassID& GetClassID() const override;
  const CObjectId& GetValueTypeId() const override { return ArrayTypeId(); }
  virtual unsigned GetCount() const = 0;
  virtual void Resize(unsigned count) = 0;
  // Null when index is not below the count.
  virtual IModel* GetItem(unsigned index) const = 0;
  virtual void SwapItems(unsigned a, unsigned b) = 0;
  // A segment of decimal digits selects the element of that index (null past the count); any other
  // segment is a child name.
  IModel* ResolveSegment(const char* segment) override;
};

}  // namespace Widgets::DataView
