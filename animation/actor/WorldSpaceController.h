#pragma once
// Controllers that rewrite global node matrices after the pose, faded by a weight, and the per-actor
// scratch buffer they work in.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Matrix.h"

namespace AnimKit {

class ActorInstance;

class NodeMatrixBuffer {
 public:
  NodeMatrixBuffer() : m_matrices(502, 16), m_scales(502) {}
  explicit NodeMatrixBuffer(uint32_t numNodes) : NodeMatrixBuffer() { Resize(numNodes); }

  void Clear() {
    m_matrices.Free();
    m_scales.Free();
  }
  void Resize(uint32_t n);
  void CopyFrom(const NodeMatrixBuffer& other) {
    m_matrices.CopyFrom(other.m_matrices);
    m_scales.CopyFrom(other.m_scales);
  }
  // Sized to the actor's node count; the global matrix of every enabled node copied in.
  void CopyFromActorInstance(ActorInstance* instance);
  // Blends the buffer's matrices of the driven nodes (bytes set) into the instance by weight.
  void BlendIntoActorInstance(ActorInstance* instance, float weight, const uint8_t* nodeBytes) const;

  uint32_t GetNumMatrices() const { return m_matrices.GetLength(); }
  MCore::Matrix* GetMatrices() { return m_matrices.GetPtr(); }
  MCore::Matrix& GetMatrix(uint32_t i) { return m_matrices[i]; }
  MCore::Array<MCore::Vector3>& GetScales() { return m_scales; }

 private:
  MCore::Array<MCore::Matrix> m_matrices;
  MCore::Array<MCore::Vector3> m_scales;
};


class WorldSpaceController {
 public:
  MCORE_MEMORYOBJECTCATEGORY(101)

  explicit WorldSpaceController(ActorInstance* instance);
  virtual ~WorldSpaceController();
  WorldSpaceController(const WorldSpaceController&) = delete;
  WorldSpaceController& operator=(const WorldSpaceController&) = delete;

  virtual uint32_t GetType() const = 0;
  virtual const char* GetTypeString() const = 0;
  virtual WorldSpaceController* Clone(ActorInstance* instance) = 0;
  // Writes the global matrices of the driven nodes into the buffer.
  virtual void Update(NodeMatrixBuffer& buffer, float timeDelta) = 0;
  virtual void Activate(float blendTime) { SetWeight(1.0f, blendTime); }
  virtual void Deactivate(float blendTime) { SetWeight(0.0f, blendTime); }
  virtual void OnWeightZero() {}
  virtual void OnWeightOne() {}

  void SetWeight(float target, float blendTime);
  void UpdateBlend(float timeDelta);
  void CopyBlendState(const WorldSpaceController& other);
  void SetNodeValueRecursive(uint32_t node, uint8_t value);

  float GetWeight() const { return m_weight; }
  float GetTargetWeight() const { return m_targetWeight; }
  float GetBlendSpeed() const { return m_blendSpeed; }
  bool IsBlending() const { return m_blending; }
  const uint8_t* GetNodeBytes() const { return m_nodeBytes.GetPtr(); }
  ActorInstance* GetActorInstance() const { return m_actorInstance; }

 protected:
  MCore::Array<uint8_t> m_nodeBytes;
  ActorInstance* m_actorInstance;
  float m_weight = 0.0f;
  float m_targetWeight = 0.0f;
  float m_blendSpeed = 0.0f;
  bool m_blending = false;
};

}  // namespace AnimKit
