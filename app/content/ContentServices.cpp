#include "app/content/ContentServices.h"

namespace {

IContentDatabaseAccess* g_pContentDatabaseAccess = nullptr;
ISoundLibraryAccess* g_pSoundLibraryAccess = nullptr;

}  // namespace

IContentDatabaseAccess* GetContentDatabaseAccess() { return g_pContentDatabaseAccess; }
void SetContentDatabaseAccess(IContentDatabaseAccess* access) { g_pContentDatabaseAccess = access; }

ISoundLibraryAccess* GetSoundLibraryAccess() { return g_pSoundLibraryAccess; }
void SetSoundLibraryAccess(ISoundLibraryAccess* access) { g_pSoundLibraryAccess = access; }
