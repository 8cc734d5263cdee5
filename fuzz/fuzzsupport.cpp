/*
 * Builds the fuzz targets' shared offscreen application and temporary folder once per process,
 * through function-local statics, and writes inputs into that folder for code that reads them by
 * path.
 */
#include "fuzzsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace quorlin::fuzz {

void InitGui(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own warnings about damaged pictures would flood the fuzzer's output.
    qputenv("QT_LOGGING_RULES", "*=false");
    // Static, so the application outlives this call and a second call builds no other.
    static QGuiApplication app(*argc, *argv);
}

QString ScratchFolder() {
    static QTemporaryDir dir;
    return dir.path();
}

QString WriteScratch(const QString& name, const QByteArray& bytes) {
    const QString path = ScratchFolder() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

} // namespace quorlin::fuzz
