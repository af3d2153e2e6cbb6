/*
 * Converts float colours to bytes, compares floats exactly, and adds or removes one manager's
 * objects in another by membership. The merge keeps no record of which objects it added, so
 * RemoveMergedResources also takes out an object that target already held before the merge.
 */
#include "renderlib/world/WorldOperations.h"

#include "kiv/core/Hash.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderObjects.h"

namespace RenderLib {

namespace {
KIV::uint8 ToByte(float value) {
  if (!(value > 0.0f)) return 0;  // NaN too
  if (value > 1.0f) value = 1.0f;
  // The extra 0.01 keeps a channel that rounded slightly low from truncating one step down: 1.0
  // gives 255 and 0.5 gives 127.
  return static_cast<KIV::uint8>(value * 255.01f);
}
}  // namespace

void ByteColor::SetFromFloats(float red, float green, float blue, float alpha) {
  r = ToByte(red);
  g = ToByte(green);
  b = ToByte(blue);
  a = ToByte(alpha);
}

ByteColor ByteColor::FromFloatColor(float red, float green, float blue, float alpha) {
  ByteColor color;
  color.SetFromFloats(red, green, blue, alpha);
  return color;
}

int Vector3NotEqual(const float* a, const float* b) { return a[0] != b[0] || a[1] != b[1] || a[2] != b[2] ? 1 : 0; }

KIV::uint32 MatrixEquals16(const float* a, const float* b) {
  for (int i = 0; i < 16; ++i) {
    if (a[i] == b[i]) continue;
    // A pair that is unequal yet neither below nor above contains a NaN. For 1.0 against 2.0 the
    // result is 0x100, whose zero low byte means not equal.
    const KIV::uint32 how = a[i] < b[i] ? 1u : (a[i] > b[i] ? 2u : 3u);
    return how << 8;
  }
  return 1u;
}

int MergeResources(KIV::CManagerBase* target, const KIV::CManagerBase* source) {
  if (target == nullptr) return -1;
  if (source == nullptr || source->IsEmpty()) return 1;
  for (int i = 0; i < source->GetCount(); ++i) {
    KIV::NamedObject* object = source->GetObjectAt(i);
    if (object != nullptr && !target->ContainsObject(object)) target->AddObject(object);
  }
  return 1;
}

int RemoveMergedResources(KIV::CManagerBase* target, const KIV::CManagerBase* source) {
  if (target == nullptr) return -1;
  if (source == nullptr) return 1;
  for (int i = 0; i < source->GetCount(); ++i) {
    KIV::NamedObject* object = source->GetObjectAt(i);
    if (object != nullptr && target->ContainsObject(object)) target->RemoveObject(object);
  }
  return 1;
}

bool IsNotEnvStaticObject(const KIV::CObject3d* object) {
  static const KIV::uint64 kEnvStatic = KIV::Hash64("EnvStatic");
  if (object == nullptr) return true;
  // Missing user data, or data of another type, casts to null and counts as not static.
  const auto* properties = dynamic_cast<const KIV::PropertyCollection*>(object->GetUserData());
  return properties == nullptr || properties->Find(kEnvStatic) == nullptr;
}

}  // namespace RenderLib
