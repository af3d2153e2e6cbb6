#pragma once
// TextLib::NonLocalizableTextEntry: a text entry meant to be shown as its literal text (a rider's
// name, a number) rather than looked up in a dictionary. It is a TextEntry in every other way, so a
// TextEntry can be built from it and take its value.
#include "genericlib/text/TextEntry.h"

namespace TextLib {

class NonLocalizableTextEntry : public TextEntry {
 public:
  using TextEntry::TextEntry;
  NonLocalizableTextEntry() = default;
  NonLocalizableTextEntry(const TextEntry& other) : TextEntry(other) {}
  NonLocalizableTextEntry& operator=(const TextEntry& other) {
    Assign(other);
    return *this;
  }
};

}  // namespace TextLib
