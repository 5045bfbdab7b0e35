#include <gtest/gtest.h>

#include "host/vst_host.h"

TEST(Smoke, loads) { SUCCEED(); }
