// The typed property setters of descriptor-made classes and the reflected records of the menu flow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/properties/SetPropertyFunctor.h"
#include "flow/records/FlowRecords.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

namespace {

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
  void SetOtherText(const KIV::TString<char>& value) { text = std::string("other:") + value.c_str(); }
  void SetId(const CObjectId& value) { id = value; }
  void SetFlag(bool value) { flag = value; }
  void SetNumber(int value) { number = value; }
  void SetCount(unsigned int value) { count = value; }
  void SetReal(float value) { real = value; }
  void SetNames(const CsvStringList<32>& value) { names = value; }
  void SetNumbers(const CsvUIntList& value) { numbers = value; }

  std::string text = "unset";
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
  bool Set(const char* name, const char* text) {
    return m_register.SetProperty(PropertyTarget::s_ClassID.GetId(), static_cast<PropertyBase*>(&m_target),
                                  CObjectId(name), text);
  }
  CPropertiesRegister m_register;
  PropertyTarget m_target;
};

TEST_F(PropertyRegisterTest, DefaultsAndTheNullValue) {
  RegisterProperty<PropertyTarget, KIV::TString<char>>(m_register, "Empty", &PropertyTarget::SetText, "");
  RegisterProperty<PropertyTarget, KIV::TString<char>>(m_register, "WithDefault", &PropertyTarget::SetText, "fallback");
  RegisterProperty<PropertyTarget, KIV::TString<char>>(m_register, "Unset", &PropertyTarget::SetText, "%NULL_VALUE%");

  EXPECT_TRUE(Set("Empty", "USE_DEFAULT"));
  EXPECT_EQ(m_target.text, "") << "the empty default";
  EXPECT_TRUE(Set("WithDefault", "USE_DEFAULT"));
  EXPECT_EQ(m_target.text, "fallback");
  EXPECT_TRUE(Set("WithDefault", "use_default"));
  EXPECT_EQ(m_target.text, "use_default") << "the comparison is exact";
  const int calls = m_target.calls;
  EXPECT_FALSE(Set("Unset", "USE_DEFAULT"));
  EXPECT_FALSE(Set("Empty", "%NULL_VALUE%"));
  EXPECT_FALSE(Set("NotRegistered", "x"));
  EXPECT_FALSE(m_register.SetProperty(PropertyTarget::s_ClassID.GetId(), nullptr, CObjectId("Empty"), "x"));
  EXPECT_EQ(m_target.calls, calls);

  // Registering the same name again keeps the second setter.
  RegisterProperty<PropertyTarget, KIV::TString<char>>(m_register, "Empty", &PropertyTarget::SetOtherText, "");
  EXPECT_TRUE(Set("Empty", "v"));
  EXPECT_EQ(m_target.text, "other:v");
}

TEST_F(PropertyRegisterTest, TextsBecomeTheArgumentTypes) {
  RegisterProperty<PropertyTarget, CObjectId>(m_register, "Id", &PropertyTarget::SetId, "");
  RegisterProperty<PropertyTarget, bool>(m_register, "Flag", &PropertyTarget::SetFlag, "");
  RegisterProperty<PropertyTarget, int>(m_register, "Number", &PropertyTarget::SetNumber, "");
  RegisterProperty<PropertyTarget, unsigned int>(m_register, "Count", &PropertyTarget::SetCount, "");
  RegisterProperty<PropertyTarget, float>(m_register, "Real", &PropertyTarget::SetReal, "");
  RegisterProperty<PropertyTarget, CsvStringList<32>>(m_register, "Names", &PropertyTarget::SetNames, "");
  RegisterProperty<PropertyTarget, CsvUIntList>(m_register, "Numbers", &PropertyTarget::SetNumbers, "");

  EXPECT_TRUE(Set("Id", "MainMenu"));
  EXPECT_EQ(m_target.id, CObjectId("MainMenu"));
  EXPECT_TRUE(Set("Id", "0x0123456789ABCDEF"));
  EXPECT_EQ(m_target.id.ToUInt64(), 0x0123456789ABCDEFull);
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
  EXPECT_TRUE(Set("Names", (" Main ,,Options,," + longName + ",").c_str()));
  ASSERT_EQ(m_target.names.Count(), 3) << "runs of commas give no empty items";
  EXPECT_STREQ(m_target.names.GetText(0), "Main");
  EXPECT_STREQ(m_target.names.GetText(1), "Options");
  EXPECT_EQ(std::string(m_target.names.GetText(2)), std::string(31, 'N')) << "cut to the width";
  EXPECT_STREQ(m_target.names.GetText(3), "") << "past the end";
  EXPECT_TRUE(Set("Names", ""));
  EXPECT_EQ(m_target.names.Count(), 0);

  EXPECT_TRUE(Set("Numbers", "1, 20,,x,-3,4000000000,99999999999"));
  const std::vector<unsigned> numbers(m_target.numbers.GetItems().begin(), m_target.numbers.GetItems().end());
  EXPECT_EQ(numbers, (std::vector<unsigned>{1u, 20u, 0u, 0xFFFFFFFDu, 4000000000u, 0xFFFFFFFFu}))
      << "an unreadable item reads 0, a negative one keeps its bits, a too large one saturates";
}

TEST_F(PropertyRegisterTest, InheritedSettersReachTheDerivedClassOnlyWhenRegisteredFirst) {
  RegisterProperty<PropertyBase, KIV::TString<char>>(m_register, "BaseText", &PropertyBase::SetBaseText, "");
  m_register.ClearTargets();
  m_register.AddTarget(PropertyTarget::s_ClassID);
  m_register.ApplyTargets();
  RegisterProperty<PropertyBase, KIV::TString<char>>(m_register, "Late", &PropertyBase::SetBaseText, "");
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
  EXPECT_EQ(priority, PriorityMetadataParams::GetMetadata()) << "built once";
  for (const char* name : {"m_fLockTime", "m_uiNumLevels", "m_pNumSlots"}) EXPECT_NE(priority->GetProperty(name), nullptr) << name;
  auto* params = static_cast<PriorityMetadataParams*>(priority->CreateInstance());
  ASSERT_NE(params, nullptr);
  const KIV::Metadata::Property* slots = priority->GetProperty("m_pNumSlots");
  EXPECT_TRUE(slots->Resize(params, 3));
  EXPECT_EQ(params->m_pNumSlots.Count(), 3);
  EXPECT_EQ(slots->GetCount(params), 3);
  priority->GetInstancer()->Destroy(params);
}

TEST(DynamicMetadataClassTest, PropertiesAreLaidOutAndTheClassRebuilt) {
  DynamicMetadataClass package("InformationsPackage");
  EXPECT_FALSE(package.Allocate()) << "nothing declared, nothing to allocate";
  EXPECT_EQ(package.AddProperty(MakeDynamicProperty<char*>("ExitTransition")), sizeof(void*));
  EXPECT_EQ(package.AddProperty(MakeDynamicProperty<char*>("Other")), sizeof(void*));
  KIV::Metadata::Class* built = package.Update();
  ASSERT_NE(built, nullptr);
  EXPECT_STREQ(built->GetName(), "InformationsPackage");
  EXPECT_EQ(built->GetPropertyCount(), 2);
  EXPECT_EQ(package.Update(), built) << "not rebuilt without changes";
  ASSERT_TRUE(package.Allocate());
  const KIV::Metadata::Property* second = package.FindProperty("Other");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<char*>(second->GetDataPtr(package.GetInstance(), 0)) - static_cast<char*>(package.GetInstance()),
            static_cast<long>(sizeof(void*)));
  package.Reset();
  EXPECT_EQ(package.GetPropertyCount(), 0);
  EXPECT_EQ(package.GetSize(), 0u);
  EXPECT_EQ(package.GetInstance(), nullptr);
}

}  // namespace
