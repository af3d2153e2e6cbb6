#pragma once
// The transfer window's contracts ("CareerTeamOffersDataView"): one row of "Teams" per team that
// offered one, with its riders by performance. Selecting a row asks for confirmation; the confirmed
// offer becomes the career's team before the flow goes on with "PROCEED".
#include "kiv/core/GrowableArray.h"
#include "screens/common/PageContract.h"

class CareerTeamOffersController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerTeamOffersController"
  static constexpr const char* kDataView = "CareerTeamOffersDataView";
  static constexpr const char* kOfferList = "LIST_Contract";
  static constexpr const char* kConfirmDialog = "TEAM_SEL_CONFIRMATION";
  static constexpr const char* kMX1SignedEvent = "GameLogic/Career/MX1ContractSigned";

  explicit CareerTeamOffersController(const ViewControllerCreationArgs& args);
  ~CareerTeamOffersController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool Fill();
  int GetSelectedOffer() const { return m_iSelectedOffer; }

 private:
  void OnItemSelected(Widgets::ListEventParam& param);
  bool Sign();

  KIV::CGrowableArray<CObjectId> m_aOffers;
  int m_iSelectedOffer = 0;
  Screens::ListHandler<CareerTeamOffersController> m_ItemSelected;
};
