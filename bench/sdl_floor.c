// The least any SDL2 game costs: a 540 x 960 window whose renderer draws 50 tinted, turned and blended
// copies of one small texture and a triangle every frame, at 60 frames a second, until it is
// stopped. bench/measure_game.sh measures it beside the games (its -f option), so that start-up and
// memory figures can be read against what SDL, the window system and the driver take by themselves.
#include <SDL.h>
#include <signal.h>

static volatile sig_atomic_t stop;

static void OnTerm(int sig) {
  (void)sig;
  stop = 1;
}

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  signal(SIGTERM, OnTerm);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : NULL;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  if (renderer == NULL || surface == NULL) return 1;
  SDL_FillRect(surface, NULL, 0x80ff8000u);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (texture == NULL) return 1;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  const SDL_Vertex triangle[3] = {{{0, 0}, {200, 40, 40, 255}, {0, 0}},
                                  {{100, 0}, {200, 40, 40, 255}, {0, 0}},
                                  {{0, 100}, {200, 40, 40, 255}, {0, 0}}};
  while (!stop) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) stop = 1;
    SDL_SetRenderDrawColor(renderer, 30, 60, 90, 255);
    SDL_RenderClear(renderer);
    for (int k = 0; k < 50; ++k) {
      SDL_SetTextureColorMod(texture, (Uint8)(k * 5), 255, 255);
      const SDL_FRect dest = {k * 7.3f, k * 11.1f, 64.5f, 64.5f};
      SDL_RenderCopyExF(renderer, texture, NULL, &dest, k * 3.0, NULL, SDL_FLIP_NONE);
    }
    SDL_RenderGeometry(renderer, NULL, triangle, 3, NULL, 0);
    SDL_RenderPresent(renderer);
    SDL_Delay(16);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
