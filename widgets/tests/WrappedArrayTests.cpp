// Arrays and records in the model tree: element children, storage reuse, lookups through records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/dataview/WrappedArray.h"

namespace {

using namespace Widgets::DataView;

// A small record with two members, copied member by member.
class Rider : public IModel {
 public:
  Rider() { Register(); }
  // The base is built fresh and Register() hangs this object's own members in the tree. Copying
  // the source's child list instead would leave the copy pointing at the other rider's members.
  Rider(const Rider& other) : IModel() {
    Register();
    CopyFrom(other);
  }
  Rider& operator=(const Rider& other) {
    CopyFrom(other);
    return *this;
  }
  void CopyFrom(const Rider& other) {
    number.value = other.number.value;
    // The mark is set whatever the value was, so copying an equal number still counts as a change.
    number.SetChanged(true);
  }
  WrappedProperty<int> number{7};
  WrappedProperty<bool> ready;

 private:
  void Register() {
    // The children are the addresses of members, so the tree holds no storage of its own for them
    // and they live exactly as long as the rider.
    AddChildByName("Number", &number);
    AddChildByName("Ready", &ready);
  }
};

// Asks the model for each candidate by key. The result follows the order of the candidates, not of
// the tree, and a child whose name is not among them goes unnoticed.
std::vector<std::string> ChildNames(const IModel& model, const std::vector<std::string>& candidates) {
  std::vector<std::string> found;
  for (const std::string& name : candidates) {
    if (model.GetChild(IModel::KeyOf(name.c_str())) != nullptr) found.push_back(name);
  }
  return found;
}

const std::vector<std::string> kNames = {"Count", "0", "1", "2", "3", "Extra"};

TEST(WrappedArray, NewArrayHasOnlyCountZero) {
  WrappedArrayProperty<int> array;
  EXPECT_EQ(array.GetChildren().Count(), 1);
  EXPECT_EQ(array.GetCount(), 0u);
  EXPECT_EQ(array.GetCountModel().value, 0u);
  EXPECT_EQ(array.GetValueTypeId(), ArrayTypeId());
  EXPECT_TRUE(array.GetClassID().IsA(IArrayModelClassId()));
  EXPECT_EQ(array.GetItem(0), nullptr);
}

TEST(WrappedArray, ResizeRebuildsChildrenValuesAndMarks) {
  WrappedArrayProperty<int> array;
  array.Resize(3);
  EXPECT_EQ(ChildNames(array, kNames), (std::vector<std::string>{"Count", "0", "1", "2"}));
  EXPECT_EQ(array.GetCountModel().value, 3u);
  EXPECT_TRUE(array.GetCountModel().IsChanged());
  EXPECT_TRUE(array.IsChanged());
  EXPECT_EQ(array.GetItem(1)->GetId(), IModel::KeyOf("1"));
  EXPECT_EQ(array.GetItem(3), nullptr);

  array.Item(1)->value = 5;
  // This model lives on the stack and is destroyed before the array. The Resize below has to
  // unhook it without deleting it.
  WrappedProperty<int> foreign(1);
  array.AddChildByName("Extra", &foreign);
  // Resizing to the size it already has is still a full rebuild: the 5 written to item 1 becomes 0
  // again and "Extra" is gone.
  array.Resize(3);
  EXPECT_EQ(array.Item(1)->value, 0);
  EXPECT_EQ(ChildNames(array, kNames), (std::vector<std::string>{"Count", "0", "1", "2"}));
  array.Resize(0);
  EXPECT_EQ(ChildNames(array, kNames), std::vector<std::string>{"Count"});
}

TEST(WrappedArray, StorageGrowsExactlyAndIsReused) {
  WrappedArrayProperty<float> array;
  array.Resize(5);
  EXPECT_EQ(array.GetCapacity(), 5u);
  // The address of item 0 shows whether the storage was replaced. Going from 5 to 2 to 4 stays
  // within the capacity of 5, so the same item must come back.
  const IModel* first = array.GetItem(0);
  array.Resize(2);
  array.Resize(4);
  EXPECT_EQ(array.GetCapacity(), 5u);
  EXPECT_EQ(array.GetItem(0), first);
  // One more than the capacity: it grows to just 6, with no reserve for later items.
  array.Resize(6);
  EXPECT_EQ(array.GetCapacity(), 6u);
}

TEST(WrappedArray, PathsThroughANamedArray) {
  RegisterDataViewConverters();
  GenericDataView root;
  auto* laps = new WrappedArrayProperty<int>();
  root.AddChildByName("Laps", laps);
  laps->Resize(3);
  int value = 42;
  root.SetValueAt<int>("Laps/1", &value);
  EXPECT_EQ(laps->Item(1)->value, 42);
  const unsigned* count = nullptr;
  ASSERT_TRUE(PeekAs<unsigned int>(root.FindByPath("Laps/Count"), &count));
  EXPECT_EQ(*count, 3u);
  laps->SetValueAtIndex<int>(5, &value);  // past the end: nothing
}

TEST(WrappedArray, RecordLookupsMarkOnlyWhenNonConst) {
  WrappedDataViewProperty<Rider> wrapper;
  // Clears the mark so that what is seen below comes from the lookups alone. A const lookup leaves
  // it clear, while a non-const one sets it even when the path finds nothing.
  wrapper.SetChanged(false);
  const auto& constWrapper = wrapper;
  EXPECT_EQ(constWrapper.FindByPath("Number"), &wrapper.Record().number);
  EXPECT_FALSE(wrapper.IsChanged());
  EXPECT_EQ(wrapper.FindByPath("WrappedProperty"), nullptr);
  EXPECT_TRUE(wrapper.IsChanged());
  EXPECT_EQ(wrapper.GetValueTypeId(), UnknownTypeId());

  // A change inside the record reaches a consumer of the wrapper at commit.
  struct Counter : IDataRequester {
    bool OnModelChanged(IModel*) override {
      ++told;
      return false;
    }
    int told = 0;
  } counter;
  wrapper.AddBinder(&counter);
  wrapper.Commit();
  // The first commit may deliver what was pending from the steps above. The count restarts here so
  // that the 1 expected below stands for the record's change only.
  counter.told = 0;
  wrapper.Record().ready.SetValue(true);
  wrapper.Commit();
  EXPECT_EQ(counter.told, 1);
}

TEST(WrappedArray, ClonesCopyValuesButNotRecords) {
  WrappedArrayProperty<const char*> names;
  names.Resize(2);
  {
    // The text ends with this block, so the array and later its clone can only show "Ridge" if
    // they hold copies of their own.
    std::string text = "Ridge";
    names.Item(1)->SetFromString(text.c_str());
  }
  IModel* copy = names.Clone();
  names.Resize(0);  // the source's texts go first
  ASSERT_NE(copy, nullptr);
  const char* const* read = nullptr;
  ASSERT_TRUE(PeekAs<const char*>(static_cast<IArrayModel*>(copy)->GetItem(1), &read));
  EXPECT_STREQ(*read, "Ridge");
  delete copy;

  WrappedDataViewArrayProperty<Rider> riders;
  riders.Resize(2);
  // The number 99 must not reach the clone: its records are built anew and show 7, the initial
  // value of Rider's number.
  riders.Item(0)->Record().number.value = 99;
  IModel* recordCopy = riders.Clone();
  auto* array = static_cast<WrappedArrayProperty<Rider, WrappedDataViewProperty<Rider>>*>(recordCopy);
  EXPECT_EQ(array->GetCount(), 2u);
  EXPECT_EQ(array->Item(0)->Record().number.value, 7);
  delete recordCopy;

  // The plain array form copies records.
  WrappedArrayProperty<Rider, WrappedDataViewProperty<Rider>> plain;
  plain.Resize(1);
  plain.Item(0)->Record().number.value = 12;
  IModel* plainCopy = plain.Clone();
  EXPECT_EQ(static_cast<decltype(plain)*>(plainCopy)->Item(0)->Record().number.value, 12);
  delete plainCopy;

  WrappedDataViewProperty<Rider> wrapper;
  wrapper.Record().number.value = 1;
  IModel* wrapperCopy = wrapper.Clone();
  EXPECT_EQ(static_cast<WrappedDataViewProperty<Rider>*>(wrapperCopy)->Record().number.value, 7);
  delete wrapperCopy;
}

TEST(WrappedArray, ListCreatorsMakeEmptyArraysThatParseElements) {
  int count = 0;
  const DataViewCreator* creators = GetListDataViewCreators(&count);
  ASSERT_EQ(count, 17);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(creators[i].typeName);
    EXPECT_EQ(std::string(creators[i].typeName).rfind("list_", 0), 0u);
    auto* array = static_cast<IArrayModel*>(creators[i].create());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetValueTypeId(), ArrayTypeId());
    EXPECT_EQ(array->GetCount(), 0u);
    // The creators give empty arrays, so two items are made first. Item 1 then takes the same
    // short text whatever its element type is.
    array->Resize(2);
    array->GetItem(1)->SetFromString("1");
    // Text given to the array itself has no expectation after it; the call only has to return.
    array->SetFromString("ignored");
    delete array;
  }
}

}  // namespace
