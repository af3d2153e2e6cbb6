// Fuzz target: the replay and rewind pages' action files and the rewind sounds' settings, read from
// any bytes the way their modules read them. The first byte chooses the file (0 replay actions, 1
// rewind actions, 2 the sound settings); the rest is the file. Settings that load drive the sound
// helper over a sweep of speeds and frame times, and every level it computes must stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gamelibs/fuzz/FuzzFiles.h"
#include "modules/replay/ReplayModules.h"
#include "modules/replay/ZazirSfxHelper.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr) return 0;
  manager->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  const int kind = data[0] % 3;
  static const char* const kNames[] = {"ReplayActions.xml", "RewindActions.xml", "ZazirSfxSoundSettings.xml"};
  const std::string path = fuzzfiles::WriteInput(kNames[kind], data + 1, size - 1);
  if (kind < 2) {
    Input::InputItemContainer* actions = ReplayPlayback::ReadActions(path.c_str());
    ReplayPlayback::FreeActions(actions);
    return 0;
  }
  ZazirSfxHelperSettings* settings = ZazirSfxHelper::ReadSettings(path.c_str());
  if (settings == nullptr) return 0;
  {
    ZazirSfxHelper helper(*settings, 0.02f, 1.0f, 1.5f);
    const float speeds[] = {-1.0f, 0.0f, 0.02f, 0.5f, 1.0f, 1.2f, 1.5f, 3.0f, NAN};
    for (float speed : speeds) {
      const float values[] = {helper.PitchOf(speed), helper.MoveVolumeOf(speed), helper.MovePitchFactorOf(speed),
                              helper.LoopTargetOf(speed), helper.NormalisedSpeed(speed)};
      for (float value : values) {
        if (!std::isfinite(value)) std::abort();
      }
      helper.Update(speed, 1.0f / 60.0f);
      if (!std::isfinite(helper.GetLevel()) || !std::isfinite(helper.GetGlobalPitch())) std::abort();
    }
  }
  ZazirSfxHelper::DestroySettings(settings);
  return 0;
}
