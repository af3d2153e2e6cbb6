#pragma once
// A float of the engine's metadata registry reached by a query text ("Race.Camera/Fov"), for code
// that drives such a value directly.
#include "kiv/core/Types.h"

// The address of the first value the query finds when its property is a float; null for a text the
// engine does not accept, a query that finds nothing, or a property of any other type.
float* FindRealProperty(const char* text);
