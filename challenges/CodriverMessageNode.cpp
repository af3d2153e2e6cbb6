/*
 * Builds trees of message nodes from XML and evaluates them to pick a message group. Loading opens
 * the document, checks the root's name and reads its matching children recursively; evaluation
 * then descends depth first and fills in the group on the way back up. A parent owns its children
 * and its condition, so deleting the top node frees everything.
 */
#include "challenges/CodriverMessageNode.h"

#include "db/conditions/Condition.h"
#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

const KIV::LogContext& CodriverLog() {
  static const KIV::LogContext log("/GAME/CODRIVER");
  return log;
}

}  // namespace

bool CodriverElementIs(CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr || !element->IsElement()) return false;
  const char16_t* own = element->GetNameW();
  return own != nullptr && ZLXmlText::EqualsNoCaseAscii(own, name);
}

CodriverMessageNode::~CodriverMessageNode() {
  for (CodriverMessageNode* child : m_Children) delete child;
  delete m_pCondition;
  m_pCondition = nullptr;
  m_Children.ClearAndFree();
}

bool CodriverMessageNode::Read(CZL_XmlElement* element, const char16_t* nodeName, int depth) {
  if (depth > kMaxDepth) return false;
  const KIV::TString<char> group = dblib::AttributeText(element, u"messageGroupId");
  m_MessageGroup = CObjectId(group.c_str());
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (dblib::Condition* condition = dblib::CreateCondition(child)) {
      // A later condition element replaces an earlier one, so a node is tested against the last
      // only.
      delete m_pCondition;
      m_pCondition = condition;
    }
    if (!CodriverElementIs(child, nodeName)) continue;
    CodriverMessageNode* node = new CodriverMessageNode();
    // The parent owns the child before it is read, so when a nested Read fails, deleting the top
    // node also frees the partly read levels.
    if (!m_Children.PushBack(node)) {
      delete node;
      return false;
    }
    if (!node->Read(child, nodeName, depth + 1)) return false;
  }
  return true;
}

bool CodriverMessageNode::Evaluate(CObjectId& out) {
  // A failed condition rules out the whole subtree. A node with children also needs one of them to
  // match, while a leaf without a condition matches every time and so serves as a default when
  // placed last.
  if (m_pCondition != nullptr && !m_pCondition->Evaluate(nullptr)) return false;
  if (m_Children.Count() > 0) {
    bool matched = false;
    for (CodriverMessageNode* child : m_Children) {
      if (child->Evaluate(out)) {
        matched = true;
        break;
      }
    }
    if (!matched) return false;
  }
  // Written after the children, so an outer group replaces an inner one. Nothing is written on a
  // path that returns false, so a failed branch leaves out untouched.
  if (!m_MessageGroup.IsEmpty()) out = m_MessageGroup;
  return true;
}

CodriverMessageNode* ReadCodriverMessageTree(CZL_XmlElement* root, const char16_t* rootName, const char16_t* nodeName,
                                             const char* file) {
  if (!CodriverElementIs(root, rootName)) return nullptr;
  CodriverMessageNode* tree = nullptr;
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!CodriverElementIs(child, nodeName)) continue;
    CodriverMessageNode* node = new CodriverMessageNode();
    if (!node->Read(child, nodeName)) {
      CodriverLog().Warning("%s: a message tree is nested deeper than %d levels (or memory ran out); the file is ignored",
                            file != nullptr ? file : "", CodriverMessageNode::kMaxDepth);
      // One refused subtree discards the whole file, including a tree already read from an earlier
      // sibling.
      delete node;
      delete tree;
      return nullptr;
    }
    delete tree;
    tree = node;
  }
  return tree;
}

CodriverMessageNode* LoadCodriverMessageTree(const char* path, const char16_t* rootName, const char16_t* nodeName) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr) return nullptr;
  CZL_XmlDoc* doc = manager->OpenDocument(path, true);
  if (doc == nullptr) return nullptr;
  CodriverMessageNode* tree = nullptr;
  if (manager->ReadOrWrite(doc, false)) tree = ReadCodriverMessageTree(doc->GetRoot(), rootName, nodeName, path);
  manager->Close(doc);
  return tree;
}
