#include <gtest/gtest.h>
TEST(Desktop, Leer) {}
