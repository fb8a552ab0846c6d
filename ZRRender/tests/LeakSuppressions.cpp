// fontconfig 2.14 leaks a few bytes of the system configuration it parses on
// first use. The library is built without frame pointers, so the leak's stack
// ends inside it and can only be matched by the library's name; our own
// fontconfig objects are all released through owning handles.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
