// The replay settings file: controller records chosen by Mode, element records building their kinds,
// the checks that refuse unusable records, and the sample game's own file.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "replay/ConstantFrameRateElement.h"
#include "replay/HighlightReplayElement.h"
#include "replay/RecordingPolicy.h"
#include "replay/ReplaySettings.h"
#include "replay/RunLengthReplayElement.h"
#include "replay/StateBuffer.h"
#include "replay/VariableFrameRateElement.h"
#include "replay/tests/ReplayTestSupport.h"
#include "xmllib/tests/XmlTestSupport.h"

using Replay::ReplayElement;
using Replay::ReplaySettings;

namespace {

// The test recordable under a class name the settings can give.
class SettingsPoseReplay : public replaytest::PoseReplay {
 public:
  static const KIV::uint64& GetStaticClassID() {
    static const KIV::uint64 s_id = CObjectId::ValueOfName("SettingsPoseReplay");
    return s_id;
  }
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<SettingsPoseReplay>(
        {"SettingsPoseReplay", Replay::RawDataReplay::GetMetadata(), GetStaticClassID(), "ClassID"});
  }
};
[[maybe_unused]] KIV::Metadata::Class* const g_pSettingsPoseReplayMetadata = SettingsPoseReplay::GetMetadata();

struct SettingsElementDeleter {
  void operator()(ReplayElement* element) const { MemDelete(element); }
};
using SettingsElementPtr = std::unique_ptr<ReplayElement, SettingsElementDeleter>;

const char* kSettings = R"(<?xml version="1.0"?>
<ReplaySettings VersionString="v1" GameName="G" MagicString="M" StopRecordingCondition="[newState=Finished]"
                WaitAfterReplayEnd="2.5" UseHDD="true" StreamFileSize="4096">
  <ReplayControllerProperties Mode="RaceRewind" FrameRate="30" MaxSlotCount="4" ReplayElementMaxLength="90"
                              KeyFrameInterval="15" MaxReplayElements="4">
    <ReplayElementProperties ClassID="ConstantFrameRateElementProperties" FrameInterval="3" MaxStateCount="10"
                             Overwritable="true" KeepInMemory="true">
      <RecordableObject ClassID="SettingsPoseReplay" TotalSize="800" MaxSizePerState="40"/>
    </ReplayElementProperties>
    <ReplayElementProperties ClassID="VariableFrameRateElementProperties" MaxStateCount="10" Overwritable="true">
      <RecordableObject ClassID="SettingsPoseReplay" TotalSize="800" MaxSizePerState="40"/>
      <RecordingPolicy ClassID="OnChangePolicy"/>
      <ExtractionPolicy ClassID="ConstantFrameRatePolicy" FrameInterval="5"/>
    </ReplayElementProperties>
    <ReplayElementProperties ClassID="RunLengthReplayElementProperties" MaxStateCount="10">
      <RecordableObject ClassID="SettingsPoseReplay" TotalSize="800" MaxSizePerState="40"/>
    </ReplayElementProperties>
    <ReplayElementProperties ClassID="HighlightReplayElementProperties" MaxStateCount="4" HystoryBufferSize="8">
      <RecordableObject ClassID="SettingsPoseReplay" TotalSize="800" MaxSizePerState="40"/>
      <RecordingPolicy ClassID="ConstantFrameRatePolicy" FrameInterval="10"/>
    </ReplayElementProperties>
  </ReplayControllerProperties>
  <ReplayControllerProperties Mode="RaceRewind" FrameRate="99"/>
  <ReplayControllerProperties FrameRate="7"/>
  <ReplayControllerProperties Mode="FullReplay" FrameRate="60">
    <ReplayElementProperties ClassID="ConstantFrameRateElementProperties" MaxStateCount="120">
      <RecordableObject ClassID="SettingsPoseReplay" TotalSize="800" MaxSizePerState="40"/>
    </ReplayElementProperties>
    <ReplayElementProperties ClassID="ConstantFrameRateElementProperties" FrameInterval="1">
      <RecordableObject ClassID="SettingsPoseReplay" TotalSize="800" MaxSizePerState="40"/>
    </ReplayElementProperties>
    <ReplayElementProperties ClassID="VariableFrameRateElementProperties" MaxStateCount="120">
      <RecordableObject ClassID="SettingsPoseReplay" TotalSize="800" MaxSizePerState="40"/>
    </ReplayElementProperties>
    <ReplayElementProperties ClassID="VariableFrameRateElementProperties" MaxStateCount="120">
      <RecordableObject ClassID="SettingsPoseReplay" TotalSize="800" MaxSizePerState="40"/>
      <RecordingPolicy ClassID="ComposedPolicy"><PolicyOperator ClassID="PolicyOr"/>
        <FirstPolicy ClassID="OnChangePolicy"/></RecordingPolicy>
    </ReplayElementProperties>
    <ReplayElementProperties ClassID="HighlightReplayElementProperties" MaxStateCount="120">
      <RecordableObject ClassID="SettingsPoseReplay" TotalSize="800" MaxSizePerState="40"/>
      <RecordingPolicy ClassID="OnChangePolicy"/>
    </ReplayElementProperties>
    <ReplayElementProperties ClassID="RunLengthReplayElementProperties" MaxStateCount="120"/>
  </ReplayControllerProperties>
</ReplaySettings>
)";

}  // namespace

class ReplaySettingsTest : public xmltest::XmlFolderTest {
 public:
  ReplaySettings* Load(const std::string& text) {
    if (!MakeImage("ReplaySettings.xml", text)) return nullptr;
    m_settings = LoadReplaySettingsRecord("ReplaySettings.xml");
    return m_settings;
  }
  void TearDown() override {
    Replay::DeleteReplaySettings(m_settings);
    XmlFolderTest::TearDown();
  }
  ReplaySettings* m_settings = nullptr;
};

TEST_F(ReplaySettingsTest, ControllersAreChosenByModeAndTheFirstOfAModeWins) {
  const ReplaySettings* settings = Load(kSettings);
  ASSERT_NE(settings, nullptr);
  EXPECT_STREQ(settings->GetVersionString(), "v1");
  EXPECT_STREQ(settings->GetGameName(), "G");
  EXPECT_STREQ(settings->GetMagicString(), "M");
  EXPECT_STREQ(settings->GetStopRecordingCondition(), "[newState=Finished]");
  EXPECT_FLOAT_EQ(settings->GetWaitAfterReplayEnd(), 2.5f);
  EXPECT_TRUE(settings->GetUseHDD());
  EXPECT_EQ(settings->GetStreamFileSize(), 4096);
  ASSERT_EQ(settings->ReplayControllerProperties.Count(), 4);

  const Replay::ReplayControllerProperties* rewind = settings->GetControllerProperties(Replay::RaceRewind);
  ASSERT_NE(rewind, nullptr);
  EXPECT_EQ(rewind->FrameRate, 30);
  EXPECT_EQ(rewind->MaxSlotCount, 4);
  EXPECT_EQ(rewind->ReplayElementMaxLength, 90);
  EXPECT_EQ(rewind->KeyFrameInterval, 15);
  EXPECT_EQ(rewind->MaxReplayElements, 4);
  EXPECT_EQ(settings->GetControllerProperties(Replay::ReplayRewind), nullptr);
  // The record without Mode is kept but never chosen.
  EXPECT_EQ(settings->ReplayControllerProperties[2]->Mode, Replay::kControllerModeNone);
  EXPECT_EQ(settings->GetControllerProperties(Replay::kControllerModeNone), nullptr);
}

TEST_F(ReplaySettingsTest, ElementRecordsBuildTheirKinds) {
  const ReplaySettings* settings = Load(kSettings);
  ASSERT_NE(settings, nullptr);
  const Replay::ReplayControllerProperties* rewind = settings->GetControllerProperties(Replay::RaceRewind);
  ASSERT_NE(rewind, nullptr);
  ASSERT_EQ(rewind->ReplayElementProperties.Count(), 4);
  racetest::TestRace race;

  SettingsElementPtr constant(rewind->ReplayElementProperties[0]->CreateElement(&race, true));
  auto* c = dynamic_cast<Replay::ConstantFrameRateElement*>(constant.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetFrameInterval(), 3u);
  EXPECT_EQ(c->GetStateBuffer()->GetCapacity(), 10u);
  // Both flags given: the states are kept and never overwritten.
  EXPECT_TRUE(c->IsKeepInMemory());
  EXPECT_FALSE(c->IsOverwritable());

  SettingsElementPtr variable(rewind->ReplayElementProperties[1]->CreateElement(&race, true));
  ASSERT_NE(dynamic_cast<Replay::VariableFrameRateElement*>(variable.get()), nullptr);
  EXPECT_TRUE(variable->IsOverwritable());
  SettingsElementPtr runs(rewind->ReplayElementProperties[2]->CreateElement(&race, false));
  ASSERT_NE(dynamic_cast<Replay::RunLengthReplayElement*>(runs.get()), nullptr);
  EXPECT_FALSE(runs->HasStateBuffer());
  SettingsElementPtr highlight(rewind->ReplayElementProperties[3]->CreateElement(&race, true));
  auto* h = dynamic_cast<Replay::HighlightReplayElement*>(highlight.get());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->GetHistoryBuffer()->GetCapacity(), 8u);
  // UseForHighlight is not in the file: the highlight kind is the highlight element all the same.
  EXPECT_TRUE(rewind->ReplayElementProperties[3]->UseForHighlight);
  EXPECT_FALSE(rewind->ReplayElementProperties[0]->UseForHighlight);
  // One record builds several elements sharing its recordable.
  SettingsElementPtr again(rewind->ReplayElementProperties[0]->CreateElement(&race, true));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetRecordable(), constant->GetRecordable());
}

TEST_F(ReplaySettingsTest, UnusableElementRecordsBuildNothing) {
  const ReplaySettings* settings = Load(kSettings);
  ASSERT_NE(settings, nullptr);
  const Replay::ReplayControllerProperties* full = settings->GetControllerProperties(Replay::FullReplay);
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(full->ReplayElementProperties.Count(), 6);
  // No FrameInterval, no MaxStateCount, no RecordingPolicy, a composed policy without its second
  // member, no HystoryBufferSize, no recordable.
  for (int i = 0; i < full->ReplayElementProperties.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(full->ReplayElementProperties[i]->CreateElement(nullptr, true), nullptr);
  }
}

// Streamed to the disk, a full replay reads ahead into the states already played. A constant-rate
// element knows from its interval when its oldest state is played; the other kinds need a second
// stored state to tell. The buffer that fills first bounds how far ahead every element is read, so a
// blending element whose next sample lies beyond it is refused too, when the settings load.
TEST_F(ReplaySettingsTest, AStreamedReplayWhoseBuffersCannotReadAheadIsRefused) {
  const auto settingsText = [](const char* hdd, int states, int interval, const char* blend, int runStates) {
    return std::string(R"(<?xml version="1.0"?>
<ReplaySettings UseHDD=")") + hdd + R"(">
  <ReplayControllerProperties Mode="FullReplay" FrameRate="30">
    <ReplayElementProperties ClassID="ConstantFrameRateElementProperties" FrameInterval=")" +
           std::to_string(interval) + R"(" MaxStateCount=")" + std::to_string(states) + R"(">
      <RecordableObject ClassID="SettingsPoseReplay" Interpolate=")" + blend +
           R"(" TotalSize="800" MaxSizePerState="40"/>
    </ReplayElementProperties>
    <ReplayElementProperties ClassID="RunLengthReplayElementProperties" MaxStateCount=")" +
           std::to_string(runStates) + R"(">
      <RecordableObject ClassID="SettingsPoseReplay" TotalSize="800" MaxSizePerState="40"/>
    </ReplayElementProperties>
  </ReplayControllerProperties>
</ReplaySettings>
)";
  };
  const struct {
    const char* hdd;
    int states;
    int interval;
    const char* blend;
    int runStates;
    bool kept;
  } cases[] = {
      {"true", 45, 1, "true", 60, true},    // a window and a half: read ahead state by state
      {"true", 1, 1, "true", 2, true},      // the smallest buffers that can read ahead
      {"true", 45, 1, "true", 1, false},    // one run-length state: when it has played is known only from the next
      {"false", 45, 1, "true", 1, true},    // kept in memory: nothing is streamed
      {"true", 45, 3, "true", 2, false},    // samples 3 frames apart, the run-length buffer reads 1 frame ahead
      {"true", 45, 3, "true", 3, true},     // ... and 2 frames ahead: enough
      {"true", 45, 3, "false", 2, true},    // no blending: each sample shows on its own frame
      {"true", 1, 3, "true", 60, false},    // one state blends with none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.states) + " states every " + std::to_string(c.interval) + " (blend " + c.blend +
                 ") and " + std::to_string(c.runStates) + " run-length states, UseHDD " + c.hdd);
    Replay::DeleteReplaySettings(m_settings);
    m_settings = nullptr;
    const ReplaySettings* settings = Load(settingsText(c.hdd, c.states, c.interval, c.blend, c.runStates));
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->ReplayControllerProperties.Count(), 1);
    EXPECT_EQ(settings->GetControllerProperties(Replay::FullReplay) != nullptr, c.kept);
  }
}

TEST_F(ReplaySettingsTest, TheSampleGameSettingsGiveEveryController) {
  std::ifstream file(ZEPH_SAMPLE_REPLAY_SETTINGS);
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  const ReplaySettings* settings = Load(text.str());
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->GetUseHDD());
  EXPECT_STREQ(settings->GetStopRecordingCondition(), "[newState=Finished]");
  EXPECT_FLOAT_EQ(settings->GetWaitAfterReplayEnd(), 3.0f);
  const Replay::ReplayControllerProperties* full = settings->GetControllerProperties(Replay::FullReplay);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->FrameRate, 60);
  EXPECT_EQ(full->KeyFrameInterval, 30);
  EXPECT_EQ(full->ReplayElementMaxLength, 1200);
  // Ten minutes of frames in the stream file's windows.
  EXPECT_GE(full->FrameRate * full->MaxSlotCount, 60 * 600);
  // The riders, the race state, the riders' poses, the player's input, the highlights, the full
  // riders at the race's start (kept in memory: the stream file holds what it held before it).
  ASSERT_EQ(full->ReplayElementProperties.Count(), 6);
  EXPECT_TRUE(full->ReplayElementProperties[5]->KeepInMemory);
  for (Replay::ControllerPropertiesMode mode :
       {Replay::ForwardInterpolation, Replay::RaceRewind, Replay::ReplayRewind}) {
    EXPECT_NE(settings->GetControllerProperties(mode), nullptr);
  }
  EXPECT_EQ(settings->GetControllerProperties(Replay::RaceRewind)->KeyFrameInterval, 30);
}

TEST_F(ReplaySettingsTest, AFileThatCannotBeReadGivesNoSettings) {
  EXPECT_EQ(LoadReplaySettingsRecord("Missing.xml"), nullptr);
}

TEST(ReplaySettingsReflectionTest, RecordsCarryTheirNamesAndIdentifiers) {
  struct Case {
    const KIV::Metadata::Class* cls;
    const char* name;
    const char* id;
  };
  const Case cases[] = {
      {Replay::ReplayElementProperties::GetMetadata(), "Replay::ReplayElementProperties", "ReplayElementProperties"},
      {Replay::ConstantFrameRateElementProperties::GetMetadata(), "Replay::ConstantFrameRateElementProperties",
       "ConstantFrameRateElementProperties"},
      {Replay::VariableFrameRateElementProperties::GetMetadata(), "Replay::VariableFrameRateElementProperties",
       "VariableFrameRateElementProperties"},
      {Replay::RunLengthReplayElementProperties::GetMetadata(), "Replay::RunLengthReplayElementProperties",
       "RunLengthReplayElementProperties"},
      {Replay::HighlightReplayElementProperties::GetMetadata(), "Replay::HighlightReplayElementProperties",
       "HighlightReplayElementProperties"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.cls->GetName(), c.name);
    EXPECT_EQ(c.cls->GetTypeKey(), CObjectId(c.id).ToUInt64());
    EXPECT_NE(c.cls->GetInstancer(), nullptr);
  }
  EXPECT_STREQ(ReplaySettings::GetMetadata()->GetName(), "ReplaySettings");
  EXPECT_STREQ(Replay::ReplayControllerProperties::GetMetadata()->GetName(), "Replay::ReplayControllerProperties");
  EXPECT_NE(Replay::ReplayControllerProperties::GetMetadata()->GetProperty("Mode"), nullptr);
}
