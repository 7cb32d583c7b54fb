#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "run") != 0) {
        std::fprintf(stderr, "usage: portal run --bundle DIR --home DIR [options]\n");
        return 2;
    }
    std::fprintf(stderr, "error: the application is not built yet\n");
    return 1;
}
