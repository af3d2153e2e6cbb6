#pragma once
// The reflected settings of a second-order (spring-damper) smoothing filter, embedded in camera
// behaviour records.
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace filters {

struct SecondOrderFilterConfig {
  float m_fNaturalFrequency = 1.0f;
  float m_fCorrectionFactor = 0.6f;
  float m_fViscousFrictionFactor = 0.0f;

  // "SecondOrderFilterConfig", no parent, creatable.
  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace filters
