#pragma once

#include "lang/labeltables.h"
#include "model/session.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>

namespace quorlin {

// What the renderers need besides the records they draw: the label tables of
// the current language (default face and size, weekday names), the language
// number (Traditional Chinese clock texts), the default gamma of new picture
// items, and the clock that clock fields show (the command line and the tests
// fix it).
struct RenderContext {
    const LabelTables* labels = nullptr;
    int Language = 0;
    QString DefaultGamma = QStringLiteral("1");
    // Folder of the project file; picture paths written relative to it (as an
    // example project ships them) are found there.
    QString ProjectFolder;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // Set from another thread to stop a long rendering (an animation decoded
    // up to a late frame) between two frames; the send's cancel flag.
    const std::atomic<bool>* Cancel = nullptr;
};

// The context of a session: its label tables, language, default gamma and
// project folder, with the system clock.
RenderContext RenderContextOf(const Session& s);

// A picture path as the renderer opens it: absolute paths as they are,
// relative ones against the project folder.
QString ResolvePicturePath(const RenderContext& ctx, const QString& path);

} // namespace quorlin
