// xcb replies and errors owned by unique_ptr, freed with free().
#pragma once

#include <cstdlib>
#include <memory>

namespace zoriva {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

template <typename T>
using XReply = std::unique_ptr<T, FreeDeleter>;

template <typename T>
XReply<T> owned(T* pointer) {
    return XReply<T>(pointer);
}

}  // namespace zoriva
