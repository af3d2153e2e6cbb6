// Fuzz target of the track-bound camera settings. With bit 4 of the first byte clear the input is a
// collision specializer document (served as the records fuzzer serves its documents: bit 3 picks
// XML text over a binary image), read through the metadata reader, bound to a looped spline and
// asked for the range of targets placed from the input's bytes. With bit 4 set the bytes build an
// after-effect category tree with random parents and values, resolved and looked up by name.
// Nothing may crash, hang or return a null range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cameralib/AfxCategories.h"
#include "cameralib/AfxSplineSamples.h"
#include "cameralib/BaseTarget.h"
#include "cameralib/SplineParameterSpecializer.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/splines/CurveFollower.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using namespace cameralib;

// A square loop of 400 m, samples 1 m apart.
const CZL_SampledSpline& Loop() {
  static CZL_SampledSpline s_loop;
  static bool s_built = false;
  if (!s_built) {
    s_built = true;
    const int n = 400;
    if (!s_loop.Allocate(n)) std::abort();
    for (int i = 0; i < n; ++i) {
      const int side = i / 100, step = i % 100;
      const float t = float(step);
      const float x = side == 0 ? t : side == 1 ? 100.0f : side == 2 ? 100.0f - t : 0.0f;
      const float z = side == 0 ? 0.0f : side == 1 ? t : side == 2 ? 100.0f : 100.0f - t;
      s_loop.Sample[i].Point = {x, 0.0f, z};
      s_loop.Sample[i].EndDistance = float(n - i);
    }
    s_loop.Setup("Loop", float(n), true);
    s_loop.ComputeFrames();
  }
  return s_loop;
}

struct Rider : CZL_BaseTarget {
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
  CZL_CurveFollower follower;
  const KIV::GMatrix& GetMatrix(int) const override { return frame; }
  const CZL_CurveFollower* GetTrackFollower() const override { return &follower; }
};

void Specializer(const uint8_t* data, size_t size) {
  if (!fuzzsupport::ServeDocumentInput(data, size)) return;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (CZL_XmlDoc* doc = xml->OpenDocument("Fuzz.xml", true)) {
    if (xml->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
      SplineParameterSpecializer specializer;
      XmlMetadataReader reader;
      if (reader.ReadElement(doc->GetRoot(), &specializer, SplineParameterSpecializer::GetMetadata()) != nullptr) {
        specializer.SetSpline(&Loop());
        if (specializer.GetCollisionRange(nullptr) == nullptr) std::abort();
        Rider rider;
        for (size_t i = 0; i + 2 < size && i < 96; i += 3) {
          const KIV::GVector3 p{float(data[i]) * 0.5f - 14.0f, float(data[i + 1] & 7), float(data[i + 2]) * 0.5f - 14.0f};
          rider.frame.m[3][0] = p.x;
          rider.frame.m[3][1] = p.y;
          rider.frame.m[3][2] = p.z;
          rider.follower.Attach(&Loop(), nullptr, p);
          if (specializer.GetCollisionRange(&rider) == nullptr) std::abort();
        }
        specializer.RemoveAllRanges();
      }
    }
    xml->Close(doc);
  }
  fuzzsupport::ResetFileLayer();
}

void CategoryTree(const uint8_t* data, size_t size) {
  static const char* const kValues[][2] = {
      {"Haze", "NearStrength"}, {"Haze", "FarDist"}, {"CLUT", "Contrast"}, {"CLUT", "CLUTTexture"}, {"Dof", "x"}};
  CZL_AfxCategoryMng manager;
  manager.SetNamePrefix(size > 1 && (data[1] & 1) ? "SampleTrack" : "");
  const int count = static_cast<int>(size > 64 ? 64 : size);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", (data[i] & 0x80) ? "SampleTrack_AFX" : "", i % 24);
    if (manager.AddCategory(name) == nullptr) return;
  }
  for (int i = 0; i < count; ++i) {
    CZL_AfxCategory* category = manager.GetCategory(i);
    const uint8_t b = data[i];
    if (b & 0x40) category->SetParent(manager.GetCategory(b % count));  // loops included
    const auto& value = kValues[b % 5];
    int index = -1;
    bool isRecord = false;
    if (category->GetContent().FindProperty(value[0], &index, &isRecord) != nullptr) {
      if (CZL_VariantParamsSet* set = category->GetParamsVariant(index)) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", int(b) - 100);
        set->SetValueTextByName(value[1], text);
      }
    }
  }
  RenderLib::CZL_AfterEffectsConfig out;
  manager.GetCategory(count - 1)->ResolveParams(out);
  manager.ResolveAll();
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%d", data[i] % 30);
    manager.CopyCategoryParams(name, out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 0x10) {
    CategoryTree(data, size);
  } else {
    Specializer(data, size);
  }
  return 0;
}
