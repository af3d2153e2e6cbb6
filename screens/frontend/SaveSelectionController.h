#pragma once
// SaveSelectionController: the controller of the save-slot selection page. It hands the page's
// actions ("UP", "DOWN", "ACCEPT", "BACK") to the view of the open selection.
#include "screens/common/PageContract.h"

class SaveSelectionController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "SaveSelectionController"
  explicit SaveSelectionController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
};
