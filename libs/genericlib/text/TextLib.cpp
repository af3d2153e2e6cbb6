/*
 * Holds the text library's process-wide state and a bounded search-and-replace for UTF-16 buffers.
 * Loaders and lookups elsewhere share this state: they hand out the undefined marker by address,
 * read the QA flag and raise the parameter maximum. Unloading a dictionary moves the generation
 * counter, which tells holders of text pointers to fetch again. The first damaged dictionary is
 * remembered here too, and later reports leave it as it is.
 */
#include "genericlib/text/TextLib.h"

#include <string>

#include <cstring>

#include "genericlib/TextHelpers.h"

namespace TextLib {

// Constant initialisation: usable by start-up objects of any unit.
char16_t UndefinedText[kUndefinedTextSize] = {};
bool QATexts = false;
KIV::uint32 MaxTextParams = 0;
char TextFolder[kTextFolderSize] = {};

namespace {
TextsManager* g_textsManager = nullptr;
KIV::uint32 g_dictionaryGeneration = 0;
}  // namespace

bool SetTextFolder(const char* folder) {
  if (folder == nullptr) return false;
  const size_t length = std::strlen(folder);
  // The terminator needs a place as well, so 127 characters fit the 128-byte array and 128 do not.
  if (length >= sizeof TextFolder) {
    TextLog().Error("text folder too long: %s", folder);
    return false;
  }
  std::memcpy(TextFolder, folder, length + 1);
  return true;
}

TextsManager* GetTextsManager() { return g_textsManager; }
void SetTextsManager(TextsManager* manager) { g_textsManager = manager; }

void EnableQATexts() {
  QATexts = true;
  static constexpr char16_t kQAMarker[] = u"#UNDEF#";
  static_assert(sizeof kQAMarker <= sizeof UndefinedText, "the marker fits its array");
  // The marker is written into the existing array, so pointers handed out earlier still compare
  // equal to UndefinedText and show the new content. Its 7 characters and terminator fill the 8
  // units exactly.
  std::memcpy(UndefinedText, kQAMarker, sizeof kQAMarker);
}

int ReplaceAll(char16_t* buffer, int capacity, const char16_t* pattern, const char16_t* replacement) {
  if (buffer == nullptr || capacity <= 0 || pattern == nullptr || replacement == nullptr) return 0;
  const int patternLength = WStrLen(pattern);
  if (patternLength == 0 || WStrCompare(pattern, replacement) == 0) return 0;
  const int replacementLength = WStrLen(replacement);
  const int maxLength = capacity - 1;
  // A buffer without a terminator inside its capacity is cut at capacity - 1, so the rest can rely
  // on length.
  int length = 0;
  while (length < maxLength && buffer[length] != 0) ++length;
  buffer[length] = 0;

  int count = 0;
  int position = 0;
  while (position + patternLength <= length) {
    if (std::memcmp(buffer + position, pattern, sizeof(char16_t) * static_cast<size_t>(patternLength)) != 0) {
      ++position;
      continue;
    }
    ++count;
    const int tailStart = position + patternLength;
    const int tailLength = length - tailStart;
    const int newTailStart = position + replacementLength;
    // With capacity 8, replacing "%%" by "12345" in "ab%%cd" gives newTailStart 7, equal to
    // maxLength: 5 units are kept, the result is "ab12345" and "cd" is dropped.
    if (newTailStart >= maxLength) {
      // No room for anything after the replacement: it is cut and ends the text.
      const int kept = maxLength - position;
      std::memcpy(buffer + position, replacement, sizeof(char16_t) * static_cast<size_t>(kept));
      length = maxLength;
      buffer[length] = 0;
      break;
    }
    const int keptTail = tailLength < maxLength - newTailStart ? tailLength : maxLength - newTailStart;
    // The tail moves before the replacement is written, because a longer replacement would
    // overwrite its first units; the two ranges may overlap, hence memmove.
    std::memmove(buffer + newTailStart, buffer + tailStart, sizeof(char16_t) * static_cast<size_t>(keptTail));
    std::memcpy(buffer + position, replacement, sizeof(char16_t) * static_cast<size_t>(replacementLength));
    length = newTailStart + keptTail;
    buffer[length] = 0;
    // Continuing behind the inserted text keeps a replacement that contains the pattern from being
    // replaced again without end.
    position = newTailStart;
  }
  return count;
}

KIV::uint32 GetDictionaryGeneration() { return g_dictionaryGeneration; }
void NoteDictionaryUnloaded() { ++g_dictionaryGeneration; }

namespace {
std::string g_damagedDictionary;
std::string g_dictionaryDamage;
}  // namespace

const char* GetDamagedDictionary() { return g_damagedDictionary.empty() ? nullptr : g_damagedDictionary.c_str(); }
const char* GetDictionaryDamage() { return g_dictionaryDamage.c_str(); }
void NoteDamagedDictionary(const char* fileName, const char* damage) {
  if (!g_damagedDictionary.empty()) return;
  // The stored name must not be empty, since emptiness is what marks that nothing has been
  // reported yet.
  g_damagedDictionary = fileName != nullptr && fileName[0] != '\0' ? fileName : "(unnamed)";
  g_dictionaryDamage = damage != nullptr ? damage : "";
}

const KIV::LogContext& TextLog() {
  static const KIV::LogContext s_log("/LIBS/TEXT");
  return s_log;
}

// Start-up object: the log channel exists before main, as every unit's channel does.
const KIV::LogContext& g_TextLibLog = TextLog();

}  // namespace TextLib
