// Finding a camera file element's child by name.
#include <gtest/gtest.h>

#include "cameralib/XmlLookup.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace xml_lookup_tests {

class XmlChildByName : public xmltest::XmlFolderTest {};

// Text, a comment spelling KeyFrames and two elements that differ only in case sit side by side,
// so the lookup has to pass over nodes that are not elements and stop at the first match:
// u"KeyFrames" yields n="2" from KEYFRAMES, although the exact spelling follows with n="3".
TEST_F(XmlChildByName, FindsTheFirstElementOfThatNameWhateverItsCase) {
  CZL_XmlDoc* doc = Parse("Data/Cameras/TvSet.xml",
                          "<?xml version=\"1.0\"?>\n<TvSet>text<!-- KeyFrames --><Cameras n=\"1\"/>"
                          "<KEYFRAMES n=\"2\"/><KeyFrames n=\"3\"/></TvSet>");
  ASSERT_NE(doc, nullptr);
  CZL_XmlElement* root = doc->GetRoot();
  ASSERT_NE(root, nullptr);
  const struct {
    const char16_t* name;
    const char16_t* n;  // null: nothing found
  } cases[] = {{u"keyframes", u"2"}, {u"KeyFrames", u"2"}, {u"cameras", u"1"}, {u"Camera", nullptr},
               {u"comment", nullptr}, {u"text", nullptr}, {u"", nullptr}};
  // "Camera" is only a prefix of Cameras, so finding nothing for it shows that whole names are
  // compared.
  for (const auto& c : cases) {
    CZL_XmlElement* found = cameralib::FindXmlChildByName(root, c.name);
    if (c.n == nullptr) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    char16_t value[8] = {};
    found->GetAttributeW(u"n", value, sizeof(value));
    EXPECT_EQ(std::u16string(value), std::u16string(c.n));
  }
  // A null parent or a null name gives null.
  EXPECT_EQ(cameralib::FindXmlChildByName(nullptr, u"Cameras"), nullptr);
  EXPECT_EQ(cameralib::FindXmlChildByName(root, nullptr), nullptr);
}

}  // namespace xml_lookup_tests
