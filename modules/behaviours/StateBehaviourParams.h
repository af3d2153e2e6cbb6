#pragma once
// Typed readers of a state behaviour's descriptor parameters. Each answers false when the parameter
// is absent (or, for the integer, not a number) and leaves its output as it was.
#include "flow/states/StateBehaviour.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace StateBehaviourParams {

using Text32 = KIV::TString<char, KIV::FixedArray<char, 32>>;
using Text64 = KIV::TString<char, KIV::FixedArray<char, 64>>;

bool GetParamText32(const StateBehaviour& behaviour, const char* name, Text32& out);
bool GetParamText64(const StateBehaviour& behaviour, const char* name, Text64& out);
// The identifier of the text.
bool GetParamId(const StateBehaviour& behaviour, const char* name, CObjectId& out);
bool GetParamInt(const StateBehaviour& behaviour, const char* name, KIV::int32& out);

}  // namespace StateBehaviourParams
