#include "support/childprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A copy of the installed program in a folder of its own, so that the
// settings and the default project it writes land there.
QString InstallCopy(const QTemporaryDir& dir, const char* withLanguages) {
    const QString bin = QStringLiteral(QUORLIN_BIN_DIR);
    const QString exe = dir.filePath(QStringLiteral("quorlin"));
    if (!QFile::copy(bin + QStringLiteral("/quorlin"), exe))
        return {};
    if (withLanguages)
        for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
            QFile::copy(bin + QLatin1Char('/') + QLatin1String(f), dir.filePath(QLatin1String(f)));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    return exe;
}

} // namespace

TEST(StartQuit, OffscreenStartAndTerminateSavesTheDefaultProject) {
    for (const char* languages : {static_cast<const char*>(nullptr), "yes"}) {
        QTemporaryDir dir;
        const QString exe = InstallCopy(dir, languages);
        ASSERT_FALSE(exe.isEmpty());
        QProcess p;
        QProcessEnvironment env = quorlin::test::ChildEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(exe, {});
        ASSERT_TRUE(p.waitForStarted(10000));
        // Give it time to come up; a signal before that waits in its pipe anyway.
        QThread::msleep(1500);
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(20000)) << "quorlin did not quit";
        quorlin::test::ExpectNoSanitizerReport(p, QStringLiteral("quorlin"));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("1.qn3"))));
    }
}

namespace {

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

struct LogoutCase {
    const char* name;
    // Quorlin.ini; "$DIR" stands for the program's folder.
    const char* settings;
    // The project the settings remember, or nullptr when it is missing.
    const char* project;
    // Written while the window runs (the stick comes back), when not nullptr.
    const char* appears;
};

class Logout : public testing::TestWithParam<LogoutCase> {};

// A desktop logout ends the window whatever its start-up said, message open
// or not, and writes neither the damaged nor the empty project anywhere.
TEST_P(Logout, EndsTheWindowWithoutWritingAnyProject) {
    const LogoutCase& c = GetParam();
    QTemporaryDir dir;
    const QString exe = InstallCopy(dir, "yes");
    ASSERT_FALSE(exe.isEmpty());
    const QString remembered = dir.filePath(QStringLiteral("last.qn3"));
    ASSERT_TRUE(Put(dir.filePath(QStringLiteral("Quorlin.ini")),
                    QByteArray(c.settings).replace("$DIR", QFile::encodeName(dir.path()))));
    if (c.project) {
        ASSERT_TRUE(Put(remembered, c.project));
    }
    QProcess p;
    // The suite's sanitizer options are added to, never replaced.
    QProcessEnvironment env = quorlin::test::ChildEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Time to come up and show its message; a signal before that waits in
    // its pipe and is taken by the message's own loop.
    QThread::msleep(2500);
    if (c.appears) {
        ASSERT_TRUE(Put(remembered, c.appears));
    }
    const QByteArray before = Bytes(remembered);
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(30000)) << "quorlin did not end on SIGTERM";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(Bytes(remembered), before);
    EXPECT_EQ(QFile::exists(remembered), c.project || c.appears);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("1.qn3"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Logout,
    testing::Values(LogoutCase{"DamagedProject", "[Save]\r\nDefault=$DIR/last.qn3\r\nLanID=1\r\n",
                               "<Setting><Group><width>1", nullptr},
                    LogoutCase{"ProjectThatIsNoXml",
                               "[Save]\r\nDefault=$DIR/last.qn3\r\nLanID=1\r\n",
                               "\x01\x02 not a project", nullptr},
                    LogoutCase{"MissingProjectThatComesBack",
                               "[Save]\r\nDefault=$DIR/last.qn3\r\nLanID=1\r\n", nullptr,
                               "<Setting><Group><GroupName>theirs</GroupName></Group></Setting>"},
                    LogoutCase{"DamagedSettingsAndProject",
                               "[Save]\r\nDefault=$DIR/last.qn3\r\nLanID=77\r\n\x01\x02 no key\r\n"
                               "[Setting\r\nLanCount=99999\r\nComWaitTime=-5\r\n",
                               "<Setting><Group><width>1", nullptr}),
    [](const testing::TestParamInfo<LogoutCase>& i) { return std::string(i.param.name); });
