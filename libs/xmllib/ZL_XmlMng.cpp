// The XML manager, libxml2's set-up and the I/O hooks that route libxml2's file access through the
// game's file system.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "genericlib/PathHelpers.h"
#include "genericlib/StaticInit.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/modules/GenericDataContentManager.h"
#include "kiv/core/Allocator.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlLog.h"
#include "xmllib/ZL_XmlReadTrace.h"
#include "xmllib/ZL_XmlText.h"

// The context is built on the first call, so start-up objects that run before main can already
// log, whatever the order in which source files are initialised.
const KIV::LogContext& XmlLibLog() {
  static const KIV::LogContext log("/LIBS/XMLLIB");
  return log;
}

namespace {

// --- libxml2's error reports

void ZLXmlReportError(void* /*context*/, const char* message, ...) {
  char text[260];
  va_list args;
  va_start(args, message);
  std::vsnprintf(text, sizeof text, message, args);
  va_end(args);
  XmlLibLog().Warning("Xml Error! %s", text);
}

// Silence needs a real function: a null handler would make libxml2 go back to its default one,
// which prints to stderr.
void ZLXmlDropError(void* /*context*/, const char* /*message*/, ...) {}

// Silences libxml2's reports for one operation (on the calling thread) and restores them after it.
class ZLXmlErrorScope {
 public:
  // The handler and its context are saved in the initialiser list, before the body replaces them.
  // Nested scopes therefore unwind correctly as long as they end in reverse order.
  explicit ZLXmlErrorScope(bool report) : m_handler(xmlGenericError), m_context(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(nullptr, report ? ZLXmlReportError : ZLXmlDropError);
  }
  ~ZLXmlErrorScope() { xmlSetGenericErrorFunc(m_context, m_handler); }
  ZLXmlErrorScope(const ZLXmlErrorScope&) = delete;
  ZLXmlErrorScope& operator=(const ZLXmlErrorScope&) = delete;

 private:
  xmlGenericErrorFunc m_handler;
  void* m_context;
};

// --- the hooks on the game file

void* ZLXmlHookOpen(const char* name, const char* mode) {
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return nullptr;
  if (!file->Open(name, mode, 0, false)) {
    file->Release();
    return nullptr;
  }
  return file;
}

int ZLXmlHookClose(void* handle) {
  CEnFile* file = static_cast<CEnFile*>(handle);
  if (file == nullptr) return 0;
  // A document written over a longer file must not keep the old tail.
  if (file->IsOpen() && !file->IsReadOnly()) file->Truncate();
  file->Close();
  file->Release();
  return 0;
}

int ZLXmlHookRead(void* buffer, int size, int count, void* handle) {
  return static_cast<CEnFile*>(handle)->Read(buffer, size, count);
}

int ZLXmlHookWrite(const void* buffer, int size, int count, void* handle) {
  return static_cast<CEnFile*>(handle)->Write(buffer, size, count);
}

int ZLXmlHookTell(void* handle) { return static_cast<CEnFile*>(handle)->Tell(); }

// Gives 1 for success and 0 for failure, the reverse of fseek's convention.
int ZLXmlHookSeek(void* handle, int offset, int origin) {
  return static_cast<CEnFile*>(handle)->Seek(offset, origin) ? 1 : 0;
}

int ZLXmlHookFlush(void* /*handle*/) {
  XmlLibLog().Error("Cannot use FFlush under the mixer!!This xml functionality have to be implemented.");
  return -1;
}

int ZLXmlHookPrint(void* /*handle*/, const char* /*format*/, ...) {
  XmlLibLog().Error("Cannot use FPrintf under the mixer!!This xml functionality have to be implemented.");
  return -1;
}

// Writes the low byte first whatever the machine's byte order: 0x11223344 is stored as 44 33 22
// 11. ZLXmlHookGetWord reads the same order.
int ZLXmlHookPutWord(int value, void* handle) {
  const unsigned u = static_cast<unsigned>(value);
  const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                  static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  return static_cast<CEnFile*>(handle)->Write(bytes, 4, 1);
}

int ZLXmlHookGetWord(void* handle) {
  // Zeroed so that a short read gives zero bits for the missing bytes instead of stack content.
  unsigned char bytes[4] = {0, 0, 0, 0};
  static_cast<CEnFile*>(handle)->Read(bytes, 4, 1);
  // The bytes are widened to unsigned before shifting; as int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<int>(static_cast<unsigned>(bytes[0]) | (static_cast<unsigned>(bytes[1]) << 8) |
                          (static_cast<unsigned>(bytes[2]) << 16) | (static_cast<unsigned>(bytes[3]) << 24));
}

// The entries are matched by position, so they must follow the order of the fields in XmlIoHooks.
constexpr XmlIoHooks kZLXmlIoHooks = {
    ZLXmlHookOpen,  ZLXmlHookClose, ZLXmlHookRead,  ZLXmlHookWrite,   ZLXmlHookTell,
    ZLXmlHookSeek,  ZLXmlHookFlush, ZLXmlHookPrint, ZLXmlHookPutWord, ZLXmlHookGetWord,
};
const XmlIoHooks* g_ZLXmlIoHooks = nullptr;

// libxml2's callbacks: every name is a game file.
int ZLXmlMatchAny(const char* /*name*/) { return 1; }
// The file opened here becomes the context that libxml2 passes to the read and close callbacks. A
// null result tells libxml2 that the open failed.
void* ZLXmlOpenForRead(const char* name) { return GetXmlIoHooks().open(name, "rb"); }
void* ZLXmlOpenForWrite(const char* name) { return GetXmlIoHooks().open(name, "w"); }
// An item size of 1 makes the item count a byte count, which is the unit libxml2 expects back.
int ZLXmlReadCallback(void* context, char* buffer, int length) {
  return GetXmlIoHooks().read(buffer, 1, length, context);
}
int ZLXmlWriteCallback(void* context, const char* buffer, int length) {
  return GetXmlIoHooks().write(buffer, 1, length, context);
}
int ZLXmlCloseCallback(void* context) { return GetXmlIoHooks().close(context); }

// The default callbacks must be removed before the new ones are registered: libxml2 tries further
// entries when an open fails, so a name unknown to the game's file system would otherwise reach
// the C library.
void ZLXmlInstallIoHooks() {
  g_ZLXmlIoHooks = &kZLXmlIoHooks;
  // The C library's file functions go: libxml2 reaches files only through the game's file system.
  xmlCleanupInputCallbacks();
  xmlRegisterInputCallbacks(ZLXmlMatchAny, ZLXmlOpenForRead, ZLXmlReadCallback, ZLXmlCloseCallback);
  xmlCleanupOutputCallbacks();
  xmlRegisterOutputCallbacks(ZLXmlMatchAny, ZLXmlOpenForWrite, ZLXmlWriteCallback, ZLXmlCloseCallback);
}

// Every node under the root, the root included, of any kind.
int ZLXmlCountNodes(xmlNodePtr node) {
  int count = 1;
  // The child of an entity reference is the entity's declaration, which belongs to the DTD and not
  // to this subtree, so the walk must not descend into it.
  if (node->type == XML_ENTITY_REF_NODE) return count;
  for (xmlNodePtr child = node->children; child != nullptr; child = child->next) count += ZLXmlCountNodes(child);
  return count;
}

// The object is built in a block of the game's allocator, so it must be ended as in
// CZL_AbsXmlMng::Close, with an explicit destructor call and Free, and not with delete. On null
// the caller still owns the libxml2 document.
CZL_XmlDoc* ZLXmlAllocDocument(const char* name, xmlDocPtr document, bool wide) {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(CZL_XmlDoc), "", 0, "", KIV::kAllocObject);
  if (block == nullptr) return nullptr;
  return new (block) CZL_XmlDoc(name, document, wide);
}

// --- start-up objects: the manager and the I/O wrapper, built before main and torn down at exit

StaticInit::TStartupObject<CZL_XmlMng> g_ZLXmlMngObject;
void ZLXmlMngTeardown() { g_ZLXmlMngObject.Teardown(); }
struct ZLXmlMngStartup {
  // GetInstance makes the same Build call, so start-up code in other source files can ask for the
  // manager before this constructor has run.
  ZLXmlMngStartup() { g_ZLXmlMngObject.Build(&ZLXmlMngTeardown); }
} g_ZLXmlMngStartup;

xmliowrap g_ZLXmlIoWrap;

}  // namespace

// The fallback table is a compile-time constant, so the hooks can be used even before the
// manager's constructor has installed them.
const XmlIoHooks& GetXmlIoHooks() { return g_ZLXmlIoHooks != nullptr ? *g_ZLXmlIoHooks : kZLXmlIoHooks; }

xmliowrap::~xmliowrap() = default;

// --- manager

CZL_AbsXmlMng::~CZL_AbsXmlMng() = default;

// The pointer is dead after this call. The read trace is consulted first, while the document is
// still intact. The block is freed through the base pointer, so CZL_AbsXmlDoc has to sit at the
// very start of the allocated object, and the allocation kind must match ZLXmlAllocDocument.
void CZL_AbsXmlMng::Close(CZL_AbsXmlDoc* document) {
  if (document == nullptr) return;
  CZL_XmlReadTrace::CheckClosing(document);
  CriticalSectionLock lock(m_lock);
  document->SetMode(CZL_AbsXmlDoc::kModeClosed);
  document->~CZL_AbsXmlDoc();
  KIV::IAllocator::Instance()->Free(document, "", 0, "", KIV::kAllocObject);
}

CZL_XmlMng* CZL_XmlMng::GetInstance() { return g_ZLXmlMngObject.Build(&ZLXmlMngTeardown); }

CZL_XmlMng::CZL_XmlMng() {
  // Has to come first: it sets up libxml2's globals and default file callbacks, which the lines
  // below then change.
  xmlInitParser();
  // Blank text between elements is dropped and written documents are indented, on this thread and on
  // every thread libxml2 meets later.
  xmlKeepBlanksDefault(0);
  xmlThrDefKeepBlanksDefaultValue(0);
  xmlIndentTreeOutput = 1;
  xmlThrDefIndentTreeOutput(1);
  xmlSetGenericErrorFunc(nullptr, ZLXmlReportError);
  xmlThrDefSetGenericErrorFunc(nullptr, ZLXmlReportError);
  ZLXmlInstallIoHooks();
  // The lock is ready from here on, so nothing above may call a method that takes it.
  CriticalSectionLock::Init(m_lock, 0, "CZL_XmlMng");
}

CZL_XmlMng::~CZL_XmlMng() {
  // Frees libxml2's global state, so libxml2 documents must no longer be in use when the manager
  // goes.
  xmlCleanupParser();
  m_lock.initialised = false;
}

// Creates a document in write mode with a root and returns null on failure. Nothing is written to
// disk until ReadOrWrite is called.
CZL_XmlDoc* CZL_XmlMng::NewDocument(const char* path, const char* rootName, bool wide) {
  CriticalSectionLock lock(m_lock);
  // The length must stay below kFileNameSize so that the terminator fits too.
  if (path == nullptr || std::strlen(path) >= static_cast<size_t>(CZL_AbsXmlDoc::kFileNameSize)) {
    XmlLibLog().Error("invalid document file name!");
    return nullptr;
  }
  char fileName[CZL_AbsXmlDoc::kFileNameSize];
  if (rootName == nullptr) {
    // Without a root name the root is named after the file.
    SplitPath(path, nullptr, 0, nullptr, 0, fileName, sizeof fileName, nullptr, 0);
    rootName = fileName;
  }
  char rootUtf8[CZL_AbsXmlDoc::kFileNameSize];
  bool complete = true;
  ZLXmlText::Latin1ToUtf8(rootName, rootUtf8, sizeof rootUtf8, &complete);
  // Latin-1 letters above 0x7F take two bytes in UTF-8, so a name that fits as given can still be
  // too long here. It is refused, since a cut name would give the root a different name.
  if (!complete) {
    XmlLibLog().Error("root name of %s too long", path);
    return nullptr;
  }
  xmlDocPtr document = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (document == nullptr) return nullptr;
  xmlNodePtr root = xmlNewDocNode(document, nullptr, reinterpret_cast<const xmlChar*>(rootUtf8), nullptr);
  if (root == nullptr) {
    xmlFreeDoc(document);
    return nullptr;
  }
  // xmlNewDocNode merely ties the node to the document; this call makes it the root, after which
  // xmlFreeDoc frees it as well.
  xmlDocSetRootElement(document, root);
  CZL_XmlDoc* doc = ZLXmlAllocDocument(path, document, wide);
  if (doc == nullptr) {
    // Without a wrapper the libxml2 document still belongs to this function.
    xmlFreeDoc(document);
    return nullptr;
  }
  // This mode makes AddChild link libxml2 nodes and makes ReadOrWrite save instead of read.
  doc->SetMode(CZL_AbsXmlDoc::kModeWrite);
  if (doc->GetRoot() == nullptr) {
    // The wrapper holds the libxml2 document by now, so the way out is Close and not xmlFreeDoc.
    // Close takes m_lock again while it is held here, so the lock has to be recursive.
    Close(doc);
    return nullptr;
  }
  return doc;
}

// Maps the path and creates an empty wrapper in read mode; the file itself is not read until
// ReadOrWrite.
CZL_XmlDoc* CZL_XmlMng::OpenDocument(const char* path, bool wide) {
  GenericDataContentManager::PathText mapped;
  GenericDataContentManager* content = GenericDataContentManager::GetInstance();
  if (content != nullptr) {
    content->Resolve(path, mapped);
  } else {
    mapped = path != nullptr ? path : "";
  }
  CriticalSectionLock lock(m_lock);
  // Tested on the mapped path, which can be longer than the one passed in.
  if (mapped.Length() >= CZL_AbsXmlDoc::kFileNameSize) {
    XmlLibLog().Error("document name too long: %s", mapped.c_str());
    return nullptr;
  }
  // The document starts without a libxml2 tree, which ParseDocument requires.
  CZL_XmlDoc* doc = ZLXmlAllocDocument(mapped.c_str(), nullptr, wide);
  if (doc != nullptr) doc->SetMode(CZL_AbsXmlDoc::kModeRead);
  return doc;
}

// The document's mode picks the direction: write mode saves, otherwise text is tried if the option
// allows it, then binary data. SaveDocument and ParseDocument lock m_lock again inside this lock.
bool CZL_XmlMng::ReadOrWrite(CZL_XmlDoc* document, bool reportErrors) {
  if (document == nullptr) return false;
  CriticalSectionLock lock(m_lock);
  if (document->GetMode() == CZL_AbsXmlDoc::kModeClosed) XmlLibLog().Error("document not yet opened!");
  if (document->GetMode() == CZL_AbsXmlDoc::kModeWrite) {
    const bool saved = SaveDocument(document, reportErrors);
    if (!saved && reportErrors) XmlLibLog().Error("cannot write on file %s", document->GetFileName());
    return saved;
  }
  if ((m_options & kOptionParseText) != 0) {
    if (ParseDocument(document, reportErrors)) return true;
    char platformFile[256];
    // If the name resolves to a platform file, the failed parse stands and the binary data is not
    // tried in its place. The fallback is for names that do not resolve.
    if (ResolvePlatformFile(platformFile, sizeof platformFile, document->GetFileName())) return false;
  }
  const bool loaded = document->LoadBinaryData(nullptr);
  if (!loaded && reportErrors) XmlLibLog().Error("cannot read from file %s", document->GetFileName());
  return loaded;
}

bool CZL_XmlMng::SaveDocument(CZL_XmlDoc* document, bool reportErrors) {
  if (document == nullptr || document->GetXmlDocument() == nullptr) return false;
  CriticalSectionLock lock(m_lock);
  ZLXmlErrorScope errors(reportErrors);
  // libxml2 keeps this setting per thread, so it is set again for the thread that saves; the
  // format argument 1 indents just while it is on.
  xmlIndentTreeOutput = 1;
  // Returns the number of bytes written, or -1 on failure. The file is opened through the output
  // callbacks registered by the manager.
  return xmlSaveFormatFileEnc(document->GetFileName(), document->GetXmlDocument(), "UTF-8", 1) != -1;
}

// Fills a wrapper once: one that already has a tree is refused, because its elements point into
// that tree.
bool CZL_XmlMng::ParseDocument(CZL_XmlDoc* document, bool reportErrors) {
  if (document == nullptr) return false;
  CriticalSectionLock lock(m_lock);
  if (document->GetXmlDocument() != nullptr) {
    XmlLibLog().Error("wrapped document already set!");
    return false;
  }
  xmlDocPtr parsed;
  {
    // The scope ends right after the parser, so the thread's previous handler is back before the
    // elements are built.
    ZLXmlErrorScope errors(reportErrors);
    parsed = xmlReadFile(document->GetFileName(), nullptr, XML_PARSE_NOBLANKS);
  }
  if (parsed == nullptr) return false;
  xmlNodePtr root = xmlDocGetRootElement(parsed);
  // A tree without a root element is useless to the wrapper and is still owned here, so it is
  // freed.
  if (root == nullptr) {
    xmlFreeDoc(parsed);
    return false;
  }
  // The pool is sized from the node count, root included, before SetDocument and WrapChildren
  // build the elements; the order must stay.
  document->m_pool.PreallocXmlElement(ZLXmlCountNodes(root));
  document->SetDocument(parsed);
  // SetDocument has to leave m_pRoot set, since WrapChildren hangs the remaining elements under
  // it. The tree is not freed on failure because the wrapper already holds it.
  if (document->m_pRoot == nullptr || !document->WrapChildren(root, document->m_pRoot)) {
    XmlLibLog().Error("no room for the elements of %s", document->GetFileName());
    return false;
  }
  return true;
}
