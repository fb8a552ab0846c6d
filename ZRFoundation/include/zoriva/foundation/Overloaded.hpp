// A visitor made of lambdas, one per alternative: std::visit(Overloaded{...}, value).
#pragma once

namespace zoriva {

template <typename... Lambdas>
struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};

}  // namespace zoriva
