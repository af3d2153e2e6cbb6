#pragma once
// The numbers of a reflected record read from a data file: a float that is not finite (a file's "nan"
// or "inf" reads back as one) turns whatever is computed from it into NaN; readers check the record
// they filled before the game uses it.
#include <string>

namespace KIV::Metadata {
class Class;
class Property;
}

// Walks every float of the record's reflected tree (the properties of cls and of its parents, nested
// records, the records its pointers hold, every element of arrays; vectors and matrices float by
// float). False at the first float that is not finite, or whose magnitude exceeds limit when limit is
// given, with error "\"<path>\" is not a finite number" or "\"<path>\" <beyond>"; the path names the
// property from the record ("Engine/fMaxTorque", "Rubberband[3]/MinGap").
bool CheckRecordNumbers(const void* record, const KIV::Metadata::Class* cls, std::string& error, float limit = 0.0f,
                        const char* beyond = "is beyond the largest value allowed");

// Floats one element of a plain property holds (1 for a real, time, date, speed or angle; 2, 3, 4 or 16
// for vectors, quaternions and matrices), 0 for other kinds.
int FloatsOfProperty(const KIV::Metadata::Property& property);
