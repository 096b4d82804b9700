#include "layouts/TS_Graphic.h"

#include <gtest/gtest.h>
