#pragma once
// OnlineSaveSupport: while the online menus save, the online manager's events are held so that no
// error dialog opens over the save; owned by the online macro controller.
#include "modules/OnlineSaveModules.h"

class CMacroController;

class OnlineSaveSupport : public IOnlineSaveSupport {
 public:
  static const ClassID s_ClassID;  // "OnlineSaveSupport", parent "IOnlineSaveSupport"

  explicit OnlineSaveSupport(CMacroController* controller) : m_pController(controller) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The controller's online module suspends, then resumes, online play.
  void BeginSave() override;
  void EndSave() override;

 private:
  CMacroController* m_pController;
};
