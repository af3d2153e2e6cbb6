// The model tree: how a commit reaches the consumers, path lookups, children, clones and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/ModelIds.h"

namespace {

using Widgets::DataView::GenericDataView;
using Widgets::DataView::IModel;
using Widgets::DataView::ModelCommitGuard;

// Records every delivery: which model it was told of.
class Requester : public IDataRequester {
 public:
  // Notes the delivery first, then does whatever the test has set up: marks a model as changed or
  // notifies one again from inside the delivery. With both pointers null it only records and gives
  // its answer.
  bool OnModelChanged(IModel* model) override {
    told.push_back(model);
    if (writeBack != nullptr) writeBack->SetChanged(true);
    if (reenter != nullptr) reenteredAnswer = reenter->NotifyBinders(nullptr);
    return answer;
  }
  std::vector<IModel*> told;
  IModel* writeBack = nullptr;  // a value written back into this model while told
  IModel* reenter = nullptr;
  bool reenteredAnswer = false;
  // What the delivery returns to NotifyBinders, which combines the answers of all requesters.
  bool answer = false;
};

// A tree root/{a/{x, y}, b}; the root and a own what is below them.
struct Tree {
  // The nodes are made on the heap and pass to their parents with AddChildByName, so a test must
  // not delete them; they go with root.
  Tree() {
    a = new GenericDataView();
    b = new GenericDataView();
    x = new GenericDataView();
    y = new GenericDataView();
    a->AddChildByName("x", x);
    a->AddChildByName("y", y);
    root.AddChildByName("a", a);
    root.AddChildByName("b", b);
  }
  GenericDataView root;
  IModel* a;
  IModel* b;
  IModel* x;
  IModel* y;
};

TEST(ModelCommitTest, AChangeInAnUnboundLeafReachesItsNearestBoundAncestorOnceAtTheCommit) {
  Tree t;
  Requester onA;
  Requester onRoot;
  t.a->AddBinder(&onA);
  t.root.AddBinder(&onRoot);
  ASSERT_EQ(onA.told.size(), 1u) << "a new requester pulls at once";
  // Binding itself makes a delivery, so the lists are emptied to count only what the commit
  // causes.
  onA.told.clear();
  onRoot.told.clear();

  t.x->SetChanged(true);
  t.y->SetChanged(true);
  EXPECT_TRUE(onA.told.empty()) << "nothing before the commit";
  EXPECT_TRUE(t.root.IsSubtreeChanged());
  t.root.Commit();
  // Both x and y lead up to a. The first delivery marks a as notified, and that mark keeps y from
  // causing a second one.
  EXPECT_EQ(onA.told, (std::vector<IModel*>{t.a})) << "two changed siblings deliver their parent once";
  EXPECT_TRUE(onRoot.told.empty()) << "the nearest bound ancestor only";
  // The cast gives all five entries the same type, which the braced list needs; root is a
  // GenericDataView while the others are IModel pointers.
  for (IModel* m : {static_cast<IModel*>(&t.root), t.a, t.b, t.x, t.y}) {
    EXPECT_FALSE(m->IsChanged() || m->IsSubtreeChanged() || m->notified);
  }
  t.root.Commit();
  EXPECT_EQ(onA.told.size(), 1u) << "nothing left to deliver";

  // Without any bound ancestor nothing is delivered, and the marks still clear.
  GenericDataView lonely;
  auto* leaf = new GenericDataView();
  lonely.AddChildByName("leaf", leaf);
  leaf->SetChanged(true);
  lonely.Commit();
  EXPECT_FALSE(leaf->IsChanged() || lonely.IsSubtreeChanged());
}

TEST(ModelCommitTest, ACommitBelowTheBoundAncestorLeavesItFreeForTheNextChange) {
  Tree t;
  Requester onA;
  t.a->AddBinder(&onA);
  onA.told.clear();

  // x and y have no requesters, so their changes are delivered to a.
  t.x->SetChanged(true);
  // This commit starts below a, so a is told although it lies outside the committed part. Its
  // notified mark must be cleared all the same, or the commit for y further down would pass it by.
  t.x->Commit();
  EXPECT_EQ(onA.told.size(), 1u);
  EXPECT_FALSE(t.a->notified) << "the ancestor told for x is cleared with x's commit";
  t.y->SetChanged(true);
  t.a->Commit();
  EXPECT_EQ(onA.told, (std::vector<IModel*>{t.a, t.a})) << "y's change is not lost";
  EXPECT_FALSE(t.y->IsChanged() || t.a->IsSubtreeChanged());
}

TEST(ModelCommitTest, AValueWrittenBackDuringTheDeliveryIsNotDeliveredAgain) {
  Tree t;
  Requester r;
  t.x->AddBinder(&r);
  r.told.clear();
  // The requester marks x as changed again while it is being told. The commit clears the marks
  // after delivering, so the write counts as part of the same change and causes no further call.
  r.writeBack = t.x;
  t.x->SetChanged(true);
  t.root.Commit();
  EXPECT_EQ(r.told.size(), 1u);
  EXPECT_FALSE(t.x->IsChanged());
  r.writeBack = nullptr;
  // Shows that the written value left no mark behind: a later commit has nothing to deliver and
  // the count stays at 1.
  t.root.Commit();
  EXPECT_EQ(r.told.size(), 1u);
}

TEST(ModelCommitTest, RequestersArePendingOnlyForTheirOwnChangeAndReentryAnswersTrue) {
  GenericDataView model;
  Requester first;
  Requester second;
  model.AddBinder(&first);
  model.AddBinder(&second);
  first.told.clear();
  second.told.clear();
  // The first requester wrote the value itself; while the subtree is marked changed every requester
  // is told all the same.
  model.SetChangedFor(true, &second);
  model.SetChangedFor(false, &first);
  // The requesters are kept in the order they were added, so index 0 is first and index 1 is
  // second.
  EXPECT_FALSE(model.GetRequesters()[0].pending);
  EXPECT_TRUE(model.GetRequesters()[1].pending);
  bool has = false;
  model.NotifyBinders(&has);
  EXPECT_TRUE(has);
  EXPECT_EQ(first.told.size(), 1u);
  EXPECT_EQ(second.told.size(), 1u);
  // Starts as true so that the check proves NotifyBinders writes false for a model without
  // requesters.
  bool none = true;
  GenericDataView().NotifyBinders(&none);
  EXPECT_FALSE(none);

  first.reenter = &model;
  first.answer = false;
  model.SetChanged(true);
  // Inside the delivery, first notifies the same model again. That inner call returns true at once
  // and tells nobody, so second goes from one delivery to two, not three. The outer result stays
  // false because it combines only the answers of the requesters.
  EXPECT_FALSE(model.NotifyBinders(nullptr));
  EXPECT_TRUE(first.reenteredAnswer) << "a model being notified answers true without calls";
  EXPECT_EQ(second.told.size(), 2u);
  first.reenter = nullptr;
  second.answer = true;
  EXPECT_TRUE(model.NotifyBinders(nullptr)) << "the requesters' answers are ORed";

  // Requesters that are detached are not told any more.
  model.DetachRequesters(false);
  model.SetChanged(true);
  model.Commit();
  // The three are the deliveries counted before the detach; the change made after it adds none.
  EXPECT_EQ(second.told.size(), 3u);
}

TEST(ModelCommitTest, TheGuardCommitsWhenItGoes) {
  GenericDataView model;
  Requester r;
  model.AddBinder(&r);
  {
    ModelCommitGuard guard(&model);
    model.SetChanged(true);
    // Still the one delivery from binding: the change waits until the guard leaves its scope.
    EXPECT_EQ(r.told.size(), 1u);
  }
  EXPECT_EQ(r.told.size(), 2u);
  // A guard without a model is allowed and must do nothing when it is destroyed.
  ModelCommitGuard none(nullptr);
}

TEST(ModelTreeTest, PathsIgnoreLeadingAndDoubledSeparators) {
  Tree t;
  // Empty segments are skipped, so null, "" and "//" all give the root, and "a/y/" is the same as
  // "a/y". "a/x/y" finds nothing because y is a child of a, not of x.
  const struct {
    const char* path;
    IModel* expected;
  } cases[] = {
      {"", &t.root},      {"/", &t.root},   {"//", &t.root},     {"a", t.a},     {"/a/x", t.x},
      {"a//y", t.y},      {"a/y/", t.y},    {"b", t.b},          {"c", nullptr}, {"a/z", nullptr},
      {"a/x/y", nullptr}, {nullptr, &t.root},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
    EXPECT_EQ(t.root.FindByPath(c.path), c.expected);
    EXPECT_EQ(static_cast<const IModel&>(t.root).FindByPath(c.path), c.expected);
  }
  // Segments are matched by their hash only, and a long one is cut as the tokenizer cuts it.
  auto* deep = new GenericDataView();
  const std::string longName(600, 'n');
  // The child is stored under 511 characters while the path asks for 600. The lookup succeeds only
  // because the segment is cut to 511 before it is hashed.
  t.b->AddChildByName(longName.substr(0, 511).c_str(), deep);
  EXPECT_EQ(t.root.FindByPath(("b/" + longName).c_str()), deep);
}

TEST(ModelTreeTest, ChildrenAreKeptInKeyOrderAndAReplacedChildKeepsItsLink) {
  GenericDataView parent;
  auto* first = new GenericDataView();
  auto* second = new GenericDataView();
  parent.AddChildByName("same", first);
  parent.AddChildByName("same", second);
  EXPECT_EQ(parent.GetChild(IModel::KeyOf("same")), second);
  EXPECT_EQ(parent.GetChildren().Count(), 1);
  EXPECT_EQ(first->GetParent(), &parent) << "the replaced child keeps its parent link";
  EXPECT_EQ(second->GetId(), CObjectId("same"));
  // A replaced child is not deleted by the parent, so whoever replaces it has to do so.
  delete first;

  for (const char* name : {"k3", "k1", "k9", "k5", "k0"}) parent.AddChildByName(name, new GenericDataView());
  const auto& children = parent.GetChildren();
  // The order is that of the key values, not of the names or of insertion. The strict comparison
  // also shows that no key occurs twice.
  for (int i = 1; i < children.Count(); ++i) EXPECT_LT(children[i - 1].key.ToUInt64(), children[i].key.ToUInt64());
  EXPECT_EQ(parent.FindChildById(CObjectId("k9")), parent.GetChild(CObjectId("k9")));
  EXPECT_EQ(parent.FindChildById(CObjectId("nope")), nullptr);

  // A null or empty name is the empty-name key.
  auto* unnamed = new GenericDataView();
  parent.AddChildByName(nullptr, unnamed);
  EXPECT_EQ(parent.GetChild(CObjectId()), unnamed);
  EXPECT_FALSE(parent.RemoveChild("")) << "the empty path is the view itself";
  // Removing by pointer is the way to take out an unnamed child here, since the empty path stands
  // for the view.
  EXPECT_TRUE(parent.RemoveChild(unnamed));
  EXPECT_EQ(parent.GetChild(CObjectId()), nullptr);
  IModel plain;
  GenericDataView loose;
  plain.AddChildByName("", &loose);
  // The cast picks the overload that takes a name; a bare nullptr would fit the one taking a model
  // as well.
  EXPECT_TRUE(plain.RemoveChild(static_cast<const char*>(nullptr))) << "a plain model takes the name as a key";
}

// Counts its own destruction.
struct CountedView : GenericDataView {
  explicit CountedView(int& counter) : deaths(counter) {}
  ~CountedView() override { ++deaths; }
  // A reference to the test's counter, which therefore has to be declared before the views that
  // count in it.
  int& deaths;
};

TEST(ModelTreeTest, RemovingByPathDeletesInTheGenericViewOnly) {
  int deaths = 0;
  GenericDataView view;
  auto* child = new CountedView(deaths);
  view.AddChildByName("a", child);
  child->AddChildByName("b", new CountedView(deaths));
  // The path does resolve, but to a grandchild: b belongs to a, so view refuses to remove it.
  // Asked of its real parent two lines below, the removal works.
  EXPECT_FALSE(view.RemoveChild("a/b")) << "not a child of the view itself";
  EXPECT_FALSE(view.RemoveChild("missing"));
  EXPECT_TRUE(child->RemoveChild("b"));
  EXPECT_EQ(deaths, 1) << "the child view owned it";
  EXPECT_TRUE(view.RemoveChild("/a"));
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(view.GetChildren().Count(), 0);

  // A plain model neither deletes nor unlinks what it lets go.
  IModel plain;
  // Lives on the stack, so it may only be given to a model that doesn't delete its children. The
  // count must still be 2 at the end.
  CountedView kept(deaths);
  plain.AddChildByName("k", &kept);
  EXPECT_TRUE(plain.RemoveChild("k"));
  EXPECT_FALSE(plain.RemoveChild("k"));
  EXPECT_EQ(kept.GetParent(), &plain);
  // Added once more so that removal by pointer is tried as well as removal by name.
  plain.AddChildByName("k", &kept);
  EXPECT_TRUE(plain.RemoveChild(&kept));
  EXPECT_EQ(deaths, 2);
}

// Counts how often it is told that a model has ended. The other overrides are empty answers, there
// only because the interface demands them.
class Observer final : public Widgets::DataView::IModelBinder {
 public:
  const KIV::uint64& GetId() const override { return m_id; }
  void AssignFromMetadata(KIV::MetadataQueryResult&) override {}
  void BindPath(const char*) override {}
  void BindModel(IModel*) override {}
  void RefreshBinding(IModel*) override {}
  void SetDecorator(Widgets::DataView::DataRequesterDecorator*) override {}
  void OnModelDestroyed() override { ++destroyed; }
  bool AttachToChildElement(void*, void*, Widgets::DataView::DataRequesterDecorator*, const CObjectId&) override {
    return false;
  }
  bool BindChildPath(const KIV::TString<char>&, Widgets::DataView::DataRequesterDecorator*, const CObjectId&) override {
    return false;
  }
  void SetProvider(IModelBinder*) override {}
  IModelBinder* GetProvider() const override { return nullptr; }
  IModel* ResolveInProvider(const IdList&) override { return nullptr; }
  IModel* FindInProvider(const char*) override { return nullptr; }
  IModel* Resolve(const IdList&) override { return nullptr; }
  IModel* Find(const char*) override { return nullptr; }
  IModelBinder* FindChildElement(const CObjectId&) override { return nullptr; }
  IModelBinder* FindChildElementByName(const char*) override { return nullptr; }
  IModelBinder* GetChildElement(unsigned) override { return nullptr; }
  void RegisterElement(IModelBinder*) override {}
  unsigned GetChildElementCount() const override { return 0; }
  void RegisterBindableProperties() override {}
  int destroyed = 0;
  KIV::uint64 m_id = 0;
};

TEST(ModelTreeTest, ObserversAreToldOfTheModelsEnd) {
  Observer kept;
  Observer removed;
  {
    // The inner scope destroys the model while both observers are still alive to be checked.
    GenericDataView model;
    model.AddObserver(&kept);
    model.AddObserver(&removed);
    model.RemoveObserver(&removed);
    EXPECT_EQ(model.GetObserverCount(), 1);
  }
  EXPECT_EQ(kept.destroyed, 1);
  EXPECT_EQ(removed.destroyed, 0);
}

TEST(ModelTreeTest, DetachedObserversForgetTheModelAndAreNotToldOfItsEndAgain) {
  Observer observer;
  {
    GenericDataView model;
    model.AddObserver(&observer);
    model.DetachObservers();
    // Detaching already tells the observer that the model is gone, and empties the list. The
    // destructor then finds nobody to tell, so the count is still 1 after the scope.
    EXPECT_EQ(observer.destroyed, 1);
    EXPECT_EQ(model.GetObserverCount(), 0);
  }
  EXPECT_EQ(observer.destroyed, 1);
}

// rows/{0/{Name}, 1/{Name}}: a text path's leading number selects an element, the rest is below it.
TEST(ModelTreeTest, AnIndexPathSelectsAnArrayElementAndResolvesTheRestBelowIt) {
  auto* prototype = new GenericDataView();
  prototype->AddChildByName("Name", new GenericDataView());
  auto* rows = new Widgets::DataView::GenericDataViewArray(prototype);
  rows->Resize(2);
  GenericDataView root;
  root.AddChildByName("rows", rows);

  IModel* second = rows->GetItem(1);
  ASSERT_NE(second, nullptr);
  // The index comes as a number and the path is resolved inside that element; the text form below
  // has to reach the same model.
  EXPECT_EQ(rows->FindAtIndex("Name", 1), second->FindByPath("Name"));
  // "rows" is found by name, "1" picks the second element, and "Name" is looked up below it.
  EXPECT_EQ(root.FindByPathText("rows/1/Name"), second->FindByPath("Name"));
  EXPECT_EQ(rows->FindAtIndex("", 0), rows->GetItem(0));
  // With two rows only the indices 0 and 1 are valid.
  EXPECT_EQ(rows->FindAtIndex("Name", 2), nullptr) << "past the count";
  EXPECT_EQ(rows->FindAtIndex("Missing", 0), nullptr);
  // This number doesn't fit in 32 bits; it must give null like any other index past the count.
  EXPECT_EQ(root.FindByPathText("rows/99999999999/Name"), nullptr);
  EXPECT_EQ(root.FindByPathText("rows/Count"), rows->FindByPath("Count")) << "a name is still a child";
  EXPECT_EQ(root.FindByPathText(""), &root);
}

TEST(ModelTreeTest, ACloneIsDeepWithANewSerialAndACopyKeepsTheSerial) {
  Tree t;
  Requester r;
  t.a->AddBinder(&r);
  IModel* clone = t.a->Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone->GetSerial(), t.a->GetSerial());
  EXPECT_EQ(clone->GetId(), CObjectId("a"));
  // A clone belongs to no tree, so the caller owns it and deletes it below, along with its cloned
  // children.
  EXPECT_EQ(clone->GetParent(), nullptr);
  EXPECT_TRUE(clone->GetRequesters().IsEmpty());
  IModel* x = clone->FindByPath("x");
  ASSERT_NE(x, nullptr);
  EXPECT_NE(x, t.x) << "children are cloned";
  EXPECT_EQ(x->GetParent(), clone);
  EXPECT_EQ(clone->GetClassID().GetId(), Widgets::DataView::GenericDataViewClassId().GetId());
  delete clone;

  // Unlike a clone, the copy is a plain model holding the same child pointers and the same
  // requester. A plain model doesn't delete its children, so t remains their only owner.
  IModel copy(*t.a);
  EXPECT_EQ(copy.GetSerial(), t.a->GetSerial());
  EXPECT_EQ(copy.GetChild(CObjectId("x")), t.x) << "a copy holds the same children";
  EXPECT_EQ(copy.GetRequesters().Count(), 1);
  IModel other;
  EXPECT_NE(other.GetSerial(), copy.GetSerial());
  // Assignment takes over the serial too, so equal serials don't mean the same object.
  other = copy;
  EXPECT_EQ(other.GetSerial(), t.a->GetSerial());
}

TEST(ModelIdsTest, ModelsAreTypedByTheHashOfTheirTypeNames) {
  using namespace Widgets::DataView;
  IModel plain;
  EXPECT_EQ(plain.GetValueTypeId(), CObjectId("UNKNOWN_TYPE"));
  EXPECT_EQ(plain.GetClassID().GetId(), CObjectId("IModel"));
  EXPECT_TRUE(IArrayModelClassId().IsA(IModelClassId()));
  // The identifiers don't follow the C++ classes here: GenericDataView derives from IModel, yet
  // its class identifier doesn't say so.
  EXPECT_FALSE(GenericDataViewClassId().IsA(IModelClassId()));
  EXPECT_EQ(ValueTypeId(ValueType::kBoolean), CObjectId("boolean"));
  // Pointer names can't be made by putting a "p" before the value's name: "boolean" has "pbool".
  EXPECT_EQ(PointerTypeId(ValueType::kBoolean), CObjectId("pbool"));
  EXPECT_EQ(PointerTypeId(ValueType::kString), CObjectId("pstring"));
  EXPECT_EQ(ConstPointerTypeId(ValueType::kVector4), CObjectId("const pvector4"));
  EXPECT_EQ(ValueTypeId(ValueType::kConstCharPtr), CObjectId("const char*"));
  // This type has no pointer name, so a caller has to be ready for null.
  EXPECT_EQ(PointerTypeName(ValueType::kConstCharPtr), nullptr);
  EXPECT_EQ(ArrayTypeId(), CObjectId("ArrayType"));
}

}  // namespace
