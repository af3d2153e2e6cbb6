/*
 * Checks how raised events start, stop, place and shape sounds, from a single value mapping up to
 * the manager that builds handlers from settings files. A binding goes to a handler, which takes
 * over its modifiers and condition, listens for its start and stop events and may raise another
 * event when it ends. Modifiers read their inputs through the metadata registry, where the fixture
 * publishes one Gauge; tests that replace that entry put it back. Libraries live until teardown,
 * so sounds and handlers must be gone by then.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceFiles.h"
#include "gamelibs/resources/ResourceParam.h"
#include "genericlib/conditions/GenericCondition.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/meta/MetadataRegistry.h"
#include "sound/game/EventSoundManager.h"
#include "sound/game/RaceSoundListener.h"
#include "sound/game/EventSoundSettings.h"
#include "sound/game/SoundEventHandler.h"
#include "sound/game/SoundModifier.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/library/ZL_SoundStream.h"
#include "sound/tests/SoundTestSupport.h"

namespace event_sound_tests {

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Music is the one channel in the group RaceMusic, which the mixer modifier ducks. The waves of
// the tests go to SoundFX unless a test names MenuFX.
const char* const kSettings =
    "<AudioManagerSettings>"
    "<Channels><ChannelId>SoundFX</ChannelId></Channels>"
    "<Channels><ChannelId>Music</ChannelId></Channels>"
    "<Channels><ChannelId>MenuFX</ChannelId></Channels>"
    "<ChannelsGroup><GroupId>RaceMusic</GroupId><Channels>Music</Channels></ChannelsGroup>"
    "</AudioManagerSettings>";

// A value the inputs read through the metadata registry ("Tests.Gauge/Speed", "Tests.Gauge/Spot").
struct Gauge {
  GReal speed = 50.0f;
  KIV::GVector3 spot{10.0f, 0.0f, 0.0f};
  // Each property is described by name, offset and size, so a query can read it from a bare
  // pointer to the object. The 2 is the number of properties added below, and the two have to
  // change together.
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<Gauge, 2>({"event_sound_tests::Gauge"}, [](ClassProperties& p) {
      p.Add<GReal>("Speed", offsetof(Gauge, speed), sizeof(GReal));
      p.Add<GVector3>("Spot", offsetof(Gauge, spot), sizeof(GVector3));
    });
  }
};

// The parameter record of a vehicle event, and one of another class whose "Index" is a float.
struct VehicleParams {
  GInt Index = 0;
  KIV::GVector3 Where{0.0f, 0.0f, 0.0f};
  // Describes the record so that a handler can look up Index and Where by the names given in its
  // binding.
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<VehicleParams, 2>({"event_sound_tests::VehicleParams"}, [](ClassProperties& p) {
      p.Add<GInt>("Index", offsetof(VehicleParams, Index), sizeof(GInt));
      p.Add<GVector3>("Where", offsetof(VehicleParams, Where), sizeof(GVector3));
    });
  }
};
struct OtherParams {
  // A float under a name that handlers expect to be an integer. Read without a look at its type,
  // the bits of 3.0 would come out as index 1077936128.
  GReal Index = 3.0f;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<OtherParams, 1>({"event_sound_tests::OtherParams"}, [](ClassProperties& p) {
      p.Add<GReal>("Index", offsetof(OtherParams, Index), sizeof(GReal));
    });
  }
};

// A condition the test opens and closes.
struct Gate : GenericCompositeCondition {
  // Only borrowed: it must be set before the first Evaluate, and the bool must outlive the
  // condition. Through it a test can open and close the gate after a handler has taken the
  // condition over.
  bool* open = nullptr;
  bool Evaluate() override { return *open; }
};

// Counts the firings of one event path.
struct Counter {
  // The handler is bound to this object's address, so a Counter must stay where it was made and
  // must not be copied.
  explicit Counter(const char* path) {
    handler.Subscribe(path);
    handler.BindOwner(this, &Counter::Hit);
  }
  void Hit() { ++count; }
  int count = 0;
  RegistryMethodHandler<Counter, void> handler;
};

// A kind that only records what the base asks of it.
class ProbeHandler : public SoundEventHandler {
 public:
  using SoundEventHandler::SoundEventHandler;
  // Has to be called here and not left to the base destructor: by then the overrides of this class
  // are gone, and a virtual Stop would no longer reach them.
  ~ProbeHandler() override { StopAndNotify(); }
  void Play() override { playing = true; }
  // Tells whether anything was stopped, which is what decides if a stop is worth reporting. With
  // force the answer is true even when nothing was playing.
  bool Stop(bool force) override {
    const bool stopped = force || playing;
    playing = false;
    return stopped;
  }
  bool IsChannelEnabled() const override { return true; }
  bool IsPlaying() const override { return playing; }
  bool IsPaused() const override { return false; }
  void SetPosition(const KIV::GVector3& p) override { positions.push_back(p); }
  // Keeps the milliseconds as they arrive, so a test can see how the seconds given to Update were
  // rounded.
  void UpdateSound(int ms) override { updates.push_back(ms); }
  bool playing = false;
  std::vector<KIV::GVector3> positions;
  std::vector<int> updates;
};

// Without a class and a record the event carries no parameters. The record is passed as a bare
// pointer, so the class given must be the one that describes it.
void Raise(const char* path, const KIV::Metadata::Class* cls = nullptr, void* params = nullptr) {
  EventRegistry::GetInstance()->RaiseEvent(path, cls, params);
}

// Names left out stay empty, which means no stop event to listen for and nothing to raise at the
// end.
SoundEventSettings Binding(const char* start, const char* stop = "", const char* raise = "") {
  SoundEventSettings s;
  s.StartEventName.Assign(start);
  s.StopEventName.Assign(stop);
  s.EventToRaiseOnStop.Assign(raise);
  return s;
}

class EventSoundTest : public soundtest::SoundLibTest {
 protected:
  const char* Settings() const override { return kSettings; }
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    sound = CZL_SoundManager::GetInstance();
    device = engine.GetAudioDevice();
    // The registry holds the address of the fixture's own gauge. A test may therefore change the
    // gauge and see the new value at the next read, and the entry must be removed before the
    // fixture goes.
    ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.Gauge", &gauge, Gauge::GetMetadata()));
  }
  void TearDown() override {
    KIV::MetadataRegistry::RemoveEntry("Tests.Gauge");
    // Done while both managers still exist. Sounds made from these libraries have to be released
    // by the tests before this point.
    for (CZL_SoundLib* library : libraries) manager->DestroySoundLib(library);
    sound->ReleaseVehicleSounds();
    CZL_SoundManager::DestroyInstance();
    // The folder is a global setting; left in place, it would change library names in later tests.
    SetLocalisationFolder(nullptr);
    soundtest::SoundLibTest::TearDown();
  }
  // A library of waves (3D unless flat) of the given length at 8 kHz; its description, bank and, when
  // streamed, the stream flag.
  void WritePack(const std::string& path, const std::vector<std::string>& waves, bool is3D = true,
                 bool streamed = false, KIV::uint32 frames = 4000, const std::string& channel = "SoundFX") {
    // The waves get their template index from their order in the list, and names may repeat. At
    // the default of 4000 frames a wave lasts half a second, a length several tests count on.
    std::string pack = "<WavePack>";
    if (streamed) pack += "<WaveStream>true</WaveStream>";
    for (const std::string& n : waves) {
      pack += "<Wave><szResourceName>" + n + "</szResourceName><szFileName>" + n +
              "</szFileName><fAttenuator>1</fAttenuator><ChannelId>" + channel + "</ChannelId><bIs3D>" +
              (is3D ? "true" : "false") + "</bIs3D></Wave>";
    }
    ASSERT_TRUE(MakeImage(path + ".xml", pack + "</WavePack>"));
    WriteBank(path + ".xwb", waves, frames);
  }
  // Makes a library with a single wave and returns its template, or null when the library can't be
  // created. The library is kept in the list for teardown, so the template stays valid for the
  // whole test, while a sound made from it must be released earlier.
  CZL_SoundTemplate* Template(const std::string& path, const char* wave, bool is3D = true) {
    WritePack(path, {wave}, is3D);
    CZL_SoundLib* library = manager->CreateSoundLib((path + ".xml").c_str(), true, false);
    if (library == nullptr) return nullptr;
    libraries.push_back(library);
    return library->GetSoundTemplate(0);
  }
  // The settings file "Sfx\\Events<n>.xml" registered under the content id.
  void RegisterFile(const std::string& body, const char* contentId = "DEFAULT_CONTENT", const std::string& n = "") {
    // The opening tag is left unfinished, so the body begins with attributes, or with a bare
    // closing bracket when there are none. A body that starts straight with a section would give
    // broken XML.
    ASSERT_TRUE(MakeImage("Sfx/Events" + n + ".xml", "<EventSoundManagerSettings " + body + "</EventSoundManagerSettings>"));
    sound->AddEventSoundSettingsFile(("Sfx\\Events" + n + ".xml").c_str(), CObjectId(contentId));
  }
  // The volume reference of the group, which stands at 1 until a modifier scales it.
  static float GroupReference() { return CZL_Mixer::GetInstanceSlot()->GetGroupVolumeReference(CObjectId("RaceMusic")); }

  CZL_SoundManager* sound = nullptr;
  KIV::CAudioDevice* device = nullptr;
  Gauge gauge;
  std::vector<CZL_SoundLib*> libraries;
};

// ---- mappings and inputs

TEST(LinearValueModifier, MapsClampsAndCentres) {
  // Without clamping, an input below the range gives 0 and not the low output: -10 gives 0 where
  // the clamped case gives 0.2, while an input above still gives the top. A range that is empty or
  // turned round (5 to 5, 9 to 1) gives the middle of the outputs whatever the input: (0.2 + 1) /
  // 2 = 0.6 and (0 + 4) / 2 = 2.
  struct Case {
    float inMin, inMax, outMin, outMax;
    bool noClamp;
    float in, out;
  };
  const Case cases[] = {
      {0, 100, 0, 1, false, 50, 0.5f},   {0, 100, 0, 1, false, 150, 1.0f},  {0, 100, 0, 1, false, -10, 0.0f},
      {0, 100, 0, 1, true, -10, 0.0f},   {0, 100, 0.2f, 1, true, -10, 0.0f}, {0, 100, 0.2f, 1, false, -10, 0.2f},
      {0, 100, 0, 1, true, 150, 1.0f},   {5, 5, 0.2f, 1, false, 70, 0.6f},   {5, 5, 0.2f, 1, false, -70, 0.6f},
      {9, 1, 0, 4, false, 3, 2.0f},
  };
  for (const Case& c : cases) {
    LinearValueModifier m;
    m.m_fInMin = c.inMin;
    m.m_fInMax = c.inMax;
    m.m_fOutMin = c.outMin;
    m.m_fOutMax = c.outMax;
    m.m_bNoInputClamp = c.noClamp;
    EXPECT_FLOAT_EQ(m.Map(c.in), c.out) << c.inMin << ".." << c.inMax << " " << c.in << " clampless " << c.noClamp;
  }
}

// The event sounds outlive a race: once its objects are forgotten, a modifier's next start finds
// the next race's object rather than read the one it found before (freed with its race).
TEST_F(EventSoundTest, AModifierWhoseTargetsAreForgottenLooksThemUpAgainAtItsNextStart) {
  SoundAttenuatorModifier modifier;
  modifier.m_SoundModifierInput.Resize(1);
  modifier.m_SoundModifierInput[0].m_TargetName.Assign("Tests.Gauge/Speed");
  modifier.ActivateInputs();
  // The start is what looks the target up; activating the inputs only prepares them.
  modifier.Start();
  float value = 0.0f;
  ASSERT_TRUE(modifier.GetInputProduct(value));
  const float first = value;
  Gauge next;
  // 25 more than before, so a value still read from the old gauge can't pass for the new one. The
  // old gauge is alive throughout, which makes a stale read show as a wrong number and not as a
  // crash.
  next.speed = first + 25.0f;
  // The name can stand for one object at a time, so the old entry goes before the new one is
  // added.
  KIV::MetadataRegistry::RemoveEntry("Tests.Gauge");
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.Gauge", &next, Gauge::GetMetadata()));
  modifier.ForgetInputTargets();
  modifier.Start();
  ASSERT_TRUE(modifier.GetInputProduct(value));
  EXPECT_FLOAT_EQ(value, first + 25.0f);
  // The local gauge is about to go out of scope, so its entry is replaced by the fixture's, which
  // teardown expects to find.
  KIV::MetadataRegistry::RemoveEntry("Tests.Gauge");
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.Gauge", &gauge, Gauge::GetMetadata()));
}

TEST_F(EventSoundTest, InputsReadMapGateAndRefreshOnlyAfterTheirEvents) {
  SoundModifierInput input;
  input.m_TargetName.Assign("Tests.Gauge/Speed");
  input.m_UpdateTargetOnEvent.PushBack(KIV::TString<char>("Tests/SpeedChanged"));
  // The input takes over the mapping, as it does the condition further down, which is why both
  // come from MemNew and are never deleted here.
  auto* mapping = MemNew<LinearValueModifier>();
  mapping->m_fInMax = 100.0f;
  mapping->m_fOutMax = 1.0f;
  input.m_pMapping = mapping;
  input.Activate();
  // One subscription for the one update event. Activating does not read anything yet; that takes
  // the Refresh below.
  EXPECT_EQ(input.GetSubscriptionCount(), 1);
  input.Refresh();
  float value = 7.0f;
  // 50 on a scale from 0 to 100 gives 0.5. The 7 set before shows that the value was really
  // written.
  ASSERT_TRUE(input.GetValue(value));
  EXPECT_FLOAT_EQ(value, 0.5f);
  KIV::GVector3 v;
  EXPECT_FALSE(input.GetVector(v)) << "a float is not a vector";

  // The query points at the entry found last: a new entry is only found after an update event.
  Gauge other;
  other.speed = 100.0f;
  KIV::MetadataRegistry::RemoveEntry("Tests.Gauge");
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.Gauge", &other, Gauge::GetMetadata()));
  // Refresh does nothing without a pending event, so the input goes on reading the fixture's
  // gauge, 50, and not the new one with 100. That is valid only as long as the old object lives.
  input.Refresh();
  ASSERT_TRUE(input.GetValue(value));
  EXPECT_FLOAT_EQ(value, 0.5f) << "no event, no new query";
  // An event merely marks the input; the lookup is left to Refresh. Two events before it cost a
  // single query, and the mark is then cleared.
  Raise("Tests/SpeedChanged");
  Raise("Tests/SpeedChanged");
  EXPECT_TRUE(input.NeedsRefresh());
  input.Refresh();
  EXPECT_FALSE(input.NeedsRefresh()) << "two events, one query";
  ASSERT_TRUE(input.GetValue(value));
  EXPECT_FLOAT_EQ(value, 1.0f);

  // A closed gate leaves the value and succeeds.
  bool open = false;
  auto* gate = MemNew<Gate>();
  gate->open = &open;
  input.m_pCondition = gate;
  value = 7.0f;
  // A closed gate counts as success and leaves the 7 alone, unlike a missing target, which fails
  // and writes 0. A caller must set a sensible value before it asks.
  EXPECT_TRUE(input.GetValue(value));
  EXPECT_FLOAT_EQ(value, 7.0f);
  KIV::MetadataRegistry::RemoveEntry("Tests.Gauge");
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.Gauge", &gauge, Gauge::GetMetadata()));
}

// The entry does not exist in the registry. Both kinds of read fail and overwrite what the caller
// passed in, so the old 7 or 1 can't be taken for a reading.
TEST_F(EventSoundTest, AnInputWithoutAValueFailsWithZero) {
  SoundModifierInput input;
  input.m_TargetName.Assign("Tests.Nothing/Speed");
  input.Activate();
  input.Refresh();
  float value = 7.0f;
  EXPECT_FALSE(input.GetValue(value));
  EXPECT_FLOAT_EQ(value, 0.0f);
  KIV::GVector3 v{1.0f, 1.0f, 1.0f};
  EXPECT_FALSE(input.GetVector(v));
  EXPECT_FLOAT_EQ(v.x, 0.0f);
}

// ---- modifiers

TEST_F(EventSoundTest, AttenuatorAndPitchFollowTheInputProduct) {
  CZL_SoundTemplate* t = Template("Sfx/Mod", "Hum");
  ASSERT_NE(t, nullptr);
  CZL_Sound* s = t->CreateSound();
  ASSERT_NE(s, nullptr);

  SoundAttenuatorModifier attenuator;
  attenuator.SetSound(s);
  // With no inputs the product is 1, the neutral start of a multiplication. The mapping from 0 to
  // 2 onto 0 to 1 turns it into 0.5.
  auto* half = MemNew<LinearValueModifier>();
  half->m_fInMax = 2.0f;
  half->m_fOutMax = 1.0f;
  attenuator.m_pMapping = half;
  attenuator.Update(0.0f);
  EXPECT_FLOAT_EQ(s->GetAttenuator(), 0.5f) << "no inputs: the product 1, mapped";
  // The modifier owns its mapping, so the old one is destroyed by hand before the pointer is
  // cleared; clearing it alone would leak it.
  DestroyValueModifier(attenuator.m_pMapping);
  attenuator.m_pMapping = nullptr;
  attenuator.m_SoundModifierInput.Resize(1);
  attenuator.m_SoundModifierInput[0].m_TargetName.Assign("Tests.Gauge/Speed");
  attenuator.ActivateInputs();
  attenuator.RefreshInputs();
  attenuator.Update(0.0f);
  EXPECT_FLOAT_EQ(s->GetAttenuator(), 50.0f) << "no mapping: the product itself";
  attenuator.m_SoundModifierInput[0].m_TargetName.Assign("Tests.Nothing/Speed");
  // A changed target name has no effect by itself: the input has to be activated and refreshed
  // again before it looks for the new one.
  attenuator.ActivateInputs();
  attenuator.RefreshInputs();
  // A value that neither the old input (50) nor a failed read (0) would give, so an unwanted write
  // would show.
  s->SetAttenuator(0.25f);
  attenuator.Update(0.0f);
  EXPECT_FLOAT_EQ(s->GetAttenuator(), 0.25f) << "a failed read leaves the sound";

  SoundPitchModifier pitch;
  pitch.SetSound(s);
  auto* minusHalf = MemNew<LinearValueModifier>();
  // Both ranges are of no width, so any input gives the middle of the outputs, -0.5. The pitch
  // modifier adds that to 1 and multiplies by the sample rate: 0.5 x 8000 = 4000.
  minusHalf->m_fInMin = minusHalf->m_fInMax = 1.0f;
  minusHalf->m_fOutMin = minusHalf->m_fOutMax = -0.5f;
  pitch.m_pMapping = minusHalf;
  pitch.Update(0.0f);
  EXPECT_FLOAT_EQ(s->GetFreq(), 0.5f * static_cast<float>(s->GetSampleRate()));
  EXPECT_EQ(s->GetSampleRate(), 8000);
  s->Release();
}

// The event sounds outlive a race: a start after the target's entry was replaced (the next race's
// vehicle) reads the new one, never the object that went.
TEST_F(EventSoundTest, EachStartFindsTheInputsTargetsAgain) {
  CZL_SoundTemplate* t = Template("Sfx/Mod", "Hum");
  ASSERT_NE(t, nullptr);
  CZL_Sound* s = t->CreateSound();
  ASSERT_NE(s, nullptr);
  SoundAttenuatorModifier attenuator;
  attenuator.SetSound(s);
  attenuator.m_SoundModifierInput.Resize(1);
  attenuator.m_SoundModifierInput[0].m_TargetName.Assign("Tests.Gauge/Speed");
  attenuator.ActivateInputs();
  // Start includes the lookup, so there is no RefreshInputs call in this test.
  attenuator.Start();
  attenuator.Update(0.0f);
  EXPECT_FLOAT_EQ(s->GetAttenuator(), 50.0f);

  // On the heap, so that it can be deleted before the test ends, like a vehicle that goes with its
  // race.
  auto* next = MemNew<Gauge>();
  next->speed = 20.0f;
  KIV::MetadataRegistry::RemoveEntry("Tests.Gauge");
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.Gauge", next, Gauge::GetMetadata()));
  // No ForgetInputTargets this time: the start by itself has to drop the earlier target and find
  // the new one.
  attenuator.Start();
  attenuator.Update(0.0f);
  EXPECT_FLOAT_EQ(s->GetAttenuator(), 20.0f);
  // The entry goes first and the object second, so the registry never points at freed memory. No
  // update may follow until another start.
  KIV::MetadataRegistry::RemoveEntry("Tests.Gauge");
  MemDelete(next);
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.Gauge", &gauge, Gauge::GetMetadata()));
  s->Release();
}

TEST_F(EventSoundTest, PositionModifierKeepsASpotWithinACentimetreAndSkipsFlatSounds) {
  CZL_SoundTemplate* t = Template("Sfx/Pos", "Hum");
  ASSERT_NE(t, nullptr);
  auto* s = dynamic_cast<CZL_Sound3D*>(t->CreateSound());
  ASSERT_NE(s, nullptr);
  SoundPositionModifier position;
  position.SetSound(s);
  s->SetPos({1.0f, 2.0f, 3.0f});
  // With no inputs there is no mean to take, and dividing by a count of 0 has to be avoided, so
  // the place is left alone.
  position.Update(0.0f);
  EXPECT_FLOAT_EQ(s->GetPos().y, 2.0f) << "without inputs the sound stays where it is";

  // Two inputs on the same spot tell a mean from a sum: (10 + 10) / 2 = 10, where adding alone
  // would give 20.
  position.m_SoundModifierInput.Resize(2);
  position.m_SoundModifierInput[0].m_TargetName.Assign("Tests.Gauge/Spot");
  position.m_SoundModifierInput[1].m_TargetName.Assign("Tests.Gauge/Spot");
  position.ActivateInputs();
  position.RefreshInputs();
  position.Update(0.0f);
  EXPECT_FLOAT_EQ(s->GetPos().x, 10.0f) << "the mean of the inputs";
  // A move of 0.005 is 0.000025 when squared, below the 0.0001 that stands for one centimetre.
  // Keeping the old spot saves the sound from trembling with tiny changes.
  gauge.spot.x = 10.005f;
  position.Update(0.0f);
  EXPECT_FLOAT_EQ(s->GetPos().x, 10.0f) << "a move within 0.0001 squared keeps the previous spot";
  gauge.spot.x = 12.0f;
  position.Update(0.0f);
  EXPECT_FLOAT_EQ(s->GetPos().x, 12.0f);
  s->Release();

  CZL_SoundTemplate* flat = Template("Sfx/Flat", "Hum", false);
  CZL_Sound* f = flat->CreateSound();
  // The same modifier is bound to a flat sound. Its last output was 12, and the spot of 40 must
  // not even reach the stored output.
  position.SetSound(f);
  const KIV::GVector3 before = position.m_OutputPosition;
  gauge.spot.x = 40.0f;
  position.Update(0.0f);
  EXPECT_FLOAT_EQ(position.m_OutputPosition.x, before.x) << "a flat sound has no position to drive";
  f->Release();
}

TEST_F(EventSoundTest, SoundFadeFiresOncePerStartAndRestoresTheBoundGain) {
  CZL_SoundTemplate* t = Template("Sfx/Fade", "Hum");
  CZL_Sound* s = t->CreateSound();
  s->SetGain(0.8f, true);
  SoundFade fade;
  fade.m_fDelay = 0.5f;
  fade.m_fDuration = 2.0f;
  fade.m_fTargetVolume = 0.1f;
  // Binding notes the gain of this moment, 0.8. The change to 0.3 after it is there to show that
  // Start goes back to the noted value.
  fade.SetSound(s);
  s->SetGain(0.3f, true);
  fade.Start();
  EXPECT_FLOAT_EQ(s->GetGain(), 0.8f) << "the start restores the gain of the binding";
  // The delay of 0.5 runs over several updates: 0.3 is too early, 0.6 is past it. An update of 0
  // seconds must not fire the fade either.
  fade.Update(0.0f);
  fade.Update(0.3f);
  EXPECT_FALSE(s->IsFading());
  fade.Update(0.3f);
  EXPECT_TRUE(s->IsFading());
  // The fade is moved on by the sound's own Update, in milliseconds, and so the sound is played
  // first. 1999 leaves it one short of the end.
  s->Play();
  s->Update(1999, false);
  EXPECT_TRUE(s->IsFading()) << "a fade of 2000 ms";
  s->Update(1, false);
  EXPECT_FALSE(s->IsFading());
  EXPECT_FLOAT_EQ(s->GetGain(), 0.1f);
  s->SetGain(0.8f, true);
  // The delay is long past, but the fade has been fired and stays so until the next Start, which
  // also begins the delay anew.
  fade.Update(1.0f);
  EXPECT_FALSE(s->IsFading()) << "once per start";
  fade.Start();
  fade.Update(0.6f);
  EXPECT_TRUE(s->IsFading());
  s->Release();

  SoundFade unbound;
  // With no sound bound the fade must not mark itself as fired, nor touch a null sound.
  unbound.Start();
  unbound.Update(5.0f);
  EXPECT_FALSE(unbound.m_bFired) << "nothing to fade";
}

TEST_F(EventSoundTest, EngineFadeMovesTheVehicleVolumeToTheTargetInTime) {
  CZL_SoundComponent component("Car", 2);
  component.m_fLimiterAttenuator = 0.8f;
  EngineFade fade;
  fade.m_fDelay = 0.5f;
  fade.m_fDuration = 1.0f;
  fade.m_fTargetVolume = 0.0f;
  fade.SetAudioVehicle(&component);
  fade.Start();
  EXPECT_FLOAT_EQ(component.m_fLimiterAttenuator, 0.8f) << "StartVolume -1 keeps the vehicle's volume";
  fade.Update(0.25f);
  EXPECT_FLOAT_EQ(component.m_fLimiterAttenuator, 0.8f) << "still in the delay";
  // The step that ends the delay already moves: each step goes seconds / remaining of the way.
  const float expected[] = {0.6f, 0.4f, 0.2f, 0.0f};
  for (float volume : expected) {
    fade.Update(0.25f);
    EXPECT_NEAR(component.m_fLimiterAttenuator, volume, 1e-5f);
  }

  // A start volume that is not negative is set at once by Start, before any delay has passed.
  fade.m_fStartVolume = 0.6f;
  fade.Start();
  EXPECT_FLOAT_EQ(component.m_fLimiterAttenuator, 0.6f);
  fade.m_fTargetVolume = 0.9f;
  // No update came between, so the volume goes from 0.6 straight to the new target.
  fade.Stop();
  EXPECT_FLOAT_EQ(component.m_fLimiterAttenuator, 0.9f) << "a stop jumps to the target";
}

TEST_F(EventSoundTest, MixerModifierDucksAndRestoresItsGroup) {
  MixerModifier mixer;
  mixer.m_TargetMixerGroup = CObjectId("RaceMusic");
  // A scale of 0 is raised to 0.01. The stop has to scale the group back to 1, and from a true 0
  // there would be no way back.
  mixer.m_fVolumeReferenceScale = 0.0f;
  mixer.Stop();
  EXPECT_FLOAT_EQ(GroupReference(), 1.0f) << "a stop without a start changes nothing";
  mixer.Start();
  EXPECT_FLOAT_EQ(GroupReference(), 0.01f);
  mixer.Stop();
  EXPECT_NEAR(GroupReference(), 1.0f, 1e-5f);
  // A second stop has nothing to undo. If it scaled up again, the group would end at 100 times its
  // volume.
  mixer.Stop();
  EXPECT_NEAR(GroupReference(), 1.0f, 1e-5f);

  mixer.m_fVolumeReferenceScale = 0.5f;
  // Each start multiplies: 0.5 x 0.5 = 0.25. A start is not ignored because the modifier is
  // already running.
  mixer.Start();
  mixer.Start();
  EXPECT_NEAR(GroupReference(), 0.25f, 1e-5f) << "two starts scale twice";
}

TEST_F(EventSoundTest, DspStateModifierSwitchesTheEffectOfItsLine) {
  KIV::CDSPReverb reverb;
  const KIV::IDSPEffect* effects[] = {&reverb};
  // A line needs somewhere to send its output; here that is the master line.
  const KIV::uint64 out = KIV::IDSPLine::DSPMASTERLINE;
  KIV::IDSPLine* line = device->ConfigureDSPLine(KIV::Hash64("ReverbLine"), &out, 1, effects, 1);
  ASSERT_NE(line, nullptr);
  DSPStateModifier dsp;
  dsp.m_DSPLine = CObjectId("ReverbLine");
  dsp.m_DspEffectId = CObjectId("Reverb");
  // The wanted state is false by default, so an update switches the effect off as well as on, and
  // not merely when the flag changes.
  dsp.Update(0.0f);
  EXPECT_FALSE(line->FindEffect("Reverb")->m_bEnabled);
  dsp.m_bEnable = true;
  dsp.Update(0.0f);
  EXPECT_TRUE(line->FindEffect("Reverb")->m_bEnabled);
  // An unknown line is passed over. The request to switch off goes nowhere, and the effect of the
  // earlier line stays on.
  dsp.m_DSPLine = CObjectId("NoSuchLine");
  dsp.m_bEnable = false;
  dsp.Update(0.0f);
  EXPECT_TRUE(line->FindEffect("Reverb")->m_bEnabled);
}

// ---- handlers

TEST_F(EventSoundTest, BankHandlerStartsOnceStopsAndRaisesItsStopEvent) {
  CZL_SoundTemplate* t = Template("Sfx/Bank", "Bang");
  // Made before the handler, so it is already listening when the handler raises its stop event.
  Counter stopped("Tests/Bang/Done");
  SoundEventSettings s = Binding("Tests/Bang/Go", "Tests/Bang/Stop", "Tests/Bang/Done");
  // Looping keeps the half-second wave from ending by itself, so the one stop counted below comes
  // from the stop event.
  s.Looping = true;
  s.MinDistance = 3.0f;
  s.MaxDistance = 30.0f;
  auto* fade = MemNew<SoundFade>();
  fade->m_fDuration = 2.0f;
  fade->m_fTargetVolume = 1.0f;
  s.Modifiers.PushBack(fade);
  BankSoundEventHandler handler(t, s, "");
  EXPECT_EQ(s.Modifiers.Count(), 0) << "the handler took the modifiers";
  auto* sound3d = dynamic_cast<CZL_Sound3D*>(handler.GetSound());
  ASSERT_NE(sound3d, nullptr);
  EXPECT_FLOAT_EQ(sound3d->GetMinDist(), 3.0f);
  EXPECT_FLOAT_EQ(sound3d->GetMaxDist(), 30.0f);
  // The constructor binds the sound it has just made to each modifier, so an update has something
  // to work on from the first start.
  EXPECT_EQ(fade->GetSound(), handler.GetSound());

  Raise("Tests/Bang/Stop");
  EXPECT_EQ(stopped.count, 0) << "a silent handler raises nothing";
  Raise("Tests/Bang/Go");
  EXPECT_TRUE(handler.IsPlaying());
  EXPECT_TRUE(handler.IsActive());
  // Used as a marker: a start would clear the flag, so finding it still set shows that the second
  // event did not start the modifiers again.
  fade->m_bFired = true;
  Raise("Tests/Bang/Go");
  EXPECT_TRUE(fade->m_bFired) << "a running sound is not restarted, nor its modifiers";
  Raise("Tests/Bang/Stop");
  EXPECT_FALSE(handler.IsPlaying());
  EXPECT_EQ(stopped.count, 1);
}

TEST_F(EventSoundTest, TheSoundsOwnEndRaisesTheStopEventAtTheNextUpdate) {
  CZL_SoundTemplate* t = Template("Sfx/Short", "Blip");
  Counter stopped("Tests/Blip/Done");
  SoundEventSettings s = Binding("Tests/Blip/Go", "", "Tests/Blip/Done");
  BankSoundEventHandler handler(t, s, "");
  Raise("Tests/Blip/Go");
  // An update while the sound is still running, so the handler has seen it play before it ends.
  handler.Update(0.1f);
  // 600 ms against a wave of 4000 frames at 8 kHz, 500 ms. The device ends the sound, but nobody
  // is told yet: the count stays 0 until the handler's next update notices it, and later updates
  // do not report it again.
  device->AdvanceFrame(600.0);  // past the half-second wave
  EXPECT_EQ(stopped.count, 0);
  handler.Update(0.1f);
  EXPECT_EQ(stopped.count, 1);
  handler.Update(0.1f);
  EXPECT_EQ(stopped.count, 1);
}

TEST_F(EventSoundTest, MaxDurationStopsALoopOnceAtTheFirstUpdateAfterIt) {
  CZL_SoundTemplate* t = Template("Sfx/Loop", "Loop");
  Counter stopped("Tests/Loop/Done");
  SoundEventSettings s = Binding("Tests/Loop/Go", "", "Tests/Loop/Done");
  s.Looping = true;
  s.MaxDuration = 2.0f;
  BankSoundEventHandler handler(t, s, "");
  Raise("Tests/Loop/Go");
  // Four times 0.5 is exactly 2 in floating point, so the limit is met without rounding. The
  // comparison is strict, and the sound is stopped only by the next step, to 2.1.
  for (int i = 0; i < 4; ++i) handler.Update(0.5f);
  EXPECT_TRUE(handler.IsPlaying()) << "2 s exactly is not past the limit";
  EXPECT_FLOAT_EQ(handler.GetPlayingTime(), 2.0f);
  EXPECT_EQ(stopped.count, 0);
  handler.Update(0.1f);
  EXPECT_FALSE(handler.IsPlaying());
  EXPECT_EQ(stopped.count, 1) << "raised once";
  handler.Update(0.1f);
  EXPECT_EQ(stopped.count, 1);
}

TEST_F(EventSoundTest, DelayedStartIsNotRestartedAndUpdatesTruncateToMilliseconds) {
  SoundEventSettings s = Binding("Tests/Later");
  s.Delay = 1.0f;
  ProbeHandler handler(s, "");
  // With a delay the start event sets the countdown and plays nothing; the sound begins in a later
  // Update.
  Raise("Tests/Later");
  EXPECT_FALSE(handler.playing);
  EXPECT_FLOAT_EQ(handler.GetDelayCountdown(), 1.0f);
  handler.Update(0.6f);
  // After 0.6 of the 1 second a second event arrives. Were the countdown set anew, frequent events
  // could keep the sound from ever starting.
  Raise("Tests/Later");
  EXPECT_FLOAT_EQ(handler.GetDelayCountdown(), 0.4f) << "a pending countdown is not restarted";
  handler.Update(0.5f);
  EXPECT_TRUE(handler.playing);
  // 15.5 ms is cut to 15, not rounded to 16. The fraction does not reach UpdateSound in this call.
  handler.Update(0.0155f);
  ASSERT_FALSE(handler.updates.empty());
  EXPECT_EQ(handler.updates.back(), 15);
}

TEST_F(EventSoundTest, AFalseConditionStopsASoundingHandlerAndRaisesItsStop) {
  Counter stopped("Tests/Gated/Done");
  bool open = true;
  SoundEventSettings s = Binding("Tests/Gated/Go", "", "Tests/Gated/Done");
  auto* gate = MemNew<Gate>();
  gate->open = &open;
  // The handler takes the condition over and clears the binding's pointer, so the two can't both
  // destroy it.
  s.Condition = gate;
  ProbeHandler handler(s, "");
  EXPECT_EQ(s.Condition, nullptr) << "taken by the handler";
  Raise("Tests/Gated/Go");
  EXPECT_TRUE(handler.playing);
  open = false;
  // The condition is asked when the start event comes. The event that would start the sound now
  // stops it, and the stop event is raised as in a normal end.
  Raise("Tests/Gated/Go");
  EXPECT_FALSE(handler.playing);
  EXPECT_EQ(stopped.count, 1);
}

TEST_F(EventSoundTest, EmptyHandlersSequenceEventsAndAlwaysRaiseOnStop) {
  Counter third("Tests/Chain/Third");
  SoundEventSettings first = Binding("Tests/Chain/First", "", "Tests/Chain/Second");
  SoundEventSettings second = Binding("Tests/Chain/Second", "", "Tests/Chain/Third");
  // No sound is behind these handlers. They serve to pass events on: the end of the first raises
  // the start event of the second, and so on.
  EmptySoundEventHandler a(first, "");
  EmptySoundEventHandler b(second, "");
  Raise("Tests/Chain/First");
  EXPECT_TRUE(a.IsPlaying());
  // An empty handler counts as playing until its next update. The one after that notices the end
  // and raises the event, so each link of the chain takes two updates.
  a.Update(0.1f);  // the flag goes
  b.Update(0.1f);
  EXPECT_FALSE(b.IsPlaying());
  a.Update(0.1f);  // the end: "Second" starts b
  EXPECT_TRUE(b.IsPlaying());
  // The same two steps for the second handler, the latter of which raises the third event.
  b.Update(0.1f);
  b.Update(0.1f);
  EXPECT_EQ(third.count, 1);

  Counter done("Tests/Idle/Done");
  SoundEventSettings idle = Binding("Tests/Idle/Go", "Tests/Idle/Stop", "Tests/Idle/Done");
  EmptySoundEventHandler c(idle, "");
  // Never started, and still it raises its event. A handler with a bank sound stays quiet in this
  // case.
  Raise("Tests/Idle/Stop");
  EXPECT_EQ(done.count, 1) << "an empty handler's stop always raises";
}

TEST_F(EventSoundTest, StopEventsThatLoopBackEndInsteadOfRecursing) {
  // Each one's raised stop event is the other's stop event.
  SoundEventSettings x = Binding("Tests/Ring/StartX", "Tests/Ring/X", "Tests/Ring/Y");
  SoundEventSettings y = Binding("Tests/Ring/StartY", "Tests/Ring/Y", "Tests/Ring/X");
  Counter xs("Tests/Ring/X");
  {
    // The handlers live in a scope of their own, as their destructors stop and notify once more.
    // The second limit, 8, covers the events raised while they go.
    EmptySoundEventHandler a(x, "");
    EmptySoundEventHandler b(y, "");
    Raise("Tests/Ring/X");
    EXPECT_LE(xs.count, 3);
  }
  EXPECT_LE(xs.count, 8);
}

TEST_F(EventSoundTest, VehicleEventsFilterByScriptAndPlaceTheSound) {
  CZL_SoundComponent* car = sound->CreateSoundComponent(2);
  ASSERT_NE(car, nullptr);
  // The script file identifies the vehicle and is what VehicleScriptId in a binding is compared
  // with.
  car->SetCarScriptFile("Sfx\\Scripts\\Vehicles\\MX250.txt");
  SoundEventSettings s = Binding("Tests/Vehicle");
  s.VehicleIndexParamName.Assign("Index");
  // The fade is there to show which vehicle the handler settled on, as it is given the vehicle
  // found through Index.
  auto* fade = MemNew<EngineFade>();
  s.Modifiers.PushBack(fade);
  s.VehicleScriptId = CObjectId("Sfx\\Scripts\\Vehicles\\Other.txt");
  ProbeHandler other(s, "");
  EXPECT_TRUE(other.ListensWithParams());
  // Index is 0, the one component made above.
  VehicleParams params;
  Raise("Tests/Vehicle", VehicleParams::GetMetadata(), &params);
  EXPECT_FALSE(other.playing) << "a vehicle of another script";
  EXPECT_EQ(fade->GetAudioVehicle(), nullptr);

  SoundEventSettings any = Binding("Tests/Vehicle");
  any.VehicleIndexParamName.Assign("Index");
  auto* anyFade = MemNew<EngineFade>();
  any.Modifiers.PushBack(anyFade);
  ProbeHandler handler(any, "");
  Raise("Tests/Vehicle", VehicleParams::GetMetadata(), &params);
  EXPECT_TRUE(handler.playing);
  EXPECT_EQ(anyFade->GetAudioVehicle(), car);
  ASSERT_EQ(handler.positions.size(), 1u);
  // The position comes from the vehicle's engine sound. This car has none, and the handler is
  // given the origin instead of no position at all.
  EXPECT_FLOAT_EQ(handler.positions[0].x, 0.0f) << "no engine sound: the origin";

  // While playing: no restart, but the sound still moves.
  SoundEventSettings placed = Binding("Tests/Vehicle");
  placed.StartEventPositionParamName.Assign("Where");
  ProbeHandler spot(placed, "");
  params.Where = {4.0f, 5.0f, 6.0f};
  Raise("Tests/Vehicle", VehicleParams::GetMetadata(), &params);
  params.Where = {7.0f, 5.0f, 6.0f};
  Raise("Tests/Vehicle", VehicleParams::GetMetadata(), &params);
  ASSERT_EQ(spot.positions.size(), 2u);
  EXPECT_FLOAT_EQ(spot.positions[0].x, 4.0f);
  EXPECT_FLOAT_EQ(spot.positions[1].x, 7.0f);
  EXPECT_TRUE(spot.playing);
}

TEST_F(EventSoundTest, PositionsMapToTheNearestListener) {
  // Split screen: listener 0 at the origin looking along -z, listener 1 at (100, 0, 0) along +x.
  sound->CreateSoundListeners(2);
  // The default camera stands at the origin and looks along -z. The second record is a copy that
  // differs in place and direction only, so both listeners use the same view.
  RaceSoundListener::CameraRecord first;
  first.viewCode = RaceSoundListener::kViewTV;
  sound->UpdateListener(0, first);
  RaceSoundListener::CameraRecord second = first;
  second.cameraPosition = {100.0f, 0.0f, 0.0f};
  second.cameraForward = {1.0f, 0.0f, 0.0f};
  sound->UpdateListener(1, second);

  SoundEventSettings placed = Binding("Tests/Spot");
  placed.StartEventPositionParamName.Assign("Where");
  ProbeHandler handler(placed, "");
  VehicleParams params;
  // The spot is 103 from listener 0 and 3 from listener 1, so listener 1 is chosen. Its offset, 3
  // straight ahead, is then laid out in front of listener 0, which looks along -z: (0, 0, -3).
  params.Where = {103.0f, 0.0f, 0.0f};
  Raise("Tests/Spot", VehicleParams::GetMetadata(), &params);
  ASSERT_EQ(handler.positions.size(), 1u);
  EXPECT_NEAR(handler.positions[0].x, 0.0f, 1e-4f);
  EXPECT_NEAR(handler.positions[0].z, -3.0f, 1e-4f) << "3 in front of listener 1: 3 in front of listener 0";

  // The position modifier takes the same mapping; the velocity modifier maps by the sound's place.
  CZL_SoundTemplate* t = Template("Sfx/Split", "Hum");
  auto* s = dynamic_cast<CZL_Sound3D*>(t->CreateSound());
  ASSERT_NE(s, nullptr);
  gauge.spot = {103.0f, 0.0f, 0.0f};
  SoundPositionModifier position;
  position.SetSound(s);
  position.m_SoundModifierInput.Resize(1);
  position.m_SoundModifierInput[0].m_TargetName.Assign("Tests.Gauge/Spot");
  position.ActivateInputs();
  position.RefreshInputs();
  position.Update(0.0f);
  // The chosen listener is kept next to the output.
  EXPECT_EQ(position.m_iListenerIndex, 1);
  EXPECT_NEAR(s->GetPos().z, -3.0f, 1e-4f);
  SoundVelocityModifier velocity;
  velocity.SetSound(s);
  velocity.Update(0.0f);
  EXPECT_FLOAT_EQ(s->GetVel().x, 0.0f) << "no inputs: the velocity stays";
  s->Release();

  // A flat sound has no position to take.
  CZL_SoundTemplate* flat = Template("Sfx/FlatSpot", "Hum", false);
  // The event carries a position, but a 2D sound can't use it. It has to be ignored without harm,
  // and the sound still starts.
  SoundEventSettings flatBinding = Binding("Tests/Spot");
  flatBinding.StartEventPositionParamName.Assign("Where");
  BankSoundEventHandler bank(flat, flatBinding, "");
  Raise("Tests/Spot", VehicleParams::GetMetadata(), &params);
  EXPECT_EQ(bank.GetSound()->GetKind(), CZL_Sound2D::kKind);
  EXPECT_TRUE(bank.IsPlaying());
}

TEST_F(EventSoundTest, ModifiersLetGoOfTheVehiclesWhenTheRaceReleasesThem) {
  sound->CreateSoundComponent(2);
  // No library has a sound called Nothing, so the manager makes an empty handler. That is enough
  // here, since only the fade and its vehicle matter.
  RegisterFile(
      "><Section><SoundEventSettings SoundName=\"Nothing\" StartEventName=\"Tests/Fade/Go\" "
      "VehicleIndexParamName=\"Index\"><SoundModifier type=\"EngineFade\" TargetVolume=\"0.5\"/>"
      "</SoundEventSettings></Section>");
  EventSoundManager* events = sound->CreateEventSoundManager(CObjectId("Hills"), CObjectId());
  ASSERT_NE(events, nullptr);
  // Made the current one, so that releasing the vehicle sounds can reach its handlers and their
  // modifiers.
  sound->SetEventSoundManager(events);
  VehicleParams params;
  Raise("Tests/Fade/Go", VehicleParams::GetMetadata(), &params);
  const SoundModifier* fade = events->GetHandler(0)->GetModifier(0);
  EXPECT_EQ(fade->GetAudioVehicle(), sound->GetAudioVehicle(0));
  // The components are destroyed here while the event sounds live on, so each modifier has to drop
  // its pointer. One left behind would be read at the next update or stop.
  sound->ReleaseVehicleSounds();
  EXPECT_EQ(fade->GetAudioVehicle(), nullptr);
  // The stop (the empty handler always stops) runs the fade's stop without a vehicle.
  MemDelete(events);
  // The manager takes itself out of the sound manager when it goes, so no pointer to it is left
  // there.
  EXPECT_EQ(sound->GetEventSoundManager(), nullptr);
}

TEST_F(EventSoundTest, UnreadableVehicleParametersAreLeftOut) {
  CZL_SoundComponent* car = sound->CreateSoundComponent(2);
  ASSERT_NE(car, nullptr);
  SoundEventSettings s = Binding("Tests/Odd");
  s.VehicleIndexParamName.Assign("Index");
  s.StartEventPositionParamName.Assign("Where");
  auto* fade = MemNew<EngineFade>();
  s.Modifiers.PushBack(fade);
  ProbeHandler handler(s, "");

  VehicleParams outside;
  // One component exists, so only index 0 is valid. A readable index that points nowhere drops the
  // whole event.
  outside.Index = 5;
  Raise("Tests/Odd", VehicleParams::GetMetadata(), &outside);
  EXPECT_FALSE(handler.playing) << "an index without a sound component is ignored";

  OtherParams wrong;  // "Index" is a float and there is no "Where"
  // Here the index can't be read at all, which is treated differently from a bad one: the
  // parameters are left out, and the sound starts without vehicle or position.
  Raise("Tests/Odd", OtherParams::GetMetadata(), &wrong);
  EXPECT_TRUE(handler.playing) << "taken as an event without those parameters";
  EXPECT_EQ(fade->GetAudioVehicle(), nullptr);
  EXPECT_TRUE(handler.positions.empty());
  // Silenced so that the next start can be told from the one still running.
  handler.Stop(true);
  Raise("Tests/Odd", VehicleParams::GetMetadata(), nullptr);
  EXPECT_TRUE(handler.playing) << "no record, nothing read";
}

TEST_F(EventSoundTest, StreamHandlersOnOneStreamSilenceEachOther) {
  WritePack("Sfx/Speech", {"Hello", "Bye"}, false, true);
  CZL_SoundLib* library = manager->CreateSoundLib("Sfx/Speech.xml", true, false);
  ASSERT_NE(library, nullptr);
  libraries.push_back(library);
  ASSERT_TRUE(library->IsStreamed());
  // Declared before the handlers that use it, so it is destroyed after them.
  CZL_SoundStream stream("Shared", true);
  Counter helloDone("Tests/Hello/Done");
  SoundEventSettings hello = Binding("Tests/Hello/Go", "", "Tests/Hello/Done");
  SoundEventSettings bye = Binding("Tests/Bye");
  StreamSoundEventHandler a(library->GetSoundTemplate(0), &stream, hello, "");
  StreamSoundEventHandler b(library->GetSoundTemplate(1), &stream, bye, "");
  Raise("Tests/Hello/Go");
  // An update of 0 seconds, so the handler sees itself playing before the other one takes the
  // stream away.
  a.Update(0.0f);
  EXPECT_TRUE(a.IsPlaying());
  // The stream is playing the template of the first handler. A handler may stop only its own
  // template, so this stop does nothing and says so.
  EXPECT_FALSE(b.Stop(false)) << "not its template";
  Raise("Tests/Bye");
  EXPECT_TRUE(b.IsPlaying());
  EXPECT_FALSE(a.IsPlaying());
  // Nobody stopped the first handler directly; its update finds that its template is no longer on
  // the stream and raises the stop event.
  a.Update(0.0f);
  EXPECT_EQ(helloDone.count, 1) << "the silenced handler reports its end";
  b.StopAndNotify();
}

// ---- the manager

TEST(EventSoundSections, MatchTheirContext) {
  // The menu is a context of its own, passed in the place of a track. An empty id in a section
  // means that this limit is not set.
  const CObjectId menu = EventSoundManager::kMenuContextId, empty, track("Hills"), other("Dunes"), type("Sprint");
  struct Case {
    CObjectId sectionType, sectionTrack, sectionRace, track, race;
    bool matches;
    const char* what;
  };
  const Case cases[] = {
      {empty, empty, empty, track, type, true, "an empty section serves every race"},
      {empty, empty, empty, menu, empty, false, "... never the menu"},
      {menu, empty, empty, menu, empty, true, "a menu section the menu"},
      {menu, track, type, menu, empty, true, "... whatever its track and race type"},
      {menu, empty, empty, track, type, false, "... and no race"},
      {empty, track, empty, track, other, true, "a track section its track"},
      {empty, track, empty, other, type, false, "... only"},
      {empty, empty, type, other, type, true, "a race-type section its type"},
      {empty, empty, type, track, other, false, "... only"},
      {CObjectId("Race"), track, type, track, type, true, "both limits"},
      {empty, track, type, track, other, false, "both limits, wrong type"},
      {empty, track, type, other, type, false, "both limits, wrong track"},
  };
  // The section's own type matters only for the menu; a type such as Race adds no limit beyond the
  // track and the race type.
  for (const Case& c : cases) {
    EventSoundSection section;
    section.Type = c.sectionType;
    section.Track = c.sectionTrack;
    section.RaceType = c.sectionRace;
    EXPECT_EQ(EventSoundManager::SectionMatches(section, c.track, c.race), c.matches) << c.what;
  }
}

TEST_F(EventSoundTest, ManagerPicksTemplatesByKindAndOrder) {
  // Horn is in three libraries: twice as a 3D wave, once flat and once streamed. The kind of the
  // sound that is made therefore tells which library won.
  WritePack("Sfx/A", {"Horn", "Horn", "Engine"});
  WritePack("Sfx/B", {"Horn"}, false);
  WritePack("Sfx/Talk", {"Horn", "Words"}, false, true);
  WritePack("Sfx/Else", {"Elsewhere"});
  // The first section has two stream players, one wrong library, one wrong stream index and one
  // unknown modifier kind. None of these may stop the rest from being built. Elsewhere exists only
  // in a library of the menu section.
  RegisterFile(
      "StreamPlayerCount=\"2\">"
      "<Section><SoundLibName>Sfx\\A.xml</SoundLibName><SoundLibName>Sfx\\B.xml</SoundLibName>"
      "<SoundLibName>Sfx\\Talk.xml</SoundLibName><SoundLibName>Sfx\\Missing.xml</SoundLibName>"
      "<SoundEventSettings SoundName=\"Horn\" StartEventName=\"Tests/Horn\"/>"
      "<SoundEventSettings SoundName=\"Words\" StartEventName=\"Tests/Words\" UseStreamPlayerIndex=\"1\"/>"
      "<SoundEventSettings SoundName=\"Words\" StartEventName=\"Tests/Words\" UseStreamPlayerIndex=\"2\">"
      "<SoundModifier type=\"SoundFade\" Delay=\"1\"/><SoundModifier type=\"NoSuchKind\"/></SoundEventSettings>"
      "<SoundEventSettings SoundName=\"Elsewhere\" StartEventName=\"Tests/Else\"/>"
      "</Section>"
      "<Section Type=\"Menu\"><SoundLibName>Sfx\\Else.xml</SoundLibName></Section>");
  EventSoundManager* events = sound->CreateEventSoundManager(CObjectId("Hills"), CObjectId());
  ASSERT_NE(events, nullptr);
  EXPECT_TRUE(events->IsRaceContext());
  EXPECT_EQ(events->GetSoundLibCount(), 3) << "the missing library is skipped";
  EXPECT_EQ(events->GetStreamCount(), 2);
  ASSERT_EQ(events->GetHandlerCount(), 4);
  auto* horn = dynamic_cast<BankSoundEventHandler*>(events->GetHandler(0));
  ASSERT_NE(horn, nullptr) << "bank before stream";
  // Within the bank libraries the last match wins. The streamed Horn comes later still, but a bank
  // template goes before a streamed one.
  EXPECT_EQ(horn->GetSound()->GetKind(), CZL_Sound2D::kKind) << "the later template (Sfx\\B) plays";
  auto* words = dynamic_cast<StreamSoundEventHandler*>(events->GetHandler(1));
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->GetStream(), events->GetStream(1));
  // With two players the indices are 0 and 1. A binding without a player still gets a handler, an
  // empty one, so its events go on working and the handler order is kept.
  EXPECT_NE(dynamic_cast<EmptySoundEventHandler*>(events->GetHandler(2)), nullptr) << "no stream 2";
  EXPECT_EQ(events->GetHandler(2)->GetModifierCount(), 1) << "the unknown kind is dropped";
  EXPECT_NE(dynamic_cast<EmptySoundEventHandler*>(events->GetHandler(3)), nullptr) << "only in another section";
  MemDelete(events);
}

TEST_F(EventSoundTest, FilesMergeInIdentifierOrder) {
  WritePack("Sfx/Talk", {"Words"}, false, true);
  const std::string section =
      "<Section><SoundLibName>Sfx\\Talk.xml</SoundLibName>"
      "<SoundEventSettings SoundName=\"Words\" StartEventName=\"Tests/Words\"/></Section>";
  // Content ids in hash order decide which file comes first.
  const char* ids[] = {"PackOne", "PackTwo"};
  // The order of the files follows the hash of their content ids and not the order of
  // registration, so the test works it out with the same comparison instead of assuming it.
  const bool oneFirst = CObjectIdLess()(CObjectId(ids[0]), CObjectId(ids[1]));
  // The files ask for 4 and 2 players, and the larger number wins whichever comes first. Each also
  // sets its own event to raise on stop, which its bindings inherit, so the event tells from which
  // file a handler came.
  RegisterFile("StreamPlayerCount=\"4\" EventToRaiseOnStop=\"Tests/FromOne\">" + section, ids[0], "1");
  RegisterFile("StreamPlayerCount=\"2\" EventToRaiseOnStop=\"Tests/FromTwo\">" + section, ids[1], "2");
  Counter fromOne("Tests/FromOne"), fromTwo("Tests/FromTwo");
  EventSoundManager* events = sound->CreateEventSoundManager(CObjectId("Hills"), CObjectId());
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->GetStreamCount(), 4);
  ASSERT_EQ(events->GetHandlerCount(), 2);
  // Only the first handler is played, so StopAll raises the event of the file that came first and
  // stays quiet about the other.
  events->GetHandler(0)->Play();
  events->StopAll();
  EXPECT_EQ(fromOne.count, oneFirst ? 1 : 0);
  EXPECT_EQ(fromTwo.count, oneFirst ? 0 : 1);
  MemDelete(events);
}

TEST_F(EventSoundTest, LibraryNamesTakeTheLanguageFolder) {
  EventSoundManagerSettings none;
  {
    // With no language folder set, the placeholder becomes UkEnglish. The settings are empty, so
    // these managers are made for their name handling alone.
    EventSoundManager events(none, EventSoundManager::kMenuContextId, CObjectId());
    EXPECT_FALSE(events.IsRaceContext());
    KIV::TString<char> name("Sfx\\Speech\\[LANGUAGE]\\Announcer.xml");
    events.ResolveLibraryName(name);
    EXPECT_STREQ(name.c_str(), "Sfx\\Speech\\UkEnglish\\Announcer.xml");
  }
  // A second manager is made after the folder is set, in the race context this time, which makes
  // no difference to the names.
  SetLocalisationFolder("French");
  EventSoundManager events(none, CObjectId("Hills"), CObjectId());
  KIV::TString<char> name("Sfx\\Speech\\[LANGUAGE]\\Announcer.xml");
  events.ResolveLibraryName(name);
  EXPECT_STREQ(name.c_str(), "Sfx\\Speech\\French\\Announcer.xml");
}

TEST_F(EventSoundTest, TheResourceMakesTheCurrentManagerWhichTheSoundManagerDrives) {
  WritePack("Sfx/Menu", {"Click"}, false, false, 4000, "MenuFX");
  // The second section belongs to races. In the menu it is left out, which is why a single handler
  // is expected below.
  RegisterFile(
      ">"
      "<Section Type=\"Menu\"><SoundLibName>Sfx\\Menu.xml</SoundLibName>"
      "<SoundEventSettings SoundName=\"Click\" StartEventName=\"Tests/Click/Go\" EventToRaiseOnStop=\"Tests/Clicked\" "
      "Looping=\"true\"/>"
      "</Section>"
      "<Section><SoundEventSettings SoundName=\"Nothing\" StartEventName=\"Tests/Race\">"
      "<SoundModifier type=\"MixerModifier\"/><Condition ConditionType=\"Or\"/></SoundEventSettings></Section>");
  using EventSoundResource = ResourceManagement::ResourceImpl<EventSoundManager>;
  ResourceManagement::ResourceDescription description{CObjectId("EventSounds")};
  auto* resource = static_cast<EventSoundResource*>(
      ResourceManagement::NewResource<EventSoundResource>(CObjectId("menu_sounds"), &description, nullptr));
  ASSERT_NE(resource, nullptr);
  // Nothing is filled in, so the track name is empty and the manager is made for the menu.
  ResourceManagement::ResourceParam param;
  ASSERT_TRUE(CreateEventSoundManagerResource(nullptr, resource, ResourceManagement::ResourceFiles(), param));
  EventSoundManager* events = resource->GetObject();
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(sound->GetEventSoundManager(), events);
  EXPECT_FALSE(events->IsRaceContext()) << "an empty track name is the menu";
  ASSERT_EQ(events->GetHandlerCount(), 1);

  Counter clicked("Tests/Clicked");
  Raise("Tests/Click/Go");
  EXPECT_TRUE(events->GetHandler(0)->IsPlaying());
  // The second argument says that race audio is off. Handlers of the menu are updated all the
  // same; those of a race would wait.
  sound->Update(0.1f, false);
  EXPECT_TRUE(events->GetHandler(0)->IsActive()) << "the sound manager updates the menu's handlers";
  // A reset stops the handlers in the normal way, so their stop events are raised too.
  sound->ResetSounds();
  EXPECT_FALSE(events->GetHandler(0)->IsPlaying());
  EXPECT_EQ(clicked.count, 1);

  Raise("Tests/Click/Go");
  device->AdvanceFrame(1000.0);  // twice the wave's length: the loop goes on
  ASSERT_TRUE(events->GetHandler(0)->IsPlaying());
  // Destroying the manager stops the handler that is still looping, which gives the second event
  // counted below, and clears the sound manager's pointer.
  DestroyEventSoundManagerResource(nullptr, resource);
  EXPECT_EQ(sound->GetEventSoundManager(), nullptr);
  resource->Release();
  EXPECT_EQ(clicked.count, 2) << "a looping handler raises its stop event as the manager goes";
}

TEST_F(EventSoundTest, RaceHandlersWaitForRaceAudioAndNothingIsMadeWhileAudioIsOff) {
  RegisterFile(
      "><Section><SoundEventSettings SoundName=\"Nothing\" StartEventName=\"Tests/Race\">"
      "<SoundModifier type=\"SoundFade\"/><Condition ConditionType=\"And\"/></SoundEventSettings></Section>");
  EventSoundManager* events = sound->CreateEventSoundManager(CObjectId("Hills"), CObjectId("Sprint"));
  ASSERT_NE(events, nullptr);
  Raise("Tests/Race");
  // An empty handler stops counting as playing at its first real update, so its state shows
  // whether Update reached it: not without race audio, but in the next call with it.
  events->Update(0.1f, false);
  EXPECT_TRUE(events->GetHandler(0)->IsPlaying()) << "no update without race audio";
  events->Update(0.1f, true);
  EXPECT_FALSE(events->GetHandler(0)->IsPlaying());
  MemDelete(events);

  // A global switch, set back right after the check. EXPECT does not leave the test on failure, so
  // the line that resets it is reached in any case.
  g_bAudioDisabled = true;
  EXPECT_EQ(sound->CreateEventSoundManager(CObjectId("Hills"), CObjectId()), nullptr);
  g_bAudioDisabled = false;
}

}  // namespace event_sound_tests
