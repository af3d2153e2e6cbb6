#pragma once
// A node of a blend setup: typed input and output ports joined by connections (owned by the node
// they enter), child nodes (states of a state machine, nodes of a blend tree) and the default
// evaluation passes that node types override. A node holds no per-instance state: timing, events
// and motion extraction live in its record in each blend setup instance.
#include <bit>
#include <cstdint>

#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNodeConnection.h"
#include "animation/blend/BlendSetupObject.h"
#include "animation/blend/BlendSetupUniqueData.h"

namespace AnimKit {

class BlendSetupTransitionCondition;
class MotionInstance;
class MotionSyncTrack;
class Pose;

class BlendSetupNode : public BlendSetupObject {
 public:
  MCORE_MEMORYOBJECTCATEGORY(554)
  // The state machine's type id: nodes ask for it along their parent chains.
  static constexpr uint32_t TYPE_STATEMACHINE = 5;
  // The blend tree's type id, for the same reason.
  static constexpr uint32_t TYPE_BLENDTREE = 6;

  // One port; a fresh port has no value or connection, no types, port id -1 and name id -1.
  struct Port {
    MCore::Attribute* value = nullptr;                 // owned by the port
    BlendSetupNodeConnection* connection = nullptr;   // not owned; on an output the most recent one
    uint32_t compatibleTypes[4] = {0, 0, 0, 0};
    uint32_t portId = 0xFFFFFFFFu;
    int32_t nameId = -1;
  };

  // Added to the blend setup when one is given; a null name leaves the node unnamed.
  BlendSetupNode(BlendSetup* blendSetup, const char* name);
  ~BlendSetupNode() override;

  uint32_t GetBaseType() const final { return BASETYPE_NODE; }
  void RecursiveCollectObjects(MCore::Array<BlendSetupObject*>& objects) override;
  void RecursiveInitForInstance(BlendSetupInstance* instance) override;
  void RecursiveOnChangeMotionSet(BlendSetupInstance* instance, MotionSet* motionSet) override;
  void OnUpdateAttributes() override;
  void OnRenamedNode(BlendSetup* blendSetup, BlendSetupNode* node, const char* oldName) override;
  void OnCreatedNode(BlendSetup* blendSetup, BlendSetupNode* node) override;
  void OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) override;

  // Default passes (see the .cpp for what each takes over from the node's inputs).
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  virtual void Output(BlendSetupInstance* instance);
  virtual void TopDownUpdate(BlendSetupInstance* instance, float timeDelta);
  virtual void InitAfterLoading(BlendSetup*) {}
  virtual void PostUpdate(BlendSetupInstance* instance, float timeDelta);
  virtual void OnParametersChanged() {}
  virtual void PreloadMotions(BlendSetupInstance*) {}
  virtual bool IsPoseNode() const { return false; }
  virtual bool GetSupportsDisable() const { return false; }
  virtual void UpdateMotionExtractionDelta(BlendSetupInstance* instance);
  virtual bool HasOutputPose() const { return false; }
  virtual void SetCurrentPlayTime(BlendSetupInstance* instance, float seconds);
  virtual float GetCurrentPlayTime(BlendSetupInstance* instance) const;
  virtual void SetPlaySpeed(BlendSetupInstance* instance, float factor);
  virtual float GetPlaySpeed(BlendSetupInstance* instance) const;
  virtual void SetCurrentPlayTimeNormalized(BlendSetupInstance* instance, float t);
  virtual void Rewind(BlendSetupInstance* instance) { SetCurrentPlayTimeNormalized(instance, 0.0f); }
  virtual void RegisterPorts() {}
  virtual void CopyOutputPose(Pose&) {}
  // The pose on this node's pose port when its output writes all of it before anything reads it, so
  // that the node's one reader may take it instead of copying it; null for a node that keeps its pose.
  // Where not null it is exactly the pose CopyOutputPose copies.
  virtual Pose* GetRewrittenOutputPose() { return nullptr; }
  virtual uint32_t GetVisualColor() const { return 0xffffffffu; }
  virtual uint32_t GetHasChildIndicatorColor() const { return 0xffffff00u; }
  virtual bool HasOutputPorts() const { return false; }
  virtual bool CanBeConnectedFrom() const { return false; }
  virtual bool CanActAsState() const { return false; }
  virtual bool IsContainer() const { return false; }
  virtual bool IsPassThrough() const { return false; }
  virtual bool CanHaveChildren() const { return false; }
  // typeId -1 collects nodes of any type.
  virtual void RecursiveCollectActiveNodes(BlendSetupInstance* instance, MCore::Array<BlendSetupNode*>& out,
                                           uint32_t typeId);
  virtual void OnStateEntering(BlendSetupInstance*, BlendSetupNode*, BlendSetupObject*) {}
  virtual void OnStateEntered(BlendSetupInstance*, BlendSetupNode*, BlendSetupObject*) {}
  virtual void OnStateExiting(BlendSetupInstance*, BlendSetupNode*, BlendSetupObject*) {}
  virtual void OnStateExited(BlendSetupInstance*, BlendSetupNode*, BlendSetupObject*) {}
  virtual void ResetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask);
  // Sets or clears the bits here and on the sources of every incoming connection.
  virtual void SetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask, bool enable);
  // State machines answer their transitions; other nodes have none.
  virtual uint32_t GetNumTransitions() const { return 0; }
  virtual BlendSetupObject* GetTransition(uint32_t) const { return nullptr; }

  // The node's record in an instance (made by UpdateUniqueData), null before. Inline: every pass
  // asks for the records of a node and of its sources several times.
  NodeUniqueData* FindUniqueNodeData(BlendSetupInstance* instance) const {
    return static_cast<NodeUniqueData*>(instance->GetUniqueData(this));
  }
  // The synchronisation a state machine or blend node asks for: nothing for mode 0 or without a
  // leader; segment by segment for mode 1 when both records have sync keys; else the whole clip.
  void SyncPlayTime(BlendSetupInstance* instance, BlendSetupNode* leader, float weight, uint32_t syncMode, bool resync,
                    bool modifyLeader);
  // For the single active child of a parent (which may be null): an unsynchronised
  // child takes the parent's speed, a synchronised one follows the parent; the child always
  // takes the parent's global weight and local weight 1.
  static void SyncChild(BlendSetupInstance* instance, BlendSetupNode* parent, BlendSetupNode* child,
                        const NodeUniqueData& parentData);
  // The record's saved form (0 bytes when the node has no record in the instance).
  uint32_t SaveUniqueData(BlendSetupInstance* instance, uint8_t* buffer) const;
  uint32_t LoadUniqueData(BlendSetupInstance* instance, const uint8_t* buffer) const;

  // Name.
  const char* GetName() const;
  int32_t GetNameId() const { return m_nameId; }
  void SetName(const char* name);
  void SetNameId(int32_t id) { m_nameId = id; }
  int32_t GetNodeIndex() const { return m_nodeIndex; }
  void SetNodeIndex(int32_t index) { m_nodeIndex = index; }
  bool GetIsDisabled() const { return m_disabled != 0; }
  void SetIsDisabled(bool disabled) { m_disabled = disabled ? 1 : 0; }
  const MCore::String& GetInfo() const { return m_info; }
  void SetInfo(const char* text) { m_info = text; }

  // Ports.
  void SetNumInputPorts(uint32_t count) { ResizePorts(m_inputPorts, count); }
  void SetNumOutputPorts(uint32_t count) { ResizePorts(m_outputPorts, count); }
  uint32_t AddInputPort();
  uint32_t AddOutputPort();
  void SetInputPort(const char* name, uint32_t index, uint32_t attributeTypeId, uint32_t portId);
  void SetOutputPort(const char* name, uint32_t index, uint32_t attributeTypeId, uint32_t portId);
  // The pose stays the node's; the port's value only refers to it.
  void SetOutputPortAsPose(const char* name, uint32_t index, Pose* pose, uint32_t portId);
  void SetOutputPortAsMotionInstance(const char* name, uint32_t index, MotionInstance* motionInstance, uint32_t portId);
  // A float value that accepts float, int32 and bool sources.
  void SetInputPortAsNumber(const char* name, uint32_t index, uint32_t portId);
  void SetInputPortName(uint32_t index, const char* name);
  void SetOutputPortName(uint32_t index, const char* name);
  int32_t FindInputPortByName(const char* name) const { return FindPortByName(m_inputPorts, name); }
  int32_t FindOutputPortByName(const char* name) const { return FindPortByName(m_outputPorts, name); }
  int32_t FindInputPortIndex(uint32_t portId) const { return FindPortIndex(m_inputPorts, portId); }
  int32_t FindOutputPortIndex(uint32_t portId) const { return FindPortIndex(m_outputPorts, portId); }
  uint32_t GetNumInputPorts() const { return m_inputPorts.GetLength(); }
  uint32_t GetNumOutputPorts() const { return m_outputPorts.GetLength(); }
  Port& GetInputPort(uint32_t i) { return m_inputPorts[i]; }
  Port& GetOutputPort(uint32_t i) { return m_outputPorts[i]; }
  const Port& GetInputPort(uint32_t i) const { return m_inputPorts[i]; }
  const Port& GetOutputPort(uint32_t i) const { return m_outputPorts[i]; }
  static const char* GetPortName(const Port& port);
  // The number on the output feeding the input: 0 / false without connection or for another type.
  // Forced inline: the blends read their weights in every pass, and the value nodes their inputs.
  [[gnu::always_inline]] float GetInputNumberAsFloat(uint32_t portIndex) const {
    return GetAttributeAsFloat(GetSourceValue(portIndex));
  }
  bool GetInputNumberAsBool(uint32_t portIndex) const;
  // The value on the source output of a connected input (null for an unconnected one).
  MCore::Attribute* GetInputValue(uint32_t portIndex) const {
    return const_cast<MCore::Attribute*>(GetSourceValue(portIndex));
  }

  // Connections (incoming, owned).
  BlendSetupNodeConnection* AddConnection(BlendSetupNode* sourceNode, uint32_t sourcePortIndex, uint32_t targetPortIndex);
  bool RemoveConnection(BlendSetupNodeConnection* connection, bool deleteIt);
  bool RemoveConnection(BlendSetupNode* sourceNode, uint32_t sourcePortIndex, uint32_t targetPortIndex);
  bool RemoveConnectionsById(uint32_t id, bool deleteIt);
  // Order not kept; the removed connections are not deleted.
  void RemoveConnectionsFrom(BlendSetupNode* sourceNode);
  void RemoveAllConnections();
  // Those of this node and of every node below it.
  void RemoveConnectionsBelow();
  uint32_t GetNumConnections() const { return m_connections.GetLength(); }
  BlendSetupNodeConnection* GetConnection(uint32_t i) const { return m_connections[i]; }
  int32_t FindConnectionIndex(const BlendSetupNode* sourceNode, uint32_t sourcePortIndex) const;
  BlendSetupNodeConnection* FindConnection(const BlendSetupNode* sourceNode, uint32_t sourcePortIndex,
                                           uint32_t targetPortIndex) const;
  bool HasConnection(const BlendSetupNode* sourceNode, uint32_t sourcePortIndex, uint32_t targetPortIndex) const {
    return FindConnection(sourceNode, sourcePortIndex, targetPortIndex) != nullptr;
  }
  // The first incoming connection (in the order they were made) that enters the input, null when
  // none does. Answered from a table rebuilt whenever the connections change: the evaluation asks it
  // for every port of every node each frame.
  BlendSetupNodeConnection* FindConnectionAtInputPort(uint32_t targetPortIndex) const {
    return targetPortIndex < m_firstAtInput.GetLength() ? m_firstAtInput[targetPortIndex] : nullptr;
  }
  bool HasConnectionAtInputPort(uint32_t targetPortIndex) const { return FindConnectionAtInputPort(targetPortIndex) != nullptr; }
  // Bit i set when input i (below 32) has a connection; kept with the input table.
  uint32_t GetConnectedInputMask() const { return m_connectedInputs; }
  // Moves on with every change of the incoming connections: a record that keeps what it found
  // through them looks again once the stamp it kept is no longer the node's.
  uint32_t GetInputStamp() const { return m_inputStamp; }
  // The links that read this node's output: connections from it, in any node, and a tree's final
  // and virtual final node links to it.
  uint32_t PoseReaders() const { return m_poseReaders; }
  bool CheckIfAllConnectionsValid() const;
  // The connections of the siblings that come from this node, with the sibling each enters.
  void GetOutgoingConnections(MCore::Array<BlendSetupNodeConnection*>& outConnections,
                              MCore::Array<BlendSetupNode*>& outTargetNodes) const;

  // Hierarchy (children owned).
  BlendSetupNode* GetParentNode() const { return m_parent; }
  void SetParentNode(BlendSetupNode* parent) { m_parent = parent; }
  void AddChildNode(BlendSetupNode* node);
  uint32_t GetNumChildNodes() const { return m_childNodes.GetLength(); }
  BlendSetupNode* GetChildNode(uint32_t i) const { return m_childNodes[i]; }
  void RemoveChildNode(uint32_t index, bool deleteIt);
  void RemoveChildNode(BlendSetupNode* node, bool deleteIt);
  void RemoveAllChildNodes(bool deleteThem);
  BlendSetupNode* FindChildNodeByName(const char* name) const;
  int32_t FindChildNodeIndexByName(const char* name) const;
  int32_t FindChildNodeIndex(const BlendSetupNode* node) const { return m_childNodes.Find(const_cast<BlendSetupNode*>(node)); }
  BlendSetupNode* RecursiveFindNodeByNameId(int32_t nameId);
  bool HasParent(const BlendSetupNode* node) const;
  bool RecursiveIsParentOf(const BlendSetupNode* node) const;
  void CollectChildNodesOfType(uint32_t typeId, MCore::Array<BlendSetupNode*>& out) const;
  void RecursiveCollectNodesOfType(uint32_t typeId, MCore::Array<BlendSetupNode*>& out);
  void RecursiveCollectTransitionConditionsOfType(uint32_t typeId, MCore::Array<BlendSetupObject*>& out) const;
  uint32_t RecursiveCalcNumNodes() const;
  uint32_t RecursiveCalcNumConnections() const;
  static uint32_t CountStateMachineLevels(const BlendSetupNode* node);
  // Unique data of this node and then of every child, depth first.
  void RecursiveUpdateUniqueData(BlendSetupInstance* instance);
  void RecursivePreloadMotions(BlendSetupInstance* instance);

  // Helpers of node types.
  void OutputIncomingNode(BlendSetupInstance* instance, BlendSetupNode* node) {
    if (node) {
      node->Output(instance);
    }
  }
  void OutputAllIncomingNodes(BlendSetupInstance* instance);
  // The actor instance's current local pose; an empty pose for an instance without actor.
  static void OutputBindPose(BlendSetupInstance* instance, Pose& pose);
  void UpdateAllIncomingNodes(BlendSetupInstance* instance, float timeDelta);

 protected:
  // True when the bit was set already; sets it otherwise.
  bool TestAndSetFlag(BlendSetupInstance* instance, uint32_t flag) const {
    return instance->TestAndSetObjectFlags(*this, flag);
  }
  // For nodes that play one source as their own: the source's post-update, then its events taken
  // over (nothing without a source).
  void PostUpdateFrom(BlendSetupNode* source, BlendSetupInstance* instance, float timeDelta);
  // The source's motion extraction, then its trajectory delta taken over (identity without a source).
  void TakeMotionExtractionFrom(BlendSetupNode* source, BlendSetupInstance* instance);
  // 'out' gets 'input', the pose 'source' output: taken from the source (true) when it is the
  // source's rewritten pose, the source sits in a tree and one link alone reads it, this node's (the
  // source's pose is then stale until its next output); copied otherwise.
  bool TakeOrCopy(BlendSetupNode* source, const Pose& input, Pose& out);
  // Adds 'change' to the pose readers of 'node' (none for null): for links kept outside connections.
  static void CountPoseReader(BlendSetupNode* node, int32_t change);

 private:
  // The default passes once the node's bit is set: out of line, so that a visit that finds the bit
  // set returns without the body's register saves.
  [[gnu::noinline]] void UpdateBody(BlendSetupInstance* instance, float timeDelta);
  [[gnu::noinline]] void TopDownUpdateBody(BlendSetupInstance* instance, float timeDelta);
  [[gnu::noinline]] void PostUpdateBody(BlendSetupInstance* instance, float timeDelta);
  // Clears the port references that still point at the connection, which no longer reads its source.
  void Unplug(BlendSetupNodeConnection* c);
  [[gnu::noinline]] void MotionExtractionBody(BlendSetupInstance* instance);
  // Full-clip synchronisation of this node's record f to the leader's record l, found already:
  // blended speeds and the leader's relative position; the leader's speed changes only with
  // modifyLeader. f must be this node's own record. The position is set through
  // SetCurrentPlayTime with f's duration, bypassing the virtual SetCurrentPlayTimeNormalized on
  // purpose: no node type overrides it, and it would only look f up again.
  void SyncRecordsFullClip(BlendSetupInstance* instance, NodeUniqueData& f, NodeUniqueData& l, float weight,
                           bool modifyLeader);
  // Segment-by-segment synchronisation along the sync keys of both records: the follower is
  // placed at the leader's relative position in the matching segment (the same occurrence with
  // resync, else the next match from its own segment). Untouched when no segment matches.
  void SyncRecordsUsingSyncTracks(BlendSetupInstance* instance, BlendSetupNode* leader, NodeUniqueData& f,
                                  NodeUniqueData& l, const MotionSyncTrack& leaderTrack,
                                  const MotionSyncTrack& followerTrack, float weight, bool resync, bool modifyLeader);
  // SyncChild for a child whose record and the parent's record (null without one) are known.
  // Inline in its two callers in the node's source, defined there.
  static inline void SyncChildRecord(BlendSetupInstance* instance, BlendSetupNode* parent,
                                     NodeUniqueData* parentRecord, BlendSetupNode& child, NodeUniqueData& data,
                                     const NodeUniqueData& parentData);
  // The synchronised child's part of SyncChildRecord: its sync keys or the whole clip follow the parent's.
  [[gnu::noinline]] static void FollowParentRecord(BlendSetupInstance* instance, BlendSetupNode* parent,
                                                   NodeUniqueData& parentRecord, BlendSetupNode& child,
                                                   NodeUniqueData& data, const NodeUniqueData& parentData);
  static void ResizePorts(MCore::Array<Port>& ports, uint32_t count);
  static int32_t FindPortByName(const MCore::Array<Port>& ports, const char* name);
  static int32_t FindPortIndex(const MCore::Array<Port>& ports, uint32_t portId);
  void DefinePort(MCore::Array<Port>& ports, const char* operation, const char* lastLabel, const char* name,
                  uint32_t index, MCore::Attribute* value, uint32_t portId);
  // Inline: the value and pose readers of every node ask it for their inputs in every pass.
  const MCore::Attribute* GetSourceValue(uint32_t portIndex) const {
    if (portIndex >= m_inputPorts.GetLength()) {
      return nullptr;
    }
    const BlendSetupNodeConnection* c = m_inputPorts[portIndex].connection;
    if (!c || !c->GetSourceNode() || c->GetSourcePort() >= c->GetSourceNode()->GetNumOutputPorts()) {
      return nullptr;
    }
    return c->GetSourceNode()->GetOutputPort(c->GetSourcePort()).value;
  }
  // The source of the last connection into input 0 that answers HasOutputPose, else of the first
  // connection when it does; null otherwise. Kept with the input table: whether a node has an
  // output pose is a matter of its type.
  BlendSetupNode* FindTakeOverSource() const { return m_takeOverSource; }
  // Refills m_firstAtInput, m_connectedInputs and m_takeOverSource from m_connections; called after
  // every change of the connections.
  void RebuildInputLookup();

  BlendSetupNode* m_parent = nullptr;
  MCore::Array<BlendSetupNodeConnection*> m_connections;
  // By target port: the first connection of m_connections that enters it (null for none).
  MCore::Array<BlendSetupNodeConnection*> m_firstAtInput;
  BlendSetupNode* m_takeOverSource = nullptr;
  uint32_t m_connectedInputs = 0;
  uint32_t m_inputStamp = 0;
  uint32_t m_poseReaders = 0;
  MCore::Array<Port> m_inputPorts;
  MCore::Array<Port> m_outputPorts;
  MCore::Array<BlendSetupNode*> m_childNodes;
  MCore::String m_info;
  int32_t m_nameId = -1;
  int32_t m_nodeIndex = -1;
  uint8_t m_disabled = 0;
};

// Speed factors of a blended pair (leader, follower) and their blended speed; factors 1 for mode
// 0, segment lengths for mode 1 with keys on both sides (1 while a sync index is still -1),
// durations otherwise.
void CalcSyncFactors(BlendSetupInstance* instance, const BlendSetupNode* leader, const BlendSetupNode* follower,
                     uint32_t syncMode, float weight, float* outLeaderFactor, float* outFollowerFactor,
                     float* outBlendedSpeed);
// The events a blend passes up: 0 the master's, 1 the slave's (the master's without one), 2 both,
// 3 the slave's above weight 0.5; any other mode leaves the output as it is.
void FilterEvents(uint32_t filterMode, NodeUniqueData* out, const NodeUniqueData* master, const NodeUniqueData* slave,
                  float weight);

// A blend node's pick kept in its instance's record with what it was made from: the node's input
// stamp, the weight's bits (a -0 weight is not 0) and whether a mask was in use. Made again when any
// of them differs or nothing is kept; not saved, so a record read back makes it again.
template <class Pick>
struct KeptPick {
  Pick pick;
  float weight = 0.0f;
  uint32_t stamp = 0;
  bool masked = false;
  bool kept = false;

  template <class Make>
  const Pick& Get(uint32_t inputStamp, float w, bool useMask, Make&& make) {
    if (!kept || stamp != inputStamp || masked != useMask ||
        std::bit_cast<uint32_t>(weight) != std::bit_cast<uint32_t>(w)) {
      pick = make();
      weight = w;
      stamp = inputStamp;
      masked = useMask;
      kept = true;
    }
    return pick;
  }
};

}  // namespace AnimKit
