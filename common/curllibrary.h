#pragma once

#include <curl/curl.h>

// libcurl, opened when the first request is made instead of linked into the programs.
//
// Linked, libcurl and the eighteen libraries it brings along (LDAP, SASL, SSH, RTMP, GnuTLS,
// Kerberos and more) are mapped and bound at every start of every worker, before main, on the
// thread that starts the browser engine. Opened later, the worker's status check pays for it on
// its own thread, while the engine starts. Opened with RTLD_DEEPBIND, its symbols are looked up in
// its own libraries first instead of in the engine's hundred-odd: that costs about half the
// processor time.
namespace lumora {

// The entry points of libcurl that the requests use.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// The library's file, as its run-time package installs it.
inline constexpr char kCurlLibraryFile[] = "libcurl.so.4";

// libcurl, opened and made ready (curl_global_init) by whichever thread asks first; the others
// wait for it. Null when it cannot be opened or made ready: a warning says why, once, and every
// request then fails as one that got no answer.
const CurlLibrary* Curl();

} // namespace lumora
