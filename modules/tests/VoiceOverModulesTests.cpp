// The voice-over queue: play limits and their reset, resolved samples in resolver order, the
// resolver's variables, and the game audio's commands.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/tests/DbTestSupport.h"
#include "flow/macro/MacroController.h"
#include "gamedata/profile/VoiceOverData.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/audio/CutSceneModule.h"
#include "modules/audio/GameAudioModule.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/tests/SoundTestSupport.h"
#include "modules/audio/VoiceOverModule.h"
#include "modules/audio/VoiceOverNameResolverModule.h"
#include "modules/audio/VoiceOverPlugins.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "gamedata/options/PlayerChoice.h"

namespace voice_over_tests {

class VoiceOverTest : public dbtest::DbFolderTest {
 protected:
  // Writes two lines that take different ways: VO_TWICE has only an event and a limit of two,
  // while VO_INTRO names a sequence of three resolvers. The tables must be on disk before the
  // database is created and loaded. VO_INTRO has Count 0, which does not keep it out of the queue.
  void LoadDatabase() {
    WriteTable("Data/DB/DB_VoiceOver.xml", R"(
        <VoiceOver Key="VO_TWICE"><Event>SND_TWICE</Event><Count>2</Count><Priority>1</Priority></VoiceOver>
        <VoiceOver Key="VO_INTRO"><Event>SND_INTRO</Event><Sequence>SEQ_INTRO</Sequence><Count>0</Count>
          <Priority>5</Priority><TestGroup>MENU</TestGroup></VoiceOver>)");
    WriteTable("Data/DB/DB_VoiceOverSequences.xml", R"(<VoiceOverSequence><Sequence_Key>SEQ_INTRO</Sequence_Key>
        <VoiceResolver_Key>RES_A</VoiceResolver_Key><VoiceResolver_Key>RES_TRACK</VoiceResolver_Key>
        <VoiceResolver_Key>RES_EMPTY</VoiceResolver_Key></VoiceOverSequence>)");
    WriteTable("Data/DB/DB_VoiceOverNameResolvers.xml", R"(
        <VoiceOverNameResolver Key="RES_A"><Components>VO</Components><Components>$CURRENT_GAMEMODE</Components>
          <Components>Hello</Components></VoiceOverNameResolver>
        <VoiceOverNameResolver Key="RES_TRACK"><Components>VO</Components><Components>$CURRENT_TRACK</Components>
          <Components>$CURRENT_DAYLIGHT</Components><Components>$NO_SUCH_VARIABLE</Components></VoiceOverNameResolver>
        <VoiceOverNameResolver Key="RES_EMPTY"/>)");
    WriteTable("Data/DB/DB_VoiceOverTrackCodes.xml",
               R"(<VoiceOverTrackCode><Track_Key>TRK_SAMPLE</Track_Key><Code_Val>SMP</Code_Val></VoiceOverTrackCode>)");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
};

TEST_F(VoiceOverTest, ALineWithCountTwoIsQueuedTwiceThenSkippedUntilTheCountersAreReset) {
  LoadDatabase();
  GameData::VoiceOverData data;
  data.ResetItems();
  VoiceOverModule voice(&data);
  KIV::CGrowableArray<CObjectId> ids;
  ids.PushBack(CObjectId("VO_TWICE"));
  // The count stays at one in the second pass because each call replaces the queue instead of
  // adding to it. Nothing is played here, so it is the queueing that uses up the limit of two.
  for (int i = 0; i < 2; ++i) {
    voice.EnqueueVoiceOvers(ids, true);
    ASSERT_EQ(voice.GetQueueCount(), 1) << i;
    EXPECT_EQ(voice.GetCurrentEntry().sample, CObjectId("SND_TWICE"));
    // Without a sequence no resolver runs, and the line's own event is the sample.
    EXPECT_FALSE(voice.GetCurrentEntry().resolved);
  }
  EXPECT_TRUE(voice.HasReachedCount(CObjectId("VO_TWICE")));
  voice.EnqueueVoiceOvers(ids, true);
  // The refused line leaves an empty queue: the entry from the pass before is gone as well.
  EXPECT_EQ(voice.GetQueueCount(), 0);
  EXPECT_FALSE(voice.HasPlayable());
  voice.ResetCounters();
  EXPECT_FALSE(voice.HasReachedCount(CObjectId("VO_TWICE")));
  voice.EnqueueVoiceOvers(ids, true);
  EXPECT_EQ(voice.GetQueueCount(), 1);

  struct Heard {
    std::vector<CObjectId> samples;
    void On(const StartVoiceOverSoundParam& p) { samples.push_back(p.StartEventName); }
  } heard;
  // Declared after the recorder it is bound to, so it is destroyed first and never holds a pointer
  // to a dead object.
  RegistryMethodHandler<Heard, StartVoiceOverSoundParam> handler;
  handler.Bind(&heard, &Heard::On);
  handler.Subscribe(VoiceOverModule::kStartEvent);
  // With the history on, the second PlayCurrent is refused, and the single recorded sample proves
  // that no second start event went out.
  voice.EnableHistory();
  EXPECT_TRUE(voice.PlayCurrent());
  EXPECT_FALSE(voice.PlayCurrent()) << "played once with the history on";
  EXPECT_EQ(heard.samples, std::vector<CObjectId>{CObjectId("SND_TWICE")});
}

TEST_F(VoiceOverTest, ALineOfASequenceGetsOneResolvedEntryPerResolverInOrder) {
  LoadDatabase();
  GameData::VoiceOverData data;
  data.ResetItems();
  CMacroController menu(nullptr);
  GameData::PlayerChoice choice;
  choice.TrackId = CObjectId("TRK_SAMPLE");
  DefaultPlayerChoicesModule choices(&choice, false);
  VoiceOverNameResolverModule resolver;
  resolver.SetPlayerChoices(&choices);
  VoiceOverModule voice(&data);
  // Sharing a controller is the only link between the two modules in this test; the voice module
  // itself is given nothing but the data.
  menu.AddModule(&resolver);
  menu.AddModule(&voice);
  KIV::CGrowableArray<CObjectId> ids;
  ids.PushBack(CObjectId("VO_TWICE"));
  ids.PushBack(CObjectId("VO_INTRO"));
  voice.EnqueueVoiceOvers(ids, true);
  // Three entries for the resolvers of VO_INTRO and one for VO_TWICE. VO_TWICE was asked for
  // first, but priority 5 goes ahead of 1.
  ASSERT_EQ(voice.GetQueueCount(), 4);
  // Priority 5 first, its three resolvers in their order.
  EXPECT_EQ(voice.GetQueued(0).sample, CObjectId("VO_NOCAREER_Hello_"));
  // Each component that yields text is followed by an underscore. "VO", the code SMP that the
  // track table holds for TRK_SAMPLE, and DAY give "VO_SMP_DAY_"; the unknown variable adds
  // neither text nor underscore.
  EXPECT_EQ(voice.GetQueued(1).sample, CObjectId("VO_SMP_DAY_"));
  EXPECT_TRUE(voice.GetQueued(2).sample.IsEmpty()) << "an empty resolver gives the empty-name id";
  // An empty sample does not mean unresolved: the entry keeps its place in the queue and is marked
  // as resolved.
  EXPECT_TRUE(voice.GetQueued(2).resolved);
  EXPECT_EQ(voice.GetQueued(3).voiceOver, CObjectId("VO_TWICE"));
  // The game mode passed in decides the variable: "Career" gives CAREER, while the queue above was
  // built with NOCAREER.
  EXPECT_EQ(resolver.ResolveText(CObjectId("RES_A"), CObjectId("Career")), "VO_CAREER_Hello_");
  EXPECT_TRUE(resolver.ResolveName(CObjectId("RES_NONE"), CObjectId()).IsEmpty());
  // By tag: only the lines of the tag.
  KIV::CGrowableArray<CObjectId> tags;
  tags.PushBack(CObjectId("MENU"));
  voice.EnqueueVoiceOversByTag(tags, false);
  // VO_TWICE has no test group and stays out. Three entries, not seven, show that queueing by tag
  // also replaces the queue.
  ASSERT_EQ(voice.GetQueueCount(), 3);
  EXPECT_EQ(voice.GetQueued(0).voiceOver, CObjectId("VO_INTRO"));
  // The controller is declared before both modules and so outlives them; they are taken out here
  // so that it is not left with pointers to destroyed objects.
  menu.RemoveModule(&voice);
  menu.RemoveModule(&resolver);
}

// Gives the objective's answer from a plain field, so a test can switch it between two calls on
// the same provider.
class FixedObjective : public IRaceObjectiveProvider {
 public:
  bool IsObjectiveReached() override { return reached; }
  bool reached = false;
};

TEST_F(VoiceOverTest, ThePlayerResultWithoutAPlaceOnThePodiumSaysWhetherTheObjectiveWasReached) {
  WriteTable("Data/DB/DB_VoiceOverNameResolvers.xml", R"(
      <VoiceOverNameResolver Key="RES_RESULT"><Components>END</Components><Components>$PLAYER_RESULT</Components>
      </VoiceOverNameResolver>)");
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::Load();
  VoiceOverNameResolverModule resolver;
  // No race is running here: no place, so the objective decides.
  EXPECT_EQ(resolver.ResolveText(CObjectId("RES_RESULT"), CObjectId()), "END_") << "no objective provider";
  FixedObjective objective;
  resolver.SetObjectiveProvider(&objective);
  EXPECT_EQ(resolver.ResolveText(CObjectId("RES_RESULT"), CObjectId()), "END_OBJNOTREACHED_");
  // The resolver holds the provider and asks it anew on each call, so changing the field is enough
  // to change the next name.
  objective.reached = true;
  EXPECT_EQ(resolver.ResolveText(CObjectId("RES_RESULT"), CObjectId()), "END_OBJREACHED_");
  // A missing session gives -1, which cannot be mistaken for a place counted from zero or one.
  EXPECT_EQ(VoiceOverPlugin::FindPlayerSessionPosition(nullptr), -1);
}

// Follows the plug-ins from joining to leaving. Joining publishes a record in the metadata
// registry by name, filling writes current facts into it, and leaving takes the name away. The
// records live in `data`, so it has to outlast their publication.
TEST(VoiceOverPluginTest, PluginsPublishTheirRecordsFillThemAndLeaveWithTheirNames) {
  GameData::VoiceOverData data;
  VoiceOverModule voice(&data);
  GameData::PlayerChoice choice;
  choice.TrackId = CObjectId("TRK_SAMPLE");
  DefaultPlayerChoicesModule choices(&choice, false);
  VoiceOverPlugin::MainMenuVoiceOverPlugin menu;
  VoiceOverPlugin::TrackPreviewVoiceOverPlugin preview;
  preview.SetPlayerChoices(&choices);
  VoiceOverPlugin::CutSceneVoiceOverPlugin cutScene;
  FixedObjective objective;
  objective.reached = true;
  cutScene.SetObjectiveProvider(&objective);

  voice.AddPlugin(&menu);
  // The repeated plug-in is ignored, which is why four calls leave three plug-ins.
  voice.AddPlugin(&menu);
  voice.AddPlugin(&preview);
  voice.AddPlugin(&cutScene);
  EXPECT_EQ(voice.GetPluginCount(), 3) << "a plug-in joins once";
  struct Published {
    const char* name;
    void* object;
  };
  for (const Published& p : {Published{"VoiceOverMetaData.MainMenu", &data.m_MainMenuVoiceOverData},
                             Published{"VoiceOverMetaData.TrackPreview", &data.m_TrackPreviewVoiceOverData},
                             Published{"VoiceOverMetaData.CutScene", &data.m_CutSceneVoiceOverData}}) {
    const auto* entry = KIV::MetadataRegistry::GetEntry(p.name);
    ASSERT_NE(entry, nullptr) << p.name;
    // The registry must point at the record inside `data` itself; with a copy, readers would miss
    // what FillPlugins writes later.
    EXPECT_EQ(entry->m_pObject, p.object) << p.name;
  }

  // Both flags are set straight in the record, not through the plug-in, so filling has to
  // overwrite them with false for the checks to pass.
  data.m_MainMenuVoiceOverData.PendingInvites = true;
  data.m_MainMenuVoiceOverData.NewDLC = true;
  voice.FillPlugins();
  EXPECT_FALSE(data.m_MainMenuVoiceOverData.PendingInvites) << "the menu's facts are told once";
  EXPECT_FALSE(data.m_MainMenuVoiceOverData.NewDLC);
  // The track comes from the player choices given to the preview plug-in, and the objective below
  // from the provider given to the cut-scene one.
  EXPECT_EQ(data.m_TrackPreviewVoiceOverData.CurrentTrackId, CObjectId("TRK_SAMPLE"));
  EXPECT_TRUE(data.m_CutSceneVoiceOverData.TeamObjectiveReached);
  EXPECT_EQ(data.m_CutSceneVoiceOverData.PlayerRacePosition, 0) << "no race: the place stays";

  // Leaving withdraws only the plug-in's own name; the menu's entry must survive it.
  voice.RemovePlugin(&preview);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("VoiceOverMetaData.TrackPreview"), nullptr);
  EXPECT_NE(KIV::MetadataRegistry::GetEntry("VoiceOverMetaData.MainMenu"), nullptr);
  // The plug-ins are declared after the voice module and are destroyed before it, so they leave
  // first and the module keeps no pointer to them.
  voice.RemovePlugin(&menu);
  voice.RemovePlugin(&cutScene);
  EXPECT_EQ(voice.GetPluginCount(), 0);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("VoiceOverMetaData.CutScene"), nullptr);
}

// The result tells whether the command was recognised; the test does not look at the sound state
// behind it.
TEST(GameAudioModuleTest, TheFourSoundCommandsAreKnownAndAnyOtherIsRefused) {
  GameAudioModule audio;
  for (const char* command : {"ENABLE_ENGINE_SOUNDS", "DISABLE_ENGINE_SOUNDS", "ENABLE_GAME_SOUNDS", "DISABLE_GAME_SOUNDS"}) {
    EXPECT_TRUE(audio.HandleAudioCommand(CObjectId(command))) << command;
  }
  EXPECT_FALSE(audio.HandleAudioCommand(CObjectId("MUTE_EVERYTHING")));
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class GameAudioLibraryTest : public soundtest::SoundLibTest {};

TEST_F(GameAudioLibraryTest, LibrariesLoadOnceByNameAndAliasPlayTheirSoundsAndGoBackWhenUnloaded) {
  // The order in the list gives the template index: "Click" is 0 and "Boom" is 1.
  Pack("Sfx/Menu", {"Click", "Boom"});
  Pack("Sfx/Race", {"Horn"});
  GameAudioModule audio;
  ASSERT_TRUE(audio.LoadSoundLib("Sfx\\Menu.xml", CObjectId("MENU")));
  // Loading the same file again succeeds without doing anything: no second library, no second
  // alias and, as checked below, no second reference at the manager. One unload is therefore
  // enough to release it.
  EXPECT_TRUE(audio.LoadSoundLib("Sfx\\Menu.xml", CObjectId("SECOND"))) << "already loaded";
  EXPECT_EQ(audio.GetSoundLibCount(), 1);
  EXPECT_EQ(audio.GetAliasCount(), 1) << "the second alias is ignored";
  CZL_SoundLib* menu = audio.FindSoundLibByName("Sfx\\Menu.xml");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(audio.FindSoundLib(CObjectId("MENU")), menu);
  EXPECT_EQ(audio.FindSoundLib(CObjectId("SECOND")), nullptr);
  EXPECT_EQ(manager->GetSoundLibReferences(menu->GetSlot()), 1);

  // A sound plays once, from its start.
  ASSERT_TRUE(audio.PlaySoundAt(CObjectId("MENU"), 1));
  // The template has a sound only once something was played from it, so a non-null first sound is
  // the proof that index 1 was started.
  CZL_Sound* boom = menu->GetSoundTemplate(1)->GetSound(0);
  ASSERT_NE(boom, nullptr);
  EXPECT_TRUE(boom->IsStarted());
  EXPECT_FALSE(boom->IsLooping());
  // Templates are named by their wave's file.
  EXPECT_TRUE(audio.PlaySoundNamed(CObjectId("MENU"), menu->GetSoundTemplate(0)->GetNameId()));
  EXPECT_NE(menu->GetSoundTemplate(0)->GetSound(0), nullptr);
  struct Refused {
    const char* library;
    int index;
    const char* name;
  };
  // The rows try the index one past the last of two templates, a negative index with an empty
  // name, and an unknown library with values that would be valid in "MENU".
  for (const Refused& r : {Refused{"MENU", 2, "Nothing"}, Refused{"MENU", -1, ""}, Refused{"UNKNOWN", 0, "Click"}}) {
    EXPECT_FALSE(audio.PlaySoundAt(CObjectId(r.library), r.index)) << r.library << " " << r.index;
    EXPECT_FALSE(audio.PlaySoundNamed(CObjectId(r.library), CObjectId(r.name))) << r.library << " " << r.name;
  }

  // By alias: the library and that alias go.
  audio.UnloadSoundLib(CObjectId("MENU"));
  EXPECT_EQ(audio.GetSoundLibCount(), 0);
  EXPECT_EQ(audio.GetAliasCount(), 0);
  // The manager's own count shows that the library was really given back and not merely forgotten
  // by the module.
  EXPECT_EQ(manager->GetSoundLibCount(), 0);
  // By name: the alias stays and finds nothing.
  ASSERT_TRUE(audio.LoadSoundLib("Sfx\\Race.xml", CObjectId("RACE")));
  audio.UnloadSoundLibByName("Sfx\\Race.xml");
  // A leftover alias counts but leads nowhere, so GetAliasCount can be higher than the number of
  // loaded libraries.
  EXPECT_EQ(audio.GetAliasCount(), 1);
  EXPECT_EQ(audio.FindSoundLib(CObjectId("RACE")), nullptr);
  // A missing file and a null name both fail without leaving an entry behind.
  EXPECT_FALSE(audio.LoadSoundLib("Sfx\\Missing.xml", CObjectId()));
  EXPECT_FALSE(audio.LoadSoundLib(nullptr, CObjectId()));
  EXPECT_EQ(audio.GetSoundLibCount(), 0);

  {
    // The inner scope ends the module's life without any unload call, so its destructor has to
    // return the library. It is loaded with an empty alias, which does not prevent loading.
    GameAudioModule other;
    ASSERT_TRUE(other.LoadSoundLib("Sfx\\Race.xml", CObjectId()));
    EXPECT_EQ(manager->GetSoundLibCount(), 1);
  }
  EXPECT_EQ(manager->GetSoundLibCount(), 0) << "the module's end gives its libraries back";
}

TEST_F(VoiceOverTest, TheRaceSetUpBindsTheVehiclesWithASoundKitToTheirScriptsAndTheCleanUpDropsThem) {
  // Each vehicle leads to a kit by key and the kit to a script file: VEH_C has KIT_C, which has
  // Bikes\C.xml. VEH_NO_KIT names KIT_NONE, which has no row in the kit table, so three vehicles
  // give two bindings.
  WriteTable("Data/DB/DB_GameEntityVehicles.xml", R"(
      <GameEntityVehicle Vehicle_Key="VEH_A" GfxKiv_VehicleEntity_Key="GFX_A" AudioKit_Key="KIT_A"/>
      <GameEntityVehicle Vehicle_Key="VEH_NO_KIT" GfxKiv_VehicleEntity_Key="GFX_B" AudioKit_Key="KIT_NONE"/>
      <GameEntityVehicle Vehicle_Key="VEH_C" GfxKiv_VehicleEntity_Key="GFX_C" AudioKit_Key="KIT_C"/>)");
  WriteTable("Data/DB/DB_AudioKits.xml", R"(
      <AudioKit Key="KIT_A" ScriptSoundFile_Val="Bikes\A.xml"/><AudioKit Key="KIT_C" ScriptSoundFile_Val="Bikes\C.xml"/>)");
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::Load();
  CZL_SoundManager* sounds = CZL_SoundManager::GetInstance();
  GameAudioModule audio;
  audio.BuildVehicleSoundMap();
  EXPECT_EQ(sounds->GetScriptBindingCount(), 2);
  std::string script;
  ASSERT_TRUE(sounds->GetVehicleScript(CObjectId("VEH_C"), script));
  EXPECT_EQ(script, "Bikes\\C.xml");
  EXPECT_FALSE(sounds->GetVehicleScript(CObjectId("VEH_NO_KIT"), script));
  // A failed lookup overwrites the output: the string held the script of VEH_C just before.
  // Callers cannot count on their old value surviving.
  EXPECT_EQ(script, "ScriptNotFound");
  audio.ClearVehicleSoundMap();
  EXPECT_EQ(sounds->GetScriptBindingCount(), 0);
  // The manager is a singleton, so it is destroyed here to keep its state from reaching later
  // tests.
  CZL_SoundManager::DestroyInstance();
}

// Every event fired under "Cut", by the path it was fired on.
class CutSceneEvents : public EventRegistry::AbstractHandler {
 public:
  // Subscribed to "Cut", it also gets the events of the paths beneath it. The node's id is the
  // full path, as in "Cut/Finish", so the variants can be told apart.
  void OnEvent(EventRegistry::EventNode* node, const KIV::Metadata::Class*, void*) override { fired.push_back(node->PathId); }
  std::vector<CObjectId> fired;
};

class CutSceneTest : public dbtest::DbFolderTest {
 protected:
  void LoadDatabase() {
    // An event value is a path, optionally followed by a comma and a number of variants. The other
    // sets cover a count that is no number, an action that is not an event, and an empty value.
    WriteTable("Data/DB/DB_CutSceneQueryCondition.xml", R"(
        <Set Key="CS_ONE"><Item><Action Modifier="Event" Value="Cut/Finish"/></Item></Set>
        <Set Key="CS_THREE"><Item><Action Modifier="Event" Value="Cut/Podium,3"/></Item></Set>
        <Set Key="CS_BAD_COUNT"><Item><Action Modifier="Event" Value="Cut/Plain,none"/></Item></Set>
        <Set Key="CS_NO_EVENT"><Item><Action Modifier="Add" Value="2"/></Item></Set>
        <Set Key="CS_EMPTY"><Item><Action Modifier="Event" Value=""/></Item></Set>)");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
};

TEST_F(CutSceneTest, AQueryFiresItsPathOrOneOfItsNumberedVariants) {
  LoadDatabase();
  CutSceneEvents events;
  events.Subscribe("Cut");
  CutSceneModule cutScenes;
  // A fixed state makes the draws the same on every run, so the check on the drawn variants cannot
  // fail by chance.
  cutScenes.SetRandomState(12345);

  EXPECT_TRUE(cutScenes.PlayCutScene(CObjectId("CS_ONE")));
  EXPECT_EQ(cutScenes.GetLastPath(), "Cut/Finish");
  // A count of 3 appends a number from 0 to 2 to the path; the bare "Cut/Podium" is never fired.
  const std::set<std::string> variants = {"Cut/Podium0", "Cut/Podium1", "Cut/Podium2"};
  std::set<std::string> drawn;
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(cutScenes.PlayCutScene(CObjectId("CS_THREE")));
    EXPECT_EQ(variants.count(cutScenes.GetLastPath()), 1u) << cutScenes.GetLastPath();
    drawn.insert(cutScenes.GetLastPath());
  }
  // Even with a free random state, 60 equal draws would miss one of three variants less than once
  // in ten billion runs.
  EXPECT_EQ(drawn, variants) << "60 draws reach each of the three";
  EXPECT_TRUE(cutScenes.PlayCutScene(CObjectId("CS_BAD_COUNT")));
  // A count that cannot be read as a number leaves the path without a suffix, and the event is
  // still fired.
  EXPECT_EQ(cutScenes.GetLastPath(), "Cut/Plain");
  // One from CS_ONE, 60 from the loop and one from CS_BAD_COUNT: each successful call fires
  // exactly one event.
  ASSERT_EQ(events.fired.size(), 62u);
  EXPECT_EQ(events.fired.front(), CObjectId("Cut/Finish"));
  EXPECT_EQ(events.fired.back(), CObjectId("Cut/Plain"));

  // Nothing is fired for an unknown query, a query without an event, or an empty one.
  for (const char* query : {"CS_UNKNOWN", "CS_NO_EVENT", "CS_EMPTY"}) {
    EXPECT_FALSE(cutScenes.PlayCutScene(CObjectId(query))) << query;
  }
  // The total is unchanged, so the refused queries returned false and also fired nothing.
  EXPECT_EQ(events.fired.size(), 62u);
  // Ends the subscription while the handler still exists; the registry is not owned by this test
  // and lives on after it.
  events.Leave();
}

}  // namespace voice_over_tests
