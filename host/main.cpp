// Program entry. The start-up sequence lives in the application class.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "vostremalin2: the application shell is not built yet\n");
    return 1;
}
