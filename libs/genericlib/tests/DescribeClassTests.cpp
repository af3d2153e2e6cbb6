/*
 * Builds reflected classes for small local structs through DescribeClass and checks what they
 * hold. Each struct's static GetMetadata passes a name and, for Part and Wheel, a filler that adds
 * the properties. Asking again yields the same class, which lets the calls nest: Wheel asks for
 * Part as its parent, and Part's filler asks for Part itself. The death test covers a filler that
 * adds more than the template argument has room for.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"

namespace describe_class_tests {

// Wheel adds members to its base: g++ gives their offsets with single inheritance.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

struct Part {
  // The 7 is what a created instance must show, as proof that CreateInstance ran the constructor.
  GInt count = 7;
  GReal weight = 0.0f;
  Part* next = nullptr;  // a property whose structure class is the class being built
  static KIV::Metadata::Class* GetMetadata();
};

struct Wheel : Part {
  KIV::CGrowableArray<GReal> spokes;
  GReal angle = 0.0f;
  const GInt& GetCount() const { return count; }
  static KIV::Metadata::Class* GetMetadata();
};

struct Marker {
  static KIV::Metadata::Class* GetMetadata();
};

// Counts the runs of Part's filler; it must stay at 1 however often the class is asked for.
int g_partFills = 0;

KIV::Metadata::Class* Part::GetMetadata() {
  // The 3 is the room for properties, used up exactly by the three Add calls. Part has no parent,
  // hence the nullptr.
  return DescribeClass<Part, 3>({"Part", nullptr, KIV::Hash64("Part"), "type"}, [](ClassProperties& p) {
    ++g_partFills;
    p.Add<GInt>("Count", offsetof(Part, count), sizeof(GInt), true);
    p.Add<GReal>("Weight", offsetof(Part, weight), sizeof(GReal));
    p.Add<Part*>("Next", offsetof(Part, next), sizeof(Part*));
    // Asking again from inside the filler gives the class being built, not a second build.
    EXPECT_EQ(Part::GetMetadata()->GetName(), std::string("Part"));
  });
}

KIV::Metadata::Class* Wheel::GetMetadata() {
  // Room for more than is added: the class gets the number added.
  return DescribeClass<Wheel, 5, kNotCreatable>({"Wheel", Part::GetMetadata(), KIV::Hash64("Wheel")},
                                                [](ClassProperties& p) {
                                                  p.AddArray<GReal>("Spokes", offsetof(Wheel, spokes), 0);
                                                  p.AddUnit<GReal>("Angle", offsetof(Wheel, angle), sizeof(GReal),
                                                                   KIV::Metadata::kXmlAngle);
                                                  // A property read through a method has no offset, so
                                                  // the getter is passed instead.
                                                  p.AddGetter<GInt, Wheel>("CountCopy", &Wheel::GetCount);
                                                });
}

KIV::Metadata::Class* Marker::GetMetadata() { return DescribeClass<Marker>({"Marker"}); }

TEST(DescribeClass, BuildsTheClassOnceWithItsPropertiesParentAndInstancer) {
  KIV::Metadata::Class* part = Part::GetMetadata();
  EXPECT_EQ(part, Part::GetMetadata());
  EXPECT_EQ(g_partFills, 1);
  EXPECT_EQ(part->GetPropertyCount(), 3);
  EXPECT_EQ(part->GetTypeKey(), KIV::Hash64("Part"));
  EXPECT_STREQ(part->GetTypeKeyPropertyName(), "type");
  EXPECT_TRUE(part->GetProperty("Count")->IsKey());
  EXPECT_FALSE(part->GetProperty("Weight")->IsKey());
  EXPECT_EQ(part->GetProperty("Next")->GetClass(), part);

  auto* made = static_cast<Part*>(part->CreateInstance());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->count, 7);
  // The instance goes back through the instancer of the class that made it, not through delete.
  part->GetInstancer()->Destroy(made);

  KIV::Metadata::Class* wheel = Wheel::GetMetadata();
  EXPECT_EQ(wheel->GetParent(), part);
  EXPECT_EQ(wheel->GetPropertyCount(), 3);
  // The 3 properties of Wheel plus the 3 of its parent Part.
  EXPECT_EQ(wheel->GetTotalProperties(), 6);
  // kNotCreatable leaves the class without an instancer; Marker, described without that flag, has
  // one.
  EXPECT_EQ(wheel->GetInstancer(), nullptr);
  EXPECT_EQ(wheel->GetProperty("Angle")->GetXmlType(), KIV::Metadata::kXmlAngle);
  Wheel w;
  w.count = 4;
  // This is the number of values the property holds, 1 for a single value, and not the 4 stored in
  // the member.
  EXPECT_EQ(wheel->GetProperty("CountCopy")->GetCount(&w), 1);

  KIV::Metadata::Class* marker = Marker::GetMetadata();
  EXPECT_EQ(marker->GetPropertyCount(), 0);
  EXPECT_NE(marker->GetInstancer(), nullptr);
}

struct TooMany {
  GInt a = 0, b = 0;
};

TEST(DescribeClassDeathTest, MorePropertiesThanRoomStopsAtFirstUse) {
  // The statement runs in a child process, so the abort does not end the test run. The extra
  // parentheses keep the commas of the template arguments and braces from splitting the macro's
  // arguments.
  EXPECT_DEATH(
      (DescribeClass<TooMany, 1>({"TooMany"},
                                 [](ClassProperties& p) {
                                   p.Add<GInt>("A", offsetof(TooMany, a), sizeof(GInt));
                                   p.Add<GInt>("B", offsetof(TooMany, b), sizeof(GInt));
                                 })),
      "TooMany adds more than 1 properties");
}

}  // namespace describe_class_tests
