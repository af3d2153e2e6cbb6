#pragma once
// Typed vertex data of a mesh: per-vertex layers of fixed-size attributes (positions, normals,
// tangents, UVs, colours, original vertex numbers), optionally with a copy of the original values
// that the deformers restore from, and the shared layer of skinning influences per original vertex.
#include <cstdint>

#include "animation/mcore/Array.h"

namespace AnimKit {

class VertexAttributeLayer {
 public:
  VertexAttributeLayer(uint32_t numAttributes, bool keepOriginals) : m_numAttributes(numAttributes), m_keepOriginals(keepOriginals) {}
  virtual ~VertexAttributeLayer() = default;
  VertexAttributeLayer(const VertexAttributeLayer&) = delete;
  VertexAttributeLayer& operator=(const VertexAttributeLayer&) = delete;

  virtual uint32_t GetType() const = 0;
  virtual const char* GetTypeString() const = 0;
  virtual VertexAttributeLayer* Clone() const = 0;
  virtual void* GetData() { return nullptr; }
  virtual void* GetOriginalData() { return nullptr; }
  virtual void ResetToOriginalData() = 0;
  virtual void SwapAttributes(uint32_t a, uint32_t b) = 0;
  // The inclusive range, bounds in either order.
  virtual void RemoveAttributes(uint32_t first, uint32_t last) = 0;
  virtual bool IsAbstractData() const { return false; }

  uint32_t GetNumAttributes() const { return m_numAttributes; }
  bool GetKeepOriginals() const { return m_keepOriginals; }

 protected:
  uint32_t m_numAttributes;
  bool m_keepOriginals;
};

class VertexAttributeLayerAbstractData : public VertexAttributeLayer {
 public:
  MCORE_MEMORYOBJECTCATEGORY(204)

  enum : uint32_t {
    TYPE_POSITIONS = 0,
    TYPE_NORMALS = 1,
    TYPE_TANGENTS = 2,
    TYPE_UVCOORDS = 3,
    TYPE_COLORS32 = 4,
    TYPE_ORGVTXNUMBERS = 5,
    TYPE_COLORS128 = 6,
  };

  // The contents are undefined until the caller fills them.
  static VertexAttributeLayerAbstractData* Create(uint32_t numAttributes, uint32_t typeID, uint32_t attribSizeInBytes,
                                                  bool keepOriginals);
  ~VertexAttributeLayerAbstractData() override;

  uint32_t GetType() const override { return m_typeId; }
  const char* GetTypeString() const override { return "VertexAttributeLayerAbstractData"; }
  VertexAttributeLayer* Clone() const override;
  void* GetData() override { return m_data; }
  // The current values themselves when the layer keeps no originals.
  void* GetOriginalData() override;
  void ResetToOriginalData() override;
  void SwapAttributes(uint32_t a, uint32_t b) override;
  void RemoveAttributes(uint32_t first, uint32_t last) override;
  bool IsAbstractData() const override { return true; }

  uint32_t GetAttributeSizeInBytes() const { return m_attribSize; }
  uint32_t CalcTotalDataSizeInBytes(bool includeOriginals) const;
  void ReleaseSwapBuffer();
  template <typename T>
  T* GetDataAs() { return static_cast<T*>(GetData()); }
  template <typename T>
  T* GetOriginalDataAs() { return static_cast<T*>(GetOriginalData()); }

 private:
  VertexAttributeLayerAbstractData(uint32_t numAttributes, uint32_t typeID, uint32_t attribSizeInBytes, bool keepOriginals);

  uint8_t* m_data = nullptr;
  uint8_t* m_swapBuffer = nullptr;
  uint32_t m_attribSize;
  uint32_t m_typeId;
};

struct SkinInfluence {
  float weight = 0.0f;
  uint16_t boneNr = 0;
  uint16_t nodeNr = 0;
};

class SkinningInfoVertexAttributeLayer : public VertexAttributeLayer {
 public:
  MCORE_MEMORYOBJECTCATEGORY(204)

  enum : uint32_t { TYPE_ID = 3 };
  // A vertex's count is read as an 8-bit number.
  static constexpr uint32_t kMaxInfluences = 255;

  // With allocData, one empty row per original vertex, each with room for two influences.
  static SkinningInfoVertexAttributeLayer* Create(uint32_t numOrgVertices, bool allocData);

  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "SkinningInfoVertexAttribute"; }
  VertexAttributeLayer* Clone() const override;
  void ResetToOriginalData() override {}
  void SwapAttributes(uint32_t a, uint32_t b) override;
  void RemoveAttributes(uint32_t first, uint32_t last) override;

  // False (and nothing added) for a vertex outside the table or one with 255 influences already.
  bool AddInfluence(uint32_t orgVertex, uint16_t nodeNr, float weight, uint16_t boneNr);
  uint32_t GetNumInfluences(uint32_t orgVertex) const { return m_rows[orgVertex].count; }
  SkinInfluence& GetInfluence(uint32_t orgVertex, uint32_t i) { return m_elements[m_rows[orgVertex].start + i]; }
  const SkinInfluence& GetInfluence(uint32_t orgVertex, uint32_t i) const { return m_elements[m_rows[orgVertex].start + i]; }
  // The last influence takes the removed one's place.
  void RemoveInfluence(uint32_t orgVertex, uint32_t i);
  void RemapNode(uint16_t oldNodeNr, uint16_t newNodeNr);
  void RemoveNodeInfluences(uint16_t nodeNr);
  void CollapseSameNodeInfluences(uint32_t orgVertex);
  // Drops light influences (keeping one), keeps at most maxInfluences, scales weights summing
  // below 1 up to 1 (weights summing to 0 are left as they are), then compacts.
  void OptimizeInfluences(float minWeight, uint32_t maxInfluences);
  void CollectNodes(MCore::Array<uint16_t>& nodes, bool clearFirst) const;
  // The tables as files store them: a flat influence table and one (first, count) range per original
  // vertex, which may share or overlap entries. Sizes both tables; every range starts empty.
  void InitTables(uint32_t numInfluences);
  SkinInfluence& GetTableEntry(uint32_t i) { return m_elements[i]; }
  void SetRange(uint32_t orgVertex, uint32_t first, uint32_t count) { m_rows[orgVertex] = Row{first, count}; }
  uint32_t GetFirstInfluence(uint32_t orgVertex) const { return m_rows[orgVertex].start; }
  // Closes the gaps between rows and trims the storage.
  void Compact();
  uint32_t GetNumElements() const { return m_elements.GetLength(); }

 private:
  struct Row {
    uint32_t start = 0;
    uint32_t count = 0;
  };
  SkinningInfoVertexAttributeLayer(uint32_t numOrgVertices, bool allocData);
  uint32_t RoomOf(uint32_t row) const;

  MCore::Array<SkinInfluence> m_elements;
  MCore::Array<Row> m_rows;
  uint32_t m_rowRoom = 2;
};

}  // namespace AnimKit
