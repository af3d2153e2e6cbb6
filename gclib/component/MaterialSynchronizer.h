#pragma once
// Material parameter changes from any thread reach the engine materials at the synchronisation
// point. MaterialParamSync (a KIV::ThreadSync) holds six lock-free rings, one per value kind, with
// many writers and the one synchronisation object as reader; MaterialSynchronizerController (one
// per process) registers it with the engine's thread manager.
//
// A writer reserves a slot by moving the reservation head, writes it, and when it is the last writer
// in flight publishes everything reserved so far as committed. The counters run on without wrapping
// (slots are counter modulo the ring size) and the commit counter only ever moves forward, so a slow
// writer can never publish an older head over a newer one.
#include <atomic>

#include "kiv/core/Singleton.h"
#include "kiv/core/Types.h"
#include "kiv/threads/ThreadSync.h"

namespace KIV {
class CThreadManager;
class Material;
class Object;
}  // namespace KIV

namespace GCLib {

// The value kinds (ring numbers).
enum eMaterialValueKind : KIV::int32 {
  kValue32 = 0,
  kValueFloat = 1,
  kValueFloat2 = 2,
  kValueFloat3 = 3,
  kValueFloat4 = 4,
  kValueObject = 5,
};

// A cached value of a material parameter: its kind and up to four 32-bit words, or an object.
struct MaterialParamValue {
  KIV::int32 kind = -1;
  union {
    KIV::uint32 words[4];
    float floats[4];
    KIV::Object* object;
  };
  MaterialParamValue() : words{0, 0, 0, 0} {}
};

class MaterialParamSync : public KIV::ThreadSync {
 public:
  static constexpr KIV::uint32 kRingSlots = 2048;
  static constexpr KIV::uint32 kLargeRingSlots = 12288;

  MaterialParamSync();
  ~MaterialParamSync() override;

  // Each answers the slot taken, or the ring's full answer (slots + 1) when it is full. A queued
  // change holds one reference on its non-null material until it is written.
  KIV::uint32 PushValue(KIV::Material* material, KIV::int32 index, KIV::uint32 value);
  KIV::uint32 PushFloat(KIV::Material* material, KIV::int32 index, float value);
  KIV::uint32 PushVector2(KIV::Material* material, KIV::int32 index, const float* value);
  KIV::uint32 PushVector3(KIV::Material* material, KIV::int32 index, const float* value);
  KIV::uint32 PushVector4(KIV::Material* material, KIV::int32 index, const float* value);
  // Takes one reference on a non-null object.
  KIV::uint32 PushObject(KIV::Material* material, KIV::int32 index, KIV::Object* object);

  // Drains rings 0 to 5 in order; answers the release flag.
  bool Synchronize() override;
  void Drain();
  void SetRelease(bool release) { m_bRelease.store(release); }
  bool IsReleased() const { return m_bRelease.load(); }

  static KIV::uint32 FullAnswer(int ring) { return (ring == kValueFloat4 ? kLargeRingSlots : kRingSlots) + 1; }

 private:
  struct Control {
    std::atomic<KIV::uint32> head{0};
    std::atomic<KIV::uint32> commit{0};
    std::atomic<KIV::uint32> writers{0};
    std::atomic<KIV::uint32> read{0};
  };
  // A queued change's value, parameter and material side by side: a push and its drain each reach
  // one entry of 16 to 32 bytes for it (which may straddle two cache lines) rather than one place in
  // each of three arrays.
  template <class Value>
  struct Entry {
    Value value;
    KIV::int32 index;
    KIV::Material* material;
  };
  template <class Value, KIV::uint32 N>
  struct Ring {
    Control control;
    Entry<Value> entries[N];
  };
  struct Words2 {
    float v[2];
  };
  struct Words3 {
    float v[3];
  };
  struct Words4 {
    float v[4];
  };

  template <class Value, KIV::uint32 N>
  static KIV::uint32 Push(Ring<Value, N>& ring, KIV::Material* material, KIV::int32 index, const Value& value);

  Ring<KIV::uint32, kRingSlots>* m_pValues;
  Ring<float, kRingSlots>* m_pFloats;
  Ring<Words2, kRingSlots>* m_pVectors2;
  Ring<Words3, kRingSlots>* m_pVectors3;
  Ring<Words4, kLargeRingSlots>* m_pVectors4;
  Ring<KIV::Object*, kRingSlots>* m_pObjects;
  std::atomic<bool> m_bRelease{false};
};

class MaterialSynchronizerController : public KIV::TSingleton<MaterialSynchronizerController> {
 public:
  MaterialSynchronizerController() = default;
  // Attached, the synchronisation object is told to finish (it drains once more); never attached,
  // it is deleted here.
  ~MaterialSynchronizerController();

  // Once: binds the thread manager and registers a new synchronisation object with it.
  bool Attach(KIV::CThreadManager* threads);
  // Before the bound thread manager goes: the synchronisation object, which the manager owns once
  // registered, is told to finish and forgotten, so no writer queues into it afterwards.
  void Detach(KIV::CThreadManager* threads);
  bool IsAttached() const { return m_bAttached; }
  KIV::CThreadManager* GetThreadManager() const { return m_pThreads; }
  MaterialParamSync* GetSync() const { return m_pSync; }

 private:
  MaterialParamSync* m_pSync = nullptr;
  KIV::CThreadManager* m_pThreads = nullptr;
  bool m_bAttached = false;
};

// The synchronisation object the queue functions below push into, or null (made with the controller
// when there is none yet). A caller queueing a run of changes asks once and pushes each change that
// has an index (not -1) into it: the same changes in the same order as the queue functions give.
MaterialParamSync* GetMaterialParamSync();

// Queue a change for the synchronisation point. An index of -1 queues nothing and answers 0; a full
// ring (or no attached synchroniser) answers the ring's full answer; otherwise the slot.
KIV::uint32 QueueMaterialValue(KIV::Material* material, KIV::int32 index, KIV::uint32 value);
KIV::uint32 QueueMaterialFloat(KIV::Material* material, KIV::int32 index, float value);
KIV::uint32 QueueMaterialVector2(KIV::Material* material, KIV::int32 index, const float* value);
KIV::uint32 QueueMaterialVector3(KIV::Material* material, KIV::int32 index, const float* value);
KIV::uint32 QueueMaterialVector4(KIV::Material* material, KIV::int32 index, const float* value);
KIV::uint32 QueueMaterialObject(KIV::Material* material, KIV::int32 resourceIndex, KIV::Object* object);
// Dispatches on the value's kind; other kinds queue nothing (0).
KIV::uint32 QueueMaterialParam(KIV::Material* material, KIV::int32 index, const MaterialParamValue& value);

}  // namespace GCLib
