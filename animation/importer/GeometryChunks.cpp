/*
 * Reads three kinds of chunk into an actor: meshes, skinning influences and FX materials. Each
 * processor notes where the chunk body ends, reads the header in the layout of its version and
 * tests the counts against the bytes left before building anything. False means that the data ran
 * out or a count cannot fit; a chunk that is readable but unusable, such as one naming a missing
 * node, is skipped by seeking to its end, and true is returned. Skinning depends on an earlier
 * mesh chunk, since it adds its layer and a deformer to the mesh found in the node's LOD slot. The
 * functions at the end make the processors and turn layer types and phoneme bits into text.
 */
#include "animation/importer/GeometryChunks.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/importer/ChunkReader.h"
#include "animation/importer/Importer.h"
#include "animation/mcore/Log.h"
#include "animation/mesh/Material.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/SkinDeformers.h"
#include "animation/mesh/VertexAttributeLayer.h"

namespace AnimKit {

// Named, not anonymous: the unity build puts several processor files in one unit.
namespace geometry_chunks {

// Only the value 1 selects big-endian; any other is read as little-endian. The bytes 00 00 00 05
// are 5 in the first case and 0x05000000 in the second.
bool Big(const ImportParameters& p) { return p.endianType == 1; }

bool Contains(const MCore::Array<uint32_t>& list, uint32_t value) {
  for (uint32_t v : list) {
    if (v == value) {
      return true;
    }
  }
  return false;
}

// The node a chunk names, or null (with a warning) when the actor lacks it or its level.
Node* FindNodeLevel(const ImportParameters& params, uint32_t nodeIndex, uint32_t lod, const char* what) {
  Actor* actor = params.actor;
  if (nodeIndex >= actor->GetNumNodes()) {
    MCore::LogWarning("%s names node %u, which the actor lacks; chunk skipped", what, nodeIndex);
    return nullptr;
  }
  Node* node = actor->GetNode(nodeIndex);
  // Tested against the node's own number of levels, because the processors fetch the slot with
  // GetLOD(lod) right after this call.
  if (lod >= node->GetNumLODLevels()) {
    MCore::LogWarning("%s names LOD level %u of node '%s', which the actor lacks; chunk skipped", what, lod,
                      node->GetName());
    return nullptr;
  }
  return node;
}

// A count whose records cannot fit in the rest of the file marks a damaged file.
bool Fits(MCore::Stream* stream, uint64_t count, uint64_t bytesEach, const char* what) {
  // The parameters are 64-bit so that two 32-bit factors from the file cannot wrap: 0x40000000
  // entries of 4 bytes make 4 GB here, where a 32-bit product would be 0 and pass.
  if (count * bytesEach > stream->GetBytesLeft()) {
    MCore::LogError("%s - %llu entries of %llu bytes pass the end of the file", what,
                    static_cast<unsigned long long>(count), static_cast<unsigned long long>(bytesEach));
    return false;
  }
  return true;
}

// Bytes per vertex the standard conversion and the mesh code read for a layer type (0: unknown).
uint32_t LayerDataSize(uint32_t type) {
  switch (type) {
    case 0:
    case 1:
      return 12;
    case 2:
    case 6:
    case 7:
      return 16;
    case 3:
      return 8;
    case 4:
    case 5:
      return 4;
    default:
      return 0;
  }
}

// --- Chunk 1: meshes ---------------------------------------------------------------------------

class ChunkProcessorXACMesh : public ChunkProcessor {
 public:
  // Version 2 has a LOD field in the header; any other version is read with the shorter layout and
  // belongs to level 0.
  explicit ChunkProcessorXACMesh(uint32_t version) : ChunkProcessor(1, version) {}

  // Builds the mesh apart from the actor and puts it in the node's slot only once all layers and
  // submeshes have been read. Until then a unique_ptr owns it, so that an early return frees it
  // and leaves the slot's previous mesh alone.
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    // Has to come before the first read, because the end is worked out from the chunk header just
    // in front of the stream's position.
    const uint32_t end = ChunkBodyEnd(stream, params);
    const bool v2 = GetVersion() == 2;
    uint8_t raw[32];
    if (!ReadRecord(stream, raw, v2 ? 32 : 28)) {
      return false;
    }
    const RecordView h(raw, Big(params));
    // The version 2 LOD field sits at offset 4 and pushes the later fields back by 4: the vertex
    // count is at 8 in version 1 and at 12 in version 2.
    const uint32_t o = v2 ? 4 : 0;
    const uint32_t nodeIndex = h.U32(0);
    const uint32_t lod = v2 ? h.U32(4) : 0;
    const uint32_t numOrgVerts = h.U32(4 + o);
    const uint32_t numVerts = h.U32(8 + o);
    const uint32_t numIndices = h.U32(12 + o);
    const uint32_t numSubMeshes = h.U32(16 + o);
    const uint32_t numLayers = h.U32(20 + o);
    const bool collision = h.U8(24 + o) != 0;
    const ActorSettings* settings = params.actorSettings;
    // Without settings both kinds of mesh are loaded. A collision mesh obeys loadCollisionMeshes
    // alone, and any other mesh loadMeshes alone.
    if (settings && (collision ? !settings->loadCollisionMeshes : !settings->loadMeshes)) {
      stream->Seek(end);
      return true;
    }
    Actor* actor = params.actor;
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Mesh");
      MCore::LogDetailedInfo("    + Node number   = %u ('%s')", nodeIndex,
                             nodeIndex < actor->GetNumNodes() ? actor->GetNode(nodeIndex)->GetName() : "");
      if (v2) {
        MCore::LogDetailedInfo("    + LOD           = %u", lod);
      }
      MCore::LogDetailedInfo("    + Num org verts = %u", numOrgVerts);
      MCore::LogDetailedInfo("    + Num verts     = %u", numVerts);
      MCore::LogDetailedInfo("    + Num polygons  = %u", numIndices / 3);
      MCore::LogDetailedInfo("    + Num submeshes = %u", numSubMeshes);
      MCore::LogDetailedInfo("    + Num layers    = %u", numLayers);
      MCore::LogDetailedInfo("    + Collision mesh: %s", collision ? "Yes" : "No");
    }
    Node* node = FindNodeLevel(params, nodeIndex, lod, "ChunkProcessorXACMesh");
    if (!node) {
      stream->Seek(end);
      return true;
    }
    if (numIndices % 3 != 0) {
      MCore::LogWarning("ChunkProcessorXACMesh - %u indices are not whole triangles; the mesh of node '%s' is dropped",
                        numIndices, node->GetName());
      stream->Seek(end);
      return true;
    }
    // Done before the mesh is made, since these counts set its size and the length of the loops.
    // Each test uses the smallest size an entry can have: 12 bytes for a layer header, 16 for a
    // submesh header and 4 for an index.
    if (!Fits(stream, numLayers, 12, "ChunkProcessorXACMesh") ||
        !Fits(stream, numSubMeshes, 16, "ChunkProcessorXACMesh") ||
        !Fits(stream, numIndices, 4, "ChunkProcessorXACMesh")) {
      return false;
    }
    std::unique_ptr<Mesh> mesh(new Mesh(numVerts, numIndices / 3, numOrgVerts));
    for (uint32_t l = 0; l < numLayers; ++l) {
      if (!ReadLayer(stream, params, *mesh, numVerts)) {
        return false;
      }
    }
    // Cleared when the submeshes contradict the mesh header. The loop then stops, and the mesh is
    // dropped below without failing the whole read, unlike a short read, which returns false.
    bool sound = true;
    uint32_t startVertex = 0;
    uint32_t startIndex = 0;
    std::vector<uint8_t> buffer;
    for (uint32_t s = 0; s < numSubMeshes; ++s) {
      uint8_t rec[16];
      if (!ReadRecord(stream, rec, 16)) {
        return false;
      }
      const RecordView r(rec, Big(params));
      const uint32_t subIndices = r.U32(0);
      const uint32_t subVerts = r.U32(4);
      const uint32_t material = r.U32(8);
      const uint32_t numBones = r.U32(12);
      // One test covers the two arrays after the submesh header, indices and then bones, at 4
      // bytes per entry. It has to precede the SubMesh and the buffer resize, which take their
      // sizes from these counts. The cast keeps the sum from wrapping.
      if (!Fits(stream, static_cast<uint64_t>(subIndices) + numBones, 4, "ChunkProcessorXACMesh")) {
        return false;
      }
      // An unknown material is only reported: the submesh is kept with the number as it stands in
      // the file. The flag also guards the GetMaterial call in the log below.
      const bool knownMaterial = lod < actor->GetNumLODLevels() && material < actor->GetNumMaterials(lod);
      if (GetLogging()) {
        MCore::LogDetailedInfo("    - SubMesh");
        MCore::LogDetailedInfo("       + Material      = '%s' (number %u)",
                               knownMaterial ? actor->GetMaterial(lod, material)->GetName() : "", material);
        MCore::LogDetailedInfo("       + Num indices   = %u", subIndices);
        MCore::LogDetailedInfo("       + Num verts     = %u", subVerts);
        MCore::LogDetailedInfo("       + Num bones     = %u", numBones);
      }
      if (!knownMaterial) {
        MCore::LogWarning("ChunkProcessorXACMesh - a submesh of node '%s' names material %u, which the actor lacks",
                          node->GetName(), material);
      }
      // Protects the writes into the mesh's index buffer. With 12 indices in the mesh and 9
      // already filled, a submesh of 6 would end at 15 and is refused.
      if (static_cast<uint64_t>(startIndex) + subIndices > numIndices) {
        sound = false;
        break;
      }
      auto* sub = new SubMesh(mesh.get(), startVertex, startIndex, subVerts, subIndices, material, numBones);
      mesh->AddSubMesh(sub);
      buffer.resize(static_cast<size_t>(subIndices) * 4);
      if (!stream->ReadExact(buffer.data(), subIndices * 4)) {
        return false;
      }
      const RecordView idx(buffer.data(), Big(params));
      uint32_t* indices = mesh->GetIndices();
      for (uint32_t i = 0; i < subIndices; ++i) {
        // Indices in the file count from the submesh's first vertex, while the mesh stores them
        // from its own: index 5 in a submesh that starts at vertex 100 becomes 105. The sum is
        // 64-bit so that a huge index cannot wrap round to a valid one.
        const uint64_t vertex = static_cast<uint64_t>(idx.U32(4 * i)) + startVertex;
        if (vertex >= numVerts) {
          sound = false;
          break;
        }
        indices[startIndex + i] = static_cast<uint32_t>(vertex);
      }
      if (!sound) {
        break;
      }
      for (uint32_t b = 0; b < numBones; ++b) {
        uint8_t bone[4];
        if (!stream->ReadExact(bone, 4)) {
          return false;
        }
        sub->GetBones()[b] = RecordView(bone, Big(params)).U32(0);
      }
      // The next submesh begins where this one ends, in both vertices and indices; the file stores
      // no start positions.
      startVertex += subVerts;
      startIndex += subIndices;
    }
    // Indices no submesh fills would be left undefined in the buffer.
    if (startIndex != numIndices) {
      sound = false;
    }
    if (!sound) {
      MCore::LogWarning("ChunkProcessorXACMesh - the submeshes of node '%s' do not fill its %u indices over its %u vertices; the mesh is dropped",
                        node->GetName(), numIndices, numVerts);
      stream->Seek(end);
      return true;
    }
    // Tangents are made only when the file brought none, or its tangent layer was skipped, and the
    // settings ask for them. Without settings none are generated.
    if (!mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_TANGENTS, 0) && settings &&
        settings->autoGenerateTangents) {
      if (GetLogging()) {
        MCore::LogDetailedInfo("    + Generating tangents...");
      }
      mesh->CalcTangents(0);
    }
    Node::LODSlot& slot = node->GetLOD(lod);
    // A stack deforms the mesh it was made for: a replaced mesh takes its stack along.
    (collision ? slot.collisionMeshDeformerStack : slot.meshDeformerStack).Release();
    (collision ? slot.collisionMesh : slot.mesh).Set(mesh.release());
    return true;
  }

 private:
  // Reads one layer header and its data. A layer that is ignored or too small is stepped over with
  // Forward and counts as success, so the next one is read from the right place; false means the
  // data ran out.
  bool ReadLayer(MCore::Stream* stream, ImportParameters& params, Mesh& mesh, uint32_t numVerts) {
    uint8_t raw[12];
    if (!ReadRecord(stream, raw, 12)) {
      return false;
    }
    const RecordView r(raw, Big(params));
    const uint32_t type = r.U32(0);
    const uint32_t attribSize = r.U32(4);
    const bool keepOriginals = r.U8(8) != 0;
    if (GetLogging()) {
      MCore::LogDetailedInfo("    - Layer");
      MCore::LogDetailedInfo("       + Type          = %s (id=%u)", VertexLayerTypeName(type), type);
      MCore::LogDetailedInfo("       + Attrib size   = %u bytes", attribSize);
      MCore::LogDetailedInfo("       + Keep originals= %s", keepOriginals ? "Yes" : "No");
      MCore::LogDetailedInfo("       + Scale factor  = %s", r.U8(9) ? "Yes" : "No");
    }
    if (!Fits(stream, numVerts, attribSize, "ChunkProcessorXACMesh")) {
      return false;
    }
    const uint32_t bytes = numVerts * attribSize;
    const ActorSettings* settings = params.actorSettings;
    // Ignoring comes after the size test, because the data still has to be stepped over by its
    // full length.
    if (settings && Contains(settings->layerIdsToIgnore, type)) {
      if (GetLogging()) {
        MCore::LogDetailedInfo("     + Skipping layer data as this was specified in the actor import settings...");
      }
      return stream->Forward(bytes);
    }
    const uint32_t needed = LayerDataSize(type);
    if (needed > 0 && attribSize < needed) {
      // Converted and read as its type, it would run past its block.
      MCore::LogWarning("   + Don't know how to endian and/or coordinate system convert layer with type %u (%s)", type,
                        VertexLayerTypeName(type));
      return stream->Forward(bytes);
    }
    VertexAttributeLayerAbstractData* layer =
        VertexAttributeLayerAbstractData::Create(numVerts, type, attribSize, keepOriginals);
    mesh.AddVertexAttributeLayer(layer);
    if (!stream->ReadExact(layer->GetOriginalData(), bytes)) {
      return false;
    }
    // A converter from the settings replaces the standard one. If it reports failure, the layer
    // stays in the mesh with a warning.
    LayerConvertFunction convert =
        settings && settings->layerConvertFunction ? settings->layerConvertFunction : &Importer::StandardLayerEndianConvert;
    if (!convert(layer, params.endianType)) {
      MCore::LogWarning("   + Don't know how to endian and/or coordinate system convert layer with type %u (%s)", type,
                        VertexLayerTypeName(type));
    }
    // Has to follow both the read and the conversion, which work on the original data; done
    // earlier, the layer would be set back to bytes not yet read or converted.
    layer->ResetToOriginalData();
    return true;
  }
};

// --- Chunk 2: skinning influences --------------------------------------------------------------

class ChunkProcessorXACSkinningInfo : public ChunkProcessor {
 public:
  // The version indexes the header size table in Process, so it must be 1 to 4.
  explicit ChunkProcessorXACSkinningInfo(uint32_t version) : ChunkProcessor(2, version) {}

  // Version 1 stores the influences vertex by vertex, each list led by a byte count. Later
  // versions store one table of influences, followed by a start and count into it for each
  // original vertex. Either way the result is one layer on the mesh and one more deformer in its
  // stack.
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    const uint32_t end = ChunkBodyEnd(stream, params);
    const uint32_t version = GetVersion();
    // Header sizes by version; entry 0 is unused. The collision flag is in the last four bytes of
    // each layout, so its offset is the size less 4: 4 in version 1 and 16 in version 4.
    static const uint32_t kHeader[5] = {0, 8, 12, 16, 20};
    uint8_t raw[20];
    if (!ReadRecord(stream, raw, kHeader[version])) {
      return false;
    }
    const RecordView h(raw, Big(params));
    const uint32_t nodeIndex = h.U32(0);
    // Only version 4 has a LOD field; the others belong to level 0. Fields that a version lacks
    // are left at 0.
    const uint32_t lod = version == 4 ? h.U32(4) : 0;
    const uint32_t localBones = version == 3 ? h.U32(4) : (version == 4 ? h.U32(8) : 0);
    const uint32_t total = version == 2 ? h.U32(4) : (version == 3 ? h.U32(8) : (version == 4 ? h.U32(12) : 0));
    const bool collision = h.U8(kHeader[version] - 4) != 0;
    Actor* actor = params.actor;
    if (GetLogging()) {
      if (version == 1) {
        MCore::LogDetailedInfo("- Skinning Information");
      } else {
        MCore::LogDetailedInfo("- Skinning Information (chunk v%u)", version);
      }
      MCore::LogDetailedInfo("   + Node number      = %u ('%s')", nodeIndex,
                             nodeIndex < actor->GetNumNodes() ? actor->GetNode(nodeIndex)->GetName() : "");
      MCore::LogDetailedInfo("   + LOD              = %u", lod);
      MCore::LogDetailedInfo("   + Local bones      = %u", localBones);
      MCore::LogDetailedInfo("   + Total influences = %u", total);
      MCore::LogDetailedInfo("   + For collision    = %s", collision ? "Yes" : "No");
    }
    Node* node = FindNodeLevel(params, nodeIndex, lod, "ChunkProcessorXACSkinningInfo");
    Mesh* mesh = nullptr;
    if (node) {
      const Node::LODSlot& slot = node->GetLOD(lod);
      mesh = (collision ? slot.collisionMesh : slot.mesh).Get<Mesh>();
      if (!mesh) {
        MCore::LogWarning("ChunkProcessorXACSkinningInfo - node '%s' has no %s at LOD level %u; chunk skipped",
                          node->GetName(), collision ? "collision mesh" : "mesh", lod);
      }
    }
    // Covers a missing node and a node without a mesh. The second also happens when the mesh chunk
    // was skipped by the settings or its mesh was dropped, so mesh chunks must come before their
    // skinning chunks.
    if (!mesh) {
      stream->Seek(end);
      return true;
    }
    const uint32_t numOrg = mesh->GetNumOrgVertices();
    const uint32_t numNodes = actor->GetNumNodes();
    if (GetLogging()) {
      MCore::LogDetailedInfo("   + Num org verts    = %u", numOrg);
    }
    SkinningInfoVertexAttributeLayer* layer = nullptr;
    if (version == 1) {
      if (!Fits(stream, numOrg, 1, "ChunkProcessorXACSkinningInfo")) {
        return false;
      }
      std::unique_ptr<SkinningInfoVertexAttributeLayer> made(SkinningInfoVertexAttributeLayer::Create(numOrg, true));
      // The count is a single byte, so 255 records of 8 bytes are the most a vertex can have.
      uint8_t buffer[255 * 8];
      for (uint32_t v = 0; v < numOrg; ++v) {
        uint8_t count = 0;
        if (!stream->ReadExact(&count, 1) || !stream->ReadExact(buffer, count * 8u)) {
          return false;
        }
        const RecordView r(buffer, Big(params));
        for (uint32_t i = 0; i < count; ++i) {
          // A record is a 4-byte weight followed by a 16-bit node number. An influence on a node
          // the actor lacks is left out here as well.
          const uint16_t nodeNr = r.U16(8 * i + 4);
          if (nodeNr < numNodes) {
            made->AddInfluence(v, nodeNr, r.F32(8 * i), 0);
          }
        }
      }
      made->Compact();
      layer = made.release();
    } else {
      // Influences and ranges both take 8 bytes an entry: 10 influences over 4 original vertices
      // need 112 bytes. The test precedes the two allocations sized by these counts.
      if (!Fits(stream, total, 8, "ChunkProcessorXACSkinningInfo") ||
          !Fits(stream, static_cast<uint64_t>(total) + numOrg, 8, "ChunkProcessorXACSkinningInfo")) {
        return false;
      }
      std::vector<uint8_t> buffer(static_cast<size_t>(total) * 8);
      if (!stream->ReadExact(buffer.data(), total * 8)) {
        return false;
      }
      std::vector<uint8_t> ranges(static_cast<size_t>(numOrg) * 8);
      if (!stream->ReadExact(ranges.data(), numOrg * 8)) {
        return false;
      }
      // Influences naming no node are left out; the ranges over the table close up around them, so
      // vertices that share or overlap entries still do.
      const RecordView r(buffer.data(), Big(params));
      // Holds, for each table position, how many entries before it are kept. With four influences
      // of which the second is dropped it reads 0, 1, 1, 2, 3. The extra last element lets a range
      // end exactly at the end of the table.
      std::vector<uint32_t> keptBefore(static_cast<size_t>(total) + 1, 0);
      uint32_t kept = 0;
      for (uint32_t i = 0; i < total; ++i) {
        keptBefore[i] = kept;
        kept += r.U16(8 * i + 4) < numNodes ? 1 : 0;
      }
      keptBefore[total] = kept;
      std::unique_ptr<SkinningInfoVertexAttributeLayer> made(SkinningInfoVertexAttributeLayer::Create(numOrg, false));
      made->InitTables(kept);
      // Must apply the same node test as the counting loop above, or k would run out of step with
      // the kept entries that InitTables made room for.
      for (uint32_t i = 0, k = 0; i < total; ++i) {
        const uint16_t nodeNr = r.U16(8 * i + 4);
        if (nodeNr < numNodes) {
          SkinInfluence& s = made->GetTableEntry(k++);
          s.weight = r.F32(8 * i);
          // The file gives no bone number, so it starts at 0 and nodeNr alone says which node the
          // influence belongs to.
          s.boneNr = 0;
          s.nodeNr = nodeNr;
        }
      }
      const RecordView e(ranges.data(), Big(params));
      for (uint32_t v = 0; v < numOrg; ++v) {
        const uint32_t first = e.U32(8 * v);
        const uint32_t count = e.U32(8 * v + 4);
        if (static_cast<uint64_t>(first) + count > total) {
          continue;  // reaches past the table: the vertex keeps no influence
        }
        // Maps both ends of the range to the shortened table. With the counts 0, 1, 1, 2, 3, a
        // range from 1 with 2 entries becomes one from 1 with 1 entry.
        made->SetRange(v, keptBefore[first], keptBefore[first + count] - keptBefore[first]);
      }
      layer = made.release();
    }
    mesh->AddSharedVertexAttributeLayer(layer);

    Node::LODSlot& slot = node->GetLOD(lod);
    SharedObjectHandle& stackHandle = collision ? slot.collisionMeshDeformerStack : slot.meshDeformerStack;
    // An existing stack is kept and gets one more deformer; a new one is made only for an empty
    // slot.
    if (stackHandle.IsEmpty()) {
      stackHandle.Set(new MeshDeformerStack(mesh));
    }
    MeshDeformerStack* stack = stackHandle.Get<MeshDeformerStack>();
    // A bone count is a capacity hint; the actor's nodes bound it.
    const uint32_t reserve = version <= 2 ? numNodes / 2 : (localBones < numNodes ? localBones : numNodes);
    const ActorSettings* settings = params.actorSettings;
    if (settings && settings->skinDeformerChoice) {
      DualQuatSkinDeformer* deformer = DualQuatSkinDeformer::Create(mesh);
      deformer->ReserveLocalBones(reserve);
      stack->AddDeformer(deformer);
    } else {
      SoftSkinManager* manager = GetSoftSkinManager();
      // With no global manager a temporary one creates the deformer and is destroyed at the end of
      // this statement.
      SoftSkinDeformer* deformer = manager ? manager->CreateDeformer(mesh) : SoftSkinManager().CreateDeformer(mesh);
      deformer->ReserveLocalBones(reserve);
      stack->AddDeformer(deformer);
    }
    return true;
  }
};

// --- Chunk 5: FX materials ---------------------------------------------------------------------

class ChunkProcessorXACFXMaterial : public ChunkProcessor {
 public:
  explicit ChunkProcessorXACFXMaterial(uint32_t version) : ChunkProcessor(5, version) {}

  // Reads the header, two or three strings and then six groups of parameters in a fixed order. The
  // groups have no markers between them, so every entry must be read in full for the next to be
  // found, and their order cannot change.
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    const uint32_t end = ChunkBodyEnd(stream, params);
    const uint32_t version = GetVersion();
    const uint32_t headerSize = version == 1 ? 16 : (version == 2 ? 24 : 28);
    uint8_t raw[28];
    if (!ReadRecord(stream, raw, headerSize)) {
      return false;
    }
    const RecordView h(raw, Big(params));
    const uint32_t lead = version == 3 ? 4 : 0;
    const uint32_t lod = version == 3 ? h.U32(0) : 0;
    // Counts in the order of the groups: int, float, colour, bool, vector, bitmap.
    uint32_t counts[6] = {0, 0, 0, 0, 0, 0};
    // Version 1 has four counts. Its fourth is the bitmap count and goes to index 5; the bool and
    // vector counts stay 0, so those loops do nothing.
    if (version == 1) {
      counts[0] = h.U32(0);
      counts[1] = h.U32(4);
      counts[2] = h.U32(8);
      counts[5] = h.U32(12);
    } else {
      for (uint32_t i = 0; i < 6; ++i) {
        counts[i] = h.U32(lead + 4 * i);
      }
    }
    // Value bytes plus the name's count field (a bitmap has two strings).
    static const uint32_t kLeast[6] = {8, 8, 20, 5, 16, 8};
    uint64_t least = 0;
    for (uint32_t i = 0; i < 6; ++i) {
      // The sum is a lower limit, with every string taken as empty: 2 ints and 1 colour need at
      // least 2 * 8 + 20 = 36 bytes.
      least += static_cast<uint64_t>(counts[i]) * kLeast[i];
    }
    if (!Fits(stream, least, 1, "ChunkProcessorXACFXMaterial")) {
      return false;
    }
    const char* field = ReadStringField(stream, params);
    if (!field) {
      return false;
    }
    // Copied at once, because ReadStringField returns the load's shared buffer, which the next
    // string overwrites.
    const MCore::String name(field);
    if (!(field = ReadStringField(stream, params))) {
      return false;
    }
    const MCore::String effect(field);
    MCore::String technique;
    if (version >= 2) {
      if (!(field = ReadStringField(stream, params))) {
        return false;
      }
      technique = field;
    }
    Actor* actor = params.actor;
    if (GetLogging()) {
      MCore::LogDetailedInfo("- FX material '%s'", name.AsChar());
      if (version == 3) {
        MCore::LogDetailedInfo("    + LOD              = %u", lod);
      }
      MCore::LogDetailedInfo("    + Effect file      = '%s'", effect.AsChar());
      if (version >= 2) {
        MCore::LogDetailedInfo("    + Shader technique = '%s'", technique.AsChar());
      }
      MCore::LogDetailedInfo("    + Num int params   = %u", counts[0]);
      MCore::LogDetailedInfo("    + Num float params = %u", counts[1]);
      MCore::LogDetailedInfo("    + Num color params = %u", counts[2]);
      if (version >= 2) {
        MCore::LogDetailedInfo("    + Num bool params  = %u", counts[3]);
        MCore::LogDetailedInfo("    + Num vector3 params = %u", counts[4]);
      }
      MCore::LogDetailedInfo("    + Num bitmap params = %u", counts[5]);
    }
    // Checked only after the strings, so that the warning can name the material. Seeking to the
    // end then passes over all parameters.
    if (lod >= actor->GetNumLODLevels()) {
      MCore::LogWarning("FX material '%s' names LOD level %u, which the actor lacks; skipped", name.AsChar(), lod);
      stream->Seek(end);
      return true;
    }
    auto* material = new FXMaterial(name.AsChar());
    material->SetEffectFile(effect.AsChar());
    if (version >= 2) {
      material->SetShaderTechnique(technique.AsChar());
    }
    // The actor is given the material before its parameters are read; they are added through the
    // pointer kept here.
    actor->AddMaterial(lod, SharedObjectHandle::Create(material));
    const bool big = Big(params);
    uint8_t value[16];
    // Reads one parameter, value first and then name. The name points into the shared string
    // buffer, so it has to be used before the next call. The value is left in its raw byte order
    // for the caller to decode.
    auto read = [&](uint32_t size, const char*& paramName) {
      if (!ReadRecord(stream, value, size)) {
        return false;
      }
      paramName = ReadStringField(stream, params);
      return paramName != nullptr;
    };
    const char* paramName = nullptr;
    for (uint32_t i = 0; i < counts[0]; ++i) {
      if (!read(4, paramName)) return false;
      const int32_t v = RecordView(value, big).I32(0);
      if (GetLogging()) MCore::LogDetailedInfo("    + Int param '%s' = %d", paramName, v);
      material->AddIntParameter(paramName, v);
    }
    for (uint32_t i = 0; i < counts[1]; ++i) {
      if (!read(4, paramName)) return false;
      const float v = RecordView(value, big).F32(0);
      if (GetLogging()) MCore::LogDetailedInfo("    + Float param '%s' = %f", paramName, v);
      material->AddFloatParameter(paramName, v);
    }
    for (uint32_t i = 0; i < counts[2]; ++i) {
      if (!read(16, paramName)) return false;
      const RecordView r(value, big);
      const Colour c{r.F32(0), r.F32(4), r.F32(8), r.F32(12)};
      if (GetLogging()) {
        MCore::LogDetailedInfo("    + Color param '%s' = (%f, %f, %f, %f)", paramName, c.r, c.g, c.b, c.a);
      }
      material->AddColorParameter(paramName, c);
    }
    for (uint32_t i = 0; i < counts[3]; ++i) {
      if (!read(1, paramName)) return false;
      const bool v = value[0] != 0;
      if (GetLogging()) MCore::LogDetailedInfo("    + Bool param '%s' = %s", paramName, v ? "true" : "false");
      material->AddBoolParameter(paramName, v);
    }
    for (uint32_t i = 0; i < counts[4]; ++i) {
      if (!read(12, paramName)) return false;
      const MCore::Vector3 v = RecordView(value, big).Vec3(0);
      if (GetLogging()) MCore::LogDetailedInfo("    + Vector3 param '%s' = (%f, %f, %f)", paramName, v.x, v.y, v.z);
      material->AddVector3Parameter(paramName, v);
    }
    for (uint32_t i = 0; i < counts[5]; ++i) {
      if (!(field = ReadStringField(stream, params))) return false;
      // A bitmap has two strings in a row, so the first must be copied before the second takes
      // over the buffer; the second can be passed on directly.
      const MCore::String bitmapName(field);
      if (!(field = ReadStringField(stream, params))) return false;
      if (GetLogging()) MCore::LogDetailedInfo("    + Bitmap param '%s' = '%s'", bitmapName.AsChar(), field);
      material->AddStringParameter(bitmapName.AsChar(), field);
    }
    return true;
  }
};

}  // namespace geometry_chunks

using namespace geometry_chunks;

// Accepts any number, so it can be called for types straight from a file.
const char* VertexLayerTypeName(uint32_t type) {
  static const char* const kNames[7] = {"Positions", "Normals", "Tangents", "UV Coordinates", "32-bit Colors",
                                        "Original Vertex Numbers", "128-bit Colors"};
  return type < 7 ? kNames[type] : "<Unknown>";
}

// Joins the names of the set bits with commas, lowest bit first: 5, which is bits 0 and 2, gives
// "NEUTRAL_POSE,AA_AO_OW". Bits from 12 up are ignored and no bits give an empty string. With a
// capacity of 0 nothing is written, not even the terminator.
void PhonemeSetNames(uint32_t sets, char* out, uint32_t capacity) {
  static const char* const kNames[12] = {"NEUTRAL_POSE", "M_B_P_X", "AA_AO_OW", "IH_AE_AH_EY_AY_H", "AW",
                                         "N_NG_CH_J_DH_D_G_T_K_Z_ZH_TH_S_SH", "IY_EH_Y", "UW_UH_OY", "F_V", "L_E",
                                         "W", "R_ER"};
  if (capacity == 0) {
    return;
  }
  out[0] = '\0';
  size_t used = 0;
  for (uint32_t bit = 0; bit < 12; ++bit) {
    if (!(sets & (1u << bit))) {
      continue;
    }
    const int n = std::snprintf(out + used, capacity - used, "%s%s", used ? "," : "", kNames[bit]);
    // snprintf returns the length it would have needed, so reaching the capacity means the name
    // was cut. The text ends there, still terminated: a capacity of 10 leaves "NEUTRAL_P". Going
    // on would make capacity - used wrap below zero.
    if (n < 0 || used + static_cast<size_t>(n) >= capacity) {
      break;
    }
    used += static_cast<size_t>(n);
  }
}

// These return a new processor that the caller takes over. The version is not checked, so only
// versions the class can read may be passed.
ChunkProcessor* CreateMeshChunkProcessor(uint32_t version) { return new ChunkProcessorXACMesh(version); }
ChunkProcessor* CreateSkinningChunkProcessor(uint32_t version) { return new ChunkProcessorXACSkinningInfo(version); }
ChunkProcessor* CreateFXMaterialChunkProcessor(uint32_t version) { return new ChunkProcessorXACFXMaterial(version); }

}  // namespace AnimKit
