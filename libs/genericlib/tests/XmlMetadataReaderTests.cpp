// The XML metadata reader: reflected records with nested records, arrays, enumerations, polymorphic
// families, overrides and references filled from XML, parsed and from binary images.
#include <cstddef>
#include <string>
#include <vector>

#include "genericlib/meta/MakeProperty.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/TypeHandlers.h"
#include "kiv/core/Allocator.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace metadata_reader_tests {

using KIV::Metadata::Class;
using KIV::Metadata::Property;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define READER_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

enum class Surface : KIV::int32 { Dirt = 0, Sand = 2, Mud = 5 };
const KIV::Metadata::Enum* GetEnumMetadata(Surface) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {{"Dirt", 0}, {"Sand", 2}, {"Mud", 5}};
  static const KIV::Metadata::Enum s_enum(KIV::Hash64("metadata_reader_tests::Surface"), kItems, 3);
  return &s_enum;
}

// The order in which the reader converts values, by property name.
std::vector<std::string>& ConversionOrder() {
  static std::vector<std::string> order;
  return order;
}

// An integer handler that notes each conversion.
class RecordingIntHandler : public KIV::Metadata::Type {
 public:
  RecordingIntHandler() : Type("metadata_reader_tests::RecordedInt", 4) {}
  void* FromString(void* target, const char* text, const Property* property) const override {
    ConversionOrder().push_back(property != nullptr ? property->GetName() : "");
    return KIV::Metadata::MetadataTypeHandler<GInt>::Instance()->FromString(target, text, property);
  }
};
const RecordingIntHandler& RecordingInt() {
  static const RecordingIntHandler handler;
  return handler;
}

struct Wheel {
  GReal grip = 0.0f;
  GInt size = 0;
  static Class* GetMetadata();
};

Class* Wheel::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Wheel> s_instancer;
  static Class s_class(sizeof(Wheel), nullptr, 0, "metadata_reader_tests::Wheel", nullptr, 0, nullptr, &s_instancer, nullptr);
  static Property s_properties[2];
  if (build.First()) {
    MakeProperty<GReal>(s_properties[0], "Grip", READER_MEMBER(Wheel, grip), false);
    MakeProperty<GInt>(s_properties[1], "Size", READER_MEMBER(Wheel, size), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

// The root of a family whose type key is the "Type" attribute (a class name reads as its key).
struct Bike {
  GUInt64 type = KIV::Hash64("Bike");
  GString name;
  GInt power = -1;
  GInt weight = -1;
  KIV::CGrowableArray<GInt> gears;
  Surface surface = Surface::Dirt;
  Wheel front;
  KIV::CGrowableArray<Wheel> spares;
  Bike* rival = nullptr;
  virtual ~Bike() = default;
  static Class* GetMetadata();
};

struct RaceBike : Bike {
  GInt boost = -1;
  RaceBike() { type = KIV::Hash64("RaceBike"); }
  static Class* GetMetadata();
};

Class* Bike::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Bike> s_instancer;
  static Class s_class(sizeof(Bike), nullptr, 0, "metadata_reader_tests::Bike", nullptr, KIV::Hash64("Bike"), "Type",
                       &s_instancer, nullptr);
  static Property s_properties[10];
  if (build.First()) {
    Property* p = s_properties;
    MakeProperty<GUInt64>(*p++, "Type", READER_MEMBER(Bike, type), false);
    MakeProperty<GString>(*p++, "Name", READER_MEMBER(Bike, name), true);
    MakeProperty<GInt>(*p, "Power", READER_MEMBER(Bike, power), false);
    (p++)->SetTypeHandler(&RecordingInt());
    MakeProperty<GInt>(*p++, "Weight", READER_MEMBER(Bike, weight), false);
    MakeArrayProperty<GInt>(*p++, "Gears", READER_MEMBER(Bike, gears), false);
    MakeProperty<Surface>(*p++, "Surface", READER_MEMBER(Bike, surface), false);
    MakeProperty<Wheel>(*p++, "Front", READER_MEMBER(Bike, front), false);
    MakeArrayProperty<Wheel>(*p++, "Spare", READER_MEMBER(Bike, spares), false);
    MakeProperty<Bike*>(*p++, "Rival", READER_MEMBER(Bike, rival), false);
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

Class* RaceBike::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<RaceBike> s_instancer;
  static Class s_class(sizeof(RaceBike), nullptr, 0, "metadata_reader_tests::RaceBike", Bike::GetMetadata(),
                       KIV::Hash64("RaceBike"), nullptr, &s_instancer, nullptr);
  static Property s_properties[1];
  if (build.First()) {
    MakeProperty<GInt>(s_properties[0], "Boost", READER_MEMBER(RaceBike, boost), false);
    s_properties[0].SetTypeHandler(&RecordingInt());
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

// A rider refers to a bike by the bike's key text.
struct Rider {
  GString name;
  Bike* ride = nullptr;
  static Class* GetMetadata();
};

Class* Rider::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Rider> s_instancer;
  static Class s_class(sizeof(Rider), nullptr, 0, "metadata_reader_tests::Rider", nullptr, 0, nullptr, &s_instancer, nullptr);
  static Property s_properties[2];
  if (build.First()) {
    MakeProperty<GString>(s_properties[0], "Name", READER_MEMBER(Rider, name), true);
    MakeProperty<Bike*>(s_properties[1], "Ride", READER_MEMBER(Rider, ride), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

// Riders, then bikes held by pointer: each bike is made as the class its element names.
struct Garage {
  KIV::CGrowableArray<Rider> riders;
  KIV::CGrowableArray<Bike*> bikes;
  ~Garage() {
    for (Bike* b : bikes) DeleteBike(b);
  }
  static void DeleteBike(Bike* b) {
    if (b == nullptr) return;
    const Class* cls = Bike::GetMetadata()->ResolveType(b, nullptr);
    cls->GetInstancer()->Destroy(b);
  }
  static Class* GetMetadata();
};

Class* Garage::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static Class s_class(sizeof(Garage), nullptr, 0, "metadata_reader_tests::Garage", nullptr, 0, nullptr, nullptr, nullptr);
  static Property s_properties[2];
  if (build.First()) {
    MakeArrayProperty<Rider>(s_properties[0], "Rider", READER_MEMBER(Garage, riders), false);
    MakeArrayProperty<Bike*>(s_properties[1], "Bike", READER_MEMBER(Garage, bikes), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

class XmlMetadataReaderTest : public xmltest::XmlFolderTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The root element of the text, parsed or from its image (the parameter).
  CZL_XmlElement* Root(const std::string& text) {
    CZL_XmlDoc* doc = Build("Data/Reader" + std::to_string(m_files++) + ".xml", text, GetParam());
    return doc != nullptr ? doc->GetRoot() : nullptr;
  }
  int m_files = 0;
};

TEST_P(XmlMetadataReaderTest, PlainValuesNestedRecordsAndEnumerations) {
  CZL_XmlElement* root = Root(
      "<Bike Name=\"Hornet\" Power=\"42\" Surface=\"Mud\">"
      "<Front Grip=\"0.75\"><Size>19</Size></Front>"
      "<Spare Grip=\"1\" Size=\"18\"/><Spare Grip=\"2\"/>"
      "<Unknown>ignored</Unknown>"
      "</Bike>");
  ASSERT_NE(root, nullptr);
  Bike bike;
  XmlMetadataReader reader;
  EXPECT_EQ(reader.ReadElement(root, &bike, Bike::GetMetadata()), &bike);
  EXPECT_STREQ(bike.name.c_str(), "Hornet");
  EXPECT_EQ(bike.power, 42);
  EXPECT_EQ(bike.weight, -1) << "a property without a value keeps its value";
  EXPECT_EQ(bike.surface, Surface::Mud);
  EXPECT_FLOAT_EQ(bike.front.grip, 0.75f);
  EXPECT_EQ(bike.front.size, 19);
  ASSERT_EQ(bike.spares.Count(), 2);
  EXPECT_FLOAT_EQ(bike.spares[0].grip, 1.0f);
  EXPECT_EQ(bike.spares[0].size, 18);
  EXPECT_FLOAT_EQ(bike.spares[1].grip, 2.0f);
  EXPECT_EQ(bike.spares[1].size, 0);
  EXPECT_EQ(bike.rival, nullptr);
}

// An attribute's text is split at ';' without trimming; a trailing ';' repeats the value before it.
TEST_P(XmlMetadataReaderTest, AttributeListsAndChildLists) {
  struct Case {
    const char* xml;
    std::vector<int> gears;
  };
  const Case cases[] = {
      {"<Bike Gears=\"1;2;3\"/>", {1, 2, 3}},
      {"<Bike Gears=\"1;2;\"/>", {1, 2, 2}},
      {"<Bike Gears=\"1;;2\"/>", {1, 0, 2}},
      {"<Bike Gears=\"7\"/>", {7}},
      {"<Bike Gears=\"\"/>", {99}},  // one value that does not read: the element stays
      {"<Bike><Gears>4</Gears><Gears>5</Gears></Bike>", {4, 5}},
      {"<Bike Gears=\"9\"><Gears>4</Gears><Gears>5</Gears></Bike>", {9}},
      {"<Bike/>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    CZL_XmlElement* root = Root(c.xml);
    ASSERT_NE(root, nullptr);
    Bike bike;
    bike.gears.PushBack(99);  // an array without values is emptied
    XmlMetadataReader reader;
    reader.ReadElement(root, &bike, Bike::GetMetadata());
    std::vector<int> got(bike.gears.begin(), bike.gears.end());
    EXPECT_EQ(got, c.gears);
  }
}

TEST_P(XmlMetadataReaderTest, MetadataOverrideFillsWhatIsMissing) {
  CZL_XmlElement* root = Root(
      "<Garage>"
      "<Defaults Power=\"10\" Weight=\"90\" Surface=\"Sand\"/>"
      "<Bike Name=\"A\" Power=\"55\" MetadataOverride=\"../Defaults\"/>"
      "<Bike Name=\"B\" MetadataOverride=\"../Nowhere\"/>"
      "<Bike Name=\"C\" MetadataOverride=\"../../../Defaults\"/>"
      "</Garage>");
  ASSERT_NE(root, nullptr);
  Garage garage;
  XmlMetadataReader reader;
  reader.ReadElement(root, &garage, Garage::GetMetadata());
  ASSERT_EQ(garage.bikes.Count(), 3);
  const Bike* a = garage.bikes[0];
  EXPECT_EQ(a->power, 55) << "its own value stays";
  EXPECT_EQ(a->weight, 90);
  EXPECT_EQ(a->surface, Surface::Sand);
  // No sibling of that name: the element reached by ".." (the garage) is searched, which has none.
  EXPECT_EQ(garage.bikes[1]->weight, -1);
  // Above the root: no override.
  EXPECT_EQ(garage.bikes[2]->weight, -1);
}

// The type-key attribute names the class to make; the derived class's properties come first.
TEST_P(XmlMetadataReaderTest, TypeKeyMakesTheDerivedClass) {
  CZL_XmlElement* root = Root("<Bike Type=\"RaceBike\" Name=\"R\" Power=\"3\" Boost=\"7\"/>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(XmlMetadataReader::ResolveElementClass(root, Bike::GetMetadata()), RaceBike::GetMetadata());
  ConversionOrder().clear();
  XmlMetadataReader reader;
  Bike* made = static_cast<Bike*>(reader.ReadElement(root, nullptr, Bike::GetMetadata()));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->type, KIV::Hash64("RaceBike"));
  EXPECT_EQ(static_cast<RaceBike*>(made)->boost, 7);
  EXPECT_EQ(made->power, 3);
  EXPECT_EQ(ConversionOrder(), (std::vector<std::string>{"Boost", "Power"}));
  Garage::DeleteBike(made);

  CZL_XmlElement* plain = Root("<Bike Type=\"NoSuchBike\" Name=\"P\"/>");
  EXPECT_EQ(XmlMetadataReader::ResolveElementClass(plain, Bike::GetMetadata()), Bike::GetMetadata());
  EXPECT_EQ(XmlMetadataReader::ResolveElementClass(plain, Wheel::GetMetadata()), Wheel::GetMetadata());
}

// Data that names a derived class cannot make the reader write past an object it was given.
TEST_P(XmlMetadataReaderTest, GivenObjectKeepsItsClass) {
  CZL_XmlElement* root = Root("<Bike Type=\"RaceBike\" Power=\"8\" Boost=\"7\"/>");
  ASSERT_NE(root, nullptr);
  Bike* bike = new Bike;  // exactly a Bike: the sanitizer build sees a write past it
  XmlMetadataReader reader;
  EXPECT_EQ(reader.ReadElement(root, bike, Bike::GetMetadata()), bike);
  EXPECT_EQ(bike->power, 8);
  delete bike;
}

// A new object is never of a class outside the declared one: data naming its base (or a sibling)
// where a derived class is expected makes nothing.
TEST_P(XmlMetadataReaderTest, ANewObjectOfAnotherLineOfTheFamilyIsRefused) {
  CZL_XmlElement* root = Root("<RaceBike Type=\"Bike\" Power=\"8\" Boost=\"7\"/>");
  ASSERT_NE(root, nullptr);
  XmlMetadataReader reader;
  EXPECT_EQ(reader.ReadElement(root, nullptr, RaceBike::GetMetadata()), nullptr);
  // Its own class and the plain one still read.
  CZL_XmlElement* own = Root("<RaceBike Type=\"RaceBike\" Boost=\"7\"/>");
  auto* made = static_cast<RaceBike*>(reader.ReadElement(own, nullptr, RaceBike::GetMetadata()));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->boost, 7);
  Garage::DeleteBike(made);
}

// Riders are read before the bikes they name; a name that no object of the read has stays null.
TEST_P(XmlMetadataReaderTest, ReferencesByKeyTextWithinOneRead) {
  CZL_XmlElement* root = Root(
      "<Garage>"
      "<Rider Name=\"Joe\" Ride=\"B2\"/>"
      "<Rider Name=\"Ann\" Ride=\"Nobody\"/>"
      "<Rider Name=\"Max\"><Ride Name=\"Own\" Power=\"4\"/></Rider>"
      "<Bike Name=\"B1\"/>"
      "<Bike Type=\"RaceBike\" Name=\"B2\"/>"
      "</Garage>");
  ASSERT_NE(root, nullptr);
  Garage garage;
  XmlMetadataReader reader;
  reader.ReadElement(root, &garage, Garage::GetMetadata());
  ASSERT_EQ(garage.riders.Count(), 3);
  ASSERT_EQ(garage.bikes.Count(), 2);
  EXPECT_EQ(garage.riders[0].ride, garage.bikes[1]) << "linked, although the bike is read later";
  EXPECT_EQ(garage.riders[1].ride, nullptr);
  // A child element is a new object of its own.
  ASSERT_NE(garage.riders[2].ride, nullptr);
  EXPECT_EQ(garage.riders[2].ride->power, 4);
  Garage::DeleteBike(garage.riders[2].ride);
}

// A record owning a text through a pointer.
struct Sign {
  GChar* text = nullptr;
  ~Sign() { KIV::Metadata::FreeText(text); }
  static Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static Class s_class(sizeof(Sign), nullptr, 0, "metadata_reader_tests::Sign", nullptr, 0, nullptr, nullptr, nullptr);
    static Property s_properties[1];
    if (build.First()) {
      MakeProperty<GChar*>(s_properties[0], "Text", READER_MEMBER(Sign, text), false);
      s_class.SetProperties(s_properties, 1);
    }
    return &s_class;
  }
};

TEST_P(XmlMetadataReaderTest, ATextPointerReadAgainGivesItsEarlierTextBack) {
  CZL_XmlElement* list = Root("<Sign Text=\"Finish;Start\"/>");
  CZL_XmlElement* again = Root("<Sign Text=\"Pit lane\"/>");
  ASSERT_TRUE(list != nullptr && again != nullptr);
  {
    // A parsed document keeps what its first reading makes: read once before counting.
    Sign warm;
    XmlMetadataReader reader;
    reader.ReadElement(list, &warm, Sign::GetMetadata());
    reader.ReadElement(again, &warm, Sign::GetMetadata());
  }
  KIV::MemStatistics before;
  KIV::IAllocator::Instance()->GetMemStatistics(&before, 0);
  {
    Sign sign;
    XmlMetadataReader reader;
    // Both values of the list land in the one member; then the record is read over again.
    ASSERT_NE(reader.ReadElement(list, &sign, Sign::GetMetadata()), nullptr);
    EXPECT_STREQ(sign.text, "Start");
    ASSERT_NE(reader.ReadElement(again, &sign, Sign::GetMetadata()), nullptr);
    EXPECT_STREQ(sign.text, "Pit lane");
  }
  KIV::MemStatistics after;
  KIV::IAllocator::Instance()->GetMemStatistics(&after, 0);
  EXPECT_EQ(after.blocksInUse, before.blocksInUse) << "no text is left behind";
}

INSTANTIATE_TEST_SUITE_P(ParsedAndImage, XmlMetadataReaderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Image" : "Parsed"; });

using XmlMetadataReadFileTest = xmltest::XmlFolderTest;

TEST_F(XmlMetadataReadFileTest, ReadsTheImageOfAFile) {
  ASSERT_TRUE(MakeImage("Data/Bike.xml", "<Bike Name=\"Image\" Power=\"5\"/>"));
  Bike bike;
  XmlMetadataReader reader;
  EXPECT_EQ(reader.ReadFile("Data/Bike.xml", &bike, Bike::GetMetadata()), &bike);
  EXPECT_EQ(bike.power, 5);
  EXPECT_STREQ(bike.name.c_str(), "Image");
}

TEST_F(XmlMetadataReadFileTest, MissingFileLeavesTheObjectAlone) {
  Bike bike;
  bike.power = 77;
  XmlMetadataReader reader;
  EXPECT_EQ(reader.ReadFile("Data/Missing.xml", &bike, Bike::GetMetadata()), nullptr);
  EXPECT_EQ(bike.power, 77);
  Write("Data/TextOnly.xml", "<Bike Power=\"1\"/>");
  EXPECT_EQ(reader.ReadFile("Data/TextOnly.xml", &bike, Bike::GetMetadata()), nullptr) << "no image";
  EXPECT_EQ(bike.power, 77);
}

// The reader reads UTF-16: elements of a narrow document are refused rather than misread.
TEST_F(XmlMetadataReadFileTest, NarrowDocumentsAreNotRead) {
  CZL_XmlDoc* doc = Build("Data/Narrow.xml", "<Bike Type=\"RaceBike\" Power=\"5\"/>", true, false);
  ASSERT_NE(doc, nullptr);
  Bike bike;
  XmlMetadataReader reader;
  EXPECT_EQ(reader.ReadElement(doc->GetRoot(), &bike, Bike::GetMetadata()), nullptr);
  EXPECT_EQ(bike.power, -1);
  EXPECT_EQ(XmlMetadataReader::ResolveElementClass(doc->GetRoot(), Bike::GetMetadata()), Bike::GetMetadata());
}

}  // namespace metadata_reader_tests

#pragma GCC diagnostic pop
