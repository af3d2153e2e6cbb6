#pragma once
// The forced metadata of ClassID: a start-up object that builds ClassID's reflected class before main.
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

extern KIV::Metadata::Class* g_pClassIDMetadata;
