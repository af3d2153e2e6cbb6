/*
 * Wraps one 3D object, or one instance of an instanced model, so that it can be moved, hidden,
 * broken and deformed, with the engine written to in a separate step. Init or InitInstanced takes
 * a reference to the model, hangs a controller on it that leads back here, and picks morph data by
 * the parameters its materials' effects have. The setters change members and call SetDirty, which
 * filters the bits through m_acceptedBits and queues the object with its manager. ApplyChanges
 * then turns the pending bits into instance buffer, matrix, flag and material writes. Copies share
 * the 3D object and its materials but hold morph data of their own.
 */
#include "gamelibs/objects/DeformableCollidableObj3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "genericlib/math/CameraMath.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Effect.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"
#include "gamelibs/objects/DeformableCollidableObj3dManager.h"
#include "gamelibs/objects/ObjectProperties.h"

namespace {

using KIV::GMatrix;
using KIV::GVector4;
using KIV::uint32;

// The top bit is cleared, so a lookup with the full 32-bit hash of the same name can miss. Every
// semantic constant below goes through here and so stays comparable with the others.
constexpr uint32 Semantic(const char* name) { return KIV::Hash32(name) & 0x7FFFFFFFu; }

constexpr uint32 kMorphPoint = Semantic("g_vMorphPoint");
constexpr uint32 kMorphJoints = Semantic("g_vMorphJoints");
constexpr uint32 kNoiseMultiplier = Semantic("g_fHidefNoiseMultiplier");
// The spelling inside the quotes is part of the key: a changed letter gives another hash, and
// WriteParam would then skip the value without a word.
constexpr uint32 kDeformationWeight[3] = {Semantic("g_vMeshDeformationWeigth1"), Semantic("g_vMeshDeformationWeigth2"),
                                          Semantic("g_vMeshDeformationWeigth3")};
constexpr uint32 kScratchWeight[2] = {Semantic("g_vMeshScratchWeigth1"), Semantic("g_vMeshScratchWeigth2")};
constexpr uint32 kMeshAxis[3] = {Semantic("g_vMeshAxisX"), Semantic("g_vMeshAxisY"), Semantic("g_vMeshAxisZ")};
constexpr uint32 kMeshInfVertex = Semantic("g_vMeshInfVertex");
constexpr KIV::uint64 kCollisionShape = KIV::Hash64("COLLISIONSHAPE");

// Engine classes whose collision class is not a level number.
constexpr uint32 kExcludedClasses[2] = {0x5C16D012u, 0x6D05AA34u};

// Hidden instances are moved far below the track.
constexpr float kHiddenY = -100000.0f;

KIV::Controller* CreateController() { return KIV::NewObject<DeformableCollidableController>(); }

// The variable exists for its initialiser, which registers the factory under the class id during
// static initialisation, so no other code has to call it.
const bool g_controllerRegistered = [] {
  KIV::TRegistry<KIV::Controller, unsigned int>::Instance().Register(DeformableCollidableController::kClassId,
                                                                      &CreateController);
  return true;
}();

// A material without the parameter is passed over, so callers can offer a value to every material
// in a list without asking first. The byte count must match what data points to.
void WriteParam(KIV::Material* material, uint32 semantic, const void* data, uint32 bytes) {
  if (material->HasParam(semantic)) material->SetParamRaw(semantic, data, bytes);
}

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The result is gathered in locals first, so out may be the same array as a or b.
void Cross(const float* a, const float* b, float* out) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// A vector of length zero is left as it is, which avoids a division by zero; callers can therefore
// get a zero vector back.
void Normalize3(float* v) {
  const float length = Length3(v);
  if (length <= 0.0f) return;
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

// Uses the upper left 3x3 part; the translation row plays no part. A negative result means that
// the transform mirrors.
float Determinant3(const GMatrix& m) {
  return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
         m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
         m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

// Splits a transform into signed scale and orthonormal rows (row 0 normalised, the others rebuilt by
// cross products); the translation row is kept.
void Decompose(const GMatrix& transform, float* scale, GMatrix& orthonormal) {
  // The sign of the determinant goes to all three scales: rows of length 2, 3 and 4 in a mirroring
  // transform give -2, -3 and -4. The limit of 1e-8 also catches very small objects: a uniform
  // scale of 0.002 has a determinant of 8e-9, so its scales become 0.
  const float det = Determinant3(transform);
  const float sign = det < 0.0f ? -1.0f : 1.0f;
  const bool singular = std::fabs(det) <= 1e-8f;
  for (int r = 0; r < 3; ++r) scale[r] = singular ? 0.0f : sign * Length3(transform.m[r]);
  orthonormal = transform;
  // The pointers lead into the output matrix, so the steps below change it in place.
  float* r0 = orthonormal.m[0];
  float* r1 = orthonormal.m[1];
  float* r2 = orthonormal.m[2];
  if (Length3(r0) <= 0.0f || Length3(r1) <= 0.0f) {
    // Nothing to rebuild the frame from: keep the plain axes.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) orthonormal.m[r][c] = r == c ? 1.0f : 0.0f;
    }
    return;
  }
  // The order matters: row 2 is built from row 0 and the old row 1, and row 1 is then rebuilt from
  // the new row 2. Rows (2,0,0) and (1,3,0) give (1,0,0), then (0,0,1), then (0,1,0), so shear is
  // lost. The last product needs no normalising, as both its factors are unit length and
  // perpendicular. The input's own row 2 counts only through the determinant and its length.
  Normalize3(r0);
  Cross(r0, r1, r2);
  Normalize3(r2);
  Cross(r2, r0, r1);
}

// Multiplies onto whatever length the rows already have: a row of length 2 with a scale of 3 ends
// at 6. Row 3, the translation, is not touched.
GMatrix ScaledRows(const GMatrix& m, const float* scale) {
  GMatrix out = m;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) out.m[r][c] *= scale[r];
  }
  return out;
}

// A matrix that cannot be inverted yields the identity; it is assigned again in case the failed
// call left partial values in out.
GMatrix Inverse(const GMatrix& m) {
  GMatrix out = GMatrix::IDENTITY;
  if (!KIV::InvertMatrix(&m.m[0][0], &out.m[0][0])) out = GMatrix::IDENTITY;
  return out;
}

void ToFloat16(const GMatrix& m, float* out) { std::memcpy(out, &m.m[0][0], 16 * sizeof(float)); }

// The morph kind a mesh's material asks for, -1 when it asks for none.
int MorphKindOf(const KIV::Material* material) {
  // The order of the tests decides when an effect has several of the parameters: one with both the
  // scratch weight and the morph point is kind 2, not 1. The scratch data also serves as user
  // point data, so nothing of kind 1 is lost that way.
  if (material == nullptr || material->GetEffect() == nullptr) return -1;
  const KIV::EffectWrapper* effect = material->GetEffect();
  if (effect->HasParam("g_vMorphJoints")) return 3;
  if (effect->HasParam("g_vMeshScratchWeigth1")) return 2;
  if (effect->HasParam("g_vMorphPoint")) return 1;
  if (effect->HasParam("g_vMeshAxisX")) return 0;
  return -1;
}

// The caller owns the result. The numbers must agree with the m_kind that each type reports,
// because the rest of the code picks its static_cast by m_kind alone.
CDeformableCollidableObj3d::BaseMorphData* NewMorphData(int kind) {
  switch (kind) {
    case 0:
      return new CDeformableCollidableObj3d::MorphBBoxData();
    case 1:
      return new CDeformableCollidableObj3d::MorphUserPointData();
    case 2:
      return new CDeformableCollidableObj3d::MorphUserPointScratchData();
    case 3:
      return new CDeformableCollidableObj3d::MorphJointNoiseData();
    default:
      return nullptr;
  }
}

// T is the concrete type, so the copy constructor takes the whole object and not just its base
// part. The caller owns the copy.
template <class T>
CDeformableCollidableObj3d::BaseMorphData* CloneWithMaterials(const T& source) {
  T* copy = new T(source);
  // The member-wise copy took the pointers only: each copy holds its own references.
  for (KIV::Material* material : copy->m_materials) material->AddRef();
  return copy;
}

}  // namespace

// --- Morph data

CDeformableCollidableObj3d::BaseMorphData::~BaseMorphData() {
  // Gives back the one reference per material that AddMaterial or a clone took, before the list
  // that names them is freed.
  for (KIV::Material* material : m_materials) material->Release();
  m_materials.Free();
}

void CDeformableCollidableObj3d::BaseMorphData::AddMaterial(KIV::Material* material) {
  // Several meshes may share a material; it is listed once and holds one reference, which is what
  // the destructor gives back. The reference is taken only after the list accepted the pointer, so
  // a failed PushBack leaves the count unchanged.
  if (material == nullptr || m_materials.Find(material) >= 0) return;
  if (m_materials.PushBack(material)) material->AddRef();
}

CDeformableCollidableObj3d::BaseMorphData* CDeformableCollidableObj3d::MorphBBoxData::Clone() const {
  return CloneWithMaterials(*this);
}
CDeformableCollidableObj3d::BaseMorphData* CDeformableCollidableObj3d::MorphUserPointData::Clone() const {
  return CloneWithMaterials(*this);
}
CDeformableCollidableObj3d::BaseMorphData* CDeformableCollidableObj3d::MorphUserPointScratchData::Clone() const {
  return CloneWithMaterials(*this);
}
CDeformableCollidableObj3d::BaseMorphData* CDeformableCollidableObj3d::MorphJointNoiseData::Clone() const {
  return CloneWithMaterials(*this);
}

// Starts with vector i going to slot i; SetJointIndices can replace this mapping.
CDeformableCollidableObj3d::MorphJointNoiseData::MorphJointNoiseData() : BaseMorphData(3) {
  for (int i = 0; i < 64; ++i) m_jointIndices[i] = i;
}

// --- Helpers

CDeformableCollidableObj3d* FindDeformableOf(const KIV::CObject3d* object) {
  // The cast relies on the class id alone, so no other controller type may use that id. Null comes
  // back for a null object, for one without this controller, and for a controller whose wrapper
  // has let go. The result is borrowed.
  if (object == nullptr) return nullptr;
  auto* controller =
      static_cast<DeformableCollidableController*>(object->GetController(DeformableCollidableController::kClassId));
  return controller != nullptr ? controller->m_object : nullptr;
}

// Starts from the object's own matrix and works outwards through the parents to the root. A null
// object gives the identity. The matrix being built is both an operand and the result of each
// multiplication.
GMatrix WorldMatrixOf(const KIV::CObject3d* object) {
  GMatrix world = GMatrix::IDENTITY;
  if (object == nullptr) return world;
  std::memcpy(&world.m[0][0], object->GetLocalMatrix(), sizeof world.m);
  for (const KIV::CObject3d* up = object->GetParent(); up != nullptr; up = up->GetParent()) {
    KIV::MultiplyMatrix(&world.m[0][0], up->GetLocalMatrix(), &world.m[0][0]);
  }
  return world;
}

// --- Life cycle

CDeformableCollidableObj3d::CDeformableCollidableObj3d() = default;

// The controller must go before the reference is released, since that release may be the one that
// destroys the 3D object.
CDeformableCollidableObj3d::~CDeformableCollidableObj3d() {
  if (m_object != nullptr) {
    auto* controller =
        static_cast<DeformableCollidableController*>(m_object->GetController(DeformableCollidableController::kClassId));
    // Only the object the controller points at takes it away; copies share the 3D object.
    if (controller != nullptr && controller->m_object == this) {
      // Cleared before the removal, so that FindDeformableOf cannot reach a dying wrapper even if
      // something else still holds the controller.
      controller->m_object = nullptr;
      m_object->RemoveController(DeformableCollidableController::kClassId);
    }
    KIV::SafeRelease(m_object);
  }
  delete m_morph;
  m_morph = nullptr;
  m_instanceId = -1;
  m_pendingBits = 0;
}

// The new reference is taken before the old one is dropped. With the same object on both sides,
// the other order could destroy it in between. Null simply lets go of the current object.
void CDeformableCollidableObj3d::TakeObject(KIV::CObject3d* object) {
  if (object != nullptr) object->AddRef();
  KIV::SafeRelease(m_object);
  m_object = object;
}

// The first wrapper to attach wins: a controller that already has an m_object keeps it, so a later
// wrapper on the same 3D object is not the one FindDeformableOf returns. If no controller can be
// created, the wrapper goes on without one.
void CDeformableCollidableObj3d::AttachController(KIV::CObject3d* object) {
  auto* controller =
      static_cast<DeformableCollidableController*>(object->GetController(DeformableCollidableController::kClassId));
  if (controller == nullptr) {
    KIV::Controller* created = KIV::ControllerManager::Create(DeformableCollidableController::kClassId);
    if (created == nullptr) return;
    object->SetController(created);
    // Drops the creation reference; the controller is used again below, so the 3D object's hold on
    // it is what keeps it alive from here.
    created->Release();
    controller = static_cast<DeformableCollidableController*>(created);
  }
  if (controller->m_object == nullptr) controller->m_object = this;
}

// BindModel has to run before the accepted bits are set, because the default set depends on
// whether it made morph data. Bits accepted earlier are kept. Only a null object makes this fail.
bool CDeformableCollidableObj3d::Init(KIV::CObject3d* object, uint32 acceptedBits) {
  if (object == nullptr) return false;
  TakeObject(object);
  AttachController(object);
  m_name = object->GetName();
  m_nameId = object->GetNameId();
  BindModel(object);
  m_acceptedBits = acceptedBits | m_acceptedBits | (m_morph != nullptr ? 0x20000480u : 0x20000847u);
  std::memcpy(&m_current.m[0][0], object->GetLocalMatrix(), sizeof m_current.m);
  DeriveInitialTransform();
  return true;
}

// Refreshes m_scale and m_initial from m_current. The setters that move the object later do not
// call it, so both keep describing the starting transform, and SetScaledTransform can put the
// starting scale back on.
void CDeformableCollidableObj3d::DeriveInitialTransform() { Decompose(m_current, m_scale, m_initial); }

void CDeformableCollidableObj3d::BindModel(KIV::CObject3d* object) {
  // Collision box: a collision class on a model names the level whose meshes make the box.
  const int level = GetCollidableObjectClass(object);
  // Objects of the excluded classes use all their meshes, as do those without a collision class,
  // whatever level number they report.
  const uint32 classId = object->GetClassID();
  const bool excluded = classId == kExcludedClasses[0] || classId == kExcludedClasses[1];
  m_representativeMesh = nullptr;
  // The first mesh that is not null becomes the representative one, so the order of the calls
  // decides which it is.
  auto addMesh = [this](KIV::CMesh* mesh) {
    if (mesh == nullptr) return;
    m_box.Merge(mesh->GetBoundingBox());
    if (m_representativeMesh == nullptr) m_representativeMesh = mesh;
  };
  // A level that is out of range, or an object that is not a LOD model, adds no mesh here: the box
  // stays as it was and the representative mesh stays null.
  if (level != -1 && !excluded) {
    auto* model = dynamic_cast<KIV::CLODModel3d*>(object);
    if (model != nullptr && level >= 0 && level < model->GetLevelCount()) {
      for (int i = 0; i < model->GetLevelMeshCount(level); ++i) addMesh(model->GetLevelMesh(level, i));
    }
  } else {
    for (int i = 0; i < object->GetMeshCount(); ++i) addMesh(object->GetMeshAt(i));
  }

  m_visible = (object->GetFlags() & KIV::CObject3d::kFlagHidden) == 0;

  // Morph data: the first mesh asking for a kind creates it; every asking mesh's material joins.
  for (int i = 0; i < object->GetMeshCount(); ++i) {
    KIV::CMesh* mesh = object->GetMeshAt(i);
    if (mesh == nullptr) continue;
    for (int m = 0; m < mesh->GetMaterialCount(); ++m) {
      KIV::Material* material = mesh->GetMaterialAt(m);
      const int kind = MorphKindOf(material);
      if (kind < 0) continue;
      // An object has one set of morph data, and its kind comes from the first material that asks.
      // A later material asking for another kind still joins the list; WriteParam then skips the
      // parameters it lacks.
      if (m_morph == nullptr) m_morph = NewMorphData(kind);
      if (m_morph != nullptr) m_morph->AddMaterial(material);
    }
  }

  if (m_morph != nullptr) {
    if (m_morph->m_kind == 0) {
      float corners[8][3];
      m_box.GetCorners(corners);
      float size[3];
      m_box.GetSize(size);
      // Indices of the corners paired with the X, Y and Z axes, each giving an edge from corner 0.
      // They depend on the order in which GetCorners fills the array.
      const int ends[3] = {3, 1, 4};
      for (KIV::Material* material : m_morph->m_materials) {
        for (int a = 0; a < 3; ++a) {
          float axis[4];
          for (int c = 0; c < 3; ++c) axis[c] = corners[ends[a]][c] - corners[0][c];
          Normalize3(axis);
          // The fourth component is the inverse edge length: a size of 4 gives 0.25, so a distance
          // along the axis from corner 0 times this value runs from 0 to 1 across the box. A flat
          // box gets 0 in place of a division by zero.
          axis[3] = size[a] != 0.0f ? 1.0f / size[a] : 0.0f;
          WriteParam(material, kMeshAxis[a], axis, sizeof axis);
        }
        WriteParam(material, kMeshInfVertex, corners[0], sizeof corners[0]);
      }
    } else {
      // Writes the starting values at once, so the materials do not have to wait for the first
      // ApplyChanges.
      WriteMorphConstants();
    }
  }

  // A collision-shape child gives the box; the axis constants above keep the mesh union.
  for (int i = 0; i < object->GetChildCount(); ++i) {
    // Replaces the box rather than merging into it, and the last matching child wins. Only direct
    // children are looked at.
    KIV::CObject3d* child = object->GetChildAt(i);
    if (child->GetNameId() == kCollisionShape && child->GetMesh() != nullptr) m_box = child->GetMesh()->GetBoundingBox();
  }
}

// Takes mesh 0 to stand for the whole model. ApplyChanges compares the answer with its pending
// buffers to learn which one the model is using now.
KIV::IVertexBuffer* CDeformableCollidableObj3d::ModelInstanceBuffer() const {
  if (m_object == nullptr || m_object->GetMeshCount() == 0 || m_object->GetMeshAt(0) == nullptr) return nullptr;
  return m_object->GetMeshAt(0)->GetInstanceBuffer();
}

bool CDeformableCollidableObj3d::InitInstanced(KIV::CObject3d* model, KIV::IVertexBuffer* instanceBuffer,
                                               KIV::IVertexBuffer* secondBuffer, const GMatrix& parentMatrix,
                                               uint32 acceptedBits) {
  KIV::InstanceData data;
  // All checks come before the first member is written, so a false answer leaves the wrapper as it
  // was.
  if (model == nullptr || !KIV::InstanceBufferMaker::GetInstanceData(instanceBuffer, data) || data.count == 0) {
    return false;
  }
  // Replaces the accepted bits, unlike Init; reading the record below then adds those that the
  // buffer's data supports.
  m_acceptedBits = acceptedBits;
  m_instanced = true;
  TakeObject(model);
  AttachController(model);
  // The buffers are kept as plain pointers with no reference added, so they have to outlive their
  // use here.
  m_buffers[0] = instanceBuffer;
  m_buffers[1] = secondBuffer;
  m_name = model->GetName();
  m_nameId = model->GetNameId();
  m_instanceIndex = 0;
  m_instanceId = 0;
  SetFromInstanceData(data.flags, data, 0, parentMatrix);
  BindModel(model);
  // The first record decides whether this instance deforms at all. Without the top bit of its flag
  // byte the morph data is deleted, and from then on the morph setters return early.
  if (m_morph != nullptr) {
    const KIV::InstanceRecord& record = data.records[0];
    if ((record.flagByte & 0x80u) != 0) {
      // Has to come before SetMorphVectors, because SetDirty discards bits that are not accepted
      // yet.
      m_acceptedBits |= 0x480u;
      GVector4 a, b;
      a.Set(record.morphVectors[0][0], record.morphVectors[0][1], record.morphVectors[0][2], record.morphVectors[0][3]);
      b.Set(record.morphVectors[1][0], record.morphVectors[1][1], record.morphVectors[1][2], record.morphVectors[1][3]);
      const GVector4 zero;
      SetMorphVectors(a, b, zero, zero, zero);
    } else {
      delete m_morph;
      m_morph = nullptr;
    }
  }
  return true;
}

// The flags tell which fields of the record are valid, and each one found is also accepted for
// later writes. Without a stored identifier the record number stands in: record 5 gets id 5. A
// number out of range returns false before any change.
bool CDeformableCollidableObj3d::ReadInstanceData(uint32 flags, const KIV::InstanceData& data, int number) {
  if (number < 0 || static_cast<uint32>(number) >= data.count || data.records == nullptr) return false;
  const KIV::InstanceRecord& record = data.records[number];
  m_acceptedBits |= kVisibility;
  if ((flags & kInstanceId) != 0) {
    m_acceptedBits |= kInstanceId;
    m_instanceId = static_cast<KIV::int32>(record.identifier);
  } else {
    m_instanceId = number;
  }
  if ((flags & kUvShift) != 0) {
    m_acceptedBits |= kUvShift;
    m_uvShift[0] = record.uvShift[0];
    m_uvShift[1] = record.uvShift[1];
  }
  if ((flags & kBakedUvShift) != 0) {
    m_acceptedBits |= kBakedUvShift;
    m_bakedUvShift[0] = record.bakedUvShift[0];
    m_bakedUvShift[1] = record.bakedUvShift[1];
  }
  InstanceDataToMatrix(flags, record, m_current);
  // UpdateInstance chooses the form it writes by these bits, so they must match how the record
  // stores its transform: the full matrix alone, or else the separate parts that are present.
  m_acceptedBits |= flags & ((flags & kFullMatrix) != 0 ? kFullMatrix : (kTranslation | kRotation | kScale | kTranslationMaxScale));
  DeriveInitialTransform();
  return true;
}

bool CDeformableCollidableObj3d::SetFromInstanceData(uint32 flags, const KIV::InstanceData& data, int number,
                                                     const GMatrix& parentMatrix) {
  if (!ReadInstanceData(flags, data, number)) return false;
  GMatrix local;
  // Takes the parent's transform out of the record's: with a parent moved by (10,0,0), a record at
  // (12,0,0) becomes (2,0,0). A parent that cannot be inverted counts as the identity. The scale
  // and initial matrix are derived again afterwards, as ReadInstanceData took them from the matrix
  // before this step.
  m_current.Multiply(local, Inverse(parentMatrix));
  m_current = local;
  DeriveInitialTransform();
  return true;
}

// Copying onto itself is refused, since the target's morph data is deleted before the source's is
// cloned. The target gets its own reference to the 3D object, but the controller keeps pointing at
// the wrapper it had.
bool CDeformableCollidableObj3d::Copy(CDeformableCollidableObj3d* target) const {
  if (target == nullptr || target == this) return false;
  target->m_name = m_name;
  target->m_nameId = m_nameId;
  target->m_current = m_current;
  target->m_initial = m_initial;
  target->TakeObject(m_object);
  target->m_instanceIndex = m_instanceIndex;
  target->m_manager = m_manager;
  target->m_instanceId = m_instanceId;
  target->m_physicsIndex = m_physicsIndex;
  target->m_instanced = m_instanced;
  target->m_acceptedBits = m_acceptedBits;
  target->m_box = m_box;
  for (int i = 0; i < 2; ++i) {
    target->m_buffers[i] = m_buffers[i];
    target->m_pendingBuffers[i] = m_pendingBuffers[i];
  }
  target->m_pendingBits = m_pendingBits;
  target->m_physicsField0 = m_physicsField0;
  target->m_physicsField1 = m_physicsField1;
  target->m_representativeMesh = m_representativeMesh;
  target->m_groupIndex = m_groupIndex;
  target->m_broken = m_broken;
  target->m_visible = m_visible;
  target->m_firstPiece = m_firstPiece;
  delete target->m_morph;
  // A deep copy of the values, so each wrapper can deform by itself. The materials are shared,
  // however: values written to them by one wrapper replace those of the other.
  target->m_morph = m_morph != nullptr ? m_morph->Clone() : nullptr;
  return true;
}

// --- Changes

void CDeformableCollidableObj3d::SetDirty(uint32 bits) {
  // Changes of a kind the object does not accept are dropped here, yet the object is still queued.
  m_pendingBits |= bits & m_acceptedBits;
  if (m_manager != nullptr) m_manager->QueueDirty(this);
  // Each change starts the round again: both buffers must receive it, even if one was already up
  // to date.
  m_pendingBuffers[0] = m_buffers[0];
  m_pendingBuffers[1] = m_buffers[1];
}

void CDeformableCollidableObj3d::SetVisible(KIV::int32 firstPiece) {
  m_visible = true;
  m_firstPiece = firstPiece;
  SetDirty(kVisibility);
}

void CDeformableCollidableObj3d::SetHidden(KIV::int32 firstPiece) {
  m_visible = false;
  m_firstPiece = firstPiece;
  SetDirty(kVisibility);
}

// For an instance this moves it out of sight in ApplyChanges. A plain object is hidden by it only
// when it has a group index.
void CDeformableCollidableObj3d::MarkBroken(KIV::int32 offset) {
  m_broken = true;
  m_firstPiece = offset;
  SetDirty(kTriggerState);
}

// Both states are reset together, since ApplyChanges shows an instance only when it is visible and
// not broken.
void CDeformableCollidableObj3d::MarkWhole(KIV::int32 offset) {
  m_broken = false;
  m_visible = true;
  m_firstPiece = offset;
  SetDirty(kTriggerState | kVisibility);
}

// Reads 64 vectors, so the array must be that long. The index table says where each one goes: with
// m_jointIndices[2] at 7, vectors[2] lands in m_joints[7]. An index outside 0 to 63 drops its
// vector, and of two equal indices the later one wins.
void CDeformableCollidableObj3d::SetJointVectors(const GVector4* vectors) {
  if (m_morph == nullptr || m_morph->m_kind != 3 || vectors == nullptr) return;
  auto* joints = static_cast<MorphJointNoiseData*>(m_morph);
  for (int i = 0; i < 64; ++i) {
    const KIV::int32 slot = joints->m_jointIndices[i];
    if (slot >= 0 && slot < 64) joints->m_joints[slot] = vectors[i];
  }
  SetDirty(kMorphConstants);
}

// Changes only the mapping, so nothing moves until the next SetJointVectors, which also does the
// range check. More than 64 entries are cut off; with fewer, the remaining slots keep their
// mapping.
void CDeformableCollidableObj3d::SetJointIndices(const KIV::int32* indices, int count) {
  if (m_morph == nullptr || m_morph->m_kind != 3 || indices == nullptr || count <= 0) return;
  auto* joints = static_cast<MorphJointNoiseData*>(m_morph);
  if (count > 64) count = 64;
  for (int i = 0; i < count; ++i) joints->m_jointIndices[i] = indices[i];
}

void CDeformableCollidableObj3d::AddMorphPoint(const KIV::GVector3& worldPosition, float radius, float amount) {
  if (m_morph == nullptr || (m_morph->m_kind != 1 && m_morph->m_kind != 2)) return;
  // A point of no size would weigh 1 / 0.
  if (!(radius > 0.0f)) return;
  // The model's matrix alone does not place an instance, so the instance's own transform is put in
  // front of it. The points are stored in the resulting local space.
  GMatrix world = WorldMatrixOf(m_object);
  if (m_instanced) {
    GMatrix local;
    m_current.Multiply(local, world);
    world = local;
  }
  KIV::GVector3 p;
  TransformPointToLocalCopy(worldPosition, p, world);
  auto* points = static_cast<MorphUserPointData*>(m_morph);
  const float r2 = radius * radius;
  // Views the three vectors as one run of floats, one amount per point: point 5 has its amount in
  // m_vectors[1].y. Nine of the twelve are used.
  float* amounts = &points->m_vectors[0].x;
  int chosen = -1;
  // A stored point closer than the new radius is reused, and the lowest index wins. Repeated hits
  // on one spot thus add up instead of using up the slots.
  for (int i = 0; i < 9 && chosen < 0; ++i) {
    const GVector4& q = points->m_points[i];
    const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    if (dx * dx + dy * dy + dz * dz < r2) chosen = i;
  }
  if (chosen >= 0) {
    amounts[chosen] += amount;
  } else {
    // With no point near enough, the farthest one is given up and its amount replaced, not added
    // to. On a tie the later index is taken, so nine equally distant points give slot 8.
    float farthest = -1.0f;
    for (int i = 0; i < 9; ++i) {
      const GVector4& q = points->m_points[i];
      const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
      const float d = dx * dx + dy * dy + dz * dz;
      if (d >= farthest) {
        farthest = d;
        chosen = i;
      }
    }
    amounts[chosen] = amount;
  }
  // The scratch amounts are two vectors, which is eight floats, so slot 8 has no place among them.
  if (m_morph->m_kind == 2 && chosen < 8) {
    (&static_cast<MorphUserPointScratchData*>(m_morph)->m_scratch[0].x)[chosen] = amounts[chosen];
  }
  // A reused slot moves to the new position as well. The fourth component is the inverse squared
  // radius: a radius of 2 stores 0.25.
  points->m_points[chosen].Set(p.x, p.y, p.z, 1.0f / r2);
  SetDirty(kMorphConstants | kMorphVectors);
}

void CDeformableCollidableObj3d::BindSkeleton(bool bind, CDeformableCollidableObj3d* source,
                                             const GVector4* displacements, bool copyMaterials) {
  if (!bind) {
    if (source != nullptr) {
      source->m_visible = true;
      source->m_firstPiece = kNoPiece;
      source->SetDirty(kVisibility);
    }
    // MarkWhole also makes this object visible, so hiding it has to come after. The net result is
    // that the source is shown again and this one is whole but hidden.
    MarkWhole(kNoPiece);
    m_visible = false;
    m_firstPiece = kNoPiece;
    SetDirty(kVisibility);
    return;
  }
  if (source == nullptr) return;
  source->m_visible = false;
  source->m_firstPiece = kNoPiece;
  source->SetDirty(kVisibility);
  // Takes over the source's place with this object's own starting scale multiplied onto its rows.
  m_current = ScaledRows(source->m_current, m_scale);
  SetDirty(kTransformChange);
  const KIV::CObject3d* sourceObject = source->m_object;
  const KIV::CMesh* sourceMesh = sourceObject != nullptr && sourceObject->GetMeshCount() > 0 ? sourceObject->GetMeshAt(0) : nullptr;
  KIV::Material* sourceMaterial = sourceMesh != nullptr && sourceMesh->GetMaterialCount() > 0 ? sourceMesh->GetMaterialAt(0) : nullptr;
  if (copyMaterials && sourceMaterial != nullptr && m_morph != nullptr) {
    // The substitute wears the hit object's textures and its baked-texture placement.
    static constexpr uint32 kTextures[3] = {0x7F1C88D8u, 0x71929C91u, 0x24F17CD5u};
    static constexpr uint32 kBakedPlacement = 0x3DD41F15u;
    for (KIV::Material* material : m_morph->m_materials) {
      for (uint32 semantic : kTextures) {
        KIV::ITexture* texture = sourceMaterial->GetTexture(semantic);
        // Only textures the material already has are replaced; a slot that is empty on either side
        // stays as it is.
        if (texture != nullptr && material->GetTexture(semantic) != nullptr) material->SetTexture(semantic, texture);
      }
      if (sourceMaterial->HasParameter(kBakedPlacement)) {
        float placement[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        sourceMaterial->GetParameter(kBakedPlacement, placement);
        // The first two components come from the source's material, the last two from the source
        // wrapper, which keeps its own baked shift.
        placement[2] = source->m_bakedUvShift[0];
        placement[3] = source->m_bakedUvShift[1];
        if (material->HasParameter(kBakedPlacement)) material->SetParameter(kBakedPlacement, placement);
      }
    }
  }
  m_visible = true;
  m_firstPiece = kNoPiece;
  SetDirty(kVisibility);
  m_broken = true;
  SetDirty(kTriggerState);
  // Does nothing when displacements is null or this object's morph data is not of the joint kind.
  SetJointVectors(displacements);
}

// How many arguments count depends on the kind: the box kind and kind 1 use a to c, kind 2 uses
// all five, and the joint kind ignores the call without marking anything dirty.
void CDeformableCollidableObj3d::SetMorphVectors(const GVector4& a, const GVector4& b, const GVector4& c,
                                                 const GVector4& d, const GVector4& e) {
  if (m_morph == nullptr) return;
  switch (m_morph->m_kind) {
    case 0: {
      auto* box = static_cast<MorphBBoxData*>(m_morph);
      box->m_vectors[0] = a;
      box->m_vectors[1] = b;
      box->m_vectors[2] = c;
      break;
    }
    case 1:
    case 2: {
      auto* points = static_cast<MorphUserPointData*>(m_morph);
      points->m_vectors[0] = a;
      points->m_vectors[1] = b;
      points->m_vectors[2] = c;
      if (m_morph->m_kind == 2) {
        auto* scratch = static_cast<MorphUserPointScratchData*>(m_morph);
        scratch->m_scratch[0] = d;
        scratch->m_scratch[1] = e;
      }
      break;
    }
    default:
      return;
  }
  SetDirty(kMorphVectors);
}

// Without morph data, or with the joint kind, the outputs are left untouched, so the caller should
// set them beforehand.
void CDeformableCollidableObj3d::GetMorphVectors(GVector4& a, GVector4& b, GVector4& c) const {
  if (m_morph == nullptr) return;
  const GVector4* v = nullptr;
  if (m_morph->m_kind == 0) v = static_cast<const MorphBBoxData*>(m_morph)->m_vectors;
  if (m_morph->m_kind == 1 || m_morph->m_kind == 2) v = static_cast<const MorphUserPointData*>(m_morph)->m_vectors;
  if (v == nullptr) return;
  a = v[0];
  b = v[1];
  c = v[2];
}

// The starting scale is multiplied onto the given rows, so the matrix should come without scale:
// unit rows and a starting scale of 3 give rows of length 3.
void CDeformableCollidableObj3d::SetScaledTransform(const GMatrix& matrix) {
  m_current = ScaledRows(matrix, m_scale);
  SetDirty(kTransformChange);
}

// --- Writing to the engine

void CDeformableCollidableObj3d::UpdateBoundingSphere(const GMatrix& matrix) {
  if (m_object == nullptr) return;
  float m[16];
  ToFloat16(matrix, m);
  // The box belongs to the 3D object and is only ever enlarged here, so other instances of the
  // same model stay covered. The sphere reaches from the centre to a corner: a box from (0,0,0) to
  // (2,4,4) has its centre at (1,2,2) and a radius of 3.
  KIV::CAABoundingBox& box = m_object->GetBoundingBox();
  box.Merge(m_box.Transformed(m));
  float centre[3];
  box.GetCenter(centre);
  const float* min = box.GetMin();
  const float d[3] = {min[0] - centre[0], min[1] - centre[1], min[2] - centre[2]};
  m_object->SetLocalBoundingSphere(centre[0], centre[1], centre[2], box.IsEmpty() ? 0.0f : Length3(d));
}

// A record can sit at another index from one buffer to the next, so the identifier is what counts.
// The present index is tried first, and the search runs only when that fails. If the identifier is
// not found, the old index is kept.
void CDeformableCollidableObj3d::RefindInstanceIndex(KIV::IVertexBuffer* buffer) {
  uint32 stored = 0;
  if (KIV::InstanceBufferMaker::GetIdentifier(buffer, m_instanceIndex, stored) &&
      stored == static_cast<uint32>(m_instanceId)) {
    return;
  }
  const int found = KIV::InstanceBufferMaker::FindByIdentifier(buffer, static_cast<uint32>(m_instanceId));
  if (found >= 0) m_instanceIndex = found;
}

// A buffer passed in is used as it is, with the index the caller has settled. Only the fallback to
// the model's own buffer looks the index up again.
KIV::IVertexBuffer* CDeformableCollidableObj3d::ResolveBuffer(KIV::IVertexBuffer* buffer) {
  if (buffer != nullptr) return buffer;
  buffer = ModelInstanceBuffer();
  if (buffer != nullptr) RefindInstanceIndex(buffer);
  return buffer;
}

void CDeformableCollidableObj3d::UpdateInstance(KIV::IVertexBuffer* buffer) {
  buffer = ResolveBuffer(buffer);
  if (buffer == nullptr) return;
  if ((m_acceptedBits & kFullMatrix) != 0) {
    // The record takes the matrix by columns, which puts the translation last in each: a position
    // of (5,6,7) ends up in columns[0][3], columns[1][3] and columns[2][3]. The fourth matrix
    // column is not stored.
    float columns[3][4];
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 4; ++r) columns[c][r] = m_current.m[r][c];
    }
    KIV::InstanceBufferMaker::SetTransform(buffer, m_instanceIndex, columns);
    return;
  }
  if ((m_acceptedBits & 0x807u) == 0) return;
  float scale[3];
  GMatrix rotation;
  // The parts are taken from m_current at this moment; m_scale still holds the starting scale and
  // would miss later changes.
  Decompose(m_current, scale, rotation);
  const float* translation = m_current.m[3];
  if ((m_acceptedBits & kTranslation) != 0) KIV::InstanceBufferMaker::SetTranslation(buffer, m_instanceIndex, translation);
  if ((m_acceptedBits & kRotation) != 0) {
    const KIV::GQuaternion q = rotation.ToQuaternion();
    const float xyzw[4] = {q.x, q.y, q.z, q.w};
    KIV::InstanceBufferMaker::SetRotation(buffer, m_instanceIndex, xyzw);
  }
  if ((m_acceptedBits & kScale) != 0) KIV::InstanceBufferMaker::SetScale(buffer, m_instanceIndex, scale);
  if ((m_acceptedBits & kTranslationMaxScale) != 0) {
    const float xyzs[4] = {translation[0], translation[1], translation[2], std::max({scale[0], scale[1], scale[2]})};
    KIV::InstanceBufferMaker::SetTranslationAndMaxScale(buffer, m_instanceIndex, xyzs);
  }
}

// Changes only the buffer. m_current keeps the real place, so UpdateInstance can bring the
// instance back.
void CDeformableCollidableObj3d::HideInstance(KIV::IVertexBuffer* buffer) {
  buffer = ResolveBuffer(buffer);
  if (buffer == nullptr) return;
  if ((m_acceptedBits & kFullMatrix) != 0) {
    // Like the other forms, the matrix form moves the instance rather than scaling it.
    const float columns[3][4] = {{1, 0, 0, 1}, {0, 1, 0, kHiddenY}, {0, 0, 1, 1}};
    KIV::InstanceBufferMaker::SetTransform(buffer, m_instanceIndex, columns);
  } else if ((m_acceptedBits & kTranslation) != 0) {
    const float away[3] = {1, kHiddenY, 1};
    KIV::InstanceBufferMaker::SetTranslation(buffer, m_instanceIndex, away);
  } else if ((m_pendingBits & kTranslationMaxScale) != 0) {
    const float away[4] = {1, kHiddenY, 1, 1};
    KIV::InstanceBufferMaker::SetTranslationAndMaxScale(buffer, m_instanceIndex, away);
  }
}

// The box kind has nothing to write here, as its axes were set when the model was bound. The byte
// counts take a vector to be 16 bytes, so nine points make 144 and 64 joints make 1024.
void CDeformableCollidableObj3d::WriteMorphConstants() const {
  if (m_morph == nullptr) return;
  for (KIV::Material* material : m_morph->m_materials) {
    if (m_morph->m_kind == 1 || m_morph->m_kind == 2) {
      WriteParam(material, kMorphPoint, static_cast<const MorphUserPointData*>(m_morph)->m_points, 9 * 16);
    } else if (m_morph->m_kind == 3) {
      const auto* joints = static_cast<const MorphJointNoiseData*>(m_morph);
      WriteParam(material, kMorphJoints, joints->m_joints, 64 * 16);
      WriteParam(material, kNoiseMultiplier, &joints->m_noiseMultiplier, 4);
    }
  }
}

void CDeformableCollidableObj3d::WriteMorphWeights() const {
  if (m_morph == nullptr) return;
  // The joint kind has no weight vectors and must leave here, because the cast below would read it
  // as user point data.
  if (m_morph->m_kind == 3) {
    WriteMorphConstants();
    return;
  }
  const GVector4* weights = m_morph->m_kind == 0 ? static_cast<const MorphBBoxData*>(m_morph)->m_vectors
                                                 : static_cast<const MorphUserPointData*>(m_morph)->m_vectors;
  for (KIV::Material* material : m_morph->m_materials) {
    for (int i = 0; i < 3; ++i) WriteParam(material, kDeformationWeight[i], &weights[i], 16);
    if (m_morph->m_kind == 2) {
      const auto* scratch = static_cast<const MorphUserPointScratchData*>(m_morph);
      for (int i = 0; i < 2; ++i) WriteParam(material, kScratchWeight[i], &scratch->m_scratch[i], 16);
    }
  }
}

// Returns true while one of the instance buffers still waits for the change, and then keeps the
// pending bits so that a later call can repeat the writes. False means that everything is done, or
// that there is no object and the changes were dropped.
bool CDeformableCollidableObj3d::ApplyChanges() {
  if (m_object == nullptr) {
    m_pendingBits = 0;
    return false;
  }
  if (m_instanced) {
    KIV::IVertexBuffer* buffer = ModelInstanceBuffer();
    // Ticks off the buffer the model is using now. With two different buffers, the change is
    // complete only after each has been the model's buffer during a call.
    for (auto& pending : m_pendingBuffers) {
      if (pending == buffer) pending = nullptr;
    }
    if (buffer != nullptr) {
      if ((m_acceptedBits & kInstanceId) != 0) RefindInstanceIndex(buffer);
      if ((m_pendingBits & (kFullMatrix | 0x807u)) != 0) {
        UpdateInstance(buffer);
        UpdateBoundingSphere(m_current);
      }
      if (m_morph != nullptr && (m_pendingBits & kMorphVectors) != 0 && m_morph->m_kind != 3) {
        const GVector4* v = m_morph->m_kind == 0 ? static_cast<const MorphBBoxData*>(m_morph)->m_vectors
                                                 : static_cast<const MorphUserPointData*>(m_morph)->m_vectors;
        // The instance record takes eight floats, the first two vectors; the third is not part of
        // this write.
        float weights[8];
        std::memcpy(weights, &v[0], 16);
        std::memcpy(weights + 4, &v[1], 16);
        KIV::InstanceBufferMaker::SetMorphWeight(buffer, m_instanceIndex, weights);
      }
      if ((m_pendingBits & kUvShift) != 0) KIV::InstanceBufferMaker::SetUVShift(buffer, m_instanceIndex, m_uvShift);
      if ((m_pendingBits & kBakedUvShift) != 0) {
        KIV::InstanceBufferMaker::SetBakedTextureUVShift(buffer, m_instanceIndex, m_bakedUvShift);
      }
      // Comes after the transform write above, which would otherwise put an instance hidden in the
      // same round back in its place.
      if ((m_pendingBits & (kVisibility | kTriggerState)) != 0) {
        if (!m_visible || m_broken) {
          HideInstance(buffer);
        } else {
          UpdateInstance(buffer);
        }
        m_firstPiece = kNoPiece;
      }
    }
    if (m_morph != nullptr && (m_pendingBits & kMorphConstants) != 0) {
      WriteMorphConstants();
      // The constants live in the materials and not in an instance buffer, so one write is enough
      // even if the other buffer is still waiting.
      m_pendingBits &= ~kMorphConstants;
    }
    if (m_pendingBuffers[0] != nullptr || m_pendingBuffers[1] != nullptr) return true;
  } else {
    if ((m_pendingBits & (kFullMatrix | 0x807u)) != 0) m_object->SetLocalMatrix(&m_current.m[0][0]);
    uint32 flags = m_object->GetFlags();
    // Without a group the broken state leaves the hidden flag alone.
    if ((m_pendingBits & kTriggerState) != 0 && m_groupIndex != -1) {
      flags = m_broken ? (flags | KIV::CObject3d::kFlagHidden) : (flags & ~KIV::CObject3d::kFlagHidden);
    }
    // Runs after the broken state and so has the last word. After BindSkeleton the substitute is
    // both broken and visible, and as a plain object it ends up shown.
    if ((m_pendingBits & kVisibility) != 0) {
      flags = m_visible ? (flags & ~KIV::CObject3d::kFlagHidden) : (flags | KIV::CObject3d::kFlagHidden);
    }
    m_object->SetFlags(flags);
    if (m_morph != nullptr && (m_pendingBits & kMorphVectors) != 0) WriteMorphWeights();
    if (m_morph != nullptr && (m_pendingBits & kMorphConstants) != 0) WriteMorphConstants();
  }
  m_pendingBits = 0;
  return false;
}
