/*
 * Stores and checks the password for the advanced settings as a salted SHA-256 digest iterated
 * kRounds times. It is kept in the settings file as "sha256i:salt:digest" in hex.
 * ReadParamPassword falls back to a digest of the default password whenever the stored value is
 * missing or malformed, so TryUnlock always compares against a salt and digest pair.
 */
#include "paramlock.h"

#include "lang/inifile.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace quorlin {
namespace {

constexpr int kRounds = 20000;
const QString kSection = QStringLiteral("Setting");
const QString kKey = QStringLiteral("ParamPasswordHash");
const QString kScheme = QStringLiteral("sha256i");

// Round one hashes salt plus password; each further round hashes the previous digest followed by
// salt and password again, 20000 hashes in all.
QByteArray Digest(const QByteArray& salt, const QString& password) {
    const QByteArray text = password.toUtf8();
    QByteArray d = QCryptographicHash::hash(salt + text, QCryptographicHash::Sha256);
    for (int i = 1; i < kRounds; ++i)
        d = QCryptographicHash::hash(d + salt + text, QCryptographicHash::Sha256);
    return d;
}

ParamPassword DefaultPassword() {
    const QByteArray salt("quorlin-default");
    return {salt, Digest(salt, QString::fromLatin1(kDefaultParamPassword))};
}

// Compares without stopping at the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    // Lengths are compared first; equal-length inputs then OR together every byte difference, so
    // the loop covers the whole array wherever they differ.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

ParamPassword ReadParamPassword(const QString& settingsFile) {
    const QString value = ReadProfileString(settingsFile, CodePage::Gbk, kSection, kKey).trimmed();
    const QStringList parts = value.split(QLatin1Char(':'));
    // Any value other than exactly three colon-separated parts starting with the scheme name falls
    // back to the default password.
    if (parts.size() != 3 || parts[0] != kScheme)
        return DefaultPassword();
    const QByteArray salt = QByteArray::fromHex(parts[1].toLatin1());
    const QByteArray digest = QByteArray::fromHex(parts[2].toLatin1());
    // A SHA-256 digest is 32 bytes; an empty salt or a digest of another length counts as
    // unreadable.
    if (salt.isEmpty() || digest.size() != 32)
        return DefaultPassword();
    return {salt, digest};
}

QString ParamPasswordSettingValue(const QString& password) {
    // Sixteen bytes from the system random generator give each written setting a fresh salt.
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return kScheme + QLatin1Char(':') + QString::fromLatin1(salt.toHex()) + QLatin1Char(':') +
           QString::fromLatin1(Digest(salt, password).toHex());
}

bool WriteParamPassword(const QString& settingsFile, const QString& password, QString* error) {
    return WriteProfileString(settingsFile, CodePage::Gbk, kSection, kKey,
                              ParamPasswordSettingValue(password), error);
}

UnlockAnswer TryUnlock(const ParamPassword& stored, const QString& typed) {
    // Empty input is answered before hashing, so it is never compared with the stored digest.
    if (typed.isEmpty())
        return UnlockAnswer::Empty;
    return SameBytes(Digest(stored.salt, typed), stored.digest) ? UnlockAnswer::Unlocked
                                                                : UnlockAnswer::Wrong;
}

} // namespace quorlin
