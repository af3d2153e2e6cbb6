#pragma once
// The engine's render objects, headless: each keeps what the game gives it (matrices, properties,
// textures of a material, the play state of an animator) so that it can be inspected; nothing is
// drawn.
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/Object.h"
#include "kiv/threads/Thread.h"

namespace KIV {

class CMesh;
class Controller;
class IVertexBuffer;
class CIndexBuffer;
class GVariant;
class ITexture;
class CAnimation;
class CRenderDevice;
class EffectWrapper;

// Engine classes of the 3D objects.
inline constexpr uint32 kClassObject3d = 0x6C3A61D2u;
inline constexpr uint32 kClassParticleSystem = 0xD49FD7C1u;
// The four light classes (omni, spot, directional, ambient).
inline constexpr uint32 kLightClasses[4] = {0x401F7116u, 0x49096B62u, 0x52071167u, 0xD15EC710u};
KIV_API bool IsLightClass(uint32 classId);

class KIV_API CObject3d : public NamedObject {
 public:
  explicit CObject3d(const char* name = "", uint32 classId = kClassObject3d);
  ~CObject3d() override;

  uint32 GetClassID() const override { return m_classId; }
  bool IsLight() const { return IsLightClass(m_classId); }

  // Hierarchy: a parent holds a reference to each child; the child's parent link is not counted.
  bool AddChild(CObject3d* child);
  int GetChildCount() const { return static_cast<int>(m_children.size()); }
  CObject3d* GetChildAt(int index) const {
    return index < 0 || index >= GetChildCount() ? nullptr : m_children[static_cast<size_t>(index)];
  }
  CObject3d* GetParent() const { return m_parent; }
  // Takes the object out of its parent's children (the parent's reference is dropped).
  void Detach();
  // False when the object is not a child of this one.
  bool RemoveChild(CObject3d* child);
  // Drops every child.
  void RemoveAllChildren();

  // The local matrix, 16 floats row by row; identity at construction.
  const float* GetLocalMatrix() const { return m_matrix; }
  // Inline, as the stamped one below: the game's buffered matrices reach their objects through them,
  // every bone of every frame.
  void SetLocalMatrix(const float* matrix) {
    if (matrix != nullptr) SetLocalMatrix(matrix, TakeChangeStamps(1));
  }
  // For a caller that sets many objects' matrices in a row: TakeChangeStamps(n) gives out n stamps at
  // once and answers the first, and each SetLocalMatrix(matrix, stamp) takes the next of them, in order,
  // as SetLocalMatrix would have taken it from the counter (without a locked add per object).
  static uint64 TakeChangeStamps(uint64 count) { return s_lastChangeStamp.fetch_add(count, std::memory_order_relaxed) + 1; }
  void SetLocalMatrix(const float* matrix, uint64 stamp) {
    std::memcpy(m_matrix, matrix, sizeof(m_matrix));
    m_changeStamp = stamp;
  }
  // Asks for the lines SetLocalMatrix writes, for a caller that sets many objects' matrices in a row:
  // each object's lines are better on their way before its turn comes.
  void PrefetchLocalMatrixWrite() const {
    __builtin_prefetch(m_matrix, 1);
    __builtin_prefetch(m_matrix + 15, 1);
    __builtin_prefetch(&m_changeStamp, 1);
  }
  // Local x every parent's local (row vectors). The product is kept from the last call while no local
  // matrix or parent link on the way up has changed since: most objects are still, and every scene of a
  // frame asks for them again.
  void ComputeWorldMatrix(float out[16]) const;
  // The same product without the copy: the kept matrix on the program's own thread, else the product
  // written to `scratch`. What it points to holds until this object or an ancestor changes. Inline
  // up to the kept matrix: the culling and the render lists ask for it of every object of every view.
  const float* World(float scratch[16]) const {
    if (!CThread::IsProgramThread()) return ProductInto(scratch);
    return KeptWorld();
  }
  // Every change of an object's local matrix or of its parent link takes the next value of one counter
  // shared by all objects. True when neither this object nor any of its ancestors changed after
  // `stamp`, a value CurrentStamp() returned: what was computed from their matrices then still holds.
  bool UnchangedSince(uint64 stamp) const {
    for (const CObject3d* o = this; o != nullptr; o = o->m_parent) {
      if (o->m_changeStamp > stamp) return false;
    }
    return true;
  }
  static uint64 CurrentStamp() { return s_lastChangeStamp.load(std::memory_order_relaxed); }
  // False when the local bounding sphere, placed by the world matrix, lies outside the frustum; an
  // object without a sphere (radius 0) is tested as a point.
  bool IsVisible(const class CFrustum& frustum) const;
  // IsVisible of each of `count` objects against one frustum, 1 or 0 into `visible`: the culling asks
  // it of every object of every view, and the thread is asked once for them all.
  static void AreVisible(const CObject3d* const* objects, size_t count, const class CFrustum& frustum,
                         uint8* visible);

  // The local bounding sphere (centre x, y, z and radius; a radius of 0 at construction).
  void SetLocalBoundingSphere(float x, float y, float z, float radius) {
    m_sphere[0] = x;
    m_sphere[1] = y;
    m_sphere[2] = z;
    m_sphere[3] = radius;
  }
  const float* GetLocalBoundingSphere() const { return m_sphere; }

  // The local axis-aligned bounding box, minimum and maximum corners (x, y, z); none at construction.
  void SetLocalBoundingBox(const float minimum[3], const float maximum[3]) {
    for (int i = 0; i < 3; ++i) {
      m_boxMin[i] = minimum[i];
      m_boxMax[i] = maximum[i];
    }
    m_hasBox = true;
  }
  bool HasBoundingBox() const { return m_hasBox; }
  const float* GetBoundingBoxMin() const { return m_boxMin; }
  const float* GetBoundingBoxMax() const { return m_boxMax; }

  // Holds a reference to the mesh (null clears it).
  void SetMesh(CMesh* mesh);
  CMesh* GetMesh() const { return m_mesh; }
  // How many meshes were set on any object so far: what was learnt of the objects' meshes holds while
  // it stays the same.
  static uint64 MeshChangeCount() { return s_meshChanges.load(std::memory_order_acquire); }
  // The object's mesh array: its mesh for a plain object, the meshes of every level for a model.
  // Only the LOD models answer otherwise, which the sort plug-ins count on to read the others' mesh:
  // a new override in another class must also clear their record's ownMeshOnly for its objects.
  virtual int GetMeshCount() const { return m_mesh != nullptr ? 1 : 0; }
  virtual CMesh* GetMeshAt(int index) const { return index == 0 ? m_mesh : nullptr; }

  // User data (a reference is held; null clears it), and the lookup of a property in it when the
  // user data is a property collection (null otherwise or when absent).
  void SetUserData(Object* data);
  Object* GetUserData() const { return m_userData; }
  const GVariant* FindUserProperty(uint64 nameId) const;

  // Controllers by class identifier: setting one replaces the controller of the same class.
  void SetController(Controller* controller);
  Controller* GetController(uint32 classId) const {
    for (size_t i = 0; i < m_controllerIds.size(); ++i) {
      if (m_controllerIds[i] == classId) return m_controllers[i];
    }
    return nullptr;
  }
  Controller* GetControllerById(uint32 classId) const { return GetController(classId); }
  // False when the object has no controller of that class.
  bool RemoveController(uint32 classId);
  int GetControllerCount() const { return static_cast<int>(m_controllers.size()); }

  // Flags: bit 0 hides the object.
  static constexpr uint32 kFlagHidden = 1u;
  uint32 GetFlags() const { return m_flags; }
  void SetFlags(uint32 flags) { m_flags = flags; }
  // The visibility cell the object lies in (none: the largest number).
  uint32 GetCellIndex() const { return m_cellIndex; }
  void SetCellIndex(uint32 cell) { m_cellIndex = cell; }
  // The object's own box.
  CAABoundingBox& GetBoundingBox() { return m_box; }
  const CAABoundingBox& GetBoundingBox() const { return m_box; }
  // The draw-order setting of the object (0 at creation).
  void SetDrawSetting(uint32 value) { m_drawSetting = value; }
  uint32 GetDrawSetting() const { return m_drawSetting; }

  // User properties, in the order they were set; setting a key again replaces its value.
  void SetProperty(const char* key, const char* value);
  // Null when absent.
  const char* GetProperty(const char* key) const;
  int GetPropertyCount() const { return static_cast<int>(m_properties.size()); }
  const std::pair<std::string, std::string>& GetPropertyAt(int index) const { return m_properties[index]; }

 protected:
  uint32 m_classId;
  CObject3d* m_parent = nullptr;
  std::vector<CObject3d*> m_children;
  float m_matrix[16];
  float m_sphere[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_boxMin[3] = {0.0f, 0.0f, 0.0f};
  float m_boxMax[3] = {0.0f, 0.0f, 0.0f};
  bool m_hasBox = false;
  CMesh* m_mesh = nullptr;
  std::vector<std::pair<std::string, std::string>> m_properties;
  Object* m_userData = nullptr;
  std::vector<Controller*> m_controllers;
  // The class of each controller, beside it: lookups run over these without touching the controllers.
  std::vector<uint32> m_controllerIds;
  uint32 m_flags = 0;
  uint32 m_cellIndex = 0xFFFFFFFFu;
  CAABoundingBox m_box;
  uint32 m_drawSetting = 0;

 private:
  void MarkChanged() { m_changeStamp = s_lastChangeStamp.fetch_add(1, std::memory_order_relaxed) + 1; }
  // The last change stamp given out (objects may be built on a loading thread).
  static std::atomic<uint64> s_lastChangeStamp;
  static std::atomic<uint64> s_meshChanges;
  // World() off the program's own thread (a scheduler's task, for the mirror's and the environment
  // map's visibility, reads objects while that thread draws): the product goes to `scratch` and the
  // kept one is left alone.
  const float* ProductInto(float scratch[16]) const;
  // World() on the program's own thread: the kept product, computed again first when it no longer holds.
  // No stamp given out since the product was last known to hold means no object changed at all: the
  // culling and every pass of a frame ask again with nothing moved in between, and the walk up the
  // parents is made once. A walk that finds the product still holds moves its stamp to the counter
  // read before the walk, so a change from then on is still seen.
  const float* KeptWorld() const { return KeptWorld(CurrentStamp()); }
  // The same with the counter read by the caller, once for a walk over many objects that changes none.
  const float* KeptWorld(uint64 now) const {
    if (m_worldStamp == now) return m_world;
    if (m_worldStamp != 0 && UnchangedSince(m_worldStamp)) {
      m_worldStamp = now;
      return m_world;
    }
    return RecomputeKept();
  }
  const float* RecomputeKept() const;
  // AreVisible on the program's own thread with the wide registers (where the processor has them):
  // eight objects' spheres against each plane at once.
  static void AreVisibleWide(const CObject3d* const* objects, size_t count, const class CFrustum& frustum, uint8* visible);
  uint64 m_changeStamp = 0;
  // The world matrix as last computed and the stamp it was computed at (0: none yet).
  mutable uint64 m_worldStamp = 0;
  mutable float m_world[16];
};

class KIV_API Material : public NamedObject {
 public:
  explicit Material(const char* name = "") : NamedObject(name) {}
  ~Material() override;
  // A new material (one reference) under the same name and identifier that draws alike: the same
  // parameters with their values, textures and effect (references taken), written apart from this one.
  Material* Clone() const;

  // The texture of a parameter (a reference is held; null clears it).
  void SetTexture(uint32 parameterId, ITexture* texture);
  ITexture* GetTexture(uint32 parameterId) const;
  int GetTextureCount() const { return static_cast<int>(m_textures.size()); }
  // The texture parameters in parameter order.
  std::pair<uint32, ITexture*> GetTextureAt(int index) const;
  // Four floats per parameter.
  void SetParameter(uint32 parameterId, const float* values);
  // False when the material has no such parameter.
  bool GetParameter(uint32 parameterId, float* values) const;
  bool HasParameter(uint32 parameterId) const;

  // Parameters by semantic as raw bytes: the ones the material's effect declares, and the ones it
  // holds apart as unknown parameters. A write needs the parameter declared in that form and a byte
  // count that MaterialParamsRegistry accepts for the semantic; false otherwise.
  void DeclareParam(uint32 semantic, uint32 byteSize);
  void DeclareUnknownParam(uint32 semantic, uint32 byteSize);
  bool HasParam(uint32 semantic) const { return m_rawParams.count(semantic) != 0; }
  bool HasUnknownParam(uint32 semantic) const { return m_unknownParams.count(semantic) != 0; }
  bool SetParamRaw(uint32 semantic, const void* data, uint32 byteCount);
  // The same parameters by index, in the order they were declared (known and unknown together);
  // -1 when the material has no such parameter in that form.
  int GetParamCount() const { return static_cast<int>(m_paramOrder.size()); }
  int GetParamIndex(uint32 semantic) const;
  int GetUnknownParamIndex(uint32 semantic) const;
  // 0 for an index outside the parameters.
  uint32 GetParamSemantic(int index) const;
  bool SetParamByIndex(int index, const void* data, uint32 byteCount);
  // Copies up to byteCount bytes of the value last written (the rest zeroed); false (all zeroed)
  // for an index outside the parameters or a parameter never written.
  bool GetParamByIndex(int index, void* out, uint32 byteCount) const;
  // True when the parameter holds these very bytes, written and of this size: setting them again
  // would change nothing.
  bool ParamHoldsByIndex(int index, const void* data, uint32 byteCount) const {
    if (index < 0 || index >= GetParamCount()) return false;
    const RawParam& param = *m_paramSlots[static_cast<size_t>(index)].param;
    return param.written && param.bytes.size() == byteCount && std::memcmp(param.bytes.data(), data, byteCount) == 0;
  }
  bool SetUnknownParamRaw(uint32 semantic, const void* data, uint32 byteCount);
  // The bytes last written, or null when none were.
  const std::vector<uint8>* GetParamRaw(uint32 semantic) const;
  const std::vector<uint8>* GetUnknownParamRaw(uint32 semantic) const;

  // Resources by semantic: textures the material's effect knows, or holds apart.
  void SetResource(uint32 semantic, ITexture* texture) { SetTexture(semantic, texture); }
  void SetUnknownResource(uint32 semantic, ITexture* texture) { SetTexture(semantic, texture); }
  // Resources by index: a declared resource semantic (or one a texture was set for) has an index;
  // -1 when the material has no resource of that semantic.
  int DeclareResource(uint32 semantic);
  int GetResourceIndex(uint32 semantic) const;
  int GetResourceCount() const { return static_cast<int>(m_resourceOrder.size()); }
  // A texture object is bound at the index (null clears it); false for another index or object.
  bool SetResourceByIndex(int index, Object* resource);
  ITexture* GetResourceByIndex(int index) const;
  // The effect the material draws with (a reference is held) and the technique chosen by name.
  void BindEffect(EffectWrapper* effect, int argument);
  EffectWrapper* GetEffect() const { return m_effect; }
  bool SetTechniqueByName(const char* name);
  const std::string& GetTechniqueName() const { return m_technique; }
  // Begins the chosen technique: its pass count, 0 without an effect or a technique.
  int Begin(CRenderDevice* device);
  void BeginPass(int pass);
  void EndPass();
  void End();

 private:
  struct RawParam {
    uint32 byteSize = 0;
    bool written = false;
    std::vector<uint8> bytes;
  };
  // A declared parameter by index: its value in the map of its form (map nodes stay put) and the
  // size limit the registry gave for it, read again once the registry changed.
  struct ParamSlot {
    RawParam* param = nullptr;
    uint32 generation = 0;
    uint32 limit = 0;
  };
  static bool WriteRaw(std::map<uint32, RawParam>& params, uint32 semantic, const void* data, uint32 byteCount);
  // The bytes written into a declared parameter (checked by the caller).
  static void Store(RawParam& param, const void* data, uint32 byteCount);
  void RebuildParamSlots();
  static const std::vector<uint8>* ReadRaw(const std::map<uint32, RawParam>& params, uint32 semantic);

  std::map<uint32, ITexture*> m_textures;
  std::map<uint32, std::vector<float>> m_parameters;
  std::map<uint32, RawParam> m_rawParams;
  std::map<uint32, RawParam> m_unknownParams;
  std::vector<std::pair<uint32, bool>> m_paramOrder;  // (semantic, unknown)
  std::vector<ParamSlot> m_paramSlots;                 // by index, as m_paramOrder
  std::vector<uint32> m_resourceOrder;
  EffectWrapper* m_effect = nullptr;
  std::string m_technique;
};

class KIV_API CMesh : public NamedObject {
 public:
  explicit CMesh(const char* name = "", uint32 vertexCount = 0) : NamedObject(name), m_vertexCount(vertexCount) {}
  ~CMesh() override;
  // A new mesh (one reference) of the same name over the same geometry (buffers shared), whose
  // materials are the ones `materialFor` answers for this mesh's, in order; a null answer keeps
  // the material itself.
  template <class MaterialFor>
  CMesh* CloneWith(MaterialFor&& materialFor) const {
    CMesh* copy = CopyGeometry();
    if (copy == nullptr) return nullptr;
    for (Material* material : m_materials) {
      Material* replacement = materialFor(material);
      copy->AddMaterial(replacement != nullptr ? replacement : material);
    }
    return copy;
  }

  uint32 GetVertexCount() const { return m_vertexCount; }
  // Holds a reference to each material.
  bool AddMaterial(Material* material);
  int GetMaterialCount() const { return static_cast<int>(m_materials.size()); }
  Material* GetMaterialAt(int index) const;

  CAABoundingBox& GetBoundingBox() { return m_box; }
  const CAABoundingBox& GetBoundingBox() const { return m_box; }
  // Geometry: vertex buffers in stream order and one index buffer (references held).
  void AddVertexBuffer(IVertexBuffer* buffer);
  int GetVertexBufferCount() const { return static_cast<int>(m_vertexBuffers.size()); }
  IVertexBuffer* GetVertexBufferAt(int index) const;
  // The stream that carries the vertex element of that usage and usage index, with the element's
  // byte offset in a vertex; null when no buffer of the mesh declares it.
  IVertexBuffer* FindVertexStream(uint16 usage, uint16 usageIndex, uint32& offset) const;
  void SetIndexBuffer(CIndexBuffer* buffer);
  CIndexBuffer* GetIndexBuffer() const { return m_indexBuffer; }
  void SetPrimitiveType(uint32 type) { m_primitiveType = type; }
  uint32 GetPrimitiveType() const { return m_primitiveType; }
  // The instances the mesh is drawn with (a reference is held; null clears it).
  void SetInstanceBuffer(IVertexBuffer* buffer);
  IVertexBuffer* GetInstanceBuffer() const { return m_instanceBuffer; }

 private:
  CMesh* CopyGeometry() const;

  uint32 m_vertexCount;
  std::vector<Material*> m_materials;
  CAABoundingBox m_box;
  std::vector<IVertexBuffer*> m_vertexBuffers;
  CIndexBuffer* m_indexBuffer = nullptr;
  uint32 m_primitiveType = 0;
  IVertexBuffer* m_instanceBuffer = nullptr;
};

class KIV_API CMeshManager {
 public:
  // A new empty mesh with one reference.
  static CMesh* Create(const char* name = "");
};

// Texture formats (four-character codes as the ".dds" files give them; plain colour is 0).
inline constexpr uint32 kTextureFormatRgba = 0;
inline constexpr uint32 MakeFourCC(char a, char b, char c, char d) {
  return static_cast<uint32>(static_cast<uint8>(a)) | (static_cast<uint32>(static_cast<uint8>(b)) << 8) |
         (static_cast<uint32>(static_cast<uint8>(c)) << 16) | (static_cast<uint32>(static_cast<uint8>(d)) << 24);
}

class KIV_API ITexture : public NamedObject {
 public:
  ITexture(const char* name, uint32 width, uint32 height, uint32 levels, uint32 format)
      : NamedObject(name), m_width(width), m_height(height), m_levels(levels), m_format(format) {}
  uint32 GetWidth() const { return m_width; }
  uint32 GetHeight() const { return m_height; }
  uint32 GetLevelCount() const { return m_levels; }
  uint32 GetFormat() const { return m_format; }
  // Where the texture was placed by its loader.
  bool IsInSystemMemory() const { return m_systemMemory; }
  void SetInSystemMemory(bool value) { m_systemMemory = value; }
  // Drops top levels until both sides are at most `limit` (0: no limit); one level always stays.
  void LimitSize(uint32 limit);
  // Usage flags given at creation (CRenderDevice::kUsageRenderTarget: can be drawn into).
  uint32 GetUsage() const { return m_usage; }
  void SetUsage(uint32 usage) { m_usage = usage; }
  // The engine class the texture was created with (0: the class of its kind).
  void SetClassId(uint32 classId) { m_classId = classId; }

 protected:
  uint32 m_width;
  uint32 m_height;
  uint32 m_levels;
  uint32 m_format;
  bool m_systemMemory = false;
  uint32 m_usage = 0;
  uint32 m_classId = 0;
};

class KIV_API ITexture2d : public ITexture {
 public:
  static constexpr uint32 kClassId = 0x8E6B3A0Fu;
  using ITexture::ITexture;
  uint32 GetClassID() const override { return m_classId != 0 ? m_classId : kClassId; }
};

class KIV_API CAnimation : public NamedObject {
 public:
  CAnimation(const char* name = "", float duration = 0.0f, uint32 keyCount = 0)
      : NamedObject(name), m_duration(duration), m_keyCount(keyCount) {}
  float GetDuration() const { return m_duration; }
  uint32 GetKeyCount() const { return m_keyCount; }
  // The animation's identifier: the hash of its name.
  uint64 GetId() const { return GetNameId(); }
  // A delta animation plays its keys as offsets on top of the other animations; converting relative
  // to a key frame (0: the first) is kept as a flag here.
  bool IsDeltaAnimation() const { return m_delta; }
  void ConvertToDeltaAnimation(int referenceKey) {
    (void)referenceKey;
    m_delta = true;
  }
  // Where the animation plays on its animator's timeline, in seconds: [0, duration] until set.
  void SetPlayWindow(float start, float end) {
    m_windowStart = start;
    m_windowEnd = end;
    m_hasWindow = true;
  }
  float GetPlayWindowStart() const { return m_hasWindow ? m_windowStart : 0.0f; }
  float GetPlayWindowEnd() const { return m_hasWindow ? m_windowEnd : m_duration; }

  // Key frames of a named node: its local matrix (16 floats row by row) at a time in seconds. Keys
  // are kept in time order; a key at the time of another replaces it.
  void AddNodeKey(const char* node, float seconds, const float matrix[16]);
  int GetAnimatedNodeCount() const { return static_cast<int>(m_nodes.size()); }
  // The times of the node's first and last keys; false when the node has none.
  bool GetNodeKeyRange(uint64 nodeId, float& first, float& last) const;
  // The node's local matrix at a time: the two keys round it blended linearly (the rotation rows
  // made orthonormal again), the first key before it and the last after it. False without keys.
  bool SampleNode(uint64 nodeId, float seconds, float out[16]) const;

 private:
  struct NodeKey {
    float time;
    float matrix[16];
  };
  struct NodeTrack {
    uint64 nodeId;
    std::vector<NodeKey> keys;
  };
  const NodeTrack* FindNodeTrack(uint64 nodeId) const;

  std::vector<NodeTrack> m_nodes;
  float m_duration;
  uint32 m_keyCount;
  bool m_delta = false;
  bool m_hasWindow = false;
  float m_windowStart = 0.0f;
  float m_windowEnd = 0.0f;
};

class KIV_API CAnimator : public NamedObject {
 public:
  // Play flags: bit 0 loops.
  static constexpr uint32 kPlayLoop = 1u;

  explicit CAnimator(const char* name = "") : NamedObject(name) {}
  ~CAnimator() override;

  // Holds a reference to the animation (null clears it).
  void SetAnimation(CAnimation* animation);
  CAnimation* GetAnimation() const { return m_animation; }
  void SetTargetName(const char* name);
  const char* GetTargetName() const { return m_target.c_str(); }
  uint32 GetPlayFlags() const { return m_playFlags; }
  void SetPlayFlags(uint32 flags) { m_playFlags = flags; }
  void Play(bool loop) {
    m_playing = true;
    m_paused = false;
    m_looping = loop;
  }
  // Plays with a play mode (bit 0 loops), from where a pause left it.
  void Play(int mode) {
    m_playMode = mode;
    Play((mode & 1) != 0);
  }
  int GetPlayMode() const { return m_playMode; }
  void Pause() {
    if (m_playing) m_paused = true;
    m_playing = false;
  }
  // Stops and rewinds to the start.
  void Stop() {
    m_playing = false;
    m_paused = false;
    m_playTime = m_startTime;
  }
  // 0 stopped, 1 playing, 2 paused.
  int GetState() const { return m_playing ? 1 : (m_paused ? 2 : 0); }
  bool IsPaused() const { return m_paused; }

  // The play window, in seconds: start, end (the animation's duration until set) and the current time.
  float GetPlayStartTime() const { return m_startTime; }
  void SetPlayStartTime(float seconds) { m_startTime = seconds; }
  float GetPlayEndTime() const;
  void SetPlayEndTime(float seconds) {
    m_endTime = seconds;
    m_hasEndTime = true;
  }
  float GetPlayDuration() const { return GetPlayEndTime() - m_startTime; }
  float GetPlayCurTime() const { return m_playTime; }
  void SetPlayCurTime(float seconds) { m_playTime = seconds; }

  // The blended animations (references held) with one blending factor each (1 when added).
  void AddBlendedAnimation(CAnimation* animation);
  int GetAnimationsNumber() const { return static_cast<int>(m_blended.size()); }
  // False for an index outside the animations.
  bool SetAnimBlendingFactor(int index, float factor);
  float GetAnimBlendingFactor(int index) const;
  bool IsPlaying() const { return m_playing; }
  bool IsLooping() const { return m_looping; }
  // Each blended animation's own time within its start (0) and end (its duration), driven by hand;
  // 0 for an index outside the animations.
  float GetAnimStartTime(int index) const { (void)index; return 0.0f; }
  // Null for an index outside the animations.
  CAnimation* GetBlendedAnimation(int index) const {
    return index >= 0 && index < GetAnimationsNumber() ? m_blended[static_cast<size_t>(index)].first : nullptr;
  }
  float GetAnimEndTime(int index) const;
  float GetAnimTime(int index) const;
  bool SetAnimTime(int index, float seconds);
  // Every blended animation's own time.
  void SetAllAnimationsTime(float seconds);
  // The blended animation inserted at a position (clamped to the list) with factor 1 and time 0; a
  // reference is held. Answers its index, -1 for null.
  int AddAnimation(CAnimation* animation, int index);
  // The animation leaves the list (its reference dropped); false when it is not in it.
  bool RemoveAnimation(CAnimation* animation);
  void RemoveAllAnimations();
  // The index of the animation, or of the first with that identifier; -1 when absent.
  int IndexOfAnimation(const CAnimation* animation) const;
  int FindAnimationIndex(uint64 animationId) const;
  // The pose from the animations' own times and blend factors, computed now (counted for tests): a
  // playing animator's play time advances by dt as in Update, then every target (and its children)
  // that a blended animation keys takes that animation's local matrix at its own time (the last
  // animation with a factor above 0 wins).
  void ManualUpdate(float dt = 0.0f);
  int GetManualUpdateCount() const { return m_manualUpdates; }

  // Seconds of the animation played; the engine advances it by the frame time times the speed.
  float GetCurrentPlayTime() const { return m_playTime; }
  void SetCurrentPlayTime(float seconds) { m_playTime = seconds; }
  void Advance(float dt) {
    if (m_playing) m_playTime += dt * m_speed;
  }
  // The engine's per-frame step: advances a playing animator; past the end of a play window a
  // looping one wraps round to its start, any other stops at the end.
  void Update(float frameTime);
  float GetPlaybackSpeed() const { return m_speed; }
  void SetPlaybackSpeed(float speed) { m_speed = speed; }

  // The animated objects (not owned).
  void AddTarget(CObject3d* target) { m_targets.push_back(target); }
  int GetTargetCount() const { return static_cast<int>(m_targets.size()); }
  CObject3d* GetTargetAt(int index) const { return m_targets[static_cast<size_t>(index)]; }
  // Sets or clears the hidden bit of every target and of its children.
  void SetTargetsHidden(bool hidden);

 private:
  CAnimation* m_animation = nullptr;
  std::string m_target;
  uint32 m_playFlags = 0;
  bool m_playing = false;
  bool m_paused = false;
  bool m_looping = false;
  int m_playMode = 0;
  float m_playTime = 0.0f;
  float m_startTime = 0.0f;
  float m_endTime = 0.0f;
  bool m_hasEndTime = false;
  std::vector<std::pair<CAnimation*, float>> m_blended;
  std::vector<float> m_blendedTimes;
  int m_manualUpdates = 0;
  float m_speed = 1.0f;
  std::vector<CObject3d*> m_targets;
};

}  // namespace KIV
