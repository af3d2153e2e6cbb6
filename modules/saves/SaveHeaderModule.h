#pragma once
// The current save header of the game modes: the mode that is open registers its header here, and
// says whether a started weekend is there to be loaded.
#include "modules/ModuleInterfaces.h"

class SaveHeaderModule : public ISaveHeaderModule {
 public:
  static const ClassID s_ClassID;  // "SaveHeaderModule", parent "ISaveHeaderModule"

  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetHeader(SaveGame::BaseSaveHeader* header) override {
    m_pHeader = header;
    m_bLoadable = false;
  }
  void SetLoadable(bool loadable) override { m_bLoadable = loadable; }
  bool IsLoadable() override { return m_bLoadable; }
  SaveGame::BaseSaveHeader* GetHeader() override { return m_pHeader; }

 private:
  SaveGame::BaseSaveHeader* m_pHeader = nullptr;
  bool m_bLoadable = false;
};
