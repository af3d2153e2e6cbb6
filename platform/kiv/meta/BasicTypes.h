#pragma once
// The engine's basic value types, as reflected records name them.
//
// The math records (vectors, quaternion, matrix, colour) are only declared here: reflection handles
// them by their layout (2, 3 or 4 floats, 4 quaternion floats x y z w, 16 matrix floats in memory
// order, 4 colour bytes red green blue alpha), which is fixed, so the engine's reflection does not
// depend on the math code.
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {

using GInt = int32;
using GUInt = uint32;
using GReal = float;
using GBool = bool;
using GInt16 = int16;
using GInt8 = int8;
using GUInt8 = uint8;
using GUInt64 = uint64;
using GChar = char;
using GWChar = char16_t;  // wide text is UTF-16

using GString = TString<char>;
using GWString = TString<char16_t>;

struct GVector2;
struct GVector3;
struct GVector4;
struct GQuaternion;
struct GMatrix;
struct GColor;

}  // namespace KIV
