/*
 * Holds prototype objects in one array and answers creation requests by finding the right
 * prototype and calling its CreateNew with the target blend setup. The constructor fills the array
 * through RegisterObjectType, which also has each prototype declare its attributes. Lookups by
 * type id and by type string share a convention: an index into the array, or -1 when nothing
 * matches, which the create methods turn into a warning and null. Made objects are not recorded
 * here, so the array governs the lifetime of the prototypes alone.
 */
#include "animation/blend/BlendSetupObjectFactory.h"

#include <cstring>

#include "animation/blend/BlendSetupConditions.h"
#include "animation/blend/BlendSetupDefaultTransition.h"
#include "animation/blend/BlendSetupExitNode.h"
#include "animation/blend/BlendSetupObject.h"
#include "animation/blend/BlendSetupParameterNode.h"
#include "animation/blend/BlendSetupReferenceNode.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeFinalNode.h"
#include "animation/blend/BlendTreeFootPlantIKNode.h"
#include "animation/blend/BlendTreeLogicNodes.h"
#include "animation/blend/BlendTreeLookAtNode.h"
#include "animation/blend/BlendTreeMathNodes.h"
#include "animation/blend/BlendTreeMotionNode.h"
#include "animation/blend/BlendTreePassThroughNode.h"
#include "animation/blend/BlendTreePoseNodes.h"
#include "animation/blend/BlendTreeTransformNodes.h"
#include "animation/blend/BlendTreeTwoLinkIKNode.h"
#include "animation/blend/BlendTreeValueNodes.h"
#include "animation/blend/BlendTreeBlend2Node.h"
#include "animation/blend/BlendTreeBlendNNode.h"
#include "animation/mcore/Log.h"

namespace AnimKit {
using namespace MCore;

BlendSetupObjectFactory::BlendSetupObjectFactory() {
  // A starting capacity, not a limit: 35 types are registered below.
  m_prototypes.Reserve(32);
  // The kit's object types register here in their fixed order, state machine first and the play
  // time condition last, as each type becomes part of the kit.
  RegisterObjectType(new BlendSetupStateMachine(nullptr, nullptr));
  // Prototypes are built with a null blend setup because they belong to none; the real setup
  // arrives later as the argument of CreateNew. A type added here must therefore cope with a null
  // setup in its constructor and in RegisterAttributes.
  RegisterObjectType(new BlendTree(nullptr, nullptr));
  RegisterObjectType(new BlendTreeFinalNode(nullptr));
  RegisterObjectType(new BlendTreeMotionNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeBlend2Node(nullptr, nullptr));
  RegisterObjectType(new BlendTreeBlendNNode(nullptr, nullptr));
  RegisterObjectType(new BlendSetupParameterNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeFloatMath1Node(nullptr, nullptr));
  RegisterObjectType(new BlendTreeFloatMath2Node(nullptr, nullptr));
  RegisterObjectType(new BlendTreeFloatConditionNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeFloatSwitchNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeBoolLogicNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreePoseSwitchNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeMaskNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeBindPoseNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeMotionFrameNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeVector3Math1Node(nullptr, nullptr));
  RegisterObjectType(new BlendTreeVector3Math2Node(nullptr, nullptr));
  RegisterObjectType(new BlendTreeSmoothingNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeRangeRemapperNode(nullptr, nullptr));
  RegisterObjectType(new BlendSetupExitNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreePassThroughNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeDirectionToWeightNode(nullptr, nullptr));
  RegisterObjectType(new BlendSetupReferenceNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeTwoLinkIKNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeLookAtNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeFootPlantIKNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeTransformNode(nullptr, nullptr));
  RegisterObjectType(new BlendTreeAccumTransformNode(nullptr, nullptr));
  RegisterObjectType(new BlendSetupDefaultTransition(nullptr));
  RegisterObjectType(new BlendSetupParameterCondition(nullptr));
  RegisterObjectType(new BlendSetupMotionCondition(nullptr));
  RegisterObjectType(new BlendSetupStateCondition(nullptr));
  RegisterObjectType(new BlendSetupTimeCondition(nullptr));
  RegisterObjectType(new BlendSetupPlayTimeCondition(nullptr));
}

BlendSetupObjectFactory::~BlendSetupObjectFactory() {
  // The array holds raw pointers, so the prototypes have to be deleted before its storage is
  // released.
  Clear();
  m_prototypes.Free();
}

bool BlendSetupObjectFactory::RegisterObjectType(BlendSetupObject* prototype) {
  if (!prototype) {
    return false;
  }
  // This compares pointers, not type ids. When it returns false the array already owns the object,
  // so the caller must not delete it.
  if (m_prototypes.Contains(prototype)) {
    LogWarning("AnimKit::BlendTreeObjectFactor::RegisterObjectType() - Already registered the given object, skipping "
               "registration (type=%s)",
               prototype->GetTypeString());
    return false;
  }
  m_prototypes.Add(prototype);
  // RegisterAttributes is virtual and declares the settings of the concrete type, such as the mask
  // of the parameter node. It runs here on the prototype, so a CreateNew like that of the
  // parameter node has just the values left to create.
  prototype->CreateAttributeInfo();
  prototype->RegisterAttributes();
  return true;
}

// Linear search in array order: the first match wins. The result is signed so that -1 can mean not
// found, and callers must test for it before casting back to an unsigned index. Indices are
// positions, so don't keep one across an unregistration.
int32_t BlendSetupObjectFactory::FindRegisteredObjectIndex(uint32_t typeId) const {
  for (uint32_t i = 0; i < m_prototypes.GetLength(); ++i) {
    if (m_prototypes[i]->GetType() == typeId) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t BlendSetupObjectFactory::FindRegisteredObjectIndex(const char* typeString) const {
  for (uint32_t i = 0; i < m_prototypes.GetLength(); ++i) {
    // strcmp must not be given null, so a null string is compared as an empty one.
    if (std::strcmp(m_prototypes[i]->GetTypeString(), typeString ? typeString : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

BlendSetupObject* BlendSetupObjectFactory::CreateObjectByTypeID(BlendSetup* blendSetup, uint32_t typeId) const {
  const int32_t i = FindRegisteredObjectIndex(typeId);
  if (i < 0) {
    // The id is logged in decimal: 0xA0A, the id of the reference node, would appear as 2570.
    LogWarning("AnimKit::BlendSetupObjectFactory::CreateObjectByTypeID() - failed to create object with type ID %d, as "
               "no such object type has been registered",
               static_cast<int>(typeId));
    return nullptr;
  }
  // The prototype's virtual CreateNew picks the concrete class, so this method needs no switch
  // over types. The factory keeps no pointer to the result.
  return m_prototypes[static_cast<uint32_t>(i)]->CreateNew(blendSetup);
}

BlendSetupObject* BlendSetupObjectFactory::CreateObjectByTypeString(BlendSetup* blendSetup, const char* typeString) const {
  const int32_t i = FindRegisteredObjectIndex(typeString);
  if (i < 0) {
    LogWarning("AnimKit::BlendSetupObjectFactory::CreateObjectByTypeString() - failed to create object with type "
               "string '%s', as no such object type has been registered",
               typeString ? typeString : "");
    return nullptr;
  }
  return m_prototypes[static_cast<uint32_t>(i)]->CreateNew(blendSetup);
}

BlendSetupObject* BlendSetupObjectFactory::CreateObject(BlendSetup* blendSetup, BlendSetupObject* prototype) const {
  // The pointer must be one the factory holds; another object of a registered type is refused. A
  // refused pointer that isn't null must still point to a live object, because the warning asks it
  // for its type string.
  if (!prototype || !m_prototypes.Contains(prototype)) {
    LogWarning("AnimKit::BlendSetupObjectFactory::CreateObject() - failed to create object with from pointer 0x%x "
               "(typeString='%s'), as no such object type has been registered",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(prototype)), prototype ? prototype->GetTypeString() : "");
    return nullptr;
  }
  return prototype->CreateNew(blendSetup);
}

bool BlendSetupObjectFactory::UnregisterObjectType(uint32_t typeId) {
  const int32_t i = FindRegisteredObjectIndex(typeId);
  if (i < 0) {
    return false;
  }
  // Delete first, while the slot still yields the pointer; after Remove the index no longer refers
  // to this prototype.
  delete m_prototypes[static_cast<uint32_t>(i)];
  m_prototypes.Remove(static_cast<uint32_t>(i));
  return true;
}

bool BlendSetupObjectFactory::UnregisterObjectType(const char* typeString) {
  const int32_t i = FindRegisteredObjectIndex(typeString);
  if (i < 0) {
    return false;
  }
  delete m_prototypes[static_cast<uint32_t>(i)];
  m_prototypes.Remove(static_cast<uint32_t>(i));
  return true;
}

void BlendSetupObjectFactory::Clear() {
  for (BlendSetupObject* p : m_prototypes) {
    // This virtual call needs the living object, so it has to come before the delete. Once Clear
    // is done, lookups give -1 and the create methods return null until types are registered
    // again.
    p->UnregisterAttributes();
    delete p;
  }
  m_prototypes.Clear(true);
}

}  // namespace AnimKit
