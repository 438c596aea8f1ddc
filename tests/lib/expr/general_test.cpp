/*
 * Checks the helpers the expression library rests on: conversion between polar and rectangular
 * coordinates, whose value of pi depends on direction and program variant, and bounded copying and
 * heap blocks in plain C style.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "expr_fixture.h"

namespace {

class GeneralTest : public ExprTest {};

TEST_F(GeneralTest, PolarUsesItsEightDecimalPi) {
  double dx = 0, dy = 0;
  polar_xy(2, 90, &dx, &dy);
  // The short pi is about 3.59e-9 too small. Half of that remains as the cosine of 90 degrees, and
  // the radius 2 doubles it again.
  EXPECT_NEAR(dx, 3.59e-9, 1e-10);
  EXPECT_DOUBLE_EQ(dy, 2);
}

struct Angle {
  double dx, dy, radius, angle;
};

TEST_F(GeneralTest, AnglesOfVectors) {
  const Angle cases[] = {{0, -3, 3, -90}, {0, 2, 2, 90}, {-1, 0, 1, 180}, {3, 4, 5, 53.13010235415598}};
  for (const Angle &c : cases) {
    double r = 0, a = 0;
    xy_polar(c.dx, c.dy, &r, &a);
    EXPECT_DOUBLE_EQ(r, c.radius);
    EXPECT_NEAR(a, c.angle, 1e-9);
  }
  // A zero vector has no angle, so both outputs must keep the caller's values.
  double r = 7, a = 8;
  xy_polar(0, 0, &r, &a);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(a, 8);
  EXPECT_EQ(messages, "Cannot work out angle of zero length vector\n");
}

TEST_F(GeneralTest, EqmatchAnglesUseTheShortPi) {
  double r = 0, kzat = 0, eqmatch = 0;
  xy_polar(1, 1, &r, &kzat);
  use(general_eqmatch());
  xy_polar(1, 1, &r, &eqmatch);
  EXPECT_DOUBLE_EQ(kzat, 45);
  EXPECT_DOUBLE_EQ(eqmatch, 45 * M_PI / 3.14159265);
}

TEST_F(GeneralTest, BoundedCopies) {
  char buf[12];
  std::memset(buf, 'x', sizeof buf);
  // The copy pads with zeros up to the count and adds a terminator: six bytes for a count of 5.
  // The destination therefore needs room for one more than the count.
  ncpy(buf, "ab", 5);
  EXPECT_EQ(std::memcmp(buf, "ab\0\0\0\0x", 7), 0);
  ncpy(buf, "abcdefgh", 3);
  EXPECT_STREQ(buf, "abc");
  ncat(buf, "defgh", 2);
  EXPECT_STREQ(buf, "abcde");
}

TEST_F(GeneralTest, HeapHelpers) {
  char *slot = nullptr;
  mystrcpy(&slot, "first");
  mystrcpy(&slot, "second");
  EXPECT_STREQ(slot, "second");
  std::free(slot);
  auto *block = static_cast<unsigned char *>(myallocz(16));
  for (int i = 0; i < 16; i++) EXPECT_EQ(block[i], 0);
  std::free(block);
}

} // namespace
