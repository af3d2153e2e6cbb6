#pragma once
// The ".kzf" movie file: a 53-byte header and byte-aligned little-endian tag streams (see
// tools/kzfmake for the text description the tool writes them from).
//
// Everything here reads from a bounded range: a read that would leave the range fails (and keeps
// failing), so a damaged body is never read past. The movie is refused at open when its tag
// structure does not hold (CheckTagStream); the readers then check each field against its body.
#include <cstddef>

#include "kiv/core/Types.h"
#include "genericlib/math/GMatrix.h"

namespace Kzf {

inline constexpr KIV::uint32 kHeaderSize = 53;
inline constexpr KIV::uint32 kTagHeaderSize = 6;
inline constexpr KIV::uint8 kVersion = 2;
// Nesting of sprite streams accepted by the structure check (a sprite inside a sprite ...).
inline constexpr int kMaxSpriteNesting = 32;
// Room of the strings read "up to 127 characters".
inline constexpr int kShortStringSize = 128;

enum TagCode : KIV::uint16 {
  kEnd = 0,
  kShowFrame = 1,
  kDefineShape = 2,
  kPlaceObject = 4,
  kRemoveObject = 5,
  kBitmap = 6,
  kDefineButton = 7,
  kSetBackgroundColor = 9,
  kDefineFont = 10,
  kDefineText = 11,
  kDoAction = 12,
  kDefineFontInfo = 13,
  kDefineSound = 14,
  kStartSound = 15,
  kDefineButtonSound = 17,
  kDefineShape2 = 22,
  kPlaceObject2 = 26,
  kRemoveObject2 = 28,
  kDefineShape3 = 32,
  kDefineText2 = 33,
  kDefineButton2 = 34,
  kDefineEditText = 37,
  kDefineSprite = 39,
  kFrameLabel = 43,
  kSoundStreamHead = 45,
  kDefineFont2 = 48,
  kExportAssets = 56,
  kImportAssets = 57,
  kImportAssets2 = 71,
  kDefineFont3 = 73,
  kDefineFontAlignZones = 75,
  kDefineShape4 = 83,
};

// The tag's name, or null for a code outside the table.
const char* TagName(KIV::uint16 code);

// Matrix flags.
inline constexpr KIV::uint8 kMatrixScale = 0x80;
inline constexpr KIV::uint8 kMatrixSkew = 0x40;
inline constexpr KIV::uint8 kMatrixTranslate = 0x20;

struct Rect {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

struct GradientEntry {
  KIV::uint8 ratio = 0;
  KIV::uint32 color = 0;  // 0xAARRGGBB
};

struct Gradient {
  KIV::uint8 count = 0;
  GradientEntry entries[255];
};

struct Header {
  KIV::uint8 version = 0;
  Rect frame;
  float frameRate = 0.0f;
  KIV::uint16 frameCount = 0;
  KIV::uint16 words1[3] = {};
  KIV::uint16 words2[3] = {};
  KIV::uint16 characterCount = 0;

  // floor(right - left) by floor(bottom - top).
  int StageWidth() const;
  int StageHeight() const;
};

struct TagView {
  KIV::uint16 code = 0;
  KIV::uint32 length = 0;
  const KIV::uint8* body = nullptr;
};

// A cursor over [begin, end). Reads past the end return zeros and make Ok() false for good.
class Reader {
 public:
  Reader(const KIV::uint8* begin, const KIV::uint8* end) : m_pos(begin), m_end(end) {}
  explicit Reader(const TagView& tag) : m_pos(tag.body), m_end(tag.body + tag.length) {}

  bool Ok() const { return m_ok; }
  const KIV::uint8* Position() const { return m_pos; }
  const KIV::uint8* End() const { return m_end; }
  std::size_t Remaining() const { return m_ok ? static_cast<std::size_t>(m_end - m_pos) : 0; }
  bool AtEnd() const { return m_pos >= m_end; }

  bool Skip(std::size_t count);
  KIV::uint8 U8();
  KIV::uint16 U16();
  KIV::uint32 U32();
  KIV::int16 S16() { return static_cast<KIV::int16>(U16()); }
  KIV::int32 S32() { return static_cast<KIV::int32>(U32()); }
  float Float();
  double Double();
  // Four bytes red, green, blue, alpha as 0xAARRGGBB.
  KIV::uint32 Color();
  Rect RectRecord();
  // The matrix record as the 4 x 4 row-vector matrix (missing scale 1, the rest 0).
  KIV::GMatrix Matrix();
  // Eight SI16: multipliers red, green, blue, alpha, then the additions.
  void ColorTransformRecord(KIV::int16 multipliers[4], KIV::int16 additions[4]);
  bool GradientRecord(Gradient* out);
  // A counted string: UI16 length L, L bytes holding the text and its zero. The text stays in the
  // buffer (its zero is the last of the L bytes). Null, and the reader fails, when L is 0, the bytes
  // leave the range or the last byte is not 0. length receives L - 1.
  const char* CountedString(KIV::uint16* length = nullptr);
  // The same, copied into out (outSize bytes, at most outSize - 1 characters, always terminated).
  bool CountedStringTo(char* out, int outSize);
  // A zero-terminated string inside the range, else null (and failure).
  const char* ZeroString();

  void Fail() { m_ok = false; }

 private:
  bool Need(std::size_t count);

  const KIV::uint8* m_pos;
  const KIV::uint8* m_end;
  bool m_ok = true;
};

// The tag at pos inside [pos, end): false when its header or its body leaves the range. On success
// pos moves past the body.
bool ReadTag(const KIV::uint8*& pos, const KIV::uint8* end, TagView* tag);

// Checks the signature ("FQ", 2, 0) and reads the header; false when size is below 53 bytes or the
// signature differs.
bool ReadHeader(const KIV::uint8* data, std::size_t size, Header* out);
bool HasSignature(const KIV::uint8* data, std::size_t size);

// The structure of a timeline stream over [begin, end): every tag inside the range and the stream
// ended by an End tag inside it; each DefineSprite body holds its id, frame count and a stream that
// is checked the same way (nesting up to kMaxSpriteNesting).
bool CheckTagStream(const KIV::uint8* begin, const KIV::uint8* end, int depth = 0);
// The header and the main stream of a whole file.
bool CheckMovie(const KIV::uint8* data, std::size_t size);

// Action codes.
enum ActionCode : KIV::uint8 {
  kActionEnd = 0x00,
  kActionNextFrame = 0x04,
  kActionPrevFrame = 0x05,
  kActionPlay = 0x06,
  kActionStop = 0x07,
  kActionStopSounds = 0x09,
  kActionPop = 0x17,
  kActionGetVariable = 0x1C,
  kActionGetMember = 0x4E,
  kActionCallMethod = 0x52,
  kActionGoToFrame = 0x81,
  kActionGetURL = 0x83,
  kActionGoToLabel = 0x8C,
  kActionPush = 0x96,
};
// The action's name, or null for a code outside the table.
const char* ActionName(KIV::uint8 code);

// Push value types.
enum PushType : KIV::uint8 {
  kPushString = 0,
  kPushFloat = 1,
  kPushNull = 2,
  kPushUndefined = 3,
  kPushRegister = 4,
  kPushBoolean = 5,
  kPushDouble = 6,
  kPushInteger = 7,
  kPushConstant8 = 8,
  kPushConstant16 = 9,
};

// One action record as it stands in the buffer.
struct ActionRecord {
  KIV::uint8 code = 0;
  // Codes of 0x80 and above (but Push): the data after the UI16 length, and that length.
  const KIV::uint8* data = nullptr;
  KIV::uint16 length = 0;
  // Push: the value's type and value (string: the text inside the buffer).
  KIV::uint8 pushType = kPushNull;
  const char* string = nullptr;
  double number = 0.0;
  KIV::int32 integer = 0;
  // GoToFrame: the frame; GoToLabel: the label; GetURL: URL and target.
  KIV::uint16 frame = 0;
  const char* label = nullptr;
  const char* target = nullptr;
};

enum ActionStep {
  kActionRead,     // record holds the next action
  kActionListEnd,  // the zero that ends the list
  kActionStopped,  // a code outside the table below 0x80, or a record that leaves the body
};
// Reads the next action record of a list. A code outside the table of 0x80 or more is stepped over
// by its length (and the next one read); one below 0x80 carries no length, so the list cannot be
// read past it: kActionStopped, and so for a record that does not fit.
ActionStep ReadAction(Reader& r, ActionRecord* record);

// The sound-info record of StartSound and DefineButtonSound.
struct SoundInfo {
  KIV::uint8 flags = 0;  // bit 0 in point, 1 out point, 2 loops, 3 envelope, 4 no multiple, 5 stop
  KIV::uint32 inPoint = 0;
  KIV::uint32 outPoint = 0;
  KIV::uint16 loopCount = 0;
  KIV::uint8 envelopeCount = 0;
  const KIV::uint8* envelope = nullptr;  // envelopeCount x (UI32 position, UI16 left, UI16 right)
};
bool ReadSoundInfo(Reader& r, SoundInfo* out);

}  // namespace Kzf
