#pragma once
// The document that the database fuzz targets read their bytes into: the first byte chooses XML
// text (even) or a binary image (odd). Null when the bytes make no document with a root.
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>

#include "genericlib/MemoryHelpers.h"
#include "xmllib/ZL_XmlDoc.h"

inline CZL_XmlDoc* DbFuzzDocument(const uint8_t* data, size_t size) {
  if (size == 0) return nullptr;
  const bool image = (data[0] & 1) != 0;
  ++data;
  --size;
  if (image) {
    CZL_XmlDoc* doc = CZL_XmlMng::GetInstance()->OpenDocument("fuzz.xml", true);
    if (doc != nullptr && doc->LoadBinaryImage(data, static_cast<int>(size)) && doc->GetRoot() != nullptr) return doc;
    CZL_XmlMng::GetInstance()->Close(doc);
    return nullptr;
  }
  xmlDocPtr parsed = xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "fuzz.xml", nullptr,
                                   XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (parsed == nullptr) return nullptr;
  CZL_XmlDoc* doc = MemNew<CZL_XmlDoc>("fuzz.xml", parsed, true);
  if (doc != nullptr && doc->GetRoot() != nullptr) return doc;
  CZL_XmlMng::GetInstance()->Close(doc);
  return nullptr;
}
