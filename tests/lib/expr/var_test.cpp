/*
 * Checks the variable store: names are added and looked up, and values are read and written by
 * index. Globals count from 0 and locals from 200, and a mode switch decides which table var_add
 * fills. Local values live in frames that var_alloc_local and var_free_local stack, apart from the
 * names that var_clear_local drops. Wrong use shows up as fixture messages, so tests compare the
 * exact text.
 */
#include <gtest/gtest.h>

#include <string>

#include "expr_fixture.h"

namespace {

class VarTest : public ExprTest {};

TEST_F(VarTest, LocalsHideGlobalsUntilCleared) {
  int type = 0;
  EXPECT_EQ(var_add("A", &type), 0);
  var_set_local();
  EXPECT_EQ(var_add("B", &type), 200);
  // In local mode an existing global does not stop a new local of the same name, and var_find then
  // prefers the local even after the mode is global again.
  EXPECT_EQ(var_add("A", &type), 201);
  var_set_global();
  EXPECT_EQ(var_find("A", &type), 201);
  EXPECT_EQ(var_nlocal(), 2);
  var_clear_local();
  EXPECT_EQ(var_find("A", &type), 0);
  EXPECT_EQ(var_find("B", &type), -1);
}

TEST_F(VarTest, TheTypeComesFromTheName) {
  int type = 0;
  var_add("A$", &type);
  EXPECT_EQ(type, 2);
  var_add("A", &type);
  EXPECT_EQ(type, 1);
  int found = 0;
  var_find("A$", &found);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(str_var("N$"), 1);
  EXPECT_EQ(str_var("N"), 0);
}

// A local index without a frame falls back to slot 0, and one outside the table to slot 1, hence
// the marker values 5 and 6.
TEST_F(VarTest, BadIndexesAreRedirected) {
  var_set(0, 5);
  var_set(1, 6);
  EXPECT_EQ(var_get(250), 5);
  EXPECT_EQ(messages, "No local variables assigned \n");
  messages.clear();
  EXPECT_EQ(var_get(-5), 6);
  EXPECT_EQ(var_get(401), 6);
  EXPECT_EQ(messages, "Variable index is wrong -5 \nVariable index is wrong 401 \n");
}

TEST_F(VarTest, UnsetStrings) {
  std::string buf = "old";
  var_getstr(3, buf);
  EXPECT_EQ(buf, "");
  EXPECT_EQ(messages, "String Variable not defined 3 \n");
  messages.clear();
  var_alloc_local();
  buf = "old";
  // An unset local leaves the caller's buffer alone, unlike the unset global above, which empties
  // it.
  var_getstr(201, buf);
  EXPECT_EQ(buf, "old");
  EXPECT_EQ(messages, "ERROR, variable not defined\n");
  var_setstr(201, "new");
  var_getstr(201, buf);
  EXPECT_EQ(buf, "new");
  var_free_local();
}

TEST_F(VarTest, FramesStack) {
  var_alloc_local();
  var_set(200, 1);
  var_setstr(201, "outer");
  var_alloc_local();
  // A new frame starts at 0 and hides the outer value 1, which comes back when the frame is freed.
  EXPECT_EQ(var_get(200), 0);
  var_set(200, 2);
  var_free_local();
  EXPECT_EQ(var_get(200), 1);
  std::string buf;
  var_getstr(201, buf);
  EXPECT_EQ(buf, "outer");
  var_free_local();
  EXPECT_EQ(messages, "");
  var_free_local();
  EXPECT_EQ(messages, "Cannot free local as none saved \n");
}

TEST_F(VarTest, TablesWarnNearTheirEndAndStopAtIt) {
  int type = 0;
  for (int i = 0; i < 91; i++) var_add(("G" + std::to_string(i)).c_str(), &type);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(var_add("G91", &type), 91);
  EXPECT_EQ(messages, "Too many global variables \n");
  // Fills the table to its last slot, 199, so that G200 is the first name refused with -1.
  for (int i = 92; i < 200; i++) var_add(("G" + std::to_string(i)).c_str(), &type);
  messages.clear();
  EXPECT_EQ(var_add("G200", &type), -1);
  EXPECT_EQ(messages, "Too many global variables \nVariable table full, {G200} not created \n");
}

// Clearing drops names, not values: B takes over slot 0 and reads the 42 stored for A.
TEST_F(VarTest, NewGlobalsKeepTheirSlotsValue) {
  int type = 0;
  var_set(var_add("A", &type), 42);
  var_clear_global();
  EXPECT_EQ(var_get(var_add("B", &type)), 42);
}

TEST_F(VarTest, DatasetAndLetterScans) {
  int type = 0;
  var_set_local();
  for (const char *name : {"D1", "X", "D12", "DX", "D100"}) var_add(name, &type);
  std::vector<VarDataset> dn = var_find_dn();
  // D12 counts, but DX has no number and D100 has three digits, so both are passed over.
  ASSERT_EQ(dn.size(), 2u);
  EXPECT_EQ(dn[0].index, 200);
  EXPECT_EQ(dn[0].n, 1);
  EXPECT_EQ(dn[1].index, 202);
  EXPECT_EQ(dn[1].n, 12);

  var_add("C", &type); // local C, index 205, overridden by the global C
  var_set_global();
  for (const char *name : {"A", "C", "Z", "AB"}) var_add(name, &type);
  int idx[26];
  for (int &i : idx) i = -1;
  // The result is the highest letter found, Z as 25, not the number of letters. Here a global
  // beats a local, the reverse of var_find: C gives 1 and not 205.
  EXPECT_EQ(var_find_az(idx), 25);
  EXPECT_EQ(idx[0], 0);
  EXPECT_EQ(idx[2], 1);
  EXPECT_EQ(idx[23], 201); // the local X
  EXPECT_EQ(idx[25], 2);
  EXPECT_EQ(idx[1], -1);
}

} // namespace
