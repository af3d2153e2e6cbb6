#pragma once
// The processors of motion, motion set and node map files and the information chunks every kind
// shares: export date, file information, event tables, submotions, wavelet data, sets and maps.
#include <cstdint>

namespace AnimKit {

class ChunkProcessor;

ChunkProcessor* CreateMotionEventTableChunkProcessor(uint32_t version);  // chunk 50, versions 1-3
ChunkProcessor* CreateExportDateChunkProcessor();                         // chunk 51
ChunkProcessor* CreateActorInfoChunkProcessor(uint32_t version);          // chunk 7, versions 1-4
ChunkProcessor* CreateSubMotionChunkProcessor();                          // chunk 200
ChunkProcessor* CreateSkeletalMotionInfoChunkProcessor(uint32_t version); // chunk 201, versions 1-3
ChunkProcessor* CreateSubMotionsChunkProcessor(uint32_t version);         // chunk 202, versions 1-2
ChunkProcessor* CreateWaveletInfoChunkProcessor();                        // chunk 203
ChunkProcessor* CreateMorphMotionInfoChunkProcessor();                    // chunk 101
ChunkProcessor* CreateMotionSetChunkProcessor();                          // chunk 500
ChunkProcessor* CreateNodeMapChunkProcessor();                            // chunk 600

}  // namespace AnimKit
