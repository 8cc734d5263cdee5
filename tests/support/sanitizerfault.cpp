// A program with the faults the sanitizers exist for, to show that a child's
// report reaches the test as kSanitizerExitCode: `heap` reads past a heap
// block (AddressSanitizer), `overflow` overflows a signed int (UBSan).
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    volatile int index = argc + 6; // not known to the compiler
    if (std::strcmp(argv[1], "heap") == 0) {
        std::vector<int> block(4);
        std::printf("%d\n", block.data()[index]);
    } else if (std::strcmp(argv[1], "overflow") == 0) {
        volatile int big = 2147483647;
        std::printf("%d\n", big + index);
    }
    return 0;
}
