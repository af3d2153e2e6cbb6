#pragma once
// The text type of the connection layer, with the request-text formatter of the HTTP client.
#include <cstddef>
#include <string>

namespace RakNet {

class RakString {
 public:
  RakString() = default;
  RakString(const char* text) : m_text(text != nullptr ? text : "") {}  // NOLINT: as the callers pass texts
  explicit RakString(std::string text) : m_text(std::move(text)) {}

  const char* C_String() const { return m_text.c_str(); }
  size_t GetLength() const { return m_text.size(); }
  bool IsEmpty() const { return m_text.empty(); }
  void Clear() { m_text.clear(); }
  const std::string& Text() const { return m_text; }
  bool operator==(const RakString& other) const { return m_text == other.m_text; }
  bool operator!=(const RakString& other) const { return m_text != other.m_text; }

  // The text of a POST request: the request line for the URL's path ("/" and what follows the host),
  // the header lines Host, Content-Type and Content-Length (the body's bytes, decimal), the extra
  // header lines when there are any, an empty line and the body; lines end with CR LF. The URL is the
  // host name followed directly by "/" and the path, without a scheme. Empty when the URL has no host
  // or any of the header texts holds a CR or LF (it would forge header lines).
  static RakString FormatForPOST(const char* url, const char* contentType, const char* body,
                                 const char* extraHeaders = "");
  // The text of a GET request: the request line for the URL's path with its query, the Host header,
  // the extra header lines when there are any, and an empty line. Empty as for FormatForPOST.
  static RakString FormatForGET(const char* url, const char* extraHeaders = "");
  // The text of a DELETE request: the request line for the URL's path with its query, the header
  // lines Content-Length (0), Host and Connection (close), the extra header lines when there are
  // any, and an empty line. Empty as for FormatForPOST.
  static RakString FormatForDELETE(const char* url, const char* extraHeaders = "");

 private:
  std::string m_text;
};

}  // namespace RakNet
