#include "zoriva/host/ZRVirtualDisplayHost.h"

// Kept apart from the entry points so the application side can use the
// constants without linking a display platform.
extern "C" {
const char ZRVirtualDisplayHostEnvironmentKey[] = "ZORIVA_VIRTUAL_DISPLAY_HOST";
const char ZRVirtualDisplayHostLinePrefix[] = "ZRHOST ";
}
