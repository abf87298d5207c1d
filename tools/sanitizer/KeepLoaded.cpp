// Sanitizer builds only: a library, once loaded, stays loaded until the process ends.
//
// LeakSanitizer looks for leaks at exit and names each frame by the library that holds it. A
// library unloaded before then (Mesa's DRI driver, which libEGL loads and unloads again behind
// Qt's Wayland platform) leaves its leaks under "<unknown module>", where no suppression of a
// system library can reach them, and a start on a live desktop fails for a leak that is not
// ours. With every library kept, such a leak is reported under the library's own name and the
// suppressions in scripts/lsan.supp apply; the program's own leaks are reported as ever.
//
// This is the program's dlclose, exported so that the libraries take it before the C library's
// (and before the sanitizer's own interceptor, which would only forward to it).
#include <dlfcn.h>  // the declaration this definition stands for

extern "C" __attribute__((visibility("default"))) int dlclose(void*) {
  // What the C library answers for a handle it knows; nothing is unmapped, so nothing else can
  // go wrong.
  return 0;
}
