#include "lang/inifile.h"
#include "model/projectfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

struct CliRun {
    int code = -1;
    QByteArray out, err;
};

CliRun Cli(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUORLIN_BIN_DIR "/quorlin-cli"), args);
    CliRun r;
    if (!p.waitForFinished(30000))
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

TEST(CliProject, DumpPrintsEveryRecordUnderItsFieldNames) {
    const CliRun r = Cli(
        {QStringLiteral("dump"), QStringLiteral(QUORLIN_TEST_DATA "/projects/windows-made.qn3")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    const QJsonObject group = root[QStringLiteral("Group")].toArray()[0].toObject();
    EXPECT_EQ(group[QStringLiteral("GroupName")].toString(), QStringLiteral("屏组1"));
    EXPECT_EQ(group[QStringLiteral("width")].toInt(), 256);
    const QJsonObject screen = group[QStringLiteral("Screen")].toArray()[0].toObject();
    EXPECT_EQ(screen[QStringLiteral("ScrSendParam")].toObject()[QStringLiteral("ScrIP")].toString(),
              QStringLiteral("127.0.0.2"));
    const QJsonObject item = group[QStringLiteral("Page")]
                                 .toArray()[0]
                                 .toObject()[QStringLiteral("ItemScr")]
                                 .toArray()[0]
                                 .toObject()[QStringLiteral("Item")]
                                 .toArray()[0]
                                 .toObject();
    EXPECT_EQ(item[QStringLiteral("scrx")].toInt(), -8);
    EXPECT_EQ(item[QStringLiteral("Clock")]
                  .toArray()[0]
                  .toObject()[QStringLiteral("PointDateTimeText")]
                  .toString(),
              QStringLiteral("2026-12-31 23:59:59"));
    EXPECT_EQ(root[QStringLiteral("CardTypes")].toObject()[QStringLiteral("count")].toInt(), 5);
}

TEST(CliProject, ResaveWritesAProjectThatReadsTheSame) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.qn3"));
    const QString in = QStringLiteral(QUORLIN_TEST_DATA "/projects/windows-made.qn3");
    const CliRun r = Cli({QStringLiteral("resave"), in, out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const ProjectReadResult a = ReadProjectFile(in);
    const ProjectReadResult b = ReadProjectFile(out);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.project.groups, b.project.groups);
}

TEST(CliProject, BadFilesExitNonZeroWithTheReadersMessage) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.qn3"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Setting><Group>");
    f.close();
    for (const QString& path : {bad, dir.filePath(QStringLiteral("missing.qn3"))}) {
        const CliRun r = Cli({QStringLiteral("dump"), path});
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(r.err.contains(path.toUtf8())) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(Cli({QStringLiteral("frobnicate")}).code, 2);
}

TEST(CliProject, LanguageFilesWritesTheFilesAndTheLanguageMenu) {
    QTemporaryDir dir;
    const CliRun r =
        Cli({QStringLiteral("language-files"), dir.path(), QStringLiteral("--with-traditional")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
        EXPECT_TRUE(QFile::exists(dir.filePath(QLatin1String(f)))) << f;
    QFile settings(dir.filePath(QStringLiteral("Quorlin.ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray s = settings.readAll();
    EXPECT_TRUE(s.contains("LanCount=3"));
    EXPECT_TRUE(s.contains("LanStr2=English"));
    // The program's own additions, in each language's code page.
    const struct {
        const char* file;
        CodePage cp;
        const char16_t* undo;
    } own[] = {{"1.ini", CodePage::Gbk, u"撤销"},
               {"2.ini", CodePage::Gbk, u"Undo"},
               {"3.ini", CodePage::Big5, u"復原"}};
    for (const auto& o : own) {
        IniDocument ini(o.cp);
        ASSERT_TRUE(ini.Load(dir.filePath(QLatin1String(o.file))));
        EXPECT_EQ(ini.Value(QStringLiteral("Own"), QStringLiteral("window.undo")),
                  QString::fromUtf16(o.undo))
            << o.file;
    }
}
