// Fuzz target: the track surroundings' and the co-driver voice's readers, each given any bytes. The
// first byte picks the reader:
//   0  an environment sound script "Fuzz.ens" read (twice, as two scripts) by an environment
//      component, then reset, attached, updated and detached
//   1  a mobile sound file as the binary image of "Fuzz.xml", then its records looked up, copied
//      and handed to a component
//   2  a co-driver scripts list as the binary image of "Fuzz.xml", loaded by a voice manager, then
//      dispatched and updated with every kind triggered
//   3  a message script as the binary image of "Fuzz.xml", read by every kind of message, which
//      then builds its tables and starts, updates and stops
// The audio manager runs without an engine device, so no sound library binds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "sound/game/CodriverVoiceInput.h"
#include "sound/game/CodriverVoiceManager.h"
#include "sound/game/VoiceMessageKinds.h"
#include "sound/game/ZL_EnvironmentSound.h"
#include "sound/game/ZL_EnvironmentSoundComponent.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void FuzzEnvironmentScript() {
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* owner = sound->CreateSoundComponent(2);
  CZL_EnvironmentSoundComponent environment(soundLib::CrowdProperties{});
  environment.ReadScript({"Fuzz.ens", "Fuzz.ens", ""}, nullptr, true);
  environment.ResetSounds();
  environment.Attach(true, owner);
  for (int frame = 0; frame < 4; ++frame) environment.Update(16);
  environment.Attach(false, owner);
  environment.Update(16);
  for (int i = 0; i < environment.GetSoundCount(); ++i) {
    if (CZL_EnvironmentSound* s = environment.GetSound(i)) {
      s->ChooseSound();
      s->PlayCounted();
      s->Update({}, 10.0f, {}, {}, 16);
      s->PostUpdate();
      s->StopCounted();
    }
  }
  sound->ReleaseVehicleSounds();
}

void FuzzMobileSounds() {
  CZL_EnvironmentSoundComponent environment(soundLib::CrowdProperties{});
  if (!environment.LoadMobileSoundSet("Fuzz.xml") || environment.GetMobileSoundSet() == nullptr) return;
  const EnvironmentMovingSoundSet& set = *environment.GetMobileSoundSet();
  std::vector<std::unique_ptr<EnvironmentMovingSound>> copies;
  for (const EnvironmentMovingSound& record : set.MobileSound) {
    const EnvironmentMovingSound* found = set.Find(record.Name);
    if (found == nullptr) continue;
    copies.push_back(std::make_unique<EnvironmentMovingSound>(*found));
    copies.back()->SetupSound(environment.GetLibrary());
    copies.back()->m_bEnabled = true;
    environment.AddMobileSound(copies.back().get());
  }
  environment.Attach(true, nullptr);
  environment.UpdateMobileSounds();
  for (const auto& copy : copies) environment.RemoveMobileSound(copy.get());
}

void FuzzScriptsList() {
  CodriverVoiceInput input;
  CodriverVoiceManager voice(&input, 1);
  voice.Load("Fuzz.xml");
  for (int kind = 0; kind < CodriverVoiceManager::kKindCount; ++kind) input.Take(kind);
  voice.Dispatch();
  for (int frame = 0; frame < 4; ++frame) voice.Update();
  voice.Reset();
}

template <class M>
void DriveMessage(const CodriverVoiceInput& input) {
  M message;
  message.ReadScript("Fuzz.xml");
  message.PostInit();
  message.TakeParams(input);
  for (int view = -1; view <= 11; view += 4) {
    message.SetViewKind(view);
    message.Start();
    message.Update();
  }
  message.PickRandomResource(3);
  message.Stop();
}

void FuzzMessageScript() {
  CodriverVoiceInput input;
  input.crashTriggered = true;
  input.crashEvent = CObjectId("GenericCrash");
  input.damagePart = 2;
  input.damageSeverity = 1;
  input.pacenoteCount = 6;
  for (CObjectId& note : input.pacenotes) note = CObjectId("Left");
  DriveMessage<CrashVoiceMessage>(input);
  DriveMessage<DamagesVoiceMessage>(input);
  DriveMessage<PacenoteVoiceMessage>(input);
  DriveMessage<RandomEventsVoiceMessage>(input);
  DriveMessage<SplitTimesVoiceMessage>(input);
  DriveMessage<StandingCarVoiceMessage>(input);
  DriveMessage<StartVoiceMessage>(input);
  DriveMessage<WrongWayVoiceMessage>(input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp;
  fuzzsupport::StartFileLayer();
  CZL_AudioManager::InitManager(nullptr, false);
  g_bAudioDisabled = false;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  xml->SetOptions(xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size == 0 || size > (1u << 20)) return 0;
  const int pick = data[0] % 4;
  if (!fuzzsupport::ServeFromRam(pick == 0 ? "Fuzz.ens" : "Fuzz.bml", data + 1, size - 1)) {
    fuzzsupport::ResetFileLayer();
    return 0;
  }
  switch (pick) {
    case 0: FuzzEnvironmentScript(); break;
    case 1: FuzzMobileSounds(); break;
    case 2: FuzzScriptsList(); break;
    default: FuzzMessageScript(); break;
  }
  CZL_SoundManager::DestroyInstance();
  fuzzsupport::ResetFileLayer();
  return 0;
}
