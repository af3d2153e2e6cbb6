#pragma once
// CareerTeamOffersGenerationState: the menu state of the career scripts that opens a transfer window.
// The teams module makes the offers of the state's "TransferWindow" (without one: the window of the
// current event), and the state tells its machine "ANY_OFFER" when a team made one, "NO_OFFER"
// otherwise (no teams module, no window, no offer), then proceeds.
#include "flow/states/ProceedState.h"

class CareerTeamOffersGenerationState : public ProceedState {
 public:
  static const ClassID s_ClassID;  // "CareerTeamOffersGenerationState", parent ProceedState
  static constexpr const char* kAnyOffer = "ANY_OFFER";
  static constexpr const char* kNoOffer = "NO_OFFER";

  using ProceedState::ProceedState;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetTransferWindow(const CObjectId& window) { m_oTransferWindow = window; }
  const CObjectId& GetTransferWindow() const { return m_oTransferWindow; }

 protected:
  void Proceed() override;

 private:
  CObjectId m_oTransferWindow;
};
