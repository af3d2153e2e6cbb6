#pragma once
// SkidTrail: one tyre mark or furrow, a long triangle strip in a ring of vertices. Points are staged
// on the main thread (at most 24 between two synchronisation points; more overwrite the oldest);
// at the synchronisation point Flush writes them into the mesh list the renderer is not drawing and
// Commit swaps the lists. The oldest marks go when the ring wraps.
#include "gamelib/world/BoundedPointRing.h"
#include "gamelib/world/VertexLayout.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/Manager.h"

class IGraphicResourceSource;

namespace KIV {
class COverlayObj;
class CObject3d;
class Material;
}  // namespace KIV

namespace GraphicModule {
class KIV_SyncSkidManager;
}  // namespace GraphicModule

class SkidTrail {
 public:
  static constexpr int kStagingSize = 24;
  static constexpr KIV::uint32 kFlagHidden = 1u;
  static constexpr KIV::uint32 kFlagOverlay = 8u;
  static constexpr KIV::uint32 kDrawOrder = 3u;

  // What the skid module takes from its furrow configuration.
  struct Config {
    KIV::uint32 segments = 0;      // M: the strip holds 2 M + 4 vertices
    KIV::uint32 value = 0;
    const char* texture = "";      // "Gfx\\Pictures\\" + texture + ".dds" (and "_n.dds")
    CObjectId referenceObject{""};  // the 3D object of the item list whose material the trail takes
  };
  struct StagedPoint {
    float position[3] = {0, 0, 0};
    float texCoord[2] = {0, 0};
    KIV::uint32 colour = 0;  // ARGB, packed once when staged: both lists write it
    float normal[3] = {0, 1, 0};
    float tangent[3] = {0, 0, 1};
  };

  SkidTrail();
  ~SkidTrail();
  SkidTrail(const SkidTrail&) = delete;
  SkidTrail& operator=(const SkidTrail&) = delete;

  // items: the vehicle's graphic objects (may be null).
  bool Setup(IGraphicResourceSource* source, const KIV::TManager<KIV::CObject3d>* items, const Config& config);
  void AddQuadPoints(const float positions[4][3], const float texCoords[4][2], const float colours[4][4],
                     const float normals[4][3], const float tangents[4][3]);
  void AddPairPoints(const float positions[2][3], const float texCoords[2][2], const float colours[2][4],
                     const float normals[2][3], const float tangents[2][3]);
  // The skid module's requests, honoured at the next Commit.
  void RequestRetraction(KIV::uint32 points) {
    m_uiRetraction += points;
    NoteWork();
  }
  void RequestReset() {
    m_bResetRequested = true;
    NoteWork();
  }
  void RequestBoundsRefit() {
    m_bBoundsChanged = true;
    NoteWork();
  }
  // At the synchronisation point: Flush first, then Commit. Flush has work only with points staged
  // or vertices to rewind in the list written now.
  bool NeedsFlush() const { return m_uiRewind[m_iCurrent] != 0 || m_uiStaged[m_iCurrent] != 0; }
  void Flush();
  // Commit has work only with a request pending or points staged in either list.
  bool NeedsCommit() const { return m_bBoundsChanged || m_bResetRequested || NeedsListSwap(); }
  void Commit();
  void Release();

  KIV::COverlayObj* GetOverlay() const { return m_pOverlay; }
  KIV::uint32 GetSegmentCount() const { return m_uiSegments; }
  KIV::uint32 GetVertexCount() const { return m_uiVertexCount; }
  int GetCurrentList() const { return m_iCurrent; }
  KIV::uint32 GetVertexHead(int list) const { return m_uiHead[list & 1]; }
  KIV::uint32 GetReadPosition(int list) const { return m_uiRead[list & 1]; }
  KIV::uint32 GetWritePosition() const { return m_uiWrite; }
  KIV::uint32 GetStagedCount(int list) const { return m_uiStaged[list & 1]; }
  KIV::uint32 GetRewindCount(int list) const { return m_uiRewind[list & 1]; }
  const StagedPoint& GetStagedPoint(int index) const { return m_Staging[index % kStagingSize]; }
  const BoundedPointRing& GetPointRing() const { return m_Ring; }
  // Asks for the lines the next points staged write: the synchronisation, which runs on the render
  // thread, wrote or read them last. Only hints.
  void PrefetchStaging() const {
    __builtin_prefetch(this, 1);
    __builtin_prefetch(&m_uiStaged, 1);
    const char* next = reinterpret_cast<const char*>(&m_Staging[m_uiWrite]);
    __builtin_prefetch(next, 1);
    __builtin_prefetch(next + 2 * sizeof(StagedPoint) - 1, 1);  // a pair's two slots
    __builtin_prefetch(&m_bListed, 1);
    __builtin_prefetch(&m_Ring, 1);
  }

 private:
  // The synchronisation owns the work list: only it sets it and takes strips off it.
  friend class GraphicModule::KIV_SyncSkidManager;
  // The list the strip joins, once, whenever it is given points or a request (not owned; null: none),
  // so that the synchronisation visits only strips that may have work. Set, the strip joins it at once.
  // Unlist tells the strip its list's owner took it off.
  void SetWorkList(KIV::CGrowableArray<SkidTrail*>* list);
  void Unlist() { m_bListed = false; }
  void Stage(const float position[3], const float texCoord[2], KIV::uint32 argb, const float normal[3],
             const float tangent[3]);
  // A point's position alone, the rest of its slot left as it was: what a device that keeps no logs
  // reads of it (the whole vertex is read only by the draws the logs keep). The logs are kept or not
  // for the whole run.
  void StagePosition(const float position[3]);
  KIV::Material* FindReferenceMaterial(const KIV::TManager<KIV::CObject3d>* items, const CObjectId& name) const;
  KIV::Material* CreateMaterial(const char* texture);
  void ResetVertexBuffers();
  // The layout of the list's buffer, made again only for another buffer than the last one's: a flush
  // mostly finds the same buffer, told inline.
  const VertexLayout& LayoutOf(int list, KIV::IVertexBuffer* buffer) {
    return buffer == m_pLayoutBuffer[list] ? m_Layout[list] : Relayout(list, buffer);
  }
  // LayoutOf for a buffer other than the list's last one: held and its layout made.
  const VertexLayout& Relayout(int list, KIV::IVertexBuffer* buffer);
  void ClearRing(int list);
  // Points staged in either list or a retraction asked for: Commit swaps the lists for them.
  bool NeedsListSwap() const { return m_uiStaged[0] != 0 || m_uiStaged[1] != 0 || m_uiRetraction != 0; }
  void NoteWork() {
    if (m_pWorkList == nullptr || m_bListed) return;
    m_bListed = true;
    m_pWorkList->PushBack(this);
  }

  KIV::COverlayObj* m_pOverlay = nullptr;
  KIV::uint32 m_uiSegments = 0;
  KIV::uint32 m_uiVertexCount = 0;
  int m_iCurrent = 0;
  int m_iPrevious = 1;
  KIV::uint32 m_uiValue = 0;
  IGraphicResourceSource* m_pSource = nullptr;  // not owned
  KIV::uint32 m_uiHead[2] = {0, 0};
  KIV::uint32 m_uiRead[2] = {0, 0};
  KIV::uint32 m_uiWrite = 0;  // the one staging write position of both lists: each point is written once
  // Entries between read and write: positions alone cannot tell a full ring from an empty one.
  KIV::uint32 m_uiStaged[2] = {0, 0};
  KIV::uint32 m_uiRetraction = 0;
  KIV::uint32 m_uiRewind[2] = {0, 0};
  StagedPoint m_Staging[kStagingSize];
  bool m_bResetRequested = false;
  bool m_bBoundsChanged = false;
  bool m_bListed = false;
  KIV::CGrowableArray<SkidTrail*>* m_pWorkList = nullptr;
  BoundedPointRing m_Ring;
  // Each list's last buffer (a reference held, so no other buffer takes its address) and its layout.
  // A buffer the overlay has dropped stays alive until that list's next flush or Release.
  KIV::IVertexBuffer* m_pLayoutBuffer[2] = {nullptr, nullptr};
  VertexLayout m_Layout[2] = {VertexLayout(nullptr), VertexLayout(nullptr)};
};
