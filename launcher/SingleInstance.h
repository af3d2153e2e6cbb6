#pragma once
// The single-instance guard of Play: a named lock that one process of the user holds until the
// library is unloaded. The lock is a file "<name>.lock" in the per-user application-data folder,
// held with flock, so it disappears with the process that held it.

// True when another instance already holds the name. A name this process holds already is not
// another instance. A null or empty name, or a lock that cannot be set up, gives false.
bool AcquireSingleInstanceMutex(const char* name);
