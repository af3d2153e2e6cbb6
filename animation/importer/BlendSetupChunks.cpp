/*
 * Turns chunks 400 to 406 of a blend setup file into nodes, transitions, connections, parameters,
 * groups and controller presets of the BlendSetup held in the import parameters. Chunk 400 appends
 * one entry per node to a shared node list; chunks 401, 402 and 404 look up their node indices in
 * that list, so the node chunks must be processed first. Counts are checked against the bytes left
 * before anything is sized by them. Objects of unknown type are stepped over with a warning, while
 * short or inconsistent data makes Process return false. What was built before such a failure is
 * not rolled back here.
 */
#include "animation/importer/BlendSetupChunks.h"

#include "animation/attributes/Attribute.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/attributes/ParameterGroup.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupDefaultTransition.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendSetupTransitionCondition.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeFinalNode.h"
#include "animation/importer/ChunkReader.h"
#include "animation/mcore/Log.h"

namespace AnimKit {
using namespace MCore;

namespace {

const char* YesNo(bool v) { return v ? "Yes" : "No"; }

BlendSetup* SetupOf(const ImportParameters& params) { return static_cast<BlendSetup*>(params.blendSetup); }

// The list is the link between the node chunks and the chunks that refer to nodes by index.
// Callers test for null and then treat the nodes as unresolved.
BlendSetupNodeList* NodeListOf(const ImportParameters& params) {
  return static_cast<BlendSetupNodeList*>(FindSharedData(params.sharedData, BlendSetupNodeList::TYPE_ID));
}

// Null when there is no manager, so callers must check it before creating or skipping objects.
BlendSetupObjectFactory* ObjectFactory() {
  BlendSetupManager* manager = GetBlendSetupManager();
  return manager ? manager->GetObjectFactory() : nullptr;
}

// A count read from the file is believed only when that many records of 'minBytes' each can
// still follow; otherwise the file ends here, before anything is allocated for it.
bool CountFits(Stream* stream, uint32_t count, uint32_t minBytes, const char* what) {
  // The product is taken in 64 bits because a large count would wrap in 32: 0x40000000 records of
  // 4 bytes come to 2^32, which would wrap to 0 and pass. A count of zero always fits.
  if (static_cast<uint64_t>(count) * minBytes > stream->GetBytesLeft()) {
    LogError("AnimKit::Importer - the blend setup file declares %u %s, more than the %u bytes left can hold", count,
             what, stream->GetBytesLeft());
    return false;
  }
  return true;
}

// Reads one 32-bit value in the file's byte order; an endianType of 1 is what switches RecordView
// to its other order. On a short read 'out' keeps the value the caller gave it.
bool ReadU32(Stream* stream, const ImportParameters& params, uint32_t& out) {
  uint8_t raw[4];
  if (!stream->ReadExact(raw, 4)) {
    return false;
  }
  out = RecordView(raw, params.endianType == 1).U32(0);
  return true;
}

// The 36-byte record that introduces nodes (version 1), transitions and conditions.
struct ObjectRecord {
  uint32_t typeId = 0;
  // -1 stands for no parent; chunk 400 takes such a node as a candidate for the root state
  // machine.
  int32_t parentIndex = -1;
  uint32_t version = 0;
  // Counts only the custom data, not the attribute records that come before it in the stream.
  uint32_t customDataSize = 0;
  uint32_t numChildren = 0;
  uint32_t numAttributes = 0;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t color = 0;
  uint8_t flags = 0;
};

// Both layouts agree up to byte 32. With a colour, the colour takes bytes 32 to 35 and moves the
// flags to byte 36; without one, the flags sit at byte 32. The flags are followed by three bytes
// that are consumed but not looked at, which keeps the stream aligned with the next item.
bool ReadObjectRecord(Stream* stream, const ImportParameters& params, bool withColor, ObjectRecord& out) {
  uint8_t raw[40];
  const uint32_t size = withColor ? 40 : 36;
  if (!stream->ReadExact(raw, size)) {
    return false;
  }
  const RecordView r(raw, params.endianType == 1);
  out.typeId = r.U32(0);
  out.parentIndex = r.I32(4);
  out.version = r.U32(8);
  out.customDataSize = r.U32(12);
  out.numChildren = r.U32(16);
  out.numAttributes = r.U32(20);
  out.x = r.I32(24);
  out.y = r.I32(28);
  out.color = withColor ? r.U32(32) : 0;
  out.flags = r.U8(withColor ? 36 : 32);
  return true;
}

// Reads the attribute records and the custom data of an object; afterwards the stream stands at
// the end of the declared custom data, whatever the type's reader took.
bool ReadObjectData(Stream* stream, const ImportParameters& params, BlendSetupObject* object, const ObjectRecord& rec) {
  // Attributes come first in the stream, so they must be read before the start of the custom data
  // can be noted.
  if (!object->ReadAttributes(*stream, rec.numAttributes, rec.version, params.endianType)) {
    return false;
  }
  const uint32_t start = stream->GetPos();
  // Checked before the type's reader runs, so a declared size beyond the end of the file fails
  // early and the end position used below lies within the stream.
  if (rec.customDataSize > stream->GetBytesLeft()) {
    return false;
  }
  if (!object->ReadCustomData(*stream, rec.version, params.endianType)) {
    return false;
  }
  // The declared size decides where the next item starts. With custom data starting at 1000 and a
  // size of 24, a reader that stops at 1020 is moved on to 1024, and one that ran to 1030 is moved
  // back.
  return stream->Seek(start + rec.customDataSize);
}

// Skips the attribute records and custom data of an object nothing was made for.
bool SkipObjectData(Stream* stream, const ImportParameters& params, const ObjectRecord& rec) {
  // Keeps the stream in step when a type is unknown, so the items after it can still be read. It
  // needs at least one registered object to act as the skipper; without one it returns false and
  // the import of the chunk fails.
  BlendSetupObjectFactory* factory = ObjectFactory();
  // Any prototype can skip stored attribute records: they carry their own sizes.
  BlendSetupObject* skipper = factory && factory->GetNumRegisteredObjects() > 0 ? factory->GetRegisteredObject(0) : nullptr;
  if (!skipper || !skipper->SkipAttributes(*stream, rec.numAttributes, rec.version, params.endianType)) {
    return false;
  }
  // The size is compared with the bytes left before moving, so a damaged size cannot carry the
  // stream past its end.
  return rec.customDataSize <= stream->GetBytesLeft() && stream->Forward(rec.customDataSize);
}

// --- 400: one node -----------------------------------------------------------------------------

class ChunkProcessorXBSNode : public ChunkProcessor {
 public:
  // Version 2 differs from version 1 in two ways: its record carries a colour, and the node is
  // told that its parameters changed once it is loaded.
  explicit ChunkProcessorXBSNode(uint32_t version) : ChunkProcessor(400, version) {}
  // The stream holds the record, the name, the attributes and then the custom data. The node is
  // created and linked to its parent between the name and the attributes, and it is initialised
  // only after all its data has been read.
  bool Process(Stream* stream, ImportParameters& params) override {
    const bool v2 = GetVersion() == 2;
    ObjectRecord rec;
    if (!ReadObjectRecord(stream, params, v2, rec)) {
      return false;
    }
    const char* nameField = ReadStringField(stream, params);
    if (!nameField) {
      return false;
    }
    const String name(nameField);
    if (GetLogging()) {
      LogDetailedInfo("- Blend Node:");
      LogDetailedInfo("  + Name            = %s", name.AsChar());
      LogDetailedInfo("  + Parent index    = %d", rec.parentIndex);
      LogDetailedInfo("  + Type            = %d", static_cast<int>(rec.typeId));
      LogDetailedInfo("  + Version         = %d", static_cast<int>(rec.version));
      LogDetailedInfo("  + Num data bytes  = %d", static_cast<int>(rec.customDataSize));
      LogDetailedInfo("  + Num child nodes = %d", static_cast<int>(rec.numChildren));
      LogDetailedInfo("  + Num attributes  = %d", static_cast<int>(rec.numAttributes));
      if (v2) {
        // The colour is split into bits 16-23, 8-15 and 0-7, so 0x00FF8000 is logged as 255, 128,
        // 0.
        LogDetailedInfo("  + Visualize Color = %d, %d, %d", static_cast<int>((rec.color >> 16) & 0xFF),
                        static_cast<int>((rec.color >> 8) & 0xFF), static_cast<int>(rec.color & 0xFF));
      }
      LogDetailedInfo("  + Visual pos      = (%d, %d)", rec.x, rec.y);
      LogDetailedInfo("  + Collapsed       = %s", YesNo(rec.flags & 1));
      LogDetailedInfo("  + Visualized      = %s", YesNo(rec.flags & 2));
      LogDetailedInfo("  + Disabled        = %s", YesNo(rec.flags & 4));
      LogDetailedInfo("  + Virtual FinalOut= %s", YesNo(rec.flags & 8));
    }
    BlendSetup* setup = SetupOf(params);
    BlendSetupNodeList* list = NodeListOf(params);
    BlendSetupObjectFactory* factory = ObjectFactory();
    BlendSetupObject* object = factory ? factory->CreateObjectByTypeID(setup, rec.typeId) : nullptr;
    // The factory also makes transitions and conditions, so an id from the file may name an object
    // that is not a node. It is dropped here because the cast to BlendSetupNode below would be
    // invalid for it.
    if (object && object->GetBaseType() != BlendSetupObject::BASETYPE_NODE) {
      delete object;
      object = nullptr;
    }
    if (!object || !list) {
      LogWarning("Cannot load and instantiate blend setup node with id '%i' as the id is unknown. Blend setup node will "
                 "be skipped.",
                 static_cast<int>(rec.typeId));
      if (list) {
        // The empty entry keeps list positions equal to the file's node numbers. If node 2 is
        // unknown, node 3 must still land at position 3, or every later index would point at the
        // wrong node.
        list->nodes.Add(nullptr);
      }
      return SkipObjectData(stream, params, rec);
    }
    auto* node = static_cast<BlendSetupNode*>(object);
    node->SetName(name.AsChar());
    // The disabled flag is applied only to nodes that support it; for others it is ignored.
    if (node->GetSupportsDisable()) {
      node->SetIsDisabled((rec.flags & 4) != 0);
    }
    // Taken before the node is added, so it is the node's own index.
    const int64_t self = list->nodes.GetLength();
    list->nodes.Add(node);
    // A parent must have been loaded earlier. For the node at index 5 the parents 0 to 4 are
    // accepted, while 5 itself and anything above are refused, which rules out cycles. The entry
    // found may still be null if that parent was of an unknown type.
    BlendSetupNode* parent = rec.parentIndex >= 0 && rec.parentIndex < self ? list->Get(rec.parentIndex) : nullptr;
    if (parent && parent->CanHaveChildren()) {
      // The link is set on both sides, in the parent's child list and in the node's parent
      // pointer; keep the two calls together.
      parent->AddChildNode(node);
      node->SetParentNode(parent);
      // Only a blend tree has a final node. It is recognised by the child's type, whereas the
      // virtual final node is marked by flag 8 and may be a child of another type.
      if (parent->GetType() == BlendTree::TYPE_ID) {
        auto* tree = static_cast<BlendTree*>(parent);
        if (node->GetType() == BlendTreeFinalNode::TYPE_ID) {
          tree->SetFinalNode(node);
        }
        if (rec.flags & 8) {
          tree->SetVirtualFinalNode(node);
        }
      }
    } else if (rec.parentIndex == -1 && !setup->GetRootStateMachine()) {
      setup->SetRootStateMachine(node);
    } else {
      // A second root, or a parent that is not an earlier node able to hold children.
      LogWarning("Blend setup already contains a root state machine. Skipping additional root state machines.");
    }
    if (!ReadObjectData(stream, params, node, rec)) {
      return false;
    }
    // Must stay after ReadObjectData, so that initialisation sees the loaded attributes and custom
    // data rather than the defaults.
    node->InitAfterLoading(setup);
    if (v2) {
      node->OnParametersChanged();
    }
    return true;
  }
};

// --- 401: the transitions of one state machine -------------------------------------------------

class ChunkProcessorXBSStateTransitions : public ChunkProcessor {
 public:
  ChunkProcessorXBSStateTransitions() : ChunkProcessor(401, 1) {}
  // The chunk starts with the number of transitions and the index of the state machine that
  // receives them. Each transition is followed directly by its own conditions, so there is no way
  // to reach the next one without reading or skipping all of them.
  bool Process(Stream* stream, ImportParameters& params) override {
    uint32_t count = 0;
    uint32_t machineIndex = 0;
    if (!ReadU32(stream, params, count) || !ReadU32(stream, params, machineIndex)) {
      return false;
    }
    BlendSetupNodeList* list = NodeListOf(params);
    BlendSetupNode* node = list ? list->Get(static_cast<int32_t>(machineIndex)) : nullptr;
    // Null if the index does not resolve or names another kind of node. The loop still runs then,
    // and each transition is skipped, so the stream ends up where the next chunk expects it.
    BlendSetupStateMachine* machine =
        node && node->GetType() == BlendSetupStateMachine::TYPE_ID ? static_cast<BlendSetupStateMachine*>(node) : nullptr;
    if (GetLogging()) {
      LogDetailedInfo("- Num transitions for state machine '%s' = %d", machine ? machine->GetName() : "",
                      static_cast<int>(count));
    }
    // A transition takes at least 28 + 36 = 64 bytes. With 1000 bytes left, 15 transitions (960
    // bytes) are accepted and 16 (1024 bytes) are refused.
    if (!CountFits(stream, count, 28 + 36, "transitions")) {
      return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      if (!ReadTransition(stream, params, list, machine)) {
        return false;
      }
    }
    return true;
  }

 private:
  // Returns true for a transition that was skipped as well as for one that was loaded; false means
  // that the stream can no longer be followed and ends the whole chunk.
  bool ReadTransition(Stream* stream, ImportParameters& params, BlendSetupNodeList* list,
                      BlendSetupStateMachine* machine) {
    uint8_t raw[28];
    ObjectRecord rec;
    // The 28 bytes special to transitions come before the common object record: source at 0,
    // target at 4, four layout values from 8 to 23 and the number of conditions at 24.
    if (!stream->ReadExact(raw, 28) || !ReadObjectRecord(stream, params, false, rec)) {
      return false;
    }
    const RecordView t(raw, params.endianType == 1);
    const int32_t source = t.I32(0);
    const int32_t target = t.I32(4);
    const uint32_t numConditions = t.U32(24);
    if (GetLogging()) {
      LogDetailedInfo("- State Transition Node:");
      LogDetailedInfo("  + Type            = %d", static_cast<int>(rec.typeId));
      LogDetailedInfo("  + Version         = %d", static_cast<int>(rec.version));
      LogDetailedInfo("  + Num data bytes  = %d", static_cast<int>(rec.customDataSize));
      LogDetailedInfo("  + Num attributes  = %d", static_cast<int>(rec.numAttributes));
      LogDetailedInfo("  + Num conditions  = %d", static_cast<int>(numConditions));
      LogDetailedInfo("  + Source node     = %d", source);
      LogDetailedInfo("  + Dest node       = %d", target);
    }
    BlendSetupObjectFactory* factory = ObjectFactory();
    BlendSetupNode* targetNode = list ? list->Get(target) : nullptr;
    BlendSetupNode* sourceNode = list ? list->Get(source) : nullptr;
    // A transition is made only if both ends can be set. A source of -1 is valid and means a
    // wildcard, so it needs no source node; any other source must resolve, and a target is always
    // required.
    BlendSetupObject* object =
        machine && targetNode && (source == -1 || sourceNode) && factory
            ? factory->CreateObjectByTypeID(SetupOf(params), rec.typeId)
            : nullptr;
    // The exact type is tested because the cast below relies on it; other objects the factory may
    // return are deleted and handled as unknown.
    if (object && object->GetType() != BlendSetupDefaultTransition::TYPE_ID) {
      delete object;
      object = nullptr;
    }
    if (!object) {
      LogWarning("Cannot load and instantiate state transition. State transition from %d to %d will be skipped.", source,
                 target);
      // The transition's own data must be passed before the conditions are counted against the
      // bytes left, because the conditions start right after it.
      if (!SkipObjectData(stream, params, rec) || !CountFits(stream, numConditions, 36, "conditions")) {
        return false;
      }
      // Conditions have no meaning without their transition, but each has a record and data of its
      // own that must be stepped over. With two conditions, two records and two data blocks are
      // passed before the next transition begins.
      for (uint32_t c = 0; c < numConditions; ++c) {
        ObjectRecord cond;
        if (!ReadObjectRecord(stream, params, false, cond) || !SkipObjectData(stream, params, cond)) {
          return false;
        }
      }
      return true;
    }
    auto* transition = static_cast<BlendSetupDefaultTransition*>(object);
    // The wildcard switch and the null source go together; both follow from the same test for -1.
    transition->SetWildcard(source == -1);
    transition->SetSourceState(source == -1 ? nullptr : sourceNode);
    transition->SetTargetState(targetNode);
    transition->SetLayout(t.I32(8), t.I32(12), t.I32(16), t.I32(20));
    // The transition joins the machine before its data is read. The error returns below therefore
    // leave it there and must not delete it.
    machine->AddTransition(transition);
    if (!ReadObjectData(stream, params, transition, rec) || !CountFits(stream, numConditions, 36, "conditions")) {
      return false;
    }
    // Comes after CountFits, so that a damaged count cannot ask for a huge reservation.
    transition->ReserveConditions(numConditions);
    for (uint32_t c = 0; c < numConditions; ++c) {
      ObjectRecord cond;
      if (!ReadObjectRecord(stream, params, false, cond)) {
        return false;
      }
      if (GetLogging()) {
        LogDetailedInfo("   - Transition Condition:");
        LogDetailedInfo("     + Type            = %d", static_cast<int>(cond.typeId));
        LogDetailedInfo("     + Version         = %d", static_cast<int>(cond.version));
        LogDetailedInfo("     + Num data bytes  = %d", static_cast<int>(cond.customDataSize));
        LogDetailedInfo("     + Num attributes  = %d", static_cast<int>(cond.numAttributes));
      }
      // No null check is needed for the factory here: the transition exists, and it could only
      // have been made by this factory.
      BlendSetupObject* made = factory->CreateObjectByTypeID(SetupOf(params), cond.typeId);
      // Any condition type is accepted, unlike transitions, so the base type is compared and not
      // the exact type.
      if (made && made->GetBaseType() != BlendSetupObject::BASETYPE_CONDITION) {
        delete made;
        made = nullptr;
      }
      if (!made) {
        // A condition of an unknown type is skipped as an unknown transition is.
        LogWarning("Cannot load and instantiate transition condition with id '%i'. The condition will be skipped.",
                   static_cast<int>(cond.typeId));
        if (!SkipObjectData(stream, params, cond)) {
          return false;
        }
        continue;
      }
      auto* condition = static_cast<BlendSetupTransitionCondition*>(made);
      // Added before its data is read, as the transition was, so a failed read leaves it with the
      // transition.
      transition->AddCondition(condition);
      if (!ReadObjectData(stream, params, condition, cond)) {
        return false;
      }
    }
    return true;
  }
};

// --- 402: connections --------------------------------------------------------------------------

class ChunkProcessorXBSNodeConnections : public ChunkProcessor {
 public:
  ChunkProcessorXBSNodeConnections() : ChunkProcessor(402, 1) {}
  // Connections that cannot be made are dropped one at a time with a warning. Each 12-byte record
  // is read in full before it is judged, so moving on to the next one is enough to stay in step.
  bool Process(Stream* stream, ImportParameters& params) override {
    uint32_t count = 0;
    if (!ReadU32(stream, params, count)) {
      return false;
    }
    if (GetLogging()) {
      LogDetailedInfo("- Num node connections = %d", static_cast<int>(count));
    }
    if (!CountFits(stream, count, 12, "connections")) {
      return false;
    }
    BlendSetupNodeList* list = NodeListOf(params);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t raw[12];
      if (!stream->ReadExact(raw, 12)) {
        return false;
      }
      const RecordView r(raw, params.endianType == 1);
      const uint32_t sourceIndex = r.U32(0);
      const uint32_t targetIndex = r.U32(4);
      // The file stores port ids, which are not positions. They are turned into port indices
      // further down by asking the two nodes.
      const uint16_t sourcePort = r.U16(8);
      const uint16_t targetPort = r.U16(10);
      if (GetLogging()) {
        LogDetailedInfo("  + Connection #%d = From node %d (port id %d) into node %d (port id %d)", static_cast<int>(i),
                        static_cast<int>(sourceIndex), sourcePort, static_cast<int>(targetIndex), targetPort);
      }
      BlendSetupNode* source = list ? list->Get(sourceIndex) : nullptr;
      BlendSetupNode* target = list ? list->Get(targetIndex) : nullptr;
      if (!source || !target) {
        LogWarning("AnimKit::ChunkProcessorXBSNodeConnections() - Connection cannot be created because the source or "
                   "target node is invalid! (sourcePortID=%d targetPortID=%d sourceNode=%d targetNode=%d)",
                   sourcePort, targetPort, static_cast<int>(sourceIndex), static_cast<int>(targetIndex));
        continue;
      }
      const int32_t out = source->FindOutputPortIndex(sourcePort);
      const int32_t in = target->FindInputPortIndex(targetPort);
      // A negative index means that the node has no port with that id. This must be ruled out
      // before the casts to unsigned below, which would turn -1 into 4294967295.
      if (out < 0 || in < 0) {
        LogWarning("AnimKit::ChunkProcessorXBSNodeConnections() - Connection cannot be created because the source or "
                   "target port doesn't exist! (sourcePortID=%d targetPortID=%d sourceNode='%s' targetNode=%s')",
                   sourcePort, targetPort, source->GetName(), target->GetName());
        continue;
      }
      // The connection is held by the node that receives the value, so it is the target that is
      // asked to add it.
      target->AddConnection(source, static_cast<uint32_t>(out), static_cast<uint32_t>(in));
    }
    return true;
  }
};

// --- 403: parameters ---------------------------------------------------------------------------

class ChunkProcessorXBSParameters : public ChunkProcessor {
 public:
  ChunkProcessorXBSParameters() : ChunkProcessor(403, 1) {}
  // Each parameter holds two counts, three texts, its minimum, maximum and default, and then its
  // value names. The type of the three values follows from the interface type, so that has to be
  // known before they can be read.
  bool Process(Stream* stream, ImportParameters& params) override {
    uint32_t count = 0;
    if (!ReadU32(stream, params, count)) {
      return false;
    }
    if (GetLogging()) {
      LogDetailedInfo("- Num parameters = %d", static_cast<int>(count));
    }
    // Two counts, three string fields and three stored values at the least.
    if (!CountFits(stream, count, 8 + 12 + 3, "parameters")) {
      return false;
    }
    BlendSetup* setup = SetupOf(params);
    // The chunk replaces the parameters of the setup and does not add to them. This happens after
    // the count check, so a refused count leaves the existing ones in place.
    setup->RemoveAllParameters(true);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t numNames = 0;
      uint32_t interfaceType = 0;
      if (!ReadU32(stream, params, numNames) || !ReadU32(stream, params, interfaceType)) {
        return false;
      }
      // The order in the file is name, internal name, description. The fields are copied because
      // all three are needed after the last one has been read.
      String texts[3];
      for (String& t : texts) {
        const char* field = ReadStringField(stream, params);
        if (!field) {
          return false;
        }
        t = field;
      }
      auto* settings = new AttributeSettings();
      // The settings belong to the setup from here on, so the error returns below do not delete
      // them.
      setup->AddParameter(settings);
      settings->SetName(texts[0].AsChar());
      // A parameter stored without an internal name gets its visible name for both.
      settings->SetInternalName(texts[1].GetLength() > 0 ? texts[1].AsChar() : texts[0].AsChar());
      settings->SetDescription(texts[2].AsChar());
      settings->SetInterfaceType(interfaceType);
      if (GetLogging()) {
        LogDetailedInfo("- Parameter #%d:", static_cast<int>(i));
        LogDetailedInfo("  + Name           = %s", texts[0].AsChar());
        LogDetailedInfo("  + Internal name  = %s", settings->GetInternalName());
        LogDetailedInfo("  + Description    = %s", texts[2].AsChar());
        LogDetailedInfo("  + Interface type = %d", static_cast<int>(interfaceType));
      }
      const uint32_t type = BlendSetupObject::GetAttributeTypeForInterfaceType(interfaceType);
      AttributeFactory* attributes = GetAttributeFactory();
      Attribute* values[3] = {nullptr, nullptr, nullptr};
      // A type of 0 means that the interface type has no matching attribute type; all three values
      // then stay null.
      for (Attribute*& v : values) {
        v = type && attributes ? attributes->CreateAttributeByType(type) : nullptr;
      }
      if (!values[0] || !values[1] || !values[2]) {
        // The values are not yet in the settings, so they must be freed here. Deleting the null
        // ones has no effect.
        for (Attribute* v : values) {
          delete v;
        }
        LogError("AnimKit::ChunkProcessorXBSParameters::Process() - Failed to convert interface type %d to an "
                 "attribute type.",
                 static_cast<int>(interfaceType));
        // Unlike an unknown node, an unknown value type ends the chunk.
        return false;
      }
      settings->SetMinValue(values[0]);
      settings->SetMaxValue(values[1]);
      settings->SetDefaultValue(values[2]);
      // The values are already in the settings, so a failed read must not delete them. The array
      // order is also the file order: minimum, maximum, default.
      for (Attribute* v : values) {
        if (!v->Read(*stream, params.endianType)) {
          return false;
        }
      }
      // Four bytes is the least a string field can take, the same figure used for the three texts
      // in the count check above.
      if (!CountFits(stream, numNames, 4, "value names")) {
        return false;
      }
      for (uint32_t n = 0; n < numNames; ++n) {
        const char* field = ReadStringField(stream, params);
        if (!field) {
          return false;
        }
        settings->AddComboValue(field);
      }
    }
    return true;
  }
};

// --- 404: node groups --------------------------------------------------------------------------

class ChunkProcessorXBSNodeGroups : public ChunkProcessor {
 public:
  ChunkProcessorXBSNodeGroups() : ChunkProcessor(404, 1) {}
  // Each group is a 24-byte record, a name and a list of node indices. The record has the colour
  // as four floats at 0, the visibility byte at 16 and the number of members at 20.
  bool Process(Stream* stream, ImportParameters& params) override {
    uint32_t count = 0;
    if (!ReadU32(stream, params, count)) {
      return false;
    }
    if (GetLogging()) {
      LogDetailedInfo("- Num Node Groups = %d", static_cast<int>(count));
    }
    if (!CountFits(stream, count, 24 + 4, "node groups")) {
      return false;
    }
    BlendSetupNodeList* list = NodeListOf(params);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t raw[24];
      if (!stream->ReadExact(raw, 24)) {
        return false;
      }
      const RecordView r(raw, params.endianType == 1);
      const char* name = ReadStringField(stream, params);
      const uint32_t numNodes = r.U32(20);
      // The number of members is tested after the name has been read, since the indices follow the
      // name and only the bytes behind it count.
      if (!name || !CountFits(stream, numNodes, 4, "group members")) {
        return false;
      }
      auto* group = new BlendSetupNodeGroup(name);
      SetupOf(params)->AddNodeGroup(group);
      group->SetIsVisible(r.U8(16) != 0 ? 1 : 0);
      group->SetColor(r.F32(0), r.F32(4), r.F32(8), r.F32(12));
      group->SetNumNodes(numNodes);
      if (GetLogging()) {
        LogDetailedInfo("- Node Group #%d:", static_cast<int>(i));
        LogDetailedInfo("  + Name           = %s", group->GetName());
        LogDetailedInfo("  + Color          = (%.2f, %.2f, %.2f, %.2f)", static_cast<double>(r.F32(0)),
                        static_cast<double>(r.F32(4)), static_cast<double>(r.F32(8)), static_cast<double>(r.F32(12)));
        LogDetailedInfo("  + Num Nodes      = %i", static_cast<int>(numNodes));
      }
      for (uint32_t n = 0; n < numNodes; ++n) {
        uint32_t index = 0;
        if (!ReadU32(stream, params, index)) {
          return false;
        }
        // 0xFFFFFFFF marks an empty member and is filtered out before the lookup.
        const BlendSetupNode* node = list && index != 0xFFFFFFFFu ? list->Get(index) : nullptr;
        // The group keeps name ids, not file indices. A member that does not resolve gets -1 but
        // keeps its slot, so the number of members still matches the file.
        group->SetNode(n, node ? node->GetNameId() : -1);
      }
    }
    return true;
  }
};

// --- 405: parameter groups ---------------------------------------------------------------------

class ChunkProcessorXBSParameterGroups : public ChunkProcessor {
 public:
  ChunkProcessorXBSParameterGroups() : ChunkProcessor(405, 1) {}
  bool Process(Stream* stream, ImportParameters& params) override {
    uint32_t count = 0;
    if (!ReadU32(stream, params, count)) {
      return false;
    }
    if (GetLogging()) {
      LogDetailedInfo("- Num Parameter Groups = %d", static_cast<int>(count));
    }
    if (!CountFits(stream, count, 8 + 4, "parameter groups")) {
      return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t raw[8];
      if (!stream->ReadExact(raw, 8)) {
        return false;
      }
      // The number of parameters is in the first four bytes of the 8-byte record; the name and
      // then the indices follow it.
      const uint32_t numParameters = RecordView(raw, params.endianType == 1).U32(0);
      const char* name = ReadStringField(stream, params);
      if (!name || !CountFits(stream, numParameters, 4, "group parameters")) {
        return false;
      }
      auto* group = new ParameterGroup(name);
      SetupOf(params)->AddParameterGroup(group);
      // Sets the size first, because the loop below fills the slots by position.
      group->SetNumParameters(numParameters);
      if (GetLogging()) {
        LogDetailedInfo("- Parameter Group #%d:", static_cast<int>(i));
        LogDetailedInfo("  + Name           = %s", group->GetName());
        LogDetailedInfo("  + Num Parameters = %i", static_cast<int>(numParameters));
      }
      for (uint32_t p = 0; p < numParameters; ++p) {
        uint32_t index = 0;
        if (!ReadU32(stream, params, index)) {
          return false;
        }
        group->SetParameter(p, index);
      }
    }
    return true;
  }
};

// --- 406: game controller presets --------------------------------------------------------------

class ChunkProcessorXBSGameControllerSettings : public ChunkProcessor {
 public:
  ChunkProcessorXBSGameControllerSettings() : ChunkProcessor(406, 1) {}
  // The index of the active preset is stored ahead of the presets themselves, so it is kept aside
  // and applied only when all of them have been loaded.
  bool Process(Stream* stream, ImportParameters& params) override {
    GameControllerSettings& settings = SetupOf(params)->GetGameControllerSettings();
    // Clears before the first read, so the old presets are gone even if the chunk turns out to be
    // damaged.
    settings.Clear();
    uint32_t active = 0;
    uint32_t count = 0;
    if (!ReadU32(stream, params, active) || !ReadU32(stream, params, count)) {
      return false;
    }
    if (GetLogging()) {
      LogDetailedInfo("- Game Controller Settings (NumPresets=%d, ActivePreset=%d)", static_cast<int>(count),
                      static_cast<int>(active));
    }
    if (!CountFits(stream, count, 8 + 4, "presets")) {
      return false;
    }
    settings.SetNumPresets(count);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t numParams = 0;
      uint32_t numButtons = 0;
      if (!ReadU32(stream, params, numParams) || !ReadU32(stream, params, numButtons)) {
        return false;
      }
      const char* name = ReadStringField(stream, params);
      if (!name) {
        return false;
      }
      auto* preset = new GameControllerSettings::Preset(name);
      // The preset is put into its slot before its infos are read, so the error returns below
      // leave it with the settings.
      settings.SetPreset(i, preset);
      if (!CountFits(stream, numParams, 3 + 4, "parameter infos")) {
        return false;
      }
      for (uint32_t p = 0; p < numParams; ++p) {
        uint8_t raw[3];
        // Three bytes (axis, value, enabled) come before the parameter name. A short read of
        // either part gives a null text, so one test covers both.
        const char* text = stream->ReadExact(raw, 3) ? ReadStringField(stream, params) : nullptr;
        if (!text) {
          return false;
        }
        auto* info = new ParameterInfo();
        info->parameterName = text;
        info->axis = raw[0];
        info->value = raw[1];
        info->enabled = raw[2] != 0;
        preset->GetParameterInfos().Add(info);
      }
      if (!CountFits(stream, numButtons, 2 + 4, "button infos")) {
        return false;
      }
      for (uint32_t b = 0; b < numButtons; ++b) {
        uint8_t raw[2];
        // As for the parameter infos, but with two bytes before the text: the button index and the
        // mode.
        const char* text = stream->ReadExact(raw, 2) ? ReadStringField(stream, params) : nullptr;
        if (!text) {
          return false;
        }
        auto* info = new ButtonInfo();
        info->buttonIndex = raw[0];
        info->mode = raw[1];
        info->text = text;
        preset->GetButtonInfos().Add(info);
      }
      if (GetLogging()) {
        LogDetailedInfo("- Preset '%s':", preset->GetName());
        LogDetailedInfo("  + Num Param Infos\t = %d", static_cast<int>(numParams));
        LogDetailedInfo("  + Num Button Infos = %d", static_cast<int>(numButtons));
      }
    }
    // 0xFFFFFFFF stands for no active preset. That value or an index past the end is no error;
    // SetActivePreset is simply not called. With three presets, 0 to 2 are accepted.
    if (active != 0xFFFFFFFFu && active < settings.GetNumPresets()) {
      settings.SetActivePreset(settings.GetPreset(active));
    }
    return true;
  }
};

}  // namespace

// The importer is given one processor for each pair of chunk id and version. Chunk 400 therefore
// appears twice, for versions 1 and 2, while the others exist in version 1 only. A new version of
// a chunk needs its own entry here.
void RegisterBlendSetupChunkProcessors(Importer& importer) {
  importer.RegisterChunkProcessor(new ChunkProcessorXBSStateTransitions());
  importer.RegisterChunkProcessor(new ChunkProcessorXBSNodeConnections());
  importer.RegisterChunkProcessor(new ChunkProcessorXBSNode(1));
  importer.RegisterChunkProcessor(new ChunkProcessorXBSParameters());
  importer.RegisterChunkProcessor(new ChunkProcessorXBSNodeGroups());
  importer.RegisterChunkProcessor(new ChunkProcessorXBSParameterGroups());
  importer.RegisterChunkProcessor(new ChunkProcessorXBSGameControllerSettings());
  importer.RegisterChunkProcessor(new ChunkProcessorXBSNode(2));
}

}  // namespace AnimKit
