#pragma once
// Reading the sound library's own XML files element by element (wave pack descriptions, the
// jukebox): names and texts compared without regard to ASCII case, texts bounded by their fields.
#include <functional>
#include <string>

class CZL_XmlElement;

// The element's name equals name, ignoring ASCII case.
bool SoundXmlIsNamed(CZL_XmlElement* element, const char* name);
// The element's text in Latin-1; false, reported under label when report is set, when it is longer
// than maxLength characters (out is then empty).
bool SoundXmlText(CZL_XmlElement* element, std::string& out, size_t maxLength, const char* label, bool report);
// A wide text (null: empty) in Latin-1; false, with out empty, when it is longer than maxLength.
bool SoundWideToLatin1(const char16_t* text, std::string& out, size_t maxLength);
// The element's name in Latin-1, cut to 127 characters.
std::string SoundXmlName(CZL_XmlElement* element);
// text equals the lower-case word, ignoring ASCII case.
bool SoundXmlEqualsNoCase(const std::string& text, const char* word);
// Opens and parses the document and hands each element child of its root to visit, in order;
// false when the file cannot be opened or parsed.
bool SoundXmlReadChildren(const char* path, const std::function<void(CZL_XmlElement*)>& visit);
