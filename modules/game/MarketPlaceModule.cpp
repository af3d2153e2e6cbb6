#include "modules/game/MarketPlaceModule.h"

namespace GameComponentLib {

const ClassID MarketPlaceModule::s_ClassID("MarketPlaceModule", &IMarketPlaceModule::s_ClassID);

}  // namespace GameComponentLib
