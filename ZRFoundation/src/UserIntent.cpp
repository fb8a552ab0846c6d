/*
 * Prints a user intent by visiting its variant. An intent with a payload prints as its static name
 * followed by its fields in parentheses, with booleans as true or false. Every other intent goes
 * to the generic handler and prints as its name alone.
 */
#include "zoriva/foundation/UserIntent.hpp"

#include <type_traits>

#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva::intent {

namespace {

template <typename Field>
void printField(std::ostream& out, const Field& field) {
    // Booleans are spelled out because the stream would otherwise print them as 1 or 0 when
    // boolalpha is off.
    if constexpr (std::is_same_v<Field, bool>) {
        out << (field ? "true" : "false");
    } else {
        out << field;
    }
}

// "name(first, second)" for an intent with a payload; the name alone otherwise.
template <typename Intent, typename... Fields>
std::ostream& print(std::ostream& out, const Intent&, const Fields&... fields) {
    out << Intent::name;
    if constexpr (sizeof...(Fields) > 0) {
        const char* separator = "(";
        ((out << separator, printField(out, fields), separator = ", "), ...);
        out << ")";
    }
    return out;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const UserIntent& intent) {
    return std::visit(
        Overloaded{
            [&](const Spotlight& i) -> std::ostream& { return print(out, i, i.display); },
            [&](const SpotlightNumber& i) -> std::ostream& { return print(out, i, i.number); },
            [&](const SetSpotlightLocked& i) -> std::ostream& { return print(out, i, i.locked); },
            [&](const AdjustSpotlightSize& i) -> std::ostream& { return print(out, i, i.delta); },
            [&](const SetShared& i) -> std::ostream& {
                return print(out, i, i.display, i.shared);
            },
            [&](const ToggleSharedNumber& i) -> std::ostream& { return print(out, i, i.number); },
            [&](const SetLayout& i) -> std::ostream& { return print(out, i, i.layout); },
            [&](const SetLens& i) -> std::ostream& { return print(out, i, i.lens); },
            [&](const SetFollow& i) -> std::ostream& { return print(out, i, i.follow); },
            [&](const SetDeskLift& i) -> std::ostream& { return print(out, i, i.enabled); },
            [&](const SetBlank& i) -> std::ostream& { return print(out, i, i.display, i.blank); },
            [&](const SetNeverShare& i) -> std::ostream& {
                return print(out, i, i.display, i.neverShare);
            },
            [&](const SetHold& i) -> std::ostream& { return print(out, i, i.hold); },
            [&](const RecallScene& i) -> std::ostream& { return print(out, i, i.slot); },
            [&](const SaveScene& i) -> std::ostream& { return print(out, i, i.slot); },
            [&](const SetCanvas& i) -> std::ostream& { return print(out, i, i.size); },
            [&](const SetRoute& i) -> std::ostream& { return print(out, i, i.kind, i.enabled); },
            [&](const auto& plain) -> std::ostream& { return print(out, plain); }},
        intent);
}

}  // namespace zoriva::intent
