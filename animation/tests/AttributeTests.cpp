// Typed attributes: stored forms byte by byte, text forms, the factory and the base library lines
// they stand on (streams, command lines, dates).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animation/attributes/Attributes.h"
#include "animation/mcore/CommandLine.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Stream.h"
#include "animation/tests/support/SampleActors.h"

using namespace MCore;
using AnimKitSamples::KitScope;

namespace {

// Copies the stream from its first byte up to the file size, whatever the current position, so it
// can be called straight after a write without a Seek. The braces pick the vector's iterator-pair
// constructor, since two pointers cannot convert to uint8_t elements.
std::vector<uint8_t> Bytes(const MemoryStream& s) { return {s.GetData(), s.GetData() + s.GetFileSize()}; }

// Gives the exact bytes of one stored record, written to a fresh stream so nothing comes before
// it. A null attribute is a legal argument and yields the empty record. The check is an EXPECT
// because gtest's ASSERT macros need a void function; after a failure the bytes are still returned
// and compared.
std::vector<uint8_t> Written(const Attribute* a, bool bigEndian) {
  MemoryStream s;
  EXPECT_TRUE(WriteAttributeWithType(s, bigEndian, a));
  return Bytes(s);
}

// Lets AttributePtr own what the create functions, the factory or ReadAttributeWithType hand back,
// so an ASSERT that leaves a test early still frees it. The object is deleted through its
// Attribute base pointer.
struct AttributeDeleter {
  void operator()(Attribute* a) const { delete a; }
};
using AttributePtr = std::unique_ptr<Attribute, AttributeDeleter>;

}  // namespace

TEST(MCoreStreams, MemoryStreamGrowsBorrowedBlocksStopAndForwardNeverPassesTheEnd) {
  KitScope kit;
  MemoryStream own(1, 3);
  EXPECT_EQ(own.GetType(), 2u);
  EXPECT_EQ(own.Write("abcdefg", 7), 7u);
  EXPECT_TRUE(own.Seek(2));
  char buf[8] = {};
  // From position 2 of 7 bytes, 5 remain, so a read of 8 comes back short instead of failing. The
  // zeros buf started with end the text for the string comparison below.
  EXPECT_EQ(own.Read(buf, 8), 5u);
  EXPECT_STREQ(buf, "cdefg");
  EXPECT_TRUE(own.IsEOF());
  EXPECT_EQ(own.Read(buf, 1), 0u);

  uint8_t block[4] = {};
  MemoryStream borrowed(block, sizeof(block));
  EXPECT_EQ(borrowed.Write("xyz12", 5), 4u);  // never grows past the caller's block
  EXPECT_EQ(borrowed.Write("q", 1), 0u);
  EXPECT_TRUE(borrowed.Seek(1));
  // From position 1, four steps would land on 5 in a block of 4: the move is refused whole and the
  // position stays. Three steps land exactly on the end, 4, which is allowed.
  EXPECT_FALSE(borrowed.Forward(4));
  EXPECT_EQ(borrowed.GetPos(), 1u);
  EXPECT_TRUE(borrowed.Forward(3));

  MemoryStream loaded;
  // An empty name and a missing file both fail, but with different log texts, so a caller can tell
  // them apart in the log.
  EXPECT_FALSE(loaded.LoadFromDiskFile(""));
  EXPECT_FALSE(loaded.LoadFromDiskFile("no/such/file.bin"));
  EXPECT_EQ(kit.Count("Cannot load disk file. File name is empty."), 1u);
  EXPECT_EQ(kit.CountContaining("Cannot open file 'no/such/file.bin' in read mode."), 1u);
}

TEST(MCoreCommandLine, SplitsNamesAndValuesOutsideQuotes) {
  // Four parameters come out: the doubled blank before -name adds no empty one, and the " -b"
  // inside the quotes starts no new one.
  CommandLine line("-speed 1.5  -name \"a -b c\" -flag -range 2-3");
  ASSERT_EQ(line.GetNumParameters(), 4u);
  EXPECT_EQ(line.GetParameterName(0), "speed");
  EXPECT_EQ(line.GetParameterValue(0), "1.5");
  EXPECT_EQ(line.GetParameterValue(1), "a -b c");
  EXPECT_EQ(line.GetParameterName(2), "flag");
  // A name followed directly by the next name is still a parameter, with an empty value.
  EXPECT_TRUE(line.GetParameterValue(2).IsEmpty());
  EXPECT_EQ(line.GetParameterValue(3), "2-3");  // a '-' not after a blank stays in the value
  // Names are looked up without regard to letter case, and the answer is the position in the line,
  // here the fourth.
  EXPECT_EQ(line.FindParameterIndex("RANGE"), 3);
}

TEST(MCoreQuaternion, SlerpHalfwayAndShorterArc) {
  const Quaternion a;
  // A quarter turn about z is stored with its half angle, pi/4. Halfway from no turn that half
  // angle is pi/8, so z is sin(pi/8), about 0.383, and w is cos(pi/8), about 0.924.
  const Quaternion b = Quaternion::FromAxisAngle(Vector3(0, 0, 1), 3.14159265f / 2);
  const Quaternion mid = Quaternion::Slerp(a, b, 0.5f);
  EXPECT_NEAR(mid.z, std::sin(3.14159265f / 8), 1e-5f);
  EXPECT_NEAR(mid.w, std::cos(3.14159265f / 8), 1e-5f);
  const Quaternion flipped = Quaternion::Slerp(a, -b, 0.5f);
  EXPECT_NEAR(flipped.z, mid.z, 1e-5f);  // the negated end point takes the same short arc
  // Equal end points have an angle of zero between them, where the usual slerp weights would
  // divide by a zero sine. The result must still be the end point itself, not NaN.
  const Quaternion same = Quaternion::Slerp(a, a, 0.3f);
  EXPECT_FLOAT_EQ(same.w, 1.0f);
}

TEST(MCoreRandom, DrawsStayInRangeAndRepeatAfterSeeding) {
  KitScope kit;
  // The same seed is set again before the second run; the recorded draws must then come back in
  // the same order.
  SeedRandom(7);
  std::vector<uint32_t> first;
  for (int i = 0; i < 50; ++i) {
    first.push_back(GetRandom());
    EXPECT_LE(first.back(), 32767u);
  }
  SeedRandom(7);
  for (uint32_t v : first) {
    EXPECT_EQ(GetRandom(), v);
  }
}

// The draws match the well-known C sample generator: state = state * 1103515245 + 12345, draw =
// (state / 65536) % 32768. Seed 1 gives state 1103527590 and draw 16838; seed 0 gives state 12345
// and draw 0. Bit 31 of the state lies above the bits a draw takes, and the multiplication carries
// it no lower, which is why the third seed repeats the first.
TEST(MCoreRandom, FollowsTheStandardRecurrenceFromItsSeed) {
  KitScope kit;
  struct Case {
    uint32_t seed;
    std::vector<uint32_t> draws;
  };
  const Case cases[] = {
      {1u, {16838u, 5758u, 10113u, 17515u}},
      {0u, {0u, 21468u, 9988u, 22117u}},
      {0x80000001u, {16838u, 5758u, 10113u, 17515u}},  // the top bit of the state never reaches a draw
  };
  for (const Case& c : cases) {
    SeedRandom(c.seed);
    for (uint32_t expected : c.draws) {
      EXPECT_EQ(GetRandom(), expected) << "seed " << c.seed;
    }
  }
}

// Draws 400000 numbers on one thread, then the same count from the same seed on four, and compares
// the two as sorted lists. Which thread gets which number is left open; how often each value turns
// up is not.
TEST(MCoreRandom, DrawsOnSeveralThreadsTakeEachStateOnce) {
  KitScope kit;
  constexpr int kThreads = 4;
  // Enough draws that the threads, let go together, overlap for most of them.
  constexpr int kPerThread = 100000;
  SeedRandom(12345);
  std::vector<uint32_t> alone;
  for (int i = 0; i < kThreads * kPerThread; ++i) {
    alone.push_back(GetRandom());
  }
  // One draw past the compared run, kept to check later that the threads advanced the state by
  // exactly 400000 steps.
  const uint32_t after = GetRandom();
  SeedRandom(12345);
  // The result vectors get their full size before a thread starts, so each thread writes to its
  // own storage and nothing is reallocated while they run.
  std::vector<std::vector<uint32_t>> drawn(kThreads, std::vector<uint32_t>(kPerThread));
  std::vector<std::thread> threads;
  // No thread draws before every one is running.
  std::atomic<int> waiting{kThreads};
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop goes on changing t; the two references stay
    // valid because the threads are joined before drawn and waiting go out of scope.
    threads.emplace_back([&drawn, &waiting, t] {
      waiting.fetch_sub(1);
      // Spins until the last thread has counted itself down. Without this gate an early thread
      // could finish its draws before the next one starts, and nothing would be tested.
      while (waiting.load() != 0) {
      }
      for (uint32_t& draw : drawn[static_cast<size_t>(t)]) {
        draw = GetRandom();
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::vector<uint32_t> together;
  for (const std::vector<uint32_t>& d : drawn) {
    together.insert(together.end(), d.begin(), d.end());
  }
  // The threads interleave differently on each run, so order means nothing here. Sorting keeps
  // repeated values, so a state drawn twice or skipped changes the list.
  std::sort(alone.begin(), alone.end());
  std::sort(together.begin(), together.end());
  EXPECT_EQ(together, alone);  // no state lost or drawn twice
  EXPECT_EQ(GetRandom(), after);  // and the sequence goes on where the lone draws left it
}

TEST(MCoreLogDefaults, AFreshKitLogsOnlyFatalErrorAndWarning) {
  // Starts the core directly instead of through KitScope, under which the level mask reads 63, as
  // the log test in BaseLibraryTests.cpp shows. Mask 7 is the lowest three level bits.
  ASSERT_TRUE(Initialize());
  EXPECT_EQ(GetLogManager()->GetLevelMask(), 7u);
  Shutdown();
}

TEST(AttributeStoredForm, ExactBytesInBothByteOrders) {
  KitScope kit;
  AttributeFloat f(1.5f);
  // A record is a 4-byte type, a 4-byte size and then the body, which begins with a version byte.
  // The size covers the version byte but not the header: 1 + 4 = 5 for a float. 1.5f has the bits
  // 0x3FC00000, seen here from its low byte up.
  EXPECT_EQ(Written(&f, false), (std::vector<uint8_t>{1, 0, 0, 0, 5, 0, 0, 0, 1, 0x00, 0x00, 0xC0, 0x3F}));
  EXPECT_EQ(Written(&f, true), (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 5, 1, 0x3F, 0xC0, 0x00, 0x00}));
  // No attribute is stored as type 0xFFFFFFFF with size 0: a bare header without even a version
  // byte.
  EXPECT_EQ(Written(nullptr, false), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  // The Bool byte and text bytes are never swapped; lengths are.
  AttributeBool b(true);
  EXPECT_EQ(Written(&b, true), (std::vector<uint8_t>{0, 0, 0, 4, 0, 0, 0, 2, 1, 1}));
  AttributeString s("ab");
  // Size 7 is the version byte, the 4-byte text length and the two letters; no terminating zero is
  // stored.
  EXPECT_EQ(Written(&s, true), (std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 0, 7, 1, 0, 0, 0, 2, 'a', 'b'}));
  DateTime t{3, 4, 2014, 5, 6, 7};
  AttributeTime time(t);
  // The year is the one field wider than a byte, so it alone is swapped: 2014 is 0x07DE. The size
  // is 1 + 2 + 2 + 3 = 8.
  EXPECT_EQ(Written(&time, true), (std::vector<uint8_t>{0, 0, 0, 13, 0, 0, 0, 8, 1, 3, 4, 0x07, 0xDE, 5, 6, 7}));
  AnimKit::AttributeRotation rot(Vector3(1, 2, 3));
  // Index 8 is the first byte after the 8-byte header, the version.
  EXPECT_EQ(Written(&rot, false)[8], 2u);  // rotations are version 2
}

TEST(AttributeStoredForm, EveryStorableTypeRoundTripsInBothByteOrders) {
  KitScope kit;
  // Reading creates its objects from the factory's prototypes, so the blend types have to be known
  // there before their records can be read back.
  AnimKit::RegisterBlendAttributeTypes(*GetAttributeFactory());
  Matrix m;
  m.m[3][0] = 4.0f;
  Array<AnimKit::AttributeNodeMask::Entry> entries;
  entries.Add({String("hip"), 0.5f});
  entries.Add({String("knee"), 1.0f});
  // Filled through AddParameter and held by a raw pointer until values takes it over below. "Lean"
  // keeps its capital to show that letter case survives storing.
  auto* mask = new AnimKit::AttributeParameterMask();
  mask->AddParameter("speed");
  mask->AddParameter("Lean");
  std::vector<AttributePtr> values;
  values.emplace_back(CreateAttributeFloat(-2.25f));
  values.emplace_back(CreateAttributeInt32(-7));
  values.emplace_back(CreateAttributeString("throttle"));
  values.emplace_back(CreateAttributeBool(true));
  values.emplace_back(CreateAttributeVector2(1, 2));
  values.emplace_back(CreateAttributeVector3(1, 2, 3));
  values.emplace_back(CreateAttributeVector4(1, 2, 3, 4));
  values.emplace_back(CreateAttributeQuaternion(0, 0.6f, 0, 0.8f));
  values.emplace_back(CreateAttributeMatrix(m));
  values.emplace_back(CreateAttributeColor(Color(0.1f, 0.2f, 0.3f, 0.4f)));
  values.emplace_back(AnimKit::CreateAttributeRotation(Vector3(10, 20, 30)));
  values.emplace_back(AnimKit::CreateAttributeNodeMask(entries));
  values.emplace_back(AnimKit::CreateAttributeGoalNode("hand", 2));
  values.emplace_back(mask);
  for (const bool big : {false, true}) {
    for (const AttributePtr& a : values) {
      MemoryStream s;
      ASSERT_TRUE(WriteAttributeWithType(s, big, a.get())) << a->GetTypeString();
      // GetStreamSize counts the body with its version byte but not the 8 header bytes.
      EXPECT_EQ(s.GetFileSize(), 8 + a->GetStreamSize()) << a->GetTypeString();
      s.Seek(0);
      // An empty slot makes the reader create the object itself. The caller owns the result, so a
      // smart pointer takes it over at once.
      Attribute* slot = nullptr;
      ASSERT_TRUE(ReadAttributeWithType(s, big ? 1 : 0, slot)) << a->GetTypeString();
      AttributePtr owned(slot);
      String expected, got;
      // One loop can compare all these types through their text form. A number differing by less
      // than the printed decimals would pass here; the exact bytes are checked in the test above.
      a->ConvertToString(expected);
      slot->ConvertToString(got);
      EXPECT_EQ(got, expected.AsChar()) << a->GetTypeString();
      // Being at the end shows that the reader took the whole record, so a following one would
      // start at the right place.
      EXPECT_TRUE(s.IsEOF());
    }
  }
}

TEST(AttributeStoredForm, ReadingReplacesReusesOrEmptiesTheSlot) {
  KitScope kit;
  AttributeFloat f(1.5f);
  MemoryStream s;
  WriteAttributeWithType(s, false, &f);
  WriteAttributeWithType(s, false, nullptr);
  s.Seek(0);
  // Starts with an object of another type than the first record, so the reader has to put a float
  // in its place. The slot holds the test's one pointer to the Int32, so disposing of it falls to
  // the reader.
  Attribute* slot = CreateAttributeInt32(9);
  ASSERT_TRUE(ReadAttributeWithType(s, 0, slot));
  ASSERT_EQ(slot->GetType(), AttributeFloat::TYPE_ID_VALUE);
  EXPECT_EQ(static_cast<AttributeFloat*>(slot)->GetValue(), 1.5f);
  Attribute* same = slot;
  s.Seek(0);
  ASSERT_TRUE(ReadAttributeWithType(s, 0, slot));
  EXPECT_EQ(slot, same);  // same type: the object is reused
  // There is no Seek before this read: it goes on to the second record, the null one, which
  // empties the slot. The float record takes 8 + 5 = 13 bytes and the null record 8, hence
  // position 21.
  ASSERT_TRUE(ReadAttributeWithType(s, 0, slot));
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(s.GetPos(), 21u);  // the empty record takes exactly 8 bytes
}

TEST(AttributeStoredForm, BadRecordsFailWithoutLeavingAStaleSlot) {
  KitScope kit;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // Tells how far the read got. If no object of the stored type can be created, the slot ends up
    // null; if one was created and its body then failed, the slot still holds an object that the
    // caller must delete.
    bool slotNull;
  };
  // Each row breaks one thing. The float rows claim sizes 9, 2 and 255 where the body takes 5. The
  // text row has a fitting size, 1 + 4 + 4 = 9, but an inner length of 0x7FFFFFFF with four
  // letters behind it. The rotation row has the layout of a version 1 record and a version number
  // of 3.
  const std::vector<Case> cases = {
      {"time has no prototype", {13, 0, 0, 0, 8, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, true},
      {"unknown type", {0x99, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0}, true},
      {"size larger than its data", {1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 3, 4}, false},
      {"size smaller than its data", {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0}, false},
      {"size past the end", {1, 0, 0, 0, 0xFF, 0, 0, 0, 1, 0, 0, 0, 0}, false},
      {"text length past the end", {3, 0, 0, 0, 9, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd'}, false},
      {"cut short", {2, 0, 0, 0, 5, 0, 0, 0, 1, 0}, false},
      {"pointer", {12, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0}, false},
      {"rotation version 3", {0, 0x10, 0, 0, 13, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  AnimKit::RegisterBlendAttributeTypes(*GetAttributeFactory());
  for (const Case& c : cases) {
    // The stream borrows its block through a non-const pointer, so the constant row is copied
    // first. The copy must outlive the stream, and its exact size is what makes reads past the end
    // fail.
    std::vector<uint8_t> bytes = c.bytes;
    MemoryStream s(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Bool is the type of none of the rows, so a slot left untouched could not pass for a correct
    // result. Deleting the slot afterwards is fine for both outcomes, as deleting null does
    // nothing.
    Attribute* slot = CreateAttributeBool(true);
    EXPECT_FALSE(ReadAttributeWithType(s, 0, slot)) << c.what;
    EXPECT_EQ(slot == nullptr, c.slotNull) << c.what;
    delete slot;
  }
  EXPECT_EQ(kit.Count("MCore::AttributePointer::ReadData() - Pointer attributes cannot be read from disk."), 1u);
  AttributePointer p;
  MemoryStream out;
  // Pointers are refused on writing as well as on reading, although the type reports a data size
  // of 4.
  EXPECT_FALSE(WriteAttributeWithType(out, false, &p));
  EXPECT_EQ(p.GetDataSize(), 4u);
}

TEST(AttributeStoredForm, VersionOneRotationComputesItsQuaternion) {
  KitScope kit;
  AnimKit::RegisterBlendAttributeTypes(*GetAttributeFactory());
  MemoryStream s;
  // The record is put together by hand because the writer stores rotations as version 2. Size 13
  // is the version byte and three floats: angles without a quaternion, which the reader must then
  // work out.
  WriteU32(s, 0x1000, false);
  WriteU32(s, 13, false);
  const uint8_t version = 1;
  s.Write(&version, 1);
  WriteF32(s, 90, false);
  WriteF32(s, 0, false);
  WriteF32(s, 0, false);
  s.Seek(0);
  Attribute* slot = nullptr;
  ASSERT_TRUE(ReadAttributeWithType(s, 0, slot));
  AttributePtr owned(slot);
  const Quaternion q = static_cast<AnimKit::AttributeRotation*>(slot)->GetRotation();
  // 90 degrees about x has a half angle of 45 degrees, so x and w are both sin(45) = cos(45) =
  // 0.7071068.
  EXPECT_NEAR(q.x, 0.7071068f, 1e-6f);
  EXPECT_NEAR(q.y, 0.0f, 1e-6f);
  EXPECT_NEAR(q.z, 0.0f, 1e-6f);
  EXPECT_NEAR(q.w, 0.7071068f, 1e-6f);
}

TEST(AttributeText, ParseRulesPerType) {
  KitScope kit;
  AnimKit::RegisterBlendAttributeTypes(*GetAttributeFactory());
  struct Case {
    const char* type;
    const char* text;
    bool ok;
    const char* printed;  // after a successful parse, null to skip
  };
  // Some rules are easy to miss: "1.2.3" parses as 1.2, printed as its nearest float; one trailing
  // comma is accepted but not an empty element; exponents are refused; a Quaternion keeps its
  // length 2 while a Rotation is normalised; an empty NodeMask text is a valid empty mask, but a
  // name without its weight is not.
  const std::vector<Case> cases = {
      {"Bool", "YES", true, "1"},
      {"Bool", "False", true, "0"},
      {"Bool", "2", false, nullptr},
      {"Int32", "-5", true, "-5"},
      {"Int32", "5-", false, nullptr},
      {"Int32", "", false, nullptr},
      {"Float", "1.2.3", true, "1.20000005"},
      {"Float", "1e-5", false, nullptr},
      {"Float", "-0.5", true, "-0.50000000"},
      {"Vector3", "1,2", false, nullptr},
      {"Vector3", "1,2,3,", true, "1.00000000,2.00000000,3.00000000"},
      {"Vector2", "1,,", false, nullptr},
      {"Quaternion", "0,0,2,0", true, "0.00000000,0.00000000,2.00000000,0.00000000"},
      {"Rotation", "0,0,0,0,0,2,0", true,
       "0.00000000,0.00000000,0.00000000,0.00000000,0.00000000,1.00000000,0.00000000"},
      {"Rotation", "0,0,0,0,0,x,0", false, nullptr},
      {"NodeMask", "a;1;b", false, nullptr},
      {"NodeMask", "a;0.5;b;1", true, "a;0.50000000;b;1.00000000"},
      {"NodeMask", "", true, ""},
      {"GoalNode", "hand;2", true, "hand;2"},
      {"GoalNode", "hand;-1", false, nullptr},
      {"GoalNode", "hand", false, nullptr},
      {"ParameterMask", "speed;lean", true, "speed;lean"},
  };
  for (const Case& c : cases) {
    AttributePtr a(GetAttributeFactory()->CreateAttributeByTypeString(c.type));
    ASSERT_TRUE(a) << c.type;
    String before, after;
    // The text before the parse is kept because a failed parse must leave the old value whole, not
    // half overwritten.
    a->ConvertToString(before);
    EXPECT_EQ(a->InitFromString(c.text), c.ok) << c.type << " '" << c.text << "'";
    a->ConvertToString(after);
    if (c.ok && c.printed) {
      EXPECT_EQ(after, c.printed) << c.type << " '" << c.text << "'";
    } else if (!c.ok) {
      EXPECT_EQ(after, before.AsChar()) << "a failed parse changed " << c.type;
    }
  }
}

TEST(AttributeText, TimeCarriesAndStateFilterPrintsCounts) {
  KitScope kit;
  AttributeTime t;
  // The excess carries upwards from the seconds: 61 s is 1 min 1 s, 61 + 1 min is 1 h 2 min, 25 +
  // 1 h is 1 day 2 h, and day 1 becomes day 2. In the text the hour is not padded, while minutes
  // and seconds take two digits.
  EXPECT_TRUE(t.InitFromString("1.2.2014 25:61:61"));
  EXPECT_EQ(t.GetValue(), (DateTime{2, 2, 2014, 2, 2, 1}));
  String text;
  t.ConvertToString(text);
  EXPECT_EQ(text, "2.2.2014 2:02:01");

  AnimKit::AttributeStateFilterLocal filter;
  filter.ConvertToString(text);
  EXPECT_EQ(text, "0;0");
  // The text starts with the number of groups and the number of nodes, followed by the names in
  // that order: one group, Air, and two nodes, jump and land.
  EXPECT_TRUE(filter.InitFromString("1;2;Air;jump;land"));
  filter.ConvertToString(text);
  EXPECT_EQ(text, "1;2;Air;jump;land");
  // The counts promise two names and one follows. Unlike the types in the table above, a filter is
  // left empty by a failed parse and does not keep its old content.
  EXPECT_FALSE(filter.InitFromString("1;1;g"));
  EXPECT_EQ(filter.GetNumGroups() + filter.GetNumNodes(), 0u);
}

TEST(AttributeValues, InitFromNeedsTheSameTypeAndNamesUseThePool) {
  KitScope kit;
  AttributeVector4 v(Vector4(1, 2, 3, 4));
  AttributeQuaternion q;
  // Both types hold four floats, yet the copy is refused because the types differ, and the target
  // keeps its default, the identity.
  EXPECT_FALSE(q.InitFrom(&v));
  EXPECT_EQ(q.GetValue(), Quaternion());
  AttributeVector4 w;
  w = v;
  EXPECT_EQ(w.GetValue(), v.GetValue());

  AnimKit::AttributeParameterMask mask;
  mask.AddParameter("Speed");
  mask.AddParameter("speed");
  // Parameter names are matched with letter case, so "Speed" and "speed" are two entries, 0 and 1,
  // and "SPEED" is none.
  EXPECT_EQ(mask.FindParameterIndex("speed"), 1);
  EXPECT_EQ(mask.FindParameterIndex("SPEED"), -1);
  EXPECT_EQ(GenerateStringId("Speed"), GenerateStringId("Speed"));
}

TEST(AttributeFactoryRegistry, StartUpOrderDuplicatesAndUnregistering) {
  KitScope kit;
  AttributeFactory* factory = GetAttributeFactory();
  ASSERT_NE(factory, nullptr);
  // The kit's start-up adds the blend setup types after the base types.
  const std::vector<std::string> order = {"Float",    "Int32",          "String",   "Bool",          "Vector2",
                                          "Vector3",  "Vector4",        "Quaternion", "Matrix",      "Color",
                                          "Pointer",  "Rotation",       "Pose",     "MotionInstance", "NodeMask",
                                          "ParameterMask", "GoalNode"};
  ASSERT_EQ(factory->GetNumRegistered(), order.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(factory->GetRegistered(i)->GetTypeString(), order[i]);
  }
  // Type 13 is the time attribute: it can be written, but has no prototype, so the factory answers
  // null. Type names are matched with letter case, so "float" finds nothing either.
  EXPECT_EQ(factory->CreateAttributeByType(13), nullptr);
  EXPECT_EQ(factory->CreateAttributeByTypeString("float"), nullptr);
  AttributePtr created(factory->CreateAttributeByTypeString("Matrix"));
  EXPECT_EQ(created->GetType(), 9u);

  AttributeFloat duplicate;
  factory->RegisterAttribute(&duplicate);  // refused: the caller keeps it
  EXPECT_EQ(factory->GetNumRegistered(), order.size());
  EXPECT_EQ(kit.CountContaining("There is already an attribute of the same type registered (typeID 1 vs 1"), 1u);

  // The object passed in was never registered and lives on the stack. Look-up goes by its type
  // number, so the registered Float is what gets removed, and Int32 moves down to index 0.
  factory->UnregisterAttribute(&duplicate, true);
  EXPECT_EQ(factory->FindAttributeIndexByType(1), -1);
  EXPECT_EQ(factory->FindAttributeIndexByTypeString("Int32"), 0);
  factory->UnregisterAttribute(&duplicate, true);
  EXPECT_EQ(kit.CountContaining("No attribute with the given type found (typeID=1"), 1u);

  AnimKit::RegisterBlendAttributeTypes(*factory);
  // Counted from the end of the list, so the check holds whatever number of types comes before.
  // The cast makes both sides signed, since a failed look-up answers -1.
  EXPECT_EQ(factory->FindAttributeIndexByType(0x201005), static_cast<int32_t>(factory->GetNumRegistered()) - 2);
  EXPECT_EQ(factory->FindAttributeIndexByType(0x1007), -1);
}
