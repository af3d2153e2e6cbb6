// Fuzz targets: any bytes as the reverb presets file (gclib_reverb_presets_fuzz) or as a track's
// reverb zones file (gclib_reverb_zones_fuzz, built with ZEPH_REVERB_FUZZ_ZONES), as its XML text
// (bit 3 of the first byte) or its binary image; the other file is a fixed sample. The controller
// loads both, then follows a vehicle along and back over the track with the reverb line it changes.
#include <cstdint>
#include <string>

#include "gclib/vehiclebehaviours/SfxReverbController.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/audio/AudioDevice.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

constexpr const char* kSamplePresets =
    "<ReverbConfig><ReverbPreset><Id>Stadium</Id><RoomGain>-6</RoomGain></ReverbPreset>"
    "<ReverbPreset><Id>OpenAir</Id><DecayTime>0.6</DecayTime></ReverbPreset></ReverbConfig>";
constexpr const char* kSampleZones =
    "<SfxReverb><Reverb type=\"Stadium\" distance=\"0\"/><Reverb type=\"OpenAir\" distance=\"400\"/>"
    "<Reverb type=\"Cave\" distance=\"750\"/></SfxReverb>";

class WalkedReverbController : public SfxReverbController {
 public:
  float position = 0.0f;

 protected:
  float TrackPositionOf(const CZL_PlayComponent&) const override { return position; }
};

// The input as the file of that base name (".xml"/".qdl" text or ".bml" image); false when empty.
bool WriteInput(const std::string& base, const char* textExtension, const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return false;
  const bool text = (data[0] & 8) != 0;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
  fuzzsupport::WriteHostFile(base + textExtension, "", true);
  fuzzsupport::WriteHostFile(base + ".bml", "", true);
  fuzzsupport::WriteHostFile(base + (text ? textExtension : ".bml"),
                             std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  SetPatchRoot("");
  SetLocalisationFolder("");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::TempFolderScope folder("zeph_reverb_fuzz");
  if (!folder.ok()) return 0;
#if defined(ZEPH_REVERB_FUZZ_ZONES)
  fuzzsupport::WriteHostFile("Media/Audio/rodezoRiziroRurire.qdl", kSamplePresets);
  if (!WriteInput("zones", ".xml", data, size)) return 0;
#else
  fuzzsupport::WriteHostFile("zones.xml", kSampleZones);
  if (!WriteInput("Media/Audio/rodezoRiziroRurire", ".qdl", data, size)) return 0;
#endif
  KIV::IDSPLine line;
  WalkedReverbController controller;
  controller.SetReverbLine(&line);
  controller.Load("zones.xml");
  int dummy = 0;
  controller.SetVehicle(reinterpret_cast<const CZL_PlayComponent*>(&dummy));
  for (int step = 0; step < 40; ++step) {
    controller.position = step < 20 ? static_cast<float>(step) * 150.0f : static_cast<float>(40 - step) * 150.0f;
    controller.Update();
  }
  return 0;
}
