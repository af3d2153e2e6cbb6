// 3D animation definitions files built from the input: unlike anim3d_xml_fuzz, the bytes choose
// well-formed "AnimInfo" and "TargetAnim" elements (names from a small pool so that sub-animations
// and targets find each other, values of any length up to several hundred characters, numbers of
// any text), so every input reaches the definitions themselves. The file is loaded by a behaviour on
// a widget with two children, each trigger is raised, 60 frames are played with stops, restarts and
// a reload of a rewritten file. Nothing may crash, leak or hang, and no widget may be placed at a
// position or on axes that are no number.
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/MixerFileSystem.h"
#include "widgets/behaviours/Animation3DBehaviour.h"
#include "widgets/core/Widget.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {
bool g_defsReady = false;
std::string g_defsFile;

class DefsReader {
 public:
  DefsReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_at < m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // A name of the pool, or now and then a raw text of any length.
  std::string Name() {
    const uint8_t pick = Byte();
    if (pick < 200) {
      static const char* const kPool[] = {"A", "B", "C", "Rise", "Spin", "", "VIEW_DISPLAYED", "MDL_bike"};
      return kPool[pick % 8];
    }
    return Text();
  }
  // Printable characters without the XML specials; the length byte is scaled so that values pass
  // the 127- and 255-character fields.
  std::string Text() {
    const size_t length = static_cast<size_t>(Byte()) * 3;
    std::string out;
    for (size_t i = 0; i < length && More(); ++i) {
      char c = static_cast<char>(0x20 + Byte() % 0x5f);
      if (c == '<' || c == '>' || c == '&' || c == '"') c = ',';
      out.push_back(c);
    }
    return out;
  }
  std::string Number() {
    const uint8_t pick = Byte();
    switch (pick % 6) {
      case 0: return std::to_string(static_cast<int>(Byte()) - 128);
      case 1: return std::to_string(static_cast<double>(Byte()) / 17.0);
      case 2: return "1e" + std::to_string(Byte());
      case 3: return "nan";
      case 4: return "-inf";
      default: return Text();
    }
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

std::string DefsVector(DefsReader& in, const char* element) {
  return std::string("<") + element + " X=\"" + in.Number() + "\" Y=\"" + in.Number() + "\" Z=\"" + in.Number() +
         "\"/>";
}

std::string DefsFile(DefsReader& in) {
  std::string xml = "<Anims>";
  for (int element = 0; element < 24 && in.More(); ++element) {
    const uint8_t kind = in.Byte();
    if (kind % 3 != 2) {
      xml += "<AnimInfo Name=\"" + in.Name() + "\">";
      const uint8_t parts = in.Byte();
      if (parts & 1)
        xml += "<Info Duration=\"" + in.Number() + "\" Loop=\"" + ((parts & 32) ? "true" : "false") +
               "\" StartFromCurrentPos=\"" + ((parts & 64) ? "TRUE" : "0") + "\" UseRelativeTransformation=\"" +
               ((parts & 128) ? "true" : "") + "\"/>";
      if (parts & 2) xml += "<Action Start=\"" + in.Name() + "\"/>";
      if (parts & 4) xml += DefsVector(in, "StartPos") + DefsVector(in, "EndPos");
      if (parts & 8) xml += DefsVector(in, "StartRot") + DefsVector(in, "EndRot");
      if (parts & 16) {
        std::string list = in.Name();
        for (int n = in.Byte() % 12; n > 0; --n) list += "," + in.Name();
        xml += "<SubAnim NameList=\"" + list + "\"/>";
      }
      xml += "</AnimInfo>";
    } else {
      xml += "<TargetAnim><Target Path=\"" + in.Name() + "\"/><Actions Start=\"" + in.Name() + "\" Stop=\"" +
             in.Name() + "\"/><Anim Name=\"" + in.Name() + "\"/></TargetAnim>";
    }
  }
  return xml + "</Anims>";
}

void DefsWrite(const std::string& text) {
  std::ofstream out(g_defsFile, std::ios::binary | std::ios::trunc);
  out << text;
}

void DefsCheckFinite(Widgets::Widget* widget) {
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
  const std::string& folder = fuzzsupport::ProcessTempFolder("zeph_anim3d_defs_fuzz");
  if (folder.empty()) std::abort();
  g_defsFile = folder + "/Definitions.xml";
  g_defsReady = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_defsReady) LLVMFuzzerInitialize(nullptr, nullptr);
  DefsReader in(data, size);
  DefsWrite(DefsFile(in));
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
  anim->SetXmlData(g_defsFile.c_str());
  std::vector<CObjectId> triggers = anim->GetTriggers();
  for (const CObjectId& trigger : triggers) anim->Trigger(trigger);
  for (int frame = 0; frame < 60; ++frame) {
    anim->Update(static_cast<float>(in.Byte() % 8) / 30.0f);
    if (frame == 20 && !triggers.empty()) anim->Trigger(triggers.back());
    if (frame == 30) {
      // The rest of the input is the file's new text, read again on a reload naming it.
      DefsWrite(DefsFile(in));
      anim->OnXmlReload("Definitions");
      triggers = anim->GetTriggers();
      for (const CObjectId& trigger : triggers) anim->Trigger(trigger);
    }
    if (frame == 45)
      for (const CObjectId& trigger : triggers) anim->Trigger(trigger);
  }
  for (Widgets::Widget* w : {&root, bike, trophy}) DefsCheckFinite(w);
  return 0;
}
