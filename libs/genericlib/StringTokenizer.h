#pragma once
// CStringTokenizer: splits an 8-bit text at a set of delimiter characters, with fixed buffers.
//
// The usual loop is: Reset(); while (!atEnd) { use token; Next(); }. Runs of delimiters never give
// empty tokens, and an empty delimiter set makes the whole text one token. The text is neither copied
// nor owned: it must outlive the tokenizer's use of it.
class CStringTokenizer {
 public:
  static constexpr int kDelimiterSize = 16;  // up to 15 delimiter characters and a zero
  static constexpr int kTokenSize = 512;     // up to 511 characters and a zero

  CStringTokenizer() = default;
  // Stores the text, keeps the first 15 delimiter characters (null means none) and calls Reset.
  CStringTokenizer(const char* text, const char* delimiters) { Set(text, delimiters); }

  void Set(const char* text, const char* delimiters);

  // Back to the start of the text: skips leading delimiters and reads the first token.
  void Reset();
  // Reads the next token, or sets atEnd (with an empty token) when the text is exhausted. A token
  // longer than 511 characters keeps its first 511; the rest of it is skipped.
  void Next();

  bool IsDelimiter(char c) const;

  const char* text = nullptr;
  const char* position = nullptr;
  bool atEnd = true;
  char delimiters[kDelimiterSize] = {};
  char token[kTokenSize] = {};
};
