// The buffer stream's byte layout, check values, identities and the four entry points.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "db/save/ObjectIdSerializer.h"
#include "kiv/core/Hash.h"
#include "savesystem/stream/BufferStream.h"
#include "savesystem/stream/Serializable.h"
#include "savesystem/stream/Serializer.h"
#include "SaveTestRecords.h"

namespace {

using SaveSystem::BufferStream;
using SaveSystem::SerializerContext;
using SaveSystem::SerializerRegistry;
using SaveSystem::Stream;
using savetest::DerivedRecord;
using savetest::Node;
using savetest::OneInt;
using savetest::Owners;

KIV::uint32 Ror1(KIV::uint32 v) { return (v >> 1) | (v << 31); }
KIV::uint32 Step(KIV::uint32 s, const char* name, KIV::uint32 size) { return Ror1(Ror1(s ^ KIV::Hash32(name)) ^ size); }
KIV::uint32 WordAt(const std::vector<KIV::uint8>& bytes, size_t at) {
  KIV::uint32 v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

class BufferStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DB::ObjectIdSerializer::Register(m_registry);
    m_context.registry = &m_registry;
  }

  template <class T>
  std::vector<KIV::uint8> Save(T& object) {
    const KIV::int32 size = m_context.CalculateSize(T::GetMetadata(), &object);
    std::vector<KIV::uint8> bytes(static_cast<size_t>(size), 0xEE);
    EXPECT_EQ(m_context.Serialize(T::GetMetadata(), &object, bytes.data(), static_cast<KIV::uint32>(size)), 0);
    return bytes;
  }
  template <class T>
  KIV::int32 Load(T& object, const std::vector<KIV::uint8>& bytes) {
    return m_context.Deserialize(T::GetMetadata(), &object, bytes.data(), static_cast<KIV::uint32>(bytes.size()));
  }
  template <class T>
  bool Verify(T& object, const std::vector<KIV::uint8>& bytes) {
    return m_context.Verify(T::GetMetadata(), &object, bytes.data(), static_cast<KIV::uint32>(bytes.size()));
  }

  SerializerRegistry m_registry;
  SerializerContext m_context;
};

TEST_F(BufferStreamTest, OneValueRootIsThirtySixBytes) {
  OneInt record;
  record.a = 0x11223344;
  EXPECT_EQ(m_context.CalculateSize(OneInt::GetMetadata(), &record), 36);
  const std::vector<KIV::uint8> bytes = Save(record);
  ASSERT_EQ(bytes.size(), 36u);
  const KIV::uint8 header[4] = {'B', 'S', 0, 'L'};
  EXPECT_EQ(std::memcmp(bytes.data(), header, 4), 0);
  for (size_t at = 4; at < 20; at += 4) EXPECT_EQ(WordAt(bytes, at), 0u) << at;
  EXPECT_EQ(WordAt(bytes, 20), 1u);  // identity: the first object met
  EXPECT_EQ(WordAt(bytes, 24), 1u);  // "Count"
  EXPECT_EQ(WordAt(bytes, 28), 0x11223344u);
  const KIV::uint32 check = Step(Step(KIV::Hash32("Root"), "Count", 4), "A", 4);
  EXPECT_EQ(WordAt(bytes, 32), check);

  OneInt loaded;
  EXPECT_TRUE(Verify(loaded, bytes));
  EXPECT_EQ(Load(loaded, bytes), 0);
  EXPECT_EQ(loaded.a, 0x11223344);
}

struct TwoFlags {
  bool flags[2] = {false, false};
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(TwoFlags), nullptr, 0, "bufferstreamtest::TwoFlags", nullptr, 0, nullptr,
                                        nullptr, nullptr);
    static KIV::Metadata::Property s_properties[1];
    if (build.First()) {
      savetest::Saved(MakeProperty<GBool[2]>(s_properties[0], "Flags", offsetof(TwoFlags, flags), sizeof(bool) * 2, false));
      s_class.SetProperties(s_properties, 1);
    }
    return &s_class;
  }
};

TEST_F(BufferStreamTest, AFlagOfADamagedStreamIsReadAsTrueOrFalseOnly) {
  TwoFlags record;
  record.flags[0] = true;
  std::vector<KIV::uint8> bytes = Save(record);
  // The two flag bytes sit before the check value; damage them.
  const size_t at = bytes.size() - 4 - 2;
  ASSERT_EQ(bytes[at], 1u);
  ASSERT_EQ(bytes[at + 1], 0u);
  bytes[at] = 0xCD;
  bytes[at + 1] = 0x02;
  TwoFlags loaded;
  ASSERT_TRUE(Verify(loaded, bytes)) << "the check value covers names and sizes, not the values";
  EXPECT_EQ(Load(loaded, bytes), 0);
  KIV::uint8 raw[2];
  std::memcpy(raw, loaded.flags, 2);
  EXPECT_EQ(raw[0], 1u);
  EXPECT_EQ(raw[1], 1u);
}

TEST_F(BufferStreamTest, DamagedOrCutBuffersFail) {
  OneInt record;
  record.a = 7;
  const std::vector<KIV::uint8> bytes = Save(record);

  std::vector<KIV::uint8> flipped = bytes;
  flipped[33] ^= 0x04;  // one bit of the check value
  EXPECT_FALSE(Verify(record, flipped));

  std::vector<KIV::uint8> badHeader = bytes;
  badHeader[1] = 'X';
  OneInt target;
  EXPECT_EQ(Load(target, badHeader) & Stream::kErrorMismatch, Stream::kErrorMismatch);

  // A cut buffer: no data past its end is taken, and the entry points report it.
  for (size_t cut : {0u, 19u, 31u, 35u}) {
    std::vector<KIV::uint8> shortBytes(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    OneInt cutTarget;
    cutTarget.a = -5;
    EXPECT_FALSE(Verify(cutTarget, shortBytes)) << cut;
    EXPECT_EQ(Load(cutTarget, shortBytes) & Stream::kErrorMismatch, Stream::kErrorMismatch) << cut;
    if (cut < 32) {
      EXPECT_EQ(cutTarget.a, -5) << cut;
    }
  }

  // The stream itself only flags the overflow.
  SerializerContext context = m_context;
  BufferStream stream(context, Stream::kModeRead, const_cast<KIV::uint8*>(bytes.data()), 2);
  KIV::int32 value = 3;
  BufferStream::SerializeValue(stream, value, "V");
  EXPECT_TRUE(stream.HasOverflow());
  EXPECT_EQ(stream.GetErrors(), 0);
  EXPECT_EQ(value, 3);
}

TEST_F(BufferStreamTest, DerivedRecordWithBaseTextIdentifierAndArrayRoundTrips) {
  DerivedRecord record;
  record.baseValue = -1234;
  std::strcpy(record.name, "Rider");
  record.id = CObjectId("Team_A");
  for (int v : {5, 6, 7}) record.list.PushBack(v);
  record.notSaved = 2.5f;
  const std::vector<KIV::uint8> bytes = Save(record);

  DerivedRecord loaded;
  loaded.list.Resize(3);
  loaded.notSaved = 9.0f;
  EXPECT_TRUE(Verify(loaded, bytes));
  EXPECT_EQ(Load(loaded, bytes), 0);
  EXPECT_EQ(loaded.baseValue, -1234);
  EXPECT_STREQ(loaded.name, "Rider");
  EXPECT_EQ(loaded.id, CObjectId("Team_A"));
  EXPECT_EQ(loaded.list[2], 7);
  EXPECT_EQ(loaded.notSaved, 9.0f);

  // A live growable array of another length takes the stored one.
  DerivedRecord shorter;
  shorter.list.Resize(2);
  EXPECT_TRUE(Verify(shorter, bytes));
  EXPECT_EQ(Load(shorter, bytes), 0);
  ASSERT_EQ(shorter.list.Count(), 3);
  EXPECT_EQ(shorter.list[0], 5);
  EXPECT_EQ(shorter.list[2], 7);
}

// A record whose lists grew or shrank since the save (a profile's laps, records, entries) is read
// back with the saved lists; the live object is only checked, not changed, by the verify.
TEST_F(BufferStreamTest, GrowableListsOfAnotherLengthVerifyAndReadBackTheSavedLength) {
  savetest::LapList saved;
  for (int t : {61, 59, 64}) {
    savetest::Lap lap;
    lap.time = t;
    for (int s = 0; s < t % 4; ++s) lap.sectors.PushBack(t * 10 + s);
    saved.laps.PushBack(lap);
  }
  saved.tail = 77;
  const std::vector<KIV::uint8> bytes = Save(saved);

  struct Case {
    const char* name;
    int liveLaps;
    int liveSectors;
  };
  for (const Case& c : {Case{"empty", 0, 0}, Case{"shorter", 1, 5}, Case{"same", 3, 0}, Case{"longer", 6, 2}}) {
    SCOPED_TRACE(c.name);
    savetest::LapList live;
    for (int i = 0; i < c.liveLaps; ++i) {
      savetest::Lap lap;
      lap.time = -i;
      for (int s = 0; s < c.liveSectors; ++s) lap.sectors.PushBack(s);
      live.laps.PushBack(lap);
    }
    EXPECT_TRUE(Verify(live, bytes));
    EXPECT_EQ(live.laps.Count(), c.liveLaps) << "verify changes nothing";
    ASSERT_EQ(Load(live, bytes), 0);
    ASSERT_EQ(live.laps.Count(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(live.laps[i].time, saved.laps[i].time) << i;
      ASSERT_EQ(live.laps[i].sectors.Count(), saved.laps[i].sectors.Count()) << i;
      for (int s = 0; s < saved.laps[i].sectors.Count(); ++s) EXPECT_EQ(live.laps[i].sectors[s], saved.laps[i].sectors[s]);
    }
    EXPECT_EQ(live.tail, 77);
    EXPECT_EQ(Save(live), bytes) << "read back, the record writes the same bytes";
  }
}

// A stored length the buffer cannot hold is damage: refused before anything is made of it.
TEST_F(BufferStreamTest, AStoredListLengthPastTheBufferIsAMismatch) {
  savetest::LapList saved;
  saved.laps.Resize(2);
  std::vector<KIV::uint8> bytes = Save(saved);

  ASSERT_EQ(WordAt(bytes, 28), 2u);
  const KIV::uint32 huge = 0x7FFFFFF0u;
  std::memcpy(bytes.data() + 24, &huge, 4);
  savetest::LapList live;
  EXPECT_FALSE(Verify(live, bytes));
  EXPECT_NE(Load(live, bytes) & Stream::kErrorMismatch, 0);
  EXPECT_LE(live.laps.Count(), 2);
}

TEST_F(BufferStreamTest, BigEndianStreamSwapsValues) {
  m_context.byteOrder = 2;
  OneInt record;
  record.a = 0x01020304;
  const std::vector<KIV::uint8> bytes = Save(record);
  EXPECT_EQ(bytes[3], 'B');
  EXPECT_EQ(bytes[28], 0x01);
  EXPECT_EQ(bytes[31], 0x04);
  OneInt loaded;
  EXPECT_TRUE(Verify(loaded, bytes));
  EXPECT_EQ(Load(loaded, bytes), 0);
  EXPECT_EQ(loaded.a, 0x01020304);
}

TEST_F(BufferStreamTest, AReaderFollowsTheByteOrderLetterOfTheStream) {
  // Each order written, each order asked by the reader: the value always comes back whole.
  for (const KIV::int32 written : {0, 2}) {
    for (const KIV::int32 asked : {0, 2}) {
      m_context.byteOrder = written;
      OneInt record;
      record.a = 0x01020304;
      const std::vector<KIV::uint8> bytes = Save(record);
      m_context.byteOrder = asked;
      OneInt loaded;
      EXPECT_EQ(Load(loaded, bytes), 0) << written << " read as " << asked;
      EXPECT_EQ(loaded.a, 0x01020304) << written << " read as " << asked;
    }
  }
}

TEST_F(BufferStreamTest, SharedObjectIsWrittenOnceAndBothPointersMeetAgain) {
  Node child;
  child.value = 42;
  Node root;
  root.value = 1;
  root.left = &child;
  root.right = &child;
  const std::vector<KIV::uint8> bytes = Save(root);

  Node copyA, copyB;
  Node loaded;
  loaded.left = &copyA;
  loaded.right = &copyB;
  EXPECT_EQ(Load(loaded, bytes), 0);
  EXPECT_EQ(loaded.value, 1);
  EXPECT_EQ(loaded.left, &copyA);
  EXPECT_EQ(loaded.right, &copyA);
  EXPECT_EQ(copyA.value, 42);
  EXPECT_EQ(copyB.value, 0);

  // Without tracking, the child is written at each pointer.
  m_context.trackObjects = false;
  EXPECT_GT(m_context.CalculateSize(Node::GetMetadata(), &root), static_cast<KIV::int32>(bytes.size()));
}

TEST_F(BufferStreamTest, CycleRoundTripsAndStoredObjectWithoutLiveOneIsAMismatch) {
  Node a, b;
  a.value = 10;
  b.value = 20;
  a.left = &b;
  b.left = &a;
  b.right = &b;
  const std::vector<KIV::uint8> bytes = Save(a);
  // Addresses never reach the buffer: identities are small tokens.
  EXPECT_EQ(WordAt(bytes, 20), 1u);

  Node a2, b2, spare;
  a2.left = &b2;
  b2.left = &spare;
  b2.right = &spare;
  // Verify compares with the live layout, which differs here; reading still restores the graph.
  EXPECT_FALSE(Verify(a2, bytes));
  EXPECT_EQ(Load(a2, bytes), 0);
  EXPECT_TRUE(Verify(a2, bytes));
  EXPECT_EQ(a2.value, 10);
  EXPECT_EQ(b2.value, 20);
  EXPECT_EQ(a2.left, &b2);
  EXPECT_EQ(b2.left, &a2);
  EXPECT_EQ(b2.right, &b2);
  EXPECT_EQ(spare.value, 0);

  // A record that does not hold the stored object reads over it: what follows stays in step.
  Node lonely;
  EXPECT_TRUE(Verify(lonely, bytes));
  EXPECT_EQ(Load(lonely, bytes), 0);
  EXPECT_EQ(lonely.value, 10);
  EXPECT_EQ(lonely.left, nullptr);
}

// A stored object the live record does not hold is read into a scratch object the stream drops:
// the member and every pointer to that object stay null, the values after it are read, and a class
// that cannot be created is a mismatch.
struct PlainLeaf {
  KIV::int32 value = 0;
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(PlainLeaf), nullptr, 0, "savetest::PlainLeaf", nullptr, 0, nullptr,
                                        nullptr, nullptr);
    static KIV::Metadata::Property s_properties[1];
    if (build.First()) {
      savetest::Saved(MakeProperty<GInt>(s_properties[0], "Value", offsetof(PlainLeaf, value), sizeof(KIV::int32), false));
      s_class.SetProperties(s_properties, 1);
    }
    return &s_class;
  }
};

struct LeafHolder {
  PlainLeaf* leaf = nullptr;
  KIV::int32 after = 0;
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(LeafHolder), nullptr, 0, "savetest::LeafHolder", nullptr, 0, nullptr,
                                        nullptr, nullptr);
    static KIV::Metadata::Property s_properties[2];
    if (build.First()) {
      savetest::Saved(MakeProperty<PlainLeaf*>(s_properties[0], "Leaf", offsetof(LeafHolder, leaf), sizeof(void*), false));
      savetest::Saved(MakeProperty<GInt>(s_properties[1], "After", offsetof(LeafHolder, after), sizeof(KIV::int32), false));
      s_class.SetProperties(s_properties, 2);
    }
    return &s_class;
  }
};

TEST_F(BufferStreamTest, AStoredObjectTheRecordDoesNotHoldIsReadOverAndDropped) {
  Node child;
  child.value = 42;
  Node grandchild;
  grandchild.value = 7;
  child.left = &grandchild;
  Node root;
  root.value = 1;
  root.left = &child;
  root.right = &child;
  for (const bool tracking : {true, false}) {
    SCOPED_TRACE(tracking);
    m_context.trackObjects = tracking;
    const std::vector<KIV::uint8> bytes = Save(root);
    Node blank;
    EXPECT_TRUE(Verify(blank, bytes));
    Node other;
    Node loaded;
    loaded.right = &other;
    EXPECT_EQ(Load(loaded, bytes), 0);
    EXPECT_EQ(loaded.value, 1);
    EXPECT_EQ(loaded.left, nullptr);
    if (tracking) {
      // The second pointer names the dropped object: it is null too, and the live one untouched.
      EXPECT_EQ(loaded.right, nullptr);
      EXPECT_EQ(other.value, 0);
    } else {
      // Without tracking the child is written again at the second pointer, into the live one.
      EXPECT_EQ(loaded.right, &other);
      EXPECT_EQ(other.value, 42);
    }
  }
  m_context.trackObjects = true;

  PlainLeaf leaf;
  leaf.value = 5;
  LeafHolder holder;
  holder.leaf = &leaf;
  holder.after = 99;
  const std::vector<KIV::uint8> bytes = Save(holder);
  LeafHolder fresh;
  EXPECT_FALSE(Verify(fresh, bytes));
  EXPECT_EQ(Load(fresh, bytes) & Stream::kErrorMismatch, Stream::kErrorMismatch);
  EXPECT_EQ(fresh.leaf, nullptr);
  PlainLeaf live;
  LeafHolder held;
  held.leaf = &live;
  EXPECT_TRUE(Verify(held, bytes));
  EXPECT_EQ(Load(held, bytes), 0);
  EXPECT_EQ(live.value, 5);
  EXPECT_EQ(held.after, 99);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// A record held by value and pointers that only name it, declared with its base class or its own,
// before and after it.
struct NamedRecordHolder {
  savetest::BaseRecord* before = nullptr;
  DerivedRecord held;
  savetest::BaseRecord* after = nullptr;
  DerivedRecord* own = nullptr;
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(NamedRecordHolder), nullptr, 0, "savetest::NamedRecordHolder", nullptr, 0,
                                        nullptr, nullptr, nullptr);
    static KIV::Metadata::Property s_properties[4];
    if (build.First()) {
      using T = NamedRecordHolder;
      auto named = [](KIV::Metadata::Property& p) { p.SetFlag(KIV::Metadata::kPropertyReferenceOnly, true); };
      named(savetest::Saved(MakeProperty<savetest::BaseRecord*>(s_properties[0], "Before", offsetof(T, before), sizeof(void*), false)));
      savetest::Saved(MakeProperty<DerivedRecord>(s_properties[1], "Held", offsetof(T, held), sizeof(DerivedRecord), false));
      named(savetest::Saved(MakeProperty<savetest::BaseRecord*>(s_properties[2], "After", offsetof(T, after), sizeof(void*), false)));
      named(savetest::Saved(MakeProperty<DerivedRecord*>(s_properties[3], "Own", offsetof(T, own), sizeof(void*), false)));
      s_class.SetProperties(s_properties, 4);
    }
    return &s_class;
  }
};

#pragma GCC diagnostic pop

// Whatever class a pointer that only names a record is declared with, it finds the record again
// when the save is read (the record's content is written once).
TEST_F(BufferStreamTest, PointersThatOnlyNameARecordHeldByValueFindItAfterTheLoad) {
  struct Case {
    const char* name;
    bool before, after, own;
  };
  const Case cases[] = {
      {"base pointer before the record", true, false, false},
      {"base pointer after the record", false, true, false},
      {"own class after the record", false, false, true},
      {"all three", true, true, true},
  };
  NamedRecordHolder plain;
  plain.held.baseValue = 17;
  const size_t plainSize = Save(plain).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NamedRecordHolder holder;
    holder.held.baseValue = 17;
    std::strcpy(holder.held.name, "Held");
    holder.before = c.before ? &holder.held : nullptr;
    holder.after = c.after ? &holder.held : nullptr;
    holder.own = c.own ? &holder.held : nullptr;
    const std::vector<KIV::uint8> bytes = Save(holder);
    EXPECT_EQ(bytes.size(), plainSize) << "pointers carry tokens only";
    NamedRecordHolder loaded;
    EXPECT_TRUE(Verify(loaded, bytes));
    EXPECT_EQ(Load(loaded, bytes), 0);
    EXPECT_EQ(loaded.held.baseValue, 17);
    EXPECT_STREQ(loaded.held.name, "Held");
    EXPECT_EQ(loaded.before, c.before ? &loaded.held : nullptr);
    EXPECT_EQ(loaded.after, c.after ? &loaded.held : nullptr);
    EXPECT_EQ(loaded.own, c.own ? &loaded.held : nullptr);
  }
}

// A read refused anywhere links no pointer and leaves no value read: the record is as it was.
TEST_F(BufferStreamTest, AnUnknownTokenRefusesTheReadAndLeavesTheRecordAsItWas) {
  Node child;
  child.value = 5;
  Node root;
  root.value = 3;
  root.left = &child;
  root.right = &child;
  std::vector<KIV::uint8> bytes = Save(root);
  // Root: identity 20, "Count" 24, "Value" 28, "Count" 32, "Left" 36, child's object 40..., then
  // "Count" and "Right": the last pointer sits before the root's check value.
  const size_t right = bytes.size() - 8;
  ASSERT_EQ(WordAt(bytes, right), 2u);
  const KIV::uint32 unknown = 99;
  std::memcpy(bytes.data() + right, &unknown, 4);

  Node other;
  other.value = 70;
  Node loaded;
  loaded.value = 7;
  loaded.left = &other;
  loaded.right = nullptr;
  EXPECT_EQ(Load(loaded, bytes) & Stream::kErrorMismatch, Stream::kErrorMismatch);
  EXPECT_EQ(loaded.value, 7);
  EXPECT_EQ(other.value, 70);
  EXPECT_EQ(loaded.left, &other);
  EXPECT_EQ(loaded.right, nullptr) << "never linked to what the stored token does not name";
}

// Stored tokens of a damaged stream that would give an object two owners, or an owner an object
// held by value, refuse the read: nothing is linked and each owner keeps its own object.
TEST_F(BufferStreamTest, AnOwningMemberNeverTakesAnObjectAnotherOwnerOrHolderKeeps) {
  Node a, b;
  a.value = 1;
  b.value = 2;
  Owners saved;
  saved.first = &a;
  saved.second = &b;
  saved.held.value = 3;
  saved.borrowed = &saved.held;
  const std::vector<KIV::uint8> good = Save(saved);
  // Tokens: root 1, first's node 2, second's node 3, the held node 4.
  const auto tokenAt = [&good](KIV::uint32 token, size_t from) {
    for (size_t at = from; at + 4 <= good.size(); at += 4) {
      if (WordAt(good, at) == token) return at;
    }
    return good.size();
  };
  const size_t second = tokenAt(3, 24);
  ASSERT_LT(second, good.size());
  struct Case {
    const char* name;
    KIV::uint32 secondToken;
    bool secondLiveNull;
  };
  const Case cases[] = {
      {"the first owner's object", 2, false},
      {"the first owner's object, for an owner that held none", 2, true},
      {"an object held by value, for an owner that held none", 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KIV::uint8> bytes = good;
    std::memcpy(bytes.data() + second, &c.secondToken, 4);
    Node mineA, mineB;
    mineA.value = 10;
    mineB.value = 20;
    Owners loaded;
    loaded.first = &mineA;
    loaded.second = c.secondLiveNull ? nullptr : &mineB;
    EXPECT_EQ(Load(loaded, bytes) & Stream::kErrorMismatch, Stream::kErrorMismatch);
    EXPECT_EQ(loaded.first, &mineA);
    EXPECT_EQ(loaded.second, c.secondLiveNull ? nullptr : &mineB);
    EXPECT_EQ(mineA.value, 10) << "nothing read";
    EXPECT_EQ(mineB.value, 20);
    EXPECT_EQ(loaded.borrowed, nullptr);
  }
  // Intact, each owner keeps its object and the borrowed pointer finds the held node.
  Node mineA, mineB;
  Owners loaded;
  loaded.first = &mineA;
  loaded.second = &mineB;
  EXPECT_EQ(Load(loaded, good), 0);
  EXPECT_EQ(loaded.first, &mineA);
  EXPECT_EQ(loaded.second, &mineB);
  EXPECT_EQ(mineB.value, 2);
  EXPECT_EQ(loaded.borrowed, &loaded.held);
}

// A live object two pointers share, which the stream stored as two objects, is read once: the
// second stored object is read over, and what follows stays in step.
TEST_F(BufferStreamTest, ALiveObjectTheStreamNamesTwiceIsReadOnce) {
  Node a, b;
  a.value = 1;
  b.value = 2;
  Node root;
  root.value = 9;
  root.left = &a;
  root.right = &b;
  const std::vector<KIV::uint8> bytes = Save(root);
  Node shared;
  Node loaded;
  loaded.left = &shared;
  loaded.right = &shared;
  EXPECT_EQ(Load(loaded, bytes), 0);
  EXPECT_EQ(loaded.value, 9);
  EXPECT_EQ(loaded.left, &shared);
  EXPECT_EQ(loaded.right, &shared);
  EXPECT_EQ(shared.value, 1);
}

TEST_F(BufferStreamTest, SkippedValuesAdvanceWithoutTouchingTheBytes) {
  std::vector<KIV::uint8> bytes(16, 0xAB);
  BufferStream stream(m_context, Stream::kModeWrite, bytes.data(), 16);
  KIV::int32 first = 1, second = 2;
  stream.SetSkip(true);
  BufferStream::SerializeValue(stream, first, "First");
  stream.SetSkip(false);
  BufferStream::SerializeValue(stream, second, "Second");
  EXPECT_EQ(stream.GetTotalBytes(), 8);
  EXPECT_EQ(bytes[0], 0xAB);
  EXPECT_EQ(WordAt(bytes, 4), 2u);
}

// A serializer for a class and, with the chain, for the classes built after it in its family; the
// classes before it keep theirs.
class TaggedSerializer : public SaveSystem::ISerializer {
 public:
  void Serialize(SaveSystem::ObjectContext&) override {}
};

TEST(SerializerRegistryChain, AChainedRegistrationCoversTheLaterClassesOfTheFamilyOnly) {
  using KIV::Metadata::Class;
  static Class root(4, nullptr, 0, "registry_chain::Root", nullptr, 0, nullptr, nullptr, nullptr);
  static Class middle(4, nullptr, 0, "registry_chain::Middle", &root, 0, nullptr, nullptr, nullptr);
  static Class late(4, nullptr, 0, "registry_chain::Late", &root, 0, nullptr, nullptr, nullptr);
  static Class latest(4, nullptr, 0, "registry_chain::Latest", &middle, 0, nullptr, nullptr, nullptr);
  TaggedSerializer first, second;
  SerializerRegistry registry;

  ASSERT_TRUE(registry.Register(&middle, &first, true));
  EXPECT_EQ(registry.Find(&root), registry.GetDefault()) << "the class before it in the family";
  EXPECT_EQ(registry.Find(&middle), &first);
  EXPECT_EQ(registry.Find(&late), &first) << "a sibling built later is in the chain too";
  EXPECT_EQ(registry.Find(&latest), &first);
  EXPECT_EQ(registry.GetCount(), 3);

  // Without the chain only the class itself; a later chained registration replaces the entries.
  ASSERT_TRUE(registry.Register(&late, &second));
  EXPECT_EQ(registry.Find(&late), &second);
  EXPECT_EQ(registry.Find(&latest), &first);
  ASSERT_TRUE(registry.Register(&root, &second, true));
  for (const Class* c : {&root, &middle, &late, &latest}) EXPECT_EQ(registry.Find(c), &second) << c->GetName();
  EXPECT_EQ(registry.GetCount(), 4);
  EXPECT_FALSE(registry.Register(nullptr, &first, true));
  EXPECT_FALSE(registry.Register(&root, nullptr, true));
}

}  // namespace
