#include "layouts/TS_StavixPrinter.h"
