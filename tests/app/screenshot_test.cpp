// The real executable renders headless into a PNG of the asked size.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Starts the binary named by M3_BINARY through the shell and judges it by its exit status and the
// files it leaves. One test loads the saved picture to compare its size, then tries options and a
// path that must fail. The other makes a new folder the user's data folder and checks that no file
// but the picture lands in it.
int RunMatch3(const std::string& args) {
  int status = std::system((std::string(M3_BINARY) + " " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Executable, HeadlessScreenshotHasTheAskedSize) {
  fs::path dir = fs::temp_directory_path() / ("m3_shot_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path png = dir / "frame.png";
  ASSERT_EQ(RunMatch3("--headless --frames 3 --screenshot " + png.string() + " --size 200x300 --data-dir " +
                      (dir / "data").string()),
            0);
  SDL_Surface* shot = IMG_Load(png.string().c_str());
  // Stops the test on a failed load, as the next lines read through the pointer.
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  EXPECT_EQ(shot->w, 200);
  EXPECT_EQ(shot->h, 300);
  SDL_FreeSurface(shot);

  // Status 2 means the options were refused; a run that starts and then fails gives 1.
  EXPECT_EQ(RunMatch3("--headless --size 200 --data-dir " + (dir / "data").string()), 2);
  EXPECT_EQ(RunMatch3("--headless --frames 0 --screenshot " + png.string()), 2);
  // A picture that cannot be written is a failed run.
  EXPECT_EQ(
      RunMatch3("--headless --frames 1 --screenshot /proc/no/such/place.png --data-dir " + (dir / "data").string()), 1);
  fs::remove_all(dir);
}

TEST(Executable, AHeadlessRunWithoutADataFolderLeavesTheSavedGameAlone) {
  fs::path home = fs::temp_directory_path() / ("m3_home_" + std::to_string(::getpid()));
  fs::create_directories(home);
  fs::path png = home / "frame.png";
  // Placed before the command, the assignment holds for that one process and leaves the test's own
  // environment as it was.
  std::string env = "XDG_DATA_HOME=" + home.string() + " ";
  // Long enough for the first run to start level 1 and show pages, which saves the profile.
  int status = std::system(
      (env + M3_BINARY + " --headless --frames 120 --screenshot " + png.string() + " >/dev/null 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(png));
  // Folders may appear, but a regular file other than the picture fails the test.
  for (const auto& entry : fs::recursive_directory_iterator(home))
    EXPECT_TRUE(entry.path() == png || !entry.is_regular_file()) << entry.path() << " was written";
  fs::remove_all(home);
}

}  // namespace
