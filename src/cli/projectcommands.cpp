/*
 * Provides the dump, resave and language-files commands. Dump and resave read the project through
 * LoadInto, so a missing file or a reader message goes to the error stream and yields exit code 1,
 * while a wrong argument count yields 2. Dump prints the project as indented JSON, and resave
 * writes the loaded project to a second path with WriteProjectFile. Language-files generates the
 * language files and a settings file in a directory, then adds the program's own labels to each
 * language file and the language menu entries to the settings.
 */
#include "clicommon.h"

#include "lang/inifile.h"
#include "lang/labeltables.h"
#include "lang/ownlabels.h"
#include "model/projectfile.h"
#include "model/projectjson.h"
#include "model/projectops.h"
#include "model/startup.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace quorlin::cli {
namespace {

// Reads a project as the window's Open does; prints the reader's message and
// returns false on a bad file.
bool LoadInto(Session& s, const QString& path) {
    // The path is checked before LoadProject, because LoadProject reads `s.ProjectFile` rather
    // than taking a path argument.
    if (!QFileInfo(path).isFile()) {
        Err(QStringLiteral("No project file \"%1\".").arg(path));
        return false;
    }
    s.ProjectFile = QFileInfo(path).absoluteFilePath();
    SilentDialogs dialogs;
    const bool ok = LoadProject(s, dialogs);
    // Every reader message is printed, even when the load succeeds, so warnings reach the error
    // stream too.
    for (const QString& m : dialogs.messages)
        Err(m);
    return ok;
}

} // namespace

int CmdDump(QStringList args) {
    if (args.size() != 1) {
        Err(QStringLiteral("usage: quorlin-cli dump PROJECT"));
        return 2;
    }
    Session s = MakeSession();
    if (!LoadInto(s, args[0]))
        return 1;
    // The JSON text is printed on standard output, so the dump can be redirected into a file.
    Out(QString::fromUtf8(QJsonDocument(ProjectToJson(s.project)).toJson(QJsonDocument::Indented)));
    return 0;
}

int CmdResave(QStringList args) {
    if (args.size() != 2) {
        Err(QStringLiteral("usage: quorlin-cli resave IN OUT"));
        return 2;
    }
    Session s = MakeSession();
    if (!LoadInto(s, args[0]))
        return 1;
    QString error;
    // The output path is used exactly as given, and only the in-memory project is written; the
    // input file is not touched.
    if (!WriteProjectFile(s.project, args[1], &error)) {
        Err(error);
        return 1;
    }
    Out(QStringLiteral("Wrote %1").arg(args[1]));
    return 0;
}

int CmdLanguageFiles(QStringList args) {
    // The flag is removed first, so the argument count below sees only the directory.
    const bool withTraditional = TakeFlag(args, QStringLiteral("--with-traditional"));
    if (args.size() != 1) {
        Err(QStringLiteral("usage: quorlin-cli language-files DIR [--with-traditional]"));
        return 2;
    }
    const QString dir = args[0];
    // mkpath creates missing parent directories and succeeds when the directory already exists.
    if (!QDir().mkpath(dir)) {
        Err(QStringLiteral("Cannot create \"%1\".").arg(dir));
        return 1;
    }
    const QString settings = QDir(dir).filePath(QStringLiteral("Quorlin.ini"));
    LabelTables tables;
    QString error;
    if (!GenerateLanguageFiles(tables, dir, settings, withTraditional, &error)) {
        Err(error);
        return 1;
    }
    // The program's own additions go into each file too, in section "Own",
    // so that a translator sees every text the program shows.
    for (int n = 0; n < (withTraditional ? 3 : 2); ++n) {
        const QString file = QDir(dir).filePath(LanguageFileName(n));
        IniDocument lan(LanguageFileCodePage(n));
        // Each file is loaded and saved one at a time; a failure returns 1, and the files handled
        // before it keep their "Own" section.
        if (!lan.Load(file, &error)) {
            Err(error);
            return 1;
        }
        for (int i = 0; i < OwnLabelCount(); ++i)
            lan.SetValue(QStringLiteral("Own"), QLatin1String(OwnLabelKey(i)),
                         OwnLabel(n, OwnLabelKey(i)));
        if (!lan.Save(file, &error)) {
            Err(error);
            return 1;
        }
    }
    // The language menu that goes with the files; other settings are kept.
    IniDocument ini(CodePage::Gbk);
    if (!ini.Load(settings, &error)) {
        Err(error);
        return 1;
    }
    const int count = withTraditional ? 3 : 2;
    // LanCount is 3 with the traditional file and 2 otherwise.
    ini.SetValue(QStringLiteral("Setting"), QStringLiteral("LanCount"), QString::number(count));
    ini.SetValue(QStringLiteral("Setting"), QStringLiteral("LanStr1"), QStringLiteral("简体中文"));
    ini.SetValue(QStringLiteral("Setting"), QStringLiteral("LanStr2"), QStringLiteral("English"));
    if (!ini.Save(settings, &error)) {
        Err(error);
        return 1;
    }
    Out(QStringLiteral("Wrote the language files to %1").arg(dir));
    return 0;
}

} // namespace quorlin::cli
