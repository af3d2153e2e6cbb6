#pragma once
// Wide texts kept in fixed fields of saved records: copied up to the field's size less the terminator,
// always terminated.
template <int N>
void CopyFixedText(char16_t (&field)[N], const char16_t* text) {
  int i = 0;
  for (; text != nullptr && i < N - 1 && text[i] != u'\0'; ++i) field[i] = text[i];
  field[i] = u'\0';
}
