#include "raknet/RakString.h"

#include <cstring>

namespace RakNet {

namespace {

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// "host/path" into its host and its path ("/" without one); false for an empty host or a line break.
bool SplitUrl(const char* url, std::string& host, std::string& path) {
  const char* slash = std::strchr(url, '/');
  host = slash != nullptr ? std::string(url, slash) : std::string(url);
  path = slash != nullptr ? std::string(slash) : std::string("/");
  return !host.empty() && !HasLineBreak(url);
}

void AppendExtraHeaders(std::string& text, const char* extraHeaders) {
  if (extraHeaders[0] == '\0') return;
  text += extraHeaders;
  const size_t n = std::strlen(extraHeaders);
  if (n < 2 || std::strcmp(extraHeaders + n - 2, "\r\n") != 0) text += "\r\n";
}

}  // namespace

RakString RakString::FormatForPOST(const char* url, const char* contentType, const char* body,
                                   const char* extraHeaders) {
  if (url == nullptr || contentType == nullptr) return RakString();
  if (body == nullptr) body = "";
  if (extraHeaders == nullptr) extraHeaders = "";
  std::string host, path;
  if (!SplitUrl(url, host, path) || HasLineBreak(contentType)) return RakString();
  std::string text;
  text.reserve(96 + std::strlen(url) + std::strlen(contentType) + std::strlen(body) + std::strlen(extraHeaders));
  text += "POST ";
  text += path;
  text += " HTTP/1.1\r\nHost: ";
  text += host;
  text += "\r\nContent-Type: ";
  text += contentType;
  text += "\r\nContent-Length: ";
  text += std::to_string(static_cast<unsigned>(std::strlen(body)));
  text += "\r\n";
  AppendExtraHeaders(text, extraHeaders);
  text += "\r\n";
  text += body;
  return RakString(std::move(text));
}

RakString RakString::FormatForGET(const char* url, const char* extraHeaders) {
  if (url == nullptr) return RakString();
  if (extraHeaders == nullptr) extraHeaders = "";
  std::string host, path;
  if (!SplitUrl(url, host, path)) return RakString();
  std::string text;
  text.reserve(48 + std::strlen(url) + std::strlen(extraHeaders));
  text += "GET ";
  text += path;
  text += " HTTP/1.1\r\nHost: ";
  text += host;
  text += "\r\n";
  AppendExtraHeaders(text, extraHeaders);
  text += "\r\n";
  return RakString(std::move(text));
}

RakString RakString::FormatForDELETE(const char* url, const char* extraHeaders) {
  if (url == nullptr) return RakString();
  if (extraHeaders == nullptr) extraHeaders = "";
  std::string host, path;
  if (!SplitUrl(url, host, path)) return RakString();
  std::string text;
  text.reserve(80 + std::strlen(url) + std::strlen(extraHeaders));
  text += "DELETE ";
  text += path;
  text += " HTTP/1.1\r\nContent-Length: 0\r\nHost: ";
  text += host;
  text += "\r\nConnection: close\r\n";
  AppendExtraHeaders(text, extraHeaders);
  text += "\r\n";
  return RakString(std::move(text));
}

}  // namespace RakNet
