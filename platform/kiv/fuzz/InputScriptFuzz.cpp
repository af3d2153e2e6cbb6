// Fuzz target: any bytes as the "--input-script" file.
//
// The script is read the way the option reads it (a host file) and from memory; an accepted script is
// replayed frame by frame into an input manager, past its last event.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/ScriptedInputSource.h"

namespace {

std::string g_inputScriptPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In a folder removed again when the process ends.
  const std::string& folder = fuzzsupport::ProcessTempFolder("zeph_input_script_fuzz");
  g_inputScriptPath = (!folder.empty() ? folder : std::string("/tmp")) + "/script.txt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (std::FILE* f = std::fopen(g_inputScriptPath.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  KIV::CScriptedInputSource fromFile;
  std::string error;
  fromFile.LoadFile(g_inputScriptPath.c_str(), &error);
  KIV::CScriptedInputSource source;
  if (source.LoadText(text, "fuzz", &error) && !source.IsEmpty()) {
    static KIV::CInputManager manager;
    const KIV::uint32 last = source.GetEvents().back().m_uFrame;
    // Frames far apart are stepped over in one call, as a run that skips frames does.
    for (KIV::uint32 frame = 0; source.GetPendingCount() > 0 && frame < 4096; ++frame) source.ApplyUpTo(frame, manager);
    source.ApplyUpTo(last, manager);
  }
  return 0;
}
