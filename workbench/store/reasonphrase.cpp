/*
 * Looks up the text for an HTTP status code by binary search in a constant table, so a new entry
 * must go in at its place in code order.
 */
#include "workbench/store/reasonphrase.h"

#include <algorithm>
#include <iterator>

namespace lumora {

namespace {

struct Phrase {
    int code;
    const char* text;
};

// Sorted by code.
constexpr Phrase kPhrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "Ok"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {306, "(Unused)"},
    {307, "Temporary Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request-URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Requested Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
};

} // namespace

QByteArray ReasonPhrase(int code) {
    // Finds the first entry whose code is not below the wanted one, which need not be a match: 308
    // lands on 400, so the codes are compared and the result is empty. For 506 the search ends
    // past the last entry, which must be tested before `found` is read.
    const auto found = std::lower_bound(std::begin(kPhrases), std::end(kPhrases), code,
                                        [](const Phrase& p, int c) { return p.code < c; });
    if (found == std::end(kPhrases) || found->code != code)
        return {};
    return QByteArray(found->text);
}

} // namespace lumora
