/*
 * Keeps the traces of a thread as a chain, each holding the one it replaced, and lets the static
 * marking calls write into the innermost. The marks are sets keyed by element address. A check
 * walks the tree from its root, lists the names that are in none of the sets, then drops the marks
 * of that tree. Traces must be destroyed in the reverse order of their construction, and a check
 * must run while the elements still exist.
 */
#include "xmllib/ZL_XmlReadTrace.h"

#include <set>
#include <utility>

#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

// Innermost trace of this thread, null when there is none; the static calls find their object
// through it.
thread_local CZL_XmlReadTrace* t_trace = nullptr;

std::string Narrow(const char16_t* text) {
  char out[256] = {};
  // Cuts the name at 255 characters; a null name leaves the zeroed buffer and gives an empty
  // string.
  if (text != nullptr) ZLXmlText::Utf16ToLatin1(text, out, sizeof out);
  return out;
}

}  // namespace

struct CZL_XmlReadTrace::Marks {
  std::set<const CZL_XmlElement*> elements;
  std::set<const CZL_XmlElement*> subtrees;
  std::set<std::pair<const CZL_XmlElement*, std::u16string>> attributes;
};

CZL_XmlReadTrace::CZL_XmlReadTrace() : m_marks(new Marks), m_previous(t_trace) { t_trace = this; }

CZL_XmlReadTrace::~CZL_XmlReadTrace() {
  t_trace = m_previous;
  delete m_marks;
}

void CZL_XmlReadTrace::TookElement(CZL_XmlElement* element) {
  if (t_trace != nullptr && element != nullptr) t_trace->m_marks->elements.insert(element);
}

void CZL_XmlReadTrace::TookAttribute(CZL_XmlElement* element, const char16_t* name) {
  // The pair holds its own copy of the name, so the caller's text need not outlive the call.
  if (t_trace != nullptr && element != nullptr && name != nullptr) t_trace->m_marks->attributes.emplace(element, name);
}

void CZL_XmlReadTrace::TookSubtree(CZL_XmlElement* element) {
  if (t_trace != nullptr && element != nullptr) t_trace->m_marks->subtrees.insert(element);
}

void CZL_XmlReadTrace::CheckClosing(CZL_AbsXmlDoc* document) {
  auto* doc = dynamic_cast<CZL_XmlDoc*>(document);
  if (t_trace != nullptr && doc != nullptr && doc->GetRoot() != nullptr) t_trace->Check(doc->GetRoot());
}

void CZL_XmlReadTrace::Check(CZL_XmlElement* root) {
  if (root == nullptr) return;
  CZL_XmlDoc* doc = root->GetDocument();
  const std::string file = doc != nullptr && doc->GetFileName() != nullptr ? doc->GetFileName() : "?";
  files.push_back(file);
  // Depth first from the root, in document order.
  std::string rootPath = "/";
  rootPath += Narrow(root->GetNameW());
  std::vector<std::pair<CZL_XmlElement*, std::string>> pending{{root, std::move(rootPath)}};
  while (!pending.empty()) {
    // Copied out, since pop_back destroys the entry.
    auto [element, path] = pending.back();
    pending.pop_back();
    if (m_marks->subtrees.count(element) != 0) continue;
    for (int i = 0; i < element->GetAttributeCount(); ++i) {
      const char16_t* name = element->GetAttributeName(i);
      if (name != nullptr && m_marks->attributes.count({element, name}) == 0) {
        untaken.push_back(file + ": " + path + "@" + Narrow(name));
      }
    }
    std::vector<std::pair<CZL_XmlElement*, std::string>> children;
    for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      const std::string childPath = path + "/" + Narrow(child->GetNameW());
      // A child that was not taken gives one line and is not entered, so nothing beneath it is
      // listed.
      if (m_marks->elements.count(child) == 0 && m_marks->subtrees.count(child) == 0) {
        untaken.push_back(file + ": " + childPath);
      } else {
        children.emplace_back(child, childPath);
      }
    }
    // Pushed in reverse because the last one in comes out first: of children A and B, A is visited
    // before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
  // Elements are pooled: the marks of this document go with it, lest a later document's element at
  // the same address count as taken.
  std::vector<CZL_XmlElement*> all{root};
  while (!all.empty()) {
    CZL_XmlElement* element = all.back();
    all.pop_back();
    m_marks->elements.erase(element);
    m_marks->subtrees.erase(element);
    // Pairs sort by element first and the empty string sorts before other names, so this finds the
    // element's first attribute mark and the rest follow it.
    auto first = m_marks->attributes.lower_bound({element, std::u16string()});
    while (first != m_marks->attributes.end() && first->first == element) first = m_marks->attributes.erase(first);
    for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) all.push_back(child);
  }
}
