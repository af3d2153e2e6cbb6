/*
 * Defines the shared identifiers of the save system once, so that code comparing a dialog's answer
 * or naming an outcome uses the same objects everywhere. The functions below hand out log contexts
 * by reference, each built on the first call and kept until the program ends.
 */
#include "savesystem/SaveSystemIds.h"

namespace SaveSystem {
namespace Ids {

// The extern declarations in the included header give these const objects external linkage;
// without that include each would be local to this file and its users would not link.
const CObjectId ITEMSELECTED_RESPONSE("ITEMSELECTED_RESPONSE");
const CObjectId BACK_RESPONSE("BACK_RESPONSE");
const CObjectId WAITING_RESPONSE("WAITING_RESPONSE");
const CObjectId CLOSING_RESPONSE("CLOSING_RESPONSE");
const CObjectId CLOSED_RESPONSE("CLOSED_RESPONSE");

const CObjectId SAVEGAME_FILE_NOT_FOUND_ERROR("SAVEGAME_FILE_NOT_FOUND_ERROR");
const CObjectId SAVEGAME_CORRUPTED_FILE_ERROR("SAVEGAME_CORRUPTED_FILE_ERROR");
const CObjectId SAVEGAME_NOT_ENOUGH_SPACE_ERROR("SAVEGAME_NOT_ENOUGH_SPACE_ERROR");
const CObjectId SAVEGAME_NOT_ENOUGH_SPACE_ERROR_NO_DISABLE("SAVEGAME_NOT_ENOUGH_SPACE_ERROR_NO_DISABLE");
const CObjectId SAVEGAME_FILE_DELETE_CONFIRM("SAVEGAME_FILE_DELETE_CONFIRM");
const CObjectId SAVEGAME_BKG_DIALOG("SAVEGAME_BKG_DIALOG");
const CObjectId SAVEGAME_LOAD_OPERATION("SAVEGAME_LOAD_OPERATION");
const CObjectId FCO_OPERATION("FCO_OPERATION");
const CObjectId All_Slots_Empty("All_Slots_Empty");

const CObjectId Abort("Abort");
const CObjectId Confirm("Confirm");
const CObjectId SelectDevice("SelectDevice");
const CObjectId DeleteAndSave("DeleteAndSave");
const CObjectId DeleteFromAList("DeleteFromAList");
const CObjectId Ok("Ok");

// These take their text without the constant's prefix: kOutcomeSuccess holds "SUCCESS", so text
// comparisons must use the latter.
const CObjectId kOutcomeSuccess("SUCCESS");
const CObjectId kOutcomeDeleted("DELETED");
const CObjectId kOutcomeDisabled("DISABLED");
const CObjectId kOutcomeSkipped("SKIPPED");
const CObjectId kOutcomeAborted("ABORTED");
const CObjectId kOutcomeBack("BACK");
const CObjectId kOutcomeEmpty("EMPTY");

// Fifteen characters are given; the other 17 bytes of the array are zeros.
const char kNewSaveInstance[32] = "NewSaveInstance";

}  // namespace Ids

const KIV::LogContext& SaveSystemLog() {
  // The language builds a local static once even when several threads make the first call.
  static const KIV::LogContext s_log("/SaveSystem");
  return s_log;
}
const KIV::LogContext& SaveSystemEvolutionLog() {
  static const KIV::LogContext s_log("/SaveSystem/Evolution");
  return s_log;
}
const KIV::LogContext& SaveCoreLog() {
  static const KIV::LogContext s_log("/SaveSystem/Core");
  return s_log;
}
const KIV::LogContext& SaveCoreEvolutionLog() {
  static const KIV::LogContext s_log("/SaveSystem/Core/Evolution");
  return s_log;
}
const KIV::LogContext& SaveSizeLog() {
  static const KIV::LogContext s_log("/SaveSystem/SaveSize");
  return s_log;
}

}  // namespace SaveSystem
