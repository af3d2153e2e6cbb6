#pragma once
// Target binders: what connects a game object or buffer to an element of a package.
//
//   MetadataTargetBinder  a reflected object (optionally also a raw buffer) -> MetadataElementTarget
//   RawBufferTargetBinder a byte buffer -> MemBufferElementTarget
//   TextTargetBinder      the user-defined name or description of a save, or a text buffer ->
//                         the text targets or a MemBufferElementTarget
#include "genericlib/ClassID.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace TextLib {
class TextEntry;
}

namespace SaveSystem {

class BaseTarget;
class MetadataElementTarget;

class BaseTargetBinder {
 public:
  static const ClassID s_ClassID;
  BaseTargetBinder() = default;
  BaseTargetBinder(const BaseTargetBinder&) = delete;
  BaseTargetBinder& operator=(const BaseTargetBinder&) = delete;
  virtual const ClassID& GetClassID() const;
  virtual ~BaseTargetBinder();
  virtual bool AcceptsTextElement(const CObjectId& elementId) const;
  virtual bool CanBindContents(KIV::int32 contains) const = 0;
  virtual void ReleaseObject();
  virtual bool Bind(BaseTarget* target, bool useObject) = 0;
};

class MetadataTargetBinder : public BaseTargetBinder {
 public:
  static const ClassID s_ClassID;

  class BaseMetadataObjInfo {
   public:
    virtual ~BaseMetadataObjInfo();
    virtual bool Bind(MetadataElementTarget* target, KIV::uint8* rawBuffer, KIV::uint64 rawSize, bool allowRaw) = 0;
    virtual void Release() = 0;
  };

  // An object of any reflected class.
  class MetadataUnknownObjInfo : public BaseMetadataObjInfo {
   public:
    MetadataUnknownObjInfo(void* object, const KIV::Metadata::Class* type) : m_pObject(object), m_pType(type) {}
    bool Bind(MetadataElementTarget* target, KIV::uint8* rawBuffer, KIV::uint64 rawSize, bool allowRaw) override;
    // Destroys the object: through its class's instancer, or back to the engine allocator.
    void Release() override;
    void* GetObject() const { return m_pObject; }

   private:
    void* m_pObject;
    const KIV::Metadata::Class* m_pType;
  };

  // An object of a saved game type T (T::GetMetadata()).
  template <class T>
  class MetadataObjInfo : public BaseMetadataObjInfo {
   public:
    explicit MetadataObjInfo(T* object) : m_pObject(object) {}
    bool Bind(MetadataElementTarget* target, KIV::uint8* rawBuffer, KIV::uint64 rawSize, bool allowRaw) override {
      return BindObject(target, m_pObject, T::GetMetadata(), rawBuffer, rawSize, allowRaw);
    }
    void Release() override { m_pObject = nullptr; }

   private:
    T* m_pObject;
  };

  ~MetadataTargetBinder() override;
  const ClassID& GetClassID() const override;
  bool CanBindContents(KIV::int32 contains) const override;
  void ReleaseObject() override;
  bool Bind(BaseTarget* target, bool useObject) override;

  // Replaces the object information; with create set, no object and a type with an instancer, the
  // binder makes and owns a new object.
  void SetObject(void* object, const KIV::Metadata::Class* type, bool create);
  void SetRawBuffer(KIV::uint8* buffer, KIV::uint64 size) {
    m_pRawBuffer = buffer;
    m_uiRawSize = size;
  }
  void SetAllowRawBinding(bool allow) { m_bAllowRawBinding = allow; }
  bool OwnsObject() const { return m_bOwnsObject; }
  BaseMetadataObjInfo* GetObjectInfo() const { return m_pObjInfo; }

  static bool BindObject(MetadataElementTarget* target, void* object, const KIV::Metadata::Class* type,
                         KIV::uint8* rawBuffer, KIV::uint64 rawSize, bool allowRaw);

 private:
  void DestroyObjectInfo();

  KIV::uint8* m_pRawBuffer = nullptr;
  KIV::uint64 m_uiRawSize = 0;
  BaseMetadataObjInfo* m_pObjInfo = nullptr;
  bool m_bOwnsObject = false;
  bool m_bAllowRawBinding = false;
};

class RawBufferTargetBinder : public BaseTargetBinder {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override;
  bool CanBindContents(KIV::int32 contains) const override;
  bool Bind(BaseTarget* target, bool useObject) override;
  void SetBuffer(KIV::uint8* buffer, KIV::uint64 size, KIV::uint64* sizeOut) {
    m_pBuffer = buffer;
    m_uiSize = size;
    m_pSizeOut = sizeOut;
  }

 private:
  KIV::uint8* m_pBuffer = nullptr;
  KIV::uint64* m_pSizeOut = nullptr;
  KIV::uint64 m_uiSize = 0;
};

class TextTargetBinder : public BaseTargetBinder {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override;
  bool AcceptsTextElement(const CObjectId& elementId) const override;
  bool CanBindContents(KIV::int32 contains) const override;
  bool Bind(BaseTarget* target, bool useObject) override;

  TextLib::TextEntry* m_pTextEntry = nullptr;
  char16_t* m_pWideBuffer = nullptr;
  KIV::uint8* m_pByteBuffer = nullptr;
  KIV::uint64* m_pSizeOut = nullptr;
  KIV::uint64 m_uiCapacity = 0;
};

// Identifiers of the two text elements of a save.
const CObjectId& CustomNameId();
const CObjectId& CustomDescriptionId();

}  // namespace SaveSystem
