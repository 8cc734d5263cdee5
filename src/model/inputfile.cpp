#include "inputfile.h"

#include "lang/ownlabels.h"

#include <QFileInfo>

namespace quorlin {

QString InputFileRefusal(const QString& path, int language, std::int64_t maxBytes) {
    const QFileInfo info(path);
    if (!info.exists())
        return OwnLabel(language, "cli.cannotRead").arg(path);
    // isFile() follows links, so a link to a pipe is refused too.
    if (!info.isFile() || info.size() > maxBytes)
        return OwnLabel(language, "guard.notRegularFile").arg(path).arg(maxBytes >> 20);
    return {};
}

} // namespace quorlin
