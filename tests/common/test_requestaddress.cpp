#include "common/requestaddress.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(RequestAddress, encodesWhatMayNotStandInAnAddressAndNothingElse) {
    const struct {
        const char* address;
        const char* sent;
    } cases[] = {
        {"http://127.0.0.1:8080/a b.html", "http://127.0.0.1:8080/a%20b.html"},
        {"http://h/?q=a b", "http://h/?q=a%20b"},
        {"http://h/straße/файл.html?x=é", "http://h/stra%C3%9Fe/%D1%84%D0%B0%D0%B9%D0%BB.html?x=%C3%A9"},
        {"http://bücher.example/", "http://xn--bcher-kva.example/"},
        {"HTTP://BÜCHER.Example/A", "http://xn--bcher-kva.example/A"},
        {"http://h/a\"b<c>{d}|e^f`g\\h", "http://h/a%22b%3Cc%3E%7Bd%7D%7Ce%5Ef%60g%5Ch"},
        {"http://h/page#part two", "http://h/page#part%20two"},
        // Escapes already made stay; a "%" that starts none is escaped itself.
        {"http://h/a%20b.html?c=%2B&d=e+f", "http://h/a%20b.html?c=%2B&d=e+f"},
        {"http://h/100%.html", "http://h/100%25.html"},
        {"  http://h/x \t\r\n", "http://h/x"},
        {"http://[::1]:8080/x y", "http://[::1]:8080/x%20y"},
        // libcurl takes an address without a scheme for http.
        {"example.com/a b", "example.com/a%20b"},
        // Nothing that libcurl or the engine could read as a host.
        {"http://exa mple.com/", ""},
        {"http://h:99999/", ""},
    };
    for (const auto& c : cases) {
        const QString address = QString::fromUtf8(c.address);
        EXPECT_EQ(RequestAddress(address), QByteArray(c.sent)) << c.address;
        // The engine is given the same address.
        if (*c.sent)
            EXPECT_EQ(RequestUrl(address).toEncoded(), QByteArray(c.sent)) << c.address;
        else
            EXPECT_FALSE(RequestUrl(address).isValid()) << c.address;
    }
}

} // namespace
} // namespace lumora
