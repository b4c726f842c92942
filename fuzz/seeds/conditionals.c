#ifdef LIB_NAMESPACE
namespace lib {
#endif
#if defined(USE_WIDE_MAIN)
int wmain(int argc, wchar_t* argv[]) {
#elif defined(OTHER)
int omain(int argc, char** argv) {
#else
int main(int argc, char* argv[]) {
#endif
#ifndef NO_EXCEPTIONS
    try {
#endif
        work();
#ifndef NO_EXCEPTIONS
    } catch (...) {
        report();
    }
#endif
    if (a
#ifdef X
        && b) {
#else
        ) {
#endif
        y();
    }
#if 0
    if (old_path) {
        legacy();
#endif
}
#ifdef LIB_NAMESPACE
}
#endif
