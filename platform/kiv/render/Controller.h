#pragma once
// KIV::Controller: an engine object attached to a 3D object that other code finds again by its
// class identifier. KIV::ControllerManager creates controllers through
// KIV::TRegistry<KIV::Controller, unsigned int>; its creators must make the object with NewObject so
// that the last Release frees it.
#include <vector>

#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"
#include "kiv/render/Skeleton.h"

namespace KIV {

class IVertexBuffer;
class CObject3d;

class KIV_API Controller : public Object {
 public:
  explicit Controller(uint32 classId) : m_classId(classId) {}
  uint32 GetClassID() const { return m_classId; }
  // The 3D object the controller is attached to (not counted: the object holds the controller).
  CObject3d* GetOwner() const { return m_owner; }

 private:
  friend class CObject3d;
  uint32 m_classId;
  CObject3d* m_owner = nullptr;
};

class KIV_API ControllerManager {
 public:
  // A new controller of the class with one reference, or null for an unregistered class.
  static Controller* Create(uint32 classId);
};

// The shadow-map pass keeps its own copy of a model's instances: two buffers, one of them active.
class KIV_API ShadowInstanceBufferController : public Controller {
 public:
  static constexpr uint32 kClassId = 0xE3E6926Du;
  ShadowInstanceBufferController() : Controller(kClassId) {}
  ~ShadowInstanceBufferController() override;

  // Holds a reference to each buffer (null clears a slot).
  void SetBuffer(int slot, IVertexBuffer* buffer);
  IVertexBuffer* GetBuffer(int slot) const { return slot == 0 || slot == 1 ? m_buffers[slot] : nullptr; }
  IVertexBuffer* GetActiveBuffer() const { return m_buffers[m_active]; }
  int GetActive() const { return m_active; }
  void SwapActive() { m_active = 1 - m_active; }

 private:
  IVertexBuffer* m_buffers[2] = {nullptr, nullptr};
  int m_active = 0;
};

// The skinning of a skinned 3D object: its skeletons (skeleton 0 is the one the mesh is bound to;
// each bone keeps its rest translation in the object's frame; several controllers may share one)
// and the bone matrix palette it draws with (16 floats each, row by row), kept as last set. Its
// flags: skinned on the processor (software), fed its palette by the world it is in, and palette
// compiled by the renderer at draw time (on when made).
class KIV_API SkinController : public Controller {
 public:
  static constexpr uint32 kClassId = 0x3E4BE21Au;
  using Skeleton = CSkeleton;
  SkinController() : Controller(kClassId) {}
  ~SkinController() override;

  // Skeleton index gets a new skeleton of the bones (x, y, z each); the list grows to hold it.
  void SetSkeleton(int index, const float* translations, int boneCount);
  // Skeleton index becomes the given one (a reference held; null empties the slot).
  void SetSkeleton(int index, CSkeleton* skeleton);
  int GetSkeletonCount() const { return static_cast<int>(m_skeletons.size()); }
  // Null for an index outside the list or an empty slot.
  CSkeleton* GetSkeleton(int index) const {
    return index >= 0 && index < GetSkeletonCount() ? m_skeletons[static_cast<size_t>(index)] : nullptr;
  }

  void SetSkinMatrixPalette(const float* matrices, int count);
  // The palette becomes the given floats (16 a matrix), counted like a palette set; the given
  // vector is handed the storage the palette had, for its owner to fill next time.
  void TakeSkinMatrixPalette(std::vector<float>& matrices) {
    ++m_updates;
    m_palette.swap(matrices);
  }
  int GetPaletteSize() const { return static_cast<int>(m_palette.size() / 16); }
  // Null for an index outside the palette.
  const float* GetPaletteMatrix(int index) const;
  int GetPaletteUpdates() const { return m_updates; }
  // The palette sized to count matrices (new ones identity, kept ones unchanged), for writers that
  // fill it in place (the animated actors); null for a count of 0 or less.
  float* ResizePalette(int count);
  float* GetPaletteMatrix(int index) {
    return const_cast<float*>(static_cast<const SkinController*>(this)->GetPaletteMatrix(index));
  }
  // Tells the renderer that the palette written in place changed (counted like a palette set).
  void PaletteChanged() { ++m_updates; }

  // The object whose bounds stand for the skinned object's (an animated rider's moving box); not
  // counted, the owner of both clears it before the object goes.
  void SetBoundingVolumeReference(CObject3d* reference) { m_boundsReference = reference; }
  CObject3d* GetBoundingVolumeReference() const { return m_boundsReference; }

  bool IsSoftwareSkinned() const { return m_software; }
  void SetSoftwareSkinned(bool on) { m_software = on; }
  bool TakesWorldPalette() const { return m_worldPalette; }
  void SetTakesWorldPalette(bool on) { m_worldPalette = on; }
  bool CompilesPaletteAtRender() const { return m_renderPalette; }
  void SetCompilesPaletteAtRender(bool on) { m_renderPalette = on; }

 private:
  std::vector<float> m_palette;
  std::vector<CSkeleton*> m_skeletons;  // counted
  int m_updates = 0;
  CObject3d* m_boundsReference = nullptr;
  bool m_software = false;
  bool m_worldPalette = false;
  bool m_renderPalette = true;
};

// The animation of a 3D object played by an animator: the matrix the animation placed it at. The
// animators attach it themselves (the class identifier is shared with other per-object controllers,
// so it is not created through the controller manager).
class KIV_API AnimationController : public Controller {
 public:
  static constexpr uint32 kClassId = 0xB6174046u;
  AnimationController();
  const float* GetMatrix() const { return m_matrix; }
  void SetMatrix(const float* matrix);

 private:
  float m_matrix[16];
};

}  // namespace KIV
