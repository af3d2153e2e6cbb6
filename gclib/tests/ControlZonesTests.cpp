// The control zones over a vehicle's box: placement of points and planes, the named slots, the zone
// file, the observers, and the race vehicle's own record in the metadata registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gclib/component/BufferController.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "kiv/core/Hash.h"
#include "gclib/vehiclebehaviours/ControlZones.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace controlzones_tests {

using GCLib::GraphicComponent;

// Position is a fraction of the bound box on each axis and Radius a fraction of one horizontal
// extent, so neither is in world units. On an x range of -1 to 1, a position of 0.5 lands on 0.
// The tests push the result into a settings' Zones and do not free it themselves.
ControlPoint* Point(const char* id, float x, float y, float z, float radius) {
  auto* point = MemNew<ControlPoint>();
  point->ID = CObjectId(id);
  point->Position = {x, y, z};
  point->Radius = radius;
  return point;
}

// A plane has only a fraction d; which axis it is measured on depends on the slot it fills. With d
// = 0.5 over z from -2 to 2, the plane lies at z = 0.
ControlPlane* Plane(const char* id, float d) {
  auto* plane = MemNew<ControlPlane>();
  plane->ID = CObjectId(id);
  plane->d = d;
  return plane;
}

// Counts how often the settings report that the zones have been placed.
struct Counter : ControlZoneObserver {
  void OnControlZonesPlaced() override { ++calls; }
  int calls = 0;
};

// A component whose model is one object with the box (-1, 0, -2)..(1, 1, 2).
class ZoneBoxTest : public ::testing::Test {
 protected:
  // The box measures 2 by 1 by 4. Because the sides differ, a scaled radius shows which extent was
  // used.
  void SetUp() override {
    component.reset(static_cast<GraphicComponent*>(GCLib::CreateGraphicComponent(GraphicComponent::kClassId, 0)));
    body = KIV::NewObject<KIV::CObject3d>("Body");
    const float min[3] = {-1.0f, 0.0f, -2.0f}, max[3] = {1.0f, 1.0f, 2.0f};
    body->SetLocalBoundingBox(min, max);
    component->AddObject3d(body, "Body");
  }
  // The component goes before the body it lists; the Release then gives up the reference kept
  // since NewObject.
  void TearDown() override {
    component.reset();
    body->Release();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
  }
  // For a point the four numbers are its position and 0; for a plane they are its normal and its
  // offset. EXPECT_FLOAT_EQ treats 0 and -0 as equal, so the sign of a zero in the expected values
  // is not checked.
  static void Expect4(const float got[4], float a, float b, float c, float d) {
    EXPECT_FLOAT_EQ(got[0], a);
    EXPECT_FLOAT_EQ(got[1], b);
    EXPECT_FLOAT_EQ(got[2], c);
    EXPECT_FLOAT_EQ(got[3], d);
  }

  std::unique_ptr<GraphicComponent> component;
  KIV::CObject3d* body = nullptr;
};

TEST_F(ZoneBoxTest, PointsAndPlanesArePlacedOverTheBoxAcrossOrAlongTheVehicle) {
  ControlZonesSettings settings;
  // The first two points share the same numbers and differ only in their slot. Their positions
  // therefore agree, while their radii show which side of the box each one is scaled by.
  settings.Zones.PushBack(Point("FRONT_CENTER", 0.5f, 0.0f, 1.0f, 0.25f));
  settings.Zones.PushBack(Point("MIDDLE_LEFT", 0.5f, 0.0f, 1.0f, 0.25f));
  settings.Zones.PushBack(Plane("FRONT", 0.5f));
  settings.Zones.PushBack(Plane("MEDIAN", 0.5f));
  settings.Zones.PushBack(Plane("MEDIAN", 0.25f));  // a later zone of a name takes its slot
  settings.Zones.PushBack(Point("NOT_A_SLOT", 1.0f, 1.0f, 1.0f, 1.0f));
  // Bind resolves the zone names to slots and supplies the box, so it has to come before
  // PlaceZones and after the zones have been added.
  settings.Bind(component.get());
  settings.PlaceZones();

  float g[4];
  settings.GetZoneGeometry(ControlZonesSettings::kFrontCenter, g);
  // Worked from the box: x = -1 + 0.5 * 2 = 0, y = 0 + 0 * 1 = 0 and z = -2 + 1 * 4 = 2.
  Expect4(g, 0.0f, 0.0f, 2.0f, 0.0f);
  EXPECT_FLOAT_EQ(settings.GetSlotZone(ControlZonesSettings::kFrontCenter)->GetRadius(), 0.5f);  // x extent 2
  settings.GetZoneGeometry(ControlZonesSettings::kMiddleLeft, g);
  Expect4(g, 0.0f, 0.0f, 2.0f, 0.0f);
  // The same 0.25 gives 0.25 * 4 = 1 here, against 0.25 * 2 = 0.5 for the front centre.
  EXPECT_FLOAT_EQ(settings.GetSlotZone(ControlZonesSettings::kMiddleLeft)->GetRadius(), 1.0f);  // z extent 4
  settings.GetZoneGeometry(ControlZonesSettings::kFront, g);
  Expect4(g, 0.0f, 0.0f, 1.0f, -0.0f);  // z = 0
  EXPECT_EQ(settings.GetSlotZone(ControlZonesSettings::kFront)->GetRadius(), 0.0f);
  // The median is the fifth zone: d 0.25 over x from -1 gives x = -0.5.
  EXPECT_EQ(settings.GetSlotZone(ControlZonesSettings::kMedian), settings.Zones[4]);
  settings.GetZoneGeometry(ControlZonesSettings::kMedian, g);
  Expect4(g, -1.0f, 0.0f, 0.0f, 0.5f);
  // The fourth zone carries the median's name but not its slot: it is placed along the vehicle.
  settings.Zones[3]->GetGeometry(g);
  // The z normal is the telling part: d = 0.5 falls on 0 along either axis of this box, so the
  // offset alone could not show which was used.
  Expect4(g, 0.0f, 0.0f, 1.0f, -0.0f);

  // Unnamed slots, and slots outside the twelve, are zero.
  for (int slot : {static_cast<int>(ControlZonesSettings::kRear), -1, 12, 99}) {
    // Filling the array with 7 first proves that the call writes the zeros itself. No zone here is
    // named "REAR", so that slot exists but is empty.
    float z[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    settings.GetZoneGeometry(slot, z);
    Expect4(z, 0.0f, 0.0f, 0.0f, 0.0f);
  }
}

TEST_F(ZoneBoxTest, TheMedianPlaneAloneIsXZero) {
  ControlZonesSettings settings;
  settings.Zones.PushBack(Plane("MEDIAN", 0.5f));
  settings.Bind(component.get());
  // Halfway across the x range the plane is at -1 + 0.5 * 2 = 0. With no second zone of that name,
  // this one does get the slot.
  settings.PlaceZones();
  float g[4];
  settings.GetZoneGeometry(ControlZonesSettings::kMedian, g);
  Expect4(g, -1.0f, 0.0f, 0.0f, -0.0f);
}

// The race bikes' model keeps its bounds on its meshes only: the zones go over the mesh box, not all
// to the model's origin.
TEST(ZoneMeshBox, AModelBoundOnlyByItsMeshesPlacesItsZonesOverTheMeshes) {
  std::unique_ptr<GraphicComponent> component(static_cast<GraphicComponent*>(GCLib::CreateGraphicComponent(GraphicComponent::kClassId, 0)));
  // The chassis is given no box of its own, so the only bounds to be found are those set on its
  // mesh below. This is also why the test does without ZoneBoxTest, whose body has a local box.
  auto* chassis = KIV::NewObject<KIV::CObject3d>("Chassis");
  auto* mesh = KIV::NewObject<KIV::CMesh>("Body", 10u);
  const float lo[3] = {-0.4f, 0.0f, -1.0f}, hi[3] = {0.4f, 1.0f, 1.0f};
  mesh->GetBoundingBox().Set(lo, hi);
  chassis->SetMesh(mesh);
  component->AddObject3d(chassis, "Chassis");
  ControlZonesSettings settings;
  settings.Zones.PushBack(Plane("FRONT", 0.75f));
  settings.Zones.PushBack(Point("REAR_CENTER", 0.5f, 0.5f, 0.0f, 0.5f));
  settings.Bind(component.get());
  settings.PlaceZones();
  float g[4];
  settings.GetZoneGeometry(ControlZonesSettings::kFront, g);
  // The z range of -1 to 1 gives -1 + 0.75 * 2 = 0.5, and the offset is that coordinate negated.
  EXPECT_FLOAT_EQ(g[3], -0.5f);  // z = 0.5
  settings.GetZoneGeometry(ControlZonesSettings::kRearCenter, g);
  EXPECT_FLOAT_EQ(g[1], 0.5f);
  EXPECT_FLOAT_EQ(g[2], -1.0f);
  // The mesh is 0.8 wide, so the radius is 0.5 * 0.8 = 0.4. A point placed at the model's origin
  // would have failed the two position checks above.
  EXPECT_FLOAT_EQ(settings.GetSlotZone(ControlZonesSettings::kRearCenter)->GetRadius(), 0.4f);
  // The component is destroyed before the mesh and chassis it uses. Both came from NewObject, so
  // each needs its own Release here.
  component.reset();
  mesh->Release();
  chassis->Release();
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
}

TEST_F(ZoneBoxTest, ObserversHearEveryPlacementAndNothingHappensUnbound) {
  ControlZonesSettings settings;
  settings.Zones.PushBack(Point("TOP_CENTER", 0.5f, 1.0f, 0.5f, 0.1f));
  Counter counter;
  // Declared after the settings and the counter, the subscription is destroyed before them and
  // never outlives either end.
  SubscriberHelper<ControlZoneObserver> subscription(&counter);
  subscription.Subscribe(&settings.GetObservers());

  settings.PlaceZones();  // nothing bound: no placement, no notification
  EXPECT_EQ(counter.calls, 0);
  float g[4];
  settings.GetZoneGeometry(ControlZonesSettings::kTopCenter, g);
  Expect4(g, 0.0f, 0.0f, 0.0f, 0.0f);  // the slots are resolved only by Bind

  settings.Bind(component.get());
  settings.PlaceZones();
  // Restart places the zones again and notifies like PlaceZones, which brings the count to 2. Bind
  // alone notifies nobody.
  settings.Restart();
  EXPECT_EQ(counter.calls, 2);
  settings.GetZoneGeometry(ControlZonesSettings::kTopCenter, g);
  // The point (0.5, 1, 0.5) maps to x = -1 + 1 = 0, y = 0 + 1 = 1 and z = -2 + 2 = 0.
  Expect4(g, 0.0f, 1.0f, 0.0f, 0.0f);

  // The slots are resolved once: a zone added later names no slot.
  settings.Zones.PushBack(Point("REAR_LEFT", 0.0f, 0.0f, 0.0f, 0.0f));
  settings.Bind(component.get());
  EXPECT_EQ(settings.GetSlotZone(ControlZonesSettings::kRearLeft), nullptr);
}

// ---- the zone file ----

class ZoneFileTest : public xmltest::XmlFolderTest {};

TEST_F(ZoneFileTest, TheFileCreatesEachZoneOfItsTypeAndAMissingFileGivesNone) {
  ASSERT_TRUE(MakeImage("data/ControlZonesSettings.xml", R"(<?xml version="1.0"?>
<GraphicsManager.ControlZonesSettings ForceUpdate="true">
  <ControlZone ZoneType="Point" ID="REAR_LEFT" Position="0.25,0.5,1" Radius="0.125" DrawDebugInfo="true"/>
  <ControlZone ZoneType="Plane" ID="REAR" d="0.75"/>
  <ControlZone ID="NoType"/>
</GraphicsManager.ControlZonesSettings>)"));
  // Without an argument Load reads "data/ControlZonesSettings.xml", the name the file was given
  // above. What it returns belongs to the caller and goes back through Destroy.
  ControlZonesSettings* settings = ControlZonesSettings::Load();
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->ForceUpdate);
  // Only the two typed zones are required. The untyped one may leave a null entry or no entry, and
  // the loop further down accepts both.
  ASSERT_GE(settings->Zones.Count(), 2);
  // ZoneType picks the class that is created, so the cast checks the object's real type and not
  // just its ID.
  auto* point = dynamic_cast<ControlPoint*>(settings->Zones[0]);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->ID, CObjectId("REAR_LEFT"));
  EXPECT_TRUE(point->DrawDebugInfo);
  EXPECT_FLOAT_EQ(point->Position.y, 0.5f);
  EXPECT_FLOAT_EQ(point->Radius, 0.125f);
  EXPECT_EQ(point->GetClassId(), CObjectId::ValueOfName("Point"));
  auto* plane = dynamic_cast<ControlPlane*>(settings->Zones[1]);
  ASSERT_NE(plane, nullptr);
  EXPECT_FLOAT_EQ(plane->d, 0.75f);
  EXPECT_EQ(plane->GetClassId(), CObjectId::ValueOfName("Plane"));
  // A zone without a type is the abstract base: it cannot be made and is left out.
  for (int i = 2; i < settings->Zones.Count(); ++i) EXPECT_EQ(settings->Zones[i], nullptr);
  ControlZonesSettings::Destroy(settings);

  EXPECT_EQ(ControlZonesSettings::Load("data/NoSuchZones.xml"), nullptr);
}

// A zone number that is not finite refuses the file as it is read, naming the zone's field: the
// vehicle gets no zones (the race load says why); a sound read clears the refusal.
TEST_F(ZoneFileTest, AZoneNumberThatIsNotFiniteRefusesTheFileAsItIsRead) {
  // The second zone is reported as ControlZone[1], so the index counts from zero. A radius of 0 is
  // finite and is accepted.
  const struct {
    const char* zones;
    const char* refused;  // "" for a sound file
  } cases[] = {
      {R"(<ControlZone ZoneType="Plane" ID="REAR" d="nan"/>)", "\"ControlZone/d\" is not a finite number"},
      {R"(<ControlZone ZoneType="Point" ID="TOP" Position="0.5,0.5,0.5" Radius="1"/><ControlZone ZoneType="Point" ID="REAR_LEFT" Position="0.25,inf,1" Radius="0.1"/>)",
       "\"ControlZone[1]/Position\" is not a finite number"},
      {R"(<ControlZone ZoneType="Point" ID="REAR_LEFT" Position="0.25,0.5,1" Radius="0"/>)", ""},
  };
  // Order matters: the sound file comes last, after two refusals, so its empty message shows that
  // the earlier one was cleared. The same path is rewritten each time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zones);
    ASSERT_TRUE(MakeImage("data/Zones.xml", std::string("<GraphicsManager.ControlZonesSettings>") + c.zones +
                                                "</GraphicsManager.ControlZonesSettings>"));
    ControlZonesSettings* settings = ControlZonesSettings::Load("data/Zones.xml");
    EXPECT_EQ(settings != nullptr, c.refused[0] == '\0');
    EXPECT_EQ(ControlZonesSettings::GetLoadRefusal(),
              c.refused[0] == '\0' ? std::string()
                                   : std::string("the control zone settings \"data/Zones.xml\" are refused: ") + c.refused);
    // In the refused cases this passes null, so Destroy has to accept it.
    ControlZonesSettings::Destroy(settings);
  }
}

TEST_F(ZoneFileTest, EachVehicleRegistersItsOwnZonesAndRemovesOnlyItsOwn) {
  ASSERT_TRUE(MakeImage("data/ControlZonesSettings.xml", R"(<?xml version="1.0"?>
<GraphicsManager.ControlZonesSettings><ControlZone ZoneType="Plane" ID="FRONT" d="1"/></GraphicsManager.ControlZonesSettings>)"));
  // The registry is asked again on each call because constructing or deleting a vehicle can
  // replace or remove the entry.
  auto entry = [] { return KIV::MetadataRegistry::GetEntry(kControlZonesRegistryName); };
  // The constructor loads the file and registers the zones. The vehicles are on the heap so that
  // the test can delete them in a chosen order, the older one first.
  auto* first = new CZL_BaseVehicle();
  ASSERT_NE(first->GetControlZonesSettings(), nullptr);
  ASSERT_NE(entry(), nullptr);
  EXPECT_EQ(entry()->m_pObject, first->GetControlZonesSettings());
  auto* second = new CZL_BaseVehicle();
  EXPECT_NE(second->GetControlZonesSettings(), first->GetControlZonesSettings());
  EXPECT_EQ(entry()->m_pObject, second->GetControlZonesSettings());  // the latest is kept
  delete first;  // not its entry: it stays
  ASSERT_NE(entry(), nullptr);
  EXPECT_EQ(entry()->m_pObject, second->GetControlZonesSettings());
  delete second;
  // The second vehicle's zones were the registered ones, so deleting it removes the entry. The
  // first vehicle's zones are not put back; they went with it.
  EXPECT_EQ(entry(), nullptr);
}

TEST_F(ZoneFileTest, AttachingBindsTheZonesToTheBikeItemOfTheVehiclesGraphics) {
  ASSERT_TRUE(MakeImage("data/ControlZonesSettings.xml", R"(<?xml version="1.0"?>
<GraphicsManager.ControlZonesSettings><ControlZone ZoneType="Plane" ID="FRONT" d="1"/></GraphicsManager.ControlZonesSettings>)"));
  GCLib::GraphicComponentInterface* bike =
      GCLib::CreateGraphicComponent(GCLib::GraphicComponentVehicle::kClassId, 0);
  ASSERT_NE(bike, nullptr);
  // The composite plays the part of a vehicle with several graphic parts. The bike is added under
  // the role "Vehicle", which is how the zones find it inside the pair.
  auto* pair = new GCLib::GraphicComponentComposite(KIV::Hash64("Pair"));
  pair->AddChild(bike, KIV::Hash64("Vehicle"));
  ASSERT_EQ(pair->FindChildByRole(KIV::Hash64("Vehicle")), bike);
  {
    // The inner block makes both vehicles go away before the components they point to are deleted.
    CZL_BaseVehicle paired;
    paired.InitComponentSlots();
    paired.SetGraphicComponent(pair);
    // Binding happens in this call, so the slots must be initialised and the graphics set
    // beforehand. The zones bind to the child in the "Vehicle" role and not to the composite, so
    // their box is the bike's alone.
    paired.AttachComponents();
    EXPECT_EQ(paired.GetControlZonesSettings()->GetBoundObject(), bike);
    CZL_BaseVehicle alone;
    alone.InitComponentSlots();
    alone.SetGraphicComponent(bike);  // a bike's own component is its "Vehicle" item
    alone.AttachComponents();
    EXPECT_EQ(alone.GetControlZonesSettings()->GetBoundObject(), bike);
  }
  // The bike is taken out of the pair before either is deleted, so that each is deleted exactly
  // once, here by the test.
  pair->RemoveChild(bike->GetOwnerId());
  delete pair;
  delete bike;
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
}

TEST_F(ZoneFileTest, AVehicleWithoutTheFileHasNoZonesAndBindsNothing) {
  // No zone file is made in this test. The vehicle must still construct, with null settings and no
  // registry entry.
  auto* vehicle = new CZL_BaseVehicle();
  EXPECT_EQ(vehicle->GetControlZonesSettings(), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry(kControlZonesRegistryName), nullptr);
  vehicle->InitComponentSlots();
  // Attaching with null settings must pass without a crash; there is no result to check beyond
  // that.
  vehicle->AttachComponents();
  delete vehicle;
}

}  // namespace controlzones_tests
