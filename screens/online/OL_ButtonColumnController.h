#pragma once
// OL_ButtonColumnController: what the lobby's and the spectator page's button columns share: the
// moves ("GO_BACK" closes the invitations' drop-down or asks to go back, "INVITE" opens it, "LEFT"
// and "RIGHT" go to the page's root while it is closed), the drop-down's flag in the column's data
// view, and the filling of one button of its "Buttons" list. Both listen to the online manager and
// the session while they live.
#include "genericlib/IObject.h"
#include "screens/online/OL_BaseController.h"

namespace Widgets::DataView {
class IModel;
}

class OL_ButtonColumnController : public OL_BaseController, public IObject {
 public:
  OL_ButtonColumnController(const ViewControllerCreationArgs& args, const char* dataViewId);
  ~OL_ButtonColumnController() override;

  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  void SetDropDownOpen(bool open);
  bool IsDropDownOpen() const { return m_bDropDownOpen != 0; }

 protected:
  // The column's button at a place of its list, or the one answering `response`; null without it.
  Widgets::DataView::IModel* ButtonAt(unsigned index) const;
  Widgets::DataView::IModel* ButtonFor(const char* response) const;
  // A button's "State" (or a flag such as "Visible") set and the column's view committed; nothing
  // without the button.
  void SetButtonState(Widgets::DataView::IModel* button, const char* state) const;
  void SetButtonFlag(Widgets::DataView::IModel* button, const char* property, bool value) const;
  void CommitView() const;

 private:
  const char* m_DataViewId;
  KIV::uint8 m_bDropDownOpen = 0;
};
