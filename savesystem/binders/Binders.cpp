/*
 * Hands game objects, byte buffers and text buffers to the targets that save or load them. Each
 * Bind first checks the target's class ID and then casts, so a target of the wrong kind gives
 * false. CanBindContents tells the registry beforehand which content kind a binder serves. The
 * metadata binder can also own an object it created, and m_bOwnsObject decides whether releasing
 * destroys that object.
 */
#include "savesystem/binders/Binders.h"

#include "genericlib/MemoryHelpers.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/meta/Class.h"
#include "savesystem/layer/Descriptors.h"
#include "savesystem/targets/Targets.h"

namespace SaveSystem {

// The base comes first: objects in one source file are initialised in order, so the parent exists
// before the IDs that point to it.
const ClassID BaseTargetBinder::s_ClassID("BaseTargetBinder", nullptr);
const ClassID MetadataTargetBinder::s_ClassID("MetadataTargetBinder", &BaseTargetBinder::s_ClassID);
const ClassID RawBufferTargetBinder::s_ClassID("RawBufferTargetBinder", &BaseTargetBinder::s_ClassID);
const ClassID TextTargetBinder::s_ClassID("TextTargetBinder", &BaseTargetBinder::s_ClassID);

// A static inside the function is built on the first call, so other static initialisers can use
// the ID whatever order the source files are initialised in.
const CObjectId& CustomNameId() {
  static const CObjectId s_id("CustomName");
  return s_id;
}

const CObjectId& CustomDescriptionId() {
  static const CObjectId s_id("CustomDescription");
  return s_id;
}

namespace {

// Compares for the exact class ID, without walking up to parents. The static casts below rely on
// this test, which also turns away null.
bool Is(const BaseTarget* target, const ClassID& id) {
  return target != nullptr && target->GetClassID().GetId() == id.GetId();
}

}  // namespace

const ClassID& BaseTargetBinder::GetClassID() const { return s_ClassID; }
BaseTargetBinder::~BaseTargetBinder() = default;
bool BaseTargetBinder::AcceptsTextElement(const CObjectId&) const { return false; }
void BaseTargetBinder::ReleaseObject() {}

// --- MetadataTargetBinder

MetadataTargetBinder::BaseMetadataObjInfo::~BaseMetadataObjInfo() = default;

// Passes on whatever is present: a missing object or type, or an empty buffer, is skipped and does
// not fail the call. Object and raw buffer can both be set on one target.
bool MetadataTargetBinder::BindObject(MetadataElementTarget* target, void* object, const KIV::Metadata::Class* type,
                                      KIV::uint8* rawBuffer, KIV::uint64 rawSize, bool allowRaw) {
  if (target == nullptr) return false;
  target->SetRawBindingAllowed(allowRaw);
  if (object != nullptr && type != nullptr) target->SetObject(type, object);
  if (rawBuffer != nullptr && rawSize != 0) target->SetExternalBuffer(rawBuffer, rawSize);
  return true;
}

bool MetadataTargetBinder::MetadataUnknownObjInfo::Bind(MetadataElementTarget* target, KIV::uint8* rawBuffer,
                                                        KIV::uint64 rawSize, bool allowRaw) {
  return BindObject(target, m_pObject, m_pType, rawBuffer, rawSize, allowRaw);
}

// An object with an instancer goes back through it, others straight to the engine allocator.
// Clearing the pointer makes a second call do nothing.
void MetadataTargetBinder::MetadataUnknownObjInfo::Release() {
  if (m_pObject == nullptr) return;
  if (m_pType != nullptr && m_pType->GetInstancer() != nullptr) {
    m_pType->GetInstancer()->Destroy(m_pObject);
  } else {
    AllocatorFree(m_pObject, 0, "", 0, "");
  }
  m_pObject = nullptr;
}

MetadataTargetBinder::~MetadataTargetBinder() {
  // The object is released through its information, so it has to go before that information is
  // destroyed.
  ReleaseObject();
  DestroyObjectInfo();
}

const ClassID& MetadataTargetBinder::GetClassID() const { return s_ClassID; }
bool MetadataTargetBinder::CanBindContents(KIV::int32 contains) const {
  return contains == SaveFileDescriptor::kContainsSerializable;
}

void MetadataTargetBinder::DestroyObjectInfo() {
  if (m_pObjInfo == nullptr) return;
  MemDelete(m_pObjInfo);
  m_pObjInfo = nullptr;
}

// A created object is owned by the binder; an object passed in stays the caller's, even with
// create set, because creation requires a null object.
void MetadataTargetBinder::SetObject(void* object, const KIV::Metadata::Class* type, bool create) {
  // An object made for the previous information goes with it.
  ReleaseObject();
  DestroyObjectInfo();
  m_bOwnsObject = false;
  if (create && object == nullptr && type != nullptr && type->GetInstancer() != nullptr) {
    object = type->CreateInstance();
    m_bOwnsObject = object != nullptr;
  }
  m_pObjInfo = MemNew<MetadataUnknownObjInfo>(object, type);
  // With no information to hold it, the new object could not be reached again, so it is destroyed
  // at once. The type is not null here, as ownership is set only after its instancer was found.
  if (m_pObjInfo == nullptr && m_bOwnsObject) {
    type->GetInstancer()->Destroy(object);
    m_bOwnsObject = false;
  }
}

// Destroys just an object the binder made; a caller's object is left alone. The flag is cleared,
// so repeated calls are harmless.
void MetadataTargetBinder::ReleaseObject() {
  if (m_bOwnsObject && m_pObjInfo != nullptr) m_pObjInfo->Release();
  m_bOwnsObject = false;
}

bool MetadataTargetBinder::Bind(BaseTarget* target, bool useObject) {
  if (!Is(target, MetadataElementTarget::s_ClassID)) return false;
  auto* metadataTarget = static_cast<MetadataElementTarget*>(target);
  if (m_pObjInfo != nullptr && useObject) return m_pObjInfo->Bind(metadataTarget, m_pRawBuffer, m_uiRawSize, m_bAllowRawBinding);
  // Without object information, or when the object is not wanted, the raw buffer alone can serve
  // the target, and it needs both a pointer and a size.
  if (m_pRawBuffer == nullptr || m_uiRawSize == 0) return false;
  metadataTarget->SetExternalBuffer(m_pRawBuffer, m_uiRawSize);
  metadataTarget->SetRawBindingAllowed(m_bAllowRawBinding);
  return true;
}

// --- RawBufferTargetBinder

const ClassID& RawBufferTargetBinder::GetClassID() const { return s_ClassID; }
bool RawBufferTargetBinder::CanBindContents(KIV::int32 contains) const {
  return contains == SaveFileDescriptor::kContainsMemory;
}

// There is no object to choose, so useObject plays no part. The size pointer goes to the target
// along with the buffer.
bool RawBufferTargetBinder::Bind(BaseTarget* target, bool) {
  if (!Is(target, MemBufferElementTarget::s_ClassID) || m_pBuffer == nullptr) return false;
  static_cast<MemBufferElementTarget*>(target)->Bind(m_pBuffer, m_uiSize, m_pSizeOut);
  return true;
}

// --- TextTargetBinder

const ClassID& TextTargetBinder::GetClassID() const { return s_ClassID; }

// A byte buffer alone is not enough: Bind gives the text targets either a wide buffer or a text
// entry.
bool TextTargetBinder::AcceptsTextElement(const CObjectId& elementId) const {
  if (elementId != CustomNameId() && elementId != CustomDescriptionId()) return false;
  return m_pWideBuffer != nullptr || m_pTextEntry != nullptr;
}

bool TextTargetBinder::CanBindContents(KIV::int32 contains) const {
  return contains == SaveFileDescriptor::kContainsMemory;
}

// The target's class picks the route. A memory target prefers the byte buffer to the wide one, and
// a text target prefers the wide buffer to the text entry.
bool TextTargetBinder::Bind(BaseTarget* target, bool) {
  if (Is(target, MemBufferElementTarget::s_ClassID)) {
    auto* memory = static_cast<MemBufferElementTarget*>(target);
    if (m_pByteBuffer != nullptr) return memory->Bind(m_pByteBuffer, m_uiCapacity, m_pSizeOut);
    if (m_pWideBuffer != nullptr) {
      // Capacity counts char16_t units for a wide buffer, while the memory target takes bytes: 64
      // characters become 128 bytes.
      return memory->Bind(reinterpret_cast<KIV::uint8*>(m_pWideBuffer), m_uiCapacity * 2, m_pSizeOut);
    }
    return false;
  }
  if (Is(target, DeviceTarget::s_ClassID)) {
    // The class ID does not tell text targets from other device targets, so the dynamic cast
    // decides.
    auto* text = dynamic_cast<TextDeviceTarget*>(target);
    if (text == nullptr) return false;
    if (m_pWideBuffer != nullptr) {
      text->BindWideBuffer(m_pWideBuffer, m_uiCapacity);
      return true;
    }
    if (m_pTextEntry != nullptr) {
      text->BindTextEntry(m_pTextEntry);
      return true;
    }
  }
  return false;
}

}  // namespace SaveSystem
