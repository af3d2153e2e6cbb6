#pragma once
// The log context of the world renderer.
#include "kiv/core/LogContext.h"

namespace RenderLib {

const KIV::LogContext& RenderLibLog();  // "/LIBS/RENDERLIB"

}  // namespace RenderLib
