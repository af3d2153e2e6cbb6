/*
 * Decodes the tagged binary format of a movie from memory: header, tags, small records, actions
 * and sound info. Every read goes through Reader, whose Need checks the bytes left and keeps a
 * failure flag that stays set, so a caller can read several fields in a row and test Ok once at
 * the end. Strings, tag bodies, action data and envelopes are handed out as pointers into the
 * caller's buffer, which must outlive them. CheckMovie walks the header and the nested tag
 * streams, while ReadTag and ReadAction step through one item per call.
 */
#include "movieplayer/format/KzfFormat.h"

#include <cmath>
#include <limits>
#include <cstring>

namespace Kzf {

// Returns null for a code outside the table, so callers must test the result before printing it.
const char* TagName(KIV::uint16 code) {
  switch (code) {
    case kEnd: return "End";
    case kShowFrame: return "ShowFrame";
    case kDefineShape: return "DefineShape";
    case kPlaceObject: return "PlaceObject";
    case kRemoveObject: return "RemoveObject";
    case kBitmap: return "Bitmap";
    case kDefineButton: return "DefineButton";
    case kSetBackgroundColor: return "SetBackgroundColor";
    case kDefineFont: return "DefineFont";
    case kDefineText: return "DefineText";
    case kDoAction: return "DoAction";
    case kDefineFontInfo: return "DefineFontInfo";
    case kDefineSound: return "DefineSound";
    case kStartSound: return "StartSound";
    case kDefineButtonSound: return "DefineButtonSound";
    case kDefineShape2: return "DefineShape2";
    case kPlaceObject2: return "PlaceObject2";
    case kRemoveObject2: return "RemoveObject2";
    case kDefineShape3: return "DefineShape3";
    case kDefineText2: return "DefineText2";
    case kDefineButton2: return "DefineButton2";
    case kDefineEditText: return "DefineEditText";
    case kDefineSprite: return "DefineSprite";
    case kFrameLabel: return "FrameLabel";
    case kSoundStreamHead: return "SoundStreamHead";
    case kDefineFont2: return "DefineFont2";
    case kExportAssets: return "ExportAssets";
    case kImportAssets: return "ImportAssets";
    case kImportAssets2: return "ImportAssets2";
    case kDefineFont3: return "DefineFont3";
    case kDefineFontAlignZones: return "DefineFontAlignZones";
    case kDefineShape4: return "DefineShape4";
    default: return nullptr;
  }
}

// More than a name lookup: ReadAction takes a null result for a code below 0x80 as unknown and
// stops there, so adding or removing a case changes which action lists can be read.
const char* ActionName(KIV::uint8 code) {
  switch (code) {
    case kActionEnd: return "End";
    case kActionNextFrame: return "NextFrame";
    case kActionPrevFrame: return "PrevFrame";
    case kActionPlay: return "Play";
    case kActionStop: return "Stop";
    case kActionStopSounds: return "StopSounds";
    case kActionPop: return "Pop";
    case kActionGetVariable: return "GetVariable";
    case kActionGetMember: return "GetMember";
    case kActionCallMethod: return "CallMethod";
    case kActionGoToFrame: return "GoToFrame";
    case kActionGetURL: return "GetURL";
    case kActionGoToLabel: return "GoToLabel";
    case kActionPush: return "Push";
    default: return nullptr;
  }
}

namespace {

// A frame's extent in whole pixels, held inside the range of an int: a damaged header's frame may
// span more than an int holds.
int StageExtent(float from, float to) {
  // Rounds down, so 0.5 to 100.25 gives 99. The result is held as a double because that represents
  // both int limits exactly. NaN is tested first since it would fail both range comparisons and
  // reach the cast, which is undefined for it.
  const double extent = std::floor(to - from);
  if (std::isnan(extent)) return 0;
  if (extent <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (extent >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(extent);
}

}  // namespace

int Header::StageWidth() const { return StageExtent(frame.left, frame.right); }
int Header::StageHeight() const { return StageExtent(frame.top, frame.bottom); }

// Compares the bytes left with the count instead of forming m_pos + count, which could run past
// the buffer for a large count. After one failure even Need(0) returns false, and the position
// stays where it was.
bool Reader::Need(std::size_t count) {
  if (!m_ok || static_cast<std::size_t>(m_end - m_pos) < count) {
    m_ok = false;
    return false;
  }
  return true;
}

bool Reader::Skip(std::size_t count) {
  if (!Need(count)) return false;
  m_pos += count;
  return true;
}

// Like the other number readers, gives 0 on failure; since 0 is also a valid value, Ok must tell
// the two apart.
KIV::uint8 Reader::U8() {
  if (!Need(1)) return 0;
  return *m_pos++;
}

KIV::uint16 Reader::U16() {
  if (!Need(2)) return 0;
  // Low byte first: bytes 34 12 give 0x1234.
  const KIV::uint16 v = static_cast<KIV::uint16>(m_pos[0] | (m_pos[1] << 8));
  m_pos += 2;
  return v;
}

KIV::uint32 Reader::U32() {
  if (!Need(4)) return 0;
  // Each byte is widened before its shift, because a byte of 0x80 or more promoted to int and
  // shifted by 24 would not fit a signed int.
  const KIV::uint32 v = static_cast<KIV::uint32>(m_pos[0]) | (static_cast<KIV::uint32>(m_pos[1]) << 8) |
                        (static_cast<KIV::uint32>(m_pos[2]) << 16) | (static_cast<KIV::uint32>(m_pos[3]) << 24);
  m_pos += 4;
  return v;
}

float Reader::Float() {
  const KIV::uint32 bits = U32();
  float v;
  // Copies the bit pattern, as reading it through a cast pointer would break the aliasing rules.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double Reader::Double() {
  // The low word comes first in the stream. The two reads stay separate statements because the
  // order of calls within one expression is not fixed.
  const KIV::uint64 low = U32();
  const KIV::uint64 high = U32();
  const KIV::uint64 bits = low | (high << 32);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

KIV::uint32 Reader::Color() {
  if (!Need(4)) return 0;
  // The fourth byte moves to the top and the first three follow in stream order: 11 22 33 44
  // becomes 0x44112233.
  const KIV::uint32 v = (static_cast<KIV::uint32>(m_pos[3]) << 24) | (static_cast<KIV::uint32>(m_pos[0]) << 16) |
                        (static_cast<KIV::uint32>(m_pos[1]) << 8) | m_pos[2];
  m_pos += 4;
  return v;
}

Rect Reader::RectRecord() {
  Rect r;
  r.left = static_cast<float>(S32());
  r.top = static_cast<float>(S32());
  r.right = static_cast<float>(S32());
  r.bottom = static_cast<float>(S32());
  // A record cut short yields the default rectangle, not a mix of read and zero edges.
  if (!m_ok) r = Rect();
  return r;
}

KIV::GMatrix Reader::Matrix() {
  // Pairs whose flag is clear take no bytes and keep their identity values. The pairs present
  // follow the flag byte in the order scale, skew, translation, so these blocks can't be
  // reordered.
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  const KIV::uint8 flags = U8();
  if (flags & kMatrixScale) {
    m.m[0][0] = Float();
    m.m[1][1] = Float();
  }
  if (flags & kMatrixSkew) {
    m.m[0][1] = Float();
    m.m[1][0] = Float();
  }
  if (flags & kMatrixTranslate) {
    m.m[3][0] = Float();
    m.m[3][1] = Float();
  }
  if (!m_ok) m = KIV::GMatrix::IDENTITY;
  return m;
}

// All four multipliers precede the four additions. There is no result to test here, so the caller
// has to check Ok.
void Reader::ColorTransformRecord(KIV::int16 multipliers[4], KIV::int16 additions[4]) {
  for (int i = 0; i < 4; ++i) multipliers[i] = S16();
  for (int i = 0; i < 4; ++i) additions[i] = S16();
}

bool Reader::GradientRecord(Gradient* out) {
  const KIV::uint8 count = U8();
  // An entry is one ratio byte and four colour bytes, so 3 entries need 15. Checking the whole run
  // first leaves out untouched when the data is short.
  if (!Need(static_cast<std::size_t>(count) * 5)) return false;
  out->count = count;
  for (int i = 0; i < count; ++i) {
    out->entries[i].ratio = U8();
    out->entries[i].color = Color();
  }
  return m_ok;
}

// The stored length includes the closing zero: 03 00 'a' 'b' 00 returns "ab" and reports 2. An
// empty string therefore has length 1, and 0 is an error. The last byte is inspected after Need
// has confirmed it exists, and a missing zero fails the reader, so the returned text is always
// terminated.
const char* Reader::CountedString(KIV::uint16* length) {
  const KIV::uint16 l = U16();
  if (!m_ok || l == 0 || !Need(l) || m_pos[l - 1] != 0) {
    m_ok = false;
    return nullptr;
  }
  const char* text = reinterpret_cast<const char*>(m_pos);
  m_pos += l;
  if (length != nullptr) *length = static_cast<KIV::uint16>(l - 1);
  return text;
}

bool Reader::CountedStringTo(char* out, int outSize) {
  KIV::uint16 length = 0;
  const char* text = CountedString(&length);
  // Emptied before the failure return, so the caller has a valid string either way. Text that is
  // too long is cut and still counts as success: "hello" into 4 bytes gives "hel".
  if (outSize > 0) out[0] = '\0';
  if (text == nullptr || outSize <= 0) return false;
  // The text may hold an inner zero: copy up to it.
  const std::size_t textLength = std::strlen(text);
  const std::size_t n = textLength < static_cast<std::size_t>(outSize - 1) ? textLength : static_cast<std::size_t>(outSize - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
  return true;
}

const char* Reader::ZeroString() {
  if (!m_ok) return nullptr;
  // The search is bounded by the end of the data, so an unterminated string fails instead of
  // running on.
  const void* zero = std::memchr(m_pos, 0, static_cast<std::size_t>(m_end - m_pos));
  if (zero == nullptr) {
    m_ok = false;
    return nullptr;
  }
  const char* text = reinterpret_cast<const char*>(m_pos);
  m_pos = static_cast<const KIV::uint8*>(zero) + 1;
  return text;
}

// Moves pos and fills tag only on success. The body length is checked against what remains, so
// body + length lies within end and callers may walk the body without checking again.
bool ReadTag(const KIV::uint8*& pos, const KIV::uint8* end, TagView* tag) {
  // The order test comes first because a negative distance cast to size_t would look like a huge
  // amount of data.
  if (pos > end || static_cast<std::size_t>(end - pos) < kTagHeaderSize) return false;
  Reader r(pos, end);
  const KIV::uint16 code = r.U16();
  const KIV::uint32 length = r.U32();
  if (r.Remaining() < length) return false;
  tag->code = code;
  tag->length = length;
  tag->body = r.Position();
  pos = r.Position() + length;
  return true;
}

bool HasSignature(const KIV::uint8* data, std::size_t size) {
  return data != nullptr && size >= 4 && data[0] == 'F' && data[1] == 'Q' && data[2] == kVersion && data[3] == 0;
}

bool ReadHeader(const KIV::uint8* data, std::size_t size, Header* out) {
  if (size < kHeaderSize || !HasSignature(data, size)) return false;
  Reader r(data, data + size);
  // HasSignature has already checked these two bytes. The later skip of 6 passes the signature's
  // fourth byte and five more, which puts the frame rectangle at offset 9.
  r.Skip(2);
  out->version = r.U8();
  r.Skip(6);
  out->frame = r.RectRecord();
  out->frameRate = r.Float();
  out->frameCount = r.U16();
  for (KIV::uint16& w : out->words1) w = r.U16();
  for (KIV::uint16& w : out->words2) w = r.U16();
  out->characterCount = r.U16();
  return r.Ok();
}

// Succeeds only on reaching an End tag; data that runs out or a tag that overruns its stream is a
// failure. Bytes after End are not examined. The depth limit bounds the recursion on nested
// sprites.
bool CheckTagStream(const KIV::uint8* begin, const KIV::uint8* end, int depth) {
  if (depth > kMaxSpriteNesting) return false;
  const KIV::uint8* pos = begin;
  TagView tag;
  while (ReadTag(pos, end, &tag)) {
    if (tag.code == kEnd) return true;
    if (tag.code == kDefineSprite) {
      // A sprite body has four bytes ahead of its own tag stream; a shorter body would make the
      // nested start lie beyond its end.
      if (tag.length < 4) return false;
      if (!CheckTagStream(tag.body + 4, tag.body + tag.length, depth + 1)) return false;
    }
  }
  return false;
}

bool CheckMovie(const KIV::uint8* data, std::size_t size) {
  Header header;
  if (!ReadHeader(data, size, &header)) return false;
  return CheckTagStream(data + kHeaderSize, data + size);
}

// Returns one known action per call. kActionListEnd means the end code was read, kActionStopped
// that the data ran out or could not be understood. The loop repeats only to pass over unknown
// long actions, with the record reset each time.
ActionStep ReadAction(Reader& r, ActionRecord* record) {
  for (;;) {
    *record = ActionRecord();
    record->code = r.U8();
    if (!r.Ok()) return kActionStopped;
    const KIV::uint8 code = record->code;
    if (code == kActionEnd) return kActionListEnd;
    // Handled ahead of the length split because a push stores a type byte and its operand with no
    // length in front.
    if (code == kActionPush) {
      record->pushType = r.U8();
      switch (record->pushType) {
        case kPushString: record->string = r.CountedString(); break;
        case kPushFloat: record->number = r.Float(); break;
        case kPushRegister:
        case kPushConstant8: record->integer = r.U8(); break;
        case kPushBoolean: record->integer = r.U8() != 0 ? 1 : 0; break;
        case kPushDouble: record->number = r.Double(); break;
        case kPushInteger: record->integer = r.S32(); break;
        case kPushConstant16: record->integer = r.U16(); break;
        case kPushNull:
        case kPushUndefined: break;
        // An unknown type consumes no operand bytes and is reported as a null push.
        default: record->pushType = kPushNull; break;
      }
      return r.Ok() ? kActionRead : kActionStopped;
    }
    // Codes below 0x80 carry no length, so an unknown one can't be stepped over and ends the
    // reading.
    if (code < 0x80) return ActionName(code) != nullptr ? kActionRead : kActionStopped;
    record->length = r.U16();
    record->data = r.Position();
    if (!r.Skip(record->length)) return kActionStopped;
    // A second reader confines the operands to this action's bytes, so a bad string length can't
    // reach into the next action. The main reader is already past the body, and unused bytes in it
    // are ignored.
    Reader data(record->data, record->data + record->length);
    switch (code) {
      case kActionGoToFrame:
        record->frame = data.U16();
        break;
      case kActionGoToLabel:
        record->label = data.CountedString();
        break;
      case kActionGetURL:
        record->label = data.CountedString();
        record->target = data.CountedString();
        break;
      default:
        // Outside the table: stepped over by its length.
        continue;
    }
    return data.Ok() ? kActionRead : kActionStopped;
  }
}

bool ReadSoundInfo(Reader& r, SoundInfo* out) {
  *out = SoundInfo();
  // The flag bits say which fields follow, in this order. Flags 0x05 mean an in point and a loop
  // count, 7 bytes in all with the flag byte.
  out->flags = r.U8();
  if (out->flags & 0x01) out->inPoint = r.U32();
  if (out->flags & 0x02) out->outPoint = r.U32();
  if (out->flags & 0x04) out->loopCount = r.U16();
  if (out->flags & 0x08) {
    out->envelopeCount = r.U8();
    out->envelope = r.Position();
    // Envelope points are 8 bytes each and stay in the buffer undecoded. The skip proves they are
    // all there, so envelope may be used only when the function returns true.
    r.Skip(static_cast<std::size_t>(out->envelopeCount) * 8);
  }
  return r.Ok();
}

}  // namespace Kzf
