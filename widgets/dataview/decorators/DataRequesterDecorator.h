#pragma once
// A step between a model and the one requester it serves (a bound property): it computes a value
// from the changed model and forwards a model holding that value to the requester. The property that
// takes a decorator owns it and sets itself as the decorated requester.
#include "widgets/dataview/IModel.h"

namespace Widgets::DataView {

class DataRequesterDecorator : public IDataRequester {
 public:
  void RequestChildViewData(void* argument) override { (void)argument; }
  void RequestData(void* argument) override { (void)argument; }
  // The decorated requester's answer for model; false without one.
  virtual bool Forward(IModel* model) { return decorated != nullptr ? decorated->OnModelChanged(model) : false; }
  void SetDecorated(IDataRequester* requester) { decorated = requester; }
  IDataRequester* GetDecorated() const { return decorated; }

 protected:
  IDataRequester* decorated = nullptr;
};

}  // namespace Widgets::DataView
