#include "renderlib/RenderLibLog.h"

namespace RenderLib {

const KIV::LogContext& RenderLibLog() {
  static const KIV::LogContext s_log("/LIBS/RENDERLIB");
  return s_log;
}

// Built with the other start-up objects, as the other libraries' contexts are.
static const KIV::LogContext& g_renderLibLog = RenderLibLog();

}  // namespace RenderLib
