// Leaks inside system libraries built without frame pointers, whose stacks
// end inside the library and so can only be matched by its name: fontconfig
// 2.14 keeps a few bytes of the configuration it parses on first use, and
// libdbus the buffers of a bus connection (Qt's session connection, or a
// system-bus connection that failed) it never frees before exit. Read only by
// LeakSanitizer; Zoriva's own objects are all released through owners.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
