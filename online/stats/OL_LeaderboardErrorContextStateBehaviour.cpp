/*
 * Reacts to online errors in two independent ways. The constructor subscribes the handlers, so a
 * post signals the result even before OnEnter. OnEnter then fills the error context with one
 * handler per error name and registers it with the error module.
 */
#include "online/stats/OL_LeaderboardErrorContextStateBehaviour.h"

#include "genericlib/MemoryHelpers.h"
#include "flow/macro/MacroController.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "modules/errors/BlockingDialogErrorHandler.h"
#include "modules/errors/NoUIErrorHandler.h"

const ClassID OL_LeaderboardErrorContextStateBehaviour::s_ClassID("OL_LeaderboardErrorContextStateBehaviour",
                                                                  &StateBehaviour::s_ClassID);

StateBehaviour* OL_LeaderboardErrorContextStateBehaviour::Create() { return MemNew<OL_LeaderboardErrorContextStateBehaviour>(); }

OL_LeaderboardErrorContextStateBehaviour::OL_LeaderboardErrorContextStateBehaviour() {
  const char* paths[] = {"ERROR_POST/Online/Service", "ERROR_POST/Online/Stats"};
  // The bound 2 must match both paths and the size of m_Handlers; another path needs all three
  // changed.
  for (int i = 0; i < 2; ++i) {
    m_Handlers[i].Subscribe(paths[i]);
    m_Handlers[i].Bind(this, &OL_LeaderboardErrorContextStateBehaviour::OnErrorPosted);
  }
}

void OL_LeaderboardErrorContextStateBehaviour::OnEnter() {
  // With no context or module, errors stays null: the table is still built, but the context is not
  // registered.
  IErrorModule* errors = m_pContext != nullptr ? FindModuleOf<IErrorModule>(m_pContext) : nullptr;
  m_ErrorContext.SetModule(errors);
  m_ErrorContext.SetId(CObjectId("TimeAttackOnlineLeaderboard"));
  struct Entry {
    const char* error;
    const char* text;  // null: not shown
  };
  static constexpr Entry kEntries[] = {
      {"Error_Online_Service_Generic", "DIALOG_OL_SERVICE_LOST"},
      {"Error_Online_Service_ConnectionLost", "DIALOG_OL_NO_CONNECTION"},
      {"Error_Online_Service_Cable", "DIALOG_OL_NETWORK_ERROR"},
      {"Error_Online_Service_NAT", "DIALOG_OL_FIREWALL_CONNECTION"},
      {"Error_Online_Service_AnotherUserSignedIn", "DIALOG_OL_ALREADY_SIGNIN"},
      {"Error_Online_Service_Kicked", "DIALOG_OL_KICKED"},
      {"Error_Online_Stats_Generic", "DIALOG_OL_SERVICE_LOST"},
      {"Error_Online_Stats_System", nullptr},
  };
  const CObjectId dialog("OL_DIALOG_ERROR");
  for (const Entry& entry : kEntries) {
    // A null text selects the handler without a dialog: Error_Online_Stats_System gets
    // NoUIErrorHandler, Error_Online_Stats_Generic a blocking dialog. The casts give both branches
    // one type.
    ErrorHandler* handler = entry.text != nullptr
                                ? static_cast<ErrorHandler*>(MemNew<BlockingDialogErrorHandler>(dialog, entry.text))
                                : static_cast<ErrorHandler*>(MemNew<NoUIErrorHandler>());
    m_ErrorContext.AddHandler(CObjectId(entry.error), handler);
  }
  // Registered last, so the module receives a context that already holds its handlers.
  if (errors != nullptr) errors->AddContext(&m_ErrorContext);
}
