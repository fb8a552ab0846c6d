// A copy-on-write value: copies share one immutable instance until one of
// them edits. The Stage keeps its large, rarely changed memories (scenes,
// remembered colours and marks) in these so that the copy every mutating call
// takes for its roll-back costs the same however much the presenter saved.
#pragma once

#include <memory>

namespace zoriva::core {

template <typename T>
class Shared {
public:
    Shared() : value(std::make_shared<T>()) {}
    explicit Shared(T initial) : value(std::make_shared<T>(std::move(initial))) {}

    const T& get() const { return *value; }
    const T* operator->() const { return value.get(); }

    // A private instance to change; clones only while another copy shares it.
    T& edit() {
        if (value.use_count() > 1) {
            value = std::make_shared<T>(*value);
        }
        return *value;
    }

private:
    // Only edit() hands out a mutable reference, and only to an unshared instance.
    std::shared_ptr<T> value;
};

}  // namespace zoriva::core
