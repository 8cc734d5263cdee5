/*
 * Tokenizes a UTF-16 view of a project document and reports each token with the same
 * QXmlStreamReader token types, reading forward with one position `pos_`. readNext picks the step
 * from shared state: the declaration on the first call, then a pending end of `<name/>`, then
 * either the top level or the inside of an element, where Tag and Characters do the work. `open_`
 * is a stack of views onto the names of open elements and checks every end tag against the
 * innermost one. Any departure from the plain form goes through Stop, which ends the reading, so
 * every later readNext returns Invalid.
 */
#include "plainxml.h"

namespace quorlin {

namespace {

// Only the four XML white-space characters. Blanks are skipped at the top level and inside tags;
// inside an element they come back as Characters.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Names are ASCII letters and underscore only, so a colon or a non-ASCII start makes NameEnd find
// no name and the tag give up.
bool IsNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool IsNameChar(char16_t c) {
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// What a character reference may name in XML 1.0.
bool IsXmlChar(char32_t v) {
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
           (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
}

// The declarations project files carry; any other goes to the full reader,
// which checks version, encoding and standalone.
constexpr QStringView kDeclarations[] = {
    u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
    u"<?xml version=\"1.0\" encoding=\"utf-16\"?>",
    u"<?xml version=\"1.0\"?>",
};

} // namespace

// Setting `ended_` makes atEnd() true, so loops such as skipCurrentElement and the caller's drain
// loop stop.
void PlainXmlTokens::giveUp() {
    gaveUp_ = true;
    ended_ = true;
    token_ = QXmlStreamReader::Invalid;
    name_ = {};
    text_ = {};
}

// Returns Invalid, so every step can give up with a single return.
QXmlStreamReader::TokenType PlainXmlTokens::Stop() {
    giveUp();
    return token_;
}

void PlainXmlTokens::SkipBlanks() {
    while (pos_ < doc_.size() && IsBlank(doc_[pos_].unicode()))
        ++pos_;
}

// Returns `from` itself when no name starts there; callers read `end == start` as a missing name.
qsizetype PlainXmlTokens::NameEnd(qsizetype from) const {
    if (from >= doc_.size() || !IsNameStart(doc_[from].unicode()))
        return from;
    qsizetype end = from + 1;
    while (end < doc_.size() && IsNameChar(doc_[end].unicode()))
        ++end;
    return end;
}

// Invalid comes back after any end, and `text_` is cleared on each call, so a view from an earlier
// Characters token never stays attached to a later token.
QXmlStreamReader::TokenType PlainXmlTokens::readNext() {
    if (ended_)
        return token_ = QXmlStreamReader::Invalid;
    text_ = {};
    if (!started_) {
        started_ = true;
        return Declaration();
    }
    // The end of `<a/>` comes from this flag; `name_` still holds the start element's name because
    // Tag set it and nothing since has changed it.
    if (closeEmpty_) {
        closeEmpty_ = false;
        open_.removeLast();
        return token_ = QXmlStreamReader::EndElement;
    }
    // Outside all elements, after the root has closed, only blanks may follow, so a second root or
    // trailing text gives up. Before the root, the first non-blank character must be '<'.
    if (open_.isEmpty()) {
        SkipBlanks();
        if (rootSeen_) {
            if (pos_ != doc_.size())
                return Stop();
            ended_ = true;
            return token_ = QXmlStreamReader::EndDocument;
        }
        if (pos_ >= doc_.size() || doc_[pos_] != u'<')
            return Stop();
        return Tag();
    }
    // Inside an element, reaching the end of the document with elements still open gives up.
    if (pos_ >= doc_.size())
        return Stop();
    return doc_[pos_] == u'<' ? Tag() : Characters();
}

// A declaration is matched exactly at offset 0, so leading blanks or single quotes (`<?xml
// version='1.0'?>`) give up. A document without any "<?" starts at offset 0.
QXmlStreamReader::TokenType PlainXmlTokens::Declaration() {
    for (QStringView d : kDeclarations) {
        if (doc_.startsWith(d)) {
            pos_ = d.size();
            return token_ = QXmlStreamReader::StartDocument;
        }
    }
    if (doc_.startsWith(u"<?"))
        return Stop();
    return token_ = QXmlStreamReader::StartDocument;
}

// A '!' or '?' after '<' is no name start, so comments, CDATA, a doctype and processing
// instructions all give up here.
QXmlStreamReader::TokenType PlainXmlTokens::Tag() {
    const qsizetype n = doc_.size();
    if (pos_ + 1 < n && doc_[pos_ + 1] == u'/') {
        const qsizetype start = pos_ + 2;
        const qsizetype end = NameEnd(start);
        if (end == start)
            return Stop();
        const QStringView closed = doc_.sliced(start, end - start);
        pos_ = end;
        SkipBlanks();
        // An end tag at the top level finds `open_` empty and gives up, as does `</b>` closing
        // `<a>`.
        if (pos_ >= n || doc_[pos_] != u'>' || open_.isEmpty() || open_.last() != closed)
            return Stop();
        ++pos_;
        open_.removeLast();
        name_ = closed;
        return token_ = QXmlStreamReader::EndElement;
    }
    const qsizetype start = pos_ + 1;
    const qsizetype end = NameEnd(start);
    if (end == start)
        return Stop();
    name_ = doc_.sliced(start, end - start);
    pos_ = end;
    SkipBlanks();
    // After the name only blanks and then ">" or "/>" may follow, so `<a b="1">` gives up at the
    // 'b'.
    if (pos_ < n && doc_[pos_] == u'>') {
        ++pos_;
    } else if (pos_ + 1 < n && doc_[pos_] == u'/' && doc_[pos_ + 1] == u'>') {
        pos_ += 2;
        closeEmpty_ = true;
    } else {
        return Stop();
    }
    open_.append(name_);
    // The first start element marks the root, so once `open_` is empty again the document must
    // end.
    rootSeen_ = true;
    return token_ = QXmlStreamReader::StartElement;
}

// Until the first '&' or '\r', the text is a view into the document. After one, the runs between
// replacements are copied into `decoded_`, which is emptied but keeps its capacity, so the text is
// valid only until the next call.
QXmlStreamReader::TokenType PlainXmlTokens::Characters() {
    const char16_t* d = doc_.utf16();
    const qsizetype n = doc_.size();
    const qsizetype start = pos_;
    qsizetype i = pos_;
    qsizetype run = pos_; // start of the part not yet copied into decoded_
    bool decoding = false;
    while (i < n) {
        const char16_t c = d[i];
        // Nearly every character of a project: printable, below the surrogates.
        if (c >= 0x20 && c < 0xD800 && c != u'<' && c != u'&' && c != u']') {
            ++i;
            continue;
        }
        if (c == u'<')
            break;
        if (c == u'&' || c == u'\r') {
            if (!decoding) {
                decoded_.resize(0);
                decoding = true;
            }
            decoded_.append(QStringView(d + run, i - run));
            if (c == u'\r') {
                // XML reads every line end as a line feed.
                decoded_.append(QChar(u'\n'));
                ++i;
                // CR LF and a lone CR both become a single LF.
                if (i < n && d[i] == u'\n')
                    ++i;
            } else if (!Reference(i)) {
                return Stop();
            }
            run = i;
            continue;
        }
        if (c == u']') {
            if (i + 2 < n && d[i + 1] == u']' && d[i + 2] == u'>')
                return Stop();
            ++i;
            continue;
        }
        if (c == u'\t' || c == u'\n' || (c >= 0xE000 && c <= 0xFFFD)) {
            ++i;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
            i += 2;
            continue;
        }
        // Control characters, unpaired surrogates and U+FFFE/U+FFFF.
        return Stop();
    }
    // Text that runs to the end of the document without a '<' leaves its element unclosed.
    if (i >= n)
        return Stop();
    if (decoding) {
        decoded_.append(QStringView(d + run, i - run));
        text_ = decoded_;
    } else {
        text_ = doc_.sliced(start, i - start);
    }
    pos_ = i;
    return token_ = QXmlStreamReader::Characters;
}

// `at` points at the '&'. On success the character is appended to `decoded_` and `at` moves past
// the ';'. Any name other than the five predefined ones, for example "&nbsp;", fails.
bool PlainXmlTokens::Reference(qsizetype& at) {
    // The longest reference worth reading: "&#x10FFFF;" or "&#1114111;" with
    // a few leading zeros.
    constexpr qsizetype kLongest = 16;
    const qsizetype limit = std::min(doc_.size(), at + kLongest);
    qsizetype semi = at + 1;
    while (semi < limit && doc_[semi] != u';')
        ++semi;
    if (semi >= limit)
        return false;
    const QStringView ref = doc_.sliced(at + 1, semi - at - 1);
    char16_t named = 0;
    if (ref == u"lt")
        named = u'<';
    else if (ref == u"gt")
        named = u'>';
    else if (ref == u"amp")
        named = u'&';
    else if (ref == u"apos")
        named = u'\'';
    else if (ref == u"quot")
        named = u'"';
    if (named) {
        decoded_.append(QChar(named));
        at = semi + 1;
        return true;
    }
    if (ref.size() < 2 || ref[0] != u'#')
        return false;
    // Only a lowercase 'x' marks hex, so in "&#X41;" the 'X' is not a digit and the reference
    // fails.
    const bool hex = ref[1] == u'x';
    const QStringView digits = ref.sliced(hex ? 2 : 1);
    if (digits.isEmpty())
        return false;
    char32_t v = 0;
    for (QChar q : digits) {
        const char16_t c = q.unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return false;
        // The check after each digit keeps `v` at or below 0x10FFFF before the next multiply, so
        // `v * 16 + 15` cannot overflow.
        v = v * (hex ? 16 : 10) + char32_t(digit);
        if (v > 0x10FFFF)
            return false;
    }
    if (!IsXmlChar(v))
        return false;
    // For example, "&#x1F600;" gives 0xF600 above 0x10000, which becomes the pair D83D DE00.
    if (v > 0xFFFF) {
        decoded_.append(QChar(QChar::highSurrogate(v)));
        decoded_.append(QChar(QChar::lowSurrogate(v)));
    } else {
        decoded_.append(QChar(char16_t(v)));
    }
    at = semi + 1;
    return true;
}

// Called right after a StartElement and reads up to its matching end. For `<a/>`, the first
// readNext already gives that end through `closeEmpty_`. It also stops if the reading gives up.
void PlainXmlTokens::skipCurrentElement() {
    int depth = 1;
    while (depth > 0 && !ended_) {
        const QXmlStreamReader::TokenType t = readNext();
        if (t == QXmlStreamReader::StartElement)
            ++depth;
        else if (t == QXmlStreamReader::EndElement)
            --depth;
    }
}

} // namespace quorlin
