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
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  EXPECT_EQ(shot->w, 200);
  EXPECT_EQ(shot->h, 300);
  SDL_FreeSurface(shot);

  EXPECT_EQ(RunMatch3("--headless --size 200 --data-dir " + (dir / "data").string()), 2);
  EXPECT_EQ(RunMatch3("--headless --frames 0 --screenshot " + png.string()), 2);
  // A picture that cannot be written is a failed run.
  EXPECT_EQ(
      RunMatch3("--headless --frames 1 --screenshot /proc/no/such/place.png --data-dir " + (dir / "data").string()), 1);
  fs::remove_all(dir);
}

}  // namespace
