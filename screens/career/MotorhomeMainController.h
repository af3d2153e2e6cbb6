#pragma once
// The motor home, the career's hub between events ("HeadQuarter3DDataView"): the magazine and the
// television open only past the debut season (the television once an event has results). The
// page lets the career's reputation cheats work while it lives.
#include "screens/common/PageContract.h"
class IMenuCheatModule;

class MotorhomeMainController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "MotorhomeMainController"
  static constexpr const char* kDataView = "HeadQuarter3DDataView";
  explicit MotorhomeMainController(const ViewControllerCreationArgs& args);
  ~MotorhomeMainController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  bool Fill();

 private:
  IMenuCheatModule* m_pCheats = nullptr;
};
