// The gate selection before a motocross start: the riders' gates in grid order with random holes,
// the riders who have chosen and those still to choose, the gates the player may take, the player's
// three kinds of choice and the gate page's flags.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/elements/states/GateSelectionRaceState.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Hash.h"
#include "ui/pages/Page.h"

namespace gate_selection_tests {

using elementtest::kAI;
using elementtest::kHuman;

// SetClock() takes a plain function that can't carry state, so the value it returns lives in a
// global that tests set before Enter().
int64_t g_clockValue = 0;
int64_t TestClock() { return g_clockValue; }

// A page of the gate page's class.
class GatePage : public UI::Page {
 public:
  // The id is returned by reference, so it has to be a static that outlives the call.
  const KIV::uint64& GetClassId() const override {
    static const KIV::uint64 s_id = KIV::Hash64("GateSelectionPage");
    return s_id;
  }
};

// Stands between the state and the user interface. With page left null it acts as a race without a
// gate page, and bits keeps what the last set-up was given, one character per gate.
class FakePageAccess : public IGateSelectionPageAccess {
 public:
  UI::Page* FindGuiElementById(CAbsRace&, const CObjectId& id) override {
    // Answers for one id alone, so a lookup under another name would find no page and fail the
    // page tests.
    return id == CObjectId("GateSelection") ? page : nullptr;
  }
  void SetUpGates(UI::Page& p, CAbsRace&, const MarkerSection&, const KIV::CBitArray& selectable) override {
    EXPECT_EQ(&p, page);
    ++setUps;
    bits.clear();
    for (int i = 0; i < selectable.Count(); ++i) bits += selectable.Get(i) ? '1' : '0';
  }
  UI::Page* page = nullptr;
  int setUps = 0;
  std::string bits;
};

// Counts how often one event is raised while the object lives. The handler is bound to this
// address, so a counter must not be copied or moved.
class EventCounter {
 public:
  explicit EventCounter(const char* path) {
    m_handler.Subscribe(path);
    m_handler.Bind(this, &EventCounter::On);
  }
  void On() { ++count; }
  int count = 0;

 private:
  RegistryMethodHandler<EventCounter, void> m_handler;
};

class GateSelectionTest : public elementtest::ElementRaceTest {
 protected:
  void SetUp() override {
    g_clockValue = 123456789;
    GateSelectionRaceState::SetClock(&TestClock);
    SetGateSelectionPageAccess(&m_access);
  }
  // The state goes first because Release() needs the race, which the base class takes down. The
  // clock and page hooks are global and are reset last, before m_access itself is destroyed.
  void TearDown() override {
    if (m_state != nullptr) {
      m_state->Release(m_race.get());
      MemDelete(m_state);
      m_state = nullptr;
    }
    ElementRaceTest::TearDown();
    SetGateSelectionPageAccess(nullptr);
    GateSelectionRaceState::SetClock(nullptr);
  }

  // Riders in grid order (rider i at grid position i + 1) on a grid of gates markers 10 m apart;
  // the human rider is the one at humanIndex.
  void MakeRace(int riders, int humanIndex, int gates) {
    // A humanIndex that matches no rider, such as -1, gives a field of AI riders alone.
    std::vector<racetest::Rider> list;
    for (int i = 0; i < riders; ++i) list.push_back(i == humanIndex ? racetest::Rider{kHuman, 0} : racetest::Rider{kAI});
    Make(list);
    m_markers.Section.PushBack(MarkerSection());
    MarkerSection& grid = m_markers.Section.Back();
    grid.ID = CObjectId("StartingGrid");
    for (int i = 0; i < gates; ++i) {
      Marker marker;
      // The gate number is stored in z as 10 * i, which StandsOn() divides by 10 again; the two
      // must change together.
      marker.Position = {0.0f, 0.0f, 10.0f * static_cast<float>(i)};
      marker.Direction = {1.0f, 0.0f, 0.0f};
      grid.Point.PushBack(marker);
    }
    m_race->m_pMarkers = &m_markers;
    auto* settings = MemNew<StartingGridRaceElement::Settings>();
    // The zone, these settings and the element's config all carry the id "StartingGrid", which
    // ties them together.
    settings->Id = CObjectId("StartingGrid");
    for (int i = 0; i < riders; ++i) {
      StartingGridRaceElement::StartingOrderEntry entry;
      entry.Participant = D(i).GetParticipantHashId();
      entry.Position = i + 1;
      settings->StartingOrder.PushBack(entry);
    }
    m_settings->AddRaceElement(settings);
    m_gridConfig.Name = CObjectId("StartingGrid");
    KIV::CGrowableArray<RaceElement::Config*> configs;
    configs.PushBack(&m_gridConfig);
    m_race->BareFsm().GetElements().CreateElements(configs, m_race.get());
    configs.Free();
  }

  // The first call creates and initialises the state; later ones activate the same object again,
  // so one race can be drawn with many clock values. Tests that build a new race must delete the
  // state and reset m_state first.
  GateSelectionRaceState& Enter(int start, int minHoles, int maxHoles) {
    m_config.Name = CObjectId("GateSelection");
    m_config.HolesStartPosition = start;
    m_config.MinHolesCount = minHoles;
    m_config.MaxHolesCount = maxHoles;
    if (m_state == nullptr) {
      m_state = static_cast<GateSelectionRaceState*>(m_config.CreateElement());
      m_state->Init(&m_config, nullptr, m_race.get());
    }
    m_state->Activate(nullptr);
    return *m_state;
  }

  // The gates as rider numbers, "-" for an empty gate: "0 1 - 2".
  std::string Gates() const {
    // Gates hold starting-order entries, not riders, so each one is traced back to a rider number
    // by its participant id.
    std::string out;
    for (const GateSelectionRaceState::Gate gate : m_state->GetGates()) {
      if (!out.empty()) out += ' ';
      out += gate == nullptr ? std::string("-") : std::to_string(RiderOf(gate->Participant));
    }
    return out;
  }
  int RiderOf(const CObjectId& participant) const {
    for (int i = 0; i < m_race->GetParticipantCount(); ++i) {
      if (m_race->VehicleData[i]->GetParticipantHashId() == participant) return i;
    }
    return -1;
  }
  // The gate the rider stands on, from where the grid put it.
  int StandsOn(int rider) { return static_cast<int>(CZL_PlayComponent::Of(V(rider))->StartingPosition.z / 10.0f); }
  std::string Standing(int riders) {
    std::string out;
    for (int i = 0; i < riders; ++i) out += (i > 0 ? " " : "") + std::to_string(StandsOn(i));
    return out;
  }

  Markers m_markers;
  // The race elements and the state are given pointers to these configs, so they are members and
  // not locals of MakeRace() or Enter().
  StartingGridRaceElement::Config m_gridConfig;
  GateSelectionRaceState::Config m_config;
  GateSelectionRaceState* m_state = nullptr;
  FakePageAccess m_access;
};

TEST_F(GateSelectionTest, CountsThatOpenNoHole) {
  struct Case {
    const char* name;
    int riders, gates, start, min, max;
    const char* expected;
  };
  // Each case has its own reason to stay at zero holes: counts of 0, a contradictory range, no
  // free gate, or a start beyond the last rider (six riders have positions 0 to 5). The last one
  // uses the largest 32-bit counts, where adding anything to them would overflow; a full grid must
  // cap them to 0.
  const Case cases[] = {
      {"the defaults", 6, 8, 5, 0, 0, "0 1 2 3 4 5 - -"},
      {"min above max", 6, 8, 0, 3, 2, "0 1 2 3 4 5 - -"},
      {"a full grid", 6, 6, 0, 3, 3, "0 1 2 3 4 5"},
      {"a start at the vehicle count", 6, 8, 6, 2, 2, "0 1 2 3 4 5 - -"},
      {"a start past the vehicle count", 6, 8, 40, 2, 2, "0 1 2 3 4 5 - -"},
      {"a huge count on a full grid", 4, 4, 0, 2147483646, 2147483647, "0 1 2 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeRace(c.riders, 0, c.gates);
    Enter(c.start, c.min, c.max);
    EXPECT_EQ(Gates(), c.expected);
    // The state is released while its race still exists, then the race and the markers go. A zone
    // left behind would give the next case two called "StartingGrid".
    m_state->Release(m_race.get());
    MemDelete(m_state);
    m_state = nullptr;
    Clear();
    m_markers.Section.Clear();
  }
}

TEST_F(GateSelectionTest, HolesOpenBetweenTheCountsAndNeverMoveTheRidersBeforeTheirStart) {
  // Nine gates for six riders leave three free, just enough for the maximum of three holes.
  MakeRace(6, 0, 9);
  std::set<int> counts;
  for (int clock = 1; clock <= 60; ++clock) {
    g_clockValue = clock * 7919;
    Enter(3, 1, 3);
    const std::string gates = Gates();
    EXPECT_EQ(gates.substr(0, 5), "0 1 2") << gates;  // the riders before position 3 keep their gates
    int last = 0;
    for (int i = 0; i < m_state->GetGates().Count(); ++i) last = m_state->GetGates()[i] != nullptr ? i : last;
    // Without holes rider 5 stands on gate 5. If the last occupied gate is 7, two holes were
    // opened in front of him.
    counts.insert(last - 5);  // every hole moves the last rider one gate back
    EXPECT_EQ(RiderOf(m_state->GetGates()[last]->Participant), 5);
  }
  // Over the 60 clock values each count must turn up, both limits included.
  EXPECT_EQ(counts, (std::set<int>{1, 2, 3}));
}

TEST_F(GateSelectionTest, FromPositionZeroAHoleCanMoveEveryRider) {
  MakeRace(4, 1, 6);
  // Depends on the draw, so clock values are tried until the single hole falls on gate 0 and
  // pushes all four riders back by one.
  bool firstGateOpened = false;
  for (int clock = 1; clock <= 200 && !firstGateOpened; ++clock) {
    g_clockValue = clock;
    Enter(0, 1, 1);
    firstGateOpened = Gates() == "- 0 1 2 3 -";
  }
  EXPECT_TRUE(firstGateOpened);
}

TEST_F(GateSelectionTest, TheSameClockValueGivesTheSameHoles) {
  MakeRace(8, 0, 12);
  g_clockValue = 0x123456789ALL;
  Enter(2, 2, 4);
  const std::string first = Gates();
  std::set<std::string> others;
  // Ten other draws need to give just two different results, since single draws may well coincide.
  for (int clock = 1; clock <= 10; ++clock) {
    g_clockValue = 0x123456789ALL + clock * 1000;
    Enter(2, 2, 4);
    others.insert(Gates());
  }
  g_clockValue = 0x123456789ALL;
  Enter(2, 2, 4);
  EXPECT_EQ(Gates(), first);
  EXPECT_GT(others.size(), 1u);  // other clock values draw other holes
  // The halves of the clock value are 5 and 3, and 5 XOR 3 is 6, where a sum would give 8. Both
  // halves thus have a part in the seed.
  EXPECT_EQ(GateSelectionRaceState::SeedFromClock(0x0000000500000003LL), 6);
}

TEST_F(GateSelectionTest, TheRidersBeforeThePlayerStandOnTheirGatesAndTheOthersWait) {
  MakeRace(5, 2, 7);
  EventCounter placed("Race/VehiclesPlacedOnGates");
  GateSelectionRaceState& state = Enter(5, 0, 0);
  EXPECT_EQ(state.GetPlayerGate(), 2);
  // The grid gives every rider a position, also those still waiting; they are merely inactive and
  // invisible until their turn.
  EXPECT_EQ(Standing(5), "0 1 2 3 4");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(V(i).IsActive, i < 2);
    EXPECT_EQ(V(i).IsVisible, i < 2);
  }
  // The player's gate, every later one and the empty ones; bit 7 is the extra bit past the gates.
  EXPECT_EQ(m_access.bits, "");  // no page yet: nothing to set up
  std::string bits;
  for (int i = 0; i < state.GetSelectableGates().Count(); ++i) bits += state.GetSelectableGates().Get(i) ? '1' : '0';
  // Gates 0 and 1 are taken by riders ahead of the player and are refused, gates 2 to 6 are open
  // to him, and the eighth bit stays 0.
  EXPECT_EQ(bits, "00111110");
  EXPECT_EQ(placed.count, 1);
  // Gate 5 is empty, so the choice moves the player alone before Deactivate() wakes the riders who
  // were waiting.
  state.PlaceHumanOnGate(5);
  state.Deactivate(nullptr);  // the choice over: every rider on a gate rides
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(V(i).IsActive && V(i).IsVisible) << i;
}

TEST_F(GateSelectionTest, EmptyGatesBeforeThePlayerAreSelectable) {
  MakeRace(5, 4, 7);
  bool seen = false;
  for (int clock = 1; clock <= 100 && !seen; ++clock) {
    g_clockValue = clock;
    Enter(0, 1, 1);
    // Read again for each draw: the player is the last rider, and a hole in front of him moves his
    // gate from 4 to 5.
    const int player = m_state->GetPlayerGate();
    for (int i = 0; i < player; ++i) {
      const bool empty = m_state->GetGates()[i] == nullptr;
      EXPECT_EQ(m_state->GetSelectableGates().Get(i), empty) << Gates();
      seen = seen || empty;
    }
  }
  // Guards against a run in which no hole ever fell before the player, which would leave the
  // empty-gate case untested.
  EXPECT_TRUE(seen);
}

TEST_F(GateSelectionTest, ThePlayersThreeChoices) {
  struct Case {
    const char* name;
    int gate;
    const char* gates;
    const char* standing;  // riders 0..4
  };
  // Player = rider 1 at gate 1; gates 5 and 6 empty.
  const Case cases[] = {
      {"an empty gate", 5, "0 - 2 3 4 1 -", "0 5 2 3 4"},
      {"the gate of the rider behind", 2, "0 2 1 3 4 - -", "0 2 1 3 4"},
      {"an occupied gate further back", 4, "0 2 3 4 1 - -", "0 4 1 2 3"},
      {"the player's own gate", 1, "0 1 2 3 4 - -", "0 1 2 3 4"},
      {"a gate past the list", 7, "0 1 2 3 4 - -", "0 1 2 3 4"},
      {"a negative gate", -1, "0 1 2 3 4 - -", "0 1 2 3 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeRace(5, 1, 7);
    EventCounter human("Race/HumanPlacedOnGate");
    GateSelectionRaceState& state = Enter(5, 0, 0);
    state.PlaceHumanOnGate(c.gate);
    EXPECT_EQ(Gates(), c.gates);
    EXPECT_EQ(Standing(5), c.standing);
    // This remains the gate the player had before choosing; the choice itself is in
    // GetSelectedGate().
    EXPECT_EQ(state.GetPlayerGate(), 1);
    const bool valid = c.gate >= 0 && c.gate < 7;
    EXPECT_EQ(human.count, valid ? 1 : 0);
    if (valid) {
      EXPECT_EQ(state.GetSelectedGate(), c.gate);
    }
    m_state->Release(m_race.get());
    MemDelete(m_state);
    m_state = nullptr;
    Clear();
    m_markers.Section.Clear();
  }
}

TEST_F(GateSelectionTest, WithoutALocalHumanNobodyIsPlaced) {
  MakeRace(3, -1, 4);
  EventCounter placed("Race/VehiclesPlacedOnGates");
  // A valid page is on offer, so the null GetGatePage() below is due to the missing player and not
  // to a missing page.
  GatePage page;
  m_access.page = &page;
  GateSelectionRaceState& state = Enter(5, 0, 0);
  EXPECT_EQ(state.GetPlayerGate(), GateSelectionRaceState::kNoPlayerGate);
  EXPECT_EQ(placed.count, 0);
  EXPECT_EQ(m_access.setUps, 0);
  EXPECT_EQ(state.GetGatePage(), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(V(i).IsActive);
  state.PlaceHumanOnGate(0);  // no player gate: nothing moves
  EXPECT_EQ(Gates(), "0 1 2 -");
}

TEST_F(GateSelectionTest, TheGatePageIsShownAndTakesInputWhenTold) {
  MakeRace(4, 1, 5);
  GatePage page;
  m_access.page = &page;
  GateSelectionRaceState& state = Enter(5, 0, 0);
  EXPECT_EQ(state.GetGatePage(), &page);
  // The page is shown at once but ignores input until the BeginInput event, and leaving the state
  // takes back both flags.
  EXPECT_FALSE(page.Enabled);
  EXPECT_TRUE(page.Visible);
  EXPECT_EQ(m_access.setUps, 1);
  // Five gates and one extra bit: gate 0 belongs to the rider ahead, gates 1 to 4 can be chosen,
  // the last bit is 0.
  EXPECT_EQ(m_access.bits, "011110");
  EventRegistry::GetInstance()->RaiseEvent("Race/GateSelection/BeginInput", nullptr, nullptr);
  EXPECT_TRUE(page.Enabled);
  EXPECT_TRUE(page.Visible);
  state.Deactivate(nullptr);
  EXPECT_FALSE(page.Enabled);
  EXPECT_FALSE(page.Visible);
}

TEST_F(GateSelectionTest, APageOfAnotherClassOrNoGridZone) {
  MakeRace(3, 0, 4);
  // It is found under the right id but is not of the gate page's class, so the state must leave it
  // alone.
  UI::Page other;
  m_access.page = &other;
  EventCounter placed("Race/VehiclesPlacedOnGates");
  Enter(5, 0, 0);
  EXPECT_EQ(m_state->GetGatePage(), nullptr);
  EXPECT_TRUE(other.Enabled);  // untouched
  EXPECT_EQ(placed.count, 1);  // the riders are placed all the same
  GatePage page;
  m_access.page = &page;
  m_race->m_pMarkers = nullptr;  // no "StartingGrid" zone: the page shows without gates
  Enter(5, 0, 0);
  EXPECT_EQ(m_state->GetGatePage(), &page);
  EXPECT_TRUE(page.Visible);
  // Zero across both entries: the first had no usable page, the second had a page but no zone to
  // set it up with.
  EXPECT_EQ(m_access.setUps, 0);
}

}  // namespace gate_selection_tests
