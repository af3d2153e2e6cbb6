// Bound properties and their functors: what reaches the owner, what goes back into the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/meta/Property.h"
#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/UIProperty.h"

namespace {

using namespace Widgets::DataView;
using KIV::TString;

// An owner recording what its setters receive.
struct Owner {
  // Each setter appends instead of overwriting, so a test sees how often and in what order it was
  // called, not just the last value.
  void SetFlag(bool v) { flags.push_back(v); }
  void SetOtherFlag(bool v) { others.push_back(v); }
  void SetText(const TString<char>& v) { texts.push_back(v.c_str()); }
  void SetCount(int v) { counts.push_back(v); }
  void SetNode(IModel* m) { nodes.push_back(m); }
  bool GetFlag() { return true; }
  // The answer can be set by the test, to show that the functor passes the member's result back
  // unchanged.
  bool OnInput(IModel* m) {
    inputs.push_back(m);
    return answer;
  }
  std::vector<bool> flags, others;
  std::vector<std::string> texts;
  std::vector<int> counts;
  std::vector<IModel*> nodes, inputs;
  bool answer = false;
};

// Records deliveries of a model.
struct Watcher : IDataRequester {
  // Keeps the pointer without reading the model, so the lists show who was told and how often,
  // whatever type the model has.
  bool OnModelChanged(IModel* m) override {
    told.push_back(m);
    return false;
  }
  std::vector<IModel*> told;
};

class BoundProperty : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDataViewConverters(); }
};

TEST_F(BoundProperty, FirstSetterAndGetterStay) {
  Owner owner;
  UIInterfaceProperty<bool> property("Visible");
  property.BindSetter(&owner, &Owner::SetFlag);
  property.BindSetter(&owner, &Owner::SetOtherFlag);
  property.Set(true);
  // The second BindSetter is ignored, not added or swapped in: one Set reaches SetFlag once and
  // SetOtherFlag not at all.
  EXPECT_EQ(owner.flags, std::vector<bool>{true});
  EXPECT_TRUE(owner.others.empty());
  // Called without a value, a setter does nothing.
  static_cast<KIV::GFunctor*>(property.GetSetter())->operator()();
  EXPECT_EQ(owner.flags.size(), 1u);

  // Set(true) was called above, but this kind of property stores nothing. It has a value once a
  // getter is bound, and then it returns what the getter answers.
  EXPECT_FALSE(property.HasValue());
  property.BindGetter(&owner, &Owner::GetFlag);
  EXPECT_TRUE(property.HasValue());
  EXPECT_TRUE(property.Get());
}

TEST_F(BoundProperty, RequesterFunctorAnswersTheMemberOnly) {
  Owner owner;
  DataRequesterFunctor<Owner> functor(&Owner::OnInput);
  functor.SetOwnerAgain(&owner);
  WrappedProperty<int> node(3);
  functor.RequestData(&node);
  functor.RequestChildViewData(&node);
  // Neither request function calls the member. It is reached through OnModelChanged, once for each
  // answer in the loop below.
  EXPECT_TRUE(owner.inputs.empty());
  for (bool answer : {false, true}) {
    owner.answer = answer;
    EXPECT_EQ(functor.OnModelChanged(&node), answer);
  }
  EXPECT_EQ(owner.inputs, (std::vector<IModel*>{&node, &node}));
}

TEST_F(BoundProperty, ModelChangeReachesSetterOnceWithoutWriteBack) {
  Owner owner;
  GenericDataView root;
  auto* count = new WrappedProperty<int>(4);
  root.AddChildByName("Count", count);
  Watcher other;
  count->AddBinder(&other);
  // Registering may already have told the watcher, so the list is emptied and the counts below
  // start from zero.
  other.told.clear();

  UIInterfaceProperty<int> property("Count");
  property.BindSetter(&owner, &Owner::SetCount);
  property.BindModel(count);
  EXPECT_EQ(owner.counts, std::vector<int>{4});  // delivered at once

  // SetValue marks the change, and Commit on the root carries it down to the requesters of the
  // child.
  count->SetValue(9);
  root.Commit();
  EXPECT_EQ(owner.counts, (std::vector<int>{4, 9}));
  EXPECT_EQ(other.told.size(), 1u);
  root.Commit();  // nothing written back: nothing pending
  EXPECT_EQ(other.told.size(), 1u);
  // If the property wrote the delivered 9 back into the model, the node would be marked as changed
  // again and the second Commit would deliver a third time.
  EXPECT_EQ(owner.counts.size(), 2u);
}

TEST_F(BoundProperty, SetFromCodeWritesBackAndOthersLearnAtCommit) {
  Owner owner;
  GenericDataView root;
  auto* count = new WrappedProperty<int>(1);
  root.AddChildByName("Count", count);
  Watcher other;
  UIInterfaceProperty<int> property("Count");
  property.BindSetter(&owner, &Owner::SetCount);
  property.BindModel(count);
  count->AddBinder(&other);
  other.told.clear();
  // This Commit uses up whatever the two bindings left pending, so the one at the end delivers
  // just the change made by Set.
  root.Commit();
  owner.counts.clear();

  property.Set(7);
  EXPECT_EQ(owner.counts, std::vector<int>{7});
  EXPECT_EQ(count->value, 7);
  EXPECT_TRUE(count->IsChanged());
  for (const auto& entry : count->GetRequesters()) {
    // The list stores IDataRequester pointers, so the property is cast to that base before
    // comparing. Its entry must not be pending, or the next Commit would hand it back the value it
    // has just set.
    if (entry.requester == static_cast<IDataRequester*>(&property)) {
      EXPECT_FALSE(entry.pending);
    }
  }
  root.Commit();
  // The other requester learns of the 7 at Commit and not inside Set, so between the two calls it
  // still works with the old value.
  EXPECT_EQ(other.told, std::vector<IModel*>{count});
}

TEST_F(BoundProperty, CopyOfBoundModelIsReadAndRegistrationStays) {
  Owner owner;
  WrappedProperty<int> bound(2);
  UIInterfaceProperty<int> property("Count");
  property.BindSetter(&owner, &Owner::SetCount);
  property.BindModel(&bound);
  WrappedProperty<int> other(5);
  // Copying into an IModel keeps just the base part of the node, but the serial comes along, so
  // two objects can carry the same one.
  IModel copy(bound);  // same serial
  ASSERT_EQ(copy.GetSerial(), bound.GetSerial());
  // The field is written directly instead of through SetValue, so nothing is announced. Binding
  // again is what makes the owner see 6.
  bound.value = 6;
  property.BindModel(&bound);
  EXPECT_EQ(property.GetModel(), &bound);
  EXPECT_EQ(owner.counts, (std::vector<int>{2, 6}));
  // Binding the same node again must not add a second entry, or the owner would later be told
  // twice for each change.
  EXPECT_EQ(bound.GetRequesters().Count(), 1);
  property.BindModel(&other);
  // Moving to another node removes both the requester and the observer entry from the old one. A
  // leftover entry would keep pointing at the property.
  EXPECT_EQ(bound.GetRequesters().Count(), 0);
  EXPECT_EQ(bound.GetObserverCount(), 0);
  EXPECT_EQ(owner.counts.back(), 5);
}

// Passes on a model holding the value doubled.
struct Doubler : DataRequesterDecorator {
  // The doubled model is a local that lives until Forward returns, so a receiver may read it
  // during the call but must not keep it. A model that cannot be read as an int is not passed on.
  bool OnModelChanged(IModel* m) override {
    const int* read = nullptr;
    if (!PeekAs<int>(m, &read)) return false;
    WrappedProperty<int> twice(*read * 2);
    return Forward(&twice);
  }
};

TEST_F(BoundProperty, DecoratorTransformsAndStopsWriteBack) {
  Owner owner;
  WrappedProperty<int> bound(3);
  UIInterfaceProperty<int> property("Count");
  property.BindSetter(&owner, &Owner::SetCount);
  // The decorator is set before the model is bound, because binding delivers at once: the 3
  // arrives as 6.
  property.SetDecorator(new Doubler());
  property.BindModel(&bound);
  EXPECT_EQ(owner.counts, std::vector<int>{6});
  // Clears the flag so that the check at the end is about Set alone.
  bound.SetChanged(false);
  property.Set(11);
  // With a decorator the owner's value is not the model's value, so Set(11) does not go back:
  // writing it would turn the 3 into 11, which the decorator would then deliver as 22.
  EXPECT_EQ(bound.value, 3);
  EXPECT_FALSE(bound.IsChanged());
}

TEST_F(BoundProperty, NullAndUnconvertibleModelsChangeNothing) {
  Owner owner;
  UIProperty<int> property("Count", 8);
  property.BindSetter(&owner, &Owner::SetCount);
  WrappedProperty<int*> nullPointer(nullptr);
  // The two failures differ in their result: a null pointer node answers false, and a node without
  // a usable value answers true. In both cases the setter is not called and the stored 8 stays.
  EXPECT_FALSE(property.OnModelChanged(&nullPointer));
  GenericDataView notAValue;
  EXPECT_TRUE(property.OnModelChanged(&notAValue));
  EXPECT_TRUE(owner.counts.empty());
  EXPECT_EQ(property.Get(), 8);
}

TEST_F(BoundProperty, DefaultsWithoutGetterAndStoredValues) {
  UIInterfaceProperty<int> i("i");
  UIInterfaceProperty<float> f("f");
  UIInterfaceProperty<bool> b("b");
  UIInterfaceProperty<TString<char>, const TString<char>&> t("t");
  i.Set(3);
  b.Set(true);
  // The 3 set above is gone: without a getter or a setter, Set has nowhere to put it and Get falls
  // back to the type's default.
  EXPECT_EQ(i.Get(), 0);
  EXPECT_EQ(f.Get(), 0.0f);
  EXPECT_FALSE(b.Get());
  EXPECT_TRUE(t.Get().IsEmpty());

  // A stored property keeps what its model last gave it, and tells its listeners.
  struct Listener : UIPropertyListener {
    // A listener is given the property, not the value, so it has to read the new value with Get.
    void OnPropertyChanged(UIGenericInterfaceProperty* p) override { told.push_back(p); }
    std::vector<UIGenericInterfaceProperty*> told;
  } listener;
  UIProperty<int> stored("s");
  stored.AddListener(&listener);
  WrappedProperty<int> source(12);
  stored.BindModel(&source);
  EXPECT_EQ(stored.Get(), 12);
  EXPECT_TRUE(stored.HasValue());
  EXPECT_EQ(listener.told.size(), 1u);
  UIProperty<KIV::GMatrix, const KIV::GMatrix&> matrix("m");
  // The default matrix starts with 0, not with the 1 of an identity matrix.
  EXPECT_EQ(matrix.Get().m[0][0], 0.0f);
}

TEST_F(BoundProperty, ModelPropertyHandsOverTheNode) {
  Owner owner;
  UIModelProperty<IModel*> property("DataSource");
  property.BindSetter(&owner, &Owner::SetNode);
  WrappedProperty<int*> nullPointer(nullptr);
  property.BindModel(&nullPointer);
  // This property hands on the node itself without looking inside, so a node holding a null
  // pointer still reaches the owner. The value property in the test above refuses the same kind of
  // node.
  EXPECT_EQ(owner.nodes, std::vector<IModel*>{&nullPointer});
}

TEST_F(BoundProperty, PathBindingResolvesThroughProviderAndReplaces) {
  // A provider resolving ids below a root.
  struct Provider : UIInterfaceProperty<int> {
    Provider() : UIInterfaceProperty<int>("provider") {}
    // Walks down from root one id at a time and stops at the first child that is not found.
    // "Player/Laps" takes two steps; a missing last part gives null, and so does a null root.
    IModel* Resolve(const IdList& list) override {
      IModel* at = root;
      for (int k = 0; k < list.Count() && at != nullptr; ++k) at = at->GetChild(list[k]);
      return at;
    }
    IModel* root = nullptr;
  } provider;
  GenericDataView root;
  auto* player = new GenericDataView();
  auto* laps = new WrappedProperty<int>(3);
  auto* rank = new WrappedProperty<int>(1);
  root.AddChildByName("Player", player);
  player->AddChildByName("Laps", laps);
  player->AddChildByName("Rank", rank);
  provider.root = &root;

  Owner owner;
  UIInterfaceProperty<int> property("Laps");
  property.BindSetter(&owner, &Owner::SetCount);
  property.SetProvider(&provider);
  property.BindPath("Player/Laps");
  EXPECT_EQ(property.GetModel(), laps);
  property.BindPath("Player/Rank");
  EXPECT_EQ(property.GetModel(), rank);
  // Binding a new path leaves the old node first. Without that, changes to Laps would still reach
  // the property bound to Rank.
  EXPECT_EQ(laps->GetRequesters().Count(), 0);
  property.BindPath("Player/Missing");
  // A path that leads nowhere also unbinds: the property does not stay on Rank. The owner is not
  // told, so its list ends with the values 3 and 1.
  EXPECT_EQ(property.GetModel(), nullptr);
  EXPECT_EQ(owner.counts, (std::vector<int>{3, 1}));
}

TEST_F(BoundProperty, DestroyedWhileBoundLeavesTheModel) {
  GenericDataView root;
  auto* count = new WrappedProperty<int>(1);
  root.AddChildByName("Count", count);
  {
    // The inner block destroys the property while the node lives on, which is the order that would
    // leave stale entries behind.
    UIProperty<int> property("Count");
    property.BindModel(count);
    EXPECT_EQ(count->GetRequesters().Count(), 1);
  }
  EXPECT_EQ(count->GetRequesters().Count(), 0);
  EXPECT_EQ(count->GetObserverCount(), 0);
  count->SetValue(2);
  root.Commit();  // would read freed memory with stale entries
}

TEST_F(BoundProperty, AssignFromMetadataByTypeCode) {
  int integer = 5;
  float real = 2.5f;
  bool flag = true;
  // A value above 127 shows that the byte is read as unsigned; as a signed char it would come out
  // as -56.
  unsigned char byte = 200;
  CObjectId id = IModel::KeyOf("Gate");
  struct Case {
    KIV::Metadata::XmlType code;
    void* address;
    float expected;
  };
  // The target is a float each time, so each case tests how the type code makes the address be
  // read: the int 5 and the byte 200 are converted, while the real and the time codes both read
  // the float.
  const Case cases[] = {{KIV::Metadata::kXmlInt, &integer, 5.0f},
                        {KIV::Metadata::kXmlReal, &real, 2.5f},
                        {KIV::Metadata::kXmlInt8, &byte, 200.0f},
                        {KIV::Metadata::kXmlTime, &real, 2.5f}};
  for (const Case& c : cases) {
    const KIV::Metadata::Property described("p", c.code);
    KIV::MetadataQueryResult result;
    // The result takes its type from the property and its data from the added address. It keeps
    // the pointer it is given here, so both locals have to live until the assignment is done.
    result.SetProperty(&described);
    result.Add(c.address);
    // Starts at -1, which is none of the expected values, so an assignment that did nothing would
    // be noticed.
    UIProperty<float> property("f", -1.0f);
    property.AssignFromMetadata(result);
    EXPECT_FLOAT_EQ(property.Get(), c.expected) << c.code;
  }
  const KIV::Metadata::Property boolProperty("b", KIV::Metadata::kXmlBool);
  KIV::MetadataQueryResult boolResult;
  boolResult.SetProperty(&boolProperty);
  boolResult.Add(&flag);
  UIProperty<bool> boolTarget("b");
  boolTarget.AssignFromMetadata(boolResult);
  EXPECT_TRUE(boolTarget.Get());
  // An id is described as an unsigned 64-bit number and read back as a CObjectId.
  const KIV::Metadata::Property idProperty("id", KIV::Metadata::kXmlUInt64);
  KIV::MetadataQueryResult idResult;
  idResult.SetProperty(&idProperty);
  idResult.Add(&id);
  UIProperty<CObjectId, const CObjectId&> idTarget("id");
  idTarget.AssignFromMetadata(idResult);
  EXPECT_EQ(idTarget.Get(), id);

  KIV::MetadataQueryResult empty;
  UIProperty<float> untouched("f", -1.0f);
  untouched.AssignFromMetadata(empty);
  // A result without property or address leaves the old value alone instead of resetting it to 0.
  EXPECT_EQ(untouched.Get(), -1.0f);
}

TEST_F(BoundProperty, SetFromStringPerInstance) {
  UIProperty<bool> b("b");
  UIProperty<int> i("i");
  UIProperty<unsigned int> u("u");
  UIProperty<float> f("f");
  UIProperty<TString<char>, const TString<char>&> t("t");
  UIProperty<CObjectId> id("id");
  UIProperty<KIV::GVector2, const KIV::GVector2&> v2("v2");
  UIProperty<KIV::GVector4, const KIV::GVector4&> v4("v4");
  UIProperty<KIV::GMatrix, const KIV::GMatrix&> m("m");
  UIProperty<TextLib::TextEntry, const TextLib::TextEntry&> e("e");
  b.SetFromString("true");
  i.SetFromString("-12");
  u.SetFromString("40");
  f.SetFromString("1.5");
  t.SetFromString("Rider");
  // Plain text is turned into the key of that name, whereas the 0x form further down is taken as
  // the number itself: hexadecimal 10 gives 16.
  id.SetFromString("Gate");
  v2.SetFromString("1,2");
  v4.SetFromString("1,2,3,4");
  // Six numbers fill the matrix row by row: the first goes to [0][0] and the sixth to [1][1]. The
  // places not given keep their identity values, so [3][3] stays 1.
  m.SetFromString("2 0 0 0 0 3");
  e.SetFromString("MENU_START,2");
  EXPECT_TRUE(b.Get());
  EXPECT_EQ(i.Get(), -12);
  EXPECT_EQ(u.Get(), 40u);
  EXPECT_FLOAT_EQ(f.Get(), 1.5f);
  EXPECT_STREQ(t.Get().c_str(), "Rider");
  EXPECT_EQ(id.Get(), IModel::KeyOf("Gate"));
  EXPECT_FLOAT_EQ(v2.Get().y, 2.0f);
  EXPECT_FLOAT_EQ(v4.Get().w, 4.0f);
  EXPECT_FLOAT_EQ(m.Get().m[0][0], 2.0f);
  EXPECT_FLOAT_EQ(m.Get().m[1][1], 3.0f);
  EXPECT_FLOAT_EQ(m.Get().m[3][3], 1.0f);  // filled into an identity matrix
  UIProperty<CObjectId, const CObjectId&> raw("id");
  raw.SetFromString("0x0000000000000010");
  EXPECT_EQ(raw.Get().ToUInt64(), 16u);
  UIProperty<CObjectId> empty("id");
  empty.SetFromString("");
  EXPECT_EQ(empty.Get(), IModel::KeyOf(nullptr));
  // The text form hands the text itself on while it is being set.
  struct TextOwner {
    // Copies the text, because the pointer is good only while the property is being set. Null is
    // kept apart from empty text.
    void Set(const char* v) { seen = v != nullptr ? v : "(null)"; }
    std::string seen;
  } owner;
  UIInterfaceProperty<const char*> text("c");
  text.BindSetter(&owner, &TextOwner::Set);
  text.SetFromString("abc");
  EXPECT_EQ(owner.seen, "abc");
  // Nothing of the text stays in the property: without a getter it gives null, so an owner that
  // needs the text has to copy it.
  EXPECT_EQ(text.Get(), nullptr);
  // A skin is never given as text: the property is handed null.
  struct SkinOwner {
    void Set(ISkinManager* v) {
      skin = v;
      ++told;
    }
    // Starts with a pointer that is not null, so the later check for null can succeed only if the
    // setter really ran. It is compared and not followed.
    ISkinManager* skin = reinterpret_cast<ISkinManager*>(&told);  // only compared
    int told = 0;
  } skins;
  UIInterfaceProperty<ISkinManager*> skin("Skin");
  skin.BindSetter(&skins, &SkinOwner::Set);
  skin.SetFromString("0x1234");
  EXPECT_EQ(skins.told, 1);
  EXPECT_EQ(skins.skin, nullptr);
  EXPECT_EQ(skin.Get(), nullptr) << "no getter: the type's default";
}

}  // namespace

namespace {

using namespace Widgets::DataView;

// The string-list properties: items split at commas and trimmed, cut to their fixed size.
TEST(BoundPropertyStringList, TextFillsTheListAndTheOwnerSeesIt) {
  struct Owner {
    void Set(const StringArray<32>& list) { items = list.Count(); first = list.Count() > 0 ? list[0].c_str() : ""; }
    // Starts at -1 because 0 would also be the result of an empty list being delivered.
    int items = -1;
    std::string first;
  } owner;
  UIInterfaceProperty<StringArray<32>, const StringArray<32>&> names("Names");
  names.BindSetter(&owner, &Owner::Set);
  // Read from a model of its own type.
  WrappedProperty<StringArray<32>> bound;
  // The list is filled before binding, since BindModel delivers the value at once.
  bound.value.PushBack(StringArray<32>::value_type("first"));
  names.BindModel(&bound);
  EXPECT_EQ(owner.first, "first");
  // In the source each pair of backslashes is one character, so the text starts with two of them.
  // They are dropped from the first item, the empty item between the commas is skipped and blanks
  // are trimmed, which leaves alpha, beta and gamma.
  names.SetFromString("\\\\alpha ,,beta, gamma");
  EXPECT_EQ(owner.items, 3);
  EXPECT_EQ(owner.first, "alpha");
  EXPECT_EQ(names.Get().Count(), 0);  // no getter: the empty list
  UIInterfaceProperty<StringArray<256>, const StringArray<256>&> paths("Paths");
  paths.SetFromString("");
  WrappedProperty<int> other(1);
  // True here does not mean that a value was taken: it is also the answer for a model that cannot
  // be read as a list.
  EXPECT_TRUE(paths.OnModelChanged(&other));  // not a list: nothing applied
}

}  // namespace

namespace {

// The model-pointer and unsigned instances the texture browser and the lists bind.
struct PointerOwner {
  void SetNode(IModel* m) { nodes.push_back(m); }
  void SetIndex(unsigned int v) { indexes.push_back(v); }
  std::vector<IModel*> nodes;
  std::vector<unsigned int> indexes;
};

struct CountedDecorator : DataRequesterDecorator {
  explicit CountedDecorator(int* destroyed) : m_destroyed(destroyed) {}
  // Counts destructions in an int owned by the test, since the decorator itself is gone by the
  // time the number is checked. That int has to outlive the property holding the decorator.
  ~CountedDecorator() override { ++*m_destroyed; }
  bool OnModelChanged(IModel* m) override { return Forward(m); }
  int* m_destroyed;
};

TEST_F(BoundProperty, ModelPointerAndUnsignedInstances) {
  PointerOwner owner;
  UIInterfaceProperty<IModel*> source("ImagesSource");
  source.BindSetter(&owner, &PointerOwner::SetNode);
  // A node cannot be written as text: the owner is handed none.
  source.SetFromString("0x1234");
  // The setter must have been called once, with null. The size is checked with a fatal assertion
  // because the next line reads the first entry.
  ASSERT_EQ(owner.nodes.size(), 1u);
  EXPECT_EQ(owner.nodes[0], nullptr);
  EXPECT_EQ(source.Get(), nullptr);  // no getter: the global null value
  // The property's id is the 64-bit hash of its name, so equal names give equal ids.
  EXPECT_EQ(source.GetId(), KIV::Hash64("ImagesSource"));

  // The unsigned form: from text, from a wrapped node, and its stored value told to its owner.
  UIInterfaceProperty<unsigned int> index("CurrentIndex");
  index.BindSetter(&owner, &PointerOwner::SetIndex);
  index.SetFromString("7");
  WrappedProperty<unsigned int> bound(4u);
  index.BindModel(&bound);
  EXPECT_EQ(owner.indexes, (std::vector<unsigned int>{7u, 4u}));
  // Binding the same node again only announces it again.
  index.BindModel(&bound);
  EXPECT_EQ(owner.indexes, (std::vector<unsigned int>{7u, 4u, 4u}));
  index.Set(9u);
  // The property has no decorator, so the 9 goes into the bound node as well as to the owner.
  EXPECT_EQ(bound.value, 9u) << "a value set from code goes back into the node";
  UIProperty<unsigned int> stored("WindowSize");
  EXPECT_EQ(stored.Get(), 0u);
  WrappedProperty<const char*> text("P0.dds");
  EXPECT_STREQ(text.value, "P0.dds");

  // A decorator belongs to its property: a second one destroys the first, the property the last.
  int destroyed = 0;
  {
    UIInterfaceProperty<unsigned int> decorated("StepSize");
    decorated.SetDecorator(new CountedDecorator(&destroyed));
    // Replacing the decorator destroys the first one at once, which makes the count 1. Leaving the
    // block destroys the property and with it the second, which makes it 2. The caller must not
    // delete a decorator after handing it over.
    decorated.SetDecorator(new CountedDecorator(&destroyed));
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
