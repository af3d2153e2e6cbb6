#pragma once
// NoUIErrorHandler: an error the player is not shown. It is done at the module's next frame update,
// so the error's "ERROR_POST/" event follows its "ERROR/" event as a shown error's would.
#include "modules/errors/ErrorHandler.h"

class NoUIErrorHandler : public ErrorHandler {
 public:
  void Show() override { m_bRaised = true; }
  void Update() override {
    if (!m_bRaised) return;
    m_bRaised = false;
    NotifyDone();
  }
  bool IsTracked() const override { return m_bRaised; }

 private:
  bool m_bRaised = false;
};
