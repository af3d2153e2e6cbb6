/*
 * Drives what a vehicle and its rider look like: material colours, detachable parts, occluder
 * boxes, hiding near the camera, checkpoint particles and dirt on the suit. The behaviours gather
 * their objects or material targets in Attach, once the base class has accepted the component, and
 * change them later from Update, Reset or an event. Material values and hidden marks go out
 * through queue and buffer helpers instead of straight to the objects. Much of the work is skipped
 * while the input has not changed, so counters, last values and flags decide whether a change is
 * seen at all.
 */
#include "gclib/vehiclebehaviours/VehicleLookBehaviours.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/DetachableItem.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/Particle.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "vehicle/dirt/DirtComponent.h"
#include "physics/data/Terrain.h"
#include "physics/terrain/Terrain.h"
#include "physics/wheels/Wheel.h"

namespace GCLib {

namespace {

// These three pointers are set during static initialisation, which builds the descriptions at
// start-up.
const KIV::Metadata::Class* const g_occlusionConfig = OcclusionBehaviour::Config::GetMetadata();
const KIV::Metadata::Class* const g_occluderInfo = OcclusionBehaviour::OccluderInfo::GetMetadata();
const KIV::Metadata::Class* const g_occluderArray = OcclusionBehaviour::OccluderInfoArray::GetMetadata();

// The order is shared with m_Targets, m_Colours and ColorBehaviour::Update: 0 to 3 are colours of
// four floats, 4 and 5 single floats. A reorder here has to be followed there.
const char* const kColourParams[ColorBehaviour::kParamCount] = {"DIFFUSE",      "AMBIENT",          "SPECULAR",
                                                                 "FADING_COLOR", "ENV_REFLECTIVITY", "FADING_RATIO"};

const KIV::LogContext& VehicleLookLog() {
  static const KIV::LogContext log("/GCLib/VehicleBehaviours");
  return log;
}

// The colour constants the rider's dirt zones name ("GraphicColours/RiderMud"), packed red in the
// low byte, alpha in the high one.
struct GraphicColours {
  static KIV::Metadata::Class* GetMetadata() {
    // The 2 matches the two properties added below; OccluderInfoArray, which adds none, passes 0.
    return DescribeClass<GraphicColours, 2>(
        {"GraphicColours", nullptr, CObjectId::ValueOfName("GraphicColours"), "ClassID"}, [](ClassProperties& p) {
          p.Add<GColor>("RiderMud", offsetof(GraphicColours, RiderMud), sizeof(KIV::uint32));
          p.Add<GColor>("RiderDust", offsetof(GraphicColours, RiderDust), sizeof(KIV::uint32));
        });
  }
  // Read from the low byte up, 0xFF1E3A4A is red 0x4A (74), green 0x3A (58), blue 0x1E (30) and
  // alpha 0xFF.
  KIV::uint32 RiderMud = 0xFF1E3A4Au;
  KIV::uint32 RiderDust = 0xFF668599u;
};

// Published on first use: the global registry may not exist yet while start-up objects are built.
void PublishColourConstants() {
  // Static because its address is handed to the registry. The second static makes AddEntry run
  // once, however many zones are parsed.
  static GraphicColours colours;
  static const bool published =
      KIV::MetadataRegistry::GetInstance()->AddEntry("GraphicColours", &colours, GraphicColours::GetMetadata());
  (void)published;
}

KIV::uint32 SemanticOf(const char* name) {
  KIV::uint32 semantic = 0;
  KIV::MaterialParamsRegistry::SemanticFromName(name, semantic);
  return semantic;
}

// The object's local matrix (pending or its own) through every parent.
KIV::GMatrix WorldMatrixOf(const KIV::CObject3d* object) {
  KIV::GMatrix m;
  ComputeWorldMatrix(m, object);
  return m;
}

// The object's own box, else the boxes of its meshes (every level of a model) merged; false when it
// has neither.
bool LocalBox(const KIV::CObject3d* object, float lo[3], float hi[3]) {
  // The outputs are written only when the result is true, so a caller must test it or set them
  // beforehand.
  if (object->HasBoundingBox()) {
    for (int k = 0; k < 3; ++k) lo[k] = object->GetBoundingBoxMin()[k], hi[k] = object->GetBoundingBoxMax()[k];
    return true;
  }
  KIV::CAABoundingBox merged;
  for (int m = 0; m < object->GetMeshCount(); ++m) {
    if (const KIV::CMesh* mesh = object->GetMeshAt(m)) merged.Merge(mesh->GetBoundingBox());
  }
  if (merged.IsEmpty()) return false;
  for (int k = 0; k < 3; ++k) lo[k] = merged.GetMin()[k], hi[k] = merged.GetMax()[k];
  return true;
}

// The bounding sphere's radius, else half the diagonal of the object's box.
float BoundingRadius(const KIV::CObject3d* object) {
  // The fourth value of the sphere is its radius, the first three its centre. Zero, negative and
  // NaN radii fall through to the box.
  const float radius = object->GetLocalBoundingSphere()[3];
  if (radius > 0.0f) return radius;
  float lo[3], hi[3];
  if (!LocalBox(object, lo, hi)) return 0.0f;
  const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  // A box of 2 by 2 by 1 gives 0.5 * sqrt(9) = 1.5. The result is 0 when there is neither a sphere
  // nor a box.
  return 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
}

// With row vectors the translation sits in the fourth row, not in the fourth column.
KIV::GVector3 WorldPosition(const KIV::GMatrix& m) { return KIV::GVector3{m.m[3][0], m.m[3][1], m.m[3][2]}; }

// The camera's local matrix times its parents' (row vectors).
KIV::GVector3 CameraWorldPosition(const KIV::CCamera* camera) {
  KIV::GMatrix world = KIV::GMatrix::IDENTITY;
  std::memcpy(world.m, camera->GetLocalMatrix(), sizeof(world.m));
  for (const KIV::CCamera* parent = camera->GetParent(); parent != nullptr; parent = parent->GetParent()) {
    KIV::GMatrix local;
    std::memcpy(local.m, parent->GetLocalMatrix(), sizeof(local.m));
    world.MultiplyInPlace(local);
  }
  return WorldPosition(world);
}

}  // namespace

// ---- colours -------------------------------------------------------------------------------------

const char* ColorBehaviour::ParamName(int i) { return i >= 0 && i < kParamCount ? kColourParams[i] : ""; }

ColorBehaviour::~ColorBehaviour() = default;

// A repeated call returns before Reset, so colours already taken from an input are not put back to
// white.
bool ColorBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  Reset();
  return true;
}

// Rebuilds the lists from nothing, so it can run again after the items change. A parameter's name
// serves twice: as the tag an item must carry and as the semantic sought in its materials. An item
// with several of the tags lands in several lists.
void ColorBehaviour::Collect() {
  for (auto& list : m_Targets) list.Clear();
  for (int i = GetGraphicItemCount() - 1; i >= 0; --i) {
    const GraphicItem* item = GetGraphicItem(i);
    for (int p = 0; p < kParamCount; ++p) {
      if (!item->HasTag(KIV::Hash64(kColourParams[p]))) continue;
      m_Targets[p].Collect(item, SemanticOf(kColourParams[p]));
    }
  }
}

// Puts back the held values without queueing them; the materials change at the next Update that
// sees a different counter.
void ColorBehaviour::Reset() {
  Collect();
  for (auto& colour : m_Colours) {
    for (float& c : colour) c = 1.0f;
  }
  m_fReflectivity = 1.0f;
  m_fFadingRatio = 0.0f;
}

// The vehicle's and the rider's inputs carry the same six values in unrelated types. The branches
// only pick the pointers, and the code after them serves both; other input classes are ignored.
void ColorBehaviour::Update(BehaviourInput* input) {
  if (input == nullptr) return;
  const float* ambient = nullptr;
  const float* diffuse = nullptr;
  const float* specular = nullptr;
  const float* fading = nullptr;
  float reflectivity = 1.0f, ratio = 0.0f;
  KIV::int32 counter = 0;
  if (input->GetClassId() == BehaviourInputVehicle::kClassId) {
    const auto* v = static_cast<const BehaviourInputVehicle*>(input);
    // The counter stands for the whole set of values: equal to the last one taken, nothing is
    // copied or queued. A writer that changes a colour without changing the counter is not
    // noticed.
    if (v->m_iChangeCounter == m_iCounter) return;
    ambient = v->m_Ambient, diffuse = v->m_Diffuse, specular = v->m_Specular, fading = v->m_FadingColour;
    reflectivity = v->m_fReflectivity, ratio = v->m_fFadingRatio, counter = v->m_iChangeCounter;
  } else if (input->GetClassId() == RiderBehaviourInput::kClassId) {
    const auto* r = static_cast<const RiderBehaviourInput*>(input);
    if (r->m_iChangeCounter == m_iCounter) return;
    ambient = r->m_Ambient, diffuse = r->m_Diffuse, specular = r->m_Specular, fading = r->m_FadingColour;
    reflectivity = r->m_fReflectivity, ratio = r->m_fFadingRatio, counter = r->m_iChangeCounter;
  } else {
    return;
  }
  // Diffuse goes to slot 0 and ambient to slot 1, the order of kColourParams, which differs from
  // the order of the variables above.
  std::memcpy(m_Colours[0], diffuse, sizeof(m_Colours[0]));
  std::memcpy(m_Colours[1], ambient, sizeof(m_Colours[1]));
  std::memcpy(m_Colours[2], specular, sizeof(m_Colours[2]));
  std::memcpy(m_Colours[3], fading, sizeof(m_Colours[3]));
  m_fReflectivity = reflectivity;
  m_fFadingRatio = ratio;
  m_iCounter = counter;
  for (int p = 0; p < 4; ++p) QueueEach(m_Targets[p], m_Colours[p], QueueMaterialVector4);
  QueueEach(m_Targets[4], m_fReflectivity, QueueMaterialFloat);
  QueueEach(m_Targets[5], m_fFadingRatio, QueueMaterialFloat);
}

// ---- attached parts ------------------------------------------------------------------------------

AttachPartBehaviour::~AttachPartBehaviour() { m_Items.Free(); }

bool AttachPartBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  for (GraphicItem* item : m_GraphicItems) {
    // The exact class is required because the static_cast below relies on it. Items whose Setup
    // fails are left out and get no Update or Reset from here.
    if (item->GetClassId() != DetachableItem::kClassId) continue;
    if (!item->Setup()) continue;
    m_Items.PushBack(static_cast<DetachableItem*>(item));
  }
  return true;
}

void AttachPartBehaviour::SetVehicle(CZL_BaseVehicle* vehicle) {
  m_pVehicle = vehicle;
  // Parts go back only when the vehicle is taken away; a direct change from one vehicle to another
  // leaves them as they are.
  if (vehicle == nullptr) {
    for (DetachableItem* item : m_Items) item->Reset();
  }
}

// Gives inverse(body) * displayed, the step that leads from the simulated body to the pose on
// screen. With no rotation, a body at x = 10 shown at x = 12 gives a translation of 2; equal poses
// give the identity.
KIV::GMatrix AttachPartBehaviour::Correction(const KIV::GMatrix& body, bool external, const KIV::GMatrix& displayed) {
  if (!external) return KIV::GMatrix::IDENTITY;
  // Rigid inverse: the transposed rotation and the translation taken back through it.
  KIV::GMatrix inverse = KIV::GMatrix::IDENTITY;
  // The transpose equals the inverse only for a pure rotation, so the body must carry no scale.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inverse.m[r][c] = body.m[c][r];
  }
  for (int c = 0; c < 3; ++c) {
    inverse.m[3][c] = -(body.m[3][0] * inverse.m[0][c] + body.m[3][1] * inverse.m[1][c] + body.m[3][2] * inverse.m[2][c]);
  }
  KIV::GMatrix out;
  inverse.Multiply(out, displayed);
  return out;
}

void AttachPartBehaviour::Update(BehaviourInput* input) {
  // Stays the identity without a vehicle, an input or physics, and for a vehicle that is not
  // remote; the parts are updated in those cases too.
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  if (m_pVehicle != nullptr && input != nullptr) {
    const CZL_PhysicsComponent* physics = m_pVehicle->GetPhysicsComponent();
    const bool external = m_pVehicle->GetConfig() != nullptr && m_pVehicle->GetConfig()->IsRemote();
    if (physics != nullptr && external) {
      const KIV::GMatrix& pose = physics->m_reference.m_pose;
      const KIV::GVector3& c = physics->m_vCM;
      const KIV::GVector3& p = physics->m_reference.m_position;
      // Just the rotation of the pose is copied; the translation row is worked out below from the
      // reference position.
      KIV::GMatrix body = KIV::GMatrix::IDENTITY;
      for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) body.m[r][k] = pose.m[r][k];
      }
      const float position[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) {
        // The reference position is taken as that of the centre of mass, so the body's origin is
        // that position less the centre's offset turned into world axes. With no rotation,
        // position (10, 1, 0) and offset (0, 0.5, 0) give an origin of (10, 0.5, 0).
        body.m[3][k] = position[k] - (c.x * pose.m[0][k] + c.y * pose.m[1][k] + c.z * pose.m[2][k]);
      }
      m = Correction(body, true, input->m_PhysicsMatrix);
    }
  }
  for (DetachableItem* item : m_Items) item->Update(m);
}

// ---- occluders -----------------------------------------------------------------------------------

KIV::Metadata::Class* OcclusionBehaviour::Config::GetMetadata() {
  using C = OcclusionBehaviour::Config;
  return DescribeClass<C, 2>(
      {"OcclusionBehaviour::Config", nullptr, CObjectId::ValueOfName("OcclusionBehaviour::Config"), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GVector3>("scale_", offsetof(C, scale_), sizeof(KIV::GVector3));
        p.Add<GVector3>("offset_", offsetof(C, offset_), sizeof(KIV::GVector3));
      });
}

KIV::Metadata::Class* OcclusionBehaviour::OccluderInfo::GetMetadata() {
  using C = OcclusionBehaviour::OccluderInfo;
  return DescribeClass<C, 2>(
      {"OcclusionBehaviour::OccluderInfo", nullptr, CObjectId::ValueOfName("OcclusionBehaviour::OccluderInfo"),
       "ClassID"},
      [](ClassProperties& p) {
        p.Add<GVector3>("halfExtents", offsetof(C, halfExtents), sizeof(KIV::GVector3));
        p.Add<GVector3>("relative", offsetof(C, relative), sizeof(KIV::GVector3));
      });
}

KIV::Metadata::Class* OcclusionBehaviour::OccluderInfoArray::GetMetadata() {
  using C = OcclusionBehaviour::OccluderInfoArray;
  // No property is published, so the description gives the type's name but no way to the occluders
  // in the list.
  return DescribeClass<C, 0>(
      {"OcclusionBehaviour::m_oOccluders", nullptr, CObjectId::ValueOfName("OcclusionBehaviour::m_oOccluders"),
       "ClassID"},
      [](ClassProperties&) {});
}

// The list is still empty here, so this Reset has no object to touch.
OcclusionBehaviour::OcclusionBehaviour() { Reset(); }

OcclusionBehaviour::~OcclusionBehaviour() {
  // An entry holds one reference to its occluder and one to its parent. The occluder leaves the
  // tree while this reference still keeps it alive, and is released after that.
  for (OccluderInfo& info : m_Occluders.oConfig) {
    if (info.occluder != nullptr && info.occluder->GetParent() != nullptr) info.occluder->Detach();
    if (info.occluder != nullptr) info.occluder->Release();
    KIV::SafeRelease(info.parent);
  }
  m_Occluders.oConfig.Free();
}

// Half extents used as scale factors suit a mesh that spans -1 to 1. A box 2 wide has a half
// extent of 1, and with a scale_.x of 1.5 the factor is 1.5. The offset is added as it stands, not
// scaled.
KIV::GMatrix OcclusionBehaviour::OccluderMatrix(const OccluderInfo& info) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  const KIV::GVector3& s = info.m_pConfig.scale_;
  m.m[0][0] = s.x * info.halfExtents.x;
  m.m[1][1] = s.y * info.halfExtents.y;
  m.m[2][2] = s.z * info.halfExtents.z;
  m.m[3][0] = info.relative.x + info.m_pConfig.offset_.x;
  m.m[3][1] = info.relative.y + info.m_pConfig.offset_.y;
  m.m[3][2] = info.relative.z + info.m_pConfig.offset_.z;
  return m;
}

bool OcclusionBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  static const KIV::uint64 kOcclusion = KIV::Hash64("OCCLUSION");
  static const KIV::uint64 kDimension = KIV::Hash64("DIMENSION");
  static const KIV::uint64 kParent = KIV::Hash64("PARENT");
  static const KIV::uint64 kLodVisibility = KIV::Hash64("LODVISIBILITY");
  static const KIV::uint64 kScale = KIV::Hash64("Scale");
  static const KIV::uint64 kOffset = KIV::Hash64("Offset");
  for (GraphicItem* item : m_GraphicItems) {
    KIV::CObject3d* occluder = item->FindObject3dById(kOcclusion);
    KIV::CObject3d* measured = item->FindObject3dById(kDimension);
    KIV::CObject3d* parent = item->FindObject3dById(kParent);
    // The first object is moved, the second measured and the third becomes the new parent. Were
    // the first and the third the same, the object would become its own child.
    if (occluder == nullptr || measured == nullptr || parent == nullptr || occluder == parent) {
      VehicleLookLog().Info("occlusion item \"%s\" lacks its \"OCCLUSION\", \"DIMENSION\" or \"PARENT\" object: skipped",
                            item->GetName().c_str());
      continue;
    }
    OccluderInfo info;
    // Without the parameters the entry keeps the defaults of Config.
    if (item->HasObjectParam(occluder, kScale)) info.m_pConfig.scale_ = item->GetObjectParam(occluder, kScale);
    if (item->HasObjectParam(occluder, kOffset)) info.m_pConfig.offset_ = item->GetObjectParam(occluder, kOffset);
    float size[3] = {0, 0, 0}, centre[3] = {0, 0, 0};
    float lo[3], hi[3];
    // When the measured object has no box, size and centre stay 0 and the occluder shrinks to a
    // point.
    if (LocalBox(measured, lo, hi)) {
      for (int k = 0; k < 3; ++k) {
        size[k] = hi[k] - lo[k];
        centre[k] = (hi[k] + lo[k]) * 0.5f;
      }
    }
    info.halfExtents = KIV::GVector3{size[0] * 0.5f, size[1] * 0.5f, size[2] * 0.5f};
    // The box's centre written as a translation; multiplied by the measured object's world matrix
    // it becomes the centre in world space.
    KIV::GMatrix centreMatrix = KIV::GMatrix::IDENTITY;
    centreMatrix.m[3][0] = centre[0], centreMatrix.m[3][1] = centre[1], centreMatrix.m[3][2] = centre[2];
    KIV::GMatrix boxWorld;
    centreMatrix.Multiply(boxWorld, WorldMatrixOf(measured));
    const KIV::GVector3 parentWorld = WorldPosition(WorldMatrixOf(parent));
    const KIV::GVector3 box = WorldPosition(boxWorld);
    // The difference is taken along the world axes, with y lowered by half the height: a centre at
    // 1.0, a parent at 0.2 and a half height of 0.5 give 0.3.
    info.relative = KIV::GVector3{box.x - parentWorld.x, box.y - parentWorld.y - info.halfExtents.y, box.z - parentWorld.z};
    // Degenerate boxes or transforms would put NaN into the render matrices.
    const float check = info.relative.x + info.relative.y + info.relative.z + info.halfExtents.x +
                        info.halfExtents.y + info.halfExtents.z + info.m_pConfig.scale_.x + info.m_pConfig.scale_.y +
                        info.m_pConfig.scale_.z + info.m_pConfig.offset_.x + info.m_pConfig.offset_.y +
                        info.m_pConfig.offset_.z;
    // One test covers all twelve values, since a NaN or an infinity survives the sum. It comes
    // before any reference is taken or object moved, so skipping the item leaves nothing to undo.
    if (!std::isfinite(check)) continue;
    // Taken before the Detach, because leaving the old parent may drop the last other reference to
    // the occluder.
    occluder->AddRef();
    if (occluder->GetParent() != nullptr) occluder->Detach();
    parent->AddChild(occluder);
    // Counted too: a reset puts the occluder back under it, also after the component let it go.
    HoldObject(parent);
    info.parent = parent;
    info.occluder = occluder;
    KIV::CObject3d* lodSource = item->FindObject3dById(kLodVisibility);
    // A dynamic_cast of null gives null, so an item without a "LODVISIBILITY" object needs no test
    // of its own.
    auto* lodOccluder = dynamic_cast<KIV::CLODModel3d*>(occluder);
    auto* lodVisibility = dynamic_cast<KIV::CLODModel3d*>(lodSource);
    if (lodOccluder != nullptr && lodVisibility != nullptr) {
      // The occluder's first level now ends where the third level of the other model does, so the
      // two ranges stay tied together.
      lodOccluder->SetLevelEndDistance(0, lodVisibility->GetLevelEndDistance(2));
    }
    const KIV::GMatrix placed = OccluderMatrix(info);
    occluder->SetLocalMatrix(&placed.m[0][0]);
    m_Occluders.oConfig.PushBack(info);
    VehicleLookLog().Info("occluder \"%s\" under \"%s\": half extents (%.2f, %.2f, %.2f) at (%.2f, %.2f, %.2f)",
                          occluder->GetName(), parent->GetName(), info.halfExtents.x, info.halfExtents.y,
                          info.halfExtents.z, info.relative.x, info.relative.y, info.relative.z);
  }
  return true;
}

// Undoes what others did to the occluders since Attach: another parent, the hidden flag, a changed
// matrix. The matrix comes from the stored extents and offsets; nothing is measured again.
void OcclusionBehaviour::Reset() {
  for (OccluderInfo& info : m_Occluders.oConfig) {
    if (info.occluder == nullptr || info.parent == nullptr) continue;
    if (info.occluder->GetParent() != info.parent) {
      // Detached from the foreign parent before it is added, so that it is not a child of two
      // objects.
      if (info.occluder->GetParent() != nullptr) info.occluder->Detach();
      info.parent->AddChild(info.occluder);
    }
    info.occluder->SetFlags(info.occluder->GetFlags() & ~KIV::CObject3d::kFlagHidden);
    WriteObjectMatrix(info.occluder, nullptr, OccluderMatrix(info));
  }
}

// ---- camera collision ----------------------------------------------------------------------------

AlphaOnCameraCollisionBehaviour::AlphaOnCameraCollisionBehaviour() : m_Subscription(&m_Listener) {
  m_uiExecutionFlags = IF_VISIBLE;
}

AlphaOnCameraCollisionBehaviour::~AlphaOnCameraCollisionBehaviour() {
  // Ends the subscription before the root is let go, so no camera change reaches a half-destroyed
  // behaviour.
  m_Subscription.UnsubscribeAll();
  HoldInstead(m_pRoot, nullptr);
}

// Can be called again after the base is attached: a root still missing is searched for once more
// and the threshold is worked out afresh. The result tells whether there is a root, not whether
// the base attached.
bool AlphaOnCameraCollisionBehaviour::Attach(GraphicComponentInterface* component) {
  if (!m_bAttached && !GraphicBehaviourInterface::Attach(component)) return false;
  if (m_pRoot == nullptr) {
    FindRoot();
    SetItemsChanged(false);  // the root found is the current items'
  }
  ComputeThreshold();
  return m_pRoot != nullptr;
}

// Besides holding the new root, this settles whether Update may replace it: a root from outside
// the items is pinned, while null or the items' own root is looked up again when the items change.
void AlphaOnCameraCollisionBehaviour::SetRootObject(KIV::CObject3d* root) {
  HoldInstead(m_pRoot, root);
  // The race gives the bike its own items' root: that one is still followed through their changes.
  m_bRootFromItems = root == nullptr || root == ItemsRoot();
}

// The first item in list order that has a "ROOT" object decides; null when none has one.
KIV::CObject3d* AlphaOnCameraCollisionBehaviour::ItemsRoot() const {
  static const KIV::uint64 kRoot = KIV::Hash64("ROOT");
  for (GraphicItem* item : m_GraphicItems) {
    if (KIV::CObject3d* found = item->FindObject3dById(kRoot)) return found;
  }
  return nullptr;
}

void AlphaOnCameraCollisionBehaviour::FindRoot() { HoldInstead(m_pRoot, ItemsRoot()); }

void AlphaOnCameraCollisionBehaviour::ComputeThreshold() {
  if (m_pRoot == nullptr) return;
  const float radius = BoundingRadius(m_pRoot);
  // Kept as a square so that IsInside can compare it with a squared distance: radius 2 and factor
  // 1 give 4. A radius that is not finite gives 0, and then no camera counts as inside for a limit
  // below 1.
  m_fThreshold = std::isfinite(radius) ? radius * radius * m_fRadiusFactor : 0.0f;
}

bool AlphaOnCameraCollisionBehaviour::IsInside(float d2) const {
  // Outside the threshold the value is 1; inside it falls as the camera nears the centre. For a
  // threshold of 4, a squared distance of 4 gives 1, 1 gives 1 / 4 = 0.25 and 0 gives 1 / 5 = 0.2,
  // so a lower limit asks for a closer camera. The added 1 keeps the divisor above 1.
  const float value = d2 >= m_fThreshold ? 1.0f : 1.0f / (m_fThreshold - d2 + 1.0f);
  return value <= m_fTransparencyLimit;
}

void AlphaOnCameraCollisionBehaviour::Update(BehaviourInput* input) {
  // A root given from elsewhere stays; one of the items may have left them.
  if (TakeItemsChanged() && m_bRootFromItems) {
    // Kept for the comparison alone and never dereferenced, as FindRoot may have let that object
    // go.
    KIV::CObject3d* held = m_pRoot;
    FindRoot();
    if (m_pRoot != held) ComputeThreshold();
  }
  if (input == nullptr || m_pRoot == nullptr) return;
  const KIV::GMatrix rootWorld = WorldMatrixOf(m_pRoot);
  const float* sphere = m_pRoot->GetLocalBoundingSphere();
  KIV::GVector3 local{sphere[0], sphere[1], sphere[2]};
  float lo[3], hi[3];
  // The same condition as in BoundingRadius, so the centre and the radius both come from the
  // sphere or both from the box. Written as a negation it also holds for a NaN radius.
  if (!(sphere[3] > 0.0f) && LocalBox(m_pRoot, lo, hi)) {
    local = KIV::GVector3{(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
  }
  KIV::GVector3 centre;
  KIV::GMatrix::TransformCoord(centre, local, rootWorld);
  for (int v = 0; v < input->m_iViewCount && v < BehaviourInput::kMaxViews; ++v) {
    const KIV::CCamera* camera = input->m_pViews[v];
    if (camera == nullptr) continue;
    const KIV::GVector3 eye = CameraWorldPosition(camera);
    const float dx = centre.x - eye.x, dy = centre.y - eye.y, dz = centre.z - eye.z;
    const KIV::uint8 flag = IsInside(dx * dx + dy * dy + dz * dz) ? 1 : 0;
    const bool changed = flag != m_LastFlags[v];
    if (changed) {
      VehicleLookLog().Info("view %d: the camera is %s \"%s\" (%.2f of %.2f)", v, flag != 0 ? "inside" : "outside",
                            m_pRoot->GetName(), dx * dx + dy * dy + dz * dz, m_fThreshold);
    }
    // Stored even when nothing is written below, so the next update compares with this one.
    m_LastFlags[v] = flag;
    // The view channel is the objects' hidden value, which the visibility behaviours write too: a
    // mark is written while the camera is inside, and taken back once when it leaves, so an owner's
    // own hiding is never undone.
    if (flag == 0 && !changed) continue;
    for (GraphicItem* item : m_GraphicItems) {
      for (int o = 0; o < item->GetObjectCount(); ++o) WriteBufferedValue(item->GetObject(o), v, flag);
    }
  }
}

// Only views that this behaviour marked are written, so hiding done by others is left alone.
void AlphaOnCameraCollisionBehaviour::Reset() {
  for (int v = 0; v < 2; ++v) {
    if (m_LastFlags[v] == 0) continue;
    m_LastFlags[v] = 0;
    for (GraphicItem* item : m_GraphicItems) {
      for (int o = 0; o < item->GetObjectCount(); ++o) WriteBufferedValue(item->GetObject(o), v, 0);
    }
  }
}

void AlphaOnCameraCollisionBehaviour::SetCameraManager(cameralib::CZL_CameraMng* manager) {
  // The same manager again keeps the existing subscription. Otherwise the old one ends first, so
  // the listener never hears two managers; null leaves it hearing none.
  if (manager == m_pCameraManager) return;
  m_Subscription.UnsubscribeAll();
  if (manager != nullptr) m_Subscription.Subscribe(&manager->GetListeners());
  m_pCameraManager = manager;
}

void AlphaOnCameraCollisionBehaviour::CameraListener::OnCameraChanged(
    const cameralib::CZL_CameraMng::CameraSwitchParams& params) {
  // The marks are taken back before the behaviour is switched off, so none outlives the camera
  // change. It comes on again just for the two photo mode cameras, and not at all for a component
  // with the custom flag.
  m_pOwner->Reset();
  m_pOwner->SetActive(false);
  GraphicComponentInterface* component = m_pOwner->GetComponent();
  if (component != nullptr && component->GetCustomFlag()) return;
  static const CObjectId kPhotoMode("PhotoMode_1");
  static const CObjectId kPhotoModeSet("PhotoModeSet");
  if (params.NewCameraName == kPhotoMode || params.NewCameraName == kPhotoModeSet) m_pOwner->SetActive(true);
}

// ---- checkpoint particles ------------------------------------------------------------------------

CheckpointsParticlesBehaviour::~CheckpointsParticlesBehaviour() {
  // Leaves the event first, so a checkpoint cannot walk lists that are being freed.
  m_Handler.Leave();
  for (Group& g : m_Groups) {
    g.emitters.Free();
    g.rates.Free();
  }
}

bool CheckpointsParticlesBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  m_Handler.Subscribe("Race/Checkpoint/CheckpointChallengeElement", CheckpointsCounter::CheckPointEventParams::GetMetadata());
  m_Handler.Bind(this, &CheckpointsParticlesBehaviour::OnCheckpoint);
  static const KIV::uint64 kSides[2] = {KIV::Hash64("LEFT"), KIV::Hash64("RIGHT")};
  // Emitters are taken from the first graphic item alone. Side 0 is left and side 1 right, the
  // order in which OnCheckpoint lists its positions.
  if (const GraphicItem* item = GetGraphicItem(0)) {
    for (int side = 0; side < 2; ++side) {
      KIV::CGrowableArray<KIV::CObject3d*> objects;
      item->CollectEntriesWithId(objects, kSides[side]);
      for (KIV::CObject3d* object : objects) {
        // The static_cast below relies on this exact class; other objects under the same
        // identifier are passed over.
        if (object == nullptr || object->GetClassID() != KIV::Particle::Emitter::kClassId) continue;
        auto* emitter = static_cast<KIV::Particle::Emitter*>(object);
        const KIV::Particle::EmitterParam& param = emitter->GetParameter();
        m_Groups[side].emitters.PushBack(emitter);
        // Two entries per emitter, rate and then spread, so emitter i owns entries 2 * i and 2 * i
        // + 1, as Update reads them.
        m_Groups[side].rates.PushBack(param.rate);
        m_Groups[side].rates.PushBack(param.spread);
        // Silent until a checkpoint is reached; the original rates have to be saved before this
        // replaces them.
        emitter->SetEmissionRate(0.0f, 0.0f);
      }
      objects.Free();
    }
  }
  SetActive(false);
  return true;
}

// Silences the emitters and moves them, but leaves starting them to Update. Rotation and scale are
// kept, since just the translation row of the local matrix changes.
void CheckpointsParticlesBehaviour::OnCheckpoint(CheckpointsCounter::CheckPointEventParams& params) {
  const KIV::GVector3* positions[2] = {&params.LeftPos, &params.RightPos};
  for (int side = 0; side < 2; ++side) {
    for (KIV::Particle::Emitter* emitter : m_Groups[side].emitters) {
      emitter->SetEmissionRate(0.0f, 0.0f);
      KIV::GMatrix m = ReadLocalMatrix(emitter);
      m.m[3][0] = positions[side]->x, m.m[3][1] = positions[side]->y, m.m[3][2] = positions[side]->z;
      // A position that is not finite leaves the emitter where it was.
      if (std::isfinite(m.m[3][0] + m.m[3][1] + m.m[3][2])) emitter->SetLocalMatrix(&m.m[0][0]);
    }
  }
  m_bJustMoved = true;
  SetActive(true);
}

void CheckpointsParticlesBehaviour::Update(BehaviourInput*) {
  // The first update after a checkpoint only clears the mark; the second restores the saved rates
  // and switches the behaviour off. One update thus lies between the move and the first emission,
  // and the rates then hold until the next checkpoint sets them to 0.
  if (!m_bJustMoved) {
    for (Group& g : m_Groups) {
      for (int i = 0; i < g.emitters.Count(); ++i) g.emitters[i]->SetEmissionRate(g.rates[2 * i], g.rates[2 * i + 1]);
    }
    SetActive(false);
  }
  m_bJustMoved = false;
}

namespace {

// The name the track's terrain gives the ground a wheel rolls on: its material record whose
// catalogue material is the wheel's terrain material ("" off the track's terrain).
const char* GroundName(const Physics::Wheel& wheel) {
  const CollisionLib::TerrainFollower* follower = wheel.GetTerrainFollower();
  const CollisionLib::Terrain* terrain = follower != nullptr ? follower->GetTerrain() : nullptr;
  if (terrain == nullptr || wheel.m_terrain == nullptr) return "";
  for (int i = 0; i < terrain->GetMaterialRecordCount(); ++i) {
    const CollisionLib::TerrainMaterial* record = terrain->GetMaterialRecord(i);
    // Matched by identifier, not by address; the first matching record wins. The name returned is
    // not a copy.
    if (record != nullptr && record->material != nullptr && record->material->id == wheel.m_terrain->material.id) {
      return record->physicsName;
    }
  }
  return "";
}

}  // namespace

// ---- rider dirt ----------------------------------------------------------------------------------

RiderDirtBehaviour::RiderDirtBehaviour() : m_Subscription(this) {}

RiderDirtBehaviour::~RiderDirtBehaviour() {
  // Comes first, so that no damage event reaches zones already deleted.
  m_Subscription.UnsubscribeAll();
  for (Zone* z : m_Zones) delete z;
  m_Zones.Free();
}

// Reads entries of the form key=value parted by '|', such as
// "ColorRef=GraphicColours/RiderMud|Semantic=DIFFUSE". Unknown keys and entries without '=' are
// passed over. The result is true once a known key is met, even if its value led to nothing.
bool RiderDirtBehaviour::ParseZone(const char* text, Zone& zone) {
  if (text == nullptr) return false;
  // The constants must be in the registry before a ColorRef query can find them.
  PublishColourConstants();
  bool any = false;
  const std::string all(text);
  size_t start = 0;
  // A trailing '|' leaves start equal to the length; substr accepts that and gives one last empty
  // entry, after which the loop ends.
  while (start <= all.size()) {
    size_t end = all.find('|', start);
    if (end == std::string::npos) end = all.size();
    const std::string entry = all.substr(start, end - start);
    start = end + 1;
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = entry.substr(0, eq);
    const std::string value = entry.substr(eq + 1);
    if (key == "ColorRef") {
      any = true;
      // White first, so a reference that finds nothing, or something other than a colour, leaves 1
      // in all four channels.
      for (float& c : zone.colour) c = 1.0f;
      KIV::MetadataQuery query(value.c_str(), nullptr);
      KIV::MetadataQueryResult result;
      const KIV::Metadata::Property* property = nullptr;
      if (query.Execute(result) && result.GetNumOfResults() > 0) property = result.GetProperty();
      if (property != nullptr &&
          property->GetTypeHandler() == KIV::Metadata::MetadataTypeHandler<KIV::GColor>::Instance()) {
        KIV::uint32 packed = 0;
        std::memcpy(&packed, result.GetResult(0), sizeof(packed));
        // k = 0 takes the low byte, red: 0xFF1E3A4A gives 74 / 255 = 0.290, then 0.227, 0.118 and
        // 1.
        for (int k = 0; k < 4; ++k) zone.colour[k] = static_cast<float>((packed >> (8 * k)) & 0xFFu) / 255.0f;
      }
    } else if (key == "Semantic") {
      any = true;
      // The name's hash with its top bit cleared is the fallback. The main semantic replaces it
      // only when its parameter takes four floats, the form Push queues.
      KIV::uint32 semantic = KIV::Hash32(value.c_str()) & 0x7FFFFFFFu;
      const KIV::uint32 main = KIV::MaterialParamsRegistry::Instance()->GetMainSemantic(semantic);
      KIV::MaterialParamsRegistry::ParamDesc desc;
      if (KIV::MaterialParamsRegistry::Instance()->FindParamDesc(main, desc) &&
          desc.type == KIV::MaterialParamsRegistry::kTypeFloat4) {
        semantic = main;
      }
      zone.semantic = semantic;
    }
    if (end == all.size()) break;
  }
  return any;
}

bool RiderDirtBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  for (int p = 0; p < GetParameterCount(); ++p) {
    const BehaviourParameter& parameter = GetParameterAt(p);
    // Parameters other than the execution flag stand for zones. A zone's identifier is used twice:
    // as the tag its items carry, and in SetSources to find the matching zone of the damage
    // component.
    if (parameter.m_Id == kExecutionFlagParam) continue;
    Zone* zone = new Zone();
    zone->id = parameter.m_Id;
    if (!ParseZone(parameter.m_Value.c_str(), *zone)) {
      // Not yet in m_Zones, so the destructor would not reach it.
      delete zone;
      continue;
    }
    m_Zones.PushBack(zone);
  }
  for (Zone* zone : m_Zones) {
    for (GraphicItem* item : m_GraphicItems) {
      if (item->HasTag(zone->id)) zone->targets.Collect(item, zone->semantic);
    }
  }
  // Gives the zones a first alpha from the damage, which Update may then replace with the dirt
  // mean. Null will do as its argument, since Update does not read it.
  ApplyDamage();
  Update(nullptr);
  return true;
}

void RiderDirtBehaviour::SetSources(DamageComponent* damage, DirtyPart* const rims[4], int fineType, int coarseType) {
  // The subscription and the damage indices are renewed only for another damage component; the
  // rims and dirt types are taken on each call.
  if (damage != m_pDamage) {
    m_Subscription.UnsubscribeAll();
    m_pDamage = damage;
    if (damage != nullptr) m_Subscription.Subscribe(&damage->GetPublisher());
    for (Zone* zone : m_Zones) {
      const int index = damage != nullptr ? damage->FindZoneIndex(CObjectId::FromUInt64(zone->id)) : -1;
      const int count = damage != nullptr && damage->GetSettings() != nullptr ? damage->GetSettings()->GetZoneCount() : 0;
      // An index outside the component's zones is stored as -1, which ApplyDamage reads as no
      // damage.
      zone->damageIndex = index >= 0 && index < count ? index : -1;
    }
  }
  int bound = 0;
  for (int k = 0; k < 4; ++k) {
    m_Rims[k] = rims != nullptr ? rims[k] : nullptr;
    bound += m_Rims[k] != nullptr ? 1 : 0;
  }
  m_iFine = fineType;
  m_iCoarse = coarseType;
  int zones = 0;
  for (const Zone* zone : m_Zones) zones += zone->damageIndex >= 0 ? 1 : 0;
  VehicleLookLog().Info("rider dirt follows %d rim(s) (dirt types \"Fine\" %d, \"Coarse\" %d), %d of %d zone(s) with damage",
                        bound, fineType, coarseType, zones, m_Zones.Count());
}

void RiderDirtBehaviour::SetGameObject(void* gameObject) {
  m_pVehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  BindVehicle();
}

// Collects the damage component, the four rims and the two dirt types from the vehicle; returns
// whether at least one rim was found.
bool RiderDirtBehaviour::BindVehicle() {
  CZL_BaseVehicle* vehicle = m_pVehicle;
  if (vehicle == nullptr) return false;
  auto* damage = dynamic_cast<DamageComponent*>(vehicle->GetDamageComponent());
  DirtyPart* rims[4] = {nullptr, nullptr, nullptr, nullptr};
  int fine = -1, coarse = -1;
  if (DirtComponent* dirt = vehicle->GetDirtComponent()) {
    static const char* const kRims[4] = {"RimFrontLeft", "RimRearLeft", "RimFrontRight", "RimRearRight"};
    for (int slot = 0; slot < DirtComponent::kSlotCount; ++slot) {
      const DirtyPart* part = dirt->GetPart(slot);
      if (part == nullptr || part->GetStore() == nullptr) continue;
      const DirtPropertiesStore* store = part->GetStore();
      for (int k = 0; k < 4; ++k) rims[k] = dirt->FindPart(*store, CObjectId(kRims[k]));
      if (const DirtTypeEntry* t = store->FindDirtType(CObjectId("Fine"))) fine = t->index;
      if (const DirtTypeEntry* t = store->FindDirtType(CObjectId("Coarse"))) coarse = t->index;
      // The first slot with a part and a store settles the rims and both dirt types; later slots
      // are not looked at.
      break;
    }
  }
  const bool any = rims[0] != nullptr || rims[1] != nullptr || rims[2] != nullptr || rims[3] != nullptr;
  // The race makes the vehicle's dirt parts after it hands the vehicle to its graphics: until then
  // the rims are looked for again each update.
  if (!any && m_bBound) return false;
  // The first bind comes here even without rims, so damage is followed at once. Later attempts
  // come here only with a rim in hand, which spares the log a line per update while the parts are
  // missing.
  SetSources(damage, rims, fine, coarse);
  m_bBound = true;
  return any;
}

void RiderDirtBehaviour::ClearGameObject() {
  m_pVehicle = nullptr;
  m_bBound = false;
  m_Subscription.UnsubscribeAll();
  m_pDamage = nullptr;
  for (Zone* zone : m_Zones) zone->damageIndex = -1;
  for (DirtyPart*& rim : m_Rims) rim = nullptr;
  m_iFine = m_iCoarse = -1;
  // Far enough from 0 that the next Update pushes even a mean of 0, as the difference is then 1.
  m_fLastMean = -1.0f;
  m_pLoggedGround = nullptr;
  m_bReadBack = false;
}

// The colour's own alpha is not used: the fourth component carries the strength of the dirt or
// damage.
void RiderDirtBehaviour::Push(const Zone& zone, float alpha) const {
  const float value[4] = {zone.colour[0], zone.colour[1], zone.colour[2], alpha};
  QueueEach(zone.targets, value, QueueMaterialVector4);
}

void RiderDirtBehaviour::ApplyDamage() {
  for (const Zone* zone : m_Zones) {
    // The intensity counts in percent, so 50 gives 0.5; a zone without a damage index gets 0. Dirt
    // is pushed to the same targets, so the later of the two pushes is the one that shows.
    const float x = m_pDamage != nullptr && zone->damageIndex >= 0 ? m_pDamage->GetZoneIntensity(zone->damageIndex) / 100.0f : 0.0f;
    Push(*zone, x);
  }
}

// Adds both dirt types per rim and averages over the rims present: 0.3 + 0.2 on one and 0.1 + 0 on
// another give 0.6 / 2 = 0.3. The types are summed, not averaged, and without rims the mean is 0.
float RiderDirtBehaviour::DirtMean() const {
  float sum = 0.0f;
  int count = 0;
  for (const DirtyPart* rim : m_Rims) {
    if (rim == nullptr) continue;
    sum += rim->GetLevel(m_iFine) + rim->GetLevel(m_iCoarse);
    ++count;
  }
  return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

void RiderDirtBehaviour::Update(BehaviourInput*) {
  if (m_pVehicle != nullptr && m_Rims[0] == nullptr && m_Rims[1] == nullptr && m_Rims[2] == nullptr &&
      m_Rims[3] == nullptr) {
    // Tried again at each update until a rim turns up.
    BindVehicle();
  }
  if (m_pComponent != nullptr && m_pComponent->GetCustomFlag()) {
    // The values queued at the last update reached the materials at the synchronisation since.
    if (m_bReadBack) {
      m_bReadBack = false;
      for (const Zone* zone : m_Zones) {
        if (zone->targets.IsEmpty()) continue;
        float read[4] = {0, 0, 0, 0};
        zone->targets.Material(0)->GetParamByIndex(zone->targets.Index(0), read, sizeof read);
        VehicleLookLog().Info("player's suit: its material reads %.3f %.3f %.3f %.3f", read[0], read[1], read[2], read[3]);
        // One reading is enough for the log: the first target of the first zone that has any.
        break;
      }
    }
    const DirtyPart* rim = nullptr;
    // Keeps the first rim that is not null; its wheel speaks for the whole vehicle in the log.
    for (const DirtyPart* r : m_Rims) rim = rim != nullptr ? rim : r;
    const Physics::Wheel* wheel = rim != nullptr ? rim->GetWheel() : nullptr;
    // Logged when the ground differs from the last one logged, not at every update.
    if (wheel != nullptr && wheel->m_terrain != m_pLoggedGround) {
      m_pLoggedGround = wheel->m_terrain;
      VehicleLookLog().Info("player's wheels ride on \"%s\" (%s dirt)", GroundName(*wheel),
                            wheel->m_terrain != nullptr && wheel->m_terrain->dirtType[0] != '\0' ? wheel->m_terrain->dirtType
                                                                                                 : "no");
    }
  }
  const float mean = DirtMean();
  // Compared with the mean last pushed, not the last one measured, so slow growth still adds up:
  // after 0.500, 0.505 is skipped and 0.515 goes out. The negated form also returns for a NaN
  // mean, which would otherwise reach the materials.
  if (!(std::fabs(mean - m_fLastMean) > 0.01f)) return;
  m_fLastMean = mean;
  int targets = 0;
  for (const Zone* zone : m_Zones) {
    Push(*zone, mean);
    targets += zone->targets.Count();
  }
  VehicleLookLog().Info("rider dirt %.3f to %d zone(s), %d material target(s)", mean, m_Zones.Count(), targets);
  if (m_pComponent != nullptr && m_pComponent->GetCustomFlag()) {
    LogPlayersSuit(mean);
    m_bReadBack = targets > 0;
  }
}

// Takes DirtMean's sum apart by type, so the two averages logged add up to the mean, apart from
// rounding.
void RiderDirtBehaviour::LogPlayersSuit(float mean) {
  float fine = 0.0f, coarse = 0.0f;
  int count = 0;
  for (const DirtyPart* rim : m_Rims) {
    if (rim == nullptr) continue;
    fine += rim->GetLevel(m_iFine);
    coarse += rim->GetLevel(m_iCoarse);
    ++count;
  }
  // Without rims there is nothing to report, and the averages below would divide by zero.
  if (count == 0) return;
  VehicleLookLog().Info("player's suit: dirt %.3f, the rims carry \"Fine\" %.3f and \"Coarse\" %.3f", mean,
                        fine / static_cast<float>(count), coarse / static_cast<float>(count));
}

}  // namespace GCLib
