/*
 * Runs real engine loops, mostly with a small frame limit, and compares what they logged with an
 * expected list. The test behaviours, worlds and sync objects append short strings to one shared
 * vector, so the order of a frame's phases can be asserted as a whole. Most tests use a fixture
 * that resets the process-wide options, then initialise an engine, switch it to fixed steps, add
 * their objects and call Run. The last part keeps its log behind a mutex, because there a frame's
 * render may run on a second thread alongside the next frame's step.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/World.h"
#include "launcher/Vestibule.h"
#include "kiv/threads/ThreadManager.h"
#include "kiv/threads/ThreadSync.h"

namespace {

using KIV::CEngine;

// A behaviour that writes what the engine does to it into a shared log.
class EngineTestBehaviour : public KIV::IBehaviourBase {
 public:
  // The log may be null: Note and Stop check it before writing, and EngineStepBehaviour relies on
  // that because it keeps a log of its own.
  EngineTestBehaviour(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

  void AddRef() override { ++m_references; }
  void Release() override {
    // The flag is written before the delete because the pointer to it is a member of the object
    // that goes away. The flag itself must still exist when the last reference is dropped. The
    // count is a plain int, so references have to be taken and dropped by one thread at a time.
    if (--m_references == 0) {
      if (m_destroyed != nullptr) *m_destroyed = true;
      delete this;
    }
  }
  int Start(CEngine*) override { return 0; }
  int SecondaryUpdate(float time, float elapsed) override {
    Note("sec", time, elapsed);
    return 0;
  }
  int Update(float time, float elapsed) override {
    // The note comes before the hook, so whatever the hook causes is logged after this behaviour's
    // own "upd". The hook may disable behaviours, add them, post messages or end the engine from
    // inside the walk.
    Note("upd", time, elapsed);
    if (m_onUpdate) m_onUpdate(*this);
    return 0;
  }
  int Stop() override {
    // Stop adds a log line but no frame number, so the frame vectors describe updates alone.
    // EntityManagerKeepsItsOwnReferenceUntilTheEngineTerminates looks for this line as the last
    // entry.
    if (m_log != nullptr) m_log->push_back(m_name + ".stop");
    return 0;
  }
  void SetEngine(CEngine* engine) override { m_engine = engine; }
  void SetEnabled(bool enabled) override { m_enabled = enabled; }
  bool IsEnabled() const override { return m_enabled; }

  int References() const { return m_references; }
  CEngine* Engine() const { return m_engine; }

  std::function<void(EngineTestBehaviour&)> m_onUpdate;
  bool* m_destroyed = nullptr;
  // The frame id seen at each call. m_times and m_steps are filled together with m_updateFrames,
  // so one index means the same update in those three; secondary updates leave no times.
  std::vector<uint32_t> m_secondaryFrames;
  std::vector<uint32_t> m_updateFrames;
  std::vector<float> m_times;
  std::vector<float> m_steps;

 private:
  void Note(const char* what, float time, float elapsed) {
    if (m_log != nullptr) m_log->push_back(m_name + "." + what);
    // Without an engine the frame is recorded as 0, which no real frame has: the first frame of a
    // run on a new engine has id 1.
    uint32_t frame = m_engine != nullptr ? m_engine->GetFrameId() : 0;
    // Compares the text, not the pointer. Anything other than "sec" is filed as an update, so a
    // further kind of note would need its own branch here.
    if (std::strcmp(what, "sec") == 0) {
      m_secondaryFrames.push_back(frame);
    } else {
      m_updateFrames.push_back(frame);
      m_times.push_back(time);
      m_steps.push_back(elapsed);
    }
  }

  std::string m_name;
  std::vector<std::string>* m_log;
  // The creator holds the first reference. After AddBehaviour the count is 2, and the creator's
  // Release brings it back to the manager's 1.
  int m_references = 1;
  CEngine* m_engine = nullptr;
  bool m_enabled = true;
};

// A synchronisation object that notes each synchronisation point in the shared log.
class EngineTestSync : public KIV::ThreadSync {
 public:
  explicit EngineTestSync(std::vector<std::string>* log) : m_log(log) {}
  bool Synchronize() override {
    m_log->push_back("sync");
    // Returning false leaves the object registered: a single Add gives one "sync" in each of the
    // three frames of SyncPointRunsOncePerFrameAfterTheUpdates.
    return false;
  }

 private:
  std::vector<std::string>* m_log;
};

// A record that Initialize accepts. The stamp is not set here because the constructor fills it in,
// and a record whose stamp is 0 is refused. The heap size and both handles stay at their defaults.
KIV::SEngineParams EngineTestRecord(uint32_t width = 1280, uint32_t height = 720) {
  KIV::SEngineParams params;
  params.m_uWidth = width;
  params.m_uHeight = height;
  params.m_uColourBits = 32;
  params.m_uDepthBits = 24;
  params.m_bFullScreen = 0;
  params.m_szProductName = "ZEPH";
  params.m_szLogConfigFile = "LogManagerConfig.qdl";
  params.m_iBackgroundFrameDelay = -1;
  params.m_uPresentInterval = 2;
  return params;
}

// Every test starts with the default stand-in options and leaves them so.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The options are static in CEngine and a new engine takes them when it is constructed. They
    // must therefore be reset before the test body creates its engine, and saved before they are
    // overwritten so that TearDown can put them back.
    m_savedOptions = CEngine::GetStandInOptions();
    CEngine::SetStandInOptions(KIV::SStandInOptions{});
  }
  void TearDown() override { CEngine::SetStandInOptions(m_savedOptions); }

  // An initialised engine running in fixed steps.
  void StartEngine(CEngine& engine, uint32_t frameLimit) {
    KIV::SEngineParams params = EngineTestRecord();
    // A failed ASSERT leaves this helper but not the test that called it. A frame limit of 0 means
    // no limit, so a test that passes 0 has to end the loop itself, by a close message, PostQuit
    // or Terminate.
    ASSERT_EQ(engine.Initialize(params), 1);
    engine.SetClockMode(KIV::EClockMode::FixedStep);
    engine.SetFrameLimit(frameLimit);
  }

  // The returned pointer is borrowed. Once the creator's reference is released the entity manager
  // holds the last one, so the pointer is good until the engine terminates or is destroyed. The
  // expectations may read it after Run because the engine is still alive there.
  EngineTestBehaviour* AddBehaviour(CEngine& engine, const char* name) {
    auto* behaviour = new EngineTestBehaviour(name, &m_log);
    EXPECT_TRUE(engine.GetEntityManager()->AddBehaviour(behaviour, name));
    behaviour->Release();  // the entity manager keeps its own reference
    return behaviour;
  }

  // Reads the handle from a fresh copy of the engine's record. It is null before Initialize and
  // again after Terminate, so a test that needs the old handle fetches it beforehand.
  void* WindowOf(const CEngine& engine) {
    KIV::SEngineParams params;
    engine.GetEngineParameters(params);
    return params.m_hWnd;
  }

  // Belongs to the fixture, so it outlives the engines declared in the test bodies.
  // EngineTestWorld needs that: its destructor still writes here while an engine is being
  // destroyed.
  std::vector<std::string> m_log;
  KIV::SStandInOptions m_savedOptions;
};

// ---- stand-in options ---------------------------------------------------------------------------

TEST_F(EngineTest, StandInOptionsAreReadAndTheGameArgumentsLeftAlone) {
  // The single-dash arguments and the file name "my.ini" stand before, between and after the
  // engine's own options. The parser has to step over them, and still take "300" as the value of
  // --frames.
  const char* argv[] = {"zeph", "-ini", "my.ini", "--frames", "300", "-window", "--fixed-step"};
  ASSERT_TRUE(CEngine::ParseStandInOptions(7, argv));
  KIV::SStandInOptions options = CEngine::GetStandInOptions();
  EXPECT_EQ(options.m_frameLimit, 300u);
  EXPECT_TRUE(options.m_fixedStep);

  // A new engine takes them.
  CEngine engine;
  EXPECT_EQ(engine.GetFrameLimit(), 300u);
  EXPECT_EQ(engine.GetClockMode(), KIV::EClockMode::FixedStep);

  const char* equals[] = {"zeph", "--frames=7"};
  ASSERT_TRUE(CEngine::ParseStandInOptions(2, equals));
  EXPECT_EQ(CEngine::GetStandInOptions().m_frameLimit, 7u);

  // Without options: real time, no limit.
  CEngine::SetStandInOptions(KIV::SStandInOptions{});
  const char* none[] = {"zeph"};
  ASSERT_TRUE(CEngine::ParseStandInOptions(1, none));
  CEngine plain;
  EXPECT_EQ(plain.GetFrameLimit(), 0u);
  EXPECT_EQ(plain.GetClockMode(), KIV::EClockMode::RealTime);
}

TEST_F(EngineTest, MalformedFrameCountsAreRefusedAndChangeNothing) {
  // A null third entry means the argument is absent, and argc is then 2 instead of 3. The value
  // 4294967296 is 2^32, one more than a uint32_t holds, so it must be refused and not wrap to 0,
  // which would mean no limit. For the same reason a plain "0" is not accepted as a count.
  const char* cases[][3] = {
      {"zeph", "--frames", nullptr}, {"zeph", "--frames", "abc"},        {"zeph", "--frames", "0"},
      {"zeph", "--frames", "-1"},    {"zeph", "--frames", "4294967296"}, {"zeph", "--frames", "12x"},
      {"zeph", "--frames", ""},      {"zeph", "--frames=", nullptr},     {"zeph", "--frames=+5", nullptr},
  };
  for (const auto& argv : cases) {
    SCOPED_TRACE(std::string(argv[1]) + " " + (argv[2] != nullptr ? argv[2] : "(none)"));
    KIV::SStandInOptions before;
    // 42 differs from the default of 0, so both a value that was stored by mistake and a reset to
    // the defaults would show up after the refused parse.
    before.m_frameLimit = 42;
    CEngine::SetStandInOptions(before);
    int argc = argv[2] != nullptr ? 3 : 2;
    EXPECT_FALSE(CEngine::ParseStandInOptions(argc, argv));
    EXPECT_EQ(CEngine::GetStandInOptions().m_frameLimit, 42u);
    EXPECT_FALSE(CEngine::GetStandInOptions().m_fixedStep);
  }
  // The other side of the range check: 2^32 - 1 is the largest count that fits and must be taken
  // unchanged.
  const char* largest[] = {"zeph", "--frames", "4294967295"};
  EXPECT_TRUE(CEngine::ParseStandInOptions(3, largest));
  EXPECT_EQ(CEngine::GetStandInOptions().m_frameLimit, 4294967295u);
}

TEST_F(EngineTest, UnknownDoubleDashOptionsAreRefusedWithTheList) {
  // "--frame" and "--fixed" are beginnings of real options, so this also checks that abbreviations
  // are not completed. A bare "--" counts as unknown too.
  for (const char* unknown : {"--frame", "--fixed", "--help-me", "--"}) {
    SCOPED_TRACE(unknown);
    // The valid "--frames 9" comes before the bad option on purpose. The limit must still be 0
    // afterwards, so the parser may store its result only once the whole command line has been
    // accepted.
    const char* argv[] = {"zeph", "--frames", "9", unknown};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CEngine::ParseStandInOptions(4, argv));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(std::string("unknown option \"") + unknown + "\""), std::string::npos) << errors;
    EXPECT_NE(errors.find("--fixed-step"), std::string::npos) << "the list of options follows";
    EXPECT_EQ(CEngine::GetStandInOptions().m_frameLimit, 0u) << "nothing taken";
  }
}

TEST_F(EngineTest, HelpIsAskedOnlyAsAnOptionOfItsOwn) {
  struct Case {
    std::vector<const char*> argv;
    bool help;
  };
  // The third case decides how the search must work: the argument after --input-script is that
  // option's value, so looking for the text "--help" anywhere in argv would give a wrong yes.
  const Case cases[] = {
      {{"zeph", "--help"}, true},
      {{"zeph", "--frames", "3", "--help"}, true},
      {{"zeph", "--input-script", "--help"}, false},  // a file named "--help"
      {{"zeph", "-help"}, false},                     // a game argument
      {{"zeph"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CEngine::IsHelpRequested(static_cast<int>(c.argv.size()), c.argv.data()), c.help) << c.argv.size();
  }
}

// ---- start-up records ---------------------------------------------------------------------------

TEST_F(EngineTest, DefaultRecordIsZeroButForTheStamp) {
  KIV::SEngineParams params;
  EXPECT_EQ(params.m_uStamp, 65737u);
  EXPECT_EQ(params.m_hWnd, nullptr);
  EXPECT_EQ(params.m_uWidth, 0u);
  EXPECT_EQ(params.m_bFullScreen, 0);
  EXPECT_EQ(params.m_szProductName, nullptr);
  EXPECT_EQ(params.m_uHeapSize, 0u);

  // Before Initialize the engine hands out the same.
  CEngine engine;
  // Starts from a filled record, with a width of 1280 and a product name, so the zeros expected
  // below can only be there because the engine wrote them.
  KIV::SEngineParams out = EngineTestRecord();
  engine.GetEngineParameters(out);
  EXPECT_EQ(out.m_uStamp, 65737u);
  EXPECT_EQ(out.m_uWidth, 0u);
  EXPECT_EQ(out.m_hWnd, nullptr);
}

TEST_F(EngineTest, InitializeOpensTheWindowAndKeepsItsOwnCopyOfTheRecord) {
  CEngine engine;
  // Local buffers that are overwritten after Initialize. If the engine had kept the pointers, the
  // name would read as fifteen x's and the log file name as empty, and the string comparisons
  // below would fail.
  char product[16] = "ZEPH";
  char logConfig[32] = "LogManagerConfig.qdl";
  KIV::SEngineParams params = EngineTestRecord(1920, 1080);
  params.m_szProductName = product;
  params.m_szLogConfigFile = logConfig;
  params.m_uHeapSize = 0x03B00000;
  ASSERT_EQ(engine.Initialize(params), 1);

  // The program's buffers may go away after start-up.
  std::memset(product, 'x', sizeof(product) - 1);
  std::memset(logConfig, 0, sizeof(logConfig));

  KIV::SEngineParams out;
  engine.GetEngineParameters(out);
  ASSERT_NE(out.m_hWnd, nullptr);
  EXPECT_NE(out.m_hInstance, nullptr);
  EXPECT_EQ(params.m_hWnd, out.m_hWnd);  // filled into the caller's record as well
  EXPECT_EQ(params.m_hInstance, out.m_hInstance);
  EXPECT_STREQ(out.m_szProductName, "ZEPH");
  EXPECT_STREQ(out.m_szLogConfigFile, "LogManagerConfig.qdl");
  EXPECT_EQ(out.m_uWidth, 1920u);
  EXPECT_EQ(out.m_uHeight, 1080u);
  EXPECT_EQ(out.m_iBackgroundFrameDelay, -1);
  EXPECT_EQ(out.m_uHeapSize, 0x03B00000u);

  KIV::CVirtualWindow* window = KIV::CVirtualWindow::FromHandle(out.m_hWnd);
  // The handle, the static lookup and the engine must all lead to the same window object. The
  // handle is what the game passes around, the object is what the tests work with.
  ASSERT_EQ(window, engine.GetWindow());
  EXPECT_EQ(window->GetCaption(), "ZEPH");
  uint32_t width = 0, height = 0;
  window->GetClientSize(width, height);
  EXPECT_EQ(width, 1920u);
  EXPECT_EQ(height, 1080u);
  EXPECT_TRUE(window->IsActive());
  EXPECT_EQ(KIV::CVirtualWindow::GetActive(), window);

  // Once only.
  KIV::SEngineParams again = EngineTestRecord();
  EXPECT_EQ(engine.Initialize(again), 0);
}

TEST_F(EngineTest, UnusableRecordsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(KIV::SEngineParams&)> spoil;
  };
  const Case cases[] = {
      {"no stamp", [](KIV::SEngineParams& p) { p.m_uStamp = 0; }},
      {"no width", [](KIV::SEngineParams& p) { p.m_uWidth = 0; }},
      {"no height", [](KIV::SEngineParams& p) { p.m_uHeight = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEngine engine;
    // Each case starts from a record that would be accepted and spoils one field, so the refusal
    // can be put down to that field. The engine is new each time as well, since a successful
    // Initialize would make any later one fail.
    KIV::SEngineParams params = EngineTestRecord();
    c.spoil(params);
    EXPECT_EQ(engine.Initialize(params), 0);
    EXPECT_FALSE(engine.IsInitialized());
    EXPECT_EQ(engine.GetWindow(), nullptr);
    EXPECT_EQ(engine.Run(), 0);
  }
  // Nothing works before Initialize.
  CEngine engine;
  KIV::SEngineParams params = EngineTestRecord();
  EXPECT_EQ(engine.InitRenderDevice(params), 0);
  KIV::SAudioParams audio;
  // The audio record is given a usable file name, so the refusal below comes from the missing
  // Initialize and not from the record.
  std::strcpy(audio.m_szGlobalSettingsFile, "Media\\Audio\\XACTGlobalSettings.xgs");
  EXPECT_EQ(engine.InitAudioDevice(audio), 0);
  EXPECT_EQ(engine.Run(), 0);
}

// ---- device settings callback -------------------------------------------------------------------

struct EngineSettingsSeen {
  int calls = 0;
  void* user = nullptr;
  KIV::SDeviceSettings before;
};

bool EngineTestPatchSettings(KIV::SDeviceSettings* settings, void* user) {
  auto* seen = static_cast<EngineSettingsSeen*>(user);
  ++seen->calls;
  // The copy is taken before the changes. The test compares it with what the engine kept: fields
  // seen here show the engine's own choice, fields that differ later show that the callback's
  // edits were adopted.
  seen->before = *settings;
  settings->BehaviorFlags |= KIV::kCreateMultithreaded;
  settings->PresentParameters.BackBufferFormat = KIV::kFormatA8R8G8B8;
  settings->PresentParameters.EnableAutoDepthStencil = 1;
  settings->PresentParameters.AutoDepthStencilFormat = KIV::kFormatD24S8;
  settings->PresentParameters.FullScreen_RefreshRateInHz = 75;
  return true;
}

// Returning false tells the engine to give up the device, where EngineTestPatchSettings returns
// true to let it go on with the edited settings.
bool EngineTestRefuseSettings(KIV::SDeviceSettings*, void*) { return false; }

TEST_F(EngineTest, RenderDeviceHandsItsSettingsToTheCallbackAndKeepsTheResult) {
  CEngine engine;
  EngineSettingsSeen seen;
  // The callback has to be in place before InitRenderDevice, which is the call that uses it.
  // Initialize alone must not trigger it, hence the count of 0 further down.
  ASSERT_TRUE(engine.SetCallback(CEngine::kCallbackDeviceSettings, &EngineTestPatchSettings, &seen));
  KIV::SEngineParams params = EngineTestRecord(1024, 768);
  params.m_bFullScreen = 1;
  params.m_uPresentInterval = 2;
  ASSERT_EQ(engine.Initialize(params), 1);
  EXPECT_EQ(seen.calls, 0);
  EXPECT_EQ(engine.GetDeviceSettings(), nullptr);
  ASSERT_EQ(engine.InitRenderDevice(params), 1);

  ASSERT_EQ(seen.calls, 1);
  const KIV::SPresentParameters& before = seen.before.PresentParameters;
  EXPECT_EQ(seen.before.m_uHeader, KIV::SDeviceSettings::kHeader);
  // The flag must be missing before the callback runs, otherwise finding it in the kept settings
  // would prove nothing.
  EXPECT_EQ(seen.before.BehaviorFlags & KIV::kCreateMultithreaded, 0u);
  EXPECT_EQ(before.BackBufferWidth, 1024u);
  EXPECT_EQ(before.BackBufferHeight, 768u);
  // Windowed is the inverse of the record's m_bFullScreen: full screen 1 gives Windowed 0 here,
  // and the record with 0 in the next test gives 1.
  EXPECT_EQ(before.Windowed, 0);
  EXPECT_EQ(before.PresentationInterval, 2u);
  EXPECT_EQ(before.hDeviceWindow, WindowOf(engine));

  ASSERT_NE(engine.GetDeviceSettings(), nullptr);
  const KIV::SDeviceSettings& kept = *engine.GetDeviceSettings();
  EXPECT_EQ(kept.BehaviorFlags, seen.before.BehaviorFlags | KIV::kCreateMultithreaded);
  EXPECT_EQ(kept.PresentParameters.BackBufferFormat, KIV::kFormatA8R8G8B8);
  EXPECT_EQ(kept.PresentParameters.EnableAutoDepthStencil, 1);
  EXPECT_EQ(kept.PresentParameters.AutoDepthStencilFormat, KIV::kFormatD24S8);
  EXPECT_EQ(kept.PresentParameters.FullScreen_RefreshRateInHz, 75u);
  EXPECT_TRUE(engine.HasRenderDevice());
}

TEST_F(EngineTest, RefusedSettingsGiveNoRenderDevice) {
  CEngine engine;
  ASSERT_TRUE(engine.SetCallback(CEngine::kCallbackDeviceSettings, &EngineTestRefuseSettings, nullptr));
  KIV::SEngineParams params = EngineTestRecord();
  ASSERT_EQ(engine.Initialize(params), 1);
  EXPECT_EQ(engine.InitRenderDevice(params), 0);
  EXPECT_FALSE(engine.HasRenderDevice());
  EXPECT_EQ(engine.GetDeviceSettings(), nullptr);

  // Without a callback the engine's own settings are taken.
  ASSERT_TRUE(engine.SetCallback(CEngine::kCallbackDeviceSettings, static_cast<CEngine::DeviceSettingsCallback>(nullptr),
                                 nullptr));
  // The refused attempt must not stand in the way of a second one: the same engine and the same
  // record now give a device.
  EXPECT_EQ(engine.InitRenderDevice(params), 1);
  ASSERT_NE(engine.GetDeviceSettings(), nullptr);
  EXPECT_EQ(engine.GetDeviceSettings()->PresentParameters.Windowed, 1);
}

KIV::WindowResult EngineTestIgnoreMessage(void*, uint32_t, KIV::WindowParam, KIV::WindowLParam, bool*, void*) {
  return 0;
}
int EngineTestIgnoreActivation(int, int, void*) { return 0; }

TEST_F(EngineTest, CallbacksAreTakenOnlyUnderTheirOwnKind) {
  CEngine engine;
  // The identifier and the function's signature have to agree. Storing a mismatched pointer would
  // mean calling it later with arguments it does not take, so SetCallback answers false instead.
  // The last three lines show the matching pairs being accepted on the same engine after the
  // refusals.
  EXPECT_FALSE(engine.SetCallback(CEngine::kCallbackActivation, &EngineTestPatchSettings, nullptr));
  EXPECT_FALSE(engine.SetCallback(CEngine::kCallbackDeviceSettings, &EngineTestIgnoreMessage, nullptr));
  EXPECT_FALSE(engine.SetCallback(CEngine::kCallbackWindowMessage, &EngineTestIgnoreActivation, nullptr));
  EXPECT_FALSE(engine.SetCallback(2, &EngineTestIgnoreActivation, nullptr));
  EXPECT_TRUE(engine.SetCallback(CEngine::kCallbackActivation, &EngineTestIgnoreActivation, nullptr));
  EXPECT_TRUE(engine.SetCallback(CEngine::kCallbackWindowMessage, &EngineTestIgnoreMessage, nullptr));
  EXPECT_TRUE(engine.SetCallback(CEngine::kCallbackDeviceSettings, &EngineTestPatchSettings, nullptr));
}

// ---- audio, input, logo, devices ------------------------------------------------------------------

TEST_F(EngineTest, AudioDeviceKeepsItsRecord) {
  CEngine engine;
  KIV::SEngineParams params = EngineTestRecord();
  ASSERT_EQ(engine.Initialize(params), 1);
  EXPECT_FALSE(engine.HasAudioDevice());
  EXPECT_EQ(engine.GetAudioParams(), nullptr);

  KIV::SAudioParams audio;
  audio.m_uDeviceFlags = 4;
  std::strcpy(audio.m_szGlobalSettingsFile, "Media\\Audio\\XACTGlobalSettings.xgs");
  audio.m_bMute = 1;
  audio.m_uVoices = 48;
  ASSERT_EQ(engine.InitAudioDevice(audio), 1);
  EXPECT_TRUE(engine.HasAudioDevice());
  // The path is kept as given, backslashes included; the engine hands it back unconverted.
  EXPECT_EQ(engine.GetAudioSettingsFile(), "Media\\Audio\\XACTGlobalSettings.xgs");
  ASSERT_NE(engine.GetAudioParams(), nullptr);
  EXPECT_EQ(engine.GetAudioParams()->m_bMute, 1);
  EXPECT_EQ(engine.GetAudioParams()->m_uVoices, 48u);
  EXPECT_EQ(engine.GetAudioParams()->m_uDeviceFlags, 4u);

  engine.ShutdownAudioDevice();
  EXPECT_FALSE(engine.HasAudioDevice());
  EXPECT_EQ(engine.GetAudioParams(), nullptr);

  // A file name that fills its whole field without a terminator is refused, not read past.
  KIV::SAudioParams unterminated;
  std::memset(unterminated.m_szGlobalSettingsFile, 'a', sizeof(unterminated.m_szGlobalSettingsFile));
  EXPECT_EQ(engine.InitAudioDevice(unterminated), 0);
  EXPECT_FALSE(engine.HasAudioDevice());
}

TEST_F(EngineTest, InputDevicesLogoAndDeviceListAreKept) {
  CEngine engine;
  EXPECT_TRUE(engine.RegisterInputDevice(1));
  EXPECT_TRUE(engine.RegisterInputDevice(4));
  // Registering a device again succeeds but adds no second entry, so three accepted calls leave
  // the list {1, 4}. A negative number is refused.
  EXPECT_TRUE(engine.RegisterInputDevice(1));
  EXPECT_FALSE(engine.RegisterInputDevice(-1));
  EXPECT_EQ(engine.GetInputDevices(), (std::vector<int>{1, 4}));
  engine.m_iInputDeviceMode = 2;
  EXPECT_EQ(engine.m_iInputDeviceMode, 2);

  EXPECT_FALSE(engine.IsLogoShown());
  engine.ShowLogo(true);
  EXPECT_TRUE(engine.IsLogoShown());

  const KIV::SDeviceInfo* devices = engine.GetDeviceInfo();
  ASSERT_NE(devices, nullptr);
  ASSERT_EQ(devices->m_adapters.m_count, 1u);
  const KIV::SAdapterInfo& adapter = devices->m_adapters.m_entries[0];
  EXPECT_EQ(adapter.m_unsupported, 0);
  bool hasFullHd = false;
  // Goes by m_modeCount and not by the size of the array, since the entries past the count hold no
  // mode. The result is gathered with |= so that a later mode cannot undo a match.
  for (uint32_t i = 0; i < adapter.m_modeCount; ++i) {
    hasFullHd |= adapter.m_modes[i].m_width == 1920 && adapter.m_modes[i].m_height == 1080;
  }
  EXPECT_TRUE(hasFullHd);
  EXPECT_EQ(devices->m_audioDevices.m_count, 1u);
  EXPECT_NE(engine.GetAllocator(), nullptr);
}

// The launcher library reads the device record through its own declaration of it.
TEST_F(EngineTest, DeviceRecordHasTheLayoutTheLauncherReads) {
  // These checks run at compile time, so a field moved in one of the two declarations stops the
  // build. Sizes alone would not do: two fields of equal size could change places without changing
  // the total, which is what the offsets catch.
  static_assert(sizeof(KIV::SDeviceInfo) == sizeof(EngineDeviceInfo));
  static_assert(offsetof(KIV::SDeviceInfo, m_adapters) == offsetof(EngineDeviceInfo, m_adapters));
  static_assert(offsetof(KIV::SDeviceInfo, m_audioDevices) == offsetof(EngineDeviceInfo, m_audioDevices));
  static_assert(sizeof(KIV::SAdapterList) == sizeof(EngineAdapterList));
  static_assert(offsetof(KIV::SAdapterList, m_entries) == offsetof(EngineAdapterList, m_entries));
  static_assert(sizeof(KIV::SAdapterInfo) == sizeof(EngineAdapterInfo));
  static_assert(offsetof(KIV::SAdapterInfo, m_unsupported) == offsetof(EngineAdapterInfo, m_unsupported));
  static_assert(offsetof(KIV::SAdapterInfo, m_videoMemory) == offsetof(EngineAdapterInfo, m_videoMemory));
  static_assert(offsetof(KIV::SAdapterInfo, m_freeVideoMemory) == offsetof(EngineAdapterInfo, m_freeVideoMemory));
  static_assert(offsetof(KIV::SAdapterInfo, m_modeCount) == offsetof(EngineAdapterInfo, m_modeCount));
  static_assert(offsetof(KIV::SAdapterInfo, m_modes) == offsetof(EngineAdapterInfo, m_modes));
  static_assert(sizeof(KIV::SDisplayMode) == sizeof(EngineDisplayMode));
  static_assert(offsetof(KIV::SDisplayMode, m_refreshRate) == offsetof(EngineDisplayMode, m_refreshRate));
  static_assert(sizeof(KIV::SAudioDeviceList) == sizeof(EngineAudioDeviceList));
  static_assert(sizeof(KIV::SAudioDeviceInfo) == sizeof(EngineAudioDeviceInfo));

  CEngine engine;
  // The cast reads the engine's record through the launcher's type, as the launcher does. It gives
  // sensible values only while the layouts above agree. Reading m_modes[1] and not the first mode
  // also exercises the distance between array elements.
  const auto* devices = reinterpret_cast<const EngineDeviceInfo*>(engine.GetDeviceInfo());
  ASSERT_EQ(devices->m_adapters.m_count, 1u);
  EXPECT_STREQ(devices->m_adapters.m_entries[0].m_name, "Headless display adapter");
  EXPECT_EQ(devices->m_adapters.m_entries[0].m_modes[1].m_width, 1024u);
  EXPECT_STREQ(devices->m_audioDevices.m_entries[0].m_name, "Headless audio output");
}

// ---- frames -----------------------------------------------------------------------------------------

TEST_F(EngineTest, FrameIdChangesOncePerFrameAndTheLimitEndsTheRun) {
  CEngine engine;
  StartEngine(engine, 5);
  EngineTestBehaviour* behaviour = AddBehaviour(engine, "A");
  EXPECT_EQ(engine.GetFrameId(), 0u);
  ASSERT_EQ(engine.Run(), 1);
  EXPECT_EQ(engine.GetFrameId(), 5u);
  EXPECT_EQ(behaviour->m_updateFrames, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(behaviour->m_secondaryFrames, behaviour->m_updateFrames);

  // A second run goes on counting: an id is never seen twice.
  engine.SetFrameLimit(2);
  // The limit counts the frames of one Run, while the id carries on: 5 frames and then 2 more end
  // at id 7.
  ASSERT_EQ(engine.Run(), 1);
  EXPECT_EQ(engine.GetFrameId(), 7u);
  EXPECT_EQ(behaviour->m_updateFrames.back(), 7u);
}

TEST_F(EngineTest, FixedStepClockGivesExactSixtiethsWhateverTheMachine) {
  CEngine engine;
  StartEngine(engine, 120);
  EngineTestBehaviour* behaviour = AddBehaviour(engine, "A");
  ASSERT_EQ(engine.Run(), 1);
  ASSERT_EQ(behaviour->m_steps.size(), 120u);
  for (size_t i = 0; i < behaviour->m_steps.size(); ++i) {
    ASSERT_EQ(behaviour->m_steps[i], static_cast<float>(1.0 / 60.0)) << "frame " << i + 1;
    // Compared exactly, without a tolerance. The expected time is worked out from the frame number
    // in double and rounded once: frame 120 gives 120 / 60 = 2.0. A clock that kept adding rounded
    // float steps would drift away from these values.
    ASSERT_EQ(behaviour->m_times[i], static_cast<float>((i + 1) / 60.0)) << "frame " << i + 1;
  }
  EXPECT_EQ(behaviour->m_times.back(), 2.0f);
  EXPECT_EQ(engine.GetFrameElapsed(), static_cast<float>(1.0 / 60.0));
}

TEST_F(EngineTest, RealTimeClockPacesFramesAndMeasuresTheirSteps) {
  CEngine engine;
  KIV::SEngineParams params = EngineTestRecord();
  ASSERT_EQ(engine.Initialize(params), 1);
  ASSERT_EQ(engine.GetClockMode(), KIV::EClockMode::RealTime);
  engine.SetFrameLimit(4);
  EngineTestBehaviour* behaviour = AddBehaviour(engine, "A");
  // A steady clock, so that a change of the system time cannot distort the measurement. Four slots
  // of 1/60 s make about 66.7 ms, and the 2 ms of slack puts the bound checked below at about 64.7
  // ms.
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(engine.Run(), 1);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Four frames take at least four slots of 1/60 s (a lower bound only: a busy machine is slower).
  EXPECT_GE(wall, 4.0 / 60.0 - 0.002);
  ASSERT_EQ(behaviour->m_steps.size(), 4u);
  float sum = 0.0f;
  for (float step : behaviour->m_steps) {
    EXPECT_GT(step, 0.0f);
    // A step is capped, so after a long stall the game's time falls behind the wall clock. That is
    // why the last time is compared with the sum of the steps and not with the measured wall time.
    EXPECT_LE(step, static_cast<float>(KIV::CFrameClock::kMaxRealTimeStep));
    sum += step;
  }
  EXPECT_NEAR(behaviour->m_times.back(), sum, 1e-4);
}

TEST_F(EngineTest, BehavioursRunInOrderSecondaryUpdatesFirstAndDisabledOnesAreSkipped) {
  CEngine engine;
  StartEngine(engine, 2);
  EngineTestBehaviour* a = AddBehaviour(engine, "A");
  EngineTestBehaviour* b = AddBehaviour(engine, "B");
  EngineTestBehaviour* c = AddBehaviour(engine, "C");
  EXPECT_EQ(a->Engine(), &engine);
  EXPECT_EQ(engine.GetEntityManager()->FindBehaviour("B"), b);
  EXPECT_STREQ(engine.GetEntityManager()->GetBehaviourName(2), "C");
  c->SetEnabled(false);
  // B switches A off during the first frame's updates: A's next calls are skipped.
  b->m_onUpdate = [a](EngineTestBehaviour&) { a->SetEnabled(false); };
  ASSERT_EQ(engine.Run(), 1);
  // C is disabled before the run and leaves no entry. In frame 1 both A and B run in full, since B
  // disables A in its own update, after A's. Frame 2 then has B alone. The list also shows that
  // the secondary updates of all enabled behaviours come before the first update.
  EXPECT_EQ(m_log, (std::vector<std::string>{"A.sec", "B.sec", "A.upd", "B.upd", "B.sec", "B.upd"}));
}

TEST_F(EngineTest, EntityManagerKeepsItsOwnReferenceUntilTheEngineTerminates) {
  CEngine engine;
  StartEngine(engine, 1);
  bool destroyed = false;
  auto* behaviour = new EngineTestBehaviour("A", &m_log);
  behaviour->m_destroyed = &destroyed;
  // Fetched once and used again after Terminate, when it must report a count of 0: the manager
  // stays with the engine and loses only its contents.
  KIV::CEntityManager* manager = engine.GetEntityManager();
  ASSERT_TRUE(manager->AddBehaviour(behaviour, "ZEPH"));
  EXPECT_EQ(behaviour->References(), 2);
  // The second Add is refused because of the pointer, although the name is a different one. Taking
  // another reference here would leave the behaviour alive after Terminate.
  EXPECT_FALSE(manager->AddBehaviour(behaviour, "again"));  // no second reference
  EXPECT_EQ(behaviour->References(), 2);
  EXPECT_FALSE(manager->AddBehaviour(nullptr, "none"));
  behaviour->Release();
  EXPECT_FALSE(destroyed);
  ASSERT_EQ(engine.Run(), 1);
  engine.Terminate();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(m_log.back(), "A.stop");
  EXPECT_EQ(manager->GetBehaviourCount(), 0);
}

TEST_F(EngineTest, BehaviourAddedDuringAFrameStartsWithTheNextFrame) {
  CEngine engine;
  StartEngine(engine, 2);
  EngineTestBehaviour* a = AddBehaviour(engine, "A");
  EngineTestBehaviour* added = nullptr;
  a->m_onUpdate = [&](EngineTestBehaviour&) {
    // Adds N once, from inside the update walk of frame 1. The new behaviour gets no update in
    // that frame, since it would come without the secondary update that belongs before it; both of
    // its calls start in frame 2.
    if (added == nullptr) {
      added = new EngineTestBehaviour("N", &m_log);
      engine.GetEntityManager()->AddBehaviour(added, "N");
      added->Release();
    }
  };
  ASSERT_EQ(engine.Run(), 1);
  EXPECT_EQ(m_log, (std::vector<std::string>{"A.sec", "A.upd", "A.sec", "N.sec", "A.upd", "N.upd"}));
}

// A world that notes its frame's calls and its end in the shared log; `onUpdate` runs in its update.
class EngineTestWorld : public KIV::CWorld {
 public:
  EngineTestWorld(const char* name, std::vector<std::string>* log) : KIV::CWorld(name), m_log(log) {}
  // GetName still works here because the base part is destroyed after this body. The entry marks
  // the moment the last reference goes, which the walk tests compare with the world's last update.
  ~EngineTestWorld() override { m_log->push_back(std::string(GetName()) + ".gone"); }
  int Update(float&, float&) override {
    m_log->push_back(std::string(GetName()) + ".update");
    // Runs after the entry was written, so a world that removes another or itself has already
    // logged its turn. The empty function is skipped for worlds without a hook.
    if (onUpdate) onUpdate();
    return 1;
  }
  void SyncRenderState() override { m_log->push_back(std::string(GetName()) + ".sync"); }
  int Render(KIV::CRenderDevice*, void*, float) override {
    m_log->push_back(std::string(GetName()) + ".render");
    return 1;
  }
  std::function<void()> onUpdate;

 private:
  std::vector<std::string>* m_log;
};

TEST_F(EngineTest, WorldsAddedOrRemovedDuringAFrameWaitForTheNextWalkAndTheRemovedOneLastsThroughIt) {
  {
    // The engine lives in an inner block so that its destruction is part of the log. The worlds it
    // still holds then add their "gone" lines, the later one first: C before A.
    CEngine engine;
    StartEngine(engine, 2);
    auto* a = KIV::NewObject<EngineTestWorld>("A", &m_log);
    auto* b = KIV::NewObject<EngineTestWorld>("B", &m_log);
    ASSERT_TRUE(engine.AddWorld(a));
    ASSERT_TRUE(engine.AddWorld(b));
    // The engine's references are the only ones left: removing B drops its last.
    a->Release();
    b->Release();
    a->onUpdate = [this, &engine, b] {
      // The change is made in frame 1 alone; in frame 2 the pointer to B would be dangling. Within
      // frame 1 it is still good, because the walk keeps the removed world until its end.
      if (engine.GetFrameId() != 1) return;
      EXPECT_TRUE(engine.RemoveWorld(b));
      auto* c = KIV::NewObject<EngineTestWorld>("C", &m_log);
      EXPECT_TRUE(engine.AddWorld(c));
      c->Release();
    };
    ASSERT_EQ(engine.Run(), 1);
    EXPECT_EQ(engine.GetWorldCount(), 2);
  }
  // B has its turn in the walk it was removed in and goes when the walk ends; C joins from the next
  // walk on (the synchronisation of the same frame).
  EXPECT_EQ(m_log, (std::vector<std::string>{"A.update", "B.update", "B.gone", "A.sync", "C.sync", "A.render",
                                             "C.render", "A.update", "C.update", "A.sync", "C.sync", "A.render",
                                             "C.render", "C.gone", "A.gone"}));
}

// More worlds than the walk keeps on the stack: a world in the middle, removed by the first, still
// has its turn in the walk's order, the later worlds keep theirs, and it goes when the walk ends.
TEST_F(EngineTest, AWorldRemovedFromTheMiddleOfAManyWorldWalkKeepsItsTurnAndGoesWhenTheWalkEnds) {
  {
    CEngine engine;
    StartEngine(engine, 1);
    std::vector<EngineTestWorld*> worlds;
    for (int i = 0; i < 10; ++i) {
      // This string dies at the end of each turn of the loop, but GetName is still called during
      // the run, so the world has to keep its own copy of the name.
      const std::string name = "W" + std::to_string(i);
      worlds.push_back(KIV::NewObject<EngineTestWorld>(name.c_str(), &m_log));
      ASSERT_TRUE(engine.AddWorld(worlds.back()));
      worlds.back()->Release();
    }
    EngineTestWorld* middle = worlds[3];
    worlds.front()->onUpdate = [&engine, middle] { EXPECT_TRUE(engine.RemoveWorld(middle)); };
    ASSERT_EQ(engine.Run(), 1);
    EXPECT_EQ(engine.GetWorldCount(), 9);
  }
  std::vector<std::string> walk;
  for (int i = 0; i < 10; ++i) walk.push_back("W" + std::to_string(i) + ".update");
  walk.push_back("W3.gone");
  // Makes sure that the log has at least the 11 entries compared next, ten updates and one "gone",
  // before iterators are moved that far. The synchronisation and render entries that follow are
  // left out of the comparison.
  ASSERT_GE(m_log.size(), walk.size());
  EXPECT_EQ(std::vector<std::string>(m_log.begin(), m_log.begin() + static_cast<std::ptrdiff_t>(walk.size())), walk);
}

// ---- synchronisation point --------------------------------------------------------------------------

TEST_F(EngineTest, SyncPointRunsOncePerFrameAfterTheUpdates) {
  CEngine engine;
  StartEngine(engine, 3);
  AddBehaviour(engine, "A");
  KIV::CThreadManager* threads = engine.GetThreadManager();
  ASSERT_NE(threads, nullptr);
  auto* sync = threads->CreateSync<EngineTestSync>(&m_log);
  ASSERT_NE(sync, nullptr);
  ASSERT_TRUE(threads->Add(sync));
  // The count is compared as a difference, so the test does not depend on whether points were
  // counted before the run.
  uint64_t before = threads->GetSyncPointCount();
  ASSERT_EQ(engine.Run(), 1);
  EXPECT_EQ(threads->GetSyncPointCount(), before + 3);
  EXPECT_EQ(m_log, (std::vector<std::string>{"A.sec", "A.upd", "sync", "A.sec", "A.upd", "sync", "A.sec",
                                             "A.upd", "sync"}));
}

TEST_F(EngineTest, SyncObjectAddedByABehaviourRunsAtThatFramesSyncPoint) {
  CEngine engine;
  StartEngine(engine, 2);
  EngineTestBehaviour* a = AddBehaviour(engine, "A");
  a->m_onUpdate = [&](EngineTestBehaviour&) {
    // Registered once, in frame 1, from inside the updates. The point comes later in the same
    // frame, so two frames give two "sync" entries and not one.
    if (engine.GetFrameId() == 1) {
      KIV::CThreadManager* threads = engine.GetThreadManager();
      threads->Add(threads->CreateSync<EngineTestSync>(&m_log));
    }
  };
  ASSERT_EQ(engine.Run(), 1);
  EXPECT_EQ(m_log, (std::vector<std::string>{"A.sec", "A.upd", "sync", "A.sec", "A.upd", "sync"}));
}

// ---- window messages ----------------------------------------------------------------------------------

struct EngineHookState {
  // What the hook and the activation callback saw, in order of arrival, and switches that tell the
  // hook how to behave. A test passes its address as the user pointer, so it has to live as long
  // as the engine's loop runs.
  std::vector<KIV::SWindowMessage> seen;
  std::vector<std::pair<int, int>> activations;
  void* window = nullptr;
  bool swallowClose = false;
  bool swallowAltEnter = false;
  bool postWhileHandling = false;
};

KIV::WindowResult EngineTestHook(void* window, uint32_t message, KIV::WindowParam wParam, KIV::WindowLParam lParam,
                                 bool* handled, void* user) {
  auto* state = static_cast<EngineHookState*>(user);
  // The flag arrives cleared for each message; the hook sets it to keep a message from the default
  // processing. Messages are recorded before that decision, so swallowed ones are counted as well.
  EXPECT_FALSE(*handled);
  state->window = window;
  state->seen.push_back(KIV::SWindowMessage{message, wParam, lParam});
  if (message == KIV::WM_CLOSE && state->swallowClose) *handled = true;
  if (message == KIV::WM_SYSKEYDOWN && wParam == KIV::VK_RETURN && state->swallowAltEnter) *handled = true;
  // Posts from within the dispatch. A key-up does not post anything further, so one key-down gives
  // exactly one extra message and the exchange ends.
  if (message == KIV::WM_KEYDOWN && state->postWhileHandling) {
    KIV::PostWindowMessage(window, KIV::WM_KEYUP, wParam, 0);
  }
  return 0;
}

int EngineTestActivation(int activation, int minimised, void* user) {
  static_cast<EngineHookState*>(user)->activations.emplace_back(activation, minimised);
  return 0;
}

TEST_F(EngineTest, CloseMessageReachesTheHookAndThenClosesTheWindow) {
  CEngine engine;
  StartEngine(engine, 0);
  EngineHookState hook;
  ASSERT_TRUE(engine.SetCallback(CEngine::kCallbackWindowMessage, &EngineTestHook, &hook));
  EngineTestBehaviour* a = AddBehaviour(engine, "A");
  void* window = WindowOf(engine);
  // The game posts the close on frame 3; the loop ends before frame 4.
  a->m_onUpdate = [&](EngineTestBehaviour&) {
    if (engine.GetFrameId() == 3) {
      EXPECT_TRUE(KIV::PostWindowMessage(window, KIV::WM_CLOSE, 0, 0));
    }
  };
  // The close is posted in frame 3's update and taken from the queue when the loop comes round
  // again, before a new frame is counted. The id therefore stays at 3 although there is no frame
  // limit.
  ASSERT_EQ(engine.Run(), 1);
  EXPECT_EQ(engine.GetFrameId(), 3u);
  ASSERT_EQ(hook.seen.size(), 1u);
  EXPECT_EQ(hook.seen[0].m_message, KIV::WM_CLOSE);
  EXPECT_EQ(hook.window, window);
  EXPECT_FALSE(engine.GetWindow()->IsOpen());
  // A closed window takes no more messages, and a closed loop does not start again.
  EXPECT_FALSE(KIV::PostWindowMessage(window, KIV::WM_CLOSE, 0, 0));
  EXPECT_EQ(engine.Run(), 0);
}

// Every 100th frame of a run is marked under /ENGINE/FRAMES, after the frame's work: a log cut at
// "frame N run" holds what a run of N frames logs in its frames.
TEST_F(EngineTest, EveryHundredthFrameOfTheRunIsMarkedAfterItsWork) {
  // The variable takes effect when the filter is reloaded. Both paths are named, so that the
  // behaviour's own line and the engine's mark land in the same capture and their order can be
  // compared. 250 frames cover the marks at 100 and 200 and end between two of them.
  setenv("ZEPH_LOG", "/ENGINE/FRAMES,/TEST/FRAMES", 1);
  KIV::LogContext::ReloadFilter();
  const KIV::LogContext frameLog("/TEST/FRAMES");
  CEngine engine;
  StartEngine(engine, 250);
  EngineTestBehaviour* a = AddBehaviour(engine, "A");
  a->m_onUpdate = [&](EngineTestBehaviour&) {
    if (engine.GetFrameId() % 100 == 0) frameLog.Info("update of frame %u", engine.GetFrameId());
  };
  testing::internal::CaptureStderr();
  ASSERT_EQ(engine.Run(), 1);
  const std::string log = testing::internal::GetCapturedStderr();
  unsetenv("ZEPH_LOG");
  KIV::LogContext::ReloadFilter();
  EXPECT_EQ(log,
            "[/TEST/FRAMES] info: update of frame 100\n[/ENGINE/FRAMES] info: frame 100 run\n"
            "[/TEST/FRAMES] info: update of frame 200\n[/ENGINE/FRAMES] info: frame 200 run\n");
}

TEST_F(EngineTest, RunEndAndSummaryTellWhyTheLoopStopped) {
  CEngine engine;
  EXPECT_EQ(engine.GetRunEnd(), CEngine::ERunEnd::NotRun);
  testing::internal::CaptureStderr();
  // The exit code is 0 here, yet the summary says "ended by error": with no loop run there is no
  // other reason to give. After a run that ended by its limit, a non-zero exit code also turns the
  // reason into an error, as the second summary below shows.
  engine.PrintRunSummary(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zeph: 0 frames, real-time clock, ended by error, exit code 0\n")
      << "no loop ran";

  StartEngine(engine, 3);
  ASSERT_EQ(engine.Run(), 1);
  EXPECT_EQ(engine.GetRunEnd(), CEngine::ERunEnd::FrameLimit);
  testing::internal::CaptureStderr();
  engine.PrintRunSummary(0);
  engine.PrintRunSummary(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zeph: 3 frames, fixed-step clock, ended by frame limit, exit code 0\n"
            "zeph: 3 frames, fixed-step clock, ended by error, exit code 1\n");

  // The second run continues from id 3, so the quit at id 5 comes in its second frame, well before
  // the new limit of 10. The total is 3 + 2 = 5 frames.
  engine.SetFrameLimit(10);
  EngineTestBehaviour* a = AddBehaviour(engine, "A");
  a->m_onUpdate = [&](EngineTestBehaviour&) {
    if (engine.GetFrameId() == 5) engine.PostQuit();
  };
  ASSERT_EQ(engine.Run(), 1);
  EXPECT_EQ(engine.GetRunEnd(), CEngine::ERunEnd::Quit);
  EXPECT_EQ(engine.GetFramesRun(), 5u) << "frames of both loops";
}

TEST_F(EngineTest, TerminationSignalDuringTheLoopClosesTheWindow) {
  struct Case {
    int signal;
    bool swallow;
  };
  // The third case lets the hook swallow the close, so the loop must go on to its limit of 6. In
  // the other two it ends after frame 2.
  for (const Case& c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGTERM, true}}) {
    SCOPED_TRACE(c.signal);
    CEngine engine;
    StartEngine(engine, 6);
    EngineHookState hook;
    hook.swallowClose = c.swallow;
    ASSERT_TRUE(engine.SetCallback(CEngine::kCallbackWindowMessage, &EngineTestHook, &hook));
    EngineTestBehaviour* a = AddBehaviour(engine, "A");
    a->m_onUpdate = [&](EngineTestBehaviour&) {
      if (engine.GetFrameId() == 2) {
        // raise returns after the handler has run, in the middle of frame 2's update. The frame is
        // still finished, and the close is delivered with the next round of messages, so the id
        // reads 2 when the loop ends.
        ASSERT_EQ(::raise(c.signal), 0);
      }
    };
    ASSERT_EQ(engine.Run(), 1);
    // The close reaches the game's hook first, like the player's click on the window's close box.
    ASSERT_EQ(hook.seen.size(), 1u);
    EXPECT_EQ(hook.seen[0].m_message, KIV::WM_CLOSE);
    EXPECT_EQ(engine.GetFrameId(), c.swallow ? 6u : 2u);
    EXPECT_EQ(engine.GetRunEnd(), c.swallow ? CEngine::ERunEnd::FrameLimit : CEngine::ERunEnd::Quit);
  }
  // Outside the loop the signals are the process's again.
  struct sigaction current {};
  // A null new action makes this a query: it reads the current handler without changing it.
  // SIG_DFL shows that the engine's handler was taken out again when the loop ended.
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST_F(EngineTest, HandledCloseIsSwallowedAndTheLoopGoesOn) {
  CEngine engine;
  StartEngine(engine, 4);
  EngineHookState hook;
  hook.swallowClose = true;
  ASSERT_TRUE(engine.SetCallback(CEngine::kCallbackWindowMessage, &EngineTestHook, &hook));
  void* window = WindowOf(engine);
  ASSERT_TRUE(KIV::PostWindowMessage(window, KIV::WM_CLOSE, 0, 0));
  ASSERT_TRUE(KIV::PostWindowMessage(window, KIV::WM_CLOSE, 0, 0));
  ASSERT_EQ(engine.Run(), 1);
  EXPECT_EQ(engine.GetFrameId(), 4u);
  EXPECT_EQ(hook.seen.size(), 2u);
  EXPECT_TRUE(engine.GetWindow()->IsOpen());
  // A handled message skips the default processing altogether, so neither of the two closes is in
  // the history and the window stays open.
  EXPECT_TRUE(engine.GetWindow()->GetDefaultProcessedHistory().empty());
}

TEST_F(EngineTest, MessagesPostedWhileHandlingWaitForTheNextFrame) {
  CEngine engine;
  StartEngine(engine, 2);
  EngineHookState hook;
  hook.postWhileHandling = true;
  ASSERT_TRUE(engine.SetCallback(CEngine::kCallbackWindowMessage, &EngineTestHook, &hook));
  EngineTestBehaviour* a = AddBehaviour(engine, "A");
  std::vector<size_t> seenAtUpdate;
  a->m_onUpdate = [&](EngineTestBehaviour&) { seenAtUpdate.push_back(hook.seen.size()); };
  ASSERT_TRUE(engine.GetWindow()->PostKey('A', true, false));
  ASSERT_EQ(engine.Run(), 1);
  // The vector holds the number of messages seen by each update. Frame 1 has the key-down alone;
  // the key-up posted during its dispatch arrives in frame 2. A loop that emptied the queue until
  // nothing was left would give {2, 2}.
  EXPECT_EQ(seenAtUpdate, (std::vector<size_t>{1, 2}));
  ASSERT_EQ(hook.seen.size(), 2u);
  EXPECT_EQ(hook.seen[0].m_message, KIV::WM_KEYDOWN);
  EXPECT_EQ(hook.seen[1].m_message, KIV::WM_KEYUP);
  EXPECT_EQ(hook.seen[1].m_wParam, static_cast<KIV::WindowParam>('A'));
}

TEST_F(EngineTest, ActivationChangesTheFocusAndCallsTheActivationCallbackOnlyWhenActivated) {
  CEngine engine;
  StartEngine(engine, 1);
  EngineHookState hook;
  ASSERT_TRUE(engine.SetCallback(CEngine::kCallbackWindowMessage, &EngineTestHook, &hook));
  ASSERT_TRUE(engine.SetCallback(CEngine::kCallbackActivation, &EngineTestActivation, &hook));
  KIV::CVirtualWindow* window = engine.GetWindow();

  ASSERT_TRUE(window->PostActivation(false, true));  // minimised
  // A run of one frame is used to deliver the queued message. The window is inactive and minimised
  // after it, and Run still reports success.
  ASSERT_EQ(engine.Run(), 1);
  ASSERT_EQ(hook.seen.size(), 1u);
  // The low word of wParam holds the activation state and the high word the minimised flag, so one
  // parameter carries both.
  EXPECT_EQ(KIV::LoWord(hook.seen[0].m_wParam), KIV::WA_INACTIVE);
  EXPECT_EQ(KIV::HiWord(hook.seen[0].m_wParam), 1u);
  EXPECT_FALSE(window->IsActive());
  EXPECT_TRUE(window->IsMinimised());
  EXPECT_EQ(KIV::CVirtualWindow::GetActive(), nullptr);
  EXPECT_TRUE(hook.activations.empty());

  ASSERT_TRUE(window->PostActivation(true, false));
  ASSERT_EQ(engine.Run(), 1);
  EXPECT_TRUE(window->IsActive());
  EXPECT_FALSE(window->IsMinimised());
  EXPECT_EQ(KIV::CVirtualWindow::GetActive(), window);
  EXPECT_EQ(hook.activations, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(EngineTest, AltEnterSwitchesFullScreenUnlessTheHookHandlesIt) {
  CEngine engine;
  StartEngine(engine, 1);
  EngineHookState hook;
  ASSERT_TRUE(engine.SetCallback(CEngine::kCallbackWindowMessage, &EngineTestHook, &hook));
  KIV::SEngineParams params;
  // GetEngineParameters fills in a copy, so the record has to be fetched again after each run to
  // see the engine's current value.
  engine.GetEngineParameters(params);
  ASSERT_EQ(params.m_bFullScreen, 0);

  // The last argument marks the Alt key as held, which makes this WM_SYSKEYDOWN. With false, as in
  // MessagesPostedWhileHandlingWaitForTheNextFrame, the same call gives WM_KEYDOWN.
  ASSERT_TRUE(engine.GetWindow()->PostKey(KIV::VK_RETURN, true, true));
  ASSERT_EQ(engine.Run(), 1);
  engine.GetEngineParameters(params);
  EXPECT_EQ(params.m_bFullScreen, 1);

  hook.swallowAltEnter = true;
  ASSERT_TRUE(engine.GetWindow()->PostKey(KIV::VK_RETURN, true, true));
  ASSERT_EQ(engine.Run(), 1);
  engine.GetEngineParameters(params);
  EXPECT_EQ(params.m_bFullScreen, 1);
  // Only the first one reached the default processing.
  auto history = engine.GetWindow()->GetDefaultProcessedHistory();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].m_message, KIV::WM_SYSKEYDOWN);
}

TEST_F(EngineTest, CursorStateOfTheWindow) {
  // A window without an engine: nothing empties its queue, so the test can pop the messages
  // itself. At a width of 640 the columns inside run from 0 to 639. MoveCursor succeeds outside
  // the area too, and the position is kept as given, negative values included.
  KIV::CVirtualWindow window("W", 640, 480);
  EXPECT_TRUE(window.MoveCursor(10, 20));
  EXPECT_TRUE(window.IsCursorInClientArea());
  EXPECT_TRUE(window.MoveCursor(640, 20));  // the right edge lies outside
  EXPECT_FALSE(window.IsCursorInClientArea());
  EXPECT_TRUE(window.MoveCursor(-1, 0));
  EXPECT_FALSE(window.IsCursorInClientArea());
  int x = 0, y = 0;
  window.GetCursorPosition(x, y);
  EXPECT_EQ(x, -1);
  // Only the move inside the client area was reported, with its cursor-shape request first.
  ASSERT_EQ(window.GetQueuedCount(), 2u);
  KIV::SWindowMessage message;
  ASSERT_TRUE(window.PopMessage(message));
  EXPECT_EQ(message.m_message, KIV::WM_SETCURSOR);
  EXPECT_EQ(message.m_wParam, reinterpret_cast<KIV::WindowParam>(window.GetHandle()));
  EXPECT_EQ(KIV::LoWord(static_cast<KIV::WindowParam>(message.m_lParam)), KIV::kHitTestClient);
  ASSERT_TRUE(window.PopMessage(message));
  EXPECT_EQ(message.m_message, KIV::WM_MOUSEMOVE);
  EXPECT_EQ(message.m_lParam, KIV::MakePointLParam(10, 20));

  // Display counter as the platform keeps it: shown while 0 or more.
  EXPECT_EQ(window.ShowCursor(false), -1);
  // The counter starts at 0, so two hides bring it to -2 and a single show back to -1, which is
  // still hidden. Shows and hides have to be balanced.
  EXPECT_EQ(window.ShowCursor(false), -2);
  EXPECT_EQ(window.ShowCursor(true), -1);
  EXPECT_EQ(window.GetCursorDisplayCount(), -1);
  EXPECT_EQ(window.GetCursor(), KIV::CVirtualWindow::GetArrowCursor());
  // SetCursor returns the cursor that was set before, so a caller can restore it later. Null is a
  // valid value and is read back as such.
  EXPECT_EQ(window.SetCursor(nullptr), KIV::CVirtualWindow::GetArrowCursor());
  EXPECT_EQ(window.GetCursor(), nullptr);
}

TEST_F(EngineTest, PostingToUnknownOrGoneWindowsFails) {
  EXPECT_FALSE(KIV::PostWindowMessage(nullptr, KIV::WM_CLOSE, 0, 0));
  // A non-null address that belongs to no window. The answer has to come from looking the handle
  // up among the existing windows, not from reading what it points to; the same holds for the
  // handle of the window destroyed below.
  int notAWindow = 0;
  EXPECT_FALSE(KIV::PostWindowMessage(&notAWindow, KIV::WM_CLOSE, 0, 0));
  void* handle = nullptr;
  {
    KIV::CVirtualWindow window("W", 64, 64);
    handle = window.GetHandle();
    EXPECT_TRUE(KIV::PostWindowMessage(handle, KIV::WM_KEYDOWN, 'A', 0));
    EXPECT_EQ(KIV::CVirtualWindow::FromHandle(handle), &window);
  }
  EXPECT_EQ(KIV::CVirtualWindow::FromHandle(handle), nullptr);
  EXPECT_FALSE(KIV::PostWindowMessage(handle, KIV::WM_CLOSE, 0, 0));

  // A full queue refuses more.
  KIV::CVirtualWindow window("W", 64, 64);
  for (size_t i = 0; i < KIV::CVirtualWindow::kMaxQueuedMessages; ++i) {
    ASSERT_TRUE(window.PostMessage(KIV::WM_MOUSEMOVE, 0, 0));
  }
  EXPECT_FALSE(window.PostMessage(KIV::WM_CLOSE, 0, 0));
}

// ---- ending ---------------------------------------------------------------------------------------------

TEST_F(EngineTest, TerminateReleasesEverythingAndTheWindowHandleGoesAway) {
  CEngine engine;
  StartEngine(engine, 1);
  bool destroyed = false;
  EngineTestBehaviour* a = AddBehaviour(engine, "A");
  a->m_destroyed = &destroyed;
  // Saved before Terminate, because afterwards the engine's record no longer has it. Posting to it
  // must fail once the window is gone.
  void* window = WindowOf(engine);
  ASSERT_EQ(engine.Run(), 1);
  engine.Terminate();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(engine.IsInitialized());
  EXPECT_EQ(engine.GetWindow(), nullptr);
  EXPECT_FALSE(KIV::PostWindowMessage(window, KIV::WM_CLOSE, 0, 0));
  KIV::SEngineParams params;
  engine.GetEngineParameters(params);
  EXPECT_EQ(params.m_hWnd, nullptr);
  engine.Terminate();  // twice is harmless

  // The engine can start again.
  KIV::SEngineParams again = EngineTestRecord();
  EXPECT_EQ(engine.Initialize(again), 1);
}

TEST_F(EngineTest, TerminateOrQuitFromInsideTheLoopEndsItAfterTheFrame) {
  {
    CEngine engine;
    StartEngine(engine, 0);
    bool destroyed = false;
    EngineTestBehaviour* a = AddBehaviour(engine, "A");
    // B is added after A, so its turn in frame 2 comes after A has called Terminate. Its entry for
    // that frame shows that the call is put off to the end of the frame. It has to be, since A is
    // still inside its own update and would otherwise be destroyed there.
    EngineTestBehaviour* b = AddBehaviour(engine, "B");
    a->m_destroyed = &destroyed;
    a->m_onUpdate = [&](EngineTestBehaviour&) {
      if (engine.GetFrameId() == 2) engine.Terminate();
    };
    std::vector<uint32_t> framesOfB;
    b->m_onUpdate = [&](EngineTestBehaviour&) { framesOfB.push_back(engine.GetFrameId()); };
    ASSERT_EQ(engine.Run(), 1);
    EXPECT_EQ(engine.GetFrameId(), 2u);
    EXPECT_EQ(framesOfB, (std::vector<uint32_t>{1, 2}));  // B still had frame 2 before the end
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(engine.IsInitialized());
  }
  {
    CEngine engine;
    StartEngine(engine, 0);
    EngineTestBehaviour* a = AddBehaviour(engine, "A");
    a->m_onUpdate = [&](EngineTestBehaviour&) {
      // PostQuit ends the loop and nothing else: the engine stays initialised and its window open,
      // unlike after Terminate in the block above.
      if (engine.GetFrameId() == 3) engine.PostQuit();
    };
    ASSERT_EQ(engine.Run(), 1);
    EXPECT_EQ(engine.GetFrameId(), 3u);
    EXPECT_TRUE(engine.IsInitialized());
    EXPECT_TRUE(engine.GetWindow()->IsOpen());
  }
}

}  // namespace

// ---- the render held for the next race step ------------------------------------------------------

namespace {

// What the held-render tests see, from either thread, and on which thread the renders ran.
struct EngineOverlapLog {
  // Guards the three vectors below, which the game thread and the render thread both write while
  // the loop runs. The tests read them without the lock after Run has returned.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> events;
  std::vector<bool> renderedOnGameThread;
  std::vector<bool> syncedOnGameThread;
  // Taken when the log is constructed, so the log must be created on the thread that will call
  // Run. Otherwise the "on game thread" answers would come out the wrong way round.
  std::thread::id gameThread = std::this_thread::get_id();

  void Add(const std::string& event) {
    {
      std::lock_guard<std::mutex> guard(lock);
      events.push_back(event);
    }
    // Notified after the lock is given back, so a woken thread does not run straight into a mutex
    // that is still held.
    changed.notify_all();
  }
  // Until the render count reaches `count` (false after a few seconds).
  bool WaitForRenders(size_t count) {
    std::unique_lock<std::mutex> guard(lock);
    // The condition is tested under the lock before and after each wake-up, so a render that
    // finished earlier is noticed at once. The time limit turns a render that does not come into a
    // failed expectation instead of a hanging test.
    return changed.wait_for(guard, std::chrono::seconds(10), [&] { return renderedOnGameThread.size() >= count; });
  }
};

class EngineOverlapWorld : public KIV::CWorld {
 public:
  explicit EngineOverlapWorld(EngineOverlapLog* log) : KIV::CWorld("W"), m_log(log) {}
  int Render(KIV::CRenderDevice*, void*, float) override {
    // The thread and the event go in under one lock: a step waiting for this render's count must
    // find "render" already in the log.
    {
      std::lock_guard<std::mutex> guard(m_log->lock);
      m_log->renderedOnGameThread.push_back(std::this_thread::get_id() == m_log->gameThread);
      m_log->events.push_back("render");
    }
    m_log->changed.notify_all();
    return 1;
  }
  void SyncRenderState() override {
    {
      std::lock_guard<std::mutex> guard(m_log->lock);
      // The thread and the event are stored under two separate locks here. Render cannot do that,
      // but nothing waits for a synchronisation: WaitForRenders looks at the render count alone.
      m_log->syncedOnGameThread.push_back(std::this_thread::get_id() == m_log->gameThread);
    }
    m_log->Add("sync");
  }

 private:
  EngineOverlapLog* m_log;
};

// A behaviour whose secondary update is a race step on the frames it is told, wrapped as the race
// wraps its steps. With the render thread, the step waits until the held render has run, so that the
// order of the log does not depend on the threads' timing.
class EngineStepBehaviour : public EngineTestBehaviour {
 public:
  EngineStepBehaviour(EngineOverlapLog* log, std::vector<uint32_t> stepFrames, bool waitForRender)
      : EngineTestBehaviour("A", nullptr), m_log(log), m_stepFrames(std::move(stepFrames)), m_wait(waitForRender) {}
  // A state change, if the frame has one, comes first and finishes the held render on the calling
  // thread. Frames that are not listed as steps return before the overlap object exists, so they
  // leave the held render to the engine. On a step frame the "step" entry is written while the
  // overlap object is alive.
  int SecondaryUpdate(float, float) override {
    const uint32_t frame = Engine()->GetFrameId();
    if (std::find(m_changeFrames.begin(), m_changeFrames.end(), frame) != m_changeFrames.end()) {
      m_log->Add("change");
      CEngine::FinishHeldRender();
      if (m_onChange) m_onChange();
    }
    if (std::find(m_stepFrames.begin(), m_stepFrames.end(), frame) == m_stepFrames.end()) return 0;
    // Its lifetime marks the step, so it must stay a named local: a temporary would be gone at the
    // end of this line. With the render thread switched off, the held render has to be complete
    // once this is constructed, because the expected order has "render" before the step's own
    // entry.
    const CEngine::StepRenderOverlap overlap;
    // In frame 1 nothing is held yet, so there is no wait and the count does not move. Frame 2
    // then waits for one render and frame 3 for two. The count matches the log's total as long as
    // the earlier renders were waited for in this way.
    if (m_wait && Engine()->IsRenderHeld()) {
      EXPECT_TRUE(m_log->WaitForRenders(++m_rendersSeen));
    }
    m_log->Add("step " + std::to_string(frame));
    return 0;
  }
  int Update(float, float) override {
    // Replaces the base version completely: Note is not called, so the base's frame and time
    // vectors stay empty for this class.
    m_log->Add("update " + std::to_string(Engine()->GetFrameId()));
    if (m_onUpdate) m_onUpdate(*this);
    return 0;
  }

  std::vector<uint32_t> m_changeFrames;
  std::function<void()> m_onChange;  // after a change's FinishHeldRender

 private:
  EngineOverlapLog* m_log;
  std::vector<uint32_t> m_stepFrames;
  bool m_wait;
  size_t m_rendersSeen = 0;
};

// A stepping frame's render waits for the next frame's step and runs alongside it, on the render
// thread, its worlds' synchronisation first; without the thread the same order comes on one thread.
// The last frame's render is done when the loop ends.
TEST_F(EngineTest, AStepFramesRenderRunsAlongsideTheNextStepInTheOneThreadOrder) {
  // One list for both modes. The step's wait fixes the order with the render thread, and without
  // it the calls come in this order by themselves.
  const std::vector<std::string> order = {"step 1", "update 1", "sync", "render", "step 2", "update 2", "sync",
                                          "render", "step 3", "update 3", "sync", "render"};
  for (const bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "render thread" : "one thread");
    // Declared before the engine so that it is destroyed after it. The worlds and behaviours that
    // the engine releases at the end of the block point into this log.
    EngineOverlapLog log;
    CEngine engine;
    StartEngine(engine, 3);
    engine.SetRenderThreadEnabled(threaded);
    auto* world = KIV::NewObject<EngineOverlapWorld>(&log);
    ASSERT_TRUE(engine.AddWorld(world));
    world->Release();
    auto* behaviour = new EngineStepBehaviour(&log, {1, 2, 3}, threaded);
    ASSERT_TRUE(engine.GetEntityManager()->AddBehaviour(behaviour, "A"));
    behaviour->Release();
    ASSERT_EQ(engine.Run(), 1);
    EXPECT_EQ(log.events, order);
    EXPECT_EQ(engine.GetWorldFramesRendered(), 3u);
    // The renders of frames 1 and 2 ran during the steps of frames 2 and 3; the last one at the end.
    EXPECT_EQ(log.renderedOnGameThread, (std::vector<bool>{!threaded, !threaded, true}));
    EXPECT_EQ(log.syncedOnGameThread, (std::vector<bool>{!threaded, !threaded, true}));
    EXPECT_FALSE(engine.IsRenderHeld());
  }
}

// A held render that no step takes runs on the game thread before anything else could see the
// difference: before the behaviours' updates, when a state machine asks, before the window's messages.
TEST_F(EngineTest, AHeldRenderNoStepTakesRunsBeforeTheUpdatesAStateChangeOrTheMessages) {
  EngineOverlapLog log;
  CEngine engine;
  StartEngine(engine, 5);
  const auto hook = [](void*, uint32_t, KIV::WindowParam, KIV::WindowLParam, bool*, void* user) -> KIV::WindowResult {
    static_cast<EngineOverlapLog*>(user)->Add("message");
    return 0;
  };
  // The plus sign turns the lambda, which captures nothing, into the plain function pointer that
  // the callback is stored as. The log travels in the user pointer instead.
  ASSERT_TRUE(engine.SetCallback(CEngine::kCallbackWindowMessage, +hook, &log));
  auto* world = KIV::NewObject<EngineOverlapWorld>(&log);
  ASSERT_TRUE(engine.AddWorld(world));
  world->Release();
  // Frame 2 does not step; frame 4 changes state before its step; frame 4's update posts a message.
  auto* behaviour = new EngineStepBehaviour(&log, {1, 3, 4}, true);
  behaviour->m_changeFrames = {4};
  ASSERT_TRUE(engine.GetEntityManager()->AddBehaviour(behaviour, "A"));
  behaviour->Release();
  void* window = WindowOf(engine);
  behaviour->m_onUpdate = [&](EngineTestBehaviour&) {
    if (engine.GetFrameId() == 4) {
      EXPECT_TRUE(KIV::PostWindowMessage(window, KIV::WM_KEYDOWN, 'A', 0));
    }
  };
  ASSERT_EQ(engine.Run(), 1);
  // Frame 1 steps, so its render is held until frame 2 runs it ahead of "update 2"; frame 2 takes
  // no step and renders at its own end. Frame 3's render is finished by the change in frame 4.
  // Frame 4's is finished at the start of the next round, before the posted key is dispatched, and
  // frame 5 renders at once because it does not step.
  EXPECT_EQ(log.events, (std::vector<std::string>{"step 1", "update 1", "sync",                         //
                                                  "render", "update 2", "sync", "render",               //
                                                  "step 3", "update 3",                                 //
                                                  "change", "sync", "render", "step 4", "update 4",     //
                                                  "sync", "render", "message", "update 5", "sync", "render"}));
  // None of them was left for the render thread.
  EXPECT_EQ(log.renderedOnGameThread, std::vector<bool>(5, true));
  EXPECT_EQ(log.syncedOnGameThread, std::vector<bool>(5, true));
}

// A synchronisation object that notes the point in the overlap log.
class EngineOverlapPointSync : public KIV::ThreadSync {
 public:
  explicit EngineOverlapPointSync(EngineOverlapLog* log) : m_log(log) {}
  bool Synchronize() override {
    m_log->Add("point");
    return false;
  }

 private:
  EngineOverlapLog* m_log;
};

// A render-side object that copies a value the game writes, as a render-side copy does, and notes the
// thread it ran on.
class EngineRenderSideSync : public KIV::ThreadSync {
 public:
  // The switch in the constructor body ties the object to the render: when a frame's render is
  // held, this object's turn is held with it. The value is a plain int read without a lock, so the
  // game may write it only while no held render is outstanding.
  EngineRenderSideSync(EngineOverlapLog* log, const int* value) : m_log(log), m_value(value) { SetRunsWithRender(true); }
  bool Synchronize() override {
    {
      std::lock_guard<std::mutex> guard(m_log->lock);
      ranOnGameThread.push_back(std::this_thread::get_id() == m_log->gameThread);
    }
    m_log->Add("held " + std::to_string(*m_value));
    return false;
  }

  std::vector<bool> ranOnGameThread;

 private:
  EngineOverlapLog* m_log;
  const int* m_value;
};

// The render-side objects of a frame whose render is held run with that render, first, then its worlds'
// synchronisation, as in a point: on the render thread alongside the next step, or on one thread in the
// same order. A frame's value reaches its
// render; a value written before the next step, after a FinishHeldRender as the render-side objects'
// owners do, is not copied a frame early; a frame whose render is not held runs them within its point.
TEST_F(EngineTest, TheRenderSideObjectsOfAHeldFrameRunFirstInItsRender) {
  for (const bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "render thread" : "one thread");
    EngineOverlapLog log;
    // Declared outside the engine's lifetime, like the log, since the sync object keeps a pointer
    // to it.
    int value = 0;
    CEngine engine;
    StartEngine(engine, 4);
    engine.SetRenderThreadEnabled(threaded);
    auto* world = KIV::NewObject<EngineOverlapWorld>(&log);
    ASSERT_TRUE(engine.AddWorld(world));
    world->Release();
    KIV::CThreadManager* threads = engine.GetThreadManager();
    auto* renderSide = threads->CreateSync<EngineRenderSideSync>(&log, &value);
    renderSide->SetSyncId(-1);  // ahead of the plain one within a point
    ASSERT_TRUE(threads->Add(renderSide));
    ASSERT_TRUE(threads->Add(threads->CreateSync<EngineOverlapPointSync>(&log)));
    // Frames 1 to 3 step; frame 3 changes the value before its step.
    auto* behaviour = new EngineStepBehaviour(&log, {1, 2, 3}, threaded);
    behaviour->m_changeFrames = {3};
    ASSERT_TRUE(engine.GetEntityManager()->AddBehaviour(behaviour, "A"));
    behaviour->Release();
    behaviour->m_onUpdate = [&](EngineTestBehaviour&) {
      if (engine.GetFrameId() == 3) {
        EXPECT_EQ(value, 300);
      }
      // Written in the update, after the frame's step has waited for the previous render, so no
      // copy is being made at that moment. The frame number becomes the value that this frame's
      // own render must copy. In frame 3 the 300 from the change is checked first and then
      // replaced by 3.
      value = static_cast<int>(engine.GetFrameId());
    };
    // The change of frame 3 writes the value once the held render of frame 2 is done.
    behaviour->m_onChange = [&] { value = 300; };
    ASSERT_EQ(engine.Run(), 1);
    // "held 2" in the third row is the telling entry: the change finishes frame 2's render before
    // it writes 300, so the copy still sees 2. In the held frames "point" comes before "held",
    // because the render-side object left the point with the render. In frame 4, which does not
    // step, both run in the point and the id of -1 puts "held 4" first.
    EXPECT_EQ(log.events, (std::vector<std::string>{"step 1", "update 1", "point", "held 1", "sync", "render",  //
                                                    "step 2", "update 2", "point",                              //
                                                    "change", "held 2", "sync", "render",                       //
                                                    "step 3", "update 3", "point", "held 3", "sync", "render",  //
                                                    "update 4", "held 4", "point", "sync", "render"}));
    // Frame 1's ran alongside step 2; frame 2's was finished by the change, frame 3's when frame 4 did
    // not step, frame 4's within its point.
    EXPECT_EQ(renderSide->ranOnGameThread, (std::vector<bool>{!threaded, true, true, true}));
    // Nothing may be left waiting after the loop, otherwise an object would run late or be kept
    // past its frame.
    EXPECT_FALSE(threads->HasHeldSyncs());
  }
}

}  // namespace
