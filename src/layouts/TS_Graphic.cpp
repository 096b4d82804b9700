#include "layouts/TS_Graphic.h"
