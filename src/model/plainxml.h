#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

namespace quorlin {

// The tokens of a document in the plain form project files have: an optional
// XML declaration, then elements without attributes holding text with the
// predefined entities and character references. It answers the calls of
// QXmlStreamReader that the project reader makes, with the same tokens and
// texts, at a fraction of the cost, since names and texts are views into the
// document instead of copies.
//
// Whatever lies outside that form (comments, CDATA, attributes, namespaces, a
// doctype, characters XML forbids, any damage) makes it give up: it reports
// `gaveUp()` and ends, and the caller reads the document again with
// QXmlStreamReader, which knows all of XML and words the errors.
class PlainXmlTokens {
public:
    // `document` must outlive the tokens; names and texts point into it.
    explicit PlainXmlTokens(QStringView document) : doc_(document) {}

    QXmlStreamReader::TokenType readNext();
    bool atEnd() const { return ended_; }
    bool isStartElement() const { return token_ == QXmlStreamReader::StartElement; }
    bool isEndElement() const { return token_ == QXmlStreamReader::EndElement; }
    // Valid until the document goes away.
    QStringView name() const { return name_; }
    // Valid until the next readNext().
    QStringView text() const { return text_; }
    void skipCurrentElement();
    bool hasError() const { return gaveUp_; }
    bool gaveUp() const { return gaveUp_; }
    // Ends the reading as if the document had left the plain form here.
    void giveUp();
    // Only QXmlStreamReader words positions; giving up replaces them.
    qint64 lineNumber() const { return 0; }
    qint64 columnNumber() const { return 0; }

private:
    QXmlStreamReader::TokenType Stop();
    QXmlStreamReader::TokenType Declaration();
    QXmlStreamReader::TokenType Tag();
    QXmlStreamReader::TokenType Characters();
    qsizetype NameEnd(qsizetype from) const;
    void SkipBlanks();
    bool Reference(qsizetype& at);

    QStringView doc_;
    qsizetype pos_ = 0;
    QXmlStreamReader::TokenType token_ = QXmlStreamReader::NoToken;
    QStringView name_;
    QStringView text_;
    QString decoded_; // text_ when references or carriage returns had to be replaced
    QList<QStringView> open_;
    bool started_ = false;
    bool rootSeen_ = false;
    bool closeEmpty_ = false; // <name/> still owes its end element
    bool ended_ = false;
    bool gaveUp_ = false;
};

} // namespace quorlin
