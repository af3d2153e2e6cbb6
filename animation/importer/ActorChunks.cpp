/*
 * Turns the chunks of an actor file into nodes, materials, limits, groups and LOD levels on the
 * actor held by ImportParameters. A processor reads a fixed-size record as raw bytes, views it
 * through RecordView in the file's byte order, then reads the strings or entries that follow.
 * False means that the chunk cannot be read on; items that merely do not fit the actor are mostly
 * skipped, but their bytes are still consumed so that the stream stays in step. Chunks that name
 * nodes or materials by index need those loaded first. The classes are private here and are
 * reached through the factory functions at the end.
 */
#include "animation/importer/ActorChunks.h"

#include "animation/actor/Actor.h"
#include "animation/actor/NodeGroup.h"
#include "animation/importer/ChunkReader.h"
#include "animation/importer/Importer.h"
#include "animation/mcore/Log.h"
#include "animation/mesh/Material.h"

namespace AnimKit {

namespace {

// RecordView takes this as its byte-order argument; any endianType other than 1 is read as
// little-endian.
bool Big(const ImportParameters& p) { return p.endianType == 1; }

// The oriented box of a node record: centre in elements 12-14, extents in 3, 7, 11.
OrientedBox ReadBox(const RecordView& r, uint32_t off) {
  MCore::Matrix m;
  // Element i goes to row i / 4, column i % 4, so element 13 lands in m[3][1] and element 7 in
  // m[1][3].
  for (int i = 0; i < 16; ++i) {
    m.m[i / 4][i % 4] = r.F32(off + 4 * static_cast<uint32_t>(i));
  }
  // Centre and extents travel in the last row and last column of the matrix. They must be copied
  // out before those cells are reset, and the reset must come before ConvertMatrix, so that only
  // the 3x3 part is left to convert as the box's orientation.
  MCore::Vector3 centre{m.m[3][0], m.m[3][1], m.m[3][2]};
  MCore::Vector3 extents{m.m[0][3], m.m[1][3], m.m[2][3]};
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
  m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
  m.m[3][3] = 1.0f;
  OrientedBox box;
  box.center = ConvertPosition(centre);
  box.extents = ConvertScale(extents);
  ConvertMatrix(m);
  box.transform = m;
  return box;
}

void LogTransform(const char* indent, const MCore::Vector3& pos, const MCore::Quaternion& rot,
                  const MCore::Vector3& scale, const MCore::Quaternion& scaleRot) {
  MCore::LogDetailedInfo("%s Position:      x=%f, y=%f, z=%f", indent, pos.x, pos.y, pos.z);
  MCore::LogDetailedInfo("%s Rotation:      x=%f, y=%f, z=%f, w=%f", indent, rot.x, rot.y, rot.z, rot.w);
  MCore::LogDetailedInfo("%s Scale:         x=%f, y=%f, z=%f", indent, scale.x, scale.y, scale.z);
  MCore::LogDetailedInfo("%s Scale Rot:     x=%f, y=%f, z=%f, w=%f", indent, scaleRot.x, scaleRot.y, scaleRot.z,
                         scaleRot.w);
}

// --- Chunk 0: one node -------------------------------------------------------------------------

class ChunkProcessorXACNode : public ChunkProcessor {
 public:
  // Handles three record layouts that share their first 76 bytes. Version 2 adds four bytes that
  // start with the bounds flag, and version 3 adds a 64-byte box matrix at offset 80, which makes
  // 144 and sets the size of the buffer.
  explicit ChunkProcessorXACNode(uint32_t version) : ChunkProcessor(0, version) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    const uint32_t size = GetVersion() == 1 ? 76 : (GetVersion() == 2 ? 80 : 144);
    uint8_t raw[144];
    if (!ReadRecord(stream, raw, size)) {
      return false;
    }
    const char* name = ReadStringField(stream, params);
    if (!name) {
      return false;
    }
    Actor* actor = params.actor;
    const RecordView r(raw, Big(params));
    const MCore::Quaternion rot = ConvertRotation(r.Quat(0));
    const MCore::Quaternion scaleRot = ConvertRotation(r.Quat(16));
    const MCore::Vector3 pos = ConvertPosition(r.Vec3(32));
    const MCore::Vector3 scale = ConvertScale(r.Vec3(44));
    int32_t parent = r.I32(72);
    // Taken before the node is added, so it is also the index the new node will get and the limit
    // for a valid parent.
    const uint32_t count = actor->GetNumNodes();
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Node name = '%s'", name);
      MCore::LogDetailedInfo("    + Parent = '%s'",
                             parent >= 0 && static_cast<uint32_t>(parent) < count ? actor->GetNode(parent)->GetName() : "");
    }
    auto* node = new Node(name, actor);
    // With three nodes loaded, parent 2 is accepted, while parent 3 would be the new node itself
    // and is turned into -1. Parents therefore always have a lower index than their children.
    if (parent >= 0 && static_cast<uint32_t>(parent) >= count) {
      // Only earlier nodes can be parents: the node is kept as a root.
      MCore::LogError("Cannot assign parent node index (%i) for node '%s' as the parent node is not yet loaded. Making '%s' a root node.",
                      parent, name, name);
      parent = -1;
    }
    node->SetParentIndex(parent < 0 ? -1 : parent);
    if (params.actorSettings && params.actorSettings->loadSecondNodeMask) {
      node->SetValue(r.I32(68));
    }
    if (GetVersion() >= 2) {
      // Clears the flag that the constructor left and puts in bit 0 of the file's byte, keeping
      // the other flags. This relies on FLAG_INCLUDE_IN_BOUNDS being bit 0. Version 1 records have
      // no such byte, so their nodes keep the constructor's setting.
      node->SetFlags(static_cast<uint8_t>((node->GetFlags() & ~Node::FLAG_INCLUDE_IN_BOUNDS) | (r.U8(76) & 1)));
    }
    if (GetVersion() == 3) {
      node->SetOBB(ReadBox(r, 80));
    }
    const uint32_t index = actor->AddNode(node);
    // Only position and rotation go into the bind transform; scale and scale rotation are read and
    // converted just for the log.
    actor->SetBindTransform(index, Transform(pos, rot));
    if (GetLogging()) {
      LogTransform("    +", pos, rot, scale, scaleRot);
      if (GetVersion() >= 2) {
        MCore::LogDetailedInfo("    + IncludeInBoundsCalc: %d", r.U8(76) & 1);
      }
    }
    return true;
  }
};

// --- Chunk 11: all nodes -----------------------------------------------------------------------

class ChunkProcessorXACNodes : public ChunkProcessor {
 public:
  ChunkProcessorXACNodes() : ChunkProcessor(11, 1) {}
  static constexpr uint32_t RECORD = 156;
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    uint8_t head[8];
    if (!ReadRecord(stream, head, 8)) {
      return false;
    }
    const RecordView h(head, Big(params));
    const uint32_t numNodes = h.U32(0);
    // The root count, like the child count of each node, is only logged. The hierarchy comes from
    // the parent indices alone.
    const uint32_t numRoots = h.U32(4);
    // Each node needs its record and a string count: a larger count is a damaged file.
    if (numNodes > stream->GetBytesLeft() / (RECORD + 4)) {
      // Dividing the bytes left, instead of multiplying the count, keeps the test free of
      // overflow. With 1600 bytes left, 1600 / 160 allows 10 nodes, so a count of 11 is refused
      // before any node is made.
      MCore::LogError("ChunkProcessorXACNodes - %u nodes do not fit in the rest of the file", numNodes);
      return false;
    }
    Actor* actor = params.actor;
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Nodes: %d (%d root nodes)", static_cast<int>(numNodes), static_cast<int>(numRoots));
    }
    // The actor may already hold nodes. Parent indices are compared with and stored as indices
    // into the whole actor, not relative to this chunk.
    const uint32_t first = actor->GetNumNodes();
    for (uint32_t i = 0; i < numNodes; ++i) {
      uint8_t raw[RECORD];
      if (!ReadRecord(stream, raw, RECORD)) {
        return false;
      }
      const char* name = ReadStringField(stream, params);
      if (!name) {
        return false;
      }
      const RecordView r(raw, Big(params));
      const uint32_t index = first + i;
      int32_t parent = r.I32(76);
      const uint32_t numChildren = r.U32(80);
      if (GetLogging()) {
        MCore::LogDetailedInfo("   + Node name = '%s'", name);
        MCore::LogDetailedInfo("     - Parent = '%s'",
                               parent >= 0 && static_cast<uint32_t>(parent) < index ? actor->GetNode(parent)->GetName() : "");
        MCore::LogDetailedInfo("     - NumChild Nodes = %d", static_cast<int>(numChildren));
      }
      // Created only after the record and the name have been read, so the early returns above have
      // no node to free. Nodes added in earlier rounds stay in the actor when a later one fails.
      auto* node = new Node(name, actor);
      if (parent >= 0 && static_cast<uint32_t>(parent) >= index) {
        MCore::LogError("Cannot assign parent node index (%i) for node '%s' as the parent node is not yet loaded. Making '%s' a root node.",
                        parent, name, name);
        parent = -1;
      }
      node->SetParentIndex(parent < 0 ? -1 : parent);
      const MCore::Quaternion rot = ConvertRotation(r.Quat(0));
      const MCore::Quaternion scaleRot = ConvertRotation(r.Quat(16));
      const MCore::Vector3 pos = ConvertPosition(r.Vec3(32));
      const MCore::Vector3 scale = ConvertScale(r.Vec3(44));
      if (params.actorSettings && params.actorSettings->loadSkeletalLODs) {
        node->SetSkeletalLODMask(r.U32(68));
      }
      if (params.actorSettings && params.actorSettings->loadSecondNodeMask) {
        node->SetValue(r.I32(72));
      }
      node->SetFlags(static_cast<uint8_t>((node->GetFlags() & ~Node::FLAG_INCLUDE_IN_BOUNDS) | (r.U8(84) & 1)));
      node->SetOBB(ReadBox(r, 88));
      node->SetImportanceFactor(r.F32(152));
      actor->AddNode(node);
      // Uses the index worked out above, so it depends on AddNode appending at the end.
      actor->SetBindTransform(index, Transform(pos, rot));
      if (GetLogging()) {
        LogTransform("      -", pos, rot, scale, scaleRot);
        MCore::LogDetailedInfo("      - IncludeInBoundsCalc: %d", r.U8(84) & 1);
        MCore::LogDetailedInfo("      - ImportanceFactor: %f", r.F32(152));
      }
    }
    return true;
  }
};

// --- Materials and layers ----------------------------------------------------------------------

// The 28-byte layer record and its texture name, applied to a standard material of the list.
bool ReadLayer(MCore::Stream* stream, ImportParameters& params, uint32_t lod, bool apply, bool useBlendMode,
               bool logging) {
  uint8_t raw[28];
  if (!ReadRecord(stream, raw, 28)) {
    return false;
  }
  const char* texture = ReadStringField(stream, params);
  if (!texture) {
    return false;
  }
  // Checked only after record and name are consumed: a layer that is not wanted must still be read
  // past, or the next one would start in the wrong place. For the same reason the skips below
  // return true, and false is kept for a failed read.
  if (!apply) {
    return true;
  }
  Actor* actor = params.actor;
  const RecordView r(raw, Big(params));
  const uint16_t number = r.U16(24);
  // The level is tested first because GetNumMaterials is asked about that level.
  if (lod >= actor->GetNumLODLevels() || number >= actor->GetNumMaterials(lod)) {
    MCore::LogWarning("Material layer '%s' names material %d, which the actor lacks; layer skipped", texture, number);
    return true;
  }
  Material* material = actor->GetMaterial(lod, number);
  // Type 1 is what makes the downcast below valid; other materials have no layer list to add to.
  if (!material || material->GetType() != 1) {
    MCore::LogWarning("Material layer '%s' names material %d, which is not a standard material; layer skipped",
                      texture, number);
    return true;
  }
  auto* standard = static_cast<StandardMaterial*>(material);
  StandardMaterialLayer* layer = standard->AddLayer();
  *layer = StandardMaterialLayer(r.U8(26), texture, r.F32(0));
  // The assignment above replaces the whole layer, so the remaining fields have to be set after
  // it.
  layer->uOffset = r.F32(4);
  layer->vOffset = r.F32(8);
  layer->uTiling = r.F32(12);
  layer->vTiling = r.F32(16);
  layer->rotation = r.F32(20);
  // Without this the layer keeps the blend mode its constructor gave it.
  if (useBlendMode) {
    layer->blendMode = r.U8(27);
  }
  if (logging) {
    MCore::LogDetailedInfo("    - Material Layer");
    MCore::LogDetailedInfo("       + Texture  = %s", texture);
    MCore::LogDetailedInfo("       + Material = %s (number %d)", material->GetName(), number);
    MCore::LogDetailedInfo("       + Amount   = %f", layer->amount);
    MCore::LogDetailedInfo("       + MapType  = %d", layer->mapType);
    MCore::LogDetailedInfo("       + UOffset  = %f", layer->uOffset);
    MCore::LogDetailedInfo("       + VOffset  = %f", layer->vOffset);
    MCore::LogDetailedInfo("       + UTiling  = %f", layer->uTiling);
    MCore::LogDetailedInfo("       + VTiling  = %f", layer->vTiling);
    MCore::LogDetailedInfo("       + Rotation = %f (radians)", layer->rotation);
  }
  return true;
}

class ChunkProcessorXACStandardMaterialLayer : public ChunkProcessor {
 public:
  explicit ChunkProcessorXACStandardMaterialLayer(uint32_t version) : ChunkProcessor(4, version) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    // A layer in a chunk of its own carries no LOD number, so it always goes to level 0, and byte
    // 27 counts as a blend mode only in version 2. The material it names must already be loaded,
    // or the layer is skipped with a warning.
    return ReadLayer(stream, params, 0, true, GetVersion() == 2, GetLogging());
  }
};

// Reads a material and, from version 2 on, the layers that follow it in the same chunk. Version 3
// puts a four-byte LOD level in front of an otherwise equal record, so all later offsets are
// shifted by b: shine is at 64 in versions 1 and 2 and at 68 in version 3.
class ChunkProcessorXACStandardMaterial : public ChunkProcessor {
 public:
  explicit ChunkProcessorXACStandardMaterial(uint32_t version) : ChunkProcessor(3, version) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    const uint32_t lead = GetVersion() == 3 ? 4 : 0;
    uint8_t raw[88];
    if (!ReadRecord(stream, raw, 84 + lead)) {
      return false;
    }
    const char* nameField = ReadStringField(stream, params);
    if (!nameField) {
      return false;
    }
    const MCore::String name(nameField);
    const RecordView r(raw, Big(params));
    const uint32_t lod = lead ? r.U32(0) : 0;
    const uint32_t b = lead;
    // Colours lie 16 bytes apart, but the fourth float of each is ignored and alpha is set to 1.
    auto colour = [&](uint32_t off) { return Colour{r.F32(b + off), r.F32(b + off + 4), r.F32(b + off + 8), 1.0f}; };
    // Byte 83 is taken as a layer count from version 2 on; a version 1 material has no layers in
    // its own chunk.
    const uint32_t numLayers = GetVersion() >= 2 ? r.U8(b + 83) : 0;
    Actor* actor = params.actor;
    const bool haveLod = lod < actor->GetNumLODLevels();
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Standard material '%s'", name.AsChar());
      if (lead) {
        MCore::LogDetailedInfo("    + LOD = %d", static_cast<int>(lod));
      }
    }
    if (haveLod) {
      auto* material = new StandardMaterial(name.AsChar());
      material->ambient = colour(0);
      material->diffuse = colour(16);
      material->specular = colour(32);
      material->emissive = colour(48);
      material->shine = r.F32(b + 64);
      material->shineStrength = r.F32(b + 68);
      material->opacity = r.F32(b + 72);
      material->indexOfRefraction = r.F32(b + 76);
      material->doubleSided = r.U8(b + 80) != 0;
      material->wireframe = r.U8(b + 81) != 0;
      actor->AddMaterial(lod, SharedObjectHandle::Create(material));
    } else {
      // A level the actor lacks: the chunk is read through and nothing is added.
      MCore::LogWarning("Standard material '%s' names LOD level %d, which the actor lacks; skipped", name.AsChar(),
                        static_cast<int>(lod));
    }
    // Missing settings mean that layers are loaded. When apply is false the loop still runs
    // through all layers to consume them. A layer finds its material by the number in its own
    // record, not by being listed after this one.
    const bool apply = haveLod && (!params.actorSettings || params.actorSettings->loadStandardMaterialLayers);
    for (uint32_t i = 0; i < numLayers; ++i) {
      if (!ReadLayer(stream, params, lod, apply, true, GetLogging())) {
        return false;
      }
    }
    return true;
  }
};

class ChunkProcessorXACMaterialInfo : public ChunkProcessor {
 public:
  explicit ChunkProcessorXACMaterialInfo(uint32_t version) : ChunkProcessor(13, version) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    // Version 2 puts a LOD level before the three counts, which shifts them by four bytes.
    const uint32_t lead = GetVersion() == 2 ? 4 : 0;
    uint8_t raw[16];
    if (!ReadRecord(stream, raw, 12 + lead)) {
      return false;
    }
    const RecordView r(raw, Big(params));
    const uint32_t lod = lead ? r.U32(0) : 0;
    const uint32_t total = r.U32(lead);
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Material Totals Information:");
      if (lead) {
        MCore::LogDetailedInfo("   + LOD                    = %d", static_cast<int>(lod));
      }
      MCore::LogDetailedInfo("   + Total materials        = %d", static_cast<int>(total));
      MCore::LogDetailedInfo("   + Num standard materials = %d", static_cast<int>(r.U32(lead + 4)));
      MCore::LogDetailedInfo("   + Num FX materials       = %d", static_cast<int>(r.U32(lead + 8)));
    }
    // Only a reservation; a level the actor lacks is passed over.
    (void)total;
    return true;
  }
};

// --- Limits, groups, motion sources, attachments -----------------------------------------------

class ChunkProcessorXACLimit : public ChunkProcessor {
 public:
  ChunkProcessorXACLimit() : ChunkProcessor(6, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    uint8_t raw[88];
    if (!ReadRecord(stream, raw, 88)) {
      return false;
    }
    const RecordView r(raw, Big(params));
    const uint32_t index = r.U32(84);
    Actor* actor = params.actor;
    if (index >= actor->GetNumNodes()) {
      MCore::LogError("ChunkProcessorXACLimit::Process: Could not get node by index.");
      return false;
    }
    auto* limit = new NodeLimitAttribute();
    limit->translationMin = ConvertPosition(r.Vec3(0));
    limit->translationMax = ConvertPosition(r.Vec3(12));
    limit->rotationMin = r.Vec3(24);
    limit->rotationMax = r.Vec3(36);
    limit->scaleMin = r.Vec3(48);
    limit->scaleMax = r.Vec3(60);
    // Each nonzero byte becomes one bit, in the order position, rotation, scale with x, y, z
    // inside each. If bytes 72 and 76 are set, bits 0 and 4 give 0x11, which limits position x and
    // rotation y.
    for (uint32_t i = 0; i < 9; ++i) {
      if (r.U8(72 + i) != 0) {
        limit->limitFlags = static_cast<uint16_t>(limit->limitFlags | (1u << i));
      }
    }
    Node* node = actor->GetNode(index);
    node->AddNodeAttribute(limit);
    if (GetLogging()) {
      auto v = [](const char* label, const MCore::Vector3& x) {
        MCore::LogDetailedInfo("    + %s = %.3f, %.3f, %.3f", label, x.x, x.y, x.z);
      };
      MCore::LogDetailedInfo("- Limits for node '%s'", node->GetName());
      v("TranslateMin", limit->translationMin);
      v("TranslateMax", limit->translationMax);
      v("RotateMin   ", limit->rotationMin);
      v("RotateMax   ", limit->rotationMax);
      v("ScaleMin    ", limit->scaleMin);
      v("ScaleMax    ", limit->scaleMax);
      MCore::LogDetailedInfo("    + LimitFlags   = POS[%d, %d, %d], ROT[%d, %d, %d], SCALE[%d, %d, %d]", r.U8(72),
                             r.U8(73), r.U8(74), r.U8(75), r.U8(76), r.U8(77), r.U8(78), r.U8(79), r.U8(80));
    }
    return true;
  }
};

class ChunkProcessorXACNodeGroups : public ChunkProcessor {
 public:
  ChunkProcessorXACNodeGroups() : ChunkProcessor(10, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    uint8_t head[2];
    if (!ReadRecord(stream, head, 2)) {
      return false;
    }
    const uint16_t numGroups = RecordView(head, Big(params)).U16(0);
    // Each group takes at least its 4 bytes and a string count.
    if (numGroups > stream->GetBytesLeft() / 8) {
      // A group takes at least 8 bytes, so 80 bytes left allow at most 10 groups.
      MCore::LogError("ChunkProcessorXACNodeGroups - %d groups do not fit in the rest of the file", numGroups);
      return false;
    }
    Actor* actor = params.actor;
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Node groups: %d", numGroups);
    }
    for (uint32_t g = 0; g < numGroups; ++g) {
      uint8_t raw[4];
      if (!ReadRecord(stream, raw, 4)) {
        return false;
      }
      const RecordView r(raw, Big(params));
      const uint16_t numNodes = r.U16(0);
      const bool disabled = r.U8(2) != 0;
      const char* name = ReadStringField(stream, params);
      // Each node index takes two bytes, so a count that cannot fit is refused before the group is
      // allocated.
      if (!name || numNodes > stream->GetBytesLeft() / 2) {
        return false;
      }
      auto* group = new NodeGroup(name, !disabled);
      if (GetLogging()) {
        MCore::LogDetailedInfo("   + Group '%s'", name);
        MCore::LogDetailedInfo("     - Num nodes: %d", numNodes);
        MCore::LogDetailedInfo("     - Disabled on default: %s", disabled ? "Yes" : "No");
      }
      for (uint32_t n = 0; n < numNodes; ++n) {
        uint8_t idx[2];
        if (!ReadRecord(stream, idx, 2)) {
          // The group has not been handed to the actor yet, so it must be freed here.
          delete group;
          return false;
        }
        const uint16_t node = RecordView(idx, Big(params)).U16(0);
        // The runtime indexes nodes with these: an index past the skeleton stays out.
        if (node >= actor->GetNumNodes()) {
          MCore::LogWarning("Node group '%s': node index %d is not a node of the actor; left out", group->GetName(), node);
          // The index is already consumed at this point, so leaving it out does not disturb the
          // entries after it.
          continue;
        }
        group->AddNode(node);
      }
      actor->AddNodeGroup(group);
    }
    return true;
  }
};

// Fills a table with one source index per node, where the position in the chunk is the node index.
// With 3 nodes and 5 entries the last two are dropped; with 2 entries the third node keeps the
// value AllocateNodeMotionSources gave it.
class ChunkProcessorXACNodeMotionSources : public ChunkProcessor {
 public:
  ChunkProcessorXACNodeMotionSources() : ChunkProcessor(14, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    uint8_t head[4];
    if (!ReadRecord(stream, head, 4)) {
      return false;
    }
    const uint32_t count = RecordView(head, Big(params)).U32(0);
    if (count > stream->GetBytesLeft() / 2) {
      MCore::LogError("ChunkProcessorXACNodeMotionSources - %u entries do not fit in the rest of the file", count);
      return false;
    }
    Actor* actor = params.actor;
    const uint32_t numNodes = actor->GetNumNodes();
    // An actor without nodes gets no table, and the entries are then only read past.
    uint16_t* table = numNodes > 0 ? actor->AllocateNodeMotionSources() : nullptr;
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Node Motion Sources (%i):", static_cast<int>(count));
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t raw[2];
      if (!ReadRecord(stream, raw, 2)) {
        return false;
      }
      const uint16_t source = RecordView(raw, Big(params)).U16(0);
      if (!table || i >= numNodes) {
        continue;  // one value per node; the rest are read and dropped
      }
      table[i] = source;
      if (GetLogging() && source != 0xFFFF && source < numNodes) {
        MCore::LogDetailedInfo("   + '%s' (%i) -> '%s' (%i)", actor->GetNode(i)->GetName(), static_cast<int>(i),
                               actor->GetNode(source)->GetName(), source);
      }
    }
    return true;
  }
};

class ChunkProcessorXACAttachmentNodes : public ChunkProcessor {
 public:
  ChunkProcessorXACAttachmentNodes() : ChunkProcessor(15, 1) {}
  static constexpr uint8_t FLAG_ATTACHMENT = 2;
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    uint8_t head[4];
    if (!ReadRecord(stream, head, 4)) {
      return false;
    }
    const uint32_t count = RecordView(head, Big(params)).U32(0);
    if (count > stream->GetBytesLeft() / 2) {
      MCore::LogError("ChunkProcessorXACAttachmentNodes - %u entries do not fit in the rest of the file", count);
      return false;
    }
    Actor* actor = params.actor;
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t raw[2];
      if (!ReadRecord(stream, raw, 2)) {
        return false;
      }
      const uint16_t index = RecordView(raw, Big(params)).U16(0);
      if (index < actor->GetNumNodes()) {
        Node* node = actor->GetNode(index);
        // Adds the bit to the flags already there, so a node listed twice ends up the same.
        // Indices past the skeleton are dropped without a message.
        node->SetFlags(static_cast<uint8_t>(node->GetFlags() | FLAG_ATTACHMENT));
      }
    }
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Attachment Nodes (%i):", static_cast<int>(count));
      // Lists every node that carries the flag, which can include nodes flagged before this chunk
      // was read.
      for (uint32_t n = 0; n < actor->GetNumNodes(); ++n) {
        if (actor->GetNode(n)->GetFlags() & FLAG_ATTACHMENT) {
          MCore::LogDetailedInfo("   + '%s' (%i)", actor->GetNode(n)->GetName(), static_cast<int>(n));
        }
      }
    }
    return true;
  }
};

// --- Chunk 8: an embedded actor file as a geometry LOD level ----------------------------------

class ChunkProcessorXACMeshLodLevels : public ChunkProcessor {
 public:
  ChunkProcessorXACMeshLodLevels() : ChunkProcessor(8, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    uint8_t head[8];
    if (!ReadRecord(stream, head, 8)) {
      return false;
    }
    const RecordView h(head, Big(params));
    const uint32_t level = h.U32(0);
    const uint32_t size = h.U32(4);
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Mesh LOD Level %d", static_cast<int>(level));
      MCore::LogDetailedInfo("   + SizeInBytes: %d", static_cast<int>(size));
    }
    // Tested before allocating, so a damaged size cannot ask for more memory than the file has
    // bytes.
    if (size > stream->GetBytesLeft()) {
      MCore::LogError("ChunkProcessorXACMeshLodLevels - an embedded file of %u bytes passes the end of the file", size);
      return false;
    }
    if (params.actor->GetNumLODLevels() >= Importer::MAX_LOD_LEVELS) {
      MCore::LogError("ChunkProcessorXACMeshLodLevels - LOD level %u would pass the %u levels an actor may have; the file is read no further",
                      level, Importer::MAX_LOD_LEVELS);
      return false;
    }
    auto* buffer = static_cast<uint8_t*>(MCore::Allocate(size > 0 ? size : 1, 600));
    if (!buffer || !stream->ReadExact(buffer, size)) {
      MCore::Free(buffer);
      return false;
    }
    Importer* importer = GetImporter();
    Actor* lodActor = nullptr;
    // Embedded files may embed more; the nesting stays bounded.
    if (importer && importer->GetNestingDepth() < Importer::MAX_NESTING) {
      // The nested load uses the same settings object as the outer one, so pre-pass type 1 is
      // added just for this call and taken out again before the outer file is read further.
      ActorSettings* settings = params.actorSettings;
      if (settings) {
        settings->prePassTypesToSkip.Add(1);
      }
      lodActor = importer->LoadActorFromMemory(buffer, size, settings);
      if (settings) {
        settings->prePassTypesToSkip.RemoveValue(1);
      }
    }
    if (lodActor) {
      Actor* actor = params.actor;
      // The level is added first because the copy goes into the last one: an actor with 2 levels
      // grows to 3 and the copy fills index 2.
      actor->AddLODLevel(false);
      actor->CopyLODLevel(lodActor, 0, actor->GetNumLODLevels() - 1, false, true);
    } else {
      // Also reached when the nesting limit stopped the load. The embedded bytes are consumed
      // either way, so the outer file goes on without this level.
      MCore::LogError("LOD level loading failed!");
    }
    MCore::Free(buffer);
    return true;
  }
};

}  // namespace

// These functions give callers a new processor without showing its class. Those with a version
// argument serve several record layouts; the others handle a single one.
ChunkProcessor* CreateNodeChunkProcessor(uint32_t version) { return new ChunkProcessorXACNode(version); }
ChunkProcessor* CreateStandardMaterialChunkProcessor(uint32_t version) {
  return new ChunkProcessorXACStandardMaterial(version);
}
ChunkProcessor* CreateMaterialLayerChunkProcessor(uint32_t version) {
  return new ChunkProcessorXACStandardMaterialLayer(version);
}
ChunkProcessor* CreateLimitChunkProcessor() { return new ChunkProcessorXACLimit(); }
ChunkProcessor* CreateMeshLodLevelsChunkProcessor() { return new ChunkProcessorXACMeshLodLevels(); }
ChunkProcessor* CreateNodeGroupsChunkProcessor() { return new ChunkProcessorXACNodeGroups(); }
ChunkProcessor* CreateNodesChunkProcessor() { return new ChunkProcessorXACNodes(); }
ChunkProcessor* CreateMaterialInfoChunkProcessor(uint32_t version) { return new ChunkProcessorXACMaterialInfo(version); }
ChunkProcessor* CreateNodeMotionSourcesChunkProcessor() { return new ChunkProcessorXACNodeMotionSources(); }
ChunkProcessor* CreateAttachmentNodesChunkProcessor() { return new ChunkProcessorXACAttachmentNodes(); }

}  // namespace AnimKit
