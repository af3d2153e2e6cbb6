/*
 * Tests descriptors from their texts up to whole sets: the string pool, property entries,
 * descriptors with children, the factories that create and destroy them, and template resolution.
 * A descriptor is created by a registered factory, gets properties and children, and goes into a
 * set under its name; ResolveTemplates then merges in what its templates pass on. The merge tests
 * compare the result as one ordered text, so a change in entry order fails them too. The last
 * tests do the same with descriptors read from an XML file.
 */
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "genericlib/descriptors/Descriptor.h"
#include "genericlib/descriptors/DescriptorFactory.h"
#include "genericlib/descriptors/DescriptorSet.h"
#include "genericlib/descriptors/PropertyData.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Property.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/TextXmlFiles.h"

namespace {

// ---- helpers ----

const CObjectId kTestWidgetKind("DT_TestWidget");

// A derived type with no data of its own, so that dynamic_cast can tell whether a copy kept its
// real type or was cut down to the base class.
class TestWidgetDescriptor : public Descriptor {
 public:
  CObjectId GetFactoryId() const override { return kTestWidgetKind; }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

// The count outlives the single test because it is a function-local static, which is why SetUp
// puts it back to 0.
int& DestroyedThroughTestFactory() {
  static int count = 0;
  return count;
}

class CountingWidgetFactory : public TDescriptorFactory<TestWidgetDescriptor> {
 public:
  explicit CountingWidgetFactory(const CObjectId& id) : TDescriptorFactory<TestWidgetDescriptor>(id) {}
  // Counts calls with a real descriptor, not descriptors destroyed: children that go with their
  // parent do not pass through here and add nothing.
  void Destroy(Descriptor* descriptor) override {
    if (descriptor != nullptr) ++DestroyedThroughTestFactory();
    TDescriptorFactory<TestWidgetDescriptor>::Destroy(descriptor);
  }
};

CountingWidgetFactory* NewCountingWidgetFactory() {
  // The object is built in place in a block of the engine allocator, so plain delete does not
  // match it.
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(CountingWidgetFactory), "", 0, "", KIV::kAllocObject);
  return new (block) CountingWidgetFactory(kTestWidgetKind);
}

// The property names the tests use, to print entries by name.
std::string NameOfProperty(const CObjectId& id) {
  // An id cannot be turned back into its text here, so the id of each known name is compared
  // instead. A test that prints a property with a new name must add it to this list.
  static const char* const kNames[] = {"A", "B", "Text", "Font", "Image", "Color", "Size", "Visible",
                                       "DynamicTemplate", "FromA", "FromB", "Own", "Width", "Skin", "Sound", "Response"};
  for (const char* name : kNames) {
    if (CObjectId(name) == id) return name;
  }
  // An unlisted name shows as its number, so the entry still appears in the text and the
  // comparison fails visibly.
  return "#" + std::to_string(id.ToUInt64());
}

// "Name=Value" for every entry, in order.
std::string DescribeProperties(const PropertyDataSet& set) {
  std::string out;
  for (int i = 0; i < set.GetPropertyCount(); ++i) {
    const PropertyData* entry = set.GetProperty(i);
    if (!out.empty()) out += ", ";
    // A null value prints as "(null)" and an empty one as nothing after the "=", which keeps the
    // two apart in a failure message.
    out += NameOfProperty(entry->m_oName) + "=" + (entry->m_szValue != nullptr ? entry->m_szValue : "(null)");
  }
  return out;
}

class DescriptorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DescriptorFactoryManager::GetInstance()->Register(NewCountingWidgetFactory());
    // Looked up again instead of kept from the line above, so the tests use the factory that the
    // manager really answers for this id.
    m_factory = DescriptorFactoryManager::GetInstance()->Find(kTestWidgetKind);
    DestroyedThroughTestFactory() = 0;
  }
  void TearDown() override {
    // The set goes before the factory is unregistered, so that anything it still destroys can find
    // its factory by id.
    delete m_set;
    m_set = nullptr;
    DescriptorFactoryManager::GetInstance()->Unregister(kTestWidgetKind);
  }

  // The result belongs to no set. The test must destroy it through m_factory or hand it to a
  // parent or to the set.
  Descriptor* Make(const char* name, const char* templates = "", const char* type = "Widget") {
    return m_factory->Create(CObjectId(type), name, templates);
  }
  // The set finds descriptors by name, so a second call with the same name displaces the first
  // descriptor.
  Descriptor* MakeInSet(const char* name, const char* templates = "", const char* type = "Widget") {
    return m_set->Add(Make(name, templates, type));
  }

  DescriptorFactory* m_factory = nullptr;
  DescriptorSet* m_set = new DescriptorSet();
};

// ---- merge actions and the string pool ----

TEST(MergeActionTest, ParsedIgnoringCaseAnythingElseIsNone) {
  // "Adds" and "Ad" show that the whole word must match, neither a prefix nor a longer word. Null
  // is accepted and counts as None.
  const struct {
    const char* text;
    MergeAction action;
  } cases[] = {{"Add", MergeAction::Add},
               {"add", MergeAction::Add},
               {"OverwriteByValue", MergeAction::OverwriteByValue},
               {"overwritebyvalue", MergeAction::OverwriteByValue},
               {"remove", MergeAction::Remove},
               {"REMOVE", MergeAction::Remove},
               {"RemoveByValue", MergeAction::RemoveByValue},
               {"None", MergeAction::None},
               {"", MergeAction::None},
               {nullptr, MergeAction::None},
               {"Adds", MergeAction::None},
               {"Ad", MergeAction::None}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseMergeAction(c.text), c.action) << (c.text != nullptr ? c.text : "(null)");
  }
}

TEST(MergeActionTest, ReflectedEnumerationHasTheFiveItems) {
  const KIV::Metadata::Enum* metadata = GetEnumMetadata(MergeAction::None);
  ASSERT_NE(metadata, nullptr);
  // The argument picks the enumeration by its type; its value makes no difference to the metadata
  // returned.
  EXPECT_EQ(metadata, GetEnumMetadata(MergeAction::Add));
  ASSERT_EQ(metadata->GetItemCount(), 5);
  // The numbers are part of what is checked: 2 for OverwriteByValue and 4 for RemoveByValue.
  // Reordering the enumeration would fail here.
  EXPECT_STREQ(metadata->FindByValue(2)->name, "OverwriteByValue");
  EXPECT_EQ(metadata->FindByName("RemoveByValue")->value, 4);
}

TEST(DescriptorStringPoolTest, NullEmptyAndCopies) {
  EXPECT_EQ(CopyToDescriptorStringPool(nullptr), nullptr);
  char* empty = CopyToDescriptorStringPool("");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  // The empty text is one shared copy, so it may be compared by pointer but must not be written
  // to.
  EXPECT_EQ(CopyToDescriptorStringPool(""), empty);
  const char text[] = "Data\\UI\\Page.xml";
  char* first = CopyToDescriptorStringPool(text);
  char* second = CopyToDescriptorStringPool(text);
  EXPECT_STREQ(first, text);
  EXPECT_NE(first, text);
  // Equal texts are not merged into one copy. That matters because SetValue writes into the old
  // text, which would otherwise change other entries as well.
  EXPECT_NE(first, second);
}

TEST(DescriptorStringPoolTest, CopiesStayIntactWhenThePoolIsFull) {
  // More than the pool holds: the later copies come from the engine allocator.
  std::vector<std::pair<std::string, const char*>> copies;
  const size_t textLength = 4000;
  // Each step counts 4001 bytes, while the text is longer by the digits added to it. The real use
  // therefore runs ahead of the total, and the pool is exhausted before the loop ends.
  for (size_t total = 0; total < kDescriptorStringPoolSize + 4 * textLength; total += textLength + 1) {
    // Letter and number make each text different: the one at index 27 is filled with 'b' (27 % 26
    // is 1) and ends in "27". A copy that overlapped another would not compare equal.
    std::string text(textLength, static_cast<char>('a' + copies.size() % 26));
    text += std::to_string(copies.size());
    copies.emplace_back(text, CopyToDescriptorStringPool(text.c_str()));
  }
  // Checked after all copies are made, so a later copy that wrote over an earlier one is caught.
  for (const auto& [text, copy] : copies) {
    ASSERT_NE(copy, nullptr);
    ASSERT_STREQ(copy, text.c_str());
  }
}

// ---- property entries and sets ----

TEST(PropertyDataTest, EntriesCopyTheirTextsIntoThePool) {
  char value[] = "12";
  PropertyData* entry = PropertyData::New("Width", value, nullptr, MergeAction::Add);
  ASSERT_NE(entry, nullptr);
  // Changing the source afterwards shows that the entry does not point into the caller's buffer.
  value[0] = '9';
  EXPECT_STREQ(entry->m_szValue, "12");
  // A null path stays null instead of turning into ""; the merge treats the two as different
  // paths.
  EXPECT_EQ(entry->m_szPath, nullptr);
  EXPECT_EQ(entry->m_oName, CObjectId("Width"));
  EXPECT_EQ(entry->m_eMergeAction, MergeAction::Add);
  EXPECT_EQ(entry->m_uReserved, 0u);
  // The cast gives the null name the type const char*. A null name yields the empty id.
  PropertyData* unnamed = PropertyData::New(static_cast<const char*>(nullptr), "", "", MergeAction::None);
  EXPECT_TRUE(unnamed->m_oName.IsEmpty());
  EXPECT_EQ(unnamed->m_szValue, CopyToDescriptorStringPool(""));
}

TEST(PropertyDataTest, SetValueWritesInPlaceUnlessTheTextIsLonger) {
  PropertyData* entry = PropertyData::New("Text", "medium", "", MergeAction::None);
  // Kept to tell a write into the same memory from a new copy.
  char* original = entry->m_szValue;

  entry->SetValue("medium");
  EXPECT_EQ(entry->m_szValue, original);
  EXPECT_STREQ(entry->m_szValue, "medium");

  // Five letters fit where "medium" had six, so the text is replaced in place and the pointer
  // stays. The 18 letters further down do not fit and get a new copy.
  entry->SetValue("short");
  EXPECT_EQ(entry->m_szValue, original);
  EXPECT_STREQ(entry->m_szValue, "short");

  entry->SetValue("a much longer text");
  EXPECT_NE(entry->m_szValue, original);
  EXPECT_STREQ(entry->m_szValue, "a much longer text");
  EXPECT_STREQ(original, "short");  // the old copy stays in the pool

  // A part of the current text is a valid new value too.
  entry->SetValue(entry->m_szValue + 2);
  // The new value lies inside the old one: 16 of its 18 letters, starting at the third. Source and
  // target may overlap, so the text must be moved in a way that allows for this.
  EXPECT_STREQ(entry->m_szValue, "much longer text");
}

TEST(PropertyDataTest, SetValueOnAnEntryWithoutValueTakesACopy) {
  PropertyData* entry = PropertyData::New("Text", nullptr, nullptr, MergeAction::None);
  ASSERT_EQ(entry->m_szValue, nullptr);
  char text[] = "first";
  entry->SetValue(text);
  ASSERT_NE(entry->m_szValue, nullptr);
  // With no old text to write into, the entry must take a copy and not the caller's pointer.
  EXPECT_NE(entry->m_szValue, text);
  EXPECT_STREQ(entry->m_szValue, "first");
  // Null is a value of its own: it clears the pointer, while "" below leads to the shared empty
  // text.
  entry->SetValue(nullptr);
  EXPECT_EQ(entry->m_szValue, nullptr);
  entry->SetValue("");
  EXPECT_EQ(entry->m_szValue, CopyToDescriptorStringPool(""));
  entry->SetValue("");  // equal: nothing is written over the shared empty text
  // Reads the shared text once more, since a stray write through this entry would have changed it
  // for all who use it.
  EXPECT_STREQ(CopyToDescriptorStringPool(""), "");
}

TEST(PropertyDataSetTest, GetValuesRemoveByIdAndRemoveExact) {
  PropertyDataSet set;
  set.AddProperty("Image", "a.png", "", MergeAction::None);
  // This variant takes the merge action as text, the form in which it comes from a file.
  set.AddPropertyText("Size", "3", "", "Add");
  set.AddProperty("Image", "b.png", "Child.Icon", MergeAction::None);
  PropertyData* shared = PropertyData::New("Image", "c.png", "", MergeAction::None);
  // Append stores the given entry itself, not a copy, so one entry can be in several sets. A null
  // entry is refused and leaves the count as it is.
  EXPECT_EQ(set.Append(shared), shared);
  EXPECT_EQ(set.Append(nullptr), nullptr);
  ASSERT_EQ(set.GetPropertyCount(), 4);
  EXPECT_EQ(set.GetProperty(1)->m_eMergeAction, MergeAction::Add);

  KIV::CGrowableArray<const char*> values;
  // An old item in the list shows that GetValues replaces the contents instead of adding to them.
  values.PushBack("stale");
  set.GetValues("Image", values);
  ASSERT_EQ(values.Count(), 3);
  EXPECT_STREQ(values[0], "a.png");
  EXPECT_STREQ(values[1], "b.png");
  EXPECT_STREQ(values[2], "c.png");
  set.GetValues("Missing", values);
  EXPECT_EQ(values.Count(), 0);

  // Same name and value but another path: not the same entry.
  PropertyData probe(CObjectId("Image"), "b.png", "", MergeAction::None);
  // The name and value match the second image, but its path is "Child.Icon" and not "", so nothing
  // is removed.
  set.RemoveExact(probe);
  EXPECT_EQ(set.GetPropertyCount(), 4);
  // The action is Remove here and None in the stored entry, yet they match: name, value and path
  // decide, the merge action does not.
  PropertyData exact(CObjectId("Image"), "b.png", "Child.Icon", MergeAction::Remove);
  set.RemoveExact(exact);
  EXPECT_EQ(set.GetPropertyCount(), 3);

  // One call takes out the first entry of that name and no more. Of a.png, Size and c.png, a.png
  // goes while c.png, the shared entry, stays.
  set.RemoveById(CObjectId("Image"));
  ASSERT_EQ(set.GetPropertyCount(), 2);
  EXPECT_EQ(set.GetProperty(0)->m_oName, CObjectId("Size"));
  EXPECT_EQ(set.GetProperty(1), shared);
  set.RemoveById(CObjectId("Missing"));
  EXPECT_EQ(set.GetPropertyCount(), 2);
}

// ---- descriptors ----

TEST_F(DescriptorTest, CreateSplitsTheTemplateTextAtCommas) {
  // Empty pieces between, before or after commas give no name: "First,,Second" yields two names
  // and ",," none. Null is treated like "".
  const struct {
    const char* templates;
    std::vector<const char*> names;
  } cases[] = {{"", {}},
               {nullptr, {}},
               {",,", {}},
               {"Base", {"Base"}},
               {"First,,Second", {"First", "Second"}},
               {",Lead,Tail,", {"Lead", "Tail"}}};
  for (const auto& c : cases) {
    Descriptor* d = Make("Widget1", c.templates);
    ASSERT_EQ(d->m_TemplateNames.Count(), static_cast<int>(c.names.size())) << (c.templates ? c.templates : "(null)");
    // The list is allocated to fit, with no spare room after the split.
    EXPECT_EQ(d->m_TemplateNames.Capacity(), d->m_TemplateNames.Count());
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(d->m_TemplateNames[static_cast<int>(i)], CObjectId(c.names[i]));
    EXPECT_EQ(d->GetElementId(), CObjectId("Widget"));
    EXPECT_STREQ(d->GetName().c_str(), "Widget1");
    EXPECT_EQ(d->m_eResolveState, Descriptor::kNotResolved);
    EXPECT_EQ(d->GetFactoryId(), kTestWidgetKind);
    m_factory->Destroy(d);
  }
}

TEST_F(DescriptorTest, BaseDescriptorAnswersTheEmptyFactoryId) {
  Descriptor plain;
  EXPECT_TRUE(plain.GetFactoryId().IsEmpty());
  EXPECT_TRUE(plain.GetElementId().IsEmpty());
  // An index outside the children, negative ones included, gives null, so callers may ask without
  // checking the count first.
  EXPECT_EQ(plain.GetChild(0), nullptr);
  EXPECT_EQ(plain.GetChild(-1), nullptr);
}

TEST_F(DescriptorTest, CopiesShareEntriesButOwnTheirChildren) {
  Descriptor* source = Make("Panel", "Frame,Box");
  PropertyData* entry = source->AddProperty("Visible", "true", "", MergeAction::None);
  Descriptor* child = Make("Title");
  child->AddProperty("Text", "Hello", "", MergeAction::None);
  Descriptor* grandChild = Make("Shadow");
  child->AddChild(grandChild);
  source->AddChild(child);
  // Set by hand, without resolving anything, to see that a copy takes over the state as well.
  source->m_eResolveState = Descriptor::kResolved;

  Descriptor* copy = source->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(dynamic_cast<TestWidgetDescriptor*>(copy), nullptr);
  // The same pointer, not an equal entry: a SetValue through the source would also show in the
  // copy.
  EXPECT_EQ(copy->GetProperty(0), entry);
  EXPECT_STREQ(copy->GetName().c_str(), "Panel");
  EXPECT_EQ(copy->m_eResolveState, Descriptor::kResolved);
  EXPECT_EQ(copy->m_TemplateNames.Count(), 2);
  ASSERT_EQ(copy->GetChildCount(), 1);
  // Children are copied at each level, unlike entries. Were they shared, destroying the source
  // would leave the copy with dangling children.
  EXPECT_NE(copy->GetChild(0), child);
  EXPECT_EQ(copy->GetChild(0)->GetProperty(0), child->GetProperty(0));
  ASSERT_EQ(copy->GetChild(0)->GetChildCount(), 1);
  EXPECT_NE(copy->GetChild(0)->GetChild(0), grandChild);

  m_factory->Destroy(source);  // the copy's children are its own
  EXPECT_STREQ(copy->GetChild(0)->GetChild(0)->GetName().c_str(), "Shadow");
  m_factory->Destroy(copy);
}

TEST_F(DescriptorTest, HasPropertyValueLooksDepthFirstIgnoringCase) {
  Descriptor* root = Make("Root");
  // The root has the property without a value. This must neither match a text nor stop the search
  // from going on to the children.
  root->AddProperty("IsOnlyATemplate", nullptr, "", MergeAction::None);
  Descriptor* child = Make("Child");
  Descriptor* grandChild = Make("GrandChild");
  grandChild->AddProperty("IsOnlyATemplate", "true", "", MergeAction::None);
  child->AddChild(grandChild);
  root->AddChild(Make("Sibling"));
  root->AddChild(child);

  EXPECT_TRUE(root->HasPropertyValue("IsOnlyATemplate", "TRUE"));
  EXPECT_FALSE(root->HasPropertyValue("IsOnlyATemplate", "false"));
  // Asking for null finds nothing, not even the root's entry whose value is null.
  EXPECT_FALSE(root->HasPropertyValue("IsOnlyATemplate", nullptr));
  EXPECT_FALSE(root->HasPropertyValue("Other", "true"));
  // The search goes down from the descriptor asked; Sibling has no such entry, and what its
  // neighbour holds does not count.
  EXPECT_FALSE(root->GetChild(0)->HasPropertyValue("IsOnlyATemplate", "true"));
  m_factory->Destroy(root);
}

TEST_F(DescriptorTest, ReflectedClassesAreBuiltWithTheirProperties) {
  const KIV::Metadata::Class* descriptor = Descriptor::GetMetadata();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->GetPropertyCount(), 3);
  EXPECT_NE(descriptor->GetProperty("m_szName"), nullptr);
  EXPECT_NE(descriptor->GetProperty("m_TemplateNames"), nullptr);
  ASSERT_NE(descriptor->GetProperty("m_Children"), nullptr);
  // Children are descriptors themselves, so the property refers back to the very class it belongs
  // to.
  EXPECT_EQ(descriptor->GetProperty("m_Children")->GetClass(), descriptor);

  const KIV::Metadata::Class* property = PropertyData::GetMetadata();
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(property->GetPropertyCount(), 3);
  EXPECT_NE(property->GetProperty("m_oName"), nullptr);
  EXPECT_NE(property->GetProperty("m_szValue"), nullptr);
  ASSERT_NE(property->GetProperty("m_eMergeAction"), nullptr);
  EXPECT_EQ(property->GetProperty("m_eMergeAction")->GetTypeHandler(), GetEnumMetadata(MergeAction::None));
}

// ---- factories ----

TEST_F(DescriptorTest, FactoryManagerRegistersFindsReplacesAndUnregisters) {
  DescriptorFactoryManager* manager = DescriptorFactoryManager::GetInstance();
  ASSERT_EQ(manager, DescriptorFactoryManager::GetInstance());
  // Counts are compared with this start value, since the fixture's own factory is already
  // registered.
  const int before = manager->GetCount();
  const CObjectId first("DT_First");
  const CObjectId second("DT_Second");
  auto* a = TDescriptorFactory<TestWidgetDescriptor>::New(first);
  auto* b = TDescriptorFactory<TestWidgetDescriptor>::New(second);
  // Shares its id with the first factory, so registering it replaces that one and the count does
  // not grow.
  auto* replacement = TDescriptorFactory<TestWidgetDescriptor>::New(first);
  manager->Register(a);
  manager->Register(b);
  manager->Register(nullptr);
  EXPECT_EQ(manager->GetCount(), before + 2);
  EXPECT_EQ(manager->Find(first), a);
  manager->Register(replacement);
  EXPECT_EQ(manager->Find(first), replacement);
  EXPECT_EQ(manager->GetCount(), before + 2);
  EXPECT_EQ(manager->Find(CObjectId("DT_Missing")), nullptr);

  // An unknown id changes nothing, and the answer is the current count, which no remaining factory
  // has as its index.
  EXPECT_EQ(manager->Unregister(CObjectId("DT_Missing")), manager->GetCount());
  const int at = manager->Unregister(replacement);
  EXPECT_EQ(manager->Find(first), nullptr);
  // Equality is allowed because the count has already gone down: with three factories, removing
  // the last one at index 2 leaves a count of 2.
  EXPECT_LE(at, manager->GetCount());
  manager->Unregister(second);
  EXPECT_EQ(manager->GetCount(), before);
  // a, displaced, stays alive with the manager; its owner may still use it.
  Descriptor* made = a->Create(CObjectId("Widget"), "Made", "");
  ASSERT_NE(made, nullptr);
  a->Destroy(made);
  a->Destroy(nullptr);
}

TEST_F(DescriptorTest, DescriptorsWithoutARegisteredFactoryAreStillDestroyed) {
  // A plain Descriptor answers the empty factory id, for which no factory is registered here, so
  // the set has to destroy it some other way.
  Descriptor* orphan = Descriptor::NewCopy(Descriptor());
  orphan->GetNameRef() = "Orphan";
  m_set->Add(orphan);
  m_set->ReleaseAll();
  EXPECT_EQ(m_set->GetCount(), 0);
}

// ---- sets ----

TEST_F(DescriptorTest, AddingTwoDescriptorsWithTheSameNameKeepsTheSecond) {
  Descriptor* first = MakeInSet("Button");
  Descriptor* second = MakeInSet("Button");
  EXPECT_EQ(m_set->GetCount(), 1);
  EXPECT_EQ(m_set->Find(CObjectId("Button")), second);
  EXPECT_EQ(m_set->Add(nullptr), nullptr);
  // The displaced descriptor is still alive; removing it leaves the second in the set.
  m_set->Remove(first, true);
  // Both have the same name, so Remove must compare the descriptor itself; going by name alone
  // would throw out the second one.
  EXPECT_EQ(m_set->Find(CObjectId("Button")), second);
  // Exactly one destruction, the one asked for by Remove. Add did not destroy the displaced
  // descriptor, so whoever displaces one still has to dispose of it.
  EXPECT_EQ(DestroyedThroughTestFactory(), 1);
}

TEST_F(DescriptorTest, RemoveStripsChildrenAndDestroysThroughTheFactory) {
  Descriptor* panel = MakeInSet("Panel", "Frame");
  Descriptor* child = Make("Inner", "Base");
  panel->AddChild(child);
  MakeInSet("Other");

  // With false the descriptor stays alive and in the set, but it and its children lose their
  // template names, so a later resolve has nothing to merge into them.
  m_set->Remove(panel, false);
  EXPECT_EQ(m_set->Find(CObjectId("Panel")), panel);
  EXPECT_EQ(panel->m_TemplateNames.Count(), 0);
  EXPECT_EQ(child->m_TemplateNames.Count(), 0);
  EXPECT_EQ(DestroyedThroughTestFactory(), 0);

  m_set->Remove(panel, true);
  EXPECT_EQ(m_set->Find(CObjectId("Panel")), nullptr);
  EXPECT_EQ(m_set->GetCount(), 1);
  EXPECT_EQ(DestroyedThroughTestFactory(), 1);  // the child died with its parent

  // A descriptor that is not in the set is destroyed all the same, so the caller must not use it
  // afterwards. The set keeps its one entry.
  m_set->Remove(Make("NotInSet"), true);
  EXPECT_EQ(m_set->GetCount(), 1);
  EXPECT_EQ(DestroyedThroughTestFactory(), 2);
  m_set->Remove(nullptr, true);

  m_set->ReleaseAll();
  EXPECT_EQ(m_set->GetCount(), 0);
  // Panel, NotInSet and now Other, the last one left in the set.
  EXPECT_EQ(DestroyedThroughTestFactory(), 3);
}

// The table of the merge rules: a template with A and B, a descriptor with its own B.
struct MergeCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  MergeAction own;
  MergeAction inherited;
  // Written as DescribeProperties prints it, so the order of the entries is checked as well.
  const char* expected;
};

// Joins the fixture's set and factory with the parameter, so each row of the table runs on a set
// of its own.
class MergeActionCaseTest : public DescriptorTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeActionCaseTest, OwnEntriesFirstThenWhatTheTemplatePassesOn) {
  const MergeCase& c = GetParam();
  Descriptor* base = MakeInSet("Base");
  base->AddProperty("A", "template A", "", MergeAction::None);
  // The template's B carries the inherited action; A has none and no counterpart in Item, so it
  // arrives in each case.
  base->AddProperty("B", "template B", "", c.inherited);
  Descriptor* item = MakeInSet("Item", "Base");
  item->AddProperty("B", "own B", "", c.own);
  ASSERT_TRUE(m_set->ResolveTemplates(nullptr, nullptr));
  EXPECT_EQ(DescribeProperties(*item), c.expected);
  EXPECT_EQ(item->m_eResolveState, Descriptor::kResolved);
}

// With no action, the own B keeps the template's B out. Add on either side lets both in, own
// first. An own Remove takes out both, unless the template's entry says Add: then both stay.
// Remove on the template's side, and the two by-value actions on the own side, act like None here.
INSTANTIATE_TEST_SUITE_P(
    Rules, MergeActionCaseTest,
    ::testing::Values(
        MergeCase{"ownKeptTemplateAdds", MergeAction::None, MergeAction::None, "B=own B, A=template A"},
        MergeCase{"ownAdd", MergeAction::Add, MergeAction::None, "B=own B, A=template A, B=template B"},
        MergeCase{"templateAdd", MergeAction::None, MergeAction::Add, "B=own B, A=template A, B=template B"},
        MergeCase{"ownRemove", MergeAction::Remove, MergeAction::None, "A=template A"},
        MergeCase{"ownRemoveTemplateAdd", MergeAction::Remove, MergeAction::Add, "B=own B, A=template A, B=template B"},
        MergeCase{"templateRemoveKeepsOwn", MergeAction::None, MergeAction::Remove, "B=own B, A=template A"},
        MergeCase{"overwriteByValueKeepsOwn", MergeAction::OverwriteByValue, MergeAction::None, "B=own B, A=template A"},
        MergeCase{"removeByValueKeepsOwn", MergeAction::RemoveByValue, MergeAction::None, "B=own B, A=template A"}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST_F(DescriptorTest, EntriesWithAnotherPathAreNotTheSameProperty) {
  Descriptor* base = MakeInSet("Base");
  // The same name three times with three paths: "Label", null and the item's "". A property is the
  // same one only if name and path both agree, so nothing is held back.
  base->AddProperty("Text", "inner", "Label", MergeAction::None);
  base->AddProperty("Text", "outer", nullptr, MergeAction::None);
  Descriptor* item = MakeInSet("Item", "Base");
  item->AddProperty("Text", "mine", "", MergeAction::None);
  m_set->ResolveTemplates(nullptr, nullptr);
  // "" and null paths differ too: both template entries are inherited.
  EXPECT_EQ(DescribeProperties(*item), "Text=mine, Text=inner, Text=outer");
}

TEST_F(DescriptorTest, ExcludedPropertiesAreNotInheritedEvenWhenMissing) {
  Descriptor* base = MakeInSet("Base");
  base->AddProperty("DynamicTemplate", "true", "", MergeAction::None);
  base->AddProperty("Visible", "false", "", MergeAction::None);
  Descriptor* item = MakeInSet("Item", "Base");
  KIV::CGrowableArray<CObjectId> exclusions;
  // Goes by name, whatever the value. Item has no DynamicTemplate of its own and still does not
  // get one.
  exclusions.PushBack(CObjectId("DynamicTemplate"));
  m_set->ResolveTemplates(&exclusions, nullptr);
  EXPECT_EQ(DescribeProperties(*item), "Visible=false");
  // Exclusion limits what is passed on; the template keeps its own entry.
  EXPECT_EQ(DescribeProperties(*base), "DynamicTemplate=true, Visible=false");
}

TEST_F(DescriptorTest, TemplatesOfTemplatesAreAppliedFirst) {
  Descriptor* root = MakeInSet("Root", "", "RootType");
  root->AddProperty("Color", "red", "", MergeAction::None);
  root->AddProperty("Size", "1", "", MergeAction::None);
  Descriptor* middle = MakeInSet("Middle", "Root", "MiddleType");
  middle->AddProperty("Size", "2", "", MergeAction::None);
  Descriptor* leaf = MakeInSet("Leaf", "Middle", "");
  leaf->AddProperty("Color", "blue", "", MergeAction::None);

  m_set->ResolveTemplates(nullptr, nullptr);
  // Middle is completed first: it keeps Size=2, takes Color=red and holds back Size=1. Leaf then
  // keeps Color=blue and takes Size=2.
  EXPECT_EQ(DescribeProperties(*leaf), "Color=blue, Size=2");
  EXPECT_EQ(DescribeProperties(*middle), "Size=2, Color=red");
  // Each descriptor takes its template's kind, which the middle one took from the root first.
  EXPECT_EQ(leaf->GetElementId(), CObjectId("RootType"));
  // The element id reveals the order: had Leaf been merged before Middle was resolved, it would
  // now be MiddleType.
  EXPECT_EQ(middle->GetElementId(), CObjectId("RootType"));
  EXPECT_STREQ(leaf->GetName().c_str(), "Leaf");
}

TEST_F(DescriptorTest, TemplateCyclesResolveOnce) {
  // A and B name each other. Resolving A leads to B and back to A, so a descriptor already in
  // progress must be taken as it stands, or the recursion would not end.
  Descriptor* a = MakeInSet("A", "B");
  a->AddProperty("FromA", "a", "", MergeAction::None);
  Descriptor* b = MakeInSet("B", "A");
  b->AddProperty("FromB", "b", "", MergeAction::None);
  Descriptor* self = MakeInSet("Self", "Self");
  self->AddProperty("Own", "x", "", MergeAction::None);
  m_set->ResolveTemplates(nullptr, nullptr);
  EXPECT_EQ(a->m_eResolveState, Descriptor::kResolved);
  EXPECT_EQ(b->m_eResolveState, Descriptor::kResolved);
  EXPECT_EQ(self->m_eResolveState, Descriptor::kResolved);
  // A descriptor that names itself as template does not get its own entry a second time.
  EXPECT_EQ(DescribeProperties(*self), "Own=x");
  // Whichever was resolved first got the other as it was; both have both properties.
  EXPECT_EQ(a->GetPropertyCount(), 2);
  // If A comes first, B gets FromA from the unfinished A, and A then gets FromB. The FromA that B
  // now passes back is held off by A's own, which leaves two each.
  EXPECT_EQ(b->GetPropertyCount(), 2);
}

TEST_F(DescriptorTest, TemplateChildrenMergeByExactNameOrAreCopied) {
  Descriptor* base = MakeInSet("Base");
  Descriptor* label = Make("Label");
  label->AddProperty("Text", "template text", "", MergeAction::None);
  label->AddProperty("Font", "Big", "", MergeAction::None);
  base->AddChild(label);
  Descriptor* icon = Make("Icon");
  icon->AddProperty("Image", "icon.png", "", MergeAction::None);
  base->AddChild(icon);

  Descriptor* item = MakeInSet("Item", "Base");
  // Has the same name as a child of the template, so the merge goes into this very object and
  // pointers to it stay valid.
  Descriptor* ownLabel = Make("Label");
  ownLabel->AddProperty("Text", "own text", "", MergeAction::None);
  item->AddChild(ownLabel);
  item->AddChild(Make("icon"));  // case counts: not the template's "Icon"

  m_set->ResolveTemplates(nullptr, nullptr);
  ASSERT_EQ(item->GetChildCount(), 3);
  EXPECT_EQ(item->GetChild(0), ownLabel);
  // Children follow the same rules as their parents: the own Text comes first and holds back the
  // template's, and the missing Font is added.
  EXPECT_EQ(DescribeProperties(*ownLabel), "Text=own text, Font=Big");
  EXPECT_STREQ(item->GetChild(1)->GetName().c_str(), "icon");
  EXPECT_EQ(item->GetChild(1)->GetPropertyCount(), 0);
  Descriptor* copiedIcon = item->GetChild(2);
  EXPECT_NE(copiedIcon, icon);
  EXPECT_NE(dynamic_cast<TestWidgetDescriptor*>(copiedIcon), nullptr);
  // The child is a new object, but its entries are shared with the template's child, as with any
  // copy.
  EXPECT_EQ(copiedIcon->GetProperty(0), icon->GetProperty(0));
  // Merging reads the template and leaves its children where they are.
  EXPECT_EQ(base->GetChildCount(), 2);
}

TEST_F(DescriptorTest, ResolvingAListOnlyTouchesItsDescriptorsAndTrimsTheSet) {
  // Enough descriptors that the set holds spare capacity, which the assertion below confirms
  // before the trimming is tested.
  for (int i = 0; i < 20; ++i) MakeInSet(("Filler" + std::to_string(i)).c_str());
  Descriptor* base = MakeInSet("Base");
  base->AddProperty("A", "1", "", MergeAction::None);
  Descriptor* listed = MakeInSet("Listed", "Base");
  Descriptor* unlisted = MakeInSet("Unlisted", "Base");
  ASSERT_GT(m_set->GetCapacity(), m_set->GetCount());

  // With a list, just the listed descriptors and the templates they need are resolved; a null list
  // stands for the whole set.
  KIV::CGrowableArray<Descriptor*> list;
  list.PushBack(listed);
  m_set->ResolveTemplates(nullptr, &list);
  EXPECT_EQ(listed->GetPropertyCount(), 1);
  EXPECT_EQ(unlisted->GetPropertyCount(), 0);
  // Left unresolved, so a later call can still merge its template.
  EXPECT_EQ(unlisted->m_eResolveState, Descriptor::kNotResolved);
  EXPECT_EQ(m_set->GetCapacity(), m_set->GetCount());
  for (int i = 1; i < m_set->GetCount(); ++i) {
    // Trimming must keep the keys in strictly ascending order, which also rules out two entries
    // with the same key.
    EXPECT_TRUE(CObjectIdLess()(m_set->GetEntry(i - 1).key, m_set->GetEntry(i).key));
  }

  m_set->ReleaseAll();
  m_set->ResolveTemplates(nullptr, nullptr);
  // Trimming an empty set leaves no memory reserved.
  EXPECT_EQ(m_set->GetCapacity(), 0);
}

TEST_F(DescriptorTest, MissingTemplatesAreSkipped) {
  // Item is added before its template Base. Names are looked up when resolving, so the order of
  // adding does not matter, and the unknown name does not stop the next one from being applied.
  Descriptor* item = MakeInSet("Item", "Nowhere,Base");
  Descriptor* base = MakeInSet("Base");
  base->AddProperty("A", "1", "", MergeAction::None);
  m_set->ResolveTemplates(nullptr, nullptr);
  EXPECT_EQ(DescribeProperties(*item), "A=1");
}

// ---- a descriptor file ----

// Latin-1 form of a text of a wide document; "" for null.
std::string NarrowDescriptorText(const char16_t* text) {
  std::string out;
  // Each 16-bit unit becomes one byte; what lies above 0xFF turns into '?', so distinct texts
  // outside Latin-1 can become equal here.
  for (; text != nullptr && *text != 0; ++text) out += *text <= 0xFF ? static_cast<char>(*text) : '?';
  return out;
}

std::string DescriptorAttribute(CZL_XmlElement* element, const char16_t* name) {
  // A missing attribute gives "", not null. Entries read from a file thus all have "" when no path
  // is written and can match in the merge, where "" and null would differ.
  return element->HasAttribute(name) ? NarrowDescriptorText(element->GetAttributeW(name)) : std::string();
}

bool IsDescriptorElement(CZL_XmlElement* element, const char* name) {
  // Ignores case, unlike the names of the descriptors themselves.
  return element->IsElement() && strcasecmp(NarrowDescriptorText(element->GetNameW()).c_str(), name) == 0;
}

// The way the page loaders read a "Widget" element: the descriptor from its "Type", "Name" and
// "Template", then its "Property" and "Widget" children in document order.
Descriptor* ReadWidgetDescriptor(DescriptorFactory& factory, CZL_XmlElement* element) {
  const std::string type = DescriptorAttribute(element, u"Type");
  const std::string name = DescriptorAttribute(element, u"Name");
  const std::string templates = DescriptorAttribute(element, u"Template");
  Descriptor* descriptor = factory.Create(CObjectId(type.c_str()), name.c_str(), templates.c_str());
  if (descriptor == nullptr) return nullptr;
  // Properties and children are added as they come, and the merge keeps this order, so moving
  // lines in the file changes the expected texts.
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (IsDescriptorElement(child, "Property")) {
      const std::string propertyName = DescriptorAttribute(child, u"Name");
      const std::string value = DescriptorAttribute(child, u"Value");
      const std::string path = DescriptorAttribute(child, u"Path");
      const std::string action = DescriptorAttribute(child, u"MergeAction");
      descriptor->AddPropertyText(propertyName.c_str(), value.c_str(), path.c_str(), action.c_str());
    } else if (IsDescriptorElement(child, "Widget")) {
      descriptor->AddChild(ReadWidgetDescriptor(factory, child));
    }
  }
  return descriptor;
}

class DescriptorFileTest : public DescriptorTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, as loading needs its set and factory.
    DescriptorTest::SetUp();
    ASSERT_TRUE(m_files.Begin(false));
  }
  void TearDown() override {
    // Taken down in the reverse order: the files first, then the set and the factory.
    m_files.End();
    DescriptorTest::TearDown();
  }

  // Adds every top-level "Widget" of the file to the set; false when the file does not read.
  bool LoadDescriptorFile(const char* relative) {
    // The data folder can be set through the environment; without it the path is relative to the
    // working directory.
    const char* data = std::getenv("ZEPH_TEST_DATA");
    const std::string path = std::string(data != nullptr ? data : "data") + "/" + relative;
    CZL_XmlDoc* doc = CZL_XmlMng::GetInstance()->OpenDocument(path.c_str(), true);
    if (doc == nullptr) return false;
    // Opening alone is not enough: the document must also be read and have a root before its
    // children are walked.
    const bool read = CZL_XmlMng::GetInstance()->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr;
    if (read) {
      for (CZL_XmlElement* e = doc->GetRoot()->GetFirstChild(); e != nullptr; e = e->GetNext()) {
        if (IsDescriptorElement(e, "Widget")) m_set->Add(ReadWidgetDescriptor(*m_factory, e));
      }
    }
    // Closed whether or not reading worked. The descriptors outlive the document because their
    // texts were copied out of it.
    CZL_XmlMng::GetInstance()->Close(doc);
    return read;
  }

  xmltest::TextXmlFiles m_files;
};

TEST_F(DescriptorFileTest, TwoLevelsOfTemplatesMergeByActionAndKeepExcludedPropertiesBack) {
  ASSERT_TRUE(LoadDescriptorFile("descriptors/TwoLevelTemplates.xml"));
  ASSERT_EQ(m_set->GetCount(), 3);
  KIV::CGrowableArray<CObjectId> exclusions;
  exclusions.PushBack(CObjectId("DynamicTemplate"));
  ASSERT_TRUE(m_set->ResolveTemplates(&exclusions, nullptr));

  Descriptor* base = m_set->Find(CObjectId("BaseButton"));
  Descriptor* menu = m_set->Find(CObjectId("MenuButton"));
  Descriptor* start = m_set->Find(CObjectId("StartButton"));
  ASSERT_TRUE(base != nullptr && menu != nullptr && start != nullptr);

  // The root template keeps everything, the excluded property included.
  EXPECT_EQ(DescribeProperties(*base), "Visible=true, Response=OnPress, Sound=click.wav, Skin=grey, DynamicTemplate=true");
  // First level: own Skin kept, Add keeps both sounds (own first), Remove drops Response altogether,
  // the excluded DynamicTemplate is not inherited.
  EXPECT_EQ(DescribeProperties(*menu), "Skin=blue, Sound=menu.wav, Visible=true, Sound=click.wav");
  // Second level: from the already merged MenuButton; its own Remove drops every Skin.
  EXPECT_EQ(DescribeProperties(*start), "Sound=menu.wav, Visible=true, Sound=click.wav");
  // The element id comes down from the root template through both levels.
  EXPECT_EQ(start->GetElementId(), CObjectId("Button"));
  EXPECT_EQ(menu->GetElementId(), CObjectId("Button"));

  // Children merged by name through both levels, or copied.
  ASSERT_EQ(menu->GetChildCount(), 2);
  // The own Font stands before the inherited Text. In StartButton's label the order is the other
  // way round, since there Text is the own entry and Font comes from MenuButton.
  EXPECT_EQ(DescribeProperties(*menu->GetChild(0)), "Font=Big, Text=BUTTON");
  ASSERT_EQ(start->GetChildCount(), 2);
  EXPECT_STREQ(start->GetChild(0)->GetName().c_str(), "Label");
  EXPECT_EQ(DescribeProperties(*start->GetChild(0)), "Text=START, Font=Big");
  EXPECT_STREQ(start->GetChild(1)->GetName().c_str(), "Arrow");
  // Each level gets its own copy of a template's child, so destroying one button does not take the
  // other's Arrow with it.
  EXPECT_NE(start->GetChild(1), menu->GetChild(1));
  EXPECT_EQ(DescribeProperties(*start->GetChild(1)), "Image=arrow.png");
  for (Descriptor* d : {base, menu, start}) EXPECT_EQ(d->m_eResolveState, Descriptor::kResolved);
  // The excluded property did not reach the second level either, neither in the button nor in its
  // children.
  EXPECT_FALSE(start->HasPropertyValue("DynamicTemplate", "true"));
  EXPECT_TRUE(base->HasPropertyValue("DynamicTemplate", "TRUE"));
}

TEST_F(DescriptorFileTest, AMissingFileGivesNoDescriptors) {
  // The load reports failure and leaves the set untouched, so a wrong data folder shows up as a
  // failed assertion and not as an empty result.
  EXPECT_FALSE(LoadDescriptorFile("descriptors/NoSuchFile.xml"));
  EXPECT_EQ(m_set->GetCount(), 0);
}

}  // namespace
