/*
 * Turns a blend setup in memory into the chunks of a file, through a KitFileWriter. The node tree
 * is flattened once, depth first, and a node's position in that list is the number by which the
 * other chunks refer to it. Parameters go out before the nodes; transitions, connections and node
 * groups follow them, as they name nodes by index. Attributes and custom data are serialised into
 * memory first, because an object's record holds their sizes and comes ahead of the data. If that
 * fails, writing stops with false and the writer is left holding an unfinished file.
 */
#include "animation/importer/BlendSetupWriter.h"

#include <map>
#include <vector>

#include "animation/attributes/Attribute.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/ParameterGroup.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupDefaultTransition.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupNodeConnection.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendSetupTransitionCondition.h"
#include "animation/blend/BlendTree.h"
#include "animation/mcore/Stream.h"

namespace AnimKit {
using namespace MCore;

namespace {

// Preorder walk: a node enters the list before its children, so a parent's index is lower than
// theirs. A root A with children B and C, where B has a child D, gives A, B, D, C with indices 0
// to 3. The node must not be null.
void CollectDepthFirst(BlendSetupNode* node, std::vector<BlendSetupNode*>& out) {
  out.push_back(node);
  for (uint32_t i = 0; i < node->GetNumChildNodes(); ++i) {
    CollectDepthFirst(node->GetChildNode(i), out);
  }
}

bool Attributes(const BlendSetupObject& o, bool big, std::vector<uint8_t>& out) {
  MemoryStream s;
  if (!o.WriteAttributes(s, big)) {
    return false;
  }
  out.assign(s.GetData(), s.GetData() + s.GetFileSize());
  return true;
}

bool Custom(const BlendSetupObject& o, bool big, std::vector<uint8_t>& out) {
  MemoryStream s;
  if (!o.WriteCustomData(s, big)) {
    return false;
  }
  out.assign(s.GetData(), s.GetData() + s.GetFileSize());
  return true;
}

// Writes only the record. The caller follows it with ObjectData, so that a node can put its name
// between the two. The object is serialised here just to learn the size of its custom data, and
// again in ObjectData for the bytes themselves. Nothing reaches the writer if either step fails.
bool Object(KitFileWriter& w, const BlendSetupObject& o, KitFileWriter::BlendObjectRecord r) {
  std::vector<uint8_t> attributes, custom;
  if (!Attributes(o, w.IsBigEndian(), attributes) || !Custom(o, w.IsBigEndian(), custom)) {
    return false;
  }
  r.typeId = o.GetType();
  r.version = o.GetVersion();
  r.numAttributes = o.GetNumAttributeValues();
  r.customDataSize = static_cast<uint32_t>(custom.size());
  w.BlendObject(r);
  return true;
}

bool ObjectData(KitFileWriter& w, const BlendSetupObject& o) {
  std::vector<uint8_t> attributes, custom;
  if (!Attributes(o, w.IsBigEndian(), attributes) || !Custom(o, w.IsBigEndian(), custom)) {
    return false;
  }
  w.Bytes(attributes.data(), static_cast<uint32_t>(attributes.size()));
  w.Bytes(custom.data(), static_cast<uint32_t>(custom.size()));
  return true;
}

// A null attribute writes no bytes.
void Value(KitFileWriter& w, const Attribute* a) {
  MemoryStream s;
  if (a) {
    a->Write(s, w.IsBigEndian());
  }
  w.Bytes(s.GetData(), s.GetFileSize());
}

}  // namespace

bool WriteBlendSetupFile(const BlendSetup& setup, KitFileWriter& w, uint32_t nodeVersion) {
  std::vector<BlendSetupNode*> nodes;
  // Without a root state machine the list stays empty: the header counts no nodes, and the other
  // chunks are still written.
  if (BlendSetupNode* root = setup.GetRootStateMachine()) {
    CollectDepthFirst(root, nodes);
  }
  std::map<const BlendSetupNode*, int32_t> index;
  for (size_t i = 0; i < nodes.size(); ++i) {
    index[nodes[i]] = static_cast<int32_t>(i);
  }
  // Gives -1 for null and for a node outside the tree. The count test comes first because index[n]
  // on a missing key would insert it with 0, the index of the root.
  auto indexOf = [&](const BlendSetupNode* n) { return n && index.count(n) ? index[n] : -1; };
  uint32_t numConnections = 0;
  uint32_t numTransitions = 0;
  // Both totals go into the header, ahead of the chunks they describe, so they have to be summed
  // in advance.
  for (BlendSetupNode* n : nodes) {
    numConnections += n->GetNumConnections();
    numTransitions += n->GetNumTransitions();
  }
  w.BlendSetupHeader(setup.GetName(), static_cast<uint32_t>(nodes.size()), numTransitions, numConnections,
                     setup.GetNumParameters(), setup.GetDescription());

  // Parameters first: a Parameters node makes its ports from them while it loads.
  w.BeginChunk(403, 1);
  w.U32(setup.GetNumParameters());
  for (uint32_t i = 0; i < setup.GetNumParameters(); ++i) {
    const AttributeSettings* p = setup.GetParameter(i);
    w.U32(p->GetNumComboValues());
    w.U32(p->GetInterfaceType());
    w.String(p->GetName());
    w.String(p->GetInternalName());
    w.String(p->GetDescription());
    // A missing minimum or maximum is replaced by the default value, so a parameter without limits
    // writes its default three times and the field order stays the same.
    Value(w, p->GetMinValue() ? p->GetMinValue() : p->GetDefaultValue());
    Value(w, p->GetMaxValue() ? p->GetMaxValue() : p->GetDefaultValue());
    Value(w, p->GetDefaultValue());
    for (uint32_t v = 0; v < p->GetNumComboValues(); ++v) {
      w.String(p->GetComboValueString(v).AsChar());
    }
  }
  w.EndChunk();

  for (BlendSetupNode* n : nodes) {
    KitFileWriter::BlendObjectRecord r;
    r.parent = indexOf(n->GetParentNode());
    r.numChildren = n->GetNumChildNodes();
    // Any nodeVersion other than 2 produces version 1 records, without the colour.
    r.withColor = nodeVersion == 2;
    // Keeps the low 24 bits: 0xFF336699 becomes 0x336699.
    r.color = n->GetVisualColor() & 0xFFFFFFu;
    const BlendSetupNode* parent = n->GetParentNode();
    const bool virtualFinal =
        parent && parent->GetType() == BlendTree::TYPE_ID && static_cast<const BlendTree*>(parent)->GetVirtualFinalNode() == n;
    // Bit 4 marks a disabled node and bit 8 the virtual final node of the parent blend tree; a
    // node that is both gets 12.
    r.flags = static_cast<uint8_t>((n->GetIsDisabled() ? 4 : 0) | (virtualFinal ? 8 : 0));
    w.BeginChunk(400, nodeVersion == 2 ? 2 : 1);
    if (!Object(w, *n, r)) {
      return false;
    }
    w.String(n->GetNameId() >= 0 ? n->GetName() : "");
    if (!ObjectData(w, *n)) {
      return false;
    }
    w.EndChunk();
  }

  for (BlendSetupNode* n : nodes) {
    if (n->GetNumTransitions() == 0) {
      continue;
    }
    w.BeginChunk(401, 1);
    w.U32(n->GetNumTransitions());
    w.U32(static_cast<uint32_t>(indexOf(n)));
    for (uint32_t i = 0; i < n->GetNumTransitions(); ++i) {
      // The cast is unchecked: every transition of a node has to be a BlendSetupDefaultTransition.
      const auto* t = static_cast<const BlendSetupDefaultTransition*>(n->GetTransition(i));
      // A wildcard transition has no single source state, so it stores -1 instead of an index.
      w.I32(t->GetIsWildcard() ? -1 : indexOf(t->GetSourceState()));
      w.I32(indexOf(t->GetTargetState()));
      for (int k = 0; k < 4; ++k) {
        w.I32(t->GetLayout()[k]);
      }
      w.U32(t->GetNumConditions());
      if (!Object(w, *t, {}) || !ObjectData(w, *t)) {
        return false;
      }
      for (uint32_t c = 0; c < t->GetNumConditions(); ++c) {
        if (!Object(w, *t->GetCondition(c), {}) || !ObjectData(w, *t->GetCondition(c))) {
          return false;
        }
      }
    }
    w.EndChunk();
  }

  w.BeginChunk(402, 1);
  w.U32(numConnections);
  for (BlendSetupNode* n : nodes) {
    for (uint32_t c = 0; c < n->GetNumConnections(); ++c) {
      const BlendSetupNodeConnection* connection = n->GetConnection(c);
      const BlendSetupNode* source = connection->GetSourceNode();
      w.U32(static_cast<uint32_t>(indexOf(source)));
      w.U32(static_cast<uint32_t>(indexOf(n)));
      // A connection holds port positions within its nodes; the file gets the ids of those ports,
      // in 16 bits.
      w.U16(static_cast<uint16_t>(source->GetOutputPort(connection->GetSourcePort()).portId));
      w.U16(static_cast<uint16_t>(n->GetInputPort(connection->GetTargetPort()).portId));
    }
  }
  w.EndChunk();

  w.BeginChunk(404, 1);
  w.U32(setup.GetNumNodeGroups());
  for (uint32_t g = 0; g < setup.GetNumNodeGroups(); ++g) {
    const BlendSetupNodeGroup* group = setup.GetNodeGroup(g);
    w.Floats(group->GetColor(), 4);
    w.U8(group->GetIsVisible() ? 1 : 0);
    w.Zeros(3);
    w.U32(group->GetNumNodes());
    w.String(group->GetName());
    for (uint32_t i = 0; i < group->GetNumNodes(); ++i) {
      // Groups hold name ids, while the file wants node indices. A member that no longer resolves
      // is written as -1, not left out, so the entries still match the count written above.
      const BlendSetupNode* member = group->GetNode(i) >= 0 ? setup.FindNodeByNameId(group->GetNode(i)) : nullptr;
      w.I32(indexOf(member));
    }
  }
  w.EndChunk();

  w.BeginChunk(405, 1);
  w.U32(setup.GetNumParameterGroups());
  for (uint32_t g = 0; g < setup.GetNumParameterGroups(); ++g) {
    const ParameterGroup* group = setup.GetParameterGroup(g);
    w.U32(group->GetNumParameters());
    w.U32(0);
    w.String(group->GetName());
    for (uint32_t i = 0; i < group->GetNumParameters(); ++i) {
      w.U32(group->GetParameter(i));
    }
  }
  w.EndChunk();

  // The getter is not const, hence the cast; the settings are only read here.
  GameControllerSettings& pad = const_cast<BlendSetup&>(setup).GetGameControllerSettings();
  w.BeginChunk(406, 1);
  w.I32(pad.GetActivePresetIndex());
  w.U32(pad.GetNumPresets());
  for (uint32_t p = 0; p < pad.GetNumPresets(); ++p) {
    GameControllerSettings::Preset* preset = pad.GetPreset(p);
    // An empty preset slot still gets a record, with zero counts and an empty name, so that the
    // number of records matches GetNumPresets and the active index keeps pointing at the same
    // preset.
    w.U32(preset ? preset->GetParameterInfos().GetLength() : 0);
    w.U32(preset ? preset->GetButtonInfos().GetLength() : 0);
    w.String(preset ? preset->GetName() : "");
    if (!preset) {
      continue;
    }
    for (const ParameterInfo* info : preset->GetParameterInfos()) {
      w.U8(info->axis);
      w.U8(static_cast<uint8_t>(info->value));
      w.U8(info->enabled ? 1 : 0);
      w.String(info->parameterName.AsChar());
    }
    for (const ButtonInfo* info : preset->GetButtonInfos()) {
      w.U8(static_cast<uint8_t>(info->buttonIndex));
      w.U8(static_cast<uint8_t>(info->mode));
      w.String(info->text.AsChar());
    }
  }
  w.EndChunk();
  return true;
}

}  // namespace AnimKit
