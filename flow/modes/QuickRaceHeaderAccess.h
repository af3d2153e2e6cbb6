#pragma once
// The quick race's save header as the quick-race controller uses it, until the save headers are part
// of the game: the stored header record, its started flag (a weekend is in progress) and its test that
// the saved rider, team, category and content packages are all still there. The save side installs a
// creator; without one the quick race has no header (its weekends are never offered for loading).
namespace SaveGame {
class BaseSaveHeader;
}

class IQuickRaceSaveHeader {
 public:
  virtual ~IQuickRaceSaveHeader() = default;
  // The record the save system stores as the package's "Header".
  virtual SaveGame::BaseSaveHeader* GetHeader() = 0;
  virtual bool IsStarted() const = 0;
  virtual void SetStarted(bool started) = 0;
  virtual bool IsValid() = 0;
};

// A new header (deleted by its owner), or null.
using QuickRaceSaveHeaderCreator = IQuickRaceSaveHeader* (*)();
void SetQuickRaceSaveHeaderCreator(QuickRaceSaveHeaderCreator creator);
IQuickRaceSaveHeader* CreateQuickRaceSaveHeader();
