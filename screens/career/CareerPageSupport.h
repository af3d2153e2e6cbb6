#pragma once
// What the career's pages share: the career's modules through the page's macro controller, the
// composite texts the pages write and the career's log context. A career page keeps no career state:
// it reads the modules again at every fill.
#include <string>

#include "career/CareerModuleInterfaces.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/TString.h"
#include "screens/common/PageContract.h"

namespace DB {
class IPilot;
}

namespace CareerPages {

const KIV::LogContext& Log();

// Key "TWO_PARAMS_STRING" with "par1" and "par2".
TextLib::TextEntry TwoParams(const TextLib::TextEntry& first, const TextLib::TextEntry& second);
// Key "CALENDAR_TEAM_OBJECTIVE" with "points".
TextLib::TextEntry TeamObjective(KIV::uint32 points);
// A text of the player's own words (the profile rider's names).
TextLib::TextEntry Literal(const char16_t* text);
// The text as shown, in UTF-8, for the log lines ("?" when it shows nothing).
std::string ForLog(const TextLib::TextEntry& text);

// The local player's participant ("Player0").
ParticipantId LocalPlayer();
// The career's custom rider ("CUSTOM_PILOT"); null when the database has none.
const DB::IPilot* CustomRider();
// "[.]dds" at the end of the name.
bool IsDdsName(const KIV::TString<char>& name);

}  // namespace CareerPages
