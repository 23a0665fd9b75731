// Compiled into every test program that links nimbo_test_support (an INTERFACE source: the
// sanitizer runtime looks the hook up by name, so an archive member would never be linked).

// Leaks the sanitizer build must not blame on us: c-ares 1.18 (Debian 12), through which gRPC
// resolves host names, loses a few bytes on each lookup of "localhost".
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" const char* __lsan_default_suppressions() { return "leak:libcares.so\n"; }
