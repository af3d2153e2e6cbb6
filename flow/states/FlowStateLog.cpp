/*
 * Builds the log context on the first call and shares it afterwards.
 */
#include "flow/states/FlowStateLog.h"

#include "kiv/core/LogContext.h"

const KIV::LogContext& FlowStateLog() {
  static const KIV::LogContext log("/GAME/FLOW/STATES");
  return log;
}
