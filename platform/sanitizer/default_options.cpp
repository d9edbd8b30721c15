// Built into every program of a sanitizer build (the libraries' tests, the
// fuzz targets, the viewer and the tools), so the setting holds however the
// program is started: by ctest, by a test that starts another program, or by
// hand. Options given in ASAN_OPTIONS still apply on top of these.
//
// intercept_tls_get_addr=0: the runtime's __tls_get_addr hook (GCC 12's)
// takes any dynamic thread-local block that starts 16 bytes past a page
// boundary for one with a glibc 2.19 header, and reads the two words before
// it as the block's start and size. Since glibc 2.25 those words are the
// allocator's chunk header, so LeakSanitizer's exit-time check scans a wild
// range and its tracer dies with signal 11 ("Tracer caught signal 11"),
// with no leak found. Whether a block lands there depends on the heap's
// layout, so it struck at random: the libraries loaded with dlopen keep
// thread_local state (lumora's kept helpers, for one). Without the hook
// those blocks are still scanned as the heap chunks they are, so a pointer
// held only in thread-local storage is still seen.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
