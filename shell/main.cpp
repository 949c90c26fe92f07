// The velmor program: the app on the desktop (or headless, when there is no display).
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::printf("velmor: the desktop shell is not built yet\n");
  return 0;
}
