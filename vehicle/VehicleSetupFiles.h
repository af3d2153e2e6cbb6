#pragma once
// The settings files that every vehicle of a race reads alike (its components, control zones,
// damage and highlight detectors, and the bytes of its deformable skeleton), each opened and parsed
// or read once while the vehicle manager sets the vehicles up.
//
// The manager keeps a VehicleSetupFiles for the length of a set-up call and opens a Scope on it; the
// readers below then take the document parsed by the first vehicle that asked for it. Outside a
// scope, and on any thread other than the scope's, every read opens and parses its file as before.
// Each vehicle still makes its own records from the document: only the parsed, unchanged document
// is shared.
#include <string>
#include <utility>
#include <vector>

class CZL_XmlDoc;
class CZL_XmlElement;
namespace KIV::Metadata {
class Class;
}

class VehicleSetupFiles {
 public:
  VehicleSetupFiles() = default;
  VehicleSetupFiles(const VehicleSetupFiles&) = delete;
  VehicleSetupFiles& operator=(const VehicleSetupFiles&) = delete;
  // Closes every document it opened.
  ~VehicleSetupFiles();

  // While it lives, this thread's reads below go through `files`; the scope before it comes back
  // at its end.
  class Scope {
   public:
    explicit Scope(VehicleSetupFiles& files);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

   private:
    VehicleSetupFiles* m_previous;
  };

  // What XmlMetadataReader::ReadFile gives: the object read from the file's root element, or null
  // when the file does not open or parse or the root is not read.
  static void* ReadFile(const char* path, void* object, const KIV::Metadata::Class* cls);

  // Calls read(root) with the root element of the file opened and parsed as a wide document, null
  // when it does not open or parse. The document must not be changed, nor its elements kept after
  // the call.
  template <class Read>
  static void WithRoot(const char* path, Read&& read) {
    CZL_XmlElement* root = nullptr;
    CZL_XmlDoc* own = nullptr;
    VehicleSetupFiles* files = Current();
    if (files == nullptr || path == nullptr) {
      own = Open(path, root);
      read(root);
      Close(own);
      return;
    }
    if (!files->Find(path, root)) {
      own = Open(path, root);
      // A missing or damaged file is kept too, with no root: each reader gets the null root (and
      // makes its own warning) as each got it without the scope. Only a file the manager cannot
      // even start to open (no manager, a name too long) is tried again by the next reader.
      if (own != nullptr) files->m_documents.push_back(Document{path, own, root});
    }
    read(root);
  }

  // Gives read(path, bytes), which adds the whole file to `bytes` or answers false. In a scope, the
  // bytes of a file read before on it are added instead of read again; a file that does not read is
  // tried again by the next reader, as without the scope.
  template <class Read>
  static bool ReadBytes(const char* path, std::vector<unsigned char>& bytes, Read&& read) {
    VehicleSetupFiles* files = Current();
    if (files == nullptr || path == nullptr) return read(path, bytes);
    for (const File& file : files->m_files) {
      if (file.path == path) {
        bytes.insert(bytes.end(), file.bytes.begin(), file.bytes.end());
        return true;
      }
    }
    std::vector<unsigned char> fresh;
    const bool ok = read(path, fresh);
    bytes.insert(bytes.end(), fresh.begin(), fresh.end());
    if (ok) files->m_files.push_back(File{path, std::move(fresh)});
    return ok;
  }

  // How many files it holds open, for the tests.
  int GetDocumentCount() const { return static_cast<int>(m_documents.size()); }
  // How many files' bytes it keeps, for the tests.
  int GetFileCount() const { return static_cast<int>(m_files.size()); }

 private:
  struct Document {
    std::string path;
    CZL_XmlDoc* doc;
    CZL_XmlElement* root;  // null when the document did not parse
  };
  struct File {
    std::string path;
    std::vector<unsigned char> bytes;
  };

  static VehicleSetupFiles* Current();
  // The document opened for reading (null when it does not open) and its root when it parses.
  static CZL_XmlDoc* Open(const char* path, CZL_XmlElement*& root);
  static void Close(CZL_XmlDoc* doc);
  bool Find(const char* path, CZL_XmlElement*& root) const;

  // Only the scope's own thread reaches it (the scope is the thread's), so it takes no lock; a record
  // read from one file may read another while it is made, which adds to the list under the reader.
  std::vector<Document> m_documents;
  std::vector<File> m_files;
};
