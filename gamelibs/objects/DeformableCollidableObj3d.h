#pragma once
// CDeformableCollidableObj3d: the render-side twin of a track object that riders can hit. It links
// one 3D object (often one instance of an instancing model) to the collision side, keeps its
// current and initial transforms, scale, collision box, visibility, UV shifts and optional morph
// data that deformable materials read as shader constants. Change operations mark it dirty on its
// manager (CDeformableCollidableObj3dManager); the manager's update writes the changes into the
// instance buffers and materials (ApplyChanges).
//
// DeformableCollidableController, attached to the 3D object, finds the deformable object again.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/Controller.h"
#include "kiv/render/Object.h"

namespace KIV {
class CObject3d;
class CMesh;
class Material;
class IVertexBuffer;
struct InstanceData;
}  // namespace KIV

class CDeformableCollidableObj3dManager;

class CDeformableCollidableObj3d : public KIV::NamedObject {
 public:
  static constexpr KIV::uint32 kClassId = 0x1C3FBABEu;
  // Change kinds (the dirty bits).
  static constexpr KIV::uint32 kTranslation = 0x1u;
  static constexpr KIV::uint32 kRotation = 0x2u;
  static constexpr KIV::uint32 kScale = 0x4u;
  static constexpr KIV::uint32 kUvShift = 0x10u;
  static constexpr KIV::uint32 kFullMatrix = 0x40u;
  static constexpr KIV::uint32 kMorphVectors = 0x80u;
  static constexpr KIV::uint32 kInstanceId = 0x100u;
  static constexpr KIV::uint32 kMorphConstants = 0x400u;
  static constexpr KIV::uint32 kTranslationMaxScale = 0x800u;
  static constexpr KIV::uint32 kBakedUvShift = 0x8000u;
  static constexpr KIV::uint32 kVisibility = 0x20000000u;
  static constexpr KIV::uint32 kTriggerState = 0x40000000u;
  static constexpr KIV::uint32 kTransformChange = 0x847u;
  static constexpr KIV::uint32 kAllChanges = 0xFFFFFFFFu;
  static constexpr KIV::int32 kNoPiece = 0x7FFFFFFF;

  struct BaseMorphData {
    explicit BaseMorphData(KIV::uint32 kind) : m_kind(kind) {}
    virtual ~BaseMorphData();
    // The same kind and contents; the material list is copied with references added.
    virtual BaseMorphData* Clone() const = 0;
    // Adds the material once (with a reference).
    void AddMaterial(KIV::Material* material);

    KIV::CGrowableArray<KIV::Material*> m_materials;
    KIV::uint32 m_kind;
  };
  struct MorphBBoxData : BaseMorphData {
    MorphBBoxData() : BaseMorphData(0) {}
    BaseMorphData* Clone() const override;
    KIV::GVector4 m_vectors[3];
  };
  struct MorphUserPointData : BaseMorphData {
    MorphUserPointData() : BaseMorphData(1) {}
    BaseMorphData* Clone() const override;
    KIV::GVector4 m_points[9];
    KIV::GVector4 m_vectors[3];

   protected:
    explicit MorphUserPointData(KIV::uint32 kind) : BaseMorphData(kind) {}
  };
  struct MorphUserPointScratchData : MorphUserPointData {
    MorphUserPointScratchData() : MorphUserPointData(2) {}
    BaseMorphData* Clone() const override;
    KIV::GVector4 m_scratch[2];
  };
  struct MorphJointNoiseData : BaseMorphData {
    MorphJointNoiseData();
    BaseMorphData* Clone() const override;
    KIV::GVector4 m_joints[64];
    KIV::int32 m_jointIndices[64];
    float m_noiseMultiplier = 0.0f;
  };

  CDeformableCollidableObj3d();
  ~CDeformableCollidableObj3d() override;

  KIV::uint32 GetClassID() const override { return kClassId; }

  // A plain (not instanced) object.
  bool Init(KIV::CObject3d* object, KIV::uint32 acceptedBits);
  // Instance 0 of an instancing model; false when the buffer holds no instance data.
  bool InitInstanced(KIV::CObject3d* model, KIV::IVertexBuffer* instanceBuffer, KIV::IVertexBuffer* secondBuffer,
                     const KIV::GMatrix& parentMatrix, KIV::uint32 acceptedBits);
  bool ReadInstanceData(KIV::uint32 flags, const KIV::InstanceData& data, int number);
  bool SetFromInstanceData(KIV::uint32 flags, const KIV::InstanceData& data, int number, const KIV::GMatrix& parentMatrix);
  // Copies this object into the target (scale and UV shifts excepted); false for no target.
  virtual bool Copy(CDeformableCollidableObj3d* target) const;

  // Change marking: the accepted part of the bits is added to the pending bits and the object is
  // queued on its manager.
  void SetDirty(KIV::uint32 bits);
  void MarkDirty(KIV::uint32 bits) { SetDirty(bits); }
  void SetVisible(KIV::int32 firstPiece);
  void SetHidden(KIV::int32 firstPiece);
  void MarkBroken(KIV::int32 offset);
  void MarkWhole(KIV::int32 offset);
  // Kind 3 only: vector i goes to the joint slot named by joint index i.
  void SetJointVectors(const KIV::GVector4* vectors);
  // Kind 3 only: the first joint indices (at most 64).
  void SetJointIndices(const KIV::int32* indices, int count);
  // A dent drawn by the shader (kinds 1 and 2): the slot already within the radius is reinforced,
  // else the farthest slot (the later one on ties) takes it. Nothing for a radius of 0 or less.
  void AddMorphPoint(const KIV::GVector3& worldPosition, float radius, float amount);
  // Shows this skinned substitute in place of the hit object (bind) or the hit object again;
  // the joints follow the skeleton's displacements (four floats per point, 64 of them).
  void BindSkeleton(bool bind, CDeformableCollidableObj3d* source, const KIV::GVector4* displacements,
                    bool copyMaterials);
  void SetMorphVectors(const KIV::GVector4& a, const KIV::GVector4& b, const KIV::GVector4& c, const KIV::GVector4& d,
                       const KIV::GVector4& e);
  void GetMorphVectors(KIV::GVector4& a, KIV::GVector4& b, KIV::GVector4& c) const;

  void UpdateBoundingSphere(const KIV::GMatrix& matrix);
  // With no buffer given, the instance buffer of the model's first mesh.
  void UpdateInstance(KIV::IVertexBuffer* buffer);
  void HideInstance(KIV::IVertexBuffer* buffer);
  // Writes the pending changes; true while the object must stay queued.
  bool ApplyChanges();
  bool IsInGroup() const { return m_groupIndex != -1; }

  // Current transform with rows 0 to 2 multiplied by the scale, marked as a transform change.
  void SetScaledTransform(const KIV::GMatrix& matrix);
  void ResetTransform() { SetScaledTransform(m_initial); }

  // Where the object stands: its model's index in the visibility world, its spline sample and its
  // terrain triangle (from the track's physics objects file).
  void SetTrackPlacement(KIV::int32 modelIndex, KIV::int32 sample, KIV::int32 triangle) {
    m_physicsIndex = modelIndex;
    m_physicsField0 = sample;
    m_physicsField1 = triangle;
  }
  KIV::int32 GetModelIndex() const { return m_physicsIndex; }
  KIV::int32 GetSample() const { return m_physicsField0; }
  KIV::int32 GetTriangle() const { return m_physicsField1; }

  KIV::CObject3d* GetObject3d() const { return m_object; }
  CDeformableCollidableObj3dManager* GetManager() const { return m_manager; }
  void SetManager(CDeformableCollidableObj3dManager* manager) { m_manager = manager; }
  const KIV::GMatrix& GetCurrentTransform() const { return m_current; }
  void SetCurrentTransform(const KIV::GMatrix& matrix) { m_current = matrix; }
  const KIV::GMatrix& GetInitialTransform() const { return m_initial; }
  const float* GetScale() const { return m_scale; }
  const KIV::CAABoundingBox& GetCollisionBox() const { return m_box; }
  KIV::CMesh* GetRepresentativeMesh() const { return m_representativeMesh; }
  const BaseMorphData* GetMorphData() const { return m_morph; }
  bool IsInstanced() const { return m_instanced; }
  KIV::int32 GetInstanceIndex() const { return m_instanceIndex; }
  KIV::int32 GetInstanceId() const { return m_instanceId; }
  KIV::uint32 GetAcceptedBits() const { return m_acceptedBits; }
  KIV::uint32 GetPendingBits() const { return m_pendingBits; }
  KIV::int32 GetGroupIndex() const { return m_groupIndex; }
  void SetGroupIndex(KIV::int32 index) { m_groupIndex = index; }
  bool IsBroken() const { return m_broken; }
  bool IsVisible() const { return m_visible; }
  void SetVisibleFlag(bool value) { m_visible = value; }
  KIV::int32 GetFirstPiece() const { return m_firstPiece; }
  void SetFirstPiece(KIV::int32 piece) { m_firstPiece = piece; }
  const float* GetUvShift() const { return m_uvShift; }
  void SetUvShift(const float* uv) {
    m_uvShift[0] = uv[0];
    m_uvShift[1] = uv[1];
  }
  const float* GetBakedUvShift() const { return m_bakedUvShift; }

 private:
  void AttachController(KIV::CObject3d* object);
  void TakeObject(KIV::CObject3d* object);
  void BindModel(KIV::CObject3d* object);
  void WriteMorphConstants() const;
  void WriteMorphWeights() const;
  void DeriveInitialTransform();
  KIV::IVertexBuffer* ModelInstanceBuffer() const;
  void RefindInstanceIndex(KIV::IVertexBuffer* buffer);
  // The buffer given, or the model's own (with the instance index found again).
  KIV::IVertexBuffer* ResolveBuffer(KIV::IVertexBuffer* buffer);

  KIV::GMatrix m_current = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_initial = KIV::GMatrix::IDENTITY;
  KIV::CObject3d* m_object = nullptr;
  KIV::int32 m_instanceIndex = -1;
  CDeformableCollidableObj3dManager* m_manager = nullptr;
  KIV::int32 m_instanceId = -1;
  KIV::int32 m_physicsIndex = -1;
  bool m_instanced = false;
  KIV::uint32 m_acceptedBits = 0;
  BaseMorphData* m_morph = nullptr;
  KIV::CAABoundingBox m_box;
  KIV::IVertexBuffer* m_buffers[2] = {nullptr, nullptr};
  KIV::IVertexBuffer* m_pendingBuffers[2] = {nullptr, nullptr};
  float m_uvShift[2] = {0, 0};
  float m_bakedUvShift[2] = {0, 0};
  float m_scale[3] = {1, 1, 1};
  KIV::uint32 m_pendingBits = 0;
  KIV::int32 m_physicsField0 = -1;
  KIV::int32 m_physicsField1 = 0;
  KIV::CMesh* m_representativeMesh = nullptr;
  KIV::int32 m_groupIndex = -1;
  bool m_broken = false;
  bool m_visible = true;
  KIV::int32 m_firstPiece = kNoPiece;
};

class DeformableCollidableController : public KIV::Controller {
 public:
  static constexpr KIV::uint32 kClassId = 0xB6174046u;
  DeformableCollidableController() : KIV::Controller(kClassId) {}
  // Not owned.
  CDeformableCollidableObj3d* m_object = nullptr;
};

// The deformable object a 3D object's controller points at, or null.
CDeformableCollidableObj3d* FindDeformableOf(const KIV::CObject3d* object);
// The world matrix of a 3D object (its local matrices and its parents').
KIV::GMatrix WorldMatrixOf(const KIV::CObject3d* object);
