// 3D animation files from any bytes: the input is written as the "XmlData" file of a 3D animation
// behaviour on a widget with two children, every targeted animation it defines is triggered, and the
// behaviour plays 60 frames (a stop and a restart on the way). Nothing may crash or hang, and no
// widget may be placed at a position or on axes that are no number.
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "genericlib/files/FileLayer.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/MixerFileSystem.h"
#include "widgets/behaviours/Animation3DBehaviour.h"
#include "widgets/core/Widget.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {
bool g_ready = false;
std::string g_animFile;

void CheckFinite(Widgets::Widget* widget) {
  const KIV::GMatrix& m = widget->GetCurrent3DMatrix();
  for (const auto& row : m.m)
    for (float v : row)
      if (!std::isfinite(v)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_XmlMng::GetInstance()->GetOptions() | CZL_AbsXmlMng::kOptionParseText);
  // Removed again when the process ends.
  const std::string& folder = fuzzsupport::ProcessTempFolder("zeph_anim3d_fuzz");
  if (folder.empty()) std::abort();
  g_animFile = folder + "/Anims.xml";
  g_ready = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_ready) LLVMFuzzerInitialize(nullptr, nullptr);
  {
    std::ofstream out(g_animFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Widgets::Widget root("MDL_podium", nullptr);
  auto* bike = new Widgets::Widget("MDL_bike", nullptr);
  auto* trophy = new Widgets::Widget("MDL_trophy", nullptr);
  root.AddChild(bike);
  root.AddChild(trophy);
  auto* anim = new Widgets::Animation3DBehaviour("anim3d", nullptr);
  if (!root.AddChild(anim)) {
    delete anim;
    return 0;
  }
  anim->SetXmlData(g_animFile.c_str());
  const std::vector<CObjectId> triggers = anim->GetTriggers();
  for (const CObjectId& trigger : triggers) anim->Trigger(trigger);
  for (int frame = 0; frame < 60; ++frame) {
    anim->Update(1.0f / 60.0f);
    if (frame == 20 && !triggers.empty()) anim->Trigger(triggers.front());  // restart or start again
    if (frame == 40)
      for (const CObjectId& trigger : triggers) anim->OnFrameLabel(nullptr), anim->Trigger(trigger);
  }
  anim->OnXmlReload("Anims");
  anim->Update(1.0f / 60.0f);
  for (Widgets::Widget* w : {&root, bike, trophy}) CheckFinite(w);
  return 0;
}
