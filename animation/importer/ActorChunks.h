#pragma once
// The processors of actor files: nodes, materials and layers, limits, groups, motion sources,
// attachments, material totals and embedded geometry LOD levels.
#include <cstdint>

#include "animation/actor/Node.h"

namespace AnimKit {

class ChunkProcessor;

ChunkProcessor* CreateNodeChunkProcessor(uint32_t version);              // chunk 0, versions 1-3
ChunkProcessor* CreateStandardMaterialChunkProcessor(uint32_t version);  // chunk 3, versions 1-3
ChunkProcessor* CreateMaterialLayerChunkProcessor(uint32_t version);     // chunk 4, versions 1-2
ChunkProcessor* CreateLimitChunkProcessor();                             // chunk 6
ChunkProcessor* CreateMeshLodLevelsChunkProcessor();                     // chunk 8
ChunkProcessor* CreateNodeGroupsChunkProcessor();                        // chunk 10
ChunkProcessor* CreateNodesChunkProcessor();                             // chunk 11
ChunkProcessor* CreateMaterialInfoChunkProcessor(uint32_t version);      // chunk 13, versions 1-2
ChunkProcessor* CreateNodeMotionSourcesChunkProcessor();                 // chunk 14
ChunkProcessor* CreateAttachmentNodesChunkProcessor();                   // chunk 15

// A node's limits of translation, rotation and scale, with one switch per axis and kind.
class NodeLimitAttribute : public NodeAttribute {
 public:
  MCORE_MEMORYOBJECTCATEGORY(403)
  enum : uint32_t { TYPE_ID = 0x7000002 };
  enum : uint16_t {
    TRANSLATIONX = 1 << 0, TRANSLATIONY = 1 << 1, TRANSLATIONZ = 1 << 2,
    ROTATIONX = 1 << 3, ROTATIONY = 1 << 4, ROTATIONZ = 1 << 5,
    SCALEX = 1 << 6, SCALEY = 1 << 7, SCALEZ = 1 << 8,
  };
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const { return "NodeLimitAttribute"; }
  NodeAttribute* Clone() const override { return new NodeLimitAttribute(*this); }

  MCore::Vector3 translationMin{0.0f, 0.0f, 0.0f};
  MCore::Vector3 translationMax{0.0f, 0.0f, 0.0f};
  MCore::Vector3 rotationMin{0.0f, 0.0f, 0.0f};
  MCore::Vector3 rotationMax{0.0f, 0.0f, 0.0f};
  MCore::Vector3 scaleMin{1.0f, 1.0f, 1.0f};
  MCore::Vector3 scaleMax{1.0f, 1.0f, 1.0f};
  uint16_t limitFlags = 0;
};

}  // namespace AnimKit
