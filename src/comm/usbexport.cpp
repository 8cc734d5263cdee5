/*
 * Writes the current screen's send into a folder, usually the mount point of a removable drive,
 * instead of sending it to a controller. FindRemovableDrives reads a mountinfo-format file and
 * sysfs under the probe roots and lists writable mounts on disks that are removable or attached
 * over USB. ExportToUsb takes the folder from that list or from the chooseFolder callback and
 * switches ctx.usb into file mode. It then runs SendScreen and SetScreenTime and replaces the
 * parameter file, and it folds the result of closing the files into the UsbExportOutcome.
 */
#include "usbexport.h"

#include "comsenddata.h"
#include "controlcommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace quorlin {
namespace {

const QString& UsbLabel(const Session& s, Lan table, int i) {
    return s.labels.Text(table, i);
}

void TellUsb(const SendEnv& env, const QString& text) {
    // The status callback is optional; without it the text is only kept in the outcome.
    if (env.status)
        env.status(text);
}

// Mount points escape blanks, tabs, newlines and backslashes as \ooo.
QString UnescapeMountField(const QString& field) {
    QByteArray out;
    const QByteArray in = field.toUtf8();
    // The field is worked on as UTF-8 bytes, so escaped bytes rebuild multibyte names;
    // "My\040Disk" becomes "My Disk".
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size()) {
            bool ok = false;
            const int code = in.mid(i + 1, 3).toInt(&ok, 8);
            // Three octal digits can reach 511; values above 255 and non-octal text are copied
            // literally.
            if (ok && code < 256) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

QString ReadTrimmed(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.read(64)).trimmed();
}

// The whole disk a block device "major:minor" belongs to, by its sysfs entry;
// the mount source's name when the number is not listed.
QString DiskOf(const QString& sysRoot, const QString& majorMinor, const QString& source) {
    // canonicalFilePath follows the sysfs symlink for "8:1" to the device directory, and gives an
    // empty string when the entry is missing.
    QString dir =
        QFileInfo(sysRoot + QStringLiteral("/dev/block/") + majorMinor).canonicalFilePath();
    if (dir.isEmpty() && source.startsWith(QLatin1String("/dev/")))
        dir = QFileInfo(sysRoot + QStringLiteral("/class/block/") + QFileInfo(source).fileName())
                  .canonicalFilePath();
    if (dir.isEmpty())
        return {};
    // A partition directory holds a "partition" file and sits inside its disk's directory, so
    // .../sda/sda1 becomes sda.
    if (QFileInfo::exists(dir + QStringLiteral("/partition")))
        dir = QFileInfo(dir).path();
    return QFileInfo(dir).fileName();
}

bool IsRemovableDisk(const QString& sysRoot, const QString& disk) {
    const QString entry = sysRoot + QStringLiteral("/block/") + disk;
    if (ReadTrimmed(entry + QStringLiteral("/removable")) == QLatin1String("1"))
        return true;
    // Card readers and USB disks often call themselves fixed; the bus tells.
    const auto onUsb = [](const QString& path) {
        // The resolved sysfs path names a USB bus element when the disk hangs off USB.
        return QFileInfo(path).canonicalFilePath().contains(QLatin1String("/usb"));
    };
    return onUsb(entry) || onUsb(entry + QStringLiteral("/device"));
}

// Switches the USB-file mode off on every path, also when the send throws.
class UsbModeScope {
public:
    explicit UsbModeScope(SendEnv& env) : env_(env) {}
    ~UsbModeScope() { Close(nullptr); }
    UsbModeScope(const UsbModeScope&) = delete;
    UsbModeScope& operator=(const UsbModeScope&) = delete;

    // False with the error when the last bytes could not be written out.
    bool Close(QString* error) { return env_.comm.usb.Close(error); }

private:
    SendEnv& env_;
};

// 18-byte parameter block | brightness (low 8 bits)
bool WriteParameterFile(const QString& path, const TScrParam& screen, QString* error) {
    QByteArray bytes = BuildParamBlock(screen.CardParam);
    // The file is 19 bytes: the parameter block plus one brightness byte.
    bytes.append(static_cast<char>(screen.SendParam.scrSetLight & 0xFF));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
        !f.flush()) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    // Closing can still fail while writing buffered bytes, so the error is checked again
    // afterwards.
    f.close();
    if (f.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

} // namespace

QList<RemovableDrive> FindRemovableDrives(const DriveProbeRoots& roots) {
    QFile f(roots.mountInfo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = f.readAll().split('\n');
    QList<RemovableDrive> drives;
    QSet<QString> seen;
    for (const QByteArray& line : lines) {
        // id parent major:minor root mount-point options [optional...] - type source super
        const QStringList fields =
            QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The search starts at field 6 because optional fields follow the six fixed ones; the type
        // and the source must follow the separator.
        const qsizetype dash = fields.indexOf(QStringLiteral("-"), 6);
        if (fields.size() < 6 || dash < 0 || dash + 2 >= fields.size())
            continue;
        const QString majorMinor = fields[2];
        // Mounts whose major number is 0 have no block device behind them. A device mounted at
        // several points is listed only once, at its first mount.
        if (majorMinor.section(QLatin1Char(':'), 0, 0).toInt() == 0 || seen.contains(majorMinor))
            continue;
        // Read-only mounts are skipped because nothing could be written there.
        if (fields[5].split(QLatin1Char(',')).contains(QStringLiteral("ro")))
            continue;
        const QString source = UnescapeMountField(fields[dash + 2]);
        const QString disk = DiskOf(roots.sysRoot, majorMinor, source);
        if (disk.isEmpty() || !IsRemovableDisk(roots.sysRoot, disk))
            continue;
        seen.insert(majorMinor);
        // The mount point is unescaped as well, so paths with blanks can be opened.
        drives.append({UnescapeMountField(fields[4]), source, disk});
    }
    return drives;
}

QString UsbFolderDialogTitle() {
    return QString::fromUtf16(u"请指定文件夹");
}

UsbExportOutcome ExportToUsb(SendEnv& env, const UsbExportOptions& options) {
    UsbExportOutcome out;
    Session& s = env.session;
    env.sendStatus.clear();
    TGroupParam* g = s.CurrentGroup();
    if (!g)
        return out;
    // ran is set as soon as a group exists, even when a later step stops the export.
    out.ran = true;
    // A group with screens but no selected screen falls back to its first screen.
    if (g->ScrCount() > 0 && s.cursor.CurScreen < 0)
        s.cursor.CurScreen = 0;
    const int group = s.cursor.CurGroup;
    const int screen = s.cursor.CurScreen;
    const TScrParam* scr = g->screens.at(screen);
    // Without a screen the send could only fail; nothing is written then.
    if (!scr) {
        out.stop = UsbExportOutcome::Stop::NoScreen;
        out.code = -1;
        out.status = UsbLabel(s, Lan::LanShowMessageStr2, 2);
        TellUsb(env, out.status);
        return out;
    }
    // A refusal sets no status here; any message is left to CheckGroupForSend.
    if (CheckGroupForSend(env, group, screen) < 0) {
        out.stop = UsbExportOutcome::Stop::Refused;
        out.code = -1;
        return out;
    }
    if (env.applyPendingEdits)
        env.applyPendingEdits();

    QString folder = options.folder;
    if (folder.isEmpty()) {
        const QList<RemovableDrive> drives = FindRemovableDrives(options.roots);
        // A single drive is used without asking. With none or several, the callback is offered the
        // last listed drive; if there is no callback or the answer is empty, the export counts as
        // cancelled.
        if (drives.size() == 1) {
            folder = drives.front().mountPoint;
        } else {
            const QString preset = drives.isEmpty() ? QString() : drives.back().mountPoint;
            const std::optional<QString> chosen =
                options.chooseFolder ? options.chooseFolder(preset) : std::nullopt;
            if (!chosen || chosen->isEmpty()) {
                out.stop = UsbExportOutcome::Stop::Cancelled;
                return out;
            }
            folder = *chosen;
        }
    }
    // The trailing slash is needed because the parameter file name is appended to the folder
    // directly.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    out.folder = folder;

    CommContext& ctx = env.comm;
    // The scope is created before SetUsbMode, so the failed-switch return also goes through Close.
    UsbModeScope usbMode(env);
    ctx.usb.SetUsbFolder(folder);
    if (!ctx.usb.SetUsbMode(true, &out.error)) {
        out.stop = UsbExportOutcome::Stop::FilesNotCreated;
        out.code = kUsbWriteFailed;
        out.status = UsbLabel(s, Lan::LanShowMessageStr2, 2);
        TellUsb(env, out.status);
        return out;
    }

    // The send, the clock command and the parameter file; the files are
    // closed below whatever this leaves them in.
    const auto run = [&] {
        TellUsb(env, UsbLabel(s, Lan::LanShowMessageStr0, 1));
        out.code = SendScreen(env, group, screen);
        out.status = out.code < 0 ? UsbLabel(s, Lan::LanShowMessageStr2, 2)
                                  : UsbLabel(s, Lan::LanShowMessageStr1, 2);
        TellUsb(env, out.status);
        // A write failure ends the run before the clock command. A send that failed in any other
        // way still goes on to the clock command.
        if (out.code == kUsbWriteFailed) {
            out.stop = UsbExportOutcome::Stop::WriteFailed;
            out.error = ctx.usb.LastError();
            return;
        }

        const CommandOutcome clock = SetScreenTime(s, ctx, options.clockAdjustSeconds, env.status);
        out.clockCode = clock.code;
        if (clock.code == kUsbWriteFailed) {
            out.stop = UsbExportOutcome::Stop::WriteFailed;
            out.error = ctx.usb.LastError();
            out.status = clock.status;
            return;
        }
        // The clock's own text would hide a failed send.
        if (out.code < 0)
            TellUsb(env, out.status);
        else
            out.status = clock.status;

        const QString parameterFile = folder + QStringLiteral("set.qnu");
        // An old parameter file is removed first, so a failed send or SaveToUSB being off leaves
        // no stale file behind.
        if (QFileInfo::exists(parameterFile) && !QFile::remove(parameterFile)) {
            out.stop = UsbExportOutcome::Stop::WriteFailed;
            out.error = QStringLiteral("%1: cannot be deleted")
                            .arg(QDir::toNativeSeparators(parameterFile));
            return;
        }
        if (out.code < 0) {
            out.stop = UsbExportOutcome::Stop::SendFailed;
            return;
        }
        if (scr->SendParam.SaveToUSB == 1) {
            if (!WriteParameterFile(parameterFile, *scr, &out.error)) {
                out.stop = UsbExportOutcome::Stop::WriteFailed;
                return;
            }
            out.parameterFileWritten = true;
        }
        out.stop = UsbExportOutcome::Stop::Done;
    };
    run();

    QString closeError;
    // A close error is taken only when no earlier error was recorded, so the first error stays; it
    // also turns Done or SendFailed into WriteFailed.
    if (!usbMode.Close(&closeError) && out.error.isEmpty()) {
        out.error = closeError;
        out.stop = UsbExportOutcome::Stop::WriteFailed;
    }
    // When the send itself succeeded but writing failed, the success text is replaced by the
    // failure label; after a failed send that label has already been shown.
    if (out.stop == UsbExportOutcome::Stop::WriteFailed && out.code >= 0) {
        out.status = UsbLabel(s, Lan::LanShowMessageStr2, 2);
        TellUsb(env, out.status);
    }
    return out;
}

} // namespace quorlin
