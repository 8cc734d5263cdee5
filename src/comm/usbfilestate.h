#pragma once

#include <QFile>
#include <QString>

#include <memory>

namespace quorlin {

// The serial protocol's USB-file mode: while it is on, transfers open no port
// and write every byte they would send on the line to one of two files.
class UsbFileState {
public:
    enum Target { PictureFile, ListFile };

    // `folder` receives "tuxiang.qnu" (pictures) and "liebiao.qnu" (list,
    // clock records, time command).
    void SetUsbFolder(const QString& folder);
    // On: creates or empties both files and opens them; false with `error`
    // when that fails (the mode stays off). Off: flushes and closes them.
    bool SetUsbMode(bool on, QString* error = nullptr);
    bool IsOn() const { return on_; }
    // Off when on; true when it was off already.
    bool Close(QString* error = nullptr) { return on_ ? SetUsbMode(false, error) : true; }

    void SetTarget(Target t) { target_ = t; }
    // Appends to the current target; false when the write failed.
    bool Write(const QByteArray& bytes);
    QString LastError() const { return error_; }

    QString PictureFilePath() const { return picturePath_; }
    QString ListFilePath() const { return listPath_; }

    ~UsbFileState();

private:
    bool on_ = false;
    Target target_ = PictureFile;
    QString picturePath_, listPath_, error_;
    std::unique_ptr<QFile> picture_, list_;
};

} // namespace quorlin
