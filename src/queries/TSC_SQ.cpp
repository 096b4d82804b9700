#include "queries/TSC_SQ.h"
