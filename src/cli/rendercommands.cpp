/*
 * Renders every page of a project, or of one group, into PNG files in an output directory. Each
 * frame of each item becomes one file, named by its 1-based group, page, area, item and frame.
 * Each page also becomes one composite file, built by painting every area at its position. An area
 * shows its first item's first frame with the clock fields drawn over it. Frame counts come from
 * BudgetedFrameCount, which may cut an item's frames and says so. The clock is the current one
 * unless --at fixes it.
 */
#include "clicommon.h"

#include "lang/genformfun.h"
#include "model/startup.h"
#include "render/renderitem.h"
#include "render/workbudget.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace quorlin::cli {
namespace {

// Without a valid `at` (no --at given), the context keeps the clock that RenderContextOf set;
// otherwise every render reads the fixed time.
RenderContext ContextOf(const Session& s, const QDateTime& at) {
    RenderContext ctx = RenderContextOf(s);
    if (at.isValid())
        ctx.Now = [at] { return at; };
    return ctx;
}

// Writes the image as PNG and prints its path; `count` rises only for a file that was actually
// written.
bool Save(const QImage& img, const QString& path, int& count) {
    if (!img.save(path, "PNG")) {
        Err(QStringLiteral("Cannot write \"%1\".").arg(path));
        return false;
    }
    Out(path);
    ++count;
    return true;
}

} // namespace

int CmdRender(QStringList args) {
    bool ok = true;
    const QString outDir = TakeOption(args, QStringLiteral("--out"), {}, &ok);
    const QString groupText = TakeOption(args, QStringLiteral("--group"), {}, &ok);
    const QString atText = TakeOption(args, QStringLiteral("--at"), {}, &ok);
    // Missing values, a missing --out and any extra or absent project path all give the same usage
    // line and exit code 2.
    if (!ok || outDir.isEmpty() || args.size() != 1) {
        Err(QStringLiteral("usage: quorlin-cli render PROJECT --out DIR [--group N] [--at "
                           "\"yyyy-MM-dd HH:mm:ss\"]"));
        return 2;
    }
    QDateTime at;
    if (!atText.isEmpty()) {
        at = QDateTime::fromString(atText, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!at.isValid()) {
            Err(QStringLiteral("--at takes \"yyyy-MM-dd HH:mm:ss\", not \"%1\".").arg(atText));
            return 2;
        }
    }
    Session s = MakeSession();
    QString messages;
    const bool loaded = LoadNamedProject(s, args[0], &messages);
    if (!messages.isEmpty())
        Err(messages);
    if (!loaded)
        return 1;
    // With no groups, `last` is -1, so the loop writes nothing and reports 0 pictures.
    int first = 0, last = static_cast<int>(s.project.groups.size()) - 1;
    if (!groupText.isEmpty()) {
        const std::optional<int> g = ParseInt32(groupText);
        // --group is 1-based and must name an existing group; text that does not parse is refused
        // the same way.
        if (!g || *g < 1 || *g > s.project.groups.size()) {
            Err(QStringLiteral("The project has no group %1.").arg(groupText));
            return 1;
        }
        first = last = *g - 1;
    }
    if (!QDir().mkpath(outDir)) {
        Err(QStringLiteral("Cannot create \"%1\".").arg(outDir));
        return 1;
    }
    const QDir dir(outDir);
    const RenderContext ctx = ContextOf(s, at);
    int count = 0;
    for (int gi = first; gi <= last; ++gi) {
        const TGroupParam& g = s.project.groups[gi];
        for (int pi = 0; pi < g.PageCount(); ++pi) {
            const TPageParam& p = g.pages[pi];
            // The page canvas is blank at the group's size, and each area is painted onto it at
            // (Left, Top).
            QImage page = RenderBlankArea(g.width, g.height);
            QPainter painter(&page);
            for (int ai = 0; ai < p.itemscrcount(); ++ai) {
                const TItemScrParam& a = p.areas[ai];
                // The area picture stays blank when the area has no items or its first item has no
                // frames.
                QImage areaPicture = RenderBlankArea(a.Width, a.Height);
                for (int ii = 0; ii < a.itemcount(); ++ii) {
                    const TItemParam& item = a.items[ii];
                    QString cut;
                    // When the budget cuts an item's frames, `cut` carries the notice, which is
                    // printed before that item's frames are written.
                    const int frames = BudgetedFrameCount(ctx, g, p, a, item, &cut);
                    if (!cut.isEmpty())
                        Out(cut);
                    for (int f = 0; f < frames; ++f) {
                        QImage frame = RenderItemFrame(ctx, g, p, a, item, f);
                        // The first frame of the first item carries the clocks, as sent.
                        if (ii == 0 && f == 0) {
                            DrawClockFieldsOver(ctx, g, p, a, item, true, &frame);
                            areaPicture = frame;
                        }
                        // For example, group 1, page 2, area 1, item 3, frame 4 gives
                        // "g1-p2-a1-i3-f4.png".
                        const QString name = QStringLiteral("g%1-p%2-a%3-i%4-f%5.png")
                                                 .arg(gi + 1)
                                                 .arg(pi + 1)
                                                 .arg(ai + 1)
                                                 .arg(ii + 1)
                                                 .arg(f + 1);
                        // A failed write stops the whole command with code 1; files already
                        // written stay in the directory.
                        if (!Save(frame, dir.filePath(name), count))
                            return 1;
                    }
                }
                painter.drawImage(a.Left, a.Top, areaPicture);
            }
            // The painter is ended before the page is saved, so all painting on the image is
            // finished first.
            painter.end();
            if (!Save(page, dir.filePath(QStringLiteral("g%1-p%2.png").arg(gi + 1).arg(pi + 1)),
                      count))
                return 1;
        }
    }
    Out(QStringLiteral("%1 pictures written to %2").arg(count).arg(outDir));
    return 0;
}

} // namespace quorlin::cli
