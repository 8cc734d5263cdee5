/*
 * Renders an animated GIF of one group's programme as a screen would play it, without opening any
 * link. It removes the options from the argument list, rejects bad or out-of-range values with
 * exit code 2, and then loads the project. It checks the group, screen and page against the loaded
 * project, with exit code 1 for a missing file, a load failure or an index the project lacks. A
 * Player is built from the group's play data with the clock held at --at, or at the current time,
 * and WritePlayerGif writes the frames while printing progress.
 */
#include "clicommon.h"

#include "comm/transmission.h"
#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/startup.h"
#include "play/gifwriter.h"
#include "play/playbuild.h"
#include "render/rendercontext.h"

#include <QFileInfo>

namespace quorlin::cli {
namespace {

const char kPreviewUsage[] =
    "usage: quorlin-cli preview PROJECT [--group G] [--screen S] [--page P] --seconds N\n"
    "                           --out FILE.gif [--at \"yyyy-MM-dd HH:mm:ss\"] [--scale K]\n"
    "  an animated GIF of the programme as the screen plays it (group, screen and\n"
    "  page 1-based; every page without --page), each LED pixel as K x K pixels";

// Prints the optional error, then the usage text, on the error stream, and returns the usage exit
// code 2 so that callers can write `return PreviewUsage(...)`.
int PreviewUsage(const QString& error) {
    if (!error.isEmpty())
        Err(error);
    Err(QString::fromLatin1(kPreviewUsage));
    return 2;
}

// Returns `fallback` when the option is absent (a null value), the parsed number when it parses,
// and nullopt when the text is not a number. A missing value is reported only through `ok`, which
// TakeOption sets.
std::optional<int> IntOption(QStringList& args, const QString& name, int fallback, bool* ok) {
    const QString v = TakeOption(args, name, {}, ok);
    if (v.isNull())
        return fallback;
    return ParseInt32(v.trimmed());
}

} // namespace

int CmdPreview(QStringList args) {
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        Out(QString::fromLatin1(kPreviewUsage));
        return 0;
    }
    // One flag is shared by every TakeOption call, so any option without its value fails the whole
    // command at the first check below.
    bool ok = true;
    const auto group = IntOption(args, QStringLiteral("--group"), 1, &ok);
    const auto screen = IntOption(args, QStringLiteral("--screen"), 1, &ok);
    // A page of 0 is the default and means every page; 1-based pages select one.
    const auto page = IntOption(args, QStringLiteral("--page"), 0, &ok);
    const auto seconds = IntOption(args, QStringLiteral("--seconds"), 0, &ok);
    const auto scale = IntOption(args, QStringLiteral("--scale"), 1, &ok);
    const QString out = TakeOption(args, QStringLiteral("--out"), {}, &ok);
    const QString atText = TakeOption(args, QStringLiteral("--at"), {}, &ok);
    if (!ok)
        return PreviewUsage(QStringLiteral("An option lacks its value."));
    // Each of these is nullopt only when its text was given but did not parse, so one bad number
    // refuses the command.
    if (!group || !screen || !page || !seconds || !scale)
        return PreviewUsage(QStringLiteral("--group, --screen, --page, --seconds and --scale take "
                                           "numbers."));
    if (const QString unknown = UnknownOption(args); !unknown.isEmpty())
        return PreviewUsage(OwnLabel(OperatorLanguage(), "cli.unknownOption").arg(unknown));
    // Once the options are removed, exactly the project path must remain; for example "a.qpr
    // b.qpr" is refused with Unexpected "b.qpr".
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        return PreviewUsage(args.isEmpty() ? QStringLiteral("Name the project file.")
                                           : QStringLiteral("Unexpected \"%1\".").arg(args.last()));
    if (out.isEmpty())
        return PreviewUsage(QStringLiteral("Name the GIF file with --out."));
    // The preview is an animation: a file named for another format would
    // hold a GIF under the wrong name.
    if (QFileInfo(out).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) != 0)
        return PreviewUsage(OwnLabel(OperatorLanguage(), "cli.previewNotGif").arg(out));
    // These bounds are checked before the project is read, so an out-of-range request never costs
    // a load.
    if (*seconds < 1 || *seconds > 3600)
        return PreviewUsage(QStringLiteral("--seconds takes 1 to 3600."));
    if (*scale < 1 || *scale > 32)
        return PreviewUsage(QStringLiteral("--scale takes 1 to 32."));
    // The time defaults to now. An --at text must match the format exactly, or the command stops
    // with code 2.
    QDateTime at = QDateTime::currentDateTime();
    if (!atText.isEmpty()) {
        at = QDateTime::fromString(atText, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!at.isValid())
            return PreviewUsage(
                QStringLiteral("--at takes \"yyyy-MM-dd HH:mm:ss\", not \"%1\".").arg(atText));
    }

    Session s = MakeSession();
    if (!QFileInfo(args[0]).isFile()) {
        Err(QStringLiteral("No project file \"%1\".").arg(args[0]));
        return 1;
    }
    s.ProjectFile = QFileInfo(args[0]).absoluteFilePath();
    SilentDialogs dialogs;
    if (!LoadProject(s, dialogs)) {
        Err(dialogs.messages.join(QLatin1Char('\n')));
        return 1;
    }
    // Group and screen are 1-based on the command line and 0-based in the project, hence the `- 1`
    // used when indexing.
    if (*group < 1 || *group > s.project.groups.size()) {
        Err(QStringLiteral("The project has no group %1.").arg(*group));
        return 1;
    }
    const TGroupParam& g = s.project.groups[*group - 1];
    // The screen is checked only when the group has screens; in a group with none, any --screen
    // value passes here.
    if (g.ScrCount() > 0 && (*screen < 1 || *screen > g.ScrCount())) {
        Err(QStringLiteral("The project has no screen %1 in group %2.").arg(*screen).arg(*group));
        return 1;
    }
    // Page 0 is allowed because it means all pages; a group with 3 pages accepts 0 to 3.
    if (*page < 0 || *page > g.PageCount()) {
        Err(QStringLiteral("Group %1 has no page %2.").arg(*group).arg(*page));
        return 1;
    }
    RenderContext rc = RenderContextOf(s);
    // The render clock is fixed at `at`, the same time the Player is given, so clock fields and
    // timers are drawn as of that moment and not as of the moment each frame is made.
    rc.Now = [at] { return at; };
    Out(QStringLiteral("rendering group %1 screen %2 as of %3")
            .arg(*group)
            .arg(*screen)
            .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    Player player(BuildPlayData(s, rc, *group - 1, *screen - 1, s.settings.ColorSetValue), at);
    for (const QString& p : player.Problems())
        Err(p);
    // An empty play size stops the command before any file is created.
    if (player.Size().isEmpty()) {
        Err(QStringLiteral("Group %1 has nothing to play.").arg(*group));
        return 1;
    }
    // The filter takes the 0-based page, so --page 2 plays only pages[1].
    if (*page > 0)
        player.SetPageFilter(*page - 1);
    // The callback prints each finished frame as "frame done/all" while the GIF is written.
    const GifResult r = WritePlayerGif(player, out, *seconds, *scale, [](int done, int all) {
        Out(QStringLiteral("frame %1/%2").arg(done).arg(all));
    });
    if (!r.ok) {
        Err(QStringLiteral("Cannot write \"%1\": %2").arg(out, r.error));
        return 1;
    }
    // The reported size is the LED size times the scale; a 128 x 32 screen at --scale 4 gives 512
    // x 128.
    Out(QStringLiteral("%1: %2 x %3, %4 frames, %5 s")
            .arg(out)
            .arg(player.Size().width() * *scale)
            .arg(player.Size().height() * *scale)
            .arg(r.frames)
            .arg(*seconds));
    return 0;
}

} // namespace quorlin::cli
