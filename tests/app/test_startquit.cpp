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
