// Documents and elements: the getters answer the same from a parsed tree and from a binary image; the
// manager's load, save and open paths; libxml2's files go through the game's file system.
#include <climits>
#include <cstring>

#include "genericlib/modules/GenericDataContentManager.h"
#include "xmllib/tests/XmlTestSupport.h"

using xmltest::W;

namespace {

// The expected values in the element tests come straight from this text. A new child element
// changes the child count of 15 checked in NavigationAndNames, and a new attribute on the root
// changes the count of 2 checked in Attributes.
const char* const kSampleXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Root Name=\"sample\" Empty=\"\">\n"
    "  <Position>1, 2, 3</Position>\n"
    "  <!-- a comment the reader drops -->\n"
    "  <Count>12abc</Count>\n"
    "  <Letter>x</Letter>\n"
    "  <Negative>-1</Negative>\n"
    "  <Huge>4294967296</Huge>\n"
    "  <Big>18446744073709551615</Big>\n"
    "  <Ratio>0.25</Ratio>\n"
    "  <Flag>TRUE</Flag>\n"
    "  <Other>yes</Other>\n"
    "  <Red>255, 0, 0</Red>\n"
    "  <Blue>0, 0, 255, 128</Blue>\n"
    "  <Short>1, 2</Short>\n"
    "  <Quoted>\"in quotes\"</Quoted>\n"
    "  <OneQuote>\"</OneQuote>\n"
    "  <Nothing/>\n"
    "</Root>\n";

// Parsed and loaded from its image: every case runs on both.
class XmlElementTest : public xmltest::XmlFolderTest, public ::testing::WithParamInterface<bool> {
 protected:
  // GetParam() picks the route: false parses the text, true saves an image first and loads the
  // document from that. Null means the build failed, so callers assert before use. Build registers
  // the document with the fixture, which keeps the returned element valid until TearDown closes
  // it.
  CZL_XmlElement* Root() {
    CZL_XmlDoc* doc = Build("Data/Sample.xml", kSampleXml, GetParam());
    return doc != nullptr ? doc->GetRoot() : nullptr;
  }
};

TEST_P(XmlElementTest, NavigationAndNames) {
  CZL_XmlElement* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(W(root->GetNameW()), u"Root");
  // Blank text between elements and the comment are not in the tree.
  EXPECT_EQ(root->GetChildCount(), 15);
  // Valid indexes run from 0 to 14 here. Both neighbours of that range, -1 and 15, answer null.
  EXPECT_EQ(root->GetChild(-1), nullptr);
  EXPECT_EQ(root->GetChild(root->GetChildCount()), nullptr);
  // Access by index and the sibling chain must describe the same order.
  EXPECT_EQ(root->GetChild(0), root->GetFirstChild());
  EXPECT_EQ(root->GetChild(1), root->GetFirstChild()->GetNext());
  EXPECT_EQ(root->GetChild(1)->GetParent(), root);

  // Element lookup ignores case, yet the element found keeps the spelling of the file. Attribute
  // lookup is stricter: it compares exactly.
  CZL_XmlElement* position = root->FindChild(u"POSITION");
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(W(position->GetNameW()), u"Position");
  EXPECT_EQ(root->FindChild(u"Missing"), nullptr);

  // Character data is a node of its own below the element, so the position's text is reached
  // through its first child.
  CZL_XmlElement* text = position->GetFirstChild();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->IsText());
  EXPECT_FALSE(text->IsElement());
  EXPECT_EQ(W(text->GetNameW()), u"text");
  EXPECT_EQ(W(text->GetTextW()), u"1, 2, 3");
  EXPECT_EQ(W(position->GetTextW()), u"") << "an element has no text of its own";
  // The length counts characters without the terminator: "1, 2, 3" is three digits, two commas and
  // two spaces.
  EXPECT_EQ(text->GetTextLength(), 7);
  EXPECT_EQ(position->GetAttributeCount(), 0);
  EXPECT_EQ(text->GetAttributeCount(), 0);

  // A name copied into a buffer, also one that is too short (cut, terminated).
  char16_t buffer[3] = {u'x', u'x', u'x'};
  // The size is in bytes: 6 bytes are three UTF-16 units, which leaves "Ro" and the terminator.
  // The buffer starts full of 'x', so the terminating zero has to come from the call.
  EXPECT_EQ(W(root->GetNameW(buffer, sizeof buffer)), u"Ro");
}

TEST_P(XmlElementTest, Attributes) {
  CZL_XmlElement* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->HasAttribute(u"Name"));
  // An attribute with an empty value still counts as present. GetAttributeW answers an empty
  // string for both an empty and a missing attribute, so HasAttribute is what tells them apart.
  EXPECT_TRUE(root->HasAttribute(u"Empty"));
  EXPECT_FALSE(root->HasAttribute(u"Missing"));
  EXPECT_FALSE(root->HasAttribute(u"name")) << "names compare exactly";
  EXPECT_EQ(W(root->GetAttributeW(u"Name")), u"sample");
  EXPECT_EQ(W(root->GetAttributeW(u"name")), u"");
  // W() turns a null pointer into "<null>", so comparing with an empty string also proves that a
  // missing attribute does not answer null.
  EXPECT_EQ(W(root->GetAttributeW(u"Missing")), u"");
  EXPECT_EQ(W(root->GetAttributeW(u"Empty")), u"");
  EXPECT_EQ(root->GetAttributeCount(), 2);
  EXPECT_EQ(W(root->GetAttributeName(0)), u"Name");
  EXPECT_EQ(W(root->GetAttributeName(1)), u"Empty");
  // Names by index, unlike values by name, do answer null when there is nothing to return.
  EXPECT_EQ(root->GetAttributeName(2), nullptr);
  EXPECT_EQ(root->GetAttributeName(-1), nullptr);

  char16_t out[64] = {};
  // The buffer form both fills the buffer and returns the value, so the two are checked
  // separately.
  EXPECT_EQ(W(root->GetAttributeW(u"Name", out, sizeof out)), u"sample");
  EXPECT_EQ(W(out), u"sample");
  // A text node has no attributes.
  CZL_XmlElement* text = root->FindChild(u"Count")->GetFirstChild();
  EXPECT_FALSE(text->HasAttribute(u"Name"));
  EXPECT_EQ(W(text->GetAttributeW(u"Name")), u"");
}

TEST_P(XmlElementTest, TypedValues) {
  CZL_XmlElement* root = Root();
  ASSERT_NE(root, nullptr);
  // The lambda does not check for null, and its callers dereference the result at once. Renaming
  // an element in the sample therefore crashes this test instead of failing an expectation.
  const auto child = [root](const char16_t* name) { return root->FindChild(name); };

  int i = 0;
  // An element without text yields the default, and the default is also stored through the
  // optional pointer.
  EXPECT_EQ(child(u"Nothing")->GetInt(7, &i), 7);
  EXPECT_EQ(i, 7);
  // Conversion takes the leading digits and stops at the first other character, so "12abc" gives
  // 12. Text without leading digits gives 0 and not the default, which is reserved for missing
  // text.
  EXPECT_EQ(child(u"Count")->GetInt(7), 12);
  EXPECT_EQ(child(u"Letter")->GetInt(7), 0);
  EXPECT_EQ(child(u"Negative")->GetInt(0), -1);
  // 4294967296 is 2^32, too large for an int, and is clamped to the maximum instead of wrapping to
  // 0.
  EXPECT_EQ(child(u"Huge")->GetInt(0), INT_MAX);
  // Two different rules meet in the same result: -1 wraps around to 0xFFFFFFFF, while 2^32 is
  // clamped to it. Wrapping the latter would have given 0.
  EXPECT_EQ(child(u"Negative")->GetUInt(0), 0xFFFFFFFFu);
  EXPECT_EQ(child(u"Huge")->GetUInt(0), 0xFFFFFFFFu);
  EXPECT_EQ(child(u"Count")->GetUInt(0), 12u);
  EXPECT_EQ(child(u"Nothing")->GetUInt(5), 5u);
  // This is 2^64 - 1, the largest value the type holds, so it must come through without clamping
  // or loss of digits.
  EXPECT_EQ(child(u"Big")->GetUInt64(0), 18446744073709551615ull);
  EXPECT_EQ(child(u"Huge")->GetUInt64(0), 4294967296ull);
  EXPECT_FLOAT_EQ(child(u"Ratio")->GetFloat(0), 0.25f);
  EXPECT_FLOAT_EQ(child(u"Nothing")->GetFloat(1.5f), 1.5f);

  bool flag = false;
  EXPECT_TRUE(child(u"Flag")->GetBool(false, &flag));
  EXPECT_TRUE(flag);
  // Unlike the number getters, GetBool falls back to the default for text it does not recognise.
  // "yes" therefore gives false or true depending on the argument.
  EXPECT_FALSE(child(u"Other")->GetBool(false));
  EXPECT_TRUE(child(u"Other")->GetBool(true));
  EXPECT_TRUE(child(u"Nothing")->GetBool(true));

  KIV::uint32 color = 0;
  // The result is packed as alpha, red, green, blue from the high byte down, while the text lists
  // red, green, blue and an optional alpha. Without a fourth number alpha is 255, so "255, 0, 0"
  // becomes 0xFFFF0000; with 128 as the fourth, "0, 0, 255, 128" becomes 0x800000FF.
  EXPECT_TRUE(child(u"Red")->GetColor(&color));
  EXPECT_EQ(color, 0xFFFF0000u);
  EXPECT_TRUE(child(u"Blue")->GetColor(&color));
  EXPECT_EQ(color, 0x800000FFu);
  // Two components are too few. The call fails but still writes opaque white, so the colour left
  // by the previous call does not survive.
  EXPECT_FALSE(child(u"Short")->GetColor(&color));
  EXPECT_EQ(color, 0xFFFFFFFFu);
}

TEST_P(XmlElementTest, StringsLoseTheirQuotes) {
  CZL_XmlElement* root = Root();
  ASSERT_NE(root, nullptr);
  CZL_XmlElement* quoted = root->FindChild(u"Quoted");
  EXPECT_EQ(W(quoted->GetStringW()), u"in quotes");
  // The second call guards against stripping in place, which would alter the stored text. The text
  // node must still show both quotes afterwards.
  EXPECT_EQ(W(quoted->GetStringW()), u"in quotes") << "the document keeps its text";
  EXPECT_EQ(W(quoted->GetFirstChild()->GetTextW()), u"\"in quotes\"");
  // A lone quote is not a pair, so it stays.
  EXPECT_EQ(W(root->FindChild(u"OneQuote")->GetStringW()), u"\"");
  EXPECT_EQ(W(root->FindChild(u"Nothing")->GetStringW()), u"");

  char16_t out[16];
  std::memset(out, 0, sizeof out);
  // Here the size counts UTF-16 units, unlike the byte size GetNameW takes. Nine characters and
  // the terminator need 10 units, which fit in 16 units but would not fit in 16 bytes.
  quoted->GetStringW(out, 16);
  EXPECT_EQ(W(out), u"in quotes");
  // Too small a buffer is left alone.
  char16_t small[4] = {u'a', 0, 0, 0};
  // GetNameW cuts a name that does not fit; this getter writes nothing, so the old "a" remains.
  quoted->GetStringW(small, 4);
  EXPECT_EQ(W(small), u"a");
}

// Bool() supplies false and then true, so each XmlElementTest case appears twice, with the suffix
// Parsed or Image.
INSTANTIATE_TEST_SUITE_P(ParsedAndImage, XmlElementTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Image" : "Parsed"; });

using XmlDocumentTest = xmltest::XmlFolderTest;

// Names and texts beyond ASCII survive the trip from UTF-8 text through UTF-16 and the image.
TEST_F(XmlDocumentTest, NonAsciiTextsInBothForms) {
  const std::u16string name = u"Gr\u00F6\u00DFe";
  // The value mixes encoded lengths: two UTF-8 bytes for the accented letter, three for the
  // Japanese characters, and four for U+1F600, which takes a surrogate pair in UTF-16.
  const std::u16string value = u"\u65E5\u672C \U0001F600 caf\u00E9";
  const std::string text = "<" + xmltest::ToUtf8(name) + " V=\"" + xmltest::ToUtf8(value) + "\">" +
                           xmltest::ToUtf8(value) + "</" + xmltest::ToUtf8(name) + ">";
  for (bool fromImage : {false, true}) {
    SCOPED_TRACE(fromImage ? "image" : "parsed");
    // Documents stay open until TearDown, so the passes use separate names and the second does not
    // overwrite the file of the first.
    CZL_XmlDoc* doc = Build(fromImage ? "b.xml" : "a.xml", text, fromImage);
    ASSERT_NE(doc, nullptr);
    CZL_XmlElement* root = doc->GetRoot();
    EXPECT_EQ(W(root->GetNameW()), name);
    EXPECT_EQ(W(root->GetAttributeW(u"V")), value);
    EXPECT_EQ(W(root->GetStringW()), value);
  }
}

// A narrow document answers in Latin-1; what Latin-1 cannot hold becomes '?'.
TEST_F(XmlDocumentTest, NarrowDocumentsAnswerInLatin1) {
  // The bytes are UTF-8: C3 A9 becomes E9 and C3 BC becomes FC, while E2 82 AC, the euro sign, has
  // no Latin-1 code and becomes '?'. A hex escape swallows every hex digit after it, so each
  // sequence here is followed by a quote, a space or '<'.
  const std::string text = "<R A=\"caf\xC3\xA9\">\xE2\x82\xAC \xC3\xBC</R>";
  for (bool fromImage : {false, true}) {
    SCOPED_TRACE(fromImage ? "image" : "parsed");
    CZL_XmlDoc* doc = Build(fromImage ? "b.xml" : "a.xml", text, fromImage, false);
    ASSERT_NE(doc, nullptr);
    CZL_XmlElement* root = doc->GetRoot();
    EXPECT_STREQ(static_cast<const char*>(root->GetName()), "R");
    EXPECT_TRUE(root->HasAttribute("A"));
    EXPECT_STREQ(static_cast<const char*>(root->GetAttribute("A")), "caf\xE9");
    EXPECT_STREQ(static_cast<const char*>(root->GetString()), "? \xFC");
  }
}

TEST_F(XmlDocumentTest, ReadsTheImageNotTheText) {
  Write("Data/Only.xml", "<Only/>");
  // OpenDocument does not read the content, so the root is null until ReadOrWrite succeeds. The
  // fixture has set the options to 0, which leaves the text parser off.
  CZL_XmlDoc* doc = Keep(CZL_XmlMng::GetInstance()->OpenDocument("Data/Only.xml", true));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetMode(), CZL_AbsXmlDoc::kModeRead);
  EXPECT_EQ(doc->GetRoot(), nullptr);
  EXPECT_FALSE(CZL_XmlMng::GetInstance()->ReadOrWrite(doc, false)) << "no image beside the text";
  EXPECT_EQ(doc->GetRoot(), nullptr);

  // With the text parser enabled the same file loads.
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  CZL_XmlDoc* parsed = Load("Data/Only.xml");
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(W(parsed->GetRoot()->GetNameW()), u"Only");
  // Back to no options, so that the next load has to come from the image.
  CZL_XmlMng::GetInstance()->SetOptions(0);

  ASSERT_TRUE(MakeImage("Data/Two.xml", "<Two><A/></Two>"));
  // With the text gone, the image is the sole source left for this name.
  std::filesystem::remove("Data/Two.xml");
  CZL_XmlDoc* image = Load("Data/Two.xml");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(W(image->GetRoot()->GetNameW()), u"Two");
  // A document loaded from an image has no libxml2 tree behind it.
  EXPECT_EQ(image->GetXmlDocument(), nullptr);
}

TEST_F(XmlDocumentTest, ParseFailuresAreFailures) {
  Write("bad.xml", "<Open><Unclosed></Open>");
  // Opened by hand because the Parse helper returns null on failure, and the document is needed to
  // check that no root was left behind.
  CZL_XmlDoc* doc = Keep(CZL_XmlMng::GetInstance()->OpenDocument("bad.xml", true));
  EXPECT_FALSE(CZL_XmlMng::GetInstance()->ParseDocument(doc, false));
  EXPECT_EQ(doc->GetRoot(), nullptr);
  CZL_XmlDoc* missing = Keep(CZL_XmlMng::GetInstance()->OpenDocument("missing.xml", true));
  EXPECT_FALSE(CZL_XmlMng::GetInstance()->ParseDocument(missing, false));
  EXPECT_FALSE(CZL_XmlMng::GetInstance()->ReadOrWrite(missing, false));
}

// libxml2 reads through the game's file lookup: a file that exists only on the RAM drive parses.
TEST_F(XmlDocumentTest, LibxmlReadsThroughTheGameFileSystem) {
  const char text[] = "<Ram Where=\"drive\"/>";
  // The terminating zero of the literal is not part of the file.
  const int size = static_cast<int>(sizeof text - 1);
  unsigned char* block = CZL_RamDrive::AllocateBlock(size);
  ASSERT_NE(block, nullptr);
  std::memcpy(block, text, static_cast<size_t>(size));
  ASSERT_TRUE(CZL_RamDrive::GetInstance()->Insert("ramonly.xml", block, size, 1, nullptr));
  // Makes sure the parse below cannot succeed through an ordinary file in the working folder.
  ASSERT_FALSE(std::filesystem::exists("ramonly.xml"));
  CZL_XmlDoc* doc = Parse("unused.xml", "<x/>");
  ASSERT_NE(doc, nullptr);
  CZL_XmlDoc* ram = Keep(CZL_XmlMng::GetInstance()->OpenDocument("ramonly.xml", true));
  ASSERT_TRUE(CZL_XmlMng::GetInstance()->ParseDocument(ram, false));
  EXPECT_EQ(W(ram->GetRoot()->GetAttributeW(u"Where")), u"drive");
}

// A document written through the manager reads back the same; written over a longer file it leaves
// no tail of the old one.
TEST_F(XmlDocumentTest, WrittenDocumentsReadBack) {
  // The old file is over 5000 bytes with its element at the very end, far beyond what the new
  // document fills. Writing without truncating would leave "Old" in the file.
  Write("Saves/Out.xml", std::string(5000, ' ') + "<Old/>");
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = Keep(mng->NewDocument("Saves/Out.xml", "Settings", true));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetMode(), CZL_AbsXmlDoc::kModeWrite);
  CZL_XmlElement* root = doc->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->SetAttribute(u"Version", u"3"));
  EXPECT_TRUE(root->SetAttribute(u"Version", u"4")) << "an attribute is replaced";
  CZL_XmlElement* volume = doc->CreateElement(u"Volume");
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(root->AddChild(volume));
  EXPECT_FALSE(root->AddChild(volume)) << "an element has one parent";
  // The flag decides whether the text is stored inside double quotes: not for this number, but so
  // for the name below.
  CZL_XmlElement* value = doc->CreateText(u"0.5", false);
  ASSERT_NE(value, nullptr);
  EXPECT_TRUE(volume->AddChild(value));
  CZL_XmlElement* quoted = doc->CreateElement(u"Name");
  root->AddChild(quoted);
  quoted->AddChild(doc->CreateText(u"R\u00E9my", true));
  root->AddChild(doc->CreateComment(u"written by the test"));
  ASSERT_TRUE(mng->ReadOrWrite(doc, true));
  // Closing ends the life of root, volume and the other elements, so none may be used below.
  // CloseNow also takes the document off the fixture's list, which keeps TearDown from closing it
  // a second time.
  CloseNow(doc);

  const std::string written = ReadHost("Saves/Out.xml");
  EXPECT_EQ(written.find("Old"), std::string::npos) << written;
  EXPECT_NE(written.find("\n  <Volume>"), std::string::npos) << "indented: " << written;

  // Parse writes the captured text to the same name again before it parses it.
  CZL_XmlDoc* back = Parse("Saves/Out.xml", written);
  ASSERT_NE(back, nullptr);
  CZL_XmlElement* r = back->GetRoot();
  EXPECT_EQ(W(r->GetNameW()), u"Settings");
  EXPECT_EQ(W(r->GetAttributeW(u"Version")), u"4");
  EXPECT_FLOAT_EQ(r->FindChild(u"Volume")->GetFloat(0), 0.5f);
  // The quotes added by CreateText are really in the file: the raw text shows them, and GetStringW
  // strips them again.
  EXPECT_EQ(W(r->FindChild(u"Name")->GetFirstChild()->GetTextW()), u"\"R\u00E9my\"");
  EXPECT_EQ(W(r->FindChild(u"Name")->GetStringW()), u"R\u00E9my");
  EXPECT_EQ(r->GetChildCount(), 2) << "the comment is in the file, not in the tree";
}

TEST_F(XmlDocumentTest, NewDocumentNamesItsRootAfterTheFile) {
  // Without a root name, the file name supplies it, stripped of folder and extension.
  CZL_XmlDoc* doc = Keep(CZL_XmlMng::GetInstance()->NewDocument("Saves/Profile.xml", nullptr, true));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(W(doc->GetRoot()->GetNameW()), u"Profile");
}

// Texts over the conversion buffers of the writers are refused, not cut.
TEST_F(XmlDocumentTest, OverlongTextsAreRefused) {
  CZL_XmlDoc* doc = Keep(CZL_XmlMng::GetInstance()->NewDocument("long.xml", "R", true));
  ASSERT_NE(doc, nullptr);
  // A plain text may have 2079 characters, which with the terminator makes 2080. With quotes the
  // same text would need 2082 and is refused.
  const std::u16string fits(2079, u'a');
  const std::u16string tooLong(2080, u'a');
  EXPECT_NE(doc->CreateText(fits.c_str(), false), nullptr);
  EXPECT_EQ(doc->CreateText(tooLong.c_str(), false), nullptr);
  EXPECT_EQ(doc->CreateText(fits.c_str(), true), nullptr) << "the quotes need room too";
  EXPECT_EQ(doc->CreateElement(tooLong.c_str()), nullptr);
  EXPECT_EQ(doc->CreateComment(std::u16string(1040, u'c').c_str()), nullptr);
  EXPECT_NE(doc->CreateComment(std::u16string(1039, u'c').c_str()), nullptr);
  EXPECT_TRUE(doc->GetRoot()->SetAttribute(u"V", std::u16string(4095, u'v').c_str()));
  // A refused value does not disturb the one already set, which the next line still reads.
  EXPECT_FALSE(doc->GetRoot()->SetAttribute(u"V", std::u16string(4096, u'v').c_str()));
  // 4095 characters were stored, but this getter returns at most 4096 bytes: 2048 units, one of
  // them the terminator.
  EXPECT_EQ(W(doc->GetRoot()->GetAttributeW(u"V")).size(), 2047u) << "the kept value, read through 4 KB";
  // Names have a limit too: at 260 characters both ways of making a document answer null.
  EXPECT_EQ(CZL_XmlMng::GetInstance()->NewDocument(std::string(260, 'n').c_str(), "R", true), nullptr);
  EXPECT_EQ(CZL_XmlMng::GetInstance()->OpenDocument(std::string(260, 'n').c_str(), true), nullptr);
}

// A data file of a content package stands in for the base game's file of the same relative path.
TEST_F(XmlDocumentTest, OpenDocumentMapsThroughContentPackages) {
  GenericDataContentManager* content = GenericDataContentManager::GetInstance();
  ASSERT_NE(content, nullptr);
  const CObjectId package("XmlTestPackage");
  content->LoadPackage("DLC/Pack1/Content/Data/Menu.xml", package, nullptr);
  // The file exists nowhere on disk; opening merely resolves the name. The package path has
  // forward slashes and the request a backslash, and they must still match.
  CZL_XmlDoc* doc = Keep(CZL_XmlMng::GetInstance()->OpenDocument("Data\\Menu.xml", true));
  ASSERT_NE(doc, nullptr);
  EXPECT_STREQ(doc->GetFileName(), "DLC/Pack1/Content/Data/Menu.xml");
  CZL_XmlDoc* other = Keep(CZL_XmlMng::GetInstance()->OpenDocument("Data\\Other.xml", true));
  // A name no package replaces is kept as given, backslash included.
  EXPECT_STREQ(other->GetFileName(), "Data\\Other.xml");
  // The fixture does not reset the content manager, so the package has to be removed here or its
  // mapping would reach later tests.
  content->RemovePackage(package);
}

// Elements made but never added to the tree go with the document (the sanitizer build checks).
TEST_F(XmlDocumentTest, DetachedElementsGoWithTheDocument) {
  CZL_XmlDoc* doc = Keep(CZL_XmlMng::GetInstance()->NewDocument("detached.xml", "R", true));
  ASSERT_NE(doc, nullptr);
  CZL_XmlElement* parent = doc->CreateElement(u"Parent");
  CZL_XmlElement* child = doc->CreateElement(u"Child");
  // The document has to release three shapes at once: a detached element with children of its own,
  // a lone comment, and an element in the tree. Nothing may be missed or freed twice.
  ASSERT_TRUE(parent->AddChild(child));
  child->AddChild(doc->CreateText(u"below a detached element", false));
  doc->CreateComment(u"never added");
  ASSERT_TRUE(doc->GetRoot()->AddChild(doc->CreateElement(u"Kept")));
  CloseNow(doc);
}

TEST_F(XmlDocumentTest, ElementsComeFromThePool) {
  CZL_XmlDoc* doc = Keep(CZL_XmlMng::GetInstance()->NewDocument("pool.xml", "R", true));
  ASSERT_NE(doc, nullptr);
  // More elements than a growth block holds, all in the tree in order.
  for (int i = 0; i < 3 * CZL_XmlElemPrealloc::kGrowth; ++i) {
    CZL_XmlElement* e = doc->CreateElement(u"E");
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(doc->GetRoot()->AddChild(e));
  }
  EXPECT_EQ(doc->GetRoot()->GetChildCount(), 3 * CZL_XmlElemPrealloc::kGrowth);
  int n = 0;
  // The stored count and the sibling chain are checked independently, since a broken link where
  // one block ends and the next begins would show in the walk alone.
  for (CZL_XmlElement* e = doc->GetRoot()->GetFirstChild(); e != nullptr; e = e->GetNext()) ++n;
  EXPECT_EQ(n, 3 * CZL_XmlElemPrealloc::kGrowth);
}

}  // namespace
