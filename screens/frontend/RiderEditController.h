#pragma once
// RiderEditController: the custom rider's name, surname and nickname ("RiderEditDV"), shown while the
// rider is made ("IsCreating") or edited later. Each edit action raises a text dialog; the entered
// text goes into the profile and the three names are shown again.
#include "flow/dialogs/AsyncMessageResponse.h"
#include "screens/common/PageContract.h"

class RiderEditController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "RiderEditController"
  explicit RiderEditController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  ~RiderEditController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  // Applies the dialog's answer, when it is an entered text.
  void Update(float frameTime) override;
  // The names again from the profile, and "IsCreating".
  virtual void Refresh();

  // Where the page's text dialogs answer.
  AsyncMessageResponse& GetResponse() { return m_response; }
  const CObjectId& GetEditedDialog() const { return m_editedDialog; }
  bool IsCreating() const { return m_creating; }

 private:
  AsyncMessageResponse m_response;
  CObjectId m_editedDialog;
  bool m_creating = false;
};
