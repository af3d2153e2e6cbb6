/*
 * Reads colour look-up keys from XML and blends the configurations of the keys around a track
 * position. ReadXml fills a key's variant set, ApplySampleSet writes those values into its
 * m_Params, and BlendSplineSampleKeys takes its settings from m_Params, so the steps must run in
 * that order. The reader sets neither the spline position nor the forward flag, and the blend
 * needs both. Two text helpers serve path and attribute reading.
 */
#include "cameralib/AfxSplineSamples.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "renderlib/afx/ZL_Bloom.h"
#include "xmllib/ZL_XmlDoc.h"

namespace cameralib {

namespace {

float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// "x,y,z" (also ';' or space separated); false when not three numbers.
bool ParseVector(const KIV::GString& text, KIV::GVector3& out) {
  const char* p = text.c_str();
  float v[3];
  for (int i = 0; i < 3; ++i) {
    while (*p == ' ' || *p == ',' || *p == ';') ++p;
    char* end = nullptr;
    v[i] = std::strtof(p, &end);
    if (end == p) return false;
    p = end;
  }
  // Written only once all three numbers are read, so a failure leaves out alone; text after the
  // third is ignored.
  out = {v[0], v[1], v[2]};
  return true;
}

}  // namespace

AfxSplineSampleKey::AfxSplineSampleKey(const KIV::Metadata::Class* cls) : m_Variant(cls) {
  m_Variant.SetClass(RenderLib::CZL_Bloom::CLUTParamGroup::GetMetadata());
}

bool AfxSplineSampleKey::ReadXml(CZL_XmlElement* element, void* context) {
  (void)context;
  if (element == nullptr) return false;
  const KIV::GString fade = ReadAttributeText(element, u"SplineSampleFadeZone");
  if (!fade.IsEmpty()) {
    char* end = nullptr;
    const float value = std::strtof(fade.c_str(), &end);
    // A fade zone that is not a finite number keeps the default.
    if (end != fade.c_str() && value == value && value < 1e30f && value > -1e30f) m_fFadeZone = value;
  }
  // Both are cleared before reading, so a key without a direction ends with a zero vector, not the
  // initial (0, 0, 1).
  m_vSamplePosition = {};
  m_vSampleDirection = {};
  bool ok = true;
  const KIV::GString position = ReadAttributeText(element, u"SplineSamplePosition");
  if (!position.IsEmpty() && !ParseVector(position, m_vSamplePosition)) ok = false;
  const KIV::GString direction = ReadAttributeText(element, u"SplineSampleDirection");
  if (!direction.IsEmpty() && !ParseVector(direction, m_vSampleDirection)) ok = false;
  // The variant is read first in the expression so that a bad vector does not keep the colour
  // values from loading.
  return m_Variant.ReadXml(element, nullptr) && ok;
}

void AfxSplineSampleKey::ApplySampleSet() {
  const LayeredData::DataContent::CollectionMergeMode mode = LayeredData::DataContent::eMergeByIds;
  m_Variant.Apply(&m_Params.Bloom.CLUT, &mode);
}

bool BlendSplineSampleKeys(const AfxSplineSampleKey* a, const AfxSplineSampleKey* b, float x,
                           RenderLib::CZL_AfterEffectsConfig& out) {
  if (a != nullptr && b != nullptr) {
    const float d = b->m_fSplinePosition - a->m_fSplinePosition;
    if (!(d >= 1e-8f)) return false;
    float e = x - a->m_fSplinePosition;
    // Example: a at 100, b at 200 and x at 130 give e = 30, which becomes 70. The blend then
    // starts from the key at 200 and, with a fade zone of 40 on the key at 100, moves 1 - 30 / 40
    // = 0.25 towards it.
    if (!a->m_bForward && !b->m_bForward) {
      // Keys laid against the spline's direction: measured from b, the roles swap.
      e = d - e;
      const AfxSplineSampleKey* t = a;
      a = b;
      b = t;
    }
    out = a->m_Params;
    const float fade = b->m_fFadeZone;
    if (!(d - fade > e)) out.BlendTowards(b->m_Params, Clamp01(1.0f - (d - e) / fade));
    return true;
  }
  if (a != nullptr) {
    // A lone forward key behind x applies in full. One facing the other way fades with distance:
    // at 100 with a fade zone of 10, x at 104 gives a weight of 0.6.
    if (a->m_bForward) {
      out = a->m_Params;
      return true;
    }
    const float f = a->m_fFadeZone;
    if (!(f >= 0.0001f)) return false;
    if (x < a->m_fSplinePosition - f) return false;
    out.BlendTowards(a->m_Params, Clamp01(1.0f - (x - a->m_fSplinePosition) / f));
    return true;
  }
  if (b != nullptr) {
    if (!b->m_bForward) {
      out = b->m_Params;
      return true;
    }
    const float f = b->m_fFadeZone;
    if (!(f >= 0.0001f)) return false;
    if (b->m_fSplinePosition - f > x) return false;
    out.BlendTowards(b->m_Params, Clamp01(1.0f - (b->m_fSplinePosition - x) / f));
    return true;
  }
  return false;
}

void FolderNameOfPath(const char* path, KIV::GString& out) {
  if (path == nullptr) return;
  std::string text(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  const size_t last = text.rfind('/');
  // A slash at index 0 has nothing before it, and last - 1 would wrap round in the search below.
  if (last == std::string::npos || last == 0) return;
  const size_t before = text.rfind('/', last - 1);
  if (before == std::string::npos) return;
  out = text.substr(before + 1, last - before - 1).c_str();
}

KIV::GString ReadAttributeText(CZL_XmlElement* element, const char16_t* attribute) {
  KIV::GString text;
  if (element == nullptr || attribute == nullptr) return text;
  const char16_t* value = element->GetAttributeW(attribute);
  if (value == nullptr) return text;
  std::string narrow;
  for (const char16_t* c = value; *c != 0; ++c) narrow.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  text = narrow.c_str();
  return text;
}

}  // namespace cameralib
