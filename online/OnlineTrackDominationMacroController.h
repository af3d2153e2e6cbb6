#pragma once
// OnlineTrackDominationMacroController: the online track domination: the base's flow only; its race
// leaves with "EXIT_TO_RACE" unchanged and it writes no lobby state.
#include "online/OnlineGameModeMacroController.h"

class OnlineTrackDominationMacroController : public OnlineGameModeMacroController {
 public:
  static const ClassID s_ClassID;  // "OnlineTrackDominationMacroController", parent OnlineGameModeMacroController

  explicit OnlineTrackDominationMacroController(DynamicMetadataClass* descriptor);
  const ClassID& GetClassID() const override { return s_ClassID; }
};
