/*
 * Keeps an INI file as a list of parsed lines that retain their original bytes, so rewriting one
 * value reproduces every other line unchanged. SetText or Load fills the lines, and ParseLine
 * classifies each one as a section header, a key line or anything else. Lookups go through a
 * lazily built index of line numbers; every change clears indexed_, so the next lookup rebuilds
 * it. ReadProfileString and WriteProfileString wrap one load, one access and, for writes, one
 * save.
 */
#include "inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quorlin {
namespace {

// Strips only spaces and tabs; other whitespace stays part of the name or value.
QByteArray TrimBlanks(const QByteArray& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.mid(b, e - b);
}

} // namespace

IniDocument::Line IniDocument::ParseLine(const QByteArray& raw) {
    Line line;
    line.raw = raw;
    const QByteArray t = TrimBlanks(raw);
    // A header without a closing bracket still counts, with its name running to the end of the
    // line.
    if (t.startsWith('[')) {
        const qsizetype close = t.indexOf(']');
        line.isSection = true;
        line.section = TrimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
        return line;
    }
    if (t.startsWith(';'))
        return line;
    // The '=' is searched for in the raw line so that valueStart is an offset into raw. A line
    // with no '=', or starting with one, stays a plain line, and so does "  =x" once its key trims
    // to nothing.
    const qsizetype eq = raw.indexOf('=');
    if (eq <= 0)
        return line;
    line.key = TrimBlanks(raw.left(eq));
    if (line.key.isEmpty())
        return line;
    line.valueStart = eq + 1;
    return line;
}

void IniDocument::SetText(const QByteArray& bytes) {
    lines_.clear();
    indexed_ = false;
    QByteArray data = bytes;
    // A UTF-8 byte-order mark left by an editor would glue itself to the first name.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    qsizetype pos = 0;
    // A final line break adds no empty line, because the loop stops once pos reaches the end.
    while (pos < data.size()) {
        qsizetype nl = data.indexOf('\n', pos);
        if (nl < 0)
            nl = data.size();
        QByteArray raw = data.mid(pos, nl - pos);
        if (raw.endsWith('\r'))
            raw.chop(1);
        lines_.append(ParseLine(raw));
        pos = nl + 1;
    }
}

QByteArray IniDocument::ToBytes() const {
    QByteArray out;
    for (const Line& l : lines_) {
        out += l.raw;
        // Every line, the last included, ends in CRLF, so "a\nb" is written back as "a\r\nb\r\n".
        out += "\r\n";
    }
    return out;
}

bool IniDocument::Load(const QString& path, QString* error) {
    lines_.clear();
    indexed_ = false;
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    // A device or pipe named in place of the file would be read forever.
    if (!info.isFile() || info.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("not a regular file of at most %1 MB").arg(kMaxFileBytes >> 20);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("not a regular file of at most %1 MB").arg(kMaxFileBytes >> 20);
        return false;
    }
    SetText(bytes);
    return true;
}

bool IniDocument::Save(const QString& path, QString* error) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = ToBytes();
    // On a short write or a failed commit the target file is left as it was.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

// Key and section names are ASCII in every file we read; they match the way
// the profile functions match them, without regard to case.
void IniDocument::BuildIndex() const {
    sectionIndex_.clear();
    keyIndex_.clear();
    qsizetype section = -1;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.isSection) {
            section = i;
            // The first section of a name wins, as the profile functions read it.
            const QByteArray name = l.section.toLower();
            if (!sectionIndex_.contains(name))
                sectionIndex_.insert(name, i);
            continue;
        }
        if (l.valueStart < 0)
            continue;
        // The index key is the header's line number, a NUL and the lowered key name, for example
        // "4\0name". Keys before any header go under -1, and keys under a later duplicate header
        // go under that header's line; FindSection returns neither, so lookups never reach them.
        QByteArray k = QByteArray::number(section);
        k += '\0';
        k += l.key.toLower();
        if (!keyIndex_.contains(k))
            keyIndex_.insert(k, i);
    }
    indexed_ = true;
}

qsizetype IniDocument::FindSection(const QByteArray& section) const {
    if (!indexed_)
        BuildIndex();
    return sectionIndex_.value(section.toLower(), -1);
}

qsizetype IniDocument::FindKey(qsizetype sectionLine, const QByteArray& key) const {
    if (!indexed_)
        BuildIndex();
    QByteArray k = QByteArray::number(sectionLine);
    k += '\0';
    k += key.toLower();
    return keyIndex_.value(k, -1);
}

bool IniDocument::Contains(const QString& section, const QString& key) const {
    const qsizetype s = FindSection(section.toLatin1());
    return s >= 0 && FindKey(s, key.toLatin1()) >= 0;
}

QString IniDocument::Value(const QString& section, const QString& key,
                           const QString& defaultValue) const {
    const qsizetype s = FindSection(section.toLatin1());
    if (s < 0)
        return defaultValue;
    const qsizetype k = FindKey(s, key.toLatin1());
    if (k < 0)
        return defaultValue;
    const Line& l = lines_[k];
    // The value is the raw bytes after '=', surrounding blanks included, decoded in the document's
    // code page.
    return DecodeCodePage(l.raw.mid(l.valueStart), cp_);
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
    const QByteArray sec = section.toLatin1();
    const QByteArray k = key.toLatin1();
    // A value cannot span lines in this format.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray raw = k + '=' + EncodeCodePage(flat, cp_);
    qsizetype s = FindSection(sec);
    // Both lookups run before indexed_ is cleared, while the line numbers they return still match
    // lines_.
    const qsizetype existing = s < 0 ? -1 : FindKey(s, k);
    indexed_ = false;
    // A missing section is appended at the end of the file, the header first and then the key.
    if (s < 0) {
        lines_.append(ParseLine('[' + sec + ']'));
        lines_.append(ParseLine(raw));
        return;
    }
    // An existing line keeps everything up to valueStart, including its key spelling and the
    // blanks around '='. For example, "  Name = x" becomes "  Name =" followed by the new encoded
    // value.
    if (existing >= 0) {
        // Keep the key as the file spells it.
        lines_[existing] = ParseLine(lines_[existing].raw.left(lines_[existing].valueStart) +
                                     raw.mid(k.size() + 1));
        return;
    }
    // Append after the last non-blank line of the section.
    qsizetype insertAt = s + 1;
    for (qsizetype i = s + 1; i < lines_.size() && !lines_[i].isSection; ++i)
        if (!TrimBlanks(lines_[i].raw).isEmpty())
            insertAt = i + 1;
    lines_.insert(insertAt, ParseLine(raw));
}

QString ReadProfileString(const QString& path, CodePage cp, const QString& section,
                          const QString& key, const QString& defaultValue) {
    IniDocument doc(cp);
    // A load failure returns the default, just as a missing key does.
    if (!doc.Load(path))
        return defaultValue;
    return doc.Value(section, key, defaultValue);
}

bool WriteProfileString(const QString& path, CodePage cp, const QString& section,
                        const QString& key, const QString& value, QString* error) {
    IniDocument doc(cp);
    // The file is loaded first so that every other line survives; a load error stops before
    // anything is written.
    if (!doc.Load(path, error))
        return false;
    doc.SetValue(section, key, value);
    return doc.Save(path, error);
}

} // namespace quorlin
