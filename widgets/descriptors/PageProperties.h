#pragma once
// The page factory's property register without the factory's header: the named setters of views,
// plug-ins and widgets that page descriptors reach. Null only when the factory cannot be made.
class CPropertiesRegister;

namespace Widgets::Descriptors {

CPropertiesRegister* PagePropertiesRegister();

}  // namespace Widgets::Descriptors
