#pragma once
// The header saved in front of a career ("Header" of the save package "Career"), which the menus
// read before the body: the seasons the career has completed and whether a career was ever started
// in it. It depends on no content package. It knows the career's controller and record (not saved).
#include "modules/saves/SaveHeaders.h"

class IModuleHandler;

namespace GameData {
class CareerConfig;
}

namespace SaveGame {

class CareerSaveHeader : public DLCDependentSaveHeader {
 public:
  const CObjectId& GetHeaderClassID() const override;
  const KIV::Metadata::Class* GetMetadataHolder() const override { return GetMetadata(); }
  // The dependencies cleared, the time stamped and, with the controller and the record, the
  // completed seasons of the career's season module.
  void OnPreSave();

  void SetModuleHandler(IModuleHandler* handler) { m_pModuleHandler = handler; }
  void SetCareer(GameData::CareerConfig* career) { m_pCareer = career; }
  IModuleHandler* GetModuleHandler() const { return m_pModuleHandler; }
  GameData::CareerConfig* GetCareer() const { return m_pCareer; }

  static KIV::Metadata::Class* GetMetadata();

 private:
  IModuleHandler* m_pModuleHandler = nullptr;
  GameData::CareerConfig* m_pCareer = nullptr;

 public:
  KIV::uint32 CurrentSeason = 0;
  // True until a new career is started in it; a header still empty stands for no saved career.
  bool IsEmpty = true;
};

}  // namespace SaveGame
