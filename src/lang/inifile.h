#pragma once

#include "codepage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace quorlin {

// An INI file with Windows profile semantics: section and key names match
// without regard to case, a missing file or key gives the default, values are
// 8-bit text in one code page, and writing a key keeps every other line of the
// file as it was. Values are taken as they stand between '=' and the end of the
// line: blanks around them survive a write and a read.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(CodePage cp) : cp_(cp) {}

    // Files larger than this are not profiles; they are refused rather than read.
    static constexpr qint64 kMaxFileBytes = qint64{4} << 20;

    // Reads `path`; a missing file gives an empty document and returns true.
    // Returns false (with `error`) when the file exists and cannot be read, is
    // not a regular file or is larger than kMaxFileBytes; the document is then
    // empty, so every key gives its default.
    bool Load(const QString& path, QString* error = nullptr);
    // Writes the document to `path` through a temporary file, so that a failed
    // write leaves the previous file intact.
    bool Save(const QString& path, QString* error = nullptr) const;

    void SetText(const QByteArray& bytes);
    QByteArray ToBytes() const;

    bool Contains(const QString& section, const QString& key) const;
    QString Value(const QString& section, const QString& key,
                  const QString& defaultValue = {}) const;
    void SetValue(const QString& section, const QString& key, const QString& value);

    CodePage codePage() const { return cp_; }

private:
    struct Line {
        QByteArray raw;     // the line as stored, without its line break
        QByteArray section; // for section headers: the name
        QByteArray key;     // for key lines: the trimmed key
        qsizetype valueStart = -1;
        bool isSection = false;
    };
    qsizetype FindSection(const QByteArray& section) const;
    qsizetype FindKey(qsizetype sectionLine, const QByteArray& key) const;
    static Line ParseLine(const QByteArray& raw);
    void BuildIndex() const;

    // Lookups go through an index of the first section of each name and the
    // first key of each name per section, built on first use after a change,
    // so that reading a whole label table costs time linear in the file.
    mutable bool indexed_ = false;
    mutable QHash<QByteArray, qsizetype> sectionIndex_;
    mutable QHash<QByteArray, qsizetype> keyIndex_;

    CodePage cp_ = CodePage::Gbk;
    QList<Line> lines_;
};

// One access to a profile file: opened, read or written, closed again.
QString ReadProfileString(const QString& path, CodePage cp, const QString& section,
                          const QString& key, const QString& defaultValue = {});
bool WriteProfileString(const QString& path, CodePage cp, const QString& section,
                        const QString& key, const QString& value, QString* error = nullptr);

} // namespace quorlin
