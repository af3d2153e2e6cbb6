#pragma once
// RumbleProperties ("RumbleProperties"): the tuning of the vehicles' rumble, one record for the
// program, read from "Data/Physics/Rumble.xml" and registered as "Physics.Rumble".
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

struct RumbleProperties {
  float terrainVibrationExponent = 1.4f;
  float terrainVibrationIntensity = 6.0f;
  float terrainVibrationIncreaseDamping = 0.5f;
  float terrainVibrationDecreaseDamping = 0.9f;
  float gearChangeDuration = 0.1f;
  float gearChangeIntensity = 0.5f;
  float skidVibrationIntensity = 0.0f;

  static KIV::Metadata::Class* GetMetadata();
};

// Frees the registered record, reads the file into a new one (defaults where the file is silent or
// missing) and registers it as "Physics.Rumble". False when the file could not be read.
bool RegisterRumbleSettings(const char* path);
// The record registered as "Physics.Rumble", or null.
const RumbleProperties* GetRumbleSettings();
// Leaves the registry and frees the record.
void UnregisterRumbleSettings();
