// Fuzz target: actor files through the importer, either the raw input or a well-formed actor (nodes
// of both chunk kinds, materials with layers, limits, groups, motion sources, attachments, an
// embedded LOD level, meshes, skinning, FX materials and morph targets) written in either byte
// order and then mutated at input-chosen places; and the file-type check over the same bytes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Memory.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "kiv/files/FileSystem.h"

namespace {

// Meshes of both versions with every layer type, skinning of all four versions, FX materials of all
// three and morph targets of both chunks.
void WriteGeometry(AnimKit::KitFileWriter& w, bool secondLevel) {
  AnimKit::KitMesh mesh;
  mesh.numVertices = mesh.numOrgVertices = 4;
  // Values per vertex for each layer type, indexed by type. Type 2 has size 4, so its layer gets 4
  // * 4 = 16 floats and as many words.
  const uint32_t sizes[7] = {3, 3, 4, 2, 1, 1, 4};
  for (uint32_t type = 0; type < 7; ++type) {
    AnimKit::KitVertexLayer l;
    l.type = type;
    l.keepOriginals = type == 0;
    for (uint32_t i = 0; i < 4 * sizes[type]; ++i) {
      l.floats.push_back(0.25f * static_cast<float>(i));
      l.words.push_back(i % 4);
    }
    mesh.layers.push_back(l);
  }
  // The sub meshes hold 3 and 1 vertices, adding up to the mesh's 4, and each one's indices stay
  // below its own vertex count.
  AnimKit::KitSubMesh a;
  a.numVertices = 3;
  a.indices = {0, 1, 2};
  a.bones = {0, 1};
  AnimKit::KitSubMesh b;
  b.numVertices = 1;
  b.indices = {0, 0, 0};
  mesh.subMeshes = {a, b};
  AnimKit::WriteMeshChunk(w, 1, mesh);
  // The same mesh is reused as a collision mesh on node 1, cut down to its first two layers, so
  // the version 2 chunk differs from the version 1 chunk.
  mesh.node = 1;
  mesh.collision = true;
  mesh.layers.resize(2);
  AnimKit::WriteMeshChunk(w, 2, mesh);
  // Geometry for LOD 1 is written only when WellFormed has already embedded that level.
  if (secondLevel) {
    mesh.lod = 1;
    mesh.collision = false;
    AnimKit::WriteMeshChunk(w, 2, mesh);
  }
  AnimKit::KitSkinning skin;
  // One entry per vertex, as weight and node pairs: a single influence, two halves, none at all,
  // and a single one again. The nodes named are 0 to 2, all of which WellFormed creates.
  skin.vertices = {{{1.0f, 0}}, {{0.5f, 1}, {0.5f, 2}}, {}, {{1.0f, 2}}};
  for (uint32_t v = 1; v <= 4; ++v) {
    // Version 2 goes to the collision mesh on node 1 and the others to node 0, so each chunk
    // refers to a mesh written above. Version 4 moves to LOD 1 when that level exists.
    skin.node = v == 2 ? 1 : 0;
    skin.collision = v == 2;
    skin.lod = v == 4 && secondLevel ? 1 : 0;
    AnimKit::WriteSkinningChunk(w, v, skin);
  }
  AnimKit::KitFXMaterial fx;
  fx.name = "FX";
  fx.effectFile = "a.fx";
  fx.ints = {{"i", 1}};
  fx.floats = {{"f", 0.5f}};
  fx.colours = {{"c", {1, 0, 0, 0.5f}}};
  fx.bools = {{"b", true}};
  fx.vectors = {{"v", {1, 2, 3}}};
  fx.bitmaps = {{"map", "a.dds"}};
  for (uint32_t v = 1; v <= 3; ++v) AnimKit::WriteFXMaterialChunk(w, v, fx);
  AnimKit::KitMorphTarget target;
  target.name = "Smile";
  AnimKit::KitDeformData d;
  // The components include both ends of the 16-bit range here, and of the 8-bit range for the
  // normals below.
  d.positions = {{0, 32768, 65535}, {1, 2, 3}};
  d.normals = {{0, 128, 255}, {1, 2, 3}};
  d.tangents = d.normals;
  d.vertexNumbers = {3, 9};
  target.deforms = {d, d};
  target.deforms[1].node = 1;
  target.transforms.resize(1);
  target.transforms[0].node = 2;
  AnimKit::WriteMorphTargetChunk(w, target);
  target.lod = secondLevel ? 1 : 0;
  AnimKit::WriteMorphTargetsChunk(w, 0, {target, target});
}

// Builds the file in memory, nodes first because later chunks refer to them by index. With embed
// set it calls itself once with embed off, so the nesting stops at one level.
std::vector<uint8_t> WellFormed(bool big, bool embed) {
  AnimKit::KitFileWriter w(big);
  w.ActorHeader();
  AnimKit::KitNode a;
  a.name = "Root";
  AnimKit::KitNode b;
  b.name = "Child";
  b.parent = 0;
  // Makes the rotation's length at least 2, so the importer also meets a quaternion that is not
  // normalized.
  b.rotation[3] = -2.0f;
  AnimKit::WriteNodesChunk(w, {a, b});
  AnimKit::KitNode c;
  c.name = "Single";
  // Root and Child take indices 0 and 1, so this node from its own chunk is number 2 and hangs
  // below Child.
  c.parent = 1;
  AnimKit::WriteNodeChunk(w, 3, c);
  AnimKit::WriteMaterialTotalsChunk(w, 2, 0, 1, 1, 0);
  AnimKit::KitMaterial m;
  m.name = "Mat";
  m.layers.resize(2);
  m.layers[0].texture = "a.dds";
  m.layers[1].texture = "b.dds";
  AnimKit::WriteStandardMaterialChunk(w, 3, m);
  AnimKit::WriteLayerChunk(w, 2, m.layers[0]);
  AnimKit::KitLimit l;
  l.node = 1;
  AnimKit::WriteLimitChunk(w, l);
  AnimKit::WriteNodeGroupsChunk(w, {AnimKit::KitGroup{"G", true, {0, 2}}});
  AnimKit::WriteIndexListChunk(w, 14, {1, 0, 2});
  AnimKit::WriteIndexListChunk(w, 15, {2});
  if (embed) {
    AnimKit::WriteLodLevelChunk(w, 1, WellFormed(big, false));
  }
  WriteGeometry(w, embed);
  return w.Data();
}

// Swallows log output, which malformed files would otherwise produce in bulk.
class Quiet : public MCore::LogCallback {
 public:
  void Log(const char*, MCore::LogLevel) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Setup runs on the first input only and is kept for the whole process; later inputs reuse the
  // same managers and importer.
  static bool started = false;
  static Quiet quiet;
  if (!started) {
    KIV::IFileSystem::MountDefaultFileSystem();
    MCore::Initialize();
    MCore::GetLogManager()->RemoveAllCallbacks();
    MCore::GetLogManager()->AddCallback(&quiet, false);
    AnimKit::InitializeAnimKit();
    started = true;
  }
  // Inputs above 65536 bytes are ignored, which keeps single runs short.
  if (size > (1 << 16)) {
    return 0;
  }
  std::vector<uint8_t> file;
  // Bit 0 of the first byte chooses a generated actor over raw input, bit 1 its byte order and bit
  // 2 the embedded LOD level. A first byte of 5 thus means generated, big flag off, LOD embedded.
  if (size > 0 && (data[0] & 1)) {
    // A well-formed actor with the rest of the input as (position, value) mutations.
    file = WellFormed((data[0] & 2) != 0, (data[0] & 4) != 0);
    // Each three bytes are a position, low byte first, and a new value. Bytes 16, 1, 255 set
    // position 16 + 256 = 272 to 255 in a file longer than that; the modulo wraps larger
    // positions. An incomplete last group is ignored.
    for (size_t i = 1; i + 2 < size; i += 3) {
      const size_t pos = (static_cast<size_t>(data[i]) | static_cast<size_t>(data[i + 1]) << 8) % file.size();
      file[pos] = data[i + 2];
    }
    // The second byte doubles as a truncation length when its top bit is set: 0x85 cuts 133 bytes
    // from a longer file. The remainder is below the file size, so at least one byte is left.
    if (size > 1 && (data[1] & 0x80)) {
      file.resize(file.size() - data[1] % file.size());
    }
  } else {
    file.assign(data, data + size);
  }
  AnimKit::Importer* importer = AnimKit::GetImporter();
  AnimKit::ActorSettings settings;
  // The last byte selects the import options, one bit each. The size check keeps it apart from the
  // mode byte.
  if (size > 1) {
    settings.loadStandardMaterialLayers = (data[size - 1] & 1) != 0;
    settings.loadSecondNodeMask = (data[size - 1] & 2) != 0;
    settings.loadGeometryLODs = (data[size - 1] & 4) != 0;
    settings.skinDeformerChoice = (data[size - 1] & 8) != 0;
    settings.loadTangents = (data[size - 1] & 16) != 0;
    settings.autoGenerateTangents = (data[size - 1] & 32) != 0;
    settings.loadMorphTargets = (data[size - 1] & 64) != 0;
    // This bit is inverted, so a last byte of 0 still loads meshes and reaches the geometry checks
    // below.
    settings.loadMeshes = (data[size - 1] & 128) == 0;
  }
  AnimKit::Actor* actor = importer->LoadActorFromMemory(file.empty() ? nullptr : file.data(),
                                                        static_cast<uint32_t>(file.size()), &settings);
  if (actor) {
    // What the runtime does with a loaded skeleton: every parent is an earlier node.
    for (uint32_t i = 0; i < actor->GetNumNodes(); ++i) {
      const int32_t parent = actor->GetNode(i)->GetParentIndex();
      // The signed comparison lets a negative parent, meaning no parent, pass. The trajectory node
      // is exempt and may come after its children.
      if (parent >= static_cast<int32_t>(i) && parent != static_cast<int32_t>(actor->GetTrajectoryNodeIndex())) {
        // A trap ends the process, so the fuzzer records a broken rule as a crash even when no
        // memory error occurred.
        __builtin_trap();
      }
    }
    // What skinning and drawing rely on: indices inside the vertices, influences naming nodes.
    for (uint32_t i = 0; i < actor->GetNumNodes(); ++i) {
      const AnimKit::Node* node = actor->GetNode(i);
      for (uint32_t lod = 0; lod < node->GetNumLODLevels(); ++lod) {
        for (const AnimKit::Mesh* mesh : {node->GetLOD(lod).mesh.Get<AnimKit::Mesh>(),
                                          node->GetLOD(lod).collisionMesh.Get<AnimKit::Mesh>()}) {
          // A node may lack the drawn mesh, the collision mesh or both at a given level.
          if (!mesh) continue;
          for (uint32_t k = 0; k < mesh->GetNumIndices(); ++k) {
            if (mesh->GetIndices()[k] >= mesh->GetNumVertices()) __builtin_trap();
          }
          for (uint32_t l = 0; l < mesh->GetNumSharedVertexAttributeLayers(); ++l) {
            // The cast relies on every shared layer of a loaded mesh being a skinning layer.
            const auto* skin = static_cast<const AnimKit::SkinningInfoVertexAttributeLayer*>(mesh->GetSharedVertexAttributeLayer(l));
            for (uint32_t v = 0; v < skin->GetNumAttributes(); ++v) {
              for (uint32_t n = 0; n < skin->GetNumInfluences(v); ++n) {
                if (skin->GetInfluence(v, n).nodeNr >= actor->GetNumNodes()) __builtin_trap();
              }
            }
          }
        }
      }
    }
    // The loaded actor belongs to the caller, and leaving it would leak on each input.
    delete actor;
  }
  // The type check takes a path, so the bytes go through a temporary file. It runs whether or not
  // the actor loaded.
  const char* path = "actor_file_fuzz.bin";
  if (FILE* f = std::fopen(path, "wb")) {
    if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    importer->DetermineFileType(path);
    std::remove(path);
  }
  return 0;
}
