/*
 * Implements the two-file USB mode. SetUsbFolder builds both paths by plain concatenation, so the
 * folder must end with a separator and must be set before the mode is switched on.
 * SetUsbMode(true) truncates and opens both files unbuffered. Write appends to whichever file
 * target_ names. SetUsbMode(false) or the destructor flushes and closes them. error_ gathers
 * failure text, keeping the first message a close produces.
 */
#include "usbfilestate.h"

#include <QDir>

namespace quorlin {

namespace {

// Flushes and closes; false with the file's error text when the last bytes
// could not be written out.
bool CloseFile(std::unique_ptr<QFile>& file, QString* error) {
    if (!file)
        return true;
    bool ok = file->flush();
    if (!ok && error && error->isEmpty())
        *error = file->errorString();
    file->close();
    // close() can surface an error that flush missed. The ok guard stops a flush failure that was
    // already recorded from being overwritten.
    if (file->error() != QFileDevice::NoError && ok) {
        ok = false;
        if (error && error->isEmpty())
            *error = file->errorString();
    }
    file.reset();
    return ok;
}

std::unique_ptr<QFile> CreateFile(const QString& path, QString* error) {
    auto file = std::make_unique<QFile>(path);
    // Unbuffered, so that a full or pulled stick fails the write that hit it.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (error)
            *error =
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file->errorString());
        return nullptr;
    }
    return file;
}

} // namespace

void UsbFileState::SetUsbFolder(const QString& folder) {
    picturePath_ = folder + QStringLiteral("tuxiang.qnu");
    listPath_ = folder + QStringLiteral("liebiao.qnu");
}

bool UsbFileState::SetUsbMode(bool on, QString* error) {
    error_.clear();
    if (!on) {
        // a and b are computed separately, so the list file is still closed when the picture file
        // failed.
        const bool a = CloseFile(picture_, &error_);
        const bool b = CloseFile(list_, &error_);
        on_ = false;
        if (error)
            *error = error_;
        return a && b;
    }
    // Switching on again starts both files anew.
    CloseFile(picture_, nullptr);
    CloseFile(list_, nullptr);
    on_ = false;
    picture_ = CreateFile(picturePath_, &error_);
    // The list file is tried only after the picture file opened, so error_ names the file that
    // actually failed.
    if (picture_)
        list_ = CreateFile(listPath_, &error_);
    if (!picture_ || !list_) {
        CloseFile(picture_, nullptr);
        CloseFile(list_, nullptr);
        if (error)
            *error = error_;
        return false;
    }
    // Every new session starts writing to the picture file.
    target_ = PictureFile;
    on_ = true;
    return true;
}

bool UsbFileState::Write(const QByteArray& bytes) {
    // When the mode is off both pointers are null, so either target leads to the "off" error.
    QFile* file = target_ == PictureFile ? picture_.get() : list_.get();
    if (!on_ || !file) {
        error_ = QStringLiteral("USB file mode is off");
        return false;
    }
    if (file->write(bytes) != bytes.size()) {
        error_ = file->errorString();
        return false;
    }
    return true;
}

UsbFileState::~UsbFileState() {
    CloseFile(picture_, nullptr);
    CloseFile(list_, nullptr);
}

} // namespace quorlin
