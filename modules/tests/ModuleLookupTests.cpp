// Game modules found along the chain of macro controllers: an inner phase sees the outer phases'
// services and hides those it registers itself; an outer phase never sees an inner one's.
#include <gtest/gtest.h>

#include <memory>

#include "flow/macro/MacroController.h"
#include "modules/Module.h"

namespace module_lookup_tests {

// Builds two macro controllers one after the other and asks each which module answers to a class
// id. The chain comes from the order of construction: both controllers get a null argument, yet
// the later one finds what the earlier one holds. Lookups go by the interface's id, and the small
// implementation classes exist only to be registered under it. The modules live on the test's
// stack, so the checks after a controller is gone still read valid objects.
class ILookupOptionsModule : public IModule {
 public:
  static const ClassID s_ClassID;
  virtual int Units() const = 0;
};
const ClassID ILookupOptionsModule::s_ClassID("ILookupOptionsModule", &IModule::s_ClassID);

class ILookupRaceOptionsModule : public IModule {
 public:
  static const ClassID s_ClassID;
};
const ClassID ILookupRaceOptionsModule::s_ClassID("ILookupRaceOptionsModule", &IModule::s_ClassID);

class LookupOptionsModule : public ILookupOptionsModule {
 public:
  static const ClassID s_ClassID;
  explicit LookupOptionsModule(int units) : m_units(units) {}
  const ClassID& GetClassID() const override { return s_ClassID; }
  int Units() const override { return m_units; }

 private:
  // Tells two modules of the same interface apart: 1 for the outer controller's, 2 for the inner
  // one's.
  int m_units;
};
const ClassID LookupOptionsModule::s_ClassID("LookupOptionsModule", &ILookupOptionsModule::s_ClassID);

class LookupRaceOptionsModule : public ILookupRaceOptionsModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
};
const ClassID LookupRaceOptionsModule::s_ClassID("LookupRaceOptionsModule", &ILookupRaceOptionsModule::s_ClassID);

TEST(ModuleLookupTests, AnInnerControllerSeesOuterModulesAndHidesThoseItRegistersAgain) {
  LookupOptionsModule menuOptions(1);
  CMacroController mainMenu(nullptr);
  mainMenu.AddModule(&menuOptions);

  LookupRaceOptionsModule raceOptions;
  LookupOptionsModule modeOptions(2);
  auto gameMode = std::make_unique<CMacroController>(nullptr);
  gameMode->AddModule(&raceOptions);
  EXPECT_EQ(gameMode->FindModule(ILookupOptionsModule::s_ClassID), &menuOptions) << "found in the older controller";
  EXPECT_EQ(mainMenu.FindModule(ILookupRaceOptionsModule::s_ClassID), nullptr) << "never in a newer one";
  // raceOptions is registered and its GetClassID returns this very id, but a module is found by
  // its interface's id.
  EXPECT_EQ(gameMode->FindModule(LookupRaceOptionsModule::s_ClassID), nullptr) << "not by the implementation";

  // Added only after the first lookups, so the same interface id answers with menuOptions before
  // this line and with modeOptions after it.
  gameMode->AddModule(&modeOptions);
  ILookupOptionsModule* found = FindModuleOf<ILookupOptionsModule>(gameMode.get());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Units(), 2) << "the newer controller's module hides the older one's";
  EXPECT_EQ(mainMenu.FindModule(ILookupOptionsModule::s_ClassID), &menuOptions);

  // The modules outlive the controller here: they are left alone when it goes.
  gameMode.reset();
  // The controller clears the module's back pointer as it goes, so the module keeps no link to a
  // dead handler.
  EXPECT_EQ(modeOptions.handler, nullptr);
  EXPECT_EQ(FindModuleOf<ILookupOptionsModule>(&mainMenu), &menuOptions) << "the older module is found again";
  EXPECT_EQ(FindModuleOf<ILookupRaceOptionsModule>(&mainMenu), nullptr);
}

TEST(ModuleLookupTests, ALookupWithoutAHandlerFindsNothing) {
  EXPECT_EQ(FindModuleOf<ILookupOptionsModule>(nullptr), nullptr);

  // A module that was never added is no handler's business when it goes.
  CMacroController controller(nullptr);
  LookupOptionsModule registered(3);
  controller.AddModule(&registered);
  {
    LookupOptionsModule stray(4);
    // An unregistered module has a null handler, and a lookup through null gives null.
    EXPECT_EQ(FindModuleOf(stray.handler, ILookupOptionsModule::s_ClassID), nullptr);
  }
  // The stray module shares the registered one's interface, and its destruction at the brace above
  // must not unregister that one.
  EXPECT_EQ(controller.FindModule(ILookupOptionsModule::s_ClassID), &registered);
}

}  // namespace module_lookup_tests
