#pragma once

// The guest set is core: screens of several folders share it.
#include "data/guest_set.h"
