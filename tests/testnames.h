#pragma once

// Readable names for parameterised cases, so that a failing case shows what it
// was about instead of the bytes of its record:
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, Values(...),
//       [](const auto& i) { return quorlin::CaseName(i.index, i.param.text, i.param.code); });
// gives "3_Brightness_8". The index keeps names unique; each part keeps its
// ASCII letters and digits, '-' becomes "minus", other runs become one '_' and
// other characters their code point ("U4E2D").

#include <QList>
#include <QString>

#include <cstdio>
#include <string>
#include <type_traits>

namespace quorlin {
namespace casename {

inline void AppendText(std::string& out, const QString& text) {
    if (text.isEmpty()) {
        out += "empty";
        return;
    }
    bool gap = false;
    for (const char32_t c : text.toUcs4()) {
        if ((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) {
            if (gap && !out.empty() && out.back() != '_')
                out += '_';
            gap = false;
            out += static_cast<char>(c);
        } else if (c == U'-') {
            out += out.empty() || out.back() == '_' ? "minus" : "_minus";
            gap = true;
        } else if (c >= 0x80) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%sU%X", out.empty() || out.back() == '_' ? "" : "_",
                          static_cast<unsigned>(c));
            out += hex;
            gap = true;
        } else {
            gap = true;
        }
    }
}

inline void Append(std::string& out, const QString& v) {
    AppendText(out, v);
}
inline void Append(std::string& out, const char* v) {
    AppendText(out, QString::fromUtf8(v));
}
inline void Append(std::string& out, const std::string& v) {
    Append(out, v.c_str());
}
inline void Append(std::string& out, const char16_t* v) {
    AppendText(out, QString::fromUtf16(v));
}
inline void Append(std::string& out, bool v) {
    out += v ? "yes" : "no";
}
inline void Append(std::string& out, char v) {
    AppendText(out, QString(QLatin1Char(v)));
}
template <typename T>
requires(std::is_arithmetic_v<T> || std::is_enum_v<T>) void Append(std::string& out, T v) {
    if constexpr (std::is_floating_point_v<T>)
        AppendText(out, QString::number(static_cast<double>(v), 'g', 6));
    else
        AppendText(out, QString::number(static_cast<long long>(v)));
}

} // namespace casename

template <typename... Parts> std::string CaseName(std::size_t index, const Parts&... parts) {
    std::string name = std::to_string(index);
    ((name += '_', casename::Append(name, parts)), ...);
    return name;
}

} // namespace quorlin
