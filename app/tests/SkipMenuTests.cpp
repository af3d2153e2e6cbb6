// The director's skip menu on the sample database: it resets the options, builds a quick race of
// the default choices and moves the director on at once.
#include <gtest/gtest.h>

#include <string>

#include "app/director/SkipMenu.h"
#include "flow/fsm/FSMMachine.h"
#include "flow/modes/QuickRaceMacroController.h"
#include "gamedata/tests/SampleDbTest.h"
#include "modules/MainMenuMacroController.h"

namespace skip_menu_tests {

// Where the director goes next: it records the label it was entered with.
class SkipMenuTarget : public CFSMState {
 public:
  void OnEnter(const char* parameter, DynamicMetadataClass* package) override {
    CFSMState::OnEnter(parameter, package);
    ++entries;
  }
  int entries = 0;
};

class SkipMenuTest : public gdtest::SampleDbTest {
 protected:
  // The base fixture comes first, since the skip menu builds its race from the sample database.
  // Both states are added and linked, and the initial one chosen, before Init starts the machine.
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    m_director.AddState(&m_skip);
    m_director.AddState(&m_next);
    // Any event leaves the skip menu: the director's tables decide where each one goes.
    m_skip.AddTransition("", nullptr, &m_next, nullptr, false, false);
    // This named event is the way back from the target, so a test can enter the skip menu a second
    // time on the same machine.
    m_next.AddTransition("SKIP_AGAIN", nullptr, &m_skip, nullptr, false, false);
    m_director.SetInitialState(&m_skip);
    m_director.Init();
  }
  // One frame ticks the director until Tick returns false, so a chain of state changes settles
  // within a single call. The limit of 16 ends the loop even if the states keep sending each other
  // on.
  void RunFrame() {
    for (int i = 0; i < 16 && m_director.Tick(0.016f); ++i) {
    }
  }

  CFSMMachine m_director;
  CSkipMenu m_skip;
  SkipMenuTarget m_next;
};

TEST_F(SkipMenuTest, AQuickRaceOfTheDefaultChoicesStartsAndTheDirectorMovesOn) {
  // Nine laps stand for options left over from earlier. They are set before the first tick, so the
  // 0 expected below can only come from a reset on entry.
  m_skip.GetRaceOptions().SetLapsCount(9);
  RunFrame();
  ASSERT_NE(m_skip.GetGameModeController(), nullptr);
  ASSERT_NE(m_skip.GetMainMenuController(), nullptr);
  QuickRaceMacroController* mode = m_skip.GetGameModeController();
  EXPECT_EQ(*mode->GetPlayerChoices().GetCategoryId(), CObjectId("MX1")) << "the database's first category";
  EXPECT_FALSE(mode->GetPlayerChoices().GetWeekendId().IsEmpty()) << "a weekend of the category's championship";
  EXPECT_FALSE(mode->GetPlayerChoices().GetTrackId().IsEmpty());
  EXPECT_EQ(m_skip.GetRaceOptions().GetLapsCount(), 0) << "the race options were reset";
  EXPECT_STRNE(m_skip.GetSentTransition(), "");
  EXPECT_EQ(m_next.entries, 1) << "the director left in the same frame";
  EXPECT_EQ(m_director.GetCurrentState(0), &m_next);
}

TEST_F(SkipMenuTest, EveryEntryBuildsANewGameModeAndKeepsTheMainMenu) {
  RunFrame();
  // The pointer is kept from the first entry and compared after the second, so a main menu
  // controller made anew beside the old one would be noticed.
  CMainMenuMacroController* menu = m_skip.GetMainMenuController();
  ASSERT_NE(menu, nullptr);
  // After the first frame the director rests in the target state, which is where this event has a
  // transition. The next frame passes through the skip menu and back, taking the entry count from
  // 1 to 2.
  ASSERT_TRUE(m_director.SetEvent("SKIP_AGAIN", 1, 0));
  RunFrame();
  EXPECT_EQ(m_skip.GetMainMenuController(), menu) << "made once";
  ASSERT_NE(m_skip.GetGameModeController(), nullptr);
  EXPECT_EQ(m_next.entries, 2);
}

// Three calls use two names, so two entries are expected: a repeated name adds a value to its
// entry instead of making another.
TEST(SkipMenuParameterHandlerTest, KeepsTheParametersSortedByKeyWithEveryValue) {
  CSkipMenu::DummyFSMParamHandler handler;
  handler.SetParameter("IsQuickMode", true);
  handler.SetParameter("IsFirstTime", false);
  handler.SetParameter("IsQuickMode", false);
  ASSERT_EQ(handler.GetEntryCount(), 2);
  EXPECT_LT(handler.GetKeyAt(0), handler.GetKeyAt(1));
  const KIV::CGrowableArray<bool>* quick = handler.Find("IsQuickMode");
  ASSERT_NE(quick, nullptr);
  // The values stay in the order of the calls, true and then false.
  ASSERT_EQ(quick->Count(), 2);
  EXPECT_TRUE((*quick)[0]);
  EXPECT_FALSE((*quick)[1]);
  EXPECT_EQ(handler.Find("Unknown"), nullptr);
  // The parameter set returned here holds one value for the name, and the later call wins: false.
  const FSMParameter* last = handler.GetParameters().Find("IsQuickMode");
  ASSERT_NE(last, nullptr);
  EXPECT_FALSE(last->Value);
}

}  // namespace skip_menu_tests
