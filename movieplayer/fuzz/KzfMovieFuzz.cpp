// Fuzz target: any bytes as a ".kzf" movie. The movie is opened from memory (header and tag
// structure checked), its main timeline played to its end, and every sprite's timeline stepped
// through its frames, so that every definition tag reaches its reader. Then a second copy plays 300
// frames, one per update, with seeks of the main timeline and of sprites, label searches and go-to
// actions chosen by the input's own bytes, while pad messages made of the same bytes reach the
// movie's navigation (directions, OK, shortcuts, releases and repeats of any pad) and transitions are
// asked for. Seed the corpus with the sample movies (build/data/stage/Menu/*.kzf).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/IZL_ZNavigationInput.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  return 0;
}

namespace {

void StepDefinitions(CZL_ZFlashFile& file) {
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
}

// The sprite instances of the display tree, in a pre-order walk.
std::vector<SpritePlayback*> Sprites(CZL_ZFlashFile& file) {
  std::vector<SpritePlayback*> sprites;
  for (CZL_ZPlacedObj* o = file.GetDisplayList()->GetFirstRoot(); o != nullptr; o = o->GetNext(true)) {
    if (o->GetPlayback() != nullptr) sprites.push_back(o->GetPlayback());
  }
  return sprites;
}

// The pad buffer of one frame, filled from the input's bytes.
class FuzzPadInput : public IZL_ZNavigationInput {
 public:
  void LockMessages() override {}
  void UnlockMessages() override {}
  int GetMessageCount() override { return static_cast<int>(messages.size()); }
  SInputMessage* GetMessage(int index) override {
    return index >= 0 && index < GetMessageCount() ? &messages[static_cast<size_t>(index)] : nullptr;
  }
  bool IsDefaultPad(int slot) override { return slot == 0; }
  void RefreshPad(int) override {}
  std::vector<SInputMessage> messages;
};
FuzzPadInput g_pads;

void Play(CZL_ZFlashFile& file, const uint8_t* data, size_t size) {
  static const char* const kLabels[] = {"FRM_EXIT", "FRM_NAV_EN", "FRM_EXIT_end", "intro", "FRM_LAST_FRAME"};
  file.SetAlwaysStep(true);
  size_t pick = 0;
  auto next = [&]() -> unsigned { return size > 0 ? data[(pick++ * 7919u) % size] : 0u; };
  for (int frame = 0; frame < 300; ++frame) {
    g_pads.messages.clear();
    for (unsigned n = next() % 4; n > 0; --n) {
      SInputMessage m;
      m.pad = static_cast<KIV::uint8>(next() % 8);
      m.code = static_cast<KIV::uint8>(next() % 40);
      const unsigned flags = next();
      m.repeat = (flags & 1) != 0 ? 1 : 0;
      m.released = (flags & 2) != 0 ? 1 : 0;
      m.value = static_cast<KIV::int32>(next());
      g_pads.messages.push_back(m);
    }
    if (CZL_ZNavigationMng* navigation = file.GetNavigationManager()) {
      const unsigned gate = next();
      if (gate == 0xF0) navigation->SetWrapAround((next() & 1) != 0);
      if (gate == 0xF1 && navigation->GetCount() > 0) navigation->SetFocus(navigation->GetAt(static_cast<int>(next()) % navigation->GetCount()));
      if (gate == 0xF2) navigation->SetNavigationDisabled(false);
      if (gate == 0xF3) navigation->Reset();
    }
    if (next() == 0xF4) {
      if (CZL_ZTransitionMng* transitions = file.GetTransitionManager()) {
        transitions->AddTransition(next() % 2 != 0 ? "QGE" : "MOVIEEND", static_cast<KIV::int32>(next()), nullptr, KIV::CObjectId());
      }
    }
    if (!file.Update(0.0f)) {
      file.Restart();
      continue;
    }
    CZL_ZBinParser* parser = file.GetParser();
    const unsigned choice = next();
    switch (choice % 8) {
      case 0:
        parser->GoToFrame(static_cast<int>(next() % 24), nullptr);
        break;
      case 1: {
        const int found = parser->FindFrameLabel(kLabels[next() % 5], nullptr);
        if (found >= 0) parser->GoToFrame(found, nullptr);
        break;
      }
      case 2: {
        std::vector<SpritePlayback*> sprites = Sprites(file);
        if (sprites.empty()) break;
        SpritePlayback* s = sprites[next() % sprites.size()];
        parser->GoToFrame(static_cast<int>(next() % 12), s);
        break;
      }
      case 3: {
        std::vector<SpritePlayback*> sprites = Sprites(file);
        SpritePlayback* s = sprites.empty() ? nullptr : sprites[next() % sprites.size()];
        if (CZL_ZActionGoToLabel* go = NewGoToLabelAction(&file, s)) {
          go->SetLabel(kLabels[next() % 5]);
          file.QueueAction(go);
        }
        break;
      }
      case 4:
        if (CZL_ZActionGoToFrame* go = NewGoToFrameAction(&file, nullptr)) {
          go->SetFrame(static_cast<KIV::uint16>(next()));
          file.QueueAction(go);
        }
        break;
      case 5:
        file.QueueAction(NewPlayAction(&file, nullptr));
        break;
      default:
        break;
    }
    if (choice == 0xFF) file.Restart();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static CZL_ZPlayer player(nullptr);
  player.SetNavigationInput(&g_pads);
  {
    CZL_ZFlashFile file(&player, 1);
    if (!file.OpenFromMemory("Fuzz\\Fuzz.kzf", data, size)) return 0;
    StepDefinitions(file);
  }
  CZL_ZFlashFile file(&player, 2);
  if (!file.OpenFromMemory("Fuzz\\Fuzz.kzf", data, size)) return 0;
  Play(file, data, size);
  return 0;
}
