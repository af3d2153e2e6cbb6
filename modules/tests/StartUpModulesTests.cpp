// The menu music (stopped and resumed around the videos) and the participants queries of the screens.
#include <gtest/gtest.h>

#include "gamedata/options/ParticipantsList.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/services/MusicGame.h"
#include "modules/services/ParticipantsModule.h"
#include "sound/game/ZL_SoundManager.h"

namespace startup_modules_tests {

TEST(MusicGameTest, StopThenResumePlaysThePlayedTrackAgain) {
  CZL_SoundManager sounds;
  MusicGame music(&sounds);
  // Play reaches the sound manager at once but leaves the module's current track alone. It is
  // Resume that makes a track the current one, as the end of this half shows.
  music.Play(3);
  EXPECT_EQ(sounds.GetAmbienceTrack(), 3) << "at once";
  EXPECT_EQ(music.GetCurrentTrack(), MusicGame::kNoTrack) << "playing does not change the current track";
  music.Stop();
  EXPECT_EQ(sounds.GetAmbienceTrack(), -1);
  music.Resume();
  EXPECT_EQ(sounds.GetAmbienceTrack(), 3);
  EXPECT_EQ(music.GetCurrentTrack(), 3);

  // Stopped with a current track, that track comes back, not the one played last.
  music.Play(5);
  EXPECT_EQ(sounds.GetAmbienceTrack(), 5);
  // Track 5 is audible, yet 3 is still the current track from the earlier Resume and takes
  // precedence. A track played over the current one is therefore temporary and gone after the next
  // stop.
  EXPECT_EQ(music.GetResumeTrack(), 3);
  music.Stop();
  music.Resume();
  EXPECT_EQ(sounds.GetAmbienceTrack(), 3);
}

// The menu states' tags change the ambience without the module (the race's game music, the menus'
// music): stopped and resumed, the track the player heard comes back.
TEST(MusicGameTest, StopThenResumeBringsBackTheTrackTheMenusStarted) {
  struct Case {
    const char* name;
    int ownTrack;     // the module's own current track first (played and resumed), -1 none
    int tagged;       // then the ambience a menu state's tag selects
    int playedOver;   // then a track the module plays over it, -1 none
    int afterResume;  // the ambience after a stop and a resume
  };
  const Case cases[] = {
      {"the race's game music", -1, 2, -1, 2},
      {"the menus' music after one of the module's own", 3, 0, -1, 0},
      {"a page's track played over the race's music", -1, 2, 5, 2},
      {"the module's own track, untouched", 3, 3, -1, 3},
  };
  for (const Case& c : cases) {
    CZL_SoundManager sounds;
    MusicGame music(&sounds);
    // Play alone would leave no current track. The stop and resume after it turn the played track
    // into the module's own, which the ASSERT confirms before the row's real steps start.
    if (c.ownTrack != MusicGame::kNoTrack) {
      music.Play(c.ownTrack);
      music.Stop();
      music.Resume();
      ASSERT_EQ(music.GetCurrentTrack(), c.ownTrack) << c.name;
    }
    // Goes straight to the sound manager, so the module is not told of the change and has to find
    // out when it stops. In the second row its current track is 3, the tag selects 0, and 0 has to
    // come back.
    sounds.SetAmbienceTrack(c.tagged);
    // Rows without a track on top pass -1, which must leave the tagged ambience playing. In the
    // third row 5 plays over the tagged 2, and the resume has to return to 2, not to 5.
    music.Play(c.playedOver);
    music.Stop();
    EXPECT_EQ(sounds.GetAmbienceTrack(), -1) << c.name;
    // Read between the stop and the resume: the track to bring back is already settled while the
    // ambience is silent at -1.
    EXPECT_EQ(music.GetResumeTrack(), c.afterResume) << c.name;
    music.Resume();
    EXPECT_EQ(sounds.GetAmbienceTrack(), c.afterResume) << c.name;
    EXPECT_EQ(music.GetCurrentTrack(), c.afterResume) << c.name;
  }
}

TEST(MusicGameTest, PlayingNoTrackChangesNothing) {
  CZL_SoundManager sounds;
  MusicGame music(&sounds);
  music.Play(2);
  // Asking for no track is ignored: it neither silences track 2 nor makes the module forget it.
  // Silence is the job of Stop.
  music.Play(MusicGame::kNoTrack);
  EXPECT_EQ(sounds.GetAmbienceTrack(), 2);
  // There is no current track here, so the one played last is the one to resume.
  EXPECT_EQ(music.GetResumeTrack(), 2);
}

TEST(MusicGameTest, WithoutASoundManagerTheTracksAreStillKept) {
  // A precondition of the test: with a sound manager left alive, the case without one would not be
  // exercised.
  ASSERT_EQ(CZL_SoundManager::FindInstance(), nullptr);
  MusicGame music;
  music.Play(1);
  music.Stop();
  music.Resume();
  EXPECT_EQ(music.GetCurrentTrack(), 1);
}

TEST(ParticipantsModuleTest, QueriesWithoutAListAnswerNothing) {
  ParticipantsModule participants;
  const ParticipantId rider(CObjectId("PIL_01"));
  EXPECT_EQ(participants.GetParticipant(0), nullptr);
  EXPECT_EQ(participants.FindParticipant(rider), nullptr);
  EXPECT_EQ(participants.GetParticipantCount(), 0);
  EXPECT_EQ(participants.GetRiderId(rider), CObjectId(""));
  EXPECT_FALSE(participants.IsHuman(rider));
  // Local is not simply the opposite of remote: without a list to look in, both are false.
  EXPECT_FALSE(participants.IsLocal(rider));
  EXPECT_FALSE(participants.IsRemote(rider));
}

TEST(ParticipantsModuleTest, TheBoundListAnswersByIndexIdentifierAndFlags) {
  GameData::ParticipantsList list(4);
  // The add-on kind is attached before any participant is added, because the test later writes
  // through the add-on of the first one without a null check.
  ASSERT_TRUE(list.AttachAddOnKind([]() -> GameData::ParticipantAddOn* { return MemNew<GameData::VehicleInfoAddOn>(); }));
  const ParticipantId player(CObjectId("PLAYER"));
  const ParticipantId remote(CObjectId("REMOTE"));
  const ParticipantId bot(CObjectId("BOT"));
  GameData::Participant* first = list.AddParticipant(player);
  GameData::Participant* second = list.AddParticipant(remote);
  GameData::Participant* third = list.AddParticipant(bot);
  ASSERT_TRUE(first != nullptr && second != nullptr && third != nullptr);
  // The first is human, the second human and remote, and the third gets no flag at all. The third
  // must therefore count as a local participant that is not human.
  first->AddFlagBits(ParticipantsModule::kHumanFlag);
  second->AddFlagBits(ParticipantsModule::kHumanFlag | ParticipantsModule::kRemoteFlag);
  // The rider's id is kept in the vehicle add-on, apart from the participant's own id: PLAYER
  // identifies the participant, PIL_07 is what GetRiderId has to answer for it.
  first->FindAddOn<GameData::VehicleInfoAddOn>()->gameobj = CObjectId("PIL_07");

  ParticipantsModule participants;
  participants.SetParticipantsList(&list);
  EXPECT_EQ(participants.GetParticipantCount(), 3);
  // The pointers are compared, so the module has to hand out the list's own participants and not
  // copies.
  EXPECT_EQ(participants.GetParticipant(1), second);
  EXPECT_EQ(participants.GetParticipant(3), nullptr) << "past the handed-out ones";
  EXPECT_EQ(participants.FindParticipant(bot), third);
  EXPECT_EQ(participants.GetRiderId(player), CObjectId("PIL_07"));
  struct Case {
    const ParticipantId* id;
    bool human, local, remote;
  };
  // An id that was never added. It must answer false to all three questions, unlike the bot, which
  // has no flags either but is in the list and so is local.
  const ParticipantId absent(CObjectId("NOBODY"));
  for (const Case& c : {Case{&player, true, true, false}, Case{&remote, true, false, true},
                        Case{&bot, false, true, false}, Case{&absent, false, false, false}}) {
    SCOPED_TRACE(c.id->GetId().ToUInt64());
    EXPECT_EQ(participants.IsHuman(*c.id), c.human);
    EXPECT_EQ(participants.IsLocal(*c.id), c.local);
    EXPECT_EQ(participants.IsRemote(*c.id), c.remote);
  }
}

}  // namespace startup_modules_tests

// The rewind's effect mutes every channel but the engine's and its own, and gives each its volume
// and lock back when it stops.
#include "modules/replay/ZazirSfxHelper.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_Sound.h"
#include "sound/tests/SoundTestSupport.h"

namespace startup_modules_tests {

// Sound fixture with four channels. Their volumes all differ, so a value given back to the wrong
// channel would be noticed, and Voice alone is locked, so both lock states are covered.
class ZazirEffectTest : public soundtest::SoundLibTest {
 protected:
  const char* Settings() const override {
    return "<AudioManagerSettings>"
           "<Channels><ChannelId>Music</ChannelId><Volume>0.5</Volume></Channels>"
           "<Channels><ChannelId>Engine</ChannelId><Volume>0.7</Volume></Channels>"
           "<Channels><ChannelId>Zazir</ChannelId><Volume>0.2</Volume></Channels>"
           "<Channels><ChannelId>Voice</ChannelId><Volume>0.9</Volume><Locked>true</Locked></Channels>"
           "</AudioManagerSettings>";
  }
};

TEST_F(ZazirEffectTest, EveryChannelHasItsVolumeAndLockBackAfterTheEffect) {
  CZL_Mixer* mixer = manager->GetMixer();
  ASSERT_NE(mixer, nullptr);
  ASSERT_EQ(mixer->GetChannelListSize(), 4);
  // The state is read from the mixer before the helper exists, and the final loop compares against
  // it by index. This relies on the channels keeping their order during the effect.
  std::vector<float> volumes;
  std::vector<bool> locks;
  for (int i = 0; i < mixer->GetChannelListSize(); ++i) {
    volumes.push_back(mixer->GetVolumeByIndex(i));
    locks.push_back(mixer->IsLockedByIndex(i));
  }
  ZazirSfxHelperSettings settings;
  settings.EngineChannelId = CObjectId("Engine");
  settings.ZazirSfxChannelId = CObjectId("Zazir");
  // Both effect volumes differ from the configured ones, 0.3 against 0.7 and 0.6 against 0.2. This
  // makes the change at the start visible, and the way back at the stop too.
  settings.EngineVolume = 0.3f;
  settings.ZazirSfxVolume = 0.6f;
  settings.NormalPitch = 1.0f;
  ZazirSfxHelper helper(settings, 0.02f, 1.0f, 1.5f);

  helper.StartEffect();
  EXPECT_TRUE(helper.IsEffectOn());
  EXPECT_FLOAT_EQ(mixer->GetVolume(CObjectId("Engine")), 0.3f);
  EXPECT_FLOAT_EQ(mixer->GetVolume(CObjectId("Zazir")), 0.6f);
  EXPECT_TRUE(mixer->IsChannelEnabled(CObjectId("Engine")));
  // A muted channel is a disabled one, which is why the final loop asks for the enabled state in
  // addition to volume and lock.
  EXPECT_FALSE(mixer->IsChannelEnabled(CObjectId("Music"))) << "only the engine and the effect are heard";
  EXPECT_TRUE(mixer->IsLocked(CObjectId("Voice"))) << "the lock is put back after the change";

  // Without a change of pitch during the effect, finding 1.0 after the stop would prove little.
  helper.Update(0.5f, 0.1f);  // the rewind's speed moves the pitch
  helper.StopEffect();
  EXPECT_FALSE(helper.IsEffectOn());
  EXPECT_FLOAT_EQ(CZL_Sound::GetGlobalFreqFactor(), 1.0f) << "the normal pitch";
  for (int i = 0; i < mixer->GetChannelListSize(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(mixer->GetVolumeByIndex(i), volumes[static_cast<size_t>(i)]);
    EXPECT_EQ(mixer->IsLockedByIndex(i), locks[static_cast<size_t>(i)]);
    // The mixer is asked by id here, unlike the two checks before, so the index is translated
    // first.
    EXPECT_TRUE(mixer->IsChannelEnabled(mixer->GetChannelId(i)));
  }
}

}  // namespace startup_modules_tests
