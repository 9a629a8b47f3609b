#include "app/RunController.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velloran::app {
namespace {

// A job that reports faster than the window takes the reports hands it the latest one,
// not one event per report: a burst of thousands held the window while each was shown.
TEST(RunController, ReportsFasterThanTheWindowTakesThemAreMerged) {
    RunController run;
    std::vector<int> shown;
    QObject::connect(&run, &RunController::progressed,
                     [&shown](int done, int total, const QString& current) {
                         EXPECT_EQ(total, 5000);
                         EXPECT_EQ(current, QStringLiteral("T%1").arg(done));
                         shown.push_back(done);
                     });
    QEventLoop loop;
    run.start([&run] {
                  for (int i = 1; i <= 5000; ++i) run.report(i, 5000, QStringLiteral("T%1").arg(i));
              },
              [&loop](const RunOutcome&) { loop.quit(); });
    loop.exec();
    QCoreApplication::processEvents();
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), 5000u);
    EXPECT_EQ(shown.back(), 5000);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

}  // namespace
}  // namespace velloran::app
