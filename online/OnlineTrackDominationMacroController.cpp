#include "online/OnlineTrackDominationMacroController.h"

const ClassID OnlineTrackDominationMacroController::s_ClassID("OnlineTrackDominationMacroController",
                                                              &OnlineGameModeMacroController::s_ClassID);

OnlineTrackDominationMacroController::OnlineTrackDominationMacroController(DynamicMetadataClass* descriptor)
    : OnlineGameModeMacroController(descriptor) {}
