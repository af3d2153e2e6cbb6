// The typed property setters of descriptor-made classes and the reflected records of the menu flow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/properties/SetPropertyFunctor.h"
#include "flow/records/FlowRecords.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

namespace {

// Targets are handed to the register as a pointer to the type named by PropertyRoot. The tests
// therefore cast a derived object to PropertyBase* first. StaticIdTarget below has no such name
// and is passed as itself.
struct PropertyBase {
  using PropertyRoot = PropertyBase;
  static const ClassID s_ClassID;
  virtual ~PropertyBase() = default;
  void SetBaseText(const KIV::TString<char>& value) { baseText = value.c_str(); }
  std::string baseText;
};
const ClassID PropertyBase::s_ClassID("PropertyTestBase", nullptr);

struct PropertyTarget : PropertyBase {
  static const ClassID s_ClassID;
  void SetText(const KIV::TString<char>& value) {
    text = value.c_str();
    ++calls;
  }
  // The prefix shows which of the two text setters ran.
  void SetOtherText(const KIV::TString<char>& value) { text = std::string("other:") + value.c_str(); }
  void SetId(const CObjectId& value) { id = value; }
  void SetFlag(bool value) { flag = value; }
  void SetNumber(int value) { number = value; }
  void SetCount(unsigned int value) { count = value; }
  void SetReal(float value) { real = value; }
  void SetNames(const CsvStringList<32>& value) { names = value; }
  void SetNumbers(const CsvUIntList& value) { numbers = value; }

  // Starts as a text that no test sets, so that an empty default being applied differs from no
  // call at all.
  std::string text = "unset";
  // Counts the calls of SetText only.
  int calls = 0;
  CObjectId id;
  bool flag = false;
  int number = 0;
  unsigned int count = 0;
  float real = 0.0f;
  CsvStringList<32> names;
  CsvUIntList numbers;
};
const ClassID PropertyTarget::s_ClassID("PropertyTestTarget", &PropertyBase::s_ClassID);

class PropertyRegisterTest : public ::testing::Test {
 protected:
  // Looks the setter up under the derived class's id, while the object is passed as its root type.
  bool Set(const char* name, const char* text) {
    return m_register.SetProperty(PropertyTarget::s_ClassID.GetId(), static_cast<PropertyBase*>(&m_target),
                                  CObjectId(name), text);
  }
  CPropertiesRegister m_register;
  PropertyTarget m_target;
};

TEST_F(PropertyRegisterTest, DefaultsAndTheNullValue) {
  // The same setter under three names; only the defaults differ: empty, a text, and the marker for
  // no value.
  m_register.RegisterProperty<PropertyTarget, KIV::TString<char>>("Empty", &PropertyTarget::SetText, "");
  m_register.RegisterProperty<PropertyTarget, KIV::TString<char>>("WithDefault", &PropertyTarget::SetText, "fallback");
  m_register.RegisterProperty<PropertyTarget, KIV::TString<char>>("Unset", &PropertyTarget::SetText, "%NULL_VALUE%");

  EXPECT_TRUE(Set("Empty", "USE_DEFAULT"));
  EXPECT_EQ(m_target.text, "") << "the empty default";
  EXPECT_TRUE(Set("WithDefault", "USE_DEFAULT"));
  EXPECT_EQ(m_target.text, "fallback");
  EXPECT_TRUE(Set("WithDefault", "use_default"));
  EXPECT_EQ(m_target.text, "use_default") << "the comparison is exact";
  // The count is 3 here, one for each accepted text above. The four refused calls that follow must
  // leave it there, which shows that a false result means the setter did not run.
  const int calls = m_target.calls;
  // The text asks for the default, and the default is no value, so nothing is left to set.
  EXPECT_FALSE(Set("Unset", "USE_DEFAULT"));
  // The marker is refused as a given text too, even though this property has a usable default.
  EXPECT_FALSE(Set("Empty", "%NULL_VALUE%"));
  EXPECT_FALSE(Set("NotRegistered", "x"));
  EXPECT_FALSE(m_register.SetProperty(PropertyTarget::s_ClassID.GetId(), nullptr, CObjectId("Empty"), "x"));
  EXPECT_EQ(m_target.calls, calls);

  // Registering the same name again keeps the second setter.
  m_register.RegisterProperty<PropertyTarget, KIV::TString<char>>("Empty", &PropertyTarget::SetOtherText, "");
  EXPECT_TRUE(Set("Empty", "v"));
  EXPECT_EQ(m_target.text, "other:v");
}

// A class that names its identifier through a function, as the screens do.
struct StaticIdTarget {
  // The function's static is built on the first call, and each later call returns the same object,
  // so its id can serve as the key for registering and for setting.
  static const ClassID& StaticClassId() {
    static const ClassID s_id("PropertyTestStaticId", nullptr);
    return s_id;
  }
  void SetNumber(int value) { number = value; }
  int number = 0;
};

TEST_F(PropertyRegisterTest, TheEmptyNameIsOneKeyAndTheClassIdComesFromEitherForm) {
  m_register.RegisterProperty<PropertyTarget, KIV::TString<char>>(nullptr, &PropertyTarget::SetText, "");
  m_register.RegisterProperty<PropertyTarget, KIV::TString<char>>("", &PropertyTarget::SetOtherText, "second");
  const CPropertiesRegister::PropertyMap* map = m_register.FindMap(PropertyTarget::s_ClassID.GetId());
  // Fatal on failure, as the next lines read through the pointer and take the first entry.
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->Count(), 1) << "null and empty are the same name";
  EXPECT_EQ((*map)[0].key.ToUInt64(), 0x33FF64F132C2B49DULL);
  // The second registration replaced the default text along with the setter.
  EXPECT_STREQ((*map)[0].defaultText.c_str(), "second");
  EXPECT_TRUE(Set("", "x"));
  EXPECT_EQ(m_target.text, "other:x");

  m_register.RegisterProperty<StaticIdTarget, int>("Number", &StaticIdTarget::SetNumber, "");
  StaticIdTarget target;
  EXPECT_TRUE(m_register.SetProperty(StaticIdTarget::StaticClassId().GetId(), &target, CObjectId("Number"), "12"));
  EXPECT_EQ(target.number, 12);
}

TEST_F(PropertyRegisterTest, TextsBecomeTheArgumentTypes) {
  // The second template argument is the type the text is converted to; the setter may take it by
  // value or by const reference.
  m_register.RegisterProperty<PropertyTarget, CObjectId>("Id", &PropertyTarget::SetId, "");
  m_register.RegisterProperty<PropertyTarget, bool>("Flag", &PropertyTarget::SetFlag, "");
  m_register.RegisterProperty<PropertyTarget, int>("Number", &PropertyTarget::SetNumber, "");
  m_register.RegisterProperty<PropertyTarget, unsigned int>("Count", &PropertyTarget::SetCount, "");
  m_register.RegisterProperty<PropertyTarget, float>("Real", &PropertyTarget::SetReal, "");
  m_register.RegisterProperty<PropertyTarget, CsvStringList<32>>("Names", &PropertyTarget::SetNames, "");
  m_register.RegisterProperty<PropertyTarget, CsvUIntList>("Numbers", &PropertyTarget::SetNumbers, "");

  EXPECT_TRUE(Set("Id", "MainMenu"));
  EXPECT_EQ(m_target.id, CObjectId("MainMenu"));
  // A text in this form is read as the 64-bit value itself and not treated as a name.
  EXPECT_TRUE(Set("Id", "0x0123456789ABCDEF"));
  EXPECT_EQ(m_target.id.ToUInt64(), 0x0123456789ABCDEFull);
  // An empty text is a value like others: the setter runs and the result is true.
  EXPECT_TRUE(Set("Id", ""));
  EXPECT_TRUE(m_target.id.IsEmpty());
  EXPECT_TRUE(Set("Flag", "1"));
  EXPECT_TRUE(m_target.flag);
  EXPECT_TRUE(Set("Flag", "false"));
  EXPECT_FALSE(m_target.flag);
  EXPECT_TRUE(Set("Number", "-12"));
  EXPECT_EQ(m_target.number, -12);
  EXPECT_TRUE(Set("Count", "45"));
  EXPECT_EQ(m_target.count, 45u);
  EXPECT_TRUE(Set("Real", "1.5"));
  EXPECT_FLOAT_EQ(m_target.real, 1.5f);

  const std::string longName(40, 'N');
  // Traced: " Main " is trimmed to "Main", the doubled commas and the last one add nothing, and
  // the 40 letters are cut to 31, since the width of 32 includes the closing zero. Three items
  // remain.
  EXPECT_TRUE(Set("Names", (" Main ,,Options,," + longName + ",").c_str()));
  ASSERT_EQ(m_target.names.Count(), 3) << "runs of commas give no empty items";
  EXPECT_STREQ(m_target.names.GetText(0), "Main");
  EXPECT_STREQ(m_target.names.GetText(1), "Options");
  EXPECT_EQ(std::string(m_target.names.GetText(2)), std::string(31, 'N')) << "cut to the width";
  // An index past the end gives an empty text, not null, so the result can be compared directly.
  EXPECT_STREQ(m_target.names.GetText(3), "") << "past the end";
  // Setting replaces the whole list, so an empty text leaves no items.
  EXPECT_TRUE(Set("Names", ""));
  EXPECT_EQ(m_target.names.Count(), 0);

  // Seven pieces give six numbers: the empty one is skipped, while "x" is kept as 0. -3 becomes
  // 4294967293, which is 0xFFFFFFFD, 4000000000 still fits in 32 bits, and 99999999999 stops at
  // 0xFFFFFFFF.
  EXPECT_TRUE(Set("Numbers", "1, 20,,x,-3,4000000000,99999999999"));
  const std::vector<unsigned> numbers(m_target.numbers.GetItems().begin(), m_target.numbers.GetItems().end());
  EXPECT_EQ(numbers, (std::vector<unsigned>{1u, 20u, 0u, 0xFFFFFFFDu, 4000000000u, 0xFFFFFFFFu}))
      << "an unreadable item reads 0, a negative one keeps its bits, a too large one saturates";
}

// The argument types widgets and behaviours add.
struct WidgetTarget : PropertyBase {
  static const ClassID s_ClassID;
  void SetShort(short v) { small = v; }
  void SetByte(unsigned char v) { byte = v; }
  // Keeps its own copy, as the pointer need not outlive the call. A null would show up as "<null>"
  // instead of breaking the string assignment.
  void SetName(const char* v) { name = v != nullptr ? v : "<null>"; }
  void SetEntry(const TextLib::TextEntry& v) { entry = v; }
  void SetFlag(const bool v) { flag = v; }
  void SetPosition(const KIV::GVector2& v) { v2 = v; }
  void SetPoint(const KIV::GVector3& v) { v3 = v; }
  void SetColour(const KIV::GVector4& v) { v4 = v; }
  // Clears first, so that each call replaces the earlier names instead of adding to them.
  void SetNames(const KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, 64>>>& v) {
    names.clear();
    for (const auto& item : v) names.emplace_back(item.c_str());
  }
  // Keeps the count only; the contents of such lists are checked through PropertyTarget.
  void SetPaths(const CsvStringList<256>& v) { paths = v.Count(); }
  void SetIndexes(const KIV::CGrowableArray<KIV::uint32>& v) { indexes.assign(v.begin(), v.end()); }

  short small = 0;
  unsigned char byte = 0;
  std::string name;
  TextLib::TextEntry entry;
  bool flag = false;
  KIV::GVector2 v2;
  KIV::GVector3 v3;
  KIV::GVector4 v4;
  std::vector<std::string> names;
  int paths = 0;
  std::vector<unsigned> indexes;
};
const ClassID WidgetTarget::s_ClassID("PropertyTestWidget", &PropertyBase::s_ClassID);

TEST(SetPropertyFunctorTest, EveryArgumentTypeFromItsText) {
  CPropertiesRegister properties;
  using W = WidgetTarget;
  // Most types here are registered with no value as default, so asking for the default must fail
  // for them. The flag and the lists have a default that can be applied.
  properties.RegisterProperty<W, short>("Short", &W::SetShort, "%NULL_VALUE%");
  properties.RegisterProperty<W, unsigned char>("Byte", &W::SetByte, "%NULL_VALUE%");
  properties.RegisterProperty<W, const char*>("Name", &W::SetName, "%NULL_VALUE%");
  properties.RegisterProperty<W, TextLib::TextEntry>("Entry", &W::SetEntry, "%NULL_VALUE%");
  // const bool is a different template argument from bool, so its conversion is tested separately.
  properties.RegisterProperty<W, const bool>("Flag", &W::SetFlag, "true");
  properties.RegisterProperty<W, KIV::GVector2>("V2", &W::SetPosition, "%NULL_VALUE%");
  properties.RegisterProperty<W, KIV::GVector3>("V3", &W::SetPoint, "%NULL_VALUE%");
  properties.RegisterProperty<W, KIV::GVector4>("V4", &W::SetColour, "%NULL_VALUE%");
  properties.RegisterProperty<W, KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, 64>>>>("Names",
                                                                                                     &W::SetNames, "");
  properties.RegisterProperty<W, CsvStringList<256>>("Paths", &W::SetPaths, "");
  properties.RegisterProperty<W, KIV::CGrowableArray<KIV::uint32>>("Indexes", &W::SetIndexes, "");
  W target;
  // Does for this target what the fixture's Set does for PropertyTarget, including the cast to the
  // root type.
  const auto Set = [&](const char* name, const char* text) {
    return properties.SetProperty(W::s_ClassID.GetId(), static_cast<PropertyBase*>(&target), CObjectId(name), text);
  };

  // 70000 is 65536 + 4464, so 4464 is what remains in a short.
  EXPECT_TRUE(Set("Short", "70000"));
  EXPECT_EQ(target.small, 4464) << "the low 16 bits";
  EXPECT_TRUE(Set("Short", "-2"));
  EXPECT_EQ(target.small, -2);
  // 300 - 256 = 44: the byte keeps the low 8 bits, with no limit at 255.
  EXPECT_TRUE(Set("Byte", "300"));
  EXPECT_EQ(target.byte, 44);
  EXPECT_TRUE(Set("Name", "Blue team"));
  EXPECT_EQ(target.name, "Blue team") << "copied during the call";
  // The comma separates the key from the row. Without one the row is 0, and the 7 of the earlier
  // call does not stay behind.
  EXPECT_TRUE(Set("Entry", "MENU_TITLE,7"));
  EXPECT_EQ(target.entry.GetKey(), CObjectId("MENU_TITLE"));
  EXPECT_EQ(target.entry.GetRow(), 7);
  EXPECT_TRUE(Set("Entry", "MENU_TITLE"));
  EXPECT_EQ(target.entry.GetRow(), 0);
  EXPECT_TRUE(Set("Entry", ""));
  EXPECT_EQ(target.entry.GetKey(), CObjectId(""));
  EXPECT_TRUE(Set("Flag", "USE_DEFAULT"));
  EXPECT_TRUE(target.flag) << "the registered default";
  // The -2 set earlier must survive this refusal, and likewise the 44 the one for the byte below.
  EXPECT_FALSE(Set("Short", "USE_DEFAULT")) << "a default of no value sets nothing";
  EXPECT_EQ(target.small, -2);
  EXPECT_FALSE(Set("Byte", "%NULL_VALUE%"));
  EXPECT_EQ(target.byte, 44);

  EXPECT_TRUE(Set("V2", "1.5,-2"));
  EXPECT_FLOAT_EQ(target.v2.y, -2.0f);
  EXPECT_TRUE(Set("V3", "1,2,3"));
  EXPECT_FLOAT_EQ(target.v3.z, 3.0f);
  EXPECT_TRUE(Set("V4", "0.5,0.25,0,1"));
  EXPECT_FLOAT_EQ(target.v4.x, 0.5f);
  EXPECT_FLOAT_EQ(target.v4.w, 1.0f);
  // An unreadable vector is not refused: the setter runs with zeros, so the 3 set above is lost.
  EXPECT_TRUE(Set("V3", "not a vector"));
  EXPECT_FLOAT_EQ(target.v3.z, 0.0f) << "zero for an unreadable vector";

  // In the source each backslash is doubled, so the text begins with two of them before Main. They
  // are dropped from the first item only; "Back" keeps its two.
  EXPECT_TRUE(Set("Names", "\\\\Main ,  Options,,Quit , \\\\Back"));
  EXPECT_EQ(target.names, (std::vector<std::string>{"Main", "Options", "Quit", "\\\\Back"}))
      << "trimmed, no empty item, the first loses its two backslashes";
  EXPECT_TRUE(Set("Names", ""));
  EXPECT_TRUE(target.names.empty());
  EXPECT_TRUE(Set("Paths", "a,b"));
  EXPECT_EQ(target.paths, 2);
  // The order of the text is kept, neither sorted nor reversed, and a space before a number is
  // accepted.
  EXPECT_TRUE(Set("Indexes", "3, 1,2"));
  EXPECT_EQ(target.indexes, (std::vector<unsigned>{3u, 1u, 2u}));
}

TEST(SetPropertyFunctorTest, ClonesAreIndependentAndTheCallsWithoutTextDoNothing) {
  using F = GSetPropretyFunctor1<PropertyTarget, int>;
  // NewSetFunctor and DeleteSetFunctor belong together: what the first makes, and what Clone
  // returns, is released through the second.
  F* functor = NewSetFunctor<F>(&PropertyTarget::SetNumber);
  ASSERT_NE(functor, nullptr);
  PropertyTarget first;
  PropertyTarget second;
  functor->SetTarget(&first);
  // Taken while the target is still first. The original is moved to second afterwards, so "5" must
  // arrive in first and "6" in second.
  GSetFunctor* clone = functor->Clone();
  ASSERT_NE(clone, nullptr);
  functor->SetTarget(&second);
  // Binding the method again does not drop the target, as the "6" below still reaches second.
  functor->Bind(&PropertyTarget::SetNumber);
  (*clone)("5");
  functor->Call("6");
  EXPECT_EQ(first.number, 5) << "the clone kept its own target";
  EXPECT_EQ(second.number, 6);
  // These three calls carry no text, so there is nothing to convert and the 6 stays.
  functor->Invoke();
  functor->Execute();
  (*functor)();
  EXPECT_EQ(second.number, 6);
  // Neither method nor target is set, yet the call with a text must return without touching
  // anything.
  F unbound(nullptr);
  unbound("7");  // no target: nothing
  DeleteSetFunctor(clone);
  DeleteSetFunctor(functor);
}

// ApplyTargets hands the derived class the setters its base has at that moment; there is no lookup
// in the base later. The order is therefore to register the base properties, add the target
// classes, then apply.
TEST_F(PropertyRegisterTest, InheritedSettersReachTheDerivedClassOnlyWhenRegisteredFirst) {
  m_register.RegisterProperty<PropertyBase, KIV::TString<char>>("BaseText", &PropertyBase::SetBaseText, "");
  m_register.ClearTargets();
  m_register.AddTarget(PropertyTarget::s_ClassID);
  m_register.ApplyTargets();
  // The base class has this setter now, but the derived class got its set before, so the lookup
  // under PropertyTarget's id fails.
  m_register.RegisterProperty<PropertyBase, KIV::TString<char>>("Late", &PropertyBase::SetBaseText, "");
  EXPECT_TRUE(Set("BaseText", "from the base"));
  EXPECT_EQ(m_target.baseText, "from the base");
  EXPECT_FALSE(Set("Late", "x")) << "registered after the inheritance";
}

TEST(FlowRecordsTest, TheReflectedRecords) {
  const KIV::Metadata::Class* parameters = FSMParameterList::GetMetadata();
  EXPECT_STREQ(parameters->GetName(), "FSMParameterList");
  ASSERT_NE(parameters->GetProperty("Parameters"), nullptr);
  EXPECT_STREQ(CloseLoadingFinishedParam::GetMetadata()->GetName(), "CloseLoadingFinishedParam");
  EXPECT_NE(CloseLoadingFinishedParam::GetMetadata()->GetProperty("EventId"), nullptr);
  EXPECT_NE(NumSlots::GetMetadata()->GetProperty("m_uiNumSlots"), nullptr);

  const KIV::Metadata::Class* priority = PriorityMetadataParams::GetMetadata();
  // Compares the pointers, so a second call must return the same class object and not an equal
  // copy.
  EXPECT_EQ(priority, PriorityMetadataParams::GetMetadata()) << "built once";
  for (const char* name : {"m_fLockTime", "m_uiNumLevels", "m_pNumSlots"}) EXPECT_NE(priority->GetProperty(name), nullptr) << name;
  // The instance comes untyped from the reflected class, hence the cast. It goes back through the
  // same class's instancer at the end, not through delete.
  auto* params = static_cast<PriorityMetadataParams*>(priority->CreateInstance());
  ASSERT_NE(params, nullptr);
  const KIV::Metadata::Property* slots = priority->GetProperty("m_pNumSlots");
  // The array is resized through the reflected property alone. The member itself and the
  // property's own count must then both say 3.
  EXPECT_TRUE(slots->Resize(params, 3));
  EXPECT_EQ(params->m_pNumSlots.Count(), 3);
  EXPECT_EQ(slots->GetCount(params), 3);
  priority->GetInstancer()->Destroy(params);
}

TEST(DynamicMetadataClassTest, PropertiesAreLaidOutAndTheClassRebuilt) {
  DynamicMetadataClass package("InformationsPackage");
  // An instance needs a size, and without properties that is 0.
  EXPECT_FALSE(package.Allocate()) << "nothing declared, nothing to allocate";
  // The result is the size of the added property, not the running total: the second call gives the
  // same number again.
  EXPECT_EQ(package.AddProperty(MakeDynamicProperty<char*>("ExitTransition")), sizeof(void*));
  EXPECT_EQ(package.AddProperty(MakeDynamicProperty<char*>("Other")), sizeof(void*));
  KIV::Metadata::Class* built = package.Update();
  ASSERT_NE(built, nullptr);
  EXPECT_STREQ(built->GetName(), "InformationsPackage");
  EXPECT_EQ(built->GetPropertyCount(), 2);
  // The same pointer comes back as long as no property was added in between, so pointers taken
  // from the class stay usable.
  EXPECT_EQ(package.Update(), built) << "not rebuilt without changes";
  // The check below needs an instance, since it takes the property's address inside it.
  ASSERT_TRUE(package.Allocate());
  const KIV::Metadata::Property* second = package.FindProperty("Other");
  ASSERT_NE(second, nullptr);
  // Properties lie one after the other in the order they were added, so the second starts one
  // pointer after the beginning, at byte 8 where pointers have 8 bytes. The casts to char* make
  // the difference count in bytes.
  EXPECT_EQ(static_cast<char*>(second->GetDataPtr(package.GetInstance(), 0)) - static_cast<char*>(package.GetInstance()),
            static_cast<long>(sizeof(void*)));
  package.Reset();
  // Reset takes away the declared properties, the size and the instance together.
  EXPECT_EQ(package.GetPropertyCount(), 0);
  EXPECT_EQ(package.GetSize(), 0u);
  EXPECT_EQ(package.GetInstance(), nullptr);
}

}  // namespace
