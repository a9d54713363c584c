#include <cstdio>

int main() {
    std::puts("backroad");
    return 0;
}
