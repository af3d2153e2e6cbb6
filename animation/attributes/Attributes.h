/*
 * Declares the value types that animation data is built from: small classes that each wrap one
 * m_value and share a common set of virtual functions. A macro stamps out cloning, copying, type
 * identity and the text and stream declarations, so a class body adds little beyond its
 * constructors, accessors and storage. Each constructor passes the class's type id to the base,
 * and that id later decides whether one attribute may be copied into another. General types live
 * in MCore with low ids, while those tied to poses, motions and masks live in AnimKit with ids
 * from 0x1000 up. Free creation functions follow each group of classes, and a registration
 * function hands the blend types to a factory.
 */
#pragma once
// The attribute types and their creation functions.
#include "animation/attributes/Attribute.h"
#include "animation/mcore/DateTime.h"
#include "animation/mcore/Matrix.h"
#include "animation/mcore/Vector.h"

namespace AnimKit {
// Forward declarations are enough because the attributes below hold only pointers to these
// classes, so including this header does not pull in their definitions.
class Pose;
class MotionInstance;
}  // namespace AnimKit

// Expects the enclosing class to be CLASS, to derive from Attribute and to have an assignable
// member named m_value. The five functions that are only declared here need a body per class.
// InitFrom converts nothing: an AttributeFloat (id 1) given an AttributeInt32 (id 2) returns false
// and keeps its value, as it does for null. The static_cast relies on that id test, so two classes
// must never share an id. Unqualified Attribute also resolves inside AnimKit, since a derived
// class sees its base's name.
#define MCORE_ATTRIBUTE_COMMON(CLASS, TYPE_ID, TYPE_STRING)                                \
 public:                                                                                     \
  static constexpr uint32_t TYPE_ID_VALUE = TYPE_ID;                                         \
  Attribute* Clone() const override { return new CLASS(*this); }                             \
  const char* GetTypeString() const override { return TYPE_STRING; }                         \
  bool InitFromString(const char* text) override;                                            \
  bool ConvertToString(MCore::String& out) const override;                                   \
  bool InitFrom(const MCore::Attribute* other) override {                                    \
    if (!other || other->GetType() != TYPE_ID) {                                             \
      return false;                                                                          \
    }                                                                                        \
    CopyValue(*static_cast<const CLASS*>(other));                                            \
    return true;                                                                             \
  }                                                                                          \
  uint32_t GetDataSize() const override;                                                     \
  bool WriteData(MCore::Stream& stream, bool swapToBigEndian) const override;               \
  bool ReadData(MCore::Stream& stream, uint32_t streamEndian, uint8_t version) override;    \
                                                                                             \
 private:                                                                                    \
  void CopyValue(const CLASS& o) { m_value = o.m_value; }                                    \
                                                                                             \
 public:

namespace MCore {

class AttributeFloat : public Attribute {
  // The macro ends in a public section, which is why the constructor after it needs no access
  // label and why m_value needs its own private one.
  MCORE_ATTRIBUTE_COMMON(AttributeFloat, 1, "Float")
  explicit AttributeFloat(float v = 0.0f) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  float GetValue() const { return m_value; }
  // An integer argument converts to float and may be rounded: 16777217 is stored as 16777216.
  void SetValue(float v) { m_value = v; }
 private:
  // The name m_value is fixed by the macro's CopyValue; renaming it in any of these classes breaks
  // the build.
  float m_value;
};

class AttributeInt32 : public Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeInt32, 2, "Int32")
  explicit AttributeInt32(int32_t v = 0) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  int32_t GetValue() const { return m_value; }
  // A floating-point argument is truncated toward zero, so 2.9f is stored as 2.
  void SetValue(int32_t v) { m_value = v; }
 private:
  int32_t m_value;
};

class AttributeString : public Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeString, 3, "String")
  explicit AttributeString(const char* v = "") : Attribute(TYPE_ID_VALUE), m_value(v) {}
  // Refers to the attribute's own string, so it must not outlive the attribute, and a later
  // SetValue shows through it.
  const String& GetValue() const { return m_value; }
  void SetValue(const char* v) { m_value = v; }
 private:
  String m_value;
};

class AttributeBool : public Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeBool, 4, "Bool")
  explicit AttributeBool(bool v = false) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  bool GetValue() const { return m_value; }
  // Text belongs in InitFromString. A char pointer passed here would convert to bool, so even "no"
  // would be stored as true.
  void SetValue(bool v) { m_value = v; }
 private:
  bool m_value;
};

class AttributeVector2 : public Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeVector2, 5, "Vector2")
  explicit AttributeVector2(const Vector2& v = Vector2()) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  const Vector2& GetValue() const { return m_value; }
  void SetValue(const Vector2& v) { m_value = v; }
 private:
  Vector2 m_value;
};

class AttributeVector3 : public Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeVector3, 6, "Vector3")
  explicit AttributeVector3(const Vector3& v = Vector3()) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  const Vector3& GetValue() const { return m_value; }
  void SetValue(const Vector3& v) { m_value = v; }
  // Vector3 is the one plain vector type that overrides this; Vector2 and Vector4 keep whatever
  // the base does, so directions or positions stored in those do not get this class's conversion.
  void ConvertCoordinateSystem() override;
 private:
  Vector3 m_value;
};

class AttributeVector4 : public Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeVector4, 7, "Vector4")
  explicit AttributeVector4(const Vector4& v = Vector4()) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  const Vector4& GetValue() const { return m_value; }
  void SetValue(const Vector4& v) { m_value = v; }
 private:
  Vector4 m_value;
};

class AttributeQuaternion : public Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeQuaternion, 8, "Quaternion")
  explicit AttributeQuaternion(const Quaternion& v = Quaternion()) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  const Quaternion& GetValue() const { return m_value; }
  void SetValue(const Quaternion& v) { m_value = v; }
  // Rotations depend on the axis convention, so this type has its own conversion, as Vector3 and
  // Matrix do.
  void ConvertCoordinateSystem() override;
 private:
  Quaternion m_value;
};

class AttributeMatrix : public Attribute {
  // The default constructor names no initial value, so the starting contents are whatever Matrix's
  // own default constructor leaves. Code that needs a particular matrix should pass it in.
  MCORE_ATTRIBUTE_COMMON(AttributeMatrix, 9, "Matrix")
  AttributeMatrix() : Attribute(TYPE_ID_VALUE) {}
  explicit AttributeMatrix(const Matrix& v) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  const Matrix& GetValue() const { return m_value; }
  void SetValue(const Matrix& v) { m_value = v; }
  void ConvertCoordinateSystem() override;
 private:
  Matrix m_value;
};

class AttributeColor : public Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeColor, 10, "Color")
  explicit AttributeColor(const Color& v = Color()) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  const Color& GetValue() const { return m_value; }
  void SetValue(const Color& v) { m_value = v; }
 private:
  Color m_value;
};

// Never stored: its read and write fail. Keeps the stated data size 4 on every build.
class AttributePointer : public Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributePointer, 12, "Pointer")
  explicit AttributePointer(void* v = nullptr) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  void* GetValue() const { return m_value; }
  // Stores the address only. Nothing here deletes the old or the new target, and a clone points at
  // the same object as its source.
  void SetValue(void* v) { m_value = v; }
 private:
  void* m_value;
};

class AttributeTime : public Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeTime, 13, "Time")
  explicit AttributeTime(const DateTime& v = DateTime()) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  const DateTime& GetValue() const { return m_value; }
  void SetValue(const DateTime& v) { m_value = v; }
 private:
  DateTime m_value;
};

// Text forms: "YES" / "no" / "1" style for Bool; quaternion of Euler angles in degrees.
Quaternion QuaternionFromEulerDegrees(const Vector3& angles);

// Creation functions: null when the allocation fails.
AttributeFloat* CreateAttributeFloat(float value = 0.0f);
AttributeInt32* CreateAttributeInt32(int32_t value = 0);
AttributeString* CreateAttributeString(const char* text = "");
AttributeBool* CreateAttributeBool(bool value = false);
AttributeVector2* CreateAttributeVector2(float x, float y);
// Only this overload has a default, so a call without arguments picks it and is not ambiguous with
// the two-float form. The Vector3, Vector4 and Quaternion pairs follow the same pattern.
AttributeVector2* CreateAttributeVector2(const Vector2& value = Vector2());
AttributeVector3* CreateAttributeVector3(float x, float y, float z);
AttributeVector3* CreateAttributeVector3(const Vector3& value = Vector3());
AttributeVector4* CreateAttributeVector4(float x, float y, float z, float w);
AttributeVector4* CreateAttributeVector4(const Vector4& value = Vector4());
AttributeQuaternion* CreateAttributeQuaternion(float x, float y, float z, float w);
AttributeQuaternion* CreateAttributeQuaternion(const Quaternion& value = Quaternion());
AttributeMatrix* CreateAttributeMatrix(const Matrix& value = Matrix());
AttributeColor* CreateAttributeColor(const Color& value = Color());
AttributePointer* CreateAttributePointer(void* value = nullptr);
AttributeTime* CreateAttributeTime(const DateTime& value = DateTime());

}  // namespace MCore

namespace AnimKit {

// Holds one rotation in two forms, Euler angles and a quaternion. Keeping them in step is partly
// up to the caller, because some ways of setting the value touch only one form.
class AttributeRotation : public MCore::Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeRotation, 0x1000, "Rotation")
  AttributeRotation() : Attribute(TYPE_ID_VALUE) {}
  // The quaternion computed from the angles (degrees).
  explicit AttributeRotation(const MCore::Vector3& angles);
  // Takes both forms as given and does not check that they describe the same rotation.
  AttributeRotation(const MCore::Vector3& angles, const MCore::Quaternion& rotation)
      : Attribute(TYPE_ID_VALUE), m_value{angles, rotation} {}
  // ReadData receives a version argument, so this number matters to stored data: changing the
  // layout without changing it would leave a reader unable to tell the two layouts apart.
  uint8_t GetClassVersion() const override { return 2; }
  void ConvertCoordinateSystem() override;
  const MCore::Vector3& GetAngles() const { return m_value.angles; }
  const MCore::Quaternion& GetRotation() const { return m_value.rotation; }
  void SetAngles(const MCore::Vector3& angles);
  // Replaces the quaternion alone. GetAngles keeps returning the earlier angles afterwards, so a
  // caller that reads both must not assume they match.
  void SetRotation(const MCore::Quaternion& q) { m_value.rotation = q; }

 private:
  // Grouping both forms in one struct lets the macro's single assignment to m_value copy them
  // together. The member order must stay angles, then rotation, because the constructor fills the
  // struct by position.
  struct Value {
    MCore::Vector3 angles;
    MCore::Quaternion rotation;
  } m_value;
};

// Refers to a Pose without owning it: no destructor here releases it, and clones share the same
// pointer. The Pose must therefore outlive every attribute that is still used to reach it.
class AttributePose : public MCore::Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributePose, 0x1001, "Pose")
  explicit AttributePose(Pose* v = nullptr) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  Pose* GetValue() const { return m_value; }
  void SetValue(Pose* v) { m_value = v; }
 private:
  Pose* m_value;
};

// Follows the same non-owning rule as AttributePose; copying the attribute does not copy the
// motion instance.
class AttributeMotionInstance : public MCore::Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeMotionInstance, 0x1002, "MotionInstance")
  explicit AttributeMotionInstance(MotionInstance* v = nullptr) : Attribute(TYPE_ID_VALUE), m_value(v) {}
  MotionInstance* GetValue() const { return m_value; }
  void SetValue(MotionInstance* v) { m_value = v; }
 private:
  MotionInstance* m_value;
};

// Pairs node names with weights. An entry created without a weight starts at 0.
class AttributeNodeMask : public MCore::Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeNodeMask, 0x1003, "NodeMask")
  struct Entry {
    MCore::String name;
    float weight = 0.0f;
  };
  AttributeNodeMask() : Attribute(TYPE_ID_VALUE), m_value(22) {}
  explicit AttributeNodeMask(const MCore::Array<Entry>& entries) : Attribute(TYPE_ID_VALUE), m_value(entries) {}
  const MCore::Array<Entry>& GetEntries() const { return m_value; }
  // Gives direct access to the stored array, so edits take effect at once with no further call.
  // The const overload serves readers.
  MCore::Array<Entry>& GetEntries() { return m_value; }
 private:
  MCore::Array<Entry> m_value;
};

class AttributeGoalNode : public MCore::Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeGoalNode, 0x1004, "GoalNode")
  AttributeGoalNode() : Attribute(TYPE_ID_VALUE) {}
  // Both values are kept as passed. There are no setters, so a later change replaces name and
  // depth together, for instance through InitFrom.
  AttributeGoalNode(const char* name, int32_t parentDepth)
      : Attribute(TYPE_ID_VALUE), m_value{MCore::String(name), parentDepth} {}
  const MCore::String& GetNodeName() const { return m_value.name; }
  // 0 is the evaluating instance; n follows its attachment n times.
  int32_t GetParentDepth() const { return m_value.depth; }
 private:
  // The constructor fills this by position, so name must stay ahead of depth. The initialiser
  // makes a default-constructed attribute start at depth 0, the evaluating instance.
  struct Value {
    MCore::String name;
    int32_t depth = 0;
  } m_value;
};

// Parameter names kept as ids of the kit's string-id pool.
class AttributeParameterMask : public MCore::Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeParameterMask, 0x201005, "ParameterMask")
  AttributeParameterMask() : Attribute(TYPE_ID_VALUE), m_value(22) {}
  uint32_t GetNumParameters() const { return m_value.GetLength(); }
  // The index must be below GetNumParameters(). Test a FindParameterIndex result for -1 before
  // passing it here, since -1 converted to uint32_t becomes 4294967295.
  const char* GetParameterName(uint32_t i) const;
  void AddParameter(const char* name);
  void Clear() { m_value.Clear(true); }
  // First name equal to the text (letter case significant), or -1.
  int32_t FindParameterIndex(const char* name) const;
 private:
  // Holds numbers rather than text, which is why GetParameterName and AddParameter have to
  // translate between the two.
  MCore::Array<uint32_t> m_value;
};

// Keeps two independent lists of name ids, one for groups and one for nodes. An index into one
// means nothing in the other.
class AttributeStateFilterLocal : public MCore::Attribute {
  MCORE_ATTRIBUTE_COMMON(AttributeStateFilterLocal, 0x1007, "StateFilterLocal")
  AttributeStateFilterLocal() : Attribute(TYPE_ID_VALUE) {}
  // Takes names as strings although ids are what is stored. Both parameters have the same type, so
  // swapping them compiles without complaint and fills the wrong lists.
  AttributeStateFilterLocal(const MCore::Array<MCore::String>& groups, const MCore::Array<MCore::String>& nodes);
  uint32_t GetNumGroups() const { return m_value.groups.GetLength(); }
  uint32_t GetNumNodes() const { return m_value.nodes.GetLength(); }
  const char* GetGroupName(uint32_t i) const;
  const char* GetNodeName(uint32_t i) const;
  // The string ids the names are kept as.
  uint32_t GetGroupNameId(uint32_t i) const { return m_value.groups[i]; }
  // The index must be below GetNumNodes(), and for the group version below GetNumGroups().
  uint32_t GetNodeNameId(uint32_t i) const { return m_value.nodes[i]; }
  void AddGroup(const char* name);
  void AddNode(const char* name);
 private:
  // One struct holds both lists so that CopyValue replaces them in a single assignment; a filter
  // never takes its groups from one source and its nodes from another through InitFrom.
  struct Value {
    MCore::Array<uint32_t> groups{22};
    MCore::Array<uint32_t> nodes{22};
  } m_value;
};

// The default argument sits on this overload only; passing a quaternion as well selects the one
// below, for callers that already have both forms.
AttributeRotation* CreateAttributeRotation(const MCore::Vector3& angles = MCore::Vector3());
AttributeRotation* CreateAttributeRotation(const MCore::Vector3& angles, const MCore::Quaternion& rotation);
AttributePose* CreateAttributePose(Pose* pose = nullptr);
AttributeMotionInstance* CreateAttributeMotionInstance(MotionInstance* instance = nullptr);
AttributeNodeMask* CreateAttributeNodeMask();
AttributeNodeMask* CreateAttributeNodeMask(const MCore::Array<AttributeNodeMask::Entry>& entries);
AttributeGoalNode* CreateAttributeGoalNode(const char* name = "", int32_t parentDepth = 0);
AttributeParameterMask* CreateAttributeParameterMask();
AttributeStateFilterLocal* CreateAttributeStateFilterLocal();
AttributeStateFilterLocal* CreateAttributeStateFilterLocal(const MCore::Array<MCore::String>& groups,
                                                           const MCore::Array<MCore::String>& nodes);
// The blend-setup types, in their order: Rotation, Pose, MotionInstance, NodeMask, ParameterMask,
// GoalNode (StateFilterLocal is never registered).
void RegisterBlendAttributeTypes(MCore::AttributeFactory& factory);

}  // namespace AnimKit
