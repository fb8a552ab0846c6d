// Every tile of the picture as an actor on springs. The animator changes only
// when it is re-aimed (retarget, cut, cut_leaving); poses are read at any time
// without changing it.
#pragma once

#include <string_view>
#include <vector>

#include "zoriva/core/actor.hpp"
#include "zoriva/core/target.hpp"

namespace zoriva::core::animation {

class Animator {
public:
    Animator() = default;
    // Resumes from actors taken earlier, e.g. a held picture's stilled tiles.
    explicit Animator(std::vector<Actor> actors);

    // Leaving actors first, in their previous order, then one actor per target
    // of the latest retarget, in target order.
    const std::vector<Actor>& actors() const { return actor_list; }

    // Re-aims the actors at `targets` for `reason` at `now` (seconds). Matches
    // by display and ghost flag; a matched tile carries on from where it is,
    // a new one fades in (at once on Cut), and one without a target stops and
    // fades out (vanishes on Cut). Unchanged targets leave springs untouched.
    void retarget(const std::vector<Target>& targets, Motion reason, double now);

    // True while any actor is not settled, ignoring finished fade-outs.
    bool is_animating(double now) const;

    // Removes every actor of `display`, ghost included, without a fade.
    void cut(std::string_view display);
    // Removes only the leaving actors of `display`.
    void cut_leaving(std::string_view display);

    // A frozen copy for a held picture: each actor at rest where it is at
    // `now` (half-faded stays half-faded), finished fade-outs left out.
    std::vector<Actor> stilled(double now) const;

private:
    std::vector<Actor> actor_list;
};

}  // namespace zoriva::core::animation
