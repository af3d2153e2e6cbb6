#pragma once
// Child readers: find the first child of a given name and read its text (the text of the child's
// first child) as a number, vector, flag or string. Each returns the child found, or null when no
// child matches (the output is then untouched). A child without content reads as the empty text; a
// text that does not scan leaves the output as it was (the W forms clear it first).
//
// The W forms compare wide names; the others narrow each child's name and compare bytes. Names
// compare exactly.
#include "kiv/core/TString.h"

class CZL_XmlElement;

namespace KIV {
struct GVector3;
}

CZL_XmlElement* XmlReadChildFloatW(const char16_t* name, float* out, CZL_XmlElement* parent);
CZL_XmlElement* XmlReadChildVector3W(const char16_t* name, KIV::GVector3* out, CZL_XmlElement* parent);
// At most outSize - 1 characters, terminated.
CZL_XmlElement* XmlReadChildString(const char* name, char* out, CZL_XmlElement* parent, int outSize);
CZL_XmlElement* XmlReadChildFloat(const char* name, float* out, CZL_XmlElement* parent);
CZL_XmlElement* XmlReadChildInt(const char* name, int* out, CZL_XmlElement* parent);
CZL_XmlElement* XmlReadChildUInt(const char* name, unsigned* out, CZL_XmlElement* parent);
// True when the text is "true" in any case, false for any other text.
CZL_XmlElement* XmlReadChildBool(const char* name, bool* out, CZL_XmlElement* parent);
CZL_XmlElement* XmlReadChildVector3(const char* name, KIV::GVector3* out, CZL_XmlElement* parent);
// A child of that name without content is passed over for the next one.
CZL_XmlElement* XmlReadChildText(const char* name, KIV::TString<char>& out, CZL_XmlElement* parent);
// The attribute (at most 1,023 characters); the empty string when it is missing.
void XmlReadAttributeString(KIV::TString<char>& out, CZL_XmlElement* element, const char16_t* name);
