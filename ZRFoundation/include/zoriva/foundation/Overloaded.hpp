// A visitor made of lambdas, one per alternative: std::visit(Overloaded{...}, value).
#pragma once

namespace zoriva {

template <typename... Lambdas>
struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};

// Spelled out for compilers without aggregate deduction (clang 14).
template <typename... Lambdas>
Overloaded(Lambdas...) -> Overloaded<Lambdas...>;

}  // namespace zoriva
