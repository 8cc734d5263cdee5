#pragma once

#include <QByteArray>
#include <QString>

namespace quorlin {

// The lock in front of the advanced card settings. The password is a
// setting: [Setting] ParamPasswordHash in the settings file holds a salted,
// iterated SHA-256 of it (never the password itself), written by
// `quorlin-cli param-password`. Without that key the password is "473".
// The typed text is compared exactly: case, blanks and all.

inline constexpr const char* kDefaultParamPassword = "473";

struct ParamPassword {
    QByteArray salt;
    QByteArray digest;
};

// The stored password, or the default when the key is missing or unreadable.
ParamPassword ReadParamPassword(const QString& settingsFile);
// The setting's value for `password` with a fresh salt ("sha256i:SALT:DIGEST", hex).
QString ParamPasswordSettingValue(const QString& password);
// Writes the setting; the previous file survives a failed write.
bool WriteParamPassword(const QString& settingsFile, const QString& password,
                        QString* error = nullptr);

enum class UnlockAnswer {
    Empty,    // nothing typed: the command ends quietly
    Unlocked, // the editor is shown
    Wrong,    // the password error message
};
UnlockAnswer TryUnlock(const ParamPassword& stored, const QString& typed);

} // namespace quorlin
