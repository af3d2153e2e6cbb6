// Vehicle elements and their records read from tuning XML: class selection by "ClassID", rebinding
// and rebuilding, the step gates, lookups by id; the reflection pieces the records use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/KeptRecordCast.h"
#include "physics/vehicle/Vehicle.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace vehicle_element_tests {

using Physics::Vehicle;
using Physics::VehicleElement;

// The hook log shared by all probes. As a function-local static it is built at the first call,
// whatever the order in which globals are initialised. Tests clear it between phases to look at
// one phase alone.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// An element that writes every hook it hears, with its record's id.
class ProbeElement : public VehicleElement {
 public:
  // This nested class hides the inherited name Properties inside the probe, which is why Attach
  // has to spell out VehicleElement::Properties to match the base signature.
  class Properties;
  explicit ProbeElement(char kind) : m_kind(kind) {}
  // Makes a rebuild visible: an element that is merely rebound to another record does not write
  // this entry.
  ~ProbeElement() override { Note("destroyed"); }
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // The base binds the vehicle and the record first. The vehicle calls this again on an existing
  // element when it rebinds, so one probe can log several attaches.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override {
    VehicleElement::Attach(vehicle, properties);
    Note("attach");
  }
  void Reset() override { Note("reset"); }
  void PreUpdate() override { Note("pre"); }
  void Update() override { Note("update"); }
  void PostUpdate() override { Note("post"); }
  // The id is made from its name on the first call and returned by reference afterwards, so
  // callers compare against one lasting object.
  static const CObjectId& GetStaticClassID() {
    static const CObjectId s_id("ProbeElement");
    return s_id;
  }

 private:
  // The prefix is the element's kind: a probe of kind 'p' that is attached writes "p:attach".
  void Note(const char* what) {
    Log().push_back(std::string(1, m_kind) + ":" + what);
  }
  char m_kind;
};

// The record side of the probe. Its id is "ProbeElement::Properties", while the element it makes
// answers "ProbeElement"; the data selects by the former.
class ProbeElement::Properties : public VehicleElement::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Attaches before returning, so "attach" is in the log before the vehicle can reset the element.
  // If the allocation fails, null goes back to the caller.
  VehicleElement* CreateElement(Vehicle* vehicle) override {
    ProbeElement* element = MemNew<ProbeElement>(kind);
    if (element != nullptr) element->Attach(vehicle, this);
    return element;
  }
  static const CObjectId& GetStaticClassID() {
    static const CObjectId s_id("ProbeElement::Properties");
    return s_id;
  }
  static KIV::Metadata::Class* GetMetadata();
  // Not described in GetMetadata, so the data cannot set it and probes made from XML keep 'p'.
  char kind = 'p';
};

// A second record class whose element is a plain base element; its records skip creation when
// asked to.
class OtherProperties : public VehicleElement::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Null tells the vehicle that this record has no element; otherwise the base class builds a
  // plain one.
  VehicleElement* CreateElement(Vehicle* vehicle) override {
    return none ? nullptr : VehicleElement::Properties::CreateElement(vehicle);
  }
  // The data refers to this class by the string here, "OtherElement::Properties", which differs
  // from the C++ name.
  static const CObjectId& GetStaticClassID() {
    static const CObjectId s_id("OtherElement::Properties");
    return s_id;
  }
  static KIV::Metadata::Class* GetMetadata();
  GBool none = false;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Describes the record to the XML reader. It adds no property of its own and passes the base's
// metadata as parent, through which ID and Enabled are reached. The numeric class id is the key
// for the data's ClassID, and the instancer lets the reader create a record.
KIV::Metadata::Class* ProbeElement::Properties::GetMetadata() {
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "ProbeElement::Properties",
                                      VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64(), nullptr,
                                      &s_instancer, nullptr);
  return &s_class;
}
KIV::Metadata::Class* OtherProperties::GetMetadata() {
  // Unlike the probe's metadata, this one has a property table to fill after its statics exist.
  // The guard lets the first call alone do that; later calls return the finished class. Being
  // constinit, the flag is ready even when the call comes from a global's initialiser.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<OtherProperties> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(OtherProperties), nullptr, 0, "OtherElement::Properties",
                                      VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64(), nullptr,
                                      &s_instancer, nullptr);
  // Static because the class is handed this array and has to find it for as long as it is in use
  // itself.
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    // "None" is the attribute name in the data, and false the value a record has without it.
    MakeProperty<GBool>(s_properties[0], "None", PHYSICS_MEMBER(OtherProperties, none), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}
#pragma GCC diagnostic pop

// Registered under the family before any test reads data.
KIV::Metadata::Class* g_probe = ProbeElement::Properties::GetMetadata();
// The initialisers are what counts for both globals: they run GetMetadata during static
// initialisation, so the reader can find the two classes by id.
KIV::Metadata::Class* g_other = OtherProperties::GetMetadata();

class TuningTest : public xmltest::XmlFolderTest {
 protected:
  // Vehicles of an earlier test log "destroyed" when they go out of scope, so the shared log is
  // emptied before each test.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    Log().clear();
  }
  // A tuning record read from the text.
  void Read(Vehicle::DataProperties& data, const std::string& text) {
    // The counter gives every read its own file name, Tuning0.xml and then Tuning1.xml, so a test
    // can read several texts.
    CZL_XmlDoc* doc = Parse("Data/Tuning" + std::to_string(m_files++) + ".xml", text);
    ASSERT_NE(doc, nullptr);
    XmlMetadataReader reader;
    // The reader fills the record it is given and returns that same pointer, so reading twice into
    // one record layers the second text over the first.
    ASSERT_EQ(reader.ReadElement(doc->GetRoot(), &data, Vehicle::DataProperties::GetMetadata()), &data);
  }
  int m_files = 0;
};

TEST_F(TuningTest, ClassIdSelectsTheRecordClass) {
  Vehicle::DataProperties data;
  Read(data,
       "<Tuning>"
       "<VehicleElement ClassID=\"ProbeElement::Properties\" ID=\"Rider\"/>"
       "<VehicleElement ClassID=\"OtherElement::Properties\" ID=\"ABS\" Enabled=\"false\"/>"
       "<VehicleElement ClassID=\"NoSuchElement::Properties\" ID=\"Mystery\"/>"
       "<VehicleElement ID=\"Plain\"/>"
       "<Vehicle fMass=\"98.5\" fAirDrag=\"0.25\" CheckSuspensionMaxCompression=\"true\">"
       "<RearDifferential Balance=\"0.75\"/>"
       "<Transmission type=\"Differential::Properties\" TorqueFactor=\"3\">"
       "<FirstPart type=\"WheelTransmissionPart::Properties\" wheel=\"1\"/>"
       "</Transmission>"
       "</Vehicle>"
       "</Tuning>");
  // Each VehicleElement gets a slot, also the one whose class is unknown. The casts below rely on
  // the slots being in document order.
  ASSERT_EQ(data.m_elements.Count(), 4);
  EXPECT_NE(dynamic_cast<ProbeElement::Properties*>(data.m_elements[0]), nullptr);
  auto* other = dynamic_cast<OtherProperties*>(data.m_elements[1]);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->enabled);
  // An unknown string and a missing attribute both give the declared class.
  for (int i : {2, 3}) EXPECT_EQ(data.m_elements[i]->GetClassID(), VehicleElement::Properties::GetStaticClassID());
  EXPECT_EQ(data.m_elements[2]->id, CObjectId("Mystery"));

  const Vehicle::Properties& vehicle = data.m_vehicle;
  EXPECT_FLOAT_EQ(vehicle.fMass, 98.5f);
  EXPECT_TRUE(vehicle.CheckSuspensionMaxCompression);
  EXPECT_FLOAT_EQ(vehicle.RearDifferential.Balance, 0.75f);
  // The text does not mention the central differential or the slipstream, so these values are the
  // records' defaults.
  EXPECT_FLOAT_EQ(vehicle.CentralDifferential.Balance, 0.5f);
  EXPECT_FLOAT_EQ(vehicle.CentralDifferential.TorqueExponential, 1.0f);
  EXPECT_FLOAT_EQ(vehicle.fSlipstreamSideDistanceFactor, 2.0f);
  // Transmission chooses its class by the attribute "type" where elements use "ClassID", and its
  // parts are read the same way one level down. A part the text leaves out stays null.
  auto* tree = dynamic_cast<Physics::Differential::Properties*>(vehicle.Transmission);
  ASSERT_NE(tree, nullptr);
  EXPECT_FLOAT_EQ(tree->TorqueFactor, 3.0f);
  auto* leaf = dynamic_cast<Physics::WheelTransmissionPart::Properties*>(tree->FirstPart);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->wheel, 1);
  EXPECT_EQ(tree->SecondPart, nullptr);
}

TEST_F(TuningTest, ElementsAreBuiltInOrderAndFoundById) {
  // Declared before the vehicle, which keeps pointers into it instead of copies; data must outlive
  // the vehicle.
  Vehicle::DataProperties data;
  Read(data,
       "<Tuning>"
       "<VehicleElement ClassID=\"ProbeElement::Properties\" ID=\"Rider\"/>"
       "<VehicleElement ClassID=\"NoSuchElement::Properties\" ID=\"Mystery\"/>"
       "<VehicleElement ClassID=\"OtherElement::Properties\" ID=\"Rider\"/>"
       "<VehicleElement ClassID=\"OtherElement::Properties\" ID=\"Skipped\" None=\"true\"/>"
       "</Tuning>");
  Vehicle vehicle{CObjectId("Bike")};
  vehicle.ApplyProperties(data);
  // The record that makes no element is skipped.
  ASSERT_EQ(vehicle.GetElements().Count(), 3);
  // Address equality: the vehicle works on the caller's record itself.
  EXPECT_EQ(vehicle.GetProperties(), &data.m_vehicle);
  EXPECT_EQ(vehicle.GetElements()[0]->GetClassID(), ProbeElement::GetStaticClassID());
  // The unknown class is an inert base element, still found by its id.
  VehicleElement* mystery = vehicle.FindElementById(CObjectId("Mystery"));
  ASSERT_NE(mystery, nullptr);
  EXPECT_EQ(mystery->GetClassID(), VehicleElement::GetStaticClassID());
  EXPECT_EQ(*mystery->GetIdAddress(), CObjectId("Mystery"));
  // Two records with one id: the first in list order.
  EXPECT_EQ(vehicle.FindElementById(CObjectId("Rider")), vehicle.GetElements()[0]);
  // The record with this id exists, but it made no element. The search goes over elements, so it
  // finds nothing, just as for an id the data does not contain.
  EXPECT_EQ(vehicle.FindElementById(CObjectId("Skipped")), nullptr);
  EXPECT_EQ(vehicle.FindElementById(CObjectId("TCS")), nullptr);
  // A rolling start resets the rider.
  Log().clear();
  // The rider is looked up by its id, and the first element named so is the probe. The second
  // Rider is a plain element and writes nothing, so this log would not show a reset of that one.
  vehicle.SetInitialSpeed(3.0f);
  EXPECT_EQ(Log(), std::vector<std::string>{"p:reset"});
}

TEST_F(TuningTest, SameClassesRebindAndResetOncePerApplication) {
  const std::string text =
      "<Tuning><VehicleElement ClassID=\"ProbeElement::Properties\" ID=\"A\"/>"
      "<VehicleElement ClassID=\"OtherElement::Properties\" ID=\"B\"/></Tuning>";
  Vehicle::DataProperties first;
  Vehicle::DataProperties second;
  Read(first, text);
  Read(second, text);
  Vehicle vehicle{CObjectId("Bike")};
  vehicle.ApplyProperties(first);
  // The addresses are kept to prove that the second application reuses the same objects.
  const VehicleElement* probe = vehicle.GetElements()[0];
  const VehicleElement* other = vehicle.GetElements()[1];
  EXPECT_EQ(Log(), (std::vector<std::string>{"p:attach", "p:reset"}));
  Log().clear();
  vehicle.ApplyProperties(second);
  EXPECT_EQ(vehicle.GetElements()[0], probe);
  EXPECT_EQ(vehicle.GetElements()[1], other);
  // Both elements now point into second, so nothing here refers to the records of first any
  // longer.
  EXPECT_EQ(probe->GetProperties(), second.m_elements[0]);
  EXPECT_EQ(other->GetProperties(), second.m_elements[1]);
  // No "destroyed" appears, and the reset comes once per application, after the attach, so it
  // already sees the new record.
  EXPECT_EQ(Log(), (std::vector<std::string>{"p:attach", "p:reset"}));
}

// Both lists hold the same two classes, but in a different order. Classes are matched position by
// position, so neither element can be reused.
TEST_F(TuningTest, SwappedClassesRebuildEveryElement) {
  Vehicle::DataProperties first;
  Vehicle::DataProperties swapped;
  Read(first,
       "<Tuning><VehicleElement ClassID=\"ProbeElement::Properties\"/>"
       "<VehicleElement ClassID=\"OtherElement::Properties\"/></Tuning>");
  Read(swapped,
       "<Tuning><VehicleElement ClassID=\"OtherElement::Properties\"/>"
       "<VehicleElement ClassID=\"ProbeElement::Properties\"/></Tuning>");
  Vehicle vehicle{CObjectId("Bike")};
  vehicle.ApplyProperties(first);
  Log().clear();
  vehicle.ApplyProperties(swapped);
  // The old probe goes before the new one is attached. The other elements are plain ones without a
  // log entry, so the three lines belong to the two probes.
  EXPECT_EQ(Log(), (std::vector<std::string>{"p:destroyed", "p:attach", "p:reset"}));
  EXPECT_EQ(vehicle.GetElements()[1]->GetClassID(), ProbeElement::GetStaticClassID());
  EXPECT_EQ(vehicle.GetElements()[1]->GetProperties(), swapped.m_elements[1]);
}

TEST_F(TuningTest, DisabledElementsSkipTheStepHooksOnly) {
  Vehicle::DataProperties data;
  Read(data,
       "<Tuning><VehicleElement ClassID=\"ProbeElement::Properties\" Enabled=\"false\"/></Tuning>");
  Vehicle vehicle{CObjectId("Bike")};
  vehicle.ApplyProperties(data);
  vehicle.PreStep();
  vehicle.ApplyForces();
  vehicle.IntegrateStep(1.0f / 60.0f, true);
  vehicle.PostStep();
  // Attach and reset run for a disabled element too, so it is in a proper state when it gets
  // enabled later. None of the four step calls added anything.
  EXPECT_EQ(Log(), (std::vector<std::string>{"p:attach", "p:reset"}));
  // Enabled again: the hooks run in the step's order.
  data.m_elements[0]->enabled = true;
  Log().clear();
  vehicle.PreStep();
  vehicle.ApplyForces();
  vehicle.IntegrateStep(1.0f / 60.0f, true);
  vehicle.PostStep();
  EXPECT_EQ(Log(), (std::vector<std::string>{"p:pre", "p:update", "p:post"}));
  // An inactive element is gated too.
  vehicle.GetElements()[0]->SetActive(false);
  Log().clear();
  vehicle.PreStep();
  EXPECT_TRUE(Log().empty());
}

TEST_F(TuningTest, EmptyListLeavesACoreVehicle) {
  Vehicle::DataProperties data;
  Read(data, "<Tuning><Vehicle fAirDrag=\"0.5\"/></Tuning>");
  Vehicle vehicle{CObjectId("Bike")};
  vehicle.ApplyProperties(data);
  EXPECT_EQ(vehicle.GetElements().Count(), 0);
  vehicle.m_reference.m_linearVelocity = {0.0f, 0.0f, 2.0f};
  vehicle.ApplyForces();
  // Gravity and the air drag of the record.
  EXPECT_FLOAT_EQ(vehicle.m_reference.m_force.y, -9.81f * 10.0f);
  // The drag works against the motion and grows with the square of the speed: 0.5 * 2 * 2 = 2
  // along negative z. The weight checked before it, 9.81 * 10 = 98.1, is for a mass of 10 that the
  // text does not set.
  EXPECT_FLOAT_EQ(vehicle.m_reference.m_force.z, -0.5f * 2.0f * 2.0f);
}

// An overriding file read over the default one: records the slots hold already are filled in
// place, as their own classes; a second element of a single pointer fills the same record.
TEST_F(TuningTest, OverridingFileFillsTheRecordsInPlace) {
  Vehicle::DataProperties data;
  Read(data,
       "<Tuning><VehicleElement ClassID=\"ProbeElement::Properties\" ID=\"A\"/>"
       "<VehicleElement ClassID=\"OtherElement::Properties\" ID=\"B\"/>"
       "<Vehicle><Transmission type=\"Differential::Properties\" Balance=\"0.25\"/></Vehicle></Tuning>");
  // The addresses of all three records are kept, to tell filling in place from deleting and
  // creating anew.
  VehicleElement::Properties* first = data.m_elements[0];
  VehicleElement::Properties* second = data.m_elements[1];
  Physics::TransmissionPart::Properties* tree = data.m_vehicle.Transmission;
  // The first element names a class other than the one its slot holds, and the second names none
  // at all yet sets None, which only OtherProperties has. Both work out because the slot's
  // existing record decides the class.
  Read(data,
       "<Tuning><VehicleElement ClassID=\"OtherElement::Properties\"/>"
       "<VehicleElement Enabled=\"false\" None=\"true\"/>"
       "<Vehicle><Transmission TorqueFactor=\"2\"/><Transmission SmoothFactor=\"0.5\"/></Vehicle></Tuning>");
  // Elements of the second text are matched to slots by position and not appended, so there are
  // still two.
  ASSERT_EQ(data.m_elements.Count(), 2);
  EXPECT_EQ(data.m_elements[0], first);
  EXPECT_EQ(data.m_elements[0]->GetClassID(), ProbeElement::Properties::GetStaticClassID());
  EXPECT_EQ(data.m_elements[0]->id, CObjectId("A"));
  ASSERT_EQ(data.m_elements[1], second);
  EXPECT_FALSE(second->enabled);
  EXPECT_TRUE(static_cast<OtherProperties*>(second)->none);
  ASSERT_EQ(data.m_vehicle.Transmission, tree);
  auto* differential = static_cast<Physics::Differential::Properties*>(tree);
  // Balance comes from the first text and survives because the second does not mention it. The
  // other two factors come from separate Transmission elements, each adding to the same record.
  EXPECT_FLOAT_EQ(differential->Balance, 0.25f);
  EXPECT_FLOAT_EQ(differential->TorqueFactor, 2.0f);
  EXPECT_FLOAT_EQ(differential->SmoothFactor, 0.5f);
}

// Slots the reader left empty (a class the data cannot create) are skipped by the vehicle and by
// the record's destructor.
TEST_F(TuningTest, EmptySlotsAreSkipped) {
  Vehicle::DataProperties data;
  // The new slots are null until filled. Slot 1 is left so, between two records, to prove that a
  // gap does not end the walk over the list.
  ASSERT_TRUE(data.m_elements.Resize(3));
  EXPECT_EQ(data.m_elements[1], nullptr);
  data.m_elements[0] = MemNew<ProbeElement::Properties>();
  data.m_elements[2] = MemNew<ProbeElement::Properties>();
  Vehicle vehicle{CObjectId("Bike")};
  vehicle.ApplyProperties(data);
  // From here on element and record indices differ: element 1 belongs to record 2.
  EXPECT_EQ(vehicle.GetElements().Count(), 2);
  // Two elements face three slots, so comparing the plain counts would force a rebuild and put
  // "p:destroyed" into the log.
  vehicle.ApplyProperties(data);  // still rebinds, the empty slot left out
  // All attaches of one application come before its first reset, so a reset can already rely on
  // the other elements being bound.
  EXPECT_EQ(Log(), (std::vector<std::string>{"p:attach", "p:attach", "p:reset", "p:reset", "p:attach", "p:attach",
                                             "p:reset", "p:reset"}));
}

// The data can make pointers refer to records read elsewhere in the same file; each record is
// still deleted once and an embedded record never.
TEST(TuningRecords, SharedReferencesAreDeletedOnce) {
  // Made on the heap so that the deletion is an explicit last step of the test.
  auto* data = MemNew<Vehicle::DataProperties>();
  ASSERT_NE(data, nullptr);
  auto* record = MemNew<ProbeElement::Properties>();
  data->m_elements.PushBack(record);
  data->m_elements.PushBack(record);
  auto* tree = MemNew<Physics::Differential::Properties>();
  auto* leaf = MemNew<Physics::WheelTransmissionPart::Properties>();
  // The same leaf hangs in two places, here and under the front differential. Deleting along each
  // path separately would free it twice.
  tree->FirstPart = leaf;
  // A destructor that simply followed the parts would not come to an end here, so records already
  // seen have to be remembered.
  tree->SecondPart = tree;  // a cycle
  data->m_vehicle.Transmission = tree;
  data->m_vehicle.FrontDifferential.FirstPart = leaf;
  // Points at a record embedded in data itself. It was not allocated by itself, so it has to be
  // left out of the deletion although a pointer leads to it.
  data->m_vehicle.RearDifferential.SecondPart = &data->m_vehicle.CentralDifferential;
  MemDelete(data);  // the sanitizer build checks the frees
}

// A kept cast answers for the record and the record class it was made for and for no other one:
// another record, and a record of another class built where the kept one was, are left to the caller.
TEST(VehicleElementRecords, AKeptCastAnswersOnlyForItsRecordAndClass) {
  // The first type is what the cast yields, the second the base type it is asked with. A null
  // answer means that the caller must cast for itself.
  Physics::KeptRecordCast<ProbeElement::Properties, VehicleElement::Properties> kept;
  ProbeElement::Properties probe, second;
  OtherProperties other;
  kept.Keep(&probe);
  EXPECT_EQ(kept.Kept(&probe), &probe);
  EXPECT_EQ(kept.Kept(&second), nullptr);
  EXPECT_EQ(kept.Kept(nullptr), nullptr);
  // Keeping a record that is no probe replaces the earlier one but yields no cast, even when asked
  // for that very record.
  kept.Keep(&other);
  EXPECT_EQ(kept.Kept(&other), nullptr) << "kept for a record that is not a probe's";
  // Large enough and aligned for either class, so that both can be built at the same address in
  // turn.
  alignas(std::max(alignof(ProbeElement::Properties), alignof(OtherProperties)))
      unsigned char storage[std::max(sizeof(ProbeElement::Properties), sizeof(OtherProperties))];
  auto* first = new (storage) ProbeElement::Properties();
  kept.Keep(first);
  ASSERT_EQ(kept.Kept(first), first);
  // An object built with placement new is ended by calling its destructor; the storage stays and
  // is used again at once.
  first->~Properties();
  auto* replaced = new (storage) OtherProperties();
  // The address equals the kept one, but the class does not. Comparing addresses alone would hand
  // out a probe pointer to an object that is no probe.
  EXPECT_EQ(kept.Kept(replaced), nullptr);
  replaced->~OtherProperties();
  // Keeping null forgets the earlier record.
  kept.Keep(nullptr);
  EXPECT_EQ(kept.Kept(&probe), nullptr);
}

// A kept cast narrows to a record class deriving from its own only for its record, and only when
// that record is exactly of the class: a record of a further subclass is left to the caller's cast.
TEST(VehicleElementRecords, AKeptCastNarrowsOnlyToItsRecordsExactClass) {
  // Overrides nothing, so its GetClassID gives the same id as a probe's. The exact class therefore
  // cannot be told from that id.
  class FurtherProbe : public ProbeElement::Properties {};
  ProbeElement::Properties probe, second;
  FurtherProbe further;
  OtherProperties other;
  // Each row gives the record that is kept, the one asked about and the expected answer. Null
  // stands for leaving the cast to the caller, even where a dynamic_cast would succeed, as for the
  // further subclass.
  const struct {
    const char* what;
    const VehicleElement::Properties* kept;
    const VehicleElement::Properties* asked;
    const ProbeElement::Properties* narrowed;
  } cases[] = {{"its own probe", &probe, &probe, &probe},
               {"another probe", &probe, &second, nullptr},
               {"a further subclass", &further, &further, nullptr},
               {"another class", &other, &other, nullptr}};
  for (const auto& c : cases) {
    // A new cast for each row, so no answer can stem from the row before.
    Physics::KeptRecordCast<VehicleElement::Properties, VehicleElement::Properties> kept;
    kept.Keep(c.kept);
    EXPECT_EQ(kept.KeptAs<ProbeElement::Properties>(c.asked), c.narrowed) << c.what;
  }
}

TEST(VehicleReflection, ClassIdentifiersAreHashedOnce) {
  // Compares the addresses: two calls return the same object and not two equal ones.
  EXPECT_EQ(&VehicleElement::GetStaticClassID(), &VehicleElement::GetStaticClassID());
  EXPECT_EQ(VehicleElement::GetStaticClassID(), CObjectId("VehicleElement"));
  EXPECT_EQ(&Physics::Differential::Properties::GetStaticClassID(), &Physics::Differential::Properties::GetStaticClassID());
  // The key property answers GetClassID of the object's class.
  ProbeElement::Properties probe;
  const KIV::Metadata::Property* key = VehicleElement::Properties::GetMetadata()->GetTypeKeyProperty();
  ASSERT_NE(key, nullptr);
  EXPECT_STREQ(key->GetName(), "ClassID");
  // The accessor gets an untyped pointer, so the record is first converted to the class whose
  // metadata is used. The property belongs to the base, yet the value is the probe's id because
  // GetClassID is virtual.
  const void* value = key->GetDataPtr(static_cast<VehicleElement::Properties*>(&probe), 0);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*static_cast<const KIV::uint64*>(value), CObjectId("ProbeElement::Properties").ToUInt64());
}

TEST(VehicleReflection, CountedArraysOfRecords) {
  const KIV::Metadata::Instancer* instancer = Vehicle::DataProperties::GetMetadata()->GetInstancer();
  ASSERT_NE(instancer, nullptr);
  // An array of no elements is still an allocation with a header in front, not null, and has to be
  // destroyed like any other.
  void* empty = instancer->CreateArray(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(KIV::Metadata::GetArrayHeader(empty)->count, 0u);
  instancer->DestroyArray(empty);
  void* three = instancer->CreateArray(3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(three) % 32, 0u);
  const KIV::Metadata::ArrayHeader* header = KIV::Metadata::GetArrayHeader(three);
  EXPECT_EQ(header->count, 3u);
  EXPECT_EQ(header->elementSize, sizeof(Vehicle::DataProperties));
  // The block is the start of the raw allocation. Reaching the 32-byte alignment can take padding
  // in front of the header, so the two may differ, and freeing has to use the block.
  EXPECT_LE(static_cast<char*>(header->block), reinterpret_cast<const char*>(header));
  // Checks the last element: its default value shows that the elements were constructed and not
  // just allocated.
  EXPECT_FLOAT_EQ(static_cast<Vehicle::DataProperties*>(three)[2].m_vehicle.fSlipstreamDistanceFactor, 0.2f);
  instancer->DestroyArray(three);
}

// The non-zero default makes it visible whether an element was really constructed.
struct Tyre {
  int grip = 7;
};
// A plain pointer with its count beside it, and a map. The struct has no destructor, so the test
// frees both by hand.
struct Garage {
  Tyre* tyres = nullptr;
  KIV::uint32 count = 0;
  KIV::MapArray<KIV::uint64, float> weights;
};

TEST(VehicleReflection, CountedArrayAndMapAccessors) {
  // The accessor knows the pointer and its count by their offsets alone, so the two have to be
  // members of the same object.
  DynArrayAccessor<Tyre*> tyres(offsetof(Garage, tyres), offsetof(Garage, count));
  Garage garage;
  // With no array yet, the count is 0 and index 0 is already out of range, which gives null
  // instead of an address computed from a null pointer.
  EXPECT_EQ(tyres.GetCount(&garage), 0);
  EXPECT_EQ(tyres.GetPointer(&garage, 0), nullptr);
  ASSERT_TRUE(tyres.Resize(&garage, 2));
  EXPECT_EQ(garage.count, 2u);
  EXPECT_EQ(static_cast<Tyre*>(tyres.GetPointer(&garage, 1))->grip, 7);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(garage.tyres) % 32, 0u);
  // An array that exists is not replaced: whatever points into it stays valid.
  Tyre* held = garage.tyres;
  // Refusing is reported by false, and neither the pointer nor the count changes: there are still
  // 2 elements, not 4.
  EXPECT_FALSE(tyres.Resize(&garage, 4));
  EXPECT_EQ(garage.tyres, held);
  EXPECT_EQ(garage.count, 2u);
  // The array was made with a header in front, so it goes back through DeleteArray; a plain
  // delete[] would get the wrong address.
  KIV::Metadata::DeleteArray(garage.tyres);

  MapArrayAccessor<KIV::uint64, float> weights(offsetof(Garage, weights));
  // Inserted with the larger key first. Index 0 then gives 1.0, the value of key 10, so indices
  // follow the key order and not the order of insertion.
  garage.weights.Insert(20, 2.0f);
  garage.weights.Insert(10, 1.0f);
  EXPECT_EQ(weights.GetCount(&garage), 2);
  EXPECT_EQ(*static_cast<float*>(weights.GetPointer(&garage, 0)), 1.0f);
  EXPECT_EQ(weights.GetPointer(&garage, 2), nullptr);
  // A map entry needs a key, which a bare count cannot supply, so entries come in through Insert.
  EXPECT_FALSE(weights.IsResizable());
  garage.weights.Free();
}

}  // namespace vehicle_element_tests
