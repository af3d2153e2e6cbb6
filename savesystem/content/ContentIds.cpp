/*
 * Defines the identifiers, class ids and log contexts as objects with static storage, so the
 * references returned by the accessor functions do not dangle while the program runs.
 */
#include "savesystem/content/ContentIds.h"

namespace ContentBrowserIds {

const CObjectId RESULT_SOURCE_INVALID("RESULT_SOURCE_INVALID");
const CObjectId RESULT_DELETED("RESULT_DELETED");
const CObjectId RESULT_PROCEED("RESULT_PROCEED");
const CObjectId RESULT_STOP("RESULT_STOP");

const ClassID BrowserOperation("BrowserOperation", nullptr);
const ClassID CountAndCreateOperation("CountAndCreateOperation", nullptr);
const ClassID CustomOperation("CustomOperation", nullptr);
const ClassID EnumerationOperation("EnumerationOperation", nullptr);

}  // namespace ContentBrowserIds

namespace {
const KIV::LogContext g_dlcLog("/DLC");
const KIV::LogContext g_contentBrowserLog("/LIBS/CONTENT_BROWSER");
// Has the same path as the browser's context but is an object of its own, so the two accessors
// return different references.
const KIV::LogContext g_contentSourceLog("/LIBS/CONTENT_BROWSER");
}  // namespace

const KIV::LogContext& ContentBrowserLog() { return g_contentBrowserLog; }
const KIV::LogContext& ContentSourceLog() { return g_contentSourceLog; }
const KIV::LogContext& DlcLog() { return g_dlcLog; }
