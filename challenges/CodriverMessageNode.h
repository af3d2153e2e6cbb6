#pragma once
// The co-driver's message trees ("Data/SplitTimes.xml", "Data/CodriverRallyChampionship.xml"): each
// node has a message group, an optional condition and child nodes. Evaluation walks the tree to the
// first matching path; the outermost group on it names what the co-driver says.
//
//   <SplitTimeList>
//     <SplitTime>
//       <SplitTime messageGroupId="Split_Ahead"><QueryCondition .../></SplitTime>
//       <SplitTime messageGroupId="Split_Behind"/>
//     </SplitTime>
//   </SplitTimeList>
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

class CZL_XmlElement;

namespace dblib {
class Condition;
}

class CodriverMessageNode {
 public:
  // Reader, evaluation and destructor recurse: deeper files are refused so no file can exhaust the stack.
  static constexpr int kMaxDepth = 64;

  CodriverMessageNode() = default;
  CodriverMessageNode(const CodriverMessageNode&) = delete;
  CodriverMessageNode& operator=(const CodriverMessageNode&) = delete;
  // Deletes the whole subtree and the condition.
  ~CodriverMessageNode();

  // Reads the node from element; child elements named nodeName become child nodes. depth is the
  // node's level (1 at the top). False when the subtree goes deeper than kMaxDepth or memory runs out.
  bool Read(CZL_XmlElement* element, const char16_t* nodeName, int depth = 1);

  // True when the node matches; out then holds the group of the outermost node of the matching path
  // that has one (unchanged when none has).
  bool Evaluate(CObjectId& out);

  CObjectId m_MessageGroup;
  dblib::Condition* m_pCondition = nullptr;
  KIV::CGrowableArray<CodriverMessageNode*> m_Children;
};

// The tree of a message file whose root is rootName, made from the last top-level nodeName child;
// null for a null or empty path, a missing or unreadable file, another root, no such child, or a tree
// deeper than CodriverMessageNode::kMaxDepth (refused with a warning naming the file).
CodriverMessageNode* LoadCodriverMessageTree(const char* path, const char16_t* rootName, const char16_t* nodeName);
// The same over an element already read (the file name only names it in the warning).
CodriverMessageNode* ReadCodriverMessageTree(CZL_XmlElement* root, const char16_t* rootName, const char16_t* nodeName,
                                             const char* file);

// The element is named name, regardless of ASCII case.
bool CodriverElementIs(CZL_XmlElement* element, const char16_t* name);

inline constexpr char16_t kSplitTimeListRoot[] = u"SplitTimeList";
inline constexpr char16_t kSplitTimeNode[] = u"SplitTime";
inline constexpr char16_t kChampionshipRoot[] = u"CodriverRallyChampionship";
inline constexpr char16_t kChampionshipNode[] = u"Node";
