#pragma once
// Layered data: XML elements read against a reflected record class and kept unapplied, so that
// several files ("layers") can be applied one over the other onto live records, property by property,
// with record collections merged by identifier or by position.
//
//   DataContent      the parsed form of one element: a text or a child list per property index
//   ContentBlender   captures the float and colour values a content would write, then blends towards them
//   DataLayer        one named layer file with an optional parent layer
//   DataManager      the layer list, path keys ("[NAME]"), base folder and the cache of parsed documents
#include <map>

#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"

class CZL_XmlDoc;
class CZL_XmlElement;
class TextReplacer;
struct _xmlNode;

namespace KIV {
namespace Metadata {
class Class;
class Enum;
class Property;
}  // namespace Metadata
}  // namespace KIV

namespace LayeredData {

using Path = KIV::TString<char>;

// Optional rewriting of paths around their resolution (layer files and "ExternalFile" references).
class PathHook {
 public:
  virtual ~PathHook();
  virtual void Before(Path& path) = 0;
  virtual void After(Path& path) = 0;
};

class DataContent {
 public:
  enum CollectionMergeMode : KIV::int32 { eFullReplace = 0, eMergeByIds = 1 };

  struct ApplyOptions {
    CollectionMergeMode mergeMode = eMergeByIds;  // "CollectionMergeMode"
    static KIV::Metadata::Class* GetMetadata();
  };

  // "ExternalFile" chains deeper than this stop.
  static constexpr int kMaxExternalDepth = 16;

  DataContent();
  explicit DataContent(const KIV::Metadata::Class* cls);
  DataContent(const DataContent&) = delete;
  DataContent& operator=(const DataContent&) = delete;
  virtual ~DataContent();
  virtual void ResizeChildren(int propertyIndex, int count);

  void SetClass(const KIV::Metadata::Class* cls);
  const KIV::Metadata::Class* GetClass() const { return m_class; }
  int GetSlotCount() const { return m_slots.Count(); }
  int GetIdentifierIndex() const { return m_identifierIndex; }
  const Path& GetExternalFileName() const { return m_externalFile; }

  const KIV::Metadata::Property* GetProperty(int index) const;
  const KIV::Metadata::Property* FindProperty(const char* name, int* outIndex, bool* outIsRecord) const;
  void SetValueText(int index, const char* text);
  bool SetValueTextByName(const char* name, const char* text);
  // The slot's text, or null when it holds none.
  const char* GetValueText(int index) const;
  void AddChild(int index, DataContent* child);
  int GetChildCount(int index) const;
  DataContent* GetChild(int index, int n) const;
  void Clear();

  bool ReadXml(CZL_XmlElement* element, PathHook* pathHook);
  // Writes the content into target (a new record of the content's class when null); returns it.
  void* Apply(void* target, const CollectionMergeMode* mergeMode) const;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::Metadata::Enum* GetMergeModeEnum();
  // Whether a property's values are records (a structure class with properties).
  static bool IsRecordProperty(const KIV::Metadata::Property& property);

 private:
  friend class ContentBlender;
  // A value text lives in the slot itself when it is short (most are numbers and names), else in
  // its own block. The slot holds no pointer into itself, so the slot array may move.
  struct Slot {
    static constexpr int kInlineSize = 23;
    const char* Text() const { return heap != nullptr ? heap : (hasInline ? inlineText : nullptr); }
    const KIV::Metadata::Property* property = nullptr;  // the class's property of this index
    char* heap = nullptr;
    KIV::CGrowableArray<DataContent*>* children = nullptr;
    char inlineText[kInlineSize] = {};
    bool hasInline = false;
  };
  static void SetSlotText(Slot& slot, const char* text);
  static void SetSlotText(Slot& slot, const char* text, size_t length);
  // A child made by ResizeChildren, cleared, for the next ResizeChildren of this content: a layer
  // read again after Reset builds the same tree, without a block per content and slot array.
  DataContent* TakeSpare(const KIV::Metadata::Class* cls);
  void Release(DataContent* child);
  struct ReadChain;

  bool ReadElement(CZL_XmlElement* element, PathHook* pathHook, ReadChain& chain);
  void ReadAttribute(_xmlNode* node, CZL_XmlElement* element, int slot, const char* utf8Name, const char16_t* wideName);
  static void ChildText(CZL_XmlElement* child, char* value, int size);
  // Sets the slot to the texts of the children joined with ';'.
  void JoinChildTexts(CZL_XmlElement* const* children, int count, int slot);
  bool ReadExternal(const char* path, PathHook* pathHook, ReadChain& chain);
  void ClearSlot(int index);
  void ApplyText(const KIV::Metadata::Property& property, const char* text, void* target) const;
  void ApplyCollection(const KIV::Metadata::Property& property, const KIV::CGrowableArray<DataContent*>& children,
                       void* target, const CollectionMergeMode* mergeMode) const;

  KIV::CGrowableArray<Slot> m_slots;
  const KIV::Metadata::Class* m_class = nullptr;
  int m_identifierIndex = -1;
  Path m_externalFile;
  KIV::CGrowableArray<DataContent*> m_spares;
  bool m_reusable = false;  // made by ResizeChildren (not handed in through AddChild)
};


class ContentBlender {
 public:
  void Capture(const DataContent& content, void* target);
  void Collect(const DataContent& content, void* target);
  void Blend(float factor);
  int GetFloatCount() const { return m_floats.Count(); }
  int GetColorCount() const { return m_colors.Count(); }

 private:
  struct FloatTarget {
    float value;
    float* destination;
  };
  // Colours are four channel bytes.
  struct ColorTarget {
    KIV::uint8 value[4];
    KIV::uint8* destination;
  };
  template <class T>
  static void Grow(KIV::CGrowableArray<T>& array);
  KIV::CGrowableArray<FloatTarget> m_floats;
  KIV::CGrowableArray<ColorTarget> m_colors;
};

class DataManager;

class DataLayer {
 public:
  struct Config {
    CObjectId Name;
    CObjectId Parent;
    KIV::GString File;
    static KIV::Metadata::Class* GetMetadata();
  };

  DataLayer() = default;
  DataLayer(const DataLayer&) = delete;
  DataLayer& operator=(const DataLayer&) = delete;
  virtual ~DataLayer();
  virtual void Clear();

  void SetConfig(const Config& config);
  void* ApplyChain(void* target, const DataContent::CollectionMergeMode* mergeMode);

  CObjectId m_name;
  CObjectId m_parentName;
  Path m_file;
  DataContent m_content;
  DataLayer* m_parent = nullptr;
  DataManager* m_manager = nullptr;
  void* m_resolvedData = nullptr;
  bool m_loaded = false;
  bool m_keepContent = false;
};

class DataManager {
 public:
  struct ExternalFileEntry {
    KIV::GString DataPath;
    KIV::GString FileName;
    static KIV::Metadata::Class* GetMetadata();
  };
  // The root of a layout file.
  struct LayerConfig {
    DataContent::ApplyOptions applyDataOptions;               // "ApplyDataOptions"
    KIV::CGrowableArray<DataLayer::Config*> layers;           // "Layer"
    KIV::CGrowableArray<ExternalFileEntry> externalFiles;     // "ExternalFileEntry", read and not used
    LayerConfig() = default;
    LayerConfig(const LayerConfig&) = delete;
    LayerConfig& operator=(const LayerConfig&) = delete;
    ~LayerConfig();
    static KIV::Metadata::Class* GetMetadata();
  };

  // Longest resolved path (characters, without the terminator).
  static constexpr int kMaxPathLength = 259;

  DataManager();
  DataManager(const DataManager&) = delete;
  DataManager& operator=(const DataManager&) = delete;
  virtual ~DataManager();
  virtual void Reset();
  virtual bool LoadPendingLayers();

  void AddPathKey(const char* name, const char* value);
  // The XML context and the flags the manager's readers are given (kept, not owned).
  void SetContext(void* context) { m_context = context; }
  void* GetContext() const { return m_context; }
  void SetFlags(KIV::uint32 flags) { m_flags = flags; }
  KIV::uint32 GetFlags() const { return m_flags; }
  // The track's folder: the key "Track" becomes the path without one trailing separator; the path
  // is kept as given.
  void SetTrackPath(const char* path);
  const Path& GetTrackPath() const { return m_trackPath; }
  void SetBasePath(const char* path);
  const Path& GetBasePath() const { return m_basePath; }
  void SetPathHook(PathHook* hook) { m_pathHook = hook; }
  // Rewrites path in place; false (path then unusable) when the result is longer than kMaxPathLength.
  bool ResolvePath(Path& path) const;
  CZL_XmlDoc* GetDocument(const Path& resolvedPath);
  void ReleaseDocuments();
  int GetDocumentCount() const { return static_cast<int>(m_documents.size()); }

  bool LoadLayers(const char* fileName, bool skipExistenceCheck);
  void ClearLayers();
  DataLayer* AddLayer(DataLayer* layer);
  DataLayer* FindLayer(CObjectId name) const;
  int GetLayerCount() const { return m_layers.Count(); }
  DataLayer* GetLayer(int index) const { return m_layers[index]; }
  bool RegisterFile(const char* file);
  bool IsFileRegistered(const char* file) const;

  void* ApplyLayer(DataLayer* layer, const KIV::Metadata::Class* cls, void* target);
  void* ApplyLayerByName(CObjectId name, const KIV::Metadata::Class* cls, void* target);
  DataContent::CollectionMergeMode GetMergeMode() const { return m_mergeMode; }

 private:
  // ResolvePath; with written, also a path to open: the resolved path in the case it was written in
  // when that differs from it only in case (no path hook, keys written as they were added), which
  // names the same file and is found on a case-sensitive host without searching its folders; else
  // the resolved path itself.
  bool Resolve(Path& path, Path* written) const;
  CZL_XmlDoc* OpenCached(const Path& resolvedPath, const Path& openPath);
  bool ReadLayer(DataLayer& layer);

  KIV::CGrowableArray<DataLayer*> m_layers;
  DataContent::CollectionMergeMode m_mergeMode = DataContent::eMergeByIds;
  KIV::CGrowableArray<Path> m_registeredFiles;
  std::map<KIV::uint64, CZL_XmlDoc*> m_documents;
  Path m_basePath;
  Path m_layoutFile;
  PathHook* m_pathHook = nullptr;
  TextReplacer* m_pathKeys;
  TextReplacer* m_writtenKeys;  // the same keys, matched as written, for the written form of a path
  void* m_context = nullptr;
  KIV::uint32 m_flags = 0;
  Path m_trackPath;
};

}  // namespace LayeredData
