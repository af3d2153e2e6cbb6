#pragma once
// GCLib::SectorBasedItem: a body item whose materials shade damage and dirt by sector. It keeps, per
// sector and per channel, the four-float value last written to its materials, and writes a row again
// only when it changes by more than a small step, so that a still vehicle queues no material writes.
#include "gclib/component/GraphicItem.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"

namespace KIV {
class Material;
}

namespace GCLib {

class SectorBasedItem : public GraphicItem {
 public:
  static constexpr KIV::uint32 kClassId = 0x8F9287FBu;
  static constexpr int kSectors = 6;
  static constexpr int kChannels = 4;
  static constexpr KIV::uint32 kSectorSemantics[kSectors] = {0x0FD6BE00u, 0x0FD6C400u, 0x0FD6BE07u,
                                                              0x0FD6C407u, 0x0FD6BE0Cu, 0x0FD6C40Cu};
  // The third channel has no parameter (0).
  static constexpr KIV::uint32 kChannelSemantics[kChannels] = {0x3AA1DE63u, 0x25699B75u, 0u, 0x61EAD83Eu};
  static constexpr KIV::uint32 kAlphaSemantic = 0x75FE72E9u;
  static constexpr KIV::uint32 kHardnessSemantic = 0x56379498u;
  static constexpr KIV::uint32 kPlaneSemantics[3] = {0x16E440AFu, 0x24459728u, 0x1FF43B69u};

  SectorBasedItem();
  ~SectorBasedItem() override;
  // Collects the materials with the first sector parameter and every row's indices and values.
  bool Setup() override;
  KIV::uint32 GetClassId() const override { return kClassId; }

  // Six sector rows to zero, written.
  void ResetSectors();
  // Written when the first two components change by more than 0.01 together.
  void SetSectorPair(int row, float a, float b);
  // Written when the component changes by more than 0.001.
  void SetSectorComponent(int row, int component, float x);
  // Always written (when the channel has a parameter).
  void SetColourRow(int row, const float colour[4]);
  void SetVectorAComponent(int component, float x);
  void SetVectorBComponent(int component, float x);
  // World-space planes, each written into every material in the local space of its object.
  void SetControlPlanes(const float planes[3][4]);

  int GetMaterialCount() const { return m_Materials.Count(); }
  KIV::Material* GetMaterial(int i) const { return m_Materials[i]; }
  const float* GetSectorValue(int row) const { return m_Sectors[row].value; }

 private:
  struct Row {
    float value[4] = {0, 0, 0, 0};
    KIV::CGrowableArray<KIV::int32> indices;  // one per material, -1 where it lacks the parameter
  };

  void ReadRow(Row& row, KIV::uint32 semantic);
  void WriteRow(const Row& row);
  static bool SetComponent(Row& row, int component, float x);

  // Counted: an object taken out of the item may take its meshes and their materials with it.
  CountedMaterials m_Materials;
  Row m_Sectors[kSectors];
  Row m_Channels[kChannels];
  Row m_VectorA;
  Row m_VectorB;
};

}  // namespace GCLib
