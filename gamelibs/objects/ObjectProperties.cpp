/*
 * Reads and writes named properties in the user data of 3D objects, and turns packed instance
 * records into matrices. Look-ups go by the 64-bit hash of a name, while insertions pass the name
 * as text and share one path that creates the property collection on demand. The Assign functions
 * never change a property that exists and only report whether it agrees, whereas
 * SetObject3dCategory inserts without looking first. The matrix conversion stands apart and uses
 * none of the properties.
 */
#include "gamelibs/objects/ObjectProperties.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "genericlib/math/GMatrix.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/RenderObjects.h"

namespace {

constexpr KIV::uint64 kCollidableObject = KIV::Hash64("CollidableObject");
constexpr KIV::uint64 kPhyType = KIV::Hash64("PhyType");
constexpr KIV::uint64 kPhyTrigger = KIV::Hash64("PhyTrigger");
// This must hash the same spelling that InsertCategory inserts, or a category that was set would
// not be found again.
constexpr KIV::uint64 kCategory = KIV::Hash64("KIV_Category");

// The text of a string property, null when the property is absent or of another type.
const char* StringProperty(const KIV::CObject3d* object, KIV::uint64 nameId) {
  if (object == nullptr) return nullptr;
  const KIV::GVariant* value = object->FindUserProperty(nameId);
  if (value == nullptr || value->GetType() != KIV::kVariantString) return nullptr;
  return value->GetString().c_str();
}

// The object's property collection, created when the object has no user data; null when its user
// data is of another kind or cannot be made.
KIV::PropertyCollection* UserProperties(KIV::CObject3d* object) {
  if (object->GetUserData() == nullptr) {
    KIV::Object* created = KIV::CUserDataRegistry::Create(KIV::PropertyCollection::kClassId);
    if (created == nullptr) return nullptr;
    object->SetUserData(created);
    // The object holds its own reference after SetUserData, so the one from creation is given up
    // here.
    created->Release();
  }
  // User data of another class gives null and is left in place, so the insertion fails instead of
  // replacing it.
  return dynamic_cast<KIV::PropertyCollection*>(object->GetUserData());
}

bool InsertProperty(KIV::CObject3d* object, const char* name, const KIV::GVariant& value) {
  KIV::PropertyCollection* collection = UserProperties(object);
  if (collection == nullptr || !collection->Insert(name, value)) return false;
  collection->Shrink();
  return true;
}

// A null text is stored as an empty category. The property then exists, and later assignments are
// compared with it.
bool InsertCategory(KIV::CObject3d* object, const char* text) {
  KIV::GVariant value;
  if (!value.SetString(text != nullptr ? text : "")) return false;
  return InsertProperty(object, "KIV_Category", value);
}

}  // namespace

int GetCollidableObjectClass(const KIV::CObject3d* object) {
  if (object == nullptr) return -1;
  const KIV::GVariant* value = object->FindUserProperty(kCollidableObject);
  if (value == nullptr) return -1;
  if (value->GetType() == KIV::kVariantBool) return 0;
  if (value->GetType() != KIV::kVariantString) return -1;
  const char* text = value->GetString().c_str();
  // An empty text names no class (its terminator would give a large negative level).
  if (text[0] == '\0') return -1;
  // Only the first character counts, in either case: "b" and "Bridge" both give 1. The text is
  // expected to start with a letter.
  return std::toupper(static_cast<unsigned char>(text[0])) - 'A';
}

bool IsDeformableObject3d(const KIV::CObject3d* object) {
  const char* text = StringProperty(object, kPhyType);
  return text != nullptr && std::strcmp(text, "Deformable1") == 0;
}

bool HasPhyTriggerProperty(const KIV::CObject3d* object) {
  const char* text = StringProperty(object, kPhyTrigger);
  return text != nullptr && std::strcmp(text, "Breakable") == 0;
}

// With "Road" already set, assigning "ROAD" returns true and "Grass" returns false. The stored
// text stays "Road" both times.
bool AssignObject3dCategory(KIV::CObject3d* object, const char* text) {
  if (object == nullptr) return false;
  const KIV::GVariant* current = object->FindUserProperty(kCategory);
  if (current != nullptr) return strcasecmp(current->GetString().c_str(), text != nullptr ? text : "") == 0;
  return InsertCategory(object, text);
}

bool SetObject3dCategory(KIV::CObject3d* object, const char* text) {
  if (object == nullptr) return false;
  return InsertCategory(object, text);
}

bool AssignObject3dProperty(KIV::CObject3d* object, const char* name, const KIV::GVariant& value) {
  if (object == nullptr || name == nullptr) return false;
  const KIV::GVariant* current = object->FindUserProperty(KIV::Hash64(name));
  if (current != nullptr) return *current == value;
  return InsertProperty(object, name, value);
}

bool HasCategoryInList(const KIV::CObject3d* object, const char* const* names, int count) {
  if (object == nullptr || names == nullptr || count <= 0) return false;
  const KIV::GVariant* current = object->FindUserProperty(kCategory);
  if (current == nullptr) return false;
  const char* category = current->GetString().c_str();
  for (int i = 0; i < count; ++i) {
    // Skipping empty names means that an object with an empty category matches no list.
    if (names[i] == nullptr || names[i][0] == '\0') continue;
    if (strcasecmp(category, names[i]) == 0) return true;
  }
  return false;
}

bool InstanceDataToMatrix(KIV::uint32 flags, const KIV::InstanceRecord& data, KIV::GMatrix& matrix) {
  matrix = KIV::GMatrix::IDENTITY;
  // The full matrix takes precedence, and any other transform flags are then ignored.
  if ((flags & 0x40u) != 0) {
    // The record's vectors are the columns; their fourth elements are the translation.
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 4; ++r) matrix.m[r][c] = data.matrix[c][r];
    }
    return true;
  }
  bool any = false;
  if ((flags & 0x2u) != 0) {
    const KIV::GQuaternion q{data.rotation[0], data.rotation[1], data.rotation[2], data.rotation[3]};
    q.ToMatrix(matrix);
    any = true;
  }
  float scale[3] = {1, 1, 1};
  float translation[3] = {0, 0, 0};
  // The combined form overrides the separate scale and translation flags, but a rotation read
  // above still applies.
  if ((flags & 0x800u) != 0) {
    scale[0] = scale[1] = scale[2] = data.translationScale[3];
    for (int i = 0; i < 3; ++i) translation[i] = data.translationScale[i];
    any = true;
  } else {
    if ((flags & 0x4u) != 0) {
      for (int i = 0; i < 3; ++i) scale[i] = data.scale[i];
      any = true;
    }
    if ((flags & 0x1u) != 0) {
      for (int i = 0; i < 3; ++i) translation[i] = data.translation[i];
      any = true;
    }
  }
  // Each row is multiplied by its own factor and the translation goes into the fourth row, so for
  // row vectors scaling comes before rotation. Without rotation, scales 2, 3 and 4 land on the
  // diagonal. With no flag set, factors of 1 and a zero translation keep the identity.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) matrix.m[r][c] *= scale[r];
    matrix.m[3][r] = translation[r];
  }
  matrix.m[3][3] = 1.0f;
  return any;
}
