#pragma once
// The standard morph target: compressed vertex offsets of some nodes' meshes and offsets of some
// nodes' local transforms, built from files or from a neutral and a target actor.
#include <cstdint>

#include "animation/actor/MorphSetup.h"
#include "animation/mcore/Array.h"
#include "animation/mcore/Vector.h"

namespace AnimKit {

// One moving vertex: positions over the deform data's own range, normals and tangents in bytes.
struct VertexDelta {
  uint16_t position[3];
  uint8_t normal[3];
  uint8_t tangent[3];
  uint32_t vertexNumber;
};
static_assert(sizeof(VertexDelta) == 16, "the delta record is 16 bytes");

// The mesh deform of one node.
class DeformData {
 public:
  MCORE_MEMORYOBJECTCATEGORY(205)

  static DeformData* Create(uint32_t nodeIndex, uint32_t numVerts);
  DeformData* Clone() const;

  MCore::Vector3 DecodePosition(const VertexDelta& d) const {
    const float scale = (maxValue - minValue) / 65535.0f;
    return {d.position[0] * scale + minValue, d.position[1] * scale + minValue, d.position[2] * scale + minValue};
  }
  static float DecodeByte(uint8_t value) { return value * 2.0f / 255.0f - 1.0f; }
  static MCore::Vector3 DecodeBytes(const uint8_t* v) { return {DecodeByte(v[0]), DecodeByte(v[1]), DecodeByte(v[2])}; }

  MCore::Array<VertexDelta> deltas{205};
  uint32_t numVerts = 0;
  uint32_t nodeIndex = 0;
  float minValue = -10.0f;
  float maxValue = 10.0f;
};

struct MorphTransformation {
  MCore::Quaternion rotation;
  MCore::Quaternion scaleRotation;
  MCore::Vector3 position;
  MCore::Vector3 scale;
  uint32_t nodeIndex = 0;
};

class PMorphTargetStandard : public PMorphTarget {
 public:
  MCORE_MEMORYOBJECTCATEGORY(205)
  enum : uint32_t { TYPE_ID = 1 };

  static PMorphTargetStandard* Create(const char* name);
  static PMorphTargetStandard* Create(const char* name, bool captureTransforms, bool captureMeshDeforms, Actor* neutralActor,
                                      Actor* targetActor, bool deleteTargetActor);
  ~PMorphTargetStandard() override;

  void ApplyTransformation(ActorInstance* instance, uint32_t nodeIndex, MCore::Vector3& position, MCore::Quaternion& rotation,
                           MCore::Vector3& scale, float weight) override;
  uint32_t GetType() const override { return TYPE_ID; }
  bool InitFromPose(bool captureTransforms, bool captureMeshDeforms, Actor* neutralActor, Actor* targetActor,
                    bool deleteTargetActor) override;
  bool Influences(uint32_t nodeIndex) const override;
  void Apply(ActorInstance* instance, float weight) override;
  PMorphTarget* Clone() override;

  // Owns the deform data.
  void AddDeformData(DeformData* data) { m_deformDatas.Add(data); }
  void AddTransformation(const MorphTransformation& t) { m_transformations.Add(t); }
  uint32_t GetNumDeformDatas() const { return m_deformDatas.GetLength(); }
  DeformData* GetDeformData(uint32_t i) const { return m_deformDatas[i]; }
  uint32_t GetNumTransformations() const { return m_transformations.GetLength(); }
  MorphTransformation& GetTransformation(uint32_t i) { return m_transformations[i]; }
  void RemoveAllDeformDatas();
  void ReserveDeformDatas(uint32_t n) { m_deformDatas.Reserve(n); }
  void ReserveTransformations(uint32_t n) { m_transformations.Reserve(n); }

 private:
  explicit PMorphTargetStandard(const char* name) : PMorphTarget(name) {}
  float Clamp(float weight) const;
  // Turns q_c by the part of the target rotation that t reaches from the neutral rotation.
  static void BlendRotation(const MorphTransformation& tr, const MCore::Quaternion& neutral, float t, MCore::Quaternion& current);
  void CaptureMeshDeforms(Actor* neutralActor, Actor* targetActor);
  void CaptureTransforms(Actor* neutralActor, Actor* targetActor);

  MCore::Array<MorphTransformation> m_transformations{205};
  MCore::Array<DeformData*> m_deformDatas{205};
};

}  // namespace AnimKit
