#pragma once
// The record by which one actor instance hangs on another: on a node of the parent (regular) or as
// a skin that takes the matrices of the parent's nodes of the same names.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Matrix.h"

namespace AnimKit {

class ActorInstance;
class Node;

class Attachment {
 public:
  MCORE_MEMORYOBJECTCATEGORY(605)

  struct SkinEntry {
    MCore::Matrix localMatrix;
    MCore::Matrix globalMatrix;
    Node* parentNode = nullptr;
  };

  // Regular attachment on a node of the parent.
  Attachment(ActorInstance* parent, int32_t parentNode, ActorInstance* attached);
  // Skin attachment: nodes matched by name.
  Attachment(ActorInstance* parent, ActorInstance* attached);
  ~Attachment() = default;

  void InitSkinEntries();
  void ApplySkinMatrices();
  bool IsSkinAttachment() const { return m_isSkin; }
  ActorInstance* GetAttachedInstance() const { return m_attached; }
  ActorInstance* GetParentInstance() const { return m_parent; }
  int32_t GetParentNodeIndex() const { return m_parentNode; }
  bool TakesAllMatricesFromParent() const { return m_allFromParent; }
  void SetTakesAllMatricesFromParent(bool value) { m_allFromParent = value; }
  uint32_t GetNumSkinEntries() const { return m_entries.GetLength(); }
  SkinEntry& GetSkinEntry(uint32_t i) { return m_entries[i]; }

 private:
  MCore::Array<SkinEntry> m_entries;
  ActorInstance* m_attached;
  ActorInstance* m_parent;
  int32_t m_parentNode;
  bool m_allFromParent = false;
  bool m_isSkin;
};

}  // namespace AnimKit
