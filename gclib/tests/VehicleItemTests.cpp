// The vehicle graphic items (sector-shaded body, wiper, detachable parts, blurred wheel) and the wheel
// behaviours, on small models built here: what reaches the objects and materials at the
// synchronisation point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "gclib/behaviours/BlurWheelBehaviours.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/behaviours/VibrationBehaviour.h"
#include "gclib/behaviours/WheelBehaviours.h"
#include "gclib/component/BlurredWheel.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/DetachableItem.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/component/SectorBasedItem.h"
#include "gclib/component/WiperItem.h"
#include "gclib/tests/support/ControllerChanges.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "gclib/vehiclebehaviours/HandsBehaviour.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Particle.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"

namespace vehicle_items {

using GCLib::BufferControllersManager;
using GCLib::GraphicItemObjectDesc;
using GCLib::ObjParam;

KIV::uint64 Id(const char* name) { return KIV::Hash64(name); }

// Items and behaviours only queue their matrices and material values; the objects and materials
// change in Sync, so a check of either must come after it. The fixture holds one count on each
// object and material it makes, which lets a test read them after the component has let them go.
class VehicleItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The material synchroniser hangs on this fixture's own thread manager, so it must be attached
    // before an item queues a material value. The two synchronisations empty the shared controller
    // manager of what an earlier test may have left.
    ASSERT_TRUE(GCLib::MaterialSynchronizerController::GetInstance()->Attach(&threads));
    manager->Synchronise();
    manager->Synchronise();
    component = std::make_unique<GCLib::GraphicComponentVehicle>(0, 0);
  }
  void TearDown() override {
    // The component goes first because its items and behaviours refer to the objects. The
    // synchroniser instance is destroyed while the thread manager it is attached to still lives,
    // and the fixture's counts go last, so that the synchronisations before them still find living
    // objects.
    component.reset();
    manager->Synchronise();
    manager->Synchronise();
    GCLib::MaterialSynchronizerController::DestroyInstance();
    threads.RunSyncPoint();
    for (KIV::Object* object : owned) object->Release();
  }
  // An object of the component with one mesh whose material declares the semantics.
  template <class T = KIV::CObject3d>
  T* Object(const char* name, std::vector<KIV::uint32> semantics = {}, KIV::CObject3d* parent = nullptr) {
    T* object = KIV::NewObject<T>(name);
    // This is the count that NewObject gave; the component takes its own in AddObject3d. A test
    // that wants an object freed on removal must release this count and erase the entry, or
    // TearDown would release it a second time.
    owned.push_back(object);
    // Without semantics the object gets no mesh, so MaterialOf, which goes through the mesh, is
    // meant only for objects made with at least one semantic.
    if (!semantics.empty()) {
      KIV::Material* material = Material(name, semantics);
      KIV::CMesh* mesh = KIV::CMeshManager::Create(name);
      mesh->AddMaterial(material);
      object->SetMesh(mesh);
      // The object holds the mesh from here on, so the creation count is dropped; otherwise the
      // mesh would outlive its object.
      mesh->Release();
    }
    if (parent != nullptr) parent->AddChild(object);
    component->AddObject3d(object, name);
    return object;
  }
  KIV::Material* Material(const char* name, const std::vector<KIV::uint32>& semantics) {
    KIV::Material* material = KIV::NewObject<KIV::Material>(name);
    owned.push_back(material);
    // Each parameter takes 16 bytes, four floats. Parameters are numbered in the order declared:
    // in an object made with {s0, s2}, s2 has index 1.
    for (KIV::uint32 s : semantics) material->DeclareParam(s, 16);
    return material;
  }
  GCLib::GraphicItem* Item(const char* name, KIV::uint32 classId, std::vector<GraphicItemObjectDesc> objects,
                           const char* tags = "") {
    // A failed set-up leaves no item under the name, so the lookup returns null; the tests of
    // incomplete items rely on that. The pointer belongs to the component.
    component->CreateGraphicItem(name, objects.data(), int(objects.size()), tags, classId);
    return component->FindGraphicItem(Id(name));
  }
  static KIV::Material* MaterialOf(const KIV::CObject3d* object) { return object->GetMesh()->GetMaterialAt(0); }
  // The value a material holds after the synchronisation point (its parameter of the semantic).
  static std::vector<float> Param(const KIV::Material* material, KIV::uint32 semantic) {
    // The -9 fill makes a component that was not written stand out in a failed comparison. A read
    // that the material refuses gives an empty list, which is why one caller checks the size
    // before it indexes.
    float v[4] = {-9, -9, -9, -9};
    if (!material->GetParamByIndex(material->GetParamIndex(semantic), v, sizeof v)) return {};
    return {v[0], v[1], v[2], v[3]};
  }
  void Sync() {
    // The thread manager's point comes first, as SetUp attached the material synchroniser there;
    // then the controllers are synchronised and the hidden state of view 0 is applied. Without the
    // last call, Hidden would not show what the items asked for.
    threads.RunSyncPoint();
    manager->Synchronise();
    manager->ApplyHiddenView(0);
  }
  static bool Hidden(const KIV::CObject3d* object) { return (object->GetFlags() & KIV::CObject3d::kFlagHidden) != 0; }
  static KIV::GMatrix Local(const KIV::CObject3d* object) {
    KIV::GMatrix m;
    // Matrices lie row by row with the translation in the fourth row, so floats 12, 13 and 14 are
    // x, y and z. The tests also read float 5, m[1][1], and float 6, m[1][2], the cosine and sine
    // of a turn about X.
    std::memcpy(m.m, object->GetLocalMatrix(), sizeof m.m);
    return m;
  }

  KIV::CThreadManager threads;
  BufferControllersManager* manager = BufferControllersManager::GetInstance();
  std::unique_ptr<GCLib::GraphicComponentVehicle> component;
  std::vector<KIV::Object*> owned;
};

// ---- sector-based item ------------------------------------------------------------------------------

TEST_F(VehicleItemTest, ASectorRowIsWrittenToEveryMaterialOnlyWhenItChangesEnough) {
  const KIV::uint32 s0 = GCLib::SectorBasedItem::kSectorSemantics[0];
  const KIV::uint32 s2 = GCLib::SectorBasedItem::kSectorSemantics[2];
  KIV::CObject3d* left = Object("Left", {s0, s2});
  KIV::CObject3d* right = Object("Right", {s0, s2});
  KIV::CObject3d* glass = Object("Glass", {s2});  // no first sector semantic: not an item material
  const float start[4] = {0.2f, 0.3f, 0.0f, 0.0f};
  // The index of s2 differs: left and right have two parameters, so 1 % 2 = 1, while the glass has
  // one, so 1 % 1 = 0. The values must be set before the item is made, since it reads its starting
  // rows from the materials.
  for (KIV::CObject3d* o : {left, right, glass}) MaterialOf(o)->SetParamByIndex(1 % MaterialOf(o)->GetParamCount(), start, 16);
  auto* item = static_cast<GCLib::SectorBasedItem*>(
      Item("Body", GCLib::SectorBasedItem::kClassId, {{"Left", "", nullptr, 0}, {"Right", "", nullptr, 0}, {"Glass", "", nullptr, 0}}));
  ASSERT_NE(item, nullptr);
  // The glass is among the item's objects but has no first sector semantic, so it is not counted,
  // and it keeps its 0.2 through the writes below although it declares s2.
  EXPECT_EQ(item->GetMaterialCount(), 2);
  EXPECT_FLOAT_EQ(item->GetSectorValue(2)[0], 0.2f) << "a row starts as the materials' current value";

  item->SetSectorComponent(2, 0, 0.2005f);
  Sync();
  EXPECT_FLOAT_EQ(Param(MaterialOf(left), s2)[0], 0.2f) << "a change of 0.0005 writes nothing";
  // From the starting 0.2 this is a change of 0.002, enough to be written, where 0.0005 was not.
  // The row goes to both of the item's materials.
  item->SetSectorComponent(2, 0, 0.202f);
  Sync();
  for (KIV::CObject3d* o : {left, right}) EXPECT_FLOAT_EQ(Param(MaterialOf(o), s2)[0], 0.202f) << o->GetName();
  EXPECT_FLOAT_EQ(Param(MaterialOf(glass), s2)[0], 0.2f);

  // A pair moves only when both components move more than 0.01 together.
  item->SetSectorPair(2, 0.206f, 0.304f);
  Sync();
  EXPECT_FLOAT_EQ(Param(MaterialOf(left), s2)[1], 0.3f);
  // From the held (0.202, 0.3) the pair before this one differed by 0.004 and 0.004, 0.008 in sum,
  // and was dropped. This one differs by 0.013 and 0, so one component alone can carry the pair
  // over the limit.
  item->SetSectorPair(2, 0.215f, 0.3f);
  Sync();
  EXPECT_FLOAT_EQ(Param(MaterialOf(left), s2)[0], 0.215f);
  // Rows outside the six and channels without a parameter are ignored.
  item->SetSectorComponent(6, 0, 1.0f);
  const float red[4] = {1, 0, 0, 1};
  item->SetColourRow(2, red);
  // The reset clears whole rows, including the 0.3 that came from the material and was never set
  // through the item.
  item->ResetSectors();
  Sync();
  EXPECT_EQ(Param(MaterialOf(right), s2), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(VehicleItemTest, AControlPlaneReachesEachObjectInItsOwnSpace) {
  const KIV::uint32 s0 = GCLib::SectorBasedItem::kSectorSemantics[0];
  const KIV::uint32 p1 = GCLib::SectorBasedItem::kPlaneSemantics[1];
  KIV::CObject3d* root = Object("Root");
  // Root turned a quarter about Y and lifted 2 m; the door sits 1 m along the root's X.
  const float rootMatrix[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1};
  root->SetLocalMatrix(rootMatrix);
  KIV::CObject3d* door = Object("Door", {s0, p1}, root);
  const float doorMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
  door->SetLocalMatrix(doorMatrix);
  // Only the door is in the item, so the root's turn and lift can reach the plane only through the
  // door's place under its parent.
  auto* item = static_cast<GCLib::SectorBasedItem*>(Item("Body", GCLib::SectorBasedItem::kClassId, {{"Door", "", nullptr, 0}}));
  ASSERT_NE(item, nullptr);
  // World planes: y = 1 (normal up) and z = -0.5 in the middle row.
  const float planes[3][4] = {{0, 1, 0, -1}, {0, 0, 1, 0.5f}, {1, 0, 0, 0}};
  // Row 1 goes with kPlaneSemantics[1], the only plane parameter the door's material declares; the
  // rows around it differ, so a mix-up of rows would show.
  item->SetControlPlanes(planes);
  Sync();
  const std::vector<float> local = Param(MaterialOf(door), p1);
  ASSERT_EQ(local.size(), 4u);
  // Door point (x, y, z) is world (z, y + 2, -(x + 1)): on the plane when -(x + 1) + 0.5 = 0.
  const float onPlane[3] = {-0.5f, 7.0f, 3.0f}, offPlane[3] = {0.0f, 0.0f, 0.0f};
  // In door space z + 0.5 becomes -(x + 1) + 0.5, that is the plane (-1, 0, 0, -0.5). At x = -0.5
  // it gives 0 and at the origin -0.5. The 7 and 3 of the first point are arbitrary, because y and
  // z drop out.
  EXPECT_NEAR(local[0] * onPlane[0] + local[1] * onPlane[1] + local[2] * onPlane[2] + local[3], 0.0f, 1e-5f);
  EXPECT_NEAR(local[0] * offPlane[0] + local[1] * offPlane[1] + local[2] * offPlane[2] + local[3], -0.5f, 1e-5f);
}

// ---- wiper ------------------------------------------------------------------------------------------

// A glass quad in its x-y plane, 2 m wide, uv (0, 0) at (-1, -1) and (1, 1) at (1, 1); plus one
// triangle whose third index lies past the vertices.
KIV::CMesh* GlassMesh() {
  // Position and texture coordinate share one stream of five floats a vertex, which is the layout
  // of the data copied in below. The coordinate has usage index 2, the one the glass lookup asks
  // for.
  const KIV::VertexElement elements[] = {{KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
                                         {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 2},
                                         KIV::kVertexElementEnd};
  auto* vertices = KIV::NewObject<KIV::IVertexBuffer>(4, elements);
  const float data[4][5] = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}};
  std::memcpy(vertices->LockData(KIV::kLockWrite), data, sizeof data);
  vertices->UnlockData();
  auto* indices = KIV::NewObject<KIV::CIndexBuffer>(9, KIV::CIndexBuffer::kFormatIndex16);
  // The vertices are 0 to 3, so index 40 would read far outside the buffer; the lookup has to
  // leave that triangle out and still find the other two.
  const KIV::uint16 triangles[9] = {0, 1, 2, 0, 2, 3, 0, 1, 40};
  std::memcpy(indices->Lock(KIV::kLockWrite), triangles, sizeof triangles);
  indices->Unlock();
  KIV::CMesh* mesh = KIV::CMeshManager::Create("Glass");
  mesh->AddVertexBuffer(vertices);
  mesh->SetIndexBuffer(indices);
  // The mesh holds both buffers now, so their creation counts go. The mesh itself is returned with
  // its creation count, which the caller must release.
  vertices->Release();
  indices->Release();
  return mesh;
}

TEST_F(VehicleItemTest, AWiperTakesItsSweepFromThePivotAndMapsItOnTheGlassWhenItHasOne) {
  KIV::CObject3d* pivot = Object("Pivot");
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0.2f, 1};
  // The pivot stands 0.2 in front of the glass, so its coordinate has to come from the closest
  // point on the quad, not from a vertex or an exact hit.
  pivot->SetLocalMatrix(at);
  KIV::CObject3d* start = Object("Start");
  const float s[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, 0.5f, 0, 1};
  start->SetLocalMatrix(s);
  KIV::CObject3d* end = Object("End");
  const float e[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
  end->SetLocalMatrix(e);
  KIV::CObject3d* glass = Object("Glass");
  KIV::CMesh* mesh = GlassMesh();
  glass->SetMesh(mesh);
  mesh->Release();
  // The three numbers are the sweep in degrees, the speed and the pause: 90 is held as 1.5707963
  // radians, while 2 and 0.5 are taken over unchanged.
  const ObjParam range[] = {{Id("Param"), {90.0f, 2.0f, 0.5f}}};
  const GraphicItemObjectDesc pivotDesc{"Pivot", "WIPER_PIVOT", range, 1};

  auto* dry = static_cast<GCLib::WiperItem*>(Item("Unmapped", GCLib::WiperItem::kClassId,
                                                  {pivotDesc, {"Start", "WIPER_START", nullptr, 0}, {"End", "WIPER_END", nullptr, 0}}));
  ASSERT_NE(dry, nullptr) << "a wiper without glass still sets up";
  EXPECT_FALSE(dry->IsMappedOnGlass());
  EXPECT_NEAR(dry->GetParams().m_fMaxAngle, 1.5707963f, 1e-5f);
  EXPECT_FLOAT_EQ(dry->GetParams().m_fSpeed, 2.0f);
  EXPECT_FLOAT_EQ(dry->GetParams().m_fPauseTime, 0.5f);
  EXPECT_TRUE(dry->GetParams().m_bActive);

  auto* wiper = static_cast<GCLib::WiperItem*>(Item("Wiper", GCLib::WiperItem::kClassId,
                                                    {pivotDesc, {"Start", "WIPER_START", nullptr, 0}, {"End", "WIPER_END", nullptr, 0},
                                                     {"Glass", "WIPER_GLASS", nullptr, 0}}));
  ASSERT_NE(wiper, nullptr);
  ASSERT_TRUE(wiper->IsMappedOnGlass());
  // Pivot uv (0.5, 0.25) -> (0, -0.5); start uv (0.25, 0.75), end (0.75, 0.75).
  EXPECT_NEAR(wiper->GetParams().m_vPivotPos.x, 0.0f, 1e-5f);
  // The glass coordinate is ((x + 1) / 2, (y + 1) / 2), so the pivot at (0, -0.5) gets (0.5,
  // 0.25). Stretched to the range -1 to 1 by 2 * uv - 1 this is (0, -0.5).
  EXPECT_NEAR(wiper->GetParams().m_vPivotPos.y, -0.5f, 1e-5f);
  // Start and end are held relative to the pivot. The start's uv (0.25, 0.75) becomes (-0.5, 0.5),
  // and less the pivot's (0, -0.5) that is (-0.5, 1).
  EXPECT_NEAR(wiper->GetParams().m_vStartPos.x, -0.5f, 1e-5f);
  EXPECT_NEAR(wiper->GetParams().m_vStartPos.y, 1.0f, 1e-5f);
  EXPECT_NEAR(wiper->GetParams().m_vEndPos.x, 0.5f, 1e-5f);

  // No pivot: no wiper.
  EXPECT_EQ(Item("NoPivot", GCLib::WiperItem::kClassId, {{"Start", "WIPER_START", nullptr, 0}}), nullptr);
}

// The component frees a removed pivot once nothing else holds it: the wiper lets it go as it leaves
// the item instead of storing through it, and keeps sweeping while only another of its objects left.
TEST_F(VehicleItemTest, AWiperLetsGoOfARemovedPivotAndSweepsWhileOnlyAnotherObjectLeft) {
  KIV::CObject3d* pivot = Object("Pivot");
  Object("Start");
  const ObjParam range[] = {{Id("Param"), {90.0f, 2.0f, 0.5f}}};
  auto* wiper = static_cast<GCLib::WiperItem*>(
      Item("Wiper", GCLib::WiperItem::kClassId, {{"Pivot", "WIPER_PIVOT", range, 1}, {"Start", "WIPER_START", nullptr, 0}}));
  ASSERT_NE(wiper, nullptr);
  // The fixture still holds Start, so this changes the item without freeing anything; it separates
  // "some object left" from "the pivot left".
  ASSERT_TRUE(component->RemoveObject3d(Id("Start")));
  wiper->Advance(0.25f);  // angle 2 * 0.25
  Sync();
  EXPECT_EQ(wiper->GetPivot(), pivot);
  EXPECT_NEAR(Local(pivot).m[0][0], std::cos(0.5f), 1e-5f) << "the pivot still turns";

  // The pivot was the first object made, so it is the first entry. After the release the removal
  // below frees it, and the pointer must not be followed any more; the test asks only the wiper
  // and the manager from there.
  owned.erase(owned.begin());  // the fixture's count of the pivot goes now
  pivot->Release();
  ASSERT_TRUE(component->RemoveObject3d(Id("Pivot")));
  wiper->Advance(0.25f);
  EXPECT_EQ(wiper->GetPivot(), nullptr);
  // The Sync above emptied the queue, so a count other than 0 could only come from the Advance
  // after the removal.
  EXPECT_EQ(manager->GetPendingMatrixCount(), 0) << "nothing stored for the removed pivot";
  Sync();
}

TEST(WiperGlassTest, MeshesWithoutBothStreamsOrIndicesGiveNoCoordinate) {
  KIV::GVector2 uv;
  float d = 0;
  KIV::CMesh* bare = KIV::CMeshManager::Create("Bare");
  // With no vertex stream and no indices the search has nothing to go through and must answer
  // false before it reads either.
  EXPECT_FALSE(GCLib::ClosestTexCoordOnMesh(bare, {0, 0, 0}, uv, d));
  const KIV::VertexElement positionsOnly[] = {{KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0}, KIV::kVertexElementEnd};
  auto* buffer = KIV::NewObject<KIV::IVertexBuffer>(3, positionsOnly);
  bare->AddVertexBuffer(buffer);
  buffer->Release();
  EXPECT_FALSE(GCLib::ClosestTexCoordOnMesh(bare, {0, 0, 0}, uv, d)) << "no (6, 2) stream";
  bare->Release();
  KIV::CMesh* glass = GlassMesh();
  // The closest point to (0.5, 0.5, 3) is (0.5, 0.5, 0), whose u is (0.5 + 1) / 2 = 0.75. The
  // distance given back is squared: 3 away gives 9.
  ASSERT_TRUE(GCLib::ClosestTexCoordOnMesh(glass, {0.5f, 0.5f, 3.0f}, uv, d));
  EXPECT_NEAR(uv.x, 0.75f, 1e-5f);
  EXPECT_NEAR(d, 9.0f, 1e-4f);
  EXPECT_FALSE(glass->GetVertexBufferAt(0)->IsLocked()) << "streams are unlocked again";
  EXPECT_FALSE(glass->GetIndexBuffer()->IsLocked());
  glass->Release();
}

// ---- detachable items -------------------------------------------------------------------------------

TEST_F(VehicleItemTest, ADetachablePartRidesWithItsAnchorThenWithTheSimulatedPart) {
  KIV::CObject3d* anchor = Object("Anchor");
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5f, -0.9f, 1};
  anchor->SetLocalMatrix(at);
  KIV::CObject3d* plate = Object("Plate");
  // The tags decide the roles: "Anchor" is what the part rides on and "Dummy" marks the parts that
  // move. An item with nothing to move is refused at set-up.
  EXPECT_EQ(Item("Loose", GCLib::DetachableItem::kClassId, {{"Anchor", "Anchor", nullptr, 0}}), nullptr)
      << "an anchor without a Dummy fails";
  auto* item = static_cast<GCLib::DetachableItem*>(
      Item("NumberPlate", GCLib::DetachableItem::kClassId, {{"Anchor", "Anchor", nullptr, 0}, {"Plate", "Dummy", nullptr, 0}}));
  ASSERT_NE(item, nullptr);
  // While attached the plate takes the anchor's matrix, so z reads -0.9. The parent matrix passed
  // in is the identity here and matters only once the part is detached.
  item->Update(KIV::GMatrix::IDENTITY);
  Sync();
  EXPECT_FLOAT_EQ(plate->GetLocalMatrix()[14], -0.9f);
  KIV::GMatrix part = KIV::GMatrix::IDENTITY, parent = KIV::GMatrix::IDENTITY;
  part.m[3][0] = 3.0f;
  parent.m[3][1] = 10.0f;
  item->OnAttachChanged(false);
  // The simulated matrix takes effect because the part was detached first; while attached the
  // anchor decides the place.
  item->SetPartMatrix(part);
  item->Update(parent);
  Sync();
  EXPECT_FLOAT_EQ(plate->GetLocalMatrix()[12], 3.0f);
  // Neither matrix turns, so their product simply adds the translations: x = 3 comes from the part
  // and y = 10 from the parent.
  EXPECT_FLOAT_EQ(plate->GetLocalMatrix()[13], 10.0f) << "the part's matrix in the parent's frame";
  item->SetPartHidden(true);
  item->Update(parent);
  Sync();
  // Hiding is done by place: the part is stored at height 1000 instead of the 10 it had a moment
  // ago.
  EXPECT_FLOAT_EQ(plate->GetLocalMatrix()[13], 1000.0f) << "hidden: out of sight";
}

TEST_F(VehicleItemTest, ADetachedPartPuffsForTenUpdatesAndASecondDetachDoesNotRestartIt) {
  Object("Anchor");
  auto* smoke = Object<KIV::Particle::Emitter>("Smoke");
  Object("Plate");
  const std::vector<GraphicItemObjectDesc> objects = {
      {"Anchor", "Anchor", nullptr, 0}, {"Plate", "Dummy", nullptr, 0}, {"Smoke", "Dummy", nullptr, 0}};
  // The registry key differs from the class id the item answers, so GetClassId cannot tell this
  // type from the plain one; the dynamic cast does the check.
  auto* item = dynamic_cast<GCLib::DetachableParticleItem*>(Item("Mudguard", GCLib::DetachableParticleItem::kRegistryKey, objects));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetClassId(), GCLib::DetachableItem::kClassId) << "answers the plain item's class";
  // Smoke has the same tag as Plate, so it is the object's type, not its tag, that makes it an
  // emitter.
  EXPECT_EQ(item->GetEmitterCount(), 1);
  item->OnAttachChanged(false);
  std::vector<float> rates;
  for (int update = 0; update < 12; ++update) {
    // The puff covers updates 0 to 9. If this second detach started it anew it would last through
    // update 13, and the rates at 10 and 11 would be 50 instead of 0.
    if (update == 4) item->OnAttachChanged(false);
    item->Update(KIV::GMatrix::IDENTITY);
    rates.push_back(smoke->GetEmissionRate());
  }
  for (int update = 0; update < 10; ++update) EXPECT_FLOAT_EQ(rates[size_t(update)], 50.0f) << update;
  EXPECT_FLOAT_EQ(rates[10], 0.0f);
  EXPECT_FLOAT_EQ(rates[11], 0.0f);
}

TEST_F(VehicleItemTest, ADetachablePartStoresThroughTheControllerItsObjectHasNowAfterOneIsReplacedOrRemoved) {
  KIV::CObject3d* anchor = Object("Anchor");
  KIV::CObject3d* plate = Object("Plate");
  auto* item = static_cast<GCLib::DetachableItem*>(
      Item("NumberPlate", GCLib::DetachableItem::kClassId, {{"Anchor", "Anchor", nullptr, 0}, {"Plate", "Dummy", nullptr, 0}}));
  ASSERT_NE(item, nullptr);
  float height = 1.0f;
  for (const gclibtest::ControllerChange& c : gclibtest::kControllerChanges) {
    SCOPED_TRACE(c.name);
    c.change(plate);
    // Each round uses a height of its own, 2, 3 and so on, so a plate that missed its store would
    // still show the previous round's height and fail.
    height += 1.0f;
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, height, 0, 1};
    anchor->SetLocalMatrix(at);
    item->Update(KIV::GMatrix::IDENTITY);
    // The controller is asked for again after the update, since the change may have replaced or
    // removed the earlier one. A taken matrix slot shows before Sync that the store went to the
    // controller the object has now.
    const GCLib::BufferController* now = GCLib::GetBufferController(plate);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now->m_uiMatrixSlot, GCLib::BufferController::kNoSlot) << "stored through the object's controller";
    Sync();
    EXPECT_FLOAT_EQ(plate->GetLocalMatrix()[13], height);
  }
}

TEST_F(VehicleItemTest, AnAnchorPartOrEmitterTheComponentRemovesIsLetGo) {
  Object("Anchor");
  auto* smoke = Object<KIV::Particle::Emitter>("Smoke");
  KIV::CObject3d* plate = Object("Plate");
  const std::vector<GraphicItemObjectDesc> objects = {
      {"Anchor", "Anchor", nullptr, 0}, {"Plate", "Dummy", nullptr, 0}, {"Smoke", "Dummy", nullptr, 0}};
  auto* item = dynamic_cast<GCLib::DetachableParticleItem*>(Item("Mudguard", GCLib::DetachableParticleItem::kRegistryKey, objects));
  ASSERT_NE(item, nullptr);
  // Both Dummy objects count as parts, the emitter as well; removing Smoke below therefore lowers
  // the part count and the emitter count together.
  ASSERT_EQ(item->GetPartCount(), 2);

  ASSERT_TRUE(component->RemoveObject3d(Id("Anchor")));
  EXPECT_EQ(item->GetAnchor(), nullptr);
  // An x of 7 comes from neither the anchor nor the update's identity matrix, so finding it again
  // proves that nothing was stored.
  const float kept[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 1};
  plate->SetLocalMatrix(kept);
  item->Update(KIV::GMatrix::IDENTITY);
  Sync();
  EXPECT_FLOAT_EQ(plate->GetLocalMatrix()[12], 7.0f) << "an attached part whose anchor is gone stays where it was";

  ASSERT_TRUE(component->RemoveObject3d(Id("Smoke")));
  EXPECT_EQ(item->GetPartCount(), 1);
  EXPECT_EQ(item->GetEmitterCount(), 0);
  item->OnAttachChanged(false);
  // The fixture's count keeps the emitter alive after its removal, so its rate can still be read.
  EXPECT_FLOAT_EQ(smoke->GetEmissionRate(), 0.0f) << "a removed emitter does not puff";
  KIV::GMatrix part = KIV::GMatrix::IDENTITY;
  part.m[3][0] = 3.0f;
  item->SetPartMatrix(part);
  item->Update(KIV::GMatrix::IDENTITY);
  Sync();
  EXPECT_FLOAT_EQ(plate->GetLocalMatrix()[12], 3.0f) << "once detached it follows the simulated part";

  // The plate stood at x = 3 from the last store, and the item still holds that part matrix.
  // Putting it back to 7 makes a stray store visible.
  plate->SetLocalMatrix(kept);
  ASSERT_TRUE(component->RemoveObject3d(Id("Plate")));
  EXPECT_EQ(item->GetPartCount(), 0);
  item->Update(KIV::GMatrix::IDENTITY);
  Sync();
  EXPECT_FLOAT_EQ(plate->GetLocalMatrix()[12], 7.0f) << "a removed part is not stored";
}

// ---- blurred wheel ----------------------------------------------------------------------------------

class BlurredWheelTest : public VehicleItemTest {
 protected:
  void Build() {
    using W = GCLib::BlurredWheel;
    rim = Object("Rim", {W::kFadeSemantic});
    spokes = Object("Spokes", {W::kFadeSemantic});
    disc = Object("Disc", {W::kFadeSemantic, W::kRadialSemantic});
    band = Object("Band", {W::kUvSemantics[1]});
    params[0] = {Id("StartUv"), {0.1f, 0.2f, 0}};
    params[1] = {Id("EndUv"), {0.6f, 0.7f, 0}};
    // The item can only be made once its objects and their materials exist, since the set-up
    // collects the materials from the objects' meshes by tag and semantic.
    wheel = static_cast<W*>(Item("Front", W::kClassId,
                                 {{"Rim", "SHARP,FADING", nullptr, 0}, {"Spokes", "SHARP", nullptr, 0},
                                  {"Disc", "BLURRED,RADIAL_BLURRED", nullptr, 0}, {"Band", "UV_SHIFTED", params, 2}}));
    ASSERT_NE(wheel, nullptr);
  }
  KIV::CObject3d *rim = nullptr, *spokes = nullptr, *disc = nullptr, *band = nullptr;
  // The band's description only points at these, so they are kept in the fixture rather than in
  // Build; one test sets the wheel up a second time after Build has returned.
  ObjParam params[2];
  GCLib::BlurredWheel* wheel = nullptr;
};

TEST_F(BlurredWheelTest, TheBlurShowsSharpOrBlurredObjectsAndFadesTheirMaterials) {
  Build();
  using W = GCLib::BlurredWheel;
  EXPECT_EQ(wheel->GetSharpCount(), 2);
  EXPECT_EQ(wheel->GetUvShiftCount(1), 1);
  struct Case {
    float blur;
    bool sharpShown, blurredShown;
    float fading, plainSharp, blurred;
    float u, v;
  };
  // A blur of 0.01 still counts as none: the disc is hidden and the rim fully sharp. Between the
  // ends both kinds show, the rim at 1 - blur and the disc at blur, so 0.51 gives 0.49 and 0.51.
  // The band changes from its start to its end coordinates only above 0.5, since 0.5 itself still
  // gives the start.
  const Case cases[] = {
      {0.01f, true, false, 1.0f, 0.0f, 0.0f, 0.1f, 0.2f},
      {0.5f, true, true, 0.5f, 0.0f, 0.5f, 0.1f, 0.2f},
      {0.51f, true, true, 0.49f, 0.0f, 0.51f, 0.6f, 0.7f},
      {1.0f, false, true, 0.0f, 0.0f, 1.0f, 0.6f, 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blur);
    wheel->SetBlur(c.blur);
    Sync();
    EXPECT_EQ(!Hidden(rim), c.sharpShown);
    EXPECT_EQ(!Hidden(spokes), c.sharpShown);
    EXPECT_EQ(!Hidden(disc), c.blurredShown);
    EXPECT_NEAR(Param(MaterialOf(rim), W::kFadeSemantic)[0], c.fading, 1e-6f);
    EXPECT_NEAR(Param(MaterialOf(spokes), W::kFadeSemantic)[0], c.plainSharp, 1e-6f) << "no FADING: 0";
    EXPECT_NEAR(Param(MaterialOf(disc), W::kFadeSemantic)[0], c.blurred, 1e-6f);
    EXPECT_NEAR(Param(MaterialOf(disc), W::kRadialSemantic)[0], c.blurred, 1e-6f);
    // The first two components stay 1 whatever the blur; only the last two change, and they jump
    // from start to end without values in between.
    EXPECT_EQ(Param(MaterialOf(band), W::kUvSemantics[1]), (std::vector<float>{1, 1, c.u, c.v}));
  }
}

TEST_F(BlurredWheelTest, ARepeatedBlurWritesNothingAndAResetLetsTheNextZeroThrough) {
  Build();
  using W = GCLib::BlurredWheel;
  wheel->SetBlur(0.0f);
  Sync();
  // Change the material behind the wheel's back: an unchanged blur must not overwrite it.
  const float marker[4] = {7, 0, 0, 0};
  // The fade semantic was declared first on Disc, so it has index 0. Only 4 bytes are written, the
  // one float the check reads.
  MaterialOf(disc)->SetParamByIndex(0, marker, 4);
  wheel->SetBlur(0.0f);
  Sync();
  EXPECT_FLOAT_EQ(Param(MaterialOf(disc), W::kFadeSemantic)[0], 7.0f);
  wheel->Reset();
  Sync();
  // After a reset the blur is -1, a value outside the range from 0 to 1, so any blur set next
  // differs from it and is written, 0 included.
  EXPECT_FLOAT_EQ(wheel->GetBlur(), -1.0f);
  // The marker is put back because the 0 expected below would otherwise prove nothing: the
  // material might already hold it.
  MaterialOf(disc)->SetParamByIndex(0, marker, 4);
  wheel->SetBlur(0.0f);
  Sync();
  EXPECT_FLOAT_EQ(Param(MaterialOf(disc), W::kFadeSemantic)[0], 0.0f);
  wheel->HideAll();
  Sync();
  EXPECT_TRUE(Hidden(rim));
  EXPECT_TRUE(Hidden(disc));
  // The last blur was 0 as well, so a plain comparison with it would drop this call and leave the
  // wheel hidden. Hiding must therefore make the wheel take the next blur as new.
  wheel->SetBlur(0.0f);
  Sync();
  EXPECT_FALSE(Hidden(rim)) << "shown again after hiding, at the same blur";
}

// The wheel holds the UV-shifted materials as it holds the faded ones, so a mesh swapped on the
// object cannot leave it queueing writes to a freed material.
TEST_F(BlurredWheelTest, TheWheelHoldsEachUvShiftedMaterialOnceAcrossSetUps) {
  Build();
  using W = GCLib::BlurredWheel;
  KIV::Material* shifted = MaterialOf(band);
  Sync();
  EXPECT_EQ(shifted->GetRefCount(), 4) << "the fixture's, the mesh's, the component's table's and the wheel's";
  // A second set-up that collected without releasing would leave the count at 5, and one more for
  // every further set-up.
  ASSERT_TRUE(wheel->Setup());
  EXPECT_EQ(shifted->GetRefCount(), 4) << "collected anew, the earlier hold let go";
  KIV::CMesh* bare = KIV::CMeshManager::Create("bare");
  band->SetMesh(bare);
  bare->Release();
  EXPECT_EQ(shifted->GetRefCount(), 3) << "the mesh's went";
  // The band no longer uses this material, yet the wheel still writes to the one it collected. Its
  // own count is what keeps that write valid until the next set-up.
  wheel->SetBlur(1.0f);
  Sync();
  EXPECT_EQ(Param(shifted, W::kUvSemantics[1]), (std::vector<float>{1, 1, 0.6f, 0.7f}));
}

// ---- wheel behaviours -------------------------------------------------------------------------------

TEST(BlurWheelRangeTest, CarAndBikeBlurFollowTheirSpeedRanges) {
  GCLib::BlurWheelBehaviour car;
  struct Case {
    float speed, blur;
  };
  // The car's blur rises from 0 at 20 to 1 at 65: 42.5 gives (42.5 - 20) / 45 = 0.5. The sign of
  // the speed does not count, and values outside the range are held at 0 or 1.
  for (const Case& c : {Case{20, 0}, Case{42.5f, 0.5f}, Case{65, 1}, Case{-65, 1}, Case{10, 0}, Case{200, 1}}) {
    EXPECT_NEAR(car.Evaluate(c.speed), c.blur, 1e-6f) << c.speed;
  }
  GCLib::BlurWheelBikeBehaviour::SpeedRange range;
  // The limits are turning speeds made from road speeds: 20 km/h is 5.556 m/s, and over a radius
  // of 0.342 m that is 16.24 rad/s; 40 km/h gives 32.49. The 1 is the level of detail from which
  // there is no blur, so -1 and 0 below still blur and 1 does not.
  range.Set(1, 20.0f * 1000 / 3600 / 0.342f, 40.0f * 1000 / 3600 / 0.342f);
  EXPECT_NEAR(range.Min, 16.24f, 0.005f);
  EXPECT_NEAR(range.Max, 32.49f, 0.005f);
  EXPECT_FLOAT_EQ(range.Evaluate(-1, 32.5f), 1.0f);
  EXPECT_NEAR(range.Evaluate(-1, 0.5f * (range.Min + range.Max)), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(range.Evaluate(1, 32.5f), 0.0f) << "at the level-of-detail limit: no blur";
  EXPECT_FLOAT_EQ(range.Evaluate(0, 32.5f), 1.0f);
  // Equal ends: a step at that speed, never an infinite scale.
  range.Set(1, 20.0f, 20.0f);
  // With equal ends the slope would divide by zero. The end itself belongs to the blurred side:
  // 19.9 gives 0 and 20.0 gives 1.
  EXPECT_FLOAT_EQ(range.Evaluate(-1, 19.9f), 0.0f);
  EXPECT_FLOAT_EQ(range.Evaluate(-1, 20.0f), 1.0f);
  // Not-a-number passes no ordinary range comparison, so it needs its own outcome; 0 keeps it out
  // of the materials.
  EXPECT_FLOAT_EQ(GCLib::ClampBlur(std::nanf("")), 0.0f);
}

class WheelBehaviourTest : public VehicleItemTest {
 protected:
  // Adds a behaviour, hands it the parameters as two parallel arrays of name hashes and texts, and
  // links it to the items. The items must exist by then, and the test calls AttachBehaviours
  // afterwards. Two behaviours in one component need different names, since links go by the id.
  GCLib::GraphicBehaviourInterface* Behaviour(KIV::uint32 classId, std::vector<const char*> items,
                                              std::vector<std::pair<const char*, const char*>> parameters = {},
                                              const char* name = "B") {
    std::vector<KIV::uint64> ids;
    std::vector<const char*> values;
    for (auto& p : parameters) {
      ids.push_back(Id(p.first));
      values.push_back(p.second);
    }
    GCLib::GraphicBehaviourInterface* b = component->AddBehaviour(classId, name, ids.data(), values.data(), int(ids.size()));
    for (const char* item : items) component->LinkBehaviourToGraphicItem(b->GetId(), Id(item));
    return b;
  }
  // A wheel of the item added to the wheel list (the fixture's by default).
  GCLib::VehicleWheelInput& Wheel(const char* item) { return Wheel(item, input); }
  // The reference points into the list itself, and growing the list may move its wheels; the tests
  // finish with one wheel before they add the next. The hash of the item's name is what ties a
  // wheel to its item.
  static GCLib::VehicleWheelInput& Wheel(const char* item, GCLib::BehaviourInputVehicle& to) {
    GCLib::VehicleWheelInput wheel;
    wheel.m_uiGraphicItemId = Id(item);
    to.m_Wheels.PushBack(wheel);
    return to.m_Wheels.Back();
  }
  // The object's local matrix is the spin by the angle about its local X axis, unscaled, at the origin.
  static void ExpectSpin(const KIV::CObject3d* object, float angle, const char* what);
  // One view only, so the level of detail in m_iRequestedLod[0] alone decides what moves.
  GCLib::BehaviourInputVehicle input{1};
};

void ExpectMatrix(const KIV::GMatrix& got, const float want[4][4], const char* what) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want[r][c], 1e-5f) << what << " [" << r << "][" << c << "]";
  }
}

void WheelBehaviourTest::ExpectSpin(const KIV::CObject3d* object, float angle, const char* what) {
  const float c = std::cos(angle), s = std::sin(angle);
  // Points are rows multiplied from the left, so a turn about X takes the Y axis to (0, c, s); the
  // sine has a plus sign in the second row and a minus sign in the third.
  const float spin[4][4] = {{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}};
  ExpectMatrix(Local(object), spin, what);
}

TEST_F(WheelBehaviourTest, ACarTyreSpinsScaledToThePhysicalRadiusAndTheBrakeMovesOnlyNearTheViewer) {
  KIV::CObject3d* tyre = Object("Tyre");
  KIV::CObject3d* brake = Object("Brake");
  Item("FL", GCLib::GraphicItem::kClassId, {{"Tyre", "TYRE", nullptr, 0}, {"Brake", "BRAKE", nullptr, 0}}, "WHEEL");
  auto* behaviour = Behaviour(GCLib::WheelBehaviour::kClassId, {"FL"});
  ASSERT_TRUE(component->AttachBehaviours());
  GCLib::VehicleWheelInput& w = Wheel("FL");
  w.m_fRotationAngle = 0.5f;
  w.m_fRadius = 0.4f;
  w.m_fGraphicWheelValue = 0.5f;
  const float centre[3] = {0.8f, 0.3f, 1.4f}, hub[3] = {0.7f, 0.35f, 1.4f};
  std::memcpy(w.m_Position, centre, sizeof centre);
  std::memcpy(w.m_Hub, hub, sizeof hub);
  // The suspension turns by 0.3 about Y. The expected brake shows it and the expected tyre does
  // not: the tyre takes only its spin, scale and centre.
  w.m_SuspensionMatrix.SetRotationY(0.3f);
  struct Case {
    KIV::int32 lod;
    bool brakeMoves;
  };
  // Levels -1 and 2 leave the brake alone and 3 moves it, while the tyre is expected to move in
  // all three.
  for (const Case& c : {Case{-1, false}, Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE(c.lod);
    const float rest[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The brake is put back to rest before each case, so an x of 0.7 can only come from the update
    // that follows.
    brake->SetLocalMatrix(rest);
    input.m_iRequestedLod[0] = c.lod;
    behaviour->Update(&input);
    Sync();
    // The scale is the physical radius over the graphic one, 0.4 / 0.5 = 0.8. It applies to the
    // turned axes but not to the centre in the last row.
    const float s = 0.8f, ca = std::cos(0.5f), sa = std::sin(0.5f);
    const float want[4][4] = {{s, 0, 0, 0}, {0, s * ca, s * sa, 0}, {0, -s * sa, s * ca, 0}, {0.8f, 0.3f, 1.4f, 1}};
    ExpectMatrix(Local(tyre), want, "tyre");
    EXPECT_EQ(brake->GetLocalMatrix()[12] == 0.7f, c.brakeMoves);
    if (c.brakeMoves) {
      EXPECT_NEAR(brake->GetLocalMatrix()[2], -std::sin(0.3f), 1e-6f) << "the steered wheel's frame";
    }
  }
}

TEST_F(WheelBehaviourTest, ABikeFollowsItsWheelsUnlessEveryViewIsTooFar) {
  KIV::CObject3d* chassis = Object("Chassis");
  KIV::CObject3d* bars = Object("Bars", {}, chassis);
  const float barsAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1.0f, 0.6f, 1};
  bars->SetLocalMatrix(barsAt);
  KIV::CObject3d* fork = Object("Fork", {}, bars);
  KIV::CObject3d* tyre = Object("Tyre", {}, fork);
  // The rear damper from the frame down to the swing arm, 0.3 m long at rest.
  KIV::CObject3d* shock = Object("Shock", {}, chassis);
  const float shockAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.9f, -0.3f, 1};
  shock->SetLocalMatrix(shockAt);
  KIV::CObject3d* shockEnd = Object("ShockEnd", {}, chassis);
  const float endAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.6f, -0.3f, 1};
  shockEnd->SetLocalMatrix(endAt);
  Item("Front", GCLib::GraphicItem::kClassId,
       {{"Bars", "HANDLE", nullptr, 0}, {"Fork", "FRONT_SUSP", nullptr, 0}, {"Tyre", "TYRE", nullptr, 0}}, "WHEEL");
  // The rear item has a damper but no tyre and no handlebar, so the behaviour must also cope with
  // a wheel that has only some of the parts.
  Item("Rear", GCLib::GraphicItem::kClassId, {{"Shock", "DAMPER", nullptr, 0}, {"ShockEnd", "DAMPER_DUMMY", nullptr, 0}}, "WHEEL");
  auto* behaviour = static_cast<GCLib::WheelBikeBehaviour*>(Behaviour(GCLib::WheelBikeBehaviour::kClassId, {"Front", "Rear"}));
  ASSERT_TRUE(component->AttachBehaviours());
  GCLib::VehicleWheelInput& front = Wheel("Front");
  front.m_fRotationAngle = 1.0f;
  const float hub[3] = {0.0f, -0.7f, 0.25f};
  std::memcpy(front.m_Hub, hub, sizeof hub);
  front.m_SuspensionMatrix.SetRotationY(0.2f);
  Wheel("Rear");

  struct Case {
    KIV::int32 lod;
    bool moves;
  };
  for (const Case& c : {Case{4, false}, Case{3, true}, Case{-1, true}}) {
    SCOPED_TRACE(c.lod);
    const float rest[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The tyre is set to the identity each time; a spin of 1.0 changes float 5 from 1 to cos(1) =
    // 0.54, which tells a moved tyre from an untouched one. Level 4 is too far, while 3 and -1 are
    // not.
    tyre->SetLocalMatrix(rest);
    input.m_iRequestedLod[0] = c.lod;
    behaviour->Update(&input);
    Sync();
    EXPECT_EQ(tyre->GetLocalMatrix()[5] != 1.0f, c.moves);
  }
  ASSERT_EQ(behaviour->GetBikeWheelCount(), 2);
  ExpectSpin(tyre, 1.0f, "tyre");
  KIV::GMatrix steer = KIV::GMatrix::IDENTITY;
  steer.SetRotationY(0.2f);
  const float bars2[4][4] = {{steer.m[0][0], steer.m[0][1], steer.m[0][2], 0},
                             {steer.m[1][0], steer.m[1][1], steer.m[1][2], 0},
                             {steer.m[2][0], steer.m[2][1], steer.m[2][2], 0},
                             {0, 1.0f, 0.6f, 1}};
  // The steering replaces the bars' turn but not their place: (0, 1, 0.6) from the rest matrix is
  // kept, or the bars would drop to the chassis origin.
  ExpectMatrix(Local(bars), bars2, "handlebar: the steering with its own place");
  EXPECT_FLOAT_EQ(fork->GetLocalMatrix()[13], -0.7f) << "the fork slides to the hub";

  // The swing arm end drops 0.15 m: the damper stretches by half along its axis.
  const float lower[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.45f, -0.3f, 1};
  shockEnd->SetLocalMatrix(lower);
  // The last case left the level of detail at -1, so this update and the next still move the bike.
  behaviour->Update(&input);
  Sync();
  // The damper reaches from y = 0.9 to 0.45, which is 0.45 long against 0.3 at rest, so it is
  // scaled by 1.5. Its own place at 0.9 is not scaled.
  EXPECT_NEAR(shock->GetLocalMatrix()[5], 1.5f, 1e-5f);
  EXPECT_NEAR(shock->GetLocalMatrix()[13], 0.9f, 1e-5f) << "the damper stays mounted";
  // Both ends in one point: the rest pose, no division by zero.
  const float onTop[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.9f, -0.3f, 1};
  // The length is now 0 and there is no direction to aim along, so the damper falls back to its
  // rest matrix, with float 5 back at 1.
  shockEnd->SetLocalMatrix(onTop);
  behaviour->Update(&input);
  Sync();
  EXPECT_FLOAT_EQ(shock->GetLocalMatrix()[5], 1.0f);
  EXPECT_TRUE(std::isfinite(shock->GetLocalMatrix()[0]));
}

TEST_F(WheelBehaviourTest, ABikeWheelListInAnotherOrderStillMovesEachTyreWithItsOwnWheel) {
  KIV::CObject3d* frontTyre = Object("FrontTyre");
  KIV::CObject3d* rearTyre = Object("RearTyre");
  Item("Front", GCLib::GraphicItem::kClassId, {{"FrontTyre", "TYRE", nullptr, 0}}, "WHEEL");
  Item("Rear", GCLib::GraphicItem::kClassId, {{"RearTyre", "TYRE", nullptr, 0}}, "WHEEL");
  auto* behaviour = Behaviour(GCLib::WheelBikeBehaviour::kClassId, {"Front", "Rear"});
  ASSERT_TRUE(component->AttachBehaviours());
  Wheel("Front").m_fRotationAngle = 0.3f;
  Wheel("Rear").m_fRotationAngle = 1.1f;
  behaviour->Update(&input);
  Sync();
  ExpectSpin(frontTyre, 0.3f, "front, listed first");
  ExpectSpin(rearTyre, 1.1f, "rear, listed second");
  // The same wheels listed the other way round.
  input.m_Wheels.Clear();
  // The list has two wheels as before, so the count alone would not show the change; the behaviour
  // has to match each wheel to its part by the item id in it.
  Wheel("Rear").m_fRotationAngle = 2.0f;
  Wheel("Front").m_fRotationAngle = 0.7f;
  behaviour->Update(&input);
  Sync();
  ExpectSpin(frontTyre, 0.7f, "front, listed second");
  ExpectSpin(rearTyre, 2.0f, "rear, listed first");
}

// The wheel behaviours keep their parts' objects and controllers between frames: a controller an
// object replaced must not be written through, and an object removed from the component (freed once
// nothing else holds it) must leave the parts before the next store (both caught by the address
// sanitizer, and by the part counts and stored matrices).
TEST_F(WheelBehaviourTest, WheelPartsFollowARemovedObjectAndAReplacedController) {
  auto onlyHeldByComponent = [this](const char* name) {
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
    component->AddObject3d(object, name);
    // With the creation count gone the component's is the only one the test leaves, so
    // RemoveObject3d can free the object. The returned pointer may be followed only until then.
    object->Release();
    return object;
  };
  KIV::CObject3d* tyre = Object("Tyre");
  onlyHeldByComponent("Bars");
  Item("Front", GCLib::GraphicItem::kClassId, {{"Tyre", "TYRE", nullptr, 0}, {"Bars", "HANDLE", nullptr, 0}}, "WHEEL");
  KIV::CObject3d* carTyre = onlyHeldByComponent("CarTyre");
  Item("FL", GCLib::GraphicItem::kClassId, {{"CarTyre", "TYRE", nullptr, 0}}, "WHEEL");
  auto* bike = static_cast<GCLib::WheelBikeBehaviour*>(Behaviour(GCLib::WheelBikeBehaviour::kClassId, {"Front"}));
  auto* car = static_cast<GCLib::WheelBehaviour*>(Behaviour(GCLib::WheelBehaviour::kClassId, {"FL"}, {}, "Car"));
  ASSERT_TRUE(component->AttachBehaviours());
  Wheel("Front");
  // Each its own wheel list, so that neither collects again for a wheel count it has no item for.
  GCLib::BehaviourInputVehicle carInput{1};
  Wheel("FL", carInput);
  auto step = [&](float angle) {
    input.m_Wheels[0].m_fRotationAngle = angle;
    carInput.m_Wheels[0].m_fRotationAngle = angle;
    bike->Update(&input);
    car->Update(&carInput);
    Sync();
  };
  step(0.4f);
  ASSERT_EQ(bike->GetBikeWheelCount(), 1);
  EXPECT_EQ(bike->GetBikeWheel(0).steering.Count(), 1);
  ASSERT_EQ(car->GetWheelPartCount(), 1);
  EXPECT_EQ(car->GetWheelParts(0).tyre.object, carTyre);

  // No item changes: the parts are kept, and each store asks the object for its controller.
  ASSERT_TRUE(tyre->RemoveController(GCLib::BufferController::kClassId));
  ASSERT_TRUE(carTyre->RemoveController(GCLib::BufferController::kClassId));
  step(0.9f);
  // Both tyres are still in the component here, so both may be read; from the removals below only
  // the first may, as the fixture holds it.
  for (const KIV::CObject3d* object : {tyre, carTyre}) {
    SCOPED_TRACE(object->GetName());
    ASSERT_NE(GCLib::GetBufferController(object), nullptr) << "the tyre got a controller again";
    ExpectSpin(object, 0.9f, "the tyre spins through its new controller");
  }

  ASSERT_TRUE(component->RemoveObject3d(Id("Bars")));
  ASSERT_TRUE(component->RemoveObject3d(Id("CarTyre")));
  // This update must first drop the removed parts and only then store matrices; in the other order
  // it would write to freed objects.
  step(1.3f);
  EXPECT_EQ(bike->GetBikeWheel(0).steering.Count(), 0) << "the removed handlebar is no longer a part";
  EXPECT_EQ(car->GetWheelParts(0).tyre.object, nullptr) << "the removed tyre is no longer kept";
  ExpectSpin(tyre, 1.3f, "the tyre left spins on");
}

// Collecting the parts again after an item change must not take the pose last stored for the rest
// pose: a stretched damper would stretch again from its stretched length. Its twin, whose items did
// not change, shows what the damper must hold.
TEST_F(WheelBehaviourTest, ADamperKeepsItsRestPoseWhenAnotherObjectLeavesItsItem) {
  KIV::CObject3d* chassis = Object("Chassis");
  Object("Bars", {}, chassis);
  struct Rig {
    KIV::CObject3d* shock;
    KIV::CObject3d* end;
  };
  auto rig = [&](const char* item, const char* shockName, const char* endName, bool withBars) {
    const Rig r{Object(shockName, {}, chassis), Object(endName, {}, chassis)};
    const float shockAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.9f, -0.3f, 1};
    const float endAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.6f, -0.3f, 1};
    r.shock->SetLocalMatrix(shockAt);
    r.end->SetLocalMatrix(endAt);
    std::vector<GraphicItemObjectDesc> objects = {{shockName, "DAMPER", nullptr, 0}, {endName, "DAMPER_DUMMY", nullptr, 0}};
    // Only the first rig has the handlebar in its item, so removing Bars changes that item alone
    // and leaves the twin as the measure.
    if (withBars) objects.push_back({"Bars", "HANDLE", nullptr, 0});
    Item(item, GCLib::GraphicItem::kClassId, objects, "WHEEL");
    return r;
  };
  const Rig changed = rig("Rear", "Shock", "ShockEnd", true);
  const Rig twin = rig("Twin", "TwinShock", "TwinEnd", false);
  auto* bike = Behaviour(GCLib::WheelBikeBehaviour::kClassId, {"Rear"});
  auto* twinBike = Behaviour(GCLib::WheelBikeBehaviour::kClassId, {"Twin"}, {}, "Twin");
  ASSERT_TRUE(component->AttachBehaviours());
  Wheel("Rear");
  GCLib::BehaviourInputVehicle twinInput{1};
  Wheel("Twin", twinInput);
  auto step = [&](float endY) {
    const float endAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, endY, -0.3f, 1};
    // Both ends are set to the same place in each step, so the two dampers can differ only through
    // the collecting that the removal causes.
    changed.end->SetLocalMatrix(endAt);
    twin.end->SetLocalMatrix(endAt);
    bike->Update(&input);
    twinBike->Update(&twinInput);
    Sync();
  };
  step(0.6f);  // the records are made at rest
  step(0.45f);
  ASSERT_NEAR(changed.shock->GetLocalMatrix()[5], 1.5f, 1e-5f) << "stretched before the change";

  ASSERT_TRUE(component->RemoveObject3d(Id("Bars")));
  // The first height repeats the one before the removal, so only the new collecting could change
  // the damper. The second moves the end: 0.9 - 0.5 = 0.4 over the rest length 0.3 gives 4/3.
  for (float endY : {0.45f, 0.5f}) {
    SCOPED_TRACE(endY);
    step(endY);
    ExpectMatrix(Local(changed.shock), Local(twin.shock).m, "the damper as its twin");
  }
  EXPECT_NEAR(changed.shock->GetLocalMatrix()[5], 4.0f / 3.0f, 1e-5f);
}

TEST_F(WheelBehaviourTest, SixVibratingBonesMoveOnlyTheFirstFourTheFourthByFourTimesTheFirst) {
  std::vector<GraphicItemObjectDesc> bones;
  std::vector<KIV::CObject3d*> objects;
  const char* names[] = {"B0", "B1", "B2", "B3", "B4", "B5"};
  for (const char* name : names) {
    objects.push_back(Object(name));
    bones.push_back({name, "", nullptr, 0});
  }
  Item("Mirror", GCLib::GraphicItem::kClassId, bones);
  auto* behaviour = static_cast<GCLib::VibrationBehaviour*>(
      Behaviour(GCLib::VibrationBehaviour::kClassId, {"Mirror"}, {{"m_Frequency", "30"}, {"m_Amplitude", "0.02"}}));
  ASSERT_TRUE(component->AttachBehaviours());
  ASSERT_EQ(behaviour->GetRecordCount(), 1);
  const auto& record = behaviour->GetRecord(0);
  EXPECT_EQ(record.m_uiBoneCount, 6u);
  EXPECT_FLOAT_EQ(record.m_Frequency, 30.0f);
  // The phase differs from record to record, so the test checks only that it lies from 0 up to but
  // not including 1, and then reads it back to work out the expected angle.
  EXPECT_GE(record.m_Phase, 0.0f);
  EXPECT_LT(record.m_Phase, 1.0f);
  input.m_fTime = 0.37f;
  behaviour->Update(&input);
  Sync();
  // All bones share one swing, sin(time * frequency + phase) * amplitude, here sin(11.1 + phase) *
  // 0.02, so it never exceeds 0.02 radians for the first bone.
  const float amp = std::sin(0.37f * 30.0f + record.m_Phase) * 0.02f;
  for (int i = 0; i < 6; ++i) {
    const float angle = std::atan2(objects[size_t(i)]->GetLocalMatrix()[6], objects[size_t(i)]->GetLocalMatrix()[5]);
    // Bone 0 turns by one swing, bone 3 by four. Bones 4 and 5 are counted in the record but stay
    // at rest.
    EXPECT_NEAR(angle, i < 4 ? (i + 1) * amp : 0.0f, 1e-5f) << "bone " << i;
  }
}

// A bone removed from the component is freed once nothing holds it: the behaviour finds its bones again
// at its next update, the others moving up a place with the rest they had, rather than store through
// the freed one (the address sanitizer sees it).
TEST_F(WheelBehaviourTest, ARemovedVibratingBoneIsLetGoAndTheNextOnesMoveUpWithTheirRests) {
  std::vector<GraphicItemObjectDesc> bones;
  std::vector<KIV::CObject3d*> objects;
  for (const char* name : {"B0", "B1", "B2", "B3", "B4"}) {
    objects.push_back(Object(name));
    bones.push_back({name, "", nullptr, 0});
  }
  // B4, not moved until B0 goes, rests turned: it must take its own local matrix as its rest.
  const float tilt = 0.25f;
  KIV::GMatrix turned;
  KIV::GMatrix::FromUnitAxisAngle(KIV::GVector3{1, 0, 0}, turned, tilt);
  // The turn is set before AttachBehaviours. B4 is fifth in the row, past the four that move, so
  // the first update leaves it exactly like this.
  objects[4]->SetLocalMatrix(&turned.m[0][0]);
  Item("Mirror", GCLib::GraphicItem::kClassId, bones);
  auto* behaviour = static_cast<GCLib::VibrationBehaviour*>(
      Behaviour(GCLib::VibrationBehaviour::kClassId, {"Mirror"}, {{"m_Frequency", "30"}, {"m_Amplitude", "0.02"}}));
  ASSERT_TRUE(component->AttachBehaviours());
  const float phase = behaviour->GetRecord(0).m_Phase;
  input.m_fTime = 0.37f;
  behaviour->Update(&input);
  Sync();
  // Makes sure the first entry is B0 before its count goes: releasing another object here would
  // free one that the checks below still read.
  ASSERT_EQ(owned[0], objects[0]);
  owned[0]->Release();  // the component's and the behaviour's counts are left
  owned.erase(owned.begin());
  ASSERT_TRUE(component->RemoveObject3d(Id("B0")));
  input.m_fTime = 0.52f;
  behaviour->Update(&input);
  Sync();
  EXPECT_EQ(behaviour->GetRecord(0).m_uiBoneCount, 4u);
  const float amp = std::sin(0.52f * 30.0f + phase) * 0.02f;
  // The loop starts at 1 because objects[0] is freed. B1 to B4 now stand in places 0 to 3 and turn
  // by one to four swings. B1 to B3 must start from their first rest, not from the turn of the
  // update before, or that old swing would be added; B4 adds its 0.25.
  for (int i = 1; i < 5; ++i) {
    const float angle = std::atan2(objects[size_t(i)]->GetLocalMatrix()[6], objects[size_t(i)]->GetLocalMatrix()[5]);
    EXPECT_NEAR(angle, (i == 4 ? tilt : 0.0f) + float(i) * amp, 1e-5f) << "bone " << i << ", now in place " << i - 1;
  }
}

// Whether the wipers' item is linked to their behaviour or only found in the component.
class WiperArmTest : public WheelBehaviourTest, public ::testing::WithParamInterface<bool> {};

// A removed wiper arm is freed once nothing holds it: the behaviour lets it go at its next update and
// keeps turning the other, its item linked or not.
TEST_P(WiperArmTest, ARemovedWiperArmIsLetGoAndTheOtherKeepsTurning) {
  KIV::CObject3d* left = Object("ArmL");
  Object("ArmR");
  Item("Wipers", GCLib::GraphicItem::kClassId, {{"ArmL", "LEFT", nullptr, 0}, {"ArmR", "RIGHT", nullptr, 0}});
  std::vector<const char*> links;
  // Without a link the behaviour has to find the wipers' item in the component by itself; both
  // ways must notice the removal.
  if (GetParam()) links.push_back("Wipers");
  auto* wipers = static_cast<GCLib::WiperBehaviour*>(Behaviour(GCLib::WiperBehaviour::kClassId, links));
  ASSERT_TRUE(component->AttachBehaviours());
  ASSERT_TRUE(wipers->HasArm(0) && wipers->HasArm(1));
  input.m_WiperAngles[0] = 0.3f;
  input.m_WiperAngles[1] = -0.2f;
  wipers->Update(&input);
  Sync();
  ExpectMatrix(Local(left), GCLib::RotateLocal(KIV::GVector3{0, 1, 0}, 0.3f, KIV::GMatrix::IDENTITY).m, "left");
  // ArmR was the last object made, so it is the last entry; the left arm keeps the fixture's count
  // and can be read to the end.
  owned.back()->Release();  // the component's and the behaviour's counts are left
  owned.pop_back();
  ASSERT_TRUE(component->RemoveObject3d(Id("ArmR")));
  input.m_WiperAngles[0] = 0.6f;
  wipers->Update(&input);
  Sync();
  EXPECT_TRUE(wipers->HasArm(0));
  EXPECT_FALSE(wipers->HasArm(1));
  // The angle is applied to the rest matrix, not to the last pose: after 0.3 and then 0.6 the arm
  // stands at 0.6, not 0.9.
  ExpectMatrix(Local(left), GCLib::RotateLocal(KIV::GVector3{0, 1, 0}, 0.6f, KIV::GMatrix::IDENTITY).m, "left again");
}

INSTANTIATE_TEST_SUITE_P(Links, WiperArmTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Linked" : "Unlinked"; });

// Whether the disc's removal is followed by the component's reset or by the bike's next update.
class RemovedBlurredDiscTest : public WheelBehaviourTest, public ::testing::WithParamInterface<bool> {};

// A blurred disc removed from the component is freed with it: the bike's blur collects its wheel again
// at its next update rather than hide the freed disc, and still shows the rim. The component resets
// every behaviour, a disabled one too: a reset between the removal and the next update must not show
// or hide the freed disc either.
TEST_P(RemovedBlurredDiscTest, TheDiscIsLetGoAndTheRimStillShows) {
  const bool reset = GetParam();
  KIV::CObject3d* rim = Object("Rim");
  Object("Disc");
  Item("Front", GCLib::BlurredWheel::kClassId, {{"Rim", "SHARP", nullptr, 0}, {"Disc", "BLURRED", nullptr, 0}});
  auto* blur = static_cast<GCLib::BlurWheelBikeBehaviour*>(Behaviour(GCLib::BlurWheelBikeBehaviour::kClassId, {"Front"}));
  ASSERT_TRUE(component->AttachBehaviours());
  // The wheel belongs to the component and survives the removal of one of its objects, so this
  // pointer stays good for the counts checked at the end.
  GCLib::BlurredWheel* wheel = blur->GetBlurredWheel(0);
  ASSERT_NE(wheel, nullptr);
  GCLib::VehicleWheelInput& w = Wheel("Front");
  w.m_fRotationSpeed = 100.0f;
  // The speed of 100 blurs the wheel fully, which hides the rim. Starting from a hidden rim makes
  // the last check mean something, as only a real show can bring it back.
  blur->Update(&input);
  Sync();
  ASSERT_TRUE(Hidden(rim)) << "fully blurred";
  owned.back()->Release();  // the component's count is left
  owned.pop_back();
  ASSERT_TRUE(component->RemoveObject3d(Id("Disc")));
  if (reset) {
    // This way the blur behaviour gets no update after the removal, so the reset itself has to
    // drop the disc before it shows or hides anything.
    component->Reset();
  } else {
    w.m_fRotationSpeed = 0.0f;
    blur->Update(&input);
  }
  Sync();
  // Both ways must end alike: the disc gone from the wheel's list and the rim still in it.
  EXPECT_EQ(wheel->GetBlurredCount(), 0);
  EXPECT_EQ(wheel->GetSharpCount(), 1);
  EXPECT_FALSE(Hidden(rim)) << (reset ? "a reset shows the sharp rim" : "still shown at rest");
}

INSTANTIATE_TEST_SUITE_P(Then, RemovedBlurredDiscTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Reset" : "Update"; });

TEST(ItemClassTextTest, WrittenIdentifiersAreTheClassAndNamesAreHashed) {
  EXPECT_EQ(GCLib::ItemClassIdOfText("0xB22F6F68"), GCLib::BlurredWheel::kClassId);
  EXPECT_EQ(GCLib::ItemClassIdOfText("0x8a2de0a8"), GCLib::DetachableParticleItem::kRegistryKey);
  EXPECT_EQ(GCLib::ItemClassIdOfText("GCLib::Thing"), KIV::Hash32("GCLib::Thing"));
  // Text starting with 0x is read as a number, in either letter case, as long as it fits 32 bits.
  // These nine digits do not, so the text is hashed as a name instead of being cut short.
  EXPECT_EQ(GCLib::ItemClassIdOfText("0x123456789"), KIV::Hash32("0x123456789")) << "more than 32 bits is a name";
  // Each of these keys must be registered. One of them, 0x8A2DE0A8, is a registry key only: the
  // item made from it answers the plain detachable class 0x7C907942, while the others answer their
  // own key.
  for (KIV::uint32 id : {0x8F9287FBu, 0x5B1A38A2u, 0x7C907942u, 0x8A2DE0A8u, 0xB22F6F68u}) {
    std::unique_ptr<GCLib::GraphicItem> item(GCLib::GetGraphicItemRegistry().Create(id));
    ASSERT_NE(item, nullptr) << std::hex << id;
    EXPECT_EQ(item->GetClassId(), id == 0x8A2DE0A8u ? 0x7C907942u : id);
  }
}

}  // namespace vehicle_items
