#pragma once
/// Reads a file:// address for the HTTP client, in both builds. Only a regular file is read: it
/// is opened non-blocking and checked on its descriptor, so a FIFO, a device or a directory is
/// refused at once and no read can wait for ever (the client's thread would hold up exit).
#include <cstddef>
#include <string>

#include "platform/http_client.h"

class FileUrl {
public:
    /// "file:///abs/path" (or "file://localhost/abs/path", %XX decoded) up to maxBytes.
    static HttpResult read(const std::string& url, std::size_t maxBytes);
    /// The path of a local file address; empty when it is not one.
    static std::string path(const std::string& url);
};
