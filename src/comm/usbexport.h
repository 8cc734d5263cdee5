#pragma once

#include "transmission.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorlin {

// Writing the current screen's programme to a removable disk: the ordinary
// send with the serial protocol's USB-file mode on, so that "tuxiang.qnu"
// (pictures) and "liebiao.qnu" (clock sets, list, clock command) hold every
// byte the serial line would carry; "set.qnu" holds the controller
// parameters and brightness when the screen asks for them.

// A mounted file system on a removable or USB-attached block device.
struct RemovableDrive {
    QString mountPoint;
    QString device; // the mount source, e.g. /dev/sdb1
    QString disk;   // the whole disk's name under /sys/block, e.g. sdb
};

// Where the drive search reads the kernel's view; tests point it at a tree of
// their own.
struct DriveProbeRoots {
    QString sysRoot = QStringLiteral("/sys");
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
};

// The writable mounts (in mount-table order, one per device) whose disk is
// marked removable or hangs below a USB controller.
QList<RemovableDrive> FindRemovableDrives(const DriveProbeRoots& roots = {});

// The title of the folder dialog the front end shows.
QString UsbFolderDialogTitle();

// Asked for the folder when there is no removable drive or more than one;
// `preset` is the last removable drive found (empty when none). nullopt or
// an empty text cancels the export.
using FolderChooser = std::function<std::optional<QString>(const QString& preset)>;

struct UsbExportOptions {
    // When set, the export goes into this folder without a drive search.
    QString folder;
    FolderChooser chooseFolder;
    DriveProbeRoots roots;
    // The fine adjustment of the clock command, in seconds.
    int clockAdjustSeconds = 0;
};

struct UsbExportOutcome {
    enum class Stop {
        NoGroup,         // nothing to export (ran false)
        NoScreen,        // the group has no screen
        Refused,         // the group may not be sent; its message went out
        Cancelled,       // no folder chosen; nothing was touched
        FilesNotCreated, // the stream files could not be created
        WriteFailed,     // a disk error; `error` says which
        SendFailed,      // the send failed; the files hold what was written
        Done,
    };
    bool ran = false;
    Stop stop = Stop::NoGroup;
    int code = 0;      // the send's result
    int clockCode = 0; // the clock command's result
    QString folder;    // ends with "/"
    bool parameterFileWritten = false;
    QString status; // the last status text
    QString error;  // the disk error, when there was one
    bool ok() const { return stop == Stop::Done; }
};

// Exports the current screen of the current group (the first screen when none
// is current). The stream files are created empty, written, flushed and
// closed on every path; an old "set.qnu" is deleted once the clock command is
// written, and written anew only after a successful send of a screen whose
// SaveToUSB is 1. env.sendStatus is emptied first and gets the failure line.
UsbExportOutcome ExportToUsb(SendEnv& env, const UsbExportOptions& options);

} // namespace quorlin
