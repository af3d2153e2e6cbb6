/*
 * Ties an attached actor instance to a parent instance and, for skins, pairs nodes that share a
 * name ID. The skin constructor builds one entry per node of the attached actor, with identity
 * matrices. ApplySkinMatrices later copies the entries' matrices into the attached instance, so
 * they have to be filled through GetSkinEntry before that call.
 */
#include "animation/actor/Attachment.h"

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"

namespace AnimKit {

Attachment::Attachment(ActorInstance* parent, int32_t parentNode, ActorInstance* attached)
    : m_entries(605), m_attached(attached), m_parent(parent), m_parentNode(parentNode), m_isSkin(false) {
  attached->m_selfAttachment = this;
}

Attachment::Attachment(ActorInstance* parent, ActorInstance* attached)
    : m_entries(605), m_attached(attached), m_parent(parent), m_parentNode(-1), m_isSkin(true) {
  attached->m_selfAttachment = this;
  InitSkinEntries();
}

void Attachment::InitSkinEntries() {
  const Actor* own = m_attached->GetActor();
  const Actor* parent = m_parent->GetActor();
  m_entries.Resize(own->GetNumNodes());
  for (uint32_t i = 0; i < own->GetNumNodes(); ++i) {
    SkinEntry& e = m_entries[i];
    e.localMatrix.Identity();
    e.globalMatrix.Identity();
    e.parentNode = nullptr;
    const int32_t nameId = own->GetNode(i)->GetNameId();
    // The first parent node with the same name ID wins; without a match parentNode stays null and
    // the node keeps its own matrices.
    for (uint32_t j = 0; j < parent->GetNumNodes(); ++j) {
      if (parent->GetNode(j)->GetNameId() == nameId) {
        e.parentNode = parent->GetNode(j);
        break;
      }
    }
  }
}

void Attachment::ApplySkinMatrices() {
  TransformData& data = m_attached->GetTransformData();
  MCore::Matrix* locals = data.GetLocalMatrices();
  MCore::Matrix* globals = data.GetGlobalMatrices();
  for (uint32_t i = 0; i < m_entries.GetLength(); ++i) {
    if (m_entries[i].parentNode) {
      locals[i] = m_entries[i].localMatrix;
      globals[i] = m_entries[i].globalMatrix;
    }
  }
}

}  // namespace AnimKit
