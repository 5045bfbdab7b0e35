#include <gtest/gtest.h>

#include "shell/sweep_delay.h"

TEST(Smoke, builds) { SUCCEED(); }
