/*
 * Runs CheckRecordNumbers over a Bike whose floats sit directly in the record, in a nested record,
 * in a fixed array, in a growable array and behind a pointer. The two GetMetadata functions
 * describe these members, and the names given there form the path in the error text. Each table
 * row changes at most one float through its set function, then compares the verdict and the
 * message.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/RecordNumbers.h"

namespace record_numbers_tests {

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

struct Spring {
  GReal rate = 1.0f;
  static KIV::Metadata::Class* GetMetadata();
};

struct Bike {
  GReal mass = 98.0f;
  GInt gears = 5;  // not a float: never judged
  Spring front;
  Spring rear[2];
  KIV::CGrowableArray<GReal> ratios;
  Spring* spare = nullptr;
  static KIV::Metadata::Class* GetMetadata();
};

// The 1 here and the 6 in Bike's description equal the number of properties that the lambda adds,
// so a new member means changing both.
KIV::Metadata::Class* Spring::GetMetadata() {
  return DescribeClass<Spring, 1>({"Spring"}, [](ClassProperties& p) {
    p.Add<GReal>("Rate", offsetof(Spring, rate), sizeof(GReal));
  });
}

KIV::Metadata::Class* Bike::GetMetadata() {
  return DescribeClass<Bike, 6>({"Bike"}, [](ClassProperties& p) {
    p.Add<GReal>("Mass", offsetof(Bike, mass), sizeof(GReal));
    p.Add<GInt>("Gears", offsetof(Bike, gears), sizeof(GInt));
    p.Add<Spring>("Front", offsetof(Bike, front), sizeof(Spring));
    // Described as an array type, so the path carries the element: "Rear[1]/Rate".
    p.Add<Spring[2]>("Rear", offsetof(Bike, rear), sizeof(Spring[2]));
    p.AddArray<GReal>("Ratios", offsetof(Bike, ratios), 0);
    p.Add<Spring*>("Spare", offsetof(Bike, spare), sizeof(Spring*));
  });
}

TEST(RecordNumbers, NamesTheFirstFloatThatIsNotFiniteOrBeyondTheLimitByItsPath) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Spring spare;
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture; the value comes in as
    // an argument instead.
    void (*set)(Bike&, float);
    float value;
    // 0 switches the limit off: 1e30 then passes, though NaN and infinity are still refused.
    float limit;
    const char* expected;  // "" for a sound record
  };
  const Case cases[] = {
      {"sound values", [](Bike&, float) {}, 0.0f, 0.0f, ""},
      {"a NaN mass", [](Bike& b, float v) { b.mass = v; }, nan, 0.0f, "\"Mass\" is not a finite number"},
      {"a -inf mass", [](Bike& b, float v) { b.mass = v; }, -inf, 0.0f, "\"Mass\" is not a finite number"},
      {"in a nested record", [](Bike& b, float v) { b.front.rate = v; }, inf, 0.0f, "\"Front/Rate\" is not a finite number"},
      {"in an element of a fixed array", [](Bike& b, float v) { b.rear[1].rate = v; }, nan, 0.0f,
       "\"Rear[1]/Rate\" is not a finite number"},
      {"in a growable array", [](Bike& b, float v) { b.ratios[2] = v; }, nan, 0.0f, "\"Ratios[2]\" is not a finite number"},
      {"in the record a pointer holds", [](Bike& b, float v) { b.spare->rate = v; }, inf, 0.0f,
       "\"Spare/Rate\" is not a finite number"},
      {"huge without a limit", [](Bike& b, float v) { b.mass = v; }, 1e30f, 0.0f, ""},
      {"beyond the limit", [](Bike& b, float v) { b.rear[0].rate = v; }, -2e7f, 1e7f, "\"Rear[0]/Rate\" too big"},
      {"at the limit", [](Bike& b, float v) { b.mass = v; }, 1e7f, 1e7f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bike bike;
    // Three entries, so that the row for ratios[2] has an element to change.
    for (float r : {3.1f, 1.9f, 1.3f}) ASSERT_TRUE(bike.ratios.PushBack(r));
    bike.spare = &spare;
    // spare outlives the loop and one row sets its rate to infinity; without this line the later
    // rows would fail on it.
    spare.rate = 1.0f;
    c.set(bike, c.value);
    std::string error;
    // The limit is judged by size without sign and is itself allowed: -2e7 fails against 1e7,
    // while 1e7 passes. The last argument is the wording put after the quoted path when the limit
    // is passed.
    const bool sound = CheckRecordNumbers(&bike, Bike::GetMetadata(), error, c.limit, "too big");
    EXPECT_EQ(sound, c.expected[0] == '\0');
    EXPECT_EQ(error, c.expected);
  }
}

}  // namespace record_numbers_tests
