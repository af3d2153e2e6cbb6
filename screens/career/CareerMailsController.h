#pragma once
// The laptop's mail box ("CareerMailData"): one row of "MailHistory" per mail, the newest first
// (title, sender, read or not); the focused mail's details beside the list. Moving the focus off a
// mail and leaving the page with "BACK" mark the mail the player looked at as read; opening the
// page clears the laptop's mail notification.
#include "screens/common/PageContract.h"

class ICareerMailsModule;

class CareerMailsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerMailsController"
  static constexpr const char* kDataView = "CareerMailData";
  static constexpr const char* kMailList = "MailFocusChanged";

  explicit CareerMailsController(const ViewControllerCreationArgs& args);
  ~CareerMailsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool Fill();
  // -1 while no mail has had the focus.
  int GetFocusedMail() const { return m_iFocusedMail; }

 private:
  void OnItemChanged(Widgets::ListEventParam& param);
  void FillDetails(Widgets::DataView::IModel* view, ICareerMailsModule& mails, KIV::uint32 index);
  void MarkRead(ICareerMailsModule& mails, Widgets::DataView::IModel* view, int index);

  int m_iFocusedMail = -1;
  Screens::ListHandler<CareerMailsController> m_ItemChanged;
};
