// The display host's exported entry points and constants. The display host is
// this executable started again with ZRVirtualDisplayHostEnvironmentKey set to
// a JSON configuration; it makes the virtual display, reports on standard
// output in lines that begin with ZRVirtualDisplayHostLinePrefix and serves
// commands from standard input until it ends, taking the display with it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// "ZORIVA_VIRTUAL_DISPLAY_HOST"
extern const char ZRVirtualDisplayHostEnvironmentKey[];
// "ZRHOST ", seven characters ending in one space.
extern const char ZRVirtualDisplayHostLinePrefix[];

// When the environment variable is set and not empty, becomes the display host
// with its value as the configuration and never returns; otherwise returns at
// once. `main` calls it before anything else.
void ZRVirtualDisplayHostRunIfRequested(void);

// Why no virtual display can be made in this process, or NULL when one can.
// Computed once per process.
const char* ZRVirtualDisplayUnavailabilityReason(void);

// Runs the host on `configuration` (JSON text) and exits with its status.
__attribute__((noreturn)) void ZRHostMain(const char* configuration);

#ifdef __cplusplus
}
#endif
