// The movie file format: the bytes the tool writes for each record kind, and the reading of them.
#include <gtest/gtest.h>

#include <cstring>

#include "MovieTestSupport.h"
#include "kiv/tests/TempFolderTest.h"
#include "movieplayer/format/KzfFormat.h"

namespace {

using movietest::Bytes;

// Fixture for the tests that run the movie compiler. Each test works in a temporary folder of its
// own, because the descriptions are compiled to plain relative file names such as m.kzf, which
// several tests reuse. A test either takes one tag body through Body() and compares or reads its
// bytes, or compiles a whole movie and checks its header and structure.
class KzfFormatTest : public kivtest::TempFolderTest {
 protected:
  void SetUp() override { EnterTempFolder("/tmp/zeph_kzf_XXXXXX"); }
  void TearDown() override { LeaveTempFolder(); }

  // The body of the first tag of that code in the compiled description.
  Bytes Body(const std::string& description, KIV::uint16 code) {
    const Bytes movie = movietest::CompileTo(description, "m.kzf");
    EXPECT_FALSE(movie.empty()) << description;
    for (const auto& tag : movietest::MainTags(movie)) {
      // Only the first tag with the code is returned, so a description should hold the record
      // under test before any other of its kind.
      if (tag.code == code) return tag.body;
    }
    // ADD_FAILURE is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns Bytes.
    ADD_FAILURE() << "no tag " << code;
    return {};
  }
};

// Ends in a newline so that a test can append its record line directly.
const char kHead[] = "movie 0 0 1280 720 fps 30\n";

TEST_F(KzfFormatTest, RecordsHaveTheirGoldenBytes) {
  struct Case {
    const char* name;
    const char* line;
    KIV::uint16 code;
    Bytes body;
  };
  // Numbers are little-endian. A matrix starts with a flag byte: 0x00 stands alone, while 0xE0 is
  // followed by six floats, 1 + 24 = 25 bytes. A colour transform is four multipliers and then
  // four addends, 16 bits each, so -10 is F6 FF. A string's count includes its terminator:
  // FRM_NAV_EN has 10 letters and counts 0x0B. A gradient has a one-byte count, then five bytes a
  // stop: the ratio and the colour as R, G, B, A.
  const Case cases[] = {
      {"matrix of one byte", "place1 1 2", Kzf::kPlaceObject, {0x01, 0x00, 0x02, 0x00, 0x00}},
      {"matrix of 25 bytes", "place 2 3 scale 2 0.5 skew 0.25 -1 at 10 -20", Kzf::kPlaceObject2,
       {0x06, 0x02, 0x00, 0x03, 0x00, 0xE0, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80,
        0x3E, 0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xA0, 0xC1}},
      {"colour transform", "place1 1 1 cx 256 128 -1 256 0 10 -10 255", Kzf::kPlaceObject,
       {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x80, 0x00, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00, 0x0A, 0x00,
        0xF6, 0xFF, 0xFF, 0x00}},
      {"counted string", "label \"FRM_NAV_EN\"", Kzf::kFrameLabel,
       {0x0B, 0x00, 'F', 'R', 'M', '_', 'N', 'A', 'V', '_', 'E', 'N', 0x00}},
      {"gradient", "shape 1 0 0 10 10\nfill linear stop 0 FF0000FF stop 255 0000FF80\nend", Kzf::kDefineShape,
       {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0x01, 0x00, 0x10, 0x00, 0x02, 0x00, 0xFF,
        0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Body(std::string(kHead) + c.line + "\nshow\n", c.code), c.body) << c.name;
  }
}

TEST_F(KzfFormatTest, RecordsReadBackThroughTheReader) {
  const Bytes matrix = Body(std::string(kHead) + "place 2 3 scale 2 0.5 skew 0.25 -1 at 10 -20\n", Kzf::kPlaceObject2);
  // The matrix follows one flag byte and two 16-bit numbers, 5 bytes in all.
  Kzf::Reader r(matrix.data() + 5, matrix.data() + matrix.size());
  const KIV::GMatrix m = r.Matrix();
  EXPECT_TRUE(r.Ok());
  // Being at the end shows that the reader took exactly the 25 bytes of the matrix, no fewer.
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FLOAT_EQ(m.m[0][0], 2.0f);
  EXPECT_FLOAT_EQ(m.m[1][1], 0.5f);
  // The first skew value goes to row 0, column 1, and the translation to row 3. Swapping the two
  // skews would pass unnoticed if they were equal, hence 0.25 and -1.
  EXPECT_FLOAT_EQ(m.m[0][1], 0.25f);
  EXPECT_FLOAT_EQ(m.m[1][0], -1.0f);
  EXPECT_FLOAT_EQ(m.m[3][0], 10.0f);
  EXPECT_FLOAT_EQ(m.m[3][1], -20.0f);
  // The file holds only six values; the other cells must come out as in the identity.
  EXPECT_FLOAT_EQ(m.m[2][2], 1.0f);
  EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);

  const Bytes one = {0x00};
  Kzf::Reader identity(one.data(), one.data() + 1);
  const KIV::GMatrix i = identity.Matrix();
  EXPECT_TRUE(identity.AtEnd());
  // A comparison of bytes, so every one of the 16 cells must match exactly, including the sign of
  // a zero.
  EXPECT_EQ(std::memcmp(&i, &KIV::GMatrix::IDENTITY, sizeof i), 0);

  const Bytes shape = Body(std::string(kHead) + "shape 1 0 0 10 10\nfill linear stop 0 FF0000FF stop 255 0000FF80\nend\n",
                           Kzf::kDefineShape);
  // Skips the id (2), the bounds (16), the fill count (2) and the fill type (1), which makes 21
  // and leaves the reader on the gradient's matrix.
  Kzf::Reader g(shape.data() + 21, shape.data() + shape.size());
  // Called only to move past the matrix byte; the gradient record starts right behind it.
  g.Matrix();
  Kzf::Gradient gradient;
  ASSERT_TRUE(g.GradientRecord(&gradient));
  ASSERT_EQ(gradient.count, 2);
  // The file stores R, G, B, A but the entry holds alpha in the top byte: FF0000FF becomes
  // 0xFFFF0000, and 0000FF80 becomes 0x800000FF.
  EXPECT_EQ(gradient.entries[0].color, 0xFFFF0000u);
  EXPECT_EQ(gradient.entries[1].ratio, 255);
  EXPECT_EQ(gradient.entries[1].color, 0x800000FFu);

  const Bytes cx = Body(std::string(kHead) + "place1 1 1 cx 256 128 -1 256 0 10 -10 255\n", Kzf::kPlaceObject);
  Kzf::Reader c(cx.data() + 5, cx.data() + cx.size());
  KIV::int16 mul[4], add[4];
  c.ColorTransformRecord(mul, add);
  EXPECT_TRUE(c.Ok());
  EXPECT_EQ(mul[1], 128);
  // The stored FF FF must be read as signed: -1, not 65535.
  EXPECT_EQ(mul[2], -1);
  EXPECT_EQ(add[2], -10);
  EXPECT_EQ(add[3], 255);
}

TEST(KzfReader, ShortOrUnterminatedFieldsFail) {
  // The count of 3 fits the data, but the last counted byte is 'c' and not zero.
  const Bytes unterminated = {0x03, 0x00, 'a', 'b', 'c'};
  Kzf::Reader a(unterminated.data(), unterminated.data() + unterminated.size());
  EXPECT_EQ(a.CountedString(), nullptr);
  EXPECT_FALSE(a.Ok());

  // A count of zero fails too, since the count includes the terminator and even an empty text
  // needs a count of 1.
  const Bytes empty = {0x00, 0x00};
  Kzf::Reader b(empty.data(), empty.data() + empty.size());
  EXPECT_EQ(b.CountedString(), nullptr);

  // The count asks for 9 bytes and only 2 are left.
  const Bytes past = {0x09, 0x00, 'a', 0x00};
  Kzf::Reader c(past.data(), past.data() + past.size());
  EXPECT_EQ(c.CountedString(), nullptr);

  // A read past the end yields zeros and the failure sticks, also for later reads that would fit.
  const Bytes three = {1, 2, 3};
  Kzf::Reader d(three.data(), three.data() + 3);
  EXPECT_EQ(d.U32(), 0u);
  EXPECT_FALSE(d.Ok());
  EXPECT_EQ(d.U8(), 0);

  // Announces two stops but holds the five bytes of one.
  const Bytes shortGradient = {0x02, 0x00, 0xFF, 0x00, 0x00, 0xFF};
  Kzf::Reader e(shortGradient.data(), shortGradient.data() + shortGradient.size());
  Kzf::Gradient g;
  EXPECT_FALSE(e.GradientRecord(&g));

  // Up to 127 characters are kept.
  Bytes longText = {200, 0};
  // 199 letters and the terminator make up the count of 200.
  longText.insert(longText.end(), 199, 'x');
  longText.push_back(0);
  Kzf::Reader f(longText.data(), longText.data() + longText.size());
  char buffer[Kzf::kShortStringSize];
  EXPECT_TRUE(f.CountedStringTo(buffer, sizeof buffer));
  EXPECT_EQ(std::strlen(buffer), 127u);
  // The text is cut to fit the buffer, yet the reader moves past the whole field, so whatever
  // follows would still be read from the right place.
  EXPECT_TRUE(f.AtEnd());
}

TEST_F(KzfFormatTest, HeaderSignatureAndStage) {
  Bytes movie = movietest::CompileTo("movie 0 0 1280 720 fps 30 chars 7 words 1 2 3 4 5 6\nshow\nshow\n", "h.kzf");
  ASSERT_GE(movie.size(), 53u);
  Kzf::Header h;
  ASSERT_TRUE(Kzf::ReadHeader(movie.data(), movie.size(), &h));
  EXPECT_EQ(h.StageWidth(), 1280);
  EXPECT_EQ(h.StageHeight(), 720);
  EXPECT_FLOAT_EQ(h.frameRate, 30.0f);
  // The description gives no frame count; the two show lines make it 2.
  EXPECT_EQ(h.frameCount, 2);
  EXPECT_EQ(h.characterCount, 7);
  EXPECT_EQ(h.words2[2], 6);
  EXPECT_TRUE(Kzf::CheckMovie(movie.data(), movie.size()));

  // The bytes that are not read may hold anything.
  Bytes noise = movie;
  // Bytes 2 and 3 are left alone here because the header check does look at them, as the next
  // cases show.
  for (int i = 4; i <= 8; ++i) noise[i] = 0xFF;
  for (int i = 45; i <= 52; ++i) noise[i] = 0xA5;
  EXPECT_TRUE(Kzf::CheckMovie(noise.data(), noise.size()));

  Bytes version1 = movie;
  version1[2] = 1;
  EXPECT_FALSE(Kzf::ReadHeader(version1.data(), version1.size(), &h));
  Bytes byte3 = movie;
  byte3[3] = 1;
  EXPECT_FALSE(Kzf::ReadHeader(byte3.data(), byte3.size(), &h));
  // The header takes 53 bytes, so 52 are one too few even though the rest is valid.
  EXPECT_FALSE(Kzf::ReadHeader(movie.data(), 52, &h));

  const Bytes shifted = movietest::CompileTo("movie 100 0 1380 720 fps 30\n", "s.kzf");
  ASSERT_TRUE(Kzf::ReadHeader(shifted.data(), shifted.size(), &h));
  // The width is the difference of the edges, 1380 - 100, not the right edge itself.
  EXPECT_EQ(h.StageWidth(), 1280);
}

TEST_F(KzfFormatTest, StructureCheckFollowsEveryStream) {
  // Holds a sprite inside a sprite, and tags of codes 200 and 201 that must be passed over by
  // their length, one in the main stream and one in the outer sprite.
  const Bytes good = movietest::CompileTo(
      "movie 0 0 10 10 fps 30\nraw 200 1 2 3\nsprite 1\nraw 201 9\nsprite 2\nshow\nendsprite\nshow\nendsprite\nshow\n",
      "g.kzf");
  ASSERT_TRUE(Kzf::CheckMovie(good.data(), good.size()));
  // Cut anywhere, the movie no longer holds its End tags.
  for (size_t size = 53; size < good.size(); ++size) EXPECT_FALSE(Kzf::CheckMovie(good.data(), size)) << size;

  // A tag length that reaches past the file.
  Bytes longTag = good;
  // A tag is a 16-bit code and a 32-bit length, so the length is at offsets 2 to 5. Setting its
  // lowest and highest bytes gives a huge value that is still positive as a signed number.
  longTag[53 + 2] = 0xFF;
  longTag[53 + 5] = 0x7F;
  EXPECT_FALSE(Kzf::CheckMovie(longTag.data(), longTag.size()));

  // A sprite whose own stream misses its End tag, though the main stream has one.
  const Bytes open = movietest::CompileTo("movie 0 0 10 10 fps 30\nraw 39 1 0 0 0 1 0 0 0 0 0\nshow\n", "o.kzf");
  // Without this a description refused by the tool would give an empty movie, and the check below
  // would pass for the wrong reason.
  ASSERT_FALSE(open.empty());
  EXPECT_FALSE(Kzf::CheckMovie(open.data(), open.size()));
}

TEST_F(KzfFormatTest, ToolRefusesBadDescriptions) {
  // An empty result means that the tool refused the text. In turn: no movie line, a place without
  // its second number, a sprite never closed, a colour of four digits and an unknown action.
  EXPECT_TRUE(movietest::CompileTo("show\n", "a.kzf").empty());
  EXPECT_TRUE(movietest::CompileTo("movie 0 0 1 1 fps 30\nplace 1\n", "b.kzf").empty());
  EXPECT_TRUE(movietest::CompileTo("movie 0 0 1 1 fps 30\nsprite 1\nshow\n", "c.kzf").empty());
  EXPECT_TRUE(movietest::CompileTo("movie 0 0 1 1 fps 30\nbackground FF00\n", "d.kzf").empty());
  EXPECT_TRUE(movietest::CompileTo("movie 0 0 1 1 fps 30\ndo jump\n", "e.kzf").empty());
}

}  // namespace

namespace {

// The actions of a DoAction, read record by record.
std::vector<Kzf::ActionRecord> ReadActions(const movietest::Bytes& body, Kzf::ActionStep* last) {
  std::vector<Kzf::ActionRecord> out;
  // The loop ends on the first step that is not a read action. That step goes to the caller
  // through last, which tells a proper end of the list from a stop in the middle, and adds no
  // record.
  Kzf::Reader r(body.data(), body.data() + body.size());
  Kzf::ActionRecord record;
  while ((*last = Kzf::ReadAction(r, &record)) == Kzf::kActionRead) out.push_back(record);
  return out;
}

TEST_F(KzfFormatTest, ActionListsReadRecordByRecord) {
  const Bytes body = Body(std::string(kHead) +
                              "do push int -5 ; push null ; stop ; push string \"hi\" ; push bool 7 ; push double 2.5 ;"
                              " goto 12 ; gotolabel \"FRM_EXIT\" ; geturl \"u\" \"t\" ; push const16 513 ; play\n",
                          Kzf::kDoAction);
  // Push of type 7 reads four bytes; type 2 none, the next byte is the next action's code.
  const Bytes start = {0x96, 0x07, 0xFB, 0xFF, 0xFF, 0xFF, 0x96, 0x02, 0x07};
  ASSERT_GE(body.size(), start.size());
  EXPECT_EQ(Bytes(body.begin(), body.begin() + static_cast<long>(start.size())), start);
  Kzf::ActionStep last;
  const std::vector<Kzf::ActionRecord> a = ReadActions(body, &last);
  EXPECT_EQ(last, Kzf::kActionListEnd);
  // Eleven actions were written; the closing zero byte ends the list and is not counted.
  ASSERT_EQ(a.size(), 11u);
  EXPECT_EQ(a[0].integer, -5);
  EXPECT_EQ(a[1].pushType, Kzf::kPushNull);
  EXPECT_EQ(a[2].code, Kzf::kActionStop);
  EXPECT_STREQ(a[3].string, "hi");
  // Written as 7, a bool comes back as 1.
  EXPECT_EQ(a[4].integer, 1);
  EXPECT_DOUBLE_EQ(a[5].number, 2.5);
  EXPECT_EQ(a[6].frame, 12);
  EXPECT_STREQ(a[7].label, "FRM_EXIT");
  EXPECT_STREQ(a[8].target, "t");
  // 513 is 0x0201, so swapped bytes would show up as 258.
  EXPECT_EQ(a[9].integer, 513);
  EXPECT_EQ(a[10].code, Kzf::kActionPlay);
}

TEST(KzfActions, CodesOutsideTheTable) {
  struct Case {
    const char* name;
    Bytes body;
    size_t read;
    Kzf::ActionStep last;
  };
  const Case cases[] = {
      // 0xA0 is not an action: skipped by its length, then Play.
      {"long code skipped", {0xA0, 0x02, 0x00, 0xEE, 0xEE, 0x06, 0x00}, 1, Kzf::kActionListEnd},
      // 0x30 has no length: the rest of the list cannot be read.
      {"short code stops", {0x07, 0x30, 0x06, 0x00}, 1, Kzf::kActionStopped},
      {"length past the body", {0x81, 0x09, 0x00, 0x01}, 0, Kzf::kActionStopped},
      {"no end", {0x07, 0x06}, 2, Kzf::kActionStopped},
      {"unknown push type pushes null", {0x96, 0x2A, 0x06, 0x00}, 2, Kzf::kActionListEnd},
  };
  // Codes 0xA0 and 0x81 carry a 16-bit length, but push, 0x96, has none: only its type byte tells
  // how much follows. An unknown type must therefore take no operand, or the Play behind it would
  // be lost.
  for (const Case& c : cases) {
    Kzf::ActionStep last;
    EXPECT_EQ(ReadActions(c.body, &last).size(), c.read) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
  }
}

TEST_F(KzfFormatTest, SoundInfoRecordsOfStartSound) {
  const Bytes body = Body(std::string(kHead) + "startsound 3 in 7 loops 2 envelope 10 1 2 envelope 20 3 4 stop\n",
                          Kzf::kStartSound);
  // The sound's 16-bit id comes first and is not part of the record.
  Kzf::Reader r(body.data() + 2, body.data() + body.size());
  Kzf::SoundInfo info;
  ASSERT_TRUE(Kzf::ReadSoundInfo(r, &info));
  EXPECT_TRUE(r.AtEnd());
  // One bit for each kind of option given; the two envelope points share a bit and are told apart
  // by their count.
  EXPECT_EQ(info.flags, 0x01 | 0x04 | 0x08 | 0x20);
  EXPECT_EQ(info.inPoint, 7u);
  EXPECT_EQ(info.loopCount, 2);
  EXPECT_EQ(info.envelopeCount, 2);
  // A record cut inside its envelope fails.
  Kzf::Reader cut(body.data() + 2, body.data() + body.size() - 1);
  EXPECT_FALSE(Kzf::ReadSoundInfo(cut, &info));
}

}  // namespace
