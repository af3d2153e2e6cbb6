/*
 * Describes three float settings of a filter to the metadata system, so that data files can set
 * them by name; the static initialiser at the end triggers the registration.
 */
#include "gamelibs/filters/SecondOrderFilterConfig.h"

#include <cstddef>

#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"

namespace filters {

KIV::Metadata::Class* SecondOrderFilterConfig::GetMetadata() {
  using C = SecondOrderFilterConfig;
  // The 3 matches the properties added below; a setting left unset keeps the default from its
  // declaration.
  return DescribeClass<C, 3>(
      {"SecondOrderFilterConfig", nullptr, CObjectId::ValueOfName("SecondOrderFilterConfig"), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("m_fNaturalFrequency", offsetof(C, m_fNaturalFrequency), sizeof(float));
        p.Add<GReal>("m_fCorrectionFactor", offsetof(C, m_fCorrectionFactor), sizeof(float));
        p.Add<GReal>("m_fViscousFrictionFactor", offsetof(C, m_fViscousFrictionFactor), sizeof(float));
      });
}

}  // namespace filters

// Forced metadata: the class is registered before the first camera file is read.
KIV::Metadata::Class* g_pSecondOrderFilterConfigMetadata = filters::SecondOrderFilterConfig::GetMetadata();
