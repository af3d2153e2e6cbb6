// Documents and their element pool.
#include "xmllib/ZL_XmlDoc.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kiv/meta/Instancer.h"
#include "xmllib/ZL_XmlLog.h"
#include "xmllib/ZL_XmlText.h"

namespace {
// Conversion buffers of the node constructors; longer texts are refused.
constexpr int kZLXmlNodeTextBuffer = 2080;
// The limit counts UTF-8 bytes, not characters: 520 accented Latin-1 letters at two bytes each
// already need all 1040, before the terminator.
constexpr int kZLXmlCommentBuffer = 1040;
}  // namespace

// --- pool

CZL_XmlElement* CZL_XmlElemPrealloc::AllocBlock(int count) {
  if (count <= 0) return nullptr;
  CZL_XmlElement* block = KIV::Metadata::AlignedNewArray<CZL_XmlElement>(count, 32);
  if (block == nullptr) return nullptr;
  // Chains the array in index order and marks its first element as the head. Clear depends on
  // both: only the head's address may be given to DeleteArray, and the member marks show where the
  // block ends.
  for (int i = 0; i < count; ++i) {
    block[i].m_pPoolLink = i + 1 < count ? &block[i + 1] : nullptr;
    block[i].m_poolState = i == 0 ? CZL_XmlElement::kPoolBlockHead : CZL_XmlElement::kPoolBlockMember;
  }
  return block;
}

CZL_XmlElement* CZL_XmlElemPrealloc::PreallocXmlElement(int count) {
  if (count <= 0) return nullptr;
  CZL_XmlElement* block = AllocBlock(count);
  if (block == nullptr) return nullptr;
  if (m_pFirst == nullptr) {
    m_pFirst = block;
    m_pFree = block;
    // Nothing has been handed out yet; m_pLast only ever names the element given out most
    // recently.
    m_pLast = nullptr;
    return block;
  }
  // The pool already holds elements: the block joins the end of the chain so that none is lost.
  XmlLibLog().Warning("struttura gia' inizializzata!!!");
  CZL_XmlElement* tail = m_pLast != nullptr ? m_pLast : m_pFirst;
  while (tail->m_pPoolLink != nullptr) tail = tail->m_pPoolLink;
  tail->m_pPoolLink = block;
  // With free elements left, the new block is reached through the last of them, so m_pFree must
  // stay where it is.
  if (m_pFree == nullptr) m_pFree = block;
  return block;
}

// Used and free elements share one chain: the used ones come first and m_pFree marks where the
// free ones begin. Handing one out only moves m_pFree on and keeps the element's link, so Clear
// and FreeDetachedNodes still reach it. No element goes back to the free part singly. From an
// empty pool, requests 1 to 20 use one block and request 21 allocates the next.
CZL_XmlElement* CZL_XmlElemPrealloc::GetNewXmlElement(_xmlNode* node, CZL_XmlDoc* document, bool wrapsNode) {
  if (m_pFree == nullptr) {
    CZL_XmlElement* block = AllocBlock(kGrowth);
    if (block == nullptr) return nullptr;
    if (m_pLast != nullptr) {
      // With no free element left, the one handed out last is also the end of the chain, so no
      // walk is needed.
      m_pLast->m_pPoolLink = block;
    } else if (m_pFirst == nullptr) {
      m_pFirst = block;
    } else {
      CZL_XmlElement* tail = m_pFirst;
      while (tail->m_pPoolLink != nullptr) tail = tail->m_pPoolLink;
      tail->m_pPoolLink = block;
    }
    m_pFree = block;
  }
  CZL_XmlElement* element = m_pFree;
  m_pLast = element;
  m_pFree = element->m_pPoolLink;
  element->Init(node, document, wrapsNode);
  return element;
}

void CZL_XmlElemPrealloc::Clear() {
  CZL_XmlElement* element = m_pFirst;
  while (element != nullptr) {
    if (element->m_poolState == CZL_XmlElement::kPoolBlockHead) {
      // The next block has to be found before the delete, because the links being followed lie
      // inside the array that is freed.
      CZL_XmlElement* next = element->m_pPoolLink;
      while (next != nullptr && next->m_poolState == CZL_XmlElement::kPoolBlockMember) next = next->m_pPoolLink;
      KIV::Metadata::DeleteArray(element);
      element = next;
    } else if (element->m_poolState == CZL_XmlElement::kPoolSingle) {
      CZL_XmlElement* next = element->m_pPoolLink;
      element->~CZL_XmlElement();
      KIV::IAllocator::Instance()->Free(element, "", 0, "", KIV::kAllocObject);
      element = next;
    } else {
      XmlLibLog().Error("flag inopportuno!");
      break;
    }
  }
  // The pool's own destructor calls Clear again after the document's destructor has done so; the
  // null pointers make that second call do nothing.
  m_pFirst = nullptr;
  m_pFree = nullptr;
  m_pLast = nullptr;
}

void CZL_XmlElemPrealloc::FreeDetachedNodes() {
  // A node in a tree has a parent (the root's is the document itself). The detached ones are all
  // found before any is freed: freeing one frees the nodes below it too.
  std::vector<xmlNodePtr> detached;
  for (CZL_XmlElement* element = m_pFirst; element != nullptr; element = element->m_pPoolLink) {
    // Elements still free have a null node and are passed over. A node below a detached one has a
    // parent, so only the top of each detached subtree is collected.
    xmlNodePtr node = element->GetNode();
    if (node != nullptr && node->parent == nullptr) detached.push_back(node);
  }
  // Two elements can stand for the same node, as after SetDocument is called again with the same
  // document; sorting brings equal pointers together so that each node is freed once.
  std::sort(detached.begin(), detached.end());
  detached.erase(std::unique(detached.begin(), detached.end()), detached.end());
  for (xmlNodePtr node : detached) xmlFreeNode(node);
}

// --- abstract document

CZL_AbsXmlDoc::~CZL_AbsXmlDoc() {
  if (m_mode != kModeClosed) {
    XmlLibLog().Error("document %s already open!Call CZL_AbsXmlMng::Close() method to close and release this object.",
                      m_fileName);
  }
}

// --- document

CZL_XmlDoc::CZL_XmlDoc(const char* fileName, _xmlDoc* document, bool wide) : m_wide(wide) {
  if (fileName == nullptr || fileName[0] == '\0') {
    XmlLibLog().Error("invalid document file name!");
  } else {
    // strncpy leaves no terminator when the name fills the count, hence the explicit one; a longer
    // name is cut to 259 characters.
    std::strncpy(m_fileName, fileName, kFileNameSize - 1);
    m_fileName[kFileNameSize - 1] = '\0';
  }
  m_pXmlDoc = document;
  if (document != nullptr) {
    xmlNodePtr root = xmlDocGetRootElement(document);
    // For a document without a root element this logs an error but still yields an element, bound
    // to a null node, so a non-null m_pRoot does not prove that there is a root node.
    m_pRoot = NewElement(root, true);
  }
}

CZL_XmlDoc::~CZL_XmlDoc() {
  // This must come first: it finds the nodes through the pool's elements, and xmlFreeNode still
  // consults the document a node belongs to.
  m_pool.FreeDetachedNodes();
  // The elements go before the tree: freeing their large block makes the C library merge its
  // freed small blocks, fewer before the tree's thousands of nodes join them.
  m_pool.Clear();
  m_pRoot = nullptr;
  if (m_pXmlDoc != nullptr) xmlFreeDoc(m_pXmlDoc);
  m_pXmlDoc = nullptr;
  FreeImage();
}

void CZL_XmlDoc::SetDocument(_xmlDoc* document) {
  if (m_pXmlDoc != nullptr) {
    XmlLibLog().Error("wrapped document already set!");
    // A different document, or null, is turned away and stays with the caller. The same document
    // goes on and gets a fresh root element; the earlier one remains in the pool.
    if (document != m_pXmlDoc) return;
  }
  CZL_AbsXmlDoc::SetDocument(document);
  if (document != nullptr) m_pRoot = NewElement(xmlDocGetRootElement(document), true);
}

CZL_XmlElement* CZL_XmlDoc::NewElement(_xmlNode* node, bool wrapsNode) {
  // A null node is only logged here, and the element is made all the same. With wrapsNode false a
  // null node is accepted silently.
  if (wrapsNode && node == nullptr) {
    XmlLibLog().Error("invalid wrapped document pointer!Is it a Valid xml file(%s)?", m_fileName);
  }
  return m_pool.GetNewXmlElement(node, this, wrapsNode);
}

CZL_XmlElement* CZL_XmlDoc::CreateElement(const void* name) {
  if (m_pXmlDoc == nullptr || name == nullptr) return nullptr;
  char utf8[kZLXmlNodeTextBuffer];
  bool complete = true;
  if (m_wide) {
    ZLXmlText::Utf16ToUtf8(static_cast<const char16_t*>(name), utf8, sizeof utf8, &complete);
  } else {
    ZLXmlText::Latin1ToUtf8(static_cast<const char*>(name), utf8, sizeof utf8, &complete);
  }
  if (!complete) {
    XmlLibLog().Error("element name too long for %s", m_fileName);
    return nullptr;
  }
  // The new node belongs to the document but has no parent yet. Until it is added to the tree,
  // only its element leads to it, and FreeDetachedNodes frees it if it never joins.
  xmlNodePtr node = xmlNewDocNode(m_pXmlDoc, nullptr, reinterpret_cast<const xmlChar*>(utf8), nullptr);
  if (node == nullptr) return nullptr;
  CZL_XmlElement* element = NewElement(node, true);
  // Without an element the pool could never find this node again, so it is freed here.
  if (element == nullptr) xmlFreeNode(node);
  return element;
}

CZL_XmlElement* CZL_XmlDoc::CreateText(const void* text, bool quoted) {
  if (m_pXmlDoc == nullptr) return nullptr;
  char utf8[kZLXmlNodeTextBuffer];
  char* body = utf8;
  int room = static_cast<int>(sizeof utf8);
  if (quoted) {
    *body++ = '"';
    room -= 2;  // the closing quote
  }
  bool complete = true;
  int length;
  // A null text counts as the empty text, so a quoted null gives a node holding just two quotes.
  if (m_wide) {
    length = ZLXmlText::Utf16ToUtf8(static_cast<const char16_t*>(text != nullptr ? text : u""), body, room, &complete);
  } else {
    length = ZLXmlText::Latin1ToUtf8(static_cast<const char*>(text != nullptr ? text : ""), body, room, &complete);
  }
  if (!complete) {
    XmlLibLog().Error("text too long for %s", m_fileName);
    return nullptr;
  }
  if (quoted) {
    // For abc, the opening quote is at utf8[0], the letters at 1 to 3, the closing quote replaces
    // the terminator at 4 and a new terminator goes to 5. The two bytes taken off room pay for the
    // two quotes.
    body[length] = '"';
    body[length + 1] = '\0';
  }
  xmlNodePtr node = xmlNewDocText(m_pXmlDoc, reinterpret_cast<const xmlChar*>(utf8));
  if (node == nullptr) return nullptr;
  CZL_XmlElement* element = NewElement(node, true);
  if (element == nullptr) xmlFreeNode(node);
  return element;
}

CZL_XmlElement* CZL_XmlDoc::CreateComment(const void* text) {
  if (m_pXmlDoc == nullptr) return nullptr;
  char utf8[kZLXmlCommentBuffer];
  bool complete = true;
  if (m_wide) {
    ZLXmlText::Utf16ToUtf8(static_cast<const char16_t*>(text != nullptr ? text : u""), utf8, sizeof utf8, &complete);
  } else {
    ZLXmlText::Latin1ToUtf8(static_cast<const char*>(text != nullptr ? text : ""), utf8, sizeof utf8, &complete);
  }
  if (!complete) {
    XmlLibLog().Error("comment too long for %s", m_fileName);
    return nullptr;
  }
  xmlNodePtr node = xmlNewDocComment(m_pXmlDoc, reinterpret_cast<const xmlChar*>(utf8));
  if (node == nullptr) return nullptr;
  CZL_XmlElement* element = NewElement(node, true);
  if (element == nullptr) xmlFreeNode(node);
  return element;
}

// Goes depth first, giving each node its element before those of its children, so the pool hands
// out elements in document order. The recursion is as deep as the tree. On false, the elements
// made so far stay in the pool until it is cleared.
bool CZL_XmlDoc::WrapChildren(_xmlNode* node, CZL_XmlElement* element) {
  for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
    // A skipped comment gets no element and so does not count as a child, but its node stays in
    // the libxml2 tree.
    if (child->type == XML_COMMENT_NODE && !m_keepComments) continue;
    CZL_XmlElement* wrapped = NewElement(child, true);
    if (wrapped == nullptr) return false;
    // The children of an entity reference are the entity's declaration, not part of this tree.
    if (child->type != XML_ENTITY_REF_NODE && !WrapChildren(child, wrapped)) return false;
    element->AddChild(wrapped);
  }
  return true;
}
