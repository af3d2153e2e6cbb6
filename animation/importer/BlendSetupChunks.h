#pragma once
// The processors of blend setup files: nodes (two record versions), the transitions of a state
// machine with their conditions, connections by port id, parameters, node groups, parameter
// groups and game controller presets.
#include <cstdint>

#include "animation/importer/Importer.h"
#include "animation/mcore/Array.h"

namespace AnimKit {

class BlendSetupNode;

// The nodes of the blend setup being read, in the order of their node chunks (null for a node
// whose type is not registered): every node index of the file is a position in it.
class BlendSetupNodeList : public SharedHelperData {
 public:
  enum { TYPE_ID = 2 };
  uint32_t GetType() const override { return TYPE_ID; }
  void Reset() override { nodes.Clear(true); }
  // Null for -1, an index past the list or an empty entry.
  BlendSetupNode* Get(int64_t index) const {
    return index >= 0 && index < static_cast<int64_t>(nodes.GetLength()) ? nodes[static_cast<uint32_t>(index)] : nullptr;
  }
  MCore::Array<BlendSetupNode*> nodes{600};
};

// The processors in their registration order: 401, 402, 400 v1, 403, 404, 405, 406, 400 v2.
void RegisterBlendSetupChunkProcessors(Importer& importer);

}  // namespace AnimKit
