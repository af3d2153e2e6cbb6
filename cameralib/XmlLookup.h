#pragma once
// Finding a named child of a camera file's element, as the readers of camera sets look up their
// sub-elements.
class CZL_XmlElement;

namespace cameralib {

// The first child element of element whose name equals name, ASCII letters compared without case;
// null for a null element or name, or when none matches (text and comment nodes never do).
CZL_XmlElement* FindXmlChildByName(CZL_XmlElement* element, const char16_t* name);

}  // namespace cameralib
