#pragma once

#include "model/scrparamunit.h"

#include <QString>

#include <cstdint>

namespace quorlin {

// Picture numbers travel as 16-bit values (entries of the programme list,
// clock records, picture headers): a group's programme numbers at most this
// many pictures and clock sets.
inline constexpr int kMaxProgrammePictures = 65535;

// The pictures and clock sets the group's programme numbers, counted from the
// stored frame counts without listing them, so that a damaged count costs no
// memory.
std::int64_t CountProgrammePictures(const TGroupParam& g);

// The refusal when the group needs more pictures than the numbering carries;
// empty when it fits.
QString PictureCountRefusal(const TGroupParam& g, int language);

} // namespace quorlin
