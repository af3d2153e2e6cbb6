#pragma once
// One member of every item of an array ('ExtractArray(Name){Riders}'): passes on an array whose
// items "0", "1", ... hold the member's value of each item, with "Count". A model that is no array
// counts as the only item.
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/decorators/TextDecorators.h"

namespace Widgets::DataView {

class ExtractArrayDecorator : public DataRequesterDecorator {
 public:
  explicit ExtractArrayDecorator(const DecoratorText64& memberPath);
  ~ExtractArrayDecorator() override;

  bool OnModelChanged(IModel* model) override;

  const DecoratorText64& GetMember() const { return member; }
  const GenericDataViewArray& GetResult() const { return result; }

 private:
  // Fills result from the items (count of them, item(i) giving each); the member models stay the
  // source's.
  template <class ItemAt>
  void Extract(unsigned count, ItemAt item);

  DecoratorText64 member;
  GenericDataViewArray result;
};

}  // namespace Widgets::DataView
