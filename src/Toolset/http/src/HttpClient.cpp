/*
 * Carries out single HTTP transfers with libcurl. Both public calls run through Perform, which
 * checks the scheme and host before any connection is made, sets up a new handle and blocks until
 * the transfer ends. Collect receives the body piece by piece and shares a CSink with Perform,
 * which tells an oversized response from other failures. After a failure the response may hold a
 * status and part of a body, so callers have to look at the result first.
 */
#include "Toolset/Http/HttpClient.h"

#include <curl/curl.h>
#include <mutex>

namespace SharedToolset {

namespace {

struct CSink {
    std::string* body;
    size_t limit;
    bool tooLarge = false;
};

size_t Collect(char* data, size_t size, size_t count, void* context)
{
    CSink* sink = static_cast<CSink*>(context);
    const size_t bytes = size * count;
    // Tested before appending, so the body does not grow past the limit. With a limit of 100 and
    // 90 bytes stored, 10 more are accepted and 11 are refused.
    if (sink->body->size() + bytes > sink->limit) {
        sink->tooLarge = true;
        // A count that differs from the bytes offered makes libcurl abort the transfer.
        return 0;
    }
    sink->body->append(data, bytes);
    return bytes;
}

// The scheme and host of the address; false when it is no absolute URL.
bool SchemeAndHost(const std::string& url, std::string& scheme, std::string& host)
{
    CURLU* parsed = curl_url();
    bool good = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    // libcurl allocates each part it returns, hence the copy into a std::string and the curl_free.
    char* part = nullptr;
    if (good && curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
        scheme = part;
        curl_free(part);
    } else {
        good = false;
    }
    if (good && curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        curl_free(part);
    } else {
        good = false;
    }
    curl_url_cleanup(parsed);
    return good;
}

void GlobalInit()
{
    // call_once lets several threads make their first request at the same time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool Perform(const CHttpRequest& request, bool post, CHttpResponse& response, std::string& reason)
{
    response = CHttpResponse();
    std::string scheme, host;
    if (!SchemeAndHost(request.Url, scheme, host)) {
        reason = "the address is not a valid URL";
        return false;
    }
    // libcurl returns an IPv6 host in brackets. The name localhost does not count, because it
    // would have to be resolved first.
    const bool loopback = host == "127.0.0.1" || host == "[::1]" || host == "::1";
    if (scheme != "https" && !(scheme == "http" && loopback)) {
        reason = "only https addresses are allowed (plain http only to the loopback address)";
        return false;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        reason = "the HTTP client could not be started";
        return false;
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : request.Headers)
        headers = curl_slist_append(headers, line.c_str());
    CSink sink{&response.Body, request.MaxResponseBytes};
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request.Url.c_str());
    // Binds the transfer to the scheme that was just checked.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, scheme == "https" ? "https" : "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate matches the host name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which would disturb programs with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.ConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.TotalSeconds);
    if (post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy the body, so the request must stay unchanged until the transfer
        // ends. The explicit size lets the body contain NUL bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode result = curl_easy_perform(curl);
    // Has to come before the cleanup, which destroys the handle holding the status.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.Status);
    curl_easy_cleanup(curl);
    // The handle only refers to the list, so it is freed after the transfer.
    curl_slist_free_all(headers);
    // Checked before result, which would show the abort by Collect as a mere write error.
    if (sink.tooLarge) {
        reason = "the response is larger than allowed";
        return false;
    }
    if (result != CURLE_OK) {
        // The buffer holds the more detailed message but can be empty; the general text for the
        // code then takes its place.
        reason = error[0] ? error : curl_easy_strerror(result);
        for (char& c : reason) {
            if (c == '\n' || c == '\r')
                c = ' ';
        }
        return false;
    }
    return true;
}

}  // namespace

bool HttpPost(const CHttpRequest& request, CHttpResponse& response, std::string& reason)
{
    return Perform(request, true, response, reason);
}

bool HttpGet(const CHttpRequest& request, CHttpResponse& response, std::string& reason)
{
    return Perform(request, false, response, reason);
}

}  // namespace SharedToolset
