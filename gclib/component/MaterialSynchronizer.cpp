/*
 * Carries material changes from the threads that queue them to the one reader that writes them
 * into the materials. The queue functions find the current synchronisation object through the
 * controller and push into the ring for the value's kind; Synchronize later drains the rings.
 * Head, commit and read counters describe each ring: slots from read to commit are ready to apply,
 * those from commit to head are reserved but not yet published. References on materials and
 * objects are taken at the push and given back at the drain, when a push is refused, or in the
 * destructor. Attach has to come before queueing, and Detach before the thread manager goes.
 */
#include "gclib/component/MaterialSynchronizer.h"

#include <cstring>
#include <type_traits>

#include "kiv/render/Object.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"

namespace GCLib {

MaterialParamSync::MaterialParamSync()
    : m_pValues(new Ring<KIV::uint32, kRingSlots>()),
      m_pFloats(new Ring<float, kRingSlots>()),
      m_pVectors2(new Ring<Words2, kRingSlots>()),
      m_pVectors3(new Ring<Words3, kRingSlots>()),
      m_pVectors4(new Ring<Words4, kLargeRingSlots>()),
      m_pObjects(new Ring<KIV::Object*, kRingSlots>()) {}

namespace {
// The references that the changes still queued in a ring hold: their materials', and their objects'.
template <class Ring>
void ReleaseQueued(Ring& ring, KIV::uint32 slots) {
  // Nothing is written to the materials here and the read counter stays where it was, so this
  // suits only a ring about to be deleted.
  for (KIV::uint32 r = ring.control.read.load(); r != ring.control.commit.load(); ++r) {
    const auto& entry = ring.entries[r % slots];
    if constexpr (std::is_same_v<std::decay_t<decltype(entry.value)>, KIV::Object*>) {
      if (KIV::Object* object = entry.value) object->Release();
    }
    if (KIV::Material* material = entry.material) material->Release();
  }
}
}  // namespace

MaterialParamSync::~MaterialParamSync() {
  // ReleaseQueued lets an object go only for a ring of KIV::Object* values: another value type for
  // the object ring would compile into a leak of every queued object.
  static_assert(std::is_same_v<std::decay_t<decltype(m_pObjects->entries[0].value)>, KIV::Object*>,
                "the object ring's values must be the KIV::Object* that ReleaseQueued releases");
  ReleaseQueued(*m_pValues, kRingSlots);
  ReleaseQueued(*m_pFloats, kRingSlots);
  ReleaseQueued(*m_pVectors2, kRingSlots);
  ReleaseQueued(*m_pVectors3, kRingSlots);
  ReleaseQueued(*m_pVectors4, kLargeRingSlots);
  ReleaseQueued(*m_pObjects, kRingSlots);
  delete m_pValues;
  delete m_pFloats;
  delete m_pVectors2;
  delete m_pVectors3;
  delete m_pVectors4;
  delete m_pObjects;
}

template <class Value, KIV::uint32 N>
KIV::uint32 MaterialParamSync::Push(Ring<Value, N>& ring, KIV::Material* material, KIV::int32 index, const Value& value) {
  Control& control = ring.control;
  // The read counter is loaded before the head so that it cannot be ahead of it; otherwise the
  // unsigned difference below could turn huge. A value that has since grown old only makes the
  // ring look fuller than it is.
  const KIV::uint32 read = control.read.load();
  // Counted before a slot is reserved, so that no other writer can take itself for the last one
  // and publish this slot half written.
  control.writers.fetch_add(1);
  // The last writer in flight publishes everything reserved up to what it saw (all of it written by
  // then), never moving the commit backwards; a writer that finds the ring full leaves the same way,
  // or the changes of the writers that overlapped it would wait for a later writer.
  const auto leave = [&control] {
    // The head must be loaded before the count drops. Slots reserved up to here belong to writers
    // already counted, so a count of 1 means they have all finished.
    const KIV::uint32 reserved = control.head.load();
    if (control.writers.fetch_sub(1) != 1) return;
    KIV::uint32 commit = control.commit.load();
    // The signed difference shows which counter is ahead: with reserved 5 and commit 7 it is -2,
    // and the commit stays. A failed exchange reloads the commit and the test runs again.
    while (static_cast<KIV::int32>(reserved - commit) > 0 && !control.commit.compare_exchange_weak(commit, reserved)) {
    }
  };
  KIV::uint32 head = control.head.load();
  for (;;) {
    // One slot always stays free.
    if (head - read >= N - 1) {
      leave();
      return N + 1;
    }
    // A failed exchange puts the current head into the local variable, so the full test is
    // repeated against it.
    if (control.head.compare_exchange_weak(head, head + 1)) break;
  }
  // The counter keeps growing while the slot wraps: head 2050 in a ring of 2048 gives slot 2.
  const KIV::uint32 slot = head % N;
  Entry<Value>& entry = ring.entries[slot];
  entry.value = value;
  entry.index = index;
  // Held until the change is written: the caller's reference may go first (a mesh swapped, a
  // container cleared), and the synchronisation point would then write to a freed material.
  if (material != nullptr) material->AddRef();
  entry.material = material;
  leave();
  return slot;
}

KIV::uint32 MaterialParamSync::PushValue(KIV::Material* material, KIV::int32 index, KIV::uint32 value) {
  return Push(*m_pValues, material, index, value);
}

KIV::uint32 MaterialParamSync::PushFloat(KIV::Material* material, KIV::int32 index, float value) {
  return Push(*m_pFloats, material, index, value);
}

KIV::uint32 MaterialParamSync::PushVector2(KIV::Material* material, KIV::int32 index, const float* value) {
  Words2 words{};
  // A null pointer queues zeros. The copy reads the full width, here 8 bytes, so the caller must
  // supply every component.
  if (value != nullptr) std::memcpy(words.v, value, sizeof words.v);
  return Push(*m_pVectors2, material, index, words);
}

KIV::uint32 MaterialParamSync::PushVector3(KIV::Material* material, KIV::int32 index, const float* value) {
  Words3 words{};
  if (value != nullptr) std::memcpy(words.v, value, sizeof words.v);
  return Push(*m_pVectors3, material, index, words);
}

KIV::uint32 MaterialParamSync::PushVector4(KIV::Material* material, KIV::int32 index, const float* value) {
  Words4 words{};
  if (value != nullptr) std::memcpy(words.v, value, sizeof words.v);
  return Push(*m_pVectors4, material, index, words);
}

KIV::uint32 MaterialParamSync::PushObject(KIV::Material* material, KIV::int32 index, KIV::Object* object) {
  // Taken before the push, because the reader may apply the change and release the object as soon
  // as it is published. A full ring gives the reference straight back.
  if (object != nullptr) object->AddRef();
  const KIV::uint32 answer = Push(*m_pObjects, material, index, object);
  if (answer == kRingSlots + 1 && object != nullptr) object->Release();
  return answer;
}

namespace {
template <class Ring, class Apply>
void DrainRing(Ring& ring, KIV::uint32 slots, Apply apply) {
  // The commit is read once, so changes published during the drain wait for the next one and busy
  // writers cannot prolong it. With read 2047 and commit 2050, slots 2047, 0 and 1 are applied.
  const KIV::uint32 commit = ring.control.commit.load();
  KIV::uint32 read = ring.control.read.load();
  while (read != commit) {
    const auto& entry = ring.entries[read % slots];
    KIV::Material* material = entry.material;
    apply(material, entry.index, entry.value);
    if (material != nullptr) material->Release();
    ++read;
    // Storing the counter hands the slot back to the writers, so it must come after the last use
    // of the entry.
    ring.control.read.store(read);
  }
}

// About half the values a race frame queues are those their parameters already hold: setting them
// again would change nothing, so they are left as they are.
template <class Value>
void WriteParam(KIV::Material* material, KIV::int32 index, const Value& value) {
  // The index is checked at the time of writing, since the material's parameters may differ from
  // when the change was queued. A change that no longer fits is dropped.
  if (material == nullptr || index < 0 || index >= material->GetParamCount()) return;
  if (material->ParamHoldsByIndex(index, &value, sizeof value)) return;
  material->SetParamByIndex(index, &value, sizeof value);
}
}  // namespace

// Order holds within one ring but not between rings: a float4 queued before a float for the same
// parameter is still written after it.
void MaterialParamSync::Drain() {
  DrainRing(*m_pValues, kRingSlots, [](KIV::Material* m, KIV::int32 i, const KIV::uint32& v) { WriteParam(m, i, v); });
  DrainRing(*m_pFloats, kRingSlots, [](KIV::Material* m, KIV::int32 i, const float& v) { WriteParam(m, i, v); });
  // Passing the array member lets the template deduce float[2], so the size compared and written
  // is 8 bytes.
  DrainRing(*m_pVectors2, kRingSlots, [](KIV::Material* m, KIV::int32 i, const Words2& v) { WriteParam(m, i, v.v); });
  DrainRing(*m_pVectors3, kRingSlots, [](KIV::Material* m, KIV::int32 i, const Words3& v) { WriteParam(m, i, v.v); });
  DrainRing(*m_pVectors4, kLargeRingSlots, [](KIV::Material* m, KIV::int32 i, const Words4& v) { WriteParam(m, i, v.v); });
  DrainRing(*m_pObjects, kRingSlots, [](KIV::Material* m, KIV::int32 i, KIV::Object* const& object) {
    if (m != nullptr) m->SetResourceByIndex(i, object);
    // The queue's reference goes only after the material has been given the object, and it goes
    // even when there is no material.
    if (object != nullptr) object->Release();
  });
}

bool MaterialParamSync::Synchronize() {
  // Draining comes before the flag is read, so the call that reports the release has still applied
  // what was committed when it began.
  Drain();
  return m_bRelease.load();
}

// ---- controller -------------------------------------------------------------------------------------

MaterialSynchronizerController::~MaterialSynchronizerController() {
  if (m_pSync == nullptr) return;
  // Once registered, the object belongs to the thread manager and may only be told to finish;
  // deleting it here would leave the manager with a dangling pointer.
  if (m_bAttached) {
    m_pSync->SetRelease(true);
  } else {
    KIV::ThreadSync::Destroy(m_pSync);
  }
  m_pSync = nullptr;
}

bool MaterialSynchronizerController::Attach(KIV::CThreadManager* threads) {
  // A second call is refused while a manager is bound, even the same one. The binding is made
  // before the steps that can fail, so after a failure Detach has to run before another try.
  if (threads == nullptr || m_pThreads != nullptr) return false;
  m_pThreads = threads;
  if (m_pSync == nullptr) m_pSync = threads->CreateSync<MaterialParamSync>();
  if (m_pSync == nullptr) return false;
  if (!m_bAttached && !threads->Add(m_pSync)) return false;
  m_bAttached = true;
  return true;
}

void MaterialSynchronizerController::Detach(KIV::CThreadManager* threads) {
  // A manager other than the bound one is ignored, so it cannot cut off a synchroniser it does not
  // own.
  if (threads == nullptr || threads != m_pThreads) return;
  if (m_pSync != nullptr && m_bAttached) m_pSync->SetRelease(true);
  if (!m_bAttached) KIV::ThreadSync::Destroy(m_pSync);
  m_pSync = nullptr;
  m_pThreads = nullptr;
  m_bAttached = false;
}

MaterialParamSync* GetMaterialParamSync() {
  MaterialSynchronizerController* controller = MaterialSynchronizerController::GetInstance();
  return controller != nullptr ? controller->GetSync() : nullptr;
}

namespace {
MaterialParamSync* Sync() { return GetMaterialParamSync(); }
}  // namespace

KIV::uint32 QueueMaterialValue(KIV::Material* material, KIV::int32 index, KIV::uint32 value) {
  // The answer 0 is also a valid slot number, so it does not tell a caller whether the change was
  // queued. Without a synchroniser the answer is 2049, or 12289 for float4.
  if (index == -1) return 0;
  MaterialParamSync* sync = Sync();
  return sync != nullptr ? sync->PushValue(material, index, value) : MaterialParamSync::FullAnswer(kValue32);
}

KIV::uint32 QueueMaterialFloat(KIV::Material* material, KIV::int32 index, float value) {
  if (index == -1) return 0;
  MaterialParamSync* sync = Sync();
  return sync != nullptr ? sync->PushFloat(material, index, value) : MaterialParamSync::FullAnswer(kValueFloat);
}

KIV::uint32 QueueMaterialVector2(KIV::Material* material, KIV::int32 index, const float* value) {
  if (index == -1) return 0;
  MaterialParamSync* sync = Sync();
  return sync != nullptr ? sync->PushVector2(material, index, value) : MaterialParamSync::FullAnswer(kValueFloat2);
}

KIV::uint32 QueueMaterialVector3(KIV::Material* material, KIV::int32 index, const float* value) {
  if (index == -1) return 0;
  MaterialParamSync* sync = Sync();
  return sync != nullptr ? sync->PushVector3(material, index, value) : MaterialParamSync::FullAnswer(kValueFloat3);
}

KIV::uint32 QueueMaterialVector4(KIV::Material* material, KIV::int32 index, const float* value) {
  if (index == -1) return 0;
  MaterialParamSync* sync = Sync();
  return sync != nullptr ? sync->PushVector4(material, index, value) : MaterialParamSync::FullAnswer(kValueFloat4);
}

KIV::uint32 QueueMaterialObject(KIV::Material* material, KIV::int32 resourceIndex, KIV::Object* object) {
  if (resourceIndex == -1) return 0;
  MaterialParamSync* sync = Sync();
  return sync != nullptr ? sync->PushObject(material, resourceIndex, object) : MaterialParamSync::FullAnswer(kValueObject);
}

// For an object the index must be a resource index, for the other kinds a parameter index; nothing
// here can tell them apart.
KIV::uint32 QueueMaterialParam(KIV::Material* material, KIV::int32 index, const MaterialParamValue& value) {
  switch (value.kind) {
    case kValue32: return QueueMaterialValue(material, index, value.words[0]);
    case kValueFloat: return QueueMaterialFloat(material, index, value.floats[0]);
    case kValueFloat2: return QueueMaterialVector2(material, index, value.floats);
    case kValueFloat3: return QueueMaterialVector3(material, index, value.floats);
    case kValueFloat4: return QueueMaterialVector4(material, index, value.floats);
    case kValueObject: return QueueMaterialObject(material, index, value.object);
    default: return 0;
  }
}

}  // namespace GCLib
