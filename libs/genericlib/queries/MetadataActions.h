#pragma once
// Invoking a named action (KIV::Metadata::Action) of a reflected object by name or by query path.

// objectPath without '/' names an entry of the global registry: the action is looked up in the
// entry's class. A path with '/' is a query over the global registry: the action is looked up in
// the class of the first value found (resolved against that value's dynamic type) and invoked on it.
// True when the action was found and ran; false for an unknown name, a query that finds nothing or
// no record, or a class without that action.
bool InvokeMetadataAction(const char* objectPath, const char* actionName);
