// One OpenGL program from its vertex and fragment source. A failure is
// logged under "render" once, with the program's name and the compiler's or
// linker's text, and handed back for the caller's own error; never thrown.
// Context current.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zoriva {

struct CompiledProgram {
    enum class Step : std::uint8_t { compile, link };

    std::uint32_t program = 0;  // 0 when it failed
    Step failedStep = Step::compile;
    std::string log{};  // the compiler's or linker's text when it failed

    bool valid() const { return program != 0; }
};

// `retrievable`: the driver is asked to keep the linked binary for glGetProgramBinary.
CompiledProgram compileProgram(std::string_view name, const std::string& vertex, const std::string& fragment,
                               bool retrievable = false);

}  // namespace zoriva
