// Qt's xcb platform keeps a D-Bus session connection (accessibility, the
// desktop's theme) whose buffers libdbus never frees before exit. libdbus has
// no frame pointers, so the stack ends inside it and only its name matches.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
