/*
 * Runs the base start first, then hands the lobby module this controller's own configuration and
 * the player choice kept in it.
 */
#include "online/OnlineTrackDominationMacroController.h"

const ClassID OnlineTrackDominationMacroController::s_ClassID("OnlineTrackDominationMacroController",
                                                              &OnlineGameModeMacroController::s_ClassID);

OnlineTrackDominationMacroController::OnlineTrackDominationMacroController(DynamicMetadataClass* descriptor)
    : OnlineGameModeMacroController(descriptor) {}

void OnlineTrackDominationMacroController::Start() {
  OnlineGameModeMacroController::Start();
  // The module gets the address of a member, so that configuration lasts only as long as this
  // controller.
  GetLobbyModule().SetConfiguration(&m_Configuration);
  GetLobbyModule().SetPlayerChoice(m_Configuration.GetPlayerChoice());
}
