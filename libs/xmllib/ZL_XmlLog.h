#pragma once
// The log of the XML library.
#include "kiv/core/LogContext.h"

const KIV::LogContext& XmlLibLog();
