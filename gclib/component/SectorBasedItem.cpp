/*
 * Keeps a four-float row per sector, channel and vector, and passes changes on to the item's
 * materials. Setup comes first: it collects the materials and reads the rows, so that entry i of a
 * row's indices belongs to material i. Most setters compare the new value with the stored row,
 * update it and let WriteRow queue it. SetControlPlanes stands apart: it stores nothing, looks its
 * materials up afresh at each call and queues the planes without comparing.
 */
#include "gclib/component/SectorBasedItem.h"

#include <cmath>
#include <utility>

#include "gclib/component/BufferController.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {

bool IsRowInRange(int row, int count) { return row >= 0 && row < count; }

}  // namespace

SectorBasedItem::SectorBasedItem() = default;

SectorBasedItem::~SectorBasedItem() {
  for (Row& row : m_Sectors) row.indices.Free();
  for (Row& row : m_Channels) row.indices.Free();
  m_VectorA.indices.Free();
  m_VectorB.indices.Free();
}

bool SectorBasedItem::Setup() {
  m_Materials.Clear();
  // The first sector's parameter decides membership: a material without it is left out, even if it
  // has the parameters of other rows.
  m_Materials.Collect(this, kSectorSemantics[0]);
  for (int s = 0; s < kSectors; ++s) ReadRow(m_Sectors[s], kSectorSemantics[s]);
  for (int c = 0; c < kChannels; ++c) ReadRow(m_Channels[c], kChannelSemantics[c]);
  ReadRow(m_VectorA, kAlphaSemantic);
  ReadRow(m_VectorB, kHardnessSemantic);
  return true;
}

// Needs m_Materials filled beforehand, and must run again when that list changes, since indices
// are matched to materials by position. A semantic of 0 records -1 for each material and leaves
// the row's value alone.
void SectorBasedItem::ReadRow(Row& row, KIV::uint32 semantic) {
  row.indices.Clear();
  for (KIV::Material* material : m_Materials) {
    const KIV::int32 index = semantic != 0 ? material->GetParamIndex(semantic) : -1;
    row.indices.PushBack(index);
    // The row starts as the material's current value (the last material that has one).
    float value[4] = {0, 0, 0, 0};
    if (index >= 0 && material->GetParamByIndex(index, value, sizeof value)) {
      for (int k = 0; k < 4; ++k) row.value[k] = value[k];
    }
  }
}

void SectorBasedItem::WriteRow(const Row& row) {
  for (int i = 0; i < m_Materials.Count() && i < row.indices.Count(); ++i) QueueMaterialVector4(m_Materials[i], row.indices[i], row.value);
}

bool SectorBasedItem::SetComponent(Row& row, int component, float x) {
  if (component < 0 || component > 3) return false;
  // The comparison is with the stored value, so slow drift adds up: from 0.5, a step to 0.5006 is
  // refused and one to 0.5012 is taken. The negated test also refuses a NaN.
  if (!(std::fabs(row.value[component] - x) > 0.001f)) return false;
  row.value[component] = x;
  return true;
}

void SectorBasedItem::ResetSectors() {
  for (Row& row : m_Sectors) {
    for (float& v : row.value) v = 0.0f;
    WriteRow(row);
  }
}

void SectorBasedItem::SetSectorPair(int row, float a, float b) {
  if (!IsRowInRange(row, kSectors)) return;
  Row& r = m_Sectors[row];
  // Both differences share one threshold: 0.004 and 0.005 make 0.009 and are dropped, 0.006 and
  // 0.005 make 0.011 and are written.
  if (!(std::fabs(r.value[0] - a) + std::fabs(r.value[1] - b) > 0.01f)) return;
  r.value[0] = a;
  r.value[1] = b;
  WriteRow(r);
}

void SectorBasedItem::SetSectorComponent(int row, int component, float x) {
  if (!IsRowInRange(row, kSectors)) return;
  if (SetComponent(m_Sectors[row], component, x)) WriteRow(m_Sectors[row]);
}

void SectorBasedItem::SetColourRow(int row, const float colour[4]) {
  if (!IsRowInRange(row, kChannels) || kChannelSemantics[row] == 0 || colour == nullptr) return;
  for (int k = 0; k < 4; ++k) m_Channels[row].value[k] = colour[k];
  WriteRow(m_Channels[row]);
}

void SectorBasedItem::SetVectorAComponent(int component, float x) {
  if (SetComponent(m_VectorA, component, x)) WriteRow(m_VectorA);
}

void SectorBasedItem::SetVectorBComponent(int component, float x) {
  if (SetComponent(m_VectorB, component, x)) WriteRow(m_VectorB);
}

void SectorBasedItem::SetControlPlanes(const float planes[3][4]) {
  if (planes == nullptr) return;
  for (const ObjectEntry& entry : m_Objects) {
    if (entry.object == nullptr || entry.object->GetMeshCount() == 0) continue;
    KIV::GMatrix world;
    ComputeWorldMatrix(world, entry.object);
    // Into the object's space: a point p of the object lies on the world plane when (p, 1) x world
    // meets it, so the local plane is the world matrix applied to the plane as a column.
    for (int k = 0; k < 3; ++k) {
      float local[4];
      for (int i = 0; i < 4; ++i) {
        // For an object moved by 5 along z, the world plane (0, 0, 1, -7) becomes (0, 0, 1, 5 - 7
        // = -2), which is z = 2 in the object's space.
        local[i] = world.m[i][0] * planes[k][0] + world.m[i][1] * planes[k][1] + world.m[i][2] * planes[k][2] +
                   world.m[i][3] * planes[k][3];
      }
      KIV::CGrowableArray<KIV::Material*> materials;
      KIV::CGrowableArray<KIV::int32> indices;
      ApplyMaterialParamToObject3d(entry.object, kPlaneSemantics[k], materials, indices);
      for (int i = 0; i < materials.Count(); ++i) QueueMaterialVector4(materials[i], indices[i], local);
      materials.Free();
      indices.Free();
    }
  }
}

}  // namespace GCLib
