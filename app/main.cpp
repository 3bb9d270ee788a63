#include <cstdio>

int main() {
    std::puts("OBRAVIK");
    return 0;
}
