#pragma once
// What a tuning file may hand the vehicle model. A value that is not finite, or far outside what any
// field of a vehicle can mean, turns the simulation into NaN within seconds; so do a chassis or wheel
// with a negative mass and a negative torque. Both readers of tuning files (the game's tuning catalogue and
// the model's reflected reading) check the record they read before it replaces the previous tuning,
// and check the document's root element: the catalogue's files are rooted in the vehicle they are
// named after, the model's reflected files in the record class ("DataProperties").
#include <string>

#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

namespace Physics {

// The largest magnitude a tuning value may have (engine speeds, spring rates, forces stay far below).
inline constexpr float kTuningValueLimit = 1.0e7f;
// The most vehicle-element records one vehicle may hold.
inline constexpr int kMaxTuningElements = 256;

// Checks the record of class cls (Physics::Vehicle::DataProperties or a class derived from it):
// every float of its reflected tree, the masses and torque, the number of vehicle elements and their
// identifiers (one record per identifier). False with the first fault in error: the reflected path of
// the field and what is wrong with it.
bool CheckTuningRecord(const void* record, const KIV::Metadata::Class* cls, std::string& error);

// The root element's name against the file's: "Data\\Physics\\Vehicles\\Standard\\MX250.xml" is read
// from a root "MX250" (ASCII case ignored).
bool TuningRootMatchesFile(const char16_t* rootName, const char* path);

// The model's reflected reading of a tuning file: the document's root element (which must name cls
// or one of its parents, "DataProperties") read by property name into record, of class cls. The file is read into
// a new record of the class first and checked; only a sound file is then read into record, so a
// refused file leaves the previous tuning as it was. False, with an error naming the file and the
// field, when the file cannot be read or is refused.
bool ReadTuningFile(const char* path, void* record, const KIV::Metadata::Class* cls);

}  // namespace Physics
