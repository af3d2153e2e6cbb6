/*
 * Tests class descriptions from building a Property to reading and writing members through it.
 * EveryType has a member for each XML type code in use, and the table kValues holds a text for
 * each of them that must survive parsing and printing unchanged. The PropertyConstructors tests
 * build single properties and check element counts, flags, accessors, resizing and the return of
 * accessor memory. The last two tests check the ready-made descriptions of ClassID and
 * IndexedIdentifiableObject, also by reading or writing real objects through them.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/ClassID.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"
#include "genericlib/meta/ClassIDMetadata.h"
#include "genericlib/meta/GrowableArrayAccessor.h"
#include "genericlib/meta/IndexedIdentifiableObject.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/TypeHandlers.h"

namespace reflection_tests {

using KIV::Metadata::Class;
using KIV::Metadata::Property;

// A snapshot of the allocator's counters; a test compares two of them to see whether blocks were
// given back.
KIV::MemStatistics AllocatorStats() {
  KIV::MemStatistics s;
  KIV::IAllocator::Instance()->GetMemStatistics(&s, 0);
  return s;
}

// An enumeration found by its description function.
enum class Mood : KIV::int32 { Calm = 0, Cross = 3 };
// The parameter has no name because its type alone selects this function. The returned object is
// static, so its address stays the same and tests can compare pointers.
const KIV::Metadata::Enum* GetEnumMetadata(Mood) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {{"Calm", 0}, {"Cross", 3}};
  static const KIV::Metadata::Enum s_enum(KIV::Hash64("reflection_tests::Mood"), kItems, 2);
  return &s_enum;
}

// One member for every XML type code.
struct EveryType {
  GInt integer = 0;               // 0
  GReal real = 0.0f;              // 1
  GBool flag = false;             // 2
  GInt16 shortInt = 0;            // 4
  GUInt8 byte = 0;                // 5
  GInt8 signedByte = 0;           // 5
  // The record holds just a pointer, so its property is indirect: a reader makes the text
  // elsewhere and stores its address here.
  GChar* text = nullptr;          // 6, held by pointer
  GChar key[19] = {};             // 6, fixed
  GWChar* wideText = nullptr;     // 7
  CObjectId id;                   // 8
  GString string;                 // 8
  GWString wideString;            // 8
  Mood mood = Mood::Calm;         // 9
  // Has no type of its own in the description: it is described as a GInt first and then given the
  // hash code and handler.
  KIV::uint32 nameHash = 0;       // 10
  GUInt64 bits = 0;               // 11
  GReal time = 0.0f;              // 12
  GReal date = 0.0f;              // 13
  KIV::GVector3 position;         // 14
  KIV::uint32 colour = 0;         // 15 (four bytes red, green, blue, alpha)
  GReal speed = 0.0f;             // 16
  GReal angle = 0.0f;             // 17
  KIV::GVector2 uv;               // 18
  KIV::GVector4 plane;            // 19
  KIV::GQuaternion rotation;      // 21
  KIV::GMatrix frame;             // 22

  // Both texts are made by ParseValue during the test and only their addresses are stored, so the
  // record has to free them. The fixed text key lives inside the record and needs nothing.
  ~EveryType() {
    KIV::Metadata::FreeText(text);
    KIV::Metadata::FreeText(wideText);
  }

  static Class* GetMetadata();
};

// The description consists of function statics that are filled on the first call; later calls
// return the same Class.
Class* EveryType::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  // Must stay in scope for the whole function, since it marks the build as under way and First
  // tells the one call that fills the properties from the later ones.
  const KIV::Metadata::BuildGuard build(s_built);
  using namespace KIV::Metadata;
  static ActionContainer<EveryType> s_actions;
  static InstancerImpl<EveryType> s_instancer;
  static Class s_class(sizeof(EveryType), nullptr, 0, "reflection_tests::EveryType", nullptr, 0, nullptr, &s_instancer,
                       &s_actions);
  // One slot for each MakeProperty call below; a new member needs a larger array and a new row in
  // kValues.
  static Property s_properties[25];
  if (build.First()) {
    Property* p = s_properties;
// Expands to two arguments, offset and size, so that both come from the same member and cannot
// drift apart.
#define MEMBER(m) offsetof(EveryType, m), sizeof(EveryType::m)
    MakeProperty<GInt>(*p++, "Integer", MEMBER(integer), false);
    MakeProperty<GReal>(*p++, "Real", MEMBER(real), false);
    MakeProperty<GBool>(*p++, "Flag", MEMBER(flag), false);
    MakeProperty<GInt16>(*p++, "Short", MEMBER(shortInt), false);
    MakeProperty<GUInt8>(*p++, "Byte", MEMBER(byte), false);
    MakeProperty<GInt8>(*p++, "SignedByte", MEMBER(signedByte), false);
    MakeProperty<GChar*>(*p++, "Text", MEMBER(text), false);
    // The one property marked as key, which makes it the identifier property of the class.
    MakeProperty<GChar[19]>(*p++, "Key", MEMBER(key), true);
    MakeProperty<GWChar*>(*p++, "WideText", MEMBER(wideText), false);
    MakeProperty<CObjectId>(*p++, "Id", MEMBER(id), false);
    MakeProperty<GString>(*p++, "String", MEMBER(string), false);
    MakeProperty<GWString>(*p++, "WideString", MEMBER(wideString), false);
    MakeProperty<Mood>(*p++, "Mood", MEMBER(mood), false);
    // p is not advanced here, because the type code and the handler of this same property are
    // replaced next; the p++ stands in the last of the three lines. Time, Date, Speed and Angle
    // follow the same pattern on top of GReal.
    MakeProperty<GInt>(*p, "NameHash", MEMBER(nameHash), false);
    p->SetXmlType(kXmlHash);
    p++->SetTypeHandler(&s_HashMetadataTypeHandler);
    MakeProperty<GUInt64>(*p++, "Bits", MEMBER(bits), false);
    MakeProperty<GReal>(*p, "Time", MEMBER(time), false);
    p->SetXmlType(kXmlTime);
    p++->SetTypeHandler(&s_TimeMetadataTypeHandler);
    MakeProperty<GReal>(*p, "Date", MEMBER(date), false);
    p->SetXmlType(kXmlDate);
    p++->SetTypeHandler(&s_DateMetadataTypeHandler);
    MakeProperty<GVector3>(*p++, "Position", MEMBER(position), false);
    // The member is a plain uint32, but describing it as GColor gives it the colour code and the
    // colour text form.
    MakeProperty<GColor>(*p++, "Colour", MEMBER(colour), false);
    MakeProperty<GReal>(*p, "Speed", MEMBER(speed), false);
    p->SetXmlType(kXmlSpeed);
    p++->SetTypeHandler(&s_SpeedMetadataTypeHandler);
    MakeProperty<GReal>(*p, "Angle", MEMBER(angle), false);
    p->SetXmlType(kXmlAngle);
    p++->SetTypeHandler(&s_AngleMetadataTypeHandler);
    MakeProperty<GVector2>(*p++, "UV", MEMBER(uv), false);
    MakeProperty<GVector4>(*p++, "Plane", MEMBER(plane), false);
    MakeProperty<GQuaternion>(*p++, "Rotation", MEMBER(rotation), false);
    MakeProperty<GMatrix>(*p++, "Frame", MEMBER(frame), false);
#undef MEMBER
    // p now stands one past the last property made, so the difference is the count, 25, without a
    // number to keep up to date.
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

struct Value {
  const char* property;
  int xmlType;
  const char* text;
};

// Each text is in the exact form the printer gives, because it is compared letter by letter after
// a round trip. Bits is 2^53 + 1, which a double cannot hold, so a detour through floating point
// would show. \xE9 is one byte for an accented e.
const Value kValues[] = {
    {"Integer", 0, "-1234"},
    {"Real", 1, "0.25"},
    {"Flag", 2, "true"},
    {"Short", 4, "-300"},
    {"Byte", 5, "200"},
    {"SignedByte", 5, "-100"},
    {"Text", 6, "Paddock gate"},
    {"Key", 6, "BUMP_17"},
    {"WideText", 7, "Grand Prix \xE9t\xE9"},
    {"Id", 8, "0x33FF64F132C2B49D"},
    {"String", 8, "data\\tracks"},
    {"WideString", 8, "Caf\xE9"},
    {"Mood", 9, "Cross"},
    {"NameHash", 10, "0xCAFE0001"},
    {"Bits", 11, "9007199254740993"},
    {"Time", 12, "90.5"},
    {"Date", 13, "2"},
    {"Position", 14, "1,-2,3.5"},
    {"Colour", 15, "0x80FF0000"},
    {"Speed", 16, "72"},
    {"Angle", 17, "45"},
    {"UV", 18, "0.5,1"},
    {"Plane", 19, "0,1,0,-2"},
    {"Rotation", 21, "0,0,0,1"},
    {"Frame", 22, "1,0,0,0,0,1,0,0,0,0,1,0,4,5,6,1"},
};

TEST(Reflection, EveryXmlTypeIsReadAndWrittenThroughAccessorAndHandler) {
  const Class* metadata = EveryType::GetMetadata();
  // Guards against a property without a row in the table, which the loop below would not notice.
  ASSERT_EQ(metadata->GetPropertyCount(), static_cast<int>(std::size(kValues)));

  // Every code of the table but the two unused ones.
  std::vector<bool> seen(23, false);
  for (const Value& v : kValues) seen[static_cast<size_t>(v.xmlType)] = true;
  // Codes 3 and 20 must be absent and the rest of 0 to 22 present, so a row lost from the table
  // fails here.
  for (int code = 0; code <= 22; ++code) EXPECT_EQ(seen[static_cast<size_t>(code)], code != 3 && code != 20) << code;

  void* object = metadata->CreateInstance();
  ASSERT_NE(object, nullptr);
  for (const Value& v : kValues) {
    SCOPED_TRACE(v.property);
    const Property* property = metadata->GetProperty(v.property);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetXmlType(), v.xmlType);
    void* element = property->GetDataPtr(object, 0);
    ASSERT_NE(element, nullptr);
    // For an indirect property ParseValue gets no target and makes the value itself. What belongs
    // in the record is the address it returns, not the text.
    if (property->IsIndirect()) {
      void* made = property->ParseValue(nullptr, v.text);
      ASSERT_NE(made, nullptr);
      std::memcpy(element, &made, sizeof(made));  // what a reader stores for an indirect element
    } else {
      // A direct element is filled in place, and success is reported by returning the same
      // address.
      ASSERT_EQ(property->ParseValue(element, v.text), element);
    }
    char printed[256];
    EXPECT_TRUE(property->PrintValue(element, printed, sizeof(printed)));
    EXPECT_STREQ(printed, v.text);
  }

  // The values landed in the members themselves.
  const EveryType* record = static_cast<const EveryType*>(object);
  EXPECT_EQ(record->integer, -1234);
  EXPECT_STREQ(record->text, "Paddock gate");
  EXPECT_STREQ(record->key, "BUMP_17");
  // "Grand Prix " has 11 characters, so index 11 is the accented e, widened from one byte to a
  // 16-bit unit.
  EXPECT_EQ(record->wideText[11], u'\u00E9');
  // The number given as text for Id is the value of a default CObjectId. It is read as a number
  // and not hashed as a name.
  EXPECT_EQ(record->id, CObjectId());
  EXPECT_EQ(record->mood, Mood::Cross);
  // The text is in km/h and the member in m/s: 72 / 3.6 = 20.
  EXPECT_FLOAT_EQ(record->speed, 20.0f);
  EXPECT_FLOAT_EQ(record->position.z, 3.5f);
  // Row 3, column 1 is number 3 * 4 + 1 = 13 counted from 0 in the text, which is the 5.
  EXPECT_FLOAT_EQ(record->frame.m[3][1], 5.0f);
  EXPECT_EQ(record->colour, 0x80FF0000u);
  // Made by the instancer and so given back through it; this also runs the destructor that frees
  // the two texts.
  metadata->GetInstancer()->Destroy(object);
}

TEST(Reflection, RecordedFieldsOfTheBasicConstructors) {
  const Class* metadata = EveryType::GetMetadata();
  const Property* text = metadata->GetProperty("Text");
  EXPECT_TRUE(text->IsIndirect());
  EXPECT_EQ(text->GetTypeHandler(), KIV::Metadata::MetadataTypeHandler<GChar*>::Instance());
  EXPECT_EQ(text->GetClass(), nullptr);
  const Property* key = metadata->GetProperty("Key");
  EXPECT_FALSE(key->IsIndirect());
  EXPECT_TRUE(key->IsKey());
  // For a fixed text the count is its length in characters, 19, and not 1.
  EXPECT_EQ(key->GetCount(), 19);
  EXPECT_EQ(key->GetTypeHandler(), text->GetTypeHandler());  // one shared text handler
  EXPECT_EQ(metadata->GetIdentifierProperty(), key);

  const Property* id = metadata->GetProperty("Id");
  EXPECT_EQ(id->GetClass(), KIV::Metadata::MetadataTypeHandler<CObjectId>::Instance());
  // For a CObjectId one object serves as structure class and as type handler.
  EXPECT_EQ(id->GetTypeHandler(), id->GetClass());
  const Property* string = metadata->GetProperty("String");
  EXPECT_EQ(string->GetClass(), KIV::Metadata::MetadataTypeHandler<GString>::Instance());
  EXPECT_FALSE(string->IsIndirect());
  const Property* mood = metadata->GetProperty("Mood");
  // An enumeration is recorded through the enum pointer and leaves the class empty.
  EXPECT_EQ(mood->GetEnum(), GetEnumMetadata(Mood::Calm));
  EXPECT_EQ(mood->GetClass(), nullptr);
  for (int i = 0; i < metadata->GetPropertyCount(); ++i) {
    const Property* p = metadata->GetPropertyAt(i);
    SCOPED_TRACE(p->GetName());
    EXPECT_EQ(p->GetCount(), p == key ? 19 : 1);
    EXPECT_NE(p->GetAccessor(), nullptr);
    EXPECT_EQ(p->IsKey(), p == key);
  }
}

// Properties built on the stack give their accessors back.
class PropertyConstructors : public ::testing::Test {
 protected:
  void TearDown() override {
    // Goes over all 16 slots, also those a test did not use, so releasing has to cope with a
    // property that was not filled.
    for (Property& p : m_properties) ReleasePropertyAccessor(p);
  }
  // Hands out the slots in order and does not check the end: a test may take at most 16. The
  // fixture is new for each test, so the count starts again at 0.
  Property& Next() { return m_properties[m_used++]; }

  Property m_properties[16];
  int m_used = 0;
};

struct CountCase {
  const char* what;
  int expected;
  int actual;
};

TEST_F(PropertyConstructors, ElementCountsAreMemberSizeOverElementSize) {
  // The properties are made while the table is being filled, so the loop below merely compares
  // numbers. Count is member size over element size: 24 / 4 = 6 for GReal, 6 / 2 = 3 for GInt16,
  // 24 / 12 = 2 for GVector3. The fixed texts take the length from their type instead, so
  // GChar[19] gives 19 even with a size of 4.
  const CountCase cases[] = {
      {"GReal over 24 bytes", 6, MakeProperty<GReal>(Next(), "a", 0, 24, false).GetCount()},
      {"GBool over 5 bytes", 5, MakeProperty<GBool>(Next(), "b", 0, 5, false).GetCount()},
      {"GInt16 over 6 bytes", 3, MakeProperty<GInt16>(Next(), "c", 0, 6, false).GetCount()},
      {"GChar[19] whatever its size", 19, MakeProperty<GChar[19]>(Next(), "d", 0, 4, false).GetCount()},
      {"GChar[128]", 128, MakeProperty<GChar[128]>(Next(), "e", 0, 128, false).GetCount()},
      {"GChar* pair", 2, MakeProperty<GChar*>(Next(), "f", 0, 2 * sizeof(char*), false).GetCount()},
      {"CObjectId pair", 2, MakeProperty<CObjectId>(Next(), "g", 0, 16, false).GetCount()},
      {"GString pair", 2, MakeProperty<GString>(Next(), "h", 0, 2 * sizeof(GString), false).GetCount()},
      {"GVector3 pair", 2, MakeProperty<GVector3>(Next(), "i", 0, 24, false).GetCount()},
      {"Class", 1, MakeProperty<Class>(Next(), "j", 0, sizeof(Class), false).GetCount()},
      {"GReal[8] fixed array", 8, MakeProperty<GReal[8]>(Next(), "k", 0, 32, false).GetCount()},
  };
  for (const CountCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST_F(PropertyConstructors, FlagsKeyAndAccessors) {
  // Runs with both values, to show that the key flag is passed on and does not influence whether
  // the property is indirect.
  for (bool key : {false, true}) {
    SCOPED_TRACE(key);
    const Property& text = MakeProperty<GChar*>(Next(), "Text", 8, sizeof(char*), key);
    EXPECT_TRUE(text.IsIndirect());
    EXPECT_EQ(text.IsKey(), key);
    const Property& string = MakeProperty<GString>(Next(), "Name", 8, sizeof(GString), key);
    EXPECT_FALSE(string.IsIndirect());
    EXPECT_EQ(string.IsKey(), key);
  }

  // A given accessor is used as it is, except by the fixed texts, which make their own.
  KIV::Metadata::MemberAccessor given(4);
  Property usesGiven;  // holds a stack accessor: not released
  EXPECT_EQ(MakeProperty<GInt>(usesGiven, "Given", 0, 4, false, &given).GetAccessor(), &given);
  Property& fixed = MakeProperty<GChar[19]>(Next(), "Fixed", 12, 19, false, &given);
  ASSERT_NE(fixed.GetAccessor(), nullptr);
  EXPECT_NE(fixed.GetAccessor(), &given);
  char record[40] = {};
  // The property's own accessor uses the offset 12 from the call. Had the given one been used, the
  // address would be record + 4.
  EXPECT_EQ(fixed.GetDataPtr(record, 0), record + 12);

  // The Class itself embeds by value, with the class of classes as its structure class.
  const Property& embedded = MakeProperty<Class>(Next(), "Metadata", 0, sizeof(Class), false);
  EXPECT_EQ(embedded.GetXmlType(), KIV::Metadata::kXmlStruct);
  EXPECT_EQ(embedded.GetClass(), Class::GetMetadata());
  EXPECT_EQ(embedded.GetTypeHandler(), nullptr);

  // A pointer to a record: indirect, the record's class, no handler.
  const Property& pointer = MakeProperty<ClassID*>(Next(), "Parent", 0, sizeof(ClassID*), false);
  EXPECT_TRUE(pointer.IsIndirect());
  EXPECT_EQ(pointer.GetClass(), ClassID::GetMetadata());
  EXPECT_EQ(pointer.GetTypeHandler(), nullptr);
  EXPECT_EQ(pointer.GetCount(), 1);
}

struct Holder {
  KIV::CGrowableArray<CObjectId> ids;
  // Stored unsigned but described as GInt16 below, which is why MakeArrayProperty is told both
  // types.
  KIV::CGrowableArray<unsigned short> shorts;
  KIV::CGrowableArray<bool> flags;
  CObjectId name = CObjectId("holder");
  const CObjectId& GetName() const { return name; }
};

TEST_F(PropertyConstructors, GrowableArraysResizeThroughTheirAccessor) {
  Holder holder;
  const Property& ids = MakeArrayProperty<CObjectId>(Next(), "Ids", offsetof(Holder, ids), sizeof(holder.ids), false);
  EXPECT_EQ(ids.GetXmlType(), KIV::Metadata::kXmlStruct);
  EXPECT_EQ(ids.GetClass(), KIV::Metadata::MetadataTypeHandler<CObjectId>::Instance());
  EXPECT_EQ(ids.GetTypeHandler(), ids.GetClass());
  EXPECT_FALSE(ids.IsIndirect());
  ASSERT_TRUE(ids.GetAccessor()->IsResizable());

  // Room for exactly the two entries pushed next, so the resize to 5 has to move to new storage
  // and its copying is tested as well.
  ASSERT_TRUE(holder.ids.Reserve(2));
  ASSERT_TRUE(holder.ids.PushBack(CObjectId("a")));
  ASSERT_TRUE(holder.ids.PushBack(CObjectId("b")));
  ASSERT_TRUE(ids.Resize(&holder, 5));
  EXPECT_EQ(ids.GetCount(&holder), 5);
  EXPECT_EQ(holder.ids.Capacity(), 5);  // grown to exactly the count asked for
  EXPECT_EQ(holder.ids[1], CObjectId("b"));
  // The added elements are default-constructed, not raw memory.
  for (int i = 2; i < 5; ++i) EXPECT_EQ(holder.ids[i], CObjectId()) << i;
  EXPECT_EQ(ids.GetDataPtr(&holder, 4), &holder.ids[4]);

  // Taken after the growth, since growing may move the elements and make an older pointer stale.
  const CObjectId* storage = holder.ids.Data();
  ASSERT_TRUE(ids.Resize(&holder, 1));
  EXPECT_EQ(ids.GetCount(&holder), 1);
  EXPECT_EQ(holder.ids.Data(), storage);  // shrinking keeps the storage
  EXPECT_EQ(holder.ids.Capacity(), 5);
  EXPECT_EQ(ids.GetDataPtr(&holder, 1), nullptr);  // past the count there is no element
  // A negative count is refused and reported, not treated as zero.
  EXPECT_FALSE(ids.Resize(&holder, -1));

  // Elements are parsed one by one after the resize, as the XML reader does with "1;2;3".
  const Property& shorts =
      MakeArrayProperty<GInt16, unsigned short>(Next(), "Shorts", offsetof(Holder, shorts), sizeof(holder.shorts), false);
  EXPECT_EQ(shorts.GetXmlType(), KIV::Metadata::kXmlInt16);
  ASSERT_TRUE(shorts.Resize(&holder, 3));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(holder.shorts[i], 0) << i;  // new numbers start at zero
  const char* texts[] = {"1", "-2", "3"};
  // Parses into elements that already exist; the resize had to come first, or GetDataPtr would
  // have no element to give.
  for (int i = 0; i < 3; ++i) ASSERT_NE(shorts.ParseValue(shorts.GetDataPtr(&holder, i), texts[i]), nullptr);
  // The bits of -2 lie in an unsigned short as 65534; the cast brings the sign back.
  EXPECT_EQ(static_cast<short>(holder.shorts[1]), -2);

  const Property& flags = MakeArrayProperty<GBool>(Next(), "Flags", offsetof(Holder, flags), sizeof(holder.flags), false);
  EXPECT_EQ(flags.GetXmlType(), KIV::Metadata::kXmlBool);
  EXPECT_EQ(flags.GetTypeHandler(), KIV::Metadata::MetadataTypeHandler<GBool>::Instance());

  // A read-only value given by a member function.
  const Property& name = MakeGetterProperty<GUInt64, Holder>(Next(), "Name", &Holder::GetName, false);
  EXPECT_EQ(name.GetXmlType(), KIV::Metadata::kXmlUInt64);
  EXPECT_FALSE(name.IsIndirect());
  EXPECT_TRUE(name.GetAccessor()->IsReadOnly());
  char printed[32];
  EXPECT_TRUE(name.PrintValue(name.GetDataPtr(&holder, 0), printed, sizeof(printed)));
  // Described as GUInt64, the identifier prints as a plain decimal number: the hash of "holder".
  EXPECT_EQ(std::string(printed), std::to_string(KIV::Hash64("holder")));
  // The same getter described as a CObjectId gives a structure property; the type named in the
  // call decides, not what the function returns.
  const Property& nameId = MakeGetterProperty<CObjectId, Holder>(Next(), "NameId", &Holder::GetName, false);
  EXPECT_EQ(nameId.GetXmlType(), KIV::Metadata::kXmlStruct);
  EXPECT_EQ(nameId.GetClass(), KIV::Metadata::MetadataTypeHandler<CObjectId>::Instance());
}

TEST_F(PropertyConstructors, TemporaryPropertiesGiveTheirAccessorBack) {
  // Taken before the property exists, so that its accessor is included in the difference.
  const KIV::MemStatistics before = AllocatorStats();
  Property temporary;
  // A fixed text, because that kind makes an accessor of its own, which then has to be given back.
  MakeProperty<GChar[1]>(temporary, "B", 0, 1, false);
  ASSERT_NE(temporary.GetAccessor(), nullptr);
  ReleasePropertyAccessor(temporary);
  EXPECT_EQ(temporary.GetAccessor(), nullptr);
  // Equal counts mean the accessor's block has returned to the allocator; a pointer merely set to
  // null would leave one block more.
  EXPECT_EQ(AllocatorStats().blocksInUse, before.blocksInUse);
}

TEST(ClassIDMetadata, BuiltOnceBeforeMainAndSelfReferencing) {
  Class* metadata = ClassID::GetMetadata();
  EXPECT_EQ(ClassID::GetMetadata(), metadata);
  EXPECT_EQ(g_pClassIDMetadata, metadata);  // the start-up object made the first call
  EXPECT_STREQ(metadata->GetName(), "ClassID");
  EXPECT_EQ(metadata->GetSize(), sizeof(ClassID));
  EXPECT_EQ(metadata->GetParent(), nullptr);
  // Without an instancer this description can read and write an existing ClassID but offers none
  // for making one.
  EXPECT_EQ(metadata->GetInstancer(), nullptr);
  EXPECT_EQ(metadata->GetTypeKey(), 0u);
  ASSERT_EQ(metadata->GetPropertyCount(), 2);

  const Property* id = metadata->GetPropertyAt(0);
  EXPECT_STREQ(id->GetName(), "id");
  EXPECT_EQ(id->GetXmlType(), KIV::Metadata::kXmlStruct);
  EXPECT_EQ(id->GetCount(), 1);
  EXPECT_EQ(id->GetClass(), KIV::Metadata::MetadataTypeHandler<CObjectId>::Instance());

  const Property* base = metadata->GetPropertyAt(1);
  EXPECT_STREQ(base->GetName(), "Base");
  EXPECT_EQ(base->GetXmlType(), KIV::Metadata::kXmlStruct);
  // The description points to itself here, so the address of the Class must be known before its
  // properties are filled in.
  EXPECT_EQ(base->GetClass(), metadata);  // the parents are ClassIDs themselves
  EXPECT_TRUE(base->IsIndirect());
  EXPECT_EQ(base->GetTypeHandler(), nullptr);

  // A class identifier read through its own description.
  const ClassID module("IModule", nullptr);
  const ClassID query("IDataQueryModule", &module);
  const ClassID both("DataQueryModule", &module, &query);
  // The count depends on the object: this one was given two parents, so Base has two elements.
  ASSERT_EQ(base->GetCount(&both), 2);
  const ClassID* second = nullptr;
  // The element of an indirect property is the place where the pointer is kept, so the pointer is
  // copied out first and compared afterwards.
  std::memcpy(&second, base->GetDataPtr(&both, 1), sizeof(second));
  EXPECT_EQ(second, &query);
  char printed[32];
  EXPECT_TRUE(id->PrintValue(id->GetDataPtr(&both, 0), printed, sizeof(printed)));
  // The identifier prints in hexadecimal; strtoull with base 16 also accepts a leading 0x.
  EXPECT_EQ(std::strtoull(printed, nullptr, 16), KIV::Hash64("DataQueryModule"));
}

TEST(IndexedIdentifiableObjectMetadata, IdAndIndex) {
  Class* metadata = Utils::IndexedIdentifiableObject::GetMetadata();
  // The global already points to the same description that GetMetadata returns, so both ways lead
  // to one object.
  EXPECT_EQ(g_pIndexedIdentifiableObjectMetadata, metadata);
  EXPECT_STREQ(metadata->GetName(), "Utils::IndexedIdentifiableObject");
  EXPECT_EQ(metadata->GetParent(), nullptr);
  EXPECT_EQ(metadata->GetInstancer(), nullptr);
  ASSERT_EQ(metadata->GetPropertyCount(), 2);
  EXPECT_STREQ(metadata->GetPropertyAt(0)->GetName(), "Id");
  EXPECT_STREQ(metadata->GetPropertyAt(1)->GetName(), "Index");
  EXPECT_EQ(metadata->GetPropertyAt(1)->GetXmlType(), KIV::Metadata::kXmlInt);

  Utils::IndexedIdentifiableObject material;
  const Property* id = metadata->GetProperty("Id");
  const Property* index = metadata->GetProperty("Index");
  // A text that is a name and not a number is hashed, giving the same identifier as
  // CObjectId("ASPHD"). Compare the 0x number read for Id in kValues.
  ASSERT_NE(id->ParseValue(id->GetDataPtr(&material, 0), "ASPHD"), nullptr);
  ASSERT_NE(index->ParseValue(index->GetDataPtr(&material, 0), "3"), nullptr);
  EXPECT_EQ(material.Id, CObjectId("ASPHD"));
  EXPECT_EQ(material.Index, 3);
}

}  // namespace reflection_tests
