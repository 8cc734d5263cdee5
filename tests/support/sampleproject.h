#pragma once

#include "model/scrparamunit.h"

// A project in which every field of every record holds a value of its own, so
// that a field lost or swapped on the way through a file shows.
quorlin::TProject SampleProject();
