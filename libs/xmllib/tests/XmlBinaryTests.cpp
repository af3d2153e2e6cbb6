// Binary images: the byte layout the writer makes, the reader's answers, and the reader's checks of
// damaged images.
#include <cstring>
#include <string>
#include <vector>

#include "xmllib/ZL_XmlBinary.h"
#include "xmllib/tests/XmlTestSupport.h"

using xmltest::W;

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the bytes, so the result stays valid after the document is closed, which Precompute
// relies on.
Bytes ImageOf(CZL_XmlDoc* doc) {
  const KIV::uint8* data = doc->GetBinaryData();
  return Bytes(data, data + doc->GetBinaryDataSize());
}

// Here and in Put32 the position is a byte offset from the start of the image, and four bytes must
// follow it; neither checks this.
KIV::uint32 U32(const Bytes& b, size_t at) { return ZLXmlBinary::Read32(b.data() + at); }
void Put32(Bytes& b, size_t at, KIV::uint32 v) { ZLXmlBinary::Write32(b.data() + at, v); }

// Adds both directions to the folder fixture: text to image bytes, and image bytes to a document.
// Failure comes back as a value, empty bytes or null, so that a test can expect a refusal as well
// as a success.
class XmlImageTest : public xmltest::XmlFolderTest {
 protected:
  // The image of the text, made in memory.
  Bytes Precompute(const std::string& text, bool fourByteChars = false) {
    CZL_XmlDoc* doc = Parse("image.xml", text);
    // Parsing and precomputing failures both give an empty result; a real image has at least its
    // header.
    if (doc == nullptr || !doc->PrecomputeBinaryData(fourByteChars, nullptr, 0)) return {};
    Bytes image = ImageOf(doc);
    CloseNow(doc);
    return image;
  }

  // A document built from the image, or null when the reader refuses it.
  CZL_XmlDoc* FromImage(const Bytes& image) {
    CZL_XmlDoc* doc = Keep(CZL_XmlMng::GetInstance()->OpenDocument("memory.xml", true));
    if (doc == nullptr || !doc->LoadBinaryImage(image.data(), static_cast<int>(image.size()))) return nullptr;
    return doc;
  }
};

// Pins the layout that the later tests index into: 12 header bytes, nine 32-bit record fields (36
// bytes) and a name block of 4 + 8, together 60. The record's size covers its name block, 36 + 12
// = 48, and its name offset of 36 is counted from the start of the record, not of the image.
TEST_F(XmlImageTest, EmptyElementIsSixtyBytes) {
  const Bytes image = Precompute("<Key/>");
  const Bytes expected = {
      0, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0,                                       // header
      0, 0, 0, 0, 36, 0, 0, 0, 48, 0, 0, 0, 1, 0, 0, 0,                          // record: size 48, element
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                // no text, attributes, children
      8, 0, 0, 0, 'K', 0, 'e', 0, 'y', 0, 0, 0,                                  // name block
  };
  EXPECT_EQ(image, expected);
}

TEST_F(XmlImageTest, StringBlocksArePadded) {
  const Bytes two = Precompute("<Ab/>");
  ASSERT_EQ(two.size(), 60u);
  // The word at 48 counts the bytes after itself: two units and a zero unit are 6 bytes, padded to
  // 8.
  EXPECT_EQ(U32(two, 48), 8u);
  EXPECT_EQ(Bytes(two.begin() + 52, two.end()), (Bytes{'A', 0, 'b', 0, 0, 0, 0, 0}));
  const Bytes four = Precompute("<Abcd/>");
  EXPECT_EQ(U32(four, 48), 12u) << "4 units and a zero unit, padded to 12 bytes";
  EXPECT_EQ(four.size(), 64u);
  // Unlike the stored word, this size includes the word itself: an empty string takes 4 + 2 bytes,
  // padded to 8, and three four-byte characters with their zero take 4 + 16 = 20.
  EXPECT_EQ(ZLXmlBinary::StringBlockSize(0, false), 8);
  EXPECT_EQ(ZLXmlBinary::StringBlockSize(3, true), 20);
}

TEST_F(XmlImageTest, TextIsAChildRecord) {
  const Bytes image = Precompute("<A x=\"1\">hello</A>");
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(U32(image, 8), 2u) << "two records";
  const size_t root = 12;
  EXPECT_EQ(U32(image, root + 20), 1u);  // one attribute
  const size_t attribute = root + U32(image, root + 24);
  EXPECT_EQ(attribute, root + 36 + 8) << "after the name block of A";
  // The name block of x and the value block of 1 take 4 + 4 bytes each, which leaves 8 bytes for
  // the attribute's fixed part.
  EXPECT_EQ(U32(image, attribute), 8u + 8u + 8u);
  EXPECT_EQ(U32(image, root + 16), 0u) << "the element has no text of its own";
  EXPECT_EQ(U32(image, root + 28), 1u);
  const size_t child = root + U32(image, root + 32);
  EXPECT_EQ(U32(image, child + 12), 3u) << "a text node";
  // A record's size takes in its children, so the last child's start within the parent plus its
  // own size must equal the size of the parent.
  EXPECT_EQ(U32(image, child + 8) + (child - root), U32(image, root + 8)) << "the child ends its parent";
  CZL_XmlDoc* doc = FromImage(image);
  ASSERT_NE(doc, nullptr);
  CZL_XmlElement* text = doc->GetRoot()->GetFirstChild();
  // The image keeps the name that libxml2 gives to text nodes.
  EXPECT_EQ(W(text->GetNameW()), u"text");
  EXPECT_EQ(W(text->GetBinaryText()), u"hello");
  EXPECT_EQ(W(doc->GetRoot()->GetAttributeW(u"x")), u"1");
  EXPECT_EQ(W(doc->GetRoot()->GetAttributeW(u"X")), u"") << "attribute names compare exactly";
}

// Everything of a document survives the image: tree, names, attributes in order, texts.
void ExpectSameTree(CZL_XmlElement* a, CZL_XmlElement* b) {
  // A failed ASSERT leaves only the current call, so the callers above go on comparing the
  // siblings.
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  char16_t nameA[512], nameB[512];
  EXPECT_EQ(W(a->GetNameW(nameA, sizeof nameA)), W(b->GetNameW(nameB, sizeof nameB)));
  EXPECT_EQ(a->IsText(), b->IsText());
  EXPECT_EQ(a->IsComment(), b->IsComment());
  if (a->IsText()) {
    char16_t textA[2048];
    // The text of a goes through a buffer and that of b does not, as with the attribute values
    // below; the caller passes the parsed tree first and the one from the image second.
    EXPECT_EQ(W(a->GetTextW(textA, sizeof textA)), W(b->GetTextW()));
  }
  ASSERT_EQ(a->GetAttributeCount(), b->GetAttributeCount());
  for (int i = 0; i < a->GetAttributeCount(); ++i) {
    const std::u16string name = W(a->GetAttributeName(i));
    EXPECT_EQ(name, W(b->GetAttributeName(i)));
    char16_t valueA[2048];
    EXPECT_EQ(W(a->GetAttributeW(name.c_str(), valueA, sizeof valueA)), W(b->GetAttributeW(name.c_str())));
  }
  ASSERT_EQ(a->GetChildCount(), b->GetChildCount());
  // Only ca is tested: the ASSERT on the child counts just above keeps cb from running out first.
  for (CZL_XmlElement *ca = a->GetFirstChild(), *cb = b->GetFirstChild(); ca != nullptr; ca = ca->GetNext(), cb = cb->GetNext()) {
    ExpectSameTree(ca, cb);
  }
}

TEST_F(XmlImageTest, SavedImageReadsBackAsTheParsedTree) {
  // The literal is broken after \xA8 because a hex escape would otherwise swallow the c of "che".
  const std::string text =
      "<Table Kind=\"bikes\" Count=\"2\">"
      "<Bike ID=\"B1\" Name=\"Fl\xC3\xA8" "che\"><Power>42</Power><Note>\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80</Note></Bike>"
      "<Bike ID=\"B2\"><Power>7</Power><Empty/></Bike>"
      "</Table>";
  CZL_XmlDoc* parsed = Parse("Data/Table.xml", text);
  ASSERT_NE(parsed, nullptr);
  ASSERT_TRUE(parsed->PrecomputeBinaryData(false, nullptr, 0));
  ASSERT_TRUE(parsed->SaveBinaryData(nullptr));
  EXPECT_TRUE(std::filesystem::exists("Data/Table.bml"));
  // Sends the parsed elements back to their nodes. Without it the comparison below would set one
  // image against another instead of the parse against the image.
  parsed->DetachBinaryData();
  // Asked for under the .xml name, although what was saved is Data/Table.bml.
  CZL_XmlDoc* loaded = Load("Data/Table.xml");
  ASSERT_NE(loaded, nullptr);
  ExpectSameTree(parsed->GetRoot(), loaded->GetRoot());
  EXPECT_EQ(loaded->GetRoot()->GetChild(0)->FindChild(u"Power")->GetInt(0), 42);
  // Text lengths: UTF-8 bytes parsed, UTF-16 units from the image.
  CZL_XmlElement* noteParsed = parsed->GetRoot()->GetChild(0)->FindChild(u"Note")->GetFirstChild();
  CZL_XmlElement* noteLoaded = loaded->GetRoot()->GetChild(0)->FindChild(u"Note")->GetFirstChild();
  // Two characters of three bytes, a space and one of four bytes make 6 + 1 + 4 = 11. In UTF-16
  // the last one is a surrogate pair, so the image has 1 + 1 + 1 + 2 = 5 units.
  EXPECT_EQ(noteParsed->GetTextLength(), 11);
  EXPECT_EQ(noteLoaded->GetTextLength(), 5);
}

TEST_F(XmlImageTest, ParsedElementsAnswerFromTheirImageUntilDetached) {
  CZL_XmlDoc* doc = Parse("d.xml", "<R a=\"1\"/>");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetRoot()->GetBinaryRecord(), nullptr);
  ASSERT_TRUE(doc->PrecomputeBinaryData(false, nullptr, 0));
  // The root's record comes straight after the 12-byte header.
  EXPECT_EQ(doc->GetRoot()->GetBinaryRecord(), doc->GetBinaryData() + 12);
  doc->DetachBinaryData();
  EXPECT_EQ(doc->GetRoot()->GetBinaryRecord(), nullptr);
  EXPECT_EQ(W(doc->GetRoot()->GetAttributeW(u"a")), u"1");
}

// The one-search attribute lookup answers only on an element of a wide binary image, and there as
// HasAttribute and GetAttributeW do.
TEST_F(XmlImageTest, OnlyAWideImagesElementsFindAnAttributeInOneSearch) {
  struct Case {
    const char* what;
    bool fromImage;
    bool wide;
  };
  // The first case meets both conditions, and each of the others lacks exactly one of them.
  const Case cases[] = {{"wide image", true, true}, {"narrow image", true, false}, {"parsed", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CZL_XmlDoc* doc = Build(std::string(c.what) + ".xml", "<R a=\"1\" b=\"\"><C>text</C></R>", c.fromImage, c.wide);
    ASSERT_NE(doc, nullptr);
    CZL_XmlElement* root = doc->GetRoot();
    // Its address serves as a marker: a pointer still equal to it proves that the call did not
    // write its output.
    const char16_t kUntouched[] = u"untouched";
    const char16_t* text = kUntouched;
    if (!c.wide || !c.fromImage) {
      // False means that the lookup cannot answer here, not that the attribute is missing, so the
      // caller has to use the other getters.
      EXPECT_FALSE(root->FindAttributeW(u"a", &text));
      EXPECT_EQ(text, kUntouched);
      continue;
    }
    ASSERT_TRUE(root->FindAttributeW(u"a", &text));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(W(text), u"1");
    EXPECT_EQ(text, root->GetAttributeW(u"a")) << "the image's own text";
    // An attribute with an empty value gives an empty text, whereas a missing one gives null
    // below; the result is true for both.
    ASSERT_TRUE(root->FindAttributeW(u"b", &text));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(W(text), u"");
    // The capital A shows that case counts, and a null name is answered like a missing attribute.
    for (const char16_t* missing : {u"c", u"A", static_cast<const char16_t*>(nullptr)}) {
      text = kUntouched;
      EXPECT_TRUE(root->FindAttributeW(missing, &text));
      EXPECT_EQ(text, nullptr);
      if (missing != nullptr) {
        EXPECT_FALSE(root->HasAttribute(missing));
      }
    }
    CZL_XmlElement* child = root->GetFirstChild();
    ASSERT_NE(child, nullptr);
    CZL_XmlElement* textNode = child->GetFirstChild();
    ASSERT_NE(textNode, nullptr);
    ASSERT_TRUE(textNode->IsText());
    text = kUntouched;
    EXPECT_TRUE(textNode->FindAttributeW(u"a", &text));
    EXPECT_EQ(text, nullptr) << "a text record has no attributes";
  }
}

// Four-byte characters are for other readers: the elements keep answering from their nodes.
TEST_F(XmlImageTest, FourByteCharacters) {
  CZL_XmlDoc* doc = Parse("f.xml", "<Key/>");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->PrecomputeBinaryData(true, nullptr, 0));
  const Bytes image = ImageOf(doc);
  // Header, record, size word, then three characters and a zero of four bytes each.
  ASSERT_EQ(image.size(), 12u + 36u + 4u + 16u);
  EXPECT_EQ(U32(image, 48), 16u);
  EXPECT_EQ(Bytes(image.begin() + 52, image.end()), (Bytes{'K', 0, 0, 0, 'e', 0, 0, 0, 'y', 0, 0, 0, 0, 0, 0, 0}));
  // Null although the document does have an image, because the elements are not attached to one of
  // this width.
  EXPECT_EQ(doc->GetRoot()->GetBinaryRecord(), nullptr);
  EXPECT_EQ(W(doc->GetRoot()->GetNameW()), u"Key");
}

TEST_F(XmlImageTest, WriterLimits) {
  // The limits are inclusive: a text of exactly kMaxTextLength passes and one character more is
  // refused. Attribute names follow the same rule with their own limit.
  const std::string longest(ZLXmlBinary::kMaxTextLength, 'v');
  const std::string over(ZLXmlBinary::kMaxTextLength + 1, 'v');
  EXPECT_FALSE(Precompute("<R a=\"" + longest + "\"/>").empty());
  EXPECT_TRUE(Precompute("<R a=\"" + over + "\"/>").empty());
  EXPECT_FALSE(Precompute("<R>" + longest + "</R>").empty());
  EXPECT_TRUE(Precompute("<R>" + over + "</R>").empty()) << "a text is refused, not cut";
  EXPECT_FALSE(Precompute("<R " + std::string(ZLXmlBinary::kMaxAttributeName, 'n') + "=\"1\"/>").empty());
  EXPECT_TRUE(Precompute("<R " + std::string(ZLXmlBinary::kMaxAttributeName + 1, 'n') + "=\"1\"/>").empty());

  // A failed precomputation leaves no element answering from the unfinished image.
  CZL_XmlDoc* doc = Parse("limit.xml", "<R><A/><B>" + over + "</B></R>");
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->PrecomputeBinaryData(false, nullptr, 0));
  // A comes before the text that is refused, so it is the element that could already have been
  // given a record when the writer stopped.
  EXPECT_EQ(doc->GetRoot()->GetFirstChild()->GetBinaryRecord(), nullptr);
  EXPECT_FALSE(doc->SaveBinaryData(nullptr));
}

// With the caller's buffer, nothing is written past the capacity given.
TEST_F(XmlImageTest, CallerBufferCapacityIsKept) {
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionCallerImage);
  CZL_XmlDoc* doc = Parse("c.xml", "<Root><Child a=\"value\">text</Child></Root>");
  ASSERT_NE(doc, nullptr);
  alignas(32) unsigned char buffer[512];
  // All three are too small: the header (12), Root with its name (52) and Child with its name and
  // attribute (84) already need 148 bytes, and 0x80 is 128.
  for (int capacity : {0x40, 0x60, 0x80}) {
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_FALSE(doc->PrecomputeBinaryData(false, buffer, capacity));
    // Bytes below the capacity may have been written by the failed attempt, so only those from the
    // capacity on are checked.
    for (size_t i = static_cast<size_t>(capacity); i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0xEE) << capacity;
  }
  ASSERT_TRUE(doc->PrecomputeBinaryData(false, buffer, sizeof buffer));
  EXPECT_EQ(doc->GetBinaryData(), buffer);
  const int size = doc->GetBinaryDataSize();
  ASSERT_TRUE(doc->SaveBinaryData("c.bml"));

  // Loading into a caller's buffer that is too small fails instead of overflowing it.
  CZL_XmlDoc* small = Keep(CZL_XmlMng::GetInstance()->OpenDocument("c.xml", true));
  alignas(32) unsigned char tiny[64];
  std::memset(tiny, 0xEE, sizeof tiny);
  // This call is also what gives the document its buffer and capacity; the load that follows goes
  // into the same memory, as the pointer check on room shows.
  ASSERT_TRUE(small->PrecomputeBinaryData(false, tiny, sizeof tiny));  // no root: just the header
  EXPECT_FALSE(small->LoadBinaryData(nullptr));
  CZL_XmlDoc* big = Keep(CZL_XmlMng::GetInstance()->OpenDocument("c.xml", true));
  alignas(32) unsigned char room[512];
  ASSERT_TRUE(big->PrecomputeBinaryData(false, room, sizeof room));
  ASSERT_TRUE(big->LoadBinaryData(nullptr));
  EXPECT_EQ(big->GetBinaryData(), room);
  EXPECT_EQ(big->GetBinaryDataSize(), size);
  EXPECT_EQ(W(big->GetRoot()->GetFirstChild()->GetAttributeW(u"a")), u"value");
  // Closed before the test returns, since the documents point into buffers on its stack.
  CloseNow(big);
  CloseNow(small);
  CloseNow(doc);
  CZL_XmlMng::GetInstance()->SetOptions(0);
}

// A damaged image is refused with an error, whatever field is wrong.
TEST_F(XmlImageTest, DamagedImagesAreRefused) {
  const Bytes good = Precompute("<R a=\"1\" b=\"22\"><C>text</C><D/></R>");
  ASSERT_FALSE(good.empty());
  // If the undamaged image did not load, the refusals below would prove nothing.
  ASSERT_NE(FromImage(good), nullptr);
  const size_t root = 12;
  // The first child's offset is counted from its parent's record, so the root's position is added
  // to get a position in the image. This child is C.
  const size_t firstChild = root + U32(good, root + 32);

  // The two positions passed to apply are those of the root record and of its first child.
  struct Damage {
    const char* what;
    void (*apply)(Bytes&, size_t, size_t);
  };
  // The offsets follow the record's fields: +4 name, +8 size, +12 kind, +16 text, +20 and +24
  // attribute count and first attribute, +28 and +32 child count and first child. The root's name
  // block follows at +36.
  const Damage damages[] = {
      {"cut short", [](Bytes& b, size_t, size_t) { b.resize(b.size() - 4); }},
      {"header only", [](Bytes& b, size_t, size_t) { b.resize(12); }},
      {"record count too high", [](Bytes& b, size_t, size_t) { Put32(b, 8, U32(b, 8) + 1); }},
      {"record count huge", [](Bytes& b, size_t, size_t) { Put32(b, 8, 0xFFFFFFFFu); }},
      {"root size past the end", [](Bytes& b, size_t r, size_t) { Put32(b, r + 8, U32(b, r + 8) + 4); }},
      {"root size too small", [](Bytes& b, size_t r, size_t) { Put32(b, r + 8, 20); }},
      {"name offset outside", [](Bytes& b, size_t r, size_t) { Put32(b, r + 4, 0x7FFFFFF0u); }},
      {"name offset misaligned", [](Bytes& b, size_t r, size_t) { Put32(b, r + 4, 38); }},
      {"name offset in the header", [](Bytes& b, size_t r, size_t) { Put32(b, r + 4, 4); }},
      {"name block size huge", [](Bytes& b, size_t r, size_t) { Put32(b, r + 36, 0x7FFFFFFCu); }},
      {"name without terminator",
       [](Bytes& b, size_t r, size_t) {
         const KIV::uint32 n = U32(b, r + 36);
         // Overwrites the zero unit and the padding too, so that no terminator is left inside the
         // block.
         for (KIV::uint32 i = 0; i < n; ++i) b[r + 40 + i] = 'x';
       }},
      {"attribute count past the record", [](Bytes& b, size_t r, size_t) { Put32(b, r + 20, 1000); }},
      {"attribute size zero", [](Bytes& b, size_t r, size_t) { Put32(b, r + U32(b, r + 24), 0); }},
      {"attribute size huge", [](Bytes& b, size_t r, size_t) { Put32(b, r + U32(b, r + 24), 0xFFFFFFF0u); }},
      {"child count past the record", [](Bytes& b, size_t r, size_t) { Put32(b, r + 28, 50); }},
      {"children without a first child", [](Bytes& b, size_t r, size_t) { Put32(b, r + 32, 0); }},
      {"child offset outside", [](Bytes& b, size_t r, size_t) { Put32(b, r + 32, U32(b, r + 8)); }},
      {"child size past its parent", [](Bytes& b, size_t, size_t c) { Put32(b, c + 8, 0x1000); }},
      {"child text offset outside", [](Bytes& b, size_t, size_t c) {
         // From C on to its own first child, the text record, whose text offset is at +16.
         const size_t text = c + U32(b, c + 32);
         Put32(b, text + 16, 0xFFFF0000u);
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    // A fresh copy for each case, so that a refusal comes from this one damage.
    Bytes bad = good;
    damage.apply(bad, root, firstChild);
    CZL_XmlDoc* doc = Keep(CZL_XmlMng::GetInstance()->OpenDocument("bad.xml", true));
    EXPECT_FALSE(doc->LoadBinaryImage(bad.data(), static_cast<int>(bad.size())));
    // A refused load must leave the document with neither a root nor an image.
    EXPECT_EQ(doc->GetRoot(), nullptr);
    EXPECT_EQ(doc->GetBinaryData(), nullptr);
  }
}

// Records nested deeper than any parsed document are refused before anything recurses on them.
TEST_F(XmlImageTest, DeepNestingIsRefused) {
  // Builds a chain of bare 36-byte records without names, each directly followed by its only
  // child.
  const auto nested = [](int depth) {
    Bytes image(12 + static_cast<size_t>(depth) * 36, 0);
    Put32(image, 4, 12);
    Put32(image, 8, static_cast<KIV::uint32>(depth));
    for (int i = 0; i < depth; ++i) {
      const size_t at = 12 + static_cast<size_t>(i) * 36;
      // A record's size covers everything nested in it: with depth 3 the sizes are 108, 72 and 36.
      Put32(image, at + 8, static_cast<KIV::uint32>((depth - i) * 36));
      Put32(image, at + 12, 1);
      // The innermost record keeps a child count and offset of zero.
      if (i + 1 < depth) {
        Put32(image, at + 28, 1);
        Put32(image, at + 32, 36);
      }
    }
    return image;
  };
  // The root counts as depth 0, so kMaxDepth + 1 records still load and one more is refused.
  CZL_XmlDoc* ok = FromImage(nested(ZLXmlBinary::kMaxDepth + 1));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(W(ok->GetRoot()->GetNameW()), u"") << "a record without a name";
  EXPECT_EQ(FromImage(nested(ZLXmlBinary::kMaxDepth + 2)), nullptr);
  EXPECT_EQ(FromImage(nested(20000)), nullptr);
}

// Random damage never makes the reader read outside the image (the sanitizer build watches).
TEST_F(XmlImageTest, RandomDamageIsHandled) {
  const Bytes good = Precompute(
      "<R a=\"1\" b=\"two\"><C x=\"y\">text</C><D/><E><F g=\"h\">\xC3\xA9t\xC3\xA9</F></E></R>");
  ASSERT_FALSE(good.empty());
  // The fixed seed makes the same damage in every run, so a failing round can be repeated. It must
  // not be zero, or this generator would return nothing but zeros.
  unsigned x = 12345;
  const auto next = [&x]() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  int refused = 0;
  for (int round = 0; round < 2000; ++round) {
    Bytes bad = good;
    const int flips = 1 + static_cast<int>(next() % 4);
    for (int i = 0; i < flips; ++i) bad[next() % bad.size()] = static_cast<unsigned char>(next());
    // About one round in eight also cuts the image, to anything from 0 bytes to one less than its
    // size.
    if (next() % 8 == 0) bad.resize(next() % bad.size());
    CZL_XmlDoc* doc = CZL_XmlMng::GetInstance()->OpenDocument("fuzz.xml", true);
    ASSERT_NE(doc, nullptr);
    // Loading is no failure here: a changed letter in a name or text leaves a valid image. What
    // matters then is that the getters stay inside it.
    if (doc->LoadBinaryImage(bad.data(), static_cast<int>(bad.size()))) {
      // Walk every element through every getter.
      std::vector<CZL_XmlElement*> stack{doc->GetRoot()};
      while (!stack.empty()) {
        CZL_XmlElement* e = stack.back();
        stack.pop_back();
        char16_t buffer[8];
        e->GetNameW();
        e->GetNameW(buffer, sizeof buffer);
        e->GetTextW(buffer, sizeof buffer);
        e->GetStringW();
        e->GetInt(0);
        for (int i = 0; i < e->GetAttributeCount(); ++i) e->GetAttributeW(e->GetAttributeName(i));
        e->HasAttribute(u"a");
        for (CZL_XmlElement* c = e->GetFirstChild(); c != nullptr; c = c->GetNext()) stack.push_back(c);
      }
    } else {
      ++refused;
    }
    CZL_XmlMng::GetInstance()->Close(doc);
  }
  // Ensures that the rounds reach the refusing path at all; the exact number is left open.
  EXPECT_GT(refused, 0);
}

}  // namespace
