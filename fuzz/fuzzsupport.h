#pragma once

// Shared set-up of the fuzz targets: an offscreen Gui application (fonts and
// image decoders need one) and a scratch folder for inputs the code under
// test reads by path.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace quorlin::fuzz {

// Creates the application once; call from LLVMFuzzerInitialize.
void InitGui(int* argc, char*** argv);
// A folder that lives as long as the process.
QString ScratchFolder();
// Writes `bytes` to `name` in the scratch folder and returns its path.
QString WriteScratch(const QString& name, const QByteArray& bytes);

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace quorlin::fuzz
