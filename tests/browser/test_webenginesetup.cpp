#include "browser/webenginesetup.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(WithQuietNetworkFlags, keepsTheCallersFlagsAndAddsOursOnce) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "--disable-background-networking --disable-component-update --disable-sync --no-first-run"},
        {" --lang=de --no-first-run ", "--lang=de --no-first-run --disable-background-networking "
                                       "--disable-component-update --disable-sync"},
        {"--disable-sync --disable-background-networking --disable-component-update --no-first-run",
         "--disable-sync --disable-background-networking --disable-component-update --no-first-run"},
        {"--no-first-run-x", "--no-first-run-x --disable-background-networking --disable-component-update "
                             "--disable-sync --no-first-run"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithQuietNetworkFlags(QByteArray(c.before)), QByteArray(c.after)) << c.before;
        EXPECT_EQ(WithQuietNetworkFlags(WithQuietNetworkFlags(QByteArray(c.before))), QByteArray(c.after));
    }
}

} // namespace
} // namespace lumora
