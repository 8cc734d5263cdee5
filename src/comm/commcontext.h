#pragma once

#include "usbfilestate.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quorlin {

// The link settings every controller operation receives: the working reply
// wait times (raised to 100 ms when below), the configured ones they return
// to, the colour threshold for picture conversion, the USB-file mode, and the
// clock the time commands read (tests and the command line can fix it).
struct CommContext {
    int ComWaitTime = 2000;
    int UdpWaitTime = 2000;
    int ConfiguredComWaitTime = 2000;
    int ConfiguredUdpWaitTime = 2000;
    int ColorSetValue = 64;
    // Settings file with the [ComPorts] section that maps port numbers to devices.
    QString SettingsFile;
    // When set, every serial command uses this device instead of the screen's
    // port number (the command line and the tests name pseudo-terminals so).
    QString SerialDevice;
    UsbFileState usb;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
};

// Where a serial command goes: a device path, the line speed and the
// controller address (-1 reaches every controller on the line).
struct SerialTarget {
    QString device;
    int baud = 38400;
    int address = 1;
};

// Where a network command goes: the local port the socket binds to and the
// controller's dotted IP address.
struct UdpTarget {
    int localPort = 11024;
    QString ip;
};

} // namespace quorlin
