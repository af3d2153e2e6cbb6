#pragma once
// ForceFeedbackProperties ("ForceFeedbackProperties"): how a steering wheel model's forces are tuned.
// ForceFeedbackPropertiesManager ("Input.ForceFeedback"): the records by device (the identifier of
// the device's product name, or of its maker's name), read from "Data/Physics/ForceFeedback.xml";
// the record under the empty name is the default entry.
#include "genericlib/CObjectId.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/TString.h"
#include "kiv/input/InputTypes.h"

namespace KIV {
class CInputManager;
namespace Metadata {
class Class;
}
}  // namespace KIV
class CZL_XmlElement;

struct ForceFeedbackProperties {
  CObjectId deviceId;
  float wheelsGripForcePercentage = 0.65f;
  float terrainVibrationForcePercentage = 0.35f;
  float wheelGripFromRealPhysicsPercentage = 0.6f;
  float terrainVibrationExponent = 1.5f;
  float terrainVibrationIntensity = 6.0f;
  float terrainVibrationDamping = 0.95f;
  float wheelAligningTorqueCoefficients[3] = {1.0f, 1.0f, 1.0f};
  float aligningTorqueLimit = 12000.0f;
  float aligningTorqueExponential = 1.0f;
  float collisionFeedbackEventDuration = 0.15f;
  float maxSpeedForDamping = 10.0f;
  float minSpeedForDamping = 100.0f;
  float maxSpeedForDampingReverse = 50.0f;

  static KIV::Metadata::Class* GetMetadata();
};

class ForceFeedbackPropertiesManager {
 public:
  using PropertiesMap = KIV::MapArray<CObjectId, ForceFeedbackProperties, CObjectIdLess>;

  // Enters itself as "Input.ForceFeedback" with the default entry.
  ForceFeedbackPropertiesManager();
  ~ForceFeedbackPropertiesManager();
  ForceFeedbackPropertiesManager(const ForceFeedbackPropertiesManager&) = delete;
  ForceFeedbackPropertiesManager& operator=(const ForceFeedbackPropertiesManager&) = delete;

  // Every child of the root is a device entry: defaults, then the default element (the last child
  // without a "deviceId"), then its own values. False, the map unchanged, when the file is not read.
  bool Load(const char* path);
  // The same over a loaded document's root.
  bool LoadElement(CZL_XmlElement* root);
  // The record of the device of that product name, else the default entry, else the built-in
  // record; never null.
  const ForceFeedbackProperties* FindProperties(const char* productName) const;
  const ForceFeedbackProperties* FindProperties(const CObjectId& deviceId) const;
  // The record of a device maker, keyed by the maker's name (its metadata type's item name);
  // the same fallbacks, never null.
  const ForceFeedbackProperties* FindProperties(KIV::eEngineInputManufacturer manufacturer) const;
  // The same for a device of the input manager (by the product name it reports).
  const ForceFeedbackProperties* FindDeviceProperties(const KIV::CInputManager& input, int device) const;
  // The record that never changes, with the defaults.
  static const ForceFeedbackProperties& GetBuiltInProperties();

  float GetForceStrength() const { return m_fForceStrength; }
  void SetForceStrength(float strength) { m_fForceStrength = strength; }
  const PropertiesMap& GetProperties() const { return m_properties; }

  static KIV::Metadata::Class* GetMetadata();

  KIV::TString<char> m_currentProductName;  // "m_currentProductName"
  PropertiesMap m_properties;              // "m_properties"

 private:
  float m_fForceStrength = 1.0f;
};
