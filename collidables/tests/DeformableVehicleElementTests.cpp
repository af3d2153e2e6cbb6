// The vehicle's own skeleton element, built from the vehicle entry's skeleton file and its tuning
// record, and the deformable manager that turns a vehicle's hits into shader dents.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "collidables/DeformableSkeletonVehicleElement.h"
#include "collidables/tests/SkeletonTestSupport.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/objects/DeformableCollidableObj3dManager.h"
#include "gamelibs/tests/ObjectTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VehicleDeformation.h"
#include "physics/world/Object.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using PhysicsAnimators::DeformableManager;
using PhysicsAnimators::DeformableSkeletonVehicleElement;
using Element = DeformableSkeletonVehicleElement;

// The entries are looked up by the identifiers SK, NS and BAD, which the tests give to their
// vehicles. SK names the file the fixture writes; BAD names one that is not written.
constexpr const char* kCatalog = R"(<?xml version="1.0"?>
<VehiclePropertiesCollection>
  <vehicle numWheels="2" defaultVehicleTuningFile="SK" deformableSkeletonFile="Data\Physics\Body.skl">
    <physics id="SK" type="Bike" mass="100" inertia="10,10,5">
      <collisionShapeProperties type="Box" size="0.5,0.7,1.8"/>
    </physics>
  </vehicle>
  <vehicle numWheels="2" defaultVehicleTuningFile="NS" deformableSkeletonFile="">
    <physics id="NS" type="Bike" mass="100" inertia="10,10,5">
      <collisionShapeProperties type="Box" size="0.5,0.7,1.8"/>
    </physics>
  </vehicle>
  <vehicle numWheels="2" defaultVehicleTuningFile="BAD" deformableSkeletonFile="Data\Physics\Missing.skl">
    <physics id="BAD" type="Bike" mass="100" inertia="10,10,5">
      <collisionShapeProperties type="Box" size="0.5,0.7,1.8"/>
    </physics>
  </vehicle>
</VehiclePropertiesCollection>)";

class VehicleSkeletonTest : public xmltest::XmlFolderTest {
 protected:
  // The base fixture has to run first because the paths below are relative to the folder it
  // prepares. The skeleton follows the catalogue since an output stream creates no directories, so
  // Data/Physics must already exist.
  void SetUp() override {
    XmlFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Data/Physics/VehicleProperties.xml", kCatalog));
    ASSERT_TRUE(Physics::VehiclePropertiesCatalog::GetInstance().Load("Data\\Physics\\VehicleProperties.xml"));
    WriteSkeleton(skeltest::PanelPoints());
  }
  void TearDown() override {
    // The catalogue is a single shared instance, so entries left in it would still be there for
    // the next test.
    Physics::VehiclePropertiesCatalog::GetInstance().Clear();
    XmlFolderTest::TearDown();
  }
  // Calling it again replaces the file, which lets a test change the skeleton before it binds a
  // vehicle.
  static void WriteSkeleton(const std::vector<skeltest::FilePoint>& points) {
    std::ofstream("Data/Physics/Body.skl", std::ios::binary)
        << skeltest::SkeletonBytes::Of(points, skeltest::PanelLinks()).bytes;
  }
  // The tuning record read from the element records and the vehicle's centre of gravity.
  void Read(Physics::Vehicle::DataProperties& data, const std::string& elements) {
    // The counter gives each document its own file name. The added Vehicle record sets the centre
    // of gravity to height 0.25 and position 0.5, the amounts later missing from the skeleton's y
    // and z.
    CZL_XmlDoc* doc = Parse("Data/Tuning" + std::to_string(m_files++) + ".xml",
                            "<Tuning>" + elements + "<Vehicle fCGHeight=\"0.25\" fCGPosition=\"0.5\"/></Tuning>");
    ASSERT_NE(doc, nullptr);
    XmlMetadataReader reader;
    ASSERT_EQ(reader.ReadElement(doc->GetRoot(), &data, Physics::Vehicle::DataProperties::GetMetadata()), &data);
  }
  static Element* SkeletonOf(const Physics::Vehicle& vehicle) {
    // Gives null both when no element has this identifier and when the one found is of another
    // type.
    return dynamic_cast<Element*>(vehicle.FindElementById(CObjectId("DeformableSkeletonVehicleElement")));
  }
  static Physics::CollisionInfo Hit(const KIV::GVector3& local, float impulse) {
    Physics::CollisionInfo info;
    // The same point fills both leading positions, so the result does not depend on which of them
    // a listener reads.
    info.Set(local, local, {}, {0.0f, 0.0f, 1.0f}, impulse, 0, Physics::NoCollisionMaterial(), nullptr, nullptr);
    return info;
  }
  // The body turned about its forward axis by the angle (degrees).
  static void Roll(Physics::Vehicle& vehicle, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f;
    KIV::GMatrix& m = vehicle.m_reference.m_pose;
    m = KIV::GMatrix::IDENTITY;
    m.m[0][0] = std::cos(a);
    m.m[0][1] = std::sin(a);
    m.m[1][0] = -std::sin(a);
    m.m[1][1] = std::cos(a);
  }
  static int Moved(const Element& element) {
    const auto& s = element.DeformableSkeleton;
    int moved = 0;
    for (int i = 0; i < s.Points.Count(); ++i) {
      const KIV::GVector3 d{s.Points[i].x - s.BasePoints[i].x, s.Points[i].y - s.BasePoints[i].y,
                            s.Points[i].z - s.BasePoints[i].z};
      // Compares squared lengths, so the limit of 1e-10 stands for a distance of 1e-5.
      if (d.x * d.x + d.y * d.y + d.z * d.z > 1e-10f) ++moved;
    }
    return moved;
  }

  // MinRadius sits on the outer record and MaxRadius in the nested one, to exercise both ways into
  // the same settings. The minimum duration of -1 makes dents immediate, so a test sees them right
  // after the contact.
  static constexpr const char* kRecord =
      "<VehicleElement ClassID=\"DeformableSkeletonVehicleElement::Properties\" ID=\"DeformableSkeletonVehicleElement\""
      " MinRadius=\"0.2\"><SkeletonSettings MaxRadius=\"0.6\" CollisionType=\"eSphere\""
      " PersistentCollisionMinDuration=\"-1\"/></VehicleElement>";
  int m_files = 0;
};

TEST_F(VehicleSkeletonTest, TheEntrysFileAndTheTuningGiveTheElementItsSkeletonOffsetByTheCentreOfGravity) {
  Physics::Vehicle::DataProperties data;
  Read(data, kRecord);
  auto* record = dynamic_cast<Element::Properties*>(data.m_elements[0]);
  ASSERT_NE(record, nullptr);
  // The alias on the record and the nested record share one value.
  EXPECT_FLOAT_EQ(record->SkeletonSettings.MinRadius, 0.2f);
  EXPECT_FLOAT_EQ(record->SkeletonSettings.MaxRadius, 0.6f);
  EXPECT_EQ(record->SkeletonSettings.eCollisionType, PhysicsAnimators::DeformableSkeleton::eSphere);
  // Not mentioned in the record, so reading the other values has to leave this default in place.
  EXPECT_FLOAT_EQ(record->SkeletonSettings.DamageFactor, 30.0f);

  Physics::Vehicle vehicle{CObjectId("SK")};
  vehicle.ApplyProperties(data);
  Element* element = SkeletonOf(vehicle);
  ASSERT_NE(element, nullptr);
  EXPECT_TRUE(element->IsLoaded());
  EXPECT_TRUE(element->IsSubscribed());
  EXPECT_EQ(element->GetPartId(), CObjectId("DeformableSkeletonVehicleElement"));
  // The element points into the tuning record instead of holding a copy, which is why the record
  // must outlive the vehicle.
  EXPECT_EQ(element->DeformableSkeleton.m_settings, &record->SkeletonSettings);
  const auto points = skeltest::PanelPoints();
  ASSERT_EQ(element->DeformableSkeleton.BasePoints.Count(), static_cast<int>(points.size()));
  // The load takes the centre of gravity off: 0.25 from y and 0.5 from z. The shell thereby lies
  // in the body frame in which contacts arrive.
  EXPECT_FLOAT_EQ(element->DeformableSkeleton.BasePoints[7].y, points[7].y - 0.25f);
  EXPECT_FLOAT_EQ(element->DeformableSkeleton.BasePoints[7].z, points[7].z - 0.5f);

  // A clone carries the tuning and the identifier.
  Physics::VehicleElement::Properties* copy = record->Clone();
  auto* cloned = dynamic_cast<Element::Properties*>(copy);
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->id, record->id);
  EXPECT_FLOAT_EQ(cloned->SkeletonSettings.MaxRadius, 0.6f);
  // The clone belongs to the caller. It is deleted through the base pointer that Clone returned,
  // after the last use of the cast one.
  MemDelete(copy);
}

TEST_F(VehicleSkeletonTest, NoFileAMissingFileBadTuningOrTooManyPointsGiveNoElement) {
  for (const char* entry : {"NS", "BAD"}) {
    Physics::Vehicle::DataProperties data;
    // The tuning is the same valid record that works for SK, so the missing element comes from the
    // catalogue entry's skeleton file.
    Read(data, kRecord);
    Physics::Vehicle vehicle{CObjectId(entry)};
    vehicle.ApplyProperties(data);
    EXPECT_EQ(vehicle.FindElementById(CObjectId("DeformableSkeletonVehicleElement")), nullptr) << entry;
  }
  // Tuning that would put NaN into the shell.
  {
    Physics::Vehicle::DataProperties data;
    // The file is the good one written by SetUp; the value nan is the sole reason for the refusal.
    Read(data, "<VehicleElement ClassID=\"DeformableSkeletonVehicleElement::Properties\" "
               "ID=\"DeformableSkeletonVehicleElement\" MinRadius=\"nan\"/>");
    Physics::Vehicle vehicle{CObjectId("SK")};
    vehicle.ApplyProperties(data);
    EXPECT_EQ(SkeletonOf(vehicle), nullptr);
  }
  // The replay interpolates a vehicle's skeleton on 64 points at most.
  std::vector<skeltest::FilePoint> many(65, {0.0f, 0.5f, 0.0f, 1.0f, 0.1f});
  for (int i = 0; i < 65; ++i) many[i].x = 0.1f * static_cast<float>(i);
  // Has to happen before ApplyProperties, which is when the file is loaded.
  WriteSkeleton(many);
  Physics::Vehicle::DataProperties data;
  Read(data, kRecord);
  Physics::Vehicle vehicle{CObjectId("SK")};
  vehicle.ApplyProperties(data);
  EXPECT_EQ(SkeletonOf(vehicle), nullptr);
}

TEST_F(VehicleSkeletonTest, UprightAndUpsideDownTheBodyDentsOnItsSideItDoesNot) {
  Physics::Vehicle::DataProperties data;
  Read(data, kRecord);
  Physics::Vehicle vehicle{CObjectId("SK")};
  vehicle.ApplyProperties(data);
  Element* element = SkeletonOf(vehicle);
  ASSERT_NE(element, nullptr);
  // In the file this is (1.25, 0.5, 0); taking off the centre of gravity gives y = 0.5 - 0.25 and
  // z = 0 - 0.5.
  const KIV::GVector3 at{1.25f, 0.25f, -0.5f};  // among the lower rail's points, in the body frame
  struct Case {
    float roll;
    bool dents;
  };
  // What matters is the size of the cosine of the roll. It is 0.91 at 25 degrees and 0.94 at 160,
  // which dent, and 0.5 at -60 and 0 at 90, which do not.
  for (const Case& c : {Case{0.0f, true}, Case{25.0f, true}, Case{90.0f, false}, Case{-60.0f, false},
                        Case{180.0f, true}, Case{160.0f, true}}) {
    // Clears the previous angle's dents, which would otherwise be counted for this one.
    element->DeformableSkeleton.Reset();
    Roll(vehicle, c.roll);
    // Calls the listener directly, which keeps this test apart from the vehicle's collecting of
    // contacts.
    element->OnCollision(Hit(at, 6000.0f));
    EXPECT_EQ(Moved(*element) > 0, c.dents) << "roll " << c.roll;
  }
  // Nothing steps a vehicle's skeleton: its dents are immediate ones (a negative minimum duration).
  // The dents last: nothing but a reset takes them away, and the damage level shows them.
  element->DeformableSkeleton.Reset();
  // The loop leaves the body at 160 degrees, so it is set upright again before the dent whose
  // level is measured.
  Roll(vehicle, 0.0f);
  element->OnCollision(Hit(at, 6000.0f));
  const float level = element->GetDamageLevel();
  EXPECT_GT(level, 0.0f);
  EXPECT_LE(level, 1.0f);

  // Rebinding the same tuning puts the skeleton back at rest.
  vehicle.ApplyProperties(data);
  // The element is kept and reset, not replaced, so the pointer taken earlier still holds.
  ASSERT_EQ(SkeletonOf(vehicle), element);
  EXPECT_EQ(Moved(*element), 0);
  EXPECT_FLOAT_EQ(element->GetDamageLevel(), 0.0f);
}

TEST_F(VehicleSkeletonTest, TheVehiclesReportedContactsReachTheElement) {
  Physics::Vehicle::DataProperties data;
  Read(data, kRecord);
  Physics::Vehicle vehicle{CObjectId("SK")};
  vehicle.ApplyProperties(data);
  Element* element = SkeletonOf(vehicle);
  ASSERT_NE(element, nullptr);
  // The accumulator collects contacts and hands them to its listeners when flushed. The element is
  // never called here, so a dent proves its subscription.
  vehicle.GetCollisionAccumulator().OnCollision(Hit({1.25f, 0.25f, -0.5f}, 6000.0f));
  vehicle.GetCollisionAccumulator().Flush();
  EXPECT_GT(Moved(*element), 0);
}

// The vehicle's deformation data, which the graphics bend the body by, mirrors the shell: its rest
// points (the centre of gravity the load took off as the reference position) with each point's
// displacement as its offset, marked changed when a reported contact dents the shell and when a
// repair puts it back.
TEST_F(VehicleSkeletonTest, TheShellsDentsBecomeTheVehiclesDeformationOffsets) {
  Physics::Vehicle::DataProperties data;
  Read(data, kRecord);
  Physics::Vehicle vehicle{CObjectId("SK")};
  vehicle.ApplyProperties(data);
  Element* element = SkeletonOf(vehicle);
  ASSERT_NE(element, nullptr);
  Physics::VehicleDeformation& deformation = vehicle.m_deformation;
  const auto& shell = element->DeformableSkeleton;
  ASSERT_EQ(deformation.GetCount(), shell.BasePoints.Count());
  const auto file = skeltest::PanelPoints();
  for (int i = 0; i < deformation.GetCount(); ++i) {
    const KIV::GVector3& p = deformation.GetPoints()[i];
    const KIV::GVector3& r = deformation.GetReferencePosition();
    // The rest point and the reference position add up to the file's position, for example y =
    // 0.25 + 0.25 = 0.5 on the lower rail.
    EXPECT_NEAR(p.x + r.x, file[size_t(i)].x, 1e-6f) << i;
    EXPECT_NEAR(p.y + r.y, file[size_t(i)].y, 1e-6f) << i;
    EXPECT_NEAR(p.z + r.z, file[size_t(i)].z, 1e-6f) << i;
  }
  // Taking the flag also clears it. This call uses up the mark left by binding the points, so that
  // the next one can answer for the contact alone.
  EXPECT_TRUE(deformation.TakeChanged()) << "new points, at rest";

  vehicle.GetCollisionAccumulator().OnCollision(Hit({1.25f, 0.25f, -0.5f}, 6000.0f));
  vehicle.GetCollisionAccumulator().Flush();
  ASSERT_GT(Moved(*element), 0);
  EXPECT_TRUE(deformation.TakeChanged());
  int bent = 0;
  for (int i = 0; i < deformation.GetCount(); ++i) {
    const KIV::GVector3& o = deformation.GetOffsets()[i];
    // An offset is the current point minus its rest point, so the centre of gravity cancels out
    // and must not appear in it.
    EXPECT_FLOAT_EQ(o.x, shell.Points[i].x - shell.BasePoints[i].x) << i;
    EXPECT_FLOAT_EQ(o.y, shell.Points[i].y - shell.BasePoints[i].y) << i;
    EXPECT_FLOAT_EQ(o.z, shell.Points[i].z - shell.BasePoints[i].z) << i;
    // The same limit as in Moved, so that the two counts can be compared.
    bent += o.x * o.x + o.y * o.y + o.z * o.z > 1e-10f ? 1 : 0;
  }
  EXPECT_EQ(bent, Moved(*element));

  // A step with no change leaves the data unchanged; the repair shows at the next step.
  element->PostUpdate();  // the vehicle step's element pass
  EXPECT_FALSE(deformation.TakeChanged());
  // The repair by itself changes the shell; the PostUpdate after it carries the rest shape over to
  // the deformation data and marks it changed.
  element->RestoreRestShape();
  element->PostUpdate();  // the vehicle step's element pass
  EXPECT_TRUE(deformation.TakeChanged());
  for (int i = 0; i < deformation.GetCount(); ++i) EXPECT_FLOAT_EQ(deformation.GetOffsets()[i].y, 0.0f) << i;
}

TEST(VehicleSkeletonMetadata, TheRecordReflectsItsSettingsAndSevenAliasesOfThem) {
  const KIV::Metadata::Class* c = Element::Properties::GetMetadata();
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->GetName(), "PhysicsAnimators::DeformableSkeletonVehicleElement::Properties");
  ASSERT_EQ(c->GetPropertyCount(), 8);
  EXPECT_STREQ(c->GetPropertyAt(0)->GetName(), "SkeletonSettings");
  // Starts at 1 because property 0 is the nested settings record itself; the remaining ones carry
  // the flag.
  for (int i = 1; i < 8; ++i) EXPECT_TRUE(c->GetPropertyAt(i)->HasFlag(8)) << c->GetPropertyAt(i)->GetName();
  EXPECT_STREQ(Element::GetMetadata()->GetName(), "PhysicsAnimators::DeformableSkeletonVehicleElement");
  EXPECT_STREQ(Element::GetMetadata()->GetPropertyAt(0)->GetName(), "DeformableSkeleton");
}

// ---- the deformable manager

class ShaderDentTest : public ::testing::Test {
 protected:
  using Obj = CDeformableCollidableObj3d;
  // The parameter's name decides which kind of morph data the object gets, if it gets one. The
  // returned pointer is borrowed: the set keeps the object, and the reference from its creation is
  // released here.
  Obj* Make(const char* param) {
    KIV::Material* material = objtest::MakeMaterial("Dent", {param});
    m_materials.emplace_back(material);
    // This reference ends with the function, after the 3D object has been given the mesh.
    objtest::Ref<KIV::CMesh> mesh(objtest::MakeMesh("Mesh", kMin, kMax, material));
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>("Panel");
    m_objects3d.emplace_back(object);
    object->SetMesh(mesh);
    Obj* d = KIV::NewObject<Obj>();
    d->SetManager(&m_set);
    EXPECT_TRUE(d->Init(object, 0));
    m_set.AddObject(d);
    d->Release();
    return d;
  }
  // Reads the amounts as consecutive floats from the first vector's x. The cast is unchecked, so
  // the object must have been made with a parameter that gives user-point data.
  static float Amount(const Obj* d, int slot) {
    return (&static_cast<const Obj::MorphUserPointData*>(d->GetMorphData())->m_vectors[0].x)[slot];
  }
  // Adds up the nine slots, so a test need not know which slot a dent went into. With a single
  // contact on a new object the sum is that dent's amount.
  static float TotalAmount(const Obj* d) {
    float sum = 0.0f;
    for (int i = 0; i < 9; ++i) sum += Amount(d, i);
    return sum;
  }
  // A contact of the manager's vehicle with the body drawn by the object.
  void Contact(DeformableManager& manager, Obj* object, float impulse) {
    // The manager finds the object to dent through the body's user object. One body serves the
    // whole fixture, so each call points it at another object, or at none when given null.
    m_body.SetUserObject(object);
    Physics::CollisionInfo info;
    info.Set({}, {0.5f, 0.5f, 0.0f}, {}, {0.0f, 0.0f, 1.0f}, impulse, 0, Physics::NoCollisionMaterial(), nullptr,
             &m_body);
    manager.OnCollision(info);
  }
  // Drops a reference in place of deleting, since these objects are reference counted and may
  // still be held elsewhere.
  struct Release {
    template <class T>
    void operator()(T* object) const { KIV::SafeRelease(object); }
  };
  static constexpr float kMin[3] = {-1, 0, -1};
  static constexpr float kMax[3] = {1, 1, 1};
  // Declared before the bodies, materials and 3D objects, so it is destroyed after them.
  CDeformableCollidableObj3dManager m_set;
  Physics::Object m_body;
  std::vector<std::unique_ptr<KIV::Material, Release>> m_materials;
  std::vector<std::unique_ptr<KIV::CObject3d, Release>> m_objects3d;
};

TEST_F(ShaderDentTest, ImpulsesAboveTheMinimumDentUserPointObjectsUpToTheMaximumAmount) {
  DeformableManager manager({1000.0f, 5000.0f, 0.4f, 0.5f});
  struct Case {
    float impulse;
    float amount;
  };
  // The amount rises linearly from 1000 to 5000: an impulse of 3000 gives (3000 - 1000) / (5000 -
  // 1000) * 0.4 = 0.2. At 9000 the share is capped at 1, giving 0.4, and at 1000 it is exactly 0.
  for (const Case& c : {Case{1000.0f, 0.0f}, Case{500.0f, 0.0f}, Case{3000.0f, 0.2f}, Case{9000.0f, 0.4f}}) {
    for (const char* kind : {"g_vMorphPoint", "g_vMeshScratchWeigth1"}) {
      // A new object for each case, because amounts from earlier contacts would add to the sum.
      Obj* object = Make(kind);
      Contact(manager, object, c.impulse);
      EXPECT_NEAR(TotalAmount(object), c.amount, 1e-6f) << kind << " at " << c.impulse;
    }
  }
  // A dent is placed at the contact with the manager's radius.
  Obj* object = Make("g_vMorphPoint");
  Contact(manager, object, 9000.0f);
  const auto& points = *static_cast<const Obj::MorphUserPointData*>(object->GetMorphData());
  EXPECT_FLOAT_EQ(points.m_points[8].x, 0.5f);
  // The fourth component holds the inverse square of the radius: 1 / (0.5 * 0.5) = 4.
  EXPECT_FLOAT_EQ(points.m_points[8].w, 1.0f / 0.25f);
}

TEST_F(ShaderDentTest, BoxAndJointObjectsObjectsWithoutMorphDataAndEqualThresholdsGetNoDent) {
  DeformableManager manager({1000.0f, 5000.0f, 0.4f, 0.5f});
  for (const char* kind : {"g_vMeshAxisX", "g_vMorphJoints"}) {
    Obj* object = Make(kind);
    ASSERT_NE(object->GetMorphData(), nullptr) << kind;
    // Clears what the setup left pending, so the bit tested below can come from the contact alone.
    object->ApplyChanges();
    Contact(manager, object, 9000.0f);
    EXPECT_EQ(object->GetPendingBits() & 0x400u, 0u) << kind;
  }
  // With this parameter there is no morph data, so the contact must be dropped before anything
  // reads it.
  Obj* plain = Make("g_DiffuseMap");
  EXPECT_EQ(plain->GetMorphData(), nullptr);
  Contact(manager, plain, 9000.0f);
  // No threshold range: no division by zero, no dent.
  DeformableManager flat({2000.0f, 2000.0f, 0.4f, 0.5f});
  Obj* object = Make("g_vMorphPoint");
  Contact(flat, object, 9000.0f);
  EXPECT_FLOAT_EQ(TotalAmount(object), 0.0f);
  // A contact with nothing, or with a body drawn by nothing, is ignored.
  Physics::CollisionInfo none;
  manager.OnCollision(none);
  Contact(manager, nullptr, 9000.0f);
}

TEST_F(ShaderDentTest, AttachingListensToTheVehiclesContacts) {
  DeformableManager manager({1000.0f, 5000.0f, 0.4f, 0.5f});
  Physics::Vehicle vehicle{CObjectId("Any")};
  manager.AttachToVehicle(&vehicle);
  EXPECT_EQ(manager.GetVehicle(), &vehicle);
  EXPECT_TRUE(manager.IsSubscribed());
  Obj* object = Make("g_vMorphPoint");
  m_body.SetUserObject(object);
  Physics::CollisionInfo info;
  info.Set({}, {0.5f, 0.5f, 0.0f}, {}, {0.0f, 0.0f, 1.0f}, 3000.0f, 0, Physics::NoCollisionMaterial(), nullptr, &m_body);
  vehicle.GetCollisionAccumulator().OnCollision(info);
  // The contact reaches the manager at the flush. It gives the same 0.2 as a direct call with 3000
  // does.
  vehicle.GetCollisionAccumulator().Flush();
  EXPECT_NEAR(TotalAmount(object), 0.2f, 1e-6f);
  // Attaching to null detaches. It happens while the vehicle still exists, since the vehicle was
  // declared after the manager and is destroyed first.
  manager.AttachToVehicle(nullptr);
  EXPECT_FALSE(manager.IsSubscribed());
}

}  // namespace
