// A sanitizer report in a child is told apart from a refusal: it exits with
// kSanitizerExitCode, and the check every child runner makes fails the test.
#include "support/childprocess.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QProcess>

namespace quorlin::test {
namespace {

class SanitizerReport : public testing::TestWithParam<const char*> {};

TEST_P(SanitizerReport, ChildExitsWithItsOwnCodeAndFailsTheTest) {
    QProcess p;
    p.setProcessEnvironment(ChildEnvironment());
    p.start(QStringLiteral(QUORLIN_SANITIZER_FAULT), {QString::fromLatin1(GetParam())});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), kSanitizerExitCode) << err.toStdString();
    EXPECT_NONFATAL_FAILURE(ExpectNoSanitizerReport(p, QStringLiteral("the child"), err),
                            "sanitizers' exit code");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SanitizerReport, testing::Values("heap", "overflow"),
                         [](const auto& info) { return std::string(info.param); });

TEST(SanitizerReport, CleanExitPassesTheCheck) {
    QProcess p;
    p.setProcessEnvironment(ChildEnvironment());
    p.start(QStringLiteral(QUORLIN_SANITIZER_FAULT), {QStringLiteral("none")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(ExpectNoSanitizerReport(p, QStringLiteral("the child")));
}

} // namespace
} // namespace quorlin::test
