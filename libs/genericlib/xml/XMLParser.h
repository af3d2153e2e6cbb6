#pragma once
// XMLParser: the base of the loaders that walk an XML document by hand (collision materials, terrain,
// phantom splines...). ParseFile loads the document from its binary image and hands the root element
// to the derived loader's Parse.
#include "kiv/core/FixedArray.h"
#include "kiv/core/TString.h"

class CZL_XmlElement;

class XMLParser {
 public:
  using PathText = KIV::TString<char, KIV::FixedArray<char, 256>>;
  static constexpr int kAttributeBufferSize = 256;

  XMLParser() = default;
  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;
  virtual ~XMLParser();
  // Reads the document's root element; false fails the load.
  virtual bool Parse(CZL_XmlElement* root) = 0;

  // True when the document was loaded and Parse accepted it; false for an empty path, a document that
  // cannot be loaded, or a Parse failure.
  bool ParseFile(const PathText& path);

  // The attribute's value narrowed into this parser's buffer (at most 254 characters; valid until the
  // next GetAttribute); the empty text for a missing attribute; null for a null element or name.
  const char* GetAttribute(CZL_XmlElement* element, const char16_t* name);
  // The attribute's text as a decimal number stored into out (0 for a missing attribute). True when
  // the attribute is present and reads as a number; out stays as it was for a null element or name.
  bool GetAttributeReal(CZL_XmlElement* element, const char16_t* name, float* out);

 protected:
  char m_attributeBuffer[kAttributeBufferSize] = {};
};
