#pragma once
// The processors of an actor's geometry: meshes with their vertex layers and submeshes, skinning
// influences with the skin deformers, FX materials, and progressive morph targets.
#include <cstdint>

namespace AnimKit {

class ChunkProcessor;

ChunkProcessor* CreateMeshChunkProcessor(uint32_t version);         // chunk 1, versions 1-2
ChunkProcessor* CreateSkinningChunkProcessor(uint32_t version);     // chunk 2, versions 1-4
ChunkProcessor* CreateFXMaterialChunkProcessor(uint32_t version);   // chunk 5, versions 1-3
ChunkProcessor* CreateMorphTargetChunkProcessor();                  // chunk 9
ChunkProcessor* CreateMorphTargetsChunkProcessor();                 // chunk 12
ChunkProcessor* CreateMorphSubMotionChunkProcessor();               // chunk 100 (morph motion files)
ChunkProcessor* CreateMorphSubMotionsChunkProcessor();              // chunk 102 (morph motion files)

// The names the logs give a vertex layer type and the phoneme-set flags (comma-joined, bit order).
const char* VertexLayerTypeName(uint32_t type);
void PhonemeSetNames(uint32_t sets, char* out, uint32_t capacity);

}  // namespace AnimKit
