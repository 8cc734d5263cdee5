/*
 * Builds a renderer context from a session and resolves picture paths against the folder that
 * holds the session's project file.
 */
#include "rendercontext.h"

#include <QDir>
#include <QFileInfo>

namespace quorlin {

RenderContext RenderContextOf(const Session& s) {
    RenderContext ctx;
    ctx.labels = &s.labels;
    ctx.Language = s.Language;
    ctx.DefaultGamma = s.settings.Gamma;
    if (!s.ProjectFile.isEmpty())
        ctx.ProjectFolder = QFileInfo(s.ProjectFile).absolutePath();
    return ctx;
}

QString ResolvePicturePath(const RenderContext& ctx, const QString& path) {
    // A path is returned unchanged when it is empty or absolute, or when no project file was set.
    if (path.isEmpty() || ctx.ProjectFolder.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir(ctx.ProjectFolder).filePath(path);
}

} // namespace quorlin
