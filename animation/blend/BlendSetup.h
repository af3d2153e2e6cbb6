#pragma once
// Everything one blend setup file describes: the root state machine and through it the node tree,
// user parameters, node and parameter groups and game-controller presets; flat lists of its objects
// and nodes, whose positions are the indices every instance uses for its per-object tables; and the
// instances made from it. Registered at the blend setup manager from construction.
#include <cstdint>

#include "animation/blend/BlendSetupNodeGroup.h"
#include "animation/mcore/Array.h"
#include "animation/mcore/String.h"

namespace MCore {
class AttributeSettings;
}

namespace AnimKit {

class BlendSetupInstance;
class BlendSetupNode;
class BlendSetupObject;
class GameControllerSettings;
class ParameterGroup;

class BlendSetup {
 public:
  MCORE_MEMORYOBJECTCATEGORY(550)
  using NodeGroup = BlendSetupNodeGroup;

  explicit BlendSetup(const char* name = nullptr);
  ~BlendSetup();
  BlendSetup(const BlendSetup&) = delete;
  BlendSetup& operator=(const BlendSetup&) = delete;

  const char* GetName() const { return m_name.AsChar(); }
  void SetName(const char* name) { m_name = name; }
  const char* GetFileName() const { return m_fileName.AsChar(); }
  void SetFileName(const char* name) { m_fileName = name; }
  const char* GetDescription() const { return m_description.AsChar(); }
  void SetDescription(const char* text) { m_description = text; }
  uint32_t GetID() const { return m_id; }
  bool GetAutoUnregister() const { return m_registered != 0; }
  void SetAutoUnregister(bool flag) { m_registered = flag ? 1 : 0; }

  // Owned; renamed "Root".
  void SetRootStateMachine(BlendSetupNode* stateMachine);
  BlendSetupNode* GetRootStateMachine() const { return m_root; }

  // Objects and nodes (not owned). Every instance's tables follow additions and removals.
  void AddObject(BlendSetupObject* object);
  void RemoveObject(BlendSetupObject* object);
  void RemoveObjectFromInstances(BlendSetupObject* object, bool deleteData);
  uint32_t GetNumObjects() const { return m_objects.GetLength(); }
  BlendSetupObject* GetObject(uint32_t i) const { return m_objects[i]; }
  uint32_t GetNumNodeObjects() const { return m_nodes.GetLength(); }
  BlendSetupNode* GetNode(uint32_t i) const { return m_nodes[i]; }
  void ReserveObjects(uint32_t n) { m_objects.Reserve(n); }
  void ReserveNodes(uint32_t n) { m_nodes.Reserve(n); }
  void ReserveInstances(uint32_t n) { m_instances.Reserve(n); }

  void AddInstance(BlendSetupInstance* instance);
  void RemoveInstance(BlendSetupInstance* instance);
  uint32_t GetNumInstances() const { return m_instances.GetLength(); }
  BlendSetupInstance* GetInstance(uint32_t i) const { return m_instances[i]; }

  BlendSetupNode* FindNodeByName(const char* name) const;
  BlendSetupNode* FindNodeByNameId(int32_t nameId) const;
  // Counts over the tree below the root.
  uint32_t GetNumNodes() const;
  uint32_t GetNumConnections() const;
  uint32_t CalcNumStateMachineTransitions() const;
  void RecursiveCollectNodesOfType(uint32_t typeId, MCore::Array<BlendSetupNode*>& out) const;
  void RecursiveCollectTransitionConditionsOfType(uint32_t typeId, MCore::Array<BlendSetupObject*>& out) const;
  void RecursiveOnUpdateAttributes();
  // Every object whose per-instance state is saved (the tree from the root, transitions first).
  void RecursiveCollectObjects(MCore::Array<BlendSetupObject*>& out) const;
  // The first "<prefix><n>" (n = 0, 1, ...) that no node and no excluded name has.
  MCore::String GenerateUniqueNodeName(const char* prefix, const MCore::Array<MCore::String>* excludedNames = nullptr) const;

  // Parameters (owned settings, in parameter order; found by display name, exact text).
  uint32_t GetNumParameters() const { return m_parameters.GetLength(); }
  MCore::AttributeSettings* GetParameter(uint32_t i) const { return m_parameters[i]; }
  int32_t FindParameterIndex(const char* name) const;
  MCore::AttributeSettings* FindParameter(const char* name) const;
  void AddParameter(MCore::AttributeSettings* settings) { m_parameters.Add(settings); }
  bool RemoveParameter(const char* name, bool deleteIt);
  void RemoveParameter(uint32_t index, bool deleteIt);
  void RemoveAllParameters(bool deleteThem);
  void SwapParameters(uint32_t a, uint32_t b);
  void SetParameter(uint32_t index, MCore::AttributeSettings* settings) { m_parameters[index] = settings; }

  // Node groups (owned).
  void AddNodeGroup(BlendSetupNodeGroup* group) { m_nodeGroups.Add(group); }
  uint32_t GetNumNodeGroups() const { return m_nodeGroups.GetLength(); }
  BlendSetupNodeGroup* GetNodeGroup(uint32_t i) const { return m_nodeGroups[i]; }
  BlendSetupNodeGroup* FindNodeGroupByName(const char* name) const;
  int32_t FindNodeGroupIndexByName(const char* name) const;
  BlendSetupNodeGroup* FindNodeGroupByNameId(int32_t nameId) const;
  int32_t FindNodeGroupIndexByNameId(int32_t nameId) const;
  BlendSetupNodeGroup* FindNodeGroupForNode(const BlendSetupNode* node) const;
  void RemoveNodeGroup(uint32_t index, bool deleteIt);
  void RemoveAllNodeGroups(bool deleteThem);

  // Parameter groups (owned).
  uint32_t GetNumParameterGroups() const { return m_parameterGroups.GetLength(); }
  ParameterGroup* GetParameterGroup(uint32_t i) const { return m_parameterGroups[i]; }
  ParameterGroup* FindParameterGroupByName(const char* name) const;
  int32_t FindParameterGroupIndexByName(const char* name) const;
  int32_t FindParameterGroupIndex(const ParameterGroup* group) const;
  ParameterGroup* FindParameterGroupForParameter(uint32_t parameterIndex) const;
  void OnParameterRemoved(uint32_t parameterIndex);
  void AddParameterGroup(ParameterGroup* group) { m_parameterGroups.Add(group); }
  void InsertParameterGroup(uint32_t index, ParameterGroup* group) { m_parameterGroups.Insert(index, group); }
  void RemoveParameterGroup(uint32_t index, bool deleteIt);
  void RemoveAllParameterGroups(bool deleteThem);

  GameControllerSettings& GetGameControllerSettings() { return *m_gameControllerSettings; }

 private:
  MCore::Array<MCore::AttributeSettings*> m_parameters{550};
  MCore::Array<BlendSetupNodeGroup*> m_nodeGroups{550};
  MCore::Array<ParameterGroup*> m_parameterGroups{550};
  MCore::Array<BlendSetupObject*> m_objects{550};
  MCore::Array<BlendSetupNode*> m_nodes{550};
  MCore::Array<BlendSetupInstance*> m_instances{550};
  MCore::String m_name;
  MCore::String m_fileName;
  MCore::String m_description;
  BlendSetupNode* m_root = nullptr;
  GameControllerSettings* m_gameControllerSettings = nullptr;
  uint32_t m_id = 0;
  uint8_t m_registered = 1;
};

}  // namespace AnimKit
