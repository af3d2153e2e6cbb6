/*
 * Loads wave packs and sound libraries from file images and checks how waves are parsed, tied to
 * bank streams and shared between callers. A pack is an XML list of waves with a wave bank of the
 * same base name beside it; a library wraps a pack and offers one template per wave. The manager
 * keeps libraries in a fixed number of slots with a reference count, so creating a known name
 * again returns the same object and needs a matching DestroySoundLib.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "kiv/audio/AudioDevice.h"
#include "kiv/audio/WaveBank.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/EngineParams.h"
#include "sound/library/WavePack.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/tests/SoundTestSupport.h"

namespace {

using soundtest::SoundLibTest;

// Click names its channel by id and Boom by category number, both as the fourth child. The third
// wave swaps its first two children and adds an unknown category, an unclear flag and a foreign
// sixth child, so each fallback is met once.
const char* const kPack =
    "<WavePack>"
    "<Wave><szResourceName>Click</szResourceName><szFileName>Click.wav</szFileName><fAttenuator>0.5</fAttenuator>"
    "<ChannelId>MenuFX</ChannelId><bIs3D>false</bIs3D></Wave>"
    "<Wave><szResourceName>Boom</szResourceName><szFileName>Boom.wav</szFileName><fAttenuator>0.75</fAttenuator>"
    "<iCategory>1</iCategory><bIs3D>TRUE</bIs3D><uiChannelsCount>2</uiChannelsCount></Wave>"
    "<Wave><szFileName>Wrong.wav</szFileName><szResourceName>Wrong</szResourceName><fAttenuator>0.3</fAttenuator>"
    "<iCategory>7</iCategory><bIs3D>maybe</bIs3D><Other/></Wave>"
    "</WavePack>";

TEST_F(SoundLibTest, WavesAreReadByPositionAndBoundToTheBank) {
  ASSERT_TRUE(MakeImage("Sfx/Pack.xml", kPack));
  WriteBank("Sfx/Pack.xwb", {"Click", "Boom"});
  CWavePack pack;
  static int s_reports = 0;
  SetSoundDiagnosticHook([](bool failed, const char*, const char*) { s_reports += failed ? 1 : 0; });
  ASSERT_TRUE(pack.Load("Sfx\\Pack.xml", true));
  SetSoundDiagnosticHook(nullptr);
  ASSERT_EQ(pack.GetWaveCount(), 3);
  EXPECT_FALSE(pack.IsStreamed());

  const CWave* click = pack.GetWave(0);
  // The pack's own folder is put in front of the file name.
  EXPECT_EQ(click->m_fileName, "Sfx\\Click.wav");
  EXPECT_FLOAT_EQ(click->m_fAttenuator, 0.5f);
  EXPECT_EQ(click->m_channelId, CObjectId("MenuFX"));
  EXPECT_EQ(click->m_channelCount, 1);
  // Streams are matched by name: the bank holds "Click" for Click.wav.
  EXPECT_EQ(click->GetBankHandle(), pack.GetBank()->GetHandle(0));

  const CWave* boom = pack.GetWave(1);
  EXPECT_TRUE(boom->m_b3D);
  EXPECT_EQ(boom->m_channelId, CObjectId("Engine"));  // iCategory 1: the second listed channel
  ASSERT_EQ(boom->m_channelCount, 2);
  // The second channel's handle starts at 0, while the bank handle is set by loading.
  EXPECT_EQ(boom->m_handles[1], 0u);
  EXPECT_EQ(boom->GetBankHandle(), pack.GetBank()->GetHandle(1));

  // Misplaced children read nothing; an unknown category gives the empty-name channel; a 6th child
  // of another name keeps one channel.
  const CWave* wrong = pack.GetWave(2);
  EXPECT_TRUE(wrong->m_resourceName.empty());
  EXPECT_TRUE(wrong->m_fileName.empty());
  EXPECT_FLOAT_EQ(wrong->m_fAttenuator, 0.3f);
  EXPECT_EQ(wrong->m_channelId, CObjectId());
  EXPECT_FALSE(wrong->m_b3D);
  EXPECT_EQ(wrong->m_channelCount, 1);
  // With its file name skipped the wave matches no stream, and 0 marks it as unbound.
  EXPECT_EQ(wrong->GetBankHandle(), 0u);
  EXPECT_EQ(s_reports, 5);  // two tags, the category, "maybe", the 6th child
  EXPECT_EQ(pack.GetWave(3), nullptr);
}

TEST_F(SoundLibTest, LibrariesAreSharedByNameAndHoldOneTemplatePerWave) {
  ASSERT_TRUE(MakeImage("Sfx/Pack.xml", kPack));
  WriteBank("Sfx/Pack.xwb", {"Click", "Boom"});
  // The extension is replaced, so "Pack.wav" opens Pack.xml.
  CZL_SoundLib* lib = manager->CreateSoundLib("Sfx\\Pack.wav", true, false);
  ASSERT_NE(lib, nullptr);
  // Names are compared without regard to case, so this finds the loaded library and raises its
  // count to 2.
  EXPECT_EQ(manager->CreateSoundLib("SFX\\PACK.xml", true, false), lib);
  EXPECT_EQ(manager->GetSoundLibReferences(lib->GetSlot()), 2);
  EXPECT_EQ(manager->GetSoundLibByName("sfx\\pack.XML"), lib);

  ASSERT_EQ(lib->GetWaveCount(), 3);
  // Starts at a value no lookup here returns, so the checks show that the index is written on
  // success and on failure.
  int index = 7;
  CZL_SoundTemplate* boom = lib->GetTemplateByName("BOOM", &index);
  ASSERT_NE(boom, nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(lib->GetSoundTemplate(1), boom);
  EXPECT_EQ(lib->GetSoundTemplate(3), nullptr);
  EXPECT_EQ(lib->GetSoundTemplate(-1), nullptr);
  EXPECT_EQ(lib->GetTemplateByName("None", &index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_FLOAT_EQ(boom->GetAttenuator(), 0.75f);
  EXPECT_TRUE(boom->IsChannelEnabled());
  EXPECT_FALSE(lib->GetSoundTemplate(0)->IsChannelEnabled());  // MenuFX starts disabled

  // The first call only lowers the count from 2 to 1; the second removes the library and frees its
  // slot.
  manager->DestroySoundLib(lib);
  EXPECT_EQ(manager->GetSoundLibCount(), 1);
  manager->DestroySoundLib(lib);
  EXPECT_EQ(manager->GetSoundLibCount(), 0);
  EXPECT_EQ(manager->GetSoundLibByName("Sfx\\Pack.xml"), nullptr);

  // A file that does not load frees its slot at once.
  EXPECT_EQ(manager->CreateSoundLib("Sfx\\Missing", false, false), nullptr);
  EXPECT_EQ(manager->GetSoundLibCount(), 0);
}

TEST_F(SoundLibTest, TheThirtyFirstLibraryIsRefusedWhileKnownNamesAreShared) {
  CZL_SoundLib* first = nullptr;
  for (int i = 0; i < CZL_AudioManager::kMaxSoundLibs; ++i) {
    const std::string name = "Sfx/L" + std::to_string(i);
    ASSERT_TRUE(MakeImage(name + ".xml", "<WavePack/>"));
    // A bank without streams goes with the empty pack, so the loop fills slots and nothing else.
    WriteBank(name + ".xwb", {});
    CZL_SoundLib* lib = manager->CreateSoundLib((name + ".xml").c_str(), false, false);
    ASSERT_NE(lib, nullptr);
    if (i == 0) first = lib;
  }
  // The slots are full, so a new name is refused. A known name needs no slot and still gains a
  // reference, as the next line shows.
  EXPECT_EQ(manager->CreateSoundLib("Sfx/Another.xml", false, true), nullptr);
  EXPECT_EQ(manager->CreateSoundLib("Sfx/L0.xml", false, false), first);
  EXPECT_EQ(manager->GetSoundLibReferences(first->GetSlot()), 2);
  EXPECT_EQ(manager->GetSoundLibCount(), CZL_AudioManager::kMaxSoundLibs);
}

TEST_F(SoundLibTest, DisabledLibraryCreatesNothing) {
  g_bAudioDisabled = true;
  EXPECT_EQ(manager->CreateSoundLib("Sfx\\Pack.xml", false, true), nullptr);
  // The mixer stays available while audio is disabled, so callers can still reach channel
  // settings.
  EXPECT_NE(manager->GetMixer(), nullptr);
}

}  // namespace
