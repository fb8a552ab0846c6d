/*
 * Checks compileProgram against a live context. A valid shader pair yields a program and logs
 * nothing. A mistyped shader fails at compile, while a fragment shader lacking main compiles but
 * fails at link. Each failure must give program 0, the failed step, a non-empty driver log and
 * exactly one error line on the "render" channel.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "GlFunctions.hpp"
#include "ImageFixture.hpp"
#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/render/GlProgram.hpp"

namespace zoriva::testing {
namespace {

// A minimal vertex and fragment pair that compiles and links; the fragment shader writes white.
constexpr const char* vertex = R"(#version 430 core
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
)";
constexpr const char* fragment = R"(#version 430 core
out vec4 colour;
void main() { colour = vec4(1.0); }
)";

// A failure names the program and carries the driver's text, in the log and
// in the answer.
TEST(GlProgram, AFailureIsLoggedWithTheProgramsNameAndTheDriversText) {
    struct Case {
        const char* name;
        std::string vertex;
        std::string fragment;
        std::optional<CompiledProgram::Step> failed;
    };
    const Case cases[] = {
        {"whole", vertex, fragment, std::nullopt},
        {"mistyped", vertex, "#version 430 core\nvoid main() { colour = ; }\n", CompiledProgram::Step::compile},
        {"mistyped vertex", "#version 430 core\nvoid main() { gl_Position = ; }\n", fragment,
         CompiledProgram::Step::compile},
        {"headless", vertex, "#version 430 core\nout vec4 colour;\n", CompiledProgram::Step::link},
    };
    const auto context = testContext();
    ASSERT_TRUE(context->makeCurrent());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each case, so the lines checked are only this case's.
        const LogRecorder log;
        const CompiledProgram built = compileProgram(c.name, c.vertex, c.fragment);
        EXPECT_EQ(built.valid(), !c.failed);
        if (!c.failed) {
            EXPECT_TRUE(log.lines().empty());
            // A successful build holds a GL program object, so it is deleted here.
            glDeleteProgram(built.program);
            continue;
        }
        EXPECT_EQ(built.program, 0u);
        EXPECT_EQ(built.failedStep, *c.failed);
        EXPECT_FALSE(built.log.empty());
        const std::string step = *c.failed == CompiledProgram::Step::compile ? "compile" : "link";
        // The expected message embeds built.log, so the driver's text must appear in both the log
        // line and the result.
        EXPECT_THAT(log.lines(), ::testing::ElementsAre(LogLine{
                                     "render", LogLevel::error,
                                     "The " + std::string(c.name) + " program does not " + step + ": " + built.log}));
    }
}

}  // namespace
}  // namespace zoriva::testing
