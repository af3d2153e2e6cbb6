// Fuzz target: any bytes as a ".kzf" movie. The movie is opened from memory (header and tag
// structure checked), its main timeline played to its end, and every sprite's timeline stepped
// through its frames, so that every definition tag reaches its reader. Seed the corpus with the
// sample movies (build/data/stage/Menu/*.kzf).
#include <cstddef>
#include <cstdint>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static CZL_ZPlayer player(nullptr);
  CZL_ZFlashFile file(&player, 1);
  if (!file.OpenFromMemory("Fuzz\\Fuzz.kzf", data, size)) return 0;
  // The first update plays frame 0; the later ones as many frames as the header's rate makes due.
  if (file.Update(0.0f) && file.Update(0.05f)) file.Update(0.2f);
  for (int frame = 0; frame < 0x10000 && file.GetParser()->Parse(nullptr) != -1; ++frame) {
  }
  CZL_ZCharacterMng* characters = file.GetCharacterManager();
  for (int id = 1; id <= characters->GetEntryCount(); ++id) {
    CZL_ZCharacter* c = characters->GetCharacter(static_cast<KIV::uint32>(id));
    if (c == nullptr || c->GetSpriteDefinition() == nullptr) continue;
    auto* sprite = static_cast<CZL_ZSprite*>(c);
    SpritePlayback s;
    s.definition = sprite->GetSpriteDefinition();
    s.Rewind();
    // Looping timelines come back to their start; twice their frame count covers a loop.
    for (int i = 0; i < 2 * s.definition->frameCount + 2; ++i) sprite->StepPlayback(s, 1.0f);
    c->AddRef();
    c->Release();
  }
  return 0;
}
