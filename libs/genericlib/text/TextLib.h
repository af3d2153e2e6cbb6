#pragma once
// The text library's shared state: the undefined marker, the QA texts mode, the largest parameter
// count of the loaded dictionaries, the movie files' text folder and the current texts manager.
//
// Wide text is UTF-16 (char16_t) throughout. The library takes no locks: the state here is set up at
// start (texts manager, QA mode, text folder) and read afterwards.
#include "kiv/core/LogContext.h"
#include "kiv/core/Types.h"

class TextsManager;

namespace TextLib {

// Room of the undefined marker: "#UNDEF#" and its terminator.
inline constexpr int kUndefinedTextSize = 8;
// Room of the text folder, terminator included (a built dictionary name holds at most 127 characters).
inline constexpr int kTextFolderSize = 128;

// The undefined marker: the text every lookup returns for a missing key or row. Empty until
// EnableQATexts makes it "#UNDEF#". Lookups return this very array, so callers recognise "not found" by
// its address (IsUndefinedText); its content is only ever changed by EnableQATexts.
extern char16_t UndefinedText[kUndefinedTextSize];
// The QA texts mode: off at start. Dictionaries loaded while it is on keep their leading '@' marks.
extern bool QATexts;
// The largest number of parameters ("%%" pairs) counted in a text of any dictionary loaded so far;
// never decreases. Text entries reserve room for this many parameters.
extern KIV::uint32 MaxTextParams;
// Inserted between folder and file name when a movie file's own dictionary is named ("Text\" once
// the movie player exists). Empty at start.
extern char TextFolder[kTextFolderSize];

// True when text is the undefined marker itself (identity, not content).
inline bool IsUndefinedText(const char16_t* text) { return text == UndefinedText; }

// Sets the text folder; false (and nothing changes) when the text does not fit, or is null.
bool SetTextFolder(const char* folder);

TextsManager* GetTextsManager();
void SetTextsManager(TextsManager* manager);

// Turns the QA texts mode on and makes the undefined marker "#UNDEF#".
void EnableQATexts();

// Replaces every occurrence of pattern in buffer (capacity units with the terminator) by replacement,
// left to right, resuming after each inserted replacement. Nothing happens when either is null, the
// pattern is empty or the two texts are equal. A result longer than the buffer is cut at
// capacity - 1 units. Returns the number of replacements.
int ReplaceAll(char16_t* buffer, int capacity, const char16_t* pattern, const char16_t* replacement);

// Changes whenever a dictionary is unloaded: holders of text addresses (the patterns cached by text
// entries) compare it with the value they saw when they fetched, and fetch again when it moved.
KIV::uint32 GetDictionaryGeneration();
void NoteDictionaryUnloaded();

// The first dictionary file that was there but could not be loaded (damaged, or unreadable), with
// what is wrong with it: "" and null until one is found. A game file that is damaged is a broken
// install; the game decides what to do about it.
const char* GetDamagedDictionary();
const char* GetDictionaryDamage();
void NoteDamagedDictionary(const char* fileName, const char* damage);

// The library's log channel "/LIBS/TEXT".
const KIV::LogContext& TextLog();

}  // namespace TextLib
