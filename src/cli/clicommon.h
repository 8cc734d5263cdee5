#pragma once

#include "model/session.h"

#include <QString>
#include <QStringList>

namespace quorlin::cli {

// Prints to stdout / stderr in UTF-8.
void Out(const QString& text);
void Err(const QString& text);

// A session set up as the window sets it up: paths, settings, language.
Session MakeSession();

// Reads the project file named on the command line into `s` as the window's
// Open does (ProjectFile becomes its absolute path). False when it is missing
// or cannot be read; `messages` receives what the reader said either way.
bool LoadNamedProject(Session& s, const QString& path, QString* messages);

// Why the loaded project must not be written back (see RewriteRefusal),
// printed with "nothing was written"; empty when it may be.
QString RefuseRewrite(const Session& s);

// Takes `--name VALUE` out of `args`; `fallback` when absent. `ok` false when
// the option is there without a value.
QString TakeOption(QStringList& args, const QString& name, const QString& fallback, bool* ok);
bool TakeFlag(QStringList& args, const QString& name);

// The first of `args` (what is left once a command took its options) that
// looks like an option: a mistyped option must be named as such, not as the
// stray value after it. Empty when there is none.
QString UnknownOption(const QStringList& args);

// The refusal of an address option that holds no IPv4 address ("--udp
// 192.168.1.300"), in `language`; empty when `value` is empty or an address.
QString AddressRefusal(const QString& option, const QString& value, int language);
// The language the operator chose (from the settings), for messages printed
// before a session is made.
int OperatorLanguage();

// Command handlers; each returns the process exit code.
int CmdDump(QStringList args);
int CmdResave(QStringList args);
int CmdLanguageFiles(QStringList args);
// Every frame and page of a project as PNG files.
int CmdRender(QStringList args);
// power, time, brightness, schedule, params, network
int CmdControl(const QString& command, QStringList args);
int CmdSend(QStringList args);
int CmdExportUsb(QStringList args);
int CmdDiscover(QStringList args);
// Shows or sets a screen's link and card parameters.
int CmdScreen(QStringList args);
// Changes the password of the advanced card settings (read from stdin).
int CmdParamPassword(QStringList args);
// Edits one item of a project and writes the project back.
int CmdEdit(QStringList args);
// An animated GIF of a screen's programme as the sign plays it.
int CmdPreview(QStringList args);
// An empty project file.
int CmdNew(QStringList args);
// add / remove: groups, screens, pages, areas, items and clock fields.
int CmdStructure(const QString& command, QStringList args);

} // namespace quorlin::cli
