#pragma once
// Save targets: where the bytes of one element of a save come from when saving and go to when
// loading. The device opens a target (mode 1 load, 2 save), reads or writes its buffer and closes it;
// binders connect targets to the game's objects and buffers first.
//
//   BaseTarget
//     DeviceTarget
//       TextDeviceTarget        the user-defined name or description of a save (a wide buffer or a
//                               text entry); it reports DeviceTarget's class identifier
//     ElementTarget             one element of a package
//       FileElementTarget       a file of the game's file system
//       MemBufferElementTarget  a caller's byte buffer
//       MetadataElementTarget   a reflected object, serialised by the buffer stream
//
// A target lives for one operation, on the core's worker thread.
#include "genericlib/CObjectId.h"
#include "genericlib/ClassID.h"
#include "kiv/core/Types.h"
#include "savesystem/SaveResult.h"

namespace KIV {
struct GFile;
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace TextLib {
class TextEntry;
}

namespace SaveSystem {

class SerializerRegistry;

// The entry's own text, else its key's text in the global dictionaries; null when there is none.
const char16_t* ResolveTextEntry(const TextLib::TextEntry* entry);

class BaseTarget {
 public:
  static const ClassID s_ClassID;
  BaseTarget() = default;
  BaseTarget(const BaseTarget&) = delete;
  BaseTarget& operator=(const BaseTarget&) = delete;
  virtual const ClassID& GetClassID() const;
  virtual ~BaseTarget();

  const CObjectId& GetElementId() const { return m_elementId; }
  void SetElementId(const CObjectId& id) { m_elementId = id; }

 protected:
  CObjectId m_elementId;
};

class DeviceTarget : public BaseTarget {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override;

 protected:
  CObjectId m_secondId;
};

class TextDeviceTarget : public DeviceTarget {
 public:
  enum ESource : KIV::int32 { kSourceNone = 0, kSourceWideBuffer = 1, kSourceTextEntry = 2 };

  // The text (owned by the buffer or the entry), or null without a source.
  const char16_t* GetText() const;
  // Copies the text into the wide buffer (at most capacity - 1 characters, terminated) or makes it
  // the entry's literal text; false without a source.
  bool SetText(const char16_t* text);

  void BindWideBuffer(char16_t* buffer, KIV::uint64 capacity);
  void BindTextEntry(TextLib::TextEntry* entry);
  ESource GetSource() const { return m_source; }

 private:
  TextLib::TextEntry* m_pTextEntry = nullptr;
  char16_t* m_pWideBuffer = nullptr;
  KIV::uint64 m_uiCapacity = 0;
  ESource m_source = kSourceNone;
};

class ElementTarget : public BaseTarget {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override;
  virtual bool IsBound() const = 0;
  // Computes the size to save.
  virtual bool Prepare() = 0;
  virtual EResult Open(KIV::int32 mode, KIV::uint8** buffer) = 0;
  virtual void GetBuffer(KIV::uint8** buffer) const = 0;
  virtual void SetExternalBuffer(KIV::uint8* buffer, KIV::uint64 size) = 0;
  virtual EResult Flush();
  virtual EResult Close() = 0;

  static constexpr KIV::int32 kModeLoad = 1;
  static constexpr KIV::int32 kModeSave = 2;

  KIV::int32 GetMode() const { return m_iMode; }
  KIV::uint64 GetSize() const { return m_uiSize; }
  KIV::uint64 GetLoadSize() const { return m_uiLoadSize; }
  void SetLoadSize(KIV::uint64 size) { m_uiLoadSize = size; }
  KIV::int32 GetElementIndex() const { return m_iElementIndex; }
  void SetElementIndex(KIV::int32 index) { m_iElementIndex = index; }

 protected:
  KIV::int32 m_iMode = 0;
  KIV::uint64 m_uiLoadSize = 0;
  KIV::uint64 m_uiSize = 0;
  KIV::int32 m_iElementIndex = -1;
};

class FileElementTarget : public ElementTarget {
 public:
  static const ClassID s_ClassID;
  static constexpr int kMaxPath = 255;
  ~FileElementTarget() override;
  const ClassID& GetClassID() const override;
  bool IsBound() const override;
  bool Prepare() override;
  EResult Open(KIV::int32 mode, KIV::uint8** buffer) override;
  void GetBuffer(KIV::uint8** buffer) const override { *buffer = m_pBuffer; }
  void SetExternalBuffer(KIV::uint8* buffer, KIV::uint64 size) override;
  EResult Close() override;

  void SetPath(const char* path);
  const char* GetPath() const { return m_szPath; }

 private:
  EResult OpenFile(KIV::int32 mode, KIV::uint8** buffer);
  void ReleaseBuffer();

  char m_szPath[kMaxPath + 1] = {};
  KIV::GFile* m_pFile = nullptr;
  KIV::uint8* m_pBuffer = nullptr;
  bool m_bExternal = false;
  KIV::uint64 m_uiBufferSize = 0;
};

class MemBufferElementTarget : public ElementTarget {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override;
  bool IsBound() const override;
  bool Prepare() override;
  EResult Open(KIV::int32 mode, KIV::uint8** buffer) override;
  void GetBuffer(KIV::uint8** buffer) const override { *buffer = m_pBound; }
  void SetExternalBuffer(KIV::uint8* buffer, KIV::uint64 size) override;
  EResult Close() override;

  // From a binder: true when buffer and size are usable; otherwise everything is cleared.
  bool Bind(KIV::uint8* buffer, KIV::uint64 size, KIV::uint64* sizeOut);

 private:
  KIV::uint8* m_pBound = nullptr;
  KIV::uint64 m_uiBoundSize = 0;
  KIV::uint64* m_pSizeOut = nullptr;
  KIV::uint8* m_pExternal = nullptr;
  KIV::uint64 m_uiExternalSize = 0;
  bool m_bHasExternal = false;
};

class MetadataElementTarget : public ElementTarget {
 public:
  static const ClassID s_ClassID;
  explicit MetadataElementTarget(SerializerRegistry* registry) : m_pRegistry(registry) {}
  ~MetadataElementTarget() override;
  const ClassID& GetClassID() const override;
  bool IsBound() const override;
  bool Prepare() override;
  EResult Open(KIV::int32 mode, KIV::uint8** buffer) override;
  void GetBuffer(KIV::uint8** buffer) const override { *buffer = m_pWork; }
  void SetExternalBuffer(KIV::uint8* buffer, KIV::uint64 size) override;
  EResult Close() override;

  void SetObject(const KIV::Metadata::Class* objectClass, void* object) {
    m_pClass = objectClass;
    m_pObject = object;
  }
  void SetRawBindingAllowed(bool allowed) { m_bRawAllowed = allowed; }
  bool IsRawBindingAllowed() const { return m_bRawAllowed; }
  // Runs the named action of the object's class or of its nearest base that has one.
  bool RunAction(const char* name) const;

 private:
  void ReleaseWork();

  const KIV::Metadata::Class* m_pClass = nullptr;
  void* m_pObject = nullptr;
  bool m_bRawAllowed = false;
  SerializerRegistry* m_pRegistry;
  KIV::uint8* m_pRaw = nullptr;
  KIV::uint64 m_uiRawSize = 0;
  KIV::uint8* m_pWork = nullptr;
  KIV::uint64 m_uiWorkSize = 0;
};

}  // namespace SaveSystem
