/*
 * Implements the common part of a blend graph node: its ports, its incoming connections, its place
 * in the node tree and the default passes over the graph. A connection is listed in the node it
 * leads into, while the source keeps a reader count and a pointer in its output port. Timing,
 * events and motion extraction are held per instance in a NodeUniqueData record, so one node can
 * serve several instances. The passes follow connections to the sources, and a flag bit per pass
 * keeps a shared source from being processed twice. Code that changes the connection list must
 * bring the lookup data derived from it up to date.
 */
#include "animation/blend/BlendSetupNode.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "animation/actor/Pose.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNodeConnection.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/motion/MotionSyncTrack.h"

namespace AnimKit {
using namespace MCore;

namespace {

constexpr float kNearZero = 0.000001f;

// Gives 0 for a divisor that is zero, tiny or negative, so an empty clip or segment yields a
// factor of 0 instead of infinity: SafeDivide(2, 0) is 0.
float SafeDivide(float a, float b) { return b > kNearZero ? a / b : 0.0f; }

}  // namespace

BlendSetupNode::BlendSetupNode(BlendSetup* blendSetup, const char* name)
    : BlendSetupObject(blendSetup),
      m_connections(554),
      m_firstAtInput(554),
      m_inputPorts(554),
      m_outputPorts(554),
      m_childNodes(554),
      m_nameId(GenerateStringId(name)) {
  // A node made without a blend setup is registered nowhere, and the destructor then skips
  // RemoveObject too.
  if (blendSetup) {
    blendSetup->AddObject(this);
  }
}

// Connections go first, since Unplug writes to the source nodes and to the ports of both ends; the
// ports are therefore freed last. Connections that lead out of this node are listed in their
// targets and are not searched for here. RemoveChildNode drops those held by siblings and by the
// parent before it deletes a child.
BlendSetupNode::~BlendSetupNode() {
  RemoveAllConnections();
  RemoveAllChildNodes(true);
  if (m_blendSetup) {
    m_blendSetup->RemoveObject(this);
    m_blendSetup = nullptr;
  }
  for (Port& p : m_outputPorts) {
    delete p.value;
  }
  m_outputPorts.Free();
  for (Port& p : m_inputPorts) {
    delete p.value;
  }
  m_inputPorts.Free();
}

// --- Names -------------------------------------------------------------------------------------

const char* BlendSetupNode::GetName() const { return GetStringById(m_nameId); }

void BlendSetupNode::SetName(const char* name) { m_nameId = GenerateStringId(name); }

const char* BlendSetupNode::GetPortName(const Port& port) { return GetStringById(port.nameId); }

// --- Ports -------------------------------------------------------------------------------------

void BlendSetupNode::ResizePorts(Array<Port>& ports, uint32_t count) {
  // A port's value is deleted by hand here, as in the destructor. Going from 5 ports to 3 deletes
  // the values of ports 3 and 4; going back to 5 resets those two slots, so that DefinePort finds
  // a null value to delete.
  for (uint32_t i = count; i < ports.GetLength(); ++i) {
    delete ports[i].value;
    ports[i].value = nullptr;
  }
  const uint32_t old = ports.GetLength();
  ports.Resize(count);
  for (uint32_t i = old; i < count; ++i) {
    ports[i] = Port();
  }
}

uint32_t BlendSetupNode::AddInputPort() {
  m_inputPorts.Add(Port());
  return m_inputPorts.GetLength() - 1;
}

uint32_t BlendSetupNode::AddOutputPort() {
  m_outputPorts.Add(Port());
  return m_outputPorts.GetLength() - 1;
}

// Shared by the port setters. It takes over the value: the port keeps it, or it is deleted when
// the index is out of range. The port's connection is left as it was.
void BlendSetupNode::DefinePort(Array<Port>& ports, const char* operation, const char* lastLabel, const char* name,
                                uint32_t index, Attribute* value, uint32_t portId) {
  // A clash is only reported and the definition still goes ahead. If two ports end up with one ID,
  // FindPortIndex returns the lower index. Defining the same port again with its old ID also
  // triggers the warning.
  const int32_t existing = FindPortIndex(ports, portId);
  if (existing >= 0) {
    LogWarning("AnimKit::BlendSetupNode::%s() - There is already a port with the same ID (portID=%d existingPort='%s' "
               "newPort='%s' %s='%s')",
               operation, static_cast<int>(portId), GetPortName(ports[static_cast<uint32_t>(existing)]),
               name ? name : "", lastLabel, GetTypeString());
  }
  if (index >= ports.GetLength()) {
    // The node type sizes the array first; a definition past its end has no port to land in.
    LogError("AnimKit::BlendSetupNode::%s() - Port index %d is out of range (numPorts=%d node='%s')", operation,
             static_cast<int>(index), static_cast<int>(ports.GetLength()), GetTypeString());
    delete value;
    return;
  }
  Port& p = ports[index];
  p.nameId = GenerateStringId(name);
  delete p.value;
  p.value = value;
  for (uint32_t& t : p.compatibleTypes) {
    t = 0;
  }
  // The remaining slots were just zeroed, so a port starts out accepting one type. Setters that
  // accept more fill in further slots after this call.
  p.compatibleTypes[0] = value ? value->GetType() : 0;
  p.portId = portId;
}

void BlendSetupNode::SetInputPort(const char* name, uint32_t index, uint32_t attributeTypeId, uint32_t portId) {
  AttributeFactory* factory = GetAttributeFactory();
  DefinePort(m_inputPorts, "SetInputPort", "node", name, index,
             factory ? factory->CreateAttributeByType(attributeTypeId) : nullptr, portId);
  // The type is stored again because DefinePort records 0 when no attribute could be made, for
  // instance without a factory. The range is tested again because DefinePort does not report a
  // rejected index.
  if (index < m_inputPorts.GetLength()) {
    m_inputPorts[index].compatibleTypes[0] = attributeTypeId;
  }
}

void BlendSetupNode::SetOutputPort(const char* name, uint32_t index, uint32_t attributeTypeId, uint32_t portId) {
  AttributeFactory* factory = GetAttributeFactory();
  DefinePort(m_outputPorts, "SetOutputPort", "name", name, index,
             factory ? factory->CreateAttributeByType(attributeTypeId) : nullptr, portId);
  if (index < m_outputPorts.GetLength()) {
    m_outputPorts[index].compatibleTypes[0] = attributeTypeId;
  }
}

void BlendSetupNode::SetOutputPortAsPose(const char* name, uint32_t index, Pose* pose, uint32_t portId) {
  DefinePort(m_outputPorts, "SetOutputPortAsPose", "node", name, index, CreateAttributePose(pose), portId);
}

void BlendSetupNode::SetOutputPortAsMotionInstance(const char* name, uint32_t index, MotionInstance* motionInstance,
                                                   uint32_t portId) {
  DefinePort(m_outputPorts, "SetOutputPortAsMotionInstance", "node", name, index,
             CreateAttributeMotionInstance(motionInstance), portId);
}

void BlendSetupNode::SetInputPortAsNumber(const char* name, uint32_t index, uint32_t portId) {
  DefinePort(m_inputPorts, "SetInputPortAsNumber", "node", name, index, CreateAttributeFloat(0.0f), portId);
  // Integers and booleans are accepted beside floats. These are the same three types that
  // GetInputNumberAsBool can convert, so the two lists have to stay in step.
  if (index < m_inputPorts.GetLength()) {
    Port& p = m_inputPorts[index];
    p.compatibleTypes[0] = AttributeFloat::TYPE_ID_VALUE;
    p.compatibleTypes[1] = AttributeInt32::TYPE_ID_VALUE;
    p.compatibleTypes[2] = AttributeBool::TYPE_ID_VALUE;
  }
}

void BlendSetupNode::SetInputPortName(uint32_t index, const char* name) { m_inputPorts[index].nameId = GenerateStringId(name); }

void BlendSetupNode::SetOutputPortName(uint32_t index, const char* name) {
  m_outputPorts[index].nameId = GenerateStringId(name);
}

int32_t BlendSetupNode::FindPortByName(const Array<Port>& ports, const char* name) {
  for (uint32_t i = 0; i < ports.GetLength(); ++i) {
    // A null name is looked up as an empty one, and the first port with that name wins.
    if (std::strcmp(GetPortName(ports[i]), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t BlendSetupNode::FindPortIndex(const Array<Port>& ports, uint32_t portId) {
  for (uint32_t i = 0; i < ports.GetLength(); ++i) {
    if (ports[i].portId == portId) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

bool BlendSetupNode::GetInputNumberAsBool(uint32_t portIndex) const {
  const Attribute* a = GetSourceValue(portIndex);
  if (!a) {
    return false;
  }
  switch (a->GetType()) {
    case AttributeFloat::TYPE_ID_VALUE:
      return std::fabs(static_cast<const AttributeFloat*>(a)->GetValue()) > kNearZero;
    case AttributeInt32::TYPE_ID_VALUE:
      return static_cast<const AttributeInt32*>(a)->GetValue() != 0;
    case AttributeBool::TYPE_ID_VALUE:
      return static_cast<const AttributeBool*>(a)->GetValue();
    default:
      return false;
  }
}


// --- Connections -------------------------------------------------------------------------------

BlendSetupNodeConnection* BlendSetupNode::AddConnection(BlendSetupNode* sourceNode, uint32_t sourcePortIndex,
                                                        uint32_t targetPortIndex) {
  // Checked before anything is allocated, so a refused connection changes nothing. An input that
  // is already connected is not refused: the older connection stays in the list beside the new
  // one.
  if (!sourceNode || targetPortIndex >= m_inputPorts.GetLength() || sourcePortIndex >= sourceNode->GetNumOutputPorts()) {
    return nullptr;
  }
  auto* c = new BlendSetupNodeConnection(sourceNode, static_cast<uint16_t>(sourcePortIndex),
                                         static_cast<uint16_t>(targetPortIndex));
  m_connections.Add(c);
  // The ports point to the newest connection, whereas m_firstAtInput keeps the oldest one in the
  // list for that input. One output can feed many inputs, which is why its readers are counted
  // separately.
  m_inputPorts[targetPortIndex].connection = c;
  sourceNode->m_outputPorts[sourcePortIndex].connection = c;
  ++sourceNode->m_poseReaders;
  RebuildInputLookup();
  return c;
}

// Derives the lookup data from m_connections and has to run after the list changes. With
// connections to ports 0 and 3, m_firstAtInput gets four slots, of which 1 and 2 are null, and the
// mask becomes 1 + 8 = 9.
void BlendSetupNode::RebuildInputLookup() {
  uint32_t ports = 0;
  for (const BlendSetupNodeConnection* c : m_connections) {
    ports = c->GetTargetPort() + 1u > ports ? c->GetTargetPort() + 1u : ports;
  }
  m_firstAtInput.Resize(ports);
  for (uint32_t i = 0; i < ports; ++i) {
    m_firstAtInput[i] = nullptr;
  }
  uint32_t connected = 0;
  for (BlendSetupNodeConnection* c : m_connections) {
    if (!m_firstAtInput[c->GetTargetPort()]) {
      m_firstAtInput[c->GetTargetPort()] = c;
    }
    // The mask has 32 bits, and shifting by more would be undefined. Inputs from 32 on are
    // therefore missing from it and have to be looked up in m_firstAtInput.
    if (c->GetTargetPort() < 32u) {
      connected |= 1u << c->GetTargetPort();
    }
  }
  m_connectedInputs = connected;
  // A changed stamp shows that the connections were rebuilt since the stamp was last read.
  ++m_inputStamp;
  BlendSetupNode* source = nullptr;
  // Picks the node whose timing, events and motion extraction the default passes take over. Among
  // pose sources on port 0 the last one listed wins. If there is none, the first connection is
  // used whatever its port, provided its source has an output pose.
  for (const BlendSetupNodeConnection* c : m_connections) {
    if (c->GetTargetPort() == 0 && c->GetSourceNode()->HasOutputPose()) {
      source = c->GetSourceNode();
    }
  }
  if (!source && !m_connections.IsEmpty() && m_connections[0]->GetSourceNode()->HasOutputPose()) {
    source = m_connections[0]->GetSourceNode();
  }
  m_takeOverSource = source;
}

// Undoes the port pointers and the reader count only. The caller still has to take the connection
// off the list and refresh the lookup data. Both nodes must be alive here. The range checks matter
// because ResizePorts can shrink a port array while connections to it remain.
void BlendSetupNode::Unplug(BlendSetupNodeConnection* c) {
  if (c->GetTargetPort() < m_inputPorts.GetLength() && m_inputPorts[c->GetTargetPort()].connection == c) {
    m_inputPorts[c->GetTargetPort()].connection = nullptr;
  }
  BlendSetupNode* source = c->GetSourceNode();
  if (source) {
    --source->m_poseReaders;
    // The output port may already point to a newer connection, which must be kept. When the newest
    // one goes, the pointer becomes null even if older connections still read the port, so
    // m_poseReaders is what tells whether a node is read.
    if (c->GetSourcePort() < source->GetNumOutputPorts() && source->GetOutputPort(c->GetSourcePort()).connection == c) {
      source->GetOutputPort(c->GetSourcePort()).connection = nullptr;
    }
  }
}

bool BlendSetupNode::RemoveConnection(BlendSetupNodeConnection* connection, bool deleteIt) {
  const int32_t i = m_connections.Find(connection);
  if (i < 0) {
    return false;
  }
  // Unlinking and rebuilding come before the delete, so no port or lookup slot still points to
  // freed memory. Without deleteIt the connection passes to the caller.
  Unplug(connection);
  m_connections.Remove(static_cast<uint32_t>(i));
  RebuildInputLookup();
  if (deleteIt) {
    delete connection;
  }
  return true;
}

bool BlendSetupNode::RemoveConnection(BlendSetupNode* sourceNode, uint32_t sourcePortIndex, uint32_t targetPortIndex) {
  BlendSetupNodeConnection* c = FindConnection(sourceNode, sourcePortIndex, targetPortIndex);
  // If the same two ports were joined more than once, this removes the first such connection.
  return c && RemoveConnection(c, true);
}

bool BlendSetupNode::RemoveConnectionsById(uint32_t id, bool deleteIt) {
  bool removed = false;
  for (uint32_t i = 0; i < m_connections.GetLength();) {
    if (m_connections[i]->GetId() == id) {
      // The call stands left of the || on purpose. The other way round, a second match would be
      // skipped once removed is true, and as the index does not advance here, the loop would not
      // end.
      removed = RemoveConnection(m_connections[i], deleteIt) || removed;
    } else {
      ++i;
    }
  }
  return removed;
}

void BlendSetupNode::RemoveConnectionsFrom(BlendSetupNode* sourceNode) {
  for (uint32_t i = 0; i < m_connections.GetLength();) {
    BlendSetupNodeConnection* c = m_connections[i];
    if (c->GetSourceNode() != sourceNode) {
      ++i;
      continue;
    }
    Unplug(c);
    // The last one takes the freed place and is looked at next.
    m_connections[i] = m_connections.GetLast();
    m_connections.RemoveLast();
  }
  // One rebuild serves the whole loop. It has to wait until the loop is over, because moving the
  // last connection forward can change which one comes first at an input.
  RebuildInputLookup();
}

// Clears the whole subtree without deleting a node. RemoveAllChildNodes runs it over every child
// before it destroys the first.
void BlendSetupNode::RemoveConnectionsBelow() {
  RemoveAllConnections();
  for (BlendSetupNode* child : m_childNodes) child->RemoveConnectionsBelow();
}

void BlendSetupNode::RemoveAllConnections() {
  for (BlendSetupNodeConnection* c : m_connections) {
    Unplug(c);
    delete c;
  }
  // With no connections left, the derived data can be emptied directly and RebuildInputLookup is
  // not needed. The stamp still moves on, even if the list was empty before.
  m_connections.Clear(true);
  m_firstAtInput.Clear(true);
  m_connectedInputs = 0;
  m_takeOverSource = nullptr;
  ++m_inputStamp;
}

// The target port is not compared. If one output feeds several inputs of this node, the first
// connection in the list is returned.
int32_t BlendSetupNode::FindConnectionIndex(const BlendSetupNode* sourceNode, uint32_t sourcePortIndex) const {
  for (uint32_t i = 0; i < m_connections.GetLength(); ++i) {
    if (m_connections[i]->GetSourceNode() == sourceNode && m_connections[i]->GetSourcePort() == sourcePortIndex) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

BlendSetupNodeConnection* BlendSetupNode::FindConnection(const BlendSetupNode* sourceNode, uint32_t sourcePortIndex,
                                                         uint32_t targetPortIndex) const {
  for (BlendSetupNodeConnection* c : m_connections) {
    if (c->GetSourceNode() == sourceNode && c->GetSourcePort() == sourcePortIndex && c->GetTargetPort() == targetPortIndex) {
      return c;
    }
  }
  return nullptr;
}

// True for a node without connections.
bool BlendSetupNode::CheckIfAllConnectionsValid() const {
  for (const BlendSetupNodeConnection* c : m_connections) {
    if (!c->IsValid()) {
      return false;
    }
  }
  return true;
}

// Outgoing connections are not stored as a list, so the siblings' incoming ones are searched. The
// two arrays run in parallel: outTargetNodes[i] is the node that outConnections[i] leads into, and
// a sibling fed twice appears twice. A node without a parent gets empty arrays. Targets elsewhere
// in the tree are not found.
void BlendSetupNode::GetOutgoingConnections(Array<BlendSetupNodeConnection*>& outConnections,
                                            Array<BlendSetupNode*>& outTargetNodes) const {
  outConnections.Clear(false);
  outTargetNodes.Clear(false);
  outConnections.Reserve(5);
  outTargetNodes.Reserve(5);
  if (!m_parent) {
    return;
  }
  for (BlendSetupNode* sibling : m_parent->m_childNodes) {
    if (sibling == this) {
      continue;
    }
    for (BlendSetupNodeConnection* c : sibling->m_connections) {
      if (c->GetSourceNode() == this) {
        outConnections.Add(c);
        outTargetNodes.Add(sibling);
      }
    }
  }
}

// --- Hierarchy ---------------------------------------------------------------------------------

void BlendSetupNode::AddChildNode(BlendSetupNode* node) {
  // The node is not taken off a former parent's list, so it must have left that parent before it
  // is added here.
  m_childNodes.Add(node);
  node->m_parent = this;
}

void BlendSetupNode::RemoveChildNode(uint32_t index, bool deleteIt) {
  BlendSetupNode* child = m_childNodes[index];
  if (m_blendSetup) {
    // The group refers to the child by its name ID, so this is done while the child still exists.
    if (BlendSetupNodeGroup* group = m_blendSetup->FindNodeGroupForNode(child)) {
      group->RemoveNodeById(child->GetNameId());
    }
  }
  // The child leaves the list before OnRemoveNode walks it, so the child and its subtree are not
  // notified about its own removal.
  m_childNodes.Remove(index);
  // References to the child (a container's final node, a machine's states) go with it.
  OnRemoveNode(m_blendSetup, child);
  if (deleteIt) {
    // Siblings (and this node) it fed lose those connections rather than keep a dangling source.
    auto dropFrom = [child](BlendSetupNode* target) {
      // The index moves on only when nothing was removed, since another connection may have taken
      // the freed place.
      for (uint32_t c = 0; c < target->m_connections.GetLength();) {
        if (target->m_connections[c]->GetSourceNode() == child) {
          target->RemoveConnection(target->m_connections[c], true);
        } else {
          ++c;
        }
      }
    };
    for (BlendSetupNode* sibling : m_childNodes) {
      dropFrom(sibling);
    }
    dropFrom(this);
    delete child;
  } else {
    // A child that is kept also keeps its connections; it just loses its parent.
    child->m_parent = nullptr;
  }
}

void BlendSetupNode::RemoveChildNode(BlendSetupNode* node, bool deleteIt) {
  const int32_t i = m_childNodes.Find(node);
  if (i >= 0) {
    RemoveChildNode(static_cast<uint32_t>(i), deleteIt);
  }
}

void BlendSetupNode::RemoveAllChildNodes(bool deleteThem) {
  // Taken out of the list first so that a child's destruction never finds itself listed here.
  Array<BlendSetupNode*> children(554);
  children.CopyFrom(m_childNodes);
  m_childNodes.Clear(true);
  // The child list is empty by now, so OnRemoveNode does not descend into nodes that are about to
  // go. The children are still alive during the call.
  for (BlendSetupNode* child : children) {
    OnRemoveNode(m_blendSetup, child);
  }
  if (deleteThem) {
    // Connections join siblings, but a file may join nodes of different trees too: every connection
    // below goes while every end is still alive.
    for (BlendSetupNode* child : children) {
      child->RemoveConnectionsBelow();
    }
  }
  for (BlendSetupNode* child : children) {
    if (deleteThem) {
      delete child;
    } else {
      child->m_parent = nullptr;
    }
  }
}

BlendSetupNode* BlendSetupNode::FindChildNodeByName(const char* name) const {
  const int32_t i = FindChildNodeIndexByName(name);
  return i < 0 ? nullptr : m_childNodes[static_cast<uint32_t>(i)];
}

int32_t BlendSetupNode::FindChildNodeIndexByName(const char* name) const {
  for (uint32_t i = 0; i < m_childNodes.GetLength(); ++i) {
    if (std::strcmp(m_childNodes[i]->GetName(), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// Searches depth first and starts with this node, so a match here hides one with the same name ID
// further down.
BlendSetupNode* BlendSetupNode::RecursiveFindNodeByNameId(int32_t nameId) {
  if (m_nameId == nameId) {
    return this;
  }
  for (BlendSetupNode* child : m_childNodes) {
    if (BlendSetupNode* found = child->RecursiveFindNodeByNameId(nameId)) {
      return found;
    }
  }
  return nullptr;
}

// Climbs through all ancestors, not just the direct parent. A node does not count as its own
// ancestor.
bool BlendSetupNode::HasParent(const BlendSetupNode* node) const {
  for (const BlendSetupNode* p = m_parent; p; p = p->m_parent) {
    if (p == node) {
      return true;
    }
  }
  return false;
}

// Answers the same question as HasParent from the other end, by searching down the subtree. Asking
// the lower node is cheaper, as it only has to climb.
bool BlendSetupNode::RecursiveIsParentOf(const BlendSetupNode* node) const {
  for (const BlendSetupNode* child : m_childNodes) {
    if (child == node || child->RecursiveIsParentOf(node)) {
      return true;
    }
  }
  return false;
}

void BlendSetupNode::CollectChildNodesOfType(uint32_t typeId, Array<BlendSetupNode*>& out) const {
  for (BlendSetupNode* child : m_childNodes) {
    if (child->GetType() == typeId) {
      out.Add(child);
    }
  }
}

// Unlike CollectChildNodesOfType, this includes the node itself and goes down through all levels.
void BlendSetupNode::RecursiveCollectNodesOfType(uint32_t typeId, Array<BlendSetupNode*>& out) {
  if (GetType() == typeId) {
    out.Add(this);
  }
  for (BlendSetupNode* child : m_childNodes) {
    child->RecursiveCollectNodesOfType(typeId, out);
  }
}

void BlendSetupNode::RecursiveCollectTransitionConditionsOfType(uint32_t typeId, Array<BlendSetupObject*>& out) const {
  for (uint32_t t = 0; t < GetNumTransitions(); ++t) {
    // A fresh array per transition keeps the objects of earlier ones out of the filter below. With
    // one shared array their conditions would be added again.
    Array<BlendSetupObject*> objects(561);
    GetTransition(t)->RecursiveCollectObjects(objects);
    for (BlendSetupObject* o : objects) {
      if (o->GetBaseType() == BASETYPE_CONDITION && o->GetType() == typeId) {
        out.Add(o);
      }
    }
  }
  for (const BlendSetupNode* child : m_childNodes) {
    child->RecursiveCollectTransitionConditionsOfType(typeId, out);
  }
}

// The node itself is not counted. With two children, one of which has a child of its own, the
// result is (1 + 1) + (1 + 0) = 3.
uint32_t BlendSetupNode::RecursiveCalcNumNodes() const {
  uint32_t n = 0;
  for (const BlendSetupNode* child : m_childNodes) {
    n += 1 + child->RecursiveCalcNumNodes();
  }
  return n;
}

uint32_t BlendSetupNode::RecursiveCalcNumConnections() const {
  // Since a connection is listed in its target alone, summing the incoming lists counts it once.
  uint32_t n = m_connections.GetLength();
  for (const BlendSetupNode* child : m_childNodes) {
    n += child->RecursiveCalcNumConnections();
  }
  return n;
}

// Starts with the node itself: a state machine inside a tree inside another state machine gives 2,
// and null gives 0.
uint32_t BlendSetupNode::CountStateMachineLevels(const BlendSetupNode* node) {
  uint32_t n = 0;
  for (; node; node = node->m_parent) {
    n += node->GetType() == BlendSetupNode::TYPE_STATEMACHINE ? 1 : 0;
  }
  return n;
}

// Objects of the transitions come first, then the node, then its children, so a parent stands
// ahead of its child nodes in the list.
void BlendSetupNode::RecursiveCollectObjects(Array<BlendSetupObject*>& objects) {
  for (uint32_t t = 0; t < GetNumTransitions(); ++t) {
    GetTransition(t)->RecursiveCollectObjects(objects);
  }
  objects.Add(this);
  for (BlendSetupNode* child : m_childNodes) {
    child->RecursiveCollectObjects(objects);
  }
}

void BlendSetupNode::RecursiveInitForInstance(BlendSetupInstance* instance) {
  InitForInstance(instance);
  for (BlendSetupNode* child : m_childNodes) {
    child->RecursiveInitForInstance(instance);
  }
  for (uint32_t t = 0; t < GetNumTransitions(); ++t) {
    GetTransition(t)->RecursiveInitForInstance(instance);
  }
}

void BlendSetupNode::RecursiveOnChangeMotionSet(BlendSetupInstance* instance, MotionSet* motionSet) {
  for (uint32_t t = 0; t < GetNumTransitions(); ++t) {
    GetTransition(t)->RecursiveOnChangeMotionSet(instance, motionSet);
  }
  OnChangeMotionSet(instance, motionSet);
  for (BlendSetupNode* child : m_childNodes) {
    child->RecursiveOnChangeMotionSet(instance, motionSet);
  }
}

void BlendSetupNode::OnUpdateAttributes() {
  for (uint32_t t = 0; t < GetNumTransitions(); ++t) {
    GetTransition(t)->OnUpdateAttributes();
  }
  for (BlendSetupNode* child : m_childNodes) {
    child->OnUpdateAttributes();
  }
}

void BlendSetupNode::OnRenamedNode(BlendSetup* blendSetup, BlendSetupNode* node, const char* oldName) {
  for (BlendSetupNode* child : m_childNodes) {
    child->OnRenamedNode(blendSetup, node, oldName);
  }
  for (uint32_t t = 0; t < GetNumTransitions(); ++t) {
    GetTransition(t)->OnRenamedNode(blendSetup, node, oldName);
  }
}

void BlendSetupNode::OnCreatedNode(BlendSetup* blendSetup, BlendSetupNode* node) {
  for (BlendSetupNode* child : m_childNodes) {
    child->OnCreatedNode(blendSetup, node);
  }
  for (uint32_t t = 0; t < GetNumTransitions(); ++t) {
    GetTransition(t)->OnCreatedNode(blendSetup, node);
  }
}

// Passes the news down this node's subtree and its transitions; the default holds no reference of
// its own to drop. Both callers in this class call it before the removed node is deleted, so the
// pointer is still valid.
void BlendSetupNode::OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) {
  for (BlendSetupNode* child : m_childNodes) {
    child->OnRemoveNode(blendSetup, node);
  }
  for (uint32_t t = 0; t < GetNumTransitions(); ++t) {
    GetTransition(t)->OnRemoveNode(blendSetup, node);
  }
}

// --- Per-instance state ------------------------------------------------------------------------

void BlendSetupNode::UpdateUniqueData(BlendSetupInstance* instance) {
  // Existing data is kept, so play time and speed survive repeated calls.
  if (!instance->GetUniqueData(this)) {
    instance->SetUniqueData(new NodeUniqueData(this));
  }
}

void BlendSetupNode::RecursiveUpdateUniqueData(BlendSetupInstance* instance) {
  UpdateUniqueData(instance);
  for (BlendSetupNode* child : m_childNodes) {
    child->RecursiveUpdateUniqueData(instance);
  }
}

void BlendSetupNode::RecursivePreloadMotions(BlendSetupInstance* instance) {
  PreloadMotions(instance);
  for (BlendSetupNode* child : m_childNodes) {
    child->RecursivePreloadMotions(instance);
  }
}

// Follows the child list, not the connections. The passes below skip a node whose bit is set, so
// their bits must be cleared before a pass can run again.
void BlendSetupNode::ResetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask) {
  instance->DisableObjectFlags(this, mask);
  for (BlendSetupNode* child : m_childNodes) {
    child->ResetUniqueDataFlagsRecursive(instance, mask);
  }
}

// Walks against the connections, from this node to its sources, unlike the reset above. If C feeds
// B and B feeds this node, a B whose bits already match ends the walk and C stays as it is.
void BlendSetupNode::SetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask, bool enable) {
  // A connection cycle would recurse for ever: a node whose bits already match stops the walk.
  if (!instance->ChangeObjectFlags(*this, mask, enable)) {
    return;
  }
  for (BlendSetupNodeConnection* c : m_connections) {
    c->GetSourceNode()->SetUniqueDataFlagsRecursive(instance, mask, enable);
  }
}

void BlendSetupNode::RecursiveCollectActiveNodes(BlendSetupInstance* instance, Array<BlendSetupNode*>& out,
                                                 uint32_t typeId) {
  // A node counts as active when its output bit is set, and the type 0xFFFFFFFF matches all types.
  // Children without the bit are not entered, so an active node below an inactive one is not
  // collected.
  if (instance->GetIsObjectFlagEnabled(this, FLAG_OUTPUT) && (typeId == 0xFFFFFFFFu || GetType() == typeId)) {
    out.Add(this);
  }
  for (BlendSetupNode* child : m_childNodes) {
    if (instance->GetIsObjectFlagEnabled(child, FLAG_OUTPUT)) {
      child->RecursiveCollectActiveNodes(instance, out, typeId);
    }
  }
}

uint32_t BlendSetupNode::SaveUniqueData(BlendSetupInstance* instance, uint8_t* buffer) const {
  BlendSetupUniqueData* data = instance->GetUniqueData(this);
  return data ? data->Save(instance, buffer) : 0;
}

// Loads into data that already exists and creates none, so UpdateUniqueData has to run first;
// otherwise the result is 0.
uint32_t BlendSetupNode::LoadUniqueData(BlendSetupInstance* instance, const uint8_t* buffer) const {
  BlendSetupUniqueData* data = instance->GetUniqueData(this);
  return data ? data->Load(instance, buffer) : 0;
}

// --- Timing ------------------------------------------------------------------------------------

void BlendSetupNode::SetCurrentPlayTime(BlendSetupInstance* instance, float seconds) {
  if (NodeUniqueData* d = FindUniqueNodeData(instance)) {
    d->SetCurrentPlayTime(seconds);
  }
}

float BlendSetupNode::GetCurrentPlayTime(BlendSetupInstance* instance) const {
  const NodeUniqueData* d = FindUniqueNodeData(instance);
  return d ? d->GetCurrentPlayTime() : 0.0f;
}

void BlendSetupNode::SetPlaySpeed(BlendSetupInstance* instance, float factor) {
  if (NodeUniqueData* d = FindUniqueNodeData(instance)) {
    d->SetPlaySpeed(factor);
  }
}

float BlendSetupNode::GetPlaySpeed(BlendSetupInstance* instance) const {
  const NodeUniqueData* d = FindUniqueNodeData(instance);
  // Without a record the speed is 1, the neutral factor, whereas the play time above falls back to
  // 0.
  return d ? d->GetPlaySpeed() : 1.0f;
}

void BlendSetupNode::SetCurrentPlayTimeNormalized(BlendSetupInstance* instance, float t) {
  const NodeUniqueData* d = FindUniqueNodeData(instance);
  // The position is not clamped: t = 0.25 of an 8 second clip gives 2 seconds, and t = 1.5 gives
  // 12.
  SetCurrentPlayTime(instance, (d ? d->GetDuration() : 0.0f) * t);
}

// Makes this node follow the leader. Mode 0 does nothing and mode 1 aligns sync markers, provided
// both tracks have some. Otherwise the whole clips are aligned by normalized time. The weight w
// runs from the leader's speed at 0 to this node's at 1.
void BlendSetupNode::SyncPlayTime(BlendSetupInstance* instance, BlendSetupNode* leader, float w, uint32_t syncMode,
                                  bool resync, bool modifyLeader) {
  if (syncMode == 0 || !leader) {
    return;
  }
  NodeUniqueData* f = FindUniqueNodeData(instance);
  NodeUniqueData* l = leader->FindUniqueNodeData(instance);
  if (!f || !l) {
    return;
  }
  if (syncMode == 1 && l->GetSyncTrack().GetNumMarkers() > 0 && f->GetSyncTrack().GetNumMarkers() > 0) {
    SyncRecordsUsingSyncTracks(instance, leader, *f, *l, l->GetSyncTrack(), f->GetSyncTrack(), w, resync, modifyLeader);
  } else {
    SyncRecordsFullClip(instance, *f, *l, w, modifyLeader);
  }
}

namespace {

// The speed half of a full-clip synchronisation of the follower's record f to the leader's l.
void SyncRecordSpeeds(NodeUniqueData& f, NodeUniqueData& l, float w, bool modifyLeader) {
  const float df = f.GetDuration();
  const float dl = l.GetDuration();
  // Read from both records before either speed is overwritten below.
  const float blended = f.GetPlaySpeed() * w + l.GetPlaySpeed() * (1.0f - w);
  if (modifyLeader) {
    // With both factors applied, the clips advance at the same normalized rate. For dl = 4, df =
    // 2, w = 0.5 and speeds of 1, the leader gets 2 * 0.5 + 0.5 = 1.5 and the follower 0.5 * 0.5 +
    // 0.5 = 0.75; 1.5 / 4 and 0.75 / 2 are both 0.375.
    l.SetPlaySpeed((SafeDivide(dl, df) * w + (1.0f - w)) * blended);
  }
  f.SetPlaySpeed(blended * ((1.0f - w) * SafeDivide(df, dl) + w));
}

}  // namespace

void BlendSetupNode::SyncRecordsFullClip(BlendSetupInstance* instance, NodeUniqueData& f, NodeUniqueData& l, float w,
                                         bool modifyLeader) {
  SyncRecordSpeeds(f, l, w, modifyLeader);
  // The normalized placement with f, this node's record, in place of looking it up again.
  assert(&f == FindUniqueNodeData(instance));
  // A leader at 1 of 4 seconds puts a 2 second follower at 0.5. A leader without a duration puts
  // it at 0.
  SetCurrentPlayTime(instance, f.GetDuration() * SafeDivide(l.GetCurrentPlayTime(), l.GetDuration()));
}

// Inline in its two callers here: most children are not synchronised and only take the parent's
// speed, which needs none of the synchronisation's register saves.
void BlendSetupNode::SyncChildRecord(BlendSetupInstance* instance, BlendSetupNode* parent, NodeUniqueData* l,
                                     BlendSetupNode& child, NodeUniqueData& data, const NodeUniqueData& p) {
  if (!instance->GetIsObjectFlagEnabled(&child, FLAG_SYNCED)) {
    data.SetPlaySpeed(p.GetPlaySpeed());
  } else if (l) {
    // Without a record of the parent there is nothing to follow.
    FollowParentRecord(instance, parent, *l, child, data, p);
  }
  // Weights are handed down whether or not the child is synchronised. They come from p, while l
  // supplies the time and speed to follow.
  data.SetGlobalWeight(p.GetGlobalWeight());
  data.SetLocalWeight(1.0f);
}

// A weight of 0 with the leader left unmodified makes the child adapt entirely: a 2 second child
// under a 4 second parent running at speed 1 plays at 0.5.
void BlendSetupNode::FollowParentRecord(BlendSetupInstance* instance, BlendSetupNode* parent, NodeUniqueData& l,
                                        BlendSetupNode& child, NodeUniqueData& data, const NodeUniqueData& p) {
  if (p.GetSyncTrack().GetNumMarkers() > 0 && data.GetSyncTrack().GetNumMarkers() > 0) {
    child.SyncRecordsUsingSyncTracks(instance, parent, data, l, p.GetSyncTrack(), data.GetSyncTrack(), 0.0f, false,
                                     false);
  } else {
    child.SyncRecordsFullClip(instance, data, l, 0.0f, false);
  }
}

void BlendSetupNode::SyncChild(BlendSetupInstance* instance, BlendSetupNode* parent, BlendSetupNode* child,
                               const NodeUniqueData& p) {
  NodeUniqueData* data = child ? child->FindUniqueNodeData(instance) : nullptr;
  // A child that resolves to the parent's own record is skipped, as it would be synchronised to
  // itself.
  if (data && data != &p) {
    SyncChildRecord(instance, parent, parent ? parent->FindUniqueNodeData(instance) : nullptr, *child, *data, p);
  }
}

// Finds the leader's current segment between two markers, looks for the segment with the same
// marker IDs in this node's track, and places this node at the same fraction of it. If either
// search fails, time and speed stay unchanged.
void BlendSetupNode::SyncRecordsUsingSyncTracks(BlendSetupInstance* instance, BlendSetupNode* leader,
                                                NodeUniqueData& f, NodeUniqueData& l, const MotionSyncTrack& kl,
                                                const MotionSyncTrack& kf, float w, bool resync, bool modifyLeader) {
  const float tl = l.GetCurrentPlayTime();
  int32_t left = -1;
  int32_t right = -1;
  if (!kl.FindEventIndices(tl, left, right)) {
    return;
  }
  // The flag is needed when several nodes follow one leader. The first of them stores the new
  // index in the leader below, so for the next one the indices are already equal and only the flag
  // still tells that the leader moved on.
  if (l.GetSyncIndex() != left) {
    instance->EnableObjectFlags(leader, FLAG_SYNCINDEX_CHANGED);
  }
  int32_t current = f.GetSyncIndex();
  if (instance->GetIsObjectFlagEnabled(leader, FLAG_SYNCINDEX_CHANGED)) {
    // Passed on so that nodes which follow this one also advance. With 3 markers an index of 2
    // wraps to 0, and the unset index -1 becomes 0 as well.
    instance->EnableObjectFlags(this, FLAG_SYNCINDEX_CHANGED);
    current = current + 1 >= static_cast<int32_t>(kf.GetNumMarkers()) ? 0 : current + 1;
  }
  const int32_t leftId = kl.GetMarker(static_cast<uint32_t>(left)).id;
  const int32_t rightId = kl.GetMarker(static_cast<uint32_t>(right)).id;
  int32_t fLeft = -1;
  int32_t fRight = -1;
  // A resync picks the match by the leader's occurrence of this marker pair. Otherwise the search
  // goes on from the follower's own index, which keeps its place when the same IDs occur several
  // times in a track.
  const bool found = resync ? kf.FindMatchingEvents(kl.CalcOccurrence(left, right), leftId, rightId, fLeft, fRight)
                            : kf.FindMatchingEventsFrom(current, leftId, rightId, fLeft, fRight);
  if (!found) {
    return;
  }
  // Both indices are stored only after a match. The leader's is written even if modifyLeader is
  // false, which guards just its speed.
  l.SetSyncIndex(left);
  f.SetSyncIndex(fLeft);
  const float segmentL = kl.CalcSegmentLength(left, right);
  const float segmentF = kf.CalcSegmentLength(fLeft, fRight);
  const float keyL = kl.GetMarker(static_cast<uint32_t>(left)).time;
  float p;
  // The last segment may run over the clip's end to the first marker. Take a 10 second leader with
  // markers at 2 and 8 and a wrapped segment of 4 seconds. At time 9 the progress is (9 - 8) / 4 =
  // 0.25. At time 1 the leader is past the end, so the 2 seconds before it are added: (10 - 8 + 1)
  // / 4 = 0.75.
  if (left < right || tl > kl.GetMarker(0).time) {
    p = SafeDivide(tl - keyL, segmentL);
  } else {
    p = SafeDivide(l.GetDuration() - keyL + tl, segmentL);
  }
  float time = p * segmentF + kf.GetMarker(static_cast<uint32_t>(fLeft)).time;
  const float df = f.GetDuration();
  // A follower segment that wraps can yield a time beyond the clip, which is folded back: 5.5 in a
  // 5 second clip becomes 0.5. The zero test keeps fmod from dividing by 0 and returning NaN.
  if (fLeft >= fRight && time > df) {
    time = std::fabs(df) <= kNearZero ? 0.0f : std::fmod(time, df);
  }
  SetCurrentPlayTime(instance, time);
  // The same speed rule as for full clips, with the two segment lengths in place of the durations.
  // The speeds can therefore change from one segment to the next.
  const float blended = f.GetPlaySpeed() * w + l.GetPlaySpeed() * (1.0f - w);
  if (modifyLeader) {
    l.SetPlaySpeed((SafeDivide(segmentL, segmentF) * w + (1.0f - w)) * blended);
  }
  f.SetPlaySpeed(blended * ((1.0f - w) * SafeDivide(segmentF, segmentL) + w));
}

// --- Default passes ----------------------------------------------------------------------------

void BlendSetupNode::Output(BlendSetupInstance* instance) {
  // The default only has the sources produce their output; it writes no pose of its own.
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  OutputAllIncomingNodes(instance);
}

// Each default pass tests the node's bit before it calls its body, which is kept out of line: a
// source that several nodes feed is visited by each of them, and the later visits return before
// the body saves the registers it needs.

void BlendSetupNode::Update(BlendSetupInstance* instance, float timeDelta) {
  // The bit is set before the body visits the sources, so a loop of connections ends here as well.
  if (!TestAndSetFlag(instance, FLAG_UPDATE)) {
    UpdateBody(instance, timeDelta);
  }
}

void BlendSetupNode::UpdateBody(BlendSetupInstance* instance, float timeDelta) {
  // Sources are updated first, so the timing copied below is that of the current update.
  UpdateAllIncomingNodes(instance, timeDelta);
  NodeUniqueData* own = FindUniqueNodeData(instance);
  BlendSetupNode* source = FindTakeOverSource();
  const NodeUniqueData* from = source ? source->FindUniqueNodeData(instance) : nullptr;
  // Nothing is copied when both nodes resolve to the same record. Without a pose source the node
  // keeps its own timing.
  if (own && from && from != own) {
    own->CopyTimingFrom(*from);
  }
}

void BlendSetupNode::TopDownUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (!TestAndSetFlag(instance, FLAG_TOPDOWNUPDATE)) {
    TopDownUpdateBody(instance, timeDelta);
  }
}

void BlendSetupNode::TopDownUpdateBody(BlendSetupInstance* instance, float timeDelta) {
  // A node without inputs has nothing to synchronise or visit.
  if (m_connections.IsEmpty()) {
    return;
  }
  if (NodeUniqueData* own = FindUniqueNodeData(instance)) {
    for (BlendSetupNodeConnection* c : m_connections) {
      BlendSetupNode* source = c->GetSourceNode();
      NodeUniqueData* data = source->FindUniqueNodeData(instance);
      if (!data || data == own) {
        continue;
      }
      // This node is the parent, and its record the one the synchronised sources follow.
      SyncChildRecord(instance, this, own, *source, *data, *own);
    }
  }
  // Starts after all direct sources have received their speed and weights, because each source
  // hands its own record on to the nodes that feed it.
  for (BlendSetupNodeConnection* c : m_connections) {
    c->GetSourceNode()->TopDownUpdate(instance, timeDelta);
  }
}

void BlendSetupNode::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (!TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    PostUpdateBody(instance, timeDelta);
  }
}

void BlendSetupNode::PostUpdateBody(BlendSetupInstance* instance, float timeDelta) {
  for (BlendSetupNodeConnection* c : m_connections) {
    c->GetSourceNode()->PostUpdate(instance, timeDelta);
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  if (!own) {
    return;
  }
  BlendSetupNode* source = FindTakeOverSource();
  const NodeUniqueData* from = source ? source->FindUniqueNodeData(instance) : nullptr;
  // Replaces the node's events with those of the source. If there is no source record, the buffer
  // is emptied so that events of an earlier update are not reported again.
  if (from && from != own) {
    own->GetEventBuffer() = from->GetEventBuffer();
  } else if (!from) {
    own->GetEventBuffer().Clear();
  }
}

// Lets a node name the source whose events it takes over. It does not test this node's own bit,
// and unlike the default pass it leaves the events as they are when there is no source or record.
void BlendSetupNode::PostUpdateFrom(BlendSetupNode* source, BlendSetupInstance* instance, float timeDelta) {
  if (!source) {
    return;
  }
  source->PostUpdate(instance, timeDelta);
  NodeUniqueData* own = FindUniqueNodeData(instance);
  const NodeUniqueData* from = source->FindUniqueNodeData(instance);
  if (own && from && own != from) {
    own->GetEventBuffer() = from->GetEventBuffer();
  }
}

void BlendSetupNode::TakeMotionExtractionFrom(BlendSetupNode* source, BlendSetupInstance* instance) {
  NodeUniqueData* own = FindUniqueNodeData(instance);
  const NodeUniqueData* from = nullptr;
  if (source) {
    source->UpdateMotionExtractionDelta(instance);
    from = source->FindUniqueNodeData(instance);
  }
  if (own) {
    // Without a source or its record the delta is reset, so that a value from an earlier pass is
    // not applied again.
    own->SetTrajectoryDelta(from ? from->GetTrajectoryDelta() : Transform());
  }
}

void BlendSetupNode::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (!TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    MotionExtractionBody(instance);
  }
}

void BlendSetupNode::MotionExtractionBody(BlendSetupInstance* instance) {
  NodeUniqueData* own = FindUniqueNodeData(instance);
  // Reset first, because the copy at the end is skipped when no pose source is connected.
  if (own) {
    own->SetTrajectoryDelta(Transform());
  }
  for (BlendSetupNodeConnection* c : m_connections) {
    c->GetSourceNode()->UpdateMotionExtractionDelta(instance);
  }
  BlendSetupNode* source = FindTakeOverSource();
  const NodeUniqueData* from = source ? source->FindUniqueNodeData(instance) : nullptr;
  if (own && from && from != own) {
    own->SetTrajectoryDelta(from->GetTrajectoryDelta());
  }
}

void BlendSetupNode::OutputAllIncomingNodes(BlendSetupInstance* instance) {
  for (BlendSetupNodeConnection* c : m_connections) {
    c->GetSourceNode()->Output(instance);
  }
}

void BlendSetupNode::UpdateAllIncomingNodes(BlendSetupInstance* instance, float timeDelta) {
  for (BlendSetupNodeConnection* c : m_connections) {
    c->GetSourceNode()->Update(instance, timeDelta);
  }
}


bool BlendSetupNode::TakeOrCopy(BlendSetupNode* source, const Pose& input, Pose& out) {
  // Beside connections only a container reads a child's pose, and of containers only a tree does so
  // through links that are counted: its final nodes.
  const BlendSetupNode* parent = source && source != this ? source->m_parent : nullptr;
  // Swapping avoids the copy but leaves the source with the old contents of out, so it is allowed
  // only for a sole reader: a second one would read the wrong pose. The reader count covers
  // connections and the links reported through CountPoseReader.
  if (parent && parent->GetType() == TYPE_BLENDTREE && source->m_poseReaders == 1) {
    // The input must be the very pose the source rewrites, not merely an equal one. In all other
    // cases the pose is copied and the result is false.
    if (Pose* rewritten = source->GetRewrittenOutputPose(); rewritten == &input) {
      out.Swap(*rewritten);
      return true;
    }
  }
  out = input;
  return false;
}

// Takes +1 when a link other than a connection begins to read the node's pose and -1 when it ends.
// The two must balance, as TakeOrCopy relies on a count of exactly 1.
void BlendSetupNode::CountPoseReader(BlendSetupNode* node, int32_t change) {
  if (node) {
    node->m_poseReaders = static_cast<uint32_t>(static_cast<int32_t>(node->m_poseReaders) + change);
  }
}

void BlendSetupNode::OutputBindPose(BlendSetupInstance* instance, Pose& pose) {
  if (const ActorInstance* actor = instance->GetActorInstance()) {
    pose.InitFromActorInstance(actor);
  } else {
    // Without an actor there is no skeleton to fill in, so the pose ends up with no transforms and
    // no morph weights.
    pose.SetNumTransforms(0, false);
    pose.GetMorphWeights().Clear(false);
  }
}

// --- Synchronisation of blended pairs ----------------------------------------------------------

void CalcSyncFactors(BlendSetupInstance* instance, const BlendSetupNode* leader, const BlendSetupNode* follower,
                     uint32_t syncMode, float w, float* outLeaderFactor, float* outFollowerFactor,
                     float* outBlendedSpeed) {
  // Computes the factors of SyncPlayTime without changing a record. The defaults of 1 remain if
  // either record is missing. In mode 0 the blended speed is still calculated, but the factors
  // stay 1.
  float leaderFactor = 1.0f;
  float followerFactor = 1.0f;
  float speed = 1.0f;
  const NodeUniqueData* l = leader ? leader->FindUniqueNodeData(instance) : nullptr;
  const NodeUniqueData* f = follower ? follower->FindUniqueNodeData(instance) : nullptr;
  if (l && f) {
    speed = f->GetPlaySpeed() * w + l->GetPlaySpeed() * (1.0f - w);
    if (syncMode != 0) {
      const MotionSyncTrack& kl = l->GetSyncTrack();
      const MotionSyncTrack& kf = f->GetSyncTrack();
      float lengthL;
      float lengthF;
      bool factors = true;
      if (syncMode == 1 && kl.GetNumMarkers() > 0 && kf.GetNumMarkers() > 0) {
        const int32_t il = l->GetSyncIndex();
        const int32_t jf = f->GetSyncIndex();
        // The indices are those stored by an earlier synchronisation. If one is unset or no longer
        // fits its track, the factors stay at 1.
        factors = il >= 0 && jf >= 0 && il < static_cast<int32_t>(kl.GetNumMarkers()) &&
                  jf < static_cast<int32_t>(kf.GetNumMarkers());
        const auto next = [](int32_t i, const MotionSyncTrack& k) {
          // The last marker is followed by the first, so a single marker is its own successor.
          return i + 1 >= static_cast<int32_t>(k.GetNumMarkers()) ? 0 : i + 1;
        };
        lengthL = factors ? kl.CalcSegmentLength(il, next(il, kl)) : 0.0f;
        lengthF = factors ? kf.CalcSegmentLength(jf, next(jf, kf)) : 0.0f;
      } else {
        lengthL = l->GetDuration();
        lengthF = f->GetDuration();
      }
      if (factors) {
        // Multiplied by the blended speed, these give the speeds the synchronisation stores.
        // Lengths of 3 and 1.5 with w = 0.25 give 2 * 0.25 + 0.75 = 1.25 for the leader and 0.75 *
        // 0.5 + 0.25 = 0.625 for the follower.
        leaderFactor = SafeDivide(lengthL, lengthF) * w + (1.0f - w);
        followerFactor = (1.0f - w) * SafeDivide(lengthF, lengthL) + w;
      }
    }
  }
  // The caller may pass null for results it does not need.
  if (outLeaderFactor) {
    *outLeaderFactor = leaderFactor;
  }
  if (outFollowerFactor) {
    *outFollowerFactor = followerFactor;
  }
  if (outBlendedSpeed) {
    *outBlendedSpeed = speed;
  }
}

// Fills out with the master's events, the slave's, both, or those of the heavier side, depending
// on the mode. The out record may itself be the master or the slave, which the copying has to
// allow for. An unknown mode leaves the events untouched.
void FilterEvents(uint32_t filterMode, NodeUniqueData* out, const NodeUniqueData* master, const NodeUniqueData* slave,
                  float w) {
  if (!out || !master) {
    return;
  }
  EventBuffer& events = out->GetEventBuffer();
  const auto copy = [&](const NodeUniqueData* from, bool append) {
    // Must come before the Clear, which would otherwise empty the very buffer that is to be read.
    if (from == out) {
      return;  // already there
    }
    if (!append) {
      events.Clear();
    }
    const EventBuffer& source = from->GetEventBuffer();
    for (uint32_t i = 0; i < source.GetNumEvents(); ++i) {
      events.AddEvent(source.GetEvent(i));
    }
  };
  switch (filterMode) {
    case 0:
      copy(master, false);
      break;
    case 1:
      copy(slave ? slave : master, false);
      break;
    case 2:
      // Copying the master into out would wipe the slave's events here, so they are saved first
      // and appended afterwards.
      if (slave == out) {  // keep the master's first
        EventBuffer slaveEvents = slave->GetEventBuffer();
        events = master->GetEventBuffer();
        for (uint32_t i = 0; i < slaveEvents.GetNumEvents(); ++i) {
          events.AddEvent(slaveEvents.GetEvent(i));
        }
      } else {
        copy(master, false);
        if (slave) {
          copy(slave, true);
        }
      }
      break;
    case 3:
      // At exactly 0.5 the master's events are used.
      copy(slave && w > 0.5f ? slave : master, false);
      break;
    default:
      break;
  }
}

}  // namespace AnimKit
