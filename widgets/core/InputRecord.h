#pragma once
// The movie player's input record, as the views, plug-ins and widgets receive it for each pad press
// and release.
#include "kiv/core/Types.h"

namespace Widgets {

struct InputRecord {
  KIV::uint8 pad = 0;     // 0 to 6
  KIV::uint8 code = 0;    // the player's input table: 0-3 pad up/down/left/right, 6-9 first stick
  KIV::uint8 repeat = 0;  // non-zero for the automatic repeat of a held button
};

}  // namespace Widgets
