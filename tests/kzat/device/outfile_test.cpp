// Picture files: written whole under their name, or reported and left out.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kzat/device/outfile.h"

namespace {

namespace fs = std::filesystem;

// Each process works in a folder named after its id, so tests run side by side don't meet.
// entries() counts what is in that folder, which is how the tests notice a leftover second file.
class Outfile : public ::testing::Test {
protected:
  fs::path dir = fs::temp_directory_path() / ("zat_outfile_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
};

TEST_F(Outfile, AFinishedFileTakesItsNameAndNothingElseIsLeft) {
  std::string name = (dir / "pic.hp").string();
  std::ofstream(name) << "old picture";
  zat_outfile o;
  ASSERT_TRUE(outfile_open(o, name, "w"));
  outfile_write(o, "new", 3);
  // Until the close the old picture is still there, whole.
  std::stringstream before;
  before << std::ifstream(name).rdbuf();
  EXPECT_EQ(before.str(), "old picture");
  EXPECT_TRUE(outfile_close(o));
  std::stringstream after;
  after << std::ifstream(name).rdbuf();
  EXPECT_EQ(after.str(), "new");
  EXPECT_EQ(entries(), 1u);
}

// A write the system refuses (here: past the file size limit) fails the
// picture: nothing is left under its name nor beside it.
TEST_F(Outfile, AFailedWriteLeavesNoFile) {
  std::string name = (dir / "pic.pdf").string();
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Going past the file size limit raises SIGXFSZ, which by default ends the process; ignored, the
  // write fails with an error instead.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the old value can be set again without privileges. The
  // 10000 bytes below run well past 100.
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  zat_outfile o;
  // The result is kept and asserted only after the limit and the handler are back, because a
  // failing ASSERT returns from the test at once.
  bool opened = outfile_open(o, name, "w");
  std::string data(10000, 'x');
  outfile_write(o, data.data(), data.size());
  testing::internal::CaptureStderr();
  bool closed = outfile_close(o);
  std::string err = testing::internal::GetCapturedStderr();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(closed);
  // rfind from position 0 is a prefix test, so the system's own reason after the colon is left
  // open.
  EXPECT_EQ(err.rfind("kzat: cannot write " + name + ": ", 0), 0u) << err;
  EXPECT_EQ(entries(), 0u);
}

TEST_F(Outfile, ADeviceIsWrittenDirectlyAndItsFailureReported) {
  zat_outfile o;
  // /dev/full can be opened, but writes to it fail for lack of space. The empty temp below shows
  // that no second file stands in for the device.
  ASSERT_TRUE(outfile_open(o, "/dev/full", "w"));
  EXPECT_TRUE(o.temp.empty());
  std::string data(100000, 'x');
  outfile_write(o, data.data(), data.size());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(outfile_close(o));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "kzat: cannot write /dev/full: No space left on device\n");
}

TEST_F(Outfile, ALinkIsWrittenThrough) {
  fs::path target = dir / "real.svg", link = dir / "link.svg";
  std::ofstream(target) << "old";
  fs::create_symlink(target, link);
  zat_outfile o;
  ASSERT_TRUE(outfile_open(o, link.string(), "w"));
  outfile_write(o, "new", 3);
  EXPECT_TRUE(outfile_close(o));
  // Moving a finished file onto the link's name would replace the link itself, so the link must
  // survive and the new text is read from its target.
  EXPECT_TRUE(fs::is_symlink(link));
  std::stringstream got;
  got << std::ifstream(target).rdbuf();
  EXPECT_EQ(got.str(), "new");
}

TEST_F(Outfile, AMissingFolderCannotBeOpened) {
  zat_outfile o;
  EXPECT_FALSE(outfile_open(o, (dir / "none" / "pic.png").string(), "w"));
  // A failed open leaves f null, so no stream is left to close.
  EXPECT_EQ(o.f, nullptr);
}

} // namespace
