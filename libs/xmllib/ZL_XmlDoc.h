#pragma once
// The game's XML documents, over libxml2.
//
// One process-wide manager (CZL_XmlMng) creates, opens, loads, saves and closes documents under one
// lock. A document (CZL_XmlDoc) is either parsed from its text by libxml2 or built from its
// precomputed binary image (".bml", see ZL_XmlBinary.h); its elements (CZL_XmlElement) stand for every
// node of the tree (element, text and comment nodes) and answer the same calls in both cases. The
// loaders all follow one pattern: OpenDocument, ReadOrWrite, walk the root element, Close.
//
// The manager's option bits are clear unless someone sets them, so every document is read from its
// binary image (the document's name with the extension "bml"); the text parser runs only with
// kOptionParseText. libxml2's own file access goes through the game's file system (CEnFile).
//
// Texts: a document is wide or narrow. In a wide document every name and text passed to or returned
// by its elements is UTF-16 (const char16_t*, passed as const void*); in a narrow one it is Latin-1
// (const char*). Every document of the game is opened wide; the W forms of the getters are the typed
// shorthand for them. Output buffers are sized in bytes unless said otherwise.
//
// Returned texts point into the document: into its scratch buffer (valid until the next call that
// writes it: copy a result before calling the next getter of the same document) or into its binary
// image (valid until the document is closed).
//
// Threads: opening, loading, saving and closing are serialised by the manager's lock; a document and
// its elements are used by one thread at a time.
#include <string>
#include <cstddef>

#include "genericlib/CriticalSectionLock.h"
#include "kiv/core/Types.h"

struct _xmlDoc;
struct _xmlNode;

class CZL_XmlDoc;
class CZL_XmlElement;
class CZL_XmlMng;

// --- child lists

class CZL_AbsXmlList {
 public:
  virtual ~CZL_AbsXmlList();
  virtual void Append(CZL_XmlElement* element) = 0;
  virtual int GetCount() const = 0;
  virtual CZL_XmlElement* GetFirst() const = 0;
};

// Children chained through their next-sibling field.
class CZL_XmlList final : public CZL_AbsXmlList {
 public:
  void Append(CZL_XmlElement* element) override;
  int GetCount() const override { return m_count; }
  CZL_XmlElement* GetFirst() const override { return m_first; }
  CZL_XmlElement* GetLast() const { return m_last; }
  void Reset();

 private:
  int m_count = 0;
  CZL_XmlElement* m_first = nullptr;
  CZL_XmlElement* m_last = nullptr;
};

// --- elements

class CZL_AbsXmlElement {
 public:
  virtual ~CZL_AbsXmlElement();
  // Binds the element to its node and document (children, parent, sibling and binary record
  // cleared; the output area is the document's scratch buffer).
  virtual void Init(_xmlNode* node, CZL_XmlDoc* document, bool wrapsNode);
  // Parsed elements only: sets (or replaces) the attribute. False when libxml2 refuses or a text
  // does not fit the conversion buffers (it is not cut).
  virtual bool SetAttribute(const void* name, const void* value) = 0;
  // The node's name ("text" for text nodes, "comment" for comments). With a buffer the name is copied
  // into it (outSize bytes); without one a wide binary element returns the name inside its image.
  virtual const void* GetName(void* out = nullptr, int outSize = 0) = 0;
  // False unless IsElement. Names compare exactly.
  virtual bool HasAttribute(const void* name) = 0;
  // The attribute's value; the empty text when the element has none of that name (or is no element).
  virtual const void* GetAttribute(const void* name, void* out = nullptr, int outSize = 0) = 0;
  // The text of a text node; the empty text for other nodes.
  virtual const void* GetText(void* out = nullptr, int outSize = 0) = 0;
  // Binary: UTF-16 units of the text; parsed: UTF-8 bytes of the node's content.
  virtual int GetTextLength() = 0;
  // The libxml2 node's content (UTF-8), or null.
  virtual const char* GetRawContent() = 0;
  // The binary record's text (UTF-16), or null for an element without a record.
  virtual const char16_t* GetBinaryText() = 0;
  // The text of the first child, without the double quotes that may enclose it; copied into out when
  // its length in characters is less than outSize. The empty text without a child.
  virtual const void* GetString(void* out = nullptr, int outSize = 0) = 0;
  // The first child's text: "true" or "false" in any case; def otherwise or without a child.
  virtual bool GetBool(bool def, bool* out = nullptr) = 0;
  // The first child's text as a decimal number (0 when it is none); def without a child.
  virtual int GetInt(int def, int* out = nullptr) = 0;
  virtual unsigned GetUInt(unsigned def, unsigned* out = nullptr) = 0;
  virtual KIV::uint64 GetUInt64(KIV::uint64 def, KIV::uint64* out = nullptr) = 0;
  virtual float GetFloat(float def, float* out = nullptr) = 0;
  // "r, g, b" gives 0xFF000000 + r<<16 + g<<8 + b, "r, g, b, a" puts a in the high byte; any other
  // text stores 0xFFFFFFFF and answers false.
  virtual bool GetColor(KIV::uint32* out) = 0;
  virtual const void* GetComment(void* out = nullptr, int outSize = 0) = 0;
  virtual bool IsText() = 0;
  virtual bool IsComment() = 0;
  // Neither text nor comment.
  virtual bool IsElement();
  // Writes the binary records of this element and its descendants (see ZL_XmlBinary.h).
  virtual int PrecomputeBinaryData(KIV::uint8* destination, int capacityLeft, int* written, bool fourByteChars) = 0;
};

class CZL_XmlElement : public CZL_AbsXmlElement {
 public:
  // Pool states.
  enum PoolState : KIV::uint8 { kPoolNone = 0, kPoolSingle = 1, kPoolBlockHead = 2, kPoolBlockMember = 3 };
  static constexpr int kOutputCapacity = 4096;

  CZL_XmlElement() = default;
  CZL_XmlElement(const CZL_XmlElement&) = delete;
  CZL_XmlElement& operator=(const CZL_XmlElement&) = delete;
  ~CZL_XmlElement() override;

  void Init(_xmlNode* node, CZL_XmlDoc* document, bool wrapsNode) override;
  bool SetAttribute(const void* name, const void* value) override;
  const void* GetName(void* out = nullptr, int outSize = 0) override;
  bool HasAttribute(const void* name) override;
  const void* GetAttribute(const void* name, void* out = nullptr, int outSize = 0) override;
  const void* GetText(void* out = nullptr, int outSize = 0) override;
  int GetTextLength() override;
  const char* GetRawContent() override;
  const char16_t* GetBinaryText() override;
  const void* GetString(void* out = nullptr, int outSize = 0) override;
  bool GetBool(bool def, bool* out = nullptr) override;
  int GetInt(int def, int* out = nullptr) override;
  unsigned GetUInt(unsigned def, unsigned* out = nullptr) override;
  KIV::uint64 GetUInt64(KIV::uint64 def, KIV::uint64* out = nullptr) override;
  float GetFloat(float def, float* out = nullptr) override;
  bool GetColor(KIV::uint32* out) override;
  const void* GetComment(void* out = nullptr, int outSize = 0) override;
  bool IsText() override;
  bool IsComment() override;
  int PrecomputeBinaryData(KIV::uint8* destination, int capacityLeft, int* written, bool fourByteChars) override;

  // Sets the child's parent and appends it; in a document being written also appends the child's node
  // to this element's node. False when libxml2 refuses, or when the child already has a parent.
  virtual bool AddChild(CZL_XmlElement* child);
  // 0 unless IsElement.
  virtual int GetAttributeCount();
  // The name of the attribute at index (UTF-16), null when out of range or not an element.
  virtual const char16_t* GetAttributeName(int index);

  // Typed forms for wide documents.
  const char16_t* GetNameW(char16_t* out = nullptr, int outSize = 0) {
    return static_cast<const char16_t*>(GetName(out, outSize));
  }
  const char16_t* GetAttributeW(const char16_t* name, char16_t* out = nullptr, int outSize = 0) {
    return static_cast<const char16_t*>(GetAttribute(name, out, outSize));
  }
  // An element of a wide binary image answers true with *text the image's own text of the attribute,
  // null when it has none of that name (or is no element): one search where HasAttribute and then
  // GetAttributeW make two. Any other element answers false and leaves *text alone.
  bool FindAttributeW(const char16_t* name, const char16_t** text);
  const char16_t* GetTextW(char16_t* out = nullptr, int outSize = 0) {
    return static_cast<const char16_t*>(GetText(out, outSize));
  }
  const char16_t* GetStringW(char16_t* out = nullptr, int outSize = 0) {
    return static_cast<const char16_t*>(GetString(out, outSize));
  }
  const char16_t* GetCommentW(char16_t* out = nullptr, int outSize = 0) {
    return static_cast<const char16_t*>(GetComment(out, outSize));
  }

  // Navigation.
  // Null when index is negative or not below the child count.
  CZL_XmlElement* GetChild(int index) const;
  CZL_XmlElement* GetFirstChild() const { return m_children.GetFirst(); }
  CZL_XmlElement* GetNext() const { return m_pNext; }
  CZL_XmlElement* GetParent() const { return m_pParent; }
  int GetChildCount() const { return m_childCount; }
  // The first child whose name equals name ignoring the case of ASCII letters.
  CZL_XmlElement* FindChild(const char16_t* name);
  CZL_XmlDoc* GetDocument() const { return m_pDocument; }
  _xmlNode* GetNode() const { return m_pNode; }

  // Binary image.
  const KIV::uint8* GetBinaryRecord() const { return m_pBinRecord; }
  // Binds this element, and new elements for all descendants, to the records of a checked image.
  // False when the pool cannot supply an element.
  bool AttachBinaryData(const KIV::uint8* record, CZL_XmlDoc* document);
  // Clears the binary record of this element and its descendants.
  void ClearBinaryData();

  // Pool bookkeeping (CZL_XmlElemPrealloc).
  CZL_XmlElement* m_pPoolLink = nullptr;
  KIV::uint8 m_poolState = kPoolNone;

 private:
  friend class CZL_XmlDoc;
  friend class CZL_XmlList;

  bool IsWide() const;
  // The text of the attribute in this element's binary record (name in the document's width), or null.
  const char16_t* FindImageAttribute(const void* name) const;
  // The output area: the caller's buffer when given, else the document's scratch buffer.
  void* OutputArea(void* out, int outSize, int* capacity) const;
  // A result converted from UTF-8 (a libxml2 text) into the output area.
  const void* ResultFromUtf8(const char* utf8, void* out, int outSize) const;
  // A stored UTF-16 text as a result: copied into out when given, else the text itself (wide) or its
  // Latin-1 form in the output area (narrow).
  const void* ResultFromImage(const char16_t* text, void* out, int outSize, bool logShortBuffer) const;
  // The text of the first child (its GetText), or null without a child.
  const void* FirstChildText();
  // The first child's text narrowed into buffer; false without a child.
  bool FirstChildNarrow(char* buffer, int size);
  const void* TextOfKind(bool comment, void* out, int outSize);
  int NodeType() const;

  int m_childCount = 0;
  _xmlNode* m_pNode = nullptr;
  CZL_XmlElement* m_pParent = nullptr;
  CZL_XmlList m_children;
  CZL_XmlDoc* m_pDocument = nullptr;
  CZL_XmlElement* m_pNext = nullptr;
  void* m_pOutput = nullptr;
  int m_outputCapacity = 0;
  const KIV::uint8* m_pBinRecord = nullptr;
};

// --- element pool

// All elements of a document come from blocks of this pool (exactly the node count of a parsed or
// binary document up front, later growth in blocks of 20) and go with the document.
class CZL_XmlElemPrealloc {
 public:
  static constexpr int kGrowth = 20;

  CZL_XmlElemPrealloc() = default;
  CZL_XmlElemPrealloc(const CZL_XmlElemPrealloc&) = delete;
  CZL_XmlElemPrealloc& operator=(const CZL_XmlElemPrealloc&) = delete;
  ~CZL_XmlElemPrealloc() { Clear(); }

  // The next free element, initialised; null when no block can be allocated.
  CZL_XmlElement* GetNewXmlElement(_xmlNode* node, CZL_XmlDoc* document, bool wrapsNode);
  // One block of count elements as the free list; null for 0 or when the block cannot be allocated.
  CZL_XmlElement* PreallocXmlElement(int count);
  // Frees every block (and thereby every element).
  void Clear();
  // Frees the libxml2 nodes that elements made but that never joined the tree (the document frees
  // only its tree).
  void FreeDetachedNodes();
  bool IsEmpty() const { return m_pFirst == nullptr; }

 private:
  CZL_XmlElement* AllocBlock(int count);

  CZL_XmlElement* m_pFirst = nullptr;
  CZL_XmlElement* m_pFree = nullptr;
  CZL_XmlElement* m_pLast = nullptr;
};

// --- documents

class CZL_AbsXmlDoc {
 public:
  enum Mode : int { kModeClosed = 0, kModeRead = 1, kModeWrite = 2 };
  static constexpr int kFileNameSize = 260;

  CZL_AbsXmlDoc() = default;
  CZL_AbsXmlDoc(const CZL_AbsXmlDoc&) = delete;
  CZL_AbsXmlDoc& operator=(const CZL_AbsXmlDoc&) = delete;
  // Logs when the document was not closed through the manager.
  virtual ~CZL_AbsXmlDoc();

  virtual CZL_XmlElement* CreateElement(const void* name) = 0;
  virtual CZL_XmlElement* CreateText(const void* text, bool quoted) = 0;
  virtual CZL_XmlElement* CreateComment(const void* text) = 0;
  virtual void SetMode(int mode) { m_mode = mode; }
  virtual void SetDocument(_xmlDoc* document) { m_pXmlDoc = document; }
  virtual bool PrecomputeBinaryData(bool fourByteChars, void* buffer, int capacity) = 0;
  virtual bool SaveBinaryData(const char* path) = 0;
  virtual bool LoadBinaryData(const char* path) = 0;
  virtual CZL_XmlElement* NewElement(_xmlNode* node, bool wrapsNode) = 0;
  virtual CZL_XmlElemPrealloc* GetElementPool() = 0;
  virtual void DetachBinaryData() = 0;

  int GetMode() const { return m_mode; }
  const char* GetFileName() const { return m_fileName; }
  _xmlDoc* GetXmlDocument() const { return m_pXmlDoc; }

 protected:
  int m_mode = kModeClosed;
  char m_fileName[kFileNameSize] = {};
  _xmlDoc* m_pXmlDoc = nullptr;
};

class CZL_XmlDoc : public CZL_AbsXmlDoc {
 public:
  static constexpr int kScratchSize = 8192;
  // Images are made in a buffer of this size unless the caller gives one.
  static constexpr int kDefaultImageCapacity = 0xF00000;

  // The file name must fit 259 characters; a given libxml2 document has its root wrapped at once.
  CZL_XmlDoc(const char* fileName, _xmlDoc* document, bool wide);
  ~CZL_XmlDoc() override;

  CZL_XmlElement* CreateElement(const void* name) override;
  CZL_XmlElement* CreateText(const void* text, bool quoted) override;
  CZL_XmlElement* CreateComment(const void* text) override;
  void SetDocument(_xmlDoc* document) override;
  // Builds the image of the parsed tree: in the caller's buffer with kOptionCallerImage, else in a new
  // block of capacity bytes (kDefaultImageCapacity unless buffer and capacity are both given).
  bool PrecomputeBinaryData(bool fourByteChars, void* buffer, int capacity) override;
  // Writes the image (when it holds more than the header) to path, or to the document's name with the
  // extension "bml". True when the file was written.
  bool SaveBinaryData(const char* path) override;
  // Reads an image file (path, or the document's name with "bml") and builds the element tree from it.
  // A damaged image is refused (logged), never read out of bounds.
  bool LoadBinaryData(const char* path) override;
  CZL_XmlElement* NewElement(_xmlNode* node, bool wrapsNode) override;
  CZL_XmlElemPrealloc* GetElementPool() override { return &m_pool; }
  void DetachBinaryData() override;

  // Builds the element tree from an image in memory (copied into the document's own block, or into
  // the caller's buffer with kOptionCallerImage). The same checks as LoadBinaryData.
  bool LoadBinaryImage(const void* data, int size);

  bool IsWide() const { return m_wide; }
  bool KeepsComments() const { return m_keepComments; }
  CZL_XmlElement* GetRoot() const { return m_pRoot; }
  const KIV::uint8* GetBinaryData() const { return m_pDataBuff; }
  int GetBinaryDataSize() const { return m_dataSize; }
  // The scratch buffer: the elements' output area is its first half, argument conversions use the
  // second half.
  void* GetOutputArea() { return m_scratch; }
  char* GetConversionArea() { return reinterpret_cast<char*>(m_scratch) + CZL_XmlElement::kOutputCapacity; }

  CZL_XmlElement* m_pRoot = nullptr;

 private:
  friend class CZL_XmlMng;

  // Makes room for an image of size bytes in m_pDataBuff (a new block, or the caller's buffer).
  bool PrepareImage(int size, const char* what);
  void FreeImage();
  // Checks the image in m_pDataBuff and builds the tree from it.
  bool BuildFromImage();
  bool BinaryFileName(const char* path, char* out, int outSize) const;
  bool WrapChildren(_xmlNode* node, CZL_XmlElement* element);

  alignas(8) KIV::uint8 m_scratch[kScratchSize] = {};
  bool m_wide = true;
  bool m_keepComments = false;
  KIV::uint8* m_pDataBuff = nullptr;
  int m_dataSize = 0;
  int m_dataCapacity = 0;
  bool m_ownsImage = false;
  CZL_XmlElemPrealloc m_pool;
};

// --- the manager

class CZL_AbsXmlMng {
 public:
  // Option bits.
  static constexpr KIV::uint32 kOptionParseText = 1u << 0;    // parse the text file before the image
  static constexpr KIV::uint32 kOptionCallerImage = 1u << 3;  // binary images are the caller's buffers

  CZL_AbsXmlMng() = default;
  CZL_AbsXmlMng(const CZL_AbsXmlMng&) = delete;
  CZL_AbsXmlMng& operator=(const CZL_AbsXmlMng&) = delete;
  virtual ~CZL_AbsXmlMng();

  virtual CZL_XmlDoc* NewDocument(const char* path, const char* rootName, bool wide) = 0;
  virtual CZL_XmlDoc* OpenDocument(const char* path, bool wide) = 0;
  // Sets the mode to closed, destroys and frees the document. Null is ignored.
  virtual void Close(CZL_AbsXmlDoc* document);
  virtual bool SaveDocument(CZL_XmlDoc* document, bool reportErrors) = 0;
  virtual bool ParseDocument(CZL_XmlDoc* document, bool reportErrors) = 0;

  KIV::uint32 GetOptions() const { return m_options; }
  void SetOptions(KIV::uint32 options) { m_options = options; }
  CriticalSectionRecord& GetLock() { return m_lock; }

 protected:
  KIV::uint32 m_options = 0;
  CriticalSectionRecord m_lock;
};

class CZL_XmlMng : public CZL_AbsXmlMng {
 public:
  // The process-wide manager (a start-up object); null only after its teardown at exit.
  static CZL_XmlMng* GetInstance();

  CZL_XmlMng();
  ~CZL_XmlMng() override;

  // A new document to be written, with a root element named rootName (Latin-1; the path's file name
  // when null). Null when the names do not fit or libxml2 refuses.
  CZL_XmlDoc* NewDocument(const char* path, const char* rootName, bool wide) override;
  // An empty document to be read from path, mapped through the content packages. Nothing is read
  // until ReadOrWrite.
  CZL_XmlDoc* OpenDocument(const char* path, bool wide) override;
  void Close(CZL_AbsXmlDoc* document) override { CZL_AbsXmlMng::Close(document); }
  // Saves a document being written or loads a document opened for reading. reportErrors false
  // silences libxml2 and the failure logs.
  bool ReadOrWrite(CZL_XmlDoc* document, bool reportErrors);
  bool SaveDocument(CZL_XmlDoc* document, bool reportErrors) override;
  // Parses the document's text file and wraps the tree.
  bool ParseDocument(CZL_XmlDoc* document, bool reportErrors) override;
};

// Names the I/O hook layer through which libxml2 reaches the game's files (one static instance).
class xmliowrap {
 public:
  constexpr xmliowrap() = default;
  virtual ~xmliowrap();
};

// The file functions libxml2's input and output use in place of the C library's.
struct XmlIoHooks {
  void* (*open)(const char* name, const char* mode);
  int (*close)(void* file);
  int (*read)(void* buffer, int size, int count, void* file);
  int (*write)(const void* buffer, int size, int count, void* file);
  int (*tell)(void* file);
  int (*seek)(void* file, int offset, int origin);
  int (*flush)(void* file);
  int (*print)(void* file, const char* format, ...);
  int (*putw)(int value, void* file);
  int (*getw)(void* file);
};

// The hook table in use (installed by the manager's constructor).
const XmlIoHooks& GetXmlIoHooks();

// The documents whose binary image was there but did not read back, in the order they were met (each
// once): a reader that goes on without one can tell a broken file from a missing one.
unsigned DamagedXmlImageCount();
// The document name of the index-th of them ("" past the end).
std::string DamagedXmlImageDocument(unsigned index);
