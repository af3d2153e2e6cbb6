#pragma once
// GameComponentLib::MarketPlaceModule: the main menu's market-place module. The platform sells no
// downloadable content, so it answers its interface and holds nothing.
#include "modules/ModuleInterfaces.h"

namespace GameComponentLib {

class MarketPlaceModule : public IMarketPlaceModule {
 public:
  static const ClassID s_ClassID;  // "MarketPlaceModule", parent "IMarketPlaceModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

}  // namespace GameComponentLib
