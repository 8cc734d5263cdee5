#include "clicommon.h"

#include <QCoreApplication>

namespace {

const char kUsage[] = "usage: quorlin-cli COMMAND ...\n"
                      "  dump PROJECT                          print the whole project as JSON\n"
                      "  resave IN OUT                         read a project and write it again\n"
                      "  language-files DIR [--with-traditional]\n"
                      "                                        write the language files into DIR";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorlin"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorlin"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        quorlin::cli::Out(QString::fromLatin1(kUsage));
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.takeFirst();
    using namespace quorlin::cli;
    if (command == QLatin1String("dump"))
        return CmdDump(args);
    if (command == QLatin1String("resave"))
        return CmdResave(args);
    if (command == QLatin1String("language-files"))
        return CmdLanguageFiles(args);
    Err(QStringLiteral("Unknown command \"%1\".\n").arg(command) + QString::fromLatin1(kUsage));
    return 2;
}
