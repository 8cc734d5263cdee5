// Renders the application's SVG icon into the PNG sizes of the hicolor theme:
//   quorlin-makeicons SVG OUTDIR SIZE...  ->  OUTDIR/SIZExSIZE/apps/quorlin.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char* argv[]) {
    // Offscreen unless a platform is already set, so the tool runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: quorlin-makeicons SVG OUTDIR SIZE...\n", stderr);
        return 2;
    }
    // Sizes start at the fourth argument, after program, SVG and folder; a bad size stops the run,
    // but icons for earlier sizes stay written.
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "bad icon size %s\n", qPrintable(args[i]));
            return 2;
        }
        // A fresh reader per size with setScaledSize before read draws the SVG at that size rather
        // than scaling one picture.
        QImageReader reader(args[1]);
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        if (image.isNull()) {
            // Without the SVG image plugin nothing can be drawn.
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(reader.errorString()));
            return 1;
        }
        // Both %2 take the size: OUTDIR "out" and size 48 give "out/48x48/apps".
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(dir) || !image.save(dir + QStringLiteral("/quorlin.png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
