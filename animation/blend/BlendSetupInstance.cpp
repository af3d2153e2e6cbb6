/*
 * Runs a blend setup for one actor instance. Construction makes the tables, the parameter values
 * and the node records, then enters the entry states; after that Update walks the nodes from the
 * start node and Evaluate fetches the pose. The flag words tie the passes together: Update clears
 * them, and nodes set bits in them to avoid doing the same work twice. Records and flags share the
 * object index, so both tables must change together. A nested instance borrows its parameter
 * values and must not delete them.
 */
#include "animation/blend/BlendSetupInstance.h"

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/attributes/Attribute.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/mcore/Log.h"
#include "animation/motion/EventManager.h"
#include "animation/recorder/Recorder.h"

namespace AnimKit {
using namespace MCore;

namespace {

// Only the state machine type answers the state machine's type id.
BlendSetupStateMachine* AsStateMachine(BlendSetupNode* node) {
  return node && node->GetType() == BlendSetupNode::TYPE_STATEMACHINE ? static_cast<BlendSetupStateMachine*>(node)
                                                                      : nullptr;
}

}  // namespace

// --- Creation ----------------------------------------------------------------------------------

BlendSetupInstance* BlendSetupInstance::Create(BlendSetup* blendSetup, ActorInstance* actorInstance, MotionSet* motionSet,
                                               const StartInfo* startInfo) {
  if (!blendSetup) {
    LogError("AnimKit::BlendSetupInstance::Create() - No blend setup given.");
    return nullptr;
  }
  // The constructor calls the start node or the root without a check, so a null one has to be
  // turned away here.
  if (startInfo ? !startInfo->startNode : !blendSetup->GetRootStateMachine()) {
    LogError("AnimKit::BlendSetupInstance::Create() - Blend setup '%s' has no %s; no instance is created.",
             blendSetup->GetName(), startInfo ? "start node" : "root state machine");
    return nullptr;
  }
  return new BlendSetupInstance(blendSetup, actorInstance, motionSet, startInfo);
}

BlendSetupInstance::BlendSetupInstance(BlendSetup* blendSetup, ActorInstance* actorInstance, MotionSet* motionSet,
                                       const StartInfo* startInfo)
    : m_blendSetup(blendSetup), m_actorInstance(actorInstance), m_motionSet(motionSet) {
  m_blendSetup->AddInstance(this);
  if (startInfo) {
    // Set before InitParameterValues runs: the outer instance decides there whether values are
    // shared or cloned.
    m_startNode = startInfo->startNode;
    m_outerInstance = startInfo->outerInstance;
    m_excludedNode = startInfo->excludedNode;
  }
  // Until a node evaluates into it, the pose is the actor instance's own.
  if (m_actorInstance) {
    m_outputPose.InitFromActorInstance(m_actorInstance);
  }
  // The slots must exist before any node makes its record, because SetUniqueData deletes a record
  // that has no slot.
  InitUniqueDataTables();
  if (BlendSetupManager* manager = GetBlendSetupManager()) {
    manager->AddInstance(this);
  }
  InitParameterValues();
  if (startInfo) {
    m_startNode->RecursiveUpdateUniqueData(this);
    m_startNode->InitForInstance(this);
    if (BlendSetupNode* parent = m_startNode->GetParentNode()) {
      for (uint32_t i = 0; i < parent->GetNumChildNodes(); ++i) {
        BlendSetupNode* sibling = parent->GetChildNode(i);
        // With children A (start), B and C (excluded), only B is set up here: A was done above,
        // and C gets no record from this loop.
        if (sibling != m_startNode && sibling != m_excludedNode) {
          sibling->RecursiveUpdateUniqueData(this);
          sibling->InitForInstance(this);
        }
      }
    }
  } else {
    BlendSetupNode* root = m_blendSetup->GetRootStateMachine();
    // The root gets its own record first, then the whole tree below it, so that all these records
    // exist when the root's InitForInstance runs.
    root->UpdateUniqueData(this);
    for (uint32_t i = 0; i < root->GetNumChildNodes(); ++i) {
      root->GetChildNode(i)->RecursiveUpdateUniqueData(this);
    }
    root->InitForInstance(this);
  }
  if (BlendSetupNode* start = GetStartNode()) {
    start->RecursiveInitForInstance(this);
    // Comes last, since entering a state writes to records, as the exit node's OnStateEntering
    // does.
    ActivateEntryStates(start);
  }
}

BlendSetupInstance::~BlendSetupInstance() {
  // With auto-unregister switched off, the manager is not told, and taking the instance off its
  // list is up to the caller.
  if (m_registered) {
    if (BlendSetupManager* manager = GetBlendSetupManager()) {
      manager->RemoveInstance(this, false);
    }
  }
  // A recording must not sample or restore this instance after it is gone.
  if (Recorder* recorder = GetRecorder()) {
    recorder->RemoveBlendSetupInstance(this);
  }
  RemoveAllUniqueData(true);
  // A nested instance holds pointers to the outer instance's values; it drops only its own array,
  // below.
  if (!m_outerInstance) {
    RemoveAllParameterValues(true);
  }
  m_parameterValues.Free();
  RemoveAllEventHandlers(true);
  // Null once OnBlendSetupDestroyed has run, which keeps this from calling into a setup that is
  // gone.
  if (m_blendSetup) {
    m_blendSetup->RemoveInstance(this);
  }
}

void BlendSetupInstance::OnBlendSetupDestroyed() {
  // The parameter values are clones and stay until the destructor. With the setup and start node
  // cleared, GetStartNode answers null, and Update, Evaluate and the other calls that begin there
  // do nothing.
  RemoveAllUniqueData(true);
  m_blendSetup = nullptr;
  m_startNode = nullptr;
  m_excludedNode = nullptr;
}

// --- Per frame ---------------------------------------------------------------------------------

BlendSetupNode* BlendSetupInstance::GetStartNode() const {
  // A nested instance's own node wins over the root of its setup.
  if (m_startNode) {
    return m_startNode;
  }
  return m_blendSetup ? m_blendSetup->GetRootStateMachine() : nullptr;
}

void BlendSetupInstance::Update(float timeDelta) {
  BlendSetupNode* start = GetStartNode();
  if (!start) {
    return;
  }
  // Bits left from the last frame would make nodes skip their passes, so this comes before the
  // first one. It also lets the next Evaluate compute a new pose.
  ResetAllFlags();
  // A nested update (from a handler) gives the outer one back its own count, so the outer pass's
  // evaluation copies its values again.
  const uint32_t outerForwards = m_forwardsAtUpdate;
  m_forwardsAtUpdate = GetEventForwardCount();
  const bool outerPass = m_inUpdatePass;
  m_inUpdatePass = true;
  start->Update(this, timeDelta);
  if (NodeUniqueData* d = start->FindUniqueNodeData(this)) {
    // Nothing stands above the start node, so it counts in full. The weights are set before
    // TopDownUpdate carries on downwards from this node.
    d->SetGlobalWeight(1.0f);
    d->SetLocalWeight(1.0f);
  }
  start->TopDownUpdate(this, timeDelta);
  start->PostUpdate(this, timeDelta);
  const Actor* actor = m_actorInstance ? m_actorInstance->GetActor() : nullptr;
  // For an actor without a motion extraction node or a trajectory node every motion's delta is the
  // identity, and so is each copy or blend of identities (for any weight): once the records hold
  // them, the pass would write the same bits again.
  const bool extracts =
      !actor || (actor->GetMotionExtractionNodeIndex() >= 0 && actor->GetTrajectoryNodeIndex() >= 0);
  // The flag starts true, so an actor that extracts nothing skips the pass from its first update.
  // If an actor stops extracting later, the flag is still false: one more pass writes the
  // identities, then the flag turns true and the pass is skipped.
  if (extracts || !m_deltasAreIdentity) {
    start->UpdateMotionExtractionDelta(this);
    m_deltasAreIdentity = !extracts;
  }
  if (m_actorInstance) {
    // The setup is not null here, since OnBlendSetupDestroyed clears it together with the start
    // node. The delta is read from the root's record, not the start node's; without that record,
    // or when the actor lacks either node, the actor instance gets a default Transform and nothing
    // is applied.
    BlendSetupNode* root = m_blendSetup->GetRootStateMachine();
    const NodeUniqueData* rootData = root ? root->FindUniqueNodeData(this) : nullptr;
    if (actor && actor->GetMotionExtractionNodeIndex() >= 0 && actor->GetTrajectoryNodeIndex() >= 0 && rootData) {
      m_actorInstance->SetMotionExtractionDelta(rootData->GetTrajectoryDelta());
      m_actorInstance->ApplyMotionExtractionDelta();
    } else {
      m_actorInstance->SetMotionExtractionDelta(Transform());
    }
  }
  // Runs after the passes, so that weights and event buffers are up to date, and still inside the
  // update pass, because handlers may be called from here.
  TriggerEvents();
  m_inUpdatePass = outerPass;
  // Say the outer update began at count 5 and a nested one at 7. Putting back 5 keeps 7 different
  // from it, so ParametersUnchangedSinceUpdate answers false for the rest of the outer pass.
  if (outerPass) m_forwardsAtUpdate = outerForwards;
}

void BlendSetupInstance::Evaluate() {
  if (BlendSetupNode* start = GetStartNode()) {
    // A node that marks its output, as the exit node does, works once per Update; a second
    // Evaluate without an Update then copies the same pose again.
    start->Output(this);
    start->CopyOutputPose(m_outputPose);
  }
}

void BlendSetupInstance::EvaluateAfterUpdate() {
  const bool outerPass = m_inUpdatePass;
  // The mark lets ParametersUnchangedSinceUpdate answer true during this evaluation. A plain
  // Evaluate outside a pass does not set it, because values may have changed since Update.
  m_inUpdatePass = true;
  Evaluate();
  m_inUpdatePass = outerPass;
}

bool BlendSetupInstance::ParametersUnchangedSinceUpdate() const {
  // Parameter values change only from outside the kit, which the kit calls during a pass only through
  // the event manager's handlers.
  return m_inUpdatePass && GetEventForwardCount() == m_forwardsAtUpdate;
}

void BlendSetupInstance::TriggerEvents() {
  BlendSetupNode* start = GetStartNode();
  NodeUniqueData* d = start ? start->FindUniqueNodeData(this) : nullptr;
  if (!d) {
    return;
  }
  // Weights first, since triggering hands the events out. Only the start node's buffer is used, so
  // events from deeper nodes must have been passed up to it.
  d->GetEventBuffer().UpdateWeights(this);
  d->GetEventBuffer().Trigger();
}

// --- Parameters --------------------------------------------------------------------------------

Attribute* BlendSetupInstance::CloneParameterDefault(uint32_t index) const {
  // Null for an index past the setup's parameters or a parameter without a default, so the value
  // lists may hold null entries. The caller owns the clone.
  const AttributeSettings* s = m_blendSetup && index < m_blendSetup->GetNumParameters() ? m_blendSetup->GetParameter(index) : nullptr;
  const Attribute* def = s ? s->GetDefaultValue() : nullptr;
  return def ? def->Clone() : nullptr;
}

Attribute* BlendSetupInstance::FindParameterValue(const char* name) const {
  const int32_t i = m_blendSetup ? m_blendSetup->FindParameterIndex(name) : -1;
  // The setup can have more parameters than this list has values until the missing ones are added;
  // such a name gives null.
  return i >= 0 && static_cast<uint32_t>(i) < m_parameterValues.GetLength() ? m_parameterValues[static_cast<uint32_t>(i)]
                                                                             : nullptr;
}

void BlendSetupInstance::InitParameterValues() {
  if (m_outerInstance) {
    m_parameterValues.Clear(false);
    const uint32_t n = m_outerInstance->m_blendSetup ? m_outerInstance->m_blendSetup->GetNumParameters() : 0;
    for (uint32_t i = 0; i < n; ++i) {
      // Shares the pointers, not the list: entries added or replaced later in the outer instance
      // show up here only when this runs again. If the outer setup has 3 parameters but the outer
      // instance only 2 values, the third entry is null.
      m_parameterValues.Add(i < m_outerInstance->m_parameterValues.GetLength() ? m_outerInstance->m_parameterValues[i]
                                                                             : nullptr);
    }
    return;
  }
  // The old values are deleted before the list is rebuilt, so pointers taken from
  // GetParameterValue earlier are no longer valid.
  RemoveAllParameterValues(true);
  const uint32_t n = m_blendSetup ? m_blendSetup->GetNumParameters() : 0;
  m_parameterValues.Reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    m_parameterValues.Add(CloneParameterDefault(i));
  }
}

void BlendSetupInstance::AddMissingParameterValues() {
  const uint32_t n = m_blendSetup ? m_blendSetup->GetNumParameters() : 0;
  // Begins at the current length, so existing values stay as they are: with 2 values and 5
  // parameters, indices 2, 3 and 4 are added.
  for (uint32_t i = m_parameterValues.GetLength(); i < n; ++i) {
    m_parameterValues.Add(CloneParameterDefault(i));
  }
}

void BlendSetupInstance::AddParameterValue() {
  const uint32_t n = m_blendSetup ? m_blendSetup->GetNumParameters() : 0;
  // Clones the default of the setup's last parameter, so the setup must have the new parameter
  // before this is called.
  m_parameterValues.Add(n ? CloneParameterDefault(n - 1) : nullptr);
}

// The setup must already hold the new parameter at this index, because the default is read from
// there.
void BlendSetupInstance::InsertParameterValue(uint32_t index) { m_parameterValues.Insert(index, CloneParameterDefault(index)); }

void BlendSetupInstance::ResetParameterValue(uint32_t index) {
  if (!m_outerInstance) {
    delete m_parameterValues[index];
  }
  m_parameterValues[index] = CloneParameterDefault(index);
}

void BlendSetupInstance::RemoveParameterValue(uint32_t index, bool deleteIt) {
  // For a nested instance deleteIt has no effect: the value belongs to the outer one, and only the
  // entry goes.
  if (deleteIt && !m_outerInstance) {
    delete m_parameterValues[index];
  }
  m_parameterValues.Remove(index);
}

void BlendSetupInstance::RemoveAllParameterValues(bool deleteThem) {
  if (deleteThem && !m_outerInstance) {
    for (Attribute* a : m_parameterValues) {
      delete a;
    }
  }
  m_parameterValues.Clear(true);
}

void BlendSetupInstance::SwapParameterValues(uint32_t a, uint32_t b) {
  Attribute* t = m_parameterValues[a];
  m_parameterValues[a] = m_parameterValues[b];
  m_parameterValues[b] = t;
}

// --- Records and flags -------------------------------------------------------------------------

namespace {

int32_t IndexOf(const BlendSetupObject* object) { return object ? object->GetObjectIndex() : -1; }

}  // namespace

void BlendSetupInstance::SetUniqueData(BlendSetupUniqueData* record) {
  const int32_t i = record ? IndexOf(record->GetObject()) : -1;
  // Takes ownership either way: the record ends up in its slot or is deleted here.
  if (i < 0 || static_cast<uint32_t>(i) >= m_uniqueData.GetLength()) {
    delete record;  // no slot to hold it: the object is not part of this instance's setup
    return;
  }
  BlendSetupUniqueData*& slot = m_uniqueData[static_cast<uint32_t>(i)];
  // Storing the same record again must not delete it, or the slot would point to freed memory.
  if (slot != record) {
    delete slot;
  }
  slot = record;
}

void BlendSetupInstance::InitUniqueDataTables() {
  // Old records go before the resize, while the table still reaches all of them.
  RemoveAllUniqueData(true);
  const uint32_t n = m_blendSetup ? m_blendSetup->GetNumObjects() : 0;
  m_uniqueData.Resize(n);
  m_flags.Resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    m_uniqueData[i] = nullptr;
    m_flags[i] = 0;
  }
}

void BlendSetupInstance::OnObjectAdded() {
  // Appends to both tables, which fits an object whose index equals their old length.
  m_uniqueData.Add(nullptr);
  m_flags.Add(0);
}

void BlendSetupInstance::RemoveUniqueDataSlot(BlendSetupUniqueData* record, bool deleteIt) {
  const int32_t i = record ? IndexOf(record->GetObject()) : -1;
  // Acts only while the slot still holds this very record. If another has taken its place, nothing
  // is removed, and the given record is not deleted even with deleteIt.
  if (i >= 0 && static_cast<uint32_t>(i) < m_uniqueData.GetLength() && m_uniqueData[static_cast<uint32_t>(i)] == record) {
    RemoveUniqueDataSlot(static_cast<uint32_t>(i), deleteIt);
  }
}

void BlendSetupInstance::RemoveUniqueDataSlot(uint32_t objectIndex, bool deleteIt) {
  if (objectIndex < m_uniqueData.GetLength()) {
    if (deleteIt) {
      delete m_uniqueData[objectIndex];
    }
    m_uniqueData.Remove(objectIndex);
  }
  // The flag word goes with the record, or later objects would read a neighbour's bits.
  if (objectIndex < m_flags.GetLength()) {
    m_flags.Remove(objectIndex);
  }
}

void BlendSetupInstance::RemoveAllUniqueData(bool deleteThem) {
  if (deleteThem) {
    for (BlendSetupUniqueData* d : m_uniqueData) {
      delete d;
    }
  }
  // The slots stay, empty, so that objects find their records again on their next update.
  for (BlendSetupUniqueData*& d : m_uniqueData) {
    d = nullptr;
  }
}

void BlendSetupInstance::RecursiveUpdateUniqueData() {
  if (BlendSetupNode* start = GetStartNode()) {
    start->RecursiveUpdateUniqueData(this);
  }
}

void BlendSetupInstance::ClearFlags(uint32_t mask) {
  for (uint32_t& f : m_flags) {
    // Clears the mask's bits and keeps the others: binary 0111 with mask 0010 becomes 0101.
    f &= ~mask;
  }
}

void BlendSetupInstance::ClearNodeFlags(uint32_t mask) {
  if (!m_blendSetup) {
    return;
  }
  // Touches the words of node objects only; ClearFlags covers every object of the setup.
  for (uint32_t i = 0; i < m_blendSetup->GetNumNodeObjects(); ++i) {
    DisableObjectFlags(m_blendSetup->GetNode(i), mask);
  }
}

void BlendSetupInstance::ResetAllFlags() {
  for (uint32_t& f : m_flags) {
    f = 0;
  }
}

void BlendSetupInstance::ResetUniqueDataFlagsRecursive(uint32_t mask) {
  if (BlendSetupNode* root = m_blendSetup ? m_blendSetup->GetRootStateMachine() : nullptr) {
    // Starts at the root, and each node decides how far the clearing goes. The exit node, for one,
    // extends it to its source state.
    root->ResetUniqueDataFlagsRecursive(this, mask);
  }
}

// --- States ------------------------------------------------------------------------------------

bool BlendSetupInstance::SwitchToNamedState(const char* stateName, bool transition) {
  BlendSetupNode* node = m_blendSetup ? m_blendSetup->FindNodeByName(stateName) : nullptr;
  if (!node) {
    return false;
  }
  BlendSetupStateMachine* machine = AsStateMachine(node->GetParentNode());
  // Refuses before anything is switched, so a failed call leaves the machines above as they were.
  if (!machine || machine->IsTransitioning(this)) {
    return false;
  }
  // The machines above become active first; their own answer does not matter here.
  if (AsStateMachine(machine->GetParentNode())) {
    // For root > Move > Run, asking for Run first calls this with Move, which switches the root;
    // the root has no machine above it, so the recursion ends, and then Move switches to Run.
    SwitchToNamedState(machine->GetName(), transition);
  }
  if (transition) {
    machine->TransitionToState(this, node);
  } else {
    machine->SwitchToState(this, node);
  }
  // True means the request went to the state's own machine, not that a transition has finished.
  return true;
}

bool BlendSetupInstance::ActivateState(const char* stateName) { return SwitchToNamedState(stateName, false); }

bool BlendSetupInstance::TransitionToState(const char* stateName) { return SwitchToNamedState(stateName, true); }

void BlendSetupInstance::ActivateEntryStates(BlendSetupNode* node) {
  if (!node) {
    return;
  }
  // Follows the chain of entry states: if A enters B and B, itself a machine, enters leaf C, then
  // A switches to B and B to C. A machine without an entry state ends the walk. States that are
  // not entries are left alone.
  while (BlendSetupStateMachine* machine = AsStateMachine(node)) {
    BlendSetupNode* entry = machine->GetEntryState();
    if (!entry) {
      return;
    }
    machine->SwitchToState(this, entry);
    node = entry;
  }
  // The node is no state machine here, but machines may sit among its children, and each of them
  // needs its entry state too.
  for (uint32_t i = 0; i < node->GetNumChildNodes(); ++i) {
    ActivateEntryStates(node->GetChildNode(i));
  }
}

void BlendSetupInstance::ResetAllStateMachines() { ResetStateMachines(GetStartNode()); }

void BlendSetupInstance::ResetStateMachines(BlendSetupNode* node) {
  if (!node) {
    return;
  }
  if (BlendSetupStateMachine* machine = AsStateMachine(node)) {
    // Leaves the machine without a current state. Unlike ActivateEntryStates, the walk then goes
    // through every child, active or not.
    machine->SwitchToState(this, nullptr);
  }
  for (uint32_t i = 0; i < node->GetNumChildNodes(); ++i) {
    ResetStateMachines(node->GetChildNode(i));
  }
}

void BlendSetupInstance::CollectActiveNodes(Array<BlendSetupNode*>& out, uint32_t typeId) {
  out.Clear(false);
  if (BlendSetupNode* root = m_blendSetup ? m_blendSetup->GetRootStateMachine() : nullptr) {
    root->RecursiveCollectActiveNodes(this, out, typeId);
  }
}

void BlendSetupInstance::RecursiveInitForInstance() {
  if (BlendSetupNode* start = GetStartNode()) {
    start->RecursiveInitForInstance(this);
  }
}

ActorInstance* BlendSetupInstance::GetParentActorInstance(uint32_t level) const {
  ActorInstance* a = m_actorInstance;
  // Stops at the end of the attachment chain: level 2 for an actor instance attached to an
  // unattached one gives null.
  for (uint32_t i = 0; i < level && a; ++i) {
    a = a->GetAttachedTo();
  }
  return a;
}

// --- Motion set --------------------------------------------------------------------------------

void BlendSetupInstance::SetMotionSet(MotionSet* motionSet) {
  // Stored before the nodes are told, so that GetMotionSet already gives the new set during their
  // callbacks.
  m_motionSet = motionSet;
  if (BlendSetupNode* start = GetStartNode()) {
    start->RecursiveOnChangeMotionSet(this, motionSet);
  }
}

void BlendSetupInstance::PreloadMotions() {
  if (BlendSetupNode* start = GetStartNode()) {
    start->RecursivePreloadMotions(this);
  }
}

// --- Event handlers ----------------------------------------------------------------------------

int32_t BlendSetupInstance::FindEventHandlerIndex(const BlendSetupInstanceEventHandler* handler) const {
  // The cast only fits the array's element type; the handler is looked up by address and not
  // changed.
  return m_eventHandlers.Find(const_cast<BlendSetupInstanceEventHandler*>(handler));
}

bool BlendSetupInstance::RemoveEventHandler(BlendSetupInstanceEventHandler* handler, bool deleteIt) {
  const int32_t i = FindEventHandlerIndex(handler);
  // An unknown handler is not deleted, even with deleteIt. When one is removed without deleteIt,
  // ownership goes back to the caller.
  if (i < 0) {
    return false;
  }
  RemoveEventHandler(static_cast<uint32_t>(i), deleteIt);
  return true;
}

void BlendSetupInstance::RemoveEventHandler(uint32_t index, bool deleteIt) {
  BlendSetupInstanceEventHandler* h = m_eventHandlers[index];
  // Taken off the list before it is deleted, so the list does not hold a dying handler while its
  // destructor runs.
  m_eventHandlers.Remove(index);
  if (deleteIt) {
    delete h;
  }
}

void BlendSetupInstance::RemoveAllEventHandlers(bool deleteThem) {
  if (deleteThem) {
    for (BlendSetupInstanceEventHandler* h : m_eventHandlers) {
      delete h;
    }
  }
  m_eventHandlers.Clear(true);
}

void BlendSetupInstance::OnStateEntered(BlendSetupObject* s) {
  // The loop fixes its count at the start: if one of two handlers adds a third during the call,
  // the third first hears of the next event. The length is also checked at each step, so a removal
  // cannot push it past the end.
  ForEachHandler([&](BlendSetupInstanceEventHandler* h) { h->OnStateEntered(this, s); });
}
void BlendSetupInstance::OnStateEntering(BlendSetupObject* s) {
  ForEachHandler([&](BlendSetupInstanceEventHandler* h) { h->OnStateEntering(this, s); });
}
void BlendSetupInstance::OnStateExiting(BlendSetupObject* s) {
  ForEachHandler([&](BlendSetupInstanceEventHandler* h) { h->OnStateExiting(this, s); });
}
void BlendSetupInstance::OnStateExited(BlendSetupObject* s) {
  ForEachHandler([&](BlendSetupInstanceEventHandler* h) { h->OnStateExited(this, s); });
}
void BlendSetupInstance::OnTransitionStarted(BlendSetupObject* t) {
  // The transition is passed on unchecked, so a null one reaches the handlers as null.
  ForEachHandler([&](BlendSetupInstanceEventHandler* h) { h->OnTransitionStarted(this, t); });
}
void BlendSetupInstance::OnTransitionEnded(BlendSetupObject* t) {
  ForEachHandler([&](BlendSetupInstanceEventHandler* h) { h->OnTransitionEnded(this, t); });
}

}  // namespace AnimKit
