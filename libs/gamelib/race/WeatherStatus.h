#pragma once
// The weather state of a race; every value 0 until the weather sets it.
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

struct WeatherStatus {
  float Cloudiness = 0.0f;
  float Wind = 0.0f;
  float Rainfall = 0.0f;
  float AsphaltWet = 0.0f;
  float TrackWet = 0.0f;
  float SplineWet = 0.0f;
  float AsphaltRubber = 0.0f;
  float AirTemperature = 0.0f;
  float AsphaltTemperature = 0.0f;

  static KIV::Metadata::Class* GetMetadata();
};
