// Fuzz target of the trackside TV camera and after-effect files. The first byte's two low bits pick
// the kind: 0 an old-TV file (bit 3: XML text, else its binary image) read into a set record whose
// cameras are then made, activated and run along a lap and across its start; 1 an after-effect
// category file; 2 an after-effect parameter file (XML text) named by a fixed category file. Nothing
// may crash or hang, no key frame count may pass the record's eight, and every view stays finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cameralib/AfxCategories.h"
#include "cameralib/CameraData.h"
#include "cameralib/tv/OldTvCameras.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using namespace cameralib;

void OldTvFile() {
  CZL_OldTvCameraSet::SZL_Params set;
  if (!set.LoadFromXml("Fuzz.xml", CObjectId("Tv Cameras"))) return;
  SZL_CameraData context;
  for (CZL_Camera::SZL_Params* record : set.m_psCameras) {
    auto* tv = dynamic_cast<CZL_OldTvCamera::SZL_Params*>(record);
    if (tv == nullptr || tv->m_uiFramesCount > CZL_OldTvCamera::kMaxKeyFrames) std::abort();
    CZL_OldTvCamera camera;
    camera.SetParams(tv);
    camera.Activate(context);
    const float distances[] = {0.0f, 1.0f, 55.0f, 150.0f, 299.0f, 300.0f, -5.0f, 1e30f};
    for (float d : distances) {
      context.m_TargetFrame.m_iTvCameraIndex = tv->m_iId;
      context.m_TargetFrame.m_fTrackDistance = d;
      context.m_TargetFrame.m_fTrackLength = 300.0f;
      context.m_vPosition = {1.0f, 2.0f, 3.0f};
      camera.Update(context);
      CZL_OldTvCamera::SZL_Params::SZL_KeyFrame out;
      camera.InterpolateKeyFrames(out, d, 300.0f, true, nullptr);
      if (!std::isfinite(camera.GetProgress(d, 300.0f, true))) std::abort();
    }
    camera.Deactivate(context);
  }
}

void CategoryFile() {
  CZL_AfxCategoryMng categories;
  categories.LoadFile("Fuzz.xml");
  RenderLib::CZL_AfterEffectsConfig out;
  for (int i = 0; i < categories.GetCategoryCount(); ++i) categories.GetCategory(i)->ResolveParams(out);
  categories.Apply();
  categories.Update();
}

void ParameterFile(const uint8_t* data, size_t size) {
  static const char kFlow[] =
      "<?xml version=\"1.0\"?><F><VirtualCamera Name=\"Default\" FileName=\"Fuzz.xml\">"
      "<VirtualCamera Name=\"Track\" ParentName=\"Default\" FileName=\"Fuzz.xml\"/>"
      "<VirtualCamera Name=\"_Night\" ParentName=\"Track\" FileName=\"Fuzz.xml\"/></VirtualCamera></F>";
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  xml->SetOptions(xml->GetOptions() | CZL_AbsXmlMng::kOptionParseText);
  if (!fuzzsupport::ServeFromRam("Flow.xml", kFlow, sizeof kFlow - 1)) return;
  if (!fuzzsupport::ServeFromRam("Fuzz.xml", data + 1, size - 1)) return;
  CZL_AfxCategoryMng categories;
  if (!categories.LoadFile("Flow.xml")) std::abort();
  RenderLib::CZL_AfterEffectsConfig out;
  for (const char* name : {"Default", "Track", "_Night"}) categories.CopyCategoryParams(name, out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  switch (data[0] & 3) {
    case 0:
      if (fuzzsupport::ServeDocumentInput(data, size)) OldTvFile();
      break;
    case 1:
      if (fuzzsupport::ServeDocumentInput(data, size)) CategoryFile();
      break;
    default:
      ParameterFile(data, size);
      break;
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
