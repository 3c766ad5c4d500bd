#include <cstdio>

int main()
{
    std::puts("The screensaver is not built yet: only the engine's foundation stands.");
    return 0;
}
