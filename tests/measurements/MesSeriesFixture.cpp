/*
 * Implements FrameQueryOwner's class support once, in one translation unit.
 */
#include "MesSeriesFixture.h"

STAVIX_IMPLEMENT_CLASS(stavix::test::FrameQueryOwner, stavix::TS_Stavix)
