/*
 * Helpers shared by the quorlin-cli commands: UTF-8 line output, a session from the resolved paths
 * and stored settings, project loading that collects messages instead of asking, and option
 * parsing that removes what it takes, so UnknownOption sees only what is left over.
 */
#include "clicommon.h"

#include "edit/screenlink.h"
#include "lang/ownlabels.h"
#include "model/startup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace quorlin::cli {

void Out(const QString& text) {
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed per line so that output and error lines keep their order when both reach one
    // terminal.
    std::fflush(stdout);
}

void Err(const QString& text) {
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

Session MakeSession() {
    Session s;
    s.paths =
        AppPaths::Resolve(QCoreApplication::applicationDirPath(), AppPaths::UserConfigFolder());
    InitSettings(s);
    return s;
}

bool LoadNamedProject(Session& s, const QString& path, QString* messages) {
    messages->clear();
    if (!QFileInfo(path).isFile()) {
        *messages = QStringLiteral("No project file \"%1\".").arg(path);
        return false;
    }
    s.ProjectFile = QFileInfo(path).absoluteFilePath();
    SilentDialogs dialogs;
    // SilentDialogs answers without a person; its collected messages become the returned text, one
    // per line.
    const bool ok = LoadProject(s, dialogs);
    *messages = dialogs.messages.join(QLatin1Char('\n'));
    return ok;
}

QString RefuseRewrite(const Session& s) {
    const QString why = RewriteRefusal(s);
    if (!why.isEmpty())
        Err(why + QLatin1Char('\n') + OwnLabel(s.Language, "guard.notWritten"));
    return why;
}

// Only the first occurrence is taken. With {"--port","5"} this gives "5" and leaves an empty list;
// a trailing "--port" alone is removed, clears `ok` and gives the fallback.
QString TakeOption(QStringList& args, const QString& name, const QString& fallback, bool* ok) {
    const qsizetype i = args.indexOf(name);
    if (i < 0)
        return fallback;
    if (i + 1 >= args.size()) {
        if (ok)
            *ok = false;
        args.removeAt(i);
        return fallback;
    }
    const QString v = args.at(i + 1);
    args.remove(i, 2);
    return v;
}

bool TakeFlag(QStringList& args, const QString& name) {
    return args.removeAll(name) > 0;
}

QString UnknownOption(const QStringList& args) {
    for (const QString& a : args)
        if (a.size() > 1 && a.startsWith(QLatin1Char('-')) && !a.at(1).isDigit())
            return a;
    return {};
}

QString AddressRefusal(const QString& option, const QString& value, int language) {
    if (value.isEmpty() || IsIpv4Text(value))
        return {};
    return OwnLabel(language, "cli.notAddress").arg(option, value);
}

int OperatorLanguage() {
    // Read once: the settings do not change during one command.
    static const int language = MakeSession().Language;
    return language;
}

} // namespace quorlin::cli
