/*
 * Gives each attribute type its text form, its stored form and, for spatial types, its coordinate
 * conversion. The float-based types share ParseFloats, PrintFloats, ReadFloats and WriteFloats,
 * while types that hold lists of names share the id helpers. For a type that can be stored,
 * GetDataSize, WriteData and ReadData must agree to the byte, because ReadAttributeWithType
 * rejects a record that does not fill its stored size. Conversion is not part of ReadData:
 * Attribute::Read calls it once the data is in. The Create functions return new objects, and
 * RegisterBlendAttributeTypes hands prototypes of the AnimKit types to a factory.
 */
#include "animation/attributes/Attributes.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Stream.h"

namespace MCore {
namespace {

// Takes the address of the first of n floats, so the members of the value passed in must lie next
// to each other in stored order.
bool WriteFloats(Stream& s, const float* v, uint32_t n, bool swap) {
  for (uint32_t i = 0; i < n; ++i) {
    if (!WriteF32(s, v[i], swap)) return false;
  }
  return true;
}
bool ReadFloats(Stream& s, float* v, uint32_t n, bool swap) {
  // Values go straight to the target, so a stream that ends early leaves the leading ones already
  // replaced.
  for (uint32_t i = 0; i < n; ++i) {
    if (!ReadF32(s, v[i], swap)) return false;
  }
  return true;
}
// Exactly n comma-separated valid float texts; nothing is written on failure.
bool ParseFloats(const char* text, float* out, uint32_t n) {
  Array<String> f;
  SplitString(text, ',', f);
  if (f.GetLength() != n) return false;
  // All parts are checked before the first is converted. For n = 3 the text "1,2,x" fails on its
  // last part with the target untouched.
  for (uint32_t i = 0; i < n; ++i) {
    if (!IsValidFloatText(f[i].AsChar())) return false;
  }
  for (uint32_t i = 0; i < n; ++i) out[i] = TextToFloat(f[i].AsChar());
  return true;
}
void PrintFloats(String& out, const float* v, uint32_t n) {
  out.Clear();
  String part;
  for (uint32_t i = 0; i < n; ++i) {
    // Fixed notation with eight decimals: 1 and 0.5 give "1.00000000,0.50000000", and a value as
    // small as 1e-9 prints as zero.
    part.Format(i ? ",%.8f" : "%.8f", static_cast<double>(v[i]));
    out.Append(part.AsChar());
  }
}
// Names held as string ids: the pool's id of the exact text.
uint32_t NameId(const char* name) {
  // A null name is looked up as the empty text. A negative id becomes 0, since the cast would
  // otherwise turn it into a very large number.
  const int32_t id = GenerateStringId(name ? name : "");
  return id < 0 ? 0 : static_cast<uint32_t>(id);
}
uint32_t IdsSize(const Array<uint32_t>& ids) {
  uint32_t size = 0;
  // Has to count what WriteIds writes: a 4-byte length and the bytes of each name. The names "ab"
  // and "c" give 6 + 5 = 11.
  for (uint32_t id : ids) size += 4 + static_cast<uint32_t>(std::strlen(GetStringById(static_cast<int32_t>(id))));
  return size;
}
bool WriteIds(Stream& s, const Array<uint32_t>& ids, bool swap) {
  for (uint32_t id : ids) {
    const char* t = GetStringById(static_cast<int32_t>(id));
    if (!WriteText(s, t, static_cast<uint32_t>(std::strlen(t)), swap)) return false;
  }
  return true;
}
// Every name takes at least its 4-byte length: a count beyond the bytes left fails first.
bool ReadIds(Stream& s, uint32_t count, Array<uint32_t>& ids, bool swap) {
  if (count > s.GetBytesLeft() / 4) return false;
  // Names are appended to whatever the array holds, so callers clear it first. If a later name
  // fails, those already read stay in it.
  ids.Reserve(count);
  String name;
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadText(s, name, swap)) return false;
    ids.Add(NameId(name.AsChar()));
  }
  return true;
}

}  // namespace

// Defines the text and stored forms of a class whose value is N floats starting at x. A Vector3
// takes 12 data bytes, 13 with its version byte. The version is ignored because there is a single
// layout.
#define MCORE_FLOAT_ATTRIBUTE(CLASS, N)                                                                      \
  bool CLASS::InitFromString(const char* text) { return ParseFloats(text, &m_value.x, N); }                   \
  bool CLASS::ConvertToString(String& out) const {                                                           \
    PrintFloats(out, &m_value.x, N);                                                                         \
    return true;                                                                                             \
  }                                                                                                          \
  uint32_t CLASS::GetDataSize() const { return 4 * (N); }                                                    \
  bool CLASS::WriteData(Stream& s, bool swap) const { return WriteFloats(s, &m_value.x, N, swap); }          \
  bool CLASS::ReadData(Stream& s, uint32_t endian, uint8_t) { return ReadFloats(s, &m_value.x, N, endian == 1); }

// The quaternion's four numbers are parsed and stored as they come, without the normalising that
// AttributeRotation applies to its text.
MCORE_FLOAT_ATTRIBUTE(AttributeVector2, 2)
MCORE_FLOAT_ATTRIBUTE(AttributeVector3, 3)
MCORE_FLOAT_ATTRIBUTE(AttributeVector4, 4)
MCORE_FLOAT_ATTRIBUTE(AttributeQuaternion, 4)

bool AttributeColor::InitFromString(const char* text) { return ParseFloats(text, &m_value.r, 4); }
bool AttributeColor::ConvertToString(String& out) const {
  PrintFloats(out, &m_value.r, 4);
  return true;
}
uint32_t AttributeColor::GetDataSize() const { return 16; }
bool AttributeColor::WriteData(Stream& s, bool swap) const { return WriteFloats(s, &m_value.r, 4, swap); }
bool AttributeColor::ReadData(Stream& s, uint32_t endian, uint8_t) { return ReadFloats(s, &m_value.r, 4, endian == 1); }

// The 16 floats are taken in memory order from the first element, for the text as well as for the
// stream.
bool AttributeMatrix::InitFromString(const char* text) { return ParseFloats(text, &m_value.m[0][0], 16); }
bool AttributeMatrix::ConvertToString(String& out) const {
  PrintFloats(out, &m_value.m[0][0], 16);
  return true;
}
uint32_t AttributeMatrix::GetDataSize() const { return 64; }
bool AttributeMatrix::WriteData(Stream& s, bool swap) const { return WriteFloats(s, &m_value.m[0][0], 16, swap); }
bool AttributeMatrix::ReadData(Stream& s, uint32_t endian, uint8_t) {
  return ReadFloats(s, &m_value.m[0][0], 16, endian == 1);
}

void AttributeVector3::ConvertCoordinateSystem() {
  // The vector is converted as a position. With no converter set up, the value stays as it was
  // read.
  if (CoordinateSystemConverter* c = GetCoordinateSystem()) c->ConvertPositions(&m_value, 1);
}
void AttributeQuaternion::ConvertCoordinateSystem() {
  if (CoordinateSystemConverter* c = GetCoordinateSystem()) c->ConvertQuaternions(&m_value, 1);
}
void AttributeMatrix::ConvertCoordinateSystem() {
  if (CoordinateSystemConverter* c = GetCoordinateSystem()) c->ConvertMatrices(&m_value, 1);
}

// Float
bool AttributeFloat::InitFromString(const char* text) {
  // Checked before the conversion, so an invalid text leaves the old value in place.
  if (!IsValidFloatText(text)) return false;
  m_value = TextToFloat(text);
  return true;
}
bool AttributeFloat::ConvertToString(String& out) const {
  out.Format("%.8f", static_cast<double>(m_value));
  return true;
}
uint32_t AttributeFloat::GetDataSize() const { return 4; }
bool AttributeFloat::WriteData(Stream& s, bool swap) const { return WriteF32(s, m_value, swap); }
bool AttributeFloat::ReadData(Stream& s, uint32_t endian, uint8_t) { return ReadF32(s, m_value, endian == 1); }

// Int32
bool AttributeInt32::InitFromString(const char* text) {
  if (!IsValidIntText(text)) return false;
  m_value = TextToInt(text);
  return true;
}
bool AttributeInt32::ConvertToString(String& out) const {
  out.Format("%d", m_value);
  return true;
}
uint32_t AttributeInt32::GetDataSize() const { return 4; }
// The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF and ReadData casts it back to -1.
bool AttributeInt32::WriteData(Stream& s, bool swap) const { return WriteU32(s, static_cast<uint32_t>(m_value), swap); }
bool AttributeInt32::ReadData(Stream& s, uint32_t endian, uint8_t) {
  uint32_t v = 0;
  if (!ReadU32(s, v, endian == 1)) return false;
  m_value = static_cast<int32_t>(v);
  return true;
}

// String
bool AttributeString::InitFromString(const char* text) {
  m_value = text;
  return true;
}
bool AttributeString::ConvertToString(String& out) const {
  out = m_value;
  return true;
}
// The length field plus the bytes: "walk" takes 8 data bytes, 9 with the version byte.
uint32_t AttributeString::GetDataSize() const { return 4 + m_value.GetLength(); }
bool AttributeString::WriteData(Stream& s, bool swap) const {
  return WriteText(s, m_value.AsChar(), m_value.GetLength(), swap);
}
bool AttributeString::ReadData(Stream& s, uint32_t endian, uint8_t) { return ReadText(s, m_value, endian == 1); }

// Bool
bool AttributeBool::InitFromString(const char* text) {
  if (!text) return false;
  static const char* const kTrue[] = {"1", "true", "yes"};
  static const char* const kFalse[] = {"0", "false", "no"};
  for (int i = 0; i < 3; ++i) {
    // The comma expression sets the value and then returns true for a text that was understood.
    // "NO" therefore stores false and still returns true.
    if (strcasecmp(text, kTrue[i]) == 0) return (m_value = true), true;
    if (strcasecmp(text, kFalse[i]) == 0) return (m_value = false), true;
  }
  // Other texts, such as "2" or "on", are refused and leave the value alone.
  return false;
}
bool AttributeBool::ConvertToString(String& out) const {
  out.Format("%d", m_value ? 1 : 0);
  return true;
}
uint32_t AttributeBool::GetDataSize() const { return 1; }
bool AttributeBool::WriteData(Stream& s, bool) const {
  // Stored as exactly 0 or 1 whatever the size of bool, and a single byte needs no swapping.
  const uint8_t b = m_value ? 1 : 0;
  return s.WriteExact(&b, 1);
}
bool AttributeBool::ReadData(Stream& s, uint32_t, uint8_t) {
  uint8_t b = 0;
  if (!s.ReadExact(&b, 1)) return false;
  // Every non-zero byte reads as true.
  m_value = b != 0;
  return true;
}

// Pointer
bool AttributePointer::InitFromString(const char* text) {
  if (!IsValidIntText(text)) return false;
  m_value = reinterpret_cast<void*>(static_cast<intptr_t>(TextToInt(text)));
  return true;
}
bool AttributePointer::ConvertToString(String& out) const {
  out.Format("%d", static_cast<int>(reinterpret_cast<intptr_t>(m_value)));
  return true;
}
uint32_t AttributePointer::GetDataSize() const { return 4; }
bool AttributePointer::WriteData(Stream&, bool) const {
  // An address has no meaning outside the running process. The false result also fails the write
  // of a settings object that holds such an attribute as one of its values.
  LogWarning("MCore::AttributePointer::WriteData() - Pointer attributes cannot be written to a stream.");
  return false;
}
bool AttributePointer::ReadData(Stream&, uint32_t, uint8_t) {
  LogWarning("MCore::AttributePointer::ReadData() - Pointer attributes cannot be read from disk.");
  return false;
}

// Time
bool AttributeTime::InitFromString(const char* text) {
  m_value.FromString(text);
  return true;
}
bool AttributeTime::ConvertToString(String& out) const {
  out = m_value.ToString();
  return true;
}
// Day, month, two bytes of year, hours, minutes and seconds.
uint32_t AttributeTime::GetDataSize() const { return 7; }
bool AttributeTime::WriteData(Stream& s, bool swap) const {
  uint16_t year = static_cast<uint16_t>(m_value.year);
  // The year is the only field wider than a byte, so it alone is swapped: 0x1234 is stored as 12
  // 34 instead of 34 12 on a little-endian machine.
  if (swap) year = __builtin_bswap16(year);
  const uint8_t head[2] = {static_cast<uint8_t>(m_value.day), static_cast<uint8_t>(m_value.month)};
  const uint8_t tail[3] = {static_cast<uint8_t>(m_value.hours), static_cast<uint8_t>(m_value.minutes),
                           static_cast<uint8_t>(m_value.seconds)};
  // Written in pieces rather than as one struct, so no padding bytes get into the stream.
  return s.WriteExact(head, 2) && s.WriteExact(&year, 2) && s.WriteExact(tail, 3);
}
bool AttributeTime::ReadData(Stream& s, uint32_t endian, uint8_t) {
  uint8_t b[7];
  if (!s.ReadExact(b, 7)) return false;
  uint16_t year;
  // Bytes 2 and 3 hold the year. They are copied because a byte buffer need not be aligned for a
  // 16-bit read.
  std::memcpy(&year, b + 2, 2);
  if (endian == 1) year = __builtin_bswap16(year);
  // The values are passed by position, in the order in which WriteData stores them.
  m_value = DateTime{b[0], b[1], year, b[4], b[5], b[6]};
  return true;
}

Quaternion QuaternionFromEulerDegrees(const Vector3& angles) {
  // Converts degrees to radians and halves them in one step, since quaternion terms use half
  // angles. The work is done in double and rounded to float only at the end.
  const double k = 0.017453292519943295 * 0.5;
  const double hx = angles.x * k, hy = angles.y * k, hz = angles.z * k;
  const double cx = std::cos(hx), sx = std::sin(hx), cy = std::cos(hy), sy = std::sin(hy), cz = std::cos(hz),
               sz = std::sin(hz);
  // This is the product z * y * x of the three axis rotations, so the x angle turns first, then y,
  // then z, about fixed axes. Angles of (90, 0, 0) give a half angle of 45 degrees and the result
  // (0.7071, 0, 0, 0.7071).
  return {static_cast<float>(cz * cy * sx - sz * sy * cx), static_cast<float>(cz * sy * cx + sz * cy * sx),
          static_cast<float>(sz * cy * cx - cz * sy * sx), static_cast<float>(sz * sy * sx + cz * cy * cx)};
}

// The caller owns what these functions return, until it passes the object on to an owner such as
// AttributeSettings::SetDefaultValue.
AttributeFloat* CreateAttributeFloat(float v) { return new AttributeFloat(v); }
AttributeInt32* CreateAttributeInt32(int32_t v) { return new AttributeInt32(v); }
AttributeString* CreateAttributeString(const char* t) { return new AttributeString(t); }
AttributeBool* CreateAttributeBool(bool v) { return new AttributeBool(v); }
AttributeVector2* CreateAttributeVector2(float x, float y) { return new AttributeVector2(Vector2(x, y)); }
AttributeVector2* CreateAttributeVector2(const Vector2& v) { return new AttributeVector2(v); }
AttributeVector3* CreateAttributeVector3(float x, float y, float z) { return new AttributeVector3(Vector3(x, y, z)); }
AttributeVector3* CreateAttributeVector3(const Vector3& v) { return new AttributeVector3(v); }
AttributeVector4* CreateAttributeVector4(float x, float y, float z, float w) {
  return new AttributeVector4(Vector4(x, y, z, w));
}
AttributeVector4* CreateAttributeVector4(const Vector4& v) { return new AttributeVector4(v); }
AttributeQuaternion* CreateAttributeQuaternion(float x, float y, float z, float w) {
  return new AttributeQuaternion(Quaternion(x, y, z, w));
}
AttributeQuaternion* CreateAttributeQuaternion(const Quaternion& v) { return new AttributeQuaternion(v); }
AttributeMatrix* CreateAttributeMatrix(const Matrix& v) { return new AttributeMatrix(v); }
AttributeColor* CreateAttributeColor(const Color& v) { return new AttributeColor(v); }
AttributePointer* CreateAttributePointer(void* v) { return new AttributePointer(v); }
AttributeTime* CreateAttributeTime(const DateTime& v) { return new AttributeTime(v); }

}  // namespace MCore

namespace AnimKit {
using namespace MCore;

// Rotation
AttributeRotation::AttributeRotation(const Vector3& angles) : Attribute(TYPE_ID_VALUE) { SetAngles(angles); }
// The value holds the angles and the quaternion side by side. Setting angles here rederives the
// quaternion, so the two describe the same rotation.
void AttributeRotation::SetAngles(const Vector3& angles) {
  m_value.angles = angles;
  m_value.rotation = QuaternionFromEulerDegrees(angles);
}
bool AttributeRotation::InitFromString(const char* text) {
  float v[7];
  // The text is three angles in degrees followed by the four quaternion components. Both are taken
  // from it as given, and the quaternion is not recomputed from the angles.
  if (!ParseFloats(text, v, 7)) return false;
  m_value.angles = Vector3(v[0], v[1], v[2]);
  Quaternion q(v[3], v[4], v[5], v[6]);
  const float len = q.Length();
  // Scales the quaternion to unit length, so (0, 0, 0, 2) becomes (0, 0, 0, 1). A zero length
  // would mean dividing by zero, so the default quaternion is used instead.
  m_value.rotation = len > 0.0f ? q * (1.0f / len) : Quaternion();
  return true;
}
bool AttributeRotation::ConvertToString(String& out) const {
  // Same order as InitFromString reads: angles first, then the quaternion.
  const float v[7] = {m_value.angles.x,   m_value.angles.y,   m_value.angles.z,  m_value.rotation.x,
                      m_value.rotation.y, m_value.rotation.z, m_value.rotation.w};
  PrintFloats(out, v, 7);
  return true;
}
uint32_t AttributeRotation::GetDataSize() const { return 28; }
bool AttributeRotation::WriteData(Stream& s, bool swap) const {
  // Seven floats, 28 bytes, in the layout that ReadData expects for version 2.
  return WriteFloats(s, &m_value.angles.x, 3, swap) && WriteFloats(s, &m_value.rotation.x, 4, swap);
}
bool AttributeRotation::ReadData(Stream& s, uint32_t endian, uint8_t version) {
  const bool swap = endian == 1;
  if (version == 2) {
    return ReadFloats(s, &m_value.angles.x, 3, swap) && ReadFloats(s, &m_value.rotation.x, 4, swap);
  }
  // Version 1 holds only the 12 bytes of angles, so the quaternion is worked out from them. Its
  // record size is 13 instead of 29, which passes in ReadAttributeWithType because the bytes read
  // are compared with the stored size, not with GetDataSize.
  if (version == 1) {
    Vector3 angles;
    if (!ReadFloats(s, &angles.x, 3, swap)) return false;
    SetAngles(angles);
    return true;
  }
  return false;  // an unknown layout cannot be read
}
void AttributeRotation::ConvertCoordinateSystem() {
  if (CoordinateSystemConverter* c = GetCoordinateSystem()) {
    // Both halves are converted on their own. Leaving one out would make the angles and the
    // quaternion describe different rotations.
    c->ConvertEulerAngles(&m_value.angles, 1);
    c->ConvertQuaternions(&m_value.rotation, 1);
  }
}

// Pose and MotionInstance: runtime links only.
#define ANIMKIT_LINK_ATTRIBUTE(CLASS)                                             \
  bool CLASS::InitFromString(const char*) { return false; }                       \
  bool CLASS::ConvertToString(String&) const { return false; }                    \
  uint32_t CLASS::GetDataSize() const { return 0; }                               \
  bool CLASS::WriteData(Stream&, bool) const { return false; }                    \
  bool CLASS::ReadData(Stream&, uint32_t, uint8_t) { return false; }
// The data size is 0 but the stream size is still 1, so such an attribute never looks like a null
// slot. WriteData refuses, which makes any write that includes one fail.
ANIMKIT_LINK_ATTRIBUTE(AttributePose)
ANIMKIT_LINK_ATTRIBUTE(AttributeMotionInstance)
#undef ANIMKIT_LINK_ATTRIBUTE

// NodeMask
bool AttributeNodeMask::InitFromString(const char* text) {
  Array<String> f;
  SplitString(text, ';', f);
  // The text is a run of name and weight pairs, as in "Hips;1;Spine;0.5". An odd number of parts
  // is refused before the old mask is cleared, and an even one keeps the i + 1 below in range.
  if (f.GetLength() % 2 != 0) return false;
  m_value.Clear(false);
  for (uint32_t i = 0; i < f.GetLength(); i += 2) {
    m_value.Add(Entry{f[i], TextToFloat(f[i + 1].AsChar())});
  }
  return true;
}
bool AttributeNodeMask::ConvertToString(String& out) const {
  out.Clear();
  String part;
  for (uint32_t i = 0; i < m_value.GetLength(); ++i) {
    // The separator after a weight is left out for the last pair:
    // "Hips;1.00000000;Spine;0.50000000".
    part.Format(i + 1 < m_value.GetLength() ? "%s;%.8f;" : "%s;%.8f", m_value[i].name.AsChar(),
                static_cast<double>(m_value[i].weight));
    out.Append(part.AsChar());
  }
  return true;
}
uint32_t AttributeNodeMask::GetDataSize() const {
  uint32_t size = 4;
  // The 8 bytes are the weight and the name's length field. One entry named "Hips" makes 4 + 8 + 4
  // = 16 in all.
  for (const Entry& e : m_value) size += 8 + e.name.GetLength();
  return size;
}
bool AttributeNodeMask::WriteData(Stream& s, bool swap) const {
  if (!WriteU32(s, m_value.GetLength(), swap)) return false;
  for (const Entry& e : m_value) {
    // The weight comes before the name in the stream, the reverse of the text form, and ReadData
    // relies on that order.
    if (!WriteF32(s, e.weight, swap) || !WriteText(s, e.name.AsChar(), e.name.GetLength(), swap)) return false;
  }
  return true;
}
bool AttributeNodeMask::ReadData(Stream& s, uint32_t endian, uint8_t) {
  const bool swap = endian == 1;
  uint32_t count = 0;
  // An entry takes at least 8 bytes even with an empty name, so a count that cannot fit fails
  // before the old mask is cleared or memory reserved.
  if (!ReadU32(s, count, swap) || count > s.GetBytesLeft() / 8) return false;
  m_value.Clear(false);
  m_value.Reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Entry e;
    if (!ReadF32(s, e.weight, swap) || !ReadText(s, e.name, swap)) return false;
    m_value.Add(e);
  }
  return true;
}

// GoalNode
bool AttributeGoalNode::InitFromString(const char* text) {
  Array<String> f;
  SplitString(text, ';', f);
  // Expects a name and a depth, as in "Hips;2". All checks, including the one for a negative
  // depth, come before the first assignment, so a refused text changes nothing.
  if (f.GetLength() != 2 || !IsValidIntText(f[1].AsChar())) return false;
  const int32_t depth = TextToInt(f[1].AsChar());
  if (depth < 0) return false;
  m_value.name = f[0];
  m_value.depth = depth;
  return true;
}
bool AttributeGoalNode::ConvertToString(String& out) const {
  out.Format("%s;%d", m_value.name.AsChar(), m_value.depth);
  return true;
}
// The name's length field and the depth take 4 bytes each, so the name "Hips" gives 12.
uint32_t AttributeGoalNode::GetDataSize() const { return 8 + m_value.name.GetLength(); }
bool AttributeGoalNode::WriteData(Stream& s, bool swap) const {
  return WriteText(s, m_value.name.AsChar(), m_value.name.GetLength(), swap) &&
         WriteU32(s, static_cast<uint32_t>(m_value.depth), swap);
}
bool AttributeGoalNode::ReadData(Stream& s, uint32_t endian, uint8_t) {
  uint32_t depth = 0;
  if (!ReadText(s, m_value.name, endian == 1) || !ReadU32(s, depth, endian == 1)) return false;
  m_value.depth = static_cast<int32_t>(depth);
  return true;
}

// ParameterMask
const char* AttributeParameterMask::GetParameterName(uint32_t i) const {
  // The index is not checked here and must be below the number of parameters.
  return GetStringById(static_cast<int32_t>(m_value[i]));
}
// No search for an equal name is made, so a name added twice appears twice.
void AttributeParameterMask::AddParameter(const char* name) { m_value.Add(NameId(name)); }
int32_t AttributeParameterMask::FindParameterIndex(const char* name) const {
  for (uint32_t i = 0; i < m_value.GetLength(); ++i) {
    // Compares the text exactly and returns the first match. A null name is treated as the empty
    // text, as NameId does when adding.
    if (std::strcmp(GetParameterName(i), name ? name : "") == 0) return static_cast<int32_t>(i);
  }
  return -1;
}
bool AttributeParameterMask::InitFromString(const char* text) {
  Array<String> f;
  SplitString(text, ';', f);
  m_value.Clear(false);
  // Each part between semicolons becomes one parameter, in the order of the text.
  for (const String& name : f) m_value.Add(NameId(name.AsChar()));
  return true;
}
bool AttributeParameterMask::ConvertToString(String& out) const {
  out.Clear();
  for (uint32_t i = 0; i < m_value.GetLength(); ++i) {
    if (i) out.Append(';');
    out.Append(GetParameterName(i));
  }
  return true;
}
uint32_t AttributeParameterMask::GetDataSize() const { return 4 + IdsSize(m_value); }
bool AttributeParameterMask::WriteData(Stream& s, bool swap) const {
  return WriteU32(s, m_value.GetLength(), swap) && WriteIds(s, m_value, swap);
}
bool AttributeParameterMask::ReadData(Stream& s, uint32_t endian, uint8_t) {
  uint32_t count = 0;
  if (!ReadU32(s, count, endian == 1)) return false;
  // ReadIds only appends, so the old names have to go first. This happens after the count was
  // read, so a stream that ends before it leaves the mask unchanged.
  m_value.Clear(false);
  return ReadIds(s, count, m_value, endian == 1);
}

// StateFilterLocal
AttributeStateFilterLocal::AttributeStateFilterLocal(const Array<String>& groups, const Array<String>& nodes)
    : Attribute(TYPE_ID_VALUE) {
  // The constructor turns the texts into pool ids, and groups and nodes go to separate lists.
  for (const String& g : groups) AddGroup(g.AsChar());
  for (const String& n : nodes) AddNode(n.AsChar());
}
const char* AttributeStateFilterLocal::GetGroupName(uint32_t i) const {
  return GetStringById(static_cast<int32_t>(m_value.groups[i]));
}
const char* AttributeStateFilterLocal::GetNodeName(uint32_t i) const {
  return GetStringById(static_cast<int32_t>(m_value.nodes[i]));
}
void AttributeStateFilterLocal::AddGroup(const char* name) { m_value.groups.Add(NameId(name)); }
void AttributeStateFilterLocal::AddNode(const char* name) { m_value.nodes.Add(NameId(name)); }
bool AttributeStateFilterLocal::InitFromString(const char* text) {
  m_value.groups.Clear(false);
  m_value.nodes.Clear(false);
  Array<String> f;
  SplitString(text, ';', f);
  if (f.GetLength() < 2) return false;
  // The text starts with the two counts, then lists the groups and after them the nodes.
  // "2;1;A;B;C" gives the groups A and B and the node C.
  const int64_t groups = TextToInt(f[0].AsChar());
  const int64_t nodes = TextToInt(f[1].AsChar());
  // The counts must account for every part: 2 + 1 + 2 = 5 in that example. The sum is done in 64
  // bits, so two large counts cannot wrap round to a matching number.
  if (groups < 0 || nodes < 0 || groups + nodes + 2 != static_cast<int64_t>(f.GetLength())) return false;
  for (int64_t i = 0; i < groups; ++i) AddGroup(f[static_cast<uint32_t>(2 + i)].AsChar());
  for (int64_t i = 0; i < nodes; ++i) AddNode(f[static_cast<uint32_t>(2 + groups + i)].AsChar());
  return true;
}
bool AttributeStateFilterLocal::ConvertToString(String& out) const {
  out.Format("%i;%i;", static_cast<int>(GetNumGroups()), static_cast<int>(GetNumNodes()));
  for (uint32_t i = 0; i < GetNumGroups(); ++i) out.Append(GetGroupName(i)).Append(';');
  for (uint32_t i = 0; i < GetNumNodes(); ++i) out.Append(GetNodeName(i)).Append(';');
  // Each name is followed by a semicolon, so one is left over at the end. "2;1;A;B;C;" becomes
  // "2;1;A;B;C", and an empty filter gives "0;0".
  TrimRight(out, ';');
  return true;
}
uint32_t AttributeStateFilterLocal::GetDataSize() const { return 8 + IdsSize(m_value.groups) + IdsSize(m_value.nodes); }
bool AttributeStateFilterLocal::WriteData(Stream& s, bool swap) const {
  // Both counts come before any name, so ReadData can check them together before it reads the
  // lists.
  return WriteU32(s, GetNumGroups(), swap) && WriteU32(s, GetNumNodes(), swap) && WriteIds(s, m_value.groups, swap) &&
         WriteIds(s, m_value.nodes, swap);
}
bool AttributeStateFilterLocal::ReadData(Stream& s, uint32_t endian, uint8_t) {
  const bool swap = endian == 1;
  uint32_t groups = 0;
  uint32_t nodes = 0;
  if (!ReadU32(s, groups, swap) || !ReadU32(s, nodes, swap)) return false;
  m_value.groups.Clear(false);
  m_value.nodes.Clear(false);
  // Each name takes at least 4 bytes, so the sum is tested against the bytes left. Widening to 64
  // bits keeps two counts near the 32-bit limit from wrapping to a small sum.
  if (static_cast<uint64_t>(groups) + nodes > s.GetBytesLeft() / 4) return false;
  return ReadIds(s, groups, m_value.groups, swap) && ReadIds(s, nodes, m_value.nodes, swap);
}

AttributeRotation* CreateAttributeRotation(const Vector3& angles) { return new AttributeRotation(angles); }
AttributeRotation* CreateAttributeRotation(const Vector3& angles, const Quaternion& q) {
  return new AttributeRotation(angles, q);
}
AttributePose* CreateAttributePose(Pose* pose) { return new AttributePose(pose); }
AttributeMotionInstance* CreateAttributeMotionInstance(MotionInstance* i) { return new AttributeMotionInstance(i); }
AttributeNodeMask* CreateAttributeNodeMask() { return new AttributeNodeMask(); }
AttributeNodeMask* CreateAttributeNodeMask(const Array<AttributeNodeMask::Entry>& e) { return new AttributeNodeMask(e); }
AttributeGoalNode* CreateAttributeGoalNode(const char* name, int32_t depth) { return new AttributeGoalNode(name, depth); }
AttributeParameterMask* CreateAttributeParameterMask() { return new AttributeParameterMask(); }
AttributeStateFilterLocal* CreateAttributeStateFilterLocal() { return new AttributeStateFilterLocal(); }
AttributeStateFilterLocal* CreateAttributeStateFilterLocal(const Array<String>& groups, const Array<String>& nodes) {
  return new AttributeStateFilterLocal(groups, nodes);
}

void RegisterBlendAttributeTypes(AttributeFactory& factory) {
  // RegisterOwned deletes a prototype whose type is already known, so calling this again for the
  // same factory adds nothing. The factory's destructor deletes the prototypes it kept.
  factory.RegisterOwned(new AttributeRotation());
  factory.RegisterOwned(new AttributePose());
  factory.RegisterOwned(new AttributeMotionInstance());
  factory.RegisterOwned(new AttributeNodeMask());
  factory.RegisterOwned(new AttributeParameterMask());
  factory.RegisterOwned(new AttributeGoalNode());
}

}  // namespace AnimKit
