#include "cli/jsonlines.h"

#include <QJsonValue>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace lumora::cli {
namespace {

// The workbench's local stamps get the offset from UTC they had then, summer time included.
TEST(JsonLines, TimeStampsBecomeIsoTimesWithTheirZone) {
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    struct Case {
        const char* stamp;
        const char* iso; // nullptr: null
    };
    const Case cases[] = {
        {"01/04/2027 02:30:17", "2027-01-04T02:30:17+01:00"},
        {"07/04/2027 23:59:59", "2027-07-04T23:59:59+02:00"},
        {"                   ", nullptr},
        {"", nullptr},
        {"13/45/2027 99:00:00", nullptr},
        {"not a time at all!!", nullptr},
    };
    for (const Case& c : cases) {
        const QJsonValue value = JsonTime(c.stamp);
        if (c.iso)
            EXPECT_EQ(value.toString(), QLatin1String(c.iso)) << c.stamp;
        else
            EXPECT_TRUE(value.isNull()) << c.stamp;
    }
    qputenv("TZ", "America/St_Johns"); // half an hour off, behind UTC
    ::tzset();
    EXPECT_EQ(JsonTime("01/04/2027 02:30:17").toString(), QStringLiteral("2027-01-04T02:30:17-03:30"));
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    ::tzset();
}

} // namespace
} // namespace lumora::cli
