#pragma once
// Colour look-up keys of an after-effect category placed along the track spline, the blend of the
// keys around a track position, and the small path and attribute helpers of the after-effects
// loading.
#include "cameralib/AfxCategories.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"

class CZL_XmlElement;

namespace cameralib {

struct AfxSplineSampleKey {
  // The variant set is made for cls, then switched to the colour look-up group's class.
  explicit AfxSplineSampleKey(const KIV::Metadata::Class* cls = nullptr);

  // "SplineSampleFadeZone", "SplineSamplePosition" and "SplineSampleDirection" (vectors 0 when
  // absent), then the key's colour look-up values from the element. False (key unchanged but for
  // what was read) when the element is null or its values do not read.
  bool ReadXml(CZL_XmlElement* element, void* context);
  // The key's values written into its configuration's colour look-up group.
  void ApplySampleSet();

  float m_fSplinePosition = -1.0f;  // -1 until placed
  KIV::GVector3 m_vSamplePosition;
  KIV::GVector3 m_vSampleDirection{0.0f, 0.0f, 1.0f};
  float m_fFadeZone = 10.0f;
  CZL_VariantParamsSet m_Variant;
  RenderLib::CZL_AfterEffectsConfig m_Params;
  bool m_bForward = false;  // the key's direction agrees with the spline's
};

// The configuration at track position x between key a (before it) and key b (after it), either
// null but not both: a's configuration fading into b's over b's fade zone, or a lone key's faded
// over its own. False when there is nothing to blend (keys at one position, a position outside a
// lone key's fade zone, a fade zone of about 0).
bool BlendSplineSampleKeys(const AfxSplineSampleKey* a, const AfxSplineSampleKey* b, float x,
                           RenderLib::CZL_AfterEffectsConfig& out);

// The name of the last folder of path ("\\" read as "/"): the text between its last two "/"; out
// unchanged when the path has fewer than two.
void FolderNameOfPath(const char* path, KIV::GString& out);
// The attribute's text (empty when absent), non-ASCII characters as '?'.
KIV::GString ReadAttributeText(CZL_XmlElement* element, const char16_t* attribute);

}  // namespace cameralib
