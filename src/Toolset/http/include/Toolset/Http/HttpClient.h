// Posting to web services (and fetching from them) over HTTPS: the peer's certificate and host name are checked, redirects
// are not followed, time and response size are limited. Plain http is allowed only to the loopback
// addresses 127.0.0.1 and ::1.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace SharedToolset {

struct CHttpRequest {
    std::string Url;
    // Header lines ("Name: value").
    std::vector<std::string> Headers;
    std::string Body;
    long ConnectSeconds = 30;
    long TotalSeconds = 120;
    size_t MaxResponseBytes = 32u * 1024u * 1024u;
};

struct CHttpResponse {
    long Status = 0;
    std::string Body;
};

// Posts the body; false with a one-line reason when the address is refused, the transfer fails or
// the response is larger than allowed. Any HTTP status counts as an answer.
bool HttpPost(const CHttpRequest& request, CHttpResponse& response, std::string& reason);
// Fetches the address under the same rules; the request's body is not sent.
bool HttpGet(const CHttpRequest& request, CHttpResponse& response, std::string& reason);

}  // namespace SharedToolset
