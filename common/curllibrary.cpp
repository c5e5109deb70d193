/*
 * Loads libcurl at run time and shares one table of its functions with the whole process. Curl()
 * runs Open() on its first call; Open() loads the library, fills the table by name and initialises
 * libcurl last, through the table itself. A failure at any step yields no table, so callers never
 * see a half-filled one.
 */
#include "common/curllibrary.h"

#include <QtGlobal>
#include <dlfcn.h>
#include <optional>

namespace lumora {

namespace {

// The address sanitizer refuses libraries opened with RTLD_DEEPBIND: they would bypass its
// allocator.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kOpenMode = RTLD_NOW | RTLD_LOCAL;
#else
constexpr int kOpenMode = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

// The cast takes its type from the field passed in, so the compiler cannot notice a name paired
// with the wrong field.
template <typename Function> bool Resolve(void* library, const char* name, Function& entry) {
    entry = reinterpret_cast<Function>(dlsym(library, name));
    if (!entry)
        qWarning("%s has no %s", kCurlLibraryFile, name);
    return entry != nullptr;
}

// The library is never closed: its handles and its global state live as long as the process.
std::optional<CurlLibrary> Open() {
    void* library = dlopen(kCurlLibraryFile, kOpenMode);
    if (!library) {
        qWarning("Cannot open %s: %s", kCurlLibraryFile, dlerror());
        return std::nullopt;
    }
    CurlLibrary curl;
    // The chain stops at the first missing name, so only that one is logged.
    const bool resolved = Resolve(library, "curl_global_init", curl.globalInit) &&
                          Resolve(library, "curl_easy_init", curl.easyInit) &&
                          Resolve(library, "curl_easy_setopt", curl.easySetopt) &&
                          Resolve(library, "curl_easy_perform", curl.easyPerform) &&
                          Resolve(library, "curl_easy_getinfo", curl.easyGetinfo) &&
                          Resolve(library, "curl_easy_cleanup", curl.easyCleanup) &&
                          Resolve(library, "curl_slist_append", curl.slistAppend) &&
                          Resolve(library, "curl_slist_free_all", curl.slistFreeAll);
    if (!resolved)
        return std::nullopt;
    if (const CURLcode code = curl.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        qWarning("%s could not be made ready (code %d)", kCurlLibraryFile, int(code));
        return std::nullopt;
    }
    return curl;
}

} // namespace

const CurlLibrary* Curl() {
    // An empty result is kept too: a failed open is not tried again.
    static const std::optional<CurlLibrary> curl = Open();
    return curl ? &*curl : nullptr;
}

} // namespace lumora
