// The co-driver voice: message scripts and their sample libraries, the kinds' sample choice, the
// pace-note sequence, and the manager's queue, priorities and interruptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/game/CodriverVoiceInput.h"
#include "sound/game/CodriverVoiceManager.h"
#include "sound/game/VoiceMessageKinds.h"
#include "sound/library/ZL_Sound.h"
#include "sound/tests/SoundTestSupport.h"

namespace codriver_voice_tests {

// Builds the files a message is loaded from: Samples packs a library at a path, and Script writes
// the XML that names the library as its dictionary. A test needs both before Init. Scripts name
// the library with backslashes and without the language and gender folders, which Init adds, so
// the packed path has to contain those folders whenever Init is given them.
class VoiceTest : public soundtest::SoundLibTest {
 protected:
  // A library of n samples "S0".."S(n-1)" at the path.
  void Samples(const std::string& path, int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("S" + std::to_string(i));
    Pack(path, names);
  }
  // A message script over the dictionary, with a "MessageConfig" body.
  void Script(const std::string& path, const std::string& dictionary, const std::string& config,
              const std::string& extra = "") {
    // A failing ASSERT leaves only this helper, so the calling test goes on and then fails at its
    // own Init check.
    ASSERT_TRUE(MakeImage(path, "<Message><Dictionary>" + dictionary + "</Dictionary>" + extra + "<MessageConfig>" +
                                    config + "</MessageConfig></Message>"));
  }
  // An empty vector gives an event without samples, and calling this twice with one id gives two
  // lists under the same name; the crash test needs both forms.
  static std::string Event(const char* tag, const char* id, std::vector<int> samples) {
    std::string text = std::string("<") + tag + " ID=\"" + id + "\">";
    for (int s : samples) text += "<ResourceIndex>" + std::to_string(s) + "</ResourceIndex>";
    return text + "</" + tag + ">";
  }
};

TEST_F(VoiceTest, TheLibraryGivesAtMostTheKindsSamplesWithTheFoldersInsertedBeforeTheFileName) {
  Samples("Voice/UkEnglish/Male/Crash", 20);
  Script("Crash.xml", "Voice\\Crash", Event("E", "GenericCrash", {0}));
  CrashVoiceMessage crash;
  // The language folder goes in first and the gender folder after it, each in front of the file
  // name: Voice\Crash becomes Voice\UkEnglish\Crash, then Voice\UkEnglish\Male\Crash. Of the 20
  // packed samples the limit keeps 13, so index 12 is the last with a sound.
  ASSERT_TRUE(crash.Init("Crash.xml", "UkEnglish\\", CrashVoiceMessage::kMaxSamples, 3, kVoiceCrash, false, "Male\\"));
  EXPECT_EQ(crash.GetResourceCount(), 13u);
  EXPECT_NE(crash.GetSound(12), nullptr);
  EXPECT_EQ(crash.GetSound(13), nullptr);
  EXPECT_EQ(crash.GetPriority(), 3);

  std::string path = "Voice\\Crash";
  EXPECT_TRUE(VoiceMessage::InsertFolder(path, "UkEnglish\\"));
  EXPECT_EQ(path, "Voice\\UkEnglish\\Crash");
  std::string bare = "Crash";
  EXPECT_TRUE(VoiceMessage::InsertFolder(bare, "Male\\"));
  EXPECT_EQ(bare, "Male\\Crash");
  // 250 characters and the ten of the folder make 260, one more than fits. The refused insert must
  // leave the string unchanged.
  std::string full(250, 'a');
  EXPECT_FALSE(VoiceMessage::InsertFolder(full, "UkEnglish\\")) << "past 259 characters";
  EXPECT_EQ(full.size(), 250u);

  // No dictionary, "unused" or a folder that takes the path past its room: no message.
  ASSERT_TRUE(MakeImage("None.xml", "<Message><MessageAttenuator>0.5</MessageAttenuator></Message>"));
  StartVoiceMessage none;
  EXPECT_FALSE(none.Init("None.xml", "", 4, 0, kVoiceStart, false, ""));
  EXPECT_EQ(none.GetDictionaryPath(), "Invalidname!");
  Script("Unused.xml", "unused", "");
  StartVoiceMessage unused;
  EXPECT_FALSE(unused.Init("Unused.xml", "", 4, 0, kVoiceStart, false, ""));
  // The dictionary path is 256 characters long and fits by itself; only the language folder takes
  // it past the limit.
  Script("Long.xml", "Voice\\" + std::string(250, 'x'), "");
  StartVoiceMessage tooLong;
  EXPECT_FALSE(tooLong.Init("Long.xml", "UkEnglish\\", 4, 0, kVoiceStart, false, ""));
  StartVoiceMessage missing;
  EXPECT_FALSE(missing.Init("Missing.xml", "", 4, 0, kVoiceStart, false, ""));
}

TEST_F(VoiceTest, RandomPicksSkipPlayingSamplesAndViewsChooseTheirAttenuator) {
  Samples("Voice/Start", 4);
  Script("Start.xml", "Voice\\Start", "",
         "<RaceLimiterAttenuators><ViewOutside>0.9</ViewOutside><ViewBonnet>0.6</ViewBonnet>"
         "<ViewCockpit>0.4</ViewCockpit></RaceLimiterAttenuators>");
  StartVoiceMessage start;
  ASSERT_TRUE(start.Init("Start.xml", "", 4, 0, kVoiceStart, false, ""));
  start.SetSeed(77);
  // Kept to compare with the pick after the loop below. From the same seed, the two agree only if
  // the calls in between have not moved the generator on.
  const int first = start.PickRandomResource(4);
  start.SetSeed(77);
  for (int n : {0, 1, 5}) EXPECT_EQ(start.PickRandomResource(n), 0) << n;
  EXPECT_EQ(start.PickRandomResource(4), first) << "0, 1 and too many draw nothing: the seed is where it was";
  // Every sample playing: five draws, then the one after the last.
  for (int i = 0; i < 4; ++i) start.GetSound(i)->Play();
  const int picked = start.PickRandomResource(4);
  EXPECT_GE(picked, 0);
  EXPECT_LT(picked, 4);
  for (int i = 0; i < 4; ++i) start.GetSound(i)->Stop();

  struct Case {
    int view;
    float attenuator;
  } cases[] = {{0, 0.9f}, {1, 0.9f}, {2, 1.0f}, {3, 0.6f}, {4, 0.6f}, {5, 0.0f}, {9, 0.0f}, {10, 0.4f}, {11, 0.9f},
               {-1, 0.9f}};
  // Views 3 and 4 take the bonnet value, 10 the cockpit value, and 5 and 9 the TV value, which
  // this script leaves at its default of 0. View 2 gets 1.0, a value no element here sets, while
  // 11 and -1 get the outside value just as 0 and 1 do.
  for (const Case& c : cases) {
    start.SetViewKind(c.view);
    start.SelectViewAttenuator();
    EXPECT_FLOAT_EQ(start.GetViewAttenuator(), c.attenuator) << c.view;
  }
  // TV views with the default TV attenuator play silently.
  start.SetViewKind(7);
  start.Start();
  // A silenced message still counts as playing, so silence can be seen only in the gain of its
  // sample.
  ASSERT_TRUE(start.IsPlaying());
  EXPECT_FLOAT_EQ(start.GetSound(start.GetCurrentResource())->GetGain(), 0.0f);
  start.Stop();
  EXPECT_EQ(start.GetCurrentResource(), -1);
}

TEST_F(VoiceTest, EventsDamagePartsAndTheirSamples) {
  Samples("Voice/Crash", 13);
  Script("Crash.xml", "Voice\\Crash",
         "<IntensityThreshold>40</IntensityThreshold><PauseTimeThreshold>5</PauseTimeThreshold><CrashEvents>" +
             Event("E", "GenericCrash", {1}) + Event("E", "GenericCrash", {7}) + Event("E", "Empty", {}) +
             Event("E", "Beyond", {30}) + "</CrashEvents>");
  CrashVoiceMessage crash;
  ASSERT_TRUE(crash.Init("Crash.xml", "", 13, 0, kVoiceCrash, false, ""));
  EXPECT_FLOAT_EQ(crash.m_fIntensityThreshold, 40.0f);
  CodriverVoiceInput input;
  input.crashTriggered = true;
  input.crashEvent = CObjectId("GenericCrash");
  // Start works from what the last TakeParams was given, so the input has to be taken again after
  // each change and before the next Start.
  crash.TakeParams(input);
  crash.Start();
  EXPECT_EQ(crash.GetCurrentResource(), 7) << "the second list of the name";
  crash.Stop();
  // Three ways to end up without a sample: an event with no indices, an index of 30 where 13
  // samples are loaded, and a name the script does not have.
  for (const char* nothing : {"Empty", "Beyond", "Unknown"}) {
    input.crashEvent = CObjectId(nothing);
    crash.TakeParams(input);
    crash.Start();
    EXPECT_FALSE(crash.IsPlaying()) << nothing;
  }
  input.crashTriggered = false;
  // The event is set back to a name that did play before, so only the cleared trigger can keep the
  // message quiet.
  input.crashEvent = CObjectId("GenericCrash");
  crash.TakeParams(input);
  crash.Start();
  EXPECT_FALSE(crash.IsPlaying()) << "not triggered";

  Samples("Voice/Damage", 14);
  Script("Damage.xml", "Voice\\Damage",
         "<Part name=\"BRAKES\" LowDamage_sample=\"2\" HighDamage_sample=\"8\"/><Part name=\"ENGINE\" "
         "LowDamage_sample=\"0\" HighDamage_sample=\"6\"/><Part name=\"\" LowDamage_sample=\"5\"/>"
         "<GenericMessage>13</GenericMessage>");
  DamagesVoiceMessage damage;
  ASSERT_TRUE(damage.Init("Damage.xml", "", 14, 0, kVoiceDamage, false, ""));
  struct Case {
    int part, severity;
    bool generic;
    int sample;
  } cases[] = {{2, 1, false, 8}, {2, 0, false, 2}, {0, 1, false, 6}, {1, 0, false, -1},
               {6, 0, false, -1}, {2, 2, false, -1}, {3, 0, true, 13}};
  // Part 2 reads the BRAKES samples and part 0 the ENGINE ones, with severity 0 for the low sample
  // and 1 for the high one. Severity 2 and parts without an entry give -1; the nameless Part
  // element must not answer for them with its 5. The generic flag gives 13 whatever the part.
  for (const Case& c : cases) EXPECT_EQ(damage.SampleFor(c.part, c.severity, c.generic), c.sample) << c.part;
}

TEST_F(VoiceTest, PaceNotesFollowEachOtherAfterThePauseAndPassAnEmptyNote) {
  Samples("Voice/Notes", 5);
  Script("Notes.xml", "Voice\\Notes",
         "<m_pauseBetweenNotes>10</m_pauseBetweenNotes><NoteEvents>" + Event("NoteEvent", "Left", {1}) +
             Event("NoteEvent", "Right", {2}) + Event("NoteEvent", "Jump", {3}) + Event("NoteEvent", "", {4}) +
             "</NoteEvents>");
  PacenoteVoiceMessage notes;
  ASSERT_TRUE(notes.Init("Notes.xml", "", 350, 0, kVoicePacenote, false, ""));
  CodriverVoiceInput input;
  // The second round reuses the same message object, so it also checks that a finished sequence
  // can be started again.
  for (const bool emptySecond : {false, true}) {
    input.pacenoteCount = 3;
    input.pacenotes[0] = CObjectId("Left");
    input.pacenotes[1] = emptySecond ? CObjectId("") : CObjectId("Right");
    input.pacenotes[2] = CObjectId("Jump");
    notes.TakeParams(input);
    notes.Start();
    ASSERT_EQ(notes.GetCurrentResource(), 1);
    ASSERT_TRUE(notes.IsPlaying());
    std::vector<int> startedAt;  // update at which each later note began
    int last = 1;
    // The limit of 60 updates keeps a sequence that never ends from hanging the test; the
    // IsPlaying check after the loop then reports it.
    for (int update = 1; update <= 60 && notes.IsPlaying(); ++update) {
      // Stopping the sample stands for its natural end. From then on only the pause decides when
      // the next note begins.
      if (update == 3) notes.GetSound(notes.GetCurrentResource())->Stop();  // each sample ends soon
      notes.Update();
      // A current resource of -1 means that no sample is chosen, so it is not counted as a new
      // note.
      if (notes.GetCurrentResource() != last && notes.GetCurrentResource() >= 0) {
        last = notes.GetCurrentResource();
        startedAt.push_back(update);
        notes.GetSound(last)->Stop();
      }
    }
    if (!emptySecond) {
      ASSERT_EQ(startedAt.size(), 2u);
      EXPECT_EQ(startedAt[0], 11) << "more than 10 updates after the first note began";
      // The pause is counted anew from each note: 11 updates to the second, and 11 more to the
      // third, which makes 22.
      EXPECT_EQ(startedAt[1], 22);
    } else {
      ASSERT_EQ(startedAt.size(), 1u) << "the empty note is passed";
      EXPECT_EQ(last, 3);
      // The empty note makes no sound but still takes its turn of 11 updates, so Jump begins at 22
      // as in the first round. Sample 4, listed under the empty id, must not be heard.
      EXPECT_EQ(startedAt[0], 22);
    }
    EXPECT_FALSE(notes.IsPlaying());
  }
}

// Packs the libraries for UkEnglish and Male only, so a manager built for another gender must be
// switched to 1 before Load. List writes the file that says which kinds have a message, and it too
// must come before Load. The manager is given the address of the input member, and the tests steer
// it by changing that member between calls.
class VoiceManagerTest : public VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function only; without this check
    // the setup would go on with nothing to build on.
    if (HasFatalFailure()) return;
    Samples("Voice/UkEnglish/Male/Start", 4);
    Samples("Voice/UkEnglish/Male/Wrong", 4);
    Samples("Voice/UkEnglish/Male/Stand", 4);
    Script("Start.xml", "Voice\\Start", "");
    Script("Wrong.xml", "Voice\\Wrong", "<FirstPauseTimeThreshold>3</FirstPauseTimeThreshold>"
                                        "<PauseTimeThreshold>8</PauseTimeThreshold>");
    Script("Stand.xml", "Voice\\Stand", "<PauseTimeThreshold>6</PauseTimeThreshold>");
  }
  void List(const std::string& body) { ASSERT_TRUE(MakeImage("Voices.xml", "<CodriverVoices>" + body + "</CodriverVoices>")); }
  CodriverVoiceInput input;
};

TEST_F(VoiceManagerTest, HigherPrioritiesPlayFirstEqualOnesInQueueOrder) {
  List("<StartMsg priority=\"5\">Start.xml</StartMsg><WrongWayMsg priority=\"9\">Wrong.xml</WrongWayMsg>"
       "<StandingCarMsg priority=\"5\">Stand.xml</StandingCarMsg><RallyChampionshipMsg>Start.xml</RallyChampionshipMsg>");
  CodriverVoiceManager voice(&input, 1);
  EXPECT_EQ(voice.GetLanguageFolder(), "UkEnglish\\");
  EXPECT_EQ(voice.GetGenderFolder(), "Male\\");
  ASSERT_TRUE(voice.Load("Voices.xml"));
  // Start.xml is a valid script, so it is the kind itself that gets no message.
  EXPECT_FALSE(voice.HasMessage(kVoiceRallyChampionship));
  // Slot 0 is the pause from Stand.xml, and slots 3 and 4 are the first pause and the pause from
  // Wrong.xml. No script in this list fills slots 1 and 2, which stay at -1.
  const float expected[5] = {6.0f, -1.0f, -1.0f, 3.0f, 8.0f};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(voice.GetThresholds()[i], expected[i]) << i;

  for (int kind : {kVoiceStart, kVoiceWrongWay, kVoiceStandingCar}) input.Take(kind);
  // Dispatch moves the raised triggers into the queue and sets their kinds back to idle; Update is
  // what starts messages from it.
  voice.Dispatch();
  EXPECT_EQ(voice.GetQueuedCount(), 3);
  EXPECT_TRUE(input.IsIdle(kVoiceStart));
  std::vector<int> order;
  for (int update = 0; update < 20 && order.size() < 3; ++update) {
    voice.Update();
    if (VoiceMessage* current = voice.GetCurrentMessage(); current != nullptr && current->IsPlaying()) {
      order.push_back(voice.GetCurrentKind());
      // Ending the sample by hand lets a later update go on to the next message, and keeps this
      // one from being recorded twice.
      current->GetSound(current->GetCurrentResource())->Stop();
    }
  }
  // Dispatched in kind order: standing car queued before start, and both of priority 5.
  EXPECT_EQ(order, (std::vector<int>{kVoiceWrongWay, kVoiceStandingCar, kVoiceStart}));
}

TEST_F(VoiceManagerTest, APlayImmediatelyMessageInterruptsAndAPauseHoldsEverything) {
  List("<StartMsg priority=\"1\">Start.xml</StartMsg><WrongWayMsg priority=\"0\" play_immediately=\"1\">Wrong.xml"
       "</WrongWayMsg>");
  CodriverVoiceManager voice(&input, 2);
  EXPECT_EQ(voice.GetGenderFolder(), "Female\\");
  // Only male samples are packed, and the gender folder is part of the library path, so the change
  // has to come before Load.
  voice.SetGender(1);
  ASSERT_TRUE(voice.Load("Voices.xml"));
  input.Take(kVoiceStart);
  voice.Dispatch();
  voice.Update();
  ASSERT_EQ(voice.GetCurrentKind(), kVoiceStart);
  ASSERT_TRUE(voice.GetCurrentMessage()->IsPlaying());
  // Kept because after the interruption GetCurrentMessage gives the other message.
  VoiceMessage* start = voice.GetCurrentMessage();
  input.Take(kVoiceWrongWay);
  voice.Dispatch();
  voice.Update();
  // The wrong-way message has priority 0 against 1 for the start message, so only play_immediately
  // can have put it in front.
  EXPECT_EQ(voice.GetCurrentKind(), kVoiceWrongWay);
  EXPECT_FALSE(start->IsPlaying()) << "stopped by the interruption";

  // Paused: triggers queue, nothing starts, advances or ends.
  voice.Reset();
  EXPECT_EQ(voice.GetCurrentMessage(), nullptr);
  input.paused = true;
  input.Take(kVoiceStart);
  voice.Dispatch();
  EXPECT_EQ(voice.GetQueuedCount(), 1);
  voice.Update();
  EXPECT_EQ(voice.GetCurrentMessage(), nullptr);
  input.paused = false;
  // No new trigger is raised here, so what starts is the message queued during the pause.
  voice.Dispatch();
  voice.Update();
  EXPECT_EQ(voice.GetCurrentKind(), kVoiceStart);
}

TEST_F(VoiceManagerTest, AListWithoutSpeakingKindsOrWithoutFileFailsToLoad) {
  List("<RallyChampionshipMsg>Start.xml</RallyChampionshipMsg><StageArrivalMsg>Start.xml</StageArrivalMsg>");
  CodriverVoiceManager voice(&input, 1);
  EXPECT_FALSE(voice.Load("Voices.xml"));
  CodriverVoiceManager missing(&input, 1);
  EXPECT_FALSE(missing.Load("NoList.xml"));
  // One entry is marked unused and the other names a script that does not exist. With no message
  // left to play, the whole list fails.
  List("<StartMsg>unused</StartMsg><CrashMsg>NoScript.xml</CrashMsg>");
  CodriverVoiceManager unused(&input, 1);
  EXPECT_FALSE(unused.Load("Voices.xml"));
}

}  // namespace codriver_voice_tests
