/*
 * Defines the mode's class id, with the online base's as parent.
 */
#include "gamedata/online/OLTrackDominationGameModeConf.h"

namespace GameData {

const ClassID OLTrackDominationGameModeConf::s_ClassID("OLTrackDominationGameModeConf", &OLGameModeConf::s_ClassID);

}  // namespace GameData
