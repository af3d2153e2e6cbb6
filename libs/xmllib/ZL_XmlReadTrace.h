#pragma once
// Which names of a document its hand-written reader took, so that a check can list the names a file
// gives that its reader never reads (a misspelt or misplaced element silently keeps a default).
//
// A trace lives on one thread while it exists; without one the marks cost a thread-local test. The
// readers mark what they take: an element whose tag they matched, an attribute they read, a subtree
// they hand whole to another reader (the reflected one). When a document closes under a trace, every
// element the reader reached (the root and the children it took) is walked: an attribute or a child
// element it did not take is listed as "file: /path@name" or "file: /path/name".
#include <string>
#include <vector>

class CZL_AbsXmlDoc;
class CZL_XmlElement;

class CZL_XmlReadTrace {
 public:
  CZL_XmlReadTrace();
  ~CZL_XmlReadTrace();
  CZL_XmlReadTrace(const CZL_XmlReadTrace&) = delete;
  CZL_XmlReadTrace& operator=(const CZL_XmlReadTrace&) = delete;

  static void TookElement(CZL_XmlElement* element);
  static void TookAttribute(CZL_XmlElement* element, const char16_t* name);
  static void TookSubtree(CZL_XmlElement* element);
  // Called as a document closes: lists what the reader did not take of it (no trace: nothing).
  static void CheckClosing(CZL_AbsXmlDoc* document);
  // Lists what was not taken under root now (for a document the caller closes itself).
  void Check(CZL_XmlElement* root);

  // The names not taken, in document order, and the files checked.
  std::vector<std::string> untaken;
  std::vector<std::string> files;

 private:
  struct Marks;
  Marks* m_marks;
  CZL_XmlReadTrace* m_previous;
};
