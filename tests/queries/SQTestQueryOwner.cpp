/*
 * Holds the one class implementation that the header's class declaration needs.
 */
#include "SQTestQueryOwner.h"

STAVIX_IMPLEMENT_CLASS(stavix::sqtest::TestSingleQueryOwner, stavix::TS_Stavix)
