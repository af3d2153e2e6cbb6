#pragma once
// XML type codes of reflected properties. Data and code compare these numbers: they never change.
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {

enum XmlType : int32 {
  kXmlInt = 0,          // signed 32-bit integer (KIV::GInt)
  kXmlReal = 1,         // float (KIV::GReal)
  kXmlBool = 2,         // one byte (KIV::GBool)
  kXmlReserved3 = 3,    // not used
  kXmlInt16 = 4,        // signed 16-bit integer
  kXmlInt8 = 5,         // 8-bit integer, signed or unsigned
  kXmlText = 6,         // 8-bit text: a text pointer or a fixed character array
  kXmlWideText = 7,     // wide (UTF-16) text pointer
  kXmlStruct = 8,       // a structure: reflected record, CObjectId, GString, GWString, Class
  kXmlEnum = 9,         // enumeration stored in 32 bits
  kXmlHash = 10,        // 32-bit name hash
  kXmlUInt64 = 11,      // unsigned 64-bit integer
  kXmlTime = 12,        // time in seconds, a float
  kXmlDate = 13,        // date, a float
  kXmlVector3 = 14,
  kXmlColor = 15,
  kXmlSpeed = 16,       // a float, metres per second in memory, km/h in text
  kXmlAngle = 17,       // a float, radians in memory, degrees in text
  kXmlVector2 = 18,
  kXmlVector4 = 19,
  kXmlReserved20 = 20,  // not used
  kXmlQuaternion = 21,
  kXmlMatrix = 22,
};

}  // namespace Metadata
}  // namespace KIV
