#pragma once
// The log context of the world renderer.
#include "kiv/core/LogContext.h"

namespace RenderLib {

const KIV::LogContext& RenderLibLog();  // "/LIBS/RENDERLIB"

}  // namespace RenderLib

// A debug line of the render library's context, formatted only when the context prints: the passes
// note their work every frame, and with logging off the call and its arguments are skipped. The
// arguments must have no effects of their own (they are not evaluated then). With logging on the
// filter is checked twice, here and again in Debug.
#define RENDERLIB_DEBUG(...)                                                                     \
  do {                                                                                           \
    if (::RenderLib::RenderLibLog().IsEnabled()) ::RenderLib::RenderLibLog().Debug(__VA_ARGS__); \
  } while (0)
