// Automation files read into descriptors and built into automations: case of element names, templates,
// unknown types, value widths, later files and later registrations winning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/automation/Automation.h"
#include "flow/automation/AutomationFactory.h"
#include "flow/automation/AutomationInputAction.h"
#include "flow/automation/AutomationManager.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/TextXmlFiles.h"

namespace automationfactorytest {

// Gives each test its own text files and a new factory and manager, so registrations, descriptors
// and built automations do not carry over from one test to the next.
class AutomationFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, though TearDown still runs.
    ASSERT_TRUE(m_files.Begin(true));
    KIV::TSingleton<AutomationManager>::DestroyInstance();
    KIV::TSingleton<AutomationFactory>::DestroyInstance();
    // The factory was just destroyed, so this call works on a new one, which needs the framework's
    // classes registered before a list is loaded.
    Factory()->RegisterProperties();
  }
  void TearDown() override {
    KIV::TSingleton<AutomationManager>::DestroyInstance();
    KIV::TSingleton<AutomationFactory>::DestroyInstance();
    // The files go last, after both singletons that may have read them.
    m_files.End();
  }

  static AutomationFactory* Factory() { return AutomationFactory::GetInstance(); }
  static AutomationManager* Manager() { return AutomationManager::GetInstance(); }

  // Copies the names into strings, so that one comparison checks text, order and number of
  // children together.
  static std::vector<std::string> ChildNames(const Descriptor* descriptor) {
    std::vector<std::string> names;
    for (int i = 0; i < descriptor->GetChildCount(); ++i) names.push_back(descriptor->GetChild(i)->GetName().c_str());
    return names;
  }
  static std::vector<std::string> ActionNames(const AutomationSequence* sequence) {
    std::vector<std::string> names;
    for (int i = 0; i < sequence->GetActionCount(); ++i) names.push_back(sequence->GetAction(i)->GetName());
    return names;
  }

  xmltest::TextXmlFiles m_files;
};

TEST_F(AutomationFileTest, ListReadsEveryFileAndLaterAutomationsReplaceEarlierOnes) {
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/automation/List.xml"));
  EXPECT_NE(Factory()->FindAutomation(CObjectId("MainMenu")), nullptr) << "a lower-case element name counts";
  EXPECT_EQ(Factory()->FindAutomation(CObjectId("Dropped")), nullptr) << "a type without creator is dropped";
  EXPECT_EQ(Factory()->FindAutomation(CObjectId("BackSequence")), nullptr) << "a sequence is no automation";
  // The descriptor set holds more than the automations: FindAutomation passes over the sequence,
  // while templates can still be found here.
  EXPECT_NE(Factory()->GetDescriptorSet().Find(CObjectId("BackSequence")), nullptr) << "but stays a template";
  const Descriptor* options = Factory()->FindAutomation(CObjectId("Options"));
  ASSERT_NE(options, nullptr);
  // "Late" alone shows that the later "Options" replaces the earlier one whole; merged children
  // would give a longer list.
  EXPECT_EQ(ChildNames(options), std::vector<std::string>({"Late"}));
  // "MainMenu" and "Options" are the two; the dropped type and the sequence are not counted.
  EXPECT_EQ(Factory()->GetAutomationCount(), 2);

  // Enabling builds the automations from the factory's descriptors, so the manager's count must
  // match the factory's.
  Manager()->Enable(nullptr);
  EXPECT_EQ(Manager()->GetAutomations().Count(), 2);
  const Automation* built = Manager()->Find(CObjectId("Options"));
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(built->GetEventCount(), 1);
  EXPECT_EQ(built->GetEvent(0)->GetId(), CObjectId("Late"));
}

TEST_F(AutomationFileTest, BuildsTheTreeWithTemplatesPropertiesAndWithoutUnknownTypes) {
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/automation/List.xml"));
  const Descriptor* mainMenu = Factory()->FindAutomation(CObjectId("MainMenu"));
  ASSERT_NE(mainMenu, nullptr);
  KIV::CGrowableArray<const char*> notes;
  mainMenu->GetValues("Note", notes);
  ASSERT_EQ(notes.Count(), 1);
  // The cut is checked on the descriptor, before anything is built from it.
  EXPECT_EQ(std::string(notes[0]), std::string(63, 'x')) << "values under an automation are cut to 63";

  Manager()->Enable(nullptr);
  Automation* automation = Manager()->Find(CObjectId("MainMenu"));
  ASSERT_NE(automation, nullptr);
  EXPECT_STREQ(automation->GetName(), "MainMenu");
  ASSERT_EQ(automation->GetEventCount(), 1);
  const AutomationEvent* event = automation->GetEvent(0);
  ASSERT_EQ(event->GetSequenceCount(), 2);

  // The templated sequence takes the template's type (its own Type is ignored), its properties and
  // its actions next to its own.
  const AutomationSequence* templated = event->GetSequence(0);
  EXPECT_STREQ(templated->GetName(), "Templated");
  // Comes from the template; the plain sequence below, which sets no value, shows -1 instead.
  EXPECT_EQ(templated->GetNumExecutions(), 1);
  EXPECT_EQ(ActionNames(templated), std::vector<std::string>({"Wait", "Back"}));
  EXPECT_FLOAT_EQ(templated->GetAction(0)->GetDelay(), 2.0f);
  // The cast checks the class that was really built, since the name alone would also match a plain
  // action.
  const auto* back = dynamic_cast<const AutomationInputAction*>(templated->GetAction(1));
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->GetActionName(), "BACK");
  EXPECT_EQ(back->GetActionId(), CObjectId("BACK"));

  const AutomationSequence* plain = event->GetSequence(1);
  EXPECT_EQ(plain->GetNumExecutions(), -1) << "the default";
  // Indices close up after the unknown type is left out, so "Press" is at index 2, which the
  // creator test below relies on as well.
  EXPECT_EQ(ActionNames(plain), std::vector<std::string>({"First", "Context", "Press"})) << "the ghost is gone";
  const auto* context = dynamic_cast<const AutomationActionCreateMemoryContext*>(plain->GetAction(1));
  ASSERT_NE(context, nullptr);
  EXPECT_STREQ(context->GetContextName(), "Menus");
  EXPECT_FLOAT_EQ(context->GetDelay(), 0.5f) << "the base action's properties reach the derived class";
  const auto* press = dynamic_cast<const AutomationInputAction*>(plain->GetAction(2));
  ASSERT_NE(press, nullptr);
  // All 100 characters survive because the limit here is 127; under the limit of an automation's
  // own values only 63 would be left.
  EXPECT_EQ(std::string(press->GetActionName()), std::string(100, 'x')) << "values under an action keep 127";
  EXPECT_EQ(press->GetDevice(), 2);
  // The property is present in the file but leaves the member at its initial 0.
  EXPECT_EQ(press->GetNumRepeats(), 0u) << "%NULL_VALUE% sets nothing";
  EXPECT_STREQ(press->GetActionMap(), "FLINX_MENU_SCRIPT");
}

TEST_F(AutomationFileTest, AListThatDoesNotOpenReadsNothing) {
  EXPECT_FALSE(Factory()->LoadDescriptorList("data/automation/NoSuchList.xml"));
  EXPECT_EQ(Factory()->GetAutomationCount(), 0);
  Manager()->Enable(nullptr);
  // Enabling succeeds with nothing to build, so an empty factory is not an error for the manager.
  EXPECT_TRUE(Manager()->IsEnabled());
  EXPECT_EQ(Manager()->GetAutomations().Count(), 0);
}

// A class that stands for the input action, to see whose creator runs.
class LaterInputAction : public AutomationInputAction {
 public:
  explicit LaterInputAction(const char* name) : AutomationInputAction(name) {}
  // Has the signature RegisterAction expects. The class declares no identifier of its own, so it
  // is registered under its parent's.
  static AutomationAction* Create(const char* name) { return MemNew<LaterInputAction>(name); }
};

TEST_F(AutomationFileTest, TheLastCreatorRegisteredUnderAnIdentifierIsCalled) {
  // The fixture has already registered the framework's creator under this identifier, so this
  // second registration must win over it.
  Factory()->RegisterAction(&LaterInputAction::Create, AutomationInputAction::s_ClassID.GetId());
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/automation/List.xml"));
  Manager()->Enable(nullptr);
  const AutomationSequence* plain = Manager()->Find(CObjectId("MainMenu"))->GetEvent(0)->GetSequence(1);
  const auto* press = dynamic_cast<const LaterInputAction*>(plain->GetAction(2));
  ASSERT_NE(press, nullptr);
  EXPECT_EQ(press->GetDevice(), 2) << "the class's properties still apply";

  // Registering the framework's creators again puts them back.
  Factory()->RegisterProperties();
  AutomationFactory::AutomationMap rebuilt;
  // Built again from the descriptors already loaded, without reading the files anew: the creator
  // is chosen when an automation is built, not when its file is read.
  Factory()->BuildAll(rebuilt);
  const AutomationAction* again = rebuilt.Find(CObjectId("MainMenu"))[0]->GetEvent(0)->GetSequence(1)->GetAction(2);
  EXPECT_EQ(dynamic_cast<const LaterInputAction*>(again), nullptr);
  // Needed next to the check above, which a missing or wholly different action would pass too.
  EXPECT_NE(dynamic_cast<const AutomationInputAction*>(again), nullptr);
  // This map belongs to the test and not to the manager, so its automations are deleted here,
  // before the map lets go of the pointers.
  for (auto& entry : rebuilt) MemDelete(entry.value);
  rebuilt.Free();
}

// Checks the exact set of property names each class accepts, inherited ones included: the input
// action has five of its own and three from the base action, eight in all.
TEST_F(AutomationFileTest, PropertiesOfTheFrameworkClasses) {
  struct Case {
    const ClassID* classId;
    std::vector<const char*> accepted;
  };
  const std::vector<Case> cases = {
      {&AutomationSequence::s_ClassID, {"NumExecutions"}},
      {&AutomationAction::s_ClassID, {"Delay", "RepeatDelay", "NumRepeats"}},
      {&AutomationInputAction::s_ClassID,
       {"ActionMap", "Action", "InputType", "Device", "ActionPressTime", "Delay", "RepeatDelay", "NumRepeats"}},
      {&AutomationActionCreateMemoryContext::s_ClassID, {"ContextName", "Delay", "RepeatDelay", "NumRepeats"}},
  };
  const CPropertiesRegister& properties = Factory()->GetPropertiesRegister();
  for (const Case& c : cases) {
    const CPropertiesRegister::PropertyMap* map = properties.FindMap(c.classId->GetId());
    ASSERT_NE(map, nullptr);
    // The equal count rules out extra names and the lookups below rule out missing ones; together
    // they fix the set.
    EXPECT_EQ(map->Count(), static_cast<int>(c.accepted.size()));
    for (const char* name : c.accepted) EXPECT_GE(map->Find(CObjectId(name)), 0) << name;
  }
  // A class without properties has no map at all, rather than an empty one.
  EXPECT_EQ(properties.FindMap(AutomationEvent::s_ClassID.GetId()), nullptr) << "the plain event has none";
}

}  // namespace automationfactorytest
