// The sample race of the whole field with the player's HUD over it, as the race page shows it: the
// shipped HUD page and its data view made by the page factory, the race page's main controller with
// the overprint controllers under it, made by class name, the player's bike ridden by the
// automation's autopilot. Frame by frame the HUD's data view and its widgets tell what the race's
// own records say (place, lap, gaps, lap time, the first three, the messages and overtakes); the
// player's pause request hides the HUD through its draw counter until the pause menu's way back;
// another process tells the same, frame for frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/VEKSettings.h"
#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerManager.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/menu/MenuInterfaces.h"
#include "gamedata/options/Options.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "hud/OverprintManager.h"
#include "modules/options/DefaultOptionsModule.h"
#include "screens/common/PageContract.h"
#include "screens/race/PauseDialogController.h"
#include "screens/race/RaceMainControllers.h"
#include "screens/race/RaceOverprintController.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "tests/startup/tests/SecondProcess.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/hud/HudBehaviourClasses.h"
#include "widgets/hud/HudRaceReading.h"
#include "widgets/hud/QueueOverprintBehaviour.h"
#include "widgets/racing/GenericEvent.h"
#include "widgets/racing/Position.h"
#include "widgets/views/View.h"

namespace race_hud_startup {

using namespace ai_race;

// Set in the second run: the file it writes its record to instead of checking it.
constexpr char kRecordFile[] = "ZEPH_RACE_HUD_RECORD";
constexpr char kRaceFile[] = "Data\\Race\\SampleRace_MX2.xml";
constexpr int kFrameLimit = 60 * 300;
constexpr int kPauseAfterLights = 60 * 20;  // the player asks for the pause twenty seconds in
constexpr int kPausedFrames = 60 * 2;
constexpr int kBoxSeconds = 2;               // what the overtake box's clip plays before it lets go

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
  return out;
}

// What an entry shows without the movie's dictionaries: its own text, else its key's name hash and
// its parameters.
std::string Shown(const TextLib::TextEntry& entry) {
  const TextLib::TextEntry::Text* own = entry.GetOwnText();
  if (own != nullptr && (own->c_str()[0] != 0 || entry.GetParams().Count() == 0)) return Narrow(own->c_str());
  std::ostringstream out;
  out << '#' << std::hex << entry.GetKey().ToUInt64() << std::dec;
  for (const TextLib::TextEntry::Param& p : entry.GetParams()) {
    out << ' ' << Narrow(p.name.c_str()) << '=' << Narrow(p.value.text.c_str());
  }
  return out.str();
}

// The seconds of a time entry ("mm", "ss", "ms" parameters), or of a literal "1:02.345" / "+1.234".
double Seconds(const TextLib::TextEntry& entry) {
  const TextLib::TextEntry::Text* own = entry.GetOwnText();
  if (own != nullptr && own->c_str()[0] != 0) {
    const std::string text = Narrow(own->c_str());
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return std::fabs(std::strtod(text.c_str(), nullptr));
    return std::fabs(std::strtod(text.c_str(), nullptr)) * 60.0 + std::strtod(text.c_str() + colon + 1, nullptr);
  }
  double minutes = 0.0, seconds = 0.0, fraction = 0.0;
  int digits = 0;
  for (const TextLib::TextEntry::Param& p : entry.GetParams()) {
    const std::string name = Narrow(p.name.c_str());
    const std::string value = Narrow(p.value.text.c_str());
    if (name == "mm") minutes = std::strtod(value.c_str(), nullptr);
    if (name == "ss") seconds = std::strtod(value.c_str(), nullptr);
    if (name == "ms") {
      fraction = std::strtod(value.c_str(), nullptr);
      digits = static_cast<int>(value.size());
    }
  }
  return minutes * 60.0 + seconds + fraction / std::pow(10.0, digits);
}

std::string LabelText(Widgets::UIElement* from, const char* row, const char* state, const char* field) {
  Widgets::Label* label = Widgets::Hud::FindRowLabel(from, row, state, field);
  return label != nullptr ? Shown(label->GetText()) : "<none>";
}

class Sink : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { labels.emplace_back(label); }
  void ProcessLabel(const char* label) override { labels.emplace_back(label); }
  void SendAction(const char* action) override { labels.emplace_back(action); }
  std::vector<std::string> labels;
};

// The race's overtakes and the HUD's overtake boxes, by frame.
struct Overtakes {
  struct Pass {
    int frame;
    int first;
    int second;
  };
  Overtakes() {
    race.Bind(this, &Overtakes::OnRace);
    race.Subscribe("Race/Vehicle/Overtake", CAbsRace::VehiclePairEventParams::GetMetadata());
    shown.Bind(this, &Overtakes::OnShown);
    shown.Subscribe("UI/HUD/Race/Vehicle/Overtake", CAbsRace::VehiclePairEventParams::GetMetadata());
  }
  ~Overtakes() {
    shown.Leave();
    race.Leave();
  }
  void OnRace(CAbsRace::VehiclePairEventParams& p) { passes.push_back({frame, p.m_iVehicleIndex, p.secondVehicleIndex}); }
  void OnShown(CAbsRace::VehiclePairEventParams& p) { boxes.push_back({frame, p.m_iVehicleIndex, p.secondVehicleIndex}); }

  int frame = 0;
  std::vector<Pass> passes;
  std::vector<Pass> boxes;
  RegistryMethodHandler<Overtakes, CAbsRace::VehiclePairEventParams> race;
  RegistryMethodHandler<Overtakes, CAbsRace::VehiclePairEventParams> shown;
};

struct Outcome {
  std::vector<std::string> frames;  // what the HUD shows, a line a frame
  std::vector<std::string> errors;  // frames on which the HUD and the race disagree
  int lightsOut = -1;
  int playerFinished = -1;
  int playerPlace = -1;             // 1-based, the race's
  float playerLap = 0.0f;           // the race's lap time of the player
  float gapToAhead = -1.0f;         // the race's: his line time less the line time of the rider ahead
  std::vector<int> podium;          // vehicle indices of the first three over the line
  // At the finish, as the HUD shows it.
  std::string finishPosition;
  std::string finishGapAhead;
  double finishGapSeconds = -1.0;
  std::string splitPos;
  double splitSeconds = -1.0;
  std::vector<std::string> standingsPos;
  std::vector<std::string> standingsState;
  std::vector<std::string> messages;  // the title keys of the messages queued, in order
  // The pause.
  std::vector<std::string> pauseLabels;
  int counterPaused = 99;
  int counterResumed = 99;
  bool racePaused = false;
  bool heldWhilePaused = true;
  bool resumed = false;
  int overtakeBoxes = 0;
  int overtakesOfPlayer = 0;
  std::string unmatchedBox;

  std::string Record() const {
    std::ostringstream out;
    for (const std::string& f : frames) out << f << '\n';
    out << "finish " << playerFinished << " place " << playerPlace << " boxes " << overtakeBoxes << '\n';
    return out.str();
  }
};

class RaceHudTest : public AIRaceFixture {
 protected:
  void SetUp() override {
    AIRaceFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    while (GetOverprintDrawCounter() < 1) EnableOverprintDraw(true);
    while (GetOverprintDrawCounter() > 1) EnableOverprintDraw(false);
    Layers::LayerManager::GetInstance();
    Widgets::RegisterWidgetClasses();
    Widgets::Descriptors::CPageFactory* pages = Widgets::Descriptors::CPageFactory::GetInstance();
    ASSERT_NE(pages, nullptr);
    pages->BeginPropertyClasses();
    Widgets::Hud::RegisterHudBehaviours(pages);
    pages->EndPropertyClasses();
    ASSERT_TRUE(pages->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
    RegisterRacePageControllers(CFSMFactory::GetInstance());
    RegisterRaceScreenControllers(CFSMFactory::GetInstance());
    m_gameOptions.SetControllerConfig(&m_vek);
    m_options = std::make_unique<DefaultOptionsModule>(&m_gameOptions);
    m_macro.AddModule(m_options.get());
  }
  void TearDown() override {
    if (m_options != nullptr) m_macro.RemoveModule(m_options.get());
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    AIRaceFixture::TearDown();
  }

  ViewController* Make(const char* className) {
    ViewControllerCreationArgs args;
    args.actionSink = &m_sink;
    args.macroController = &m_macro;
    return CFSMFactory::GetInstance()->CreateViewController(CObjectId(className), args);
  }

  Outcome RideWithTheHud();

  CVEKSettings m_vek;
  GameData::Options m_gameOptions;
  std::unique_ptr<DefaultOptionsModule> m_options;
  OfflineRaceMacroController m_macro{nullptr};
  Sink m_sink;
};

Outcome RaceHudTest::RideWithTheHud() {
  Outcome run;
  XmlMetadataReader reader;
  auto* settings = static_cast<CAbsRaceSettings*>(reader.ReadFile(kRaceFile, nullptr, CAbsRaceSettings::GetMetadata()));
  if (settings == nullptr) {
    ADD_FAILURE() << "no sample race " << kRaceFile;
    return run;
  }
  Overtakes overtakes;
  Widgets::View* page = nullptr;
  ViewController* main = nullptr;
  RaceOverprintController* hud = nullptr;
  Widgets::QueueOverprintBehaviour* overtakeQueue = nullptr;
  ViewController* pauseMenu = nullptr;
  int pausedAt = -1;
  std::string heldLine;
  int boxShownAt = -1;
  int queuedBefore = 0;
  std::vector<float> lineTime(kRiders, -1.0f);
  const CObjectId pageId("RaceHudPage");

  m_bIdlePlayerAutopilot = true;
  RideWith(settings, kFrameLimit, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    overtakes.frame = frame;
    if (page == nullptr) {
      // The race page comes up over the race: its HUD page, the main controller and its two
      // overprint controllers, entered as the layer group enters them.
      page = Widgets::Descriptors::CPageFactory::GetInstance()->CreateViewById(pageId);
      main = Make("GameMainController");
      if (page == nullptr || main == nullptr) {
        ADD_FAILURE() << "the race page is not made";
        return false;
      }
      main->AddSubController(Make("RaceOverprintMainController"));
      main->AddSubController(Make("RaceOverprintController"));
      hud = main->GetSubControllerCount() == 2 ? dynamic_cast<RaceOverprintController*>(main->GetSubController(1)) : nullptr;
      if (hud == nullptr) {
        ADD_FAILURE() << "no overprint controller made by its class name";
        return false;
      }
      main->AddViewProvider(pageId, page);
      main->OnEnter();
      for (int i = 0; i < main->GetSubControllerCount(); ++i) main->GetSubController(i)->OnEnter();
      main->EnterTree();
      if (auto* box = dynamic_cast<Widgets::Widget*>(page->FindChild("HUD_overtake", false))) {
        for (int i = 0; i < box->GetBehaviourCount() && overtakeQueue == nullptr; ++i) {
          overtakeQueue = dynamic_cast<Widgets::QueueOverprintBehaviour*>(box->GetBehaviourEntry(i).behaviour);
        }
      }
      if (overtakeQueue == nullptr) {
        ADD_FAILURE() << "the overtake box has no queue";
        return false;
      }
    }
    // The frame of the page: the group's controllers, then the page's behaviours.
    main->Update(kStep);
    for (int i = 0; i < main->GetSubControllerCount(); ++i) main->GetSubController(i)->Update(kStep);
    if (pauseMenu != nullptr) pauseMenu->Update(kStep);
    page->Update(kStep);

    const bool started = race.RaceTime > 0.0f;
    if (started && run.lightsOut < 0) run.lightsOut = frame;
    CZL_BaseVehicle* player = vehicles.GetItem(0);
    CAbsVehicleResults* own = player->GetPlayResults();
    bool all = true;
    for (int i = 0; i < kRiders; ++i) {
      CAbsVehicleResults* r = vehicles.GetItem(i)->GetPlayResults();
      if (r != nullptr && (r->bFinish || r->m_bFinishedOnTrack) && lineTime[i] < 0.0f) {
        lineTime[i] = r->m_LapEndRaceTime[0];
      }
      all = all && lineTime[i] >= 0.0f;
    }

    // What the HUD shows this frame.
    Widgets::DataView::IModel* view = hud->GetDataView();
    auto text = [&](const char* name) {
      TextLib::TextEntry entry;
      Screens::ReadValueAt(view, name, entry);
      return entry;
    };
    auto number = [&](const char* name) {
      int value = -1;
      Screens::ReadValueAt(view, name, value);
      return value;
    };
    float progress = -1.0f;
    bool autodrive = false;
    Screens::ReadValueAt(view, "RaceProgress", progress);
    Screens::ReadValueAt(view, "IsInAutodrive", autodrive);
    auto* position = dynamic_cast<Widgets::Racing::Position*>(page->FindChild("HUD_position", false));
    auto* lapLabel = dynamic_cast<Widgets::Label*>(page->FindChild("HUD_lap", false));
    const RaceHudFeed& feed = hud->GetFeed();
    const Widgets::TimedPriorityQueueElement* message = feed.GetQueue().GetShown();
    const int waiting = feed.GetQueue().GetWaitingCount();
    auto* holeshot = dynamic_cast<Widgets::Racing::QueuedGenericEvent*>(page->FindChild("HUD_holeshot", false));
    if (holeshot != nullptr && waiting + (message != nullptr ? 1 : 0) > queuedBefore) {
      // A message joined the queue: the event slots are taken in turn.
      const int slot = static_cast<int>(run.messages.size());
      if (auto* element = holeshot->GetElement(slot)) run.messages.push_back(Shown(element->GetInfo().title));
    }
    queuedBefore = waiting + (message != nullptr ? 1 : 0);
    const std::string messageKey = std::to_string(waiting) + (message != nullptr ? "+1" : "");
    std::ostringstream line;
    line << frame << " pos " << Shown(text("Position")) << '/' << Shown(text("NumRiders")) << " lap " << number("CurrentLap")
         << '/' << number("NumLaps") << " ahead " << Shown(text("GapAhead")) << " behind " << Shown(text("GapBehind"))
         << " progress " << progress << " auto " << autodrive << " shown "
         << (position != nullptr ? Shown(position->GetYourPosition().GetText()) : "<none>") << " lap label "
         << (lapLabel != nullptr ? Shown(lapLabel->GetText()) : "<none>") << " message " << messageKey << " draw "
         << GetOverprintDrawCounter();
    run.frames.push_back(line.str());

    // The HUD against the race: the place and lap of the player's own results until his finish,
    // which the HUD keeps.
    const bool finished = own->bFinish || own->m_bFinishedOnTrack;
    auto disagree = [&](const std::string& what) {
      if (run.errors.size() < 20) run.errors.push_back(std::to_string(frame) + ": " + what + " | " + line.str());
    };
    if (started && run.playerFinished < 0 && !finished) {
      const std::string place = std::to_string(own->iPos + 1);
      if (Shown(text("Position")) != place) disagree("place " + place);
      if (position == nullptr || Shown(position->GetYourPosition().GetText()) != place) disagree("the place widget");
      if (number("CurrentLap") != std::min(own->iLap + 1, 1)) disagree("lap " + std::to_string(own->iLap + 1));
      if (Shown(text("NumRiders")) != std::to_string(kRiders) || number("NumLaps") != 1) disagree("field or laps");
      if (!(progress >= 0.0f && progress <= 1.0f)) disagree("progress");
      if (!autodrive && !race.Pause) disagree("the autopilot rides the player's bike: the HUD shows the autodrive");
    }
    if (finished && run.playerFinished < 0) {
      run.playerFinished = frame;
      run.playerPlace = own->iPos + 1;
      run.playerLap = own->fPrevLapTime;
      for (int i = 0; i < kRiders; ++i) {
        CAbsVehicleResults* r = vehicles.GetItem(i)->GetPlayResults();
        if (r != nullptr && r->iPos + 2 == run.playerPlace) run.gapToAhead = own->m_LapEndRaceTime[0] - r->m_LapEndRaceTime[0];
      }
    }
    if (run.playerFinished >= 0 && frame == run.playerFinished + 1) {
      run.finishPosition = Shown(text("Position"));
      run.finishGapAhead = Shown(text("GapAhead"));
      run.finishGapSeconds = Seconds(text("GapAhead"));
      if (progress != 1.0f) disagree("the finish is the whole race");
      if (auto* split = page->FindChild("HUD_split", false)) {
        if (auto* pos = dynamic_cast<Widgets::Label*>(split->FindChild("Pos", false))) run.splitPos = Shown(pos->GetText());
        if (auto* time = dynamic_cast<Widgets::Label*>(split->FindChild("Time", false))) run.splitSeconds = Seconds(time->GetText());
      }
    }

    // The player asks for the pause twenty seconds in; the pause menu opens over the race and its
    // way back resumes it two seconds later.
    if (run.lightsOut >= 0 && frame == run.lightsOut + kPauseAfterLights) {
      const char* request = "RACE_REQUEST_PAUSE_0";
      EventRegistry::GetInstance()->RaiseEvent("UI/EventConverted", nullptr, &request);
      run.pauseLabels = m_sink.labels;
      run.counterPaused = GetOverprintDrawCounter();
      run.racePaused = race.IsPaused();
      pausedAt = frame;
      heldLine = line.str().substr(line.str().find(' '));
      pauseMenu = Make("PauseDialogController");
    }
    if (pausedAt >= 0 && pauseMenu != nullptr && frame > pausedAt + 1) {
      // Nothing moves on the HUD while the race is paused (the frame number aside).
      const std::string now = line.str().substr(line.str().find(' '));
      const std::string before = heldLine;
      heldLine = now;
      if (now.substr(0, now.find(" draw")) != before.substr(0, before.find(" draw"))) run.heldWhilePaused = false;
    }
    if (pauseMenu != nullptr && frame == pausedAt + kPausedFrames) {
      pauseMenu->ProcessAction(ViewController::ActionName("BACK"), KIV::GVariant(), CObjectId());
      run.counterResumed = GetOverprintDrawCounter();
      run.resumed = !race.IsPaused();
      MemDelete(pauseMenu);
      pauseMenu = nullptr;
    }

    // The overtake box's clip plays for two seconds, then tells the queue it ended, as the movie's
    // frame labels do.
    if (static_cast<int>(overtakes.boxes.size()) > run.overtakeBoxes) {
      run.overtakeBoxes = static_cast<int>(overtakes.boxes.size());
      boxShownAt = frame;
    }
    if (boxShownAt >= 0 && frame == boxShownAt + 60 * kBoxSeconds) {
      overtakeQueue->HandleAction(CObjectId("ANIM_ENDED"), KIV::GVariant(), CObjectId());
      boxShownAt = -1;
    }

    const bool over = all && run.playerFinished >= 0 && frame >= run.playerFinished + 120;
    if (over) {
      for (int place = 0; place < 3; ++place) {
        for (int i = 0; i < kRiders; ++i) {
          if (vehicles.GetItem(i)->GetPlayResults()->iPos == place) run.podium.push_back(i);
        }
      }
      // The first three of the race on the finish box.
      if (auto* box = page->FindChild("HUD_standings", false)) {
        for (int r = 0; r < 3; ++r) {
          char row[16];
          Widgets::Hud::FormatRowName(row, sizeof(row), "Row", r);
          auto* widget = dynamic_cast<Widgets::Widget*>(box->FindChild(row, false));
          const char* current = widget != nullptr ? widget->GetState() : nullptr;
          const std::string state = current != nullptr ? current : "<none>";
          run.standingsState.push_back(state);
          run.standingsPos.push_back(LabelText(box, row, state.c_str(), "Pos"));
        }
      }
    }
    return !over;
  });
  m_bIdlePlayerAutopilot = false;
  for (const Overtakes::Pass& box : overtakes.boxes) {
    bool found = false;
    for (const Overtakes::Pass& pass : overtakes.passes) {
      found = found || (pass.frame <= box.frame && pass.first == box.first && pass.second == box.second);
    }
    if (!found) run.unmatchedBox += " " + std::to_string(box.frame);
  }
  for (const Overtakes::Pass& pass : overtakes.passes) run.overtakesOfPlayer += pass.first == 0 || pass.second == 0 ? 1 : 0;
  if (pauseMenu != nullptr) MemDelete(pauseMenu);
  if (main != nullptr) {
    main->ExitTree();
    main->ExitAll();
    MemDelete(main);
  }
  delete page;
  Layers::LayerManager::GetInstance()->ReleaseSharedDataView(CObjectId("RaceOverprintDataView"), CObjectId("Player0"));
  CAbsRaceSettings::GetMetadata()->GetInstancer()->Destroy(settings);
  return run;
}

TEST_F(RaceHudTest, TheHudFollowsTheFieldsRaceAndThePauseHidesItTheSameInTwoProcesses) {
  if (IsSkipped() || HasFatalFailure()) return;
  const Outcome run = RideWithTheHud();
  if (const char* path = std::getenv(kRecordFile)) {
    std::ofstream(path, std::ios::binary) << run.Record();
    return;
  }
  ASSERT_GE(run.lightsOut, 60) << "the lights take their time";
  ASSERT_GE(run.playerFinished, 0) << "the player is classified";
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);

  // At his finish: his place, the gap to the rider ahead at the line, his lap time and place on the
  // split box, all the race's.
  EXPECT_EQ(run.finishPosition, std::to_string(run.playerPlace));
  if (run.playerPlace > 1) {
    ASSERT_GT(run.gapToAhead, 0.0f);
    EXPECT_NEAR(run.finishGapSeconds, run.gapToAhead, 0.0015) << run.finishGapAhead;
  }
  EXPECT_EQ(run.splitPos, std::to_string(run.playerPlace));
  EXPECT_GT(run.playerLap, 10.0f) << "a lap of the sample track";
  EXPECT_NEAR(run.splitSeconds, run.playerLap, 0.0015);

  // The finish box: the first three over the line, in order, up to the player's own finish, which
  // clears the list for his results (ahead of the third, the rows after his stay empty); the
  // player's row marked when he is one.
  std::vector<std::string> rows;
  for (int r = 0; r < 3; ++r) rows.push_back(r < run.playerPlace ? std::to_string(r + 1) : "<none>");
  ASSERT_EQ(run.standingsPos, rows) << "the player finished " << run.playerPlace;
  ASSERT_EQ(run.podium.size(), 3u);
  for (int r = 0; r < 3; ++r) {
    const bool player = run.podium[r] == 0;
    EXPECT_EQ(run.standingsState[r].find("Player") != std::string::npos, player) << run.standingsState[r];
  }

  // The messages queued for the player: the hole shot, then his finish.
  EXPECT_EQ(run.messages, (std::vector<std::string>{Shown(TextLib::TextEntry::FromKey("HUD_HOLESHOT", 0)),
                                                    Shown(TextLib::TextEntry::FromKey("HUD_FINISHED", 0))}));
  // Every overtake box the HUD showed is one of the race's overtakes, and the race's overtakes of
  // the player reach it.
  EXPECT_EQ(run.unmatchedBox, "") << "boxes without an overtake of the race";
  if (run.overtakesOfPlayer > 0) {
    EXPECT_GE(run.overtakeBoxes, 1);
  }

  // The pause: asked for by the player's pad, it stops the race and hides the HUD; the HUD stands
  // still while paused and comes back with the race.
  EXPECT_EQ(run.pauseLabels, (std::vector<std::string>{"GOTO_PAUSE"}));
  EXPECT_TRUE(run.racePaused);
  EXPECT_EQ(run.counterPaused, 0) << "hidden through the draw counter";
  EXPECT_TRUE(run.heldWhilePaused);
  EXPECT_TRUE(run.resumed);
  EXPECT_EQ(run.counterResumed, 1) << "shown again on resume";

  // The same race and HUD in another process.
  const startuptest::SecondRun again = startuptest::RunAgainElsewhere(kRecordFile, "race-hud-XXXXXX");
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(startuptest::FirstDifference(run.Record(), again.record), "");
}

}  // namespace race_hud_startup
