// Fuzz target: any bytes as a camera target configuration ("CutSceneManagerConfig") loaded against a
// fixed scene of parented objects, one with a bounding box, then every element selected in turn.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gamelibs/data/SceneTargetManager.h"
#include "gamelibs/fuzz/FuzzFiles.h"
#include "kiv/render/RenderObjects.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// Root holds Left and Box; Lone stands apart. Built once and kept.
KIV::CObject3d* const* Scene() {
  static KIV::CObject3d* objects[4] = {};
  if (objects[0] == nullptr) {
    const char* names[4] = {"Root", "Left", "Box", "Lone"};
    for (int i = 0; i < 4; ++i) {
      objects[i] = KIV::NewObject<KIV::CObject3d>(names[i]);
      float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(i), 2.0f, -1.0f, 1};
      objects[i]->SetLocalMatrix(m);
    }
    const float lo[3] = {-1, 0, -2}, hi[3] = {1, 4, 2};
    objects[2]->SetLocalBoundingBox(lo, hi);
    objects[0]->AddChild(objects[1]);
    objects[0]->AddChild(objects[2]);
  }
  return objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfiles::WriteInput("Targets.xml", data, size);
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return 0;
  xml->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  SceneTargetManager manager;
  manager.Load(path.c_str(), Scene(), 4);
  for (int i = 0; i < manager.GetElements().Count(); ++i) {
    manager.SetElementToSelect(manager.GetElements()[i].Id);
    manager.SelectElement();
  }
  // Again from the configuration held.
  manager.Load(nullptr, Scene(), 4);
  return 0;
}
