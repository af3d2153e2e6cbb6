#pragma once
// GameVehicleProperties: the tuning record a race vehicle runs on. The vehicle model's data record
// (chassis, wheels, engine, element records) extended by the game's own values: the drift angle, the
// engine noise of cars, the input filters of the four controller kinds, the terrain friction ramp by
// distance from the track and the start help.
//
// A record is filled from tuning files by VehicleTuningCatalog; its reflected properties are the names
// by which other data (set-up settings, realism options) reaches its values.
#include "physics/vehicle/Vehicle.h"
#include "vehicle/InputFilter.h"

class GameVehicleProperties : public Physics::Vehicle::DataProperties {
 public:
  static constexpr int kDeviceCount = 4;  // keyboard, pad, steering wheel, motion controller

  // Every section at its defaults.
  GameVehicleProperties();
  GameVehicleProperties(const GameVehicleProperties&) = delete;
  GameVehicleProperties& operator=(const GameVehicleProperties&) = delete;

  // Back to the defaults a tuning file starts from. The slipstream keys, the tyres catalogue, the
  // transmission tree and differentials, the dampers, the turbocharger, the axis filters, the
  // countersteer threshold and the rate limits keep what they hold; the element records are released.
  void ResetToDefaults();
  // All sections by value; the transmission tree and every element record are cloned, so the copy
  // owns its own.
  void CopyFrom(const GameVehicleProperties& other);
  // Releases every element record.
  void ReleaseElements();

  // The steering keys of one device block (the axis filters and rate limits are left alone).
  static void SetDeviceDefaults(::InputFilter::Properties& block, int device);

  static KIV::Metadata::Class* GetMetadata();

  float minDriftAngle = 30.0f;  // degrees
  float EngineNoiseFactor = 0.0f;
  ::InputFilter::Properties inputFilter[kDeviceCount];  // "InputFilter"
  float TerrainFrictionMinDistanceFromTrack = 1000.0f;
  float TerrainFrictionMaxDistanceFromTrack = 10000.0f;
  float FakeStartHelpIntensityForFirst = 0.0f;
  float FakeStartHelpIntensityForLast = 0.0f;
};
