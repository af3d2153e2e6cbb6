#pragma once
// GfxClothGroup: draws every cloth of one cloth type as one overlay object whose mesh has room for
// MaxStrips cloths. Each frame the logic side copies the points of the shown cloths into a source
// slot (its texture coordinates recomputed whenever the slot's places hold other cloths or
// generations than they were computed for); at the engine's synchronisation point the
// synchroniser rewrites the other of the object's two meshes from that slot as a plain sheet, a
// crossed "Star" ribbon or a "VPrism" fold, leaving out what that mesh holds already (the attributes
// of unchanged texture coordinates, places parked in both). Triangles are written once, at set-up;
// empty cloth places are parked far out of sight.
//
// Mesh vertex, 32 bytes: position (3 floats), two directions (4 half floats each), texture
// coordinates (2 half floats).
#include "collidables/ClothManager.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/threads/ThreadSync.h"

namespace KIV {
class COverlayObj;
class CObject3d;
class CRenderDevice;
struct VertexElement;
namespace Metadata {
class Class;
}
}  // namespace KIV
class CGameWorld;

class GfxClothGroup {
 public:
  struct Params {
    KIV::TString<char> name;
    CObjectId ReferenceObject;
    KIV::int32 appearance = 0;
    float prismWidth = 0.1f;
    bool flag = false;
    KIV::GVector2 UVOffset;
    KIV::GVector2 GfxSize{0.1f, 0.1f};
    KIV::int32 ClothType = 0;
    bool extraColumns = true;
    bool tiling = false;
    KIV::GVector2 UVTileColoumRow{0.1f, 0.1f};
    static KIV::Metadata::Class* GetMetadata();
  };

  struct SourceVertex {
    float u = 0.0f, v = 0.0f;
    float x = 100000.0f, y = 100000.0f, z = 100000.0f;
    // The halves of u, v as last written to a mesh, and the bits of the u, v they were converted from:
    // a texture coordinate that did not change is not converted again for every vertex of every frame.
    mutable KIV::uint32 halvesOf[2] = {0, 0};
    mutable KIV::uint16 halves[2] = {0, 0};
  };

  struct ClothState {
    bool active = false;
    bool activated = false;
    KIV::uint32 generation = 0;
  };

  static constexpr int kNoneParked = 0x7FFFFFFF;
  struct SourceSlot {
    bool dirty = false;
    KIV::CGrowableArray<SourceVertex> vertices;
    // Given anew, from the group's count, whenever texture coordinates are computed into the slot (0:
    // never).
    KIV::uint32 uvStamp = 0;
    // The cloths, place by place, and their generations, that the slot's texture coordinates were
    // last computed for.
    struct Placed {
      const PhysicsAnimators::ClothManager::ClothInstance* cloth;
      KIV::uint32 generation;
    };
    KIV::CGrowableArray<Placed> uvFor;
    // The cloth places from this one on are parked (kNoneParked: not known).
    int parkedFrom = kNoneParked;
  };

  // Runs the mesh rewrite of its slot at the synchronisation point; finished once detached.
  class Syncronizer : public KIV::ThreadSync {
   public:
    explicit Syncronizer(GfxClothGroup* owner) : m_owner(owner) {}
    void Run();
    bool Synchronize() override {
      Run();
      return m_owner == nullptr;
    }
    void Detach() { m_owner = nullptr; }
    GfxClothGroup* GetOwner() const { return m_owner; }
    // The source slot both sides use this frame.
    int GetSlot() const { return static_cast<int>(GetBufferIndex(1) & 1u); }

   private:
    GfxClothGroup* m_owner;
  };

  static constexpr float kParked = 1e11f;
  // Sixteen-bit indices: a group never holds more vertices.
  static constexpr KIV::uint32 kMaxVertices = 65536;

  GfxClothGroup();
  ~GfxClothGroup();
  GfxClothGroup(const GfxClothGroup&) = delete;
  GfxClothGroup& operator=(const GfxClothGroup&) = delete;

  // False (no object) when the reference object is not among the world's objects.
  bool Init(CGameWorld* world, int pointsPerRow, int rows, int capacity,
            const KIV::CGrowableArray<PhysicsAnimators::ClothManager::ClothInstance>* cloths, const Params& params);
  void Start();
  void Stop();
  void Update();
  void FillSource(bool computeUV, int slot);
  // Whether the slot's texture coordinates were computed for the cloths of the draw list, place by place.
  bool HoldsCoordinatesOfDrawList(const SourceSlot& slot) const;
  void UpdateMesh(int slot);

  KIV::COverlayObj* GetObject() const { return m_object; }
  Syncronizer* GetSyncronizer() const { return m_sync; }
  const Params& GetParams() const { return m_params; }
  int GetPointsPerMeshRow() const { return m_pointsPerRow; }
  int GetRows() const { return m_rows; }
  int GetMeshVerticesPerCloth() const { return m_meshVertices; }
  int GetTrianglesPerCloth() const { return m_triangles; }
  int GetCapacity() const { return m_capacity; }
  const SourceSlot& GetSourceSlot(int slot) const { return m_slots[slot & 1]; }
  const KIV::CGrowableArray<const PhysicsAnimators::ClothManager::ClothInstance*>& GetDrawList() const {
    return m_drawList;
  }
  // The declaration of the mesh vertex (ended).
  static const KIV::VertexElement* VertexDeclaration();

 private:
  KIV::COverlayObj* m_object = nullptr;  // a reference held
  int m_pointsPerRow = 0;
  int m_rows = 0;
  int m_sourcePerCloth = 0;
  int m_meshVertices = 0;
  int m_triangles = 0;
  int m_capacity = 0;
  const KIV::CGrowableArray<PhysicsAnimators::ClothManager::ClothInstance>* m_cloths = nullptr;
  Params m_params;
  float m_referenceSize[2] = {-1.0f, -1.0f};
  Syncronizer* m_sync = nullptr;  // the thread manager's once started
  KIV::CRenderDevice* m_device = nullptr;
  CGameWorld* m_world = nullptr;
  KIV::int32 m_random = 0;
  KIV::CGrowableArray<ClothState> m_states;
  SourceSlot m_slots[2];
  KIV::uint32 m_uvStamps = 0;  // the last stamp given to a slot
  // What each of the object's two meshes was last written from: the texture-coordinate stamp of the
  // slot whose attributes it holds (0: not known), and the cloth place its parked places start at.
  // While the slot it is written from has that stamp, the mesh holds the attributes a write would
  // give again, and its parked places the positions a parked place of the slot would give.
  struct MeshState {
    KIV::uint32 uvStamp = 0;
    int parkedFrom = kNoneParked;
  };
  MeshState m_meshes[2];
  KIV::CGrowableArray<const PhysicsAnimators::ClothManager::ClothInstance*> m_drawList;
};

struct GfxClothManager {
  struct Params {
    KIV::CGrowableArray<GfxClothGroup::Params> Groups;
    static KIV::Metadata::Class* GetMetadata();
  };
};

// Half-precision value of a float: 0x7FFF (signed) from a magnitude of 131040 up, denormals below
// 2^-14, rounded to nearest with ties to even.
KIV::uint16 ClothHalf(float value);

// The race world's cloth groups: one per type of the cloth dictionary, made from the type and
// started; a type without its reference object in the world draws nothing.
void SetUpClothGraphics(CGameWorld& world, const PhysicsAnimators::ClothManager& cloths,
                        KIV::CGrowableArray<GfxClothGroup*>& groups);
// Stops and frees the groups.
void DestroyClothGraphics(KIV::CGrowableArray<GfxClothGroup*>& groups);
