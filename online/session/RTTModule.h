#pragma once
#include "online/session/ISessionModule.h"

namespace ONLINE {

// ONLINE::RTTModule: how well the local machine reaches a player, in bars 0 to 4.
class IRTTModule : public ISessionModule {
 public:
  static const ClassID s_ClassID;  // "IRTTModule" over ISessionModule
  using ISessionModule::ISessionModule;
  virtual int GetConnectionQuality(KIV::uint64 id) const = 0;
};

class RTTModule : public IRTTModule {
 public:
  static const ClassID s_ClassID;  // "RTTModule" over IRTTModule
  using IRTTModule::IRTTModule;
  const ClassID& GetClassID() const override { return s_ClassID; }
  // 0 for the local player; else the round trip in ms (500 for a player the match-maker does not
  // list): below 60 four bars, below 80 three, below 110 two, below 170 one, else none.
  int GetConnectionQuality(KIV::uint64 id) const override;
};

}  // namespace ONLINE
