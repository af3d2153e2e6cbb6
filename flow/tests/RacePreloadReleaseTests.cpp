// What a race controller's release lets go of: the race's preload context unless another race
// follows, and the menus' contexts unless it comes back from a race.
#include <gtest/gtest.h>

#include <string>

#include "flow/macro/BaseRaceMacroController.h"
#include "gamelibs/loading/DefaultMenuResourcesPreload.h"

namespace race_preload_release_tests {

// Answers CONTEXT_MENU as its menu context and carries the preload module, so the release is
// judged against a second controller that is still alive.
class MenuController : public CMacroController {
 public:
  MenuController() : CMacroController(nullptr) {}
  bool GetMenuContext(CObjectId& out) const override {
    out = CObjectId("CONTEXT_MENU");
    return true;
  }
};

// One row: the direction given to the race, then whether the race and menu contexts are still
// preloaded afterwards. A null direction stands for an empty identifier.
struct ReleaseCase {
  const char* direction;
  bool raceKept;
  bool menuKept;
};

class RacePreloadReleaseTest : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(RacePreloadReleaseTest, TheDirectionOfTheRaceDecidesWhichContextsGo) {
  const ReleaseCase& c = GetParam();
  MenuController menu;
  DefaultMenuResourcesPreload preload;
  ASSERT_TRUE(menu.AddModule(&preload));
  KIV::CGrowableArray<CObjectId> contexts;
  contexts.PushBack(CObjectId("CONTEXT_COMMON"));
  contexts.PushBack(CObjectId("CONTEXT_MENU"));
  contexts.PushBack(CObjectId("CONTEXT_RACE"));
  ASSERT_TRUE(preload.PreloadSets(contexts, false));
  {
    // The inner block destroys the race controller before the checks, so they see the result of
    // ReleaseRace and of the destructor together.
    OfflineRaceMacroController race(nullptr);
    race.SetRaceDirection(c.direction != nullptr ? CObjectId(c.direction) : CObjectId());
    race.ReleaseRace();
  }
  EXPECT_EQ(preload.IsPreloaded(CObjectId("CONTEXT_RACE")), c.raceKept);
  EXPECT_EQ(preload.IsPreloaded(CObjectId("CONTEXT_MENU")), c.menuKept);
  EXPECT_TRUE(preload.IsPreloaded(CObjectId("CONTEXT_COMMON"))) << "no controller reports the common context";
  // The module is a local declared after the controller and is destroyed first, so it is taken out
  // while both still exist.
  menu.RemoveModule(&preload);
}

INSTANTIATE_TEST_SUITE_P(Directions, RacePreloadReleaseTest,
                         ::testing::Values(ReleaseCase{"ToRace", true, false}, ReleaseCase{"FromRace", false, true},
                                           ReleaseCase{nullptr, false, false}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) {
                           // The null test comes first because a std::string cannot be built from
                           // a null pointer.
                           return std::string(info.param.direction != nullptr ? info.param.direction : "Neither");
                         });

}  // namespace race_preload_release_tests
