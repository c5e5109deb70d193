/*
 * Checks the numbers and texts a progress display is built from. The parameterised cases send each
 * total through progressMaximum before asking for the per cent, so a total of 0 arrives there as
 * 1, while the last test hands the per cent function a raw maximum of 0.
 */
#include "workbench/dialogs/updateprogress.h"

#include <gtest/gtest.h>
#include <ostream>

namespace lumora {
namespace {

TEST(UpdateProgress, AnEmptyRunStillHasABarToDivideBy) {
    EXPECT_EQ(progressMaximum(0), 1);
    EXPECT_EQ(progressMaximum(1), 1);
    EXPECT_EQ(progressMaximum(250), 250);
}

struct ProgressCase {
    int position;
    int total;
    const char* processed;
    const char* percent;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProgressCase. A failing case is then named as, for example, "2 of 3".
void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.position << " of " << c.total;
}

class ProgressTexts : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTexts, FollowThePosition) {
    const ProgressCase& c = GetParam();
    EXPECT_EQ(processedText(c.position, c.total), QLatin1String(c.processed));
    // The per cent is cut and not rounded: 2 of 3 gives 66 and 199 of 200 gives 99, so 100 is not
    // shown before the last item.
    EXPECT_EQ(percentText(c.position, progressMaximum(c.total)), QLatin1String(c.percent));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressTexts,
    ::testing::Values(ProgressCase{0, 0, "0 of 0", "0 %"}, ProgressCase{0, 3, "0 of 3", "0 %"},
                      ProgressCase{1, 3, "1 of 3", "33 %"}, ProgressCase{2, 3, "2 of 3", "66 %"},
                      ProgressCase{3, 3, "3 of 3", "100 %"}, ProgressCase{199, 200, "199 of 200", "99 %"},
                      ProgressCase{1, 1000, "1 of 1000", "0 %"},
                      // Beyond the total the per cent stays at 100.
                      ProgressCase{4, 3, "4 of 3", "100 %"},
                      // position * 100 does not fit in 32 bits here.
                      ProgressCase{25000000, 30000000, "25000000 of 30000000", "83 %"},
                      ProgressCase{30000000, 30000000, "30000000 of 30000000", "100 %"}));

TEST(UpdateProgress, ABarWithoutMaximumShowsNothingDone) {
    EXPECT_EQ(percentText(0, 0), QStringLiteral("0 %"));
    EXPECT_EQ(percentText(5, 0), QStringLiteral("0 %"));
}

} // namespace
} // namespace lumora
