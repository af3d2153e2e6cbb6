/*
 * Checks a register that finds a setter by class identifier and property name, then hands it a
 * target object and a text. Recording setters log each call in one shared list and keep a shared
 * count of live instances, so tests can see which registration answered and whether ownership was
 * kept. The fixture gives every test a new register and deletes it before checking that count.
 * Properties reach derived classes only by copying, through Inherit or through a group of targets,
 * and a copy takes what is registered at that moment, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/ClassID.h"
#include "genericlib/properties/PropertiesRegister.h"

namespace {

// What the recording setters saw: which registration answered, on which object, with which text.
struct RecordedSetterCall {
  // A clone keeps the tag of its source, so a derived class's answer still names the base
  // registration it came from.
  std::string tag;
  // Compare this by address only: after Answer returns, it refers to a local variable that no
  // longer exists.
  void* target;
  std::string text;
};

// The list lives for the whole run, so calls from an earlier test stay in it until SetUp or a test
// clears it.
std::vector<RecordedSetterCall>& RecordedSetterCalls() {
  static std::vector<RecordedSetterCall> calls;
  return calls;
}

// Constructions minus destructions of RecordingSetter. A leaked setter leaves it too high, and one
// destroyed twice would leave it too low.
int& LiveRecordingSetters() {
  static int count = 0;
  return count;
}

// A setter that changes nothing on its target and only logs the call. The count depends on every
// constructor raising it and the destructor lowering it.
class RecordingSetter : public GSetFunctor {
 public:
  explicit RecordingSetter(const char* tag) : m_tag(tag) { ++LiveRecordingSetters(); }
  // Written out because the implicit copy constructor would not raise the count while the
  // destructor still lowers it: an original and its clone would end at -1. The target is copied
  // too, so a clone keeps its source's object until SetTargetObject is called on it.
  RecordingSetter(const RecordingSetter& other) : GSetFunctor(other), m_tag(other.m_tag), m_target(other.m_target) {
    ++LiveRecordingSetters();
  }
  ~RecordingSetter() override { --LiveRecordingSetters(); }

  // Appends, so a test can also check that a setter ran exactly once.
  void operator()(const char* text) override { RecordedSetterCalls().push_back({m_tag, m_target, text}); }
  void SetTargetObject(void* object) override { m_target = object; }
  // Uses the same helper as NewRecordingSetter, so clones and originals are created alike and the
  // register can dispose of both in one way.
  GSetFunctor* Clone() const override { return NewSetFunctor<RecordingSetter>(*this); }

 private:
  std::string m_tag;
  void* m_target = nullptr;
};

// The result is handed to InsertProperty, which takes ownership; a test must not delete it.
GSetFunctor* NewRecordingSetter(const char* tag) { return NewSetFunctor<RecordingSetter>(tag); }

// A single-parent chain and a class with two parents.
const ClassID kGrandParentClass("PRT_GrandParent", nullptr);
// Each class holds the address of its parent, so the parents are defined first.
const ClassID kParentClass("PRT_Parent", &kGrandParentClass);
const ClassID kChildClass("PRT_Child", &kParentClass);
const ClassID kOtherRootClass("PRT_OtherRoot", nullptr);
const ClassID kTwoParentsClass("PRT_TwoParents", &kParentClass, &kOtherRootClass);

// Base of all the tests here. Its helpers report what the register answers as a tag or a count, so
// most tests need not touch the log directly.
class PropertiesRegisterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordedSetterCalls().clear();
    // The check is against this starting value, not zero, so a leak in one test does not make the
    // later ones fail as well.
    m_liveAtStart = LiveRecordingSetters();
  }
  void TearDown() override {
    // The register has to go before the count is compared, since until then it still holds its
    // setters.
    delete m_register;
    m_register = nullptr;
    // The register owns every setter: none may be left behind, none destroyed twice.
    EXPECT_EQ(LiveRecordingSetters(), m_liveAtStart);
  }

  CPropertiesRegister& Register() { return *m_register; }

  // The tag of the setter that answers the class and property, "" when none does.
  std::string Answer(const ClassID& classId, const char* property, const char* text = "v") {
    // Empties the log first, so calls recorded before Answer are lost and the only one left is its
    // own. The result "?" means SetProperty reported success although no setter ran.
    RecordedSetterCalls().clear();
    int object = 0;
    if (!Register().SetProperty(classId.m_id, &object, CObjectId(property), text)) return "";
    return RecordedSetterCalls().empty() ? "?" : RecordedSetterCalls().back().tag;
  }

  // Gives -1 for a class with no map at all, which keeps it apart from a class whose map is empty.
  int PropertyCount(const ClassID& classId) {
    const CPropertiesRegister::PropertyMap* map = Register().FindMap(classId.m_id);
    return map != nullptr ? map->Count() : -1;
  }

  // Held by pointer so that TearDown can destroy it before the last check; a plain member would
  // outlive TearDown.
  CPropertiesRegister* m_register = new CPropertiesRegister();
  int m_liveAtStart = 0;
};

TEST_F(PropertiesRegisterTest, RegisteringANameTwiceKeepsOneEntryWithTheSecondSetterAndDefault) {
  Register().InsertProperty(kChildClass.m_id, "Name", NewRecordingSetter("first"), "one");
  // The second registration creates one setter and must destroy one, so the count has to return to
  // this value.
  const int liveAfterFirst = LiveRecordingSetters();
  Register().InsertProperty(kChildClass.m_id, "Name", NewRecordingSetter("second"), "two");
  EXPECT_EQ(LiveRecordingSetters(), liveAfterFirst);  // the displaced setter is gone
  ASSERT_EQ(PropertyCount(kChildClass), 1);
  EXPECT_EQ(Answer(kChildClass, "Name"), "second");
  const CPropertiesRegister::PropertyMap& map = *Register().FindMap(kChildClass.m_id);
  EXPECT_STREQ(map[0].defaultText.c_str(), "two");
}

TEST_F(PropertiesRegisterTest, MapsAndClassTableStaySortedByIdentifier) {
  // The names are in no particular order, so the maps cannot end up sorted just by insertion
  // order.
  const char* names[] = {"Visible", "Alpha", "Position", "Enabled", "Text", "Z", "A1", "Scale"};
  for (const char* name : names) Register().InsertProperty(kChildClass.m_id, name, NewRecordingSetter(name), "");
  for (const ClassID* classId : {&kParentClass, &kOtherRootClass, &kGrandParentClass}) {
    Register().InsertProperty(classId->m_id, "X", NewRecordingSetter("x"), "");
  }
  const CPropertiesRegister::PropertyMap& map = *Register().FindMap(kChildClass.m_id);
  ASSERT_EQ(map.Count(), 8);
  // A strict "less than" between neighbours also rules out two entries with the same key.
  for (int i = 1; i < map.Count(); ++i) EXPECT_TRUE(CObjectIdLess()(map[i - 1].key, map[i].key));
  ASSERT_EQ(Register().GetClassCount(), 4);
  for (int i = 1; i < Register().GetClassCount(); ++i) {
    EXPECT_TRUE(CObjectIdLess()(Register().GetClassEntry(i - 1).id, Register().GetClassEntry(i).id));
  }
  // Looks up each name again, to show that sorting kept every setter with its own key.
  for (const char* name : names) EXPECT_EQ(Answer(kChildClass, name), name);
}

TEST_F(PropertiesRegisterTest, AnEmptyPropertyNameIsStoredUnderTheEmptyNameKey) {
  Register().InsertProperty(kChildClass.m_id, "", NewRecordingSetter("empty"), "");
  // A null name has the same key as "", so this replaces the setter above and does not add a
  // second entry.
  Register().InsertProperty(kChildClass.m_id, nullptr, NewRecordingSetter("null"), "");
  const CPropertiesRegister::PropertyMap& map = *Register().FindMap(kChildClass.m_id);
  ASSERT_EQ(map.Count(), 1);
  EXPECT_EQ(map[0].key.ToUInt64(), 0x33FF64F132C2B49DULL);
  EXPECT_EQ(Answer(kChildClass, ""), "null");
}

// The order the automation registrations rely on: base properties first, then the copy; the
// derived class's own registrations may come after the copy.
TEST_F(PropertiesRegisterTest, SettersOfABaseReachADerivedClassRegisteredAfterInherit) {
  Register().InsertProperty(kParentClass.m_id, "Delay", NewRecordingSetter("parent.Delay"), "");
  Register().InsertProperty(kParentClass.m_id, "NumRepeats", NewRecordingSetter("parent.NumRepeats"), "");
  // The child has no map yet, so this creates one with clones of the two parent setters present
  // now. "Late" is registered on the parent afterwards and never reaches the child.
  Register().Inherit(kChildClass, kParentClass);
  Register().InsertProperty(kChildClass.m_id, "Transition", NewRecordingSetter("child.Transition"), "");
  Register().InsertProperty(kParentClass.m_id, "Late", NewRecordingSetter("parent.Late"), "");

  EXPECT_EQ(Answer(kChildClass, "Delay"), "parent.Delay");
  EXPECT_EQ(Answer(kChildClass, "NumRepeats"), "parent.NumRepeats");
  EXPECT_EQ(Answer(kChildClass, "Transition"), "child.Transition");
  EXPECT_EQ(Answer(kChildClass, "Late"), "");  // registered on the base after the copy
  EXPECT_EQ(Answer(kParentClass, "Transition"), "");
  // Delay, NumRepeats and Transition.
  EXPECT_EQ(PropertyCount(kChildClass), 3);
}

TEST_F(PropertiesRegisterTest, InheritGivesTheBasesSetterAndDefaultForASharedName) {
  Register().InsertProperty(kChildClass.m_id, "A", NewRecordingSetter("child.A"), "child default");
  Register().InsertProperty(kParentClass.m_id, "A", NewRecordingSetter("parent.A"), "parent default");
  Register().InsertProperty(kParentClass.m_id, "B", NewRecordingSetter("parent.B"), "");
  // The base wins over a registration the child already has: "A" changes to the parent's setter
  // and default, and "B" is added, which makes two entries.
  Register().Inherit(kChildClass, kParentClass);

  ASSERT_EQ(PropertyCount(kChildClass), 2);
  // Asking for the default passes the stored default text to the setter, which makes it visible in
  // the log.
  EXPECT_EQ(Answer(kChildClass, "A", CPropertiesRegister::kUseDefault), "parent.A");
  EXPECT_EQ(RecordedSetterCalls().back().text, "parent default");
  EXPECT_EQ(Answer(kChildClass, "B"), "parent.B");
  // The copies are clones: binding the derived class's setter leaves the base's alone.
  int derivedObject = 0;
  int baseObject = 0;
  ASSERT_TRUE(Register().SetProperty(kParentClass.m_id, &baseObject, CObjectId("A"), "x"));
  ASSERT_TRUE(Register().SetProperty(kChildClass.m_id, &derivedObject, CObjectId("A"), "y"));
  ASSERT_TRUE(Register().SetProperty(kParentClass.m_id, &baseObject, CObjectId("B"), "z"));
  // Answer cleared the log before its own call, and three more calls followed. The one before last
  // is the child's "A", which must carry the derived object although the parent's "A" was bound to
  // another one just before.
  EXPECT_EQ(RecordedSetterCalls()[RecordedSetterCalls().size() - 2].target, &derivedObject);
  EXPECT_EQ(RecordedSetterCalls().back().target, &baseObject);
}

// Copying from a class without a map must not leave an empty entry for the derived class.
TEST_F(PropertiesRegisterTest, InheritFromABaseWithoutSettersChangesNothing) {
  Register().Inherit(kChildClass, kParentClass);
  EXPECT_EQ(Register().GetClassCount(), 0);
  EXPECT_EQ(Register().FindMap(kChildClass.m_id), nullptr);
}

// The group is added child first, yet "G" has to travel two steps, from grandparent to parent to
// child. That works only if the parent has received its copies before the child copies from it.
TEST_F(PropertiesRegisterTest, ApplyTargetsCopiesDownAWholeChain) {
  Register().InsertProperty(kGrandParentClass.m_id, "G", NewRecordingSetter("grand.G"), "");
  Register().InsertProperty(kParentClass.m_id, "P", NewRecordingSetter("parent.P"), "");
  Register().InsertProperty(kChildClass.m_id, "C", NewRecordingSetter("child.C"), "");
  Register().ClearTargets();
  Register().AddTarget(kChildClass);
  Register().AddTarget(kParentClass);
  Register().AddTarget(kGrandParentClass);
  Register().ApplyTargets();

  // ApplyTargets empties the pending list, so the next group starts clean.
  EXPECT_EQ(Register().GetPending().classes.Count(), 0);
  EXPECT_EQ(Answer(kChildClass, "G"), "grand.G");
  EXPECT_EQ(Answer(kChildClass, "P"), "parent.P");
  EXPECT_EQ(Answer(kChildClass, "C"), "child.C");
  EXPECT_EQ(Answer(kParentClass, "G"), "grand.G");
  EXPECT_EQ(Answer(kParentClass, "C"), "");
  // Copies go only downwards, so the grandparent still has its single entry.
  EXPECT_EQ(PropertyCount(kGrandParentClass), 1);
}

// Adds the same three classes root first, the reverse of the test above, and expects the same
// inherited setters.
TEST_F(PropertiesRegisterTest, ApplyTargetsGivesTheSameResultWhateverOrderTheGroupWasAddedIn) {
  Register().InsertProperty(kGrandParentClass.m_id, "G", NewRecordingSetter("grand.G"), "");
  Register().InsertProperty(kParentClass.m_id, "P", NewRecordingSetter("parent.P"), "");
  Register().ClearTargets();
  Register().AddTarget(kGrandParentClass);
  Register().AddTarget(kParentClass);
  Register().AddTarget(kChildClass);
  Register().ApplyTargets();
  EXPECT_EQ(Answer(kChildClass, "G"), "grand.G");
  EXPECT_EQ(Answer(kChildClass, "P"), "parent.P");
  EXPECT_EQ(Answer(kParentClass, "G"), "grand.G");
}

// Only the child is in the group, so it copies what its parent has registered itself. The parent
// is not a target and never gets "G", so the child does not get it either.
TEST_F(PropertiesRegisterTest, AnAncestorOutsideTheGroupPassesOnOnlyItsOwnSetters) {
  Register().InsertProperty(kGrandParentClass.m_id, "G", NewRecordingSetter("grand.G"), "");
  Register().InsertProperty(kParentClass.m_id, "P", NewRecordingSetter("parent.P"), "");
  Register().ClearTargets();
  Register().AddTarget(kChildClass);
  Register().ApplyTargets();
  EXPECT_EQ(Answer(kChildClass, "P"), "parent.P");
  EXPECT_EQ(Answer(kChildClass, "G"), "");
  EXPECT_EQ(Answer(kParentClass, "G"), "");
}

// A parent without a map gives nothing to copy: the child keeps its one entry, no map appears for
// the parent, and the pending list is still emptied.
TEST_F(PropertiesRegisterTest, ApplyTargetsForAClassWhoseParentHasNoSettersLeavesItsMap) {
  Register().InsertProperty(kChildClass.m_id, "C", NewRecordingSetter("child.C"), "");
  Register().ClearTargets();
  Register().AddTarget(kChildClass);
  Register().ApplyTargets();
  EXPECT_EQ(PropertyCount(kChildClass), 1);
  EXPECT_EQ(Register().FindMap(kParentClass.m_id), nullptr);
  EXPECT_EQ(Register().GetPending().classes.Count(), 0);
}

TEST_F(PropertiesRegisterTest, TargetListTakesCopiesOfSingleParentClassesOnly) {
  // A class with two parents is silently left out of the list.
  Register().AddTarget(kTwoParentsClass);
  EXPECT_EQ(Register().GetPending().classes.Count(), 0);
  Register().AddTarget(kGrandParentClass);  // a root keeps its one null parent slot
  Register().AddTarget(kChildClass);
  ASSERT_EQ(Register().GetPending().classes.Count(), 2);
  EXPECT_EQ(Register().GetPending().classes[1].m_id, kChildClass.m_id);
  // The stored copy still points at the original parent object, so that object must outlive the
  // pending list.
  EXPECT_EQ(Register().GetPending().classes[1].m_Base[0], &kParentClass);
  EXPECT_EQ(Register().GetPending().owner, &Register());
  // Drops the pending classes without copying any properties.
  Register().ClearTargets();
  EXPECT_EQ(Register().GetPending().classes.Count(), 0);
}

struct SetPropertyCase {
  // Becomes part of the test's name, so it must be unique and use only characters that gtest
  // allows there.
  const char* name;
  const char* property;
  const char* text;
  // Passes null in place of the object, to check that the call is refused before any setter runs.
  bool nullTarget;
  bool answer;
  const char* textSeen;  // what the setter received, when it was called
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SetPropertyTest : public PropertiesRegisterTest, public ::testing::WithParamInterface<SetPropertyCase> {};

TEST_P(SetPropertyTest, AppliesTheTextOrRefuses) {
  const SetPropertyCase& c = GetParam();
  // Each tag equals its property name, so the tag check below proves that the right setter ran.
  // The four registrations differ in their default (empty, the null value, a plain text) and in
  // having a setter at all.
  Register().InsertProperty(kChildClass.m_id, "Loop", NewRecordingSetter("Loop"), "");
  Register().InsertProperty(kChildClass.m_id, "Timeout", NewRecordingSetter("Timeout"), CPropertiesRegister::kNullValue);
  Register().InsertProperty(kChildClass.m_id, "Layer", NewRecordingSetter("Layer"), "standard");
  Register().InsertProperty(kChildClass.m_id, "NoSetter", nullptr, "x");
  int object = 0;
  RecordedSetterCalls().clear();
  const bool answer = Register().SetProperty(kChildClass.m_id, c.nullTarget ? nullptr : &object, CObjectId(c.property), c.text);
  EXPECT_EQ(answer, c.answer);
  if (c.answer) {
    ASSERT_EQ(RecordedSetterCalls().size(), 1u);
    EXPECT_EQ(RecordedSetterCalls()[0].tag, c.property);
    EXPECT_EQ(RecordedSetterCalls()[0].target, &object);
    // Reached only when the call should succeed; the refused cases hold a null textSeen, which
    // must not be compared with a std::string.
    EXPECT_EQ(RecordedSetterCalls()[0].text, c.textSeen);
  } else {
    EXPECT_TRUE(RecordedSetterCalls().empty());
  }
}

// "USE_DEFAULT" is replaced by the registered default: "" for Loop and "standard" for Layer.
// Timeout's default is the null value, so it is refused just as a null value passed directly is.
// The match is exact, so "use_default" goes to the setter as ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Texts, SetPropertyTest,
    ::testing::Values(SetPropertyCase{"plain", "Loop", "true", false, true, "true"},
                      SetPropertyCase{"useDefaultEmpty", "Loop", "USE_DEFAULT", false, true, ""},
                      SetPropertyCase{"useDefaultText", "Layer", "USE_DEFAULT", false, true, "standard"},
                      SetPropertyCase{"useDefaultNull", "Timeout", "USE_DEFAULT", false, false, nullptr},
                      SetPropertyCase{"nullValue", "Loop", "%NULL_VALUE%", false, false, nullptr},
                      SetPropertyCase{"caseMatters", "Layer", "use_default", false, true, "use_default"},
                      SetPropertyCase{"unknownProperty", "Nope", "1", false, false, nullptr},
                      SetPropertyCase{"noSetter", "NoSetter", "1", false, false, nullptr},
                      SetPropertyCase{"nullTarget", "Loop", "1", true, false, nullptr},
                      SetPropertyCase{"nullText", "Loop", nullptr, false, false, nullptr}),
    [](const ::testing::TestParamInfo<SetPropertyCase>& info) { return std::string(info.param.name); });

// Lookup does not climb to the parent: "Loop" is registered on the parent, but without a copy the
// child refuses it.
TEST_F(PropertiesRegisterTest, AnUnregisteredClassHasNoSetters) {
  Register().InsertProperty(kParentClass.m_id, "Loop", NewRecordingSetter("Loop"), "");
  int object = 0;
  EXPECT_FALSE(Register().SetProperty(kChildClass.m_id, &object, CObjectId("Loop"), "1"));
}

}  // namespace
