/*
 * Turns configuration text into class identifiers and hands numbered notifications to typed hooks.
 * The integer argument is cast back, unchecked, to the pointer type its code implies, so sender
 * and receiver must agree on that type for each code.
 */
#include "gclib/modules/GraphicModule.h"

#include "genericlib/CObjectId.h"

namespace GraphicModule {

KIV::uint64 ClassIdOfText(const char* text) {
  if (text != nullptr && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && text[2] != '\0') {
    KIV::uint64 value = 0;
    int digits = 0;
    const char* c = text + 2;
    for (; *c != '\0'; ++c, ++digits) {
      int digit;
      if (*c >= '0' && *c <= '9') digit = *c - '0';
      else if (*c >= 'a' && *c <= 'f') digit = *c - 'a' + 10;
      else if (*c >= 'A' && *c <= 'F') digit = *c - 'A' + 10;
      else break;
      if (digits == 16) break;
      // Each digit shifts the earlier ones up by four bits: "0x1F" gives 1, then 1 * 16 + 15 = 31.
      value = (value << 4) | static_cast<KIV::uint64>(digit);
    }
    // A stray character or a seventeenth digit leaves text over, and the whole text is then hashed
    // as a name.
    if (*c == '\0') return value;
  }
  return CObjectId::ValueOfName(text);
}

void VehicleWorldModule::OnNotify(const HandleParams& params) {
  switch (params.m_iCode) {
    case kVehicleAdded:
      OnVehicleAdded(reinterpret_cast<CZL_BaseVehicle*>(params.m_Argument), params.m_pSender);
      break;
    case kVehicleRemoved:
      OnVehicleRemoved(reinterpret_cast<CZL_BaseVehicle*>(params.m_Argument));
      break;
    case kWorldSet:
      OnWorldSet(reinterpret_cast<KIV::CWorld*>(params.m_Argument));
      break;
    case kWorldCleared:
      OnWorldCleared();
      break;
    case kRaceSet:
      OnRaceSet(reinterpret_cast<CAbsRace*>(params.m_Argument));
      break;
    default:
      break;
  }
}

}  // namespace GraphicModule
