#pragma once
// The television's standings of the category chosen on its list ("RESULTS_INFO_FOCUS"), in
// "ResultsDataView": a row of "Sources" per rider after the last ended event, with his move since
// the event before.
#include "screens/common/PageContract.h"

class CareerTVChampResultsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerTVChampResultsController"
  static constexpr const char* kDataView = "ResultsDataView";

  explicit CareerTVChampResultsController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }

  bool Fill();
};
