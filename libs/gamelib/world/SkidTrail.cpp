/*
 * Turns the points a skid leaves behind into a triangle strip, kept in a vertex buffer that is
 * written round and round as a ring. The overlay has two such buffers, one drawn while the other
 * is written. New points enter a staging ring shared by both, and each list keeps its own read
 * position and count, so each receives the points in its own turn. Flush brings the current list's
 * buffer up to date, then Commit makes it the drawn one and applies retractions. Setup must run
 * before either, because it sizes the buffers.
 */
#include "gamelib/world/SkidTrail.h"

#include <cstring>
#include <string>

#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/OverlayObj.h"
#include "gamelib/world/VertexLayout.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Effect.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"

namespace {

constexpr KIV::uint32 kDiffuseSlot = KIV::Hash32("DiffuseMap");
constexpr KIV::uint32 kNormalSlot = KIV::Hash32("NormalMap");
constexpr KIV::uint32 kSecondNormalSlot = KIV::Hash32("NormalMap2");

KIV::COverlayObj* CreateSkidOverlay() { return KIV::NewObject<KIV::COverlayObj>("SkidOverlay"); }

KIV::IVertexBuffer* ListBuffer(KIV::COverlayObj* overlay, int list) {
  KIV::CMesh* mesh = overlay != nullptr ? overlay->GetFirstMesh(list) : nullptr;
  return mesh != nullptr ? mesh->GetVertexBufferAt(0) : nullptr;
}

void SetSphereFromRing(KIV::COverlayObj* overlay, const BoundedPointRing& ring) {
  const KIV::CBoundingSphere& s = ring.GetSphere();
  overlay->SetLocalBoundingSphere(s.centre[0], s.centre[1], s.centre[2], s.radius);
}

}  // namespace

SkidTrail::SkidTrail() { m_pOverlay = CreateSkidOverlay(); }

SkidTrail::~SkidTrail() {
  Release();
  m_Ring.Free();
}

void SkidTrail::SetWorkList(KIV::CGrowableArray<SkidTrail*>* list) {
  m_pWorkList = list;
  // The mark spoke of the list just replaced, so it is cleared before NoteWork runs for the new
  // one.
  m_bListed = false;
  NoteWork();
}

// Setup does not make a new overlay, so after this call it returns false.
void SkidTrail::Release() {
  for (int list = 0; list < 2; ++list) {
    KIV::SafeRelease(m_pLayoutBuffer[list]);
    m_Layout[list] = VertexLayout(nullptr);
  }
  KIV::SafeRelease(m_pOverlay);
  m_pSource = nullptr;
}

bool SkidTrail::Setup(IGraphicResourceSource* source, const KIV::TManager<KIV::CObject3d>* items,
                      const Config& config) {
  m_uiSegments = config.segments;
  m_uiValue = config.value;
  m_pSource = source;
  // Two vertices for each segment and four for the closing vertices Flush writes after the newest
  // point: 10 segments give 24.
  m_uiVertexCount = 2 * m_uiSegments + 4;
  if (m_pOverlay == nullptr) return false;
  // Hidden until Flush has its first staged points to write.
  m_pOverlay->SetFlags(m_pOverlay->GetFlags() | kFlagHidden | kFlagOverlay);

  KIV::Material* material = FindReferenceMaterial(items, config.referenceObject);
  if (material != nullptr) {
    // The material found belongs to its mesh; the extra reference puts it on the same footing as a
    // created one, so the single Release below fits both.
    material->AddRef();
  } else {
    material = CreateMaterial(config.texture);
  }
  const char* name = config.texture != nullptr ? config.texture : "";
  const bool meshes = m_pOverlay->CreateMeshes(name, material, kDrawOrder);
  if (material != nullptr) material->Release();
  const bool buffers = meshes && m_pOverlay->CreateVertexBuffers(source, m_uiVertexCount);
  ResetVertexBuffers();
  m_pOverlay->SetCurrentList(m_iCurrent);
  m_Ring.Resize(m_uiVertexCount);
  return buffers;
}

KIV::Material* SkidTrail::FindReferenceMaterial(const KIV::TManager<KIV::CObject3d>* items,
                                                const CObjectId& name) const {
  if (items == nullptr) return nullptr;
  for (int i = 0; i < items->GetSize(); ++i) {
    KIV::CObject3d* object = items->GetAt(i);
    if (object == nullptr || object->GetNameId() != name.ToUInt64()) continue;
    KIV::CMesh* mesh = object->GetMeshAt(0);
    // The first object of that name decides, even without a mesh: the search stops, and on null
    // Setup creates a material instead.
    return mesh != nullptr ? mesh->GetMaterialAt(0) : nullptr;
  }
  return nullptr;
}

KIV::Material* SkidTrail::CreateMaterial(const char* texture) {
  KIV::Material* material = KIV::CMaterialManager::Create(0, 0);
  if (material == nullptr) return nullptr;
  material->SetName("SkidFurrow");
  if (m_pSource != nullptr) {
    if (KIV::EffectWrapper* effect = m_pSource->LoadEffect("Generic")) {
      material->BindEffect(effect, 0);
      effect->Release();
      material->SetTechniqueByName("TexturedVertexColor");
    }
  }
  // The slots are set to null first, so a texture that does not load leaves its slot defined.
  material->SetTexture(kDiffuseSlot, nullptr);
  material->SetTexture(kNormalSlot, nullptr);
  material->SetTexture(kSecondNormalSlot, nullptr);
  if (m_pSource == nullptr || texture == nullptr) return material;
  // A texture named "mud" is looked for as Gfx\Pictures\mud.dds, with its normal map in mud_n.dds.
  const std::string base = std::string("Gfx\\Pictures\\") + texture;
  if (KIV::ITexture* diffuse = m_pSource->LoadTexture((base + ".dds").c_str(), "SkidFurrow")) {
    material->SetTexture(kDiffuseSlot, diffuse);
    diffuse->Release();
  }
  if (KIV::ITexture* normal = m_pSource->LoadTexture((base + "_n.dds").c_str(), "SkidFurrow")) {
    material->SetTexture(kNormalSlot, normal);
    KIV::EffectWrapper* effect = material->GetEffect();
    if (effect != nullptr && effect->HasParam("NormalMap2")) material->SetTexture(kSecondNormalSlot, normal);
    normal->Release();
  }
  return material;
}

const VertexLayout& SkidTrail::Relayout(int list, KIV::IVertexBuffer* buffer) {
  // Referenced before the old one is released, since both may be the same buffer. The reference
  // keeps the buffer alive as long as its layout is cached.
  if (buffer != nullptr) buffer->AddRef();
  KIV::SafeRelease(m_pLayoutBuffer[list]);
  m_pLayoutBuffer[list] = buffer;
  m_Layout[list] = VertexLayout(buffer);
  return m_Layout[list];
}

void SkidTrail::ClearRing(int list) {
  // Reading restarts at slot 0, which is right only together with m_uiWrite going back to 0, as
  // ResetVertexBuffers does.
  m_uiHead[list] = m_uiRead[list] = m_uiStaged[list] = m_uiRewind[list] = 0;
}

void SkidTrail::ResetVertexBuffers() {
  static const float kZero[3] = {0, 0, 0};
  static const float kUp[3] = {0, 1, 0};
  static const float kForward[3] = {0, 0, 1};
  m_uiWrite = 0;
  for (int list = 0; list < 2; ++list) {
    ClearRing(list);
    KIV::IVertexBuffer* buffer = ListBuffer(m_pOverlay, list);
    if (buffer == nullptr) continue;
    auto* bytes = static_cast<KIV::uint8*>(buffer->LockData(2));
    if (bytes == nullptr) continue;
    const VertexLayout& layout = LayoutOf(list, buffer);
    // With all positions equal, each triangle of the strip has no area, so a reset buffer draws
    // nothing.
    for (KIV::uint32 i = 0; i < buffer->GetNumElements(); ++i) {
      KIV::uint8* v = bytes + static_cast<size_t>(i) * layout.GetStride();
      layout.SetPosition(v, kZero);
      layout.SetColour(v, 0u);
      layout.SetNormal(v, kUp);
      layout.SetTangent(v, kForward);
    }
    buffer->UnlockData();
  }
  m_Ring.Reset();
}

namespace {

KIV::uint32 NextStagingSlot(KIV::uint32 slot) { return slot + 1 < SkidTrail::kStagingSize ? slot + 1 : 0; }

// Each point's ARGB colour: a point of the same colour as the one before (both points of a pair
// mostly are) takes its packed value.
void PackColours(const float (*colours)[4], int count, KIV::uint32* out) {
  for (int i = 0; i < count; ++i) {
    // The comparison is bytewise, so 0.0 and -0.0 differ, which costs only a second packing.
    out[i] = i > 0 && std::memcmp(colours[i], colours[i - 1], sizeof colours[i]) == 0 ? out[i - 1] : VertexLayout::PackColour(colours[i]);
  }
}

}  // namespace

void SkidTrail::Stage(const float position[3], const float texCoord[2], KIV::uint32 argb, const float normal[3],
                      const float tangent[3]) {
  StagedPoint& p = m_Staging[m_uiWrite];
  std::memcpy(p.texCoord, texCoord, sizeof p.texCoord);
  p.colour = argb;
  std::memcpy(p.normal, normal, sizeof p.normal);
  std::memcpy(p.tangent, tangent, sizeof p.tangent);
  // Must come last, because it moves m_uiWrite on to the next slot.
  StagePosition(position);
}

void SkidTrail::StagePosition(const float position[3]) {
  // Both lists see every point: the one drawn now gets it after the next swap.
  StagedPoint& p = m_Staging[m_uiWrite];
  std::memcpy(p.position, position, sizeof p.position);
  m_uiWrite = NextStagingSlot(m_uiWrite);
  // For both lists, the read position plus the staged count, wrapped at kStagingSize, equals
  // m_uiWrite; Flush and Commit keep to this too.
  for (int list = 0; list < 2; ++list) {
    // In a full ring the slot just overwritten is the one this list would read next, so its read
    // position steps on and the count stays.
    if (m_uiStaged[list] == kStagingSize) {
      m_uiRead[list] = NextStagingSlot(m_uiRead[list]);  // the oldest staged point is lost
    } else {
      ++m_uiStaged[list];
    }
  }
  m_Ring.Add(position, false);
}

void SkidTrail::AddQuadPoints(const float positions[4][3], const float texCoords[4][2], const float colours[4][4],
                              const float normals[4][3], const float tangents[4][3]) {
  // Without kept logs only positions are staged, and the slot's other fields hold old values.
  // Flush makes the same test, so the answer must not change between staging and flushing.
  if (!KIV::CRenderDevice::LogsKept()) {
    for (int i = 0; i < 4; ++i) StagePosition(positions[i]);
  } else {
    KIV::uint32 argb[4];
    PackColours(colours, 4, argb);
    for (int i = 0; i < 4; ++i) Stage(positions[i], texCoords[i], argb[i], normals[i], tangents[i]);
  }
  NoteWork();
}

void SkidTrail::AddPairPoints(const float positions[2][3], const float texCoords[2][2], const float colours[2][4],
                              const float normals[2][3], const float tangents[2][3]) {
  if (!KIV::CRenderDevice::LogsKept()) {
    for (int i = 0; i < 2; ++i) StagePosition(positions[i]);
  } else {
    KIV::uint32 argb[2];
    PackColours(colours, 2, argb);
    for (int i = 0; i < 2; ++i) Stage(positions[i], texCoords[i], argb[i], normals[i], tangents[i]);
  }
  NoteWork();
}

// Brings the current list's buffer up to date in three steps: take back retracted vertices, append
// the staged points, then close the strip behind the new head. The other list is not touched and
// catches up when it becomes current.
void SkidTrail::Flush() {
  const int list = m_iCurrent;
  // Most trails have nothing new in a frame: that is known before reaching for their buffer. The
  // synchronisation asks NeedsFlush itself before calling in; this guard is for direct callers.
  if (!NeedsFlush()) return;
  KIV::IVertexBuffer* buffer = ListBuffer(m_pOverlay, list);
  const KIV::uint32 n = m_uiVertexCount;
  // Indices below wrap at n, so a buffer holding fewer vertices would be written past its end.
  if (buffer == nullptr || n == 0 || buffer->GetNumElements() < n) return;
  auto* bytes = static_cast<KIV::uint8*>(buffer->LockData(2));
  if (bytes == nullptr) return;
  const VertexLayout& layout = LayoutOf(list, buffer);
  auto slot = [&](KIV::uint32 index) { return bytes + static_cast<size_t>(index) * layout.GetStride(); };  // index < n
  // The strip's positions, read and written where the layout puts them, its stride and place read
  // once; a buffer without positions takes none and reads back zeros, so the strip's ends, made of
  // positions alone, leave it as it is.
  const size_t stride = layout.GetStride();
  const int at = layout.GetPositionOffset();
  // Wraps the index itself, so callers may pass head + 5; slot above does not and needs an index
  // below n.
  auto position = [&](KIV::uint32 index) { return bytes + static_cast<size_t>(index % n) * stride + static_cast<size_t>(at); };

  KIV::uint32 head = m_uiHead[list] % n;
  if (m_uiRewind[list] != 0) {
    const KIV::uint32 steps = m_uiRewind[list] < n ? m_uiRewind[list] : n;
    // Adding n first keeps the unsigned difference from wrapping. With n = 24, head 3 and 5 steps
    // the head becomes 22, and vertices 22, 23, 0, 1 and 2 all take the position of 22.
    head = (head + n - steps) % n;
    m_uiRewind[list] = 0;
    // The retracted part collapses onto the new head: degenerate triangles.
    if (at >= 0) {
      float anchor[3];
      std::memcpy(anchor, position(head), sizeof anchor);
      for (KIV::uint32 i = 0; i < steps; ++i) std::memcpy(position(head + i), anchor, sizeof anchor);
    }
  }

  float last[3];
  const KIV::uint32 staged = m_uiStaged[list];
  if (staged == 0) {
    // After a mere retraction the newest point is the one just before the head, in the buffer
    // already.
    if (at >= 0) std::memcpy(last, position(head + n - 1), sizeof last);
  } else {
    m_pOverlay->SetFlags(m_pOverlay->GetFlags() & ~kFlagHidden);
    KIV::uint32 read = m_uiRead[list];
    // Past the positions, which the strip's ends read back, a vertex is read only by the draws of a
    // device that keeps its logs: without them the points were staged without the rest.
    if (KIV::CRenderDevice::LogsKept()) {
      for (KIV::uint32 i = 0; i < staged; ++i) {
        const StagedPoint& p = m_Staging[read];
        KIV::uint8* v = slot(head);
        layout.SetPosition(v, p.position);
        layout.SetColour(v, p.colour);
        layout.SetNormal(v, p.normal);
        layout.SetTangent(v, p.tangent);
        layout.SetTexCoord(v, p.texCoord[0], p.texCoord[1]);
        head = head + 1 < n ? head + 1 : 0;
        read = NextStagingSlot(read);
      }
    } else {
      for (KIV::uint32 i = 0; i < staged; ++i) {
        if (at >= 0) std::memcpy(bytes + head * stride + static_cast<size_t>(at), m_Staging[read].position, 3 * sizeof(float));
        head = head + 1 < n ? head + 1 : 0;
        read = NextStagingSlot(read);
      }
    }
    // The newest point staged, which the strip's end joins to the oldest.
    std::memcpy(last, m_Staging[read == 0 ? kStagingSize - 1 : read - 1].position, sizeof last);
    // After the loop, read stands one past the newest point, so the next flush of this list
    // continues there.
    m_uiRead[list] = read;
    m_uiStaged[list] = 0;
    SetSphereFromRing(m_pOverlay, m_Ring);
  }

  // The strip ends in degenerate triangles that join the newest point to the oldest ones.
  if (at >= 0) {
    // With head 10, vertices 10 and 11 repeat the newest point, 9, while 12 and 13 take the
    // position of 15. Each triangle from 8, 9, 10 up to 13, 14, 15 then has two equal corners and
    // no area, and the old strip resumes with 14, 15, 16. Another offset than 5 would leave 13,
    // 14, 15 visible.
    float ahead[3];
    std::memcpy(ahead, position(head + 5), sizeof ahead);
    std::memcpy(position(head), last, sizeof last);
    std::memcpy(position(head + 1), last, sizeof last);
    std::memcpy(position(head + 2), ahead, sizeof ahead);
    std::memcpy(position(head + 3), ahead, sizeof ahead);
  }
  buffer->UnlockData();
  // The four closing vertices are not counted in, so the next flush overwrites them with real
  // points.
  m_uiHead[list] = head;
}

// Finishes the frame after Flush: first bounds and reset, then the swap, and a retraction only
// with a swap. Without one, m_uiRetraction waits for a later call.
void SkidTrail::Commit() {
  if (m_pOverlay == nullptr) return;
  if (m_bBoundsChanged) {
    m_bBoundsChanged = false;
    m_Ring.Refit();
    SetSphereFromRing(m_pOverlay, m_Ring);
  }
  if (m_bResetRequested) {
    m_bResetRequested = false;
    ResetVertexBuffers();
  }
  if (!NeedsListSwap()) return;
  const int other = 1 - m_iCurrent;
  m_iPrevious = m_iCurrent;
  m_iCurrent = other;
  m_pOverlay->SetCurrentList(m_iPrevious);  // the list just written is the one drawn now
  const KIV::uint32 r = m_uiRetraction;
  if (r != 0) {
    // The write position steps back over the retracted points; the modulo copes with a retraction
    // longer than the staging ring.
    m_uiWrite = (m_uiWrite + kStagingSize - (r % kStagingSize)) % kStagingSize;
    for (int list = 0; list < 2; ++list) {
      // Points still staged are simply dropped; the rest are already in this list's buffer and
      // must be rewound there. With 2 staged and 6 retracted, 4 go to m_uiRewind.
      if (r > m_uiStaged[list]) {
        // Added rather than assigned, because an earlier rewind may still be waiting for this
        // list's next Flush.
        m_uiRewind[list] += r - m_uiStaged[list];
        m_uiStaged[list] = 0;
        m_uiRead[list] = m_uiWrite;
      } else {
        m_uiStaged[list] -= r;
      }
    }
  }
  m_uiRetraction = 0;
}
