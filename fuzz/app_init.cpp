// The set-up of the harnesses that drive app code: libFuzzer and the replay call it before the
// first input.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    molv::fuzz::startApp();
    return 0;
}
