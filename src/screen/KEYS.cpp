#include "screen/KEYS.h"
